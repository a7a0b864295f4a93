/*
 * Common base of the warehouse document lists: it adds the warehouse and kind filters to the
 * document list, remembers the chosen warehouse and wraps opening and deleting documents in
 * transactions. The filters act through the query parameters, and a change of warehouse reopens
 * the list. LoadWarehouses has to run before LoadSettings, which looks the saved warehouse up in
 * the filled combo. Derived lists fill the kind combo and name the row fields that
 * NewDocumentWarehouse reads.
 */
#include "lists/warehouse/WarehouseListForm.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/OkresPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Qt::UserRole already holds the warehouse id, which currentData and findData use by default, so
// the active flag needs a role of its own.
constexpr int kActiveRole = Qt::UserRole + 1;

} // namespace

TWarehouseListForm::TWarehouseListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                       kel::db::Connection* Connection, TDocumentListKind Kind,
                                       const QString& KindLabel)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, std::move(Kind))
{
    // 0 stands for all warehouses until the saved choice is loaded.
    SetParam(QStringLiteral("MAGAZYN_ID"), 0);
    SetParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    SetParam(QStringLiteral("X_PRAWA"), RightId(Right::ViewWarehouseDocuments));

    HideCustomerGroupFilter(*this);

    auto* lblMagazyn = new QLabel(QStringLiteral("&Magazyn:"), BarFilters);
    lblMagazyn->setContentsMargins(4, 0, 4, 0);
    cmbMagazyn = new QComboBox(BarFilters);
    cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
    cmbMagazyn->setMinimumWidth(150);
    lblMagazyn->setBuddy(cmbMagazyn);
    btnWszystkieMagazyny = new QToolButton(BarFilters);
    btnWszystkieMagazyny->setObjectName(QStringLiteral("btnWszystkieMagazyny"));
    btnWszystkieMagazyny->setText(QStringLiteral("Wszystkie magazyny"));
    btnWszystkieMagazyny->setCheckable(true);
    cmbTyp = new QComboBox(BarFilters);
    // Everything is inserted before the action that was first until now, so the new filters stand
    // at the left in the order of the calls.
    QAction* first = BarFilters->actions().value(0);
    BarFilters->insertWidget(first, lblMagazyn);
    BarFilters->insertWidget(first, cmbMagazyn);
    BarFilters->insertWidget(first, btnWszystkieMagazyny);
    BarFilters->insertSeparator(first);
    if (KindLabel.isEmpty()) {
        // Without a label the combo is hidden but still exists, so CurrentKind() and PrintTitle()
        // can read it without a null test.
        cmbTyp->hide();
    } else {
        auto* lblTyp = new QLabel(KindLabel, BarFilters);
        lblTyp->setContentsMargins(4, 0, 4, 0);
        lblTyp->setBuddy(cmbTyp);
        BarFilters->insertWidget(first, lblTyp);
        BarFilters->insertWidget(first, cmbTyp);
        BarFilters->insertSeparator(first);
    }

    connect(cmbTyp, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    connect(cmbMagazyn, &QComboBox::currentIndexChanged, this, &TWarehouseListForm::warehouseChanged);
    connect(btnWszystkieMagazyny, &QToolButton::toggled, this, &TWarehouseListForm::allWarehousesToggled);
    // Drops the connections the base class made from this action to the form; otherwise one click
    // would print twice, once the base's way and once with the title below.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintGrid(GridListaViewTable, PrintTitle(), 1); });
}

// An empty combo has no data, which converts to 0: a list without kinds reports kind 0.
int TWarehouseListForm::CurrentKind() const
{
    return cmbTyp->currentData().toInt();
}

void TWarehouseListForm::LoadWarehouses()
{
    SetParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    SetParam(QStringLiteral("X_PRAWA"), RightId(Right::ViewWarehouseDocuments));
    // Clearing and filling move the current index, and each move would reopen the list through
    // warehouseChanged. As signals are blocked, :MAGAZYN_ID is not updated here; LoadSettings does
    // that.
    QSignalBlocker block(cmbMagazyn);
    cmbMagazyn->clear();
    cmbMagazyn->addItem(QStringLiteral("<Wszystkie>"), 0);
    // The entry for all warehouses counts as active, but its id 0 keeps it from being taken for a
    // new document's warehouse.
    cmbMagazyn->setItemData(0, true, kActiveRole);
    kel::db::Query q(QueryConnection(),
                     QStringLiteral("SELECT ID, NAZWA, COALESCE(B_AKTYWNY, FALSE) AS B_AKTYWNY "
                                    "FROM GET_MAGAZYN(:U, :P) ORDER BY NAZWA, ID"));
    q.setParam(QStringLiteral("U"), CurrentUserId);
    q.setParam(QStringLiteral("P"), RightId(Right::ViewWarehouseDocuments));
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        cmbMagazyn->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
        cmbMagazyn->setItemData(cmbMagazyn->count() - 1, q.field(QStringLiteral("B_AKTYWNY")).asBoolean(),
                                kActiveRole);
    }
    cmbMagazyn->setCurrentIndex(0);
}

bool TWarehouseListForm::warehouseActive(int Index) const
{
    return Index >= 0 && cmbMagazyn->itemData(Index, kActiveRole).toBool();
}

// Combo and button are set with their signals blocked, so the list is not reopened halfway; the
// parameter is then set once from the final choice. If StoreId is 7 and no entry has that id,
// findData gives -1 and entry 0 is chosen.
void TWarehouseListForm::LoadSettings()
{
    const bool all = ReadRegBool(SettingsKey(), QStringLiteral("AllStores"), false);
    // A warehouse no longer in the list (gone, or no right to it) gives all.
    const int index = cmbMagazyn->findData(ReadRegInt(SettingsKey(), QStringLiteral("StoreId"), 0));
    {
        QSignalBlocker block(cmbMagazyn);
        cmbMagazyn->setCurrentIndex(all || index < 0 ? 0 : index);
    }
    {
        QSignalBlocker block(btnWszystkieMagazyny);
        btnWszystkieMagazyny->setChecked(all);
    }
    cmbMagazyn->setEnabled(!all);
    SetParam(QStringLiteral("MAGAZYN_ID"), cmbMagazyn->currentData().toInt());
}

// While the button for all warehouses is down, the combo stands at 0, so the earlier warehouse is
// not kept in StoreId.
void TWarehouseListForm::SaveSettings()
{
    WriteRegBool(SettingsKey(), QStringLiteral("AllStores"), btnWszystkieMagazyny->isChecked());
    WriteRegInt(SettingsKey(), QStringLiteral("StoreId"), cmbMagazyn->currentData().toInt());
}

void TWarehouseListForm::warehouseChanged()
{
    SetParam(QStringLiteral("MAGAZYN_ID"), cmbMagazyn->currentData().toInt());
    ReopenList();
}

// Pressing the button moves the combo to its first entry, and that change sets the parameter and
// reopens the list. If the combo already stood there, no signal comes and nothing is reloaded.
// Releasing the button only enables the combo; the list still shows all warehouses until one is
// chosen.
void TWarehouseListForm::allWarehousesToggled(bool On)
{
    if (On)
        cmbMagazyn->setCurrentIndex(0);
    cmbMagazyn->setEnabled(!On);
}

// An active warehouse chosen in the combo wins. Otherwise the focused row's warehouse is taken if
// it is active, and failing that GetCurrentWarehouse(). With all warehouses shown and a row of
// active warehouse 3 focused the result is 3; with an inactive one chosen and no rows it is
// GetCurrentWarehouse().
int TWarehouseListForm::NewDocumentWarehouse() const
{
    const int index = cmbMagazyn->currentIndex();
    const int combo = cmbMagazyn->currentData().toInt();
    const bool comboActive = warehouseActive(index);
    const bool empty = !ListOpen() || QList->rowCount() == 0;
    if ((combo != 0 && comboActive) || empty)
        return comboActive && combo > 0 ? combo : GetCurrentWarehouse();
    const int row = CurrentValue(m_rowWarehouse).toInt();
    return CurrentValue(m_rowActive).toBool() && row > 0 ? row : GetCurrentWarehouse();
}

// Takes the query's field names for the row's warehouse and its active flag, which differ between
// lists: a move has two warehouses, a stocktaking one.
void TWarehouseListForm::SetRowWarehouseFields(const QString& Warehouse, const QString& Active)
{
    m_rowWarehouse = Warehouse;
    m_rowActive = Active;
}

// With kinds, the title is the chosen kind's text; a window titled "A - B" without kinds gives
// "A".
QString TWarehouseListForm::PrintTitle() const
{
    // A list of one kind is titled by its caption's first part.
    const QString name = cmbTyp->count() > 0 ? cmbTyp->currentText() : windowTitle().section(QStringLiteral(" - "), 0, 0);
    return name + QStringLiteral(" za okres:\r\nod ") +
           ShortDateText(OkresPanel->PeriodStart().date()) + QStringLiteral(" do ") +
           ShortDateText(OkresPanel->PeriodEnd().date());
}

// The error is already shown when null comes back, so callers just stop. A connection that is
// returned has to be released by the caller or handed on to a document window.
kel::db::Connection* TWarehouseListForm::NewTransaction()
{
    try {
        return OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(QString::fromUtf8(e.what()), this);
        return nullptr;
    }
}

// Delete does its work on the connection it is given and reports a refusal by throwing; the commit
// is made here. The connection is closed on every way out by the unique_ptr.
void TWarehouseListForm::DeleteOnTransaction(const QString& Number,
                                             const std::function<void(kel::db::Connection&)>& Delete)
{
    std::unique_ptr<kel::db::Connection> tx(NewTransaction());
    if (!tx)
        return;
    QString failure;
    try {
        Delete(*tx);
        if (!CommitTransaction(*tx))
            failure = QStringLiteral("Transakcja została wycofana.");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        // Rolled back before the message is shown, so that no row stays locked while the user
        // reads it. After a failed commit the transaction may already be over, hence the test.
        if (tx->inTransaction())
            RollbackTransaction(*tx);
        ShowError(failure, this);
        RefreshList();
        return;
    }
    // The audit tells what was stored: only after the commit.
    LogUserActionOrShowError(Right::DeleteWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"), CurrentUserId,
                             QStringLiteral("Usunięcie dokumentu \"%1\"").arg(Number), *DM->MirtConnection);
    CloseList();
    OpenList();
}

// Gathers the arguments into one request. This list's grid is named in RefreshQueries, so that it
// can follow what the document window stores.
int TWarehouseListForm::OpenWarehouseDocument(int WindowType, kel::db::Connection* Tx, int DocumentId, bool IsNew,
                                              const QVariantList& Params, bool Modal, bool OwnsConnection)
{
    TOpenDocumentRequest request;
    request.Owner = this;
    request.WindowType = WindowType;
    request.OwnsConnection = OwnsConnection;
    request.Modal = Modal;
    request.RefreshQueries = {GridListaViewTable};
    request.Params = Params;
    request.NewDocument = IsNew;
    request.DocumentId = DocumentId;
    request.Connection = Tx;
    return OpenDocumentWindow(request);
}

// Returns 0 without a usable row, before a transaction is opened, so nothing has to be released on
// that path.
int TWarehouseListForm::OpenCurrentDocument(int WindowType, bool Modal)
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return 0;
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return 0;
    return OpenWarehouseDocument(WindowType, tx, id, false, {}, Modal);
}

// Opening a document needs only a row, with no right asked here, while printing a document asks
// for the right to modify and deleting for its own. Adding does not depend on rows, so it also
// works in an empty list.
void TWarehouseListForm::UpdateDocumentActions()
{
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    actDodaj->setEnabled(CanAdd() && has(Right::CreateWarehouseDocuments));
    actUsun->setEnabled(rows && has(Right::DeleteWarehouseDocuments));
    actEdytuj->setEnabled(rows);
    actDrukujDokument->setEnabled(rows && has(Right::ModifyWarehouseDocuments));
}
