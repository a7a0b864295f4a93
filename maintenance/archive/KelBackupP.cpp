// KelBackupP DUMP PASSWORD USER: turns the dump that pg_dump wrote into a
// backup container at the same path. PASSWORD "-" takes the password from
// KEL_ARCHIVE_PASSWORD. Exit code 0 done, 1 file error, 2 parameter error.
#include "maintenance/container/ArchiveCommandLine.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kel Backup P"));
    return kel::maintenance::WrapArchiveMain(QCoreApplication::arguments().mid(1));
}
