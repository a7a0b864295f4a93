/*
 * Fills a combo box with an entry for all groups and the rows of a table, the id as each item's
 * data.
 */
#include "masterdata/common/GroupCombo.h"

#include "platform/db/Query.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kel::dict {

void FillGroupCombo(QComboBox* Box, db::Connection& Connection, const QString& Table)
{
    const QSignalBlocker block(Box);
    Box->clear();
    Box->addItem(QStringLiteral("<Wszystkie>"), 0);
    Box->setCurrentIndex(0);
    // A table name cannot be bound, so it is quoted as an identifier; ID fixes the order of equal
    // names.
    db::Query q(Connection, QStringLiteral("SELECT ID, NAZWA FROM %1 ORDER BY NAZWA, ID")
                                .arg(db::Connection::quoteIdentifier(Table.toLower())));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        Box->addItem(q.field(1).asString(), q.field(0).asInteger());
    Box->setCurrentIndex(0);
}

} // namespace kel::dict
