#pragma once

// Brings a company database to the newest schema version on a connection
// the caller lends, under a lock that admits one updating session per
// database, and creates new company databases. The shared library
// KelUpdateDll exports these routines; tests and the command-line tools
// call them directly.

#include "platform/db/Connection.h"
#include "updater/Catalogue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kel::updater {

// Deployment settings of the library (workstation settings, group
// "KelUpdateDll").
QString SupportAddress();          // "AdresPomocy": the support address of the failure text
QString CompanyRolePassword();     // "HasloPodmiotu": the new company role's password, default "kreda"

// The library's state between its load and its unload: the catalogue, the
// pending list, the check flag and the version last passed to CheckUpdate.
class TDM {
public:
    static TDM& instance();
    // Back to the state right after loading (tests run many loads in one
    // process).
    static void reset();

    // The catalogue the updates run from: the built-in one unless a test
    // injected its own.
    const Catalogue& catalogue();
    void setCatalogue(const Catalogue& catalogue);

    QList<CatalogueScript> pending;   // sorted by name, that is by version
    bool checked = false;
    int currentVersion = -1;
    // The log of the last update, line by line.
    QStringList lastLog;

private:
    bool m_haveCatalogue = false;
    Catalogue m_catalogue;
};

// True when the catalogue holds a script newer than CurrentVersion;
// LastVersion receives the version of the last script in catalogue order.
bool CheckUpdate(int CurrentVersion, int& LastVersion);

// 1 nothing was run (no check, lock held by another live session, nothing
// pending); 0 every pending script ran; -1 the update failed.
int UpdateKel(db::Connection* Connection, WId AppHandle, QObject* Owner);

// Server probes on the given connection.
int ServerMajorVersion(db::Connection& connection);
int OwnBackendPid(db::Connection& connection);
bool BackendAlive(db::Connection& connection, int pid);

// Mode 1 takes the update lock (false: another live session holds it and
// the user has been told); mode 0 releases it.
bool UpdateLock(db::Connection& connection, int mode);

// The lower-case name that the role, the database and the schema of a
// company bear.
QString CompanyIdentifier(const QString& name);

// 0 role and database created; 1 a user of that name exists (warning shown,
// nothing created). Server errors are thrown as db::DbError.
int CreatePodmiot(db::Connection& Connection, const QString& Name, const QString& Password);

// The install script beside the program: builds the base schema and the
// whole catalogue in the schema mirt of the new company database, logging in
// as the company's role. Waits for it; a failure throws std::runtime_error
// with the script's output.
QString InstallScriptPath();
void RunInstallScript(const db::ConnectionSettings& server, const QString& name, const QString& password);

// Renames the schema mirt after the company, connected as the new role.
void RenameCompanySchema(const db::ConnectionSettings& server, const QString& name, const QString& password);

// The whole creation of a company database: role and database, the install
// script, the schema renamed. 0 created, 1 the name exists (warning shown).
// Errors are thrown.
int CreateCompanyDatabase(db::Connection& admin, const QString& name, const QString& password);

// The dialog for a new company: 0 created or cancelled, 1 the name exists,
// -1 an error was shown.
int NowyPodmiot();

} // namespace kel::updater
