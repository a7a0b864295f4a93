/*
 * Ties launcher names to factories that build the VAT list or a price dialog from the inputs of
 * the call.
 */
#include "masterdata/vat/VatWindows.h"

#include "masterdata/vat/EditCenaNetto.h"
#include "masterdata/vat/EditMultiCena.h"
#include "masterdata/vat/ListVAT.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterVatWindows()
{
    RegisterListWindow(QStringLiteral("ShowListVATForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListVATForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditMultiCenaForm"), [](const TEditorInputs& In) {
        auto* dialog = new TEditMultiCenaForm(In.Owner);
        // The reader holds a bare pointer to the dialog, so it may run only while the dialog
        // exists.
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
    RegisterEditorWindow(QStringLiteral("ShowEditCenaNettoForm"), [](const TEditorInputs& In) {
        auto* dialog = new TEditCenaNettoForm(In.Owner);
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
}
