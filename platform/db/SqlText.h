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

// What a user typed into a list's filter as a LIKE pattern (the caller adds
// the surrounding "%"): "*" stands for any run of characters and "?" for one;
// a typed "%", "_" or "\" is that very character (escaped with "\", the
// default escape of LIKE and ILIKE).
QString likePattern(const QString& typed);

// A SELECT split at its final ORDER BY (the one of the whole statement, not
// one inside parentheses, a literal or a comment): the statement before it
// and the order after "ORDER BY" (empty when it has none). A LIMIT or OFFSET
// after the order stays with the order.
struct SplitOrder {
    QString body;
    QString order;
};
SplitOrder splitOrderBy(const QString& sql);

} // namespace kel::db
