/*
 * Ties launcher row names to lambdas that build the customer windows from the inputs handed over.
 * Editor windows and list windows go through separate registration calls with their own input
 * types. A lambda that has something to give back also passes TWindow a function returning a map
 * of results, which callers read by key.
 */
#include "masterdata/customers/CustomerWindows.h"

#include "masterdata/customers/CustomerGroups.h"
#include "masterdata/customers/EditKlient.h"
#include "masterdata/customers/ListKontrahenci.h"
#include "masterdata/customers/SelectKontrahent.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterCustomerWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowEditKlientForm"), [](const TEditorInputs& In) {
        auto* form = new TEditKlientForm(In.Owner, In.AppWindow, In.CallerForm, In.Connection);
        form->SetInputs(In.Id, In.IsNew, In.Modal);
        // Captures the form pointer and asks for the id at the time of the call, so the form must
        // still exist then.
        return TWindow(form, [form] { return QVariantMap{{QStringLiteral("ID"), form->CustomerId()}}; });
    });
    RegisterEditorWindow(QStringLiteral("ShowEditOsobaForm"), [](const TEditorInputs& In) {
        // A missing CustomerId entry reads as 0, since value() gives an empty QVariant.
        return TWindow(new TEditOsobaForm(In.Owner, In.Connection, In.Id,
                                          In.Values.value(QStringLiteral("CustomerId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditGrupaKontrahentowFloatForm"), [](const TEditorInputs& In) {
        return TWindow(new TEditGrupaKontrahentowFloatForm(In.Owner, In.Id));
    });
    RegisterListWindow(QStringLiteral("ShowListGrupaFirmForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListGrupaFirmForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListKontrahenciFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListKontrahenciFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    auto picker = [](const TListWindowInputs& In) {
        auto* p = new TSelectKontrahentForm(In.Owner, In.Connection);
        // Without entries in Values the filter starts empty and the focus id is 0.
        p->SetInputs(In.Values.value(QStringLiteral("FilterText")).toString(),
                     In.Values.value(QStringLiteral("FocusId")).toInt());
        return TWindow(p, [p] {
            return QVariantMap{{QStringLiteral("ID"), p->ChosenId()}, {QStringLiteral("NAZWA"), p->ChosenName()}};
        });
    };
    RegisterListWindow(QStringLiteral("ShowSelectKontrahentForm"), picker);
}
