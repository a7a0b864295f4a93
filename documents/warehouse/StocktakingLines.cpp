#include "documents/warehouse/StocktakingLines.h"

#include "platform/db/Query.h"

#include <QVariant>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace kel::warehouse {

QString StocktakingHeaderSql()
{
    return QStringLiteral(
        "SELECT I.*, KEL_DOC_NR(14, 0, I.NR) AS NUMER, "
        "(date_trunc('month', I.DATA) = date_trunc('month', CURRENT_DATE)) AS B_BIEZACY_MIESIAC "
        "FROM IW I WHERE I.ID = :ID");
}

QString StocktakingLinesSql()
{
    return QStringLiteral(
        "SELECT L.*, COALESCE(T.B_NUMSER, false) AS B_NUMSER, T.NAZWA AS TOWAR, T.SYMBOL, T.B_USLUGA, T.KODKRESKOWY, "
        "J.NAZWA AS JEDNOSTKAMIARY, KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, "
        "ROUND(COALESCE(L.ILOSC, 0) * COALESCE(L.CENANETTO, 0), 2) AS WARTOSC, "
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
    run(QStringLiteral("UPDATE NUMERSERYJNY N SET X_MAGAZYN = I.X_MAGAZYN FROM IW I "
                       "WHERE I.ID = :IW AND N.ID IN (%1) AND N.X_MAGAZYN IS NULL AND COALESCE(N.D_STAN, 0) = 0")
            .arg(records));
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
        Query q(C, QString::fromLatin1(sql));
        q.setParam(QStringLiteral("P"), pieces);
        q.exec();
    }
    return run(QStringLiteral("DELETE FROM IW_X_TOWAR WHERE X_IW = :IW AND (CAST(:L AS integer) = 0 OR ID = CAST(:L AS integer))"));
}

int GenerateFullStocktaking(Connection& C, int IwId, bool FillCounted)
{
    DeleteStocktakingLines(C, IwId, 0);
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
    price.setParam(QStringLiteral("IW"), IwId);
    price.exec();
    step(75);
}

bool ApplyCollectedCount(Connection& C, int IwId, const QString& Code, const Decimal& Quantity)
{
    if (Code.trimmed().isEmpty())
        return false;
    // One statement decides and writes: the line is changed only when the
    // code names exactly one line, and its difference follows at once.
    Query q(C, QStringLiteral(
                   "WITH M AS (SELECT X.ID FROM IW_X_TOWAR X JOIN TOWAR T ON T.ID = X.X_TOWAR "
                   "           WHERE X.X_IW = :IW AND T.KODKRESKOWY = :KOD) "
                   "UPDATE IW_X_TOWAR L SET STANPO = CAST(:Q AS numeric), "
                   "ILOSC = CAST(:Q2 AS numeric) - COALESCE(L.STAN, 0) "
                   "WHERE L.ID IN (SELECT ID FROM M) AND (SELECT COUNT(*) FROM M) = 1"));
    q.setParam(QStringLiteral("IW"), IwId);
    q.setParam(QStringLiteral("KOD"), Code.trimmed());
    q.setParam(QStringLiteral("Q"), QVariant::fromValue(Quantity));
    q.setParam(QStringLiteral("Q2"), QVariant::fromValue(Quantity));
    return q.exec() == 1;
}

void FollowChosenStocktakingLot(Connection& C, bool DeliveryChoice, int LineId)
{
    if (!DeliveryChoice)
        return;
    Query upd(C, QStringLiteral("UPDATE KOSZT K SET ILOSC = -X.ILOSC, KOSZT = ROUND(-X.ILOSC * K.CENAZAKUPU, 2) "
                                "FROM IW_X_TOWAR X WHERE K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = X.ID AND X.ID = :L "
                                "AND X.ILOSC < 0"));
    upd.setParam(QStringLiteral("L"), LineId);
    upd.exec();
    Query del(C, QStringLiteral("DELETE FROM KOSZT K USING IW_X_TOWAR X WHERE K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = X.ID "
                                "AND X.ID = :L AND COALESCE(X.ILOSC, 0) >= 0"));
    del.setParam(QStringLiteral("L"), LineId);
    del.exec();
}

}  // namespace kel::warehouse
