/*
 * Reads and changes the goods linked to one salesman and one customer, and the single row that
 * holds the pair's commission parameters. The connection and both ids are fixed at construction,
 * and the reads are bound to them. Goods returns the list with its ticks, Pending picks from such
 * a list the ids whose tick has to change, and SetAssigned sends ids to the database.
 * LoadParameters has to come before SaveParameters, because the row id it returns is the key of
 * the update.
 */
#include "masterdata/users/SelectTowarPrzypiszLogic.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

TTowarPrzypiszLogic::TTowarPrzypiszLogic(Connection& Connection, int UserId, int CustomerId)
    : m_c(Connection)
    , m_user(UserId)
    , m_customer(CustomerId)
{
}

QString TTowarPrzypiszLogic::SalesmanName()
{
    Query q(m_c, QStringLiteral("SELECT IMIENAZWISKO FROM V_UZYTKOWNIK WHERE ID = :ID"));
    q.setParams({m_user});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

QString TTowarPrzypiszLogic::CustomerName()
{
    Query q(m_c, QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"));
    q.setParams({m_customer});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

QList<TTowarPrzypisany> TTowarPrzypiszLogic::Goods(bool ShowHidden)
{
    // EXISTS yields one flag per goods row, so several link rows for the same item would not
    // repeat it in the list, as a join would.
    Query q(m_c, QStringLiteral("SELECT T.ID, T.NAZWA, T.SYMBOL, T.SYMBOL_PRODUCENTA, "
                                "KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, "
                                "EXISTS (SELECT 1 FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X WHERE X.X_UZYTKOWNIK = :U "
                                "AND X.X_FIRMA = :F AND X.X_TOWAR = T.ID) AS PRZYP "
                                "FROM TOWAR T WHERE T.ID > 0 AND (:ALL OR NOT COALESCE(T.UKRYTY, false)) "
                                "ORDER BY T.NAZWA, T.SYMBOL, T.ID"));
    // The values follow the order in which the names first appear in the text: :U, :F, :ALL. With
    // :ALL true the OR lets every row through; with false a null UKRYTY counts as not hidden.
    q.setParams({m_user, m_customer, ShowHidden});
    q.open();
    QList<TTowarPrzypisany> goods;
    goods.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next())
        goods.append({q[QStringLiteral("ID")].asInteger(), q[QStringLiteral("NAZWA")].asString(),
                      q[QStringLiteral("SYMBOL")].asString(), q[QStringLiteral("SYMBOL_PRODUCENTA")].asString(),
                      q[QStringLiteral("GRUPA")].asString(), q[QStringLiteral("PRZYP")].asBoolean()});
    return goods;
}

TToggleResult TTowarPrzypiszLogic::SetAssigned(const QList<int>& GoodsIds, bool On)
{
    // An empty list succeeds without a query; bool_and over no rows would give null, not true.
    if (GoodsIds.isEmpty())
        return {true, On, QString()};
    QStringList ids;
    // Ids 4, 7 and 9 become the text {4,7,9}, an array literal that CAST and unnest turn back into
    // rows. Only numbers are joined, so no element needs quoting.
    for (int id : GoodsIds)
        ids << QString::number(id);
    // One call of the toggle per item, in one statement.
    return RunLinkStatement(m_c,
                            QStringLiteral("SELECT bool_and(USTAWPROWADZACEGOTOWAR(:F, :U, G, :ON)) "
                                           "FROM unnest(CAST(:IDS AS integer[])) AS G"),
                            {m_customer, m_user, On, QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')))});
}

QList<int> TTowarPrzypiszLogic::Pending(const QList<TTowarPrzypisany>& Rows, bool On)
{
    // Rows ticked true, false, true with On = true give only the second row's id; rows already in
    // the wanted state are left out.
    QList<int> ids;
    for (const TTowarPrzypisany& r : Rows)
        if (r.Przypisany != On)
            ids << r.Id;
    return ids;
}

TPrzypisanieParametry TTowarPrzypiszLogic::LoadParameters()
{
    TPrzypisanieParametry p;
    // Should the pair have several rows, the order and limit settle on the one with the lowest ID.
    Query q(m_c, QStringLiteral("SELECT ID, DNIPLATNOSCI, PROG, PROGPROC FROM FIRMA_X_UZYTKOWNIK "
                                "WHERE X_FIRMA = :F AND X_UZYTKOWNIK = :U ORDER BY ID LIMIT 1"));
    q.setParams({m_customer, m_user});
    q.open();
    // The defaults go back with Id 0, which SaveParameters takes as nothing to store.
    if (q.isEmpty())
        return p;
    p.Id = q[QStringLiteral("ID")].asInteger();
    p.DniPlatnosci = q[QStringLiteral("DNIPLATNOSCI")].asInteger();
    p.Prog = q[QStringLiteral("PROG")].asInteger();
    p.ProgProc = q[QStringLiteral("PROGPROC")].asDecimal();
    return p;
}

bool TTowarPrzypiszLogic::SaveParameters(const TPrzypisanieParametry& Parameters, QString& Error)
{
    if (Parameters.Id == 0)
        return true;
    // RETURNING true gives the update a boolean result, the same shape the toggle's statement has.
    // The percentage travels as text with two decimals, so 12.5 is sent as 12.50 and cast to
    // numeric.
    const TToggleResult r = RunLinkStatement(
        m_c,
        QStringLiteral("UPDATE FIRMA_X_UZYTKOWNIK SET DNIPLATNOSCI = :D, PROG = :P, PROGPROC = CAST(:PP AS numeric) "
                       "WHERE ID = :ID RETURNING true"),
        {Parameters.DniPlatnosci, Parameters.Prog, Parameters.ProgProc.round(2).toString(2), Parameters.Id});
    if (!r.Ok)
        Error = r.Error;
    return r.Ok;
}
