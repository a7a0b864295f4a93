// A backup container's header and trailer, read as the restore program
// reads them before it asks for the password.

#include "FuzzSupport.h"

#include "maintenance/container/BackupContainer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    const QByteArray bytes = kel::fuzz::Bytes(Data, Size);
    kel::maintenance::ArchiveHeaderText(bytes.left(kel::maintenance::ArchiveHeaderSize));
    kel::maintenance::ArchiveTrailerPassword(bytes.right(kel::maintenance::PasswordTrailerSize));
    kel::maintenance::ArchiveTrailerPassword(bytes);

    static kel::fuzz::TMemoryFile file;
    if (!file.ok() || !file.set(Data, Size))
        std::abort();
    QString error;
    const auto info = kel::maintenance::ReadContainerInfo(file.path(), &error);
    if (!info && error.isEmpty())
        std::abort();
    return 0;
}
