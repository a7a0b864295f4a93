/*
 * Shows the documents behind a row of a profitability report, with export and printing. The
 * constructor takes the statement and columns; a derived form adds its parameters and any
 * preparation. The first show checks the right to see sales costs, drops the cost columns if it is
 * missing, then prepares and loads the grid. Activating a row opens its document.
 */
#include "reports/turnover/ProfitabilityDetail.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/ScreenPlacement.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TProfitabilityDetailForm::TProfitabilityDetailForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Name,
                                                   const QString& Caption, const QString& Sql,
                                                   const QVector<TReportColumn>& Columns)
    : TBaseForm(Owner, 0, nullptr, Connection)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    // Closing only hides the form, so it can be shown again with its rows; it is freed by its
    // owner or its maker.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FitInsideScreen(this, QSize(980, 520));

    barNarzedzia = new QToolBar(QStringLiteral("Pasek narzędzi"), ClientArea());
    barNarzedzia->setObjectName(QStringLiteral("barNarzedzia"));
    barNarzedzia->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barNarzedzia->setMovable(false);
    actExport = barNarzedzia->addAction(QStringLiteral("Eksport do xls"));
    actExport->setObjectName(QStringLiteral("actExport"));
    actDrukuj = barNarzedzia->addAction(QStringLiteral("Drukuj"));
    actDrukuj->setObjectName(QStringLiteral("actDrukuj"));

    gridDoc = new TReportGrid(ClientArea(), QueryConnection(), QStringLiteral("QDoc"));
    gridDoc->SetSql(Sql);
    gridDoc->SetColumns(Columns);

    m_layout = new QVBoxLayout(ClientArea());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(barNarzedzia);
    m_layout->addWidget(gridDoc, 1);

    connect(actExport, &QAction::triggered, this, [this] {
        if (!gridDoc->IsEmpty())
            ExportGridToXls(gridDoc->View, this, windowTitle(), QString());
    });
    connect(actDrukuj, &QAction::triggered, this, [this] {
        if (!gridDoc->IsEmpty())
            PrintGrid(gridDoc->View, QString(), 1, gridDoc->FooterTexts());
    });
    connect(gridDoc, &TReportGrid::RowActivated, this, [this](int Row) { OpenRow(Row); });
    connect(gridDoc, &TReportGrid::Opened, this, [this] { UpdateActions(); });
    connect(gridDoc, &TReportGrid::Closed, this, [this] { UpdateActions(); });
    // Tied to the selection model the view has at this moment; giving the view another model later
    // would replace it and end these updates.
    connect(gridDoc->View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateActions(); });
}

// Everything after the base call happens on the first show only; a later show keeps the rows
// already loaded, and fresh ones need a call of Open.
void TProfitabilityDetailForm::FormShow()
{
    TBaseForm::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    TWaitCursor wait;
    // Decided before Prepare and Open, so that m_costs is known to both and no cost column is
    // there when the rows arrive.
    m_costs = HasRight(CurrentUserId, Right::ViewSalesCosts, false);
    if (!m_costs)
        RemoveCostColumns(*gridDoc);
    Prepare();
    Open();
}

// Parameters are bound between Close and Open. A failing query is shown and the form stays usable,
// with the previous result already closed.
void TProfitabilityDetailForm::Open()
{
    TWaitCursor wait;
    gridDoc->Close();
    const QVariantMap params = Params();
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridDoc->SetParam(it.key(), it.value());
    try {
        gridDoc->Open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

// The document type is read from the row's TYP, since the rows may be of different types. A
// missing ID reads as 0 and opens nothing.
void TProfitabilityDetailForm::OpenRow(int Row)
{
    if (gridDoc->IsEmpty() || Row < 0 || Row >= gridDoc->RowCount())
        return;
    const int id = gridDoc->Value(Row, QStringLiteral("ID")).toInt();
    if (id > 0)
        OpenDocumentByType(this, gridDoc->Value(Row, QStringLiteral("TYP")).toInt(), id, {}, false);
}

// Runs whenever the grid opens, closes or changes its current row, so the buttons follow the grid
// without Open having to call it.
void TProfitabilityDetailForm::UpdateActions()
{
    const bool rows = !gridDoc->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
}
