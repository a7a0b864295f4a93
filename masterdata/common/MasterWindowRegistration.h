#pragma once

// How the master-data families register their usual windows behind their
// launcher rows: a list on the connection the row names, and an editor on
// the launcher's transaction.

#include "ui/launchers/WindowRegistry.h"

template <class List>
void RegisterMasterList(const char* Name)
{
    RegisterListWindow(QString::fromLatin1(Name), [](const TListWindowInputs& In) {
        auto* list = new List(In.Owner, In.Mode, In.AppWindow, In.Connection);
        list->SetMultiSelect(In.MultiSelect);
        return TWindow(list);
    });
}

// The editor gets the launcher's transaction with the row in it (a new one
// as the launcher's placeholder) and commits it itself.
template <class Editor>
void RegisterTransactionEditor(const char* Name)
{
    RegisterEditorWindow(QString::fromLatin1(Name), [](const TEditorInputs& In) {
        auto* editor = new Editor(In.Owner, In.Connection);
        editor->SetRecordId(In.Id);
        editor->SetNewRecord(In.IsNew);
        return TWindow(editor);
    });
}
