// A web shop's order import as the sales order list loads it: it commits one
// order, naming the server session it was given, and leaves a second one
// in a transaction it never ends.
#include "platform/db/Connection.h"

#include <QSqlDatabase>
#include <QSqlQuery>

class QWidget;

extern "C" void ShowOSCOrder(kel::db::Connection* Connection, QWidget*, int UserId)
{
    QSqlDatabase& db = Connection->database();
    QSqlQuery kept(db);
    kept.exec(QStringLiteral("INSERT INTO ZMO (DATA, DATADOSTAWY, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, "
                             "X_UZYTKOWNIK, NRORG, UWAGI) "
                             "VALUES (CAST('2041-06-01 10:00' AS timestamp), CAST('2041-06-01 10:00' AS timestamp), "
                             "'WWW/1', 901, -1, 1, 1, %1, 'SKLEP-1', CAST(pg_backend_pid() AS text))")
                  .arg(UserId));
    db.transaction();
    QSqlQuery left(db);
    left.exec(QStringLiteral("INSERT INTO ZMO (DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, NRORG) "
                             "VALUES (CAST('2041-06-02 10:00' AS timestamp), 'WWW/2', 902, -1, 1, 1, 'SKLEP-2')"));
}
