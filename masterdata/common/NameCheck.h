#pragma once

// The duplicate-name check the master-data editors make before they store
// a row. Editors of their own transaction ask the main connection, which
// does not see their uncommitted row, so the check leaves the row's own id
// out. The name is bound, never written into the SQL.

#include "platform/db/Connection.h"

#include <QString>

namespace kel::dict {

// Another row of Table (OPAKOWANIE, FS_NAGLOWEK, ...) has the name exactly
// (case and blanks as typed).
bool NameTaken(db::Connection& Connection, const QString& Table, const QString& Name, int OwnId);

} // namespace kel::dict
