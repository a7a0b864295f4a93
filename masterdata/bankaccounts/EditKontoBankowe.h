#pragma once

// "Konto bankowe": the editor of one account, bound to the account list's
// pending row, with its currency chosen from the list's currencies.

#include "masterdata/common/BoundRowDialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TEditKontoBankoweForm : public TBoundRowDialog {
    Q_OBJECT
public:
    explicit TEditKontoBankoweForm(QWidget* Owner = nullptr);

    QLineEdit* edtBank = nullptr;
    QLineEdit* edtNrKonta = nullptr;
    QLineEdit* edtUwagi = nullptr;
    QLineEdit* edtSwift = nullptr;
    QComboBox* cbWaluta = nullptr;
    QPlainTextEdit* edtAdres = nullptr;

    // The currencies to choose from (SYMBOL shown, ID kept); the caller
    // keeps the query.
    void SetCurrencies(kel::db::Query* Currencies);
};
