/*
 * Adds chosen payment rows up to one invoice total and writes it as a single row of FS.
 * CheckAdvancePayments comes first: it throws at the first row that does not fit, and otherwise
 * returns customer, currency and sum. InsertAdvanceInvoice writes these on the caller's
 * transaction without checking them again, and leaves the commit to the caller.
 */
#include "lists/receivables/AdvanceInvoice.h"

#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "documents/base/BaseDokument.h"
#include "platform/db/Query.h"

namespace kel::openitems {

namespace {

// The document kinds of received payments.
constexpr int kBankReceipt = 1;  // BP
constexpr int kCashReceipt = 7;  // KP

// An item without a currency is in the home currency.
int currencyOf(const TAdvancePayment& Row)
{
    // Both 0 and -1 stand for the home currency, so 0 is turned into -1 before rows are compared.
    // A row with 0 and a row with -1 then count as one currency.
    return Row.Currency == 0 ? -1 : Row.Currency;
}

// An id of 0 means none, and is bound as a NULL typed as an integer; bound as 0 it would be stored
// as a reference to a row 0.
QVariant idOrNull(int Id)
{
    return Id != 0 ? QVariant(Id) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

TAdvanceInvoice CheckAdvancePayments(const QVector<TAdvancePayment>& Rows)
{
    TAdvanceInvoice invoice;
    if (Rows.isEmpty())
        throw KelException(QStringLiteral("Wartość faktury zaliczkowej musi być większa od zera."));
    // The first row sets the customer and the currency that the loop holds every row to.
    invoice.Customer = Rows.first().Customer;
    invoice.Currency = currencyOf(Rows.first());
    for (const TAdvancePayment& row : Rows) {
        if (row.Kind != kBankReceipt && row.Kind != kCashReceipt)
            throw KelException(QStringLiteral("Fakturę zaliczkową można utworzyć dla dokumentów wpłaty KP, BP.\r\n"
                                              "Wybierz odpowiednie dokumenty."));
        if (row.Customer != invoice.Customer)
            throw KelException(QStringLiteral("Nie można utworzyć faktury zaliczkowej.\r\n"
                                              "Wybrane dokumenty dotyczą różnych kontrahentów"));
        // Payments in several currencies add up to no amount of any one.
        if (currencyOf(row) != invoice.Currency)
            throw KelException(QStringLiteral("Nie można utworzyć faktury zaliczkowej.\r\n"
                                              "Wybrane dokumenty są w różnych walutach."));
        // The list shows payments negated, so the sign is dropped: rows of -100.00 and -50.00 give
        // an invoice of 150.00.
        invoice.Amount += row.Amount.abs();
    }
    // A sum of absolute values cannot be negative, so this refuses rows that are all zero.
    if (invoice.Amount.sign() <= 0)
        throw KelException(QStringLiteral("Wartość faktury zaliczkowej musi być większa od zera."));
    return invoice;
}

int InsertAdvanceInvoice(db::Connection& Tx, const TAdvanceInvoice& Invoice)
{
    // The home currency is the company's own (none set: the home row -1).
    const int currency = Invoice.Currency == -1 ? (MirtValues.X_WALUTA != 0 ? MirtValues.X_WALUTA : -1)
                                                : Invoice.Currency;
    db::Query q(Tx, QStringLiteral(
                        "INSERT INTO FS (X_FIRMA, DATA, X_FORMAPLATNOSCI, TERMINPLATNOSCI, IDX, NR, X_KONTOBANKOWE, "
                        "                X_UZYTKOWNIK, DATASPRZEDAZY, X_WALUTA, B_FS, B_PF, B_PROFORMA, B_ZALICZKA, "
                        "                ZALICZKA) "
                        "VALUES (:FIRMA, CAST(CURRENT_TIMESTAMP AS timestamp), -1, CURRENT_DATE, 0, :NR, :KONTO, "
                        "        :UZYTKOWNIK, CURRENT_DATE, :WALUTA, TRUE, FALSE, FALSE, TRUE, CAST(:ZALICZKA AS numeric)) "
                        "RETURNING ID"));
    q.setParam(QStringLiteral("FIRMA"), Invoice.Customer);
    q.setParam(QStringLiteral("NR"), TBaseDokumentForm::NewDocumentText());
    q.setParam(QStringLiteral("KONTO"), idOrNull(MirtValues.KONTOBANKOWE_DEFAULT));
    q.setParam(QStringLiteral("UZYTKOWNIK"), idOrNull(CurrentUserId));
    q.setParam(QStringLiteral("WALUTA"), currency);
    // The amount goes as text with two decimals and is cast to numeric by the statement, so it
    // passes through no binary floating point.
    q.setParam(QStringLiteral("ZALICZKA"), Invoice.Amount.toString(2));
    q.open();
    return q.field(0).asInteger();
}

} // namespace kel::openitems
