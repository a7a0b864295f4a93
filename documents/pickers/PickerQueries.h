#pragma once

// The statements of the goods pickers: the sales and purchase pickers'
// lists and the look-ups they run besides them. Each call throws kel::db::DbError when the
// server refuses it; values are bound.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kel::pickers {

// The sales picker's list: one row per goods and warehouse holding it (the
// chosen warehouse only with :MAGAZYN, a row without warehouse for
// services and for goods held nowhere), with the customer's (:FIRMA)
// prices; a regular invoice (:B_FVAT, :FS) takes off what it reserves and
// has not issued yet from that warehouse. The goods text filter, :B_USLUGA,
// :GRUPA_ID, :POKAZUKRYTYCH and :ZEROWE choose the rows.
QString SalesPickerListSql();

// The active warehouses (id, name), by name.
QList<std::pair<int, QString>> ActiveWarehouses(kel::db::Connection& Connection);
// The kind of a goods item (0 goods, 2 a service...), none when absent.
std::optional<int> GoodsKind(kel::db::Connection& Connection, int GoodsId);
// Whether the customer is offered its last sale price.
bool CustomerWantsLastSalePrice(kel::db::Connection& Connection, int CustomerId);
// The server's local time.
QDateTime PickerServerNow(kel::db::Connection& Connection);
// The number of lines of a sales invoice, and of those of one goods item.
int InvoiceLineCount(kel::db::Connection& Connection, int InvoiceId);
int InvoiceGoodsLineCount(kel::db::Connection& Connection, int InvoiceId, int GoodsId);
// The customer's last net sale price of the goods after the discounts and
// its currency symbol.
std::optional<std::pair<kel::Decimal, QString>> CustomerLastSalePrice(kel::db::Connection& Connection, int CustomerId,
                                                                      int GoodsId);

// The purchase picker's list: the goods of one kind (:B_USLUGA, 0 goods,
// 2 services) with the stock over the chosen warehouse (:MAGAZYN, 0 all;
// null for services) and their customs rate (CLO_STAWKA). The goods text
// filter, :GRUPA_ID, :POKAZUKRYTYCH and :ZEROWE choose the rows; services
// are listed whatever the stock.
QString PurchasePickerListSql();

// Whether the supplier's new purchase lines start at its last price.
bool SupplierWantsLastPurchasePrice(kel::db::Connection& Connection, int SupplierId);
// The goods' stock over every warehouse.
kel::Decimal GoodsStockEverywhere(kel::db::Connection& Connection, int GoodsId);
// The number a new line of a sales (KFS) or purchase (KFZ) correction
// takes: one above the highest, 1 on an empty correction.
int NextSalesCorrectionLineNumber(kel::db::Connection& Connection, int KfsId);
int NextPurchaseCorrectionLineNumber(kel::db::Connection& Connection, int KfzId);
// The earlier net prices of the goods on the supplier's purchase
// invoices, newest first, with the invoice date.
QList<std::pair<QDateTime, kel::Decimal>> SupplierPurchasePrices(kel::db::Connection& Connection, int GoodsId,
                                                                 int SupplierId);

} // namespace kel::pickers
