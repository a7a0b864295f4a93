/*
 * Shows a tick list of warehouses for one right and its owner, and sends a changed tick to the
 * server the moment it is made. Setup stores the right and the owner in the model and FormShow
 * loads the rows, so Setup has to run before the window is shown. A click reaches setData, which
 * updates the row from the server's reply. The model keeps a reference to the connection, which
 * must therefore outlive it.
 */
#include "masterdata/warehouses/SelectMagazynPrzypisz.h"

#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TWarehouseRightsModel::TWarehouseRightsModel(kel::db::Connection& Connection, QObject* Parent)
    : QAbstractTableModel(Parent)
    , m_connection(Connection)
{
}

void TWarehouseRightsModel::SetRight(int RightId, const kel::warehouses::TRightOwner& Owner)
{
    // Only stores the choice; the rows still belong to the previous right until Reload runs.
    m_right = RightId;
    m_owner = Owner;
}

void TWarehouseRightsModel::Reload()
{
    beginResetModel();
    try {
        m_rows = kel::warehouses::WarehouseRights(m_connection, m_right, m_owner);
    } catch (const kel::db::DbError& e) {
        // Rows of an earlier right must not stay on screen under the new one, so a failed load
        // leaves the table empty. The error is caught here, so endResetModel is still reached.
        m_rows.clear();
        ShowError(e.message(), m_window);
    }
    endResetModel();
}

int TWarehouseRightsModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TWarehouseRightsModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : 2;
}

QVariant TWarehouseRightsModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= m_rows.size())
        return {};
    const kel::warehouses::TWarehouseRight& r = m_rows.at(Index.row());
    if (Index.column() == 0 && Role == Qt::DisplayRole)
        return r.Name;
    if (Index.column() == 1 && Role == Qt::CheckStateRole)
        return r.Granted ? Qt::Checked : Qt::Unchecked;
    // Either column gives the warehouse id under this role.
    if (Role == Qt::UserRole)
        return r.WarehouseId;
    return {};
}

QVariant TWarehouseRightsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    return Section == 0 ? QStringLiteral("Nazwa") : QString();
}

Qt::ItemFlags TWarehouseRightsModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (Index.column() == 1)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TWarehouseRightsModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || Index.column() != 1 || Role != Qt::CheckStateRole)
        return false;
    kel::warehouses::TWarehouseRight& r = m_rows[Index.row()];
    const bool wanted = Value.toInt() == Qt::Checked;
    // The server call is a toggle, so asking for a state the row already has would reverse it;
    // such a request ends here as done.
    if (wanted == r.Granted)
        return true;
    const std::optional<bool> granted =
        kel::warehouses::ToggleWarehouseRight(m_connection, r.WarehouseId, m_right, m_owner, m_window);
    // A refusal leaves the tick as it was.
    if (!granted)
        return false;
    // The reply is stored rather than the wanted value, so the tick follows what the server
    // reports.
    r.Granted = *granted;
    emit dataChanged(Index, Index, {Qt::CheckStateRole});
    return true;
}

TSelectMagazynPrzypiszForm::TSelectMagazynPrzypiszForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setWindowTitle(QStringLiteral("Uprawienia do magazynu"));
    auto* box = new QVBoxLayout(ClientArea());
    box->setContentsMargins(0, 0, 0, 0);
    GridMagazyny = new QTableView(ClientArea());
    GridMagazyny->setObjectName(QStringLiteral("GridMagazyny"));
    // Not a list of the list base: its look restores nothing stored.
    GridMagazyny->setProperty("Tag", 1);
    box->addWidget(GridMagazyny);
    QMagazyny = new TWarehouseRightsModel(QueryConnection(), this);
    QMagazyny->SetWindow(this);
    GridMagazyny->setModel(QMagazyny);
    // Ticks are sent as they are made, so there is nothing for a cancel button to drop.
    btnCancel->hide();
    btnOK->setText(QStringLiteral("Zamknij"));
    resize(360, 360);
}

void TSelectMagazynPrzypiszForm::Setup(int RightId, int UserId, int UserGroupId, int RightsGroupId)
{
    QMagazyny->SetRight(RightId, {UserId, UserGroupId, RightsGroupId});
}

void TSelectMagazynPrzypiszForm::FormShow()
{
    TBaseModalForm::FormShow();
    QMagazyny->Reload();
    GridMagazyny->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridMagazyny->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}
