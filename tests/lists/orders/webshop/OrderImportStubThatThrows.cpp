// A web shop library whose import fails half way: it writes an order in a
// transaction of its own and raises before it commits.
#include "platform/db/Connection.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <stdexcept>

class QWidget;

extern "C" void ShowOSCOrder(kel::db::Connection* Connection, QWidget*, int)
{
    QSqlDatabase& db = Connection->database();
    db.transaction();
    QSqlQuery left(db);
    left.exec(QStringLiteral("INSERT INTO ZMO (DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS, NRORG) "
                             "VALUES (CAST('2041-06-03 10:00' AS timestamp), 'WWW/3', 903, -1, 1, 1, 'SKLEP-3')"));
    throw std::runtime_error("Sklep internetowy nie odpowiada.");
}
