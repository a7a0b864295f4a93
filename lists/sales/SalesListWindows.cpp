/*
 * Maps the names of three sales list windows to factory functions; no window is built at
 * registration, since each lambda constructs its form only when called, from the owner, mode,
 * application window and connection in its inputs.
 */
#include "lists/sales/SalesListWindows.h"

#include "lists/sales/ListFaktury.h"
#include "lists/sales/ListKorekty.h"
#include "lists/sales/ListParagony.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterSalesListWindows()
{
    // The purchase-origin variant of the launcher hands over the purchase
    // invoice's id and number; the plain one hands over nothing.
    RegisterListWindow(QStringLiteral("ShowListFakturyFloatForm"), [](const TListWindowInputs& In) {
        // A launch without these values gives a FilterKey of 0 and an empty FilterText, because a
        // missing entry converts to those defaults.
        auto* list = new TListFakturyFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection,
                                               In.Values.value(QStringLiteral("FilterKey")).toInt(),
                                               In.Values.value(QStringLiteral("FilterText")).toString());
        return TWindow(list);
    });
    RegisterListWindow(QStringLiteral("ShowListKorektyFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListKorektyFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListParagonyFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListParagonyFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
}
