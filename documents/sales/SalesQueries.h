#pragma once

// The statements of the sales invoice window: the texts of its window
// queries and every look-up and write it runs besides them. Each call runs
// on the window's connection and throws kel::db::DbError when the server
// refuses it. Values are bound; the only column names put into a statement
// are quoted (an extra line's column) or come from a fixed pair (packaging).

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/IdNameList.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace kel::sales {

// ---- the window queries (:ID / :FS_ID / :RECORDID the invoice)

// The FS row with its number text, what is left to pay and settle, whether
// its goods are issued, the number of its issues and whether its date
// falls in the current month.
QString InvoiceHeaderSql();
// The invoice's lines with their goods, unit, group, discount and VAT
// names, the issue state of each line, its gross amounts in złoty and the
// issue lines it went out on; :FIRMA_ID the customer for its goods symbols.
QString InvoiceLinesSql();
// The extra (non-goods) lines with their share of the document discount.
QString InvoiceExtraLinesSql();
// The packaging given out with the invoice, by packaging name.
QString InvoicePackagingSql();
// Every packaging kind, by name.
QString PackagingKindsSql();
// The VAT rates valid on :DATA (:ALL for the hidden ones too) and always
// those the invoice's lines use.
QString InvoiceVatRatesSql();
// The sale-date kinds valid on :DATA and always the invoice's own.
QString InvoiceDateKindsSql();
// The issue and receipt documents made for the invoice (:DOC_ID) as the
// related-document buttons list them.
QString InvoiceRelatedDocumentsSql();

// ---- lists for the header combos and the grids' lookups

// Units of measure, by name.
kel::db::IdNameList UnitChoices(kel::db::Connection& Connection);
// An empty choice, then the discounts with their rate, by rate.
kel::db::IdNameList DiscountChoices(kel::db::Connection& Connection);
// Currencies, by name.
kel::db::IdNameList CurrencyChoices(kel::db::Connection& Connection);
// Payment forms that can be chosen, by name.
kel::db::IdNameList PaymentFormChoices(kel::db::Connection& Connection);
// Invoice markings, by name.
kel::db::IdNameList InvoiceMarkingChoices(kel::db::Connection& Connection);
// The active bank accounts and the account AccountId (0 for none), by
// description.
kel::db::IdNameList BankAccountChoices(kel::db::Connection& Connection, int AccountId);
// The full names of the customer's people, by name.
QList<QString> CustomerPeopleNames(kel::db::Connection& Connection, int CustomerId);

// ---- look-ups

// The server's local time, to the second.
QDateTime ServerNow(kel::db::Connection& Connection);
// The server's date.
QDate ServerDate(kel::db::Connection& Connection);
// The number of issue documents made for the invoice.
int InvoiceIssueCount(kel::db::Connection& Connection, int InvoiceId);
// Whether a correction was made for the invoice.
bool InvoiceHasCorrection(kel::db::Connection& Connection, int InvoiceId);
// The days of payment of form FormId, or of the first form by name when
// there is no such form; 0 when there are no forms at all.
int DefaultPaymentFormDays(kel::db::Connection& Connection, int FormId);
// The first active bank account by description, 0 for none.
int FirstActiveBankAccount(kel::db::Connection& Connection);
// The default invoice marking (null for none).
QVariant DefaultInvoiceMarking(kel::db::Connection& Connection);
// The first sale-date kind valid at Moment, by name (null for none).
QVariant FirstInvoiceDateKind(kel::db::Connection& Connection, const QDateTime& Moment);
// The pro forma index of the invoice, 0 while it has no number.
int ProFormaIndex(kel::db::Connection& Connection, int InvoiceId);
// The number of the first warehouse move the invoice was made from (null
// for none).
QVariant GeneratedFromMoveNumber(kel::db::Connection& Connection, int InvoiceId);
// The number of the invoice before InvoiceId in this year's invoice series
// as the numbering counts it (empty for none).
QString PreviousInvoiceNumber(kel::db::Connection& Connection, int InvoiceId);
// Whether an advance invoice of chain ChainId dated after InvoiceId exists.
bool LaterAdvanceInChain(kel::db::Connection& Connection, int ChainId, int InvoiceId);
// The number of an invoice (empty when absent).
QString InvoiceNumber(kel::db::Connection& Connection, int InvoiceId);
// The text of the advances and their corrections a final invoice settles.
QString FinalInvoiceAdvancesText(kel::db::Connection& Connection, int InvoiceId);
// What a final invoice has left to settle, as the server's numeric text.
QString FinalInvoiceSettlementText(kel::db::Connection& Connection, int InvoiceId);
// The name of a discount.
QString DiscountName(kel::db::Connection& Connection, const QVariant& DiscountId);
// Whether the customer is Polish (an unset flag counts as Polish; false
// when the customer is absent).
bool CustomerIsPolish(kel::db::Connection& Connection, int CustomerId);
// Whether receipts are printed on a fiscal printer here: a receipt was
// registered or a fiscal printer is set up.
bool FiscalPrintingInUse(kel::db::Connection& Connection);
// Whether the invoice has lines of goods (not services).
bool InvoiceHasGoodsLines(kel::db::Connection& Connection, int InvoiceId);
// The issue documents of the invoice, by id.
QList<int> InvoiceIssueIds(kel::db::Connection& Connection, int InvoiceId);
// The cash receipts that settle the invoice's receivable, in settling order.
QList<int> InvoiceCashReceiptIds(kel::db::Connection& Connection, int InvoiceId);

// ---- the line editor's reference texts

// The customer's reference prices of the goods (columns in lower case:
// cenasugerowana, cena_min, cena_max, waluta, cenaspecjalna,
// waluta_specjalna); empty when the goods are absent.
QVariantMap GoodsReferencePrices(kel::db::Connection& Connection, int CustomerId, int GoodsId);
// The customer's last net sale price of the goods after the discounts and
// its currency symbol, from any line but LineId.
std::optional<std::pair<kel::Decimal, QString>> LastSalePrice(kel::db::Connection& Connection, int CustomerId, int GoodsId,
                                                              int LineId);
// The stock of the goods in a warehouse (null when it has no stock row).
QVariant WarehouseStock(kel::db::Connection& Connection, int WarehouseId, int GoodsId);

// The first issue line of an invoice line with its cost source and the
// number of issue lines the invoice line has (Count 0: none).
struct TLineIssue {
    int Count = 0;
    int Id = 0;
    int IssueId = 0;
    int WarehouseId = 0;
    kel::Decimal Quantity;
    int GoodsId = 0;
    int SourceKind = 0;
    int SourceLine = 0;
};
TLineIssue FirstLineIssue(kel::db::Connection& Connection, int InvoiceId, int LineId);
// Where the goods of an invoice line were bought: the line's own cost
// source, else the source of the first cost row of the issue lines that
// gave out its goods. Kind and Line 0 when the goods were not issued.
struct TLineCostSource {
    int Kind = 0;
    int Line = 0;
};
TLineCostSource LineCostSource(kel::db::Connection& Connection, int LineId);

// ---- writes

// A new pro forma number of the sequence for Date.
struct TProFormaNumber {
    int Idx = 0;
    QString Number;
};
TProFormaNumber NextProFormaNumber(kel::db::Connection& Connection, const QDate& Date);
// Numbers an unnumbered pro forma from the sequence of its date and
// returns the number.
QString NumberProForma(kel::db::Connection& Connection, int InvoiceId);
// Stores Value in column Field of an extra line.
void SetExtraLineField(kel::db::Connection& Connection, int LineId, const QString& Field, const QVariant& Value);
// Stores the weight (Weight) or the quantity of a packaging line.
void SetPackagingAmount(kel::db::Connection& Connection, int LineId, bool Weight, const QVariant& Value);
// Notes a duplicate on the invoice's receivable, ahead of its remarks.
void NoteDuplicateOnReceivable(kel::db::Connection& Connection, int InvoiceId, const QString& Note);

} // namespace kel::sales
