/*
 * Hooks the lease windows into the shared registries: each document kind gets a factory that
 * creates its form, and the period dialog is handed over as a callback that passes From and To by
 * reference.
 */
#include "documents/leases/DokumentDD.h"
#include "documents/leases/DokumentDZ.h"
#include "documents/leases/EditOkresDZ.h"

#include "documents/base/DocumentKinds.h"
#include "documents/generators/LeaseDocuments.h"

void RegisterLeaseWindows()
{
    RegisterDocumentWindow(dwtDZ, [](const TDocumentWindowInputs& In) { return new TDokumentDZForm(In); });
    RegisterDocumentWindow(dwtDD, [](const TDocumentWindowInputs& In) { return new TDokumentDDForm(In); });
    SetLeasePeriodDialog([](QWidget* Owner, int DzId, QDate& From, QDate& To) {
        return ShowEditOkresDZForm(Owner, DzId, From, To);
    });
}
