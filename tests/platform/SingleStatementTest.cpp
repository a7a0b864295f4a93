/*
 * Runs single statements against a live test database and checks the values and errors that come
 * back. Each test gets a new fixture and so opens its own connection.
 */
#include "platform/db/SingleStatement.h"

#include "tests/support/TestDatabase.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kel;

class SingleStatement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here leaves conn null, and GoogleTest then skips the test body, so
        // the tests can dereference it unchecked.
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        conn = test::openCompany();
    }
    std::unique_ptr<db::Connection> conn;
};

TEST_F(SingleStatement, ValuesArriveTypedOrAsTheServersText)
{
    // Parameters are passed as text and cast by the server: "41" becomes 42 after the addition.
    // The null QString arrives as SQL NULL. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so a detour through floating point would change it.
    const db::ResultTable t = db::runSingleStatement(
        *conn,
        QStringLiteral("SELECT $1::int + 1 AS I, 9007199254740993::int8 AS L, 0.1::numeric(20,18) + 0.2 AS N, "
                       "0.1::float8 AS F, true AS B, DATE '2017-03-31' AS D, "
                       "TIMESTAMP '2017-03-31 23:59:59.5' AS T, $2 AS NUL, $3 AS TXT"),
        {QStringLiteral("41"), QString(), QStringLiteral("Żółć")});
    ASSERT_EQ(t.rowCount(), 1);
    ASSERT_EQ(t.columnCount(), 9);
    EXPECT_EQ(t.columnName(0), QStringLiteral("i"));
    EXPECT_EQ(t.value(0, 0), QVariant(42));
    EXPECT_EQ(t.value(0, 1).toLongLong(), 9007199254740993LL);
    EXPECT_EQ(t.value(0, 2), QVariant(QStringLiteral("0.300000000000000000")));
    // The numeric value is handed over as a string to keep all its digits; this flag marks the
    // column as a number all the same.
    EXPECT_TRUE(t.isNumericText(2));
    EXPECT_EQ(t.value(0, 3), QVariant(QStringLiteral("0.1")));
    EXPECT_EQ(t.value(0, 4), QVariant(true));
    EXPECT_EQ(t.value(0, 5), QVariant(QDate(2017, 3, 31)));
    EXPECT_EQ(t.value(0, 6), QVariant(QStringLiteral("2017-03-31 23:59:59.5")));
    EXPECT_TRUE(t.isNull(0, 7));
    EXPECT_FALSE(t.value(0, 7).isValid());
    EXPECT_EQ(t.value(0, 8), QVariant(QStringLiteral("Żółć")));
}

TEST_F(SingleStatement, SeveralStatementsAndServerErrorsThrowWithTheirCode)
{
    // The server's SQLSTATE must reach the caller unchanged: 42601 is a syntax error, 42P01 an
    // undefined table, 22012 a division by zero.
    struct Case {
        const char* sql;
        const char* state;
    } const cases[] = {
        {"SELECT 1; SELECT 2", "42601"},
        {"SELECT * FROM NIE_MA_TAKIEJ", "42P01"},
        {"SELECT 1/0", "22012"},
    };
    for (const Case& c : cases) {
        try {
            db::runSingleStatement(*conn, QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql << " ran";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.sqlState(), QString::fromUtf8(c.state)) << c.sql;
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    // The connection goes on.
    EXPECT_EQ(db::runSingleStatement(*conn, QStringLiteral("SELECT 7")).value(0, 0), QVariant(7));
}
