/*
 * Registers the factories of the cash and the bank list under their launcher names; each builds a
 * new form from the owner, mode, application window and connection it is given.
 */
#include "lists/cashbank/CashBankListWindows.h"

#include "lists/cashbank/CashBankLists.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterCashBankListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListKPKWFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListKPKWFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListBPBWFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListBPBWFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
}
