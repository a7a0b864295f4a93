/*
 * Checks how update scripts are versioned, ordered and run. The first tests work in memory, on
 * versions read from script names and on the list of scripts pending after a given version. The
 * CatalogueRun fixture then builds a real database from a catalogue with a failing script and
 * looks at what remained.
 */
#include "updater/Catalogue.h"

#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kel;
using updater::Catalogue;
using updater::CatalogueScript;

TEST(Catalogue, VersionComesFromTheName)
{
    struct Case { const char* name; int version; };
    for (const Case& c : {Case{"update_20130218", 20130218}, Case{"update_2013021x", -1}, Case{"update_", -1},
                          Case{"base_10_master", -1}, Case{"update_20171026", 20171026}})
        EXPECT_EQ(updater::scriptVersion(QString::fromLatin1(c.name)), c.version) << c.name;
}

TEST(Catalogue, RunOrderIsVersionOrderWhateverTheCatalogueOrder)
{
    // The number given with each script is 0, so the dates in the results come from the names. One
    // script is deliberately out of place at the end.
    Catalogue c = Catalogue::fromScripts({}, {{QStringLiteral("update_20100118"), 0, {}},
                                              {QStringLiteral("update_20100120"), 0, {}},
                                              {QStringLiteral("update_20100616"), 0, {}},
                                              {QStringLiteral("update_20100119"), 0, {}}});
    EXPECT_EQ(c.lastVersion(), 20100119);  // the last in catalogue order
    QStringList order;
    // The bound is exclusive: 20100118 itself is left out, and the three later scripts come back
    // in ascending order.
    for (const auto& s : c.pendingAfter(20100118))
        order << s.name;
    EXPECT_EQ(order, QStringList({QStringLiteral("update_20100119"), QStringLiteral("update_20100120"),
                                  QStringLiteral("update_20100616")}));
    // A database newer than the out-of-order script never runs it.
    EXPECT_TRUE(c.pendingAfter(20100616).isEmpty());
}

// Gives each test its own newly created database and an open connection to it. TearDown closes the
// connection before the drop, since PostgreSQL refuses to drop a database that still has sessions.
class CatalogueRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = test::createDatabase(QStringLiteral("run"), false);
        conn = std::make_unique<db::Connection>(settings);
        conn->open();
    }
    void TearDown() override
    {
        conn.reset();
        test::dropDatabase(settings.database);
    }
    int version()
    {
        db::Query q(*conn, QStringLiteral("SELECT WERSJABAZY FROM MIRT"));
        q.open();
        return q.field(QStringLiteral("WERSJABAZY")).asInteger();
    }
    bool tableExists(const char* name)
    {
        // to_regclass yields null for an unknown table instead of raising an error. PostgreSQL
        // folds unquoted names to lower case, so table A is looked up as "a".
        db::Query q(*conn, QStringLiteral("SELECT to_regclass(:N) IS NOT NULL AS E"));
        q.setParam(0, QString::fromLatin1(name));
        q.open();
        return q.field(QStringLiteral("E")).asBoolean();
    }
    db::ConnectionSettings settings;
    std::unique_ptr<db::Connection> conn;
};

TEST_F(CatalogueRun, EachScriptRunsWholeWithItsVersionOrNotAtAll)
{
    // Lines of ## separate statements. The second update creates B, then fails putting text into
    // an integer column, so C is never reached. B tests the rollback, and D tests that the run
    // stops.
    Catalogue c = Catalogue::fromScripts(
        {{QStringLiteral("base"), -1, QStringLiteral("CREATE TABLE MIRT (WERSJABAZY integer);\n##\nINSERT INTO MIRT VALUES (0);")}},
        {{QStringLiteral("update_20060727"), 0, QStringLiteral("CREATE TABLE A (ID serial);\n##\nINSERT INTO A DEFAULT VALUES;")},
         {QStringLiteral("update_20071116"), 0,
          QStringLiteral("CREATE TABLE B (ID int);\n##\nINSERT INTO B VALUES ('nie liczba');\n##\nCREATE TABLE C (ID int);")},
         {QStringLiteral("update_20080101"), 0, QStringLiteral("CREATE TABLE D (ID int);")}});
    try {
        updater::buildCompanyDatabase(*conn, c);
        FAIL() << "the second script must fail";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("update_20071116: "))) << e.message().toStdString();
    }
    // No update script writes WERSJABAZY itself, so this value shows that the run recorded the
    // first script's version, and that the failed one left it alone.
    EXPECT_EQ(version(), 20060727);
    EXPECT_TRUE(tableExists("a"));
    EXPECT_FALSE(tableExists("b"));   // the failed script left nothing
    EXPECT_FALSE(tableExists("c"));
    EXPECT_FALSE(tableExists("d"));   // and no later script ran
    // The failed transaction has been ended, so the connection can be used again.
    EXPECT_EQ(conn->transactionStatus(), db::Connection::TxStatus::Idle);
}
