#pragma once

// The slow-moving goods report's work: the database function
// ZALEGANIE_TOWARU writes, for the calling server session, the cost layers
// of the current stock that lie longer than the lying days, of goods not
// sold for the unsold days; the report reads that session's rows. Two
// workstations running it at once each get their own result.

#include "platform/db/Connection.h"

#include <QString>
#include <QVariantMap>

namespace kel::slow_moving {

struct TSlowMovingParams {
    int WarehouseId = 0;  // 0: every warehouse
    int LyingDays = 30;   // listed when today - the layer's date > this
    int UnsoldDays = 0;   // listed when never sold or today - last sale > this
};

// Makes the connection's layer table afresh and runs the report's function
// with bound values on Connection; returns the server session whose rows
// hold the result. Throws kel::db::DbError.
int RunSlowMoving(kel::db::Connection& Connection, const TSlowMovingParams& Params);

// The session's rows with their goods: ID, X_TOWAR, GRUPA (the goods' main
// group), NAZWA, SYMBOL, DOKUMENT, DATA (the source document's day), CENA,
// ILOSC, ZAKUP (days lying), SPRZEDAZ (days without sale, Null when never
// sold), DATASPRZEDAZY; by DATA. Parameter :SESSION_ID.
QString ResultSql();
QVariantMap ResultParams(int Session);

} // namespace kel::slow_moving
