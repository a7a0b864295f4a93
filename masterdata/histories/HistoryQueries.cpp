/*
 * Builds the SQL text for the customer and goods history views and carries out the few actions
 * those views need without a window. The functions named ...Sql only return text: the caller binds
 * the named parameters and opens the statement. ReadReliability and ToggleCardElement run against
 * the connection they are given, and the two Parse functions turn typed cell text into values
 * without touching the database. The sales statements share one invoice number expression, which
 * reads its columns through the alias F, so each statement using it must call FS by that alias.
 */
#include "masterdata/histories/HistoryQueries.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace kel::histories {

namespace {

// The shown number of a sales invoice: 2 pro forma, 0 VAT invoice, 1 receipt.
const QString kInvoiceNumber = QStringLiteral(
    "CAST(KEL_DOC_NR(3, CASE WHEN COALESCE(F.B_PROFORMA, false) THEN 2 "
    "                        WHEN COALESCE(F.B_FS, false) THEN 0 ELSE 1 END, F.NR) AS varchar(20))");

// Cash and bank documents stand among the open items only while they are
// marked for settlement.
QString marked(const QString& Alias, int Kind, const QString& Table)
{
    // Each arg() call fills the lowest marker left, so the alias goes into both places of %1
    // before the kind and the table are put in. With N, 2 and BW the result is true for a row of
    // type 2 whose X_DOKUMENT is a BW row with B_DO_ROZLICZENIA set; a null flag counts as not
    // marked.
    return QStringLiteral("(%1.TYPDOKUMENTU = %2 AND EXISTS (SELECT 1 FROM %3 D WHERE D.ID = %1.X_DOKUMENT "
                          "AND D.B_DO_ROZLICZENIA))")
        .arg(Alias)
        .arg(Kind)
        .arg(Table);
}

} // namespace

// Unites two tables that mirror each other, one branch with its amounts as stored and the other
// with a minus. The side picks which table is which, and the outer query then adds customer,
// currency and delay.
QString OpenItemsSql(TOpenItemsSide Side)
{
    const bool receivables = Side == TOpenItemsSide::Receivables;
    // Each table's own items of its side, and its items of the other side.
    const QString receivablesHere = QStringLiteral(
        "SELECT N.ID, N.NR, N.DOKUMENT, %1N.NALEZNOSC AS PELNA, %1N.KWOTA AS KWOTA, N.X_DOKUMENT, N.TYPDOKUMENTU, "
        "       N.X_FIRMA, N.TERMINPLATNOSCI, N.UWAGI, N.X_WALUTA, N.DATA, N.B_ROZLICZ_ISTNIEJACYM "
        "  FROM NALEZNOSC N "
        " WHERE N.X_FIRMA = :FIRMA_ID AND N.KWOTA > 0 AND %2");
    // UNION ALL pairs columns by position, so this list must keep the same order and number of
    // columns as the one for NALEZNOSC. %1 takes the sign and %2 the row filter. The test on KWOTA
    // reads the stored column, not the signed output, so negated items pass it too.
    const QString payablesHere = QStringLiteral(
        "SELECT Z.ID, Z.NR, Z.DOKUMENT, %1Z.ZOBOWIAZANIE AS PELNA, %1Z.KWOTA AS KWOTA, Z.X_DOKUMENT, Z.TYPDOKUMENTU, "
        "       Z.X_FIRMA, Z.TERMINPLATNOSCI, Z.UWAGI, Z.X_WALUTA, Z.DATA, Z.B_ROZLICZ_ISTNIEJACYM "
        "  FROM ZOBOWIAZANIE Z "
        " WHERE Z.X_FIRMA = :FIRMA_ID AND Z.KWOTA > 0 AND %2");
    // Rows of other types pass at once, a null type among them because it is read as 0. A type 2
    // row passes only through its BW document and a type 8 row only through its KW document.
    const QString receivablePaymentsMarked =
        QStringLiteral("(COALESCE(N.TYPDOKUMENTU, 0) NOT IN (2, 8) OR %1 OR %2)")
            .arg(marked(QStringLiteral("N"), 2, QStringLiteral("BW")), marked(QStringLiteral("N"), 8, QStringLiteral("KW")));
    // The mirror of the filter above: here types 1 and 7 need a marked BP or KP document.
    const QString payablePaymentsMarked =
        QStringLiteral("(COALESCE(Z.TYPDOKUMENTU, 0) NOT IN (1, 7) OR %1 OR %2)")
            .arg(marked(QStringLiteral("Z"), 1, QStringLiteral("BP")), marked(QStringLiteral("Z"), 7, QStringLiteral("KP")));
    // Own receivables: not purchase corrections, not hand-entered payables
    // kept in the receivables table; payments out only while marked. Those
    // of the other side: purchase corrections, payments out and payables
    // kept there. The payables the same way round.
    const QString ownReceivables = QStringLiteral("COALESCE(N.TYPDOKUMENTU, 0) <> 6 "
                                                  "AND NOT COALESCE(N.B_ZOBOWIAZANIE, false) AND ") +
                                   receivablePaymentsMarked;
    // The brackets around the OR are needed: AND binds tighter, and without them the flagged rows
    // would slip past the customer and open amount tests that precede this text. A marked row of
    // type 2 or 8 with no B_ZOBOWIAZANIE meets this filter and the one for own receivables, so it
    // shows on both sides with opposite signs; type 6 shows on the payables side only.
    const QString receivablesOnPayables = QStringLiteral("(COALESCE(N.TYPDOKUMENTU, 0) IN (6, 2, 8) "
                                                         "OR COALESCE(N.B_ZOBOWIAZANIE, false)) AND ") +
                                          receivablePaymentsMarked;
    const QString ownPayables = QStringLiteral("COALESCE(Z.TYPDOKUMENTU, 0) <> 5 "
                                               "AND NOT COALESCE(Z.B_NALEZNOSC, false) AND ") +
                                payablePaymentsMarked;
    const QString payablesOnReceivables = QStringLiteral("(COALESCE(Z.TYPDOKUMENTU, 0) IN (5, 1, 7) "
                                                         "OR COALESCE(Z.B_NALEZNOSC, false)) AND ") +
                                          payablePaymentsMarked;

    // An item with 100 open in the other table comes out as -100, so adding up KWOTA nets the two
    // sides within one currency.
    const QString items =
        receivables ? receivablesHere.arg(QString(), ownReceivables) + QStringLiteral(" UNION ALL ") +
                          payablesHere.arg(QStringLiteral("-"), payablesOnReceivables)
                    : payablesHere.arg(QString(), ownPayables) + QStringLiteral(" UNION ALL ") +
                          receivablesHere.arg(QStringLiteral("-"), receivablesOnPayables);

    // The delay text is built in the inner query and blanked in the outer one when it holds a
    // minus sign. An item 12 days late gives "12 dni" after padding blanks, one due today "0 dni",
    // and one due in 5 days gives -5 and so an empty text. In the sort, the CASE without ELSE
    // turns days below zero into null, which puts those items last, the nearest due date first.
    return QStringLiteral(
               "SELECT S.*, CAST(CASE WHEN POSITION('-' IN S.SPOZNIENIEI) > 0 THEN '' ELSE S.SPOZNIENIEI END "
               "                 AS varchar(20)) AS SPOZNIENIE "
               "  FROM (SELECT I.ID, I.NR, I.DOKUMENT, F.NAZWAZWYCZAJOWA, I.PELNA AS %1, I.KWOTA, I.X_DOKUMENT, "
               "               I.TYPDOKUMENTU, I.X_FIRMA, I.TERMINPLATNOSCI, F.FIRMA_ADRES, "
               "               CAST(I.UWAGI AS varchar(1000)) AS UWAGI, W.SYMBOL AS WALUTA, F.SYMBOL, I.DATA, "
               "               I.B_ROZLICZ_ISTNIEJACYM, SameCyfry(F.NIP) AS NIP_CYFRY, F.TELEFON, F.FAX, F.KONTAKT, "
               "               CURRENT_DATE - CAST(I.TERMINPLATNOSCI AS date) AS DNI_SPOZNIENIA, "
               "               CAST(TO_CHAR(CURRENT_DATE - CAST(I.TERMINPLATNOSCI AS date), '999999') || ' dni' "
               "                    AS varchar(20)) AS SPOZNIENIEI "
               "          FROM (%2) I "
               "          LEFT JOIN FIRMA F ON F.ID = I.X_FIRMA "
               // Items without a currency are in the home currency.
               "          LEFT JOIN WALUTA W ON W.ID = CASE WHEN COALESCE(I.X_WALUTA, 0) = 0 THEN -1 "
               "                                            ELSE I.X_WALUTA END) S "
               // The most overdue first, those not yet due last.
               " ORDER BY CASE WHEN S.DNI_SPOZNIENIA >= 0 THEN S.DNI_SPOZNIENIA END DESC NULLS LAST, "
               "          S.TERMINPLATNOSCI, S.ID")
        .arg(receivables ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE"), items);
}

// The period is tested on the invoice's DATA, and no condition touches the line or the goods; one
// placed in WHERE would drop the invoices without lines that the outer joins keep. In the number,
// the pro forma flag is tested first, so it wins when both flags are set. A null B_WYDANO gives
// B_WZ true.
QString CustomerSalesSql()
{
    return QStringLiteral(
               "SELECT P.ID, F.NR, F.DATA, F.ID AS FID, %1 AS NUMER, T.NAZWA AS TOWAR, T.SYMBOL, P.ILOSC, "
               "       NOT COALESCE(F.B_WYDANO, false) AS B_WZ, "
               "       CENA_FS_POZYCJA_NETTOZL(P.ID) AS CENA, WARTOSC_FS_POZYCJA_NETTO(P.ID) AS WARTOSCNETTO "
               "  FROM FS F "
               "  LEFT JOIN FS_X_POZYCJA P ON P.X_FS = F.ID "
               "  LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR "
               " WHERE F.X_FIRMA = :FIRMA_ID AND F.DATA >= :OD AND F.DATA < :DO "
               " ORDER BY T.NAZWA, F.DATA, F.ID, P.LP, P.ID")
        .arg(kInvoiceNumber);
}

// The lateral subquery works out one invoice at a time: the inner level rounds each line's
// discounted net, the outer one rounds VAT on that net and sums. With quantity 3, price 1.99,
// discount 10 and VAT 23, the net is 5.373, kept as 5.37, and the VAT 1.2351, kept as 1.24. A SUM
// without GROUP BY gives a row even for no lines, so the join alone would not leave out empty
// invoices; the EXISTS at the end does.
QString CustomerPurchasesSql()
{
    // Line values rounded one by one, as the invoice's printout has them.
    return QStringLiteral(
        "SELECT F.ID, F.NR, F.DATA, F.NRORG, CAST(KEL_DOC_NR(4, 0, F.NR) AS varchar(25)) AS NUMER, "
        "       V.WARTOSCNETTO, V.WARTOSCNETTO + V.WARTOSCVAT AS WARTOSCBRUTTORABAT, "
        "       NOT EXISTS (SELECT 1 FROM PZ_X_FZ X WHERE X.X_FZ = F.ID) AS B_PZ "
        "  FROM FZ F "
        "  LEFT JOIN RABAT R ON R.ID = F.X_RABAT "
        "  JOIN LATERAL ( "
        "        SELECT SUM(L.NETTO) AS WARTOSCNETTO, SUM(round(L.NETTO * FLOATNL(S.VAT) / 100, 2)) AS WARTOSCVAT "
        "          FROM (SELECT P.X_VAT, "
        "                       round(FLOATNL(P.ILOSC) * FLOATNL(P.CENANETTO) * (1 - FLOATNL(R.RABAT) / 100), 2) "
        "                           AS NETTO "
        "                  FROM FZ_X_POZYCJA P WHERE P.X_FZ = F.ID) L "
        "          LEFT JOIN VAT S ON S.ID = L.X_VAT) V ON true "
        " WHERE F.X_FIRMA = :FIRMA_ID AND F.DATA >= :OD AND F.DATA < :DO "
        "   AND EXISTS (SELECT 1 FROM FZ_X_POZYCJA P WHERE P.X_FZ = F.ID) "
        " ORDER BY F.DATA, F.ID");
}

// The order of the CASE matters: an invoice flagged as an advance uses ZALICZKA even if
// X_FS_ZALICZKA is set. For a final invoice the receivable with the lowest ID is taken, and the
// value is null when there is none. There is no period here, only :FIRMA_ID.
QString ReliabilitySql()
{
    // An advance invoice asks for its advance, a final invoice for what its
    // receivable came to, any other invoice for its gross value.
    return QStringLiteral(
               "SELECT F.ID, F.NR, F.DATA, F.TERMINPLATNOSCI, %1 AS NUMER, "
               "       CASE WHEN COALESCE(F.B_ZALICZKA, false) THEN F.ZALICZKA "
               "            WHEN COALESCE(F.X_FS_ZALICZKA, 0) > 0 THEN "
               "                 (SELECT N.NALEZNOSC FROM NALEZNOSC N WHERE N.TYPDOKUMENTU = 3 "
               "                     AND N.X_DOKUMENT = F.ID ORDER BY N.ID LIMIT 1) "
               "            ELSE F.WARTOSCBRUTTO END AS WARTOSC "
               "  FROM FS F "
               " WHERE F.X_FIRMA = :FIRMA_ID "
               " ORDER BY F.DATA, F.ID")
        .arg(kInvoiceNumber);
}

TReliability ReadReliability(db::Connection& Connection, int CustomerId)
{
    // The four counts overlap rather than split the receivables: one that is open, past due and
    // never settled is in all four, while one paid in full but late is in the first and the last.
    db::Query q(Connection,
                QStringLiteral(
                    "SELECT 1 AS LP, COUNT(*) AS ILE FROM NALEZNOSC N WHERE N.X_FIRMA = :F "
                    "UNION ALL "
                    "SELECT 2, COUNT(*) FROM NALEZNOSC N WHERE N.X_FIRMA = :F AND N.KWOTA > 0 "
                    "UNION ALL "
                    "SELECT 3, COUNT(*) FROM NALEZNOSC N WHERE N.X_FIRMA = :F AND N.KWOTA > 0 "
                    "   AND CAST(N.TERMINPLATNOSCI AS date) < CURRENT_DATE "
                    "UNION ALL "
                    // Settled at least once after the due date (each counted
                    // once), or never settled and past due.
                    "SELECT 4, COUNT(*) FROM NALEZNOSC N WHERE N.X_FIRMA = :F "
                    "   AND (EXISTS (SELECT 1 FROM ROZLICZENIENALEZNOSCI R WHERE R.X_NALEZNOSC = N.ID "
                    "                   AND R.DATAROZLICZENIA > N.TERMINPLATNOSCI) "
                    "        OR (NOT EXISTS (SELECT 1 FROM ROZLICZENIENALEZNOSCI R WHERE R.X_NALEZNOSC = N.ID) "
                    "            AND CAST(N.TERMINPLATNOSCI AS date) < CURRENT_DATE)) "
                    "ORDER BY 1"));
    q.setParam(QStringLiteral("F"), CustomerId);
    q.open();
    // Starts at zero so that a slot no row fills still has a defined value.
    TReliability counts{0, 0, 0, 0};
    for (bool more = q.first(); more; more = q.next()) {
        // LP, not the row's position, picks the slot: LP 3 goes to index 2. A new count needs a
        // new LP, a larger array and a wider range check.
        const int lp = q.field(QStringLiteral("LP")).asInteger();
        if (lp >= 1 && lp <= 4)
            counts[size_t(lp - 1)] = q.field(QStringLiteral("ILE")).asInteger();
    }
    return counts;
}

QString DemandSql()
{
    // The outer join keeps a demand row whose goods item is not found; its TOWAR and SYMBOL are
    // then null.
    return QStringLiteral(
        "SELECT Z.*, KEL_GET_GRUPATOWARU_NAZWA(Z.X_TOWAR) AS GRUPA, T.NAZWA AS TOWAR, T.SYMBOL "
        "  FROM ZAPOTRZEBOWANIE Z "
        "  LEFT JOIN TOWAR T ON T.ID = Z.X_TOWAR "
        " WHERE Z.X_FIRMA = :FIRMA_ID "
        " ORDER BY T.NAZWA, Z.ID");
}

// Blank text is accepted and gives a default Decimal, so clearing the cell is not an error. The
// sign is tested before rounding, so a tiny negative such as -0.0001 is refused instead of
// becoming zero.
std::optional<Decimal> ParseDemandQuantity(const QString& Text)
{
    const QString t = Text.trimmed();
    const auto d = t.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parseUserText(t);
    if (!d || d->sign() < 0)
        return std::nullopt;
    // The column keeps three decimals.
    return d->round(3);
}

std::optional<int> ParseDemandDays(const QString& Text)
{
    // Spaces and no-break spaces are removed everywhere, not just at the ends, so a grouped "1
    // 000" reads as 1000.
    const QString t = QString(Text).remove(QLatin1Char(' ')).remove(QChar(0xA0));
    bool ok = false;
    const int days = t.isEmpty() ? 0 : t.toInt(&ok);
    // For empty text ok is still false, so it must be judged apart from a failed conversion. Text
    // such as "2,5" or a number too large for int fails in toInt and gives nothing.
    if ((!t.isEmpty() && !ok) || days < 0)
        return std::nullopt;
    return days;
}

QString CardSql()
{
    // With :CLEAR false the first condition holds for every element and PR alone tells which ones
    // the customer has; with :CLEAR true only the EXISTS can let a row through.
    return QStringLiteral(
        "SELECT K.ID, K.NAZWA, K.OPIS, K.KOLOR, "
        "       EXISTS (SELECT 1 FROM KARTA C WHERE C.X_FIRMA = :FIRMA_ID AND C.X_KARTAWPIS = K.ID) AS PR "
        "  FROM KARTAWPIS K "
        " WHERE NOT CAST(:CLEAR AS boolean) "
        "    OR EXISTS (SELECT 1 FROM KARTA C WHERE C.X_FIRMA = :FIRMA_ID AND C.X_KARTAWPIS = K.ID) "
        " ORDER BY K.KOLOR, K.NAZWA, K.ID");
}

void ToggleCardElement(db::Connection& Connection, int CustomerId, int ElementId)
{
    // The SELECT is run for the effect of the function it calls, and its result is dropped. The
    // values go by position, customer first and element second.
    AsOneStep(Connection, [&] {
        db::queryValue(Connection, QStringLiteral("SELECT USTAWKARTAWPIS(:F, :E)"), {CustomerId, ElementId});
    });
}

QString CardElementsSql()
{
    // COALESCE matters for a null filter: joined to null the whole pattern would be null and no
    // row would match, whereas now all named elements are listed. UPPER on both sides makes the
    // match ignore case.
    return QStringLiteral(
        "SELECT K.* FROM KARTAWPIS K WHERE UPPER(K.NAZWA) LIKE UPPER('%' || COALESCE(:FILTER, '') || '%') ORDER BY K.NAZWA, K.ID");
}

QString GoodsSalesSql()
{
    // The period goes by DATASPRZEDAZY, unlike the customer's sales, which go by DATA. The invoice
    // is an inner join because the period and number depend on it; customer, VAT and currency may
    // be absent without losing the line. A null or zero X_WALUTA is looked up as currency -1.
    return QStringLiteral(
               "SELECT P.ID, %1 AS NUMER, F.DATA, F.DATASPRZEDAZY, K.NAZWAZWYCZAJOWA, P.ILOSC, P.CENANETTO, "
               "       P.CENABRUTTO, P.WARTOSCBRUTTO, P.WARTOSCNETTO, P.LP, F.ID AS FID, V.NAZWA AS VATNAZWA, "
               "       W.NAZWA AS WALUTA "
               "  FROM FS_X_POZYCJA P "
               "  JOIN FS F ON F.ID = P.X_FS "
               "  LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA "
               "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
               "  LEFT JOIN WALUTA W ON W.ID = CASE WHEN COALESCE(F.X_WALUTA, 0) = 0 THEN -1 ELSE F.X_WALUTA END "
               " WHERE P.X_TOWAR = :TOWAR_ID AND F.DATASPRZEDAZY >= :OD AND F.DATASPRZEDAZY < :DO "
               " ORDER BY F.DATASPRZEDAZY, F.ID, P.LP, P.ID")
        .arg(kInvoiceNumber);
}

QString GoodsPurchasesSql()
{
    // Here the period and the order go by DATA, with DATAWYSTAWIENIA only shown.
    return QStringLiteral(
        "SELECT P.ID, CAST(KEL_DOC_NR(4, 0, F.NR) AS varchar(25)) AS NUMER, F.DATA, F.DATAWYSTAWIENIA, "
        "       K.NAZWAZWYCZAJOWA, P.ILOSC, P.CENANETTO, P.CENABRUTTO, P.WARTOSCBRUTTO, P.WARTOSCNETTO, P.LP, "
        "       F.ID AS FID, V.NAZWA AS VATNAZWA, W.NAZWA AS WALUTA "
        "  FROM FZ_X_POZYCJA P "
        "  JOIN FZ F ON F.ID = P.X_FZ "
        "  LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA "
        "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
        "  LEFT JOIN WALUTA W ON W.ID = CASE WHEN COALESCE(F.X_WALUTA, 0) = 0 THEN -1 ELSE F.X_WALUTA END "
        " WHERE P.X_TOWAR = :TOWAR_ID AND F.DATA >= :OD AND F.DATA < :DO "
        " ORDER BY F.DATA, F.ID, P.LP, P.ID");
}

// The totals must be summed inside H, since the outer WHERE would otherwise remove rows before
// they were counted. With +10, a hidden move of -4 and then -1, the shown rows read 10 and 5. ROWS
// makes the sum advance row by row, and the final ORDER BY repeats the window's order so the
// totals read downwards. Rows of zero quantity are dropped except type 14, and type 9 needs :MM.
// LP comes from a sequence, so it need not start at 1.
QString StockMovementSql()
{
    // The running totals are window sums over every movement from the
    // warehouse start date on, whatever the period and the move switch
    // hide; rows of one moment follow their kind, document and line, and
    // the opening rows of several warehouses their warehouse. Only the
    // warehouses the user may see (right 410) are listed and counted.
    return QStringLiteral(
        "WITH H AS ( "
        "  SELECT V.*, "
        "         SUM(V.ILOSC) OVER (ORDER BY V.DATA, V.TYP, V.ID, V.XID, V.X_MAGAZYN "
        "                            ROWS UNBOUNDED PRECEDING) AS NARAST, "
        "         SUM(V.ILOSC) OVER (PARTITION BY V.X_MAGAZYN ORDER BY V.DATA, V.TYP, V.ID, V.XID "
        "                            ROWS UNBOUNDED PRECEDING) AS NARASTMAGAZYN "
        "    FROM V_TOWARHIST V "
        "   WHERE V.X_TOWAR = :TOWAR_ID "
        "     AND (CAST(:MAGAZYN_ID AS integer) = 0 OR V.X_MAGAZYN = :MAGAZYN_ID) "
        "     AND V.X_MAGAZYN IN (SELECT G.ID FROM GET_MAGAZYN(CAST(:X_UZYTKOWNIK AS integer), 410) G) "
        "     AND V.DATA >= COALESCE((SELECT M.MAGAZYNSTART_DATA FROM MIRT M LIMIT 1), timestamp '1900-01-01')) "
        "SELECT NEXTVAL('SEQ_NUMS') AS LP, F.NAZWAZWYCZAJOWA, H.ID, H.XID, H.NR AS NUMER, H.DATA, H.ILOSC, H.DOC, "
        "       H.TYPDOKUMENTU, H.DOC_ID, H.DOC_TYPDOKUMENTU, H.DOC_UWAGI, M.NAZWA AS MAGAZYN, H.X_MAGAZYN, "
        "       H.NARAST, H.NARASTMAGAZYN "
        "  FROM H "
        "  LEFT JOIN FIRMA F ON F.ID = H.X_FIRMA "
        "  LEFT JOIN MAGAZYN M ON M.ID = H.X_MAGAZYN "
        " WHERE H.DATA >= :OD AND H.DATA < :DO "
        "   AND (H.ILOSC <> 0 OR H.TYPDOKUMENTU = 14) "
        "   AND (H.TYPDOKUMENTU <> 9 OR CAST(:MM AS boolean)) "
        " ORDER BY H.DATA, H.TYP, H.ID, H.XID, H.X_MAGAZYN");
}

QString StockMovementPrintTitle(const QString& GoodsDescription, const QString& PeriodText,
                                const QString& WarehouseName, bool WithMoves)
{
    // The texts go in through one arg() call, which replaces the markers in a single pass; a goods
    // description that itself holds "%2" is therefore printed as it is. An empty warehouse name
    // stands for all warehouses.
    return QStringLiteral("Obrót magazynowy towaru\r\n%1\r\n%2\r\n%3%4")
        .arg(GoodsDescription, PeriodText,
             WarehouseName.isEmpty() ? QStringLiteral("wszystkie magazyny")
                                     : QStringLiteral("magazyn „%1”").arg(WarehouseName),
             WithMoves ? QStringLiteral(", z dokumentami międzymagazynowymi")
                       : QStringLiteral(", bez dokumentów międzymagazynowych"));
}

} // namespace kel::histories
