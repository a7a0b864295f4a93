/*
 * Shows the stock movements of one goods item in a period, with running totals, for one warehouse
 * or all of them and with or without moves between warehouses. The choices sit on the period bar;
 * changing one closes the grid, sets its parameter and reads the list again. On showing, the
 * warehouse list is filled first, then the stored choices are applied, and only then does the base
 * class open the grid. Two flags guard this order: m_ready holds back opening until the
 * constructor is done, and m_shown holds back rereading until the form has been shown.
 */
#include "masterdata/histories/TowarObrotMagazynowy.h"

#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "masterdata/histories/HistoryQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/BaseListForm.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using kel::db::DbError;

namespace {

QVector<TReportColumn> columns()
{
    return {{QStringLiteral("DATA"), QStringLiteral("Data")},
            {QStringLiteral("NUMER"), QStringLiteral("Dokument")},
            {QStringLiteral("DOC"), QStringLiteral("Do dokumentu")},
            {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
            {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3},
            {QStringLiteral("NARAST"), QStringLiteral("Narastająco"), 3},
            {QStringLiteral("MAGAZYN"), QStringLiteral("Magazyn")},
            {QStringLiteral("DOC_UWAGI"), QStringLiteral("Uwagi do dokumentu")},
            {QStringLiteral("NARASTMAGAZYN"), QStringLiteral("Stan"), 3}};
}

THistoryViewOptions options()
{
    THistoryViewOptions o;
    o.GridName = QStringLiteral("gridObrot");
    o.Period = true;
    o.ResetCaption = QStringLiteral("Resetuj widok listy");
    o.Size = QSize(1060, 560);
    return o;
}

} // namespace

TTowarObrotMagazynowyForm::TTowarObrotMagazynowyForm(QWidget* Owner, int GoodsId)
    : THistoryGridForm(Owner, QString(), options(), kel::histories::StockMovementSql(), columns())
    , m_goodsId(GoodsId)
{
    // The name is also part of SettingsKey, so changing it would lose the users' stored choices.
    setObjectName(QStringLiteral("TowarObrotMagazynowyForm"));
    m_description = GoodsDescription(GoodsId, Owner);
    setWindowTitle(QStringLiteral("Obrót magazynowy: %1").arg(m_description));

    // The warehouse and the moves switch beside the period.
    QAction* panel = BarOkres->actions().value(0);
    auto* lblMagazyn = new QLabel(QStringLiteral("Magazyn:"), BarOkres);
    lblMagazyn->setContentsMargins(4, 0, 4, 0);
    cbMagazyn = new QComboBox(BarOkres);
    cbMagazyn->setObjectName(QStringLiteral("cbMagazyn"));
    cbMagazyn->setMinimumWidth(160);
    lblMagazyn->setBuddy(cbMagazyn);
    btnWszystkieMagazyny = new QToolButton(BarOkres);
    btnWszystkieMagazyny->setObjectName(QStringLiteral("btnWszystkieMagazyny"));
    btnWszystkieMagazyny->setText(QStringLiteral("Wszystkie"));
    btnWszystkieMagazyny->setToolTip(QStringLiteral("Wybierz wszystkie magazyny"));
    btnWszystkieMagazyny->setCheckable(true);
    BarOkres->insertWidget(panel, lblMagazyn);
    BarOkres->insertWidget(panel, cbMagazyn);
    BarOkres->insertWidget(panel, btnWszystkieMagazyny);
    BarOkres->insertSeparator(panel);
    chkMM = new QCheckBox(QStringLiteral("Obrót międzymagazynowy"), BarOkres);
    chkMM->setObjectName(QStringLiteral("chkMM"));
    BarOkres->addSeparator();
    BarOkres->addWidget(chkMM);

    // Whether this command and the next one are enabled is decided by updateRowActions from the
    // ids in the focused row, not just by there being a row.
    actOtworzMagazynowy = AddCommand(QStringLiteral("Otwórz dokument magazynowy"), false,
                                     [this] { OpenWarehouseDocument(); });
    actOtworzMagazynowy->setObjectName(QStringLiteral("actOtworzMagazynowy"));
    actOtworzDokument = AddCommand(QStringLiteral("Otwórz dokument sprzedaży/zakupu"), false,
                                   [this] { OpenRelatedDocument(); });
    actOtworzDokument->setObjectName(QStringLiteral("actOtworzDokument"));
    AddStandardCommands();
    connect(Grid, &TReportGrid::RowActivated, this, [this] { OpenWarehouseDocument(); });
    connect(Grid, &TReportGrid::Opened, this, [this] { updateRowActions(); });
    connect(Grid, &TReportGrid::Closed, this, [this] { updateRowActions(); });
    // This follows the selection model the view has now. Setting another model on the view would
    // replace it, and the connection would have to be made again.
    connect(Grid->View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateRowActions(); });

    connect(cbMagazyn, &QComboBox::currentIndexChanged, this, [this] { warehouseChanged(); });
    connect(btnWszystkieMagazyny, &QToolButton::toggled, this, [this](bool On) { allWarehousesToggled(On); });
    connect(chkMM, &QCheckBox::toggled, this, [this] { movesToggled(); });

    // Starting values for the parameters, with 0 standing for all warehouses; BindParams sets the
    // same four again from the controls.
    Grid->SetParam(QStringLiteral("TOWAR_ID"), GoodsId);
    Grid->SetParam(QStringLiteral("MAGAZYN_ID"), 0);
    Grid->SetParam(QStringLiteral("MM"), false);
    Grid->SetParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    // From here on OpenGrid does its work; a call made earlier returns at once.
    m_ready = true;
    updateRowActions();
}

QString TTowarObrotMagazynowyForm::SettingsKey() const
{
    return TBaseListForm::ListsKey() + QLatin1Char('\\') + objectName();
}

int TTowarObrotMagazynowyForm::WarehouseId() const
{
    // A combo box without a current entry, as before it is filled, counts as all warehouses.
    return cbMagazyn->currentIndex() < 0 ? 0 : cbMagazyn->currentData().toInt();
}

void TTowarObrotMagazynowyForm::fillWarehouses()
{
    // Clearing and filling change the current index; without the blocker each change would reach
    // warehouseChanged and close the grid.
    const QSignalBlocker block(cbMagazyn);
    cbMagazyn->clear();
    // Added before the query runs, so after a database error the list still offers all warehouses
    // and index 0 is valid.
    cbMagazyn->addItem(QStringLiteral("<Wszystkie>"), 0);
    try {
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT M.ID, M.NAZWA FROM GET_MAGAZYN(CAST(:U AS integer), "
                                                           "410) M ORDER BY M.NAZWA, M.ID"));
        q.setParam(QStringLiteral("U"), CurrentUserId);
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cbMagazyn->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    cbMagazyn->setCurrentIndex(0);
}

void TTowarObrotMagazynowyForm::LoadSettings()
{
    btnWszystkieMagazyny->setChecked(ReadRegBool(SettingsKey(), QStringLiteral("AllStores"), true));
    // Called directly because toggled is sent only on a change. With AllStores stored as false and
    // the button still unchecked, setChecked sends nothing, and the combo box would not get its
    // state from the signal.
    allWarehousesToggled(btnWszystkieMagazyny->isChecked());
    if (!btnWszystkieMagazyny->isChecked()) {
        // A warehouse no longer in the list gives all of them.
        const int at = cbMagazyn->findData(ReadRegInt(SettingsKey(), QStringLiteral("StoreId"), 0));
        cbMagazyn->setCurrentIndex(at < 0 ? 0 : at);
    }
    chkMM->setChecked(ReadRegBool(SettingsKey(), QStringLiteral("MMWObrocie"), false));
}

void TTowarObrotMagazynowyForm::SaveSettings()
{
    WriteRegBool(SettingsKey(), QStringLiteral("AllStores"), btnWszystkieMagazyny->isChecked());
    // With all warehouses switched on the combo box stands on its first entry, so 0 is stored here
    // and an earlier single choice is not kept.
    WriteRegInt(SettingsKey(), QStringLiteral("StoreId"), WarehouseId());
    WriteRegBool(SettingsKey(), QStringLiteral("MMWObrocie"), chkMM->isChecked());
}

void TTowarObrotMagazynowyForm::FormShow()
{
    // Must come before LoadSettings, which looks up the stored warehouse among the combo box
    // entries.
    fillWarehouses();
    LoadSettings();
    // Opens the grid for the panel's period.
    THistoryGridForm::FormShow();
    // Set last, so the signals raised while the settings are applied only set parameters and do
    // not read the list a second time.
    m_shown = true;
}

void TTowarObrotMagazynowyForm::BindParams()
{
    Grid->SetParam(QStringLiteral("TOWAR_ID"), m_goodsId);
    Grid->SetParam(QStringLiteral("MAGAZYN_ID"), WarehouseId());
    Grid->SetParam(QStringLiteral("MM"), chkMM->isChecked());
    Grid->SetParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
}

void TTowarObrotMagazynowyForm::OpenGrid()
{
    if (!m_ready)
        return;
    THistoryGridForm::OpenGrid();
    applyStockColumn();
    // The stored column layout is put back once the grid is on screen;
    // the stock column follows the warehouse choice over it.
    QTimer::singleShot(0, this, [this] { applyStockColumn(); });
}

void TTowarObrotMagazynowyForm::applyStockColumn()
{
    // The index is negative when the query has no such field, for instance while there is no
    // result; there is then nothing to hide. Otherwise "Stan" is shown for warehouse id 0 and
    // hidden for a single warehouse.
    const int column = Grid->Model->fieldIndex(QStringLiteral("narastmagazyn"));
    if (column >= 0)
        Grid->View->horizontalHeader()->setSectionHidden(column, WarehouseId() != 0);
}

void TTowarObrotMagazynowyForm::warehouseChanged()
{
    // The grid is closed before its parameter changes, so rows of the former warehouse do not stay
    // on screen under the new choice.
    Grid->Close();
    Grid->SetParam(QStringLiteral("MAGAZYN_ID"), WarehouseId());
    if (!m_shown)
        return;
    // With one warehouse chosen "Narastająco" is that warehouse's stock, so
    // "Stan" would repeat it.
    Reopen();
}

void TTowarObrotMagazynowyForm::allWarehousesToggled(bool On)
{
    // Moving to the first entry triggers warehouseChanged, which rereads the list. If warehouse 0
    // was chosen already, the index does not change and no query is run. Switching the button off
    // only frees the combo box; the list stays as it is until a warehouse is picked.
    if (On)
        cbMagazyn->setCurrentIndex(0);
    cbMagazyn->setEnabled(!On);
}

void TTowarObrotMagazynowyForm::movesToggled()
{
    {
        // The inner block ends the wait cursor before Reopen is called.
        TWaitCursor wait;
        Grid->Close();
        Grid->SetParam(QStringLiteral("MM"), chkMM->isChecked());
    }
    if (m_shown)
        Reopen();
}

void TTowarObrotMagazynowyForm::updateRowActions()
{
    // Called on opening, closing and each change of the focused row, so the commands follow the
    // row. A row with ID 25 and DOC_ID 0 enables the warehouse document command and leaves the
    // other one disabled.
    const bool rows = !Grid->IsEmpty() && Grid->CurrentRow() >= 0;
    actOtworzMagazynowy->setEnabled(rows && Grid->CurrentValue(QStringLiteral("ID")).toInt() != 0);
    actOtworzDokument->setEnabled(rows && Grid->CurrentValue(QStringLiteral("DOC_ID")).toInt() != 0);
}

void TTowarObrotMagazynowyForm::OpenWarehouseDocument()
{
    if (Grid->IsEmpty() || Grid->CurrentRow() < 0)
        return;
    const int id = Grid->CurrentValue(QStringLiteral("ID")).toInt();
    // An opening stock row has no document.
    if (id <= 0)
        return;
    // The list mixes kinds of documents, so the type comes from the row and not from a constant.
    OpenDocumentByType(this, Grid->CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt(), id, {}, true);
}

void TTowarObrotMagazynowyForm::OpenRelatedDocument()
{
    if (Grid->IsEmpty() || Grid->CurrentRow() < 0)
        return;
    // The related document has its own id and type fields, DOC_ID and DOC_TYPDOKUMENTU; mixing
    // them with the row's ID and TYPDOKUMENTU would open a different document.
    const int id = Grid->CurrentValue(QStringLiteral("DOC_ID")).toInt();
    if (id < 1)
        return;
    OpenDocumentByType(this, Grid->CurrentValue(QStringLiteral("DOC_TYPDOKUMENTU")).toInt(), id, {}, true);
}

QString TTowarObrotMagazynowyForm::PrintTitle() const
{
    // An empty name stands for all warehouses, so the "<Wszystkie>" entry's text does not get into
    // the title.
    return kel::histories::StockMovementPrintTitle(m_description, PeriodText(),
                                                   WarehouseId() == 0 ? QString() : cbMagazyn->currentText(),
                                                   chkMM->isChecked());
}
