#pragma once

// "Magazyn", "Kasa" and "Bank": the editors of a warehouse, a cash desk and
// a bank on the main connection (id 0: a new one). "Zapisz" stays off
// while the name is blank; a desk and a bank need a symbol and a currency.

#include "ui/BaseEditForm.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TWarehouseEditForm : public TBaseEditForm {
    Q_OBJECT
public:
    TWarehouseEditForm(QWidget* Owner, const QString& Table, const QString& Caption, bool WithCurrency);

    QLineEdit* edtNazwa = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QComboBox* cbWaluta = nullptr;  // desks and banks

protected:
    void FormShow() override;

private:
    void nameChanged();
};

class TEditMagazynForm : public TWarehouseEditForm {
    Q_OBJECT
public:
    explicit TEditMagazynForm(QWidget* Owner = nullptr);
};

class TEditKasaForm : public TWarehouseEditForm {
    Q_OBJECT
public:
    explicit TEditKasaForm(QWidget* Owner = nullptr);
};

class TEditBankForm : public TWarehouseEditForm {
    Q_OBJECT
public:
    explicit TEditBankForm(QWidget* Owner = nullptr);
};
