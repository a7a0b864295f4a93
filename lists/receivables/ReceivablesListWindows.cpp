/*
 * Stores one factory per launcher name, and each factory builds its window from the inputs it is
 * given when it is called. The names are looked up as text, so they have to match the launcher's
 * spelling exactly.
 */
#include "lists/receivables/ReceivablesListWindows.h"

#include "lists/receivables/ListOpenItems.h"
#include "lists/receivables/ListSettlements.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterReceivablesListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListNaleznosciFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListNaleznosciFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListZobowiazaniaFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListZobowiazaniaFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    // The filtered launchers open these windows with the customer preset.
    RegisterListWindow(QStringLiteral("ShowListRozliczeniaNaleznosciFloatForm"), [](const TListWindowInputs& In) {
        // The preset is set on the new form before it is handed back, so it is in place before the
        // caller can show the window. Without a CustomerId among the values toInt gives 0, which
        // the settlement statements read as every customer.
        auto* f = new TListRozliczeniaNaleznosciFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection);
        f->SetPresetCustomer(In.Values.value(QStringLiteral("CustomerId")).toInt());
        return TWindow(f);
    });
    RegisterListWindow(QStringLiteral("ShowListRozliczeniaZobowiazaniaFloatForm"), [](const TListWindowInputs& In) {
        auto* f = new TListRozliczeniaZobowiazaniaFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection);
        f->SetPresetCustomer(In.Values.value(QStringLiteral("CustomerId")).toInt());
        return TWindow(f);
    });
}
