#include "masterdata/vat/VatWindows.h"

#include "masterdata/vat/ListVAT.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterVatWindows()
{
    RegisterListWindow(QStringLiteral("ShowListVATForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListVATForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
}
