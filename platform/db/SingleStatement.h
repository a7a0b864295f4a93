#pragma once

#include "Connection.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct pg_result;

namespace kel::db {

// The rows of one statement's result, kept on the client after the
// statement has ended (the connection may be closed meanwhile); values are
// converted only when read, so a large result costs no more than its text.
class ResultTable {
public:
    ResultTable() = default;

    bool isEmpty() const { return rowCount() == 0; }
    int rowCount() const;
    int columnCount() const;
    // As the server names it (lower case for unquoted names).
    QString columnName(int column) const;
    // The Qt type values of the column read as: integers, Boolean and date
    // as such; numeric, floating point, time stamps and everything else as
    // the server's text, so that no digit or fraction is lost.
    QMetaType::Type columnType(int column) const;
    // Numeric, floating point: a number the server sends as text.
    bool isNumericText(int column) const;
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;

private:
    friend ResultTable runSingleStatement(Connection&, const QString&, const QStringList&);
    std::shared_ptr<pg_result> m_result;
};

// Runs exactly one statement on the connection over the extended protocol,
// so that the server itself refuses a text holding several statements.
// Parameters are "$1".."$n", sent as text whose type the server infers; a
// null QString is SQL NULL. Throws DbError with the server's message.
ResultTable runSingleStatement(Connection& connection, const QString& sql, const QStringList& params = {});

} // namespace kel::db
