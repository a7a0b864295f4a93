/*
 * Shows payment demands in an upper grid and the documents of the current demand in a lower one,
 * and prints, mails, annotates or deletes the current demand. A change of row or a reload of the
 * list leads through currentDemandChanged to ExpandDemand, which queries the documents and
 * remembers the demand in m_expanded to avoid reading it twice. Actions take their demand from the
 * current row and check for an empty list themselves, while UpdateActions keeps the buttons in
 * step with the rows and the user's rights.
 */
#include "lists/demands/ListWezwanie.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/demands/DemandPrint.h"
#include "lists/demands/DemandQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "reports/output/MirtReports.h"
#include "ui/DocumentGrid.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

} // namespace

// Builds the window on top of the base list: the documents pane first, then the splitter, the
// copies panel, the actions and finally the signals. The list starts with the demands of all
// customers; SetFirmaID narrows it afterwards.
TListWezwanieForm::TListWezwanieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseListForm(Owner, lmBrowse, 0, Connection)
{
    setObjectName(QStringLiteral("ListWezwanieForm"));
    setWindowTitle(QStringLiteral("Wezwania do zapłaty"));
    resize(860, 560);
    SetListSql(kel::demands::DemandListSql(false));

    // Column names are lower case here although the SQL spells them in capitals, because
    // PostgreSQL folds unquoted names to lower case.
    Grid = new TDocumentGrid(GridListaViewTable, QList, this);
    Grid->AddColumn(QStringLiteral("data"), QStringLiteral("Data wezwania"));
    Grid->AddColumn(QStringLiteral("nazwazwyczajowa"), QStringLiteral("Kontrahent"));
    Grid->AddColumn(QStringLiteral("uwagi"), QStringLiteral("Uwagi"));

    // The demand's documents under the demands.
    auto* detail = new QWidget(PanelDetailBase);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 2, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Dokumenty"), detail);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setContentsMargins(4, 0, 0, 0);
    GridDokumenty = new QTableView(detail);
    GridDokumenty->setObjectName(QStringLiteral("GridDokumenty"));
    GridDokumenty->setProperty("KeyFieldName", QStringLiteral("id"));
    GridDokumenty->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDokumenty->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDokumenty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The documents are read on the same connection as the list. The model has no statement until
    // ExpandDemand gives it one.
    QDokumenty = new kel::db::QueryModel(QueryConnection(), this);
    QDokumenty->setObjectName(QStringLiteral("QDokumenty"));
    GridDokumenty->setModel(QDokumenty);
    DocumentsGrid = new TDocumentGrid(GridDokumenty, QDokumenty, this);
    DocumentsGrid->AddColumn(QStringLiteral("dokument"), QStringLiteral("Dokument"));
    DocumentsGrid->AddColumn(QStringLiteral("kwota"), QStringLiteral("Kwota"));
    DocumentsGrid->AddColumn(QStringLiteral("waluta"), QStringLiteral("Waluta"));
    DocumentsGrid->AddColumn(QStringLiteral("data"), QStringLiteral("Data wystawienia"));
    DocumentsGrid->AddColumn(QStringLiteral("terminplatnosci"), QStringLiteral("Termin płatności"));
    DocumentsGrid->AddColumn(QStringLiteral("spoznienie"), QStringLiteral("Spóźnienie"));
    DocumentsGrid->SetNumericColumn(QStringLiteral("kwota"), 2);
    detailLayout->addWidget(caption);
    detailLayout->addWidget(GridDokumenty, 1);
    // Neither grid sums anything.
    Grid->Footer()->hide();
    DocumentsGrid->Footer()->hide();

    auto* splitter = new QSplitter(Qt::Vertical, PanelDetailBase);
    splitter->setObjectName(QStringLiteral("Splitter"));
    // The base class has already put the list grid into this layout. It is taken out first, so
    // that the splitter alone manages it and the layout holds just the splitter.
    PanelDetailBase->layout()->removeWidget(GridListaViewTable);
    splitter->addWidget(GridListaViewTable);
    splitter->addWidget(detail);
    // Extra height is shared 3 to 2 between demands and documents, and neither pane can be dragged
    // down to nothing.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    PanelDetailBase->layout()->addWidget(splitter);

    PrintPanel = kel::demands::CreateCopiesPanel(this, &edtKopie);

    actDrukujWezwanie = new TListAction(QStringLiteral("Drukuj wezwanie"), this);
    actDrukujWezwanie->setObjectName(QStringLiteral("actDrukujWezwanie"));
    actZmienUwagi = new TListAction(QStringLiteral("Zmień uwagi do wezwania"), this);
    actZmienUwagi->setObjectName(QStringLiteral("actZmienUwagi"));
    actZapiszPDF->setObjectName(QStringLiteral("actZapiszPDF"));
    actSendEmail->setObjectName(QStringLiteral("actSendEmail"));
    // Print, PDF and e-mail share one path and differ only in the mode handed to PrintDemand.
    connect(actDrukujWezwanie, &QAction::triggered, this, [this] { PrintDemand(OutputMode::Print); });
    connect(actZapiszPDF, &QAction::triggered, this, [this] { PrintDemand(OutputMode::Pdf); });
    connect(actSendEmail, &QAction::triggered, this, [this] { PrintDemand(OutputMode::Mail); });
    connect(actZmienUwagi, &QAction::triggered, this, &TListWezwanieForm::ChangeRemarks);
    // Enter and a double-click change the remarks, the list's one edit.
    connect(actEdytuj, &QAction::triggered, this, &TListWezwanieForm::ChangeRemarks);
    connect(actUsun, &QAction::triggered, this, &TListWezwanieForm::DeleteDemand);

    // Demands are not created here, so adding is hidden. Editing is hidden too, since
    // actZmienUwagi offers the same command under its own name, but the action stays connected for
    // the keyboard and the double-click.
    actDodaj->setVisible(false);
    actEdytuj->setVisible(false);
    // The demands have no text to filter by: no filter box.
    for (QAction* a : BarManager->actions()) {
        // The filter consists of three toolbar entries: the edit box, the label whose buddy is
        // that box, and the backspace action. The toolbar actions are hidden rather than the
        // widgets, because a QToolBar controls the visibility of its widgets through their
        // actions.
        QWidget* w = BarManager->widgetForAction(a);
        auto* label = qobject_cast<QLabel*>(w);
        if (w == edtZnajdz || (label && label->buddy() == edtZnajdz) || a == actBackspace)
            a->setVisible(false);
    }
    // Each insertion goes directly before the same old first action, so the four end up in the
    // order in which they are inserted.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertAction(first, actDrukujWezwanie);
    BarManager->insertAction(first, actZapiszPDF);
    BarManager->insertAction(first, actSendEmail);
    BarManager->insertAction(first, actZmienUwagi);
    // The popup menu has no fixed anchor; the index grows by one with each insertion, which yields
    // the same order as on the toolbar. If the menu is shorter than the index, value() gives null
    // and Qt appends the action.
    pmList->insertAction(pmList->actions().value(0), actDrukujWezwanie);
    pmList->insertAction(pmList->actions().value(1), actZapiszPDF);
    pmList->insertAction(pmList->actions().value(2), actSendEmail);
    pmList->insertAction(pmList->actions().value(3), actZmienUwagi);

    // The selection model belongs to the model set on the view. Setting another model later would
    // replace it, and this connection would no longer report row changes.
    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TListWezwanieForm::currentDemandChanged);
    // A model reset clears the selection model without a row-change signal, so a reload has to be
    // listened to separately; otherwise the pane could keep documents of a demand that is no
    // longer current.
    connect(QList, &QAbstractItemModel::modelReset, this, &TListWezwanieForm::currentDemandChanged);
}

// Switches between the demands of one customer and those of all. The statement is replaced before
// the parameter is set, because only the one-customer text contains :X_FIRMA; with 0 there is
// nothing to bind and the method ends early.
void TListWezwanieForm::SetFirmaID(int CustomerId)
{
    m_customer = CustomerId;
    SetListSql(kel::demands::DemandListSql(CustomerId != 0));
    if (CustomerId == 0) {
        setWindowTitle(QStringLiteral("Wezwania do zapłaty"));
        return;
    }
    SetParam(QStringLiteral("X_FIRMA"), CustomerId);
    QString name;
    // The name serves only the caption. The filter is already in place, so a failed lookup reports
    // the error and leaves the list restricted to the customer.
    try {
        name = kel::db::queryValue(QueryConnection(), QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"),
                                   {CustomerId})
                   .toString();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
    setWindowTitle(QStringLiteral("Wezwania do zapłaty [%1]").arg(name));
}

// The base runs first, then the rights are applied, and UpdateActions comes last so that the final
// enabled state takes both rows and rights into account.
void TListWezwanieForm::FormShow()
{
    TBaseListForm::FormShow();
    DisableActionWithoutRight(CurrentUserId, Right::PrintReceivables, actDrukuj);
    DisableActionWithoutRight(CurrentUserId, Right::PrintReceivables, actExport);
    UpdateActions();
}

void TListWezwanieForm::currentDemandChanged()
{
    const QModelIndex cur = GridListaViewTable->currentIndex();
    // A closed list or no current row gives 0, which makes ExpandDemand empty the documents pane.
    const int id = ListOpen() && cur.isValid() ? QList->value(cur.row(), QStringLiteral("id")).toInt() : 0;
    ExpandDemand(id);
}

// Keeps the lower pane on the given demand. Going from demand 12 to 15 runs the query, while a
// second call with 15 only moves back to its first document. Zero is excluded from that shortcut,
// so the pane is cleared even when m_expanded is already 0.
void TListWezwanieForm::ExpandDemand(int DemandId)
{
    if (DemandId == m_expanded && DemandId != 0) {
        if (QDokumenty->rowCount() > 0)
            GridDokumenty->setCurrentIndex(QDokumenty->index(0, 0));
        return;
    }
    m_expanded = DemandId;
    if (DemandId == 0) {
        QDokumenty->clear();
        return;
    }
    try {
        QDokumenty->setSql(kel::demands::DemandDocumentsSql(), {DemandId});
    } catch (const kel::db::DbError& e) {
        // Forgetting the demand after a failed read lets the next call with the same id try again
        // instead of taking the shortcut above.
        m_expanded = 0;
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
}

// Sends the current demand to the printer, a PDF or an e-mail. The mode is set on the window's
// report object before printing and also passed along; it must be put back afterwards, because the
// object keeps it for later output.
void TListWezwanieForm::PrintDemand(OutputMode Mode)
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    TMirtReports* out = TMirtReports::Of(this);
    out->SetOutputMode(Mode);
    kel::demands::PrintPaymentDemand(this, id, Mode, PrintPanel, edtKopie);
    // The next action starts from printing again.
    out->SetOutputMode(OutputMode::Print);
}

void TListWezwanieForm::ChangeRemarks()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    // After OK the editor refreshes the list when it is freed.
    ShowEditWezwanieForm(id, GridListaViewTable, this);
}

// Deletes the current demand after a rights check and a question, records it and reloads the list.
// The rights are checked here as well as in UpdateActions, so the method does not depend on the
// button's state.
void TListWezwanieForm::DeleteDemand()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (!HasRight(CurrentUserId, Right::DeleteReceivables, true))
        return;
    if (!AskQuestion(QStringLiteral("Czu usunąć wybrane wezwanie do zapłaty?"), this, true, QStringLiteral("Kel")))
        return;
    const int row = GridListaViewTable->currentIndex().isValid() ? GridListaViewTable->currentIndex().row() : 0;
    // The description is put together before the delete, while the row is still in the list; the
    // audit entry needs its date and customer.
    const QString demand = QStringLiteral("Wezwanie do zapłaty z %1 dla %2")
                               .arg(QList->value(row, QStringLiteral("data")).toDate().toString(QStringLiteral("yyyy-MM-dd")),
                                    QList->value(row, QStringLiteral("nazwazwyczajowa")).toString());
    try {
        // A demand another workstation deleted first leaves nothing to record.
        if (kel::demands::DeleteDemand(QueryConnection(), id))
            LogUserActionOrShowError(Right::DeleteReceivables, QStringLiteral("Dokumenty finansowe"), CurrentUserId,
                                     QStringLiteral("Usunięcie dokumentu \"%1\"").arg(demand), QueryConnection());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        // After an error the list is left as it was, with the demand still shown.
        return;
    }
    // Clearing the remembered demand makes the reload read the documents afresh for the row that
    // becomes current. The reload also runs when the demand was already gone, which takes the
    // stale row off the list.
    m_expanded = 0;
    RefreshList();
}

void TListWezwanieForm::UpdateActions()
{
    // The base sets the shared actions first; the lines below then override its result for this
    // window.
    TBaseListForm::UpdateActions();
    // The action pointers start as null, so a call that arrives before the constructor has created
    // them stops here.
    if (!actDrukujWezwanie)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const bool print = HasRight(CurrentUserId, Right::PrintReceivables, false);
    actDrukujWezwanie->setEnabled(rows && print);
    actZapiszPDF->setEnabled(rows);
    actSendEmail->setEnabled(rows);
    actZmienUwagi->setEnabled(rows);
    actEdytuj->setEnabled(rows);
    actUsun->setEnabled(rows && HasRight(CurrentUserId, Right::DeleteReceivables, false));
    // These two depend on the print right alone and stay enabled on an empty list.
    actDrukuj->setEnabled(print);
    actExport->setEnabled(print);
}
