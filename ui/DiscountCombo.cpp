/*
 * Lists the discounts of the RABAT table in a combo box, each shown as a percentage and carrying
 * its ID as item data.
 */
#include "ui/DiscountCombo.h"

#include "core/MirtUtils.h"
#include "platform/db/Query.h"

#include <QComboBox>

using kel::db::Connection;
using kel::db::Query;

void FillRabatCombo(Connection& Connection, int SelectId, QComboBox* Combo)
{
    Combo->clear();
    Query q(Connection, QStringLiteral("SELECT ID, RABAT FROM RABAT ORDER BY RABAT"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        Combo->addItem(FormatAmount2(q.field(QStringLiteral("RABAT")).asDecimal()) + QLatin1Char('%'),
                       q.field(QStringLiteral("ID")).asInteger());
    // An ID not in the table gives index -1, so nothing is selected.
    if (SelectId != 0)
        Combo->setCurrentIndex(Combo->findData(SelectId));
}
