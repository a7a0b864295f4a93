#pragma once

// The advance invoice made from received payments that still wait to be
// assigned (cash receipts KP and bank receipts BP on the receivables list):
// the checks of the chosen rows and the invoice header. The header is the
// whole of what is written: the invoice window numbers and saves it, and
// the payments themselves are not settled here. Nothing here shows a
// window.

#include "platform/base/Decimal.h"

#include <QVector>

namespace kel::db {
class Connection;
}

namespace kel::openitems {

// A chosen row of the list.
struct TAdvancePayment {
    int Kind = 0;      // the item's document kind
    int Customer = 0;
    Decimal Amount;    // as the list shows it (a payment negated)
    int Currency = 0;  // 0 or -1: the home currency
};

// What the chosen rows give the invoice.
struct TAdvanceInvoice {
    int Customer = 0;
    Decimal Amount;     // the sum of the payments
    int Currency = -1;  // -1: the home currency
};

// The rows in the order chosen. A refusal (kel::KelException) with the
// user's message when a row is no KP or BP, when the customers or the
// currencies of the rows differ, or when the sum is not above zero.
TAdvanceInvoice CheckAdvancePayments(const QVector<TAdvancePayment>& Rows);

// Writes the header of the advance invoice on Tx, dated by the server's
// clock, unnumbered ("- Nowy dokument"), with the company's bank account,
// the current user and, for the home currency, the company's currency.
// Its id.
int InsertAdvanceInvoice(db::Connection& Tx, const TAdvanceInvoice& Invoice);

} // namespace kel::openitems
