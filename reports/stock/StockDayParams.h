#pragma once

// The dialogs of the stock-at-a-day's-end and expiry-date reports: one day,
// the warehouses as a check list, hidden goods on request; the expiry
// dialog adds which layers to list. "Wykonaj" only with a warehouse
// ticked. The ticked warehouses and the choices are remembered and win
// over the report's values when the dialog shows; a remembered warehouse
// that no longer exists is left out.

#include "core/vornIntegerDynArray.h"
#include "reports/base/ReportParamDialog.h"
#include "reports/base/WarehouseCheckList.h"

// The names of the values the dialogs take and hand back.
namespace kel::stockvalues {
inline const QString kWarehouseIds = QStringLiteral("WarehouseIds");
inline const QString kWarehouseNames = QStringLiteral("WarehouseNames");
inline const QString kHidden = QStringLiteral("Hidden");
} // namespace kel::stockvalues

class QCheckBox;

class TStockDayParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    TStockDayParamForm(QWidget* Owner, const QString& Name, const QString& Prefix);

    TWarehouseCheckList* lstMagazyny = nullptr;
    QCheckBox* chkUkryte = nullptr;  // "Również ukryte towary:"

    // Values: "DateFrom" (the day; invalid: the panel's remembered day),
    // "WarehouseIds" (ticked when the list is filled), "Hidden".
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The day, "WarehouseIds" (the ticked ones, in the list's order),
    // "WarehouseNames" (their names joined by ", "), "Hidden".
    QVariantMap Results() const override;

    bool ValidateParams() override;
    void LoadSettings() override;
    void SaveSettings() override;

    // The names of the remembered values.
    QString IdsValue() const { return m_prefix + QStringLiteral("_MAGAZYN_IDS"); }
    QString HiddenValue() const { return m_prefix + QStringLiteral("_UKRYTE"); }

protected:
    void btnOKClick() override;
    QString m_prefix;

private:
    TIntegerDynArray m_ids;
    QStringList m_names;
};

class TRaportMagazynyParamForm : public TStockDayParamForm {
    Q_OBJECT
public:
    explicit TRaportMagazynyParamForm(QWidget* Owner);
};

class TRaportDataWaznosciParamForm : public TStockDayParamForm {
    Q_OBJECT
public:
    explicit TRaportDataWaznosciParamForm(QWidget* Owner);

    QCheckBox* chkPrzeterminowane = nullptr;  // "Towary przeterminowane"
    QCheckBox* chkWazne = nullptr;            // "Towary z datą ważności"
    QCheckBox* chkBezDaty = nullptr;          // "Towary bez  daty ważności"

    // Also "Expired", "Valid", "NoDate".
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    QVariantMap Results() const override;
    void LoadSettings() override;
    void SaveSettings() override;
};

// Registers both dialogs behind their launcher rows.
void RegisterStockDayParamDialogs();
