#pragma once

// "Stawki podatku VAT": every VAT rate, or those valid today, with the
// editor bound to the list's row. Rates that the database defines or that
// anything uses are never deleted.

#include "masterdata/common/MasterListForm.h"

class QAction;

class TListVATForm : public TMasterListForm {
    Q_OBJECT
public:
    TListVATForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                 kel::db::Connection* Connection = nullptr);

    // "Pokaż tylko aktualne stawki" in the menu "&Widok".
    QAction* actTylkoAktualne = nullptr;

    void AddRecord();
    void EditRecord();
    void DeleteRecord();
    void UpdateActions() override;

protected:
    void FormShow() override;

private:
    void editRow(int Id, bool Locked);
    void reopen();
};
