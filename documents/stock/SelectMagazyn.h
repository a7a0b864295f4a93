#pragma once

// The small dialogs that choose a warehouse for goods a document receives
// or issues: "Magazyn" (one warehouse for a whole receipt, with the rate of
// a foreign-currency purchase when asked) and "Znajdź magazyn" (a
// warehouse that holds a goods item).

#include "masterdata/common/MasterListForm.h"
#include "platform/base/Decimal.h"
#include "ui/BaseModalForm.h"

class QComboBox;
class QLabel;
class TAmountEdit;

class TMirtDialogMagazynForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TMirtDialogMagazynForm(QWidget* Owner);

    void SetMessage(const QString& Message);
    void SetRate(const kel::Decimal& Rate, bool Show);
    int WarehouseId() const;
    kel::Decimal Rate() const;

    QLabel* lblKomunikat = nullptr;
    QComboBox* cbMagazyn = nullptr;
    QLabel* lblKurs = nullptr;
    TAmountEdit* edtKurs = nullptr;

protected:
    void FormShow() override;
};

// One warehouse for a receipt: the chosen warehouse's id and, when the
// rate is shown, the edited rate; -1 (Rate untouched) when cancelled.
// A blank Message keeps "Przyjmij towar na magazyn:".
int SelectReceiptWarehouse(QWidget* Owner, const QString& Message, kel::Decimal& Rate, bool ShowRate);

class TSelectMagazynForm : public TMasterListForm {
    Q_OBJECT
public:
    // GoodsId > 0: the active warehouses with a stock row of the goods
    // (with a positive stock when issues choose their delivery,
    // DeliveryChoice); otherwise every active warehouse.
    TSelectMagazynForm(QWidget* Owner, int GoodsId, bool DeliveryChoice);
};

// A warehouse that holds the goods: the focused one's id on OK, 0 when cancelled.
int SelectStockWarehouse(QWidget* Owner, int GoodsId);
