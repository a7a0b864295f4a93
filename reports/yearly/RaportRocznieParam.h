#pragma once

// The year dialogs of the yearly sales reports: the period panel shows one
// year (1 January to 31 December), and OK hands back that year; the
// customer report's dialog also asks the customer group, which is not
// remembered (each dialog starts at the report's group).

#include "reports/base/ReportParamDialog.h"

class QComboBox;

class TRaportRocznieParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportRocznieParamForm(QWidget* Owner);

    // The report's values: YearValue() (default: the server's year) and the
    // dialog's own ones.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period and YearValue(): the year of the chosen start.
    QVariantMap Results() const override;
    // The panel shows a year.
    bool ValidateParams() override;

    static QString YearValue() { return QStringLiteral("ROK"); }

protected:
    TRaportRocznieParamForm(QWidget* Owner, const QString& Name);

private:
    void showYear(int Year);
};

class TRaportKlientRocznieParamForm : public TRaportRocznieParamForm {
    Q_OBJECT
public:
    explicit TRaportKlientRocznieParamForm(QWidget* Owner);

    QComboBox* cmbGrupa = nullptr;  // "Grupa kontrahentów:"

    // Besides the year: GroupValue() (0 all), its fragment
    // "\r\nGrupa kontrahentów: <name> " (empty for all) under
    // GroupFragmentValue() and the name under GroupNameValue().
    QVariantMap Results() const override;
    bool ValidateParams() override;
    // The group is the report's, never a remembered one.
    void LoadSettings() override;
    void SaveSettings() override;

    static QString GroupValue() { return QStringLiteral("GRUPA_ID"); }
    static QString GroupFragmentValue() { return QStringLiteral("GrupaFragment"); }
    static QString GroupNameValue() { return QStringLiteral("GrupaNazwa"); }
};

// Registers both behind ShowRaportRocznieParamForm and
// ShowRaportKlientRocznieParamForm.
void RegisterYearlyParamDialogs();
