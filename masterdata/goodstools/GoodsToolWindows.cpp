/*
 * Ties two launcher names to functions that create the matching form for the given owner and hand
 * it back as a window.
 */
#include "masterdata/goodstools/GoodsToolWindows.h"

#include "masterdata/goodstools/EditKodKreskowy.h"
#include "masterdata/goodstools/ImportKodTowaru.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterGoodsToolWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowImportKodTowaruForm"), [](const TEditorInputs& In) {
        return TWindow(new TImportKodTowaruForm(In.Owner));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditKodKreskowyForm"), [](const TEditorInputs& In) {
        auto* form = new TEditKodKreskowyForm(In.Owner);
        // Values the launcher doesn't pass become an empty barcode and ID 0, which selects the
        // first definition.
        form->SetInputs(In.Values.value(QStringLiteral("Barcode")).toString(),
                        In.Values.value(QStringLiteral("BarcodeDefinitionId")).toInt());
        return TWindow(form);
    });
}
