#pragma once

// "Receptury": the recipes with their product and receiving warehouse. Add
// and edit open the recipe editor modally on a transaction of its own; a
// recipe the database keeps on delete (one that production orders use) is
// told with the server's text. "Utwórz zlecenie produkcyjne" makes a
// production order of one unit of the current recipe on a new transaction
// and opens it as a new document that owns that transaction.
//
// A recipe is part of its product's data: adding, changing and deleting
// recipes takes the right to modify goods ("Modyfikacja towarów"); making
// a production order takes the right to create warehouse documents.
// Without the right the action is disabled, and refused with the rights
// message when called anyway.

#include "masterdata/common/DictionaryListForm.h"

class TListRecepturaForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListRecepturaForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                       kel::db::Connection* Connection = nullptr);

    QAction* actUtworzZlecenie = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    bool CanAdd() override;
    bool CanEdit() override;
    bool CanDelete() override;
    // The production order of the current recipe; false when none was made.
    bool CreateProductionOrder();
    void UpdateActions() override;
};
