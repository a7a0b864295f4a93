#pragma once
// What a list benchmark compares its window with: the list's own statement
// read bare to its last row, forward only (the ratio: Ratio of FirstPaint.h);
// a tax file's benchmark reads every value too, as its file does.
#include "platform/db/Connection.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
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

// The parameters of a list's statement, each with the literal a bare read
// writes in its place.
using TLiterals = QList<QPair<QString, QString>>;

// Sql with each parameter replaced by its literal, in the order given: a
// name that another one begins with comes after it (":ALL_MAG", ":ALL").
inline QString WithLiterals(QString Sql, const TLiterals& Literals)
{
    for (const auto& [name, literal] : Literals)
        Sql.replace(name, literal);
    return Sql;
}

// The period's :OD and :DO as timestamps.
inline TLiterals PeriodLiterals(const QDate& From, const QDate& To)
{
    return {{QStringLiteral(":OD"), QStringLiteral("TIMESTAMP '%1'").arg(From.toString(Qt::ISODate))},
            {QStringLiteral(":DO"), QStringLiteral("TIMESTAMP '%1'").arg(To.toString(Qt::ISODate))}};
}

} // namespace kel::bench
