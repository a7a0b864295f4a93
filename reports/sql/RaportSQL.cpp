/*
 * Shows the result of a user's statement in a grid and offers to edit, print or export it. The
 * editor passes a statement and its values to RunStatement, which empties the model, stores both,
 * runs the query and hands the rows back to the model. The grid's formatter and column widths are
 * then made again from that table. The stored statement and values also fill the editor the next
 * time it opens, even after a failed run.
 */
#include "reports/sql/RaportSQL.h"

#include "reports/sql/EditSQL.h"
#include "reports/sql/ResultTableModel.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Upper limit in pixels, applied once the columns have been sized to their contents, so that one
// long text does not take up the whole grid.
constexpr int kWidestColumn = 400;
}

TRaportSQLForm::TRaportSQLForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, AppWindow, CallerForm, Connection)
{
    setObjectName(QStringLiteral("RaportSQLForm"));
    setWindowTitle(QStringLiteral("Raport SQL"));
    // Opened beside the main window, not over it: ShowModal makes it modal
    // again when asked.
    setWindowModality(Qt::NonModal);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    QRaport = new TResultTableModel(this);
    gridRaport = new QTableView(ClientArea());
    gridRaport->setObjectName(QStringLiteral("gridRaport"));
    // Columns change with every statement: no stored layout applies.
    gridRaport->setProperty("Tag", 1);
    gridRaport->setModel(QRaport);
    gridRaport->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(gridRaport, 1);

    pmGrid = new QMenu(this);
    pmGrid->addAction(QStringLiteral("Kopiuj zaznaczone"), this, [this] { CopyGridSelectionToClipboard(gridRaport); });
    pmGrid->addAction(QStringLiteral("Kopiuj tabelę do schowka"), this, [this] { CopyGridToClipboardHtml(gridRaport); });
    // A scroll area such as the grid reports this position relative to its viewport, not to its
    // outer frame, so the viewport must do the mapping or the menu opens off by the headers.
    connect(gridRaport, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { pmGrid->popup(gridRaport->viewport()->mapToGlobal(At)); });

    btnSQL = new QPushButton(QStringLiteral("SQL"), PanelBottom);
    btnDrukuj = new QPushButton(QStringLiteral("Drukuj"), PanelBottom);
    btnEksport = new QPushButton(QStringLiteral("Eksport"), PanelBottom);
    // Indexes 0, 1 and 2 put the three buttons, in this order, ahead of whatever the bottom layout
    // already holds.
    int at = 0;
    for (QPushButton* b : {btnSQL, btnDrukuj, btnEksport}) {
        // Keeps Enter from pressing one of these as a dialog's auto-default button.
        b->setAutoDefault(false);
        b->setFixedSize(75, 23);
        BottomLayout()->insertWidget(at++, b);
    }
    btnSQL->setObjectName(QStringLiteral("btnSQL"));
    btnDrukuj->setObjectName(QStringLiteral("btnDrukuj"));
    btnEksport->setObjectName(QStringLiteral("btnEksport"));
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setToolTip(QString());
    connect(btnSQL, &QPushButton::clicked, this, &TRaportSQLForm::btnSQLClick);
    connect(btnDrukuj, &QPushButton::clicked, this, &TRaportSQLForm::btnDrukujClick);
    connect(btnEksport, &QPushButton::clicked, this, &TRaportSQLForm::btnEksportClick);
    resize(796, 520);
}

void TRaportSQLForm::btnSQLClick()
{
    // Cancelling leaves the stored statement, its values and the shown result as they were.
    TEditSQLForm editor(this);
    editor.SetStatement(m_sql, m_params);
    if (editor.ShowModal() == mrOk)
        RunStatement(editor.Statement(), editor.Params());
}

bool TRaportSQLForm::RunStatement(const QString& Sql, const QList<TRaportSQLQuery::Param>& Values)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Emptied before the run, so a failure leaves no rows of the earlier statement under the new
    // one.
    QRaport->Clear();
    m_sql = Sql;
    // The list is derived again from the text, so values the statement no longer uses are dropped:
    // A=1 and B=2 given to a text with only :A are stored as A=1.
    m_params = TRaportSQLQuery::ParameterList(Sql, Values);
    // Read once, so that the run and the error message speak of the same limit.
    const int timeout = TRaportSQLQuery::TimeoutSeconds();
    try {
        QRaport->SetTable(TRaportSQLQuery::Run(QueryConnection(), m_sql, m_params, timeout));
    } catch (const kel::db::DbError& e) {
        // The cursor is restored before the message opens, or the user would face it with the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        rebuildColumns();
        ShowError(TRaportSQLQuery::ErrorMessage(e, timeout), this, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    QApplication::restoreOverrideCursor();
    rebuildColumns();
    return true;
}

void TRaportSQLForm::rebuildColumns()
{
    // A fresh formatter: which columns are numbers changes with the statement.
    if (QAbstractItemDelegate* old = gridRaport->itemDelegate(); old && old->parent() == gridRaport)
        old->deleteLater();
    // setItemDelegate takes no ownership, so the grid is made the parent. That parent is also how
    // the next rebuild recognises a delegate it may delete.
    auto* delegate = new TGridDelegate(gridRaport);
    gridRaport->setItemDelegate(delegate);
    const kel::db::ResultTable& table = QRaport->Table();
    for (int c = 0; c < table.columnCount(); ++c)
        if (table.isNumericText(c))
            delegate->setNumericColumn(c, -1);
    // Sizing comes after the delegate is set, because the delegate's size hints decide the widths.
    gridRaport->resizeColumnsToContents();
    for (int c = 0; c < table.columnCount(); ++c)
        if (gridRaport->columnWidth(c) > kWidestColumn)
            gridRaport->setColumnWidth(c, kWidestColumn);
}

void TRaportSQLForm::btnDrukujClick()
{
    PrintGrid(gridRaport, QStringLiteral("SQL"), 1);
}

void TRaportSQLForm::btnEksportClick()
{
    ExportGridToXls(gridRaport, this, windowTitle(), QString());
}
