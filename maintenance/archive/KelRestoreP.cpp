// KelRestoreP CONTAINER OUTPUT PASSWORD: checks the container's archive
// password and writes the dump for pg_restore. PASSWORD "-" takes the
// password from KEL_ARCHIVE_PASSWORD. Exit code 0 done, 1 file error,
// 2 parameter error, 3 wrong password.
#include "maintenance/container/ArchiveCommandLine.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kel Restore P"));
    return kel::maintenance::UnwrapArchiveMain(QCoreApplication::arguments().mid(1));
}
