/*
 * Holds the SQL behind the warehouse windows: list queries, the active flag, and reading and
 * toggling rights per warehouse. The list functions return text for a form to run, while the
 * others run their statement themselves. SetWarehouseActive works on the main connection, but the
 * rights calls use the connection they are given, so they see the caller's uncommitted work. The
 * read functions let a DbError through to the caller; ToggleWarehouseRight shows it and returns
 * nothing.
 */
#include "masterdata/warehouses/Warehouses.h"

#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

namespace kel::warehouses {

QString WarehouseListSql()
{
    return QStringLiteral("SELECT * FROM MAGAZYN WHERE NAZWA LIKE :FILTER ORDER BY NAZWA");
}

QString CashDeskListSql()
{
    // The left join keeps a desk without a currency in the list, with an empty WALUTA.
    return QStringLiteral("SELECT K.*, W.SYMBOL AS WALUTA FROM KASA K LEFT JOIN WALUTA W ON W.ID = K.X_WALUTA "
                          "WHERE K.NAZWA LIKE :FILTER ORDER BY K.NAZWA");
}

QString BankListSql()
{
    return QStringLiteral("SELECT B.*, W.SYMBOL AS WALUTA FROM BANK B LEFT JOIN WALUTA W ON W.ID = B.X_WALUTA "
                          "WHERE B.NAZWA LIKE :FILTER ORDER BY B.NAZWA");
}

bool SetWarehouseActive(int WarehouseId, bool Active, QWidget* Owner)
{
    // The values are given by position, so their order must follow the placeholders: the flag
    // first, then the id.
    return DM->ExecSQLParamsOn(QStringLiteral("UPDATE MAGAZYN SET B_AKTYWNY = :AKTYWNY WHERE ID = :ID"),
                               {Active, WarehouseId}, *DM->MirtConnection, QString(), true, Owner);
}

QList<TWarehouse> ActiveWarehouses(db::Connection& Connection)
{
    // A row whose flag is null is left out as well as a blocked one.
    db::Query q(Connection, QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE B_AKTYWNY ORDER BY NAZWA"));
    q.open();
    QList<TWarehouse> list;
    for (bool more = q.first(); more; more = q.next())
        list.append({q.field(0).asInteger(), q.field(1).asString()});
    return list;
}

QList<TWarehouseRight> WarehouseRights(db::Connection& Connection, int RightId, const TRightOwner& Owner)
{
    // An owner column that is null counts as 0, so owner {5, 0, 0} matches grants of user 5 that
    // name no group. EXISTS gives one row per warehouse even if a grant is stored twice, and the
    // id settles the order of equal names.
    db::Query q(Connection,
                QStringLiteral("SELECT M.ID, M.NAZWA, EXISTS (SELECT 1 FROM MAGAZYN_X_PRAWA P "
                               "WHERE P.X_MAGAZYN = M.ID AND P.X_PRAWA = :PRAWO "
                               "AND COALESCE(P.X_UZYTKOWNIK, 0) = :UZYTKOWNIK "
                               "AND COALESCE(P.X_GRUPAUZYTKOWNIKOW, 0) = :GRUPAUZYTKOWNIKOW "
                               "AND COALESCE(P.X_GRUPAPRAW, 0) = :GRUPAPRAW) AS CHK "
                               "FROM MAGAZYN M ORDER BY M.NAZWA, M.ID"));
    q.setParams({RightId, Owner.UserId, Owner.UserGroupId, Owner.RightsGroupId});
    q.open();
    QList<TWarehouseRight> list;
    for (bool more = q.first(); more; more = q.next())
        list.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asBoolean()});
    return list;
}

std::optional<bool> ToggleWarehouseRight(db::Connection& Connection, int WarehouseId, int RightId,
                                         const TRightOwner& Owner, QWidget* Window)
{
    QString function;
    int ownerId = 0;
    // The first id that is not 0 decides: {5, 2, 0} is handled as user 5 and the group is ignored.
    if (Owner.UserId != 0) {
        function = QStringLiteral("MAGAZYN_PRAWO_UZYTKOWNIK");
        ownerId = Owner.UserId;
    } else if (Owner.UserGroupId != 0) {
        function = QStringLiteral("MAGAZYN_PRAWO_GRUPAUZYTKOWNIKOW");
        ownerId = Owner.UserGroupId;
    } else if (Owner.RightsGroupId != 0) {
        function = QStringLiteral("MAGAZYN_PRAWO_GRUPAPRAW");
        ownerId = Owner.RightsGroupId;
    } else {
        // Without an owner no statement is run and no message is shown.
        return std::nullopt;
    }
    bool granted = false;
    auto step = [&] {
        // A function name cannot be bound as a parameter, so it is put into the text; it comes
        // from the three literals above, and the ids are bound.
        db::Query q(Connection, QStringLiteral("SELECT %1( :MAGAZYN, :PRAWO, :WLASCICIEL )").arg(function));
        q.setParams({WarehouseId, RightId, ownerId});
        q.open();
        granted = q.field(0).asBoolean();
    };
    try {
        if (Connection.inTransaction()) {
            // The failure is reported through this object and thrown again, so both branches end
            // in the same handler. By then the savepoint has confined the failure to this step,
            // and the caller's transaction can go on.
            db::DbError error{QString()};
            if (!db::RunUnderSavepoint(Connection, step, &error))
                throw error;
        } else {
            // With no transaction open there is no earlier work to protect, so the call runs
            // directly.
            step();
        }
    } catch (const db::DbError& e) {
        ShowError(e.message(), Window, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return std::nullopt;
    }
    // This is the state the server function returned, not one worked out from the old tick.
    return granted;
}

} // namespace kel::warehouses
