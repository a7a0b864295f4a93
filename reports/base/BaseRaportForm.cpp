/*
 * Runs the common life of a report window: ask for the period, run the queries, record the run,
 * and offer its grids for export, print and copy. The first FormShow queues firstShow, which goes
 * through AskAndExecute to ShowParams and then ExecuteReport; the "run again" button enters at
 * AskAndExecute. Grids come in through AddGrid, and the toolbar actions reach them through
 * gridAction and ActiveGrid. DateFrom, DateTo, PeriodKind and WholePeriod carry the accepted
 * period from the dialog to the headings, titles and audit text. UpdateActions must follow a
 * change of rows, as it decides which actions are enabled.
 */
#include "reports/base/BaseRaportForm.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the text that ExecuteReport logs for a run; the pattern decides which of the arguments
// are used, and the others are ignored.
QString ReportAuditText(TReportAudit Pattern, const QString& Caption, const QString& Heading, const QDate& From,
                        const QDate& To, const QString& PeriodText)
{
    switch (Pattern) {
    case TReportAudit::Heading:
        // The texts go in through one arg call, so a "%2" inside a caption is not taken for a
        // placeholder.
        return QStringLiteral("%1, %2").arg(Caption, Heading);
    case TReportAudit::Range:
        return QStringLiteral("%1 [%2 - %3]").arg(Caption, ShortDateText(From), ShortDateText(To));
    case TReportAudit::Period:
        return QStringLiteral("%1 [%2]").arg(Caption, PeriodText);
    case TReportAudit::Day:
        return QStringLiteral("%1 [%2]").arg(Caption, ShortDateText(From));
    case TReportAudit::DayAfterComma:
        return QStringLiteral("%1, [%2]").arg(Caption, ShortDateText(From));
    }
    return Caption;
}

QString ReportAuditGroup()
{
    return QStringLiteral("Zestawienia");
}

namespace {

// The busy cursor and the wait message of one run, taken back on every way
// out of it.
class TRunIndicators {
public:
    TRunIndicators(QWidget* Owner, const QString& Caption)
    {
        // Override cursors need a QApplication. The flag remembers whether one was set, because Qt
        // keeps them on a stack and each set needs exactly one restore.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            m_cursor = true;
        }
        m_wait = ShowReportWaitMessage(Owner, Caption, QString());
    }
    ~TRunIndicators()
    {
        CloseReportWaitMessage(m_wait);
        if (m_cursor)
            QApplication::restoreOverrideCursor();
    }
    // A copy would close the wait message and restore the cursor a second time.
    TRunIndicators(const TRunIndicators&) = delete;
    TRunIndicators& operator=(const TRunIndicators&) = delete;

private:
    QWidget* m_wait = nullptr;
    bool m_cursor = false;
};

// Tells gridAction which toolbar action was triggered.
enum { gaExport, gaDrukuj, gaKopiuj, gaResetuj, gaOdswiez };

} // namespace

TBaseRaportForm::TBaseRaportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseForm(Owner, AppWindow, nullptr, Connection)
    , m_dialogOwner(MainForm() ? MainForm() : Owner)
{
    // Qt does not destroy the object when its window closes; its lifetime stays with whoever holds
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetFitHeight(true);
    resize(900, 600);

    BarManager = new QToolBar(QStringLiteral("Pasek raportu"), ClientArea());
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BarManager->setMovable(false);

    actWykonaj = new QAction(QStringLiteral("Wykonaj raport"), this);
    actWykonaj->setObjectName(QStringLiteral("actWykonaj"));
    actWykonajPonownie = new QAction(QStringLiteral("Wykonaj ponownie"), this);
    actWykonajPonownie->setObjectName(QStringLiteral("actWykonajPonownie"));
    actExport = new QAction(QStringLiteral("Eksport do xls"), this);
    actExport->setObjectName(QStringLiteral("actExport"));
    actDrukuj = new QAction(QStringLiteral("Drukuj"), this);
    actDrukuj->setObjectName(QStringLiteral("actDrukuj"));
    actKopiuj = new QAction(QStringLiteral("Kopiuj wszystko do schowka"), this);
    actKopiuj->setObjectName(QStringLiteral("actKopiuj"));
    actResetuj = new QAction(QStringLiteral("Resetuj widok listy"), this);
    actResetuj->setObjectName(QStringLiteral("actResetuj"));
    actOdswiez = new QAction(QStringLiteral("Odśwież"), this);
    actOdswiez->setObjectName(QStringLiteral("actOdswiez"));
    actOdswiez->setShortcut(Qt::Key_F5);
    // The refresh action is not on the toolbar, and a shortcut works only for an action that
    // belongs to a widget, so the form itself takes it.
    addAction(actOdswiez);

    BarManager->addAction(actExport);
    BarManager->addAction(actDrukuj);
    BarManager->addAction(actKopiuj);
    BarManager->addAction(actResetuj);
    // The expanding spacer pushes btnWykonaj to the right edge. BarSpacer finds it by its place
    // directly after actResetuj, so keep the two together.
    auto* spacer = new QWidget(BarManager);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BarManager->addWidget(spacer);
    // Aligned right; reports link it to their "Wykonaj ponownie".
    btnWykonaj = new QToolButton(BarManager);
    btnWykonaj->setObjectName(QStringLiteral("btnWykonaj"));
    btnWykonaj->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnWykonaj->setDefaultAction(actWykonajPonownie);
    BarManager->addWidget(btnWykonaj);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BarManager);

    // Runs with the period already held, while actWykonajPonownie below opens the dialog first.
    connect(actWykonaj, &QAction::triggered, this, [this] { ExecuteReport(); });
    connect(actWykonajPonownie, &QAction::triggered, this, [this] { AskAndExecute(); });
    connect(actExport, &QAction::triggered, this, [this] { gridAction(gaExport); });
    connect(actDrukuj, &QAction::triggered, this, [this] { gridAction(gaDrukuj); });
    connect(actKopiuj, &QAction::triggered, this, [this] { gridAction(gaKopiuj); });
    connect(actResetuj, &QAction::triggered, this, [this] { gridAction(gaResetuj); });
    connect(actOdswiez, &QAction::triggered, this, [this] { gridAction(gaOdswiez); });
    // There are no grids yet, so export, print and copy start disabled. It must come after the
    // actions are created.
    UpdateActions();
}

TBaseRaportForm::~TBaseRaportForm() = default;

// The main form, or the constructor's Owner without one, until the first show is over; this form
// afterwards, or whenever that pointer is null.
QWidget* TBaseRaportForm::DialogOwner() const
{
    return m_dialogOwner ? m_dialogOwner.data() : const_cast<TBaseRaportForm*>(this);
}

QString TBaseRaportForm::PeriodText() const
{
    return PeriodCaption(WholePeriod, DateFrom.date(), DateTo.date());
}

QString TBaseRaportForm::Heading() const
{
    return PeriodText() + HeadingFragments();
}

// The order of the calls matters: ActiveGrid takes the first visible grid in this order. Both
// signals refresh the actions, so opening or closing a grid updates the toolbar without the
// report's help.
TReportGrid* TBaseRaportForm::AddGrid(QWidget* Parent, const QString& Name)
{
    auto* grid = new TReportGrid(Parent, QueryConnection(), Name);
    m_grids.append(grid);
    connect(grid, &TReportGrid::Opened, this, [this] { UpdateActions(); });
    connect(grid, &TReportGrid::Closed, this, [this] { UpdateActions(); });
    return grid;
}

// Found by position: once something is inserted between actResetuj and the spacer, this returns
// that action instead.
QAction* TBaseRaportForm::BarSpacer() const
{
    return BarManager->actions().value(BarManager->actions().indexOf(actResetuj) + 1);
}

// Labels are appended to the client area's layout, so they appear from top to bottom in the order
// of the calls.
QLabel* TBaseRaportForm::AddHeadingLabel(const QString& Name)
{
    auto* label = new QLabel(ClientArea());
    label->setObjectName(Name);
    label->setContentsMargins(6, 4, 6, 4);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    ClientArea()->layout()->addWidget(label);
    return label;
}

QLabel* TBaseRaportForm::AddLevelLabel(const QString& Name)
{
    auto* label = new QLabel(ClientArea());
    label->setObjectName(Name);
    label->setContentsMargins(6, 3, 6, 3);
    // Without this the background role set next would not be painted.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Button);
    ClientArea()->layout()->addWidget(label);
    return label;
}

// Call it once per grid, since another call adds another connection and with it a second popup.
void TBaseRaportForm::SetGridMenu(TReportGrid* Grid, QMenu* Menu)
{
    Grid->View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid->View, &QWidget::customContextMenuRequested, this, [this, Grid, Menu](const QPoint& At) {
        // Brings the enabled states up to date before the menu shows, for items that share the
        // toolbar's actions.
        UpdateActions();
        // For a scroll area Qt gives the position relative to the viewport, not to the view with
        // its headers.
        Menu->popup(Grid->View->viewport()->mapToGlobal(At));
    });
}

TReportGrid* TBaseRaportForm::ActiveGrid() const
{
    for (TReportGrid* grid : m_grids)
        if (grid->isVisible())
            return grid;
    // No grid is visible while the window is hidden, so the first one added stands in; null only
    // without grids.
    return m_grids.isEmpty() ? nullptr : m_grids.first();
}

// One grid with rows is enough to enable the actions, even if the active grid is empty; gridAction
// therefore checks its own grid again.
void TBaseRaportForm::UpdateActions()
{
    bool rows = false;
    for (TReportGrid* grid : m_grids)
        rows = rows || !grid->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
    actKopiuj->setEnabled(rows);
}

void TBaseRaportForm::FillPeriod(TReportParams& Params) const
{
    Params.DateFrom = DateFrom;
    Params.DateTo = DateTo;
    Params.PeriodKind = int(PeriodKind);
}

void TBaseRaportForm::TakePeriod(const TReportParams& Params)
{
    DateFrom = Params.DateFrom;
    DateTo = Params.DateTo;
    PeriodKind = TOkresRodzaj(Params.PeriodKind);
    // The dialog's explicit value wins; without one, the period counts as whole only for the kind
    // orAll.
    WholePeriod = Params.Values.value(QStringLiteral("WholePeriod"), PeriodKind == orAll).toBool();
}

// The dialog works on a local copy, so cancelling leaves the form's period as it was.
bool TBaseRaportForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    if (!ShowBaseRaportParamForm(Owner, windowTitle(), params))
        return false;
    TakePeriod(params);
    return true;
}

QString TBaseRaportForm::PrintTitle() const
{
    return windowTitle() + QStringLiteral("\r\n") + PeriodCaptionByKind(PeriodKind, DateFrom.date(), DateTo.date());
}

QString TBaseRaportForm::ExportTitle() const
{
    return windowTitle();
}

// Returns true only when the queries and the audit step both finish without one of the two caught
// exceptions. Those end as an error message and false; other exceptions pass on to the caller.
bool TBaseRaportForm::ExecuteReport()
{
    QString error;
    // The inner block ends the wait message and the busy cursor before ShowError opens its
    // message.
    bool failed = false;
    {
        TRunIndicators indicators(DialogOwner(), windowTitle());
        // Paints at once, since the queries below run on this thread and hold up ordinary paint
        // events.
        repaint();
        try {
            RunQueries();
            if (AuditsRun()) {
                // The run is logged over the main connection where there is one, otherwise over
                // the report's own. This comes after RunQueries, so a run whose queries throw is
                // not logged.
                kel::db::Connection& main = DM && DM->MirtConnection ? *DM->MirtConnection : QueryConnection();
                m_audit = ReportAuditText(AuditPattern(), windowTitle(), Heading(), DateFrom.date(), DateTo.date(),
                                          PeriodText());
                LogUserActionOrShowError(ReportAuditRight, ReportAuditGroup(), CurrentUserId, m_audit, main);
            }
        } catch (const kel::db::DbError& e) {
            error = e.message();
            failed = true;
        } catch (const kel::KelException& e) {
            // A refusal without a text was told to the user already.
            error = e.message();
            failed = true;
        }
    }
    // Also after a failure, because some grids may have been opened or closed before the
    // exception.
    UpdateActions();
    if (failed) {
        if (!error.isEmpty())
            ShowError(error, this);
        return false;
    }
    return true;
}

// False both when the dialog is cancelled and when the run fails.
bool TBaseRaportForm::AskAndExecute()
{
    if (!ShowParams(DialogOwner()))
        return false;
    return ExecuteReport();
}

void TBaseRaportForm::FormShow()
{
    TBaseForm::FormShow();
    // A report that does not ask has no first dialog to wait for, so it owns its later dialogs
    // from the start.
    if (!AsksOnFirstShow()) {
        m_firstShowDone = true;
        m_dialogOwner = this;
    } else if (!m_firstShowDone && !m_firstShowQueued) {
        // The dialog runs once the window is on screen, not inside its show.
        m_firstShowQueued = true;
        QTimer::singleShot(0, this, [this] { firstShow(); });
    }
}

void TBaseRaportForm::firstShow()
{
    if (m_firstShowDone)
        return;
    AskAndExecute();
    // Set even if the dialog was cancelled, so showing the window again does not ask again. The
    // owner changes only afterwards, which keeps the first dialog and wait message on the main
    // form.
    m_firstShowDone = true;
    m_dialogOwner = this;
}

// Carries out one toolbar action on the active grid and does nothing without a grid; database
// errors end as a message here instead of leaving the slot.
void TBaseRaportForm::gridAction(int Which)
{
    TReportGrid* grid = ActiveGrid();
    if (!grid)
        return;
    try {
        switch (Which) {
        case gaExport:
            if (!grid->IsEmpty())
                ExportGridToXls(grid->View, this, ExportTitle(), QString());
            break;
        case gaDrukuj:
            if (!grid->IsEmpty())
                PrintGrid(grid->View, PrintTitle(), 1, grid->FooterTexts());
            break;
        case gaKopiuj:
            if (!grid->IsEmpty())
                CopyGridToClipboardHtml(grid->View);
            break;
        case gaResetuj:
            ResetGridLayout(this, grid->View);
            break;
        case gaOdswiez:
            // A grid that has not been opened has no result to refresh, so F5 before the first run
            // does nothing.
            if (grid->IsOpen()) {
                TWaitCursor wait;
                grid->Refresh();
            }
            break;
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}
