#include "MirtTransactions.h"

#include "MirtDM.h"

using kel::db::Connection;

Connection* OpenTransactionConnection(QObject* owner, bool startTx)
{
    std::unique_ptr<Connection> c = DM->MirtConnection->clone();
    c->setAutoCommit(false);
    c->open();
    Connection* raw = c.release();
    raw->setParent(owner);
    if (startTx)
        StartTransaction(*raw);
    return raw;
}

bool StartTransaction(Connection& connection)
{
    return DM->ExecSQLFmtOn(QStringLiteral("START TRANSACTION"), {}, connection);
}

bool IsTransactionUsable(const Connection& connection)
{
    return connection.isOpen() && connection.transactionStatus() != Connection::TxStatus::Failed;
}

bool RecalcGoodsBuffer(Connection& connection)
{
    return DM->ExecSQLFmtOn(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"), {}, connection);
}

bool CommitTransaction(Connection& connection)
{
    // A transaction that has already failed is rolled back: its statements
    // showed their own error boxes, and nothing of it may look stored.
    if (!IsTransactionUsable(connection) || !RecalcGoodsBuffer(connection)) {
        if (connection.isOpen()) {
            try {
                connection.exec(QStringLiteral("ROLLBACK"));
            } catch (const kel::db::DbError&) {
                // the server has dropped the transaction with the session
            }
        }
        return false;
    }
    return DM->ExecSQLFmtOn(QStringLiteral("COMMIT"), {}, connection);
}

bool RollbackTransaction(Connection& connection)
{
    return DM->ExecSQLFmtOn(QStringLiteral("ROLLBACK"), {}, connection);
}
