/*
 * Builds the filter, list and code statements the goods windows share, and runs the small reads
 * and writes of the collective codes. The filter grows from the inside out: GoodsFilterPartsSql
 * gives the word patterns, FieldsTextFilterSql applies them to columns, GoodsTextFilterSql names
 * the goods columns and GoodsPickerSql embeds the result. These return text only, and whoever runs
 * it supplies the named parameters. The functions that take a connection work on it at once and
 * catch no database errors.
 */
#include "masterdata/goods/GoodsQueries.h"

#include "platform/db/Query.h"

#include <QStringList>

using kel::db::Connection;
using kel::db::Query;

namespace kel::goods {

QString GoodsFilterPartsSql()
{
    return QStringLiteral("string_to_array('%' || regexp_replace(COALESCE(:FILTER, ''), '\\s+', '% %', 'g') || '%', ' ')");
}

QString FieldsTextFilterSql(const QStringList& Fields)
{
    const QString parts = GoodsFilterPartsSql();
    QStringList words;
    QStringList whole;
    for (const QString& f : Fields) {
        // ALL binds the words to one column and the OR below joins the columns. An empty filter
        // gives the single pattern '%%', which any non-null column matches.
        words << QStringLiteral("%1 ILIKE ALL (%2)").arg(f, parts);
        whole << QStringLiteral("UPPER(%1) LIKE UPPER('%' || COALESCE(:FILTER, '') || '%')").arg(f);
    }
    return QStringLiteral("(CASE WHEN COALESCE(CAST(:FILTER_WORDS AS boolean), false) THEN (%1) ELSE (%2) END)")
        .arg(words.join(QStringLiteral(" OR ")), whole.join(QStringLiteral(" OR ")));
}

QString GoodsTextFilterSql(const QString& Alias)
{
    const QString a = Alias + QLatin1Char('.');
    return FieldsTextFilterSql({a + QStringLiteral("NAZWA"), a + QStringLiteral("SYMBOL"), a + QStringLiteral("KODKRESKOWY")});
}

QString GoodsPickerSql(bool MatchedOnly)
{
    // Parameters left null have defaults: all groups, hidden goods left out, no item excluded,
    // serial-number goods kept. :IDS is in the statement only with MatchedOnly.
    return QStringLiteral(
               "SELECT T.* FROM TOWAR T WHERE T.ID > 0 AND %1 "
               "AND (COALESCE(CAST(:WSZYSTKIE AS boolean), true) OR KEL_CZYTOWARWGRUPIE(T.ID, CAST(:GRUPA_ID AS integer))) "
               "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(T.UKRYTY, false)) "
               "AND T.ID <> COALESCE(CAST(:WITHOUT_ID AS integer), 0) "
               "AND NOT (COALESCE(CAST(:BEZ_NUMSEROW AS boolean), false) AND COALESCE(T.B_NUMSER, false)) %2"
               "ORDER BY T.NAZWA, T.SYMBOL, T.ID")
        .arg(GoodsTextFilterSql(),
             MatchedOnly ? QStringLiteral("AND T.ID = ANY(CAST(:IDS AS integer[])) ") : QString());
}

QString IdArrayParam(const TIntegerDynArray& Ids)
{
    QStringList parts;
    for (int id : Ids)
        parts << QString::number(id);
    // No ids give "{}", an empty array that matches no goods in = ANY.
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// ---- collective codes

QString CollectiveCodesSql()
{
    return QStringLiteral("SELECT K.ID, K.KOD, K.X_TOWAR, K.ILOSC, T.NAZWA FROM KODZBIORCZY K "
                          "JOIN TOWAR T ON T.ID = K.X_TOWAR "
                          "WHERE K.X_TOWAR = :TOWAR AND UPPER(COALESCE(K.KOD, '')) LIKE UPPER('%' || COALESCE(:FILTER, '') || '%') "
                          "ORDER BY K.KOD, K.ID");
}

int InsertCollectiveCode(Connection& Connection, int GoodsId, const QString& Code, const kel::Decimal& Quantity)
{
    Query q(Connection, QStringLiteral("INSERT INTO KODZBIORCZY (KOD, X_TOWAR, ILOSC) "
                                       "VALUES (:KOD, :TOWAR, CAST(:ILOSC AS numeric)) RETURNING ID"));
    // The quantity travels as text and is cast to numeric on the server, so no floating-point
    // value comes between.
    q.setParams({Code, GoodsId, Quantity.toString()});
    q.open();
    return q.field(0).asInteger();
}

void UpdateCollectiveCode(Connection& Connection, int Id, const QString& Code, const kel::Decimal& Quantity)
{
    Query q(Connection, QStringLiteral("UPDATE KODZBIORCZY SET KOD = :KOD, ILOSC = CAST(:ILOSC AS numeric) WHERE ID = :ID"));
    q.setParams({Code, Quantity.toString(), Id});
    q.exec();
}

void DeleteCollectiveCode(Connection& Connection, int Id)
{
    Query q(Connection, QStringLiteral("DELETE FROM KODZBIORCZY WHERE ID = :ID"));
    q.setParams({Id});
    q.exec();
}

QList<TGoodsCodeMatch> ResolveGoodsCode(Connection& Connection, const QString& Code)
{
    QList<TGoodsCodeMatch> matches;
    if (Code.isEmpty())
        return matches;
    // Rows are not merged by goods: if an item comes back with two quantities, the smaller is
    // first, so two matches need not mean two goods.
    Query q(Connection, QStringLiteral("SELECT ID, ILOSC FROM V_TOWAR_KOD WHERE KOD = :KOD AND ID > 0 ORDER BY ID, ILOSC"));
    q.setParams({Code});
    q.open();
    for (bool more = q.first(); more; more = q.next())
        matches.append({q.field(0).asInteger(), q.field(1).asDecimal()});
    return matches;
}

} // namespace kel::goods
