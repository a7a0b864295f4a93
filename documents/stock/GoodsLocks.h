#pragma once

// The goods-item locks of a save that writes cost rows (KOSZT), stock rows
// or layers by hand instead of leaving them to the database's own
// recomputation.
//
// Every save takes its locks in one order: numbering scopes and the
// document's own rows first, then goods items in ascending item ID, then
// within an item its stock rows. PRZELICZ_TOWAR_BUFOR takes the item locks
// right before COMMIT for what the save touched; code that writes an item's
// rows earlier must hold that item's lock before its first write, and must
// take all the items it will write in one call, so that two workstations
// writing the same goods in another line order wait for each other instead
// of deadlocking.

#include "platform/db/Connection.h"

#include <QList>

namespace kel::stock {

// Takes the transaction's advisory locks of the goods items, in ascending item
// ID whatever the caller's order (duplicates and ids <= 0 are ignored). Held
// until the transaction ends. Throws kel::db::DbError, also when the wait
// runs past the session's lock timeout.
void LockGoodsItems(kel::db::Connection& Connection, QList<int> GoodsIds);

} // namespace kel::stock
