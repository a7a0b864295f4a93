#pragma once

// The outside programs that backup, copy and restore start, found by
// absolute path only (never the working folder or the search path): our own
// archive programs in the program's folder; PostgreSQL's pg_dump and
// pg_restore in the program's folder, else in the folder of the workstation
// setting "PostgreSQLBin". Secrets reach a program only through the
// environment made for it here.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;

namespace kel::maintenance {

struct TMaintenancePrograms {
    QString PgDump;
    QString PgRestore;
    QString KelBackupP;
    QString KelRestoreP;
};

QString OwnProgramPath(const QString& Name);
QString PostgreSqlProgramPath(const QString& Name);
TMaintenancePrograms DefaultMaintenancePrograms();

// True when Path is an executable file; otherwise the information box
// "Plik: <path> nie istnieje. " and false.
bool CheckProgramExists(const QString& Path, QWidget* Owner = nullptr);

// A PostgreSQL program's version as its "--version" prints it
// ("pg_dump (PostgreSQL) 15.6"); 0.0 when it cannot be told.
struct TProgramVersion {
    int Major = 0;
    int Minor = 0;
    bool valid() const { return Major > 0; }
    bool atLeast(int major, int minor) const { return Major > major || (Major == major && Minor >= minor); }
    QString text() const;
};
TProgramVersion PostgreSqlProgramVersion(const QString& Program);

// The environment of a child program: ours without the variables that
// would send libpq elsewhere or carry an older secret, plus PGPASSWORD and
// the archive password when given, and a connect time-out.
QProcessEnvironment MaintenanceEnvironment(const QString& PgPassword, const QString& ArchivePassword = QString());

// A database name for "-d" that libpq takes as a name whatever it holds
// (a bare name with "=" or a URI prefix would be read as connection
// options).
QString DatabaseNameArgument(const QString& Database);

} // namespace kel::maintenance
