#pragma once

#include "Connection.h"

#include <QString>

namespace kel::db {

// The one place where transactions are begun, committed and rolled back:
// code outside platform/db never writes BEGIN, COMMIT, ROLLBACK or
// SAVEPOINT itself, it uses the guard, the savepoint or the two calls below.

// Begins a transaction on a connection that is not inside one; throws
// DbError. For a transaction whose end is not one scope's (a window that
// keeps its connection's transaction open while the user edits).
void BeginTransaction(Connection& connection);
// Ends the connection's open transaction without keeping anything. Nothing
// happens when no transaction is open or the session is gone; an error of
// the rollback itself is logged, never thrown.
void RollbackQuietly(Connection& connection);

// A transaction held for the length of a scope: begun on construction
// (unless the connection is already inside one), committed only when
// commit() is called, rolled back when the scope ends without it, also
// when an exception leaves the scope. An error of the rollback itself is
// logged, never thrown: the error that ended the scope is the one to show.
class TransactionGuard {
public:
    // ReadOnly: the transaction the guard begins refuses every change
    // (SQLSTATE 25006); a transaction already open is joined as it is.
    enum class Mode { ReadWrite, ReadOnly };

    explicit TransactionGuard(Connection& connection, Mode mode = Mode::ReadWrite);
    ~TransactionGuard();

    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Commits; a failure throws DbError and leaves the transaction rolled
    // back by the server. Calling it twice is an error of the caller.
    void commit();
    // Rolls back now instead of at the end of the scope.
    void rollback();
    // Hands the open transaction over to a new owner (a document window
    // that goes on editing in it): neither committed nor rolled back here.
    void release() { m_active = false; }
    bool active() const { return m_active; }

private:
    Connection& m_connection;
    bool m_active = false;
};

// A savepoint on a transaction the caller owns, for a step that may fail
// without losing the rest of the caller's work: release() keeps the
// step's changes; a savepoint left without release() (an error, an
// exception) rolls back to where it was set and the caller's transaction
// stays usable. Savepoints nest; each gets a name of its own.
class Savepoint {
public:
    // Throws DbError when the connection is not inside a usable transaction.
    explicit Savepoint(Connection& connection);
    ~Savepoint();

    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    // Undoes the step's changes now; the savepoint is gone afterwards.
    void rollback();
    const QString& name() const { return m_name; }

private:
    Connection& m_connection;
    QString m_name;
    bool m_active = false;
};

// Runs step under a savepoint. True when it returned without a DbError;
// otherwise the step's changes are undone, the error is copied to *error
// (when given) and false is returned. Exceptions other than DbError pass
// through after the rollback.
template <class Step>
bool RunUnderSavepoint(Connection& connection, Step&& step, DbError* error = nullptr)
{
    Savepoint sp(connection);
    try {
        step();
    } catch (const DbError& e) {
        sp.rollback();
        if (error)
            *error = e;
        return false;
    }
    sp.release();
    return true;
}

} // namespace kel::db
