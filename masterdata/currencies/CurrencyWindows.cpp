/*
 * Registers the currency calculator under a window name, with one function that builds the form
 * from named inputs and one that reads the user's choice back as named values.
 */
#include "masterdata/currencies/CurrencyWindows.h"

#include "masterdata/currencies/KalkulatorWalut.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterCurrencyWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowKalkulatorWalutForm"), [](const TEditorInputs& In) {
        auto* form = new TKalkulatorWalutForm(In.Owner);
        // An input that is not given arrives as an invalid date or as currency 0.
        form->SetInputs(In.Values.value(QStringLiteral("DocumentDate")).toDate(),
                        In.Values.value(QStringLiteral("CurrencyId")).toInt());
        return TWindow(form, [form] {
            return QVariantMap{{QStringLiteral("CurrencyId"), form->ToCurrencyId()},
                               {QStringLiteral("Rate"), QVariant::fromValue(form->ToRate())},
                               {QStringLiteral("RateDate"), form->RateDate()},
                               {QStringLiteral("CrossRate"), QVariant::fromValue(form->CrossRate())}};
        });
    });
}
