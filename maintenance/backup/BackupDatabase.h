#pragma once

// Writes a company database into a backup container: pg_dump writes the
// custom-format dump of the schema named after the connection's user, and
// KelBackupP wraps it into the container. Both run with argument lists (no
// shell); the database password and the archive password reach them only
// through their own environments.
//
// The dump is written under a new unique name in the target folder and takes
// the target's name only once it is a finished container, so a failed
// backup leaves an older file of that name as it was and nothing partial
// behind.

#include "maintenance/restore/MaintenancePrograms.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace kel::maintenance {

// "<database>_<yyyyMMdd>_<HHmm>.kelb" with every single quote removed.
QString ProposedBackupFileName(const QString& Database, const QDateTime& ServerTime);

// pg_dump's arguments for a program of Version: the connection's host,
// port, user and database; the schema named after the user (case kept);
// custom format into File. Extensions names the extensions of the
// company's schema the dump must hold too (a dump of one schema holds
// none unless named; a program before 14 cannot name them).
QStringList PgDumpArguments(const TProgramVersion& Version, const db::ConnectionSettings& Settings,
                            const QString& File, const QStringList& Extensions = {});

// How long the routine waits before it returns, so that the user sees the
// finished progress bar (tests set 0).
extern int BackupFinishDelayMs;
inline constexpr int BackupProgressMax = 694;

// Backs the database of Connection up into Folder/FileName, protected by
// ArchivePassword. The programs' output goes into Output, Progress follows
// it. Every failure has been shown to the user when false is returned;
// Output is then shown below the fields of Window.
bool BackupDatabase(QWidget* Window, db::Connection& Connection, const QString& Folder, const QString& FileName,
                    QProgressBar* Progress, QPlainTextEdit* Output, const QString& ArchivePassword,
                    const TMaintenancePrograms& Programs = DefaultMaintenancePrograms());

} // namespace kel::maintenance
