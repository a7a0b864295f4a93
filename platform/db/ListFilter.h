#pragma once
// A list's filter box as its statement sees it: the parameter holds the
// typed text as a LIKE pattern, "%" before anything is typed and "" once
// the box is cleared.
#include <QString>

namespace kel::db {

// The condition that the filter parameter Param takes every row: empty,
// Null or wildcards only. Put first in the filter's OR, it lets the server
// drop the filter's tests when it plans the statement for such a value,
// instead of trying them on every row of a large table.
inline QString FilterTakesAll(const QString& Param = QStringLiteral("FILTER"))
{
    return QStringLiteral("btrim(COALESCE(CAST(:%1 AS text), ''), '%') = ''").arg(Param);
}

} // namespace kel::db
