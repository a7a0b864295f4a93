#pragma once

// The OK checks of the line editors, apart from their windows: the
// quantity and VAT rate must be given, and the quantity is held against
// what the batch, the stock or the returnable quantity allows.
#include "platform/base/Decimal.h"

#include <QString>

#include <optional>

class QWidget;

namespace kel::lines {

// What the caller passes when nothing limits the quantity (services, pro
// forma and advance invoices, receipts that are no return).
inline const Decimal UnlimitedQuantity = Decimal::fromUnits(2147483647, 0);

enum class TItemEditorKind { Invoice, Issue, Receipt };

struct TItemOkInput {
    TItemEditorKind Kind = TItemEditorKind::Invoice;
    std::optional<Decimal> Quantity;  // nothing: the editor is empty
    bool VatVisible = true;
    bool VatEmpty = false;
    Decimal Available = UnlimitedQuantity;
    bool NegativeStock = false;  // B_BRAKIMAGAZYNOWE
};

enum class TItemOkFocus { None, Quantity, Vat };

struct TItemOkResult {
    bool Accepted = false;
    TItemOkFocus Focus = TItemOkFocus::None;
};

// Runs the checks with their messages and the remembered question
// ("WYSTA") and says whether the line may close with OK.
TItemOkResult CheckItemOk(const TItemOkInput& In, QWidget* Owner);

// A sales correction line may lower its quantity at most to nothing: the
// refusal's text when Before + Change is below 0, nothing when it may stay.
// The line editor and the correction window's grid both ask it.
std::optional<QString> CheckSalesCorrectionQuantity(const Decimal& Before, const Decimal& Change);

// "%8.3f" and "%7.3f" as the messages show them: the Polish decimal comma,
// right-aligned in the width.
QString FormatQuantity(const Decimal& Value, int Width);

}  // namespace kel::lines
