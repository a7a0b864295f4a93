#pragma once

// The open items a group settlement window offers for one customer: the
// items of its main side as stored, those of the other side negated, due
// date descending.

#include "documents/settlements/SettlementModel.h"
#include "platform/db/Connection.h"

// The items of the customer that can be settled now: open (above 0 after
// rounding), not waiting to be settled with an existing document unless
// already partly settled, and, for the counter items of payment documents,
// only those of documents open for settlement. Throws DbError.
QList<TSettlementRow> LoadSettlementRows(kel::db::Connection& Connection, TSettlementSide Side, int CustomerId);

// The customer's usual name (empty when there is none).
QString SettlementCustomerName(kel::db::Connection& Connection, int CustomerId);
