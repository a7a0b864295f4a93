#pragma once

// The stock of every visible goods item in every warehouse the user may
// see, one column per warehouse, in a work table of the connection's open
// transaction. The table is temporary and dropped at the end of that
// transaction, so another workstation building its own at the same time
// neither waits for it nor sees it. Its warehouse columns are named by the
// warehouse id (W_<id>); the warehouse names are captions only, so names
// such as "id", names with quotation marks and two warehouses of one name
// all get a column of their own.

#include "platform/db/Connection.h"

#include <QString>
#include <QVector>

struct TStockColumn {
    QString Field;    // column of the work table
    QString Caption;  // what the grid shows above it
};

namespace kel::goodslist {

inline const QString StockTable = QStringLiteral("TEMP_STANY_MAGAZYNOWE");

// The warehouses of GET_MAGAZYN(User, 410) by name (then id), read on Main.
struct TStockWarehouse {
    int Id = 0;
    QString Name;
};
QVector<TStockWarehouse> StockWarehouses(kel::db::Connection& Main, int User);

// The columns of the work table in order: "ID" ("id"), "TOWAR" ("Towar"),
// "SYMBOL" ("Symbol"), then one per warehouse.
QVector<TStockColumn> StockColumns(const QVector<TStockWarehouse>& Warehouses);

// Creates and fills the work table on Tx, which must be inside a
// transaction: every goods item that is neither a service nor hidden, with
// its quantity per warehouse (0 where it has no stock row). Throws DbError;
// the table is created and filled in one step under a savepoint, so a
// failure leaves Tx's transaction usable and no table behind.
void BuildStockTable(kel::db::Connection& Tx, const QVector<TStockWarehouse>& Warehouses);

// The rows of the work table in goods group Group (0: every item), by
// goods name, then symbol.
QString StockRowsSql();

} // namespace kel::goodslist
