#include "masterdata/common/CommonMasterWindows.h"

#include "masterdata/common/EditGrupaTowarow.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterCommonMasterWindows()
{
    // Both the new and the edit launcher open this window.
    RegisterRowDialog(QStringLiteral("ShowEditGrupaTowarowFormNew"), [](const TRowDialogInputs& In) {
        auto* d = new TEditGrupaTowarowForm(In.Owner);
        d->SetValues(In.Values);
        return TWindow(d, [d] { return d->Values(); });
    });
}
