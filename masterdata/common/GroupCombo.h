#pragma once

// The group filter of the master-data lists and pickers: "<Wszystkie>"
// (id 0) first, then the groups of one of the program's group tables
// (GRUPATOWAROW, GRUPAFIRM, ...) by name, each with its id.

#include "platform/db/Connection.h"

#include <QString>

class QComboBox;

namespace kel::dict {

// Refills Box with its signals blocked and makes "<Wszystkie>" current. A
// failed read throws DbError with "<Wszystkie>" already in, so that each
// window says it in its own way and still filters on all groups.
void FillGroupCombo(QComboBox* Box, db::Connection& Connection, const QString& Table);

} // namespace kel::dict
