#pragma once
// What a list benchmark compares its window with: the list's own statement
// read bare to its last row, forward only (the ratio: Ratio of FirstPaint.h).
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <stdexcept>

namespace kel::bench {

struct TBareRead {
    qint64 Ms = 0;
    int Rows = 0;
};

// Runs Sql on the connection and reads every row; throws with the server's
// message when it fails.
inline TBareRead BareRead(kel::db::Connection& C, const QString& Sql)
{
    TBareRead out;
    QSqlQuery bare(C.database());
    bare.setForwardOnly(true);
    QElapsedTimer t;
    t.start();
    if (!bare.exec(Sql))
        throw std::runtime_error(bare.lastError().text().toStdString());
    while (bare.next())
        ++out.Rows;
    out.Ms = t.elapsed();
    return out;
}

} // namespace kel::bench
