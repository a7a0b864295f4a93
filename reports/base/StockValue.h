#pragma once

// The purchase-cost value of stocks, computed for a whole set of goods
// items, warehouses and bounds in one statement, as KEL_KOSZT_ZAKUPU gives
// it for one goods item in one warehouse: the newest price sources still
// holding goods before the bound (receipt lines, surplus lines of
// stock-takings and the layers that moves brought in, less what issues drew
// from them before it), taken newest first until they cover the stock, the
// oldest of them only in part; a stock beyond every source is valued at the
// newest price. A stock not above zero, or without any source, is worth 0.
//
// The statement that uses it defines first a CTE named N of the stocks to
// value, with the columns X_TOWAR, X_MAGAZYN, STRONA (any integer the
// caller needs to tell several bounds apart), STAN (the quantity) and
// GRANICA (the bound, exclusive: what stood before it counts). The fragment
// is the CTEs that follow it, without a comma before or after:
//
//     WITH N AS (...), <StockPurchaseValueCtes()>, S AS (... V ...) SELECT ...
//
// Its last CTE is V: X_TOWAR, X_MAGAZYN, STRONA, WARTOSC (rounded to three
// places), one row per stock of N that has a value. Z, R and W are its
// working sets, with G and C; the caller uses none of these names for its
// own CTEs.

#include <QString>

QString StockPurchaseValueCtes();

// The source a cost layer (KOSZT row, alias Alias) first came on: ZTYP, the
// kind of that line (10 receipt, 14 stock-taking; 0 none), and ZID, its
// id. A layer brought by a move is followed back through the moves to the
// line it first came in on.
QString CostLayerSourceColumns(const QString& Alias);
