#pragma once

// The checks the dictionary editors make before they store a row, as plain
// calls on a connection: the editors of their own transaction ask the main
// connection, which does not see their uncommitted row, so every check
// leaves the row's own id out. Texts are bound, never written into the SQL.

#include "masterdata/common/NameCheck.h"
#include "platform/db/Connection.h"

#include <QString>

namespace kel::dict {

// Another battery type of the same kind has the name; types of other kinds
// may share it.
bool BatteryNameTaken(db::Connection& Connection, const QString& Name, int KindId, int OwnId);
// Another kind of cash document has the name in any letter case.
bool CashDocumentTypeNameTaken(db::Connection& Connection, const QString& Name, int OwnId);

} // namespace kel::dict
