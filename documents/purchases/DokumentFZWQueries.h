#pragma once

// The statements of the internal VAT invoice window (FZW): the purchase
// invoice it restates, its header and line queries, the lines made by
// grouping the invoice's lines, the summary of a new one and the check
// that an invoice keeps one internal invoice. Each runs on the window's
// connection (inside its transaction) and throws kel::db::DbError; values
// are bound.

#include "documents/purchases/DokumentFZWModel.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>

namespace kel::purchases {

// The purchase invoice an internal invoice is made from.
struct TFZWSourceInvoice {
    bool Found = false;
    QDateTime Date;        // FZ.DATA
    int CurrencyId = 0;    // FZ.X_WALUTA
    Decimal Rate;          // FZ.KURSWALUTY
    QString Number;        // "FZ " and its number
    QString SupplierName;  // the supplier's usual name
    int SupplierId = 0;
};
TFZWSourceInvoice ReadFZWSourceInvoice(db::Connection& Connection, int InvoiceId);

// The header query (parameter :ID): the FZW row, the shown number NUMER and
// whether it is dated in the current month.
QString FZWHeaderSql();
// The lines of an internal invoice (parameter :ID), in the order made.
QString FZWLinesSql();

// The lines of a new internal invoice from its purchase invoice's lines,
// grouped by goods group, unit, net price and rate (one set-based insert);
// a goods item in no group makes a line without a group name, one in two
// groups counts in both. The number of lines made.
int InsertFZWGroupedLines(db::Connection& Connection, int InternalInvoiceId);

// The totals of a new internal invoice over its purchase invoice's lines:
// without and with the discount, the VAT taken from the rounded sum of the
// invoice-currency values at the rate, not from the lines' VAT. Not present
// when the invoice has no lines.
TFZWSummary ReadFZWSummary(db::Connection& Connection, int InternalInvoiceId);

// The rate of a VAT row in percent (0 for none).
Decimal FZWVatRate(db::Connection& Connection, int VatId);
// The currency's name, empty for none.
QString FZWCurrencyName(db::Connection& Connection, int CurrencyId);

// Another internal invoice of the same purchase invoice than this one
// (committed by another workstation); 0 when none.
int OtherFZWOfInvoice(db::Connection& Connection, int InvoiceId, int InternalInvoiceId);

} // namespace kel::purchases
