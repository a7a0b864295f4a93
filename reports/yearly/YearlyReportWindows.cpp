/*
 * Makes the yearly and demand reports known to the document opener: one call registers the
 * parameter dialogs, then ties each of three window types to a factory that creates its form on
 * the heap from the inputs it is handed.
 */
#include "reports/yearly/YearlyReportWindows.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "reports/yearly/RaportRocznie.h"
#include "reports/yearly/RaportRocznieParam.h"
#include "reports/yearly/RaportZapotrzebowanie.h"

void RegisterYearlyReportWindows()
{
    RegisterYearlyParamDialogs();
    RegisterDocumentWindow(dwtRaportKlientRocznie,
                           [](const TDocumentWindowInputs& In) { return new TRaportKlientRocznieForm(In); });
    RegisterDocumentWindow(dwtRaportGrupaRocznie,
                           [](const TDocumentWindowInputs& In) { return new TRaportGrupaRocznieForm(In); });
    RegisterDocumentWindow(dwtRaportZapotrzebowanie,
                           [](const TDocumentWindowInputs& In) { return new TRaportZapotrzebowanieForm(In); });
}
