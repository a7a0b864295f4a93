#pragma once

// The statements of the purchase invoice window: the texts of its window
// queries and every look-up and write it runs besides them. Each call runs
// on the window's connection (inside its transaction) and throws
// kel::db::DbError when the server refuses it. Values are always bound.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/IdNameList.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace kel::purchases {

// ---- the window queries (:ID / :FZ_ID / :RECORDID the invoice)

// The FZ row with its number text ("FZ " and NR), the gross value in the
// invoice's currency and whether its date falls in the current month.
QString PurchaseInvoiceHeaderSql();
// The invoice's lines by LP with the goods' name (a text service's own
// text), symbols, unit, the document discount, the net price after it, the
// goods group and whether the goods carry serial numbers ('N' or '-').
QString PurchaseInvoiceLinesSql();
// The VAT rates valid on :DATA (:ALL for every rate) and always those the
// invoice's lines use, highest first.
QString PurchaseInvoiceVatRatesSql();
// The packaging received with the invoice, by packaging name.
QString PurchaseInvoicePackagingSql();
// The receipts made of the invoice, as the related-document buttons list
// them (:DOC_ID).
QString PurchaseInvoiceRelatedDocumentsSql();

// ---- look-ups

// Whether a saved invoice has a goods receipt made of it.
bool PurchaseInvoiceHasReceipt(kel::db::Connection& C, int InvoiceId);
// The supplier's usual name (its full name when it has none).
QString SupplierName(kel::db::Connection& C, int SupplierId);
// The stock of the goods in every warehouse (0 without any).
kel::Decimal GoodsStockEverywhere(kel::db::Connection& C, int GoodsId);
// A currency's name (the text the bank's table and the customs library
// know it by); empty for the home currency.
QString CurrencyName(kel::db::Connection& C, int CurrencyId);

// ---- writes

// Numbers the invoice's lines 1, 2, ... by LP, then ID (POZYCJE_FZ).
void RenumberPurchaseLines(kel::db::Connection& C, int InvoiceId);
// Deletes the invoice's lines of Ids (lines of another invoice are left).
// The number of lines deleted.
int DeletePurchaseLines(kel::db::Connection& C, int InvoiceId, const QVector<int>& Ids);
// The group update: a net price above 0 and a VAT id other than 0 go to
// each line of Ids; nothing for 0 and 0.
void UpdatePurchaseLinePrices(kel::db::Connection& C, int InvoiceId, const QVector<int>& Ids,
                              const kel::Decimal& NetPrice, int VatId);
// Lines without a customs rate take their goods' rate; the number of lines
// that got one.
int FillMissingCustomsRates(kel::db::Connection& C, int InvoiceId);

// ---- serial numbers

// The receipt lines made of one invoice line: their count, and for exactly
// one, that line and its receipt.
struct TReceiptLineOfInvoiceLine {
    int Count = 0;
    int ReceiptLineId = 0;
    int ReceiptId = 0;
};
TReceiptLineOfInvoiceLine ReceiptLineOfInvoiceLine(kel::db::Connection& C, int InvoiceId, int LineId);

}  // namespace kel::purchases
