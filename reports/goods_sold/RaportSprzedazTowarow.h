#pragma once

// The goods sold from warehouse issues: per issue line the purchase cost
// and the sales value of the invoice line it was issued for, for a period,
// chosen warehouses and a business profile. Issues not yet invoiced are
// listed in red with an empty sale.

#include "core/vornIntegerDynArray.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportParamDialog.h"
#include "reports/base/WarehouseCheckList.h"

class QLineEdit;
class QMenu;

class TRaportSprzedazTowarowParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportSprzedazTowarowParamForm(QWidget* Owner);

    TWarehouseCheckList* lstMagazyny = nullptr;

    // Values: the period, "ProfileId" and "WarehouseIds"; the list is
    // filled with every warehouse checked.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period, "ProfileId", "ProfileName" and "WarehouseIds".
    QVariantMap Results() const override;
    TIntegerDynArray CheckedWarehouses() const;

    void LoadSettings() override;
    void SaveSettings() override;

    static QString WarehouseIdsValue() { return QStringLiteral("RAPORTSPRZEDAZTOWAROWPARAM_MAGAZYN_IDS"); }
    static QString ProfileIdValue() { return QStringLiteral("RAPORTSPRZEDAZTOWAROWPARAM_PROFIL_ID"); }

protected:
    void btnOKClick() override;

private:
    TIntegerDynArray m_ids;
};

class TRaportSprzedazTowarowForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportSprzedazTowarowForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    TReportGrid* gridRaport = nullptr;
    QLineEdit* edtFiltr = nullptr;
    QMenu* pmRaport = nullptr;
    QAction* actDokumentWydania = nullptr;
    QAction* actDokumentSprzedazy = nullptr;

    TIntegerDynArray WarehouseIds;
    int ProfileId = 0;
    QString ProfileName;

    // The issue of the current row; the invoice of the current row (as a
    // pro forma or advance invoice where it is one).
    void OpenIssue();
    void OpenInvoice();

    QString PrintTitle() const override;
    QString ExportTitle() const override;

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    void UpdateActions() override;

private:
    void filterChanged();
};

// Registers the report and its dialog behind their launcher rows.
void RegisterGoodsSoldReportWindows();
