#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kel;
using namespace kel::db;

namespace {

class Transactions : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = test::openCompany();
        conn->exec(QStringLiteral("DROP TABLE IF EXISTS T_TX; CREATE TABLE T_TX (ID integer PRIMARY KEY)"));
        other = test::openCompany();
    }
    int rowsSeenByOther()
    {
        Query q(*other, QStringLiteral("SELECT count(*) FROM T_TX"));
        q.open();
        return q.field(0).asInteger();
    }
    void insert(Connection& c, int id)
    {
        Query q(c, QStringLiteral("INSERT INTO T_TX (ID) VALUES (:ID)"));
        q.setParam(QStringLiteral("ID"), id);
        q.exec();
    }
    std::unique_ptr<Connection> conn;
    std::unique_ptr<Connection> other;
};

} // namespace

TEST_F(Transactions, GuardRollsBackWhenTheScopeEndsWithoutCommit)
{
    {
        TransactionGuard tx(*conn);
        insert(*conn, 1);
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 0);

    try {
        TransactionGuard tx(*conn);
        insert(*conn, 2);
        throw std::runtime_error("save failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rowsSeenByOther(), 0);

    {
        TransactionGuard tx(*conn);
        insert(*conn, 3);
        tx.commit();
        EXPECT_FALSE(tx.active());
    }
    EXPECT_EQ(rowsSeenByOther(), 1);
}

// A released transaction stays open for its new owner, and a guard over a
// transaction its caller has already ended leaves the connection alone.
TEST_F(Transactions, GuardHandsOverOrStepsAsideOnRequest)
{
    {
        TransactionGuard tx(*conn);
        insert(*conn, 1);
        tx.release();
    }
    ASSERT_TRUE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 0);
    conn->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(rowsSeenByOther(), 1);

    {
        TransactionGuard tx(*conn);
        insert(*conn, 2);
        conn->exec(QStringLiteral("COMMIT"));
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 2);
}

TEST_F(Transactions, GuardRefusesToCommitAnAbortedTransaction)
{
    TransactionGuard tx(*conn);
    insert(*conn, 1);
    EXPECT_THROW(insert(*conn, 1), DbError);
    try {
        tx.commit();
        FAIL() << "an aborted transaction was reported as committed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("25P02"));
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 0);
}

TEST_F(Transactions, GuardSurvivesALostConnection)
{
    auto doomed = test::openCompany();
    {
        TransactionGuard tx(*doomed);
        insert(*doomed, 1);
        Query kill(*other, QStringLiteral("SELECT pg_terminate_backend(:PID)"));
        kill.setParam(QStringLiteral("PID"), doomed->backendPid());
        kill.open();
        EXPECT_THROW(insert(*doomed, 2), DbError);
    } // the rollback fails quietly: the server already dropped the session
    EXPECT_EQ(rowsSeenByOther(), 0);
}

TEST_F(Transactions, FailedStepUnderASavepointKeepsTheCallersWork)
{
    conn->setAutoCommit(false);
    insert(*conn, 1);
    DbError error(QString{});
    EXPECT_FALSE(RunUnderSavepoint(*conn, [&] {
        insert(*conn, 2);
        insert(*conn, 1); // duplicate key
    }, &error));
    EXPECT_EQ(error.sqlState(), QStringLiteral("23505"));
    EXPECT_EQ(conn->transactionStatus(), Connection::TxStatus::InTransaction);
    EXPECT_TRUE(RunUnderSavepoint(*conn, [&] { insert(*conn, 3); }));
    {
        Savepoint outer(*conn);
        insert(*conn, 4);
        {
            Savepoint inner(*conn);
            insert(*conn, 5);
        } // inner left without release: 5 undone
        outer.release();
    }
    conn->exec(QStringLiteral("COMMIT"));

    Query q(*other, QStringLiteral("SELECT string_agg(ID::text, ',' ORDER BY ID) FROM T_TX"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("1,3,4"));
}

TEST_F(Transactions, SavepointNeedsAUsableTransaction)
{
    // auto-commit on and no transaction: there is nothing to protect
    EXPECT_THROW(Savepoint sp(*conn), DbError);
    conn->exec(QStringLiteral("BEGIN"));
    EXPECT_THROW(conn->exec(QStringLiteral("SELECT 1/0")), DbError);
    EXPECT_THROW(Savepoint sp(*conn), DbError);
    conn->exec(QStringLiteral("ROLLBACK"));
}

TEST_F(Transactions, AWaitForALockThatRunsOutIsReportedAsTheLock)
{
    insert(*conn, 1);
    conn->setAutoCommit(false);
    conn->exec(QStringLiteral("UPDATE T_TX SET ID = ID WHERE ID = 1"));
    other->exec(QStringLiteral("SET lock_timeout = 200"));
    try {
        other->exec(QStringLiteral("DELETE FROM T_TX WHERE ID = 1"));
        ADD_FAILURE() << "the delete did not wait for the lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
        EXPECT_TRUE(e.message().startsWith(Connection::LockNotAvailableMessage())) << e.message().toStdString();
    }
    conn->exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(rowsSeenByOther(), 1);
}

// A read-only guard refuses changes; a guard joining a transaction already
// open keeps it as it is. The quiet rollback undoes an open transaction and
// is a no-op without one or without a session.
TEST_F(Transactions, ReadOnlyGuardRefusesChangesAndTheQuietRollbackEndsWhatIsOpen)
{
    {
        TransactionGuard tx(*conn, TransactionGuard::Mode::ReadOnly);
        try {
            insert(*conn, 1);
            FAIL() << "a read-only transaction took a change";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("25006"));
        }
    }
    EXPECT_FALSE(conn->inTransaction());

    BeginTransaction(*conn);
    insert(*conn, 2);
    {
        TransactionGuard joined(*conn, TransactionGuard::Mode::ReadOnly);
        insert(*conn, 3);
        joined.release();
    }
    RollbackQuietly(*conn);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 0);
    RollbackQuietly(*conn);
    EXPECT_FALSE(conn->inTransaction());
    conn->close();
    EXPECT_NO_THROW(RollbackQuietly(*conn));
}
