#pragma once

// One multi-line text block of a document (the issuer's or the recipient's
// data as printed), with "Aktualne dane", which replaces it by what the
// database functions give for the counterparty or the own company now.

#include "ui/BaseModalForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TEditOpisMemoForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Connection: the caller's, on which "Aktualne dane" reads.
    TEditOpisMemoForm(QWidget* Owner, kel::db::Connection* Connection);

    QLabel* lblOpis = nullptr;
    QPlainTextEdit* edtOpis = nullptr;
    QPushButton* btnAktualneDane = nullptr;

    // Set before showing.
    QString Text;
    QString LabelCaption = QStringLiteral("Wystawiający");
    QString Caption;
    bool Required = false;
    int CounterpartyKind = 0;  // 0 ordinary, 1 EU counterparty
    int CounterpartyId = 0;
    bool OwnCompany = false;
    int CompanyId = 0;
    bool Domestic = false;
    int DomesticMarker = 0;

    // "Aktualne dane".
    void GetActualData();
    // The text of the required-field box for a label caption.
    static QString RequiredMessage(const QString& LabelCaption);

protected:
    void FormShow() override;
    void btnOKClick() override;
};
