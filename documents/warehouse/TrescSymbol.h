#pragma once

// "Treść i symbol na wydruku": the name and symbol a document line prints
// instead of its goods' own.

#include "ui/BaseModalForm.h"

class QLineEdit;

class TEditTrescSymbolForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditTrescSymbolForm(QWidget* Owner, kel::db::Connection* Connection);

    QLineEdit* edtTresc = nullptr;
    QLineEdit* edtSymbol = nullptr;

    void SetTexts(const QString& Text, const QString& Symbol);
    QString Text() const;
    QString Symbol() const;
};
