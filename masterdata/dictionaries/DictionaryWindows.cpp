/*
 * Ties window names to functions that build the dictionary lists and editors, so that a window can
 * be opened by name without its class being known to the caller. Registering builds nothing: a
 * function runs when its window is asked for and gets the owner and the other inputs then. Lists,
 * editors that load a row by id, editors on a transaction and dialogs that work on a map of values
 * go through separate helpers. A window that has something to give back returns a second function
 * next to the widget, which reads the result from it.
 */
#include "masterdata/dictionaries/DictionaryWindows.h"

#include "masterdata/common/MasterWindowRegistration.h"
#include "masterdata/dictionaries/DictionaryDialogs.h"
#include "masterdata/dictionaries/DictionaryEditors.h"
#include "masterdata/dictionaries/DictionaryLists.h"
#include "ui/launchers/WindowRegistry.h"

#include <QTableView>

namespace {

// An editor of its own row on the main connection; a list that opens it
// is reloaded on the stored row.
template <class Editor>
void registerOwnRowEditor(const char* Name)
{
    // The class is fixed by the template argument and the name is the lookup key, so adding an
    // editor of this kind takes one call in RegisterDictionaryWindows.
    RegisterEditorWindow(QString::fromLatin1(Name), [](const TEditorInputs& In) {
        auto* editor = new Editor(In.Owner);
        editor->SetRecordId(In.Id);
        // The cast gives null when the owner is no list window, or when there is no owner; the
        // editor then opens without a view to reload.
        if (auto* list = qobject_cast<TBaseListForm*>(In.Owner))
            editor->SetCallerView(list->GridListaViewTable);
        return TWindow(editor);
    });
}

template <class Dialog>
void registerRowDialog(const char* Name)
{
    // The dialog gets its values before it is handed over, and the caller stores what comes back.
    RegisterRowDialog(QString::fromLatin1(Name), [](const TRowDialogInputs& In) {
        auto* dialog = new Dialog(In.Owner);
        dialog->SetValues(In.Values);
        // The function holds the bare dialog pointer, so the values can be read only while the
        // dialog still exists.
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
}

} // namespace

void RegisterDictionaryWindows()
{
    // The names are plain text to the compiler: a changed one still builds, and has to be changed
    // wherever the window is asked for.
    RegisterMasterList<TListWalutaForm>("ShowListWalutaForm");
    RegisterMasterList<TListJednostkaMiaryForm>("ShowListJednostkaMiaryForm");
    RegisterMasterList<TListFormaPlatnosciForm>("ShowListFormaPlatnosciForm");
    RegisterMasterList<TListRabatyForm>("ShowListRabatyForm");
    RegisterMasterList<TListTypDokumentuForm>("ShowListTypDokumentuForm");
    RegisterMasterList<TListTypKwituForm>("ShowListTypKwituForm");
    RegisterMasterList<TListTypRozchoduForm>("ShowListTypRozchoduForm");
    RegisterMasterList<TListCechaDefinicjaFloatForm>("ShowListCechaDefinicjaFloatForm");
    RegisterMasterList<TListOpakowanieForm>("ShowListOpakowanieForm");
    RegisterMasterList<TListBateriaForm>("ShowListBateriaForm");
    RegisterMasterList<TListBateriaRodzajForm>("ShowListBateriaRodzajForm");
    // The mail window's picker reads the chosen template.
    RegisterListWindow(QStringLiteral("ShowListSzablonPocztaForm"), [](const TListWindowInputs& In) {
        auto* list = new TListSzablonPocztaForm(In.Owner, In.Mode, In.AppWindow, In.Connection);
        // Read through the list pointer when called, so it gives the template current at that
        // moment and needs the list to be alive.
        return TWindow(list, [list] {
            return QVariantMap{{QStringLiteral("TYTUL"), list->GetTytul()}, {QStringLiteral("TRESC"), list->GetTresc()}};
        });
    });

    registerOwnRowEditor<TEditWalutaForm>("ShowEditWalutaForm");
    registerOwnRowEditor<TEditCechaDefinicjaFloatForm>("ShowEditCechaDefinicjaFloatForm");

    RegisterTransactionEditor<TEditOpakowanieForm>("ShowEditOpakowanieForm");
    RegisterTransactionEditor<TEditBateriaForm>("ShowEditBateriaForm");
    RegisterTransactionEditor<TEditBateriaRodzajForm>("ShowEditBateriaRodzajForm");
    RegisterTransactionEditor<TEditSzablonPocztaForm>("ShowEditSzablonPocztaForm");

    registerRowDialog<TEditFormaPlatnosciForm>("ShowEditFormaPlatnosciForm");
    registerRowDialog<TEditRabatForm>("ShowEditRabatForm");
    registerRowDialog<TEditTypDokumentuForm>("ShowEditTypDokumentuForm");
    registerRowDialog<TEditTypKwituForm>("ShowEditTypKwituForm");
}
