#pragma once

// Restores a backup container into a company database on a PostgreSQL
// server, for the restore program and the main program's database copy.
//
// Nothing of what exists is given up before the new database is whole: the
// container is unwrapped into a private folder and checked, the dump is
// restored into a database of a temporary name owned by the company's role,
// its schema takes the company's name, and only then does the new database
// take the place of an old one of that name (refused while anybody uses the
// old one). A failure drops what the run made; an old database and role
// stay as they were.
//
// The company's role is no superuser; it owns its database and schema and
// logs in with the company password of the workstation (setting
// HasloPodmiotu), which also goes into the connection profile written for
// the new database.

#include "maintenance/restore/MaintenancePrograms.h"

#include <QString>

class QPlainTextEdit;
class QProgressBar;

namespace kel::maintenance {

// The server's administrator login the restore connects as.
inline const QString RestoreAdminUser = QStringLiteral("postgres");
// The oldest server major version the restore works with.
inline constexpr int MinimumServerMajorVersion = 15;

// ArchiveFolder and ArchiveFileName name the container; HeaderText is its
// header (the dumped schema's name); DatabaseName the company name as typed
// (it must pass CheckDatabaseName; the role, database and schema get it in
// lower case); AdminPassword the administrator's password; ArchivePassword
// the container's. The programs' output goes into OutputMemo, ProgressBar
// follows it. MajorVersion is the server's as the caller read it; Host and
// Port are the server's. True when the new database is in place; a
// connection profile named after DatabaseName is then written into the
// profile folder through the connection library, unless one exists.
bool RestoreDatabase(const QString& ArchiveFolder, const QString& ArchiveFileName, const QString& HeaderText,
                     const QString& DatabaseName, const QString& AdminPassword, const QString& ArchivePassword,
                     QPlainTextEdit* OutputMemo, QProgressBar* ProgressBar, int MajorVersion, const QString& Host,
                     const QString& Port, const TMaintenancePrograms& Programs = DefaultMaintenancePrograms());

} // namespace kel::maintenance
