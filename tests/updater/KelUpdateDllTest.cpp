/*
 * Loads the update library at run time and uses it through its exported functions, first in this
 * process and then from two helper processes at once. Each test gets a database of its own with
 * MIRT at version 20080101, older than any script handed to the library here. Results are read
 * back from MIRT and RUNLOG, and messages come through a sink given to the library. The order of
 * calls matters: the sink and the catalogue are set first, then a check finds the pending scripts,
 * and only then does an update run them.
 */
#include "KelUpdateTestSupport.h"

#include "updater/Catalogue.h"
#include "core/KelUpdateDll.h"

#include "tests/support/MessageRecorder.h"
#include "core/vornNetId.h"

#include <QLibrary>
#include <QProcess>

#include <gtest/gtest.h>

using namespace kel;

namespace {

QString libraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libKelUpdateDll.so");
}

class KelUpdateDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::recorder().clear();
        settings = test::createDatabase(QStringLiteral("dll"), false);
        conn = std::make_unique<db::Connection>(settings);
        conn->open();
        test::createMirt(*conn, 20080101);
    }
    void TearDown() override
    {
        // PostgreSQL does not drop a database with open sessions, so this connection is closed
        // first.
        conn.reset();
        test::dropDatabase(settings.database);
    }
    db::ConnectionSettings settings;
    std::unique_ptr<db::Connection> conn;
};

} // namespace

TEST_F(KelUpdateDll, ExportsResolveByNameAndUpdateThroughTheLibrary)
{
    QLibrary lib(libraryPath());
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    // resolve() returns an untyped address and the compiler cannot check the cast. The function
    // types in the shared header must match the exports exactly, or the calls go wrong at run
    // time.
    auto check = reinterpret_cast<CheckUpdateFn>(lib.resolve("CheckUpdate"));
    auto update = reinterpret_cast<UpdateKelFn>(lib.resolve("UpdateKel"));
    auto create = reinterpret_cast<CreatePodmiotFn>(lib.resolve("CreatePodmiot"));
    auto dialog = reinterpret_cast<NowyPodmiotFn>(lib.resolve("NowyPodmiot"));
    auto setSink = reinterpret_cast<KelUpdateSetMessageSinkFn>(lib.resolve("KelUpdateSetMessageSink"));
    auto setCatalogue = reinterpret_cast<KelUpdateSetCatalogueFn>(lib.resolve("KelUpdateSetCatalogue"));
    ASSERT_TRUE(check && update && create && dialog && setSink && setCatalogue);
    setSink(&test::recorder());

    // Both scripts give 0 as their version, yet the check reports 20080103: the number comes from
    // the script's name.
    const updater::Catalogue catalogue = updater::Catalogue::fromScripts(
        {}, {{QStringLiteral("update_20080102"), 0, QStringLiteral("INSERT INTO RUNLOG (NAME) VALUES ('a');")},
             {QStringLiteral("update_20080103"), 0, QStringLiteral("INSERT INTO RUNLOG (NAME) VALUES ('b');")}});
    setCatalogue(&catalogue);
    // Without a check the library does nothing.
    EXPECT_EQ(update(conn.get(), 0, nullptr), 1);
    int last = 0;
    EXPECT_TRUE(check(20080101, last));
    EXPECT_EQ(last, 20080103);
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"));
    EXPECT_EQ(update(conn.get(), 0, nullptr), 0);
    EXPECT_EQ(watcher.seen(), 1);
    // Ordering by ID shows that each script ran once and in version order.
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT string_agg(NAME, ',' ORDER BY ID) FROM RUNLOG")).toString(),
              QStringLiteral("a,b"));
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT WERSJABAZY FROM MIRT")).toInt(), 20080103);

    // A live holder's message reaches the caller's sink.
    setCatalogue(&catalogue);
    db::Connection holder(settings);
    holder.open();
    // Imitates another workstation in the middle of an update. The stored process id must belong
    // to an open session, which is why holder stays connected; the version is set back so that
    // scripts are pending again.
    conn->exec(QStringLiteral("UPDATE MIRT SET WERSJABAZY=20080101, AKTUALIZACJA='KASA-1', AKTUALIZACJA_SID=%1")
                   .arg(holder.backendPid()));
    EXPECT_TRUE(check(20080101, last));
    EXPECT_EQ(update(conn.get(), 0, nullptr), 1);
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_TRUE(test::recorder().last().text().endsWith(QLatin1String("komputerze:KASA-1")));

    // Server errors of CreatePodmiot reach the caller as errors.
    db::Connection closed(settings);
    // This connection was never opened. The exception crosses the library's boundary, so both
    // sides must share the same DbError type.
    EXPECT_THROW(create(&closed, QStringLiteral("kel_h8_x"), QStringLiteral("x")), db::DbError);

    // The library carries the whole catalogue in itself.
    setCatalogue(nullptr);
    // Cleared so that the value below can come only from this call. With nothing pending the check
    // returns false but still reports the newest version.
    last = 0;
    EXPECT_FALSE(check(20180317, last));
    EXPECT_EQ(last, 20180317);
    EXPECT_TRUE(check(20060726, last));
    setCatalogue(nullptr);
    // The library lets go of the test's objects before it is unloaded.
    setSink(nullptr);
    lib.unload();
}

TEST_F(KelUpdateDll, TwoProcessesAtOnceOneUpdatesTheOtherGetsTheLockMessage)
{
    // Starts a racer without waiting for it, so both can be running before the first wait.
    auto start = [&](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KEL_RACER_HOST"), settings.host);
        env.insert(QStringLiteral("KEL_RACER_PORT"), QString::number(settings.port));
        env.insert(QStringLiteral("KEL_RACER_USER"), settings.user);
        env.insert(QStringLiteral("KEL_RACER_PASSWORD"), settings.password);
        env.insert(QStringLiteral("KEL_RACER_DATABASE"), settings.database);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/KelUpdateRacer"), QStringList());
    };
    QProcess a;
    QProcess b;
    start(a);
    start(b);
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    const QString outA = QString::fromUtf8(a.readAllStandardOutput());
    const QString outB = QString::fromUtf8(b.readAllStandardOutput());
    // A refused racer also exits with 0 and prints RESULT 1; other codes mean that the library did
    // not load or an exception was thrown.
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    // Either process may get the lock first, so the roles are assigned from the output.
    const bool aUpdated = outA.contains(QLatin1String("RESULT 0"));
    const QString& winner = aUpdated ? outA : outB;
    const QString& loser = aUpdated ? outB : outA;
    EXPECT_TRUE(winner.contains(QLatin1String("RESULT 0"))) << winner.toStdString();
    EXPECT_FALSE(winner.contains(QLatin1String("MESSAGE"))) << winner.toStdString();
    EXPECT_TRUE(loser.contains(QLatin1String("RESULT 1"))) << loser.toStdString();
    // The racer prints line breaks as "|". Both processes run on this machine, so the holder's
    // name is the local one, and the closing newline makes it match in full.
    EXPECT_TRUE(loser.contains(QStringLiteral("MESSAGE Nie można wykonać aktulizacji.|"
                                              "Aktualnie aktualizacja jest wykonywana na komputerze:")
                               + GetLocalComputerName() + u'\n'))
        << loser.toStdString();
    // One row means that the script ran once, although two processes were asked to run it.
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT count(*) FROM RUNLOG")).toInt(), 1);
    EXPECT_EQ(test::scalar(*conn, QStringLiteral("SELECT WERSJABAZY FROM MIRT")).toInt(), 20080102);
    EXPECT_TRUE(test::scalar(*conn, QStringLiteral("SELECT AKTUALIZACJA_SID FROM MIRT")).isNull());
}
