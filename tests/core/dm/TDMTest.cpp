/*
 * Runs the shared SQL calls of TDM, its formatting of SQL text and the transaction helpers against
 * a live PostgreSQL test database. A static TDM serves a whole suite, so its main connection and
 * its forSingleUse query are shared state; SetUp empties T_DM and clears the message recorder
 * before a test body runs. Failures are judged by the return value or exception and also by the
 * boxes the recorder caught. The transaction tests write through a second connection and look at
 * the outcome from the main one. They first define PRZELICZ_TOWAR_BUFOR, since an exception raised
 * in that function turns a commit into a failure.
 */
#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "platform/db/Query.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kel;
using kel::ui::DialogKind;

namespace {

// The module lives as long as the suite, so what a test changes in it, or in tables other than
// T_DM, is still there for the next test. Transactions derives from this class and gtest runs the
// suite setup once more for it. The two suites run one after the other, so the static pointer
// holds one module at a time.
class SharedCalls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dm = new TDM();
        dm->ConnectMain(test::companyDatabase());
        // The suite teardown does not drop the table, so IF NOT EXISTS is needed when the setup
        // runs again. The failure tests depend on both constraints of NAZWA: UNIQUE gives the
        // duplicate key error and NOT NULL refuses the inserts of NULL.
        dm->MirtConnection->exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS T_DM (ID serial PRIMARY KEY, NAZWA varchar(40) NOT NULL UNIQUE, KWOTA numeric(16,2))"));
    }
    static void TearDownTestSuite()
    {
        delete dm;
        dm = nullptr;
    }
    void SetUp() override
    {
        test::recorder().clear();
        // RESTART IDENTITY also resets the sequence behind ID, so the numbers start at 1 again in
        // the next test.
        dm->MirtConnection->exec(QStringLiteral("TRUNCATE T_DM RESTART IDENTITY"));
    }
    // Checks that a call left forSingleUse closed, without SQL text and attached to the main
    // connection. The last check catches a call that pointed the query at another connection and
    // did not put it back, which would send the next shared call to the wrong session.
    void expectSharedQueryAtRest()
    {
        EXPECT_FALSE(dm->forSingleUse->isOpen());
        EXPECT_TRUE(dm->forSingleUse->sql().isEmpty());
        EXPECT_EQ(&dm->forSingleUse->connection(), dm->MirtConnection);
    }
    static TDM* dm;
};
TDM* SharedCalls::dm = nullptr;

} // namespace

// A single column comes back as a plain value and several columns as a list. The nullAs choice
// replaces a Null, or a missing row, only in the single column form; a real value such as 7 passes
// unchanged even with TNullAs::Zero.
TEST_F(SharedCalls, ResultShapeAndNullAs)
{
    struct Case {
        const char* sql;
        TNullAs nullAs;
        QVariant expected;  // invalid: Null
    };
    const QVariantList twoNulls{QVariant(), QVariant()};
    const Case cases[] = {
        {"SELECT NAZWA FROM T_DM WHERE ID = -5", TNullAs::Keep, QVariant()},
        {"SELECT NAZWA FROM T_DM WHERE ID = -5", TNullAs::EmptyString, QString()},
        {"SELECT NAZWA FROM T_DM WHERE ID = -5", TNullAs::Zero, 0},
        {"SELECT NAZWA FROM T_DM WHERE ID = -5", TNullAs::False, false},
        {"SELECT NULL::integer", TNullAs::Zero, 0},
        {"SELECT 7", TNullAs::Zero, 7},
        {"SELECT 'ąę', 2", TNullAs::Zero, QVariantList{QStringLiteral("ąę"), 2}},
        // no row, several columns: an array of Nulls, never converted
        {"SELECT ID, NAZWA FROM T_DM WHERE ID = -5", TNullAs::EmptyString, twoNulls},
        {"SELECT NULL, NULL", TNullAs::Zero, twoNulls},
    };
    for (const Case& c : cases) {
        QVariant r = dm->QueryValue(QString::fromUtf8(c.sql), c.nullAs);
        SCOPED_TRACE(c.sql);
        if (!c.expected.isValid()) {
            EXPECT_TRUE(r.isNull());
        } else if (c.expected.typeId() == QMetaType::QVariantList) {
            // These are ASSERTs because the loop below indexes both lists by the size of the
            // first; going on after a size mismatch would read past the end of the other list.
            ASSERT_EQ(r.typeId(), QMetaType::QVariantList);
            QVariantList got = r.toList(), want = c.expected.toList();
            ASSERT_EQ(got.size(), want.size());
            // Null is spelled out as a word, because toString() gives an empty text for a Null as
            // well as for an empty string and would hide the difference.
            for (int i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i].isNull() ? QString("NULL") : got[i].toString(),
                          want[i].isNull() ? QString("NULL") : want[i].toString());
        } else {
            EXPECT_FALSE(r.isNull());
            // The type is compared besides the text. Otherwise the text "0" would pass for the
            // integer 0, and the text "false" for the boolean.
            EXPECT_EQ(r.typeId(), c.expected.typeId());
            EXPECT_EQ(r.toString(), c.expected.toString());
        }
        expectSharedQueryAtRest();
    }
}

TEST_F(SharedCalls, ParamsAreBoundByPositionAndTextRoundTrips)
{
    // Mixes a single quote, backslashes, typographic quotes and Polish letters, so a mistake in
    // quoting, escaping or encoding would change the text on its way to the server or back.
    const QString tricky = QStringLiteral("O'Brien \\ \\' „Żółć”");
    EXPECT_TRUE(dm->ExecSQLParamsOn(QStringLiteral("INSERT INTO T_DM (NAZWA, KWOTA) VALUES (:N, :K)"),
                                    {tricky, QStringLiteral("10.05")}, *dm->MirtConnection));
    // Finding the row by KWOTA shows that the second list entry reached :K, and the returned NAZWA
    // shows that the first reached :N. The amount travels as text and is matched against a
    // numeric(16,2) column.
    EXPECT_EQ(dm->QueryValueParams(QStringLiteral("SELECT NAZWA FROM T_DM WHERE KWOTA = :K"), {QStringLiteral("10.05")})
                  .toString(),
              tricky);
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(SharedCalls, FailedStatementShowsOneBoxAndReturnsFalse)
{
    ASSERT_TRUE(dm->ExecSQLFmt(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES (%s)"), {SqlLiteral{QStringLiteral("raz")}}));
    // Repeats the insert above, so the UNIQUE constraint on NAZWA refuses it. The first insert
    // must succeed, or the failure would prove nothing about duplicates.
    EXPECT_FALSE(dm->ExecSQLFmt(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES (%s)"), {SqlLiteral{QStringLiteral("raz")}}));
    ASSERT_EQ(test::recorder().count(), 1u);
    const auto& m = test::recorder().last();
    EXPECT_EQ(m.kind(), DialogKind::Error);
    EXPECT_EQ(m.caption(), QStringLiteral("Wywołanie ExecSQL"));
    // No text of the caller was given, so the box starts directly with the server's message.
    EXPECT_TRUE(m.text().startsWith(QLatin1String("ERROR:  duplicate key"))) << m.text().toStdString();
    expectSharedQueryAtRest();

    test::recorder().clear();
    // A caller's text goes in front of the server's message, with a blank line between them. With
    // the extra false argument in the next call the caller's text stands alone and the server's
    // message is left out.
    EXPECT_FALSE(dm->ExecSQLFmt(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES (NULL)"), {},
                                QStringLiteral("Nie zapisano towaru")));
    EXPECT_TRUE(test::recorder().last().text().startsWith(QStringLiteral("Nie zapisano towaru\r\n\r\nERROR:")));
    test::recorder().clear();
    EXPECT_FALSE(dm->ExecSQLFmt(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES (NULL)"), {},
                                QStringLiteral("Tylko mój tekst"), false));
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Tylko mój tekst"));
}

TEST_F(SharedCalls, RaiseFormWithoutBoxRaisesTheServerTextAlone)
{
    // Puts the row in place that makes the next insert a duplicate.
    dm->ExecSQLFmt(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES ('x')"));
    try {
        // With the last argument false no box appears and the error travels in the exception
        // alone. The caller's text is then absent from it even though one was passed.
        dm->ExecSQLFmtRaise(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES ('x')"), {}, QStringLiteral("mój tekst"), true,
                            false);
        FAIL() << "must raise";
    } catch (const KelException& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("mój tekst")));
        // PostgreSQL names an unnamed UNIQUE constraint after table and column, in lower case
        // here, so T_DM and NAZWA give t_dm_nazwa_key. Finding that name proves that the server's
        // own text was kept.
        EXPECT_TRUE(e.message().contains(QLatin1String("t_dm_nazwa_key")));
    }
    EXPECT_EQ(test::recorder().count(), 0u);
    expectSharedQueryAtRest();
}

TEST_F(SharedCalls, ReadErrorsReachTheCallerAndSequencesWork)
{
    // Unlike the ExecSQL calls, which return false and show a box, a failing read throws. The
    // count at the end of the test confirms that no box was shown for it.
    EXPECT_THROW(dm->QueryValue(QStringLiteral("SELECT * FROM NIE_MA")), db::DbError);
    expectSharedQueryAtRest();
    // CURRVAL is kept per session, so the error can only be provoked on a connection that has not
    // yet called NEXTVAL on this sequence. The main connection could have done so in an earlier
    // test.
    auto fresh = test::openCompany();
    // CURRVAL before NEXTVAL on a connection is the server's error
    EXPECT_THROW(dm->CurrValOn(QStringLiteral("T_DM_ID_SEQ"), *fresh), db::DbError);
    int a = dm->NextValOn(QStringLiteral("T_DM_ID_SEQ"), *fresh);
    EXPECT_EQ(dm->CurrValOn(QStringLiteral("T_DM_ID_SEQ"), *fresh), a);
    // The sequence itself is shared by all sessions: after the reset in SetUp the fresh connection
    // gets 1 and the main connection then gets 2.
    EXPECT_EQ(dm->NextVal(QStringLiteral("T_DM_ID_SEQ")), a + 1);
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(SharedCalls, FormatPlaceholders)
{
    // A SqlLiteral brings its own quotes, so the format holds a bare %s. The precision of %.2f
    // pads 2.5 to 2.50, and a doubled percent sign becomes one.
    EXPECT_EQ(FormatSqlText(QStringLiteral("SELECT %d, %s, %.2f, %g, 100%%"), {5, SqlLiteral{QStringLiteral("a")}, 2.5, 0.25}),
              QStringLiteral("SELECT 5, 'a', 2.50, 0.25, 100%"));
    // "%s" writes only typed pieces: quoted names and literals, and numbers.
    EXPECT_EQ(FormatSqlText(QStringLiteral("REINDEX DATABASE %s"), {SqlIdentifier{QStringLiteral("firma \"x\"")}}),
              QStringLiteral("REINDEX DATABASE \"firma \"\"x\"\"\""));
    // A quote inside a literal is doubled, as it is inside the identifier above, while a number is
    // written without quotes.
    EXPECT_EQ(FormatSqlText(QStringLiteral("SELECT %s, %s"), {SqlLiteral{QStringLiteral("O'Brien")}, 7}),
              QStringLiteral("SELECT 'O''Brien', 7"));
    EXPECT_EQ(FormatSqlText(QStringLiteral("%s"), {QVariant::fromValue(*Decimal::parse(u"-1.50"))}), QStringLiteral("-1.50"));
    // A plain string there is a programming error, whatever it holds.
    EXPECT_THROW(FormatSqlText(QStringLiteral("SELECT %s"), {QStringLiteral("1; DROP TABLE T_DM")}), std::invalid_argument);
    // Text that already looks like a quoted literal is refused too: the type of the argument
    // decides, not its content.
    EXPECT_THROW(FormatSqlText(QStringLiteral("SELECT %s"), {QStringLiteral("'a'")}), std::invalid_argument);
    EXPECT_THROW(FormatSqlText(QStringLiteral("SELECT %s"), {QVariant()}), std::invalid_argument);
    // Decimal keeps 1.005 exactly, so the half rounds up to 1.01. As a double the value lies
    // slightly below 1.005 and two places would give 1.00.
    EXPECT_EQ(FormatSqlText(QStringLiteral("%.2f"), {QVariant::fromValue(*Decimal::parse(u"1.005"))}),
              QStringLiteral("1.01"));
    // Too few arguments for the placeholders and an unknown placeholder letter both throw, so no
    // half-filled statement is returned.
    EXPECT_THROW(FormatSqlText(QStringLiteral("%d %d"), {1}), std::invalid_argument);
    EXPECT_THROW(FormatSqlText(QStringLiteral("%x"), {1}), std::invalid_argument);
}

class Transactions : public SharedCalls {};

TEST_F(Transactions, UncommittedRowsAreInvisibleAndCommitStores)
{
    // The function is dropped first because another test may have left it with a different body,
    // and CREATE FUNCTION without OR REPLACE fails on an existing one. This harmless body lets the
    // commit go through.
    dm->MirtConnection->exec(QStringLiteral(
        "DROP FUNCTION IF EXISTS PRZELICZ_TOWAR_BUFOR(); "
        "CREATE FUNCTION PRZELICZ_TOWAR_BUFOR() RETURNS integer LANGUAGE sql AS 'SELECT 0'"));
    QObject owner;
    db::Connection* tx = OpenTransactionConnection(&owner, true);
    ASSERT_TRUE(dm->ExecSQLFmtOn(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES ('tx')"), {}, *tx));
    // Read on the main connection, which is another session and does not see the row until the
    // transaction commits.
    EXPECT_EQ(dm->QueryValue(QStringLiteral("SELECT COUNT(*) FROM T_DM"), TNullAs::Zero).toInt(), 0);
    EXPECT_TRUE(CommitTransaction(*tx));
    EXPECT_EQ(dm->QueryValue(QStringLiteral("SELECT COUNT(*) FROM T_DM"), TNullAs::Zero).toInt(), 1);
    // the next transaction starts by itself on the same connection
    ASSERT_TRUE(dm->ExecSQLFmtOn(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES ('tx2')"), {}, *tx));
    EXPECT_TRUE(RollbackTransaction(*tx));
    // Still 1: the row 'tx' from the committed transaction stays and 'tx2' is gone with the
    // rollback.
    EXPECT_EQ(dm->QueryValue(QStringLiteral("SELECT COUNT(*) FROM T_DM"), TNullAs::Zero).toInt(), 1);
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(Transactions, AFailedStatementMakesTheCommitFalseAndStoresNothing)
{
    dm->MirtConnection->exec(QStringLiteral(
        "DROP FUNCTION IF EXISTS PRZELICZ_TOWAR_BUFOR(); "
        "CREATE FUNCTION PRZELICZ_TOWAR_BUFOR() RETURNS integer LANGUAGE sql AS 'SELECT 0'"));
    QObject owner;
    db::Connection* tx = OpenTransactionConnection(&owner, true);
    // This insert is valid on its own. The count of 0 at the end therefore shows that the whole
    // transaction was dropped, not just the failing statement.
    dm->ExecSQLFmtOn(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES ('pierwszy')"), {}, *tx);
    EXPECT_FALSE(dm->ExecSQLFmtOn(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES (NULL)"), {}, *tx));
    // After an error PostgreSQL refuses further statements until the transaction ends. The failed
    // commit ends it, which is why the same connection is usable again at the end of the test.
    EXPECT_FALSE(IsTransactionUsable(*tx));
    EXPECT_FALSE(CommitTransaction(*tx));
    EXPECT_EQ(test::recorder().count(), 1u);  // the failing statement's own box, nothing more
    EXPECT_EQ(dm->QueryValue(QStringLiteral("SELECT COUNT(*) FROM T_DM"), TNullAs::Zero).toInt(), 0);
    EXPECT_TRUE(IsTransactionUsable(*tx));
}

TEST_F(Transactions, AFailedStockRecalculationMakesTheCommitFalse)
{
    dm->MirtConnection->exec(QStringLiteral(
        "DROP FUNCTION IF EXISTS PRZELICZ_TOWAR_BUFOR(); "
        "CREATE FUNCTION PRZELICZ_TOWAR_BUFOR() RETURNS integer LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'bufor'; END $$"));
    QObject owner;
    db::Connection* tx = OpenTransactionConnection(&owner, true);
    // The insert is valid, so the false result and the single box come from the exception that the
    // function raises during CommitTransaction, and the row is lost with it.
    dm->ExecSQLFmtOn(QStringLiteral("INSERT INTO T_DM (NAZWA) VALUES ('x')"), {}, *tx);
    EXPECT_FALSE(CommitTransaction(*tx));
    EXPECT_EQ(dm->QueryValue(QStringLiteral("SELECT COUNT(*) FROM T_DM"), TNullAs::Zero).toInt(), 0);
    EXPECT_EQ(test::recorder().count(), 1u);
}

// A commit the server refuses (a deferred check fails at COMMIT) shows the
// server's error once and reports false; nothing is stored.
TEST_F(Transactions, ACommitTheServerRefusesIsFalse)
{
    // INITIALLY DEFERRED moves the foreign key check from the INSERT to COMMIT. The row with -7,
    // which has no partner in T_DM, is therefore accepted first and refused only at the end. The
    // function has to succeed here, or the commit would fail before the server reaches that check.
    dm->MirtConnection->exec(QStringLiteral(
        "DROP FUNCTION IF EXISTS PRZELICZ_TOWAR_BUFOR(); "
        "CREATE FUNCTION PRZELICZ_TOWAR_BUFOR() RETURNS integer LANGUAGE sql AS 'SELECT 0'; "
        "DROP TABLE IF EXISTS T_DM_LINK; "
        "CREATE TABLE T_DM_LINK (X_DM integer REFERENCES T_DM (ID) DEFERRABLE INITIALLY DEFERRED)"));
    QObject owner;
    db::Connection* tx = OpenTransactionConnection(&owner, true);
    ASSERT_TRUE(dm->ExecSQLFmtOn(QStringLiteral("INSERT INTO T_DM_LINK (X_DM) VALUES (-7)"), {}, *tx));
    EXPECT_FALSE(CommitTransaction(*tx));
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().caption(), QStringLiteral("Wywołanie ExecSQL"));
    EXPECT_TRUE(test::recorder().last().text().contains(QLatin1String("t_dm_link_x_dm_fkey")))
        << test::recorder().last().text().toStdString();
    EXPECT_EQ(dm->QueryValue(QStringLiteral("SELECT COUNT(*) FROM T_DM_LINK"), TNullAs::Zero).toInt(), 0);
    // A refused COMMIT also ends the transaction, so the connection must not go on reporting one
    // as open.
    EXPECT_FALSE(tx->inTransaction());
}

TEST_F(SharedCalls, ProfilesMarkingsAndLanguagesQueries)
{
    dm->MirtConnection->exec(QStringLiteral(
        "INSERT INTO UZYTKOWNIK (ID, LOGIN) VALUES (41, 'p') ON CONFLICT DO NOTHING;"
        "INSERT INTO PROFIL (ID, NAZWA) VALUES (51, 'Hurt');"
        "UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = TRUE WHERE X_PROFIL = 51 AND X_UZYTKOWNIK = 41;"
        "INSERT INTO OZNACZENIE_DOKUMENTU (ID, OZNACZENIE) VALUES (0, 'zero'), (1, 'jeden'), (2, 'dwa'), (3, 'trzy'), "
        "(4, 'cztery') ON CONFLICT (ID) DO NOTHING"));
    // OpenQProfil takes no user argument, so the user is set through this global beforehand. The
    // value outlives the test, hence the reset to 0 at its end.
    CurrentUserId = 41;
    dm->OpenQProfil();
    ASSERT_GE(dm->QProfil->recordCount(), 1);
    // The list starts with an entry of ID 0 that stands for no profile, ahead of the stored ones.
    EXPECT_EQ(dm->QProfil->field(QStringLiteral("ID")).asInteger(), 0);
    EXPECT_EQ(dm->QProfil->field(QStringLiteral("NAZWA")).asString(), QStringLiteral("-Brak-"));
    EXPECT_TRUE(dm->QProfil->locate(QStringLiteral("ID"), 51));
    dm->QOznaczenieDokumentu->open();
    QStringList order;
    for (dm->QOznaczenieDokumentu->first(); !dm->QOznaczenieDokumentu->eof(); dm->QOznaczenieDokumentu->next())
        order << dm->QOznaczenieDokumentu->field(QStringLiteral("ID")).asString();
    // The order is not numeric: 2 comes after 4. The comparison covers the full list, so a further
    // row in the table would fail it as well.
    EXPECT_EQ(order.join(u','), QStringLiteral("0,1,3,4,2"));
    EXPECT_NO_THROW(dm->qJezyk->open());
    EXPECT_GE(dm->qJezyk->recordCount(), 1);  // the base language
    CurrentUserId = 0;
}

// The one window thread must never wait for good on a row that a
// transaction of this very program holds.
TEST_F(SharedCalls, MainConnectionGivesUpOnALockAfterItsTimeout)
{
    // current_setting returns text with a unit, such as 5s. Cast to an interval, its epoch is 5
    // seconds, and times 1000 gives 5000, which can be compared with a constant in milliseconds.
    kel::db::Query q(*dm->MirtConnection,
                     QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM CAST(current_setting('lock_timeout') AS interval)) "
                                    "* 1000 AS integer)"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), MainLockTimeoutMs);
    // In PostgreSQL a lock_timeout of 0 switches the limit off, so equality alone would also
    // accept a connection that waits without end.
    EXPECT_GT(MainLockTimeoutMs, 0);
}
