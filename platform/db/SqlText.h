#pragma once

#include <QString>
#include <QStringList>

namespace kel::db {

// SQL text with ":NAME" parameters rewritten for the server as $1, $2, ...
// A name used twice maps to one number. Quotes, dollar quotes, comments,
// "::" casts and ":=" are left alone.
struct ParsedSql {
    QString text;               // with $n placeholders
    QStringList names;          // distinct names in order of first use, upper case
    bool hasParameters() const { return !names.isEmpty(); }
};

ParsedSql parseParameters(const QString& sql);

// The commands of an SQL text, split at the semicolons the server would
// split at (not inside literals, quoted names, comments or dollar-quoted
// bodies), each trimmed and without its semicolon; pieces holding only
// blanks and comments are left out.
QStringList splitStatements(const QString& sql);

} // namespace kel::db
