/*
 * Drives the update library against a throwaway PostgreSQL database per fixture test, and checks
 * its percentage text and windows without one. A typical test creates MIRT at some version,
 * injects a small catalogue, lets CheckUpdate fill the pending list held by the TDM singleton,
 * then calls UpdateKel, which works from that list. Results are read back from the database
 * (stored version, lock columns, RUNLOG rows), from TDM's lastLog, and from the window watcher and
 * message recorder. The order matters: the catalogue goes in before the check, and a watcher must
 * exist before UpdateKel, because the result window opens and closes within that call.
 */
#include "KelUpdateTestSupport.h"

#include "updater/KelUpdateDll/KelUpdate.h"
#include "updater/KelUpdateDll/KelUpdateForms.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "core/vornNetId.h"

#include <QLabel>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kel;
using updater::Catalogue;
using updater::CatalogueScript;
using updater::TDM;

namespace {

// A script that leaves its name in RUNLOG with the lock as it saw it.
CatalogueScript logging(const char* name, const QString& extra = {})
{
    // The SELECT reads both lock columns from the one-row MIRT, so a script adds exactly one
    // RUNLOG row and works only on a MIRT created with the lock columns. The text in extra runs
    // before that INSERT. The 0 is not the version the database ends at: after update_20100616 the
    // tests expect 20100616, the number in the name.
    return {QString::fromLatin1(name), 0,
            extra + QStringLiteral("INSERT INTO RUNLOG (NAME, SID, HOLDER) SELECT '%1', AKTUALIZACJA_SID, AKTUALIZACJA FROM MIRT;")
                        .arg(QString::fromLatin1(name))};
}

// Builds the whole log of a clean run, one " ...ok" line per script in the order given. The blank
// entries count, since the list is compared entry by entry and, joined with newlines, with the
// window's text.
QStringList successLog(const QStringList& scripts)
{
    QStringList log{QStringLiteral("Aktualizacja bazy danych..."), QString(),
                    QStringLiteral("Porządkowanie przed aktualizacją")};
    for (const QString& s : scripts)
        log << s + QStringLiteral(" ...ok");
    log << QStringLiteral("Porządkowanie danych po aktualizacji") << QString()
        << QStringLiteral("Aktualizacja zakończona sukcesem.");
    return log;
}

// Gives each test its own database. conn is the session handed to the updater; other is a second
// workstation's session, opened only by tests that need a rival, and from the same settings so
// that both see the same MIRT.
class KelUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TDM and the recorder outlive a single test, so a catalogue, pending list or message left
        // by an earlier one would otherwise leak into this one.
        TDM::reset();
        test::recorder().clear();
        settings = test::createDatabase(QStringLiteral("upd"), false);
        conn = std::make_unique<db::Connection>(settings);
        conn->open();
    }
    void TearDown() override
    {
        TDM::reset();
        // PostgreSQL refuses a plain DROP DATABASE while sessions are connected to it, so both
        // connections close before the drop.
        conn.reset();
        other.reset();
        test::dropDatabase(settings.database);
    }
    // Replaces the compiled-in catalogue with the given update scripts and leaves the other script
    // list empty. Call it after TDM::reset(), which brings the built-in catalogue back, and before
    // CheckUpdate, which chooses from whatever catalogue is set.
    void inject(QList<CatalogueScript> updates)
    {
        TDM::instance().setCatalogue(Catalogue::fromScripts({}, std::move(updates)));
    }
    int version() { return test::scalar(*conn, QStringLiteral("SELECT WERSJABAZY FROM MIRT")).toInt(); }
    QStringList runs()
    {
        // RUNLOG.ID is a serial, so ordering by it gives the scripts in the order they ran. An
        // empty table yields an empty list, as first() is then false.
        QStringList r;
        db::Query q(*conn, QStringLiteral("SELECT NAME FROM RUNLOG ORDER BY ID"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            r << q.field(0).asString();
        return r;
    }
    // Checks at the stored version and runs the update, pressing the result
    // window's button when it shows.
    int checkAndUpdate(test::WindowWatcher* watcher = nullptr)
    {
        // CheckUpdate's answer and last are dropped here; the call matters for the pending list it
        // leaves behind for UpdateKel.
        int last = 0;
        updater::CheckUpdate(version(), last);
        // Declared outside the if so that the watcher lives until UpdateKel has returned. Its
        // timer is what closes the result window while that call is still running.
        std::unique_ptr<test::WindowWatcher> own;
        if (!watcher) {
            own = std::make_unique<test::WindowWatcher>(QStringLiteral("KelUpdateFinishForm"));
            watcher = own.get();
        }
        // The tests rely on three results: 0 when scripts ran, 1 when nothing was run, be it for
        // lack of work or a held lock, and -1 when a script failed.
        return updater::UpdateKel(conn.get(), 0, nullptr);
    }
    db::ConnectionSettings settings;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Connection> other;
};

} // namespace

TEST(KelUpdatePercent, HalvesGoToTheEvenNeighbour)
{
    struct Case { int step, total; const char* text; };
    for (const Case& c : {Case{1, 4, "25%"}, Case{4, 4, "100%"}, Case{1, 8, "12%"}, Case{3, 8, "38%"},
                          Case{5, 8, "62%"}, Case{7, 8, "88%"}, Case{1, 3, "33%"}, Case{2, 3, "67%"},
                          Case{1, 200, "0%"}, Case{3, 200, "2%"}, Case{5, 200, "2%"}})
        EXPECT_EQ(ProgressPercentText(c.step, c.total), QString::fromLatin1(c.text)) << c.step << "/" << c.total;
}

TEST(KelUpdateCheck, BuiltInCatalogueEndsAt20180317AndRunsTheOddScriptInVersionOrder)
{
    TDM::reset();
    int last = 0;
    // At the last version the check answers false but still fills in last.
    EXPECT_FALSE(updater::CheckUpdate(20180317, last));
    EXPECT_EQ(last, 20180317);

    // The one script out of order stands after a newer one in the
    // catalogue, yet a database just older than it runs it first.
    const auto& updates = TDM::instance().catalogue().updates();
    // odd becomes the index of update_20100119, and before the highest version below it anywhere
    // in the catalogue. A database at that version has the odd script as its very next step.
    int odd = -1;
    int before = -1;
    for (int i = 0; i < updates.size(); ++i) {
        if (updates[i].name == QLatin1String("update_20100119"))
            odd = i;
        else if (updates[i].version < 20100119)
            before = std::max(before, updates[i].version);
    }
    ASSERT_GE(odd, 0);
    EXPECT_GT(updates[odd - 1].version, 20100119);
    TDM::reset();
    ASSERT_TRUE(updater::CheckUpdate(before, last));
    const auto& pending = TDM::instance().pending;
    ASSERT_GE(pending.size(), 2);
    EXPECT_EQ(pending[0].name, QStringLiteral("update_20100119"));
    // Strictly ascending, so a version that appeared twice among the pending scripts would fail as
    // well.
    for (int i = 1; i < pending.size(); ++i)
        EXPECT_LT(pending[i - 1].version, pending[i].version);
    TDM::reset();
}

TEST_F(KelUpdate, DatabaseAtTheLastVersionHasNothingPending)
{
    // The catalogue compiled into the library.
    test::createMirt(*conn, 20180317);
    int last = 0;
    EXPECT_FALSE(updater::CheckUpdate(version(), last));
    EXPECT_EQ(last, 20180317);
    // Nothing pending: nothing shown, the lock taken and given back.
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"));
    EXPECT_EQ(updater::UpdateKel(conn.get(), 0, nullptr), 1);
    EXPECT_EQ(watcher.seen(), 0);
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).isNull());
}

TEST_F(KelUpdate, OlderDatabaseRunsExactlyTheNewerScriptsInVersionOrder)
{
    // At 20100118 the scripts 20080101 and 20100118 drop out, the second because an equal version
    // counts as done. The other four must run sorted as 20100119, 20100120, 20100122, 20100616,
    // whatever their place in the catalogue.
    test::createMirt(*conn, 20100118);
    // Catalogue order puts update_20100119 after update_20100616.
    inject({logging("update_20080101"), logging("update_20100118"), logging("update_20100120"),
            logging("update_20100616"), logging("update_20100119"), logging("update_20100122")});
    int last = 0;
    ASSERT_TRUE(updater::CheckUpdate(version(), last));
    EXPECT_EQ(last, 20100122);  // the last in catalogue order

    // A callback replaces the watcher's default button press, so it has to accept the dialog
    // itself after taking the picture; otherwise the window would stay open.
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"), [](QWidget* w) {
        test::grabToPng(w, QStringLiteral("KelUpdateFinishForm_success"));
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_EQ(updater::UpdateKel(conn.get(), 0, nullptr), 0);

    const QStringList order{QStringLiteral("update_20100119"), QStringLiteral("update_20100120"),
                            QStringLiteral("update_20100122"), QStringLiteral("update_20100616")};
    EXPECT_EQ(runs(), order);
    // The stored version follows the last script run, 20100616, while last above reported
    // 20100122.
    EXPECT_EQ(version(), 20100616);
    const QStringList log = successLog(order);
    EXPECT_EQ(TDM::instance().lastLog, log);
    EXPECT_EQ(watcher.seen(), 1);
    EXPECT_EQ(watcher.memoText(), log.join(u'\n'));
    EXPECT_EQ(watcher.caretPosition(), int(watcher.memoText().size()));  // the last lines in view
    // The lock was this session's while the scripts ran, and is given back.
    db::Query q(*conn, QStringLiteral("SELECT SID, HOLDER FROM RUNLOG"));
    // open() leaves the query on its first row, so this looks at the lock as one of the scripts
    // saw it: the pid of conn and this computer's name.
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("SID")).asInteger(), conn->backendPid());
    EXPECT_EQ(q.field(QStringLiteral("HOLDER")).asString(), GetLocalComputerName());
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).isNull());
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA FROM MIRT")).toString(), QString());
    // A null override cursor means that whatever cursor the update may have set has been restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(KelUpdate, FailingSecondScriptKeepsTheFirstAndNothingOfItself)
{
    test::createMirt(*conn, 20080101);
    {
        // The address in the last line of the failure log comes from this setting. The block ends
        // the QSettings object, whose destructor writes the value out before the update runs.
        QSettings s(QStringLiteral("VORN"), QStringLiteral("KEL"));
        s.setValue(QStringLiteral("KelUpdateDll/AdresPomocy"), QStringLiteral("serwis@przyklad.example"));
    }
    // "##" on its own line separates the commands of a script. In the second script CREATE TABLE
    // and INSERT succeed and the third command divides by zero, so table B proves that a script's
    // earlier commands are undone with it. The third script must not be reached.
    inject({{QStringLiteral("update_20080102"), 0, QStringLiteral("CREATE TABLE A (ID int);\n##\nINSERT INTO A VALUES (1);")},
            {QStringLiteral("update_20080103"), 0,
             QStringLiteral("CREATE TABLE B (ID int);\n##\nINSERT INTO B VALUES (1);\n##\nSELECT 1/0;")},
            {QStringLiteral("update_20080104"), 0, QStringLiteral("CREATE TABLE C (ID int);")}});
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"), [](QWidget* w) {
        test::grabToPng(w, QStringLiteral("KelUpdateFinishForm_failure"));
        static_cast<QDialog*>(w)->accept();
    });
    EXPECT_EQ(checkAndUpdate(&watcher), -1);

    // The version stays at the last script that completed, so a later check would start again from
    // the failed one.
    EXPECT_EQ(version(), 20080102);
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT count(*) FROM A")).toInt(), 1);
    // to_regclass gives NULL for a missing table instead of raising an error. The names are lower
    // case because PostgreSQL folds unquoted identifiers.
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT to_regclass('b')")).isNull());
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT to_regclass('c')")).isNull());
    // The failed script's line has no " ...ok". The error line names the script, the number of the
    // command within it (3) and the server's message, with SQLSTATE 22012 after a line break
    // inside the same entry.
    const QStringList log{QStringLiteral("Aktualizacja bazy danych..."), QString(),
                          QStringLiteral("Porządkowanie przed aktualizacją"),
                          QStringLiteral("update_20080102 ...ok"),
                          QStringLiteral("update_20080103"),
                          QStringLiteral("BŁĄD! update_20080103: Polecenie 3 skryptu: ERROR:  division by zero\n(22012)"),
                          QStringLiteral("Aktualizacja zakończona niepowodzeniem."),
                          QStringLiteral("Proszę wysłać zawartość tego komunikatu na adres:"),
                          QStringLiteral("serwis@przyklad.example")};
    EXPECT_EQ(TDM::instance().lastLog, log);
    EXPECT_EQ(watcher.memoText(), log.join(u'\n'));
    // The lock is given back after a failure too, or the next attempt would find it held.
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).isNull());
}

TEST_F(KelUpdate, LockHeldByALiveSessionGivesTheMessageAndRunsNothing)
{
    test::createMirt(*conn, 20080101);
    other = std::make_unique<db::Connection>(settings);
    other->open();
    // The lock is a computer name plus the backend pid of its holder. other stays connected for
    // the whole test, so its pid belongs to a live session and the lock counts as held.
    conn->exec(QStringLiteral("UPDATE MIRT SET AKTUALIZACJA='KASA-2', AKTUALIZACJA_SID=%1").arg(other->backendPid()));
    inject({logging("update_20080102")});
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"));
    EXPECT_EQ(checkAndUpdate(&watcher), 1);

    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(version(), 20080101);
    EXPECT_EQ(watcher.seen(), 0);
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().text(),
              QStringLiteral("Nie można wykonać aktulizacji.\r\nAktualnie aktualizacja jest wykonywana na komputerze:KASA-2"));
    // The holder's lock stays as it was.
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).toInt(), other->backendPid());
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA FROM MIRT")).toString(), QStringLiteral("KASA-2"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(KelUpdate, LockOfADeadSessionIsTakenOverSilently)
{
    test::createMirt(*conn, 20080101);
    int deadPid = 0;
    {
        // Closing this connection leaves a pid that once belonged to a real session.
        db::Connection gone(settings);
        gone.open();
        deadPid = gone.backendPid();
    }
    // A backend may linger briefly after its client disconnects, so the loop polls, at most 200
    // times, until the server no longer lists it. The assertion after it stops the test if the pid
    // still looks alive, as the lock would then rightly be respected.
    for (int i = 0; i < 200 && updater::BackendAlive(*conn, deadPid); ++i)
        test::processEvents(10);
    ASSERT_FALSE(updater::BackendAlive(*conn, deadPid));
    conn->exec(QStringLiteral("UPDATE MIRT SET AKTUALIZACJA='ZMARŁY', AKTUALIZACJA_SID=%1").arg(deadPid));
    inject({logging("update_20080102")});
    EXPECT_EQ(checkAndUpdate(), 0);

    EXPECT_EQ(runs(), QStringList{QStringLiteral("update_20080102")});
    // The script saw the pid of conn in MIRT, so the stale entry was overwritten before the script
    // ran, not merely ignored.
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT SID FROM RUNLOG")).toInt(), conn->backendPid());
    EXPECT_EQ(test::recorder().count(), 0u);
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).isNull());
}

TEST_F(KelUpdate, DatabaseWithoutTheLockColumnsUpdatesWithoutALock)
{
    for (auto columns : {test::MirtColumns::VersionOnly, test::MirtColumns::WithName}) {
        TDM::reset();
        // createMirt uses plain CREATE TABLE, so the second round would fail on the tables left by
        // the first.
        conn->exec(QStringLiteral("DROP TABLE IF EXISTS MIRT; DROP TABLE IF EXISTS RUNLOG"));
        test::createMirt(*conn, 20070101, columns);
        // logging() cannot be used here, as it selects lock columns that these layouts lack.
        inject({{QStringLiteral("update_20070102"), 0,
                 QStringLiteral("INSERT INTO RUNLOG (NAME) VALUES ('update_20070102');")}});
        EXPECT_EQ(checkAndUpdate(), 0);
        EXPECT_EQ(runs(), QStringList{QStringLiteral("update_20070102")});
        EXPECT_EQ(version(), 20070102);
        if (columns == test::MirtColumns::WithName) {  // the release writes nothing either
            EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA FROM MIRT")).toString(), QString());
        }
    }
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(KelUpdate, UpdateWithoutACheckRunsNothingAndTakesNoLock)
{
    test::createMirt(*conn, 20080101);
    inject({logging("update_20080102")});
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"));
    // The catalogue holds a newer script, yet the pending list is empty without a check, so the
    // result is 1.
    EXPECT_EQ(updater::UpdateKel(conn.get(), 0, nullptr), 1);
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).isNull());
    EXPECT_EQ(watcher.seen(), 0);
    EXPECT_EQ(test::recorder().count(), 0u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(KelUpdate, ScriptsAnotherWorkstationRanMeanwhileAreNotRunTwice)
{
    test::createMirt(*conn, 20080101);
    inject({logging("update_20080102"), logging("update_20080103")});
    int last = 0;
    // Checked at 20080101, both scripts are pending. Since the stored version then moves to
    // 20080102, UpdateKel has to compare the pending list with the database again and run only
    // 20080103.
    ASSERT_TRUE(updater::CheckUpdate(20080101, last));
    // Another workstation finished the first script after our check.
    conn->exec(QStringLiteral("UPDATE MIRT SET WERSJABAZY = 20080102"));
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"));
    EXPECT_EQ(updater::UpdateKel(conn.get(), 0, nullptr), 0);
    EXPECT_EQ(runs(), QStringList{QStringLiteral("update_20080103")});
}

TEST_F(KelUpdate, LockIsTestedAndTakenInOneStep)
{
    test::createMirt(*conn, 20080101);
    // Another workstation is in the middle of taking the lock.
    other = std::make_unique<db::Connection>(settings);
    other->open();
    other->exec(QStringLiteral("BEGIN"));
    // The open transaction keeps the row locked, so a writer of MIRT must wait until the COMMIT
    // below.
    other->exec(QStringLiteral("SELECT * FROM MIRT FOR UPDATE"));

    // Starts as true so that a taker which never stored its answer fails the test. It is read only
    // after join(), whereas takerPid is atomic because this thread reads it while the taker runs.
    bool taken = true;
    std::atomic<int> takerPid{0};
    std::thread taker([&] {
        db::Connection mine(settings);
        mine.open();
        takerPid = mine.backendPid();
        taken = updater::UpdateLock(mine, 1);
    });
    // Let the taker reach the row and wait there: blocked by the holder's
    // session, not merely some lock wait elsewhere in the database.
    EXPECT_TRUE(test::waitsOnLock(*conn, takerPid));
    // The holder's name appears only once the taker is already waiting. A taker that had read the
    // lock as free and then wrote in a separate step would overwrite KASA-3 after the COMMIT;
    // testing within the write sees the new holder and gives up.
    other->exec(QStringLiteral("UPDATE MIRT SET AKTUALIZACJA='KASA-3', AKTUALIZACJA_SID=pg_backend_pid()"));
    other->exec(QStringLiteral("COMMIT"));
    taker.join();

    EXPECT_FALSE(taken);
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).toInt(), other->backendPid());
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_TRUE(test::recorder().last().text().endsWith(QLatin1String("komputerze:KASA-3")));
}

TEST_F(KelUpdate, ServerProbes)
{
    // Ties the tests to a PostgreSQL 15 server.
    EXPECT_EQ(updater::ServerMajorVersion(*conn), 15);
    EXPECT_EQ(updater::OwnBackendPid(*conn), conn->backendPid());
    other = std::make_unique<db::Connection>(settings);
    other->open();
    EXPECT_TRUE(updater::BackendAlive(*conn, other->backendPid()));
    // A session of another database does not hold this database's lock.
    db::Connection elsewhere(test::adminSettings());
    elsewhere.open();
    EXPECT_FALSE(updater::BackendAlive(*conn, elsewhere.backendPid()));
    // Pid 0 belongs to no session, so a lock column holding 0 does not count as held.
    EXPECT_FALSE(updater::BackendAlive(*conn, 0));
}

TEST(KelUpdateWindows, RenderWithTheirTexts)
{
    TKelUpdateProgressForm progress;
    // With four steps each advance() adds a quarter, giving 25% to 100% below. Before the first
    // step the label already reads 100%.
    progress.setStepTotal(4);
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Kelmarket"));
    EXPECT_EQ(progress.lblProgress->text(), QStringLiteral("100%"));
    EXPECT_TRUE(progress.lblProgress->font().bold());
    EXPECT_EQ(progress.lblCaption->text(), QStringLiteral("Postęp aktualizacji:"));
    EXPECT_EQ(progress.lblWait->text(), QStringLiteral("proszę czekać..."));
    EXPECT_EQ(progress.btnClose->text(), QStringLiteral("Zamknij"));
    EXPECT_FALSE(progress.btnClose->isEnabled());
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(progress.memoUpdate->toPlainText(), QStringLiteral("Aktualizacja bazy danych...\n"));
    progress.show();
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        progress.advance();
        seen << progress.lblProgress->text();
        if (i == 0)
            progress.addLine(QStringLiteral("Porządkowanie przed aktualizacją"));
        if (i == 1)
            progress.addLine(QStringLiteral("update_20130218"));
    }
    EXPECT_EQ(seen, QStringList({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%")}));
    // Completes the line added last, "update_20130218", the way a script's line gains its suffix
    // when it succeeds.
    progress.appendToLastLine(QStringLiteral(" ...ok"));
    test::processEvents(50);
    test::grabToPng(&progress, QStringLiteral("KelUpdateProgressForm"));

    TKelUpdateFinishForm finish;
    EXPECT_EQ(finish.windowTitle(), QStringLiteral("Kelmarket"));
    EXPECT_EQ(finish.lblCaption->text(), QStringLiteral("Log aktualizacji:"));
    EXPECT_EQ(finish.btnClose->text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(finish.btnClose->isDefault());
    EXPECT_EQ(finish.memoUpdate->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The finish window gets the lines gathered by the progress window.
    finish.setLog(progress.lines());
    finish.show();
    test::processEvents(50);
    test::grabToPng(&finish, QStringLiteral("KelUpdateFinishForm"));
    // The only button accepts the dialog, so closing it this way always reports Accepted.
    finish.btnClose->click();
    EXPECT_EQ(finish.result(), QDialog::Accepted);
}
