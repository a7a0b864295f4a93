#pragma once

// What the goods issue window does to its lines and checks before a save,
// without a widget: the lines query, the quantity limits of a line, the
// carton count, renumbering, the printed texts of several lines, the
// carton rows of an export issue and the counts the save refuses on. Every
// routine runs on the window's connection (the issue's own transaction)
// and throws kel::db::DbError when the server refuses; the window runs
// each of them under a savepoint.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kel::warehouse {

// The refusal of a scanned code whose batch has too little left:
// "Dostępna ilość towaru na magazynie: %8.3f" with the batch's quantity.
QString AvailableStockText(const kel::Decimal& Available);

// The subtypes of a goods issue (WZ.TYP_WYDANIA).
enum TIssueSubtype { istWZ = 0, istWW = 1, istZEZ = 2, istWZW = 3, istWZD = 4, istWZE = 5 };

// The abbreviation of a subtype ("WZ", "WW", ...); empty for another value.
QString IssueSubtypeName(int Subtype);

// The printout kind of PrintWZ for a subtype (WZ and ZEZ print the goods
// list, WW the internal issue, WZW the priced issue, WZD the proof of
// delivery, WZE the packing list by carton); the transport document of an
// export issue is kind IssueTransportPrintKind.
int IssuePrintKind(int Subtype);
constexpr int IssueTransportPrintKind = 6;

// The lines of issue :WZ_ID with the goods, unit, VAT, discount, currency
// and carton values the grid shows, ordered by LP.
QString IssueLinesSql();

// The limits of one line's quantity.
struct TIssueQuantityInput {
    bool DeliveryChoice = false;  // MIRT.ZKART: the line draws from a chosen delivery
    bool NegativeStock = false;   // MIRT.B_BRAKIMAGAZYNOWE: stock may go below zero
    int ReturnPzId = 0;           // the receipt a return to the supplier gives back, 0 otherwise
    bool Inserting = false;       // the line is not stored yet
    int LineId = 0;
    int SourceKind = 0;           // KOSZT_TYPDOKUMENTU of the line
    int SourceLineId = 0;         // KOSZT_IDDOKUMENTU of the line
    int WarehouseId = 0;
    int GoodsId = 0;
    kel::Decimal Current;         // the quantity the line holds now
    kel::Decimal Value;           // the quantity typed
};

// The refusal of a new quantity ("Dostępna ilość z dokumentu źródłowego:
// …", "Dostępna ilość towaru na magazynie: …", "Ilośc nie może być
// mniejsza od 0"), empty when it may be taken. The batch limit applies to
// any quantity above zero, fractions included.
QString IssueQuantityRefusal(kel::db::Connection& C, const TIssueQuantityInput& In);

// Cartons for a quantity packed PerCarton to a carton: the quotient rounded
// up to a whole number; 0 without a positive PerCarton.
int IssueCartonCount(const kel::Decimal& Quantity, const kel::Decimal& PerCarton);

// The net weight of Quantity of the goods (its unit weight, 1 without one).
kel::Decimal IssueNetWeight(kel::db::Connection& C, int GoodsId, const kel::Decimal& Quantity);

// LP := 1, 2, ... in the order of the line ids.
void RenumberIssueLines(kel::db::Connection& C, int WzId);
// Whether a line of the issue holds goods kept with serial numbers.
bool IssueHasSerialGoods(kel::db::Connection& C, int WzId);
int IssueLineCount(kel::db::Connection& C, int WzId);
// Lines with a quantity of 0 or less.
int IssueLinesWithoutQuantity(kel::db::Connection& C, int WzId);
// Lines without a positive carton number.
int IssueLinesWithoutCarton(kel::db::Connection& C, int WzId);

// The printed name and symbol of several lines, in one statement.
void SetIssuePrintedTexts(kel::db::Connection& C, const QList<int>& LineIds, const QString& Text,
                          const QString& Symbol);

// Recreates (first time) or updates the carton rows of the issue from its
// lines' carton numbers; true when it did (some line has a number).
bool RefreshIssueCartons(kel::db::Connection& C, int WzId);

// The warehouses an issue may be made from: the active ones, the issue's
// own when it is not new; for a return to the supplier only those in which
// some goods of that receipt have a positive stock. (id, name) by name.
QList<QPair<int, QString>> IssueWarehouses(kel::db::Connection& C, bool NewDocument, int OwnWarehouseId,
                                           int ReturnPzId);

// The receipt whose goods an existing return to the supplier gives back.
int IssueReturnReceipt(kel::db::Connection& C, int WzId);
// Whether the issue belongs to a lease.
bool IssueIsLeaseLinked(kel::db::Connection& C, int WzId);
// The caption of the issue's internal order ("ZO 12/2017"), empty without one.
QString IssueInternalOrderCaption(kel::db::Connection& C, int WzId);

}  // namespace kel::warehouse
