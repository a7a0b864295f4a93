#pragma once

// The rules of the purchase invoice header that need no window: the row a
// new invoice starts with and what a supplier brings to it. Every call
// works on the invoice window's connection (inside its transaction) and
// throws kel::db::DbError.

#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace kel::purchases {

// What a new invoice's row takes from the company's settings, the user and
// the numbering; the window fills it from the settings it holds.
struct TNewPurchaseInvoiceSettings {
    int Idx = 0;
    QString Number;
    int UserId = -1;
    QString UserName;
    // MIRT.X_WALUTA (0 or -1: the home currency) and MIRT.B_VATBRUTTOFZ.
    int Currency = -1;
    bool GrossPrices = false;
};

// The FZ row of a new invoice as it is inserted when the window opens:
// every date is the server's present moment, the rate 1, not a cost
// invoice, the window's session as its edit mark.
QVariantMap NewPurchaseInvoiceRow(db::Connection& C, const TNewPurchaseInvoiceSettings& Settings);

struct TSupplierDefaultsInput {
    int SupplierId = 0;
    // The invoice being written: never the supplier's "last" invoice.
    int DocumentId = 0;
    // The supplier's invoice date (DATAWYSTAWIENIA), the due date counts
    // from it.
    QDate IssueDate;
    // MIRT.X_FORMAPLATNOSCI.
    int CompanyPaymentForm = 0;
};

// What a supplier gives a new invoice.
struct TSupplierDefaults {
    // The payment form to write; a null value empties it. Not set: the
    // invoice keeps its own.
    std::optional<QVariant> PaymentForm;
    std::optional<QDate> DueDate;
    // The supplier's currency, -1 (home) when it has none.
    int Currency = -1;
};

// The supplier's payment form, else the company's default, with the form's
// days counted from the supplier's date (IssueDate) as the due date; "the
// last invoice's form" (-1000) takes the form of the supplier's newest
// purchase invoice and its days from the supplier's date to the due date,
// and empties the form when the supplier has no invoice yet.
TSupplierDefaults SupplierDefaults(db::Connection& C, const TSupplierDefaultsInput& In);

}  // namespace kel::purchases
