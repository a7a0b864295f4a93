#pragma once

// The lines behind a row of the customer profitability report ("Szczegóły
// obrotów z okresu"): per document and goods item of a customer in a period,
// of one goods item or of the goods of one group when the row was one, with
// the cost of each document's goods item and the footer sums. A row opens
// its document.

#include "reports/turnover/ProfitabilityQueries.h"
#include "ui/BaseForm.h"

#include <QDateTime>

class QAction;
class QLabel;
class QToolBar;
class TReportGrid;

class TRaportObrotKontrahentDetailForm : public TBaseForm {
    Q_OBJECT
public:
    TRaportObrotKontrahentDetailForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    // What the report sets before the show.
    QDateTime DateFrom;
    QDateTime DateTo;  // the last day (included)
    int CustomerId = 0;
    bool ByGoods = false;
    int GoodsId = 0;
    bool ByGroup = false;
    int GroupId = 0;
    int SalespersonId = 0;

    QToolBar* barNarzedzia = nullptr;
    QAction* actExport = nullptr;
    QAction* actDrukuj = nullptr;
    QLabel* lblLevel = nullptr;  // "Obrót w roku"
    TReportGrid* gridDoc = nullptr;

    // Lists the lines (done on show); a failing query is shown and leaves
    // the grid empty.
    void Open();
    // Opens the document of a row, not modally.
    void OpenRow(int Row);
    bool CostsShown() const { return m_costs; }

protected:
    void FormShow() override;

private:
    void applyCostRight();
    void updateActions();
    bool m_costs = true;
    bool m_rightRead = false;
};
