/*
 * Ties three launcher names to factories that create the matching settings window when called.
 * Each window gets the launcher's owner; only the company settings one also takes the connection
 * handed in, so the other two ignore it.
 */
#include "masterdata/settings/SettingsWindows.h"

#include "masterdata/settings/EditUstawienia.h"
#include "masterdata/settings/EditUstawieniaLokalne.h"
#include "masterdata/settings/OpcjeWydrDokument.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterSettingsWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowEditUstawieniaForm"), [](const TEditorInputs& In) {
        return TWindow(new TEditUstawieniaForm(In.Owner, In.Connection));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditUstawieniaLokalneForm"), [](const TEditorInputs& In) {
        return TWindow(new TEditUstawieniaLokalneForm(In.Owner));
    });
    RegisterEditorWindow(QStringLiteral("ShowOpcjeWydrukuDokumentu"), [](const TEditorInputs& In) {
        return TWindow(new TOpcjeWydrukuDokumentu(In.Owner));
    });
}
