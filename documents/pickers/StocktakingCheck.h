#pragma once

// Whether a goods item may join a warehouse document of a date: a
// stocktaking of that warehouse dated later that already counts the item
// would no longer match the stock, so such a line is refused.

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>

namespace kel::pickers {

// True when no stocktaking of the warehouse dated after Date holds the
// goods item. Asked under a savepoint, so that a refusal of the server
// leaves the document's transaction usable; the refusal itself throws
// kel::db::DbError.
bool CheckCanAddTowar(int TowarId, int MagazynId, kel::db::Connection& Connection, const QDateTime& Date);

// True when no stocktaking of the warehouse dated after Date counts goods
// of the document: the lines of an issue for Kind 11, a receipt for 10, a
// move for 9 (one warehouse a call), a sales invoice for 3 (other kinds
// always pass). Asked as CheckCanAddTowar is.
bool CheckCanModifyDocDate(int Kind, int DocId, int MagazynId, kel::db::Connection& Connection,
                           const QDateTime& Date);

// The message shown when the check refuses the goods item named Name.
QString StocktakingRefusalText(const QString& Name);

} // namespace kel::pickers
