#include "Transaction.h"

#include <QLoggingCategory>

#include <atomic>

namespace kel::db {

namespace {
Q_LOGGING_CATEGORY(lcTx, "kel.db.transaction")

void logFailure(const char* what, const DbError& e)
{
    qCWarning(lcTx, "%s failed: %s (%s)", what, qUtf8Printable(e.message()), qUtf8Printable(e.sqlState()));
}

QString nextSavepointName()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("kel_sp_%1").arg(++counter);
}
} // namespace

void BeginTransaction(Connection& connection)
{
    connection.exec(QStringLiteral("START TRANSACTION"));
}

void RollbackQuietly(Connection& connection)
{
    if (!connection.isOpen() || !connection.inTransaction())
        return;
    try {
        connection.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        logFailure("ROLLBACK", e);
    }
}

namespace {
DbError abortedTransaction()
{
    return DbError(QStringLiteral("Transakcja została przerwana przez wcześniejszy błąd i nie została zapisana."),
                   QStringLiteral("25P02"));
}
} // namespace

TransactionGuard::TransactionGuard(Connection& connection, Mode mode)
    : m_connection(connection)
{
    if (!m_connection.inTransaction()) {
        m_connection.exec(mode == Mode::ReadOnly ? QStringLiteral("START TRANSACTION READ ONLY")
                                                 : QStringLiteral("START TRANSACTION"));
        m_active = true;
        return;
    }
    // Joining: the caller's transaction is the caller's to end. A failed one
    // takes no savepoint; nothing done in it could be kept.
    if (m_connection.transactionStatus() == Connection::TxStatus::Failed)
        throw abortedTransaction();
    m_joined = std::make_unique<Savepoint>(m_connection);
    // The server gives the outer transaction its own mode back when the
    // savepoint ends, released or rolled back.
    if (mode == Mode::ReadOnly)
        m_connection.exec(QStringLiteral("SET TRANSACTION READ ONLY"));
    m_active = true;
}

TransactionGuard::TransactionGuard(Connection& connection, TakeOver)
    : m_connection(connection)
{
    if (!m_connection.inTransaction())
        m_connection.exec(QStringLiteral("START TRANSACTION"));
    m_active = true;
}

TransactionGuard::~TransactionGuard()
{
    if (m_active)
        rollback();
}

void TransactionGuard::commit()
{
    if (!m_active)
        throw DbError(QStringLiteral("Transakcja została już zakończona."), QStringLiteral("25000"));
    m_active = false;
    // A transaction that has failed cannot commit: the server would answer
    // COMMIT with ROLLBACK and no error, so it must not look stored.
    if (m_connection.transactionStatus() == Connection::TxStatus::Failed) {
        if (m_joined) {
            m_joined->rollback();
        } else {
            try {
                m_connection.exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError& e) {
                logFailure("ROLLBACK", e);
            }
        }
        throw abortedTransaction();
    }
    if (m_joined)
        m_joined->release();
    else
        m_connection.exec(QStringLiteral("COMMIT"));
}

void TransactionGuard::rollback()
{
    m_active = false;
    if (m_joined) {
        m_joined->rollback();
        return;
    }
    // Nothing to undo when a caller has already ended the transaction.
    RollbackQuietly(m_connection);
}

void TransactionGuard::release()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_joined)
        m_joined->release();
}

Savepoint::Savepoint(Connection& connection)
    : m_connection(connection)
    , m_name(nextSavepointName())
{
    // With auto-commit off the transaction a statement would open
    // implicitly is the caller's; open it now so the savepoint lies in it.
    if (m_connection.transactionStatus() == Connection::TxStatus::Idle && !m_connection.autoCommit())
        m_connection.exec(QStringLiteral("BEGIN"));
    if (m_connection.transactionStatus() != Connection::TxStatus::InTransaction)
        throw DbError(QStringLiteral("Punkt zapisu wymaga otwartej transakcji."), QStringLiteral("25P01"));
    m_connection.exec(QStringLiteral("SAVEPOINT ") + m_name);
    m_active = true;
}

Savepoint::~Savepoint()
{
    if (m_active)
        rollback();
}

void Savepoint::release()
{
    if (!m_active)
        return;
    m_active = false;
    m_connection.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
}

void Savepoint::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_connection.isOpen())
        return;
    try {
        m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
        m_connection.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    } catch (const DbError& e) {
        logFailure("ROLLBACK TO SAVEPOINT", e);
    }
}

} // namespace kel::db
