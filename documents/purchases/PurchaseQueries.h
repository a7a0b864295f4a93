#pragma once

// The statements of the purchase invoice window's header actions: its
// payables, the internal VAT invoice made from it, the packaging received
// with it and its number. Each runs on the connection it is given (the
// window's transaction, unless said otherwise) and throws kel::db::DbError.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

namespace kel::db {
class Query;
}

namespace kel::purchases {

// The payables (ZOBOWIAZANIE of kind 4) of the invoice, oldest first.
QList<int> InvoicePayables(db::Connection& Connection, int InvoiceId);

// The internal VAT invoice (FZW) made from the invoice; 0 when there is none.
int InternalInvoiceOf(db::Connection& Connection, int InvoiceId);

// Deletes the internal VAT invoice with its lines (FZW_X_POZYCJA names its
// header by X_FZW only, no reference cascades). The header goes first, so
// that two workstations deleting it wait on its row and the second finds
// nothing. False when the header was already gone. For a transaction of
// its own.
bool DeleteInternalInvoice(db::Connection& Connection, int InternalInvoiceId);

// The packaging of the invoice: the rows of DOKUMENT_X_OPAKOWANIE with the
// packaging's name as OPAKOWANIE, by name; parameter X_FZ.
QString InvoicePackagingSql();
// One row of each chosen packaging kind (one piece, no weight); ids that
// name no packaging add nothing.
void AddInvoicePackaging(db::Connection& Connection, int InvoiceId, const QList<int>& PackagingIds);
// The packaging row of the invoice; false when the invoice has no such row.
bool DeleteInvoicePackaging(db::Connection& Connection, int InvoiceId, int RowId);

// Writes the new number into the window's header row (IDX, NR) and posts
// it, with the audit entry of the change, on the window's connection.
void WriteInvoiceNumber(db::Connection& Connection, db::Query& Header, const QString& Before, const QString& Number,
                        int Idx, int UserId);

// The group of the purchase documents' audit entries.
QString PurchaseAuditGroup();

} // namespace kel::purchases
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
// The receipts made of the invoice, as the related-document buttons list
// them (:DOC_ID).
QString PurchaseInvoiceRelatedDocumentsSql();

// ---- look-ups

// A scanned goods item on the invoice: Quantity more on its first line, or
// a new line (unit and VAT as given) numbered after the others. The new
// line's price is the card's purchase price (CardPrice, a net price in the
// card's currency) in the invoice's terms: gross at the line's rate on a
// gross-priced invoice, a PLN price divided by the invoice's exchange rate
// on a foreign-currency one; a price in a currency that is neither the
// invoice's nor PLN cannot be converted and is left for the user (0).
// The new or increased line's id.
int AddScannedPurchaseGoods(kel::db::Connection& C, int InvoiceId, int GoodsId, int UnitId, int VatId,
                            const kel::Decimal& CardPrice, const kel::Decimal& Quantity);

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
