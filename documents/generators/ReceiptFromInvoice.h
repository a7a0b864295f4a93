#pragma once

// The goods receipt (PZ, subtype 0) a purchase invoice makes for itself:
// created when the invoice is saved (or from the purchase invoice list),
// rewritten from the invoice's lines while none of its goods were issued,
// and its prices refreshed after the customs or the rate changed.
//
// A receipt line's unit price is the invoice line's net price after the
// discounts as the invoice itself takes them (1 - line discount - document
// discount, to 4 decimals), times the rate, rounded to 2 decimals, plus the
// line's customs share per unit (CLO_FZ_POZYCJA); the whole rounded to 2
// decimals. Service lines bring nothing into a warehouse and are left out.
//
// Everything runs on the caller's transaction connection (the invoice
// window's) and never commits, under a savepoint of its own. The Write
// routines, which the invoice's save calls inside its transaction, show
// nothing and throw the failure (kel::db::DbError, or
// kel::generators::ERefused with its text); CreatePZFromFZ and
// UpdateReceiptFromInvoice show it once and answer that nothing was made.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>

class QWidget;

// The new receipt's id; -1 when the invoice does not exist (nothing
// written). Numbered in the receipt series of the year of the invoice's
// date, under its numbering lock; dated and supplied as the invoice; in
// WarehouseId, CurrencyId at Rate; made by the logged-in user; B_AUTO.
int WritePZFromFZ(int FzId, kel::db::Connection& Connection, int WarehouseId, int CurrencyId,
                  const kel::Decimal& Rate);
// The same, showing a failure once: 0 then, nothing written.
int CreatePZFromFZ(int FzId, kel::db::Connection& Connection, int WarehouseId, int CurrencyId,
                   const kel::Decimal& Rate, QWidget* Owner = nullptr);

// Whether the lines of an invoice's receipt can be rewritten from the
// invoice, read without writing anything.
struct TReceiptRewrite {
    // The receipts linked to the invoice, the first of them and the first
    // one the program made (0: none).
    int Linked = 0;
    int AnyReceiptId = 0;
    int ReceiptId = 0;
    // Why the receipt is left as it is (empty: it can be rewritten). With
    // OpenReceipt the receipt AnyReceiptId is shown to the user to change
    // by hand.
    QString Refusal;
    bool OpenReceipt = false;
};
TReceiptRewrite CheckReceiptRewrite(int FzId, kel::db::Connection& Connection);

// Rewrites the receipt ReceiptId (the invoice's own, CheckReceiptRewrite)
// from the invoice's lines: the invoice's rate and currency; a line of the
// receipt that serves an invoice line is updated in place (its id, and what
// hangs on it, stays), a missing one is added, one whose invoice line is
// gone is deleted; the lines are numbered in the invoice's order. Refused
// (ERefused, ReceiptSerialNumbersText, nothing changed) when a line with
// serial numbers would change its goods, quantity or unit or go.
void WriteReceiptFromInvoice(int FzId, kel::db::Connection& Connection, int ReceiptId);
// The whole rewrite for a window: the refusals of CheckReceiptRewrite in an
// information box (a receipt made or changed by hand opens in its window),
// the warehouse right to modify the receipt, then the writes; a failure is
// shown once. True when the receipt was rewritten.
bool UpdateReceiptFromInvoice(QWidget* Owner, int FzId, kel::db::Connection& Connection);

// When the customs, a customs rate, the discount, the currency or the
// rate changed (CustomsChanged) and exactly one receipt is linked: that
// receipt takes the invoice's rate and currency, and each of its lines the
// customs, invoice price and unit price of its invoice line. Quantities and
// the set of lines stay. The receipt's id, or 0 when nothing was to do.
// Throws as WriteReceiptFromInvoice.
int UpdateLinkedReceiptPrices(int FzId, kel::db::Connection& Connection, bool CustomsChanged);

// The refusal texts of a rewrite.
QString ReceiptSerialNumbersText(const QString& ReceiptNumber);
QString SeveralReceiptsText();
QString HandMadeReceiptText();
