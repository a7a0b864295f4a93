#pragma once

// The statements of the sales correction window and of its save: the texts
// of its window queries and every look-up and write besides them. Each call
// runs on the connection it is given (the window's transaction) and throws
// kel::db::DbError when the server refuses it. Values are always bound.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kel::corrections {

// ---- the window queries

// The KFS row (:ID) with B_BIEZACY_MIESIAC, NUMER, the corrected
// document's number as its kind prints it (NUMERFS_DOK), NUMEROPIS, the
// invoice's date (DATAFS_DOK) and currency (X_WALUTA_DOC).
QString CorrectionHeaderSql();
// The correction's lines (:KFS_ID) by LP with NAZWA, SYMBOL, B_USLUGA, JM,
// NAZWAVAT, VATC_NEW (the rate after), B_Z_FS, GRUPA and NUMERY.
QString CorrectionLinesSql();
// The additional lines (:KFS_ID).
QString CorrectionExtraLinesSql();
// The rates valid on :DATA (:ALL the hidden ones too) and those the
// correction (:RECORDID) uses after, by rate descending.
QString CorrectionVatRatesSql();
// The receipts and issues linked to the correction (:DOC_ID).
QString CorrectionRelatedDocumentsSql();

// ---- look-ups

// The corrected document is a receipt (B_PF and not B_FS).
bool CorrectsReceipt(kel::db::Connection& Connection, int FsId);
// A later correction of the same invoice exists.
bool LaterCorrectionExists(kel::db::Connection& Connection, int FsId, int KfsId);
// The advance invoice's ZALICZKA and its currency's symbol ("zł" for the
// base currency).
struct TAdvanceOfInvoice {
    kel::Decimal Amount;
    QString Currency;
};
TAdvanceOfInvoice AdvanceOfInvoice(kel::db::Connection& Connection, int FsId);
int CorrectionLineCount(kel::db::Connection& Connection, int KfsId);
// A line raises the quantity of goods (not services).
bool RaisesGoodsQuantity(kel::db::Connection& Connection, int KfsId);
// A goods receipt is due: a line lowers a quantity, nothing is linked to
// the correction yet and the invoice's goods were issued.
bool ReceiptNeeded(kel::db::Connection& Connection, int KfsId);
// The goods lines whose quantity the correction lowers, matched to a line
// of the corrected invoice (by LP, as the return's candidates are), by
// line id: what each gives back (positive) and the goods' name.
struct TLoweredLine {
    int LineId = 0;
    QString Goods;
    kel::Decimal Returned;
};
QVector<TLoweredLine> LoweredGoodsLines(kel::db::Connection& Connection, int KfsId);
// The goods of a receipt's lines.
QList<int> ReceiptGoods(kel::db::Connection& Connection, int PzId);
// Any goods receipt is linked to the correction.
bool HasLinkedReceipt(kel::db::Connection& Connection, int KfsId);
// The correction's automatic receipt, 0 for none.
int AutomaticReceipt(kel::db::Connection& Connection, int KfsId);
// The company's base currency (MIRT.X_WALUTA).
int BaseCurrency(kel::db::Connection& Connection);
// The first payment form by name, 0 for none.
int FirstPaymentForm(kel::db::Connection& Connection);
// The goods receipts linked to the correction, by id.
QList<int> LinkedReceiptIds(kel::db::Connection& Connection, int KfsId);
// The cash receipts that settle the correction's own receivable (kind 5),
// in settling order.
QList<int> CorrectionCashReceiptIds(kel::db::Connection& Connection, int KfsId);

// The customer's name as the window shows it (short name when it has one).
QString CustomerName(kel::db::Connection& Connection, int CustomerId);

// ---- locks

// Holds the invoice's deliveries for the return of one correction until
// the transaction ends, so that two corrections of one invoice read what
// is left of its batches one after the other. A wait longer than the
// numbering's is refused (kel::KelException with the Polish text).
void HoldInvoiceForReturn(kel::db::Connection& Connection, int FsId);
QString InvoiceReturnHeldText();

// ---- writes

// Deletes a line the correction added itself; a line of the invoice is
// kept. The number of lines deleted.
int DeleteAddedLine(kel::db::Connection& Connection, int KfsId, int LineId);
// Puts Note ahead of the remarks of the correction's receivable and payable.
void NoteDuplicateOnItems(kel::db::Connection& Connection, int KfsId, const QString& Note);
// The audit entry of a number the user changed.
void LogNumberChange(kel::db::Connection& Connection, const QString& Before, const QString& Number, int UserId);
// The audit group of the correction window's entries.
QString SalesAuditGroup();

}  // namespace kel::corrections
