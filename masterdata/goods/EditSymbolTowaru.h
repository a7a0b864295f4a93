#pragma once

// "Symbol towaru": the symbol one customer knows a goods item by. The
// dialog edits the row of the goods card's symbol grid that its launcher
// put into insert or edit; the launcher posts it on OK (under a savepoint
// of the card's transaction) or cancels it.

#include "ui/BaseModalForm.h"

class QLabel;
class QLineEdit;
class QToolButton;

class TEditSymbolTowaruForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Row: the symbol grid's query, on its pending row; SymbolField the
    // field of the symbol (SYMBOL).
    TEditSymbolTowaruForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Row, const QString& GoodsName,
                          const QString& SymbolField = QStringLiteral("SYMBOL"));

    QLineEdit* edtOdbiorca = nullptr;
    QToolButton* btnOdbiorca = nullptr;
    QLabel* lblTowar = nullptr;
    QLineEdit* edtSymbol = nullptr;

    // The customer picker behind "Odbiorca:"; the chosen firm goes to the row.
    void ChooseCustomer();
    // Writes a firm to the row and shows its usual name.
    void SetCustomer(int FirmId);

protected:
    void FormShow() override;

private:
    kel::db::Query* m_row;
    QString m_symbolField;
};
