#pragma once

// What the warehouse, cash-desk and bank windows do to the database, as
// plain calls on a connection: blocking and activating a warehouse, the
// warehouses the current-warehouse dialog offers, and the rights limited
// to one warehouse that a user, a user group or a rights group holds.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace kel::warehouses {

// The lists of warehouses, cash desks and banks compare the filter with
// the whole name, in the case typed ("Mag%" finds "Magazyn", not "magazyn").
QString WarehouseListSql();
QString CashDeskListSql();
QString BankListSql();

// Blocks or activates a warehouse on the main connection; a refusal shows
// the shared statement box. True when stored.
bool SetWarehouseActive(int WarehouseId, bool Active, QWidget* Owner);

struct TWarehouse {
    int Id = 0;
    QString Name;
};
// The active warehouses by name: those a workstation may take as current.
QList<TWarehouse> ActiveWarehouses(db::Connection& Connection);

// The one owner of a warehouse right: a user, a user group or a rights
// group (the other two 0).
struct TRightOwner {
    int UserId = 0;
    int UserGroupId = 0;
    int RightsGroupId = 0;
};

struct TWarehouseRight {
    int WarehouseId = 0;
    QString Name;
    bool Granted = false;
};
// Every warehouse by name, and whether the owner holds the right for it.
QList<TWarehouseRight> WarehouseRights(db::Connection& Connection, int RightId, const TRightOwner& Owner);

// Grants the right for the warehouse when the owner lacks it (the plain
// right too, when missing), else takes the warehouse's grant away (the
// plain right stays). On a connection inside a transaction the step is a
// savepoint of its own, so a refusal spoils nothing of the caller's work.
// The new state, or nothing when the server refused (the shared statement
// box has said why).
std::optional<bool> ToggleWarehouseRight(db::Connection& Connection, int WarehouseId, int RightId,
                                         const TRightOwner& Owner, QWidget* Window = nullptr);

} // namespace kel::warehouses
