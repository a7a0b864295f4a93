/*
 * Runs one parameterised statement through libpq and wraps the answer in a table that converts
 * cells on demand. The result is requested in text format, and the reading methods turn that text
 * into Qt values according to the column's type oid. Copies of a table share one libpq result,
 * which is freed with the last of them. A default-constructed table has no result and reads as
 * empty, with null values.
 */
#include "SingleStatement.h"

#include <QDate>

#include <libpq-fe.h>

#include <vector>

namespace kel::db {

namespace {

// Type oids of the server's built-in types (pg_type.dat).
enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
    kDate = 1082,
};

// The primary message comes first, then detail and hint, each on a line of its own. Errors raised
// on the client side may carry no such fields, so the full message of the result, or of the
// connection when there is no result, stands in.
QString errorText(const PGresult* r, PGconn* c)
{
    QString text = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    if (text.isEmpty())
        text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    for (int field : {PG_DIAG_MESSAGE_DETAIL, PG_DIAG_MESSAGE_HINT}) {
        const QString more = QString::fromUtf8(r ? PQresultErrorField(r, field) : nullptr);
        if (!more.isEmpty())
            text += QStringLiteral("\r\n") + more;
    }
    return text;
}

} // namespace

int ResultTable::rowCount() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int ResultTable::columnCount() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

QString ResultTable::columnName(int column) const
{
    return m_result ? QString::fromUtf8(PQfname(m_result.get(), column)) : QString();
}

QMetaType::Type ResultTable::columnType(int column) const
{
    if (!m_result)
        return QMetaType::UnknownType;
    switch (PQftype(m_result.get(), column)) {
    case kBool: return QMetaType::Bool;
    case kInt8: return QMetaType::LongLong;
    case kInt2:
    case kInt4: return QMetaType::Int;
    case kOid: return QMetaType::UInt;
    case kDate: return QMetaType::QDate;
    default: return QMetaType::QString;
    }
}

// These columns report QString as their type, so this is how a caller tells a number from ordinary
// text.
bool ResultTable::isNumericText(int column) const
{
    if (!m_result)
        return false;
    const Oid type = PQftype(m_result.get(), column);
    return type == kNumeric || type == kFloat4 || type == kFloat8;
}

bool ResultTable::isNull(int row, int column) const
{
    return !m_result || PQgetisnull(m_result.get(), row, column) == 1;
}

QVariant ResultTable::value(int row, int column) const
{
    // Also covers a table without a result, so the libpq calls below get a valid pointer. libpq
    // reports a cell outside the result as null too.
    if (isNull(row, column))
        return QVariant();
    const char* raw = PQgetvalue(m_result.get(), row, column);
    const QString text = QString::fromUtf8(raw, PQgetlength(m_result.get(), row, column));
    switch (columnType(column)) {
    case QMetaType::Bool: return text == QLatin1String("t");
    case QMetaType::LongLong: return text.toLongLong();
    case QMetaType::Int: return text.toInt();
    case QMetaType::UInt: return text.toUInt();
    case QMetaType::QDate: {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        // The variant may therefore hold a string although columnType() says QDate.
        return d.isValid() ? QVariant(d) : QVariant(text);  // infinity, BC dates
    }
    default: return text;
    }
}

ResultTable runSingleStatement(Connection& connection, const QString& sql, const QStringList& params)
{
    // Runs before the handle is read, so the handle used is the one in place after this call.
    connection.beforeStatement(sql);
    PGconn* c = connection.nativeHandle();
    if (!c)
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."), QStringLiteral("08003"), sql);
    const QByteArray text = sql.toUtf8();
    // Owns the UTF-8 bytes that the pointers refer to, so it must live until PQexecParams returns.
    std::vector<QByteArray> values;
    values.reserve(size_t(params.size()));
    std::vector<const char*> pointers;
    for (const QString& p : params) {
        values.push_back(p.toUtf8());
        // Null and empty differ: a null string becomes SQL NULL, an empty one is sent as empty
        // text.
        pointers.push_back(p.isNull() ? nullptr : values.back().constData());
    }
    std::shared_ptr<pg_result> result(PQexecParams(c, text.constData(), int(pointers.size()), nullptr,
                                                   pointers.empty() ? nullptr : pointers.data(), nullptr, nullptr, 0),
                                      PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QString state = QString::fromUtf8(result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr);
        const bool lost = PQstatus(c) == CONNECTION_BAD;
        // When the connection broke before the server could send a SQLSTATE, 08006 (connection
        // failure) is filled in; a state the server did send is kept.
        throw DbError(errorText(result.get(), c), lost && state.isEmpty() ? QStringLiteral("08006") : state, sql, lost,
                      QString::fromUtf8(result ? PQresultErrorField(result.get(), PG_DIAG_CONSTRAINT_NAME) : nullptr));
    }
    ResultTable table;
    table.m_result = std::move(result);
    return table;
}

} // namespace kel::db
