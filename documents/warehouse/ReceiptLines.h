#pragma once

// What the goods receipt window does to its lines and checks before a save,
// without a widget: the lines query, the limits of a typed quantity or
// price (a return may not take back more than its issue line still has to
// give), renumbering, the counts the save refuses on, the links of a return
// to its issue and to the issue's invoice. Every routine runs on the
// window's connection (the receipt's own transaction) and throws
// kel::db::DbError when the server refuses; the window runs each of them
// under a savepoint.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>

#include <optional>

namespace kel::warehouse {

// The subtypes of a goods receipt (PZ.TYP_PRZYJECIA).
enum TReceiptSubtype { rstPZ = 0, rstPW = 1, rstZZ = 2 };

// The printout kind of PrintPZ: the internal receipt has its own.
int ReceiptPrintKind(int Subtype);

// The lines of receipt :PZ_ID with goods, unit, value, currency, the serial
// mark and the group, ordered by LP.
QString ReceiptLinesSql();

// What a return line may still take back from the issue line it returns:
// that line's quantity less what other receipt lines already took back
// from it. Nothing when the receipt line returns no issue line.
struct TReturnableQuantity {
    int IssueLineId = 0;
    kel::Decimal Issued;
    kel::Decimal Returnable;
};
std::optional<TReturnableQuantity> ReturnableQuantity(kel::db::Connection& C, int ReceiptLineId);

// The refusal of a value typed into a line ("Dostępna ilość z dokumentu
// wydania: …", "Ilośc nie może być mniejsza od 0"), empty when it may be
// taken. Quantity is what the line would hold (the typed value when the
// quantity is typed, else the line's own; null counts as 0); Value is the
// typed quantity or price.
struct TReceiptValueInput {
    int Subtype = rstPZ;
    int LineId = 0;
    kel::Decimal Quantity;
    kel::Decimal Value;
};
QString ReceiptValueRefusal(kel::db::Connection& C, const TReceiptValueInput& In);

// The save's part of a receipt's return lines: each cost row follows its
// line's quantity, so that what was taken back from the issue line is what
// the line holds. The goods of the rows that change are locked first (all
// at once, kel::stock::LockGoodsItems), and what the issue lines still have
// to give is read again under the locks: a return line that takes back
// more than its issue line has left after the other returns (another
// workstation's committed meanwhile included) throws kel::KelException
// naming the goods and what is left. Nothing is written then.
void SyncReturnCostRows(kel::db::Connection& C, int PzId);

// LP := 1, 2, ... (POZYCJE_PZ).
void RenumberReceiptLines(kel::db::Connection& C, int PzId);
int ReceiptLineCount(kel::db::Connection& C, int PzId);
// Lines with a quantity of 0 or less.
int ReceiptLinesWithoutQuantity(kel::db::Connection& C, int PzId);
// Whether a serial number received with the line has left every warehouse.
bool ReceiptLineSerialsIssued(kel::db::Connection& C, int LineId);
// The goods' stock over all warehouses.
kel::Decimal GoodsTotalStock(kel::db::Connection& C, int GoodsId);

// A new receipt that takes back the goods of issue WzId is tied to it
// (ZZ_X_WZ) and, when it is a return (ZZ) and has no invoice yet, to the
// issue's invoice (PZ_X_FS); each link is written once.
void LinkReturnedIssue(kel::db::Connection& C, int PzId, int WzId, bool Return);

}  // namespace kel::warehouse
