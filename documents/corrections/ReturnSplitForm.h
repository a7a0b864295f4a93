#pragma once

// "Zwrot towaru": how much of one correction line each batch its issue
// lines gave out takes back, typed into the rows of TMP_TOWARY_DO_ZZ (the
// candidate batches of the correction's return) on the correction window's
// connection. The save compares the sum with the line's change and asks.

#include "platform/base/Decimal.h"
#include "ui/BaseModalForm.h"

class QLabel;
class QTableView;
class TInvoiceGridModel;

class TEditTowarDoZZForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditTowarDoZZForm(QWidget* Owner, kel::db::Connection* Connection);

    // Shows the rows of the correction line LineId.
    void Prepare(int LineId, const QString& GoodsName, const kel::Decimal& Declared);

    QLabel* lblTowar = nullptr;
    QLabel* lblKorygowana = nullptr;
    QTableView* Grid = nullptr;
    TInvoiceGridModel* Model = nullptr;
    QLabel* lblSumaPrzed = nullptr;
    QLabel* lblSumaKorekta = nullptr;

private:
    void reload();
    bool writeCell(int Row, const QVariant& Value);

    kel::db::Connection* m_connection = nullptr;
    int m_lineId = 0;
};
