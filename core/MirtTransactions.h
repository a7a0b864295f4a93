#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;

// The windows' face of the one transaction API (platform/db/Transaction.h:
// TransactionGuard, Savepoint, RunUnderSavepoint, BeginTransaction,
// RollbackQuietly): a private connection cloned from the main one, with
// auto-commit off, used for every change that spans several statements
// and ended by CommitTransaction or RollbackTransaction. These calls add
// only what a window needs besides: the workstation's lock limit, the
// stock settlement before the commit, and one error shown for a failure.
// Logic that runs inside a transaction uses the platform calls and throws.

// A new connected connection owned by owner (the caller may free it
// earlier); with startTx the transaction is started at once. A failure to
// connect or to start the transaction throws kel::db::DbError (nothing is
// left open then).
kel::db::Connection* OpenTransactionConnection(QObject* owner, bool startTx);
bool StartTransaction(kel::db::Connection& connection);
// How long a statement of a transaction connection waits for a row lock
// before it fails with the lock message (milliseconds; workstation setting
// TransactionLockTimeoutMs, 5 s by default; 0 waits without limit). The
// stock settlement of CommitTransaction always waits.
int TransactionLockTimeoutMs();
// Settles the goods stock buffer, then commits. False, with everything
// rolled back, when a statement of the transaction failed earlier or the
// recalculation fails: a failed transaction is never reported as stored.
bool CommitTransaction(kel::db::Connection& connection);
// The same for a transaction that never touches stock: no recalculation.
bool CommitTransactionWithoutStock(kel::db::Connection& connection);
bool RollbackTransaction(kel::db::Connection& connection);
bool RecalcGoodsBuffer(kel::db::Connection& connection);
// False once a statement of the open transaction has failed: nothing more
// can be done in it but a rollback.
bool IsTransactionUsable(const kel::db::Connection& connection);
// Runs a look-up (or a small write) on a connection whatever its state:
// inside an open transaction under a savepoint of its own, so that a
// failure undoes only this step and the transaction stays usable; on a
// connection without a transaction as it is. True when it went through;
// otherwise the error is copied to *error (a transaction that has already
// failed is such an error too). Exceptions other than DbError pass.
bool RunKeepingTransaction(kel::db::Connection& connection, const std::function<void()>& step,
                           kel::db::DbError* error = nullptr);

// Runs Step on a new transaction connection and tells the user of a
// failure once: the connection that could not be opened, a refusal
// (kel::KelException) with its text (none for an empty one), a wait for a
// row lock that ran out (SQLSTATE 55P03) with LockMessage as information
// when one is given, any other database error with its own text. Step
// answers true when its work is done: Keep, when given, then takes the
// connection over (a document window that goes on editing in it).
// Otherwise, and after any failure, whatever Step left open is rolled back
// and the connection freed. True when Step answered true.
bool RunOnNewTransaction(QWidget* Owner, const std::function<bool(kel::db::Connection&)>& Step,
                         const std::function<void(kel::db::Connection*)>& Keep = {},
                         const QString& LockMessage = {});
