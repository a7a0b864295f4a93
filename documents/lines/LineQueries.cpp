/*
 * Reads card prices, scanned codes, last purchases and serial numbers for the line editors, one
 * bound SELECT to a call, and supplies the SQL text of three lookup lists. The functions share no
 * state and cache nothing. Missing rows are not errors but come back as defaults, an empty list or
 * nullopt. Several results are read by position, so a SELECT list and the field indexes below it
 * must change together.
 */
#include "documents/lines/LineQueries.h"

#include "platform/db/Query.h"

#include <algorithm>

using kel::Decimal;
using kel::db::Query;

namespace kel::lines {

TCardPrice GoodsCardPrice(kel::db::Connection& C, int GoodsId, bool Gross)
{
    Query q(C, Gross ? QStringLiteral("SELECT COALESCE(T.CENABRUTTO, 0), T.X_WALUTA, W.SYMBOL FROM TOWAR T "
                                      "LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA WHERE T.ID = :T")
                     : QStringLiteral("SELECT COALESCE(T.CENA, 0), T.X_WALUTA, W.SYMBOL FROM TOWAR T "
                                      "LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA WHERE T.ID = :T"));
    q.setParam(QStringLiteral("T"), GoodsId);
    q.open();
    TCardPrice p;
    // A missing card and a card with no price both give Price 0.
    if (q.isEmpty())
        return p;
    p.Price = q.field(0).asDecimal();
    p.CurrencyId = q.field(1).asInteger();
    p.CurrencySymbol = q.field(2).asString();
    return p;
}

TScannedCode LookUpCode(kel::db::Connection& C, const QString& Code)
{
    TScannedCode out;
    const QString code = Code.trimmed();
    if (code.isEmpty())
        return out;
    // The window count is taken before LIMIT cuts the result to one row: if goods 12 and 40 share
    // a code, GoodsId is 12 and Matches is 2, so Matches has to be looked at before GoodsId is
    // relied on.
    Query q(C, QStringLiteral("SELECT ID, ROUND(ILOSC) AS ILOSC, COUNT(*) OVER () AS N FROM V_TOWAR_KOD "
                              "WHERE KOD = :KOD ORDER BY ID LIMIT 1"));
    q.setParam(QStringLiteral("KOD"), code);
    q.open();
    if (q.isEmpty())
        return out;
    out.Matches = q.field(QStringLiteral("N")).asInteger();
    out.GoodsId = q.field(QStringLiteral("ID")).asInteger();
    out.Quantity = q.field(QStringLiteral("ILOSC")).asDecimal();
    return out;
}

TScannedGoodsRow ScannedGoodsRow(kel::db::Connection& C, int GoodsId)
{
    TScannedGoodsRow out;
    Query q(C, QStringLiteral("SELECT ID, X_JEDNOSTKAMIARY, X_VAT, COALESCE(CENA_ZAKUPU, 0) FROM TOWAR WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), GoodsId);
    q.open();
    if (q.isEmpty())
        return out;
    out.GoodsId = q.field(0).asInteger();
    out.UnitId = q.field(1).asInteger();
    out.VatId = q.field(2).asInteger();
    out.PurchasePrice = q.field(3).asDecimal();
    return out;
}

std::optional<TLastPurchase> LastPurchaseOfGoods(kel::db::Connection& C, int GoodsId)
{
    // PostgreSQL sorts nulls first in descending order, so NULLS LAST keeps undated invoices from
    // passing as the newest. On equal dates the higher invoice ID wins, then the higher line ID.
    Query q(C, QStringLiteral("SELECT P.CENANETTO, W.SYMBOL FROM FZ_X_POZYCJA P JOIN FZ F ON F.ID = P.X_FZ "
                              "LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA WHERE P.X_TOWAR = :T "
                              "ORDER BY F.DATA DESC NULLS LAST, F.ID DESC, P.ID DESC LIMIT 1"));
    q.setParam(QStringLiteral("T"), GoodsId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return TLastPurchase{q.field(0).asDecimal(), q.field(1).asString()};
}

Decimal GoodsCardPurchasePrice(kel::db::Connection& C, int GoodsId)
{
    Query q(C, QStringLiteral("SELECT COALESCE( CENA_ZAKUPU, 0 ) FROM TOWAR WHERE ID = :T"));
    q.setParam(QStringLiteral("T"), GoodsId);
    q.open();
    return q.isEmpty() ? Decimal() : q.field(0).asDecimal();
}

QList<TSerialRow> MoveLineSerialNumbers(kel::db::Connection& C, int GoodsId, int LotKind, int LotLineId,
                                        int SourceWarehouseId)
{
    // EXISTS lists a piece once even when it has several matching history rows, which a join would
    // repeat.
    Query q(C, QStringLiteral("SELECT N.ID, N.NUMER FROM NUMERSERYJNY N WHERE N.X_TOWAR = :G AND N.X_MAGAZYN = :W "
                              "AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H WHERE H.X_NUMERSERYJNY = N.ID "
                              "AND H.TYPDOKUMENTU = :K AND H.X_POZYCJA = :P)"));
    // Values go in the order :G, :W, :K, :P first appear, not that of the function's arguments;
    // all four are int, so a swap would still compile.
    q.setParams({GoodsId, SourceWarehouseId, LotKind, LotLineId});
    q.open();
    QList<TSerialRow> rows;
    for (q.first(); !q.eof(); q.next())
        rows.append({q.field(0).asInteger(), q.field(1).asString()});
    // Sorted here because the natural order comes from SerialNumberLess.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TSerialRow& a, const TSerialRow& b) { return SerialNumberLess(a.Number, b.Number); });
    return rows;
}

QString UnitsLookupSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM JEDNOSTKAMIARY ORDER BY NAZWA, ID");
}

QString VatRatesLookupSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM VAT ORDER BY NAZWA, ID");
}

QString DiscountsLookupSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM RABAT ORDER BY NAZWA, ID");
}

}  // namespace kel::lines
