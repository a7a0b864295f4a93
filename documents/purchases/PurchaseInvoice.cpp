/*
 * Works out the starting values of a purchase invoice header and the defaults a supplier brings to
 * it. The first function returns a map from FZ column to value; the second resolves the payment
 * form, then the due date that follows from it, and last the currency. Both hand back values and
 * leave writing them to the caller.
 */
#include "documents/purchases/PurchaseInvoice.h"

#include "documents/sales/SalesQueries.h"
#include "documents/base/DocumentUtils.h"
#include "documents/sales/InvoiceHeader.h"
#include "platform/db/Query.h"

namespace kel::purchases {

using kel::db::Connection;
using kel::db::Query;

QVariantMap NewPurchaseInvoiceRow(Connection& C, const TNewPurchaseInvoiceSettings& S)
{
    // Read once, so that DATA and the three date columns agree even around midnight.
    const QDateTime now = kel::sales::ServerNow(C);
    QVariantMap v;
    v[QStringLiteral("IDX")] = S.Idx;
    v[QStringLiteral("NR")] = S.Number;
    v[QStringLiteral("DATA")] = now;
    v[QStringLiteral("DATAWYSTAWIENIA")] = now.date();
    v[QStringLiteral("DATA_ZOBOWIAZANIA")] = now.date();
    v[QStringLiteral("TERMINPLATNOSCI")] = now.date();
    v[QStringLiteral("X_UZYTKOWNIK")] = S.UserId;
    v[QStringLiteral("IMIENAZWISKO")] = S.UserName;
    // 0 and -1 both mean the home currency; the row stores only -1 for it.
    v[QStringLiteral("X_WALUTA")] = S.Currency == 0 ? -1 : S.Currency;
    v[QStringLiteral("KURSWALUTY")] = 1;
    v[QStringLiteral("SESSION_ID")] = GetSessionId(C);
    v[QStringLiteral("B_BRUTTO")] = S.GrossPrices;
    v[QStringLiteral("B_FK")] = false;
    return v;
}

TSupplierDefaults SupplierDefaults(Connection& C, const TSupplierDefaultsInput& In)
{
    TSupplierDefaults out;
    Query firma(C, QStringLiteral("SELECT FORMA_PLATNOSCI, X_WALUTA FROM FIRMA WHERE ID = :ID"));
    firma.setParams({In.SupplierId});
    firma.open();
    const bool found = !firma.isEmpty();
    // Only a null form falls back to the company's. A stored 0 is the supplier's own choice and is
    // written as 0.
    const bool own = found && !firma.field(QStringLiteral("FORMA_PLATNOSCI")).isNull();
    const int form = own ? firma.field(QStringLiteral("FORMA_PLATNOSCI")).asInteger() : In.CompanyPaymentForm;
    if (form == kel::sales::LastInvoicePaymentForm) {
        // The invoice being written is in this transaction: it never counts
        // as the supplier's last.
        Query last(C, QStringLiteral("SELECT X_FORMAPLATNOSCI, CAST(TERMINPLATNOSCI AS date) - CAST(DATAWYSTAWIENIA AS date) "
                                     "  FROM FZ WHERE X_FIRMA = :F AND ID <> :ID ORDER BY DATA DESC, ID DESC LIMIT 1"));
        last.setParams({In.SupplierId, In.DocumentId});
        last.open();
        // Without an earlier invoice this is 0, which empties the form below and leaves the due
        // date unset.
        const int lastForm = last.isEmpty() ? 0 : last.field(0).asInteger();
        if (lastForm != 0) {
            out.PaymentForm = QVariant(lastForm);
            // The last invoice's term is reused, not its date: issued 3 March and due 17 March
            // gives 14 days, so an invoice dated 10 May falls due on 24 May.
            if (In.IssueDate.isValid())
                out.DueDate = In.IssueDate.addDays(last.field(1).asInteger());
        } else {
            out.PaymentForm = QVariant();
        }
    } else if (own || form != 0) {
        // A company default of 0 does not get here, so the form and the due date both stay unset.
        out.PaymentForm = QVariant(form);
        // The form brings its days: the payable falls due that many days
        // after the supplier's date, as a form chosen by hand does.
        if (In.IssueDate.isValid())
            out.DueDate = In.IssueDate.addDays(kel::sales::PaymentFormDays(C, form));
    }
    const int currency = found ? firma.field(QStringLiteral("X_WALUTA")).asInteger() : 0;
    out.Currency = currency != 0 ? currency : -1;
    return out;
}

}  // namespace kel::purchases
