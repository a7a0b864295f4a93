#pragma once

// "Cenniki": the price lists with their parameters and update date. Add
// and edit open the editor modally on a transaction of its own; the copy
// makes "<name>-KOPIA" with the lines (no customers) on a new transaction
// and opens the editor on it, so "Anuluj" leaves nothing. Export and import
// of lists go through the price-list spreadsheets.

#include "masterdata/common/DictionaryListForm.h"

class TListCennikFloatForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListCennikFloatForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                         kel::db::Connection* Connection = nullptr);

    QAction* actKopiuj = nullptr;
    QAction* actExportCennika = nullptr;
    QAction* actImportCennika = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    // "Nowy cennik z istniejącego cennika" for the current list.
    void CopyRecord();
    void ExportLists();
    void ImportList();
    void UpdateActions() override;

    int SelectedRowCount() const;
};
