#pragma once

// The statements of the sales, purchase and internal order lists and of
// the sales order picker, and the writes the lists make. Every value is
// bound; table names come only from the fixed shapes below.

#include "platform/db/Connection.h"
#include "platform/db/IdNameList.h"

#include <QString>
#include <QList>

namespace kel::orderlists {

// What the sales and the purchase order lists differ in.
struct TOrderListShape {
    QString Table;         // "ZMO" or "ZMW"
    int Kind = 0;          // 23 or 22
    QString LinesTable;    // "ZMO_X_POZYCJA" or "ZMW_X_POZYCJA"
    QString InvoiceTable;  // the invoices made from an order: "FS" or "FZ"
    QString InvoiceLines;  // their lines: "FS_X_POZYCJA" or "FZ_X_POZYCJA"
    QString CloseFunction; // "ZAMKNIJ_ZMO" or "ZAMKNIJ_ZMW"

    static TOrderListShape Sales();
    static TOrderListShape Purchase();
};

// ---- shared pieces of the list statements

// The condition on :FILTER of a document list: the document's number
// (Alias.NR) or its customer's short name, address or tax-number digits
// contain it, case aside; an empty filter takes every row.
QString DocumentFilterSql(const QString& Alias);
// The join giving PROFIL_SYMBOL: the latest profile link of the document
// (kind Kind, row Alias.ID).
QString ProfileSymbolJoin(int Kind, const QString& Alias);

// ---- the lists

// The orders of the shape dated within [:OD, :DO) with NUMER, the
// customer's names and NIP, STATUS, WALUTA, OS_NUMER and PROFIL_SYMBOL;
// a sales order also with ZMO_ZMO, the text naming the order it was
// merged into. Filter :FILTER (DocumentFilterSql), status :ZM_STATUS
// unless :ZM_STATUS_WSZYSTKIE, only the customers assigned to :USER_ID
// with :TYLKO_PRZYPISANI_KONTRAHENCI (every order when :USER_ID is 0).
// Newest year first, then by index.
QString OrderListSql(const TOrderListShape& Shape);
// The internal orders within [:OD, :DO) with B_BIEZACY_MIESIAC, NUMER, DZIEN
// (the date without its time), the customer's names, address, NIP and
// symbol and DOREALIZACJI; filter
// :FILTER; newest first.
QString InternalOrderListSql();
// The sales orders of the customer :X_FIRMA within [:OD, :DO) whose number
// contains :FILTER; newest year first, then by index.
QString SalesOrderPickerSql();

// ---- look-ups

// The order statuses (ZM_STATUS) in id order.
kel::db::IdNameList OrderStatuses(kel::db::Connection& C);
// Whether the documents made from an order (an invoice, a receipt) are
// offered for it: something of its goods is still not invoiced.
bool OrderLeftToInvoice(kel::db::Connection& C, const TOrderListShape& Shape, int OrderId);
// The numbers of the orders made from order OrderId of the other side
// (Table "ZMW" whose X_ZMO, or "ZMO" whose X_ZMW, is the order), joined by
// commas in the order they were made; empty when none.
QString OrdersMadeFromOrder(kel::db::Connection& C, const TOrderListShape& Shape, int OrderId);

// ---- writes

// The delete of one order of Table ("ZMO", "ZMW" or "ZO"; :ID): its lines
// go with it, documents made from it lose the link.
QString DeleteOrderSql(const QString& Table);

// The close of an order: its lines still waiting and not invoiced are
// cancelled, the order's status follows its lines.
void CloseOrder(kel::db::Connection& C, const TOrderListShape& Shape, int OrderId);

// The merge of sales orders into a new one, in the caller's transaction.
struct TOrderMerge {
    int Customers = 0;   // distinct customers of the orders (none counts as one)
    int Currencies = 0;  // distinct currencies (none counts as one)
};
TOrderMerge MergeCounts(kel::db::Connection& C, const QList<int>& Orders);
// Writes the new order of the common customer and currency with the
// lines of Orders grouped by goods, unit, VAT rate, price, discount and
// text (first line first); OnlyOpen: only lines still waiting or partly
// realised, each with what is not invoiced yet, and no group left with
// nothing. The merged orders point to the new one. Its id. Throws DbError.
int MergeSalesOrders(kel::db::Connection& C, const QList<int>& Orders, bool OnlyOpen, int UserId,
                     int CompanyPaymentForm, int CompanyAccount, bool CompanyGross);

} // namespace kel::orderlists
