/*
 * Builds the modal frame shared by the history views and drives the one grid inside it. Showing
 * the form or changing the period leads to Reopen and from there to the derived OpenGrid, while F5
 * goes through RefreshView to RefreshGrid. Both paths show a DbError here and finish in
 * UpdateActions, which sets the commands from the grid's state. A derived constructor must have
 * its grid member set before SetGrid, and must add its own commands before AddStandardCommands,
 * which takes the list as it stands. THistoryGridForm fills these hooks with a TReportGrid.
 */
#include "masterdata/histories/HistoryViewForm.h"

#include "core/MirtDM.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "reports/base/ReportPeriod.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using kel::db::DbError;

namespace {

void showDbError(const DbError& e, QWidget* Owner)
{
    ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

} // namespace

// Builds everything except the grid, stacked from the top as period bar, command bar and period
// label; SetGrid later puts the grid below them. The derived part does not exist yet at this
// point, so the virtual hooks are used only inside lambdas that run later, never directly.
THistoryViewForm::THistoryViewForm(QWidget* Owner, const QString& Caption, const THistoryViewOptions& Options,
                                   kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setWindowTitle(Caption);
    resize(Options.Size);
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setDefault(true);
    btnCancel->setAutoDefault(true);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (Options.Period) {
        auto* bar = BarOkres = new QToolBar(ClientArea());
        bar->setObjectName(QStringLiteral("BarOkres"));
        bar->setMovable(false);
        OkresPanel = new TOkresPanel(bar);
        OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
        OkresPanel->SetCaption(QStringLiteral("Rok/miesiąc:"));
        OkresPanel->SetControlAlignment(caHor);
        bar->addWidget(OkresPanel);
        layout->addWidget(bar);
        connect(OkresPanel, &TOkresPanel::OnChange, this, [this] {
            // Before the window is shown its showing opens the grid for
            // whatever period the panel holds by then.
            if (!isVisible())
                return;
            Reopen();
            // A hidden or disabled grid cannot take the focus, so it is left where it is.
            if (GridView()->isVisible() && GridView()->isEnabled())
                GridView()->setFocus();
        });
    }
    // The commands on a bar of their own, so that none hides behind the
    // period panel on a narrow window.
    BarManager = new QToolBar(ClientArea());
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BarManager->setMovable(false);
    layout->addWidget(BarManager);
    if (Options.PeriodCaption) {
        lblOkres = new QLabel(ClientArea());
        lblOkres->setObjectName(QStringLiteral("lblOkres"));
        lblOkres->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(lblOkres);
    }
    pmGrid = new QMenu(this);

    actDrukuj = new QAction(Options.PrintCaption, this);
    actDrukuj->setObjectName(QStringLiteral("actDrukuj"));
    actDrukuj->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The empty test is repeated at the moment of triggering because the enabled state is only as
    // fresh as the last UpdateActions.
    connect(actDrukuj, &QAction::triggered, this, [this] {
        if (!GridEmpty())
            Print();
    });
    actExport = new QAction(QStringLiteral("Eksport XLS"), this);
    actExport->setObjectName(QStringLiteral("actExport"));
    connect(actExport, &QAction::triggered, this, [this] {
        if (!GridEmpty())
            ExportGridToXls(GridView(), this, windowTitle(), windowTitle());
    });
    actOdswiez = new QAction(QStringLiteral("Odśwież"), this);
    actOdswiez->setObjectName(QStringLiteral("actOdswiez"));
    actOdswiez->setShortcut(QKeySequence(Qt::Key_F5));
    connect(actOdswiez, &QAction::triggered, this, [this] { RefreshView(); });
    actResetuj = new QAction(Options.ResetCaption, this);
    actResetuj->setObjectName(QStringLiteral("actResetuj"));
    connect(actResetuj, &QAction::triggered, this, [this] { ResetGridLayout(this, GridView()); });
    // Actions added to the form itself keep Ctrl+P and F5 working in the window, whether or not
    // AddStandardCommands has put them on the bar.
    for (QAction* a : {actDrukuj, actExport, actOdswiez, actResetuj})
        addAction(a);
    m_needRows = {actDrukuj, actExport};
}

// The action belongs to the form and is remembered in m_own, from which AddStandardCommands fills
// the bar and the popup. One added after that call would appear in neither.
QAction* THistoryViewForm::AddCommand(const QString& Caption, bool NeedsRows, std::function<void()> Run)
{
    auto* a = new QAction(Caption, this);
    connect(a, &QAction::triggered, this, [Run = std::move(Run)] { Run(); });
    addAction(a);
    m_own.append(a);
    SetRowsNeeded(a, NeedsRows);
    return a;
}

// Removing first keeps the action in the list at most once, however often this is called. The
// enabled state itself is not touched here; for listed actions the next UpdateActions sets it.
void THistoryViewForm::SetRowsNeeded(QAction* Action, bool NeedsRows)
{
    m_needRows.removeAll(Action);
    if (NeedsRows)
        m_needRows.append(Action);
}

// Taken off the rows list so that an action follows one condition only: it stays usable on a grid
// that is open but has no rows.
void THistoryViewForm::SetOpenNeeded(QAction* Action)
{
    m_needRows.removeAll(Action);
    m_needOpen.append(Action);
}

// Order on the bar and in the popup: own commands, print, export, Between, refresh, reset. With
// own commands A, B, C, D and Between {C, D} the result is A, B, print, export, C, D, refresh,
// reset.
void THistoryViewForm::AddStandardCommands(const QList<QAction*>& Between)
{
    QList<QAction*> all = m_own;
    // Commands named in Between are usually own ones as well, so they are taken out of the front
    // part to appear once.
    for (QAction* a : Between)
        all.removeAll(a);
    all << actDrukuj << actExport << Between << actOdswiez << actResetuj;
    BarManager->addActions(all);
    pmGrid->addActions(all);
}

// Needs GridView() to return the view already, since the popup is connected to it and
// UpdateActions asks for the grid's state. The cast holds because the constructor gave ClientArea
// a QVBoxLayout; the stretch of 1 gives the grid the height the bars leave over.
void THistoryViewForm::SetGrid(QWidget* Grid)
{
    static_cast<QVBoxLayout*>(ClientArea()->layout())->addWidget(Grid, 1);
    QTableView* view = GridView();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report the menu position in viewport coordinates, so it is mapped from the
    // viewport and not from the view, which would be off by the headers.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& p) { pmGrid->popup(view->viewport()->mapToGlobal(p)); });
    UpdateActions();
}

// For period views only: OkresPanel is null in the others and is not tested here, unlike in
// PeriodText.
QDateTime THistoryViewForm::PeriodFrom() const
{
    return HalfOpenPeriod(OkresPanel->PeriodStart(), OkresPanel->PeriodEnd()).From;
}

QDateTime THistoryViewForm::PeriodUntil() const
{
    return HalfOpenPeriod(OkresPanel->PeriodStart(), OkresPanel->PeriodEnd()).Until;
}

QString THistoryViewForm::PeriodText() const
{
    if (!OkresPanel)
        return QString();
    return PeriodCaptionByKind(int(OkresPanel->GetOkresRodzaj()), OkresPanel->PeriodStart().date(),
                               OkresPanel->PeriodEnd().date());
}

// The error is handled inside, so the period label and the commands are brought up to date after a
// failed opening too. The inner block ends the wait cursor before that.
void THistoryViewForm::Reopen()
{
    {
        TWaitCursor wait;
        try {
            OpenGrid();
        } catch (const DbError& e) {
            showDbError(e, this);
        }
    }
    if (lblOkres)
        lblOkres->setText(PeriodText());
    UpdateActions();
}

// Leaves a closed grid closed; opening it is the task of Reopen.
void THistoryViewForm::RefreshView()
{
    if (!GridOpen())
        return;
    {
        TWaitCursor wait;
        try {
            RefreshGrid();
        } catch (const DbError& e) {
            showDbError(e, this);
        }
    }
    UpdateActions();
}

void THistoryViewForm::UpdateActions()
{
    // GridOpen comes first, so a closed grid is never asked whether it is empty.
    const bool rows = GridOpen() && !GridEmpty();
    for (QAction* a : m_needRows)
        a->setEnabled(rows);
    for (QAction* a : m_needOpen)
        a->setEnabled(GridOpen());
}

void THistoryViewForm::Print()
{
    PrintGrid(GridView(), PrintTitle(), 1);
}

// The first opening happens here and not in the constructor, where a call to OpenGrid could not
// reach the override of the derived class.
void THistoryViewForm::FormShow()
{
    TBaseModalForm::FormShow();
    Reopen();
}

// ---- the read-only shape

THistoryGridForm::THistoryGridForm(QWidget* Owner, const QString& Caption, const THistoryViewOptions& Options,
                                   const QString& Sql, const QVector<TReportColumn>& Columns)
    : THistoryViewForm(Owner, Caption, Options)
{
    // Grid must be assigned before SetGrid below, because GridView, GridOpen and GridEmpty all
    // dereference it.
    Grid = new TReportGrid(ClientArea(), QueryConnection(), Options.GridName);
    Grid->SetSql(Sql);
    Grid->SetColumns(Columns);
    // Keeps the commands right also when the grid opens or closes by another way than Reopen.
    connect(Grid, &TReportGrid::Opened, this, [this] { UpdateActions(); });
    connect(Grid, &TReportGrid::Closed, this, [this] { UpdateActions(); });
    SetGrid(Grid);
}

QTableView* THistoryGridForm::GridView() const
{
    return Grid->View;
}

bool THistoryGridForm::GridOpen() const
{
    return Grid->IsOpen();
}

bool THistoryGridForm::GridEmpty() const
{
    return Grid->IsEmpty();
}

// The parameters are set while the grid is closed, the period first and the view's own ones
// through BindParams last. A DbError passes up to Reopen.
void THistoryGridForm::OpenGrid()
{
    Grid->Close();
    if (OkresPanel) {
        Grid->SetParam(QStringLiteral("OD"), PeriodFrom());
        Grid->SetParam(QStringLiteral("DO"), PeriodUntil());
    }
    BindParams();
    Grid->Open();
}

// Binds nothing, so a changed period or subject has to go through OpenGrid.
void THistoryGridForm::RefreshGrid()
{
    Grid->Refresh();
}

// ---- subjects

QString CustomerCommonName(int CustomerId, QWidget* Owner, kel::db::Connection* Connection)
{
    TWaitCursor wait;
    QString name, address;
    try {
        // The lookup delivers name and address together; the address is dropped here.
        GetCounterpartyAddress(CustomerId, Connection ? *Connection : *DM->MirtConnection, name, address);
    } catch (const DbError& e) {
        showDbError(e, Owner);
    }
    return name;
}

// After a failure has been shown the caller gets an empty string, so a window can still be built
// with a shorter title.
QString GoodsDescription(int GoodsId, QWidget* Owner)
{
    TWaitCursor wait;
    try {
        return kel::db::queryValue(*DM->MirtConnection, QStringLiteral("SELECT OPISTOWAR(:ID)"), {GoodsId}).toString();
    } catch (const DbError& e) {
        showDbError(e, Owner);
    }
    return QString();
}
