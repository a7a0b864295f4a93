/*
 * Supplies the goods receipt list with its query and kinds, and holds the database work behind its
 * commands: what is left to return, why a delete is refused, the delete itself, and linking a
 * return to an issue. The checks only read and hand back a text or a value, so the caller decides
 * what to show. The two writing functions run on the caller's transaction and leave the commit to
 * it. The delete does not repeat the checks, so they have to be asked before it.
 */
#include "lists/warehouse/ReceiptList.h"

#include "lists/warehouse/IssueList.h"

#include "core/KelException.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QStringList>

using kel::db::Connection;
using kel::db::Query;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The ampersand in a caption marks its shortcut letter.
const QList<TReceiptKind>& ReceiptKinds()
{
    static const QList<TReceiptKind> kinds = {
        {0, QStringLiteral("Przyjęcia zewnętrzne (PZ)"), QStringLiteral("&Nowy dokument PZ")},
        {1, QStringLiteral("Przyjęcia wewnętrzne (PW)"), QStringLiteral("&Nowy dokument PW")},
        {2, QStringLiteral("Zwrot towaru (ZZ)"), QStringLiteral("&Nowy dokument ZZ")},
    };
    return kinds;
}

// The lateral join yields at most one linked document per receipt: K ranks the sources, then the
// lowest link id wins, so a purchase invoice hides a sales invoice linked to the same receipt. The
// text filter sees that one document too. PRZES_INT is receipt date minus document date: 10 May
// against 7 May gives 3 and "3 dni", 9 May against 10 May gives -1 and "-1 dzień". :USER_ID 0
// switches the customer restriction off; otherwise a row needs both the flag and
// CHECK_FIRMA_X_UZYTKOWNIK.
QString ReceiptListSql()
{
    // The linked document is the first of the receipt's links: the
    // purchase invoice (by the supplier's own number), the sales invoice a
    // customer's return gives back, the sales correction. The values that
    // cost a function call per row are computed for the rows read.
    return QStringLiteral(
        "SELECT P.ID, P.NR, P.DATA, P.IDX, P.X_FIRMA, P.X_MAGAZYN, P.X_UZYTKOWNIK, P.ODEBRAL, P.UWAGI, "
        "P.TYP_PRZYJECIA, P.B_PRINTED, P.B_AUTO, P.X_WALUTA, P.KURSWALUTY, P.X_WZ, P.DATA_UTWORZENIA, "
        "P.IMIENAZWISKO, "
        "KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NUMER, "
        "CASE WHEN W.ID IS NULL THEN NULL ELSE KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) END AS WZ_NUMER, "
        "D.DODOK, D.DODOK_TYP, D.DODOK_ID, D.BRUTTO, D.DATADOK, WA.NAZWA AS WALUTA, "
        "D.DODOK_ID IS NULL AS B_FZ, "
        "EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY "
        "  WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA IN (SELECT L.ID FROM PZ_X_TOWAR L WHERE L.X_PZ = P.ID) "
        "  AND COALESCE(N.NUMER, '') = '') AS BRAKNS, "
        "WARTOSC_PZ(P.ID) AS WARTOSCNETTO, "
        "CAST(P.DATA AS date) - CAST(D.DATADOK AS date) AS PRZES_INT, "
        "CASE WHEN D.DATADOK IS NULL OR CAST(P.DATA AS date) = CAST(D.DATADOK AS date) THEN '' "
        "  WHEN ABS(CAST(P.DATA AS date) - CAST(D.DATADOK AS date)) = 1 "
        "  THEN (CAST(P.DATA AS date) - CAST(D.DATADOK AS date)) || ' dzień' "
        "  ELSE (CAST(P.DATA AS date) - CAST(D.DATADOK AS date)) || ' dni' END AS PRZESUNIECIE, "
        "DATE_TRUNC('MONTH', P.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC, "
        "M.NAZWA AS MAGAZYN, M.B_AKTYWNY, K.NAZWAZWYCZAJOWA, K.FIRMA_ADRES, K.NIP, K.SYMBOL "
        "FROM PZ P "
        "LEFT JOIN FIRMA K ON K.ID = P.X_FIRMA "
        "LEFT JOIN MAGAZYN M ON M.ID = P.X_MAGAZYN "
        "LEFT JOIN WZ W ON W.ID = P.X_WZ "
        "LEFT JOIN LATERAL (SELECT Q.* FROM ("
        "  SELECT 1 AS K, X.ID AS XID, CAST(F.NRORG AS varchar) AS DODOK, 4 AS DODOK_TYP, F.ID AS DODOK_ID, "
        "    WARTOSC_FZ_BRUTTO_WALUTA(F.ID) AS BRUTTO, F.DATA AS DATADOK, F.X_WALUTA "
        "    FROM PZ_X_FZ X JOIN FZ F ON F.ID = X.X_FZ WHERE X.X_PZ = P.ID "
        "  UNION ALL SELECT 2, X.ID, KEL_DOC_NR(3, CASE WHEN COALESCE(F.B_PROFORMA, FALSE) THEN 2 "
        "    WHEN F.B_FS THEN 0 ELSE 1 END, F.NR), 3, F.ID, F.WARTOSCBRUTTO, F.DATA, F.X_WALUTA "
        "    FROM PZ_X_FS X JOIN FS F ON F.ID = X.X_FS WHERE X.X_PZ = P.ID "
        "  UNION ALL SELECT 3, X.ID, KEL_DOC_NR(5, 0, C.NR), 5, C.ID, C.WARTOSCBRUTTO, C.DATA, C.X_WALUTA "
        "    FROM PZ_X_KFS X JOIN KFS C ON C.ID = X.X_KFS WHERE X.X_PZ = P.ID) Q "
        "  ORDER BY Q.K, Q.XID LIMIT 1) D ON TRUE "
        "LEFT JOIN WALUTA WA ON WA.ID = D.X_WALUTA "
        "WHERE (P.X_MAGAZYN = :MAGAZYN_ID OR :MAGAZYN_ID = 0) "
        "AND P.DATA >= :OD AND P.DATA < :DO "
        "AND P.TYP_PRZYJECIA = :TYP_PRZYJECIA "
        "AND (P.NR ILIKE '%' || :FILTER || '%' OR K.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%' "
        "  OR K.FIRMA_ADRES ILIKE '%' || :FILTER || '%' OR D.DODOK ILIKE '%' || :FILTER || '%' "
        "  OR SameCyfry(K.NIP) ILIKE '%' || :FILTER || '%') "
        "AND P.X_MAGAZYN IN (SELECT G.ID FROM GET_MAGAZYN(:X_UZYTKOWNIK, :X_PRAWA) G) "
        "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(P.X_FIRMA, :USER_ID)) OR (:USER_ID = 0)) "
        "ORDER BY EXTRACT(YEAR FROM P.DATA) DESC, P.IDX DESC NULLS LAST, P.ID DESC");
}

// Each line is weighed on its own and one with a positive rest is enough. A line of 10 with 6
// issued directly and 4 issued after a move has 0 left; with only 3 issued after the move, 1 is
// left and the answer is true. The move's own cost row is skipped, or those goods would be counted
// twice.
bool ReceiptHasGoodsLeft(Connection& C, int PzId)
{
    // A move's own cost rows (WYD_TYP 9) only pass the quantity on: what
    // left the stock is counted where it left, also through chains of moves
    // back to this very receipt line (not a stocktaking line of the same id).
    Query q(C, QStringLiteral(
                   "SELECT EXISTS (SELECT 1 FROM PZ_X_TOWAR L WHERE L.X_PZ = :PZ "
                   "AND COALESCE(L.ILOSC, 0) - COALESCE((SELECT SUM(K.ILOSC) FROM KOSZT K "
                   "  WHERE K.X_TOWAR = L.X_TOWAR AND COALESCE(K.WYD_TYP, 0) <> 9 "
                   "  AND ((K.TYPDOKUMENTU = 10 AND K.X_DOKUMENT_X_TOWAR = L.ID) "
                   "    OR (K.TYPDOKUMENTU = 9 AND KEL_TYPZRODLAWYDANIA_MM(K.X_DOKUMENT_X_TOWAR) = 10 "
                   "        AND KEL_ZRODLOWYDANIA_MM(K.X_DOKUMENT_X_TOWAR) = L.ID))), 0) > 0)"));
    q.setParam(QStringLiteral("PZ"), PzId);
    q.open();
    // SELECT EXISTS gives exactly one row, also for an unknown receipt, where it is false. No test
    // for an empty result is needed.
    return q.field(0).asBoolean();
}

QString NothingLeftText()
{
    return QStringLiteral("Cały towar z przyjęcia %1 został wydany lub zwrócony");
}

QString ReceiptSerialRefusalText()
{
    return QStringLiteral("Nie można usunąć wybranego dokumentu ponieważ zostały z niego wydane numery seryjne.");
}

QString ReceiptDeleteQuestion()
{
    // The question names the document type, not the number of the receipt.
    return QStringLiteral("Czy chcesz usunąć dokument „%1”?").arg(QStringLiteral("PZ"));
}

QString ReceiptSerialRefusal(Connection& C, int PzId)
{
    // A serial number counts as gone when it has no warehouse now, whichever document took it out.
    // One such number is enough, hence LIMIT 1.
    Query q(C, QStringLiteral("SELECT 1 FROM NUMERSERYJNYHIST H JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY "
                              "WHERE H.TYPDOKUMENTU = 10 AND H.X_DOKUMENT = :PZ AND N.X_MAGAZYN IS NULL LIMIT 1"));
    q.setParam(QStringLiteral("PZ"), PzId);
    q.open();
    return q.isEmpty() ? QString() : ReceiptSerialRefusalText();
}

// Receipts made by a move hold its substitutes and go when the move is deleted, so the text sends
// the user to that move. With several links the one with the lowest id is named.
QString ReceiptMoveRefusal(Connection& C, int PzId)
{
    Query move(C, QStringLiteral("SELECT KEL_DOC_NR(9, 0, M.NR) FROM MM_X_PZ X JOIN MM M ON M.ID = X.X_MM "
                                 "WHERE X.X_PZ = :PZ ORDER BY X.ID LIMIT 1"));
    move.setParam(QStringLiteral("PZ"), PzId);
    move.open();
    if (move.isEmpty())
        return QString();
    // One arg call fills both places of %1 with the move's number.
    return QStringLiteral("Ten dokument nie może być ususnięty ponieważ jest związany z %1\r\n"
                          "Proszę usunąć dokument przesunięcia %1")
        .arg(move.field(0).asString());
}

void DeleteReceipt(Connection& Tx, int PzId)
{
    // The lock comes before the delete, in the same transaction, as for the other warehouse
    // documents.
    LockWarehouseDocument(Tx, QStringLiteral("PZ"), PzId);
    Query q(Tx, QStringLiteral("DELETE FROM PZ WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), PzId);
    q.exec();
}

// The number's subtype is 2 for a proforma, 0 when B_FS is true and 1 otherwise, also when B_FS is
// NULL. Proforma is tested first and so wins over B_FS. A correction that is missing or has no
// invoice gives no row, and the result keeps Id 0 and an empty number.
TCorrectedInvoice InvoiceOfCorrection(Connection& C, int KfsId)
{
    Query q(C, QStringLiteral("SELECT F.ID, KEL_DOC_NR(3, CASE WHEN COALESCE(F.B_PROFORMA, FALSE) THEN 2 "
                              "WHEN F.B_FS THEN 0 ELSE 1 END, F.NR) FROM KFS C JOIN FS F ON F.ID = C.X_FS "
                              "WHERE C.ID = :ID"));
    q.setParam(QStringLiteral("ID"), KfsId);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.field(0).asInteger(), q.field(1).asString()};
}

// The check for repeated goods comes before both updates, so a refusal leaves the transaction as
// it was. It also keeps the line update valid: its subselect may yield only one issue line per
// goods, and a second one would make the statement fail. Only goods that are on the receipt are
// checked; others may repeat in the issue freely.
QString AttachReceiptToIssue(Connection& Tx, int PzId, int IssueId)
{
    // Goods the issue holds on several lines: which of them the return
    // gives back cannot be told from the goods alone.
    Query twice(Tx, QStringLiteral("SELECT T.NAZWA FROM WZ_X_TOWAR W JOIN TOWAR T ON T.ID = W.X_TOWAR "
                                   "WHERE W.X_WZ = :WZ AND W.X_TOWAR IN (SELECT L.X_TOWAR FROM PZ_X_TOWAR L "
                                   "WHERE L.X_PZ = :PZ) GROUP BY T.ID, T.NAZWA HAVING COUNT(*) > 1 "
                                   "ORDER BY T.NAZWA"));
    twice.setParam(QStringLiteral("WZ"), IssueId);
    twice.setParam(QStringLiteral("PZ"), PzId);
    twice.open();
    if (!twice.isEmpty())
        return QStringLiteral("Towar „%1” występuje w wybranym dokumencie wydania w kilku pozycjach. "
                              "Dokument nie został podpięty.")
            .arg(twice.field(0).asString());
    Query header(Tx, QStringLiteral("UPDATE PZ SET X_WZ = :WZ WHERE ID = :PZ"));
    header.setParam(QStringLiteral("WZ"), IssueId);
    header.setParam(QStringLiteral("PZ"), PzId);
    header.exec();
    Query lines(Tx, QStringLiteral("UPDATE PZ_X_TOWAR L SET X_WZ_X_TOWAR = (SELECT W.ID FROM WZ_X_TOWAR W "
                                   "WHERE W.X_WZ = :WZ AND W.X_TOWAR = L.X_TOWAR) WHERE L.X_PZ = :PZ"));
    lines.setParam(QStringLiteral("WZ"), IssueId);
    lines.setParam(QStringLiteral("PZ"), PzId);
    lines.exec();
    return QString();
}
