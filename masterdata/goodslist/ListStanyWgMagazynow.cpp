/*
 * Shows stock per warehouse in a modal window, read from a work table built for it on a separate
 * transaction. ShowStanyWgMagazynow opens the transaction, builds the table, hands the form its
 * columns, shows it and rolls back. The form fills the group box, runs the stock query for the
 * chosen group and lays out the columns after each model reset.
 */
#include "masterdata/goodslist/ListStanyWgMagazynow.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "masterdata/common/GroupCombo.h"
#include "masterdata/common/MasterGrid.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

using kel::goodslist::StockRowsSql;

TListStanyWgMagazynowForm::TListStanyWgMagazynowForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseForm(Owner, Connection)
{
    setObjectName(QStringLiteral("ListStanyWgMagazynowForm"));
    setWindowTitle(QStringLiteral("Stany wg magazynów"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);

    barNarzedzia = new QToolBar(QStringLiteral("Narzędzia"), ClientArea());
    barNarzedzia->setObjectName(QStringLiteral("barNarzedzia"));
    barNarzedzia->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* lblGrupa = new QLabel(QStringLiteral(" &Grupa: "), barNarzedzia);
    barNarzedzia->addWidget(lblGrupa);
    cbGrupa = new QComboBox(barNarzedzia);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(200);
    lblGrupa->setBuddy(cbGrupa);
    barNarzedzia->addWidget(cbGrupa);
    barNarzedzia->addSeparator();
    actDrukuj = barNarzedzia->addAction(QStringLiteral("&Drukuj listę"));
    actZapisz = barNarzedzia->addAction(QStringLiteral("&Zapisz do pliku"));
    layout->addWidget(barNarzedzia);

    QStany = new kel::db::QueryModel(QueryConnection(), this);
    GridStany = new QTableView(ClientArea());
    GridStany->setObjectName(QStringLiteral("GridStany"));
    GridStany->setModel(QStany);
    GridStany->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridStany->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridStany->setSelectionMode(QAbstractItemView::SingleSelection);
    m_look = new TMasterGridDelegate(GridStany);
    GridStany->setItemDelegate(m_look);
    layout->addWidget(GridStany, 1);
    // The columns are laid out from the signal, so each run of the query is followed by it without
    // the caller asking.
    connect(QStany, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });

    // The signal activated comes from the user's choice and not from filling the box in code, so
    // fillGroups does not start a query.
    connect(cbGrupa, &QComboBox::activated, this, [this] { Reopen(); });
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintGrid(GridStany, ListTitle(), 1); });
    connect(actZapisz, &QAction::triggered, this, [this] { ExportGridToXls(GridStany, this, ListTitle(), QString()); });
    resize(760, 520);
}

QString TListStanyWgMagazynowForm::ListTitle() const
{
    // The workstation's date stands until the server gives a value, so an error or a null answer
    // still leaves the title with a date.
    QDate today = QDate::currentDate();
    try {
        const QVariant v = DM->QueryValue(QStringLiteral("SELECT CURRENT_DATE"));
        if (v.isValid() && !v.isNull())
            today = v.toDate();
    } catch (const kel::db::DbError&) {
        // The workstation's date then; the title is no reason to stop.
    }
    return QStringLiteral("Stany magazynowe %1").arg(today.toString(QStringLiteral("yyyy-MM-dd")));
}

void TListStanyWgMagazynowForm::fillGroups()
{
    try {
        kel::dict::FillGroupCombo(cbGrupa, QueryConnection(), QStringLiteral("GRUPATOWAROW"));
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e, QString(), true, this);
    }
}

void TListStanyWgMagazynowForm::Reopen()
{
    // No columns means the work table was not built, so there is nothing to select from and the
    // grid is emptied.
    if (m_columns.isEmpty()) {
        QStany->clear();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on every way out of the method, an exception included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        // With no entry chosen in the box its data is an invalid variant, which toInt turns into
        // 0.
        QStany->setSql(StockRowsSql(), {cbGrupa->currentData().toInt()});
        FetchAllRows(QStany);
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e, QString(), true, this);
    }
}

void TListStanyWgMagazynowForm::applyColumns()
{
    QHeaderView* header = GridStany->horizontalHeader();
    // Everything is hidden first, so a query field without an entry in m_columns stays out of
    // sight.
    for (int c = 0; c < QStany->columnCount(); ++c)
        GridStany->setColumnHidden(c, true);
    int visual = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const TStockColumn& col = m_columns[i];
        const int index = QStany->fieldIndex(col.Field);
        if (index < 0 || col.Field.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        QStany->setHeader(col.Field, col.Caption);
        GridStany->setColumnHidden(index, false);
        GridStany->setColumnWidth(index, i == 1 ? 160 : 90);
        // The position grows with shown columns alone, so skipped ones leave no gap. With query
        // fields B, ID, A and m_columns ID, A, B, the ID is skipped, A moves to 0 and B to 1.
        header->moveSection(header->visualIndex(index), visual++);
    }
}

void TListStanyWgMagazynowForm::FormShow()
{
    TBaseForm::FormShow();
    // Entries 0 to 2 keep their default look. With five columns, entries 3 and 4 get three
    // decimals; with three or fewer the loop does nothing.
    for (int i = 3; i < m_columns.size(); ++i)
        m_look->SetLook(m_columns[i].Field, TColumnLook::Decimal3);
    // The box is filled before the query runs, because Reopen takes the group from it.
    fillGroups();
    Reopen();
}

void ShowStanyWgMagazynow(QWidget* Owner)
{
    std::unique_ptr<kel::db::Connection> tx;
    try {
        tx.reset(OpenTransactionConnection(nullptr, true));
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e, QString(), true, Owner);
        return;
    }
    {
        // The inner block destroys the form and its query model before the rollback below ends the
        // transaction they read from.
        TListStanyWgMagazynowForm form(Owner, tx.get());
        try {
            const auto warehouses = kel::goodslist::StockWarehouses(*DM->MirtConnection, CurrentUserId);
            kel::goodslist::BuildStockTable(*tx, warehouses);
            // The columns are set last, so a failure in either step before leaves them empty and
            // Reopen then shows an empty grid.
            form.SetColumns(kel::goodslist::StockColumns(warehouses));
        } catch (const kel::db::DbError& e) {
            DM->ShowExecError(e, QString(), true, Owner);
        }
        form.ShowModal();
    }
    RollbackTransaction(*tx);
}
