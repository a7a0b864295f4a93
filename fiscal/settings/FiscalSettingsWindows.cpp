#include "fiscal/settings/FiscalSettingsWindows.h"

#include "fiscal/settings/EditDrukarkaFiskalna.h"
#include "ui/MirtLaunchers.h"

void RegisterFiscalSettingsWindows()
{
    // Always modal: the caller reloads the settings once the window is gone.
    RegisterFormLauncher(QStringLiteral("ShowEditDrukarkaFiskalnaForm"), [](const TLaunchArgs& Args) {
        TEditDrukarkaFiskalnaForm form(Args.Owner);
        form.ShowModal();
    });
}
