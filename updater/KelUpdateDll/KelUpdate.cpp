/*
 * Updates a company database on a connection lent by the caller and creates databases for new
 * companies. An update takes two calls: CheckUpdate collects the newer scripts in the shared TDM
 * object, then UpdateKel takes a lock stored in MIRT, drops scripts the database already has, runs
 * the rest and releases the lock. CreateCompanyDatabase makes the role and database as
 * administrator, has an external script fill the schema mirt, and renames that schema as the new
 * role. Errors travel as exceptions until UpdateKel or NowyPodmiot turns them into a message and a
 * return code.
 */
#include "KelUpdate.h"

#include "KelUpdateForms.h"
#include "NowyPodmiotForm.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "core/vornNetId.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>

#include <algorithm>
#include <stdexcept>

namespace kel::updater {

namespace {

// The fallback applies only when the key is absent; a value stored as empty is returned empty.
QVariant librarySetting(const QString& key, const QVariant& fallback)
{
    QSettings s(QStringLiteral("VORN"), QStringLiteral("KEL"));
    s.beginGroup(QStringLiteral("KelUpdateDll"));
    return s.value(key, fallback);
}

// Returns a reference to the pointer itself, so that instance() can fill the slot and reset() can
// empty it.
TDM*& dmSlot()
{
    static TDM* dm = nullptr;
    return dm;
}

} // namespace

QString SupportAddress()
{
    return librarySetting(QStringLiteral("AdresPomocy"), QStringLiteral("pomoc@kelmarket.example")).toString();
}

QString CompanyRolePassword()
{
    return librarySetting(QStringLiteral("HasloPodmiotu"), QStringLiteral("kreda")).toString();
}

// ---------------------------------------------------------------------------

TDM& TDM::instance()
{
    TDM*& dm = dmSlot();
    if (!dm)
        dm = new TDM;
    return *dm;
}

// References obtained from instance() before this call dangle afterwards. The next instance()
// starts with checked false, so UpdateKel returns 1 until CheckUpdate has run again.
void TDM::reset()
{
    TDM*& dm = dmSlot();
    delete dm;
    dm = nullptr;
}

const Catalogue& TDM::catalogue()
{
    // The flag is set after the load, so if builtIn() throws, the next call tries again.
    if (!m_haveCatalogue) {
        m_catalogue = Catalogue::builtIn();
        m_haveCatalogue = true;
    }
    return m_catalogue;
}

// Leaves the pending list as it is; only a CheckUpdate made after this call looks at the new
// catalogue.
void TDM::setCatalogue(const Catalogue& catalogue)
{
    m_catalogue = catalogue;
    m_haveCatalogue = true;
}

// ---------------------------------------------------------------------------

bool CheckUpdate(int CurrentVersion, int& LastVersion)
{
    TDM& dm = TDM::instance();
    dm.checked = true;
    dm.currentVersion = CurrentVersion;
    const Catalogue& catalogue = dm.catalogue();
    // LastVersion is overwritten on each pass and so ends as the last entry's version; an empty
    // catalogue leaves the caller's value untouched. With CurrentVersion 20130218 and updates
    // 20130101, 20130301, 20130225, LastVersion becomes 20130225 and the scripts 20130301 and
    // 20130225 are collected, to be sorted below.
    for (const CatalogueScript& s : catalogue.updates()) {
        LastVersion = s.version;
        if (s.version > CurrentVersion)
            dm.pending.append(s);
    }
    // One width for every name: name order is version order, so the run
    // order is version order wherever the catalogue order differs.
    std::stable_sort(dm.pending.begin(), dm.pending.end(),
                     [](const CatalogueScript& a, const CatalogueScript& b) { return a.name < b.name; });
    return !dm.pending.isEmpty();
}

// ---------------------------------------------------------------------------

int ServerMajorVersion(db::Connection& connection)
{
    // The server reports its version as one number, and integer division keeps the major part:
    // 160002 / 10000 gives 16.
    db::Query q(connection, QStringLiteral("SELECT current_setting('server_version_num')::integer / 10000 AS V"));
    q.open();
    return q.field(QStringLiteral("V")).asInteger();
}

int OwnBackendPid(db::Connection& connection)
{
    db::Query q(connection, QStringLiteral("SELECT pg_backend_pid() AS PID"));
    q.open();
    return q.field(QStringLiteral("PID")).asInteger();
}

// Only sessions of the current database count, so a process id that now belongs to a session of
// another database is reported as not alive.
bool BackendAlive(db::Connection& connection, int pid)
{
    db::Query q(connection, QStringLiteral("SELECT count(*) AS N FROM pg_stat_activity "
                                           "WHERE datname = current_database() AND pid = :PID"));
    q.setParam(0, pid);
    q.open();
    return q.field(QStringLiteral("N")).asInteger() > 0;
}

namespace {

bool hasLockColumns(db::Connection& connection)
{
    // LIMIT 0 brings back the column list without a row. The one column tested stands for both
    // lock columns.
    db::Query q(connection, QStringLiteral("SELECT * FROM MIRT LIMIT 0"));
    q.open();
    return q.hasField(QStringLiteral("AKTUALIZACJA_SID"));
}

void showLockHeld(const QString& computer)
{
    ui::DialogRequest request;
    request.kind = ui::DialogKind::SystemBox;
    request.icon = ui::DialogIcon::None;  // a plain box
    request.caption = QStringLiteral("Kelmarket");
    request.text = QStringLiteral("Nie można wykonać aktulizacji.\r\n"
                                  "Aktualnie aktualizacja jest wykonywana na komputerze:")
                   + computer;
    request.showOk = true;
    request.stayOnTop = true;
    ui::messageSink().show(request);
}

} // namespace

bool UpdateLock(db::Connection& connection, int mode)
{
    // A database from before the lock columns is updated without a lock.
    if (!hasLockColumns(connection))
        return true;
    // The release does not check who holds the lock, so it may be called only by the session that
    // took it. Any mode other than 0 takes the lock.
    if (mode == 0) {
        connection.exec(QStringLiteral("UPDATE MIRT SET AKTUALIZACJA_SID=NULL, AKTUALIZACJA=''"));
        return true;
    }

    // Test and take in one step: the row lock makes a second session wait
    // here until the first has written its process id, which it then sees.
    QString holder;
    bool held = false;
    {
        // This transaction covers only the taking of the lock. What lasts through the update is
        // the committed process id in MIRT, because each script runs in a transaction of its own.
        db::TransactionGuard tx(connection);
        db::Query q(connection, QStringLiteral("SELECT AKTUALIZACJA, AKTUALIZACJA_SID FROM MIRT FOR UPDATE"));
        q.open();
        holder = q.field(QStringLiteral("AKTUALIZACJA")).asString();
        // Zero counts as no holder, and the session's own id lets it take the lock again. With
        // 4711 stored, session 4711 gets the lock; session 5000 gets it only if 4711 is no longer
        // alive.
        const int sid = q.field(QStringLiteral("AKTUALIZACJA_SID")).asInteger();
        const int own = OwnBackendPid(connection);
        // A holder that is no longer a live session of this database (it
        // crashed or lost its connection) is taken over without a question.
        held = sid != 0 && sid != own && BackendAlive(connection, sid);
        if (!held) {
            db::Query u(connection, QStringLiteral("UPDATE MIRT SET AKTUALIZACJA_SID = :SID, AKTUALIZACJA = :NAME"));
            u.setParam(0, own);
            u.setParam(1, GetLocalComputerName());
            u.exec();
        }
        // Also needed when nothing was written: it ends the row lock, so other sessions do not
        // wait on it while the message box below is open.
        tx.commit();
    }
    if (held) {
        showLockHeld(holder);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// Qt stacks override cursors, so each set needs one restore; the destructor gives it on every way
// out of UpdateKel.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The scripts switch transactions on and off themselves; the caller's
// auto-commit mode comes back at the end.
class AutoCommitOn {
public:
    // The old mode is read in the initialiser list, before the body changes it. The connection
    // must outlive this object, which keeps only a reference.
    explicit AutoCommitOn(db::Connection& c) : m_c(c), m_was(c.autoCommit()) { c.setAutoCommit(true); }
    ~AutoCommitOn() { m_c.setAutoCommit(m_was); }
private:
    db::Connection& m_c;
    bool m_was;
};

void logFailure(TKelUpdateProgressForm& progress, const QString& message)
{
    progress.addLine(QStringLiteral("BŁĄD! ") + message);
    progress.addLine(QStringLiteral("Aktualizacja zakończona niepowodzeniem."));
    progress.addLine(QStringLiteral("Proszę wysłać zawartość tego komunikatu na adres:"));
    progress.addLine(SupportAddress());
}

// A DbError carries its text as a QString. Other exceptions are read as UTF-8, which matches the
// toStdString() used where this library throws them.
QString messageOf(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

int storedVersion(db::Connection& connection)
{
    db::Query q(connection, QStringLiteral("SELECT WERSJABAZY FROM MIRT"));
    q.open();
    // Without a row in MIRT the result is -1, and UpdateKel then drops no script with a version of
    // 0 or more.
    return q.isEmpty() ? -1 : q.field(QStringLiteral("WERSJABAZY")).asInteger();
}

int runPending(db::Connection& connection, QObject* owner)
{
    TDM& dm = TDM::instance();
    TKelUpdateProgressForm progress(owner);
    // The three extra steps are the start and the two VACUUM runs: five scripts make 8 steps, 1 +
    // 1 + 5 + 1.
    progress.setStepTotal(int(dm.pending.size()) + 3);
    progress.show();
    progress.advance();
    progress.addLine(QStringLiteral("Porządkowanie przed aktualizacją"));

    bool failed = false;
    try {
        // PostgreSQL refuses VACUUM inside a transaction block, so this relies on the auto-commit
        // mode that UpdateKel switches on.
        connection.exec(QStringLiteral("VACUUM ANALYZE"));
        progress.advance();
    } catch (const std::exception& e) {
        logFailure(progress, messageOf(e));
        failed = true;
    }

    // The first failure ends the loop. If the second of three scripts fails, the first stays
    // committed with its version in MIRT and the third is not started.
    for (int i = 0; !failed && i < dm.pending.size(); ++i) {
        const CatalogueScript& script = dm.pending[i];
        progress.addLine(script.name);
        progress.refresh();
        try {
            runUpdateScript(connection, script);
            progress.appendToLastLine(QStringLiteral(" ...ok"));
            progress.advance();
        } catch (const std::exception& e) {
            logFailure(progress, messageOf(e));
            failed = true;
        }
    }

    if (!failed) {
        progress.addLine(QStringLiteral("Porządkowanie danych po aktualizacji"));
        try {
            connection.exec(QStringLiteral("VACUUM ANALYZE"));
            progress.advance();
        } catch (const std::exception& e) {
            logFailure(progress, messageOf(e));
            failed = true;
        }
    }

    progress.hide();
    if (!failed) {
        progress.addLine(QString());
        progress.addLine(QStringLiteral("Aktualizacja zakończona sukcesem."));
    }
    // Copied after the closing lines are added, so the kept log and the one in the finish form are
    // the same.
    dm.lastLog = progress.lines();

    // Shown after success and failure alike. UpdateKel still holds the update lock here, since it
    // releases it only after this function returns.
    TKelUpdateFinishForm finish(owner);
    finish.setLog(progress.lines());
    finish.exec();
    return failed ? -1 : 0;
}

} // namespace

int UpdateKel(db::Connection* Connection, WId /*AppHandle*/, QObject* Owner)
{
    // The library shares the caller's application object, so its windows
    // belong to the caller's application without adopting a handle.
    WaitCursor cursor;
    TDM& dm = TDM::instance();
    dm.lastLog.clear();
    // Leaves before the database is touched; the log of the previous run is already cleared by
    // then.
    if (!dm.checked || !Connection)
        return 1;
    db::Connection& connection = *Connection;
    AutoCommitOn autoCommit(connection);

    try {
        if (!UpdateLock(connection, 1))
            return 1;
    } catch (const std::exception& e) {
        ShowError(messageOf(e));
        return -1;
    }

    // Stays 1 when the filter below leaves nothing to run.
    int result = 1;
    try {
        // Another workstation may have finished an update between this
        // program's version check and the lock: scripts it has run are not
        // run twice.
        const int stored = storedVersion(connection);
        // The shared list itself is shortened. With 20130225 and 20130301 pending and 20130225
        // stored, only 20130301 is left to run.
        dm.pending.erase(std::remove_if(dm.pending.begin(), dm.pending.end(),
                                        [&](const CatalogueScript& s) { return s.version <= stored; }),
                         dm.pending.end());
        if (!dm.pending.isEmpty())
            result = runPending(connection, Owner);
    } catch (const std::exception& e) {
        ShowError(messageOf(e));
        result = -1;
    }

    // Reached after success, failure or an empty list, because the block above catches its
    // exceptions. autoCommit is still in force, so the release takes effect at once, and an error
    // here does not change the result.
    try {
        UpdateLock(connection, 0);
    } catch (const std::exception&) {
        // A lock that cannot be released lapses with this session, since
        // its process id then names no live session.
    }
    return result;
}

// ---------------------------------------------------------------------------

QString CompanyIdentifier(const QString& name)
{
    return name.toLower();
}

namespace {

void showNameTaken()
{
    ui::DialogRequest request;
    request.kind = ui::DialogKind::Info;
    request.caption = QStringLiteral("Ostrzeżenie");
    request.text = QStringLiteral("Podmiot o takiej nazwie jest już założony.");
    request.showOk = true;
    ui::messageSink().show(request);
}

} // namespace

int CreatePodmiot(db::Connection& Connection, const QString& Name, const QString& Password)
{
    {
        // The comparison ignores case because the role name is the lower-case form: "Firma"
        // collides with an existing "firma". The inner block destroys the query before the CREATE
        // statements run.
        db::Query q(Connection, QStringLiteral("SELECT * FROM pg_catalog.pg_user"));
        q.open();
        if (q.first()) {
            do {
                if (q.field(QStringLiteral("usename")).asString().compare(Name, Qt::CaseInsensitive) == 0) {
                    showNameTaken();
                    return 1;
                }
            } while (q.next());
        }
    }
    const QString role = CompanyIdentifier(Name);
    const QString ident = db::Connection::quoteIdentifier(role);
    // The company's role owns its database and schema; it is no superuser.
    Connection.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 NOSUPERUSER NOINHERIT CREATEDB "
                                   "VALID UNTIL 'infinity'")
                        .arg(ident, db::Connection::quoteLiteral(Connection.passwordVerifier(role, Password))));
    // The role comes first because the database names it as owner. Only template0 accepts an
    // encoding and locale that differ from the template's own. CREATE DATABASE cannot run in a
    // transaction block, so the connection must be in auto-commit mode.
    Connection.exec(QStringLiteral("CREATE DATABASE %1 OWNER %1 ENCODING 'WIN1250' LOCALE_PROVIDER icu "
                                   "ICU_LOCALE 'pl-PL' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                        .arg(ident));
    return 0;
}

QString InstallScriptPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KelCreate20061212.sh"));
}

void RunInstallScript(const db::ConnectionSettings& server, const QString& name, const QString& password)
{
    const QString script = InstallScriptPath();
    // A missing file is not executable either, so both cases end in this error.
    if (!QFileInfo(script).isExecutable())
        throw std::runtime_error(QStringLiteral("Nie znaleziono skryptu instalacyjnego %1.").arg(script).toStdString());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PostgreSQL clients take defaults from these variables. Removing them keeps the caller's own
    // login, database and options from steering the script.
    for (const char* v : {"PGUSER", "PGDATABASE", "PGPASSFILE", "PGSERVICE", "PGOPTIONS"})
        env.remove(QString::fromLatin1(v));
    // The password reaches the script only through its own environment.
    env.insert(QStringLiteral("PGPASSWORD"), password);
    env.insert(QStringLiteral("PGPORT"), QString::number(server.port));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::currentPath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go to the script as a list without a shell, so a company name with spaces
    // stays one argument.
    process.start(script, {server.host, name});
    if (!process.waitForStarted(30000))
        throw std::runtime_error(QStringLiteral("Nie można uruchomić skryptu instalacyjnego %1: %2")
                                     .arg(script, process.errorString())
                                     .toStdString());
    QByteArray output;
    // Waits in slices of 100 ms, so that output is collected and the caller's windows keep
    // handling events while the script runs.
    while (!process.waitForFinished(100)) {
        output += process.readAll();
        // waitForFinished() also returns false for a process that has already ended; without this
        // test the loop would not stop then.
        if (process.state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents();
    }
    output += process.readAll();
    // A crashed process has no meaningful exit code, so the exit status is tested as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString text = QString::fromUtf8(output).trimmed();
        // Keeps the end of the output, where the error that stopped the script is most likely to
        // be.
        if (text.size() > 2000)
            text = text.right(2000);
        throw std::runtime_error(QStringLiteral("Skrypt instalacyjny zakończył się błędem (kod %1).\r\n%2")
                                     .arg(process.exitCode())
                                     .arg(text)
                                     .toStdString());
    }
}

void RenameCompanySchema(const db::ConnectionSettings& server, const QString& name, const QString& password)
{
    // Host, port and options are taken over from the administrator's settings. A separate
    // connection is needed because ALTER SCHEMA works only in the database it is connected to.
    db::ConnectionSettings s = server;
    s.user = CompanyIdentifier(name);
    s.database = s.user;
    s.password = password;
    db::Connection c(s);
    c.open();
    // Named like the role, the schema is found by the role's default search
    // path without qualification.
    const QString schema = db::Connection::quoteIdentifier(s.user);
    c.exec(QStringLiteral("ALTER SCHEMA mirt RENAME TO %1").arg(schema));
    // Role names live in the cluster's encoding and the schema name in the
    // database's, so for letters beyond ASCII the two differ byte for byte
    // and "$user" finds nothing: the role then names its schema itself, in
    // the database's encoding.
    bool ascii = true;
    // "firma" stays below 128 throughout and needs nothing more; "żabka" starts with code 380 and
    // gets its own search_path, which applies from the role's next login.
    for (QChar ch : s.user)
        ascii = ascii && ch.unicode() < 128;
    if (!ascii)
        c.exec(QStringLiteral("ALTER ROLE CURRENT_USER SET search_path = %1, public").arg(schema));
}

// The order is fixed: the script logs in as the new role, and the rename needs the schema mirt
// that the script builds. An exception from a later step leaves the role and database in place,
// and another call with the same name then returns 1.
int CreateCompanyDatabase(db::Connection& admin, const QString& name, const QString& password)
{
    if (CreatePodmiot(admin, name, password) != 0)
        return 1;
    RunInstallScript(admin.settings(), name, password);
    RenameCompanySchema(admin.settings(), name, password);
    return 0;
}

int NowyPodmiot()
{
    TNowyPodmiotForm form;
    if (form.exec() != QDialog::Accepted)
        return 0;
    try {
        // Must come before form.Connection is dereferenced in the next line.
        form.ConnectServer();
        return CreateCompanyDatabase(*form.Connection, form.edtPodmiot->text(), CompanyRolePassword());
    } catch (const std::exception& e) {
        ShowError(messageOf(e));
        return -1;
    }
}

} // namespace kel::updater
