#pragma once

// "Wezwanie do zapłaty": the remarks of one payment demand, edited on the
// launcher's transaction and committed on OK.

#include "masterdata/common/TransactionEditForm.h"

class QPlainTextEdit;

class TEditWezwanieForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditWezwanieForm(QWidget* Owner, kel::db::Connection* Connection);

    QPlainTextEdit* edtUwagi = nullptr;
};
