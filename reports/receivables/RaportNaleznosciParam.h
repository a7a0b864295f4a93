#pragma once

// The parameter dialogs of the receivables and payables reports on a day
// and of the ageing of receivables. Both ask for one day on the period
// panel, which starts from the day it remembers (the report's day the first
// time); the results are handed back on OK only.

#include "reports/base/ReportParamDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// "Należności ..." / "Zobowiązania ... na dzień": the day, the kind of
// report (on the day or the forecast of what falls due by it), the delay
// bounds of a report on the day, the summary without the items and, for
// payables on the day, the supplier's date of purchase invoices. The kind
// and the bounds are remembered; the check boxes start unticked.
class TRaportNaleznosciParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportNaleznosciParamForm(QWidget* Owner);

    // The names of the values handed in and back.
    static QString SideValue() { return QStringLiteral("Kind"); }  // 0 receivables, 1 payables
    static QString KindValue() { return QStringLiteral("Rodzaj"); }
    static QString MinDelayValue() { return QStringLiteral("DniOd"); }
    static QString MaxDelayValue() { return QStringLiteral("DniDo"); }
    static QString ItemsValue() { return QStringLiteral("ListaPozycji"); }
    static QString SupplierDateValue() { return QStringLiteral("FzDataOryginalu"); }
    // What is remembered under the dialog's key.
    static QString StoredKindValue(int Side)
    {
        return Side == 0 ? QStringLiteral("RODZAJ_RAPORTU_NALEZNOSCI") : QStringLiteral("RODZAJ_RAPORTU_ZOBOWIAZANIA");
    }
    static QString StoredMinValue() { return QStringLiteral("DNI_OD"); }
    static QString StoredMaxValue() { return QStringLiteral("DNI_DO"); }

    QComboBox* cbRodzaj = nullptr;        // "Rodzaj zestawienia:"
    QSpinBox* edtDniOd = nullptr;         // "Spóźnienie pomiędzy:"
    QSpinBox* edtDniDo = nullptr;         // "a "
    QCheckBox* chkSumaryczny = nullptr;   // "Raport sumaryczny bez rozbicia na faktury"
    QCheckBox* chkDataOryginalu = nullptr;  // "Data oryginału faktur zakupu jako data zobowiazania"

    int Side() const { return m_side; }
    // The report kind of the combo's entry (0..3), -1 when none is chosen.
    int Kind() const;
    using TBaseRaportParamForm::SetParams;
    // The side, the caption and the report's day (used when the panel
    // remembers none); the other values come from what the dialog remembers.
    void SetParams(const QString& Caption, int Side, int MaxDelay, int MinDelay, const QDate& Day, int Kind);
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    QVariantMap Results() const override;
    bool ValidateParams() override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    void kindChanged();

    int m_side = 0;
};

// "Wiekowanie należności ...": the day alone.
class TRaportNaleznosciWParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportNaleznosciWParamForm(QWidget* Owner);
    using TBaseRaportParamForm::SetParams;
    void SetParams(const QString& Caption, const QDate& Day);
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
};

// Registers both dialogs behind their launcher rows.
void RegisterReceivablesReportParamDialogs();
