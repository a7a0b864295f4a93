// A connection profile file read the way the login and the profile
// windows read it.

#include "FuzzSupport.h"

#include "core/ConnectionProfiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    static kel::fuzz::TMemoryFile file;
    if (!file.ok() || !file.set(Data, Size))
        std::abort();
    QString name, host, port, db, user, password;
    kel::connection::LoadConnectionFile(file.path(), name, host, port, db, user, password);
    return 0;
}
