/*
 * Registers the factory that opens the demand window for the firm in the inputs and reads back its
 * demand's ID on request.
 */
#include "documents/demands/DemandWindows.h"

#include "documents/demands/WezwanieDoZaplaty.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterDemandWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowWezwanieDoZaplatyForm"), [](const TEditorInputs& In) {
        auto* form = new TWezwanieDoZaplatyForm(In.Owner);
        form->SetFirmaId(In.Id);
        return TWindow(form, [form] { return QVariantMap{{QStringLiteral("ID"), form->DemandId()}}; });
    });
}
