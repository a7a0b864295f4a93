#pragma once

// The logic of a stocktaking that needs no widget: the header and lines
// queries, the lines renumbered, the later-stocktaking check, the serial
// numbers a save checks and releases, the full generation from the
// warehouse's goods, the recalculation of the stock before the
// stocktaking, and a count read from the data collector. Everything runs on
// the caller's connection (the stocktaking window's transaction, so its
// unsaved lines count) and throws kel::db::DbError. The warehouse stock
// itself follows the lines through their triggers and the stock buffer at
// commit; nothing here writes TOWAR_X_MAGAZYN.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>

#include <functional>

namespace kel::warehouse {

// The header of :ID with NUMER and B_BIEZACY_MIESIAC.
QString StocktakingHeaderSql();
// The lines of :IW_ID in LP order with the goods' names, the values before,
// after and of the change, NUMERY ("N" for serial-numbered goods, else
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

// A collector's count for Code: the one line of the stocktaking whose goods
// carry the barcode gets STANPO = Quantity and its difference with it. A
// code that no line or more than one line matches changes nothing. True
// when a line was changed.
bool ApplyCollectedCount(kel::db::Connection& Connection, int IwId, const QString& Code, const kel::Decimal& Quantity);

// With batches chosen by hand (ZKART) the cost row of a line whose
// difference changed in the grid follows it: its quantity and cost for a
// decrease, gone otherwise. Nothing in FIFO mode, where the database
// allocates.
void FollowChosenStocktakingLot(kel::db::Connection& Connection, bool DeliveryChoice, int LineId);

}  // namespace kel::warehouse
