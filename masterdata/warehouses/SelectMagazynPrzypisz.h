#pragma once

// "Uprawienia do magazynu": the warehouses for which one user, user group
// or rights group holds one right. Each tick grants or takes away the
// warehouse at once, on the caller's connection (the editor of the user or
// group and its transaction).

#include "masterdata/warehouses/Warehouses.h"
#include "ui/BaseModalForm.h"

#include <QAbstractTableModel>

class QTableView;

// Every warehouse with its tick; ticking runs the server's toggle.
class TWarehouseRightsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TWarehouseRightsModel(kel::db::Connection& Connection, QObject* Parent = nullptr);

    void SetRight(int RightId, const kel::warehouses::TRightOwner& Owner);
    void Reload();
    // The window that refusals are shown over.
    void SetWindow(QWidget* Window) { m_window = Window; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

    const QList<kel::warehouses::TWarehouseRight>& Rows() const { return m_rows; }

private:
    kel::db::Connection& m_connection;
    int m_right = 0;
    kel::warehouses::TRightOwner m_owner;
    QList<kel::warehouses::TWarehouseRight> m_rows;
    QWidget* m_window = nullptr;
};

class TSelectMagazynPrzypiszForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Connection: the caller's; null: the main one.
    TSelectMagazynPrzypiszForm(QWidget* Owner, kel::db::Connection* Connection);

    QTableView* GridMagazyny = nullptr;
    TWarehouseRightsModel* QMagazyny = nullptr;

    // The right and its one owner (the other ids 0).
    void Setup(int RightId, int UserId, int UserGroupId, int RightsGroupId);

protected:
    void FormShow() override;
};
