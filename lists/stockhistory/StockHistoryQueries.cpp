/*
 * Supplies the SQL for the cost history and serial number windows, plus the one update that
 * changes a serial number's text. The query functions only return text: the windows bind the named
 * parameters and read the columns by alias, so a renamed parameter or column must be changed in
 * the windows too. ChangeSerialNumber() is the only function here that runs its statement itself.
 */
#include "lists/stockhistory/StockHistoryQueries.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace kel::stockhistory {

// TListKosztForm binds this text as :NOSOURCE, and it appears where other rows show a document
// number.
QString NoSourceText()
{
    return QStringLiteral("Brak/nadwyżka mag.");
}

QString CostHistorySql()
{
    // R: the recorded layers. NEED: the lines the rows name (sources,
    // issuing lines, the line asked about); L: those lines with their
    // documents, each table read by id only. ISSUING: the documents that
    // issued a recorded layer, whose own row stands for them as a source.
    return QStringLiteral(
        "WITH R AS ("
        "  SELECT K.* FROM KOSZT K WHERE K.ID IN ("
        "    SELECT Z.ID FROM GET_ZRODLO(CAST(:KIND AS integer), CAST(:LINE AS integer)) Z "
        "    UNION SELECT N.ID FROM GET_KOSZT(CAST(:KIND AS integer), CAST(:LINE AS integer)) N)), "
        "NEED AS ("
        "  SELECT R.TYPDOKUMENTU AS TYP, R.X_DOKUMENT_X_TOWAR AS LID FROM R WHERE COALESCE(R.TYPDOKUMENTU, 0) <> 0 "
        "  UNION SELECT R.WYD_TYP, R.X_WYD_X_TOWAR FROM R "
        "  UNION SELECT CAST(:KIND AS integer), CAST(:LINE AS integer)), "
        "L AS ("
        "  SELECT 10 AS TYP, X.ID AS LID, P.ID AS DID, CAST(KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS varchar) AS NUMER, "
        "    P.DATA, P.X_FIRMA, X.X_TOWAR, X.ILOSC, CAST(X.CENANETTO AS numeric) AS CENA "
        "    FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ WHERE X.ID IN (SELECT N.LID FROM NEED N WHERE N.TYP = 10) "
        "  UNION ALL SELECT 11, X.ID, W.ID, CAST(KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS varchar), W.DATA, W.X_FIRMA, "
        "    X.X_TOWAR, X.ILOSC, CAST(X.CENANETTO AS numeric) "
        "    FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ WHERE X.ID IN (SELECT N.LID FROM NEED N WHERE N.TYP = 11) "
        "  UNION ALL SELECT 9, X.ID, M.ID, CAST(KEL_DOC_NR(9, 0, M.NR) AS varchar), M.DATA, CAST(NULL AS integer), "
        "    X.X_TOWAR, X.ILOSC, CAST(X.CENANETTO AS numeric) "
        "    FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE X.ID IN (SELECT N.LID FROM NEED N WHERE N.TYP = 9) "
        "  UNION ALL SELECT 14, X.ID, I.ID, CAST(KEL_DOC_NR(14, 0, I.NR) AS varchar), I.DATA, CAST(NULL AS integer), "
        "    X.X_TOWAR, X.ILOSC, CAST(X.CENANETTO AS numeric) "
        "    FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE X.ID IN (SELECT N.LID FROM NEED N WHERE N.TYP = 14)), "
        "ISSUING AS (SELECT DISTINCT I.TYP, I.DID FROM R JOIN L I ON I.TYP = R.WYD_TYP AND I.LID = R.X_WYD_X_TOWAR), "
        "H AS ("
        "  SELECT S.X_FIRMA, S.NUMER, S.DATA, S.X_TOWAR, S.ILOSC, S.CENA, ROUND(S.ILOSC * S.CENA, 2) AS KOSZT, "
        "    S.TYP, S.DID "
        "    FROM R JOIN L S ON S.TYP = R.TYPDOKUMENTU AND S.LID = R.X_DOKUMENT_X_TOWAR "
        "   WHERE NOT EXISTS (SELECT 1 FROM ISSUING G WHERE G.TYP = S.TYP AND G.DID = S.DID) "
        "  UNION SELECT CAST(NULL AS integer), CAST(:NOSOURCE AS varchar), CAST(NULL AS timestamp), R.X_TOWAR, "
        "    R.ILOSC, CAST(R.CENAZAKUPU AS numeric), CAST(R.KOSZT AS numeric), 0, 0 "
        "    FROM R WHERE COALESCE(R.TYPDOKUMENTU, 0) = 0 "
        "  UNION SELECT I.X_FIRMA, I.NUMER, I.DATA, R.X_TOWAR, R.ILOSC, CAST(R.CENAZAKUPU AS numeric), "
        "    CAST(R.KOSZT AS numeric), I.TYP, I.DID "
        "    FROM R JOIN L I ON I.TYP = R.WYD_TYP AND I.LID = R.X_WYD_X_TOWAR "
        "  UNION SELECT S.X_FIRMA, S.NUMER, S.DATA, S.X_TOWAR, S.ILOSC, S.CENA, ROUND(S.ILOSC * S.CENA, 2), S.TYP, S.DID "
        "    FROM L S WHERE S.TYP = 10 AND CAST(:KIND AS integer) = 10 AND S.LID = CAST(:LINE AS integer) "
        "     AND NOT EXISTS (SELECT 1 FROM R JOIN L Z ON Z.TYP = R.TYPDOKUMENTU AND Z.LID = R.X_DOKUMENT_X_TOWAR "
        "                      WHERE Z.TYP = 10 AND Z.DID = S.DID)) "
        "SELECT row_number() OVER (ORDER BY H.DATA NULLS FIRST, H.TYP, H.NUMER, H.ILOSC) AS ID, "
        "  CASE WHEN H.TYP IN (10, 11) THEN COALESCE(F.NAZWAZWYCZAJOWA, '') ELSE '' END AS KONTRAHENT, "
        "  H.NUMER AS DOKUMENT, H.DATA, T.NAZWA AS TOWAR, T.SYMBOL, H.ILOSC, H.CENA AS CENAZAKUPU, H.KOSZT, "
        "  H.TYP, H.DID AS X_DOKUMENT "
        "FROM H LEFT JOIN TOWAR T ON T.ID = H.X_TOWAR LEFT JOIN FIRMA F ON F.ID = H.X_FIRMA "
        "ORDER BY H.DATA NULLS FIRST, H.TYP, H.NUMER, H.ILOSC");
}

// The LEFT JOIN keeps a number whose goods row is missing, so an empty result means only that the
// number itself does not exist, which is how loadHeader() reads it.
QString SerialHeaderSql()
{
    return QStringLiteral("SELECT N.ID, N.NUMER, T.NAZWA AS TOWAR, T.SYMBOL FROM NUMERSERYJNY N "
                          "LEFT JOIN TOWAR T ON T.ID = N.X_TOWAR WHERE N.ID = :ID");
}

// DISTINCT has to work in the inner query, before row_number() is added: numbered rows would all
// differ and no repeat would be removed. The inner join to V_DOKMAGAZYN leaves out history entries
// whose document is not in that view, while the LEFT JOIN keeps documents without a customer.
QString SerialHistorySql()
{
    // A move stands in the view once for each of its warehouses.
    return QStringLiteral(
        "SELECT row_number() OVER (ORDER BY D.DATA, D.TYP, D.X_DOKUMENT) AS ID, D.X_DOKUMENT, D.TYP, D.NUMER, "
        "D.DATA, D.NAZWAZWYCZAJOWA FROM ("
        "  SELECT DISTINCT V.ID AS X_DOKUMENT, V.TYP, CAST(V.NUMER AS varchar) AS NUMER, V.DATA, F.NAZWAZWYCZAJOWA "
        "    FROM NUMERSERYJNYHIST H "
        "    JOIN V_DOKMAGAZYN V ON V.TYP = H.TYPDOKUMENTU AND V.ID = H.X_DOKUMENT "
        "    LEFT JOIN FIRMA F ON F.ID = V.X_FIRMA "
        "   WHERE H.X_NUMERSERYJNY = :ID) D "
        "ORDER BY D.DATA, D.TYP, D.X_DOKUMENT");
}

bool ChangeSerialNumber(kel::db::Connection& C, int SerialId, const QString& Number)
{
    // IS DISTINCT FROM treats NULL as an ordinary value: a record whose number is NULL does get
    // the new text, whereas a plain <> would yield NULL and skip it. The cast gives the parameter
    // a definite type in the comparison.
    kel::db::Query q(C, QStringLiteral("UPDATE NUMERSERYJNY SET NUMER = :N WHERE ID = :ID "
                                       "AND NUMER IS DISTINCT FROM CAST(:N AS varchar)"));
    q.setParam(QStringLiteral("N"), Number);
    q.setParam(QStringLiteral("ID"), SerialId);
    // The count of updated rows gives the answer, so an id that matches no record returns false
    // just as an unchanged text does.
    return q.exec() > 0;
}

}  // namespace kel::stockhistory
