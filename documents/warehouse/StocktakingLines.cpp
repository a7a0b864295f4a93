/*
 * Builds, recalculates and settles the lines of a stocktaking. GenerateFullStocktaking creates the
 * lines, SetStocktakingCount and RecalculateStocktaking keep ILOSC equal to the count less the
 * stock, and a negative ILOSC is a decrease that needs a batch. The choice of batch is kept on the
 * line by SetStocktakingCount or KeepStocktakingLots, and WriteStocktakingLots later turns it into
 * KOSZT rows under locks. The routines that need the chosen batch share the SQL fragment
 * kChosenLot, so they agree on it. No state lives outside the database.
 */
#include "documents/warehouse/StocktakingLines.h"

#include "core/KelException.h"
#include "documents/stock/CostLots.h"
#include "documents/warehouse/WarehouseQueries.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <QVariant>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace kel::warehouse {

// Truncating to the month keeps the year, so a stocktaking of the same month a year ago does not
// count as the current month.
QString StocktakingHeaderSql()
{
    return QStringLiteral(
        "SELECT I.*, KEL_DOC_NR(14, 0, I.NR) AS NUMER, WARTOSC_IW(I.ID) AS WARTOSC_MAGAZYNOWA, "
        "(date_trunc('month', I.DATA) = date_trunc('month', CURRENT_DATE)) AS B_BIEZACY_MIESIAC "
        "FROM IW I WHERE I.ID = :ID");
}

// The lateral subquery counts the serial numbers once per line for both NUMEROW_SER and POPRAWNIE.
// Goods without serial numbers get their own STANPO there, so POPRAWNIE is true for them. For
// serial goods a count of 5 with 4 numbers gives false. The warehouse comes in as :MAGAZYN_ID and
// is not read from the header, so the caller has to pass the one the stocktaking belongs to.
QString StocktakingLinesSql()
{
    return QStringLiteral(
        "SELECT L.*, COALESCE(T.B_NUMSER, false) AS B_NUMSER, T.NAZWA AS TOWAR, T.SYMBOL, T.B_USLUGA, T.KODKRESKOWY, "
        "J.NAZWA AS JEDNOSTKAMIARY, KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, "
        "WARTOSC_IW_X_TOWAR(L.ID) AS WARTOSC, "
        "ROUND(COALESCE(L.STAN, 0) * COALESCE(L.CENANETTO, 0), 2) AS WARTOSC_PRZED, "
        "ROUND(COALESCE(L.STANPO, 0) * COALESCE(L.CENANETTO, 0), 2) AS WARTOSC_PO, "
        "CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS NUMERY, S.NUMEROW_SER, "
        "(COALESCE(S.NUMEROW_SER, 0) = COALESCE(L.STANPO, 0)) AS POPRAWNIE "
        "FROM IW_X_TOWAR L "
        "LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
        "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY "
        "CROSS JOIN LATERAL (SELECT CASE WHEN COALESCE(T.B_NUMSER, false) "
        "  THEN CAST(IleNumerowSeryjnych(L.X_TOWAR, :MAGAZYN_ID, L.ID) AS numeric) ELSE L.STANPO END AS NUMEROW_SER) S "
        "WHERE L.X_IW = :IW_ID ORDER BY L.LP, L.ID");
}

int RenumberStocktakingLines(Connection& C, int IwId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT POZYCJE_IW(:IW)"), {IwId}).toInt();
}

int StocktakingSerialCount(Connection& C, int GoodsId, int WarehouseId, int LineId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT IleNumerowSeryjnych(:T, :M, :L)"), {GoodsId, WarehouseId, LineId})
        .toInt();
}

// Counts lines and not documents: two later stocktakings that each share three goods with this one
// give 6. The date comparison is strict, so another stocktaking of the same date is not counted,
// and neither is one in another warehouse or one without common goods.
int LaterStocktakingLines(Connection& C, int IwId)
{
    Query q(C, QStringLiteral(
                   "SELECT COUNT(*) FROM IW_X_TOWAR X JOIN IW ON IW.ID = X.X_IW "
                   "JOIN IW O ON O.ID = :IW "
                   "WHERE IW.X_MAGAZYN = O.X_MAGAZYN AND O.DATA < IW.DATA "
                   "AND X.X_TOWAR IN (SELECT L.X_TOWAR FROM IW_X_TOWAR L WHERE L.X_IW = O.ID)"));
    q.setParam(QStringLiteral("IW"), IwId);
    q.open();
    return q.field(0).asInteger();
}

QString LaterStocktakingText()
{
    return QStringLiteral("Modyfikacja tego dokumentu nie jest możliwa ze względu\r\nna przeprowadzoną później inwentaryzcję");
}

// Applies the comparison behind POPRAWNIE in StocktakingLinesSql, but takes the warehouse from the
// stocktaking itself. A count that is null is compared as 0, so a serial line without a count
// passes only when it has no serial numbers either.
int MismatchedSerialLines(Connection& C, int IwId)
{
    Query q(C, QStringLiteral(
                   "SELECT COUNT(*) FROM IW_X_TOWAR L JOIN IW I ON I.ID = L.X_IW "
                   "LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
                   "WHERE L.X_IW = :IW AND COALESCE(T.B_NUMSER, false) "
                   "AND IleNumerowSeryjnych(L.X_TOWAR, I.X_MAGAZYN, L.ID) <> COALESCE(L.STANPO, 0)"));
    q.setParam(QStringLiteral("IW"), IwId);
    q.open();
    return q.field(0).asInteger();
}

QString MismatchedSerialsText()
{
    return QStringLiteral(
        "W inwentaryzacji istnieją pozycje, dla których nie są zgodne stany magazynowe z listą numerów seryjnych");
}

// Only pieces still marked with D_STAN 14 and recorded on an existing line of this stocktaking are
// changed. Once released, a piece no longer matches the surplus query of DeleteStocktakingLines,
// so deleting the lines later leaves the piece in place. The result is the number of pieces
// released.
int ReleaseStocktakingSerials(Connection& C, int IwId)
{
    Query q(C, QStringLiteral(
                   "UPDATE NUMERSERYJNY SET D_STAN = 0 WHERE D_STAN = 14 AND ID IN ("
                   "SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H WHERE H.TYPDOKUMENTU = 14 AND H.X_DOKUMENT = :IW "
                   "AND H.X_POZYCJA IN (SELECT L.ID FROM IW_X_TOWAR L WHERE L.X_IW = :IW2))"));
    q.setParam(QStringLiteral("IW"), IwId);
    q.setParam(QStringLiteral("IW2"), IwId);
    return q.exec();
}

// A LineId of 0 means every line of the stocktaking. The steps depend on their order: pieces are
// found through their history records and those through the lines, so pieces are handled first,
// then the records, and the lines go last. Only a piece whose latest record belongs to this
// stocktaking is restored or removed; one that a later record mentions is left alone. The result
// counts deleted lines, not pieces.
int DeleteStocktakingLines(Connection& C, int IwId, int LineId)
{
    const auto run = [&](const QString& Sql) {
        Query q(C, Sql);
        q.setParam(QStringLiteral("IW"), IwId);
        q.setParam(QStringLiteral("L"), LineId);
        return q.exec();
    };
    // The serial records of the lines concerned that are the latest of their piece.
    const QString records = QStringLiteral(
        "SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H JOIN IW_X_TOWAR L ON L.ID = H.X_POZYCJA "
        "WHERE H.TYPDOKUMENTU = 14 AND L.X_IW = :IW AND (CAST(:L AS integer) = 0 OR L.ID = CAST(:L AS integer)) "
        "AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST Z WHERE Z.X_NUMERSERYJNY = H.X_NUMERSERYJNY AND Z.ID > H.ID)");
    // Pieces the stocktaking left without a warehouse go back to its warehouse. This has to happen
    // before the history is deleted, since the nested query finds them there.
    run(QStringLiteral("UPDATE NUMERSERYJNY N SET X_MAGAZYN = I.X_MAGAZYN FROM IW I "
                       "WHERE I.ID = :IW AND N.ID IN (%1) AND N.X_MAGAZYN IS NULL AND COALESCE(N.D_STAN, 0) = 0")
            .arg(records));
    // The ids are collected now because the next statement deletes the records they are found by.
    // They travel as the text of an array, such as {12,15}. With no surplus the aggregate is null
    // and becomes {}, which makes the three deletes below match nothing.
    Query surplus(C, QStringLiteral("SELECT CAST(COALESCE(array_agg(N.ID), '{}') AS text) FROM NUMERSERYJNY N "
                                    "WHERE N.D_STAN = 14 AND N.ID IN (%1)").arg(records));
    surplus.setParam(QStringLiteral("IW"), IwId);
    surplus.setParam(QStringLiteral("L"), LineId);
    surplus.open();
    const QVariant pieces = surplus.field(0).asString();
    run(QStringLiteral("DELETE FROM NUMERSERYJNYHIST H USING IW_X_TOWAR L WHERE H.TYPDOKUMENTU = 14 AND H.X_POZYCJA = L.ID "
                       "AND L.X_IW = :IW AND (CAST(:L AS integer) = 0 OR L.ID = CAST(:L AS integer))"));
    // The surplus pieces go with every trace of them.
    for (const char* sql : {"DELETE FROM IW_X_TOWAR_X_NUMERSERYJNY WHERE X_NUMERSERYJNY = ANY(CAST(:P AS integer[]))",
                            "DELETE FROM NUMERSERYJNYHIST WHERE X_NUMERSERYJNY = ANY(CAST(:P AS integer[]))",
                            "DELETE FROM NUMERSERYJNY WHERE ID = ANY(CAST(:P AS integer[]))"}) {
        // The piece itself is last in the list, after the rows that refer to it.
        Query q(C, QString::fromLatin1(sql));
        q.setParam(QStringLiteral("P"), pieces);
        q.exec();
    }
    // The lines can only go now, as each statement above that uses :IW and :L reaches its rows
    // through them.
    return run(QStringLiteral("DELETE FROM IW_X_TOWAR WHERE X_IW = :IW AND (CAST(:L AS integer) = 0 OR ID = CAST(:L AS integer))"));
}

// Replaces whatever lines the stocktaking had. Goods are listed if they are neither services nor
// hidden and ever came into this warehouse by a receipt, by a move or through an earlier
// stocktaking. ILOSC starts at 0 in both modes; FillCounted only decides whether the count starts
// at the stock or at 0. For a stock of 8 and a count of 0, RecalculateStocktaking would set the
// change to -8. The result is the number of lines created.
int GenerateFullStocktaking(Connection& C, int IwId, bool FillCounted)
{
    DeleteStocktakingLines(C, IwId, 0);
    // DeleteStocktakingLines reaches records through existing lines. This removes by document id
    // those whose line is already gone, so they do not mix with the new ones below.
    Query serials(C, QStringLiteral("DELETE FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 14 AND X_DOKUMENT = :IW"));
    serials.setParam(QStringLiteral("IW"), IwId);
    serials.exec();
    // The line numbers come from the statement itself, so two workstations
    // generating at once each number their own lines from 1.
    Query ins(C, QStringLiteral(
                     "INSERT INTO IW_X_TOWAR (LP, X_IW, X_TOWAR, ILOSC, CENANETTO, STAN, STANPO) "
                     "SELECT CAST(row_number() OVER (ORDER BY G.GRUPA NULLS FIRST, G.NAZWA, G.SYMBOL, G.ID) AS integer), "
                     "I.ID, G.ID, 0, KEL_KOSZT_ZAKUPU(1, G.ID, I.X_MAGAZYN, I.DATA), G.STAN, "
                     "CASE WHEN CAST(:FILL AS boolean) THEN G.STAN ELSE 0 END "
                     "FROM IW I CROSS JOIN LATERAL ("
                     "  SELECT T.ID, T.NAZWA, T.SYMBOL, KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, "
                     "         KEL_STAN_TOWARU_PRZED(I.X_MAGAZYN, T.ID, I.DATA) AS STAN "
                     "  FROM TOWAR T WHERE COALESCE(T.B_USLUGA, 0) = 0 AND NOT COALESCE(T.UKRYTY, false) AND T.ID > 0 "
                     "  AND (EXISTS (SELECT 1 FROM PZ_X_TOWAR P JOIN PZ ON PZ.ID = P.X_PZ "
                     "               WHERE P.X_TOWAR = T.ID AND PZ.X_MAGAZYN = I.X_MAGAZYN) "
                     "    OR EXISTS (SELECT 1 FROM MM_X_TOWAR M JOIN MM ON MM.ID = M.X_MM "
                     "               WHERE M.X_TOWAR = T.ID AND MM.X_MAGAZYN2 = I.X_MAGAZYN) "
                     "    OR EXISTS (SELECT 1 FROM IW_X_TOWAR W JOIN IW E ON E.ID = W.X_IW "
                     "               WHERE W.X_TOWAR = T.ID AND E.X_MAGAZYN = I.X_MAGAZYN AND E.ID <> I.ID "
                     "                 AND E.DATA < I.DATA))) G "
                     "WHERE I.ID = :IW"));
    ins.setParam(QStringLiteral("FILL"), FillCounted);
    ins.setParam(QStringLiteral("IW"), IwId);
    const int count = ins.exec();
    // Every piece now in the warehouse is recorded on the new line of its goods, whatever
    // FillCounted says. It needs the ids of the lines just inserted and therefore comes after
    // them.
    Query start(C, QStringLiteral(
                       "INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                       "SELECT NS.ID, 14, X.ID, X.X_IW FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW "
                       "JOIN TOWAR T ON T.ID = X.X_TOWAR AND T.B_NUMSER "
                       "JOIN NUMERSERYJNY NS ON NS.X_TOWAR = T.ID AND NS.X_MAGAZYN = I.X_MAGAZYN "
                       "WHERE X.X_IW = :IW ORDER BY X.ID, NS.ID"));
    start.setParam(QStringLiteral("IW"), IwId);
    start.exec();
    return count;
}

// The order matters: the change is derived from the stock, so the stock is refreshed first. With a
// count of 7 and a stock corrected from 10 to 9, the change goes from -3 to -2. Counts are not
// touched. Progress may be empty; otherwise it receives 0, 25, 50 and 75, and 100 is not reported
// here.
void RecalculateStocktaking(Connection& C, int IwId, const std::function<void(int)>& Progress)
{
    const auto step = [&](int Percent) {
        if (Progress)
            Progress(Percent);
    };
    step(0);
    Query stock(C, QStringLiteral("UPDATE IW_X_TOWAR X SET STAN = KEL_STAN_TOWARU_PRZED(I.X_MAGAZYN, X.X_TOWAR, I.DATA) "
                                  "FROM IW I WHERE I.ID = X.X_IW AND X.X_IW = :IW "
                                  "AND X.STAN IS DISTINCT FROM KEL_STAN_TOWARU_PRZED(I.X_MAGAZYN, X.X_TOWAR, I.DATA)"));
    // IS DISTINCT FROM also catches a null stock, which a plain inequality would pass over, and
    // leaves unchanged rows unwritten.
    stock.setParam(QStringLiteral("IW"), IwId);
    stock.exec();
    step(25);
    Query change(C, QStringLiteral("UPDATE IW_X_TOWAR SET ILOSC = COALESCE(STANPO, 0) - COALESCE(STAN, 0) "
                                   "WHERE X_IW = :IW AND ILOSC IS DISTINCT FROM COALESCE(STANPO, 0) - COALESCE(STAN, 0)"));
    change.setParam(QStringLiteral("IW"), IwId);
    change.exec();
    step(50);
    // A goods item without a receipt before the date keeps its price.
    Query price(C, QStringLiteral(
                       "UPDATE IW_X_TOWAR X SET CENANETTO = COALESCE(("
                       "  SELECT P.CENANETTO FROM PZ_X_TOWAR P JOIN PZ ON PZ.ID = P.X_PZ "
                       "  WHERE P.X_TOWAR = X.X_TOWAR AND PZ.DATA < I.DATA ORDER BY PZ.DATA DESC, PZ.ID DESC, P.ID DESC "
                       "  LIMIT 1), X.CENANETTO) "
                       "FROM IW I WHERE I.ID = X.X_IW AND X.X_IW = :IW"));
    // The price comes from the latest receipt dated before the stocktaking, in whichever warehouse
    // it was made. Receipts of the same date are ordered by document id and then line id. A null
    // price on that receipt leaves the line's price as it was, just as having no receipt does.
    price.setParam(QStringLiteral("IW"), IwId);
    price.exec();
    step(75);
}

// A code has to lead to exactly one line. The window count is taken before LIMIT cuts the result,
// so one fetched row is enough to see that two lines share the code, and nothing is returned then
// instead of picking one of them. A blank code is turned away without a query, and spaces around
// the code are ignored.
std::optional<TCollectedLine> CollectedCountLine(Connection& C, int IwId, const QString& Code)
{
    if (Code.trimmed().isEmpty())
        return std::nullopt;
    Query q(C, QStringLiteral("SELECT X.ID, X.X_TOWAR, T.NAZWA, COALESCE(X.STAN, 0) AS STAN, COUNT(*) OVER () AS ILE "
                              "FROM IW_X_TOWAR X JOIN TOWAR T ON T.ID = X.X_TOWAR "
                              "WHERE X.X_IW = :IW AND T.KODKRESKOWY = :KOD LIMIT 1"));
    q.setParam(QStringLiteral("IW"), IwId);
    q.setParam(QStringLiteral("KOD"), Code.trimmed());
    q.open();
    if (q.isEmpty() || q.field(QStringLiteral("ILE")).asInteger() != 1)
        return std::nullopt;
    return TCollectedLine{q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("X_TOWAR")).asInteger(),
                          q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("STAN")).asDecimal()};
}

namespace {

// The chosen batch of the lines of a query: the one a line keeps, else the
// source of its first batch row. Columns ZT, ZL, ZC (its price) and
// ILOSC_DOSTAWY; ZT null when there is none.
const char* const kChosenLot =
    "LEFT JOIN LATERAL (SELECT K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR, K.CENAZAKUPU FROM KOSZT K "
    "  WHERE K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = X.ID ORDER BY K.ID LIMIT 1) R ON true "
    "CROSS JOIN LATERAL (SELECT CASE WHEN X.KOSZT_TYPDOKUMENTU IS NOT NULL THEN X.KOSZT_TYPDOKUMENTU "
    "                                ELSE R.TYPDOKUMENTU END AS ZT, "
    "  CASE WHEN X.KOSZT_TYPDOKUMENTU IS NOT NULL THEN COALESCE(X.KOSZT_IDDOKUMENTU, 0) ELSE R.X_DOKUMENT_X_TOWAR END AS ZL, "
    "  CASE WHEN X.KOSZT_TYPDOKUMENTU IS NOT NULL THEN X.CENAZAKUPU ELSE R.CENAZAKUPU END AS ZC) B ";

// The query must supply ZT, ZL, ZC and ILOSC_DOSTAWY under these names. Only a null ZT means that
// there is no batch; a kind of 0 still yields one.
std::optional<TStocktakingLot> lotOf(const Query& Q)
{
    if (Q.field(QStringLiteral("ZT")).isNull())
        return std::nullopt;
    TStocktakingLot lot;
    lot.SourceKind = Q.field(QStringLiteral("ZT")).asInteger();
    lot.SourceLineId = Q.field(QStringLiteral("ZL")).asInteger();
    lot.Price = Q.field(QStringLiteral("ZC")).asDecimal();
    lot.Quantity = Q.field(QStringLiteral("ILOSC_DOSTAWY")).asDecimal();
    return lot;
}

}  // namespace

// An empty result covers both a line that does not exist and a line without a batch. The fragment
// refers to the line by the alias X, so a query that embeds it has to use that alias.
std::optional<TStocktakingLot> StocktakingLineLot(Connection& C, int LineId)
{
    Query q(C, QStringLiteral("SELECT B.ZT, B.ZL, B.ZC, X.ILOSC_DOSTAWY FROM IW_X_TOWAR X %1 WHERE X.ID = :L")
                   .arg(QLatin1String(kChosenLot)));
    q.setParam(QStringLiteral("L"), LineId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return lotOf(q);
}

// Counting 7 against a stock of 10 stores a change of -3. Without a Lot the flags are false and
// the four batch columns keep their values, so an earlier choice survives a new count, even one
// that no longer decreases the stock. The zeros bound below in that case are never written.
void SetStocktakingCount(Connection& C, int LineId, const Decimal& Counted, const std::optional<TStocktakingLot>& Lot)
{
    // The difference follows in the same statement, so the line never
    // holds a count another difference than its own.
    Query q(C, QStringLiteral(
                   "UPDATE IW_X_TOWAR SET STANPO = CAST(:Q AS numeric), ILOSC = CAST(:Q2 AS numeric) - COALESCE(STAN, 0), "
                   "KOSZT_TYPDOKUMENTU = CASE WHEN CAST(:NEW AS boolean) THEN CAST(:ZT AS integer) ELSE KOSZT_TYPDOKUMENTU END, "
                   "KOSZT_IDDOKUMENTU = CASE WHEN CAST(:NEW2 AS boolean) THEN CAST(:ZL AS integer) ELSE KOSZT_IDDOKUMENTU END, "
                   "CENAZAKUPU = CASE WHEN CAST(:NEW3 AS boolean) THEN CAST(:ZC AS numeric) ELSE CENAZAKUPU END, "
                   "ILOSC_DOSTAWY = CASE WHEN CAST(:NEW4 AS boolean) THEN CAST(:ZQ AS numeric) ELSE ILOSC_DOSTAWY END "
                   "WHERE ID = :L"));
    q.setParam(QStringLiteral("Q"), QVariant::fromValue(Counted));
    q.setParam(QStringLiteral("Q2"), QVariant::fromValue(Counted));
    for (const char* name : {"NEW", "NEW2", "NEW3", "NEW4"})
        q.setParam(QString::fromLatin1(name), Lot.has_value());
    q.setParam(QStringLiteral("ZT"), Lot ? Lot->SourceKind : 0);
    q.setParam(QStringLiteral("ZL"), Lot ? Lot->SourceLineId : 0);
    q.setParam(QStringLiteral("ZC"), QVariant::fromValue(Lot ? Lot->Price : Decimal()));
    q.setParam(QStringLiteral("ZQ"), QVariant::fromValue(Lot ? Lot->Quantity : Decimal()));
    q.setParam(QStringLiteral("L"), LineId);
    // An update of a missing line is no error to the server, so the number of changed rows is
    // checked to keep a count from being lost silently.
    if (q.exec() != 1)
        throw kel::db::DbError(QStringLiteral("Pozycja inwentaryzacji %1 nie istnieje.").arg(LineId));
}

// Decreases are picked by the stored ILOSC, so counts and recalculation have to be written before
// this is called. An entry with an empty Lot is a line that still needs a batch, which
// WriteStocktakingLots would refuse.
QList<TStocktakingDecrease> StocktakingDecreases(Connection& C, int IwId)
{
    Query q(C, QStringLiteral("SELECT X.ID, X.X_TOWAR, T.NAZWA, COALESCE(X.STAN, 0) AS STAN, COALESCE(X.STANPO, 0) AS STANPO, "
                              "B.ZT, B.ZL, B.ZC, X.ILOSC_DOSTAWY FROM IW_X_TOWAR X LEFT JOIN TOWAR T ON T.ID = X.X_TOWAR %1 "
                              "WHERE X.X_IW = :IW AND X.ILOSC < 0 ORDER BY X.LP, X.ID")
                   .arg(QLatin1String(kChosenLot)));
    q.setParam(QStringLiteral("IW"), IwId);
    q.open();
    QList<TStocktakingDecrease> result;
    for (bool more = q.first(); more; more = q.next()) {
        TStocktakingDecrease d;
        d.LineId = q.field(QStringLiteral("ID")).asInteger();
        d.GoodsId = q.field(QStringLiteral("X_TOWAR")).asInteger();
        d.Goods = q.field(QStringLiteral("NAZWA")).asString();
        d.Stock = q.field(QStringLiteral("STAN")).asDecimal();
        d.Counted = q.field(QStringLiteral("STANPO")).asDecimal();
        d.Lot = lotOf(q);
        result << d;
    }
    return result;
}

// The five lists run in parallel, and unnest joins them again by position, so every line must add
// one item to each. All lines are then written by one statement. Each line should occur once: with
// two entries for the same line the database applies just one, and which one is not defined. An id
// without a line changes nothing and raises no error, unlike in SetStocktakingCount.
void KeepStocktakingLots(Connection& C, const QList<QPair<int, TStocktakingLot>>& Lots)
{
    if (Lots.isEmpty())
        return;
    QStringList lines, kinds, sources, prices, quantities;
    for (const auto& [line, lot] : Lots) {
        lines << QString::number(line);
        kinds << QString::number(lot.SourceKind);
        sources << QString::number(lot.SourceLineId);
        prices << lot.Price.toString();
        quantities << lot.Quantity.toString();
    }
    // Items are joined without quoting, so they have to be plain numbers with no comma inside; a
    // comma would split one value into two and shift the lists against each other.
    const auto array = [](const QStringList& Items) { return QString(u'{' + Items.join(u',') + u'}'); };
    Query q(C, QStringLiteral(
                   "UPDATE IW_X_TOWAR X SET KOSZT_TYPDOKUMENTU = G.ZT, KOSZT_IDDOKUMENTU = G.ZL, CENAZAKUPU = G.ZC, "
                   "ILOSC_DOSTAWY = G.ZQ "
                   "FROM unnest(CAST(:L AS integer[]), CAST(:ZT AS integer[]), CAST(:ZL AS integer[]), "
                   "            CAST(:ZC AS numeric[]), CAST(:ZQ AS numeric[])) AS G(L, ZT, ZL, ZC, ZQ) "
                   "WHERE X.ID = G.L"));
    // Binding is by position here, so the order has to follow the placeholders: L, ZT, ZL, ZC, ZQ.
    q.setParams({array(lines), array(kinds), array(sources), array(prices), array(quantities)});
    q.exec();
}

// Makes the cost rows match the decreases in fixed steps: lock the goods, refuse what cannot be
// drawn, delete stale rows, correct quantities, add missing rows. The deletion has to precede the
// last step, because a line whose batch was changed counts as missing only once its old row is
// gone. Lines that no longer decrease are locked too if they still have a row, since that row will
// be deleted. A refusal is thrown before anything is written.
void WriteStocktakingLots(Connection& C, int IwId)
{
    const auto bound = [&](Query& Q) {
        Q.setParam(QStringLiteral("IW"), IwId);
        return &Q;
    };
    // Every goods item whose rows this writes, locked at once before the
    // first row.
    if (!LockListedGoods(C,
                         QStringLiteral("SELECT DISTINCT X.X_TOWAR FROM IW_X_TOWAR X WHERE X.X_IW = :IW "
                                        "AND (X.ILOSC < 0 OR EXISTS (SELECT 1 FROM KOSZT K WHERE K.WYD_TYP = 14 "
                                        "                            AND K.X_WYD_X_TOWAR = X.ID))"),
                         {IwId}))
        return;

    // Under the locks: each decrease has a batch, and the batch still holds
    // it (what every document drew on it, whatever its date, this line's
    // own row aside).
    Query short_(C, QStringLiteral(
                        "WITH D AS (SELECT X.ID, X.X_TOWAR, -X.ILOSC AS UBYTEK, I.X_MAGAZYN, I.DATA, T.NAZWA, X.LP, B.ZT, B.ZL "
                        "           FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW LEFT JOIN TOWAR T ON T.ID = X.X_TOWAR %1 "
                        "           WHERE X.X_IW = :IW AND X.ILOSC < 0) "
                        "SELECT D.NAZWA, D.ZT IS NULL AS BRAK, COALESCE(Z.ILOSC, 0) + COALESCE(W.ILOSC, 0) AS MOZNA "
                        "FROM D "
                        "LEFT JOIN LATERAL (SELECT SUM(S.ILOSC) AS ILOSC "
                        "  FROM KEL_KOSZT_ZRODLA(CAST(NULL AS numeric), D.X_TOWAR, D.X_MAGAZYN, D.DATA, 14, D.ID, 3) S "
                        "  WHERE S.TYP = D.ZT AND S.ID = D.ZL) Z ON D.ZT > 0 "
                        "LEFT JOIN LATERAL (SELECT SUM(K.ILOSC) AS ILOSC FROM KOSZT K WHERE K.WYD_TYP = 14 "
                        "  AND K.X_WYD_X_TOWAR = D.ID AND K.TYPDOKUMENTU = D.ZT AND K.X_DOKUMENT_X_TOWAR = D.ZL) W ON true "
                        "WHERE D.ZT IS NULL OR (D.ZT > 0 AND D.UBYTEK > COALESCE(Z.ILOSC, 0) + COALESCE(W.ILOSC, 0)) "
                        "ORDER BY D.LP, D.ID LIMIT 1")
                        .arg(QLatin1String(kChosenLot)));
    // What a line may take is the quantity the sources query reports for its batch plus what its
    // own row already holds there. With 2 reported and 3 in its own row, a decrease of 5 passes,
    // and one of 6 is refused with 5 in the message. The quantity is compared only for a batch
    // kind above 0. The first offending line in LP order is the one reported.
    bound(short_)->open();
    if (!short_.isEmpty()) {
        const QString name = short_.field(0).asString();
        // BRAK tells the two refusals apart: true means that the line has no batch at all, so
        // there is no limit to quote.
        if (short_.field(1).asBoolean())
            throw kel::KelException(QStringLiteral("Nie wybrano dostawy, z której ubywa towaru „%1”.").arg(name));
        throw kel::KelException(QStringLiteral("Towar „%1”.\r\n%2")
                                    .arg(name, StocktakingLotLimitText(short_.field(2).asDecimal())));
    }

    // The rows no line keeps any more: of a line that does not decrease, or
    // drawn on another batch than the one chosen.
    Query stale(C, QStringLiteral("DELETE FROM KOSZT K USING IW_X_TOWAR X %1 "
                                  "WHERE X.X_IW = :IW AND K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = X.ID "
                                  "AND (COALESCE(X.ILOSC, 0) >= 0 OR K.TYPDOKUMENTU IS DISTINCT FROM B.ZT "
                                  "     OR K.X_DOKUMENT_X_TOWAR IS DISTINCT FROM B.ZL)")
                       .arg(QLatin1String(kChosenLot)));
    // A line that keeps no choice of its own takes its first cost row as the chosen batch, so that
    // row stays and rows on other batches go. If such a line decreases by 5 with rows of 3 and 2
    // from two batches, the second row is deleted and the next statement raises the first to 5.
    bound(stale)->exec();
    // A decrease's row holds what the line takes, at its batch's price.
    Query follow(C, QStringLiteral("UPDATE KOSZT K SET ILOSC = -X.ILOSC, KOSZT = round(-X.ILOSC * K.CENAZAKUPU, 2) "
                                   "FROM IW_X_TOWAR X WHERE X.X_IW = :IW AND K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = X.ID "
                                   "AND X.ILOSC < 0 AND K.ILOSC IS DISTINCT FROM -X.ILOSC"));
    // ILOSC is negative on the line and positive in the cost row: a change of -4 at a price of
    // 2.50 gives 4 and a cost of 10.00. The price is the one the row already holds, not the one
    // kept on the line.
    bound(follow)->exec();
    // A decrease without a row gets one from its chosen batch.
    Query missing(C, QStringLiteral("SELECT X.ID, B.ZT, B.ZL, B.ZC FROM IW_X_TOWAR X %1 "
                                    "WHERE X.X_IW = :IW AND X.ILOSC < 0 "
                                    "AND NOT EXISTS (SELECT 1 FROM KOSZT K WHERE K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = X.ID) "
                                    "ORDER BY X.ID")
                         .arg(QLatin1String(kChosenLot)));
    bound(missing)->open();
    QList<TChosenCostLot> lots;
    // The result is read to its end before WriteChosenCostLots starts writing. The entries hold
    // the line, the source kind, the source line and the price, but no quantity.
    for (bool more = missing.first(); more; more = missing.next())
        lots << TChosenCostLot{missing.field(0).asInteger(), missing.field(1).asInteger(), missing.field(2).asInteger(),
                               missing.field(3).asDecimal()};
    WriteChosenCostLots(C, true, clkStocktaking, lots);
}

// The database function is called for its effect, and its result is dropped.
void StoreStocktakingValue(Connection& C, int IwId)
{
    kel::db::queryValue(C, QStringLiteral("SELECT KEL_IW_PRZELICZ_WARTOSC(:I)"), {IwId});
}

// The number is padded on the left to seven characters, so 2.500 appears with two extra spaces
// before it.
QString StocktakingLotLimitText(const Decimal& LotQuantity)
{
    return QStringLiteral("Możliwa ilość do zmniejszenia z wybranej dostawy to %1").arg(LotQuantity.toString(3), 7);
}

}  // namespace kel::warehouse
