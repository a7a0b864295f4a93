#pragma once

#include "Connection.h"

#include <QString>

#include <memory>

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

class Savepoint;

// A transaction held for the length of a scope. On a connection that is
// not inside one the guard begins it and owns it: commit() commits, a scope
// left without it (also by an exception) rolls back. On a connection whose
// transaction is already open the guard joins it under a savepoint of its
// own and never ends it: commit() keeps the scope's changes in the
// caller's transaction (which the caller commits or rolls back), a scope
// left without it undoes only them, and the caller's transaction stays
// usable. Only the owner ends the transaction; a window's transaction is
// handed over to a guard that ends it with TakeOver. An error of a
// rollback itself is logged, never thrown: the error that ended the scope
// is the one to show.
class TransactionGuard {
public:
    // ReadOnly: the scope changes nothing (SQLSTATE 25006 for a change), in
    // the transaction it begins and in a transaction it joins alike; the
    // caller's transaction is as it was once the scope ends.
    enum class Mode { ReadWrite, ReadOnly };
    // The guard becomes the owner of the transaction open on the connection
    // (one a window began with BeginTransaction, or a guard handed over with
    // release()), begun here when none is open: commit() commits it, the
    // scope's end without it rolls it back, a failed one included.
    struct TakeOver {};

    explicit TransactionGuard(Connection& connection, Mode mode = Mode::ReadWrite);
    TransactionGuard(Connection& connection, TakeOver);
    ~TransactionGuard();

    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Commits (joined: keeps the changes for the caller's commit). A
    // failure throws DbError; a transaction that had already failed is not
    // committed (SQLSTATE 25P02): the owner's is rolled back, a joined
    // scope's changes are undone and the caller's transaction stays
    // usable. Calling it twice is an error of the caller.
    void commit();
    // Rolls back now instead of at the end of the scope (joined: the
    // scope's changes only).
    void rollback();
    // The owner hands the open transaction over to a new owner (a document
    // window that goes on editing in it): neither committed nor rolled back
    // here. A joined guard keeps its changes in the caller's transaction,
    // as by commit().
    void release();
    bool active() const { return m_active; }
    // True when the guard began the transaction (or took it over) and ends it.
    bool owner() const { return !m_joined; }

private:
    Connection& m_connection;
    bool m_active = false;
    std::unique_ptr<Savepoint> m_joined;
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
