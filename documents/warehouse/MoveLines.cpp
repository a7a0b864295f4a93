/*
 * Serves the window of a warehouse move with its lines query, the checks before a save and a few
 * lookups. CountMoveLines reads everything the checks need in one pass, and MoveLinesRefusal then
 * judges those counts without touching the database. The counts are a snapshot, so they have to be
 * taken again once a line changes. The lookups each run one query by the id of the move or line,
 * and nothing is kept between calls.
 */
#include "documents/warehouse/MoveLines.h"

#include "platform/db/Query.h"

#include <QVariant>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace kel::warehouse {

// The lateral subquery works out CLO once per line, and the three duty columns share it. With 3
// units at a duty of 1.50, WARTOSCCLA is 4.50. A missing duty or quantity counts as 0 here, but a
// null CENANETTO leaves CENANETTOCLO null while WARTOSC becomes 0.
QString MoveLinesSql()
{
    return QStringLiteral(
        "SELECT L.*, D.CLO, L.CENANETTO + D.CLO AS CENANETTOCLO, ROUND(COALESCE(L.ILOSC, 0) * D.CLO, 2) AS WARTOSCCLA, "
        "T.CLO_STAWKA, T.NAZWA AS TOWAR, T.SYMBOL, J.NAZWA AS JEDNOSTKAMIARY, "
        "ROUND(COALESCE(L.ILOSC, 0) * COALESCE(L.CENANETTO, 0), 2) AS WARTOSC, "
        "COALESCE(W.NAZWA, 'PLN') AS WALUTA, "
        "CASE WHEN T.B_NUMSER THEN 'NUMERY' ELSE '-' END AS NUMERY, "
        "KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, "
        "CASE WHEN Z.ID IS NULL THEN '' ELSE COALESCE(Z.NAZWA, '') || ' [' || COALESCE(Z.SYMBOL, '') || ']' END AS ZAMIENNIK, "
        "T.CENA, T.CENA_1, T.CENA_2, T.CENABRUTTO, T.CENABRUTTO_1, T.CENABRUTTO_2 "
        "FROM MM_X_TOWAR L "
        "CROSS JOIN LATERAL (SELECT COALESCE(CLO_MM_POZYCJA(L.ID), 0) AS CLO) D "
        "LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
        "LEFT JOIN TOWAR Z ON Z.ID = T.X_TOWAR "
        "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JEDNOSTKAMIARY "
        "LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
        "WHERE L.X_MM = :MM_ID ORDER BY L.LP, L.ID");
}

// An aggregate without GROUP BY returns one row even for a move without lines, so the fields are
// read without an emptiness check, and the outer COALESCE turns that empty sum into 0. The left
// join keeps a line whose goods row is missing, which then counts as lacking both substitute and
// rate.
TMoveLineCounts CountMoveLines(Connection& C, int MmId)
{
    Query q(C, QStringLiteral(
                   "SELECT COUNT(*) FILTER (WHERE T.X_TOWAR IS NULL), "
                   "COUNT(*) FILTER (WHERE COALESCE(L.ILOSC, 0) <= 0 AND COALESCE(L.ILOSC_ZAMIENNIK, 0) <= 0), "
                   "COALESCE(SUM(COALESCE(T.CLO_STAWKA, 0)), 0), "
                   "COUNT(*) FILTER (WHERE T.CLO_STAWKA IS NULL) "
                   "FROM MM_X_TOWAR L LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR WHERE L.X_MM = :MM"));
    q.setParam(0, MmId);
    q.open();
    TMoveLineCounts out;
    out.WithoutSubstitute = q.field(0).asInteger();
    out.WithoutQuantity = q.field(1).asInteger();
    out.RateSum = q.field(2).asDecimal();
    out.WithoutRate = q.field(3).asInteger();
    return out;
}

// The first failing check decides the message. With a duty of 100, rates of 0 and null sum to 0
// and give the first duty text, rates of 5 and null give the second, and rates of 5 and 0 pass. A
// move with a duty but no lines is refused too, as its rate sum is 0.
QString MoveLinesRefusal(const TMoveLineCounts& Counts, bool Substitute, const Decimal& Duty)
{
    if (Substitute && Counts.WithoutSubstitute > 0)
        return QStringLiteral("Brak określonego zaminnika dla %1 towarów.").arg(Counts.WithoutSubstitute);
    if (Counts.WithoutQuantity > 0)
        return QStringLiteral("Przenoszona ilość towaru musi być większa od 0.");
    if (Duty > Decimal()) {
        if (Counts.RateSum == Decimal())
            return QStringLiteral("Przy określonej wartości cła dla faktury stawka celna dla conajmniej jednego towaru "
                                  "musi być większa od 0.");
        if (Counts.WithoutRate > 0)
            return QStringLiteral("Wprowadź stawki celne dla wszystkich towarów uwzględnionych w dokumencie magazynowym.");
    }
    return QString();
}

int RenumberMoveLines(Connection& C, int MmId)
{
    Query q(C, QStringLiteral("SELECT POZYCJE_MM(:MM)"));
    q.setParam(0, MmId);
    q.open();
    return q.field(0).asInteger();
}

// When several invoices are linked to the move, the one with the lowest id is reported.
QString MoveInvoiceNumber(Connection& C, int MmId)
{
    Query q(C, QStringLiteral("SELECT KEL_DOC_NR(3, 0, F.NR) FROM MM_X_FS X JOIN FS F ON F.ID = X.X_FS "
                              "WHERE X.X_MM = :MM ORDER BY X.X_FS LIMIT 1"));
    q.setParam(0, MmId);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// A line charged to several batches reports just the cost row with the lowest id.
std::optional<std::pair<int, int>> MoveLineSource(Connection& C, int LineId)
{
    Query q(C, QStringLiteral("SELECT TYPDOKUMENTU, X_DOKUMENT_X_TOWAR FROM KOSZT WHERE WYD_TYP = 9 AND X_WYD_X_TOWAR = :L "
                              "ORDER BY ID LIMIT 1"));
    q.setParam(0, LineId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return std::make_pair(q.field(0).asInteger(), q.field(1).asInteger());
}

QString MoveWarehousesText()
{
    return QStringLiteral("Proszę określić magazyn źródłowy i docelowy.\r\nMagazyn źródłowy i docelowy muszą być różne");
}

}  // namespace kel::warehouse
