#include "masterdata/invoicetexts/InvoiceTextWindows.h"

#include "masterdata/invoicetexts/InvoiceTextEditors.h"
#include "masterdata/invoicetexts/InvoiceTextLists.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

template <class List>
void registerList(const char* Name)
{
    RegisterListWindow(QString::fromLatin1(Name), [](const TListWindowInputs& In) {
        auto* list = new List(In.Owner, In.Mode, In.AppWindow, In.Connection);
        list->SetMultiSelect(In.MultiSelect);
        return TWindow(list);
    });
}

template <class Editor>
void registerEditor(const char* Name)
{
    RegisterEditorWindow(QString::fromLatin1(Name), [](const TEditorInputs& In) {
        auto* editor = new Editor(In.Owner, In.Connection);
        editor->SetRecordId(In.Id);
        editor->SetNewRecord(In.IsNew);
        return TWindow(editor);
    });
}

} // namespace

void RegisterInvoiceTextWindows()
{
    registerList<TListFakturaOznaczenieForm>("ShowListFakturaOznaczenieForm");
    registerList<TListFakturaDataForm>("ShowListFakturaDataForm");
    registerEditor<TEditFakturaOznaczenieForm>("ShowEditFakturaOznaczenieForm");
    registerEditor<TEditFakturaDataForm>("ShowEditFakturaDataForm");
    registerEditor<TEditFakturaNaglowekForm>("ShowEditFakturaNaglowekForm");
    registerEditor<TEditFakturaZaliczkowaNaglowekForm>("ShowEditFakturaZaliczkowaNaglowekForm");
    registerEditor<TEditFakturaKoncowaNaglowekForm>("ShowEditFakturaKoncowaNaglowekForm");
}
