/*
 * Registers factories for the demand list, its editor and the payable picker. Each builds the
 * window and passes on its inputs before returning it; the picker also returns a function that
 * reads its result.
 */
#include "lists/demands/DemandListWindows.h"

#include "lists/demands/EditWezwanie.h"
#include "lists/demands/ListWezwanie.h"
#include "lists/demands/SelectZobowiazanie.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterDemandListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListWezwanieForm"), [](const TListWindowInputs& In) {
        auto* list = new TListWezwanieForm(In.Owner, In.Connection);
        // A missing CustomerId converts to 0.
        list->SetFirmaID(In.Values.value(QStringLiteral("CustomerId")).toInt());
        return TWindow(list);
    });
    RegisterEditorWindow(QStringLiteral("ShowEditWezwanieForm"), [](const TEditorInputs& In) {
        auto* editor = new TEditWezwanieForm(In.Owner, In.Connection);
        editor->SetRecordId(In.Id);
        return TWindow(editor);
    });
    RegisterListWindow(QStringLiteral("ShowSelectZobowiazanieForm"), [](const TListWindowInputs& In) {
        auto* picker = new TSelectZobowiazanieForm(In.Owner, In.Connection);
        // The function holds a plain pointer to the picker, so it must be called while that window
        // exists.
        return TWindow(picker, [picker] {
            // COUNT is 1 only for a payable with a positive id. For one outside the system COUNT
            // and ID are 0, while NR, DATA and VALUE are still handed over.
            const bool chosen = !picker->OutOfSystem() && picker->ChosenId() > 0;
            return QVariantMap{{QStringLiteral("COUNT"), chosen ? 1 : 0},
                               {QStringLiteral("ID"), chosen ? picker->ChosenId() : 0},
                               {QStringLiteral("NR"), picker->ChosenNumber()},
                               {QStringLiteral("DATA"), picker->ChosenDate()},
                               {QStringLiteral("VALUE"), picker->ChosenSupplier()}};
        });
    });
}
