/*
 * Binds three window names to code that builds the goods list, the goods-groups list and the group
 * editor, handing the launcher's inputs to their constructors.
 */
#include "masterdata/goodslist/GoodsListWindows.h"

#include "masterdata/common/MasterWindowRegistration.h"
#include "masterdata/goodslist/ListGrupaTowarow.h"
#include "masterdata/goodslist/ListTowary.h"
#include "ui/BaseListForm.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterGoodsListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListTowaryFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListTowaryFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterMasterList<TListGrupaTowarowForm>("ShowListGrupaTowarowForm");
    // Opened from the groups list, the editor puts that list on the stored
    // group when it closes.
    RegisterEditorWindow(QStringLiteral("ShowEditGrupaTowarowFloatForm"), [](const TEditorInputs& In) {
        auto* editor = new TEditGrupaTowarowFloatForm(In.Owner);
        // The id goes in before the view, because SetCallerView stores the current record id
        // together with the view.
        editor->SetRecordId(In.Id);
        if (auto* list = qobject_cast<TBaseListForm*>(In.Owner))
            editor->SetCallerView(list->GridListaViewTable);
        return TWindow(editor);
    });
}
