/*
 * Each check counts the rows other than the caller's own that carry the name, and any count above
 * zero means it is taken.
 */
#include "masterdata/dictionaries/DictionaryChecks.h"

#include "platform/db/Query.h"

namespace kel::dict {

namespace {

// Params must follow the order in which the placeholders appear in Sql. The query has to return a
// row, as COUNT does even when nothing matches.
int count(db::Connection& Connection, const QString& Sql, const QVariantList& Params)
{
    db::Query q(Connection, Sql);
    q.setParams(Params);
    q.open();
    return q.field(0).asInteger();
}

} // namespace

bool BatteryNameTaken(db::Connection& Connection, const QString& Name, int KindId, int OwnId)
{
    return count(Connection,
                 QStringLiteral("SELECT COUNT(ID) FROM BATERIA WHERE NAZWA = :NAZWA AND ID <> :ID "
                                "AND X_BATERIA_RODZAJ = :RODZAJ"),
                 {Name, OwnId, KindId})
        > 0;
}

bool CashDocumentTypeNameTaken(db::Connection& Connection, const QString& Name, int OwnId)
{
    return count(Connection,
                 QStringLiteral("SELECT COUNT(*) FROM TYP_KWITU WHERE UPPER( NAZWA ) = UPPER( :NAZWA ) AND ID <> :ID"),
                 {Name, OwnId})
        > 0;
}

} // namespace kel::dict
