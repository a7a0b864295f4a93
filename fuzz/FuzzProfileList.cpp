// The list of profiles of a folder. The input is up to four files, each a
// line with the file's name followed by its text, separated by two zero
// bytes; the names keep whatever a folder can hold.

#include "FuzzSupport.h"

#include "core/ConnectionProfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir& folder()
{
    // Under /dev/shm when there is one, so the files never reach a disk;
    // the folder is removed when the run ends.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/kel-fuzz-XXXXXX")
                                                                        : QString());
    if (!dir.isValid())
        std::abort();
    return dir;
}

QByteArray fileName(QByteArray Line, int Index)
{
    Line.replace('/', "");
    Line.replace('\0', "");
    Line.truncate(100);
    if (Line.isEmpty() || Line == "." || Line == "..")
        Line = "p" + QByteArray::number(Index) + ".ini";
    return Line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    QTemporaryDir& dir = folder();
    QDir d(dir.path());
    for (const QString& old : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        d.remove(old);

    const QList<QByteArray> parts = kel::fuzz::Bytes(Data, Size).split('\0');
    // Two zero bytes end a file; a single zero stays in its text.
    QList<QByteArray> files;
    QByteArray current;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty() && i > 0) {
            files.append(current);
            current.clear();
            continue;
        }
        if (i > 0 && !current.isEmpty())
            current.append('\0');
        current.append(parts[i]);
    }
    files.append(current);

    for (int i = 0; i < files.size() && i < 4; ++i) {
        const qsizetype eol = files[i].indexOf('\n');
        const QByteArray name = fileName(eol < 0 ? files[i] : files[i].left(eol), i);
        QFile f(d.filePath(QFile::decodeName(name)));
        if (!f.open(QIODevice::WriteOnly))
            continue;
        f.write(eol < 0 ? QByteArray() : files[i].mid(eol + 1));
    }
    kel::connection::ListConnectionProfiles(dir.path(), kel::connection::ProfileMask, kel::connection::ProfileSection);
    return 0;
}
