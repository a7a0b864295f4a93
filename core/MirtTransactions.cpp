#include "MirtTransactions.h"

#include "MirtDM.h"
#include "MirtSettings.h"

#include "core/KelException.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <algorithm>

using kel::db::Connection;
using kel::db::DbError;

Connection* OpenTransactionConnection(QObject* owner, bool startTx)
{
    std::unique_ptr<Connection> c = DM->MirtConnection->clone();
    c->setAutoCommit(true);
    c->open();
    // A window's transaction may run into rows another window or
    // workstation holds in its own open transaction; it gives up after the
    // workstation's limit and the statement reports the lock (SQLSTATE
    // 55P03) instead of freezing the window. Set for the session, outside
    // any transaction, so that no rollback takes it back.
    c->exec(QStringLiteral("SET lock_timeout = %1").arg(TransactionLockTimeoutMs()));
    c->setAutoCommit(false);
    // A connection whose transaction did not start is no transaction
    // connection: the caller gets the error, never a connection that
    // would run its changes outside one.
    if (startTx)
        kel::db::BeginTransaction(*c);
    Connection* raw = c.release();
    raw->setParent(owner);
    return raw;
}

int TransactionLockTimeoutMs()
{
    return std::max(0, ReadSettingInt(QStringLiteral("TransactionLockTimeoutMs"), MainLockTimeoutMs));
}

bool StartTransaction(Connection& connection)
{
    try {
        kel::db::BeginTransaction(connection);
        return true;
    } catch (const DbError& e) {
        DM->ShowExecError(e);
        return false;
    }
}

bool IsTransactionUsable(const Connection& connection)
{
    return connection.isOpen() && connection.transactionStatus() != Connection::TxStatus::Failed;
}

bool RunKeepingTransaction(Connection& connection, const std::function<void()>& step, DbError* error)
{
    try {
        if (connection.inTransaction())
            return kel::db::RunUnderSavepoint(connection, step, error);
        step();
        return true;
    } catch (const DbError& e) {
        // The savepoint could not be set (the transaction has failed), or
        // the step failed on a connection without a transaction.
        if (error)
            *error = e;
        return false;
    }
}

bool RecalcGoodsBuffer(Connection& connection)
{
    return DM->ExecSQLFmtOn(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"), {}, connection);
}

namespace {

bool commit(Connection& connection, bool settleStock)
{
    if (!connection.isOpen())
        return false;
    // The guard takes the open transaction over and rolls it back unless it
    // is committed below: a transaction that has already failed (its
    // statements showed their own error boxes) or whose stock buffer could
    // not be settled must not look stored.
    kel::db::TransactionGuard tx(connection, kel::db::TransactionGuard::TakeOver{});
    if (!IsTransactionUsable(connection))
        return false;
    if (settleStock) {
        // The stock settlement waits for another save's settlement of the
        // same goods (a short wait, right before that save's commit) rather
        // than failing the whole document on the window's lock limit.
        if (!DM->ExecSQLFmtOn(QStringLiteral("SET LOCAL lock_timeout = 0"), {}, connection)
            || !RecalcGoodsBuffer(connection))
            return false;
    }
    try {
        tx.commit();
    } catch (const DbError& e) {
        DM->ShowExecError(e);
        return false;
    }
    return true;
}

} // namespace

bool CommitTransaction(Connection& connection)
{
    return commit(connection, true);
}

bool CommitTransactionWithoutStock(Connection& connection)
{
    return commit(connection, false);
}

bool RollbackTransaction(Connection& connection)
{
    // A connection that is gone is reported; a rollback the server refuses
    // leaves nothing kept either way and is only logged.
    try {
        kel::db::TransactionGuard tx(connection, kel::db::TransactionGuard::TakeOver{});
        tx.rollback();
        return true;
    } catch (const DbError& e) {
        DM->ShowExecError(e);
        return false;
    }
}

bool RunOnNewTransaction(QWidget* Owner, const std::function<bool(Connection&)>& Step,
                         const std::function<void(Connection*)>& Keep, const QString& LockMessage)
{
    std::unique_ptr<Connection> c;
    try {
        c.reset(OpenTransactionConnection(nullptr, true));
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return false;
    }
    bool ok = false;
    try {
        ok = Step(*c);
    } catch (const DbError& e) {
        if (!LockMessage.isEmpty() && e.sqlState() == QLatin1String("55P03"))
            ShowInfo(LockMessage, Owner);
        else
            ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
    } catch (const kel::KelException& e) {
        if (!e.message().isEmpty())
            ShowError(e.message(), Owner);
    }
    if (ok && Keep) {
        Keep(c.release());
        return true;
    }
    kel::db::RollbackQuietly(*c);
    return ok;
}
