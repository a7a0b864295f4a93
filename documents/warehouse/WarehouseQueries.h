#pragma once

// The statements of the issue, receipt and move windows and of the base
// they share: the texts of their header and related-document queries and
// every look-up and write they run besides the logic of their lines. Each
// call runs on the window's connection and throws kel::db::DbError when the
// server refuses it. Values are bound; no name is put into a statement.

#include "platform/db/Connection.h"
#include "platform/db/IdNameList.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kel::warehouse {

// ---- the window queries (:ID the document)

// The WZ row with its number text, its value as issued and in the
// warehouse, whether goods came back, whether and to which invoice it was
// invoiced and whether its date falls in the current month.
QString IssueHeaderSql();
// The PZ row with its number text, its warehouse value and whether its
// date falls in the current month.
QString ReceiptHeaderSql();
// The MM row with its number text, its value with and without the duty
// and whether its date falls in the current month.
QString MoveHeaderSql();
// The documents related to a receipt (:DOC_ID) as the related-document
// buttons list them.
QString ReceiptRelatedDocumentsSql();

// ---- lists for the header combos and the grids' lookups

// VAT rates as "23%", by rate.
kel::db::IdNameList VatRateChoices(kel::db::Connection& Connection);
// Discounts, by rate.
kel::db::IdNameList DiscountChoices(kel::db::Connection& Connection);
// Kinds of issue, by name.
kel::db::IdNameList IssueKindChoices(kel::db::Connection& Connection);
// Currencies, by name.
kel::db::IdNameList CurrencyChoices(kel::db::Connection& Connection);

// ---- look-ups

// The server's local time, to the second.
QVariant ServerNow(kel::db::Connection& Connection);
// The id of this database session as the headers store it.
QVariant SessionId(kel::db::Connection& Connection);
// The number prefix of a document kind and subtype ("WZ " and the like).
QString DocumentNumberPrefix(kel::db::Connection& Connection, int Kind, int Subtype);
// The first cost row of a line of a document of kind Kind: the kind of the
// document the goods came from and its line (0 and 0 for none).
QPair<int, int> LineCostSource(kel::db::Connection& Connection, int Kind, int LineId);
// The name of a customer (empty when absent).
QString CustomerName(kel::db::Connection& Connection, int CustomerId);
// The transport remarks of a customer (null when unset or absent).
QVariant CustomerTransportNotes(kel::db::Connection& Connection, int CustomerId);
// Whether a customer is domestic (an unset flag counts as domestic; false
// when the customer is absent).
bool CustomerIsDomestic(kel::db::Connection& Connection, int CustomerId);
// The stock of goods in a warehouse (null when it has no stock row).
QVariant GoodsStockIn(kel::db::Connection& Connection, int WarehouseId, int GoodsId);
// The quantity of goods on a document's lines (null when none): LinesTable
// and DocumentField are the kind's own (WZ_X_TOWAR and X_WZ, ...), never
// outside text.
QVariant GoodsQuantityOnDocument(kel::db::Connection& Connection, const QString& LinesTable,
                                 const QString& DocumentField, int DocumentId, int GoodsId);
// The subtype of an issue (0 when absent).
int IssueSubtypeOf(kel::db::Connection& Connection, int IssueId);
// The first order the issue was made for (0 for none).
int IssueFirstOrder(kel::db::Connection& Connection, int IssueId);
// Whether a move has lines that send substitute goods.
bool MoveSendsSubstitutes(kel::db::Connection& Connection, int MoveId);

// ---- writes

// Marks an issue as no longer made by the program.
void ClearIssueAutoMark(kel::db::Connection& Connection, int IssueId);
// Deletes a line of an issue.
void DeleteIssueLine(kel::db::Connection& Connection, int LineId);
// Deletes a line of a receipt with the cost row a return line has.
void DeleteReceiptLine(kel::db::Connection& Connection, int LineId);
// Deletes a line of a move.
void DeleteMoveLine(kel::db::Connection& Connection, int LineId);

// ---- locks

// Locks at once the goods items Sql lists in its first column (bound with
// Params), through kel::stock::LockGoodsItems, before a save writes their
// cost rows by hand; false when it lists none (nothing is locked then).
bool LockListedGoods(kel::db::Connection& Connection, const QString& Sql, const QVariantList& Params);

} // namespace kel::warehouse
