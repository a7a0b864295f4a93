#pragma once

// "Zlecenie produkcyjne": the production orders. New and existing orders
// open in the order window on a transaction of their own; the list is read
// again after the window saves. Deleting asks first and needs the right to
// delete warehouse documents; an order's issues and receipts stay.

#include "masterdata/common/DictionaryListForm.h"

class TListZPForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListZPForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                kel::db::Connection* Connection = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    bool CanAdd() override;
    bool CanDelete() override;

protected:
    bool CurrentRowDeletable() const override;

private:
    void openOrder(int Id);
};
