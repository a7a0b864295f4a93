/*
 * Connects launcher names with functions that build the list windows, so a window is created only
 * when its name is launched, with the owner, mode and connection of that launch. The same
 * registration installs the pro forma deleter, so one call prepares both.
 */
#include "lists/orders/OrderListWindows.h"

#include "lists/orders/ListOS.h"
#include "lists/orders/ListZamowienia.h"
#include "lists/orders/ListZamowieniaWewnetrzne.h"
#include "lists/orders/SelectZMO.h"

#include "documents/orders/OrderRules.h"
#include "lists/documents/DocumentDelete.h"
#include "ui/launchers/WindowRegistry.h"

void InstallProFormaDeleter()
{
    // A new deleter is built for each call and works on the connection passed in, so the deletion
    // stands or falls with the caller's transaction.
    kel::orders::SetProFormaDeleter([](kel::db::Connection& Tx, int InvoiceId) {
        TDocumentDeleter(SalesInvoiceDeleteKind()).Delete(Tx, InvoiceId, false, false);
    });
}

void RegisterOrderListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListOSFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListOSFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListZamowieniaObceFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListZamowieniaObceFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListZamowieniaWlasneFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListZamowieniaWlasneFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListZamowieniaFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListZamowieniaFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowSelectZMOForm"), [](const TListWindowInputs& In) {
        // A missing CustomerId reads as 0.
        auto* picker = new TSelectZMOForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("CustomerId")).toInt());
        // The second function reads the picker's answer when it is called, so the picker must
        // still exist then. An answer of 0 or below is reported as ID 0, so callers have one value
        // to test for no order.
        return TWindow(picker, [picker] {
            const int answer = picker->Answer();
            return QVariantMap{{QStringLiteral("ID"), answer > 0 ? answer : 0}};
        });
    });
    InstallProFormaDeleter();
}
