/*
 * Ties launcher names to functions that build the settlement windows and the amount dialog. The
 * two selection windows share one template, which differs only in the form class; the dialog also
 * hands back a function that reads its result.
 */
#include "documents/settlements/SettlementWindows.h"

#include "documents/settlements/SelectRozliczeniaForm.h"

#include "core/vornIntegerDynArray.h"
#include "ui/launchers/WindowRegistry.h"

using kel::Decimal;

namespace {

template <class Form>
TWindow settlementWindow(const TEditorInputs& In)
{
    auto* form = new Form(In.Owner);
    form->SetCustomer(In.Values.value(QStringLiteral("CustomerId")).toInt());
    const QString name = In.Values.value(QStringLiteral("Name")).toString();
    if (!name.isEmpty())
        form->SetCustomerName(name);
    // A form whose query fails is deleted here and an empty window returned, so the preselection
    // below is applied only to an opened list.
    if (!form->OpenQuery()) {
        delete form;
        return TWindow();
    }
    form->SetPreselectedIds(In.Values.value(QStringLiteral("IDS")).value<TIntegerDynArray>());
    return TWindow(form);
}

} // namespace

void RegisterSettlementWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowSelectNaleznosciForm"), &settlementWindow<TSelectNaleznosciForm>);
    RegisterEditorWindow(QStringLiteral("ShowSelectZobowiazaniaForm"), &settlementWindow<TSelectZobowiazaniaForm>);
    RegisterEditorWindow(QStringLiteral("ShowInputKwotaForm"), [](const TEditorInputs& In) {
        auto* form = new TInputKwotaForm(In.Owner);
        form->SetPrompt(In.Values.value(QStringLiteral("Label")).toString());
        form->SetAmount(In.Values.value(QStringLiteral("Amount")).value<Decimal>());
        // The amount is read when this function is called, so the form must still exist then.
        return TWindow(form, [form] { return QVariantMap{{QStringLiteral("VALUE"), QVariant::fromValue(form->Amount())}}; });
    });
}
