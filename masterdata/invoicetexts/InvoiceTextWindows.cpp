/*
 * Ties the list and editor classes of the invoice texts to the launcher names that open them. The
 * lists and the transaction editors use different registration templates, because a list takes a
 * mode and an application window while an editor takes only an owner and a connection.
 */
#include "masterdata/invoicetexts/InvoiceTextWindows.h"

#include "masterdata/common/MasterWindowRegistration.h"
#include "masterdata/invoicetexts/InvoiceTextEditors.h"
#include "masterdata/invoicetexts/InvoiceTextLists.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterInvoiceTextWindows()
{
    RegisterMasterList<TListFakturaOznaczenieForm>("ShowListFakturaOznaczenieForm");
    RegisterMasterList<TListFakturaDataForm>("ShowListFakturaDataForm");
    RegisterTransactionEditor<TEditFakturaOznaczenieForm>("ShowEditFakturaOznaczenieForm");
    RegisterTransactionEditor<TEditFakturaDataForm>("ShowEditFakturaDataForm");
    RegisterTransactionEditor<TEditFakturaNaglowekForm>("ShowEditFakturaNaglowekForm");
    RegisterTransactionEditor<TEditFakturaZaliczkowaNaglowekForm>("ShowEditFakturaZaliczkowaNaglowekForm");
    RegisterTransactionEditor<TEditFakturaKoncowaNaglowekForm>("ShowEditFakturaKoncowaNaglowekForm");
}
