#pragma once

// "Grupy towarów": the goods groups, filtered by a part of the name, with
// the group's own record editor.

#include "masterdata/common/DictionaryListForm.h"
#include "ui/BaseEditForm.h"

class QLineEdit;
class QPlainTextEdit;
class QTableView;

TDictionaryDef GrupaTowarowListDef();

class TListGrupaTowarowForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListGrupaTowarowForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                          kel::db::Connection* Connection = nullptr);
    void AddRecord() override;
    void EditRecord() override;
};

// "Grupa towarów": name and description of a group, read and written by
// id on the main connection (id 0: a new group).
class TEditGrupaTowarowFloatForm : public TBaseEditForm {
    Q_OBJECT
public:
    explicit TEditGrupaTowarowFloatForm(QWidget* Owner = nullptr);

    QLineEdit* edtNazwa = nullptr;
    QPlainTextEdit* edtOpis = nullptr;

    // The list to reload on the stored group once the editor has stored it.
    void SetCallerView(QTableView* View);

protected:
    void FormShow() override;
    bool ValidateData() override;
    void AfterSave() override;

private:
    QTableView* m_callerView = nullptr;
};
