#pragma once

// "Prowizje": every settlement of a receivable or payable of the customers
// a salesperson handles in a period, with the commission his percentage
// for the customer gives (payables negated, their commission in red). An
// external salesperson sees only his own customers: the dialog offers him
// no choice and the run binds his login whatever it is handed.

#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportParamDialog.h"

class QComboBox;
class QLabel;

class TRaportProwizjaParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportProwizjaParamForm(QWidget* Owner);

    static QString UserIdResult() { return QStringLiteral("UserId"); }

    QLabel* lblUzytkownik = nullptr;
    QComboBox* cmbUzytkownik = nullptr;

    // The period as the base sets it; then the salesperson: the current
    // user for an external salesperson (the combo stays hidden), else the
    // combo's list ("WSZYSCY", then every user with a handled customer)
    // with "WSZYSCY" chosen.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period and UserId (0: all).
    QVariantMap Results() const override;
    int UserId() const { return m_userId; }
    // Chooses the combo's row of Id ("WSZYSCY" when it is not listed).
    void SetUserId(int Id);

private:
    int m_userId = 0;
};

class TRaportProwizjaForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportProwizjaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    static QString Title() { return QStringLiteral("Prowizje"); }

    TReportGrid* gridRaport = nullptr;
    int UserId = 0;  // the salesperson of the last dialog (0: all)

    // The salesperson the run binds: the login for an external salesperson.
    int EffectiveUserId() const;

    QString PrintTitle() const override;
    QString ExportTitle() const override;

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
};
