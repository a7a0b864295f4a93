#pragma once

// The statements of the customer and goods history views and what they
// do without a window: the reliability summary, the card ticks, the
// demand cells. Periods are half-open (:OD inclusive, :DO the first moment
// after the period); every value is a bound parameter.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QString>

#include <array>
#include <optional>

namespace kel::histories {

// A write of a view: on the customer card's transaction under a savepoint,
// so a refused one undoes only itself and the card can still be saved;
// elsewhere as it comes. Throws DbError.
template <class Step>
void AsOneStep(db::Connection& Connection, Step&& step)
{
    if (Connection.inTransaction()) {
        db::Savepoint sp(Connection);
        step();
        sp.release();
    } else {
        step();
    }
}

// ---- a customer's open items

enum class TOpenItemsSide { Receivables, Payables };

// One row per open item of :FIRMA_ID on the side's own table, united with
// the other table's items that stand on this side, those negated. Field
// KWOTA is the open amount, SPOZNIENIE the days past due as the server's
// TO_CHAR '999999' gives them followed by " dni" (empty before the due
// date), DNI_SPOZNIENIA the days as a number.
QString OpenItemsSql(TOpenItemsSide Side);

// ---- a customer's documents

// The lines of the customer's sales invoices in the period (an invoice
// without lines gives one row without goods).
QString CustomerSalesSql();
// The customer's purchase invoices in the period that have lines, with
// their values computed line by line.
QString CustomerPurchasesSql();
// Every sales invoice of the customer with the value it asks for.
QString ReliabilitySql();

// The payment reliability of a customer: the counts of its receivables
// (index 0 all, 1 open, 2 open and past due, 3 ever late: settled after
// the due date, or unsettled and past due).
using TReliability = std::array<int, 4>;
TReliability ReadReliability(db::Connection& Connection, int CustomerId);

// ---- a customer's demand and card

QString DemandSql();
// A quantity or a number of days typed into a demand row; nothing for text
// that is not one (a negative number included).
std::optional<Decimal> ParseDemandQuantity(const QString& Text);
std::optional<int> ParseDemandDays(const QString& Text);

// Every card element with PR, whether the customer has it; only those it
// has while :CLEAR is true.
QString CardSql();
// Gives the customer the element, or takes it away when it has it.
// Throws DbError.
void ToggleCardElement(db::Connection& Connection, int CustomerId, int ElementId);
// The list of card elements, with :FILTER a part of the name.
QString CardElementsSql();

// ---- a goods item's documents

// Lines of sales invoices of :TOWAR_ID sold in the period.
QString GoodsSalesSql();
// Lines of purchase invoices of :TOWAR_ID dated in the period.
QString GoodsPurchasesSql();
// The stock movement of :TOWAR_ID in the period, in warehouse :MAGAZYN_ID
// (0 every warehouse :X_UZYTKOWNIK may see for right 410; others are never
// listed), moves between warehouses only when :MM, with the
// running totals from the warehouse start date on: NARAST over the
// warehouses shown, NARASTMAGAZYN within the row's own warehouse.
QString StockMovementSql();

// The print title of the stock view.
QString StockMovementPrintTitle(const QString& GoodsDescription, const QString& PeriodText,
                                const QString& WarehouseName, bool WithMoves);

} // namespace kel::histories
