// A supplier's import library as the purchase list loads it: it commits one
// invoice and leaves a second one in a transaction it never ends.
#include "platform/db/Connection.h"

#include <QSqlDatabase>
#include <QSqlQuery>

class QWidget;

extern "C" void ShowForm(kel::db::Connection* Connection, QWidget*, int UserId)
{
    QSqlDatabase& db = Connection->database();
    QSqlQuery kept(db);
    kept.exec(QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, KURSWALUTY, X_UZYTKOWNIK) "
                             "VALUES (CAST('2043-03-01 10:00' AS timestamp), 'WEB/1', 'WEB-1', 1, 1, %1)")
                  .arg(UserId));
    db.transaction();
    QSqlQuery left(db);
    left.exec(QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, KURSWALUTY) "
                             "VALUES (CAST('2043-03-02 10:00' AS timestamp), 'WEB/2', 'WEB-2', 2, 1)"));
}
