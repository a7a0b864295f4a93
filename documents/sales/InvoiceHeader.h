#pragma once

// The rules of the sales invoice header that need no window: what a
// customer brings to a new invoice, the lease billing lines, payment days,
// the conversion of the line prices to another currency and the document
// discount typed as a number. Every call works on the invoice window's
// connection (inside its transaction) and throws kel::db::DbError; the
// window runs the writes under a savepoint.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>

namespace kel::sales {

struct TCustomerDefaultsInput {
    int CustomerId = 0;
    int DocumentId = 0;
    // The invoice's issue date (DATA).
    QDateTime Date;
    // This choice changed the document's customer.
    bool CustomerChanged = false;
    bool IsReceipt = false;
    bool IsAdvance = false;
    // An export invoice (B_FE).
    bool IsExport = false;
    // The window is applying the customer already on the document.
    bool Loading = false;
    // MIRT.B_LASTVATFS and MIRT.X_FORMAPLATNOSCI.
    bool LastInvoiceGrossMode = false;
    int CompanyPaymentForm = 0;
};

// What the customer gives a new invoice; an empty value leaves the
// header's own.
struct TCustomerDefaults {
    // The gross mode of the customer's newest VAT invoice.
    std::optional<bool> Gross;
    std::optional<int> PaymentForm;
    std::optional<QDateTime> DueDate;
    std::optional<int> Account;
    // Discount and currency are taken (a null discount clears X_RABAT).
    bool TakesDiscountAndCurrency = false;
    QVariant Discount;
    int Currency = -1;
    std::optional<QString> Remarks;
};

// The payment form value that stands for "the form of the customer's last
// invoice".
constexpr int LastInvoicePaymentForm = -1000;

TCustomerDefaults CustomerDefaults(db::Connection& C, const TCustomerDefaultsInput& In);

// The note beside the gross/net choice when the customer's last invoice
// set it.
QString LastInvoiceGrossNote(bool Gross);

// The due date for a number of days after the issue date (time of day kept).
QDateTime DueDateAfter(const QDateTime& IssueDate, int Days);
// Whole days from the issue date's day to the due date's day.
int DaysBetween(const QDateTime& IssueDate, const QDateTime& DueDate);

// The customer's active leases whose billing goods are not on the invoice.
struct TActiveLease {
    int Id = 0;
    int GoodsId = 0;
    int VatId = 0;
    int UnitId = 0;
    int IssueId = 0;
};
QVector<TActiveLease> ActiveLeases(db::Connection& C, int CustomerId, int DocumentId);
// The server's date is later than the last day billed of the lease (a
// lease never billed counts as later).
bool LeaseDueForBilling(db::Connection& C, int LeaseId);
// Adds the billing line of a lease's period to the invoice (quantity 1,
// the amount as net price, the lease's goods, VAT and unit, LP after the
// last) and its billing row, whose text is the line's goods text. The new
// line's id.
int AddLeaseBillingLine(db::Connection& C, int DocumentId, const TActiveLease& Lease, const QDate& From, const QDate& To,
                        const Decimal& Amount);

// Multiplies every line's price of the invoice's mode by Factor (rounded to
// grosze): gross prices in gross mode, net prices otherwise.
void ConvertLinePrices(db::Connection& C, int DocumentId, bool Gross, const Decimal& Factor);
// The same for the lines of another document: LinesTable's rows whose
// ParentField is DocumentId (names of the program's own tables, never typed).
void ConvertLinePrices(db::Connection& C, const QString& LinesTable, const QString& ParentField, int DocumentId,
                       bool Gross, const Decimal& Factor);

// A discount percent typed into the discount combo: "7.5", "7,5", "7.5%".
std::optional<Decimal> ParseDiscountText(const QString& Text);
// The id of a discount row of that percent: an existing one, else a new
// row.
int DiscountRowFor(db::Connection& C, const Decimal& Percent);

// The days of a payment form (0 for none) and whether it settles at once.
int PaymentFormDays(db::Connection& C, int FormId);
bool PaymentFormSettlesAtOnce(db::Connection& C, int FormId);

// The kind of sales document a window is opened for.
enum class TInvoiceVariant { Invoice, Receipt, ProForma, Advance };

// What a new invoice's row takes from the company's settings, the user and
// the numbering; the window fills it from the settings it holds.
struct TNewInvoiceSettings {
    // The numbering's next index and number (an invoice's; a receipt and a
    // pro forma are numbered otherwise).
    int Idx = 0;
    QString Number;
    int UserId = -1;
    QString UserName;
    // MIRT.X_FIRMA: the customer receipts are made out to (0 for none).
    int ReceiptCustomer = 0;
    // MIRT.X_WALUTA (0 or -1: the home currency), MIRT.B_VATBRUTTO,
    // MIRT.X_FORMAPLATNOSCI, MIRT.KONTOBANKOWE_DEFAULT (0: the first
    // active account).
    int Currency = -1;
    bool GrossPrices = false;
    int PaymentForm = 0;
    int Account = 0;
};

// The FS row of a new document of the variant, as it is inserted when the
// window opens, and the number the window shows (a pro forma's own).
struct TNewInvoiceRow {
    QVariantMap Values;
    QString Number;
};
TNewInvoiceRow NewInvoiceRow(db::Connection& C, TInvoiceVariant Variant, const TNewInvoiceSettings& Settings);

// What the header shows of the invoice's customer.
struct TInvoiceCustomer {
    // The usual name, or the full name of a customer that has none.
    QString Name;
    // The default, the last discount and the last due date, in lines.
    QString DiscountText;
    // The overdue receivables of the customer's invoices and their text
    // ("Zaległe należności:  ..."); the text is empty when nothing is
    // overdue.
    Decimal Overdue;
    QString OverdueText;
};
// Nothing for a customer that does not exist (or id 0).
std::optional<TInvoiceCustomer> InvoiceCustomer(db::Connection& C, int CustomerId);

}  // namespace kel::sales
