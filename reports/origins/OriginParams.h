#pragma once

// The dialogs of the reports by origin: a month (the year ticked), where
// the goods were received from ("Przyjęcia:") and, for the issue report,
// where they went ("Wydania:"), and the goods group. The origins and the
// group are remembered ("PRZYJECIA", "WYDANIA", "GRUPA_TOWAROW_ID") and
// win over the report's values when the dialog shows.

#include "reports/base/ReportParamDialog.h"

// The names of the values the dialogs take and hand back.
namespace kel::originvalues {
inline const QString kReceipt = QStringLiteral("Receipt");
inline const QString kIssue = QStringLiteral("Issue");
inline const QString kGroupId = QStringLiteral("GroupId");
inline const QString kGroupName = QStringLiteral("GroupName");
} // namespace kel::originvalues

class QComboBox;
class QGroupBox;
class QRadioButton;

class TRaportTowarPrzyjeciaParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportTowarPrzyjeciaParamForm(QWidget* Owner, const QString& Name = QStringLiteral(
                                                                 "RaportTowarPrzyjeciaParamForm"));

    QGroupBox* gbPrzyjecia = nullptr;  // "Przyjęcia:"
    QRadioButton* rbPrzyjeciaKraj = nullptr;
    QRadioButton* rbPrzyjeciaZagranica = nullptr;
    QRadioButton* rbPrzyjeciaWszystkie = nullptr;
    QComboBox* cmbGrupa = nullptr;     // "Grupa towarów:"

    int ReceiptOrigin() const { return m_receipt; }
    int GroupId() const;
    QString GroupName() const;

    // Values: the period, "Receipt", "GroupId"; also "Issue" below.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period, "Receipt", "GroupId", "GroupName" (empty for all groups).
    QVariantMap Results() const override;
    void LoadSettings() override;
    void SaveSettings() override;

    static QString GroupValue() { return QStringLiteral("GRUPA_TOWAROW_ID"); }

protected:
    // One of the three radio buttons of an origin group box.
    static QGroupBox* originBox(QWidget* Parent, const QString& Caption, const char* Name,
                                QRadioButton* (&Buttons)[3]);
    void setReceipt(int Origin);
    int m_receipt = 1;
};

class TRaportTowarWydaniaPrzyjeciaParamForm : public TRaportTowarPrzyjeciaParamForm {
    Q_OBJECT
public:
    explicit TRaportTowarWydaniaPrzyjeciaParamForm(QWidget* Owner);

    QGroupBox* gbWydania = nullptr;  // "Wydania:"
    QRadioButton* rbWydaniaKraj = nullptr;
    QRadioButton* rbWydaniaZagranica = nullptr;
    QRadioButton* rbWydaniaWszystkie = nullptr;

    int IssueOrigin() const { return m_issue; }

    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // Also "Issue".
    QVariantMap Results() const override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    void setIssue(int Origin);
    int m_issue = 2;
};

// Registers both dialogs behind their launcher rows.
void RegisterOriginParamDialogs();
