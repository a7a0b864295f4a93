#pragma once

#include "platform/db/Connection.h"

class QObject;

// The transaction pattern: a private connection cloned from the main one,
// with auto-commit off, used for every change that spans several
// statements and ended by CommitTransaction or RollbackTransaction.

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
