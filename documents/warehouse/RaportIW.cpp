/*
 * Shows the value report of one stocktaking in a modal window with a grid, a print action and an
 * export. The constructor only builds the controls and the model; no row is read until FormShow
 * calls Reopen. Reopen passes the stocktaking id and the state of the check box to the query, and
 * toggling the box runs it again. Print and export work from the grid view, so they follow what
 * was last read.
 */
#include "documents/warehouse/RaportIW.h"

#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace kel::warehouse {

// The filter tests the change of the whole line, X.ILOSC, and not the quantity of the single batch
// row, so the rows of a line appear or vanish together. PO falls back to the earlier stock when no
// count is stored. Ordering by X.ID and then V.NR keeps a line's batch rows together with the one
// showing the stock first.
QString StocktakingReportSql()
{
    // One row per batch a decrease took (its quantity at the batch's
    // price), one row for every other line: each row's price times its
    // quantity is its value, and a line's rows add up to the value the
    // stocktaking counts for it. The stock before and after shows on a
    // line's first row only.
    return QStringLiteral(
        "SELECT X.ID, V.NR, X.X_IW, X.X_TOWAR, V.ILOSC, V.CENANETTO, X.LP, "
        "CASE WHEN V.NR = 1 THEN X.STAN END AS STAN, CASE WHEN V.NR = 1 THEN X.STANPO END AS STANPO, "
        "CASE WHEN V.NR = 1 THEN COALESCE(X.STANPO, X.STAN) END AS PO, V.WARTOSC AS WARTOSCNETTO, "
        "T.NAZWA, T.SYMBOL, KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA "
        "FROM KEL_IW_POZYCJE_WARTOSC(CAST(:IW_ID AS integer)) V JOIN IW_X_TOWAR X ON X.ID = V.X_IW_X_TOWAR "
        "LEFT OUTER JOIN TOWAR T ON T.ID = X.X_TOWAR "
        "WHERE (CAST(:ALL AS boolean)) OR (COALESCE(X.ILOSC, 0.00) <> 0) "
        "ORDER BY T.NAZWA, T.SYMBOL, X.ID, V.NR");
}

}  // namespace kel::warehouse

TRaportIWForm::TRaportIWForm(QWidget* Owner, kel::db::Connection* Connection, int IwId, const QString& Title)
    : TBaseModalForm(Owner, Connection)
    , m_iwId(IwId)
    , m_title(Title)
{
    setObjectName(QStringLiteral("RaportIWForm"));
    setWindowTitle(Title.isEmpty() ? QStringLiteral("Raport inwentaryzacji") : Title);
    resize(900, 520);
    // The report has nothing to confirm, so only the cancel button stays, relabelled as the way to
    // close.
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    auto* box = new QVBoxLayout(ClientArea());
    BarRaport = new QToolBar(QStringLiteral("Raport"), ClientArea());
    BarRaport->setObjectName(QStringLiteral("BarRaport"));
    BarRaport->setToolButtonStyle(Qt::ToolButtonTextOnly);
    chkAll = new QCheckBox(QStringLiteral("Peły raport \"pozycje nieskorygowane\""), BarRaport);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    BarRaport->addWidget(chkAll);
    BarRaport->addSeparator();
    actDrukuj = BarRaport->addAction(QStringLiteral("Drukuj"));
    actDrukuj->setObjectName(QStringLiteral("actDrukuj"));
    actEksport = BarRaport->addAction(QStringLiteral("Eksport do XLS"));
    actEksport->setObjectName(QStringLiteral("actEksport"));
    box->addWidget(BarRaport);
    GridRaport = new QTableView(ClientArea());
    GridRaport->setObjectName(QStringLiteral("GridRaport"));
    GridRaport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRaport->setSelectionBehavior(QAbstractItemView::SelectRows);
    Model = new kel::db::QueryModel(QueryConnection(), this);
    GridRaport->setModel(Model);
    ApplyGridLook(GridRaport, true);
    Grid = new TDocumentGrid(GridRaport, Model, this);
    // The keys are the lower-case forms of the column aliases in StocktakingReportSql. Renaming an
    // alias there means changing it here and in the numeric and footer settings below.
    Grid->AddColumns({{"grupa", "Grupa", true},
                      {"nazwa", "Towar", true},
                      {"symbol", "Symbol", true},
                      {"stan", "Przed", true},
                      {"po", "Po", true},
                      {"ilosc", "Zmiana", true},
                      {"cenanetto", "Cena netto", true},
                      {"wartoscnetto", "Wartość netto", true}});
    for (const char* f : {"stan", "po", "ilosc", "cenanetto", "wartoscnetto"})
        Grid->SetNumericColumn(QString::fromLatin1(f), 2);
    // Summing over batch rows counts nothing twice, because each row carries its own part of the
    // line's value and not the line's total.
    Grid->SetFooter(QStringLiteral("wartoscnetto"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("ilosc"), TDocumentGrid::FooterSum, QStringLiteral(",#0.000"));
    box->addWidget(GridRaport, 1);
    box->addWidget(Grid->Footer());

    // The new state passed by the signal is ignored, since Reopen reads the check box itself.
    connect(chkAll, &QCheckBox::toggled, this, [this](bool) { Reopen(); });
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintGrid(GridRaport, m_title); });
    connect(actEksport, &QAction::triggered, this,
            [this] { ExportGridToXls(GridRaport, this, windowTitle(), windowTitle()); });
}

void TRaportIWForm::FormShow()
{
    TBaseModalForm::FormShow();
    Reopen();
}

// The parameters bind by position, the stocktaking id to :IW_ID and the check box to :ALL. The
// columns are applied after each refresh, once the model holds the new result. A database error is
// shown here and goes no further, so the window stays open and the box can be toggled again.
void TRaportIWForm::Reopen()
{
    const TWaitCursor wait;
    try {
        Model->setSql(kel::warehouse::StocktakingReportSql(), {m_iwId, chkAll->isChecked()});
        Model->refresh();
        Grid->ApplyColumns();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
}
