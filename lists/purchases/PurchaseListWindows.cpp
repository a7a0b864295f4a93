/*
 * Ties launcher names to factories that build the purchase windows from the inputs the launcher
 * passes. The three document lists take owner, mode, application window and connection; the
 * attachment windows take their further inputs by name from Values. The registered names are plain
 * strings, so a launcher has to use exactly the same spelling.
 */
#include "lists/purchases/PurchaseListWindows.h"

#include "lists/purchases/ListFakturyZakupu.h"
#include "lists/purchases/ListKFZ.h"
#include "lists/purchases/ListNK.h"
#include "lists/purchases/Zalacznik.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterPurchaseListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListFakturyZakupuFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListFakturyZakupuFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListKFZFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListKFZFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListNKFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListNKFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    // A missing OwnerKind or OwnerId reads as 0, and kind 0 matches no owner column, so such a
    // window lists nothing.
    RegisterListWindow(QStringLiteral("ShowListZalacznikForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListZalacznikForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("OwnerKind")).toInt(),
                                              In.Values.value(QStringLiteral("OwnerId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditZalacznikForm"), [](const TEditorInputs& In) {
        auto* editor = new TEditZalacznikForm(In.Owner, In.Connection, In.Id, In.IsNew,
                                              In.Values.value(QStringLiteral("OwnTransaction")).toBool());
        // The second argument reads the record id back from the editor when it is called.
        return TWindow(editor, [editor] { return QVariantMap{{QStringLiteral("ID"), editor->RecordId()}}; });
    });
}
