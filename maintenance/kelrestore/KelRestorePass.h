#pragma once

// The archive password window of the restore program: one masked field and
// OK and Cancel.

#include "ui/BaseModalForm.h"

class QLineEdit;

class TKelRestorePassForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TKelRestorePassForm(QWidget* Owner = nullptr);

    QLineEdit* edtPass = nullptr;
};
