/*
 * Decides whether a goods line may be accepted and tells the user why not. CheckItemOk takes the
 * dialog's state as plain input and returns the verdict with the field to focus; the caller moves
 * the focus. Quantities in its messages and in the correction check go through FormatQuantity.
 */
#include "documents/lines/LineChecks.h"

#include "ui/MirtDialog.h"

namespace kel::lines {

QString FormatQuantity(const Decimal& Value, int Width)
{
    // 2.5 in width 8 becomes "2,500" with three spaces before it; longer text isn't cut.
    QString t = Value.toString(3);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("%1").arg(t, Width);
}

std::optional<QString> CheckSalesCorrectionQuantity(const Decimal& Before, const Decimal& Change)
{
    // With 5 before, a change of -5 leaves 0 and passes, while -6 is refused.
    if (Before + Change >= Decimal())
        return std::nullopt;
    return QStringLiteral("Dostępna ilość z dokumentu źródłowego: %1").arg(FormatQuantity(Before, 8));
}

TItemOkResult CheckItemOk(const TItemOkInput& In, QWidget* Owner)
{
    const bool above = In.Quantity && *In.Quantity > In.Available;

    // A return receipt may not give back more than was issued.
    if (In.Kind == TItemEditorKind::Receipt && !In.NegativeStock && above) {
        ShowInfo(QStringLiteral("Możliwa do zwrotu ilość to %1").arg(FormatQuantity(In.Available, 7)), Owner);
        return {false, TItemOkFocus::Quantity};
    }

    const bool vatMissing = In.VatVisible && In.VatEmpty;
    bool quantityOk = In.Quantity.has_value();
    // Zero and negative quantities count as missing only while negative stock is off.
    if (quantityOk && !In.NegativeStock)
        quantityOk = *In.Quantity > Decimal();
    bool valid = quantityOk && !vatMissing;
    // The quantity text only when the quantity is what is missing; a
    // missing rate has its own text below.
    if (!quantityOk)
        ShowInfo(QStringLiteral("Proszę wprowadzić ilość towaru"), Owner);

    // Receipts over the limit have returned above unless negative stock is on, so the last branch
    // is for invoices: it warns and still accepts.
    if (valid && above) {
        if (In.NegativeStock) {
            valid = AskQuestion(QStringLiteral("Brak wystarczającej ilości towaru na magazynie.\r\n"
                                               "Czy mimo to wprowadzić towar na dokument?"),
                                Owner, true, QStringLiteral("Kel"), 400, 180, false, true,
                                QStringLiteral("Zawsze wprowadzaj towar na fakturę niezależnie od stanu magazynowego"),
                                QStringLiteral("WYSTA"), true);
        } else if (In.Kind == TItemEditorKind::Issue) {
            ShowInfo(QStringLiteral("Dostępna ilość towaru na magazynie: %1").arg(FormatQuantity(In.Available, 8)),
                     Owner);
            valid = false;
        } else {
            ShowInfo(QStringLiteral("Uwaga: Dostępna ilość towaru: %1\r\n"
                                    "Nie będzie można utworzyć pełnego wydania towaru do faktury.")
                         .arg(FormatQuantity(In.Available, 8)),
                     Owner);
        }
    }

    if (valid)
        return {true, TItemOkFocus::None};
    // When both are missing, both messages appear and the focus goes to the rate.
    if (vatMissing) {
        ShowInfo(QStringLiteral("Proszę wprowadzić stawkę VAT dla towaru"), Owner);
        return {false, TItemOkFocus::Vat};
    }
    return {false, TItemOkFocus::Quantity};
}

}  // namespace kel::lines
