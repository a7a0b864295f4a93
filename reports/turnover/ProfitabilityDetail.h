#pragma once

// What the detail windows of the profitability reports share: a bar
// "Pasek narzędzi" with "Eksport do xls" (the window's caption as title)
// and "Drukuj" (no title), one grid of documents with its footer sums, the
// cost columns removed at the first show for a user without the right to
// see costs, the list opened once the window is on screen, and a row that
// opens its document, not modally. The report sets the period before the
// show.

#include "reports/base/ReportGrid.h"
#include "ui/BaseForm.h"

#include <QDateTime>

class QAction;
class QToolBar;
class QVBoxLayout;

class TProfitabilityDetailForm : public TBaseForm {
    Q_OBJECT
public:
    // Name: the window's component name; Sql and Columns: its grid's.
    TProfitabilityDetailForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Name,
                             const QString& Caption, const QString& Sql, const QVector<TReportColumn>& Columns);

    QDateTime DateFrom;
    QDateTime DateTo;  // the last day (included)

    QToolBar* barNarzedzia = nullptr;
    QAction* actExport = nullptr;
    QAction* actDrukuj = nullptr;
    TReportGrid* gridDoc = nullptr;

    // Lists the documents with the window's parameters (done on the first
    // show); a failing query is shown and leaves the grid empty.
    void Open();
    // Opens the document of a row, not modally.
    void OpenRow(int Row);
    // Whether the user sees the cost of sales (right 608, read at the
    // first show).
    bool CostsShown() const { return m_costs; }

protected:
    // The grid's parameters.
    virtual QVariantMap Params() const = 0;
    // At the first show, once the right is read, before the list opens.
    virtual void Prepare() {}
    // Enables the window's actions from the grid's rows.
    virtual void UpdateActions();
    // The layout of the client area: the bar first, the grid last.
    QVBoxLayout* Layout() const { return m_layout; }
    void FormShow() override;

private:
    QVBoxLayout* m_layout = nullptr;
    bool m_costs = true;
    bool m_shown = false;
};
