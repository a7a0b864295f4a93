/*
 * Reads, checks and updates the lines of a goods issue (WZ) without any widgets. The functions
 * share no state: each database call runs on the connection it is given and opens no transaction
 * of its own, so its writes belong to whatever transaction the caller has open there. Quantities
 * pass through one conversion that turns missing values into 0, which the quantity check relies on
 * when a stock or cost row is absent. Line numbering and carton rows are left to database
 * functions, called through SELECT for their effect.
 */
#include "documents/warehouse/IssueLines.h"

#include "documents/lines/LineChecks.h"
#include "platform/db/Query.h"

#include <QVariant>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace kel::warehouse {

QString AvailableStockText(const kel::Decimal& Available)
{
    return QStringLiteral("Dostępna ilość towaru na magazynie: %1").arg(kel::lines::FormatQuantity(Available, 8));
}

namespace {

Decimal issueDecimal(const QVariant& V)
{
    // A SUM over no rows or an empty column arrives as null and counts as 0, as does text that
    // doesn't parse, so the arithmetic below needs no null checks.
    if (V.isNull())
        return Decimal();
    const auto d = Decimal::parse(V.toString());
    return d ? *d : Decimal();
}

// The line tables of the source kinds a delivery-choice line can draw from.
QString sourceLineTable(int Kind)
{
    switch (Kind) {
    case 9:
        return QStringLiteral("mm_x_towar");
    case 10:
        return QStringLiteral("pz_x_towar");
    case 14:
        return QStringLiteral("iw_x_towar");
    default:
        return QString();
    }
}

}  // namespace

QString IssueSubtypeName(int Subtype)
{
    static const char* names[] = {"WZ", "WW", "ZEZ", "WZW", "WZD", "WZE"};
    // The subtype is the index into the array, so the order of the names matters, and the range
    // test must grow with the array. A subtype outside 0 to 5 gives an empty name.
    return Subtype >= 0 && Subtype <= 5 ? QString::fromLatin1(names[Subtype]) : QString();
}

int IssuePrintKind(int Subtype)
{
    switch (Subtype) {
    case istWW:
        return 3;
    case istWZW:
        return 0;
    case istWZD:
        return 1;
    case istWZE:
        return 4;
    // The remaining subtypes, unknown ones included, share this kind.
    default:
        return 2;
    }
}

QString IssueLinesSql()
{
    // WARTOSC rounds the discounted net value first and then the VAT taken on that rounded net: 3
    // at 1.99 without discount is 5.97, VAT of 23% is 1.3731, rounded to 1.37, together 7.34. The
    // lateral MAX yields exactly one row per line, so several WZ_KARTON rows for a carton can't
    // duplicate a line, and a line without a carton stays in the list.
    return QStringLiteral(
        "SELECT L.*, T.NAZWA AS TOWAR, T.SYMBOL, T.PCB AS PCB_TOWAR, J.NAZWA AS JEDNOSTKAMIARY, "
        "KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, "
        "CASE WHEN V.ID IS NULL THEN '' ELSE trim_scale(V.VAT)::text || '%' END AS VAT, "
        "ROUND(COALESCE(L.CENANETTO, 0) * (1 - COALESCE(R.RABAT, 0) / 100) * COALESCE(L.ILOSC, 0), 2) "
        "  + ROUND(ROUND(COALESCE(L.CENANETTO, 0) * (1 - COALESCE(R.RABAT, 0) / 100) * COALESCE(L.ILOSC, 0), 2) "
        "  * COALESCE(V.VAT, 0) / 100, 2) AS WARTOSC, "
        "R.NAZWA AS RABAT, TR.NAZWA AS ROZCHOD, "
        "COALESCE(W.NAZWA, (SELECT NAZWA FROM WALUTA WHERE NAZWA = 'PLN' ORDER BY ID LIMIT 1)) AS WALUTA, "
        "COALESCE(W.ID, (SELECT ID FROM WALUTA WHERE NAZWA = 'PLN' ORDER BY ID LIMIT 1)) AS WALUTA_ID, "
        "CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS NUMERY, "
        "WARTOSC_WZ_POZYCJA(L.ID) AS ZAKUP, SPRAWDZ_ZWROT_DO_WZ_X_TOWAR(L.ID) AS ZWROT, "
        "K.WAGABRUTTO, GET_POZYCJA_FS(L.ID) AS POZYCJA_FS "
        "FROM WZ_X_TOWAR L "
        "LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
        "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JEDNOSTKAMIARY "
        "LEFT JOIN VAT V ON V.ID = L.X_VAT "
        "LEFT JOIN RABAT R ON R.ID = L.X_RABAT "
        "LEFT JOIN TYPROZCHODU TR ON TR.ID = L.X_TYPROZCHODU "
        "LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
        "LEFT JOIN LATERAL (SELECT MAX(WK.WAGABRUTTO) AS WAGABRUTTO FROM WZ_KARTON WK "
        "  WHERE WK.X_WZ = L.X_WZ AND WK.NRKARTONU = L.NRKARTONU) K ON TRUE "
        "WHERE L.X_WZ = :WZ_ID ORDER BY L.LP, L.ID");
}

// Returns the message to show, or an empty string when the quantity is accepted. A line with a
// chosen delivery is measured against its source line, another one against the warehouse stock
// unless negative stock is allowed.
QString IssueQuantityRefusal(Connection& C, const TIssueQuantityInput& In)
{
    const QString source = sourceLineTable(In.SourceKind);
    // The exact quantity decides: a fraction above zero draws from the
    // batch like a whole one.
    if (In.DeliveryChoice && In.Value > Decimal() && In.ReturnPzId == 0 && !source.isEmpty()) {
        const Decimal s = issueDecimal(kel::db::queryValue(
            C, QStringLiteral("SELECT ILOSC FROM %1 WHERE ID = :ID").arg(Connection::quoteIdentifier(source)),
            {In.SourceLineId}));
        const Decimal u = In.Inserting
                              ? Decimal()
                              : issueDecimal(kel::db::queryValue(C,
                                                 QStringLiteral("SELECT SUM(ILOSC) FROM KOSZT WHERE TYPDOKUMENTU = :K "
                                                                "AND X_DOKUMENT_X_TOWAR = :L"),
                                                 {In.SourceKind, In.SourceLineId}));
        const Decimal stored =
            In.Inserting ? Decimal()
                         : issueDecimal(kel::db::queryValue(C, QStringLiteral("SELECT ILOSC FROM WZ_X_TOWAR WHERE ID = :ID"), {In.LineId}));
        // The costs already booked include this line's own stored quantity, so it is added back.
        // With 10 on the source, 7 booked and 3 of those from this line, the rest is 6: entering 6
        // passes, 7 is refused.
        const Decimal rest = s - u + stored;
        if (s > Decimal() && In.Value > rest)
            return QStringLiteral("Dostępna ilość z dokumentu źródłowego: %1").arg(kel::lines::FormatQuantity(rest, 8));
    } else if (!In.DeliveryChoice && !In.NegativeStock && In.Value != In.Current) {
        const Decimal w = issueDecimal(kel::db::queryValue(
            C, QStringLiteral("SELECT ILOSC FROM TOWAR_X_MAGAZYN WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
            {In.WarehouseId, In.GoodsId}));
        // The stock no longer contains what the line already holds, so both are added: a line of 3
        // with 2 left in stock may rise to 5. An unchanged quantity skips this check and its
        // query.
        if (In.Value > In.Current + w)
            return QStringLiteral("Dostępna ilość towaru na magazynie: %1")
                .arg(kel::lines::FormatQuantity(In.Current + w, 8));
    }
    // Reached by delivery-choice lines too, since the source check above only takes values over
    // zero.
    if (In.Value < Decimal())
        return QStringLiteral("Ilośc nie może być mniejsza od 0");
    return QString();
}

int IssueCartonCount(const Decimal& Quantity, const Decimal& PerCarton)
{
    // Also keeps the division below from dividing by zero.
    if (PerCarton <= Decimal())
        return 0;
    const Decimal quotient = Quantity.divided(PerCarton, 10);
    const long long whole = quotient.toLongLong();
    // A started carton counts as a full one: 25 by 10 gives 2.5 and so 3 cartons, 20 by 10 gives
    // exactly 2.
    return int(Decimal(whole) == quotient ? whole : whole + 1);
}

Decimal IssueNetWeight(Connection& C, int GoodsId, const Decimal& Quantity)
{
    const QVariant v = kel::db::queryValue(C, QStringLiteral("SELECT CAST(:Q AS numeric) * COALESCE(WAGA_JM, 1.000) FROM TOWAR WHERE ID = :T"),
                              {QVariant::fromValue(Quantity), GoodsId});
    // Null means the goods row wasn't found; the quantity then stands as the weight, the same
    // result as the default unit weight of 1.
    return v.isNull() ? Quantity : issueDecimal(v);
}

void RenumberIssueLines(Connection& C, int WzId)
{
    kel::db::queryValue(C, QStringLiteral("SELECT POZYCJE_WZ(:WZ)"), {WzId});
}

bool IssueHasSerialGoods(Connection& C, int WzId)
{
    return kel::db::queryValue(C,
                  QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR L JOIN TOWAR T ON T.ID = L.X_TOWAR "
                                 "WHERE L.X_WZ = :WZ AND T.B_NUMSER"),
                  {WzId})
               .toInt() > 0;
}

int IssueLineCount(Connection& C, int WzId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :WZ"), {WzId}).toInt();
}

int IssueLinesWithoutQuantity(Connection& C, int WzId)
{
    // A null quantity counts as missing. Lines of 0 do occur: MakeIssue writes them when there is
    // nothing to issue or no stock.
    return kel::db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :WZ AND COALESCE(ILOSC, 0) <= 0"),
                  {WzId})
        .toInt();
}

int IssueLinesWithoutCarton(Connection& C, int WzId)
{
    return kel::db::queryValue(C,
                  QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :WZ AND COALESCE(NRKARTONU, 0) <= 0"),
                  {WzId})
        .toInt();
}

void SetIssuePrintedTexts(Connection& C, const QList<int>& LineIds, const QString& Text, const QString& Symbol)
{
    if (LineIds.isEmpty())
        return;
    QStringList ids;
    for (int id : LineIds)
        ids << QString::number(id);
    // The ids travel as one bound text, such as "4,7", which the server splits into an array, so
    // the statement stays the same for any number of lines.
    Query q(C, QStringLiteral("UPDATE WZ_X_TOWAR SET TRESCSYMBOL = :S, TRESC = :T "
                              "WHERE ID = ANY (CAST(string_to_array(:IDS, ',') AS integer[]))"));
    // Values follow the order of the placeholders, symbol before text, the reverse of the
    // function's parameters.
    q.setParams({Symbol, Text, ids.join(QLatin1Char(','))});
    q.exec();
}

bool RefreshIssueCartons(Connection& C, int WzId)
{
    // With no carton number on the lines nothing is written, and false tells the caller so.
    if (kel::db::queryValue(C, QStringLiteral("SELECT COALESCE(MAX(NRKARTONU), 0) FROM WZ_X_TOWAR WHERE X_WZ = :WZ"), {WzId}).toInt() == 0)
        return false;
    const bool exists =
        kel::db::queryValue(C, QStringLiteral("SELECT EXISTS (SELECT 1 FROM WZ_KARTON WHERE X_WZ = :WZ)"), {WzId}).toBool();
    // Existing carton rows are updated; the first time they are created.
    kel::db::queryValue(C, exists ? QStringLiteral("SELECT AktualizujKartony(:WZ)") : QStringLiteral("SELECT UtworzKartony(:WZ)"),
           {WzId});
    return true;
}

QList<QPair<int, QString>> IssueWarehouses(Connection& C, bool NewDocument, int OwnWarehouseId, int ReturnPzId)
{
    // An inactive warehouse is offered only to an existing document that already uses it; a null
    // active flag counts as active. With a receipt given, a warehouse must also hold stock of at
    // least one of its goods.
    Query q(C, QStringLiteral(
                   "SELECT M.ID, M.NAZWA FROM MAGAZYN M "
                   "WHERE (COALESCE(M.B_AKTYWNY, TRUE) OR (NOT :NEW_DOC AND M.ID = :X_MAGAZYN)) "
                   "AND (:ZEZ_PZID = 0 OR EXISTS (SELECT 1 FROM TOWAR_X_MAGAZYN S JOIN PZ_X_TOWAR P ON P.X_TOWAR = S.X_TOWAR "
                   "  WHERE P.X_PZ = :ZEZ_PZID AND S.X_MAGAZYN = M.ID AND S.ILOSC > 0)) "
                   "ORDER BY M.NAZWA, M.ID"));
    q.setParams({NewDocument, OwnWarehouseId, ReturnPzId});
    q.open();
    QList<QPair<int, QString>> out;
    for (bool ok = q.first(); ok; ok = q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

int IssueReturnReceipt(Connection& C, int WzId)
{
    // No linked receipt gives 0, the value that IssueWarehouses and IssueQuantityRefusal treat as
    // none.
    return kel::db::queryValue(C, QStringLiteral("SELECT X_PZ FROM ZEZ_X_PZ WHERE X_WZ = :WZ ORDER BY X_PZ LIMIT 1"), {WzId}).toInt();
}

bool IssueIsLeaseLinked(Connection& C, int WzId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM WZ_X_DZ WHERE X_WZ = :WZ"), {WzId}).toInt() > 0;
}

QString IssueInternalOrderCaption(Connection& C, int WzId)
{
    // Follows the WZ_X_ZO link that MakeIssue writes, from the issue back to its order. With
    // several orders the lowest id wins; without one the caption is empty.
    return kel::db::queryValue(C,
                  QStringLiteral("SELECT GetSkrotTypuDokumentu(20, 0) || ' ' || Z.NR FROM WZ_X_ZO X "
                                 "JOIN ZO Z ON Z.ID = X.X_ZO WHERE X.X_WZ = :WZ ORDER BY X.X_ZO LIMIT 1"),
                  {WzId})
        .toString()
        .trimmed();
}

}  // namespace kel::warehouse
