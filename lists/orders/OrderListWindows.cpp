#include "lists/orders/OrderListWindows.h"

#include "lists/orders/ListOS.h"

#include "documents/orders/OrderRules.h"
#include "lists/documents/DocumentDelete.h"
#include "ui/launchers/WindowRegistry.h"

void InstallProFormaDeleter()
{
    kel::orders::SetProFormaDeleter([](kel::db::Connection& Tx, int InvoiceId) {
        TDocumentDeleter(SalesInvoiceDeleteKind()).Delete(Tx, InvoiceId, false, false);
    });
}

void RegisterOrderListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListOSFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListOSFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    InstallProFormaDeleter();
}
