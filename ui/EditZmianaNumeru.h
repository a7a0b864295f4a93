#pragma once

// "Zmiana numeru dokumentu": the number a document is to carry from now on.
// The dialog only takes the text; whether the number is free and which
// index it gives is decided by its launcher (ShowEditZmianaNumeruForm).

#include "ui/BaseModalForm.h"

class QLineEdit;

class TEditZmianaNumeruForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditZmianaNumeruForm(QWidget* Owner = nullptr);

    QLineEdit* edtNumer = nullptr;

    void SetNumber(const QString& Number);
    QString Number() const;

protected:
    void FormShow() override;
};
