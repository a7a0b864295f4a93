#pragma once

// The document lines behind one row of the goods turnover report: for one
// goods item or one goods group, the sales, purchase, receipt or issue
// lines of the report's period, customer, customer group and salesperson,
// with the sums of quantity and value and the number of lines in the
// footer. A row opens its document.

#include "reports/turnover/TurnoverQueries.h"
#include "ui/BaseForm.h"

#include <QDateTime>
#include <QVariantMap>

class QAction;
class QLabel;
class QToolBar;
class TReportGrid;

// What the report hands to the detail window (the launcher's values).
struct TTurnoverDetailArgs {
    TTurnoverKind Kind = TTurnoverKind::Sales;
    int Id = 0;              // the goods item, or the group in group mode
    bool GoodsMode = true;
    QString Name;            // of the goods item or the group
    QDateTime DateFrom;
    QDateTime DateTo;
    bool WholePeriod = false;
    int SalespersonId = 0;
    QString SalespersonName;
    int CustomerId = 0;
    QString CustomerFragment;
    int CustomerGroupId = 0;
    QString CustomerGroupFragment;

    QVariantMap ToValues() const;
    static TTurnoverDetailArgs FromValues(const QVariantMap& Values);
};

class TRaportObrotTowarDetailForm : public TBaseForm {
    Q_OBJECT
public:
    TRaportObrotTowarDetailForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QToolBar* barNarzedzia = nullptr;  // "Pasek narzędzi"
    QAction* actExport = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actKopiuj = nullptr;
    QLabel* lblHeading = nullptr;
    TReportGrid* gridDetail = nullptr;

    // Chooses the lines by kind and mode, sets the caption and the heading
    // and opens them; a failing query is shown and leaves the grid empty.
    void Execute(const TTurnoverDetailArgs& Args);
    // The heading, which is also the caption of the grid's level.
    QString LevelCaption() const { return m_heading; }
    // Opens the document of a row, modally.
    void OpenRow(int Row);

private:
    void updateActions();
    QString m_heading;
};
