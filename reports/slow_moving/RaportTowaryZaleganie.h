#pragma once

// The slow-moving goods report ("Zaleganie towarów"): the cost layers of
// the current stock that have lain in the warehouse longer than the lying
// days, of goods not sold for the unsold days, each with its source
// document, price, quantity, days lying and days without a sale. The
// results belong to the workstation's server session, so runs on two
// workstations at once keep apart. A row opens the goods' stock movement.

#include "reports/base/BaseRaportForm.h"
#include "reports/slow_moving/SlowMovingQueries.h"

class QLabel;
class QMenu;

class TRaportTowaryZaleganieForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportTowaryZaleganieForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    TReportGrid* GridReport = nullptr;
    QLabel* lblPoziom = nullptr;           // the grid level's caption
    QAction* actObrotMagazynowy = nullptr;
    QMenu* pmRaport = nullptr;

    // The report's parameters (the warehouse: the user's current one at first).
    int WarehouseId = 0;
    QString WarehouseFragment;
    int LyingDays = 30;
    int UnsoldDays = 0;

    // "<warehouse>, zalegające więcej niż <n> dni, nie sprzedawane od <n> dni".
    QString LevelCaption() const;
    QString Heading() const override { return LevelCaption(); }
    QString PrintTitle() const override;

    // "Obrót magazynowy" of the focused row's goods.
    void ShowStockMovement();

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override { return TReportAudit::Heading; }
    void UpdateActions() override;
};

// Registers the report and its dialog behind their launcher rows.
void RegisterSlowMovingReportWindows();
