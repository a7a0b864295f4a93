/*
 * Ties two launcher names to functions that build the profile list and the profile editor from the
 * inputs they are handed, so that a caller can open either window without knowing its class.
 */
#include "masterdata/profiles/ProfileWindows.h"

#include "masterdata/profiles/EditProfil.h"
#include "masterdata/profiles/ListProfil.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterProfileWindows()
{
    RegisterListWindow(QStringLiteral("ShowListProfilFloatForm"), [](const TListWindowInputs& In) {
        auto* list = new TListProfilFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection);
        list->SetMultiSelect(In.MultiSelect);
        return TWindow(list);
    });
    RegisterEditorWindow(QStringLiteral("ShowEditProfilForm"), [](const TEditorInputs& In) {
        auto* editor = new TEditProfilForm(In.Owner, In.Connection);
        editor->SetRecordId(In.Id);
        editor->SetNewRecord(In.IsNew);
        return TWindow(editor);
    });
}
