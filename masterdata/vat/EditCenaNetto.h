#pragma once

// "Cena netto wybranych pozycji": a net price and/or a VAT rate that an
// invoice window applies to its selected lines.

#include "platform/base/Decimal.h"
#include "ui/BaseModalForm.h"

#include <QVariantMap>

class QCheckBox;
class QComboBox;
class TAmountEdit;

class TEditCenaNettoForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditCenaNettoForm(QWidget* Owner = nullptr);

    QCheckBox* chkCena = nullptr;
    TAmountEdit* edtCena = nullptr;
    QCheckBox* chkVAT = nullptr;
    QComboBox* cbVAT = nullptr;

    // The net price (0 when its box is clear) and the rate (0 when its box
    // is clear); true when either is not 0.
    bool Result(kel::Decimal& NetPrice, int& VatId) const;
    // NET_PRICE (a kel::Decimal) and VAT_ID as Result gives them.
    QVariantMap Values() const;

protected:
    void FormShow() override;

private:
    void switched();
};
