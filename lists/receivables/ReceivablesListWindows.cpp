#include "lists/receivables/ReceivablesListWindows.h"

#include "lists/receivables/ListOpenItems.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterReceivablesListWindows()
{
    RegisterListWindow(QStringLiteral("ShowListNaleznosciFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListNaleznosciFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListZobowiazaniaFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListZobowiazaniaFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
}
