/*
 * Runs the database layer against a live PostgreSQL server: sessions and transactions, named
 * parameters, editable queries, scripts, list models that read in blocks, and statements on a
 * background session. SetUp creates T_PROBA afresh for each test on the fixture's connection, and
 * tests that need another session clone that connection or open one with its settings. T_PROBA is
 * an ordinary table, not a temporary one, so those sessions see its committed rows, and two runs
 * on one database would disturb each other. Block reading and background answers arrive through
 * the Qt event loop, so their tests have to pump it, with a time limit.
 */
#include "platform/db/IdNameList.h"
#include "platform/db/BackgroundQuery.h"
#include "platform/db/Query.h"
#include "platform/db/SingleStatement.h"
#include "platform/db/QueryModel.h"
#include "platform/db/ScriptProcessor.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <numeric>
#include <thread>

using namespace kel;
using namespace kel::db;

namespace {

// Holds one open connection per test. The tests use it in auto-commit unless they send BEGIN
// themselves; whatever needs a transaction of its own or a second point of view works on a clone.
class DbLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = test::openCompany();
        // Dropping at the start rather than the end means that rows left by a test that stopped
        // halfway cannot reach the next one. NAZWA is UNIQUE without a constraint name, so
        // PostgreSQL derives t_proba_nazwa_key, the name the error tests look for.
        conn->exec(QStringLiteral("DROP TABLE IF EXISTS T_PROBA; "
                                  "CREATE TABLE T_PROBA (ID serial PRIMARY KEY, NAZWA varchar(60) UNIQUE, "
                                  "KWOTA numeric(16,2), ILOSC numeric(15,3), DATA timestamp, DZIEN date, "
                                  "B_AKTYWNY boolean, B_USLUGA integer, DANE bytea)"));
    }
    std::unique_ptr<Connection> conn;
};

// Turns the outcome of a call into one text, so a single EXPECT_EQ covers both a wrong error and a
// missing one. Only DbError is caught; another exception goes through and fails the test.
QString sqlState(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.sqlState();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST_F(DbLayer, RoundTripsPolishTextNumericDatesBytesAndNull)
{
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ŻÓŁĆ „cytat” 'apostrof' \\ukośnik");
    // The length has to be given: the data begins with a zero byte, and a constructor that stops
    // at the terminator would make an empty array. The six bytes also hold ff, a backslash and an
    // apostrophe, which break easily when bytes travel as text.
    const QByteArray bytes("\x00\x01\xff\\'x", 6);
    Query ins(*conn, QStringLiteral("INSERT INTO T_PROBA (NAZWA, KWOTA, ILOSC, DATA, DZIEN, B_AKTYWNY, B_USLUGA, DANE) "
                                    "VALUES (:NAZWA, :KWOTA, :ILOSC, :DATA, :DZIEN, :B, :U, :DANE)"));
    // The statement says :NAZWA and the call says nazwa: parameter names match without regard to
    // case.
    ins.setParam(QStringLiteral("nazwa"), polish);
    // numeric(16,2) leaves 14 digits before the point and 2 after it, so this amount fills the
    // column to its last digit and shows a loss that a smaller one would hide.
    ins.setParam(QStringLiteral("KWOTA"), QVariant::fromValue(*Decimal::parse(u"12345678901234.56")));
    ins.setParam(QStringLiteral("ILOSC"), QStringLiteral("0.125"));
    // The 123 milliseconds must come back too; the comparison below is on the full time stamp.
    ins.setParam(QStringLiteral("DATA"), QDateTime(QDate(2017, 10, 26), QTime(23, 59, 58, 123)));
    ins.setParam(QStringLiteral("DZIEN"), QDate(2016, 2, 29));
    ins.setParam(QStringLiteral("B"), true);
    ins.setParam(QStringLiteral("U"), 1);
    ins.setParam(QStringLiteral("DANE"), bytes);
    EXPECT_EQ(ins.exec(), 1);
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('pusty')"));

    Query q(*conn, QStringLiteral("SELECT * FROM T_PROBA ORDER BY ID"));
    // open() stands on the first row already, so the fields are read without a call to next().
    // After the last row next() returns false and eof() becomes true.
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(QStringLiteral("NAZWA")).asString(), polish);
    EXPECT_EQ(q.field(QStringLiteral("Kwota")).asDecimal().toString(), QStringLiteral("12345678901234.56"));
    EXPECT_EQ(q.field(QStringLiteral("ILOSC")).asDecimal(), *Decimal::parse(u"0.125"));
    EXPECT_EQ(q.field(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2017, 10, 26), QTime(23, 59, 58, 123)));
    EXPECT_EQ(q.field(QStringLiteral("DZIEN")).asDate(), QDate(2016, 2, 29));
    EXPECT_TRUE(q.field(QStringLiteral("B_AKTYWNY")).asBoolean());
    // B_USLUGA is an integer column, unlike B_AKTYWNY, so asBoolean() has to take the number 1 as
    // true.
    EXPECT_TRUE(q.field(QStringLiteral("B_USLUGA")).asBoolean());
    EXPECT_EQ(q.field(QStringLiteral("DANE")).asBytes(), bytes);

    // Null reads leniently as zero, empty text and false.
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.field(QStringLiteral("KWOTA")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("KWOTA")).asInteger(), 0);
    EXPECT_EQ(q.field(QStringLiteral("KWOTA")).asDecimal(), Decimal(0));
    EXPECT_EQ(q.field(QStringLiteral("DZIEN")).asString(), QString());
    EXPECT_FALSE(q.field(QStringLiteral("B_AKTYWNY")).asBoolean());
    EXPECT_FALSE(q.field(QStringLiteral("DZIEN")).asDate().isValid());
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());

    // An unknown field name throws, unlike a Null value, so a misspelt name cannot pass for an
    // empty field.
    EXPECT_THROW(q.field(QStringLiteral("NIE_MA")), DbError);
}

TEST_F(DbLayer, PolishTextSortsInPolishOrder)
{
    // The order comes from the server's collation. Sorting by bytes would put ąb, ćma, łania,
    // ósemka, źdźbło and żaba after zebra; in Polish each accented letter follows its plain one,
    // and ź comes before ż.
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('łania'), ('lis'), ('ósemka'), ('zebra'), "
                              "('źdźbło'), ('żaba'), ('ćma'), ('cis'), ('mysz'), ('Ala'), ('ąb')"));
    Query q(*conn, QStringLiteral("SELECT NAZWA FROM T_PROBA ORDER BY NAZWA"));
    q.open();
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << q.field(QStringLiteral("nazwa")).asString();
    EXPECT_EQ(got.join(u','), QStringLiteral("Ala,ąb,cis,ćma,lis,łania,mysz,ósemka,zebra,źdźbło,żaba"));
}

TEST_F(DbLayer, StatementErrorsCarryServerMessageAndSqlState)
{
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('raz')"));
    // 23505 is PostgreSQL's unique_violation and 42P01, further down, its undefined_table. The
    // codes stay the same whatever language the server writes its messages in.
    EXPECT_EQ(sqlState([&] { conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('raz')")); }),
              QStringLiteral("23505"));
    EXPECT_EQ(sqlState([&] {
                  Query q(*conn, QStringLiteral("SELECT * FROM NIE_MA_TAKIEJ"));
                  q.open();
              }),
              QStringLiteral("42P01"));
    try {
        conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('raz')"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("t_proba_nazwa_key"))) << e.message().toStdString();
    }
    // The connection stays usable after a failed statement in auto-commit.
    Query q(*conn, QStringLiteral("SELECT COUNT(*) AS N FROM T_PROBA"));
    q.open();
    // Only the first insert counts; the two refused duplicates left no row.
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1);
}

// A refused row names the key it broke when the statement goes through
// libpq directly, whatever language the server's messages are in.
TEST_F(DbLayer, AUniqueKeyRefusalNamesItsConstraintOnTheDirectPaths)
{
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('dwa')"));
    // Joins the SQLSTATE and the constraint name with a space. An error that names no constraint
    // therefore ends in that space, as in the "22012 " (division by zero) expected at the end.
    const auto constraintOf = [](const std::function<void()>& Statement) {
        try {
            Statement();
        } catch (const DbError& e) {
            return e.sqlState() + QLatin1Char(' ') + e.constraint();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(constraintOf([&] { conn->execWithParams(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ($1)"), {QStringLiteral("dwa")}); }),
              QStringLiteral("23505 t_proba_nazwa_key"));
    // The same refusal through runSingleStatement, the second way a statement with $1 parameters
    // is sent; both have to fill in the constraint.
    EXPECT_EQ(constraintOf([&] { kel::db::runSingleStatement(*conn, QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ($1)"),
                                                             {QStringLiteral("dwa")}); }),
              QStringLiteral("23505 t_proba_nazwa_key"));
    // Other failures name none.
    EXPECT_EQ(constraintOf([&] { conn->execWithParams(QStringLiteral("SELECT 1 / $1::int"), {0}); }), QStringLiteral("22012 "));
}

TEST_F(DbLayer, CloneIsASeparateSessionAndDoesNotSeeUncommittedRows)
{
    auto tx = conn->clone();
    // With auto-commit off the first statement opens a transaction without a BEGIN from the
    // caller, as the status check below shows. It then stays open until ROLLBACK or COMMIT is
    // sent.
    tx->setAutoCommit(false);
    tx->open();
    EXPECT_NE(tx->backendPid(), conn->backendPid());
    tx->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('w transakcji')"));
    EXPECT_EQ(tx->transactionStatus(), Connection::TxStatus::InTransaction);

    // The same count asked on either session: conn gives 0 while the row is uncommitted, tx gives
    // 1 because a session sees its own changes.
    auto count = [](Connection& c) {
        Query q(c, QStringLiteral("SELECT COUNT(*) AS N FROM T_PROBA"));
        q.open();
        return q.field(QStringLiteral("N")).asInteger();
    };
    EXPECT_EQ(count(*conn), 0);
    EXPECT_EQ(count(*tx), 1);
    tx->exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(count(*tx), 0);
    tx->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('zatwierdzony')"));
    tx->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(count(*conn), 1);
}

TEST_F(DbLayer, FailedStatementAbortsTheTransaction)
{
    auto tx = conn->clone();
    tx->setAutoCommit(false);
    tx->open();
    tx->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('a')"));
    // The text 'x' cannot be read as the integer ID, so the server refuses the statement and the
    // open transaction fails with it.
    EXPECT_THROW(tx->exec(QStringLiteral("INSERT INTO T_PROBA (ID, NAZWA) VALUES ('x', 'b')")), DbError);
    EXPECT_EQ(tx->transactionStatus(), Connection::TxStatus::Failed);
    // 25P02 means the transaction has failed: PostgreSQL then refuses even SELECT 1 until the
    // transaction is ended. ROLLBACK is still accepted and takes the session from Failed to Idle.
    EXPECT_EQ(sqlState([&] { tx->exec(QStringLiteral("SELECT 1")); }), QStringLiteral("25P02"));
    tx->exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(tx->transactionStatus(), Connection::TxStatus::Idle);
}

TEST_F(DbLayer, ParametersByNameAndPosition)
{
    // :A and :a are one parameter used twice, so there are two names, listed in upper case in the
    // order they first appear. The :: of a cast and the ':x' inside quotes are not parameters.
    // With 2 and 5 this gives S = 2 + 5 = 7 and T = 2 * 10 = 20.
    Query q(*conn, QStringLiteral("SELECT :A::integer + :b::integer AS S, :a::integer * 10 AS T, ':x' AS L"));
    EXPECT_EQ(q.paramNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    q.setParams({2, 5});
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("S")).asInteger(), 7);
    EXPECT_EQ(q.field(QStringLiteral("T")).asInteger(), 20);
    EXPECT_EQ(q.field(QStringLiteral("L")).asString(), QStringLiteral(":x"));
    // Positions count from 0, so this sets B. The query is opened again without a new statement, A
    // keeps its 2, and 2 + Null is Null.
    q.setParam(1, QVariant());
    q.open();
    EXPECT_TRUE(q.field(QStringLiteral("S")).isNull());
    // C does not occur in the statement; setting it throws instead of being ignored.
    EXPECT_THROW(q.setParam(QStringLiteral("C"), 1), DbError);

    // A hostile text stays a value.
    Query h(*conn, QStringLiteral("SELECT :T AS V"));
    const QString evil = QStringLiteral("x'); DROP TABLE T_PROBA; --\\'");
    h.setParam(0, evil);
    h.open();
    EXPECT_EQ(h.field(QStringLiteral("V")).asString(), evil);
    // If the bound text had run as SQL, the table would be gone and this count would throw.
    Query still(*conn, QStringLiteral("SELECT COUNT(*) FROM T_PROBA"));
    EXPECT_NO_THROW(still.open());
}

// A double reaches a numeric column as the shortest text that reads back
// as it (0.1 stays 0.1 at any scale), and a list of ids binds as one array.
TEST_F(DbLayer, DoublesAndIdListsBindAsTheirValues)
{
    // The 20 decimals of E would show any binary tail of the double. 99999999999999.98 has 16
    // significant digits, so a text cut to 15 would round it up to 100000000000000.
    Query q(*conn, QStringLiteral("SELECT CAST(:D AS numeric)::text AS D, CAST(:E AS numeric(36,20))::text AS E"));
    q.setParams({0.1, 99999999999999.98});
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("D")).asString(), QStringLiteral("0.1"));
    EXPECT_EQ(q.field(QStringLiteral("E")).asString(), QStringLiteral("99999999999999.98000000000000000000"));

    conn->exec(QStringLiteral("INSERT INTO T_PROBA (ID, NAZWA) VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    Query ids(*conn, QStringLiteral("SELECT string_agg(NAZWA, ',' ORDER BY ID) AS N FROM T_PROBA "
                                    "WHERE ID = ANY(CAST(:IDS AS integer[]))"));
    // The aggregate sorts by ID, so the list {3, 1} still gives a,c.
    ids.setParams({QVariant::fromValue(QList<int>{3, 1})});
    ids.open();
    EXPECT_EQ(ids.field(QStringLiteral("N")).asString(), QStringLiteral("a,c"));
    // An empty list has to bind as an empty array, not as a Null or a broken text. = ANY of an
    // empty array is false for each row, and string_agg over no rows gives Null.
    ids.setParams({QVariant::fromValue(QList<int>{})});
    ids.open();
    EXPECT_TRUE(ids.field(QStringLiteral("N")).isNull()) << "an empty list matches nothing";
}

// A choice list keeps the statement's order and a row without an id (the
// empty first choice) as a null id, and its parameters are values, not SQL.
TEST_F(DbLayer, ChoiceListKeepsOrderNullIdAndBoundValues)
{
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (ID, NAZWA) VALUES (7, 'Żuraw'), (3, 'Agrest'), (5, 'O''Brien'), "
                              "(9, 'Łubin')"));
    // The Null is cast to integer so that both halves of the UNION agree on the type of the id.
    // The parentheses tie ORDER BY to the second half; without them it would sort the empty choice
    // in with the names.
    const QString sql = QStringLiteral("SELECT NULL::integer, '' UNION ALL "
                                       "(SELECT ID, NAZWA FROM T_PROBA WHERE NAZWA <> :SKIP ORDER BY NAZWA DESC)");
    const IdNameList rows = queryIdNames(*conn, sql, {QStringLiteral("O'Brien")});
    // Four rows: the empty choice and three of the four names, O'Brien being left out through
    // :SKIP.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].first.isNull()) << "the empty choice has no id, not id 0";
    EXPECT_TRUE(rows[0].second.isEmpty());
    QList<int> ids;
    QStringList names;
    // Starts at 1, as row 0 is the empty choice checked above.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        ids << rows[i].first.toInt();
        names << rows[i].second;
    }
    EXPECT_EQ(ids, (QList<int>{7, 9, 3})) << "the server's order (Polish, descending), not the ids'";
    EXPECT_EQ(names, (QStringList{QStringLiteral("Żuraw"), QStringLiteral("Łubin"), QStringLiteral("Agrest")}));

    // A text that would widen the condition if it were spliced in stays one value.
    const IdNameList all = queryIdNames(*conn, QStringLiteral("SELECT ID, NAZWA FROM T_PROBA WHERE NAZWA = :N"),
                                        {QStringLiteral("x' OR NAZWA <> '")});
    EXPECT_TRUE(all.isEmpty());
    EXPECT_THROW(queryIdNames(*conn, QStringLiteral("SELECT ID, NAZWA FROM NIE_MA_TAKIEJ")), DbError);
}

// Several commands in one text: the error of the command that failed,
// whichever it is, with that command as the statement; the ones before it ran.
TEST_F(DbLayer, ManyCommandsInOneTextReportTheOneThatFailed)
{
    // Each text goes to the server in one call. failing is exactly what DbError::statement() must
    // return: the failing command without the semicolon and blank before it, but with a comment
    // that leads it. The semicolons in 'x;y', in $$;$$ and in the comment must not be taken for
    // ends of commands.
    struct Case {
        const char* text;
        const char* failing;  // nullptr: no error
        const char* state;
    } cases[] = {
        {"INSERT INTO T_PROBA (NAZWA) VALUES ('a'); SELECT 1/0; INSERT INTO T_PROBA (NAZWA) VALUES ('b')",
         "SELECT 1/0", "22012"},
        {"SELECT 1; SELECT 2; SELECT 'x;y'; SELECT $$;$$; SELECT 1/0", "SELECT 1/0", "22012"},
        {"SELECT 1/0; SELECT 1", "SELECT 1/0", "22012"},
        {"SELECT 1; SELECT 2", nullptr, ""},
        {"SELECT 1; -- a comment; with a semicolon\nSELECT nie_ma_takiej_kolumny", "-- a comment; with a semicolon\nSELECT nie_ma_takiej_kolumny", "42703"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        conn->exec(QStringLiteral("DELETE FROM T_PROBA"));
        // The explicit transaction keeps each case's inserts out of the next. After an error it is
        // in the failed state, so without the ROLLBACK at the end of the loop the next DELETE
        // would be refused.
        conn->exec(QStringLiteral("BEGIN"));
        try {
            conn->exec(QString::fromUtf8(c.text));
            EXPECT_EQ(c.failing, nullptr) << "no error reported";
        } catch (const DbError& e) {
            ASSERT_NE(c.failing, nullptr) << e.message().toStdString();
            EXPECT_EQ(e.statement(), QString::fromUtf8(c.failing));
            EXPECT_EQ(e.sqlState(), QString::fromLatin1(c.state));
            EXPECT_TRUE(e.message().startsWith(QLatin1String("ERROR:"))) << e.message().toStdString();
        }
        conn->exec(QStringLiteral("ROLLBACK"));
    }
    // Outside a transaction the commands before the failing one are kept.
    conn->exec(QStringLiteral("DELETE FROM T_PROBA"));
    EXPECT_THROW(conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('a'); SELECT 1/0")), DbError);
    Query n(*conn, QStringLiteral("SELECT count(*) FROM T_PROBA"));
    n.open();
    // The count is 0, not 1: PostgreSQL runs several commands sent as one text in a single
    // transaction, so the division by zero takes the insert of 'a' back with it.
    EXPECT_EQ(n.field(0).asInteger(), 0) << "one text is one implicit transaction";
}

TEST_F(DbLayer, QuoteLiteralAndIdentifier)
{
    const QString text = QStringLiteral("O'Brien \\ „ł”");
    // The two-argument arg() fills both places in one pass. Two chained calls would search the
    // quoted text again and replace a %2 that happened to stand in it.
    Query q(*conn, QStringLiteral("SELECT %1 AS V, 1 AS %2").arg(Connection::quoteLiteral(text),
                                                                Connection::quoteIdentifier(QStringLiteral("dziwna \"nazwa\""))));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("V")).asString(), text);
    EXPECT_TRUE(q.hasField(QStringLiteral("dziwna \"nazwa\"")));
    // PostgreSQL text cannot hold a zero character, so quoteLiteral throws instead of cutting the
    // text at it.
    EXPECT_THROW(Connection::quoteLiteral(QString(QChar(0))), DbError);
}

TEST_F(DbLayer, EditInsertPostAndDeleteByKeyWithHooks)
{
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA, KWOTA) VALUES ('pierwszy', 1.50)"));
    Query q(*conn, QStringLiteral("SELECT ID, NAZWA, KWOTA FROM T_PROBA ORDER BY ID"));
    // A SELECT alone does not say where changes go; this names the table that post() and remove()
    // write to.
    q.setUpdateTable(QStringLiteral("T_PROBA"));
    int before = 0, after = 0;
    // A beforePost hook refuses a row by throwing, and the exception reaches the caller of post().
    // The counter goes up before the check, so refused posts are counted as well.
    q.beforePost = [&](Query& self) {
        ++before;
        if (self.field(QStringLiteral("NAZWA")).asString().isEmpty())
            throw DbError(QStringLiteral("Pole „Nazwa” musi być wypełnione"));
    };
    q.afterPost = [&](Query&) { ++after; };
    q.open();

    q.edit();
    q.setValue(QStringLiteral("KWOTA"), QStringLiteral("2.75"));
    q.post();
    EXPECT_EQ(q.field(QStringLiteral("KWOTA")).asDecimal().toString(), QStringLiteral("2.75"));

    q.insert();
    q.setValue(QStringLiteral("NAZWA"), QStringLiteral("drugi ąę"));
    q.post();
    // The server assigned this ID, yet the query shows it right after post(), without being opened
    // again.
    int newId = q.field(QStringLiteral("ID")).asInteger();
    EXPECT_GT(newId, 0);  // key from INSERT ... RETURNING
    EXPECT_EQ(q.recordCount(), 2);

    q.insert();
    EXPECT_THROW(q.post(), DbError);  // the hook refuses: nothing written
    // A refused post keeps the new row pending, so the user's input is not lost. The caller either
    // corrects it and posts again or gives it up with cancel().
    EXPECT_EQ(q.state(), Query::State::Insert);
    q.cancel();
    // Three posts reached beforePost: the edit, the first insert and the refused one. Only the
    // first two were written and went on to afterPost.
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 2);

    // Reads the table itself, so the values checked come from the server and not from the rows q
    // holds. The inner SELECT gives Null once the row with that ID is gone, which the check after
    // remove() relies on.
    Query check(*conn, QStringLiteral("SELECT KWOTA, (SELECT NAZWA FROM T_PROBA WHERE ID = :ID) AS N FROM T_PROBA "
                                      "WHERE NAZWA = 'pierwszy'"));
    check.setParam(QStringLiteral("ID"), newId);
    check.open();
    EXPECT_EQ(check.field(QStringLiteral("KWOTA")).asDecimal().toString(), QStringLiteral("2.75"));
    EXPECT_EQ(check.field(QStringLiteral("N")).asString(), QStringLiteral("drugi ąę"));

    ASSERT_TRUE(q.locate(QStringLiteral("ID"), newId));
    q.remove();
    EXPECT_EQ(q.recordCount(), 1);
    // Opened again with newId still bound, as parameters outlive an open().
    check.open();
    EXPECT_TRUE(check.field(QStringLiteral("N")).isNull());
}

// A live document: one event per field the user really changed, none while
// the program fills the row, refresh back on the same row, read-only when
// the window shows the document only.
TEST_F(DbLayer, FieldChangesRefreshAndReadOnlyQueries)
{
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA, KWOTA) VALUES ('a', 1.50), ('b', 2.00), ('c', 3.00)"));
    Query q(*conn, QStringLiteral("SELECT ID, NAZWA, KWOTA FROM T_PROBA ORDER BY NAZWA"));
    q.setUpdateTable(QStringLiteral("T_PROBA"));
    QStringList changed;
    // The hook only collects names, so changed holds one entry for each reported change, in order.
    q.fieldChanged = [&](Query&, const QString& field) { changed << field; };
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("NAZWA"), QStringLiteral("b")));
    const int id = q.field(QStringLiteral("ID")).asInteger();

    // The row holds 2.00 and is given 2: amounts are compared by value, not by their digits.
    q.setValue(QStringLiteral("KWOTA"), QVariant::fromValue(Decimal(2)));  // the same amount: no change
    q.setValue(QStringLiteral("NAZWA"), QStringLiteral("b"));
    EXPECT_TRUE(changed.isEmpty());
    {
        // Silence lasts as long as this object, up to the end of the block. The value itself is
        // still set: 9.99 stays pending and is saved by the refresh further down.
        Query::SilentChanges loading(q);
        q.setValue(QStringLiteral("KWOTA"), QStringLiteral("9.99"));
        EXPECT_TRUE(q.changesSilent());
    }
    EXPECT_TRUE(changed.isEmpty());
    q.setValue(QStringLiteral("NAZWA"), QStringLiteral("bb"));
    // The hook gets the field's name in lower case, as the server returns it, though setValue was
    // called with NAZWA. Code that compares the name has to allow for that.
    EXPECT_EQ(changed, QStringList{QStringLiteral("nazwa")});

    // Refresh posts what is pending and comes back to the same row, which
    // moved in the order.
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('ba')"));
    // The order is now a, ba, bb, c. The row moved from second to third place, so a refresh that
    // kept the position would land on ba; comparing the ID proves it is the same row.
    q.refresh();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.field(QStringLiteral("ID")).asInteger(), id);
    EXPECT_EQ(q.field(QStringLiteral("NAZWA")).asString(), QStringLiteral("bb"));
    EXPECT_EQ(q.field(QStringLiteral("KWOTA")).asDecimal().toString(), QStringLiteral("9.99"));
    conn->exec(QStringLiteral("DELETE FROM T_PROBA WHERE NAZWA = 'bb'"));
    q.refresh();  // the row is gone: the first row
    EXPECT_EQ(q.field(QStringLiteral("NAZWA")).asString(), QStringLiteral("a"));

    // The switch works on an open query and in both directions. A refused edit, setValue or remove
    // leaves the state at Browse, so nothing has to be cancelled afterwards.
    q.setLive(false);
    EXPECT_THROW(q.edit(), DbError);
    EXPECT_THROW(q.setValue(QStringLiteral("NAZWA"), QStringLiteral("x")), DbError);
    EXPECT_THROW(q.remove(), DbError);
    EXPECT_EQ(q.state(), Query::State::Browse);
    q.setLive(true);
    q.edit();
    EXPECT_EQ(q.state(), Query::State::Edit);
}

TEST_F(DbLayer, ScriptFailingInItsSecondStatementStopsThere)
{
    ScriptProcessor p(conn.get());
    // Statements are separated by a line holding ##. The second one gives the text 'zły' for the
    // integer ID, which the server refuses with 22P02.
    p.setScript(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('s1');\n##\nINSERT INTO T_PROBA (ID) VALUES ('zły');\n"
                               "##\nINSERT INTO T_PROBA (NAZWA) VALUES ('s3');\n"));
    std::vector<int> seen;
    p.onStatement = [&](int n, const QString&) { seen.push_back(n); };
    try {
        p.execute();
        FAIL() << "the script should fail";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("22P02"));
        // The message starts with the number of the statement, counted from 1, so that a failure
        // in a long script can be found.
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Polecenie 2"))) << e.message().toStdString();
        EXPECT_TRUE(e.statement().contains(QStringLiteral("zły")));
    }
    // The callback reports statement 2 although it failed, and it is not called for 3, which did
    // not run.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    Query q(*conn, QStringLiteral("SELECT STRING_AGG(NAZWA, ',') AS N FROM T_PROBA"));
    q.open();
    // s1 stays: the statements ran one by one in auto-commit, so the failure of the second does
    // not undo the first.
    EXPECT_EQ(q.field(QStringLiteral("N")).asString(), QStringLiteral("s1"));
}

TEST_F(DbLayer, DroppedConnectionGivesAClearError)
{
    auto victim = conn->clone();
    victim->open();
    int pid = victim->backendPid();
    // The server ends the other session from outside. The victim's client notices nothing until
    // its next statement uses the socket, so the loss has to surface there as a DbError.
    Query kill(*conn, QStringLiteral("SELECT pg_terminate_backend(:P)"));
    kill.setParam(0, pid);
    kill.open();
    try {
        Query q(*victim, QStringLiteral("SELECT 1"));
        q.open();
        FAIL() << "a dead connection must not answer";
    } catch (const DbError& e) {
        // isConnectionLost() sets a dead session apart from a statement the server refused.
        EXPECT_TRUE(e.isConnectionLost()) << e.sqlState().toStdString() << " " << e.message().toStdString();
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// A workstation that goes away while its save waits for another one's lock
// must not keep the locks it already holds: its backend notices the missing
// client within seconds and its transaction ends.
TEST_F(DbLayer, BackendOfAVanishedClientEndsWhileWaitingAndFreesItsLocks)
{
    const int key = 20626;
    // This session takes lock 2 and keeps it until the ROLLBACK at the end. The waiter takes lock
    // 1 and then queues for lock 2, so it is stuck while holding something another session can
    // probe.
    conn->exec(QStringLiteral("BEGIN"));
    conn->exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, 2)").arg(key));

    std::promise<std::pair<int, int>> opened;  // backend pid, socket
    // Opens its own Connection inside the thread, as one libpq connection must not be used by two
    // threads at once. It returns the SQLSTATE of the failed wait, or a fixed text if the lock was
    // granted after all.
    auto waiter = std::async(std::launch::async, [&]() -> QString {
        Connection c(conn->settings());
        c.open();
        c.exec(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, 1)").arg(key));
        // Set only after lock 1 is taken, so once the main thread has the values that lock is
        // known to be held.
        opened.set_value({c.backendPid(), PQsocket(c.nativeHandle())});
        try {
            c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, 2)").arg(key));
        } catch (const DbError& e) {
            return e.sqlState();
        }
        return QStringLiteral("got the lock");
    });
    // The descriptor is taken only to shut the connection down from this thread. It still belongs
    // to the waiter's Connection, which closes it, so it must not be closed here.
    const auto [pid, socket] = opened.get_future().get();
    // A third session does the polling because conn is inside a transaction, where
    // pg_stat_activity would keep giving its first snapshot, and the victim is blocked.
    auto observer = conn->clone();
    observer->open();
    const auto waiting = [&]() {
        Query q(*observer, QStringLiteral("SELECT COUNT(*) AS N FROM pg_stat_activity WHERE pid = :P AND wait_event_type = 'Lock'"));
        q.setParam(0, pid);
        q.open();
        return q.field(QStringLiteral("N")).asInteger() == 1;
    };
    QElapsedTimer t;
    t.start();
    // Polls for up to 10 s until the server reports the backend as waiting for a lock. Cutting the
    // socket earlier could hit it before it waits, which is another case than the one meant here.
    while (!waiting() && t.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(waiting());

    // The client machine is gone: its end of the connection closes while the
    // backend still waits for the lock.
    ::shutdown(socket, SHUT_RDWR);
    t.restart();
    bool freed = false;
    // The server looks for its client every 5 s.
    while (!freed && t.elapsed() < 15000) {
        // The probe asks without waiting. Its lock lasts only for its own transaction, here this
        // one auto-commit statement, so a successful probe leaves nothing behind.
        Query q(*observer, QStringLiteral("SELECT pg_try_advisory_xact_lock(%1, 1) AS F").arg(key));
        q.open();
        freed = q.field(QStringLiteral("F")).asBoolean();
        if (!freed)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(freed) << "the lock of the vanished session is still held after " << t.elapsed() << " ms";
    conn->exec(QStringLiteral("ROLLBACK"));
    // The waiter's socket was shut down under it, so its statement must have failed. Which
    // SQLSTATE it gives, or whether it is empty, does not matter.
    EXPECT_NE(waiter.get(), QStringLiteral("got the lock"));
}

TEST_F(DbLayer, OpeningWithWrongPasswordFailsWithServerMessage)
{
    // A copy in which only the password differs, so that nothing else can be the cause of the
    // failure. The server has to ask for passwords: one that lets local users in without them
    // would accept this login.
    ConnectionSettings s = conn->settings();
    s.password = QStringLiteral("to nie jest hasło");
    Connection bad(s);
    try {
        bad.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("password authentication failed"))) << e.message().toStdString();
    }
    EXPECT_FALSE(bad.isOpen());
}

TEST_F(DbLayer, ModelHandsLargeResultsOverInBlocks)
{
    // KWOTA is g / 100, so the condition KWOTA >= 0.5 starts at g = 50: 20000 - 49 = 19951 rows,
    // with p50 as row 0.
    conn->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA, KWOTA) SELECT 'p' || g, g / 100.0 FROM generate_series(1, 20000) g"));
    QueryModel m(*conn);
    m.setBlockSize(500);
    m.setSql(QStringLiteral("SELECT ID, NAZWA, KWOTA FROM T_PROBA WHERE KWOTA >= :OD ORDER BY ID"), {QStringLiteral("0.5")});
    // totalRowCount() is the size of the answer, rowCount() what a view has been handed so far.
    // The second grows by the block size with each fetchMore().
    EXPECT_EQ(m.totalRowCount(), 19951);
    EXPECT_EQ(m.rowCount(), 500);
    EXPECT_TRUE(m.canFetchMore(QModelIndex()));
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 1000);
    EXPECT_EQ(m.columnCount(), 3);
    m.setHeader(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("p50"));
    // p15000 is row 15000 - 50 = 14950, far beyond the 1000 rows handed over. findRow() hands over
    // the rows up to the match, so its result can be used as an index at once.
    int row = m.findRow(QStringLiteral("nazwa"), QStringLiteral("p15000"));
    EXPECT_EQ(row, 14950);
    EXPECT_GT(m.rowCount(), row);
    // A refresh goes back to the first block but keeps the headers set before.
    m.refresh();
    EXPECT_EQ(m.rowCount(), 500);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
}

namespace {

// Spins the event loop until the model has read its whole answer.
bool waitComplete(QueryModel& Model)
{
    // After 20 s the loop gives up and false makes the caller's ASSERT fail instead of hanging. A
    // read that fails in a later block also ends as complete, so a caller interested in failures
    // has to listen to readFailed.
    QElapsedTimer t;
    t.start();
    while (!Model.complete() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return Model.complete();
}

// Two conditions can be switched off by their parameters: :WSZYSTKIE as true admits inactive rows,
// and a Null :USLUGA admits any service; the cast gives that Null a type. KWOTA repeats, so ID is
// needed as the last sort key to give two reads the same order.
const QString kBlockSql = QStringLiteral(
    "SELECT ID, NAZWA, KWOTA, ILOSC, DATA, DZIEN, B_AKTYWNY, B_USLUGA, DANE FROM T_PROBA "
    "WHERE KWOTA >= :OD AND DATA >= :OD_DATY AND NAZWA LIKE :WZOR AND (:WSZYSTKIE OR B_AKTYWNY) "
    "AND (CAST(:USLUGA AS integer) IS NULL OR B_USLUGA = :USLUGA) ORDER BY KWOTA DESC, ID");

void fillBlockRows(Connection& C, int Rows)
{
    // The values vary so that Nulls and each column type occur in many rows: ILOSC is Null in each
    // fifth row, B_USLUGA in each eleventh. DANE is the number as three bytes, so 1234 becomes
    // 0004d2. The apostrophe in NAZWA has to survive binding and reading.
    Query q(C, QStringLiteral(
        "INSERT INTO T_PROBA (NAZWA, KWOTA, ILOSC, DATA, DZIEN, B_AKTYWNY, B_USLUGA, DANE) "
        "SELECT 'Żółć ''' || g, (g % 97) * 1.25, CASE WHEN g % 5 = 0 THEN NULL ELSE g / 8.0 END, "
        "TIMESTAMP '2024-01-01 10:30:00' + g * INTERVAL '1 hour', DATE '2024-02-29' + g, g % 3 <> 0, "
        "CASE WHEN g % 11 = 0 THEN NULL ELSE g % 4 END, decode(lpad(to_hex(g), 6, '0'), 'hex') "
        "FROM generate_series(1, :N) g"));
    q.setParam(QStringLiteral("N"), Rows);
    q.exec();
}

} // namespace

TEST_F(DbLayer, ModelReadInBlocksGivesTheClassicAnswerBlockByBlock)
{
    fillBlockRows(*conn, 2500);
    // One value of every kind the lists bind: a decimal as text, a time
    // stamp, text with a quote, a flag, a null.
    const QVariantList params = {QStringLiteral("1.25"), QDateTime(QDate(2024, 1, 2), QTime(0, 0)),
                                 QStringLiteral("Żółć '%"), false, QVariant()};
    // The reference: without block reading setSql() fetches the whole answer before it returns.
    QueryModel classic(*conn);
    classic.setSql(kBlockSql, params);
    ASSERT_TRUE(classic.complete());
    const int all = classic.totalRowCount();
    // 1641 rows pass: the first 13 are too early, multiples of 3 are inactive and multiples of 97
    // have KWOTA 0. That is several read blocks, so the comparison below crosses their borders.
    ASSERT_GT(all, 1000);

    QueryModel blocks(*conn);
    // The sizes are set before setSql(), which reads the first block itself. That block has 100
    // rows, the size handed to a view; the event loop then reads in steps of 300.
    blocks.setReadInBlocks(true);
    blocks.setBlockSize(100);
    blocks.setReadBlockSize(300);
    int completions = 0;
    QObject::connect(&blocks, &QueryModel::answerComplete, [&] { ++completions; });
    blocks.setSql(kBlockSql, params);
    // The first block is there at once; the rest comes from the event loop.
    EXPECT_FALSE(blocks.complete());
    EXPECT_EQ(blocks.totalRowCount(), 100);
    EXPECT_EQ(blocks.rowCount(), 100);
    EXPECT_TRUE(blocks.canFetchMore(QModelIndex()));
    ASSERT_TRUE(waitComplete(blocks));
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(blocks.totalRowCount(), all);
    ASSERT_EQ(blocks.columnCount(), classic.columnCount());
    for (int c = 0; c < classic.columnCount(); ++c)
        EXPECT_EQ(blocks.fieldName(c), classic.fieldName(c));
    for (int r = 0; r < all; ++r)
        for (int c = 0; c < classic.columnCount(); ++c) {
            const QVariant a = classic.value(r, c), b = blocks.value(r, c);
            // Type and Null are compared apart from the value, because QVariant compares numbers
            // of different types by value and would let an integer pass for a double.
            ASSERT_EQ(a.typeId(), b.typeId()) << r << " " << c;
            ASSERT_EQ(a.isNull(), b.isNull()) << r << " " << c;
            ASSERT_EQ(a, b) << r << " " << c;
        }

    // A text parameter stays a value: no row matches, nothing else happens.
    blocks.setSql(kBlockSql, {QStringLiteral("0"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                              QStringLiteral("x' OR ''='"), true, 1});
    // An empty answer is complete at once, with no need for the event loop, and still has its
    // columns, so a view can show its headers.
    EXPECT_TRUE(blocks.complete());
    EXPECT_EQ(blocks.totalRowCount(), 0);
    EXPECT_EQ(blocks.columnCount(), classic.columnCount());
    EXPECT_EQ(classic.totalRowCount(), all);
}

TEST_F(DbLayer, ModelReadInBlocksReadsOnWhenTheWholeAnswerIsWanted)
{
    fillBlockRows(*conn, 2000);
    const QString sql = QStringLiteral("SELECT ID, NAZWA, KWOTA FROM T_PROBA ORDER BY ID");
    // Gives each block below a fresh model with only its first 50 of 2000 rows read.
    auto model = [&] {
        auto m = std::make_unique<QueryModel>(*conn);
        m->setReadInBlocks(true);
        m->setBlockSize(50);
        m->setReadBlockSize(200);
        m->setSql(sql);
        return m;
    };
    {
        // A row past the first block is found (LocateRecord after a refresh).
        auto m = model();
        // Row 1233 is not among the 50 rows read, so findRow() has to read on from the server.
        EXPECT_EQ(m->findRow(QStringLiteral("nazwa"), QStringLiteral("Żółć '1234")), 1233);
        EXPECT_GT(m->rowCount(), 1233);
        // A name that is not there can only be denied once each row has been read, hence
        // complete() right after.
        EXPECT_EQ(m->findRow(QStringLiteral("nazwa"), QStringLiteral("nie ma")), -1);
        EXPECT_TRUE(m->complete());
        EXPECT_EQ(m->totalRowCount(), 2000);
    }
    {
        // A view fetching all it can (export, select all) gets every row.
        auto m = model();
        // No events are processed in this loop, so fetchMore() has to get the missing rows from
        // the server itself.
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        EXPECT_EQ(m->rowCount(), 2000);
        EXPECT_TRUE(m->complete());
    }
    {
        // An arranger that sorts sees the whole answer, not the first block.
        auto m = model();
        // The arranger returns source row numbers in the order to show them, here reversed. Row 0
        // must then be number 2000; had only the first block been arranged, it would be number 50.
        m->setRowArranger([](const QueryModel& M) -> std::optional<QVector<int>> {
            QVector<int> rows(M.sourceRowCount());
            std::iota(rows.begin(), rows.end(), 0);
            std::reverse(rows.begin(), rows.end());
            return rows;
        });
        m->rearrange();
        EXPECT_TRUE(m->complete());
        EXPECT_EQ(m->totalRowCount(), 2000);
        EXPECT_EQ(m->value(0, QStringLiteral("nazwa")).toString(), QStringLiteral("Żółć '2000"));
    }
    {
        // A refresh while the rest is being read starts the answer again.
        auto m = model();
        m->refresh();
        // Back to 50 rows, and later to 2000: the rows of the interrupted read are neither kept
        // nor added twice.
        EXPECT_EQ(m->totalRowCount(), 50);
        ASSERT_TRUE(waitComplete(*m));
        EXPECT_EQ(m->totalRowCount(), 2000);
        EXPECT_EQ(m->value(1999, QStringLiteral("nazwa")).toString(), QStringLiteral("Żółć '2000"));
    }
}

TEST_F(DbLayer, ModelReadInBlocksReportsAFailureOfALaterBlockAndKeepsItsRows)
{
    QueryModel m(*conn);
    m.setReadInBlocks(true);
    m.setBlockSize(100);
    m.setReadBlockSize(100);
    QString failure;
    QObject::connect(&m, &QueryModel::readFailed, [&](const QString& Message) { failure = Message; });
    // The division fails at g = 250. With blocks of 100 the third one, 201 to 300, is lost as a
    // whole, so the 200 rows of the first two stay and not 249.
    m.setSql(QStringLiteral("SELECT g, 1 / (g - 250) AS X FROM generate_series(1, 400) g"));
    ASSERT_TRUE(waitComplete(m));
    // One more pass of the event loop lets a readFailed signal that is still queued arrive.
    QCoreApplication::processEvents();
    // The text comes from the server, in English or Polish according to its settings.
    EXPECT_TRUE(failure.contains(QStringLiteral("division by zero")) || failure.contains(QStringLiteral("dzielenie")))
        << failure.toStdString();
    EXPECT_EQ(m.totalRowCount(), 200);
    EXPECT_EQ(m.value(199, 0).toInt(), 200);

    // An error of the first block is the caller's, as for any query.
    try {
        m.setSql(QStringLiteral("SELECT * FROM NIE_MA_TAKIEJ_TABELI"));
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT * FROM NIE_MA_TAKIEJ_TABELI"));
    }
    // The model reads again after the failures.
    m.setSql(QStringLiteral("SELECT g FROM generate_series(1, 10) g ORDER BY g"));
    EXPECT_TRUE(m.complete());
    EXPECT_EQ(m.totalRowCount(), 10);
}

TEST_F(DbLayer, ModelOnAConnectionInATransactionReadsItsOwnChanges)
{
    auto tx = conn->clone();
    tx->setAutoCommit(false);
    tx->open();
    // Left uncommitted, so only tx can see this row. A model that read it over another session
    // would come back empty.
    tx->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('niezatwierdzony')"));
    QueryModel m(*tx);
    m.setReadInBlocks(true);
    m.setSql(QStringLiteral("SELECT NAZWA FROM T_PROBA ORDER BY ID"));
    EXPECT_TRUE(m.complete());
    ASSERT_EQ(m.totalRowCount(), 1);
    EXPECT_EQ(m.value(0, 0).toString(), QStringLiteral("niezatwierdzony"));
    tx->exec(QStringLiteral("ROLLBACK"));
}

TEST_F(DbLayer, ModelReadInBlocksWithinATransactionSeesItsChangesAndNeverBreaksIt)
{
    fillBlockRows(*conn, 300);
    auto tx = conn->clone();
    tx->setAutoCommit(false);
    tx->open();
    tx->exec(QStringLiteral("INSERT INTO T_PROBA (NAZWA) VALUES ('niezatwierdzony')"));
    QueryModel m(*tx);
    m.setReadInBlocks(true);
    m.setReadInBlocksWithinTransaction(true);
    m.setBlockSize(50);
    m.setReadBlockSize(100);
    QString failure;
    QObject::connect(&m, &QueryModel::readFailed, [&](const QString& Message) { failure = Message; });

    // Read block by block, the unsaved row included.
    m.setSql(QStringLiteral("SELECT NAZWA FROM T_PROBA ORDER BY ID"));
    EXPECT_FALSE(m.complete());
    EXPECT_EQ(m.totalRowCount(), 50);
    ASSERT_TRUE(waitComplete(m));
    // The 300 committed rows and the unsaved one, which has the highest ID and so comes last.
    ASSERT_EQ(m.totalRowCount(), 301);
    EXPECT_EQ(m.value(300, 0).toString(), QStringLiteral("niezatwierdzony"));

    // A later block that fails is told, keeps the rows read and leaves the
    // caller's transaction working with its changes.
    m.setSql(QStringLiteral("SELECT g, 1 / (g - 120) AS X FROM generate_series(1, 400) g"));
    ASSERT_TRUE(waitComplete(m));
    QCoreApplication::processEvents();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(m.totalRowCount(), 50);
    {
        // In a failed transaction this count would itself be refused, so its answer shows that the
        // transaction still works and kept its insert.
        Query q(*tx, QStringLiteral("SELECT COUNT(*) FROM T_PROBA WHERE NAZWA = 'niezatwierdzony'"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
    }

    // A refresh in the middle closes the old cursor; the end of the
    // transaction ends the reading with a message, the rows read staying.
    m.setSql(QStringLiteral("SELECT g FROM generate_series(1, 400) g ORDER BY g"));
    m.refresh();
    EXPECT_EQ(m.totalRowCount(), 50);
    {
        // pg_cursors lists the open cursors of the session that asks. Exactly one means that the
        // refresh closed the cursor of the interrupted read before opening its own.
        Query q(*tx, QStringLiteral("SELECT COUNT(*) FROM pg_cursors"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
    }
    // Cleared because the message of the division by zero is still there and would hide a missing
    // report.
    failure.clear();
    // A cursor ends with its transaction, so the next block has nothing to fetch from and the read
    // has to end with a message.
    tx->exec(QStringLiteral("ROLLBACK"));
    ASSERT_TRUE(waitComplete(m));
    QCoreApplication::processEvents();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(m.totalRowCount(), 50);
    EXPECT_EQ(m.value(49, 0).toInt(), 50);
}

// Without a set block size the blocks the event loop reads grow, and the
// answer is still the whole answer in its order. A held model reads nothing
// more until it is let go; a view's own fetch still reads what it needs.
TEST_F(DbLayer, ModelReadInGrowingBlocksKeepsTheOrderAndCanBeHeld)
{
    const QString sql = QStringLiteral("SELECT g AS N, 'wiersz ' || g AS OPIS FROM generate_series(1, :N) g ORDER BY g");
    QueryModel m(*conn);
    m.setReadInBlocks(true);
    // No block size is set, so the model uses its own: 1000 rows at first, as the count below
    // shows.
    m.setSql(sql, {60000});
    ASSERT_FALSE(m.complete());
    m.holdReading(true);
    // Twenty passes give a model that ignored the hold ample chance to read on and be caught by
    // the count.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(m.totalRowCount(), 1000) << "a held model read on";
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.totalRowCount(), 2000) << "a view's fetch reads a block even while held";
    m.holdReading(false);
    ASSERT_TRUE(waitComplete(m));
    ASSERT_EQ(m.totalRowCount(), 60000);
    // Each value is compared with its row number, so a block lost, repeated or out of place
    // anywhere in the answer shows up.
    for (int r = 0; r < 60000; ++r)
        ASSERT_EQ(m.value(r, 0).toInt(), r + 1) << r;
    EXPECT_EQ(m.value(59999, 1).toString(), QStringLiteral("wiersz 60000"));

    // A new answer starts unheld.
    m.holdReading(true);
    // The hold is set before the new statement and not lifted by the test. If setSql() did not
    // clear it, waitComplete() would run into its time limit.
    m.setSql(sql, {5000});
    ASSERT_TRUE(waitComplete(m));
    EXPECT_EQ(m.totalRowCount(), 5000);
}

namespace {

// Runs the event loop until the background query has answered or failed.
bool waitAnswered(BackgroundQuery& Q, bool& Answered)
{
    // The caller's slots set Answered for an answer and for a failure alike, so true does not mean
    // success. The flag has to be reset before each start(), or this returns at once.
    QElapsedTimer t;
    t.start();
    while (!Answered && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return Answered;
}

} // namespace

// A statement on the background session answers through the event loop
// with its first row (Null apart from empty text), its parameters bound
// by name as values; a new start drops the answer of the one before, and
// a failing statement reports the server's error and leaves the session
// usable.
TEST_F(DbLayer, BackgroundQueryAnswersFromTheEventLoop)
{
    BackgroundQuery q(*conn);
    QStringList row;
    QString error;
    int answers = 0;
    bool answered = false;
    QObject::connect(&q, &BackgroundQuery::finished, [&](const QStringList& Row) {
        row = Row;
        ++answers;
        answered = true;
    });
    // A failure sets answered but leaves answers alone, so that counter holds true answers only.
    QObject::connect(&q, &BackgroundQuery::failed, [&](const QString& Message) {
        error = Message;
        answered = true;
    });

    // The sum of 1 to 1000 is 500500, times 0.01 gives 5005.00: sending :F as a decimal keeps both
    // places. The parameters come as name and value pairs, in an order other than the statement's
    // use and with f matching :F.
    q.start(QStringLiteral("SELECT COUNT(*), SUM(g * CAST(:F AS numeric)), NULL, '', :T || 'ść' "
                           "FROM generate_series(1, :N) g"),
            {{QStringLiteral("f"), QStringLiteral("0.01")}, {QStringLiteral("N"), 1000},
             {QStringLiteral("T"), QStringLiteral("x' OR ''='")}});
    EXPECT_TRUE(q.running());
    ASSERT_TRUE(waitAnswered(q, answered));
    EXPECT_FALSE(q.running());
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[0], QStringLiteral("1000"));
    EXPECT_EQ(row[1], QStringLiteral("5005.00"));
    // A QString that is null compares equal to an empty one, so only isNull() shows whether Null
    // and '' were kept apart.
    EXPECT_TRUE(row[2].isNull());
    EXPECT_FALSE(row[3].isNull());
    EXPECT_EQ(row[4], QStringLiteral("x' OR ''='ść"));

    // A slow statement given up for a new one: only the new one answers.
    answered = false;
    answers = 0;
    q.start(QStringLiteral("SELECT 'wolne' FROM pg_sleep(5)"), {});
    QElapsedTimer t;
    t.start();
    // Started while the sleep of 5 s is still running. An answer in under 4 s shows that the
    // second statement did not wait for the first.
    q.start(QStringLiteral("SELECT 'nowe'"), {});
    ASSERT_TRUE(waitAnswered(q, answered));
    EXPECT_LT(t.elapsed(), 4000) << "the slow statement was not cancelled";
    // Extra passes of the event loop, so that a late answer of the dropped statement would still
    // be counted.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(row, QStringList{QStringLiteral("nowe")});

    // A statement whose cancel is lost (as one that reaches the server before
    // the statement does): the caller is not held up until it ends, and the
    // next statement answers on a new session.
    answered = false;
    answers = 0;
    // The loop catches query_canceled and goes on, so a cancel only cuts one short sleep and the
    // block runs its full 5 s. It needs clock_timestamp(), because now() stands still within a
    // transaction.
    q.start(QStringLiteral("DO $$ DECLARE t timestamptz := clock_timestamp(); BEGIN "
                           "WHILE clock_timestamp() < t + interval '5 seconds' LOOP "
                           "BEGIN PERFORM pg_sleep(0.05); EXCEPTION WHEN query_canceled THEN NULL; END; "
                           "END LOOP; END $$"),
            {});
    t.restart();
    q.start(QStringLiteral("SELECT 'po utraconym'"), {});
    ASSERT_TRUE(waitAnswered(q, answered));
    EXPECT_LT(t.elapsed(), 4000) << "the caller waited for a statement that ignores its cancel";
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(row, QStringList{QStringLiteral("po utraconym")});

    answered = false;
    q.start(QStringLiteral("SELECT * FROM NIE_MA_TAKIEJ_TABELI"), {});
    ASSERT_TRUE(waitAnswered(q, answered));
    // The server folds unquoted names to lower case, so its message shows the table in lower case.
    EXPECT_TRUE(error.contains(QStringLiteral("nie_ma_takiej_tabeli"))) << error.toStdString();
    answered = false;
    q.start(QStringLiteral("SELECT 1"), {});
    ASSERT_TRUE(waitAnswered(q, answered));
    EXPECT_EQ(row, QStringList{QStringLiteral("1")});
}

// The session opens on a thread of its own, started ahead or by the first
// statement, which is sent once it is open; a server that cannot be
// reached is reported as a failure of the statement, never as an answer,
// and the next statement tries again.
TEST_F(DbLayer, BackgroundQueryOpensItsSessionWithoutTheWindowWaiting)
{
    BackgroundQuery ahead(*conn);
    ahead.connectAhead();
    QStringList row;
    bool answered = false;
    QObject::connect(&ahead, &BackgroundQuery::finished, [&](const QStringList& Row) {
        row = Row;
        answered = true;
    });
    // Sent without waiting for connectAhead() to finish. The row holds the server's text for true,
    // t, which also shows that the background session logged in as the same user as conn.
    ahead.start(QStringLiteral("SELECT current_user = :U"), {{QStringLiteral("U"), conn->settings().user}});
    EXPECT_TRUE(ahead.running());
    ASSERT_TRUE(waitAnswered(ahead, answered));
    EXPECT_EQ(row, QStringList{QStringLiteral("t")});

    ConnectionSettings closed = conn->settings();
    // Nothing is expected to listen on port 1, so opening the session fails quickly, without a
    // wait for a time limit.
    closed.port = 1;
    // Never opened itself; it only carries the settings from which the background query opens its
    // own session.
    Connection nowhere(closed);
    BackgroundQuery q(nowhere);
    QString error;
    int answers = 0;
    answered = false;
    QObject::connect(&q, &BackgroundQuery::finished, [&](const QStringList&) {
        ++answers;
        answered = true;
    });
    QObject::connect(&q, &BackgroundQuery::failed, [&](const QString& Message) {
        error = Message;
        answered = true;
    });
    // The second round shows that a failed opening is not final: start() is accepted again,
    // reports its own error, since the old one was cleared, and running() returns to false.
    for (int attempt = 0; attempt < 2; ++attempt) {
        error.clear();
        answered = false;
        q.start(QStringLiteral("SELECT 1"), {});
        ASSERT_TRUE(waitAnswered(q, answered)) << attempt;
        EXPECT_FALSE(error.isEmpty()) << attempt;
        EXPECT_FALSE(q.running()) << attempt;
    }
    EXPECT_EQ(answers, 0);
}
