#pragma once

// The statements of the order and offer windows and of their goods pickers.
// Every value is bound; the table names come from the window's shape (a
// fixed list in OrderShape.h), never from what a user typed.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace kel::orders {

struct TOrderShape;
struct TOrderPickerShape;

// ---- the window's queries
// The header with STATUS (the status name); parameter :ID.
QString OrderHeaderSql(const TOrderShape& Shape);
// The lines with the goods' texts, unit, currency, group, status and rate
// names; parameter :DOC_ID, by LP.
QString OrderLinesSql(const TOrderShape& Shape);
// The rates valid on :DATA (every rate with :ALL) and those the document's
// lines (:RECORDID) use, with VATC.
QString OrderVatRatesSql(const TOrderShape& Shape);
// The documents made from the order (x_doc, typdokumentu, nr_doc;
// :DOC_ID): the purchase invoices of a purchase order, the sales invoices
// (pro forma ones by their own prefix) of a sales order or an offer.
QString OrderRelatedDocumentsSql(const TOrderShape& Shape);

// ---- look-ups and writes on the window's connection (throw DbError)
// Lines of the document whose quantity is not above 0.
int NonPositiveQuantityLines(db::Connection& C, const TOrderShape& Shape, int DocumentId);
int LineCount(db::Connection& C, const TOrderShape& Shape, int DocumentId);
// "Zamknij pozycję": the database closes a waiting line no invoice serves.
void CloseOrderLine(db::Connection& C, const TOrderShape& Shape, int LineId);
void DeleteOrderLine(db::Connection& C, const TOrderShape& Shape, int DocumentId, int LineId);
// The lines of the document with the goods and the text (compared as
// text; an empty text matches an empty or null one), LineId excluded.
int SameGoodsLines(db::Connection& C, const TOrderPickerShape& Picker, int DocumentId, int GoodsId,
                   const QString& Text, int LineId);
// The fraction a discount row takes off (its percent / 100); 0 for none.
kel::Decimal DiscountFraction(db::Connection& C, int DiscountId);
// The server's time (the new document's dates).
QDateTime ServerNow(db::Connection& C);
// The first payment form by name (above -1000) and its days; 0 without one.
std::pair<int, int> FirstPaymentForm(db::Connection& C);
// The days of a payment form (0 for none or an unknown form).
int PaymentFormDays(db::Connection& C, int FormId);
// The document's currency, rate and rate date (null: none).
void SetOrderCurrency(db::Connection& C, const TOrderShape& Shape, int DocumentId, int CurrencyId, const kel::Decimal& Rate,
                      const QVariant& RateDate);
// MODIFY_DATE of the header and its lines set to the transaction's time.
void StampModifyDates(db::Connection& C, const TOrderShape& Shape, int DocumentId);
// The counterparty's FIRMA.FORMA_PLATNOSCI (null: none), X_WALUTA and
// B_POLSKA.
struct TCounterparty {
    QVariant PaymentForm;
    int Currency = 0;
    bool Polish = true;
};
TCounterparty Counterparty(db::Connection& C, int FirmaId);
QString CounterpartyName(db::Connection& C, int FirmaId);
// Rows of JEZYK (the language combo shows only with more than one).
int LanguageCount(db::Connection& C);

// ---- the goods pickers
// The plain goods list of the picker of Shape; the analysis columns are 0.
QString OrderPickerPlainSql(const TOrderPickerShape& Picker);
// The demand analysis of the purchase order picker: one query over every
// goods linked to :DOSTAWCA, the periods as bound intervals.
QString OrderPickerAnalysisSql();
// The interval text of a period: "3 day", "2 week", "1 month" (Unit 0, 1,
// 2; anything else reads as 1, a number below 1 as 1).
QString PeriodIntervalText(int Number, int Unit);
// B_USLUGA of the goods (0 when it has none).
int GoodsServiceKind(db::Connection& C, int GoodsId);
// The distinct producer values (CECHA definition -1, kind 1), in order.
QStringList ProducerValues(db::Connection& C);
// The suppliers with goods links, by name.
QVector<QPair<int, QString>> LinkedSuppliers(db::Connection& C);
// The warehouses the user may see under right 410, by name.
QVector<QPair<int, QString>> VisibleWarehouses(db::Connection& C, int UserId);

} // namespace kel::orders
