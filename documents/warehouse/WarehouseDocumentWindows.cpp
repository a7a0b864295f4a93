/*
 * Maps five document kinds to small factories that build the matching form from the opener's
 * inputs, so the opener can create a window from its kind alone.
 */
#include "documents/warehouse/WarehouseDocumentWindows.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/warehouse/DokumentIW.h"
#include "documents/warehouse/DokumentMM.h"
#include "documents/warehouse/DokumentPZ.h"
#include "documents/warehouse/DokumentWZ.h"
#include "documents/warehouse/DokumentZO.h"

void RegisterWarehouseDocumentWindows()
{
    // The lambdas capture nothing, so a registration depends on no local state and no form is
    // built until its lambda runs.
    RegisterDocumentWindow(dwtPZ, [](const TDocumentWindowInputs& In) { return new TDokumentPZForm(In); });
    RegisterDocumentWindow(dwtMM, [](const TDocumentWindowInputs& In) { return new TDokumentMMForm(In); });
    RegisterDocumentWindow(dwtWZ, [](const TDocumentWindowInputs& In) { return new TDokumentWZForm(In); });
    RegisterDocumentWindow(dwtIW, [](const TDocumentWindowInputs& In) { return new TDokumentIWForm(In); });
    RegisterDocumentWindow(dwtZO, [](const TDocumentWindowInputs& In) { return new TDokumentZOForm(In); });
}
