#pragma once

// The reader of the choice lists that combos and grid look-ups offer.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>

namespace kel::db {

// The rows of a choice list: each row's id (its first column; a null value
// where the row has none, as an empty first choice) and its text (the
// second column), in the order the statement answers them.
using IdNameList = QList<std::pair<QVariant, QString>>;

// Runs Sql with Params bound and reads its rows as a choice list. Errors
// throw DbError, as Query does.
IdNameList queryIdNames(Connection& connection, const QString& sql, const QVariantList& params = {});

} // namespace kel::db
