#pragma once

// "Cena specjalna": a customer's special terms for goods: a price, or a
// markup on the purchase price, a fixed discount and a currency. Each
// value the dialog hands back is Null unless the user set it.

#include "ui/BaseModalForm.h"

#include <QVariantMap>

class QCheckBox;
class QComboBox;
class TAmountEdit;
class TMarkupEdit;

class TEditMultiCenaForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditMultiCenaForm(QWidget* Owner = nullptr);

    TAmountEdit* edtCena = nullptr;
    QComboBox* cbRabat = nullptr;
    QCheckBox* chkNarzut = nullptr;
    TMarkupEdit* edtNarzut = nullptr;
    QComboBox* cbWaluta = nullptr;

    // PRICE (a kel::Decimal above 0, only without markup), DISCOUNT_ID,
    // CURRENCY_ID, IS_MARKUP and MARKUP (only with markup and a number).
    QVariantMap Values() const;

protected:
    void FormShow() override;

private:
    void markupSwitched();
};
