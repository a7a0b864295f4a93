/*
 * Registers the production windows with their openers: the recipe list, recipe editor and ZP list
 * under launcher names, the ZP document under its kind with a factory building a new form per
 * call.
 */
#include "documents/production/DokumentZP.h"
#include "documents/production/EditReceptura.h"
#include "documents/production/ListReceptura.h"
#include "documents/production/ListZP.h"

#include "documents/base/DocumentKinds.h"
#include "masterdata/common/MasterWindowRegistration.h"

void RegisterProductionWindows()
{
    RegisterMasterList<TListRecepturaForm>("ShowListRecepturaForm");
    RegisterTransactionEditor<TEditRecepturaForm>("ShowEditRecepturaForm");
    RegisterMasterList<TListZPForm>("ShowListZPForm");
    RegisterDocumentWindow(dwtZP, [](const TDocumentWindowInputs& In) { return new TDokumentZPForm(In); });
}
