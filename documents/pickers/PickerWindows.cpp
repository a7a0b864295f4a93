/*
 * Binds launcher names to functions that build the matching goods picker. The functions capture
 * nothing, so each window is made only from the inputs of its own call: owner, connection, the
 * document's line query and a value map turned into the picker's typed values.
 */
#include "documents/pickers/PickerWindows.h"

#include "documents/pickers/IssuePicker.h"
#include "documents/pickers/MovePicker.h"
#include "documents/pickers/PurchasePicker.h"
#include "documents/pickers/ReceiptPicker.h"
#include "documents/pickers/SalesPicker.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterPickerWindows()
{
    RegisterLinePicker(QStringLiteral("ShowSelectTowarDoWydaniaForm"), [](const TLinePickerInputs& In) {
        return TWindow(new TSelectTowarDoWydaniaForm(In.Owner, In.Connection, In.Lines,
                                                     TIssuePickerValues::FromMap(In.Values)));
    });
    RegisterLinePicker(QStringLiteral("ShowSelectTowarDoPrzesunieciaForm"), [](const TLinePickerInputs& In) {
        return TWindow(new TSelectTowarDoPrzesunieciaForm(In.Owner, In.Connection, In.Lines,
                                                          TMovePickerValues::FromMap(In.Values)));
    });
    RegisterLinePicker(QStringLiteral("ShowSelectTowarDoPrzyjeciaForm"), [](const TLinePickerInputs& In) {
        return TWindow(new TSelectTowarDoPrzyjeciaForm(In.Owner, In.Connection, In.Lines,
                                                       TReceiptPickerValues::FromMap(In.Values)));
    });
    // The invoice pickers also receive the document's VAT query, which the pickers above do
    // without.
    RegisterLinePicker(QStringLiteral("ShowSelectTowarDoFakturyForm"), [](const TLinePickerInputs& In) {
        return TWindow(new TSelectTowarDoFakturyForm(In.Owner, In.Connection, In.Lines, In.VatQuery,
                                                     TSalesPickerValues::FromMap(In.Values)));
    });
    RegisterLinePicker(QStringLiteral("ShowSelectTowarDoFakturyZakupuForm"), [](const TLinePickerInputs& In) {
        // The typed pointer is kept until PrepareLists has run, because that method belongs to
        // this picker; only then is it wrapped. In show mode 2 the list is therefore filled before
        // the window is returned.
        auto* picker = new TSelectTowarDoFakturyZakupuForm(In.Owner, In.Connection, In.Lines, In.VatQuery,
                                                           TPurchasePickerValues::FromMap(In.Values));
        // Prepared only: the invoice's line edit reads the lists.
        if (In.ShowMode == 2)
            picker->PrepareLists();
        return TWindow(picker);
    });
}
