#pragma once

// The rules of the order windows that need no window: the check before a
// save, the document discount typed as a number and the export file name.
// The check reads on the window's connection and throws kel::db::DbError.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace kel::orders {

struct TOrderShape;

// The header values the check reads.
struct TOrderHeaderValues {
    QVariant Counterparty;   // X_FIRMA
    QVariant PaymentForm;    // X_FORMAPLATNOSCI
    kel::Decimal Rate;       // KURSWALUTY
    int Currency = -1;       // X_WALUTA (-1 or 0: the home currency)
    QVariant RateDate;       // DATAKURSU
};

// Where the window puts the focus after a refused check.
enum class TOrderCheckFocus { None, Rate, RateDate };

struct TOrderCheckResult {
    bool Passed = false;
    // Empty when the user himself stopped the save (the empty-document
    // question answered No).
    QString Message;
    // Shown as an error box (else as a plain box).
    bool Error = true;
    TOrderCheckFocus Focus = TOrderCheckFocus::None;
};

// The six checks of a save in their order: the empty document (AskEmpty
// asks Shape.EmptyQuestion, No preselected, and answers Yes), quantities
// above 0, the counterparty, the payment form, the rate above 0, a foreign
// currency's rate date.
TOrderCheckResult CheckOrder(db::Connection& C, const TOrderShape& Shape, int DocumentId, const TOrderHeaderValues& Header,
                             const std::function<bool(const QString&)>& AskEmpty);

// The document discount typed into its combo: the leading run of digits,
// the workstation's decimal separator and its thousand separator (dropped)
// is the percent; nothing without a leading number. A "." typed where the
// separator is "," ends the number.
std::optional<kel::Decimal> OrderDiscountNumber(const QString& Text);

// "ZMW " + the number, every character other than a digit or a Latin
// letter replaced by "_".
QString OrderExportFileName(const QString& Prefix, const QString& Number);

// The pro forma invoice a sales order was made from goes with the order's
// first save: deleted with what hangs on it on the order's transaction
// (Tx), never committed there, so that it is gone only when the order is
// committed and stays when the save fails or the window is closed unsaved.
// The delete engine of sales documents lives among the document lists,
// which install it (SetProFormaDeleter); tests may install another.
using TProFormaDeleter = std::function<void(db::Connection& Tx, int InvoiceId)>;
void SetProFormaDeleter(TProFormaDeleter Deleter);
// Runs the installed deleter; throws kel::KelException when there is none
// (the save then fails and keeps everything).
void DeleteProFormaOfOrder(db::Connection& Tx, int InvoiceId);
// The question of the first save ("%1" the pro forma's number).
QString ProFormaDeleteQuestion(const QString& Number);

// Which of the order window's parameters name a pro forma: (true, its id,
// its number). Anything else (a plain new order, "AUTO") is none.
struct TProFormaOrigin {
    int InvoiceId = 0;
    QString Number;
};
std::optional<TProFormaOrigin> ProFormaOrigin(const QVariantList& Params);

} // namespace kel::orders
