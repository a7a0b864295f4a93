#pragma once

// "Stawka VAT": the editor of one VAT rate, bound to the rate list's
// pending row. OK refuses an empty name and a period whose end is not
// later than its start.

#include "masterdata/common/BoundRowDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TNullableDateEdit;

class TEditVATForm : public TBoundRowDialog {
    Q_OBJECT
public:
    explicit TEditVATForm(QWidget* Owner = nullptr);

    QLabel* lblNazwa = nullptr;
    QLineEdit* edtNazwa = nullptr;
    QLabel* lblVAT = nullptr;
    QSpinBox* edtVAT = nullptr;
    QLineEdit* edtSymbol = nullptr;
    TNullableDateEdit* edtStartDate = nullptr;
    TNullableDateEdit* edtEndDate = nullptr;
    QCheckBox* chkPodstawowa = nullptr;

    // A used or predefined rate: only symbol, period and the basic flag change.
    void SetNameAndRateLocked(bool Locked);

    static QString EmptyNameMessage();
    static QString PeriodMessage();

protected:
    bool Validate() override;
};
