/*
 * Builds the PostgreSQL statements and named-parameter maps for a settlement list with
 * commissions, a margin report and a commission calculation on paid invoice lines, and runs a few
 * small queries itself. Shared fragments are assembled first: paidLinesCte feeds the paid-line,
 * settlement and month statements, and marginCte feeds the margin report and its check for absent
 * rates. Each map has to carry the placeholder names its statement uses, so a statement and its
 * parameter function change together. The margin statements read session exchange rates from the
 * temporary table TMP_WALUTA, so CreateRateTable and then WriteRate must run on the same
 * connection before them. Salesperson, period and rate settings reach the SQL as bound values, not
 * as text.
 */
#include "reports/commissions/CommissionQueries.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::commissions {

namespace {

// Wraps an amount as the Decimal type itself, since QVariant has no built-in constructor for it.
// Passing a double instead would bring binary rounding into money and rates.
QVariant dec(const kel::Decimal& Value)
{
    return QVariant::fromValue(Value);
}

// The shown number of a sales document: an invoice, or a receipt without
// an invoice by its receipt number.
QString salesNumberSql(const QString& Alias)
{
    // The alias is pasted into each column reference, so it must name a row of FS in the calling
    // statement. A receipt number made only of spaces is trimmed to '', turned into NULL by NULLIF
    // and so replaced by NR; a real one is passed on without its outer spaces.
    return QStringLiteral("CASE WHEN COALESCE(%1.B_FS, false) THEN KEL_DOC_NR(3, 0, %1.NR) "
                          "ELSE KEL_DOC_NR(3, 1, COALESCE(NULLIF(TRIM(%1.NRPAR), ''), %1.NR)) END")
        .arg(Alias);
}

// One side of the settlement list: receivable or payable settlements of
// the handled customers.
QString settlementSide(bool Payables)
{
    // This name serves twice: as the joined table and, behind "R.X_", as the settlement's key
    // column, so NALEZNOSC gives both the table and R.X_NALEZNOSC. It must stay paired with the
    // settlement table chosen next.
    const QString item = Payables ? QStringLiteral("ZOBOWIAZANIE") : QStringLiteral("NALEZNOSC");
    const QString settlement = Payables ? QStringLiteral("ROZLICZENIEZOBOWIAZANIA") : QStringLiteral("ROZLICZENIENALEZNOSCI");
    // The counter items of payment documents are the other side's.
    const QString counterKinds = Payables ? QStringLiteral("1, 7") : QStringLiteral("2, 8");
    // Joining the distinct customer and salesperson pairs gives one row per salesperson, so with
    // USER_ID 0 a settlement whose customer has two salespeople appears twice. DISTINCT stops
    // repeated assignments from multiplying it further. Payable amounts are negated here, which
    // makes their commission negative too: 1000 at 5 percent becomes -1000 and -50. OPOZNIENIE
    // stays NULL when there is no due date, and the outer statement treats that as no delay. Both
    // sides must keep the same column order, because they are joined with UNION ALL.
    return QStringLiteral(
               "SELECT U.NAZWISKOIMIE AS UZYTKOWNIK, R.ID, %4 AS STRONA, N.NR, R.DATAROZLICZENIA, %5 AS KWOTA, "
               "       N.DOKUMENT, F.NAZWAZWYCZAJOWA, F.FIRMA_ADRES, F.NIP, "
               "       N.TERMINPLATNOSCI, R.DATAROZLICZENIA - N.TERMINPLATNOSCI AS OPOZNIENIE, R.DATAOPERACJI, N.UWAGI, "
               "       N.TYPDOKUMENTU, N.X_DOKUMENT, F.SYMBOL, PROGPROC(H.X_UZYTKOWNIK, F.ID) AS PROGPROC, "
               "       W.SYMBOL AS WALUTA "
               "  FROM %2 R "
               "  JOIN %1 N ON N.ID = R.X_%1 "
               "  JOIN FIRMA F ON F.ID = N.X_FIRMA "
               "  JOIN (SELECT DISTINCT X_FIRMA, X_UZYTKOWNIK FROM FIRMA_X_UZYTKOWNIK) H ON H.X_FIRMA = N.X_FIRMA "
               "  JOIN V_UZYTKOWNIK U ON U.ID = H.X_UZYTKOWNIK "
               "  LEFT JOIN WALUTA W ON W.ID = COALESCE(R.X_WALUTA, N.X_WALUTA, -1) "
               " WHERE COALESCE(N.TYPDOKUMENTU, 0) NOT IN (%3) "
               "   AND (CAST(:USER_ID AS integer) = 0 OR H.X_UZYTKOWNIK = CAST(:USER_ID AS integer)) "
               "   AND (CAST(:CALYOKRES AS boolean) "
               "        OR (R.DATAROZLICZENIA >= CAST(:OD AS timestamp) AND R.DATAROZLICZENIA < CAST(:DO AS timestamp)))")
        .arg(item, settlement, counterKinds, Payables ? QStringLiteral("1") : QStringLiteral("0"),
             Payables ? QStringLiteral("-R.KWOTA") : QStringLiteral("R.KWOTA"));
}

// Whether the salesperson :USER_ID handles the goods item of a line for its
// customer, as KEL_CZYPROWADZITOWAR decides, for every line at once: O is
// OPCJE, W the customer's row of WARUNKI (NULL when he does not handle it).
QString handlesSql(const QString& Customer, const QString& Goods)
{
    // The caller must have OPCJE as O and WARUNKI, left joined on the customer, as W, and must
    // define LISTY in the same WITH. A customer with no goods listed has LISTA false and all goods
    // pass; once one item is listed, only the listed pairs do. An inner join to WARUNKI would drop
    // the rows that the WGWYST option lets through.
    return QStringLiteral("(O.WGWYST OR (W.X_FIRMA IS NOT NULL AND (NOT W.LISTA "
                          "OR (%1, %2) IN (SELECT L.X_FIRMA, L.X_TOWAR FROM LISTY L))))")
        .arg(Customer, Goods);
}

// Whether a row of V_FS_POZYCJA counts in the salesperson's turnover, as
// KEL_OBROT_HANDLOWCA_OKRES decides.
QString turnoverLineSql()
{
    // Three cases: user 0 counts every line; with WGWYST on, the user recorded on the line
    // decides; otherwise the assignment of customer and goods does. The handled-goods test is
    // reached only with WGWYST off, so its own WGWYST branch plays no part here. TurnoverSql asks
    // the database function directly, so a change of the rule there has to be repeated here or the
    // two turnovers drift apart.
    return QStringLiteral("(CAST(:USER_ID AS integer) = 0 "
                          "OR (O.WGWYST AND V.X_UZYTKOWNIK = CAST(:USER_ID AS integer)) "
                          "OR (NOT O.WGWYST AND %1))")
        .arg(handlesSql(QStringLiteral("V.X_FIRMA"), QStringLiteral("V.X_TOWAR")));
}

// The paid lines with their bases, as the CTEs every statement of the
// calculation starts from; the statement then selects from BAZA. Every
// step is one pass for all lines: the handled goods and the turnovers per
// customer and per month are read once each (the database functions asked
// per line took a minute over a month of a busy company), and each CTE is
// materialized so that the planner does not fold a turnover into the join
// and ask for it on every line again.
QString paidLinesCte()
{
    // Worked example: a settlement of 500 on a receivable of 1000 gives UDZIAL 0.5, so a line
    // worth 200 at rate 1 counts 100.00. With PROG 1000, PP 0.5 and OBRH 4000, WSP_FIRMY is (1000
    // * 0.5 + 3000) / 4000 = 0.875: turnover up to the threshold counts at PP, the rest in full.
    // With WSP_CENY 1 and WSP_TERMINU 100, PODSTAWA is 87.50. A zero receivable gives a NULL share
    // instead of a division error. The delay CASE takes the first match, so T1 to T3 must ascend.
    return QStringLiteral(
        "WITH OPCJE AS MATERIALIZED (SELECT COALESCE(KEL_WGWYST(), false) AS WGWYST"
        "), WARUNKI AS MATERIALIZED ("
        // The salesperson's terms with each customer he handles, and
        // whether he handles only the goods listed for it.
        "  SELECT DISTINCT ON (H.X_FIRMA) H.X_FIRMA, COALESCE(H.PROG, 0) AS PROG, "
        "         COALESCE(H.PROGPROC, 100) / 100 AS PP, COALESCE(H.DNIPLATNOSCI, 0) AS DNI, "
        "         EXISTS (SELECT 1 FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X "
        "                  WHERE X.X_FIRMA = H.X_FIRMA AND X.X_UZYTKOWNIK = H.X_UZYTKOWNIK) AS LISTA "
        "    FROM FIRMA_X_UZYTKOWNIK H WHERE H.X_UZYTKOWNIK = CAST(:USER_ID AS integer) "
        "   ORDER BY H.X_FIRMA, H.ID"
        "), LISTY AS MATERIALIZED ("
        "  SELECT X.X_FIRMA, X.X_TOWAR FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X "
        "   WHERE X.X_UZYTKOWNIK = CAST(:USER_ID AS integer)"
        "), ROZ AS MATERIALIZED ("
        "  SELECT R.ID AS X_ROZ, R.DATAROZLICZENIA, R.KWOTA / NULLIF(N.NALEZNOSC, 0) AS UDZIAL, "
        "         N.TERMINPLATNOSCI, COALESCE(R.DATAROZLICZENIA - N.TERMINPLATNOSCI, 0) AS OPOZNIENIE, "
        "         F.ID AS X_FS, F.DATA AS FS_DATA, F.X_FIRMA, COALESCE(F.KURSWALUTY, 1) AS KURS, "
        "         COALESCE(F.RABAT, 0) AS FS_RABAT "
        "    FROM ROZLICZENIENALEZNOSCI R "
        "    JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
        "    JOIN FS F ON F.ID = N.X_DOKUMENT "
        "   WHERE N.TYPDOKUMENTU = 3 "
        "     AND R.DATAROZLICZENIA >= CAST(:OD AS timestamp) AND R.DATAROZLICZENIA < CAST(:DO AS timestamp)"
        "), OBROTY_FIRM AS MATERIALIZED ("
        // His turnover with each customer of the settlements in the period.
        "  SELECT V.X_FIRMA, round(SUM(V.WARTOSCNETTO), 2) AS OBRH "
        "    FROM V_FS_POZYCJA V CROSS JOIN OPCJE O LEFT JOIN WARUNKI W ON W.X_FIRMA = V.X_FIRMA "
        "   WHERE V.DATA >= CAST(:OD AS timestamp) AND V.DATA < CAST(:DO AS timestamp) "
        "     AND V.X_FIRMA IN (SELECT X_FIRMA FROM ROZ) AND ") +
           turnoverLineSql() + QStringLiteral(
        "   GROUP BY V.X_FIRMA"
        "), FIRMY AS MATERIALIZED ("
        "  SELECT C.X_FIRMA, COALESCE(W.PROG, 0) AS PROG, COALESCE(W.PP, 1) AS PP, COALESCE(W.DNI, 0) AS DNI, "
        "         COALESCE(T.OBRH, 0) AS OBRH "
        "    FROM (SELECT DISTINCT X_FIRMA FROM ROZ) C "
        "    LEFT JOIN WARUNKI W ON W.X_FIRMA = C.X_FIRMA "
        "    LEFT JOIN OBROTY_FIRM T ON T.X_FIRMA = C.X_FIRMA"
        "), CENY AS ("
        // Each line of the invoices with its net price after both
        // discounts, in the invoice's currency and in złoty (as
        // CENA_FS_POZYCJA_NETTO and CENA_FS_POZYCJA_NETTOZL give them).
        "  SELECT R.*, L.ID AS X_POZYCJA, L.X_TOWAR AS X_TOWAR_POZYCJI, L.ILOSC AS ILOSC_POZYCJI, "
        "         L.WARTOSCNETTO AS WARTOSC_POZYCJI, "
        "         round(COALESCE(L.CENANETTO, 0) * round(1 - COALESCE(L.RABAT, 0) - R.FS_RABAT, 4), 2) AS CENA_WAL "
        "    FROM ROZ R JOIN FS_X_POZYCJA L ON L.X_FS = R.X_FS"
        "), POZ AS ("
        // Goods lines and service lines no issue line delivers; a set
        // line issued through issue lines counts once per issue line, with
        // the issued goods and quantity at the line's net price.
        "  SELECT C.X_ROZ, C.DATAROZLICZENIA, C.UDZIAL, C.TERMINPLATNOSCI, C.OPOZNIENIE, C.X_FS, C.FS_DATA, "
        "         C.X_FIRMA, C.KURS, C.X_POZYCJA, C.X_TOWAR_POZYCJI AS X_TOWAR, "
        "         CAST(C.ILOSC_POZYCJI AS numeric) AS ILOSC, C.WARTOSC_POZYCJI AS WARTOSC, "
        "         round(C.CENA_WAL * C.KURS, 2) AS CENA "
        "    FROM CENY C "
        "    JOIN TOWAR T ON T.ID = C.X_TOWAR_POZYCJI "
        "   WHERE NOT (COALESCE(T.B_USLUGA, 0) > 0 "
        "              AND EXISTS (SELECT 1 FROM WZ_X_TOWAR W WHERE W.X_FS_X_POZYCJA = C.X_POZYCJA)) "
        "  UNION ALL "
        "  SELECT C.X_ROZ, C.DATAROZLICZENIA, C.UDZIAL, C.TERMINPLATNOSCI, C.OPOZNIENIE, C.X_FS, C.FS_DATA, "
        "         C.X_FIRMA, C.KURS, C.X_POZYCJA, W.X_TOWAR, CAST(W.ILOSC AS numeric), "
        "         round(COALESCE(W.ILOSC, 0) * C.CENA_WAL, 2), round(C.CENA_WAL * C.KURS, 2) "
        "    FROM CENY C "
        "    JOIN TOWAR T ON T.ID = C.X_TOWAR_POZYCJI AND T.B_USLUGA > 0 "
        "    JOIN WZ_X_TOWAR W ON W.X_FS_X_POZYCJA = C.X_POZYCJA"
        "), CZYNNIKI AS MATERIALIZED ("
        "  SELECT P.*, T.NAZWA AS TOWAR, T.SYMBOL, T.CENA_MIN, T.CENA_MAX, C.PROG, C.OBRH, "
        "         round(P.UDZIAL * P.WARTOSC * P.KURS, 2) AS WARTOSCNETTO, "
        "         CASE WHEN P.CENA BETWEEN COALESCE(T.CENA_MIN, 0) AND COALESCE(T.CENA_MAX, 1000000000) THEN 1 "
        "              ELSE CAST(:W AS numeric) / 100 END AS WSP_CENY, "
        "         CASE WHEN C.OBRH <= C.PROG OR C.OBRH = 0 THEN C.PP "
        "              ELSE (C.PROG * C.PP + (C.OBRH - C.PROG)) / C.OBRH END AS WSP_FIRMY, "
        "         CASE WHEN P.OPOZNIENIE <= C.DNI + CAST(:T1 AS integer) THEN CAST(:S1 AS numeric) "
        "              WHEN P.OPOZNIENIE <= C.DNI + CAST(:T2 AS integer) THEN CAST(:S2 AS numeric) "
        "              WHEN P.OPOZNIENIE <= C.DNI + CAST(:T3 AS integer) THEN CAST(:S3 AS numeric) "
        "              ELSE CAST(:S4 AS numeric) END AS WSP_TERMINU, "
        "         CAST(EXTRACT(YEAR FROM P.FS_DATA) AS integer) AS ROK, "
        "         CAST(EXTRACT(MONTH FROM P.FS_DATA) AS integer) AS MIESIAC "
        "    FROM POZ P "
        "    JOIN TOWAR T ON T.ID = P.X_TOWAR "
        "    JOIN FIRMY C ON C.X_FIRMA = P.X_FIRMA "
        "   CROSS JOIN OPCJE O "
        "    LEFT JOIN WARUNKI W ON W.X_FIRMA = P.X_FIRMA "
        "   WHERE ") +
           handlesSql(QStringLiteral("P.X_FIRMA"), QStringLiteral("P.X_TOWAR")) + QStringLiteral(
        "), LISTA_MIESIECY AS MATERIALIZED ("
        // Each month an invoice of the paid lines is dated in.
        "  SELECT DISTINCT ROK, MIESIAC, make_timestamp(ROK, MIESIAC, 1, 0, 0, 0) AS OD FROM CZYNNIKI"
        "), OBROTY_MIESIECY AS MATERIALIZED ("
        // His turnover in those months, from one pass over their span.
        "  SELECT CAST(EXTRACT(YEAR FROM V.DATA) AS integer) AS ROK, CAST(EXTRACT(MONTH FROM V.DATA) AS integer) AS MIESIAC, "
        "         SUM(V.WARTOSCNETTO) AS OBROT "
        "    FROM V_FS_POZYCJA V CROSS JOIN OPCJE O LEFT JOIN WARUNKI W ON W.X_FIRMA = V.X_FIRMA "
        "   WHERE V.DATA >= (SELECT MIN(OD) FROM LISTA_MIESIECY) "
        "     AND V.DATA < (SELECT MAX(OD) FROM LISTA_MIESIECY) + INTERVAL '1 month' "
        "     AND date_trunc('month', V.DATA) IN (SELECT OD FROM LISTA_MIESIECY) AND ") +
           turnoverLineSql() + QStringLiteral(
        "   GROUP BY 1, 2"
        "), MIESIACE AS MATERIALIZED ("
        // The tiered rate of each month's turnover.
        "  SELECT M.ROK, M.MIESIAC, M.OBROT, "
        "         KEL_SREDNIAWAZONA(M.OBROT, CAST(:P1 AS numeric), CAST(:R1 AS numeric), CAST(:P2 AS numeric), "
        "                           CAST(:R2 AS numeric), CAST(:P3 AS numeric), CAST(:R3 AS numeric), "
        "                           CAST(:R4 AS numeric)) AS STAWKA "
        "    FROM (SELECT L.ROK, L.MIESIAC, round(COALESCE(T.OBROT, 0), 2) AS OBROT "
        "            FROM LISTA_MIESIECY L "
        "            LEFT JOIN OBROTY_MIESIECY T ON T.ROK = L.ROK AND T.MIESIAC = L.MIESIAC) M"
        "), BAZA AS ("
        "  SELECT C.*, M.STAWKA, M.OBROT, "
        "         C.WARTOSCNETTO * C.WSP_CENY * C.WSP_FIRMY * C.WSP_TERMINU / 100 AS PODSTAWA "
        "    FROM CZYNNIKI C JOIN MIESIACE M ON M.ROK = C.ROK AND M.MIESIAC = C.MIESIAC"
        ") ");
}

// Supplies the three values shared by the settlement, commission and turnover statements. The SQL
// compares dates with >= OD and < DO, so Until has to be the first moment after the period;
// passing the last day itself would lose that day's documents.
void bindPeriod(QVariantMap& V, int UserId, const TReportPeriod& Period)
{
    V.insert(QStringLiteral("USER_ID"), UserId);
    V.insert(QStringLiteral("OD"), Period.From);
    V.insert(QStringLiteral("DO"), Period.Until);
}

} // namespace

// ---- salespeople

QString HandledSalespeopleSql()
{
    // EXISTS gives one row per salesperson however many customers are assigned to him, where a
    // plain join would repeat him for each. The ID at the end of the sort keeps people with equal
    // names in a stable order.
    return QStringLiteral("SELECT U.ID, U.NAZWISKOIMIE AS NAZWA FROM V_UZYTKOWNIK U "
                          "WHERE EXISTS (SELECT 1 FROM FIRMA_X_UZYTKOWNIK H WHERE H.X_UZYTKOWNIK = U.ID) "
                          "ORDER BY U.NAZWISKO, U.IMIE, U.ID");
}

// Lists users with a positive ID whether or not they have customers, unlike HandledSalespeopleSql.
// The sort starts with the first name because NAZWA here is taken from IMIENAZWISKO, while the
// other list sorts by surname first.
QString SalespeopleSql()
{
    return QStringLiteral("SELECT U.ID, U.IMIENAZWISKO AS NAZWA FROM V_UZYTKOWNIK U WHERE U.ID > 0 "
                          "ORDER BY U.IMIE, U.NAZWISKO, U.ID");
}

// ---- settlement commission list

QString SettlementCommissionSql()
{
    // The filter is a plain substring search in lower case: strpos knows no wildcards, so a typed
    // % matches only a percent sign. An empty or NULL filter passes every row. The tax number is
    // compared with everything but its digits removed, so it is found when typed without dashes.
    // concat_ws skips NULL columns, where || would turn the whole searched text into NULL and hide
    // the row. The filter sits outside the union so that it covers both sides, with payable
    // amounts searched in their negated form.
    return QStringLiteral("SELECT S.UZYTKOWNIK, S.ID, S.STRONA, S.NR, S.DATAROZLICZENIA, S.KWOTA, S.DOKUMENT, "
                          "       S.NAZWAZWYCZAJOWA, S.FIRMA_ADRES, S.TERMINPLATNOSCI, "
                          "       CASE WHEN COALESCE(S.OPOZNIENIE, 0) <= 0 THEN 'w terminie' "
                          "            ELSE 'spóźnione ' || S.OPOZNIENIE || ' dni' END AS SPOZNIENIE, "
                          "       GREATEST(COALESCE(S.OPOZNIENIE, 0), 0) AS DNI, S.DATAOPERACJI, S.UWAGI, "
                          "       S.TYPDOKUMENTU, S.X_DOKUMENT, S.SYMBOL, S.PROGPROC, "
                          "       round(S.KWOTA * S.PROGPROC / 100, 2) AS PROWIZJA, S.WALUTA "
                          "  FROM (") +
           settlementSide(false) + QStringLiteral(" UNION ALL ") + settlementSide(true) +
           QStringLiteral(") S "
                          " WHERE COALESCE(CAST(:FILTER AS text), '') = '' "
                          "    OR strpos(lower(concat_ws(' ', S.DOKUMENT, S.NR, S.NAZWAZWYCZAJOWA, S.SYMBOL, "
                          "                              regexp_replace(COALESCE(S.NIP, ''), '[^0-9]', '', 'g'), "
                          "                              S.FIRMA_ADRES, CAST(S.KWOTA AS text))), "
                          "              lower(CAST(:FILTER AS text))) > 0 "
                          " ORDER BY S.DATAOPERACJI DESC, S.DATAROZLICZENIA DESC, S.STRONA, S.ID DESC, S.UZYTKOWNIK");
}

// Fills the placeholders of SettlementCommissionSql. The period is bound even when WholePeriod is
// true, because the statement still contains OD and DO; CALYOKRES then makes the date test pass
// for every settlement.
QVariantMap SettlementCommissionParams(int UserId, bool WholePeriod, const TReportPeriod& Period, const QString& Filter)
{
    QVariantMap v;
    bindPeriod(v, UserId, Period);
    v.insert(QStringLiteral("CALYOKRES"), WholePeriod);
    v.insert(QStringLiteral("FILTER"), Filter);
    return v;
}

// Gives the same wording as the SPOZNIENIE column of SettlementCommissionSql, so the two must
// change together. Zero and negative days, meaning payment on or before the due date, both read as
// on time; 3 gives "spóźnione 3 dni".
QString LateText(int DaysLate)
{
    return DaysLate <= 0 ? QStringLiteral("w terminie") : QStringLiteral("spóźnione %1 dni").arg(DaysLate);
}

// ---- margin commission report

void CreateRateTable(kel::db::Connection& C)
{
    // Table and contents are set up in one transaction. A temporary table belongs to its database
    // session, so another connection sees neither the table nor the rates entered in it.
    kel::db::TransactionGuard guard(C);
    kel::db::Query(C, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS TMP_WALUTA ("
                                     "ID integer PRIMARY KEY, NAZWA varchar(100), KURS numeric(16,4) NOT NULL DEFAULT 0)"))
        .exec();
    // Can be run again within a session: the conflict branch refreshes only the name, so rates
    // already entered survive, and new currencies are added. A new one starts at rate 0, which
    // MissingRateCurrenciesSql reports as not yet entered. Currency -1 is left out because
    // MarginSql gives it the fixed rate 1.
    kel::db::Query(C, QStringLiteral("INSERT INTO TMP_WALUTA (ID, NAZWA, KURS) "
                                     "SELECT W.ID, W.NAZWA, 0 FROM WALUTA W WHERE W.ID <> -1 "
                                     "ON CONFLICT (ID) DO UPDATE SET NAZWA = EXCLUDED.NAZWA"))
        .exec();
    guard.commit();
}

// Returns the session's rates sorted by name. CreateRateTable must have run on this connection, or
// the query fails for want of the table.
QList<TCurrencyRate> ReadRates(kel::db::Connection& C)
{
    kel::db::TransactionGuard guard(C, kel::db::TransactionGuard::Mode::ReadOnly);
    kel::db::Query q(C, QStringLiteral("SELECT ID, NAZWA, KURS FROM TMP_WALUTA ORDER BY NAZWA, ID"));
    q.open();
    QList<TCurrencyRate> rates;
    // The result of first() is the loop's starting condition, so a table without rows gives an
    // empty list and no field is read.
    for (bool more = q.first(); more; more = q.next())
        rates.append({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("NAZWA")).asString(),
                      q.field(QStringLiteral("KURS")).asDecimal()});
    guard.commit();
    return rates;
}

// Changes an existing row only: an ID that CreateRateTable did not load, such as -1, matches
// nothing and the rate is not stored.
void WriteRate(kel::db::Connection& C, int CurrencyId, const kel::Decimal& Rate)
{
    kel::db::TransactionGuard guard(C);
    // The cast rounds to the column's four decimal places, so 4.12345 is kept as 4.1235. Later
    // prices are computed from that rounded rate.
    kel::db::Query q(C, QStringLiteral("UPDATE TMP_WALUTA SET KURS = CAST(:K AS numeric(16,4)) WHERE ID = :ID"));
    q.setParam(QStringLiteral("K"), dec(Rate));
    q.setParam(QStringLiteral("ID"), CurrencyId);
    q.exec();
    guard.commit();
}

namespace {

// The sales rows and their cost-layer sources, as the CTEs the margin
// statements start from.
QString marginCte()
{
    // COALESCE reads an unset flag as false; without it a NULL in B_PROFORMA would make the whole
    // condition NULL and drop the document. The salesperson test looks only at the customer's
    // assignments, not at the goods listed for him, and X_UZYTKOWNIK 0 switches it off. EXISTS
    // keeps a customer with several assignments from multiplying the rows.
    const QString salesFilter = QStringLiteral(
        "(COALESCE(F.B_FS, false) OR COALESCE(F.B_PF, false)) "
        "AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false) "
        "AND F.DATA >= CAST(:OD AS timestamp) AND F.DATA < CAST(:DO AS timestamp) "
        "AND (CAST(:X_UZYTKOWNIK AS integer) = 0 OR EXISTS (SELECT 1 FROM FIRMA_X_UZYTKOWNIK H "
        "     WHERE H.X_FIRMA = F.X_FIRMA AND H.X_UZYTKOWNIK = CAST(:X_UZYTKOWNIK AS integer))) ");
    // The inner %1 is filled twice at the end of this function: with the issued goods for the
    // first half of SPRZEDAZ and with the invoice line's goods for the second. Group 0 lets all
    // goods through.
    const QString groupFilter = QStringLiteral(
        "AND (CAST(:X_GRUPATOWAROW AS integer) = 0 OR KEL_IN_GRUPATOWARU(%1, CAST(:X_GRUPATOWAROW AS integer))) ");
    // The line's net price after the discounts (the plain net price on a
    // gross invoice), in the document's currency.
    const QString price = QStringLiteral("CASE WHEN COALESCE(F.B_BRUTTO, false) THEN round(COALESCE(L.CENANETTO, 0), 2) "
                                         "ELSE CENA_FS_POZYCJA_NETTO(L.ID) END");
    // An aggregate without GROUP BY returns exactly one row, so a line with no corrections keeps
    // its place with zeros. CENAZL converts each correction at its own document's rate and rounds
    // it before adding, because corrections to one line can carry different rates.
    const QString corrections = QStringLiteral(
        "LEFT JOIN LATERAL (SELECT COALESCE(SUM(KL.ILOSC), 0) AS ILOSC, COALESCE(SUM(KL.CENANETTO), 0) AS CENA, "
        "                          COALESCE(SUM(round(COALESCE(KL.CENANETTO, 0) * COALESCE(K.KURSWALUTY, 1), 2)), 0) AS CENAZL "
        "                     FROM KFS_X_POZYCJA KL JOIN KFS K ON K.ID = KL.X_KFS "
        "                    WHERE KL.X_FS_X_POZYCJA = L.ID) KOR ON true ");
    // The first half of SPRZEDAZ gives a row per issue line, the second a row for each invoice
    // line without one; NOT EXISTS keeps a line from appearing in both. Issued quantities are
    // reduced by the PZ_X_TOWAR rows pointing at the issue line, the others by the invoice
    // corrections. In ZRODLA a type 10 source has its duty taken off before conversion: (430 - 30)
    // / 4 = 100 in its currency, with an empty or zero rate read as 1. Type 14 prices stay as they
    // are under currency -1.
    return QStringLiteral(
               "WITH SPRZEDAZ AS ("
               "  SELECT F.ID AS X_FS, F.DATA, F.X_FIRMA, %1 AS FS_NR, L.ID AS X_POZYCJA, L.LP, "
               "         W.X_TOWAR, W.ID AS X_WZ_X_TOWAR, KEL_DOC_NR(11, Z.TYP_WYDANIA, Z.NR) AS WZ_NR, W.LP AS WZ_LP, "
               "         CAST(W.ILOSC AS numeric) AS ILOSC, "
               "         CASE WHEN COALESCE(F.B_FS, false) THEN 'Faktury z wydaniem' ELSE 'Paragony z wydaniem' END AS UWAGI, "
               "         %2 AS CENA, COALESCE(F.KURSWALUTY, 1) AS KURS, F.X_WALUTA, "
               "         -COALESCE((SELECT SUM(PX.ILOSC) FROM PZ_X_TOWAR PX WHERE PX.X_WZ_X_TOWAR = W.ID), 0) AS KOR_ILOSC, "
               "         KOR.CENA AS KOR_CENA, KOR.CENAZL AS KOR_CENAZL "
               "    FROM FS F "
               "    JOIN FS_X_POZYCJA L ON L.X_FS = F.ID "
               "    JOIN WZ_X_TOWAR W ON W.X_FS_X_POZYCJA = L.ID "
               "    JOIN WZ Z ON Z.ID = W.X_WZ "
               "    %3"
               "   WHERE %4 %5"
               "  UNION ALL "
               "  SELECT F.ID, F.DATA, F.X_FIRMA, %1, L.ID, L.LP, L.X_TOWAR, NULL, NULL, NULL, CAST(L.ILOSC AS numeric), "
               "         CASE WHEN COALESCE(F.B_FS, false) THEN 'Faktura bez wydania' ELSE 'Paragon bez wydania' END, "
               "         %2, COALESCE(F.KURSWALUTY, 1), F.X_WALUTA, KOR.ILOSC, KOR.CENA, KOR.CENAZL "
               "    FROM FS F "
               "    JOIN FS_X_POZYCJA L ON L.X_FS = F.ID "
               "    %3"
               "   WHERE %4 %6"
               "     AND NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR W WHERE W.X_FS_X_POZYCJA = L.ID)"
               "), ZRODLA AS ("
               // The cost layers of the issue lines that came from goods
               // receipts and internal receipts, with each source's price in
               // its currency and its currency's rate of the session.
               "  SELECT S.X_WZ_X_TOWAR, K.ILOSC, K.CENAZAKUPU, K.TYPDOKUMENTUZRODLA AS TYP, "
               "         CASE WHEN K.TYPDOKUMENTUZRODLA = 10 THEN "
               "                   (COALESCE(PX.CENANETTO, 0) - COALESCE(PX.CLO, 0)) / COALESCE(NULLIF(P.KURSWALUTY, 0), 1) "
               "              ELSE COALESCE(IX.CENANETTO, 0) END AS CENAWAL, "
               "         CASE WHEN K.TYPDOKUMENTUZRODLA = 10 THEN COALESCE(P.X_WALUTA, -1) ELSE -1 END AS X_WALUTA, "
               "         CASE WHEN K.TYPDOKUMENTUZRODLA = 10 THEN KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) "
               "              ELSE KEL_DOC_NR(14, 0, I.NR) END AS ZRODLO_NR, "
               "         CASE WHEN K.TYPDOKUMENTUZRODLA = 10 THEN PX.LP ELSE IX.LP END AS ZRODLO_LP, "
               "         K.ID AS X_KOSZT "
               "    FROM (SELECT DISTINCT X_WZ_X_TOWAR FROM SPRZEDAZ WHERE X_WZ_X_TOWAR IS NOT NULL) S "
               "   CROSS JOIN LATERAL GET_ZRODLO(S.X_WZ_X_TOWAR) K "
               "    LEFT JOIN PZ_X_TOWAR PX ON K.TYPDOKUMENTUZRODLA = 10 AND PX.ID = K.X_DOKUMENTZRODLO_X_TOWAR "
               "    LEFT JOIN PZ P ON P.ID = PX.X_PZ "
               "    LEFT JOIN IW_X_TOWAR IX ON K.TYPDOKUMENTUZRODLA = 14 AND IX.ID = K.X_DOKUMENTZRODLO_X_TOWAR "
               "    LEFT JOIN IW I ON I.ID = IX.X_IW "
               "   WHERE K.TYPDOKUMENTUZRODLA IN (10, 14)"
               ") ")
        .arg(salesNumberSql(QStringLiteral("F")), price, corrections, salesFilter,
             groupFilter.arg(QStringLiteral("W.X_TOWAR")), groupFilter.arg(QStringLiteral("L.X_TOWAR")));
}

} // namespace

// Averages the cost layers of each issue line by quantity and sets them against the sale. Layers
// of 3 at 10.00 and 1 at 14.00 give a purchase price of 44 / 4 = 11.00; selling 4 at 20.00 with 1
// returned then leaves 60.00 - 33.00 = 27.00 as MARZA. Lines without cost layers keep NULL
// purchase values, and both margins are NULL for them.
QString MarginSql()
{
    // A currency without a session rate counts as 0 here, which makes its layers free and inflates
    // MARZA_PROWIZJA, so MissingRateCurrenciesSql should come back empty first. MARZA may be
    // negative, while a negative MARZA_PROWIZJA is shown as NULL. CENA_PROWIZJA follows the same
    // steps as CommissionPrice; change both or neither. The source descriptions are ordered by
    // X_KOSZT so that their lines come out the same on each run.
    return marginCte() + QStringLiteral(
        ", KURSY AS ("
        "  SELECT Z.*, COALESCE(WA.NAZWA, '') AS WALUTA, "
        "         CASE WHEN Z.X_WALUTA = -1 THEN 1 ELSE COALESCE(T.KURS, 0) END AS KURS_DZIS "
        "    FROM ZRODLA Z "
        "    LEFT JOIN TMP_WALUTA T ON T.ID = Z.X_WALUTA "
        "    LEFT JOIN WALUTA WA ON WA.ID = Z.X_WALUTA"
        "), CENY AS ("
        // The commission price: today's rate, the duty, the markup, each
        // step rounded to grosze, as is each factor.
        "  SELECT K.*, "
        "         round(round(round(K.CENAWAL * K.KURS_DZIS, 2) * round(1 + CAST(:CLO AS numeric) / 100, 2), 2) "
        "               * round(1 + CAST(:NARZUT AS numeric) / 100, 2), 2) AS CENA_PROWIZJA "
        "    FROM KURSY K"
        "), ZAKUP AS ("
        "  SELECT C.X_WZ_X_TOWAR, "
        "         round(SUM(C.ILOSC * C.CENAZAKUPU) / NULLIF(SUM(C.ILOSC), 0), 2) AS CENAZAKUPU, "
        "         round(SUM(C.ILOSC * C.CENAWAL) / NULLIF(SUM(C.ILOSC), 0), 2) AS CENAZAKUPU_WAL, "
        "         round(SUM(C.ILOSC * C.CENA_PROWIZJA) / NULLIF(SUM(C.ILOSC), 0), 2) AS CENA_PROWIZJA, "
        "         string_agg(replace(CAST(trim_scale(C.ILOSC) AS text), '.', ',') || ' * ' "
        "                    || replace(to_char(round(C.CENAWAL, 2), 'FM999999999990.00'), '.', ',') || ' ' "
        "                    || C.WALUTA || ' ' || COALESCE(C.ZRODLO_NR, '') || ' Lp: ' || COALESCE(C.ZRODLO_LP, 0), "
        "                    chr(13) || chr(10) ORDER BY C.X_KOSZT) AS OPIS_WAL, "
        "         string_agg(replace(CAST(trim_scale(C.ILOSC) AS text), '.', ',') || ' * ' "
        "                    || replace(to_char(C.CENAZAKUPU, 'FM999999999990.00'), '.', ',') || ' zł ' "
        "                    || COALESCE(C.ZRODLO_NR, '') || ' Lp: ' || COALESCE(C.ZRODLO_LP, 0), "
        "                    chr(13) || chr(10) ORDER BY C.X_KOSZT) AS OPIS_ZL "
        "    FROM CENY C GROUP BY C.X_WZ_X_TOWAR"
        "), WIERSZE AS ("
        "  SELECT S.*, T.NAZWA AS TOWAR, T.SYMBOL, FI.NAZWAZWYCZAJOWA AS KONTRAHENT, WS.NAZWA AS WALUTA, "
        "         round(S.CENA * S.KURS, 2) AS CENAZL, S.ILOSC + S.KOR_ILOSC AS ILOSC_PO, "
        "         round((S.ILOSC + S.KOR_ILOSC) * (S.CENA + S.KOR_CENA), 2) AS WARTOSCNETTO, "
        "         round((S.ILOSC + S.KOR_ILOSC) * (round(S.CENA * S.KURS, 2) + S.KOR_CENAZL), 2) AS WARTOSCNETTOZL, "
        "         Z.CENAZAKUPU, Z.CENAZAKUPU_WAL, Z.CENA_PROWIZJA, Z.OPIS_WAL, Z.OPIS_ZL, "
        "         round((S.ILOSC + S.KOR_ILOSC) * Z.CENAZAKUPU, 2) AS WARTOSCZAKUPU, "
        "         round((S.ILOSC + S.KOR_ILOSC) * Z.CENAZAKUPU_WAL, 2) AS WARTOSCZAKUPU_WAL, "
        "         round((S.ILOSC + S.KOR_ILOSC) * Z.CENA_PROWIZJA, 2) AS WARTOSC_PROWIZJA "
        "    FROM SPRZEDAZ S "
        "    LEFT JOIN ZAKUP Z ON Z.X_WZ_X_TOWAR = S.X_WZ_X_TOWAR "
        "    LEFT JOIN TOWAR T ON T.ID = S.X_TOWAR "
        "    LEFT JOIN FIRMA FI ON FI.ID = S.X_FIRMA "
        "    LEFT JOIN WALUTA WS ON WS.ID = COALESCE(S.X_WALUTA, -1)"
        ") "
        "SELECT W.*, "
        "       CASE WHEN COALESCE(W.WARTOSCNETTOZL, 0) = 0 OR W.WARTOSCZAKUPU IS NULL THEN NULL "
        "            ELSE W.WARTOSCNETTOZL - W.WARTOSCZAKUPU END AS MARZA, "
        "       CASE WHEN COALESCE(W.WARTOSCNETTOZL, 0) = 0 OR W.WARTOSC_PROWIZJA IS NULL "
        "              OR W.WARTOSCNETTOZL - W.WARTOSC_PROWIZJA < 0 THEN NULL "
        "            ELSE W.WARTOSCNETTOZL - W.WARTOSC_PROWIZJA END AS MARZA_PROWIZJA "
        "  FROM WIERSZE W "
        " ORDER BY W.DATA, W.X_FS, W.LP, W.X_POZYCJA, W.WZ_LP, W.X_WZ_X_TOWAR");
}

// Names the source currencies within the report's selection that MarginSql would price at a rate
// of zero or less. It starts from the same CTEs, so it needs the same period, salesperson and
// goods group to give a matching answer; CLO and NARZUT do not occur in it.
QString MissingRateCurrenciesSql()
{
    return marginCte() + QStringLiteral(
        "SELECT DISTINCT WA.NAZWA FROM ZRODLA Z "
        "  JOIN WALUTA WA ON WA.ID = Z.X_WALUTA "
        "  LEFT JOIN TMP_WALUTA T ON T.ID = Z.X_WALUTA "
        " WHERE Z.X_WALUTA <> -1 AND COALESCE(T.KURS, 0) <= 0 "
        " ORDER BY WA.NAZWA");
}

// The margin statements call the salesperson X_UZYTKOWNIK, not USER_ID, which is why bindPeriod is
// not used. Zero for the user or the goods group means no restriction. Duty and Markup are whole
// percents, so 4 stands for a factor of 1.04.
QVariantMap MarginParams(const TReportPeriod& Period, int UserId, int GoodsGroupId, int Duty, int Markup)
{
    return {{QStringLiteral("OD"), Period.From},         {QStringLiteral("DO"), Period.Until},
            {QStringLiteral("X_UZYTKOWNIK"), UserId},    {QStringLiteral("X_GRUPATOWAROW"), GoodsGroupId},
            {QStringLiteral("CLO"), Duty},               {QStringLiteral("NARZUT"), Markup}};
}

// Mirrors CENA_PROWIZJA in MarginSql, including the rounding after each step, which can change the
// result. Price 1.03 at rate 4.27 gives 4.3981, rounded to 4.40; 4 percent duty makes 4.576, so
// 4.58; 10 percent markup makes 5.038, so 5.04. Rounding only once at the end would give 5.03.
kel::Decimal CommissionPrice(const kel::Decimal& CurrencyPrice, const kel::Decimal& Rate, int Duty, int Markup)
{
    // Whole percents divided by 100 fit exactly into two decimal places, so the factor itself
    // loses nothing.
    const kel::Decimal duty = (kel::Decimal(100 + Duty)).divided(kel::Decimal(100), 2);
    const kel::Decimal markup = (kel::Decimal(100 + Markup)).divided(kel::Decimal(100), 2);
    const kel::Decimal home = (CurrencyPrice * Rate).round(2);
    return ((home * duty).round(2) * markup).round(2);
}

// ---- commission calculation

kel::Decimal TieredRate(kel::db::Connection& C, const kel::Decimal& Turnover, const TCommissionParams& P)
{
    // Asks the same database function that the MIESIACE step uses, so a rate shown for a single
    // turnover agrees with the one in the month rows. The casts give the function numeric
    // arguments whatever type the driver binds.
    kel::db::Query q(C, QStringLiteral("SELECT KEL_SREDNIAWAZONA(CAST(:X AS numeric), CAST(:P1 AS numeric), "
                                       "CAST(:R1 AS numeric), CAST(:P2 AS numeric), CAST(:R2 AS numeric), "
                                       "CAST(:P3 AS numeric), CAST(:R3 AS numeric), CAST(:R4 AS numeric)) AS S"));
    q.setParam(QStringLiteral("X"), dec(Turnover));
    // User 0 and the empty period are only fillers: the map is built for its tier values, so their
    // names and conversion stay defined in CommissionParamValues alone.
    const QVariantMap v = CommissionParamValues(0, {}, P);
    // Copies just the tier values, since this statement has no placeholders for the user, the
    // period or the other settings in the map.
    for (const QString& name : {QStringLiteral("P1"), QStringLiteral("R1"), QStringLiteral("P2"), QStringLiteral("R2"),
                                QStringLiteral("P3"), QStringLiteral("R3"), QStringLiteral("R4")})
        q.setParam(name, v.value(name));
    q.open();
    return q.field(QStringLiteral("S")).asDecimal();
}

namespace {

// The paid lines, all of them or those of invoices dated in the month
// :MOD .. :MDO.
QString paidLinesSelect(bool OneMonth)
{
    // The month condition is applied after the CTEs, so customer turnovers and monthly rates are
    // the same as in the full list and only the rows shown are fewer. It tests the invoice date,
    // while OD and DO still limit the settlement date. Commission is rounded on each line: a base
    // of 87.50 at rate 2 gives 1.75. MOD and MDO occur in the text only when OneMonth is true.
    return paidLinesCte() +
           QStringLiteral("SELECT B.X_ROZ, B.X_FS, ") + salesNumberSql(QStringLiteral("F")) +
           QStringLiteral(" AS NR, B.FS_DATA, B.X_FIRMA, FI.NAZWAZWYCZAJOWA AS KONTRAHENT, B.DATAROZLICZENIA, "
                          "       B.TERMINPLATNOSCI, GREATEST(B.OPOZNIENIE, 0) AS SPOZNIENIE, B.UDZIAL, "
                          "       round(B.UDZIAL * 100, 2) AS PROCENT, B.X_POZYCJA, B.X_TOWAR, B.TOWAR, "
                          "       B.SYMBOL, KEL_GET_GRUPATOWARU_NAZWA(B.X_TOWAR) AS GRUPA, B.ILOSC, B.CENA, B.CENA_MIN, "
                          "       B.CENA_MAX, B.WARTOSCNETTO, B.WSP_CENY, B.WSP_FIRMY, B.WSP_TERMINU, B.PODSTAWA, "
                          "       B.PROG, B.OBRH, B.ROK, B.MIESIAC, B.OBROT, B.STAWKA, "
                          "       round(B.PODSTAWA * B.STAWKA / 100, 2) AS PROWIZJA "
                          "  FROM BAZA B JOIN FS F ON F.ID = B.X_FS LEFT JOIN FIRMA FI ON FI.ID = B.X_FIRMA ") +
           (OneMonth ? QStringLiteral(" WHERE B.FS_DATA >= CAST(:MOD AS timestamp) AND B.FS_DATA < CAST(:MDO AS timestamp) ")
                     : QString()) +
           QStringLiteral(" ORDER BY B.FS_DATA, B.X_FS, B.DATAROZLICZENIA, B.X_ROZ, B.X_POZYCJA, B.X_TOWAR");
}

} // namespace

// Takes its values from CommissionParamValues; no month placeholders are present in this form.
QString PaidLinesSql()
{
    return paidLinesSelect(false);
}

// Folds the paid lines into one row per invoice, settlement date and paid share, so two equal part
// payments on one day come out as a single row with their bases added. MAX on the rate and the
// threshold merely picks the common value, as an invoice has one month and one customer.
QString SettlementRowsSql()
{
    // Commission is rounded on the summed base, so it can differ by a grosz from the line list:
    // two lines of 0.104 are 0.10 each there, but 0.208 becomes 0.21 here. WARTOSCNETTO is the
    // value of the whole invoice, not of the paid part. CZESC is the share in whole percent.
    return paidLinesCte() +
           QStringLiteral("SELECT G.X_FS, ") + salesNumberSql(QStringLiteral("F")) +
           QStringLiteral(" AS NR, F.DATA, FI.NAZWAZWYCZAJOWA AS KONTRAHENT, G.DATAROZLICZENIA, "
                          "       CAST(round(G.UDZIAL * 100) AS integer) AS CZESC, G.SPOZNIENIE, "
                          "       round(G.PODSTAWA * G.STAWKA / 100, 2) AS PROWIZJA, "
                          "       COALESCE(F.WARTOSCNETTO_PLN, round(F.WARTOSCNETTO * COALESCE(F.KURSWALUTY, 1), 2)) "
                          "           AS WARTOSCNETTO, "
                          "       round(G.PODSTAWA, 2) AS PODSTAWA, G.PROG, F.IMIENAZWISKO AS WYSTAWIAJACY "
                          "  FROM (SELECT B.X_FS, B.DATAROZLICZENIA, B.UDZIAL, MAX(B.STAWKA) AS STAWKA, "
                          "               MAX(GREATEST(B.OPOZNIENIE, 0)) AS SPOZNIENIE, MAX(B.PROG) AS PROG, "
                          "               SUM(B.PODSTAWA) AS PODSTAWA "
                          "          FROM BAZA B GROUP BY B.X_FS, B.DATAROZLICZENIA, B.UDZIAL) G "
                          "  JOIN FS F ON F.ID = G.X_FS LEFT JOIN FIRMA FI ON FI.ID = F.X_FIRMA "
                          " ORDER BY G.DATAROZLICZENIA, F.DATA, G.X_FS, G.UDZIAL DESC");
}

// Compares what a month's whole turnover would earn with what the paid lines earn at the same
// rate. With a turnover of 10000 at rate 2, WYPRACOWANE is 200.00; a paid base of 3000 gives
// PROWIZJA 60.00. The months are those in which the paid invoices were issued, so a settlement in
// May of a March invoice counts under March.
QString MonthRowsSql()
{
    return paidLinesCte() +
           QStringLiteral("SELECT M.ROK, M.MIESIAC, M.OBROT, M.STAWKA, round(M.OBROT * M.STAWKA / 100, 2) AS WYPRACOWANE, "
                          "       round(COALESCE(S.PODSTAWA, 0) * M.STAWKA / 100, 2) AS PROWIZJA "
                          "  FROM MIESIACE M "
                          "  LEFT JOIN (SELECT ROK, MIESIAC, SUM(PODSTAWA) AS PODSTAWA FROM BAZA GROUP BY ROK, MIESIAC) S "
                          "    ON S.ROK = M.ROK AND S.MIESIAC = M.MIESIAC "
                          " ORDER BY M.ROK DESC, M.MIESIAC DESC");
}

// The line list behind one row of MonthRowsSql. It needs MonthParamValues, because
// CommissionParamValues does not supply MOD and MDO.
QString MonthPositionsSql()
{
    return paidLinesSelect(true);
}

// Gives the values for the statements built on paidLinesCte. The keys are the placeholder names in
// that SQL, so renaming one means changing both places, as well as the name list in TieredRate.
QVariantMap CommissionParamValues(int UserId, const TReportPeriod& Period, const TCommissionParams& P)
{
    QVariantMap v;
    bindPeriod(v, UserId, Period);
    v.insert(QStringLiteral("P1"), dec(P.P1));
    v.insert(QStringLiteral("P2"), dec(P.P2));
    v.insert(QStringLiteral("P3"), dec(P.P3));
    v.insert(QStringLiteral("R1"), dec(P.R1));
    v.insert(QStringLiteral("R2"), dec(P.R2));
    v.insert(QStringLiteral("R3"), dec(P.R3));
    v.insert(QStringLiteral("R4"), dec(P.R4));
    // These are days added to the customer's own allowance, not limits by themselves: with
    // DNIPLATNOSCI 7 and T1 3, a payment 10 days late still gets S1 and one 11 days late moves on
    // to the next test.
    v.insert(QStringLiteral("T1"), P.T1);
    v.insert(QStringLiteral("T2"), P.T2);
    v.insert(QStringLiteral("T3"), P.T3);
    // The S values are percents that PODSTAWA divides by 100, so 100 leaves the base whole and 0
    // removes it. S4 applies when the delay exceeds all three limits.
    v.insert(QStringLiteral("S1"), dec(P.S1));
    v.insert(QStringLiteral("S2"), dec(P.S2));
    v.insert(QStringLiteral("S3"), dec(P.S3));
    v.insert(QStringLiteral("S4"), dec(P.S4));
    // Also a percent: 50 halves the base of a line whose price lies outside CENA_MIN to CENA_MAX.
    // A price equal to either limit is still inside.
    v.insert(QStringLiteral("W"), dec(P.OutOfRange));
    return v;
}

// Keeps the report's own period next to the month. Replacing OD and DO with the month would change
// which settlements count and the customer turnovers, and the lines would no longer add up to the
// month's row.
QVariantMap MonthParamValues(int UserId, const TReportPeriod& Period, const TCommissionParams& P, int Year, int Month)
{
    QVariantMap v = CommissionParamValues(UserId, Period, P);
    const TReportPeriod month = MonthPeriod(Year, Month);
    v.insert(QStringLiteral("MOD"), month.From);
    v.insert(QStringLiteral("MDO"), month.Until);
    return v;
}

// Returns the salesperson's turnover for the period as the database function computes it. Its
// placeholders are those filled by TurnoverParamValues.
QString TurnoverSql()
{
    return QStringLiteral("SELECT KEL_OBROT_HANDLOWCA_OKRES(CAST(:OD AS timestamp), CAST(:DO AS timestamp), "
                          "CAST(:USER_ID AS integer), NULL) AS OBROT");
}

// Lists invoices, receipts and corrections with at least one line of goods the salesperson
// handles. The amounts are those of the entire document, including lines he does not handle, so
// their sum need not equal the result of TurnoverSql.
QString SalesDocumentsSql()
{
    // When no stored złoty value exists, the document value is converted at its rate, or at 1
    // without a rate. Corrections are left joined to their invoice, so one without an invoice
    // stays in: its NULL flags are read as false. The final sort uses column positions because it
    // covers the whole union: date, then type, then ID.
    return QStringLiteral("SELECT 3 AS TYP, F.ID, ") + salesNumberSql(QStringLiteral("F")) +
           QStringLiteral(" AS DOKUMENT, C.NAZWAZWYCZAJOWA AS KONTRAHENT, F.DATA, "
                          "       COALESCE(F.WARTOSCNETTO_PLN, round(F.WARTOSCNETTO * COALESCE(F.KURSWALUTY, 1), 2)) "
                          "           AS WARTOSCNETTO, "
                          "       COALESCE(F.WARTOSCBRUTTO_PLN, round(F.WARTOSCBRUTTO * COALESCE(F.KURSWALUTY, 1), 2)) "
                          "           AS WARTOSCBRUTTO "
                          "  FROM FS F LEFT JOIN FIRMA C ON C.ID = F.X_FIRMA "
                          " WHERE F.DATA >= CAST(:OD AS timestamp) AND F.DATA < CAST(:DO AS timestamp) "
                          "   AND (COALESCE(F.B_FS, false) OR COALESCE(F.B_PF, false)) "
                          "   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false) "
                          "   AND EXISTS (SELECT 1 FROM FS_X_POZYCJA L WHERE L.X_FS = F.ID "
                          "                  AND KEL_CZYPROWADZITOWAR(F.X_FIRMA, CAST(:USER_ID AS integer), L.X_TOWAR)) "
                          "UNION ALL "
                          "SELECT 5, K.ID, 'KFS ' || COALESCE(K.NR, ''), C.NAZWAZWYCZAJOWA, K.DATA, "
                          "       COALESCE(K.WARTOSCNETTO_PLN, round(K.WARTOSCNETTO * COALESCE(K.KURSWALUTY, 1), 2)), "
                          "       COALESCE(K.WARTOSCBRUTTO_PLN, round(K.WARTOSCBRUTTO * COALESCE(K.KURSWALUTY, 1), 2)) "
                          "  FROM KFS K LEFT JOIN FIRMA C ON C.ID = K.X_FIRMA LEFT JOIN FS F ON F.ID = K.X_FS "
                          " WHERE K.DATA >= CAST(:OD AS timestamp) AND K.DATA < CAST(:DO AS timestamp) "
                          "   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false) "
                          "   AND EXISTS (SELECT 1 FROM KFS_X_POZYCJA KL WHERE KL.X_KFS = K.ID "
                          "                  AND KEL_CZYPROWADZITOWAR(K.X_FIRMA, CAST(:USER_ID AS integer), KL.X_TOWAR)) "
                          " ORDER BY 5, 1, 2");
}

// Serves both TurnoverSql and SalesDocumentsSql, whose placeholders are exactly the three that
// bindPeriod sets.
QVariantMap TurnoverParamValues(int UserId, const TReportPeriod& Period)
{
    QVariantMap v;
    bindPeriod(v, UserId, Period);
    return v;
}

// Takes a single percentage of the turnover, without tiers: 1234.56 at 2.5 is 3086.4 / 100 =
// 30.864, returned as 30.86.
kel::Decimal FlatCommission(const kel::Decimal& Turnover, const kel::Decimal& Percent)
{
    return (Turnover * Percent).divided(kel::Decimal(100), 4).round(2);
}

// ---- customers of a salesperson

QString AssignedCustomersSql()
{
    // The lateral query takes at most one assignment per customer, the one with the lowest ID, so
    // repeated assignments do not repeat the customer. WARUNKI in paidLinesCte picks its row by
    // the same order, so the payment days shown here are those the calculation uses. With WSZYSCY
    // true, unassigned customers appear as well, with PRZYPISANY false and no payment days.
    return QStringLiteral("SELECT F.ID, (H.X_FIRMA IS NOT NULL) AS PRZYPISANY, "
                          "       COALESCE(F.NAZWAZWYCZAJOWA, F.NAZWA, '') AS NAZWA, H.DNIPLATNOSCI "
                          "  FROM FIRMA F "
                          "  LEFT JOIN LATERAL (SELECT X.X_FIRMA, X.DNIPLATNOSCI FROM FIRMA_X_UZYTKOWNIK X "
                          "                      WHERE X.X_FIRMA = F.ID AND X.X_UZYTKOWNIK = :U "
                          "                      ORDER BY X.ID LIMIT 1) H ON true "
                          " WHERE F.ID > 0 AND (CAST(:WSZYSCY AS boolean) OR H.X_FIRMA IS NOT NULL) "
                          " ORDER BY F.NAZWAZWYCZAJOWA, F.ID");
}

// Year and Month must form a real month, counted from 1; otherwise the date is invalid and so is
// everything derived from it.
TReportPeriod MonthPeriod(int Year, int Month)
{
    const QDate first(Year, Month, 1);
    // The end is passed as the month's last day, reached by stepping to the next month and back
    // one day. This handles month lengths and the turn of the year: February 2024 ends on the
    // 29th, and December goes through 1 January back to the 31st.
    return HalfOpenPeriod(first, first.addMonths(1).addDays(-1));
}

} // namespace kel::commissions
