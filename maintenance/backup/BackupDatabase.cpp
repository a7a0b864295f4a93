/*
 * Runs a database backup as a chain of two outside programs and a final rename. BackupDatabase
 * first checks programs, password, user name and versions, then has pg_dump write to a temporary
 * file in the target folder, has KelBackupP turn that file into a container in place, and moves it
 * to the requested name. Each step starts only if the one before it succeeded, and a failure shows
 * its message and returns false. The temporary file's object owns the file until the rename, so
 * early returns delete it.
 */
#include "maintenance/backup/BackupDatabase.h"

#include "maintenance/container/ArchiveCommandLine.h"
#include "maintenance/container/BackupContainer.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/vornConsole.h"

#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kel::maintenance {

// Read when the delay begins, at the end of a backup. With 0 the deadline has already expired and
// the wait is skipped.
int BackupFinishDelayMs = 2000;

namespace {

// Waits while events run, whichever way the routine ends.
class FinishDelay {
public:
    // Events handled here include the user's input, so the calling window has to stay alive and
    // guard against a second start until the backup routine has returned. The short sleep keeps
    // the loop from using a whole processor core.
    ~FinishDelay()
    {
        QDeadlineTimer deadline(BackupFinishDelayMs);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }
};

// Does nothing when the output is already visible, so a size the user has since chosen is kept. A
// top-level window 380 high grows to 500; one 600 high stays as it is.
void showOutput(QWidget* window, QPlainTextEdit* output)
{
    if (!output || output->isVisible())
        return;
    // A window of its own grows to make room for the output; one inside
    // another window keeps its height and its layout shares it out.
    if (window && !window->parentWidget() && window->height() < 500)
        window->resize(window->width(), 500);
    output->show();
}

// pg_dump reads the value of -n as a pattern: unquoted letters are folded to lower case and
// characters such as * match other names. Double quotes make it literal, with an inner quote
// doubled, so Firma"A becomes "Firma""A".
QString schemaArgument(const QString& user)
{
    QString name = user;
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

} // namespace

// The time comes from the server, not from this computer's clock. Database sklep'1 at 09:07 gives
// a name that starts with sklep1_ and ends with _0907.kelb.
QString ProposedBackupFileName(const QString& Database, const QDateTime& ServerTime)
{
    QString name = QStringLiteral("%1_%2.kelb").arg(Database, ServerTime.toString(QStringLiteral("yyyyMMdd_HHmm")));
    name.remove(u'\'');
    return name;
}

// Version moves the options around: 9.4 gets -i and has -d in the middle, 9.5 to 13 have -d at the
// end and no -e, and 14 or later adds one -e for each extension.
QStringList PgDumpArguments(const TProgramVersion& Version, const db::ConnectionSettings& Settings,
                            const QString& File, const QStringList& Extensions)
{
    const QString database = DatabaseNameArgument(Settings.database);
    QStringList args;
    const bool legacy = !Version.atLeast(9, 5);
    // Programs before 9.5 still took the version-mismatch switch and read
    // the database after "-d" in the middle of the list.
    if (legacy)
        args << QStringLiteral("-i");
    // Once -n limits the dump to a schema, pg_dump leaves large objects out unless -b asks for
    // them.
    args << QStringLiteral("-h") << Settings.host << QStringLiteral("-p") << QString::number(Settings.port)
         << QStringLiteral("-U") << Settings.user << QStringLiteral("-F") << QStringLiteral("c") << QStringLiteral("-b");
    if (legacy)
        args << QStringLiteral("-d") << database;
    // -w forbids a password prompt: with a missing or wrong password pg_dump fails at once instead
    // of waiting for input nobody can give. -v makes it report its steps, which gives the output
    // something to show.
    args << QStringLiteral("--disable-dollar-quoting") << QStringLiteral("--disable-triggers") << QStringLiteral("-v")
         << QStringLiteral("-w") << QStringLiteral("-f") << File;
    if (Version.atLeast(14, 0))
        for (const QString& extension : Extensions)
            args << QStringLiteral("-e") << extension;
    args << QStringLiteral("-n") << schemaArgument(Settings.user);
    if (!legacy)
        args << QStringLiteral("-d") << database;
    return args;
}

// The checks up to the version test write nothing to the folder, so a refusal there leaves no
// trace. The order of the later steps matters too: the target name is touched only by the last
// one.
bool BackupDatabase(QWidget* Window, db::Connection& Connection, const QString& Folder, const QString& FileName,
                    QProgressBar* Progress, QPlainTextEdit* Output, const QString& ArchivePassword,
                    const TMaintenancePrograms& Programs)
{
    // Declared first and so destroyed last: the wait comes after the temporary file's cleanup and
    // applies to every return, failures included.
    FinishDelay delay;
    if (Output)
        Output->clear();
    if (Progress) {
        Progress->setRange(0, BackupProgressMax);
        Progress->setValue(0);
    }
    if (!CheckProgramExists(Programs.PgDump, Window) || !CheckProgramExists(Programs.KelBackupP, Window))
        return false;
    // The container is protected by the password; without one it would be a
    // plain dump under a container's name.
    if (ArchivePassword.isEmpty()) {
        ShowError(QStringLiteral("Połączenie z bazą danych nie ma hasła, a plik archiwum jest nim zabezpieczany.\r\n"
                                 "Archiwizacja nie jest możliwa bez hasła połączenia."),
                  Window);
        return false;
    }
    if (!IsValidArchivePassword(ArchivePassword)) {
        ShowError(QStringLiteral("Hasło, którym plik archiwum ma być zabezpieczony, ma więcej niż %1 znaków lub znaki "
                                 "spoza polskiego alfabetu.\r\nArchiwizacja nie jest możliwa.")
                      .arg(MaxArchivePasswordLength),
                  Window);
        return false;
    }
    const db::ConnectionSettings settings = Connection.settings();
    // The user name is stored in the container's header, so a name the header can't hold is
    // refused before the long dump rather than after it.
    if (!ArchiveHeaderBytes(settings.user)) {
        ShowError(QStringLiteral("Nazwa użytkownika bazy danych %1 nie mieści się w nagłówku pliku archiwum.")
                      .arg(settings.user),
                  Window);
        return false;
    }
    const TProgramVersion version = PostgreSqlProgramVersion(Programs.PgDump);
    // The server's number packs its version: 150004 / 10000 gives 15, and 90605 / 10000 gives 9.
    // pg_dump refuses a server of a newer major version than its own, while a newer program can
    // dump an older server.
    const int serverMajor = Connection.serverVersionNum() / 10000;
    if (!version.valid() || version.Major < serverMajor) {
        ShowError(QStringLiteral("Program %1 (wersja %2) nie zarchiwizuje bazy danych serwera w wersji %3.")
                      .arg(QDir::toNativeSeparators(Programs.PgDump), version.text())
                      .arg(serverMajor),
                  Window);
        return false;
    }

    // Created in the target folder so that the final rename stays on one file system; a rename
    // across file systems fails. Qt replaces the XXXXXX with characters that make the name unique.
    QTemporaryFile dump(QDir(Folder).filePath(FileName + QStringLiteral(".XXXXXX")));
    if (!dump.open()) {
        ShowError(QStringLiteral("Nie można utworzyć pliku w folderze %1.\r\n%2")
                      .arg(QDir::toNativeSeparators(Folder), dump.errorString()),
                  Window);
        return false;
    }
    // Closing frees the handle but keeps the file and its automatic removal, so pg_dump can write
    // to it by name.
    dump.close();
    const QString dumpPath = dump.fileName();

    // The extensions the company's schema holds (pg_trgm for the customer
    // list's trigram index): a database not yet updated has none.
    QStringList extensions;
    // A failed query ends the backup: going on with an empty list would leave the extensions out
    // of the dump unnoticed.
    try {
        db::Query q(Connection, QStringLiteral("SELECT E.EXTNAME FROM pg_extension E JOIN pg_namespace N "
                                               "ON N.oid = E.extnamespace WHERE N.nspname = current_schema() "
                                               "ORDER BY 1"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            extensions << q.field(0).asString();
    } catch (const db::DbError& e) {
        ShowError(e.message(), Window);
        return false;
    }
    if (!RunConsoleProcess(Programs.PgDump, PgDumpArguments(version, settings, dumpPath, extensions), Output, Progress,
                           MaintenanceEnvironment(settings.password))) {
        ShowError(QStringLiteral("Wystąpił błąd podczas archiwizacji bazy danych. "), Window);
        showOutput(Window, Output);
        return false;
    }
    // The amount of output varies, so the bar is set to its end rather than left where the last
    // line put it.
    if (Progress)
        Progress->setValue(Progress->maximum());

    // The password argument is only the marker for "look in the environment", since argument lists
    // can be seen by other processes. The environment gets the archive password and an empty
    // database password, as this step makes no database connection. No bar is passed, so it stays
    // full.
    if (!RunConsoleProcess(Programs.KelBackupP,
                           {dumpPath, QString::fromLatin1(ArchivePasswordFromEnvironment), settings.user}, Output,
                           nullptr, MaintenanceEnvironment(QString(), ArchivePassword))) {
        ShowError(QStringLiteral("Błąd w procedurze szyfrowania pliku archiwum."), Window);
        showOutput(Window, Output);
        return false;
    }

    const QString target = QDir(Folder).filePath(FileName);
    // On POSIX systems std::rename replaces an existing target in one step, so the older backup
    // stays in place until the finished one takes its name. QFile::rename would refuse an existing
    // target.
    if (std::rename(QFile::encodeName(dumpPath).constData(), QFile::encodeName(target).constData()) != 0) {
        ShowError(QStringLiteral("Nie można zapisać pliku %1.\r\n%2")
                      .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno))),
                  Window);
        return false;
    }
    // The temporary name no longer exists after the rename. Until this point automatic removal is
    // what cleans up after each failure.
    dump.setAutoRemove(false);
    return true;
}

} // namespace kel::maintenance
