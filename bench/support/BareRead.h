#pragma once
// What a list benchmark compares its window with: the list's own statement
// read bare to its last row, forward only (the ratio: Ratio of FirstPaint.h);
// a tax file's benchmark reads every value too, as its file does.
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

#include <stdexcept>

namespace kel::bench {

struct TBareRead {
    qint64 Ms = 0;
    int Rows = 0;
};

// Runs Sql on the connection and reads every row (and each of its values
// with EveryValue); throws with the server's message when it fails.
inline TBareRead BareRead(kel::db::Connection& C, const QString& Sql, bool EveryValue = false)
{
    TBareRead out;
    QSqlQuery bare(C.database());
    bare.setForwardOnly(true);
    QElapsedTimer t;
    t.start();
    if (!bare.exec(Sql))
        throw std::runtime_error(bare.lastError().text().toStdString());
    const int columns = EveryValue ? bare.record().count() : 0;
    while (bare.next()) {
        for (int i = 0; i < columns; ++i)
            bare.value(i);
        ++out.Rows;
    }
    out.Ms = t.elapsed();
    return out;
}

} // namespace kel::bench
