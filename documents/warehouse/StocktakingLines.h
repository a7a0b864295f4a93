#pragma once

// The logic of a stocktaking that needs no widget: the header and lines
// queries, the lines renumbered, the later-stocktaking check, the serial
// numbers a save checks and releases, the full generation from the
// warehouse's goods, the recalculation of the stock before the
// stocktaking, a count read from the data collector, and the delivery
// batches of decreases chosen by hand. Everything runs on the caller's
// connection (the stocktaking window's transaction, so its unsaved lines
// count) and throws kel::db::DbError (a refusal under the save's locks
// kel::KelException). The warehouse stock itself follows the lines through
// their triggers and the stock buffer at commit; nothing here writes
// TOWAR_X_MAGAZYN.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace kel::warehouse {

// The header of :ID with NUMER, B_BIEZACY_MIESIAC and WARTOSC_MAGAZYNOWA,
// the stocktaking's value (WARTOSC_IW: a decrease at the cost of its
// batches, an increase at its net price).
QString StocktakingHeaderSql();
// The lines of :IW_ID in LP order with the goods' names, the values before
// and after, the value of the change as the stocktaking's value counts it
// (WARTOSC_IW_X_TOWAR), NUMERY ("N" for serial-numbered goods, else
// "-"), NUMEROW_SER (the line's serial numbers in the warehouse :MAGAZYN_ID;
// the counted stock for goods without serial numbers) and POPRAWNIE.
QString StocktakingLinesSql();

// LP 1, 2, ... (POZYCJE_IW); the number of lines.
int RenumberStocktakingLines(kel::db::Connection& Connection, int IwId);

// The serial numbers recorded for a line that stand in the warehouse.
int StocktakingSerialCount(kel::db::Connection& Connection, int GoodsId, int WarehouseId, int LineId);

// Lines of later stocktakings of the same warehouse holding goods of this one.
int LaterStocktakingLines(kel::db::Connection& Connection, int IwId);
QString LaterStocktakingText();

// Lines whose serial numbers do not match the counted stock.
int MismatchedSerialLines(kel::db::Connection& Connection, int IwId);
QString MismatchedSerialsText();

// Surplus pieces of the lines (state 14) become ordinary pieces; the count.
int ReleaseStocktakingSerials(kel::db::Connection& Connection, int IwId);

// Deletes line LineId of the stocktaking, or every line when LineId is 0,
// with what the lines did to serial pieces: surplus pieces not released
// yet are deleted, pieces a decrease took out of the warehouse (and nothing
// moved since) come back, and the lines' serial records go. The number of
// lines deleted.
int DeleteStocktakingLines(kel::db::Connection& Connection, int IwId, int LineId);

// Every line and its serial records replaced by one line per goods item
// that ever came into the warehouse (not a service, not hidden), in group,
// name and symbol order numbered from 1, STAN from KEL_STAN_TOWARU_PRZED at
// the stocktaking's date, STANPO that stock (FillCounted) or 0, and the
// serial numbers now in the warehouse recorded on their lines. The number
// of lines.
int GenerateFullStocktaking(kel::db::Connection& Connection, int IwId, bool FillCounted);

// Brings the lines up to stock entered later with an earlier date: STAN
// from KEL_STAN_TOWARU_PRZED (as the generation and the picker take it),
// ILOSC = STANPO - STAN, CENANETTO the net price of the latest receipt
// before the date. Progress gets 0, 25, 50 and 75 before each step.
void RecalculateStocktaking(kel::db::Connection& Connection, int IwId, const std::function<void(int)>& Progress = {});

// The line of the stocktaking whose goods carry the barcode Code, when
// exactly one does (nothing for an unknown code, or one two goods share):
// its goods and the stock before the stocktaking.
struct TCollectedLine {
    int LineId = 0;
    int GoodsId = 0;
    QString Goods;
    kel::Decimal Stock;
};
std::optional<TCollectedLine> CollectedCountLine(kel::db::Connection& Connection, int IwId, const QString& Code);

// The delivery batch a line draws a decrease on, with batches chosen by
// hand (ZKART): the batch's kind and line (kind 0 and line 0 for stock no
// delivery covers), its purchase price and the quantity it held when it
// was chosen (ILOSC_DOSTAWY).
struct TStocktakingLot {
    int SourceKind = 0;
    int SourceLineId = 0;
    kel::Decimal Price;
    kel::Decimal Quantity;
};

// The batch chosen for a line: the one it keeps (KOSZT_TYPDOKUMENTU,
// KOSZT_IDDOKUMENTU), else that of its batch row; nothing when neither.
std::optional<TStocktakingLot> StocktakingLineLot(kel::db::Connection& Connection, int LineId);

// A count of a line: STANPO = Counted and the difference with it, and the
// batch Lot when one was chosen for it now.
void SetStocktakingCount(kel::db::Connection& Connection, int LineId, const kel::Decimal& Counted,
                         const std::optional<TStocktakingLot>& Lot);

// The lines that decrease the stock, with their batch (nothing when none
// was chosen yet), in LP order.
struct TStocktakingDecrease {
    int LineId = 0;
    int GoodsId = 0;
    QString Goods;
    kel::Decimal Stock;
    kel::Decimal Counted;
    std::optional<TStocktakingLot> Lot;
};
QList<TStocktakingDecrease> StocktakingDecreases(kel::db::Connection& Connection, int IwId);

// Keeps each Lot as the batch chosen for its line (one statement).
void KeepStocktakingLots(kel::db::Connection& Connection, const QList<QPair<int, TStocktakingLot>>& Lots);

// The save's part of a stocktaking with batches chosen by hand (ZKART):
// every line's batch row as its difference now stands, one row of the
// decrease drawn on its chosen batch, none for a line that does not
// decrease. The goods of the lines are locked first, all at once
// (kel::stock::LockGoodsItems), and what each chosen batch still holds is
// read again under the locks, so that two workstations never draw the
// same delivery twice: a decrease without a chosen batch, or larger than
// what its batch has left (another document's draws committed meanwhile
// included), throws kel::KelException naming the goods. Set-based: a few
// statements whatever the number of lines. In FIFO mode the database
// allocates; this is not called.
void WriteStocktakingLots(kel::db::Connection& Connection, int IwId);

// IW.WARTOSC as the lines and the batches they drew on stand now
// (WARTOSC_IW; the line triggers keep it only as the lines change).
void StoreStocktakingValue(kel::db::Connection& Connection, int IwId);

// "Możliwa ilość do zmniejszenia z wybranej dostawy to …": the refusal of
// a decrease larger than its batch holds, with the batch's quantity.
QString StocktakingLotLimitText(const kel::Decimal& LotQuantity);

}  // namespace kel::warehouse
