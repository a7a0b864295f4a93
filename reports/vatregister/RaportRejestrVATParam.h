#pragma once

// The VAT registers' parameter dialog: the period, the register kind
// ("Rejestr dla:", remembered between runs), the business profile (the
// window's own choice, "< wszystkie >" for every profile) and the payment
// forms, all checked whenever the dialog is made ("-brak-" stands for the
// documents without one). "Wykonaj" needs a register kind.

#include "reports/base/ReportParamDialog.h"

#include <QList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QListWidget;
class QMenu;

class TRaportRejestrVATParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportRejestrVATParamForm(QWidget* Owner);

    static QString StoredKindValue() { return QStringLiteral("REJESTR"); }
    // Names of the values handed in and back.
    static QString KindValue() { return QStringLiteral("Rejestr"); }
    static QString ProfileIdValue() { return QStringLiteral("ProfilId"); }
    static QString ProfileNameValue() { return QStringLiteral("ProfilNazwa"); }
    static QString PaymentFormsValue() { return QStringLiteral("FormyPlatnosci"); }

    QGroupBox* rgRejestr = nullptr;
    QButtonGroup* RejestrButtons = nullptr;
    QComboBox* edtProfil = nullptr;
    QListWidget* lstFormyPlatnosci = nullptr;
    QMenu* pmFormyPlatnosci = nullptr;
    QAction* actZaznaczWszystkie = nullptr;
    QAction* actOdznaczWszystkie = nullptr;

    // The chosen kind, -1 for none.
    int Kind() const;
    void SetKind(int Kind);
    int ProfileId() const;
    QString ProfileName() const;
    void SetProfileId(int Id);
    // The ids of the checked forms (0 for "-brak-").
    QList<int> CheckedPaymentForms() const;
    void CheckAllPaymentForms(bool Checked);

    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    QVariantMap Results() const override;
    bool ValidateParams() override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    void openProfiles();
    void openPaymentForms();
};
