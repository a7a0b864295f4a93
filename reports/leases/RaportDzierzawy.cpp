/*
 * Shows leased goods in one flat table in which a bold heading row opens each customer's block.
 * AskAndRun only fills the group list; Run, started by the window's own action, reads the leases
 * and rebuilds the rows. Heading rows carry the customer's id in Qt::UserRole and goods rows leave
 * that role unset, which is how GroupRowCount and RowTexts tell them apart. Printing, copying and
 * export work on the rows of the last run.
 */
#include "reports/leases/RaportDzierzawy.h"

#include "documents/base/DocumentKinds.h"
#include "documents/leases/LeaseQueries.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtUtils.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/GridLook.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtGridLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the order in which Run appends the items; lrColumns
// is the number of columns and has to stay last.
enum TLeaseReportColumn { lrTowar, lrSymbol, lrIlosc, lrData, lrColumns };

QString quantityText(const kel::Decimal& Value)
{
    return FormatNumber(Value, u",#0.000");
}

} // namespace

TRaportDzierzawyForm::TRaportDzierzawyForm(const TDocumentWindowInputs& In)
    : TDocumentReportForm(In, TitleText())
{
    setObjectName(QStringLiteral("RaportDzierzawyForm"));
    actWykonajPonownie->setText(QStringLiteral("Wykonaj raport"));
    actWykonajPonownie->setToolTip(QStringLiteral("Wykonanie zestawienia dla wybranych parametrów"));
    // Removes every handler this form already has on the action, such as one set by the base
    // class; otherwise a click would start that one as well as Run.
    disconnect(actWykonajPonownie, &QAction::triggered, this, nullptr);
    connect(actWykonajPonownie, &QAction::triggered, this, [this] { Run(); });

    auto* layout = qobject_cast<QVBoxLayout*>(MainPanel->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* params = new QWidget(MainPanel);
    params->setObjectName(QStringLiteral("pnlParametry"));
    {
        using namespace kel::layout;
        kel::layout::Grid{"Grupa klientów:", KEL_FIELD(cmbGrupa).with([](QComboBox* C) { C->setMinimumWidth(240); }),
             Space(12), KEL_FIELD(chkTylkoAktywne).text(QStringLiteral("Tylko aktywne")), Stretch(1)}
            .margins(0, 0, 0, 4)
            .attachTo(params);
    }
    // The check box exists only once the layout above has been built, so its starting state cannot
    // be set earlier.
    chkTylkoAktywne->setChecked(true);
    layout->addWidget(params);

    Model = new QStandardItemModel(0, lrColumns, this);
    Model->setHorizontalHeaderLabels(
        {QStringLiteral("Towar"), QStringLiteral("Symbol"), QStringLiteral("Ilość"), QStringLiteral("Rozpoczęto dnia")});
    Grid = new QTableView(MainPanel);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Model);
    ApplyGridLook(Grid, true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(lrTowar, 320);
    Grid->setColumnWidth(lrSymbol, 120);
    Grid->setColumnWidth(lrIlosc, 90);
    layout->addWidget(Grid, 1);

    AddGridMenu(Grid);
    // The row check stands in the handler as well as in updateActions, so an empty table never
    // replaces the clipboard's content.
    connect(actKopiuj, &QAction::triggered, this, [this] {
        if (Model->rowCount() > 0)
            CopyGridToClipboardHtml(Grid);
    });
    connect(actResetuj, &QAction::triggered, this, [this] { ResetGridLayout(this, Grid); });
    connect(actEksport, &QAction::triggered, this, [this] {
        if (Model->rowCount() > 0)
            ExportGridToXls(Grid, this, windowTitle(), QString());
    });
    resize(860, 600);
    // The table is still empty, so printing, export and copying start disabled until a run brings
    // rows.
    updateActions();
}

void TRaportDzierzawyForm::updateActions()
{
    const bool rows = Model->rowCount() > 0;
    actDrukuj->setEnabled(rows);
    actEksport->setEnabled(rows);
    actKopiuj->setEnabled(rows);
}

// The item for all groups is always the first, and Run relies on that position. Clearing
// beforehand keeps a second call from doubling the groups; if the query throws, only the first
// item is left.
void TRaportDzierzawyForm::loadGroups()
{
    cmbGrupa->clear();
    cmbGrupa->addItem(AllGroupsText(), 0);
    kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM grupafirm ORDER BY NAZWA, ID"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        cmbGrupa->addItem(q.field(1).asString(), q.field(0).asInteger());
    cmbGrupa->setCurrentIndex(0);
}

// True means that the window is ready, not that the report has run. The error box belongs to the
// given owner, as this window need not be visible yet.
bool TRaportDzierzawyForm::AskAndRun(QWidget* Owner)
{
    try {
        loadGroups();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner);
        return false;
    }
    return true;
}

bool TRaportDzierzawyForm::Run()
{
    const int group = cmbGrupa->currentData().toInt();
    // Decided by the position and not by the stored id; an index of -1, with nothing selected,
    // counts as all groups too.
    const bool all = cmbGrupa->currentIndex() <= 0;
    // Ticked: the active leases only; cleared: all of them.
    const bool activeOnly = chkTylkoAktywne->isChecked();
    // Keeps the table from repainting for each appended row. The query's error comes back as text,
    // so the call that turns updates on again is reached after a failure too.
    Grid->setUpdatesEnabled(false);
    // Spans belong to the view and not to the model, so they are cleared together with the old
    // rows.
    Grid->clearSpans();
    Model->removeRows(0, Model->rowCount());
    const QString error = RunUnderWaitMessage([&] {
        QString sql = kel::leases::LeaseReportSql();
        // The replaced text must match the statement of LeaseReportSql to the letter, or nothing
        // changes and the unticked box would select only the inactive leases. With the parameter
        // false, the new condition is true for every lease. The parameter stays in the text, so
        // the same three values fit both forms.
        if (!activeOnly)
            sql.replace(QStringLiteral("AND D.B_AKTYWNA = CAST(:AKTYWNA AS boolean) "),
                        QStringLiteral("AND (D.B_AKTYWNA OR NOT CAST(:AKTYWNA AS boolean)) "));
        kel::db::Query q(QueryConnection(), sql);
        // The values go by position: the active flag, the group id and the flag for all groups.
        // With all groups the id is passed as 0.
        q.setParams({activeOnly, all ? 0 : group, all});
        q.open();
        int customer = 0;
        for (bool more = q.first(); more; more = q.next()) {
            // A heading is added whenever the customer differs from the previous row's, so the
            // query must return each customer's rows together: ids 5, 5, 8, 5 would give three
            // headings. The row count test gives the first row its heading even when its id reads
            // as 0.
            if (q.field(QStringLiteral("FID")).asInteger() != customer || Model->rowCount() == 0) {
                customer = q.field(QStringLiteral("FID")).asInteger();
                auto* head = new QStandardItem(QStringLiteral("Kontrahent: ") +
                                               q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString());
                QFont bold = head->font();
                bold.setBold(true);
                head->setFont(bold);
                head->setData(customer, Qt::UserRole);
                // The other cells get empty items so that the heading row is complete, though the
                // span below hides them.
                QList<QStandardItem*> row{head};
                for (int c = 1; c < lrColumns; ++c)
                    row << new QStandardItem();
                Model->appendRow(row);
                Grid->setSpan(Model->rowCount() - 1, 0, 1, lrColumns);
            }
            auto* quantity = new QStandardItem(quantityText(q.field(QStringLiteral("ILOSC")).asDecimal()));
            quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto* goods = new QStandardItem(q.field(QStringLiteral("NAZWA")).asString());
            // These use other roles than the heading's, since a value in Qt::UserRole would turn
            // the row into a heading. The customer's name is kept with the row because the table
            // shows it only in the heading.
            goods->setData(q.field(QStringLiteral("ID")).asInteger(), Qt::UserRole + 1);
            goods->setData(q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString(), Qt::UserRole + 2);
            Model->appendRow({goods, new QStandardItem(q.field(QStringLiteral("SYMBOL")).asString()), quantity,
                              new QStandardItem(q.field(QStringLiteral("DATA")).asDate().toString(QStringLiteral("yyyy-MM-dd")))});
        }
    });
    Grid->setUpdatesEnabled(true);
    // Rows appended before an error stay in the table, so the actions follow what is really there
    // and not the outcome of the run.
    updateActions();
    if (!error.isEmpty()) {
        ShowError(error, this);
        return false;
    }
    return true;
}

// Counts the rows with a value in Qt::UserRole; an id of 0 is still a valid value and counts.
int TRaportDzierzawyForm::GroupRowCount() const
{
    int n = 0;
    for (int r = 0; r < Model->rowCount(); ++r)
        if (Model->item(r, lrTowar)->data(Qt::UserRole).isValid())
            ++n;
    return n;
}

// Quantity and date are given as the table displays them, and the customer's name comes from the
// goods row itself, not from the heading above it.
QStringList TRaportDzierzawyForm::RowTexts() const
{
    QStringList rows;
    for (int r = 0; r < Model->rowCount(); ++r) {
        const QStandardItem* goods = Model->item(r, lrTowar);
        if (goods->data(Qt::UserRole).isValid())
            continue;
        rows << QStringList{goods->data(Qt::UserRole + 2).toString(), goods->text(), Model->item(r, lrIlosc)->text(),
                            Model->item(r, lrData)->text()}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

// The date is asked for at the moment of printing, so a list run earlier still carries the
// server's current day and not the day of the run.
QString TRaportDzierzawyForm::PrintTitle() const
{
    return QStringLiteral("Towary/opakowania w dzierżawie na dzień %1").arg(ShortDateText(ServerDate(*DM)));
}

void TRaportDzierzawyForm::PrintDocument()
{
    PrintGrid(Grid, PrintTitle());
}

void RegisterLeaseReportWindows()
{
    RegisterDocumentWindow(dwtRaportDzierzawy,
                           [](const TDocumentWindowInputs& In) { return new TRaportDzierzawyForm(In); });
}
