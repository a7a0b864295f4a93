/*
 * Runs the slow-moving goods function in the database and supplies the query that reads its rows
 * back by session id.
 */
#include "reports/slow_moving/SlowMovingQueries.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace kel::slow_moving {

int RunSlowMoving(kel::db::Connection& Connection, const TSlowMovingParams& Params)
{
    // The layer table has to be made before ZALEGANIE_TOWARU runs, and on the same connection, as
    // the rows are kept by server session.
    kel::db::Query create(Connection, QStringLiteral("SELECT KEL_CREATE_TEMP_KOSZT_DETAILS()"));
    create.open();
    kel::db::Query run(Connection, QStringLiteral("SELECT ZALEGANIE_TOWARU(CAST(:MAGAZYN AS integer), "
                                                  "CAST(:ZALEGANIE AS integer), CAST(:NIESPRZEDAWANIE AS integer))"));
    run.setParam(QStringLiteral("MAGAZYN"), Params.WarehouseId);
    run.setParam(QStringLiteral("ZALEGANIE"), Params.LyingDays);
    run.setParam(QStringLiteral("NIESPRZEDAWANIE"), Params.UnsoldDays);
    run.open();
    kel::db::Query session(Connection, QStringLiteral("SELECT KEL_SESSION_ID() AS S"));
    session.open();
    return session.field(QStringLiteral("S")).asInteger();
}

QString ResultSql()
{
    // The inner join drops rows whose goods no longer exist. Sorting uses the uncast Z.DATA, so
    // any time of day counts, and the ID settles ties.
    return QStringLiteral(
        "SELECT Z.ID, Z.X_TOWAR, KEL_GET_GRUPATOWARU_NAZWA(Z.X_TOWAR) AS GRUPA, T.NAZWA, T.SYMBOL, Z.DOKUMENT, "
        "       CAST(Z.DATA AS date) AS DATA, Z.CENA, Z.ILOSC, Z.ZAKUP, Z.SPRZEDAZ, Z.DATASPRZEDAZY "
        "FROM TOWAR_ZALEGLOSC Z "
        "JOIN TOWAR T ON T.ID = Z.X_TOWAR "
        "WHERE Z.SESSION_ID = CAST(:SESSION_ID AS integer) "
        "ORDER BY Z.DATA, Z.ID");
}

QVariantMap ResultParams(int Session)
{
    // The key must match the :SESSION_ID placeholder in ResultSql().
    return {{QStringLiteral("SESSION_ID"), Session}};
}

} // namespace kel::slow_moving
