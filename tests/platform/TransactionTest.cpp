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

// A read-only guard refuses changes. The quiet rollback undoes an open
// transaction and is a no-op without one or without a session.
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
    RollbackQuietly(*conn);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 0);
    RollbackQuietly(*conn);
    EXPECT_FALSE(conn->inTransaction());
    conn->close();
    EXPECT_NO_THROW(RollbackQuietly(*conn));
}

namespace {
QString idsSeenBy(Connection& c)
{
    Query q(c, QStringLiteral("SELECT COALESCE(string_agg(ID::text, ',' ORDER BY ID), '') FROM T_TX"));
    q.open();
    return q.field(0).asString();
}
} // namespace

// A guard inside a transaction its caller owns (a save inside a window's
// transaction, a step of RunOnNewTransaction) never ends it: its commit()
// keeps its rows for the owner's end, its scope left without commit() (or
// by an exception) undoes its rows only, and the owner's transaction stays
// usable either way.
TEST_F(Transactions, AJoiningGuardLeavesTheEndOfTheTransactionToItsOwner)
{
    {
        TransactionGuard outer(*conn);
        EXPECT_TRUE(outer.owner());
        insert(*conn, 1);
        {
            TransactionGuard inner(*conn);
            EXPECT_FALSE(inner.owner());
            insert(*conn, 2);
            inner.commit();
        }
        EXPECT_EQ(conn->transactionStatus(), Connection::TxStatus::InTransaction) << "the inner commit ended it";
        EXPECT_EQ(rowsSeenByOther(), 0);
        {
            TransactionGuard inner(*conn);
            insert(*conn, 3);
        } // left without commit(): 3 undone, 1 and 2 kept
        try {
            TransactionGuard inner(*conn);
            insert(*conn, 4);
            throw std::runtime_error("the step failed");
        } catch (const std::runtime_error&) {
        }
        {
            TransactionGuard inner(*conn);
            insert(*conn, 5);
            inner.rollback();
            insert(*conn, 6); // after the inner rollback the work goes on in the owner's transaction
        }
        EXPECT_EQ(idsSeenBy(*conn), QStringLiteral("1,2,6"));
        outer.commit();
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1,2,6"));

    // The owner's rollback takes the inner commit's rows with it.
    {
        TransactionGuard outer(*conn);
        {
            TransactionGuard inner(*conn);
            insert(*conn, 7);
            inner.commit();
        }
    }
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1,2,6"));

    // Guards nest to any depth; a transaction begun by hand is the caller's too.
    BeginTransaction(*conn);
    {
        TransactionGuard a(*conn);
        insert(*conn, 8);
        {
            TransactionGuard b(*conn);
            insert(*conn, 9);
            {
                TransactionGuard c(*conn);
                insert(*conn, 10);
            }
            b.commit();
        }
        a.commit();
    }
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 3);
    conn->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1,2,6,8,9"));
}

// A statement that fails inside a joining guard fails the guard, not its
// caller: its commit() throws and undoes its rows, and the caller's
// transaction goes on and commits what it did. A caller whose transaction
// has failed already gets no guard.
TEST_F(Transactions, AFailureInsideAJoiningGuardKeepsTheCallersTransactionUsable)
{
    conn->setAutoCommit(false);
    insert(*conn, 1);
    {
        TransactionGuard inner(*conn);
        insert(*conn, 2);
        EXPECT_THROW(insert(*conn, 1), DbError); // duplicate key
        try {
            inner.commit();
            ADD_FAILURE() << "a failed step was reported as kept";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("25P02"));
        }
    }
    EXPECT_EQ(conn->transactionStatus(), Connection::TxStatus::InTransaction);
    insert(*conn, 3);
    conn->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1,3"));

    insert(*conn, 4);
    EXPECT_THROW(insert(*conn, 4), DbError);
    try {
        TransactionGuard inner(*conn);
        ADD_FAILURE() << "a guard joined a failed transaction";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("25P02"));
    }
    EXPECT_EQ(conn->transactionStatus(), Connection::TxStatus::Failed) << "the caller's transaction is the caller's to end";
    conn->exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1,3"));
}

// A read-only guard inside a read-write transaction refuses changes for its
// scope only; the caller's transaction writes again afterwards, whether the
// guard was committed or not.
TEST_F(Transactions, AJoiningReadOnlyGuardRefusesChangesForItsScopeOnly)
{
    TransactionGuard outer(*conn);
    insert(*conn, 1);
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "left");
        {
            TransactionGuard read(*conn, TransactionGuard::Mode::ReadOnly);
            EXPECT_EQ(idsSeenBy(*conn), QStringLiteral("1")) << "it reads the caller's rows";
            try {
                insert(*conn, 2);
                ADD_FAILURE() << "a read-only scope took a change";
            } catch (const DbError& e) {
                EXPECT_EQ(e.sqlState(), QStringLiteral("25006"));
            }
            if (commit)
                EXPECT_THROW(read.commit(), DbError) << "its failed statement is not kept";
        }
        EXPECT_EQ(conn->transactionStatus(), Connection::TxStatus::InTransaction);
        {
            TransactionGuard read(*conn, TransactionGuard::Mode::ReadOnly);
            EXPECT_EQ(idsSeenBy(*conn), QStringLiteral("1"));
            if (commit)
                read.commit();
        }
    }
    insert(*conn, 3);
    outer.commit();
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1,3"));
}

// The owner's end of a transaction a window began and keeps open: the
// taking guard commits it, rolls it back at the end of its scope, and
// refuses to commit one that has failed.
TEST_F(Transactions, ATakingGuardEndsTheTransactionItTakesOver)
{
    BeginTransaction(*conn);
    insert(*conn, 1);
    {
        TransactionGuard tx(*conn, TransactionGuard::TakeOver{});
        EXPECT_TRUE(tx.owner());
        tx.commit();
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1"));

    BeginTransaction(*conn);
    insert(*conn, 2);
    {
        TransactionGuard tx(*conn, TransactionGuard::TakeOver{});
    }
    EXPECT_FALSE(conn->inTransaction());

    BeginTransaction(*conn);
    insert(*conn, 3);
    EXPECT_THROW(insert(*conn, 3), DbError);
    {
        TransactionGuard tx(*conn, TransactionGuard::TakeOver{});
        EXPECT_THROW(tx.commit(), DbError);
    }
    EXPECT_FALSE(conn->inTransaction());

    // With nothing open it begins the transaction it then ends.
    {
        TransactionGuard tx(*conn, TransactionGuard::TakeOver{});
        EXPECT_TRUE(conn->inTransaction());
        insert(*conn, 4);
        tx.commit();
    }
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1,4"));
}

// A joining guard's release() keeps its rows in the caller's transaction, as
// its commit() does; the owner's hands the transaction over, open.
TEST_F(Transactions, ReleaseKeepsTheWorkForTheOwner)
{
    TransactionGuard outer(*conn);
    {
        TransactionGuard inner(*conn);
        insert(*conn, 1);
        inner.release();
        EXPECT_FALSE(inner.active());
    }
    outer.release();
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(rowsSeenByOther(), 0);
    conn->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(idsSeenBy(*other), QStringLiteral("1"));
}
