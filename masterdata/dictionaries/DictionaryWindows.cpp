#include "masterdata/dictionaries/DictionaryWindows.h"

#include "masterdata/dictionaries/DictionaryDialogs.h"
#include "masterdata/dictionaries/DictionaryEditors.h"
#include "masterdata/dictionaries/DictionaryLists.h"
#include "ui/launchers/WindowRegistry.h"

#include <QTableView>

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

// An editor of its own row on the main connection; a list that opens it
// is reloaded on the stored row.
template <class Editor>
void registerOwnRowEditor(const char* Name)
{
    RegisterEditorWindow(QString::fromLatin1(Name), [](const TEditorInputs& In) {
        auto* editor = new Editor(In.Owner);
        editor->SetRecordId(In.Id);
        if (auto* list = qobject_cast<TBaseListForm*>(In.Owner))
            editor->SetCallerView(list->GridListaViewTable);
        return TWindow(editor);
    });
}

// An editor on the launcher's transaction.
template <class Editor>
void registerTransactionEditor(const char* Name)
{
    RegisterEditorWindow(QString::fromLatin1(Name), [](const TEditorInputs& In) {
        auto* editor = new Editor(In.Owner, In.Connection);
        editor->SetRecordId(In.Id);
        editor->SetNewRecord(In.IsNew);
        return TWindow(editor);
    });
}

template <class Dialog>
void registerRowDialog(const char* Name)
{
    RegisterRowDialog(QString::fromLatin1(Name), [](const TRowDialogInputs& In) {
        auto* dialog = new Dialog(In.Owner);
        dialog->SetValues(In.Values);
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
}

} // namespace

void RegisterDictionaryWindows()
{
    registerList<TListWalutaForm>("ShowListWalutaForm");
    registerList<TListJednostkaMiaryForm>("ShowListJednostkaMiaryForm");
    registerList<TListFormaPlatnosciForm>("ShowListFormaPlatnosciForm");
    registerList<TListRabatyForm>("ShowListRabatyForm");
    registerList<TListTypDokumentuForm>("ShowListTypDokumentuForm");
    registerList<TListTypKwituForm>("ShowListTypKwituForm");
    registerList<TListTypRozchoduForm>("ShowListTypRozchoduForm");
    registerList<TListCechaDefinicjaFloatForm>("ShowListCechaDefinicjaFloatForm");
    registerList<TListOpakowanieForm>("ShowListOpakowanieForm");
    registerList<TListBateriaForm>("ShowListBateriaForm");
    registerList<TListBateriaRodzajForm>("ShowListBateriaRodzajForm");
    // The mail window's picker reads the chosen template.
    RegisterListWindow(QStringLiteral("ShowListSzablonPocztaForm"), [](const TListWindowInputs& In) {
        auto* list = new TListSzablonPocztaForm(In.Owner, In.Mode, In.AppWindow, In.Connection);
        return TWindow(list, [list] {
            return QVariantMap{{QStringLiteral("TYTUL"), list->GetTytul()}, {QStringLiteral("TRESC"), list->GetTresc()}};
        });
    });

    registerOwnRowEditor<TEditWalutaForm>("ShowEditWalutaForm");
    registerOwnRowEditor<TEditCechaDefinicjaFloatForm>("ShowEditCechaDefinicjaFloatForm");

    registerTransactionEditor<TEditOpakowanieForm>("ShowEditOpakowanieForm");
    registerTransactionEditor<TEditBateriaForm>("ShowEditBateriaForm");
    registerTransactionEditor<TEditBateriaRodzajForm>("ShowEditBateriaRodzajForm");
    registerTransactionEditor<TEditSzablonPocztaForm>("ShowEditSzablonPocztaForm");

    registerRowDialog<TEditFormaPlatnosciForm>("ShowEditFormaPlatnosciForm");
    registerRowDialog<TEditRabatForm>("ShowEditRabatForm");
    registerRowDialog<TEditTypDokumentuForm>("ShowEditTypDokumentuForm");
    registerRowDialog<TEditTypKwituForm>("ShowEditTypKwituForm");
}
