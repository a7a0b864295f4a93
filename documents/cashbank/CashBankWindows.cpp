#include "documents/cashbank/CashBankWindows.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/cashbank/DokumentKasowy.h"

void RegisterCashBankWindows()
{
    for (int type : {int(dwtKP), int(dwtKW), int(dwtBP), int(dwtBW)})
        RegisterDocumentWindow(type, &CreateCashBankWindow);
}
