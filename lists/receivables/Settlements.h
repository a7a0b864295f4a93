#pragma once

// What the settlement lists show: each settlement of a receivable (or of a
// payable) made in a period, or each settled item with the sum settled in
// the period, with the lateness of every payment; and the customer test of
// the summary's printout. Nothing here shows a window.

#include "lists/receivables/OpenItems.h"

#include <QList>
#include <QString>

namespace kel::db {
class Connection;
}

namespace kel::settlements {

using kel::openitems::TSide;

// One row per settlement of an item of the side (not of the cash and bank
// counter items), parameters :OD, :DO (half-open), :FILTER, :WSZYSTKIE
// (false: only late payments), :FIRMAID (0: every customer), :GRUPA_ID,
// :TYLKO_PRZYPISANI_KONTRAHENCI and :USER_ID. Newest operation first.
QString DetailSql(TSide Side);
// One row per item with a settlement in the period and the sum of them;
// without :WSZYSTKIE only items not settled whole in the period and past
// their due date. By customer, year and document.
QString SummarySql(TSide Side);

// The field of the row's item id in the detailed view ("x_naleznosc" /
// "x_zobowiazanie"); the summary's full-amount field is the open-items
// list's (kel::openitems::FullAmountField).
QString ItemField(TSide Side);
// Record kind of the item's attachments.
int AttachmentRecord(TSide Side);

// How many customers the items have (an item without one counts as
// customer 0).
int CustomerCount(db::Connection& Connection, TSide Side, const QList<int>& ItemIds);

} // namespace kel::settlements
