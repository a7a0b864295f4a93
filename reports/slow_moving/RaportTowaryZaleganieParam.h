#pragma once

// The dialog of the slow-moving goods report: the warehouse, the days a
// layer must have lain and the days the goods must not have been sold. No
// period: its panel stays hidden. The three values are remembered
// ("MAGAZYN_ID", "ZALEGANIE", "NIESPRZEDAWANIE") and, read when the dialog
// shows, win over the report's current ones.

#include "reports/base/ReportParamDialog.h"

class QComboBox;
class QSpinBox;

class TRaportTowaryZaleganieParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportTowaryZaleganieParamForm(QWidget* Owner);

    QComboBox* cmbMagazyn = nullptr;          // "Magazyn:"
    QSpinBox* edtDniZalegania = nullptr;      // "&Zalegające więcej niż dni:"
    QSpinBox* edtDniNiesprzedawania = nullptr; // "Nie sprzedawane od dni:"

    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // WarehouseValue() with its fragment ("magazyn: <name>" or "wszystkie
    // magazyny"), LyingDaysValue() and UnsoldDaysValue().
    QVariantMap Results() const override;
    void LoadSettings() override;
    void SaveSettings() override;

    static QString WarehouseValue() { return QStringLiteral("MAGAZYN_ID"); }
    static QString LyingDaysValue() { return QStringLiteral("ZALEGANIE"); }
    static QString UnsoldDaysValue() { return QStringLiteral("NIESPRZEDAWANIE"); }
};

// Registers it behind ShowRaportTowaryZaleganieParamForm.
void RegisterRaportTowaryZaleganieParamDialog();
