/*
 * Builds the SQL texts of the turnover report, its detail window and the issue cost lists,
 * together with the parameter maps they are run with; nothing here executes a query. Statements
 * are put together from small condition fragments with QString::arg, while the user's choices go
 * in only as named parameters. A view statement gathers lines, sums them per goods item and, for
 * the group views, sums those rows again. A detail statement unites branches of document lines
 * under one column layout and adds the customer's name at the end. Each statement must be run with
 * the map of its matching params method, since the names are repeated as text on both sides.
 */
#include "reports/turnover/TurnoverQueries.h"

#include "platform/db/SqlText.h"
#include "reports/base/ReportPeriod.h"

#include <functional>

namespace {

// The pieces the family shares.
using TQ = TTurnoverQueries;

// The pieces every statement is made of. Parameters are cast where they
// are read, so that the server never has to guess their types.

QString customerOf(const QString& Column)
{
    // Each 0 switches its own half off. With FIRMA_ID 0 and GRUPAFIRM_ID 7 the first half is true
    // for every row and the second asks the server function whether the customer belongs to group
    // 7; with both set, both must hold. The halves are bracketed but the pair is not, so the
    // fragment may only be joined to others with AND.
    return QStringLiteral("(CAST(:FIRMA_ID AS integer) = 0 OR %1 = CAST(:FIRMA_ID AS integer)) "
                          "AND (CAST(:GRUPAFIRM_ID AS integer) = 0 "
                          "OR KEL_CZYFIRMAWGRUPIE(%1, CAST(:GRUPAFIRM_ID AS integer)))")
        .arg(Column);
}

// Sales and issues: the document's issuer, or, by assignments, the
// salesperson handles the customer and the goods.
QString salespersonOf(const QString& Issuer, const QString& Customer, const QString& Goods)
{
    // PRACOWNICY true accepts every row whatever the other two parameters say. Otherwise
    // PRZYPISANI picks exactly one of the remaining tests: with PRACOWNIK_ID 12 and PRZYPISANI
    // false the issuer must be 12, with PRZYPISANI true the issuer is not looked at and the
    // function decides from customer and goods.
    return QStringLiteral("(CAST(:PRACOWNICY AS boolean) "
                          "OR (NOT CAST(:PRZYPISANI AS boolean) AND %1 = CAST(:PRACOWNIK_ID AS integer)) "
                          "OR (CAST(:PRZYPISANI AS boolean) "
                          "AND KEL_CZYPROWADZITOWAR(%2, CAST(:PRACOWNIK_ID AS integer), %3)))")
        .arg(Issuer, Customer, Goods);
}

// Purchases and receipts: always the issuer.
QString issuerOf(const QString& Issuer)
{
    // PRZYPISANI is deliberately absent from this condition, so the assignment setting changes
    // nothing for purchases and receipts.
    return QStringLiteral("(CAST(:PRACOWNICY AS boolean) OR %1 = CAST(:PRACOWNIK_ID AS integer))").arg(Issuer);
}

// 0 means all warehouses. Only the receipt and issue views include this condition; the sales and
// purchase statements do not read MAGAZYN_ID.
QString warehouseOf(const QString& Column)
{
    return QStringLiteral("(CAST(:MAGAZYN_ID AS integer) = 0 OR %1 = CAST(:MAGAZYN_ID AS integer))").arg(Column);
}

// The typed filter anywhere in the goods name or symbol, any case.
QString textOf(const QString& Goods)
{
    // COALESCE matters for goods without a symbol or name: NULL LIKE anything is not true, while
    // an empty text still matches the empty filter. The surrounding percent signs are added here,
    // so the parameter carries just the typed text as ViewParams prepares it.
    return QStringLiteral("(upper(COALESCE(%1.NAZWA, '')) LIKE '%' || upper(CAST(:FILTER AS text)) || '%' "
                          "OR upper(COALESCE(%1.SYMBOL, '')) LIKE '%' || upper(CAST(:FILTER AS text)) || '%')")
        .arg(Goods);
}

// ---- the views

// The sold rows of V_FS_POZYCJA summed per goods item, with its cost in
// the branch the customer and group choose (both chosen: none) and the
// count of its cost rows worth nothing. The costs of all goods come from
// one pass of the per-goods cost functions, which give each item what the
// one-item functions (KEL_KOSZT_TOWARU, KEL_KOSZT_FIRMA_TOWAR,
// KEL_KOSZT_GRUPAFIRM_TOWAR, KEL_KOSZT_TOWARU_ZERO) give it.
QString salesGoodsCte()
{
    // The cost functions get the end of the period one second before :DO, while the sold rows are
    // compared with :DO itself; see CostFunctionEnd.
    const QString end = TQ::CostFunctionEnd();
    // S holds the sold sums, C the costs, Z the counts of zero costs, and G joins them per goods
    // item. With KOSZTY false, C and Z return no rows and G gives NULL, so hidden costs do not
    // look like costs of 0. With KOSZTY true, goods sold without a cost row get 0 through the LEFT
    // JOIN and COALESCE. The cost is rounded here, but the sold value is left unrounded for the
    // statements that use G. Customer and group reach the cost function as NULL when they are 0.
    return QStringLiteral(
               "S AS (SELECT V.X_TOWAR, SUM(V.ILOSC) AS ILOSC, SUM(V.WARTOSCNETTO) AS WARTOSCNETTO "
               "        FROM V_FS_POZYCJA V JOIN TOWAR T ON T.ID = V.X_TOWAR "
               "       WHERE %1 AND %2 AND %3 AND %4 "
               "       GROUP BY V.X_TOWAR), "
               "C AS (SELECT C.X_TOWAR, C.KOSZT "
               "        FROM KEL_KOSZT_SPRZEDAZY_TOWAROW(NULL, NULL, CAST(:OD AS timestamp), %5, "
               "                                         NULLIF(CAST(:FIRMA_ID AS integer), 0), "
               "                                         NULLIF(CAST(:GRUPAFIRM_ID AS integer), 0), NULL, NULL, "
               "                                         CAST(:PRACOWNIK_ID AS integer), false) C "
               "       WHERE CAST(:KOSZTY AS boolean)), "
               "Z AS (SELECT Z.X_TOWAR, Z.ZERO FROM KEL_KOSZT_TOWAROW_ZERO(NULL, CAST(:OD AS timestamp), %5) Z "
               "       WHERE CAST(:KOSZTY AS boolean)), "
               "G AS (SELECT T.ID, T.NAZWA, T.SYMBOL, T.B_USLUGA, KEL_GET_GRUPATOWARU_ID(T.ID) AS X_GRUPA, "
               "             KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, S.ILOSC, S.WARTOSCNETTO, "
               "             CASE WHEN NOT CAST(:KOSZTY AS boolean) "
               "                    OR (CAST(:FIRMA_ID AS integer) <> 0 AND CAST(:GRUPAFIRM_ID AS integer) <> 0) "
               "                  THEN NULL "
               "                  ELSE CAST(round(COALESCE(C.KOSZT, 0), 2) AS numeric(16,2)) END AS KOSZT, "
               "             CASE WHEN CAST(:KOSZTY AS boolean) THEN COALESCE(Z.ZERO, 0) END AS KOSZTZERO "
               "        FROM S JOIN TOWAR T ON T.ID = S.X_TOWAR "
               "        LEFT JOIN C ON C.X_TOWAR = S.X_TOWAR "
               "        LEFT JOIN Z ON Z.X_TOWAR = S.X_TOWAR)")
        .arg(TQ::PeriodOf(QStringLiteral("V.DATA")), customerOf(QStringLiteral("V.X_FIRMA")),
             textOf(QStringLiteral("T")),
             salespersonOf(QStringLiteral("V.X_UZYTKOWNIK"), QStringLiteral("V.X_FIRMA"), QStringLiteral("V.X_TOWAR")),
             end);
}

QString salesByGoods()
{
    // The sold value is rounded only for display; markup and profit are computed from the
    // unrounded value. The identifier at the end of the ordering keeps goods with equal name and
    // symbol in a fixed order.
    return QStringLiteral("WITH %1 "
                          "SELECT G.ID, G.NAZWA, G.SYMBOL, G.B_USLUGA, G.X_GRUPA, G.GRUPA, G.ILOSC, "
                          "       CAST(round(G.WARTOSCNETTO, 2) AS numeric(16,2)) AS WARTOSCNETTO, G.KOSZT, %2, "
                          "       G.KOSZTZERO "
                          "  FROM G ORDER BY G.NAZWA, G.SYMBOL, G.ID")
        .arg(salesGoodsCte(), TQ::MarkupAndProfit(QStringLiteral("G.WARTOSCNETTO"), QStringLiteral("G.KOSZT")));
}

// Markup and profit are worked out again from the group's sums, because percentages cannot be
// added or averaged. Two items with sales of 100 each and costs of 50 and 100 have markups of 100%
// and 0%; their group gives (200 - 150) * 100 / 150 = 33.33%. The text filter has already acted on
// the goods, so a group's sums cover only the goods that match it. KOSZT is NULL for all goods or
// for none, since that depends on parameters alone, so SUM never skips part of a group.
QString salesByGroup()
{
    return QStringLiteral("WITH %1, "
                          "R AS (SELECT G.X_GRUPA AS ID, G.GRUPA, SUM(G.ILOSC) AS ILOSC, "
                          "             SUM(G.WARTOSCNETTO) AS WARTOSCNETTO, SUM(G.KOSZT) AS KOSZT "
                          "        FROM G GROUP BY G.X_GRUPA, G.GRUPA) "
                          "SELECT R.ID, R.GRUPA, R.ILOSC, CAST(round(R.WARTOSCNETTO, 2) AS numeric(16,2)) AS WARTOSCNETTO, "
                          "       R.KOSZT, %2 "
                          "  FROM R ORDER BY R.GRUPA, R.ID")
        .arg(salesGoodsCte(), TQ::MarkupAndProfit(QStringLiteral("R.WARTOSCNETTO"), QStringLiteral("R.KOSZT")));
}

// The lines L (X_TOWAR, ILOSC, WARTOSC) of one of the other views, summed
// per goods item or per group.
QString summed(const QString& Lines, bool ByGroup)
{
    // Lines must name its columns X_TOWAR, ILOSC and WARTOSC; in a UNION the names of the first
    // branch count. The group functions may stand outside GROUP BY because they depend only on
    // T.ID, which is in it.
    const QString goods = QStringLiteral(
                              "WITH L AS (%1), "
                              "G AS (SELECT T.ID, T.NAZWA, T.SYMBOL, KEL_GET_GRUPATOWARU_ID(T.ID) AS X_GRUPA, "
                              "             KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, SUM(L.ILOSC) AS ILOSC, "
                              "             CAST(SUM(L.WARTOSC) AS numeric(16,2)) AS WARTOSCNETTO "
                              "        FROM L JOIN TOWAR T ON T.ID = L.X_TOWAR "
                              "       WHERE %2 "
                              "       GROUP BY T.ID, T.NAZWA, T.SYMBOL) ")
                              .arg(Lines, textOf(QStringLiteral("T")));
    // G.* hands on both the goods' own ID and X_GRUPA, so the goods view also knows the group of
    // each row.
    if (!ByGroup)
        return goods + QStringLiteral("SELECT G.* FROM G ORDER BY G.NAZWA, G.SYMBOL, G.ID");
    // The group's identifier is renamed to ID, which makes ID the key of the row in both forms, as
    // DetailParams expects of its Id.
    return goods + QStringLiteral("SELECT G.X_GRUPA AS ID, G.GRUPA, SUM(G.ILOSC) AS ILOSC, "
                                  "       SUM(G.WARTOSCNETTO) AS WARTOSCNETTO "
                                  "  FROM G GROUP BY G.X_GRUPA, G.GRUPA ORDER BY G.GRUPA, G.X_GRUPA");
}

// Goods received against a purchase invoice whose lines carry other goods:
// lines of receipts linked to a purchase invoice, of goods that no
// purchase invoice line names and that some external receipt brought.
QString receiptsForInvoicesOnly(const QString& Line, const QString& Receipt)
{
    // The first test looks at all purchase invoice lines, not just those of the period: one line
    // naming the goods on any date removes all their receipts from this branch. This keeps the
    // branch from counting goods that the invoice branch can already supply. The second test needs
    // some receipt of type 0 for the goods, not necessarily this one; the third ties this very
    // receipt to an invoice.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM FZ_X_POZYCJA Z WHERE Z.X_TOWAR = %1.X_TOWAR) "
                          "AND EXISTS (SELECT 1 FROM PZ_X_TOWAR Y JOIN PZ Q ON Q.ID = Y.X_PZ "
                          "             WHERE Y.X_TOWAR = %1.X_TOWAR AND Q.TYP_PRZYJECIA = 0) "
                          "AND EXISTS (SELECT 1 FROM PZ_X_FZ B WHERE B.X_PZ = %2.ID)")
        .arg(Line, Receipt);
}

QString purchaseLines()
{
    // Invoice lines are rounded in the document's currency before the rate is applied: 3 pieces at
    // 10.00 with RABAT 0.1 and rate 4 give 27.00 * 4 = 108.00. A correction line holds the old
    // figures and their change, and its value is the new total less the old one: 10 pieces at 5.00
    // with a change of -2 pieces give 8 * 5 - 10 * 5 = -10. The third branch adds quantity with a
    // value of 0. The second arg call fills %11 and %12 and scans the text inserted by the first,
    // so no fragment may contain a percent sign followed by a digit.
    return QStringLiteral(
               "SELECT X.X_TOWAR, X.ILOSC, "
               "       COALESCE(%1 * round(X.ILOSC * X.CENANETTO * COALESCE(1 - F.RABAT, 1), 2), 0) AS WARTOSC "
               "  FROM FZ_X_POZYCJA X JOIN FZ F ON F.ID = X.X_FZ "
               " WHERE %2 AND %3 AND %4 "
               "UNION ALL "
               "SELECT X.X_TOWAR, X.ILOSC, "
               "       COALESCE(%5 * round((COALESCE(X.ILOSC_OLD, 0) + COALESCE(X.ILOSC, 0)) "
               "                           * (COALESCE(X.CENANETTO_OLD, 0) + COALESCE(X.CENANETTO, 0)) "
               "                           - COALESCE(X.ILOSC_OLD, 0) * COALESCE(X.CENANETTO_OLD, 0), 2), 0) "
               "  FROM KFZ_X_POZYCJA X JOIN KFZ K ON K.ID = X.X_KFZ "
               " WHERE %6 AND %7 AND %8 "
               "UNION ALL "
               "SELECT X.X_TOWAR, X.ILOSC, 0 "
               "  FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ "
               " WHERE %9 AND %10 AND %11 AND %12")
        .arg(TQ::Rate(QStringLiteral("F")), TQ::PeriodOf(QStringLiteral("F.DATA")),
             customerOf(QStringLiteral("F.X_FIRMA")), issuerOf(QStringLiteral("F.X_UZYTKOWNIK")),
             TQ::Rate(QStringLiteral("K")), TQ::PeriodOf(QStringLiteral("K.DATA")),
             customerOf(QStringLiteral("K.X_FIRMA")), issuerOf(QStringLiteral("K.X_UZYTKOWNIK")),
             TQ::PeriodOf(QStringLiteral("P.DATA")), customerOf(QStringLiteral("P.X_FIRMA")))
        .arg(issuerOf(QStringLiteral("P.X_UZYTKOWNIK")), receiptsForInvoicesOnly(QStringLiteral("X"), QStringLiteral("P")));
}

QString receiptLines()
{
    // Only receipts of type 0 count. A line without a price yields NULL and is turned into 0, so
    // it adds its quantity and no value.
    return QStringLiteral("SELECT X.X_TOWAR, X.ILOSC, COALESCE(round(X.ILOSC * X.CENANETTO, 2), 0) AS WARTOSC "
                          "  FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ "
                          " WHERE P.TYP_PRZYJECIA = 0 AND %1 AND %2 AND %3 AND %4")
        .arg(TQ::PeriodOf(QStringLiteral("P.DATA")), customerOf(QStringLiteral("P.X_FIRMA")),
             issuerOf(QStringLiteral("P.X_UZYTKOWNIK")), warehouseOf(QStringLiteral("P.X_MAGAZYN")));
}

QString issueLines()
{
    // Takes issues of types 0, 3, 4 and 5. The value comes from a server function called with the
    // line's identifier, not from a price on the line.
    return QStringLiteral("SELECT X.X_TOWAR, X.ILOSC, WARTOSC_WZ_X_TOWAR(X.ID) AS WARTOSC "
                          "  FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ "
                          " WHERE W.TYP_WYDANIA IN (0, 3, 4, 5) AND %1 AND %2 AND %3 AND %4")
        .arg(TQ::PeriodOf(QStringLiteral("W.DATA")), customerOf(QStringLiteral("W.X_FIRMA")),
             salespersonOf(QStringLiteral("W.X_UZYTKOWNIK"), QStringLiteral("W.X_FIRMA"), QStringLiteral("X.X_TOWAR")),
             warehouseOf(QStringLiteral("W.X_MAGAZYN")));
}

// ---- the detail

// The purchase price of an issue line's first cost row.
QString firstCostPrice(const QString& Line)
{
    // This is a subquery used as a single value, so LIMIT 1 is required: a second row would make
    // the statement fail. Ordering by ID settles which row is the first. A line without cost rows
    // gives NULL, and one with several prices shows only the earliest.
    return QStringLiteral("(SELECT C.CENAZAKUPU FROM KOSZT C WHERE C.WYD_TYP = 11 AND C.X_WYD_X_TOWAR = %1.ID "
                          "ORDER BY C.ID LIMIT 1)")
        .arg(Line);
}

// The name a line shows: its own text for goods of kind 2.
QString lineText(const QString& Goods, const QString& Line)
{
    // For kind 2 the catalogue name steps in only when the line's text is NULL; an empty text
    // stays empty.
    return QStringLiteral("CASE WHEN COALESCE(%1.B_USLUGA, 0) = 2 THEN COALESCE(%2.TRESC, %1.NAZWA) ELSE %1.NAZWA END")
        .arg(Goods, Line);
}

// Each branch gives NR, DATA, X_FIRMA, LP, TRESC, SYMBOL, ILOSC,
// CENANETTO, WARTOSCNETTO, TYP, ID; Goods(column) narrows to the goods
// item or the group.
QString salesDetail(const std::function<QString(const QString&)>& Goods)
{
    // Used in both halves of the statement below, so that invoice lines and the goods of a set
    // show the invoice number in the same form.
    const QString fs = TQ::InvoiceNumber(QStringLiteral("F"));
    // UNION ALL matches columns by position, so every branch must keep the order NR to ID. TYP and
    // ID tell the window which document to open: 3 and 5 for invoices and corrections, 11 for
    // issues. A correction without an invoice passes the pro forma test, as the missing F fields
    // are coalesced to false. Its price is the old one plus the change: 10.00 and -1.50 show 8.50.
    // Set goods use the service line's price times the issued quantity. The two halves are filled
    // separately, so the marker numbers start again at %1 in the second.
    return QStringLiteral(
               // invoice lines
               "SELECT %1 AS NR, F.DATA, F.X_FIRMA, L.LP, %2 AS TRESC, T.SYMBOL, L.ILOSC, "
               "       round(L.CENANETTO * %3, 2) AS CENANETTO, round(L.WARTOSCNETTO * %3, 2) AS WARTOSCNETTO, "
               "       3 AS TYP, F.ID "
               "  FROM FS_X_POZYCJA L JOIN FS F ON F.ID = L.X_FS JOIN TOWAR T ON T.ID = L.X_TOWAR "
               " WHERE %4 AND %5 AND %6 AND %7 AND %8 "
               "UNION ALL "
               // correction lines, with or without an invoice
               "SELECT KEL_DOC_NR(5, 0, K.NR), K.DATA, K.X_FIRMA, KL.LP, %9, T.SYMBOL, KL.ILOSC, "
               "       round((COALESCE(KL.CENANETTO_OLD, 0) + COALESCE(KL.CENANETTO, 0)) * %10, 2), "
               "       round(KL.WARTOSCNETTO * %10, 2), 5, K.ID "
               "  FROM KFS_X_POZYCJA KL JOIN KFS K ON K.ID = KL.X_KFS JOIN TOWAR T ON T.ID = KL.X_TOWAR "
               "  LEFT JOIN FS F ON F.ID = K.X_FS "
               " WHERE %4 AND %11 AND %12 AND %13 AND %14 ")
        .arg(fs, lineText(QStringLiteral("T"), QStringLiteral("L")), TQ::Rate(QStringLiteral("F")),
             TQ::NotProformaNorAdvance(QStringLiteral("F")), TQ::PeriodOf(QStringLiteral("F.DATA")),
             customerOf(QStringLiteral("F.X_FIRMA")),
             salespersonOf(QStringLiteral("F.X_UZYTKOWNIK"), QStringLiteral("F.X_FIRMA"), QStringLiteral("L.X_TOWAR")),
             Goods(QStringLiteral("L.X_TOWAR")), lineText(QStringLiteral("T"), QStringLiteral("KL")),
             TQ::Rate(QStringLiteral("K")))
        .arg(TQ::PeriodOf(QStringLiteral("K.DATA")), customerOf(QStringLiteral("K.X_FIRMA")),
             salespersonOf(QStringLiteral("K.X_UZYTKOWNIK"), QStringLiteral("K.X_FIRMA"), QStringLiteral("KL.X_TOWAR")),
             Goods(QStringLiteral("KL.X_TOWAR")))
        + QStringLiteral(
               "UNION ALL "
               // the goods issued for a set sold as one service line, at the
               // service line's price
               "SELECT %1, F.DATA, F.X_FIRMA, L.LP, C.NAZWA, C.SYMBOL, W.ILOSC, round(L.CENANETTO * %2, 2), "
               "       round(round(L.CENANETTO * W.ILOSC, 2) * %2, 2), 3, F.ID "
               "  FROM WZ_X_TOWAR W JOIN FS_X_POZYCJA L ON L.ID = W.X_FS_X_POZYCJA JOIN FS F ON F.ID = L.X_FS "
               "  JOIN TOWAR S ON S.ID = L.X_TOWAR JOIN TOWAR C ON C.ID = W.X_TOWAR "
               " WHERE S.B_USLUGA > 0 AND %3 AND %4 AND %5 AND %6 AND %7 "
               "UNION ALL "
               // goods issued for an invoice that no invoice line names
               "SELECT KEL_DOC_NR(11, Z.TYP_WYDANIA, Z.NR), Z.DATA, Z.X_FIRMA, W.LP, T.NAZWA, T.SYMBOL, W.ILOSC, "
               "       %8, round(W.ILOSC * W.CENANETTO, 2), 11, Z.ID "
               "  FROM WZ_X_TOWAR W JOIN WZ Z ON Z.ID = W.X_WZ JOIN TOWAR T ON T.ID = W.X_TOWAR "
               " WHERE EXISTS (SELECT 1 FROM WZ_X_FS B WHERE B.X_WZ = Z.ID) "
               "   AND NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA FL WHERE FL.X_TOWAR = W.X_TOWAR) "
               "   AND EXISTS (SELECT 1 FROM WZ_X_TOWAR W2 JOIN WZ Z2 ON Z2.ID = W2.X_WZ "
               "                WHERE W2.X_TOWAR = W.X_TOWAR AND Z2.TYP_WYDANIA = 0) "
               "   AND %9 AND %10 AND %11 AND %12")
              .arg(fs, TQ::Rate(QStringLiteral("F")), TQ::NotProformaNorAdvance(QStringLiteral("F")),
                   TQ::PeriodOf(QStringLiteral("F.DATA")), customerOf(QStringLiteral("F.X_FIRMA")),
                   salespersonOf(QStringLiteral("F.X_UZYTKOWNIK"), QStringLiteral("F.X_FIRMA"),
                                 QStringLiteral("W.X_TOWAR")),
                   Goods(QStringLiteral("W.X_TOWAR")), firstCostPrice(QStringLiteral("W")),
                   TQ::PeriodOf(QStringLiteral("Z.DATA")), customerOf(QStringLiteral("Z.X_FIRMA")))
              .arg(salespersonOf(QStringLiteral("Z.X_UZYTKOWNIK"), QStringLiteral("Z.X_FIRMA"),
                                 QStringLiteral("W.X_TOWAR")),
                   Goods(QStringLiteral("W.X_TOWAR")));
}

// The three branches give purchase invoices (TYP 4), their corrections (TYP 6) and receipts linked
// to an invoice whose goods no invoice line names (TYP 10), the same three sources that
// purchaseLines sums for the view. A source added to one has to be added to the other, or the rows
// of the detail no longer explain the figure they were opened from.
QString purchaseDetail(const std::function<QString(const QString&)>& Goods)
{
    // Invoices show the number stored in NRORG, while corrections and receipts get theirs from
    // KEL_DOC_NR. The conditions of the last branch are appended as a separate piece with its own
    // markers from %1, so they must begin with AND and stay at the very end.
    return QStringLiteral(
               "SELECT F.NRORG AS NR, F.DATA, F.X_FIRMA, X.LP, T.NAZWA AS TRESC, T.SYMBOL, X.ILOSC, "
               "       round(X.CENANETTO * %1, 2) AS CENANETTO, "
               "       round(round(X.CENANETTO * X.ILOSC, 2) * %1, 2) AS WARTOSCNETTO, 4 AS TYP, F.ID "
               "  FROM FZ_X_POZYCJA X JOIN FZ F ON F.ID = X.X_FZ JOIN TOWAR T ON T.ID = X.X_TOWAR "
               " WHERE %2 AND %3 AND %4 AND %5 "
               "UNION ALL "
               "SELECT KEL_DOC_NR(6, 0, K.NR), K.DATA, K.X_FIRMA, X.LP, T.NAZWA, T.SYMBOL, X.ILOSC, "
               "       round(COALESCE(X.CENANETTO_OLD, 0) * %6, 2), "
               "       round(round((COALESCE(X.ILOSC_OLD, 0) + COALESCE(X.ILOSC, 0)) "
               "                   * (COALESCE(X.CENANETTO_OLD, 0) + COALESCE(X.CENANETTO, 0)) "
               "                   - COALESCE(X.ILOSC_OLD, 0) * COALESCE(X.CENANETTO_OLD, 0), 2) * %6, 2), 6, K.ID "
               "  FROM KFZ_X_POZYCJA X JOIN KFZ K ON K.ID = X.X_KFZ JOIN TOWAR T ON T.ID = X.X_TOWAR "
               " WHERE %7 AND %8 AND %9 AND %10 "
               "UNION ALL "
               "SELECT KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR), P.DATA, P.X_FIRMA, X.LP, T.NAZWA, T.SYMBOL, X.ILOSC, "
               "       X.CENANETTO, round(X.ILOSC * X.CENANETTO, 2), 10, P.ID "
               "  FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ JOIN TOWAR T ON T.ID = X.X_TOWAR "
               " WHERE %11 AND %12 ")
        .arg(TQ::Rate(QStringLiteral("F")), TQ::PeriodOf(QStringLiteral("F.DATA")),
             customerOf(QStringLiteral("F.X_FIRMA")), issuerOf(QStringLiteral("F.X_UZYTKOWNIK")),
             Goods(QStringLiteral("X.X_TOWAR")), TQ::Rate(QStringLiteral("K")),
             TQ::PeriodOf(QStringLiteral("K.DATA")), customerOf(QStringLiteral("K.X_FIRMA")),
             issuerOf(QStringLiteral("K.X_UZYTKOWNIK")), Goods(QStringLiteral("X.X_TOWAR")))
        .arg(TQ::PeriodOf(QStringLiteral("P.DATA")), customerOf(QStringLiteral("P.X_FIRMA")))
        + QStringLiteral("AND %1 AND %2 AND %3")
              .arg(issuerOf(QStringLiteral("P.X_UZYTKOWNIK")),
                   receiptsForInvoicesOnly(QStringLiteral("X"), QStringLiteral("P")), Goods(QStringLiteral("X.X_TOWAR")));
}

QString receiptDetail(const std::function<QString(const QString&)>& Goods)
{
    // The type passed to KEL_DOC_NR can be a fixed 0 because the WHERE clause admits no other
    // TYP_PRZYJECIA. If more types are let in, the column has to be passed instead, as
    // purchaseDetail does.
    return QStringLiteral(
               "SELECT KEL_DOC_NR(10, 0, P.NR) AS NR, P.DATA, P.X_FIRMA, X.LP, T.NAZWA AS TRESC, T.SYMBOL, X.ILOSC, "
               "       X.CENANETTO, round(X.ILOSC * X.CENANETTO, 2) AS WARTOSCNETTO, 10 AS TYP, P.ID "
               "  FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ JOIN TOWAR T ON T.ID = X.X_TOWAR "
               " WHERE P.TYP_PRZYJECIA = 0 AND %1 AND %2 AND %3 AND %4")
        .arg(TQ::PeriodOf(QStringLiteral("P.DATA")), customerOf(QStringLiteral("P.X_FIRMA")),
             issuerOf(QStringLiteral("P.X_UZYTKOWNIK")), Goods(QStringLiteral("X.X_TOWAR")));
}

QString issueDetail(const std::function<QString(const QString&)>& Goods)
{
    // The price is that of the first cost row, but the value comes from the function for the whole
    // line, so price times quantity need not equal the value when a line was costed at several
    // prices. Only type 0 is admitted, which is why the number is built with a fixed 0.
    return QStringLiteral(
               "SELECT KEL_DOC_NR(11, 0, Z.NR) AS NR, Z.DATA, Z.X_FIRMA, W.LP, T.NAZWA AS TRESC, T.SYMBOL, W.ILOSC, "
               "       %1 AS CENANETTO, WARTOSC_WZ_X_TOWAR(W.ID) AS WARTOSCNETTO, 11 AS TYP, Z.ID "
               "  FROM WZ_X_TOWAR W JOIN WZ Z ON Z.ID = W.X_WZ JOIN TOWAR T ON T.ID = W.X_TOWAR "
               " WHERE Z.TYP_WYDANIA = 0 AND %2 AND %3 AND %4 AND %5")
        .arg(firstCostPrice(QStringLiteral("W")), TQ::PeriodOf(QStringLiteral("Z.DATA")),
             customerOf(QStringLiteral("Z.X_FIRMA")),
             salespersonOf(QStringLiteral("Z.X_UZYTKOWNIK"), QStringLiteral("Z.X_FIRMA"), QStringLiteral("W.X_TOWAR")),
             Goods(QStringLiteral("W.X_TOWAR")));
}

// The issue lines W of issues Z chosen by Where, with their prices.
QString issueCosts(const QString& Where)
{
    // Customer and unit are joined with LEFT JOIN so that an issue without either still appears.
    // The unit is the line's own, and the goods' unit only when the line has none. Where may refer
    // to the aliases W, Z, T, F and J, and is the only condition of the statement.
    return QStringLiteral("SELECT Z.ID, KEL_DOC_NR(11, Z.TYP_WYDANIA, Z.NR) AS WZ, %1 AS NAZWAZWYCZAJOWA, "
                          "       T.NAZWA AS TOWAR, T.SYMBOL, W.ILOSC, J.NAZWA AS JM, "
                          "       WARTOSC_WZ_POZYCJA(W.ID) AS ZAKUP, W.LP "
                          "  FROM WZ_X_TOWAR W JOIN WZ Z ON Z.ID = W.X_WZ JOIN TOWAR T ON T.ID = W.X_TOWAR "
                          "  LEFT JOIN FIRMA F ON F.ID = Z.X_FIRMA "
                          "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(W.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY) "
                          " WHERE %2 "
                          " ORDER BY W.LP, Z.DATA, Z.ID, W.ID")
        .arg(TQ::CustomerShortName(QStringLiteral("F")), Where);
}

} // namespace

// The start is included and the end is not. With :DO at midnight on 1 April, a document of 31
// March 23:59:59 counts and one of 1 April 00:00 does not, so adjoining periods never share a
// document. The two comparisons are not bracketed: negating the fragment or joining it with OR
// would need brackets around it.
QString TTurnoverQueries::PeriodOf(const QString& Column)
{
    return QStringLiteral("%1 >= CAST(:OD AS timestamp) AND %1 < CAST(:DO AS timestamp)").arg(Column);
}

// A document without a rate counts with 1, otherwise the NULL would wipe out the whole amount. A
// stored 0 is not replaced.
QString TTurnoverQueries::Rate(const QString& Document)
{
    return QStringLiteral("COALESCE(%1.KURSWALUTY, 1)").arg(Document);
}

// Unset flags count as false. Without COALESCE, an invoice with a NULL flag would fail the
// condition and vanish from the list.
QString TTurnoverQueries::NotProformaNorAdvance(const QString& Invoice)
{
    return QStringLiteral("NOT COALESCE(%1.B_PROFORMA, false) AND NOT COALESCE(%1.B_ZALICZKA, false)").arg(Invoice);
}

// ZYSK is the markup in percent of the cost, ZYSK2 the profit as an amount: net 150 and cost 120
// give 25.00 and 30.00. For a cost of 0, NULLIF makes the markup NULL instead of a division by
// zero, while the profit is still the full net value. A NULL cost makes both NULL. The arguments
// are inserted without brackets, so pass plain columns and not sums or differences.
QString TTurnoverQueries::MarkupAndProfit(const QString& Net, const QString& Cost)
{
    return QStringLiteral("CAST(round((%1 - %2) * 100 / NULLIF(%2, 0), 2) AS numeric(16,2)) AS ZYSK, "
                          "CAST(round(%1 - %2, 2) AS numeric(16,2)) AS ZYSK2")
        .arg(Net, Cost);
}

// The second argument is 0 when B_FS is true and 1 when it is false or NULL.
QString TTurnoverQueries::InvoiceNumber(const QString& Invoice)
{
    return QStringLiteral("KEL_DOC_NR(3, CASE WHEN COALESCE(%1.B_FS, false) THEN 0 ELSE 1 END, %1.NR)").arg(Invoice);
}

// An empty short name is treated like a missing one and replaced by the full name; with no
// customer joined the result is NULL.
QString TTurnoverQueries::CustomerShortName(const QString& Customer)
{
    return QStringLiteral("COALESCE(NULLIF(%1.NAZWAZWYCZAJOWA, ''), %1.NAZWA)").arg(Customer);
}

// Turns the excluded end of the period into the last second inside it: 1 April 00:00 becomes 31
// March 23:59:59. UntilParam is the parameter's name without the colon, which is added here.
QString TTurnoverQueries::CostFunctionEnd(const QString& UntilParam)
{
    return QStringLiteral("(CAST(:%1 AS timestamp) - interval '1 second')").arg(UntilParam);
}

// Relies on the numbering of TTurnoverView: goods views must be even and group views odd. A single
// view inserted between the pairs would reverse the answer for all views after it.
bool TTurnoverQueries::ByGroup(TTurnoverView View)
{
    return int(View) % 2 == 1;
}

// The switch has no default, so a compiler can point out a view that was added without a kind. The
// final return only serves a number outside the enum.
TTurnoverKind TTurnoverQueries::KindOf(TTurnoverView View)
{
    switch (View) {
    case TTurnoverView::SalesByGoods:
    case TTurnoverView::SalesByGroup:
        return TTurnoverKind::Sales;
    case TTurnoverView::PurchasesByGoods:
    case TTurnoverView::PurchasesByGroup:
        return TTurnoverKind::Purchases;
    case TTurnoverView::IssuesByGoods:
    case TTurnoverView::IssuesByGroup:
        return TTurnoverKind::Issues;
    case TTurnoverView::ReceiptsByGoods:
    case TTurnoverView::ReceiptsByGroup:
        return TTurnoverKind::Receipts;
    }
    return TTurnoverKind::Sales;
}

// The purchase, issue and receipt views differ only in the lines they feed to summed; sales have
// statements of their own because of the cost columns. A value outside the enum gives an empty
// text.
QString TTurnoverQueries::ViewSql(TTurnoverView View)
{
    switch (View) {
    case TTurnoverView::SalesByGoods:
        return salesByGoods();
    case TTurnoverView::SalesByGroup:
        return salesByGroup();
    case TTurnoverView::PurchasesByGoods:
    case TTurnoverView::PurchasesByGroup:
        return summed(purchaseLines(), ByGroup(View));
    case TTurnoverView::IssuesByGoods:
    case TTurnoverView::IssuesByGroup:
        return summed(issueLines(), ByGroup(View));
    case TTurnoverView::ReceiptsByGoods:
    case TTurnoverView::ReceiptsByGroup:
        return summed(receiptLines(), ByGroup(View));
    }
    return QString();
}

// One map serves all the views, although not every statement reads every name: KOSZTY matters only
// to sales and MAGAZYN_ID only to receipts and issues. PRACOWNICY is derived from the salesperson
// being 0, so the two cannot contradict each other.
QVariantMap TTurnoverQueries::ViewParams(const TTurnoverFilter& Filter)
{
    const TReportPeriod period = HalfOpenPeriod(Filter.From, Filter.To);
    return {{QStringLiteral("OD"), period.From},
            {QStringLiteral("DO"), period.Until},
            {QStringLiteral("MAGAZYN_ID"), Filter.WarehouseId},
            {QStringLiteral("PRACOWNIK_ID"), Filter.SalespersonId},
            {QStringLiteral("PRACOWNICY"), Filter.SalespersonId == 0},
            {QStringLiteral("PRZYPISANI"), Filter.ByAssignments},
            {QStringLiteral("FIRMA_ID"), Filter.CustomerId},
            {QStringLiteral("GRUPAFIRM_ID"), Filter.CustomerGroupId},
            {QStringLiteral("FILTER"), kel::db::likePattern(Filter.Filter)},
            {QStringLiteral("KOSZTY"), Filter.Costs}};
}

QString TTurnoverQueries::DetailSql(TTurnoverKind Kind, bool GroupMode)
{
    // TOWAR_ID holds the group's identifier in group mode, where the goods' group is looked up for
    // each line. The branches pass in their own column, because the goods column has a different
    // alias from branch to branch.
    const auto goods = [GroupMode](const QString& Column) {
        return GroupMode ? QStringLiteral("KEL_GET_GRUPATOWARU_ID(%1) = CAST(:TOWAR_ID AS integer)").arg(Column)
                         : QStringLiteral("%1 = CAST(:TOWAR_ID AS integer)").arg(Column);
    };
    QString lines;
    switch (Kind) {
    case TTurnoverKind::Sales:
        lines = salesDetail(goods);
        break;
    case TTurnoverKind::Purchases:
        lines = purchaseDetail(goods);
        break;
    case TTurnoverKind::Receipts:
        lines = receiptDetail(goods);
        break;
    case TTurnoverKind::Issues:
        lines = issueDetail(goods);
        break;
    }
    // The customer's name is added once, after the union, so the branches need only carry X_FIRMA;
    // the LEFT JOIN keeps documents without a customer. Ordering by type and identifier after the
    // date holds the lines of one document together when several fall on the same moment.
    return QStringLiteral("WITH D AS (%1) "
                          "SELECT D.NR, D.DATA, %2 AS NABYWCA_OPIS, D.LP, D.TRESC, D.SYMBOL, D.ILOSC, D.CENANETTO, "
                          "       CAST(D.WARTOSCNETTO AS numeric(16,2)) AS WARTOSCNETTO, D.TYP, D.ID "
                          "  FROM D LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA "
                          " ORDER BY D.DATA, D.TYP, D.ID, D.LP")
        .arg(lines, CustomerShortName(QStringLiteral("F")));
}

// Extends the view's parameters, so the detail is narrowed by the same period, customer, group and
// salesperson as the row it explains.
QVariantMap TTurnoverQueries::DetailParams(const TTurnoverFilter& Filter, int Id)
{
    QVariantMap params = ViewParams(Filter);
    params.insert(QStringLiteral("TOWAR_ID"), Id);
    return params;
}

// Only the goods item and the period narrow this list; issues of every type, customer and issuer
// are included.
QString TTurnoverQueries::GoodsIssueCostsSql()
{
    return issueCosts(QStringLiteral("W.X_TOWAR = CAST(:TOWAR_ID AS integer) AND %1").arg(PeriodOf(QStringLiteral("Z.DATA"))));
}

// The dates go through HalfOpenPeriod just as in ViewParams, which keeps this list on the same
// period limits as the views.
QVariantMap TTurnoverQueries::GoodsIssueCostsParams(int GoodsId, const QDate& From, const QDate& To)
{
    const TReportPeriod period = HalfOpenPeriod(From, To);
    return {{QStringLiteral("TOWAR_ID"), GoodsId}, {QStringLiteral("OD"), period.From}, {QStringLiteral("DO"), period.Until}};
}

// The links are tested with IN and not joined, so an issue linked to the invoice more than once
// still gives its lines once. There is no period condition, and InvoiceIssueCostsParams therefore
// supplies the invoice alone.
QString TTurnoverQueries::InvoiceIssueCostsSql()
{
    return issueCosts(QStringLiteral("Z.ID IN (SELECT B.X_WZ FROM WZ_X_FS B WHERE B.X_FS = CAST(:FS_ID AS integer))"));
}

QVariantMap TTurnoverQueries::InvoiceIssueCostsParams(int InvoiceId)
{
    return {{QStringLiteral("FS_ID"), InvoiceId}};
}

// 0 means all warehouses in the filter, so a record with that identifier must not be offered as a
// choice.
QString TTurnoverQueries::WarehousesSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE ID > 0 ORDER BY NAZWA, ID");
}

// Leaves out 0, which the filter reads as all salespeople; negative identifiers stay in the list.
QString TTurnoverQueries::SalespeopleSql()
{
    return QStringLiteral("SELECT ID, NAZWISKOIMIE AS NAZWA FROM V_UZYTKOWNIK WHERE ID <> 0 ORDER BY NAZWISKOIMIE, ID");
}

// Ordered by identifier, unlike the two lists above, which go by name.
QString TTurnoverQueries::CustomerGroupsByIdSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM GRUPAFIRM WHERE ID > 0 ORDER BY ID");
}
