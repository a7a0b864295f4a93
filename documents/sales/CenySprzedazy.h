#pragma once

// "Ceny sprzedaży": what matters when selling one goods item to one
// customer (suggested, last, minimum, maximum and special price). It only
// reads, on the main connection.

#include "ui/BaseModalForm.h"

class QLabel;

namespace kel::sales {

// The window's texts.
struct TSalesPriceTexts {
    QString Name;
    QString Symbol;
    QString Customer;
    QString Suggested;
    // Empty when the customer never bought the goods.
    QString Last;
    QString Minimum;
    QString Maximum;
    QString Special;
};
TSalesPriceTexts SalesPriceTexts(int GoodsId, int CustomerId);

}  // namespace kel::sales

class TCenySprzedazyForm : public TBaseModalForm {
    Q_OBJECT
public:
    TCenySprzedazyForm(QWidget* Owner, int GoodsId, int CustomerId);

    QLabel* lblTowar = nullptr;
    QLabel* lblSymbol = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLabel* lblCena = nullptr;
    QLabel* lblOstatnia = nullptr;
    QLabel* lblMin = nullptr;
    QLabel* lblMax = nullptr;
    QLabel* lblSpecjalna = nullptr;

protected:
    void FormShow() override;

private:
    int m_goodsId = 0;
    int m_customerId = 0;
};

// The window while it runs modally (null otherwise).
extern TCenySprzedazyForm* CenySprzedazyForm;

void ShowSalesPriceInfo(QWidget* Owner, int GoodsId, int CustomerId);
