#pragma once

// "Pozycja inwentaryzacji": the counted quantity and the net price of one
// new stocktaking line, over the stock the warehouse holds at the
// stocktaking's date. It refuses a count below zero and a decrease larger
// than the delivery batch chosen for the line holds (0 without a batch:
// the count cannot fall below the stock then).

#include "platform/base/Decimal.h"
#include "ui/BaseModalForm.h"

#include <optional>

class QLabel;
class TDecimalEdit;

class TEditTowarDoIWPozycjaForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditTowarDoIWPozycjaForm(QWidget* Owner, kel::db::Connection* Connection);

    void SetGoods(const QString& Name, const QString& Symbol);
    // The stock before the stocktaking ("Ilość wg stanów magazynowych:"),
    // the counted quantity the editor starts with, the price and the
    // quantity of the chosen batch.
    void SetStock(const kel::Decimal& Stock);
    void SetCounted(const kel::Decimal& Counted);
    void SetPrice(const kel::Decimal& Price);
    kel::Decimal LotQuantity;

    kel::Decimal Stock() const { return m_stock; }
    kel::Decimal Counted() const;
    kel::Decimal Price() const;

    // The refusal of a count and a stock against a batch; empty when it passes.
    static QString Refusal(const kel::Decimal& Stock, const kel::Decimal& Counted, const kel::Decimal& LotQuantity);

    QLabel* lblTowarNazwa = nullptr;
    QLabel* lblSymbol = nullptr;
    QLabel* lblStan = nullptr;
    TDecimalEdit* edtStanPo = nullptr;
    TDecimalEdit* edtCena = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    kel::Decimal m_stock;
};
