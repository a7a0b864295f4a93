#pragma once

// The base of the report windows. A report is opened from the main
// window's menu; before its first run it asks for its parameters in its
// own dialog (owned by the main window; Cancel leaves the window open and
// empty), and "Wykonaj ponownie" asks again, owned by the report. A run
// shows the busy cursor and the wait message, builds the heading from the
// period and the report's filter fragments, reopens the report's queries
// and writes the audit entry; cursor and message come back also when a
// query fails, whose error is shown and whose grid stays empty. Export,
// print, copy and the reset of the column layout act on the grid that is
// shown on top.

#include "core/Rights.h"
#include "reports/base/ReportGrid.h"
#include "ui/BaseForm.h"
#include "ui/OkresPanel.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

class QLabel;
class QMenu;

class QAction;
class QToolBar;
class QToolButton;
struct TReportParams;

// How a report describes its run in the audit log.
enum class TReportAudit {
    Heading,  // "<caption>, <heading>"
    Range,    // "<caption> [<start> - <end>]" (short dates)
    Period,   // "<caption> [<period text>]"
    Day,      // "<caption> [<day>]" (the short date of the start)
    DayAfterComma,  // "<caption>, [<day>]"
};
QString ReportAuditText(TReportAudit Pattern, const QString& Caption, const QString& Heading, const QDate& From,
                        const QDate& To, const QString& PeriodText);

// The right and group of the audit entry of every report run.
constexpr Right ReportAuditRight = Right::FinancialReports;
QString ReportAuditGroup();

class TBaseRaportForm : public TBaseForm {
    Q_OBJECT
public:
    // Owner: the main window; AppWindow 1 gives the window its own taskbar
    // button. The window takes the main window's height.
    TBaseRaportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
    ~TBaseRaportForm() override;

    QToolBar* BarManager = nullptr;  // "Pasek raportu"
    QToolButton* btnWykonaj = nullptr;
    QAction* actWykonaj = nullptr;          // "Wykonaj raport": runs with the current values
    QAction* actWykonajPonownie = nullptr;  // "Wykonaj ponownie": the dialog, then the run
    QAction* actExport = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actKopiuj = nullptr;
    QAction* actResetuj = nullptr;
    QAction* actOdswiez = nullptr;

    // The report's period as the dialog returned it.
    TOkresRodzaj PeriodKind = orAll;
    bool WholePeriod = true;
    QDateTime DateFrom;
    QDateTime DateTo;

    // The owner of the report's dialogs and wait message: the main window
    // until the end of the first show, the report itself afterwards.
    QWidget* DialogOwner() const;

    // "za cały okres działalności", "za okres od .. do ..", "na dzień ..".
    QString PeriodText() const;
    // The period text and the report's fragments; a report whose heading
    // reads otherwise gives its own (the audit entry names it).
    virtual QString Heading() const;

    // Runs the report (the busy cursor, the wait message, the queries and
    // the audit entry). False when a query failed (its error was shown).
    bool ExecuteReport();
    // The dialog owned by DialogOwner(), then, on OK, the run.
    bool AskAndExecute();

    // The grids of the report (the first is the main one).
    const QList<TReportGrid*>& Grids() const { return m_grids; }
    // The grid shown on top (the first visible one), or the first.
    virtual TReportGrid* ActiveGrid() const;

    bool FirstShowDone() const { return m_firstShowDone; }

    // The titles of the printout and of the spreadsheet.
    virtual QString PrintTitle() const;
    virtual QString ExportTitle() const;

protected:
    // A grid of the report on the window's connection, made a child of Parent.
    TReportGrid* AddGrid(QWidget* Parent, const QString& Name);
    // The bar's action before which a report's own actions stand at the
    // left of the spacer that pushes "Wykonaj ponownie" to the right.
    QAction* BarSpacer() const;
    // Labels added to the window's area: the bold heading, and the strip
    // with the grid level's caption.
    QLabel* AddHeadingLabel(const QString& Name);
    QLabel* AddLevelLabel(const QString& Name);
    // Menu pops up on Grid's right click, its actions brought up to date.
    void SetGridMenu(TReportGrid* Grid, QMenu* Menu);

    // The report's dialog with its current values; true on OK, with the
    // values taken over. The base shows the plain period dialog.
    virtual bool ShowParams(QWidget* Owner);
    // Closes, binds and opens the report's queries (DbError on failure).
    virtual void RunQueries() = 0;
    // The heading's pieces after the period text (", magazyn: ...").
    virtual QString HeadingFragments() const { return QString(); }
    virtual TReportAudit AuditPattern() const { return TReportAudit::Range; }
    // Whether a run writes its audit entry (a report may write none).
    virtual bool AuditsRun() const { return true; }
    // Enables the grid actions from the grids' rows.
    virtual void UpdateActions();
    // Whether the report asks for its parameters by itself once it is on
    // screen; a report that runs only from its own button says no.
    virtual bool AsksOnFirstShow() const { return true; }

    // Takes the dialog's period values (the plain dialog's results).
    void TakePeriod(const TReportParams& Params);
    // The period values to hand to a dialog.
    void FillPeriod(TReportParams& Params) const;

    void FormShow() override;

private:
    void firstShow();
    void gridAction(int Which);

    QList<TReportGrid*> m_grids;
    QPointer<QWidget> m_dialogOwner;
    bool m_firstShowDone = false;
    bool m_firstShowQueued = false;
    QString m_audit;
};
