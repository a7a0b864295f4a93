/*
 * Finds the programs that a backup or restore starts, asks a PostgreSQL program for its version,
 * and prepares the environment and database argument handed to a child process. Paths are built
 * without a check that a usable program is there, so CheckProgramExists is the step that tells the
 * user about a missing one. Passwords travel in the child's environment and not among its
 * arguments.
 */
#include "maintenance/restore/MaintenancePrograms.h"

#include "core/MirtSettings.h"
#include "maintenance/container/ArchiveCommandLine.h"
#include "ui/MirtDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace kel::maintenance {

QString OwnProgramPath(const QString& Name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(Name);
}

QString PostgreSqlProgramPath(const QString& Name)
{
    const QString beside = OwnProgramPath(Name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString folder = ReadSettingString(QStringLiteral("PostgreSQLBin"));
    // A relative folder would depend on the working folder, so it counts as not set. The path
    // beside our program is returned even though nothing executable was found there, and a later
    // check then names that path.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return beside;
    return QDir(folder).filePath(Name);
}

TMaintenancePrograms DefaultMaintenancePrograms()
{
    TMaintenancePrograms p;
    p.PgDump = PostgreSqlProgramPath(QStringLiteral("pg_dump"));
    p.PgRestore = PostgreSqlProgramPath(QStringLiteral("pg_restore"));
    p.KelBackupP = OwnProgramPath(QStringLiteral("KelBackupP"));
    p.KelRestoreP = OwnProgramPath(QStringLiteral("KelRestoreP"));
    return p;
}

bool CheckProgramExists(const QString& Path, QWidget* Owner)
{
    const QFileInfo info(Path);
    // isFile matters because a folder can also carry the executable permission on Unix.
    if (info.isAbsolute() && info.isFile() && info.isExecutable())
        return true;
    ShowInfo(QStringLiteral("Plik: ") + QDir::toNativeSeparators(Path) + QStringLiteral(" nie istnieje. "), Owner,
             QStringLiteral("Kel"));
    return false;
}

QString TProgramVersion::text() const
{
    return QStringLiteral("%1.%2").arg(Major).arg(Minor);
}

TProgramVersion PostgreSqlProgramVersion(const QString& Program)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(Program, {QStringLiteral("--version")}, QIODevice::ReadOnly);
    // Each wait lasts at most ten seconds. The short wait after kill lets the process end before
    // its QProcess object is destroyed.
    if (!process.waitForStarted(10000) || !process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // The minor part is optional: "(PostgreSQL) 16beta1" gives 16 and an empty second capture,
    // which toInt turns into 0.
    static const QRegularExpression re(QStringLiteral("\\(PostgreSQL\\)\\s+(\\d+)(?:\\.(\\d+))?"));
    const auto m = re.match(QString::fromLocal8Bit(process.readAll()));
    if (!m.hasMatch())
        return {};
    TProgramVersion v;
    v.Major = m.captured(1).toInt();
    v.Minor = m.captured(2).toInt();
    return v;
}

QProcessEnvironment MaintenanceEnvironment(const QString& PgPassword, const QString& ArchivePassword)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"PGPASSWORD", "PGPASSFILE", "PGUSER", "PGDATABASE", "PGSERVICE", "PGSERVICEFILE",
                             "PGOPTIONS", "PGHOST", "PGHOSTADDR", "PGPORT", ArchivePasswordVariable})
        env.remove(QString::fromLatin1(name));
    // With an empty password the variable stays absent, including one inherited from our own
    // environment, which was removed above.
    if (!PgPassword.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), PgPassword);
    if (!ArchivePassword.isEmpty())
        env.insert(QString::fromLatin1(ArchivePasswordVariable), ArchivePassword);
    if (!env.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    return env;
}

QString DatabaseNameArgument(const QString& Database)
{
    QString quoted = Database;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just added. The name a'b becomes dbname='a\'b'.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("dbname='%1'").arg(quoted);
}

} // namespace kel::maintenance
