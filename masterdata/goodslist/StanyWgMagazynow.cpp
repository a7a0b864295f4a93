/*
 * Pivots warehouse stock into one row per goods item, with a quantity column per warehouse. The
 * list from StockWarehouses drives both StockColumns and BuildStockTable, so both need the same
 * list in the same order for captions to match the data. The query text from StockRowsSql must run
 * on the connection that built the table, before its transaction ends.
 */
#include "masterdata/goodslist/StanyWgMagazynow.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace kel::goodslist {

namespace {

// Built from the warehouse's integer id alone, never from its name.
QString warehouseField(int Id)
{
    // A bare minus sign is not allowed in an unquoted column name, so id 3 gives W_3 and id -3
    // gives W_M3.
    return QStringLiteral("W_%1").arg(Id < 0 ? QStringLiteral("M%1").arg(-Id) : QString::number(Id));
}

} // namespace

QVector<TStockWarehouse> StockWarehouses(kel::db::Connection& Main, int User)
{
    kel::db::Query q(Main, QStringLiteral("SELECT M.ID, M.NAZWA FROM GET_MAGAZYN(:U, 410) M ORDER BY M.NAZWA, M.ID"));
    q.setParam(QStringLiteral("U"), User);
    q.open();
    QVector<TStockWarehouse> out;
    for (bool more = q.first(); more; more = q.next())
        out.push_back({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("NAZWA")).asString()});
    return out;
}

QVector<TStockColumn> StockColumns(const QVector<TStockWarehouse>& Warehouses)
{
    QVector<TStockColumn> out{{QStringLiteral("ID"), QStringLiteral("id")},
                              {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                              {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")}};
    for (const TStockWarehouse& w : Warehouses)
        out.push_back({warehouseField(w.Id), w.Name});
    return out;
}

void BuildStockTable(kel::db::Connection& Tx, const QVector<TStockWarehouse>& Warehouses)
{
    QStringList defs{QStringLiteral("ID integer"), QStringLiteral("TOWAR varchar(250)"),
                     QStringLiteral("SYMBOL varchar(100)")};
    QStringList fields{QStringLiteral("ID"), QStringLiteral("TOWAR"), QStringLiteral("SYMBOL")};
    QStringList values{QStringLiteral("T.ID"), QStringLiteral("T.NAZWA"), QStringLiteral("T.SYMBOL")};
    for (int i = 0; i < Warehouses.size(); ++i) {
        const QString field = warehouseField(Warehouses[i].Id);
        defs << field + QStringLiteral(" numeric(15,3)");
        fields << field;
        // The filter limits each sum to one warehouse; an item the left join finds no stock for
        // sums to NULL, which becomes 0.
        values << QStringLiteral("COALESCE(SUM(S.ILOSC) FILTER (WHERE S.X_MAGAZYN = :M%1), 0)").arg(i);
    }
    kel::db::Savepoint step(Tx);
    // A second build in the same transaction fails here, as the name is still taken until the
    // commit or rollback.
    Tx.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2) ON COMMIT DROP").arg(StockTable, defs.join(QStringLiteral(", "))));
    // One statement for every item and warehouse at once.
    kel::db::Query fill(Tx, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM TOWAR T "
                                           "LEFT JOIN TOWAR_X_MAGAZYN S ON S.X_TOWAR = T.ID "
                                           "WHERE COALESCE(T.B_USLUGA, 0) = 0 AND NOT COALESCE(T.UKRYTY, false) "
                                           "GROUP BY T.ID, T.NAZWA, T.SYMBOL")
                                .arg(StockTable, fields.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    // Parameters are numbered by list position, not by id: for ids 7 and -3, :M0 gets 7 and :M1
    // gets -3.
    for (int i = 0; i < Warehouses.size(); ++i)
        fill.setParam(QStringLiteral("M%1").arg(i), Warehouses[i].Id);
    fill.exec();
    step.release();
}

// The caller binds :GRUPA. The star returns columns in creation order, which is the order of
// StockColumns.
QString StockRowsSql()
{
    return QStringLiteral("SELECT * FROM %1 WHERE KEL_CZYTOWARWGRUPIE(ID, :GRUPA) ORDER BY TOWAR, SYMBOL, ID")
        .arg(StockTable);
}

} // namespace kel::goodslist
