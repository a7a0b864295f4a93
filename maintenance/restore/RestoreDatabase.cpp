/*
 * Turns a backup container into a company database on a PostgreSQL server, replacing an older one
 * of the same name. The container is unpacked and its dump listed locally before the server is
 * touched. The dump is then restored into a database with a random name, which takes the company's
 * name by renaming once its schema has been checked. RestoreRun records what was made along the
 * way, and its destructor reverses that unless keep() was called first. Dropping the old database
 * and writing the connection profile come after that point and cannot turn success into failure.
 */
#include "maintenance/restore/RestoreDatabase.h"

#include "core/KelConnectionApi.h"
#include "core/ConnectionProfiles.h"
#include "core/vornUtils.h"
#include "maintenance/container/ArchiveCommandLine.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/vornConsole.h"
#include "updater/KelUpdateDll/KelUpdate.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace kel::maintenance {
namespace {

// The first key of the advisory lock that admits one restore per target
// name on a server.
constexpr int RestoreLockKey = 0x4B454C52;
// PostgreSQL cuts longer identifiers short.
constexpr int MaxIdentifierBytes = 63;
constexpr int PgRestoreProgressMax = 3330;

// Pads 64 random bits to 16 hex digits, so "kel_odtw_" plus the suffix is 25 bytes, well within
// the identifier limit.
QString randomSuffix()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

void setProgress(QProgressBar* bar, int maximum, int value)
{
    if (!bar)
        return;
    bar->setRange(0, maximum);
    bar->setValue(value);
}

void note(QPlainTextEdit* memo, const QString& line)
{
    if (memo)
        memo->appendPlainText(line);
}

// The company's name serves both as a database and as a role. Taking one of these would put a
// company in place of the server's own databases or tie it to the administrator's role.
bool isReservedName(const QString& name)
{
    return name == QLatin1String("postgres") || name == QLatin1String("template0")
        || name == QLatin1String("template1") || name == RestoreAdminUser.toLower();
}

// One restore: what it made, so that a failure can drop exactly that.
class RestoreRun {
public:
    // Only fills in the settings; connect() must run before admin() or a scalar query is used. The
    // connection goes to "postgres" because a session cannot rename or drop the database it is
    // connected to.
    RestoreRun(const QString& host, const QString& port, const QString& adminPassword)
    {
        m_settings.host = host;
        m_settings.port = port.toInt();
        m_settings.user = RestoreAdminUser;
        m_settings.password = adminPassword;
        m_settings.database = QStringLiteral("postgres");
        m_settings.options = QStringLiteral("connect_timeout=15");
    }
    // The body runs before the members are destroyed, so undo() still has the administrator's
    // connection.
    ~RestoreRun() { undo(); }

    db::Connection& admin() { return *m_admin; }
    void connect()
    {
        m_admin = std::make_unique<db::Connection>(m_settings);
        m_admin->open();
    }
    std::unique_ptr<db::Connection> connectTo(const QString& database) const
    {
        db::ConnectionSettings s = m_settings;
        s.database = database;
        auto c = std::make_unique<db::Connection>(s);
        c->open();
        return c;
    }

    bool scalarBool(const QString& sql, const QVariantList& params)
    {
        db::Query q(*m_admin, sql);
        q.setParams(params);
        q.open();
        // No row counts as false, just as scalarInt below returns 0 for it.
        return !q.isEmpty() && q.field(0).asBoolean();
    }
    int scalarInt(const QString& sql, const QVariantList& params)
    {
        db::Query q(*m_admin, sql);
        q.setParams(params);
        q.open();
        return q.isEmpty() ? 0 : q.field(0).asInteger();
    }

    // Each name is empty until there is something to undo, and undo() and keep() empty them again.
    QString createdRole;      // set when this run created the role
    QString temporaryDb;      // the restored database while it has its temporary name
    // After the swap: how to put the old state back if a later step fails.
    QString swappedName;
    QString asideName;

    void undo()
    {
        // Without an open connection nothing can be reversed, so a failed connect() ends here.
        if (!m_admin || !m_admin->isOpen())
            return;
        // Errors are swallowed one statement at a time, so one failure does not stop the later
        // steps and no DbError leaves the destructor.
        auto attempt = [this](const QString& sql) {
            try {
                m_admin->exec(sql);
            } catch (const db::DbError&) {
                // Best effort: what cannot be dropped stays under a name no
                // company uses.
            }
        };
        // The new database must give up the company's name before the old one can take it back.
        if (!swappedName.isEmpty()) {
            attempt(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                        .arg(db::Connection::quoteIdentifier(swappedName), db::Connection::quoteIdentifier(temporaryDb)));
            if (!asideName.isEmpty())
                attempt(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                            .arg(db::Connection::quoteIdentifier(asideName), db::Connection::quoteIdentifier(swappedName)));
        }
        // FORCE ends sessions still connected to the temporary database. It goes before the role,
        // because PostgreSQL refuses to drop a role that still owns a database.
        if (!temporaryDb.isEmpty())
            attempt(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db::Connection::quoteIdentifier(temporaryDb)));
        if (!createdRole.isEmpty())
            attempt(QStringLiteral("DROP ROLE IF EXISTS %1").arg(db::Connection::quoteIdentifier(createdRole)));
        swappedName.clear();
        asideName.clear();
        temporaryDb.clear();
        createdRole.clear();
    }
    // The run succeeded: nothing is to be undone.
    void keep()
    {
        swappedName.clear();
        asideName.clear();
        temporaryDb.clear();
        createdRole.clear();
    }

private:
    db::ConnectionSettings m_settings;
    std::unique_ptr<db::Connection> m_admin;
};

QStringList pgRestoreArguments(const TProgramVersion& version, const QString& host, const QString& port,
                               const QString& database, const QString& role, const QString& file)
{
    QStringList args{QStringLiteral("-Fc")};
    // Programs before 9.5 still took the version-mismatch switch.
    if (!version.atLeast(9, 5))
        args << QStringLiteral("-i");
    // With -w the program fails instead of waiting at a password prompt nobody sees; the password
    // comes through PGPASSWORD. Joining --role= and its value keeps the role name from being read
    // as a separate option.
    args << QStringLiteral("--disable-triggers") << QStringLiteral("-h") << host << QStringLiteral("-p") << port
         << QStringLiteral("-v") << QStringLiteral("-w") << QStringLiteral("-U") << RestoreAdminUser
         << QStringLiteral("-d") << DatabaseNameArgument(database) << QStringLiteral("-O")
         // Connected as the administrator, the restore creates every object
         // as the company's role, which so owns them all.
         << QStringLiteral("--role=") + role << file;
    return args;
}

void writeProfile(const QString& name, const QString& host, const QString& port, const QString& company,
                  const QString& password)
{
    // A missing library is passed over in silence, since the database is already restored; a
    // library without the export is reported.
    const QString path = connection::KelConnectionLibraryPath();
    if (!QFileInfo::exists(path))
        return;
    QLibrary library(path);
    auto save = reinterpret_cast<connection::SaveConnectionFileProc>(library.resolve(connection::SaveConnectionFileExport));
    if (!save) {
        ShowInfo(QStringLiteral("Bład w bibliotece KelConnection.dll (SaveConnectionFile)"), nullptr, QStringLiteral("Kel"));
        return;
    }
    const QString file = connection::ProfileFilePath(connection::ProgramFolder(), name);
    // An existing profile of that name is left as it is.
    if (file.isEmpty() || QFileInfo::exists(file))
        return;
    QDir().mkpath(connection::ProgramFolder());
    if (!save(file, name, host, port, company, company, password))
        ShowError(QStringLiteral("Nie można zapisać profilu połączenia %1.").arg(QDir::toNativeSeparators(file)));
}

} // namespace

// Returns true only once the new database bears the company's name and its role has its password.
// OutputMemo and ProgressBar may be null as far as the clearing, notes and progress steps here are
// concerned.
bool RestoreDatabase(const QString& ArchiveFolder, const QString& ArchiveFileName, const QString& HeaderText,
                     const QString& DatabaseName, const QString& AdminPassword, const QString& ArchivePassword,
                     QPlainTextEdit* OutputMemo, QProgressBar* ProgressBar, int MajorVersion, const QString& Host,
                     const QString& Port, const TMaintenancePrograms& Programs)
{
    if (MajorVersion < MinimumServerMajorVersion)
        return false;
    if (!CheckDatabaseName(DatabaseName))
        return false;
    const QString company = updater::CompanyIdentifier(DatabaseName);
    // The limit is in bytes, not letters: 32 letters "ą" are 64 bytes in UTF-8 and are refused. A
    // name cut short by the server would no longer match the full name in the catalogue queries
    // below.
    if (company.toUtf8().size() > MaxIdentifierBytes || isReservedName(company)) {
        ShowError(QStringLiteral("Nazwa „%1” nie może być nazwą bazy danych firmy.").arg(DatabaseName));
        return false;
    }
    // The schema name is needed later, to rename the restored schema to the company's name.
    if (HeaderText.isEmpty()) {
        ShowError(QStringLiteral("Archiwum nie podaje nazwy schematu bazy danych."));
        return false;
    }
    const QString companyPassword = updater::CompanyRolePassword();
    if (OutputMemo)
        OutputMemo->clear();
    setProgress(ProgressBar, 6, 0);

    // The dump is the whole company: it goes into a folder only this user
    // can open, removed on every path.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("kel-odtwarzanie-XXXXXX")));
    if (!work.isValid()) {
        ShowError(QStringLiteral("Nie można utworzyć folderu tymczasowego: %1").arg(work.errorString()));
        return false;
    }
    const QString container = QDir(ArchiveFolder).filePath(ArchiveFileName);
    // fileName() drops any folder part, so the dump lands inside the temporary folder; "a.b"
    // becomes "a.b_".
    const QString dump = QDir(work.path()).filePath(QFileInfo(ArchiveFileName).fileName() + u'_');
    bool result = false;
    {
        if (!CheckProgramExists(Programs.KelRestoreP) || !CheckProgramExists(Programs.PgRestore))
            return false;
        const TProgramVersion restoreVersion = PostgreSqlProgramVersion(Programs.PgRestore);
        // Only major versions are compared: 15.6 is refused for a server of version 16, while 16.1
        // is accepted for version 15. An unknown version is refused as well.
        if (!restoreVersion.valid() || restoreVersion.Major < MajorVersion) {
            ShowError(QStringLiteral("Program %1 (wersja %2) nie odtworzy bazy na serwerze w wersji %3.")
                          .arg(QDir::toNativeSeparators(Programs.PgRestore), restoreVersion.text())
                          .arg(MajorVersion));
            return false;
        }

        // Unwrapped and checked before anything on the server changes.
        if (!RunConsoleProcess(Programs.KelRestoreP,
                               {container, dump, QString::fromLatin1(ArchivePasswordFromEnvironment)}, OutputMemo,
                               ProgressBar, MaintenanceEnvironment(QString(), ArchivePassword)))
            return false;
        setProgress(ProgressBar, 6, 1);
        // --list reads the dump's table of contents without connecting to a server, so an
        // unreadable dump stops the run here. The progress bar is left out to keep it at the step
        // just set.
        if (!RunConsoleProcess(Programs.PgRestore, {QStringLiteral("--list"), dump}, OutputMemo, nullptr,
                               MaintenanceEnvironment(QString())))
            return false;
        setProgress(ProgressBar, 6, 2);

        // Declared outside the try block, so each return below, the one in the catch block
        // included, runs its destructor and reverses what was made.
        RestoreRun run(Host, Port, AdminPassword);
        const QString ident = db::Connection::quoteIdentifier(company);
        try {
            run.connect();
            // The lock belongs to the session and lasts until the administrator's connection
            // closes, so it also covers undo(). The try form answers at once instead of waiting.
            // Two names with the same hash share a lock, which merely refuses the second restore
            // for that time.
            if (!run.scalarBool(QStringLiteral("SELECT pg_try_advisory_lock(:K, hashtext(:N))"), {RestoreLockKey, company})) {
                ShowError(QStringLiteral("Baza danych %1 jest właśnie odtwarzana na innym stanowisku.").arg(company));
                return false;
            }
            db::Query role(run.admin(), QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = :N"));
            role.setParam(0, company);
            role.open();
            // No row means the role does not exist yet. An existing ordinary role is used as it is
            // and, since createdRole stays empty, is not dropped when the restore fails.
            if (!role.isEmpty() && role.field(0).asBoolean()) {
                ShowError(QStringLiteral("Rola %1 jest administratorem serwera: baza firmy nie może jej używać.")
                              .arg(company));
                return false;
            }
            if (role.isEmpty()) {
                // The role gets its password only once its database is in place.
                run.admin().exec(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT "
                                                "VALID UNTIL 'infinity'")
                                     .arg(ident));
                // Recorded only after CREATE ROLE succeeded, so a failed run does not drop a role
                // it did not make. The temporary database below follows the same rule.
                run.createdRole = company;
            }
            setProgress(ProgressBar, 6, 3);
            const QString temporary = QStringLiteral("kel_odtw_") + randomSuffix();
            // template0 is needed because PostgreSQL refuses to copy another template with a
            // different encoding or locale. The C locale fits any encoding, while the ICU locale
            // supplies Polish sorting.
            run.admin().exec(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'WIN1250' LOCALE_PROVIDER icu "
                                            "ICU_LOCALE 'pl-PL' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                                 .arg(db::Connection::quoteIdentifier(temporary), ident));
            run.temporaryDb = temporary;
            setProgress(ProgressBar, 6, 4);

            setProgress(ProgressBar, PgRestoreProgressMax, 0);
            if (!RunConsoleProcess(Programs.PgRestore,
                                   pgRestoreArguments(restoreVersion, Host, Port, temporary, company, dump), OutputMemo,
                                   ProgressBar, MaintenanceEnvironment(AdminPassword)))
                return false;

            setProgress(ProgressBar, 1, 0);
            {
                // This second connection must close at the end of the block: PostgreSQL refuses to
                // rename a database while a session is connected to it, and the rename follows
                // below.
                auto restored = run.connectTo(temporary);
                // Case counts: a schema "Firma" is not the role firma's.
                if (HeaderText != company)
                    restored->exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2")
                                       .arg(db::Connection::quoteIdentifier(HeaderText), ident));
                // When the header already equals the company's name no rename has tested the
                // schema, so this query is what finds a missing one. It also catches a schema that
                // belongs to another role. The exception leads to the outer catch and so to
                // undo().
                db::Query owner(*restored, QStringLiteral("SELECT count(*) FROM pg_namespace n JOIN pg_roles r ON "
                                                          "r.oid = n.nspowner WHERE n.nspname = :S AND r.rolname = :R"));
                owner.setParams({company, company});
                owner.open();
                if (owner.field(0).asInteger() != 1)
                    throw db::DbError(QStringLiteral("Archiwum nie zawiera schematu %1.").arg(HeaderText));
            }

            // Only now is an old database of the name given up.
            const bool oldExists =
                run.scalarBool(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_database WHERE datname = :N)"), {company});
            if (oldExists) {
                const QString inUse = QStringLiteral("Baza danych %1 jest używana. Zamknij programy, które z niej "
                                                     "korzystają, i spróbuj ponownie.")
                                          .arg(company);
                // No count of the sessions first: a session that has just
                // ended (a restore made a moment ago) still shows for a
                // while; the rename waits for such to end and is refused
                // only for a session still connected.
                const QString aside = QStringLiteral("kel_stara_") + randomSuffix();
                // Caught separately so that a database in use gets a message the user can act on.
                // The old database still has its own name here, and only the temporary one and a
                // new role are undone.
                try {
                    run.admin().exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                         .arg(ident, db::Connection::quoteIdentifier(aside)));
                } catch (const db::DbError& e) {
                    // 55006: a session is still connected to it.
                    ShowError(e.sqlState() == QLatin1String("55006") ? inUse : e.message());
                    return false;
                }
                // Set only after the rename succeeded; undo() would otherwise look for a database
                // that does not exist.
                run.asideName = aside;
            }
            // Set before the rename on purpose. If that rename fails, undo() tries to move the
            // company's name back, which fails harmlessly, and then returns the old database to
            // its name.
            run.swappedName = company;
            run.admin().exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                 .arg(db::Connection::quoteIdentifier(temporary), ident));
            // The last statement that can still fail the restore; an error here swaps the
            // databases back. An existing role therefore keeps its former password whenever an
            // earlier step fails.
            run.admin().exec(QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                                 .arg(ident, db::Connection::quoteLiteral(
                                                 run.admin().passwordVerifier(company, companyPassword))));
            // The name is copied because keep() clears it. keep() comes before the drop, so a
            // failed drop cannot take the new database away again.
            const QString aside = run.asideName;
            run.keep();
            setProgress(ProgressBar, 1, 1);
            if (!aside.isEmpty()) {
                try {
                    // Without FORCE the drop can be refused. The old data then stays under the
                    // aside name, which the note gives, and the restore still counts as
                    // successful.
                    run.admin().exec(QStringLiteral("DROP DATABASE %1").arg(db::Connection::quoteIdentifier(aside)));
                } catch (const db::DbError& e) {
                    note(OutputMemo, QStringLiteral("Nie można usunąć poprzedniej bazy danych (teraz %1): %2")
                                         .arg(aside, e.message()));
                }
            }
            result = true;
        } catch (const db::DbError& e) {
            ShowError(e.message());
            return false;
        }
    }
    setProgress(ProgressBar, 1, 0);
    // Removed explicitly because the destructor would fail without a word. The user is told the
    // path, since the leftover dump holds the company's data.
    if (!work.remove())
        ShowInfo(QStringLiteral("Nie można było usunąć tymczasowego pliku bazy danych.\r\nUsuń plik ręcznie z lokalizacji:")
                     + QDir::toNativeSeparators(dump),
                 nullptr, QStringLiteral("Kel"));
    // Reached only on success, as each failure above has already returned. The profile bears the
    // name as given, while its database and user are the derived identifier.
    writeProfile(DatabaseName, Host, Port, company, companyPassword);
    return result;
}

} // namespace kel::maintenance
