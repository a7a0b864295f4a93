/*
 * Builds the list statements of the sales and purchase pickers and runs the short look-ups made
 * around them. The list functions only return text, whose named parameters the picker sets before
 * reading; the look-ups open their query at once on the connection they are given, so they see
 * that connection's uncommitted changes. Nothing is kept between calls, and a database error
 * passes through to the caller.
 */
#include "documents/pickers/PickerQueries.h"

#include "documents/pickers/WarehousePicker.h"
#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/Query.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace kel::pickers {

// One row per goods and warehouse holding it (the chosen warehouse only,
// when there is one; a row without warehouse for services and for goods
// held nowhere). A regular invoice takes off what it reserves and has not
// issued yet from that warehouse: its lines less the WZ lines made of them.
QString SalesPickerListSql()
{
    // The three branches of S exclude each other: without a chosen warehouse there is a row per
    // warehouse with a non-zero stock, with one there is a single row even at stock 0, and
    // services or goods held nowhere get MAG_ID 0. A stock of 10 with an invoice line of 4, of
    // which 1 is issued, shows 10 - 3 = 7. LIMIT 1 in the customer's prices keeps several price
    // rows from doubling the goods; the one with the lowest ID wins.
    return QStringLiteral(
               "SELECT T.ID, T.NAZWA, T.SYMBOL, T.KODKRESKOWY, T.KOLOR, T.SYMBOL_PRODUCENTA, COALESCE(T.B_USLUGA, 0) AS B_USLUGA, "
               "T.X_JEDNOSTKAMIARY, T.X_VAT, T.CENA_MIN, T.CENA_MAX, COALESCE(T.B_NARZUT, false) AS B_NARZUT, T.NARZUT, "
               "COALESCE(T.B_CENA_PROMOCYJNA, false) AS B_CENA_PROMOCYJNA, T.CENA_1, T.CENA_2, "
               "S.MAG_ID, COALESCE(M.NAZWA, '') AS MAGAZYN, "
               "S.ILOSC - CASE WHEN CAST(:B_FVAT AS boolean) AND CAST(:FS AS integer) > 0 AND S.MAG_ID > 0 THEN COALESCE(( "
               "  SELECT SUM(L.ILOSC - COALESCE((SELECT SUM(W.ILOSC) FROM WZ_X_TOWAR W WHERE W.X_FS_X_POZYCJA = L.ID), 0)) "
               "  FROM FS_X_POZYCJA L WHERE L.X_FS = :FS AND L.X_TOWAR = T.ID AND L.X_MAGAZYN = S.MAG_ID), 0) ELSE 0 END AS ILOSC, "
               "P.CENASPECJALNA, P.X_RABAT, COALESCE(P.B_NARZUT, false) AS B_NARZUT_FIRMA, P.NARZUT AS NARZUT_FIRMA, "
               "COALESCE(WP.NAZWA, '') AS WALUTA_SPECJALNA, "
               "CENA_TOWAR_FIRMA(T.ID, :FIRMA) AS CENASUGEROWANA, COALESCE(WT.NAZWA, WD.NAZWA) AS WALUTA, "
               "CASE WHEN S.ILOSC <> 0 THEN %1 ELSE CAST('' AS text) END AS OSTATNIEUWAGI "
               "FROM TOWAR T "
               "CROSS JOIN LATERAL ( "
               "  SELECT X.X_MAGAZYN AS MAG_ID, X.ILOSC FROM TOWAR_X_MAGAZYN X "
               "   WHERE X.X_TOWAR = T.ID AND COALESCE(T.B_USLUGA, 0) = 0 AND CAST(:MAGAZYN AS integer) = 0 AND X.ILOSC <> 0 "
               "  UNION ALL "
               "  SELECT CAST(:MAGAZYN AS integer), COALESCE((SELECT SUM(X.ILOSC) FROM TOWAR_X_MAGAZYN X "
               "     WHERE X.X_TOWAR = T.ID AND X.X_MAGAZYN = :MAGAZYN), 0) "
               "   WHERE COALESCE(T.B_USLUGA, 0) = 0 AND CAST(:MAGAZYN AS integer) > 0 "
               "  UNION ALL "
               "  SELECT 0, CAST(0 AS numeric) WHERE COALESCE(T.B_USLUGA, 0) <> 0 OR (CAST(:MAGAZYN AS integer) = 0 "
               "     AND NOT EXISTS (SELECT 1 FROM TOWAR_X_MAGAZYN X WHERE X.X_TOWAR = T.ID AND X.ILOSC <> 0))) S "
               "LEFT JOIN MAGAZYN M ON M.ID = S.MAG_ID "
               "LEFT JOIN LATERAL (SELECT C.CENASPECJALNA, C.X_RABAT, C.B_NARZUT, C.NARZUT, C.X_WALUTA FROM FIRMA_X_CENA C "
               "  WHERE C.X_FIRMA = :FIRMA AND C.X_TOWAR = T.ID ORDER BY C.ID LIMIT 1) P ON true "
               "LEFT JOIN WALUTA WP ON WP.ID = P.X_WALUTA "
               "LEFT JOIN WALUTA WT ON WT.ID = T.X_WALUTA "
               "LEFT JOIN WALUTA WD ON WD.ID = -1 "
               "WHERE T.ID > 0 AND COALESCE(T.B_USLUGA, 0) = :B_USLUGA AND %2 "
               "AND KEL_CZYTOWARWGRUPIE(T.ID, CAST(:GRUPA_ID AS integer)) "
               "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(T.UKRYTY, false)) "
               "AND (COALESCE(T.B_USLUGA, 0) <> 0 OR COALESCE(CAST(:ZEROWE AS boolean), false) OR S.ILOSC - 0 > 0) "
               "ORDER BY T.NAZWA, T.ID, M.NAZWA")
        .arg(LastRemarksSql(QStringLiteral("S.ILOSC"), QStringLiteral("T.ID"), QStringLiteral("S.MAG_ID")),
             kel::goods::GoodsTextFilterSql(QStringLiteral("T")));
}


// A warehouse whose B_AKTYWNY is null counts as active; the ID settles the order of equal names.
QList<std::pair<int, QString>> ActiveWarehouses(Connection& C)
{
    Query q(C, QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE COALESCE(B_AKTYWNY, true) ORDER BY NAZWA, ID"));
    q.open();
    QList<std::pair<int, QString>> out;
    // On an empty result first() gives false, so the list comes back empty.
    for (bool ok = q.first(); ok; ok = q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

// A null B_USLUGA reads as 0, so an empty result means that the goods row is absent and not that
// its kind is unset.
std::optional<int> GoodsKind(Connection& C, int GoodsId)
{
    Query q(C, QStringLiteral("SELECT COALESCE(B_USLUGA, 0) FROM TOWAR WHERE ID = :ID"));
    q.setParams({GoodsId});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asInteger();
}

// An unknown customer and a null flag both give false.
bool CustomerWantsLastSalePrice(Connection& C, int CustomerId)
{
    Query f(C, QStringLiteral("SELECT COALESCE(B_OSTATNIA_CENA_SPRZEDAZY, false) FROM FIRMA WHERE ID = :ID"));
    f.setParams({CustomerId});
    f.open();
    return !f.isEmpty() && f.field(0).asBoolean();
}

// PostgreSQL fixes LOCALTIMESTAMP at the start of the transaction, so repeated calls within one
// transaction return the same moment.
QDateTime PickerServerNow(Connection& C)
{
    Query q(C, QStringLiteral("SELECT LOCALTIMESTAMP"));
    q.open();
    return q.field(0).asDateTime();
}

// COUNT returns a row even when nothing matches, so the field can be read without an empty check;
// an unknown invoice gives 0.
int InvoiceLineCount(Connection& C, int InvoiceId)
{
    Query q(C, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :FS"));
    q.setParams({InvoiceId});
    q.open();
    return q.field(0).asInteger();
}

int InvoiceGoodsLineCount(Connection& C, int InvoiceId, int GoodsId)
{
    Query dup(C, QStringLiteral("SELECT COUNT(X_TOWAR) FROM FS_X_POZYCJA WHERE X_FS = :FS AND X_TOWAR = :T"));
    dup.setParams({InvoiceId, GoodsId});
    dup.open();
    return dup.field(0).asInteger();
}

std::optional<std::pair<Decimal, QString>> CustomerLastSalePrice(Connection& C, int CustomerId, int GoodsId)
{
    // Both discounts are stored as fractions (0.10 for 10 %), as the
    // invoice computes its lines.
    Query q(C, QStringLiteral("SELECT round(L.CENANETTO * (1 - COALESCE(L.RABAT, 0) - COALESCE(F.RABAT, 0)), 2), "
                              "COALESCE(W.SYMBOL, '') "
                              "FROM FS_X_POZYCJA L JOIN FS F ON F.ID = L.X_FS LEFT JOIN WALUTA W ON W.ID = COALESCE(F.X_WALUTA, -1) "
                              "WHERE F.X_FIRMA = :F AND L.X_TOWAR = :T ORDER BY F.DATA DESC, L.ID DESC LIMIT 1"));
    q.setParams({CustomerId, GoodsId});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return std::make_pair(q.field(0).asDecimal(), q.field(1).asString());
}

// The CASE without ELSE leaves the stock null for services, and the remarks column tests for that
// null. With :MAGAZYN 0, stocks of 3 and 2 in two warehouses show as 5. Goods without stock rows
// count as 0, so they are listed only with :ZEROWE.
QString PurchasePickerListSql()
{
    return QStringLiteral(
               "SELECT T.ID, T.NAZWA, T.SYMBOL, T.KODKRESKOWY, T.KOLOR, T.SYMBOL_PRODUCENTA, COALESCE(T.B_USLUGA, 0) AS B_USLUGA, "
               "T.X_JEDNOSTKAMIARY, T.X_VAT, T.CENA, T.CENA_ZAKUPU, T.CLO_STAWKA, COALESCE(T.X_WALUTA, -1) AS WALUTA_ID, "
               "COALESCE(T.B_NUMSER, false) AS B_NUMSER, S.ILOSC, "
               "CASE WHEN S.ILOSC IS NULL THEN CAST('' AS text) ELSE %1 END AS OSTATNIEUWAGI "
               "FROM TOWAR T "
               "CROSS JOIN LATERAL (SELECT CASE WHEN COALESCE(T.B_USLUGA, 0) = 0 THEN "
               "  COALESCE((SELECT SUM(M.ILOSC) FROM TOWAR_X_MAGAZYN M WHERE M.X_TOWAR = T.ID "
               "    AND (CAST(:MAGAZYN AS integer) = 0 OR M.X_MAGAZYN = :MAGAZYN)), 0) END AS ILOSC) S "
               "WHERE T.ID > 0 AND COALESCE(T.B_USLUGA, 0) = CAST(:B_USLUGA AS integer) AND %2 "
               "AND KEL_CZYTOWARWGRUPIE(T.ID, CAST(:GRUPA_ID AS integer)) "
               "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(T.UKRYTY, false)) "
               "AND (COALESCE(T.B_USLUGA, 0) > 0 OR COALESCE(CAST(:ZEROWE AS boolean), false) OR S.ILOSC > 0) "
               "ORDER BY T.NAZWA, T.ID")
        .arg(LastRemarksSql(QStringLiteral("S.ILOSC"), QStringLiteral("T.ID"), QStringLiteral(":MAGAZYN")),
             kel::goods::GoodsTextFilterSql(QStringLiteral("T")));
}

bool SupplierWantsLastPurchasePrice(Connection& C, int SupplierId)
{
    Query f(C, QStringLiteral("SELECT COALESCE(B_OSTATNIA_CENA_ZAKUPU, false) FROM FIRMA WHERE ID = :ID"));
    f.setParams({SupplierId});
    f.open();
    // The empty check comes first, so no field is read when the supplier does not exist.
    return !f.isEmpty() && f.field(0).asBoolean();
}

// SUM over no rows is null; COALESCE turns that into 0 for goods without stock rows.
Decimal GoodsStockEverywhere(Connection& C, int GoodsId)
{
    Query q(C, QStringLiteral("SELECT COALESCE(SUM(ILOSC), 0) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T"));
    q.setParams({GoodsId});
    q.open();
    return q.field(0).asDecimal();
}

int NextSalesCorrectionLineNumber(Connection& C, int KfsId)
{
    Query q(C, QStringLiteral("SELECT COALESCE(MAX(LP), 0) + 1 FROM KFS_X_POZYCJA WHERE X_KFS = :K"));
    q.setParams({KfsId});
    q.open();
    return q.field(0).asInteger();
}

// Numbers are counted within one KFZ only, by the same rule as for sales corrections.
int NextPurchaseCorrectionLineNumber(Connection& C, int KfzId)
{
    Query q(C, QStringLiteral("SELECT COALESCE(MAX(LP), 0) + 1 FROM KFZ_X_POZYCJA WHERE X_KFZ = :K"));
    q.setParams({KfzId});
    q.open();
    return q.field(0).asInteger();
}

// There is one entry per invoice line, so an invoice listing the goods twice gives two entries
// with the same date. Equal dates are ordered by the higher line ID first.
QList<std::pair<QDateTime, Decimal>> SupplierPurchasePrices(Connection& C, int GoodsId, int SupplierId)
{
    Query q(C, QStringLiteral("SELECT F.DATA, X.CENANETTO FROM FZ_X_POZYCJA X JOIN FZ F ON F.ID = X.X_FZ "
                              "WHERE X.X_TOWAR = :T AND F.X_FIRMA = :F ORDER BY F.DATA DESC, X.ID DESC"));
    q.setParams({GoodsId, SupplierId});
    q.open();
    QList<std::pair<QDateTime, Decimal>> out;
    for (bool ok = q.first(); ok; ok = q.next())
        out.append({q.field(0).asDateTime(), q.field(1).asDecimal()});
    return out;
}

} // namespace kel::pickers
