#pragma once

// The statements of the purchase correction window (KFZ): its window
// queries' texts and the look-ups beside them. Values are bound; nothing
// here shows a message (a failure throws kel::db::DbError).

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>

namespace kel::purchases {

// The header with the correction's displayed number, the corrected
// invoice's own number (NRORG_1) and the supplier's short name; :ID.
QString PurchaseCorrectionHeaderSql();
// The lines in line order with the goods' name (a text service's own
// text), symbol, unit, the rate before as text, the group and 'N' for
// goods with serial numbers; :KFZ_ID.
QString PurchaseCorrectionLinesSql();
// The rates valid at the correction's date plus those its lines use
// already; :DATA, :ALL, :RECORDID.
QString PurchaseCorrectionVatRatesSql();
// The return issues and receipts linked to the correction; :DOC_ID.
QString PurchaseCorrectionRelatedDocumentsSql();

// What of the goods may still go back to the supplier from the receipts of
// the invoice: each receipt line's quantity less the cost batches taken
// from it directly or through moves (the moves' own batches not counted),
// summed over every receipt of the invoice. FzId 0: over every receipt.
kel::Decimal ReturnableQuantity(kel::db::Connection& Connection, int GoodsId, int FzId);

// Return issues already linked to the correction.
int ReturnIssuesOfCorrection(kel::db::Connection& Connection, int KfzId);

} // namespace kel::purchases
