/*
 * Hooks the bank-account list and its editor into the window registry, which builds them on demand
 * from the launcher's inputs.
 */
#include "masterdata/bankaccounts/BankAccountWindows.h"

#include "masterdata/bankaccounts/EditKontoBankowe.h"
#include "masterdata/bankaccounts/ListKontoBankowe.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterBankAccountWindows()
{
    RegisterListWindow(QStringLiteral("ShowListKontoBankoweForm"), [](const TListWindowInputs& In) {
        auto* list = new TListKontoBankoweForm(In.Owner, In.Mode, In.AppWindow, In.Connection);
        // Only the select launcher swaps the statement; opened otherwise, the list keeps its
        // maintenance query and check box.
        if (In.Launcher == QLatin1String("ShowListKontoBankoweFormSelect"))
            list->PrepareQuery(In.Values.value(QStringLiteral("KeepAccountId")).toInt(),
                               In.Values.value(QStringLiteral("OnlyActive")).toBool());
        return TWindow(list);
    });
    RegisterRowDialog(QStringLiteral("ShowEditKontoBankoweForm"), [](const TRowDialogInputs& In) {
        auto* dialog = new TEditKontoBankoweForm(In.Owner);
        // Filled before the dialog shows, since loading looks the currency up among the items.
        dialog->SetCurrencies(In.LookupQuery);
        dialog->SetRow(In.Query);
        return TWindow(dialog);
    });
}
