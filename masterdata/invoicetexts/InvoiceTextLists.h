#pragma once

// The lists of invoice marks and additional-date labels. Their editors work
// on a transaction of their own; a delete refused because invoices use the
// row says so and leaves the list as it was.

#include "masterdata/common/DictionaryListForm.h"

class TListFakturaOznaczenieForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListFakturaOznaczenieForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                               kel::db::Connection* Connection = nullptr);
    void AddRecord() override;
    void EditRecord() override;
};

class TListFakturaDataForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListFakturaDataForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                         kel::db::Connection* Connection = nullptr);
    void AddRecord() override;
    void EditRecord() override;
};
