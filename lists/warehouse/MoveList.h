#pragma once

// What the move and stocktaking lists do without widgets: their queries,
// the checks before a move or a stocktaking is deleted and the deletes.

#include <QString>

namespace kel::db {
class Connection;
}

// The move list's query. Parameters: :OD, :DO (half-open), :FILTER,
// :MAGAZYN_ID (0 all; a move is listed under its source and its target),
// :X_UZYTKOWNIK and :X_PRAWA (a move is listed only when the user may see
// both its warehouses). WARTOSC: the cost of the moved goods plus the
// move's customs duty.
QString MoveListSql();
// The statement of the move list's footer sums: the list's rows with their
// WARTOSC, the move values summed in one pass over the period's layers.
QString MoveListTotalsSql();

// The stocktaking list's query, with the same parameters (the warehouses
// the user may see, the stocktaking's own warehouse).
QString StocktakingListSql();

// "Czy chcesz usunąć dokument „%1”?" with the given name.
QString WarehouseDocumentDeleteQuestion(const QString& Name);

// Why the move may not be deleted ("" when it may): goods it brought into
// the target warehouse, on its own lines or as the substitutes of its
// receipt, went out again. Never refused while negative stock is allowed.
QString MoveDeleteRefusal(kel::db::Connection& Connection, int MmId, const QString& Number);
// Why the stocktaking may not be deleted: the surpluses it counted went
// out again.
QString StocktakingDeleteRefusal(kel::db::Connection& Connection, int IwId, const QString& Number);

// Delete on Tx, an open transaction: the document's row is locked, the
// refusal asked again under the lock (another workstation may have issued
// the goods since the list asked), then the document goes with what the
// database deletes with it (a move's lines and the issue and receipt of
// its substitutes, a stocktaking's lines). Throw KelException with the
// refusal, DbError on a failure.
void DeleteMove(kel::db::Connection& Tx, int MmId, const QString& Number);
void DeleteStocktaking(kel::db::Connection& Tx, int IwId, const QString& Number);
