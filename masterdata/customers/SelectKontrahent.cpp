/*
 * Implements a customer picker and a form that prints cards for ticked customers. Both turn the
 * group combo and the check box for hidden customers into the same query parameters, where group 0
 * stands for all groups. The picker must have its parameters set before the list opens, and it
 * lays out its columns again after each model reset. It keeps the chosen id and name for the
 * caller once a selection is accepted. The print form writes the ticked ids inside a transaction
 * of its own, prints through that same connection and then rolls it back.
 */
#include "masterdata/customers/SelectKontrahent.h"

#include "core/MirtGlobals.h"
#include "core/vornUtils.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "masterdata/common/GroupCombo.h"
#include "masterdata/customers/CustomerLogic.h"
#include "masterdata/customers/CustomerPrints.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

using namespace kel::customers;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Both forms report database errors here, so they share one caption and one box size.
void showPickerDbError(const DbError& e, QWidget* Owner)
{
    ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

// A database error is shown and goes no further, so the calling FormShow carries on and still
// loads its list.
void fillGroupCombo(QComboBox* Box, kel::db::Connection& C, QWidget* Owner)
{
    try {
        kel::dict::FillGroupCombo(Box, C, QStringLiteral("GRUPAFIRM"));
    } catch (const DbError& e) {
        showPickerDbError(e, Owner);
    }
}

} // namespace

// ---- picker

TSelectKontrahentForm::TSelectKontrahentForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseListForm(Owner, Connection, lmSelect)
{
    setObjectName(QStringLiteral("SelectKontrahentForm"));
    setWindowTitle(QStringLiteral("Znajdź kontrahenta"));
    resize(900, 520);
    SetListSql(PickerSql());
    // These starting values match what filterChanged sets for group 0 with the check box off: all
    // groups, no hidden customers. The zeros for WITHOUT_ID and X_UZYTKOWNIK stay until SetInputs
    // and FormShow replace them.
    SetParam(QStringLiteral("FILTER"), QString());
    SetParam(QStringLiteral("GRUPA_ID"), 0);
    SetParam(QStringLiteral("WSZYSTKIE"), true);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), false);
    SetParam(QStringLiteral("WITHOUT_ID"), 0);
    SetParam(QStringLiteral("X_UZYTKOWNIK"), 0);
    BarManager->addSeparator();
    auto* groupLabel = new QLabel(QStringLiteral("&Grupa:"), BarManager);
    groupLabel->setContentsMargins(4, 0, 4, 0);
    BarManager->addWidget(groupLabel);
    cbGrupa = new QComboBox(BarManager);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(160);
    groupLabel->setBuddy(cbGrupa);
    BarManager->addWidget(cbGrupa);
    chkUkryci = new QCheckBox(QStringLiteral("Ukryci"), BarManager);
    chkUkryci->setObjectName(QStringLiteral("chkUkryci"));
    BarManager->addWidget(chkUkryci);
    // Both signals can fire before the window is shown, for example while FormShow fills the
    // combo. filterChanged then stores the parameters without reopening the list.
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
    connect(chkUkryci, &QCheckBox::toggled, this, [this] { filterChanged(); });
    actDodaj->setText(QStringLiteral("Nowy kontrahent"));
    actDodaj->setIconText(QStringLiteral("Nowy kontrahent"));
    actUsun->setVisible(false);
    connect(actDodaj, &QAction::triggered, this, [this] { editCustomer(true); });
    connect(actEdytuj, &QAction::triggered, this, [this] { editCustomer(false); });
    // A reset can bring back a different set of columns, so hiding, captions and order are applied
    // again each time.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });
}

// Call this before the form is shown: FormShow and AfterFirstPaint work with what is stored here.
// An empty FilterText leaves the search box and the filter parameters untouched.
void TSelectKontrahentForm::SetInputs(const QString& FilterText, int FocusId, int WithoutId)
{
    m_focusId = FocusId;
    SetParam(QStringLiteral("WITHOUT_ID"), WithoutId);
    if (!FilterText.isEmpty()) {
        edtZnajdz->setText(FilterText);
        SetFilterParams(FilterText);
    }
    // With a row to focus, the default jump to the first row is switched off so that it does not
    // compete with LocateRecord in AfterFirstPaint.
    if (FocusId != 0)
        SetFocusFirstRowAtFirstPaint(false);
}

void TSelectKontrahentForm::FormShow()
{
    // A user limited to assigned customers passes their own id, anyone else passes 0. This and the
    // group combo come before the base FormShow so that the parameters are complete by then.
    SetParam(QStringLiteral("X_UZYTKOWNIK"),
             HasRight(CurrentUserId, Right::OnlyAssignedCustomers, false) ? CurrentUserId : 0);
    fillGroupCombo(cbGrupa, QueryConnection(), this);
    TBaseListForm::FormShow();
    // From here on a filter change reopens the list.
    m_shown = true;
    applyColumns();
}

void TSelectKontrahentForm::AfterFirstPaint()
{
    TBaseListForm::AfterFirstPaint();
    // The row is located only after the base class has done its own first-paint work, which could
    // otherwise move the focus again.
    if (m_focusId != 0)
        LocateRecord(GridListaViewTable, QStringLiteral("id"), m_focusId);
}

void TSelectKontrahentForm::filterChanged()
{
    // An entry without data converts to 0 and so counts as all groups. Group 7 gives GRUPA_ID 7
    // and WSZYSTKIE false; group 0 gives WSZYSTKIE true.
    const int group = cbGrupa->currentData().toInt();
    SetParam(QStringLiteral("GRUPA_ID"), group);
    SetParam(QStringLiteral("WSZYSTKIE"), group == 0);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), chkUkryci->isChecked());
    if (!m_shown)
        return;
    try {
        // The list is closed and opened again so that the query runs with the new parameters.
        CloseList();
        OpenList();
    } catch (const DbError& e) {
        showPickerDbError(e, this);
    }
}

void TSelectKontrahentForm::applyColumns()
{
    // The leading :: is needed because QList inside this class names the list model, which hides
    // Qt's container template. The order of the pairs is the order of the columns on screen.
    static const ::QList<QPair<QString, QString>> shown{{QStringLiteral("nazwazwyczajowa"), QStringLiteral("Nazwa zwyczajowa kontrahenta")},
                                                       {QStringLiteral("nip"), QStringLiteral("NIP")},
                                                       {QStringLiteral("adres"), QStringLiteral("Adres")},
                                                       {QStringLiteral("symbol"), QStringLiteral("Symbol")}};
    // Everything is hidden first, so a field that is not in the table above, such as id, stays out
    // of sight but can still be read from the model.
    for (int c = 0; c < QList->columnCount(); ++c)
        GridListaViewTable->setColumnHidden(c, true);
    int visual = 0;
    for (const auto& [field, caption] : shown) {
        // A field that the query does not return is skipped without advancing visual, so the
        // columns after it close up.
        const int c = QList->fieldIndex(field);
        if (c < 0)
            continue;
        QList->setHeader(field, caption);
        GridListaViewTable->setColumnHidden(c, false);
        // moveSection works with positions on screen while c is the model's column, hence the
        // visualIndex lookup on each pass. If nip is model column 0 and nazwazwyczajowa is column
        // 3, the first pass moves the name from 3 to 0, which pushes nip to 1, and the second pass
        // finds it there.
        GridListaViewTable->horizontalHeader()->moveSection(GridListaViewTable->horizontalHeader()->visualIndex(c), visual++);
    }
    if (QList->fieldIndex(QStringLiteral("konto")) >= 0)
        QList->setHeader(QStringLiteral("konto"), QStringLiteral("Konto bankowe"));
    const int name = QList->fieldIndex(QStringLiteral("nazwazwyczajowa"));
    // A width of 250 becomes 320, while 300 or more is kept, so a column the user has made wider
    // survives the next reset.
    if (name >= 0 && GridListaViewTable->columnWidth(name) < 300)
        GridListaViewTable->setColumnWidth(name, 320);
}

void TSelectKontrahentForm::AcceptSelection()
{
    // Without a current row nothing is accepted, and the chosen id and name keep their earlier
    // values.
    if (QList->rowCount() == 0 || !GridListaViewTable->currentIndex().isValid()) {
        SetModalResult(mrNone);
        return;
    }
    TBaseListForm::AcceptSelection();
    const int row = GridListaViewTable->currentIndex().row();
    m_chosenId = QList->value(row, QStringLiteral("id")).toInt();
    m_chosenName = QList->value(row, QStringLiteral("nazwa")).toString();
}

// For a new customer id starts at 0 and is tested again after the editor returns. If the editor
// has set it to 57, the list is refreshed with 57; if it is still 0, nothing is reloaded. Editing
// without a current row does nothing.
void TSelectKontrahentForm::editCustomer(bool New)
{
    int id = New ? 0 : CurrentId();
    if (!New && id == 0)
        return;
    if (ShowEditKlientForm(id, {.Owner = this, .CallerQuery = New ? nullptr : GridListaViewTable}) && New && id != 0)
        RefreshList(id);
}

// ---- business cards

TSelectKontrahentDrukForm::TSelectKontrahentDrukForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("SelectKontrahentDrukForm"));
    setWindowTitle(QStringLiteral("Wydruk kartoteki kontrahentów"));
    resize(720, 520);
    btnOK->setText(QStringLiteral("Drukuj"));
    auto* l = new QVBoxLayout(ClientArea());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kontrahenci z grupy:"), ClientArea()));
    cbGrupa = new QComboBox(ClientArea());
    cbGrupa->setMinimumWidth(200);
    top->addWidget(cbGrupa);
    chkPokazUkrytych = new QCheckBox(QStringLiteral("Pokaż ukrytych"), ClientArea());
    top->addWidget(chkPokazUkrytych);
    top->addStretch();
    l->addLayout(top);
    // Column 0 carries both the tick and the customer id; the other three are display text only.
    grdKontrahenci = new QTableWidget(0, 4, ClientArea());
    grdKontrahenci->setObjectName(QStringLiteral("grdKontrahenci"));
    grdKontrahenci->setHorizontalHeaderLabels(
        {QStringLiteral("Drukuj"), QStringLiteral("Nazwa zwyczajowa"), QStringLiteral("Adres"), QStringLiteral("Symbol")});
    grdKontrahenci->setColumnWidth(0, 60);
    grdKontrahenci->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // This blocks typing into the cells, but the ticks still respond because their items are
    // flagged as user checkable.
    grdKontrahenci->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdKontrahenci->verticalHeader()->hide();
    grdKontrahenci->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Zaznacz wszystkie")), &QAction::triggered, this, [this] { SetAll(true); });
    connect(menu->addAction(QStringLiteral("Odznacz wszystkie")), &QAction::triggered, this, [this] { SetAll(false); });
    // A scroll area reports the position in viewport coordinates, so the viewport has to map it.
    // Mapping through the table itself would shift the menu by the header's height.
    connect(grdKontrahenci, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(grdKontrahenci->viewport()->mapToGlobal(p)); });
    l->addWidget(grdKontrahenci, 1);
    // The panel stays hidden in this form. btnOKClick lends it to the print dialog, and the number
    // of copies is read back from its spin box.
    pnlKopie = new QWidget(this);
    auto* pf = new QFormLayout(pnlKopie);
    edtLiczbaKopii = new QSpinBox(pnlKopie);
    edtLiczbaKopii->setRange(1, 999);
    edtLiczbaKopii->setValue(1);
    pf->addRow(QStringLiteral("Liczba kopii:"), edtLiczbaKopii);
    pnlKopie->hide();
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] { openList(); });
    connect(chkPokazUkrytych, &QCheckBox::toggled, this, [this] { openList(); });
}

void TSelectKontrahentDrukForm::FormShow()
{
    TBaseModalForm::FormShow();
    TWaitCursor wait;
    fillGroupCombo(cbGrupa, QueryConnection(), this);
    // Filling the combo may already have loaded the list through its signal. The explicit call
    // makes sure it is loaded even when the index did not change.
    openList();
}

void TSelectKontrahentDrukForm::openList()
{
    TWaitCursor wait;
    // Old rows go before the query runs, so ticks do not survive a change of filter, and a query
    // that fails to open leaves the table empty.
    grdKontrahenci->setRowCount(0);
    const int group = cbGrupa->currentData().toInt();
    try {
        Query q(QueryConnection(), CardListSql());
        q.setParam(QStringLiteral("GRUPA_ID"), group);
        q.setParam(QStringLiteral("WSZYSTKIE"), group == 0);
        q.setParam(QStringLiteral("POKAZUKRYTYCH"), chkPokazUkrytych->isChecked());
        q.open();
        grdKontrahenci->setRowCount(q.recordCount());
        int r = 0;
        for (bool more = q.first(); more; more = q.next(), ++r) {
            auto* check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            check->setCheckState(Qt::Unchecked);
            // The id travels with the tick item, so TickedIds needs neither a hidden column nor a
            // second query.
            check->setData(Qt::UserRole, q.field(QStringLiteral("ID")).asInteger());
            grdKontrahenci->setItem(r, 0, check);
            grdKontrahenci->setItem(r, 1, new QTableWidgetItem(q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString()));
            grdKontrahenci->setItem(r, 2, new QTableWidgetItem(q.field(QStringLiteral("ADRES")).asString()));
            grdKontrahenci->setItem(r, 3, new QTableWidgetItem(q.field(QStringLiteral("SYMBOL")).asString()));
        }
    } catch (const DbError& e) {
        showPickerDbError(e, this);
    }
}

void TSelectKontrahentDrukForm::SetAll(bool Ticked)
{
    // Repainting is held back while the loop runs, so a long list is drawn once and not for each
    // row.
    grdKontrahenci->setUpdatesEnabled(false);
    for (int r = 0; r < grdKontrahenci->rowCount(); ++r)
        SetTicked(r, Ticked);
    grdKontrahenci->setUpdatesEnabled(true);
}

void TSelectKontrahentDrukForm::SetTicked(int Row, bool Ticked)
{
    if (auto* i = grdKontrahenci->item(Row, 0))
        i->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
}

// Returns the ids in row order, or an empty list when nothing is ticked.
QList<int> TSelectKontrahentDrukForm::TickedIds() const
{
    QList<int> out;
    for (int r = 0; r < grdKontrahenci->rowCount(); ++r)
        if (grdKontrahenci->item(r, 0)->checkState() == Qt::Checked)
            out << grdKontrahenci->item(r, 0)->data(Qt::UserRole).toInt();
    return out;
}

void TSelectKontrahentDrukForm::btnOKClick()
{
    // Without a transaction there is nowhere to put the ids, so the form ends here with mrNone and
    // prints nothing.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    if (!tx) {
        SetModalResult(mrNone);
        return;
    }
    // The ids live only in this transaction: other workstations never see
    // them, and the rollback below leaves TEMP_ID as it was.
    bool inserted = true;
    try {
        InsertCardIds(*tx, TickedIds());
    } catch (const DbError& e) {
        showPickerDbError(e, this);
        inserted = false;
    }
    if (inserted) {
        TCustomerPrints& prints = CustomerPrints();
        try {
            // Both callbacks are tested before they are called, and declining the dialog skips the
            // printing. Printing has to go through *tx, as another connection would not see the
            // inserted ids.
            if (prints.Dialog && prints.Dialog(this, WizytowkiTemplate(), pnlKopie) && prints.PrintWizytowki)
                prints.PrintWizytowki(*tx, edtLiczbaKopii->value());
        } catch (const DbError& e) {
            showPickerDbError(e, this);
        }
    }
    // The panel is hidden and made a child of this form again, so it is in place for another
    // attempt whatever parent the dialog gave it.
    pnlKopie->hide();
    pnlKopie->setParent(this);
    RollbackTransaction(*tx);
    // Only a failed insert refuses the OK; the rollback above has run on either path.
    if (!inserted) {
        SetModalResult(mrNone);
        return;
    }
    SetModalResult(mrOk);
    TBaseModalForm::btnOKClick();
}
