#pragma once

// "Usuń fakturę/paragon": one sales row can be a VAT invoice and a fiscal
// receipt at once; deleting it asks which side goes. The buttons end the
// window with mrAll (both), mrYes (only the receipt), mrNo (only the
// invoice) and mrCancel; closing the window cancels too.

#include "ui/BaseForm.h"

class QLabel;
class QPushButton;

class TConfirmUsunFSForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TConfirmUsunFSForm(QWidget* Owner = nullptr);

    QLabel* lblPytanie = nullptr;
    QPushButton* btnOba = nullptr;       // "Usuń fakturę i paragon"
    QPushButton* btnParagon = nullptr;   // "Usuń tylko paragon"
    QPushButton* btnFaktura = nullptr;   // "Usuń tylko fakturę"
    QPushButton* btnAnuluj = nullptr;    // "Anuluj"

    // Shows the question modally and returns the window's modal result.
    static int Ask(QWidget* Owner);
};
