#include "documents/cashbank/CashBankWindows.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/cashbank/DokumentKasowy.h"
#include "documents/cashbank/SettlementDialogs.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

// The picker of a document settling the item of Args.Id; it stays open
// until the user closes it.
template <class Picker>
void showPicker(const TLaunchArgs& Args)
{
    if (Args.Id == 0)
        return;
    Picker picker(Args.Owner);
    picker.SetItemId(Args.Id);
    picker.ShowModal();
}

} // namespace

void RegisterCashBankWindows()
{
    for (int type : {int(dwtKP), int(dwtKW), int(dwtBP), int(dwtBW)})
        RegisterDocumentWindow(type, &CreateCashBankWindow);
    RegisterFormLauncher(QStringLiteral("ShowSelectKPForm"), &showPicker<TSelectKPForm>);
    RegisterFormLauncher(QStringLiteral("ShowSelectKWForm"), &showPicker<TSelectKWForm>);
}
