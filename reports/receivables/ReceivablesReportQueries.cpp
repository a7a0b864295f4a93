/*
 * Composes the SQL, bound values and captions for two reports: open receivables or payables on a
 * day, and receivables aged by delay. An on-the-day statement is a chain of CTEs: P holds the
 * run's values, NO and ZO work out what is still open, U joins a side's own rows with negated
 * offsets from the other table, and an item or summary SELECT reads U. The text depends on the
 * side alone; kind, bounds and filter travel as values. A placeholder added to a statement
 * therefore needs an entry in the matching parameter map. No query is run here and no state is
 * kept.
 */
#include "reports/receivables/ReceivablesReportQueries.h"

#include "core/MirtUtils.h"
#include "platform/db/SqlText.h"
#include "reports/base/ReportPeriod.h"

namespace kel::receivablesreport {

namespace {

// The run's parameters, read once.
const char* const kParams =
    "P AS (SELECT CAST(:DATA AS date) AS DZIEN, CAST(:DO AS timestamp) AS KONIEC, "
    "             CAST(:RODZAJ AS integer) AS RODZAJ, CAST(:DNI_OD AS integer) AS DNI_OD, "
    "             CAST(:DNI_DO AS integer) AS DNI_DO, CAST(:FZ_DATA_ORYGINALU AS boolean) AS FZ_DATA)";

// What each receivable and payable holds open on the day, with what the
// branches test: the flag that puts it on the other side and, for the
// counter item of a cash or bank document, whether that payment waits to
// be assigned. A payable of a purchase invoice takes its supplier's date
// when the run asks for it.
const char* const kOpenItems =
    "RN AS (SELECT R.X_NALEZNOSC AS ID, SUM(R.KWOTA) AS KWOTA FROM ROZLICZENIENALEZNOSCI R CROSS JOIN P "
    "        WHERE R.DATAROZLICZENIA <= P.DZIEN GROUP BY R.X_NALEZNOSC), "
    "RZ AS (SELECT R.X_ZOBOWIAZANIE AS ID, SUM(R.KWOTA) AS KWOTA FROM ROZLICZENIEZOBOWIAZANIA R CROSS JOIN P "
    "        WHERE R.DATAROZLICZENIA <= P.DZIEN GROUP BY R.X_ZOBOWIAZANIE), "
    "NO AS (SELECT N.ID, N.NR, N.DOKUMENT, N.UWAGI, N.X_DOKUMENT, COALESCE(N.TYPDOKUMENTU, 0) AS TYPDOKUMENTU, "
    "              N.X_FIRMA, N.TERMINPLATNOSCI, N.DATA, N.X_WALUTA, "
    "              COALESCE(N.NALEZNOSC, 0) - COALESCE(RN.KWOTA, 0) AS OTWARTE, "
    "              COALESCE(N.B_ZOBOWIAZANIE, FALSE) AS B_INNA_STRONA, "
    "              COALESCE(V.B_DO_ROZLICZENIA, FALSE) AS B_DO_ROZLICZENIA "
    "         FROM NALEZNOSC N LEFT JOIN RN ON RN.ID = N.ID "
    "         LEFT JOIN V_DOKUMENT_TYP_KWITU V ON N.TYPDOKUMENTU IN (2, 8) AND V.TYPDOKUMENTU = N.TYPDOKUMENTU "
    "              AND V.X_DOKUMENT = N.X_DOKUMENT), "
    "ZO AS (SELECT Z.ID, Z.NR, Z.DOKUMENT, Z.UWAGI, Z.X_DOKUMENT, COALESCE(Z.TYPDOKUMENTU, 0) AS TYPDOKUMENTU, "
    "              Z.X_FIRMA, Z.TERMINPLATNOSCI, "
    "              CASE WHEN Z.TYPDOKUMENTU = 4 AND P.FZ_DATA THEN COALESCE(CAST(FZ.DATAWYSTAWIENIA AS timestamp), Z.DATA) "
    "                   ELSE Z.DATA END AS DATA, "
    "              Z.X_WALUTA, COALESCE(Z.ZOBOWIAZANIE, 0) - COALESCE(RZ.KWOTA, 0) AS OTWARTE, "
    "              COALESCE(Z.B_NALEZNOSC, FALSE) AS B_INNA_STRONA, "
    "              COALESCE(V.B_DO_ROZLICZENIA, FALSE) AS B_DO_ROZLICZENIA "
    "         FROM ZOBOWIAZANIE Z CROSS JOIN P LEFT JOIN RZ ON RZ.ID = Z.ID "
    "         LEFT JOIN FZ ON Z.TYPDOKUMENTU = 4 AND FZ.ID = Z.X_DOKUMENT "
    "         LEFT JOIN V_DOKUMENT_TYP_KWITU V ON Z.TYPDOKUMENTU IN (1, 7) AND V.TYPDOKUMENTU = Z.TYPDOKUMENTU "
    "              AND V.X_DOKUMENT = Z.X_DOKUMENT)";

// Open on the day, taken by the kind of run (issued by the day, or due by
// it) and, where bounds are given, by how late it is on the day.
const char* const kOnTheDay =
    "X.OTWARTE > 0 "
    "AND CASE WHEN P.RODZAJ = 0 THEN X.DATA < P.KONIEC ELSE X.TERMINPLATNOSCI <= P.DZIEN END "
    "AND (P.DNI_OD = 0 OR P.DZIEN - X.TERMINPLATNOSCI >= P.DNI_OD) "
    "AND (P.DNI_DO = 0 OR P.DZIEN - X.TERMINPLATNOSCI <= P.DNI_DO)";

// The side's own items, and the other table's items that offset them
// (negated). Receivables: every receivable but the counter items of cash
// and bank payouts and those kept among payables; against them payments
// received that wait to be assigned, sales corrections that lower a debt
// and payables kept among receivables. Payables mirror it.
QString items(TSide Side)
{
    const bool rec = Side == TSide::Receivables;
    const QString own = rec ? QStringLiteral("NO") : QStringLiteral("ZO");
    const QString other = rec ? QStringLiteral("ZO") : QStringLiteral("NO");
    // NO and ZO turn a missing TYPDOKUMENTU into 0, so NOT IN yields true for such an item. On a
    // NULL it would yield NULL and the row would silently drop out.
    const QString ownTest = rec ? QStringLiteral("X.TYPDOKUMENTU NOT IN (2, 8) AND NOT X.B_INNA_STRONA")
                                : QStringLiteral("X.TYPDOKUMENTU NOT IN (1, 7) AND NOT X.B_INNA_STRONA");
    // The document type is tested before the flag. A row of type 1 or 7 in ZO offsets receivables
    // only while its payment waits to be assigned, whatever B_INNA_STRONA says. A type 5 row
    // offsets without any flag and still remains among the payables' own items, since the own test
    // there excludes just 1 and 7.
    const QString otherTest = rec ? QStringLiteral("CASE WHEN X.TYPDOKUMENTU IN (1, 7) THEN X.B_DO_ROZLICZENIA "
                                                   "WHEN X.TYPDOKUMENTU = 5 THEN TRUE ELSE X.B_INNA_STRONA END")
                                  : QStringLiteral("CASE WHEN X.TYPDOKUMENTU IN (2, 8) THEN X.B_DO_ROZLICZENIA "
                                                   "WHEN X.TYPDOKUMENTU = 6 THEN TRUE ELSE X.B_INNA_STRONA END");
    // Both halves of the UNION take this one list, because UNION ALL matches columns by position;
    // the names come from the first half.
    const QString columns = QStringLiteral("X.ID, X.NR, X.DOKUMENT, X.UWAGI, X.X_DOKUMENT, X.TYPDOKUMENTU, X.X_FIRMA, "
                                           "X.TERMINPLATNOSCI, X.DATA, X.X_WALUTA");
    // The result stops after the last CTE, so the caller must append a SELECT. The multi-string
    // arg() fills all places in one pass, and %3 and %6 are used in both halves, so the day and
    // delay tests are the same for own and offsetting rows. A ZO payable with 200 open that
    // offsets receivables enters U as NALZOBTYP 1 and KWOTA -200.
    return QStringLiteral("WITH %1, %2, "
                          "U AS (SELECT 0 AS NALZOBTYP, %3, X.OTWARTE AS KWOTA FROM %4 X CROSS JOIN P "
                          "       WHERE (%5) AND %6 "
                          "      UNION ALL "
                          "      SELECT 1, %3, -X.OTWARTE FROM %7 X CROSS JOIN P "
                          "       WHERE (%8) AND %6) ")
        .arg(QString::fromLatin1(kParams), QString::fromLatin1(kOpenItems), columns, own, ownTest,
             QString::fromLatin1(kOnTheDay), other, otherTest);
}

// LEFT joins keep an item whose customer or currency row is not found; its joined columns are then
// NULL.
const char* const kCustomerJoins =
    "LEFT JOIN FIRMA F ON F.ID = U.X_FIRMA "
    // Items without a currency are in the home currency.
    "LEFT JOIN WALUTA W ON W.ID = CASE WHEN COALESCE(U.X_WALUTA, 0) = 0 THEN -1 ELSE U.X_WALUTA END ";

// In SQL a NULL operand makes the whole concatenation NULL, hence the COALESCE. For an item
// without a customer the address is ', ', which still matches a pattern of bare percent signs, so
// an unfiltered list does not lose it.
const char* const kAddress = "(COALESCE(F.FIRMA_ADRES, '') || ', ' || COALESCE(F.MIASTO, ''))";

} // namespace

// A number outside the enum counts as receivables.
TSide SideOfKind(int Kind)
{
    return Kind == rkZobowiazania || Kind == rkPrognozaZobowiazan ? TSide::Payables : TSide::Receivables;
}

bool IsForecast(int Kind)
{
    return Kind == rkPrognozaNaleznosci || Kind == rkPrognozaZobowiazan;
}

// Both forecasts, and any unknown number, share the default name, so the name alone does not tell
// the side.
QString KindName(int Kind)
{
    switch (Kind) {
    case rkNaleznosci:
        return QStringLiteral("Należności");
    case rkZobowiazania:
        return QStringLiteral("Zobowiązania");
    default:
        return QStringLiteral("Prognoza rozliczeń");
    }
}

// On the 15th, an item due on the 10th gets SPOZNIENIEI 5 and '5 dni'; one due on the 20th gets -5
// and an empty text; one due that day gets '0 dni'. Sorting by X_FIRMA after the name keeps
// customers with equal names apart, and NALZOBTYP before ID settles ties between rows of two
// tables whose ids may coincide.
QString ItemsSql(TSide Side)
{
    return items(Side) + QStringLiteral(
                             "SELECT U.ID, U.NALZOBTYP, U.NR, U.DOKUMENT, F.NAZWAZWYCZAJOWA, "
                             "       CAST(U.KWOTA AS numeric(16,2)) AS KWOTA, U.X_DOKUMENT, U.TYPDOKUMENTU, U.X_FIRMA, "
                             "       U.TERMINPLATNOSCI, P.DZIEN - U.TERMINPLATNOSCI AS SPOZNIENIEI, "
                             "       CASE WHEN P.DZIEN - U.TERMINPLATNOSCI >= 0 "
                             "            THEN CAST(P.DZIEN - U.TERMINPLATNOSCI AS varchar) || ' dni' ELSE '' END "
                             "         AS SPOZNIENIE, "
                             "       %1 AS FIRMA_ADRES, CAST(LEFT(U.UWAGI, 1000) AS varchar(1000)) AS UWAGI, F.SYMBOL, "
                             "       U.DATA, W.NAZWA AS WALUTA, W.ID AS X_WALUTA, F.TELEFON, F.FAX, F.KONTAKT "
                             "  FROM U CROSS JOIN P %2"
                             " WHERE (U.DOKUMENT ILIKE :FILTER OR U.NR ILIKE :FILTER OR F.NAZWAZWYCZAJOWA ILIKE :FILTER "
                             "        OR %1 ILIKE :FILTER) "
                             " ORDER BY F.NAZWAZWYCZAJOWA, U.X_FIRMA, U.TERMINPLATNOSCI, U.DATA, U.NALZOBTYP, U.ID")
                             .arg(QString::fromLatin1(kAddress), QString::fromLatin1(kCustomerJoins));
}

// Currency is part of the grouping, so amounts in different currencies are not added. Items of 100
// and -30 in one currency give a row of 70, and a customer whose items cancel out still gets a row
// of 0. The filter looks at name and address only: a text that matches just a document number
// finds rows in ItemsSql but none here.
QString SummarySql(TSide Side)
{
    return items(Side) + QStringLiteral(
                             "SELECT 0 AS ID, 0 AS NALZOBTYP, CAST('' AS varchar) AS NR, CAST('' AS varchar) AS DOKUMENT, "
                             "       F.NAZWAZWYCZAJOWA, CAST(SUM(U.KWOTA) AS numeric(16,2)) AS KWOTA, 0 AS X_DOKUMENT, "
                             "       0 AS TYPDOKUMENTU, U.X_FIRMA, CURRENT_DATE AS TERMINPLATNOSCI, "
                             "       CAST(NULL AS integer) AS SPOZNIENIEI, CAST('' AS varchar) AS SPOZNIENIE, "
                             "       %1 AS FIRMA_ADRES, CAST('' AS varchar(1000)) AS UWAGI, F.SYMBOL, "
                             "       CAST(CURRENT_DATE AS timestamp) AS DATA, W.NAZWA AS WALUTA, W.ID AS X_WALUTA, "
                             "       F.TELEFON, F.FAX, F.KONTAKT "
                             "  FROM U %2"
                             " WHERE (F.NAZWAZWYCZAJOWA ILIKE :FILTER OR %1 ILIKE :FILTER) "
                             " GROUP BY U.X_FIRMA, F.NAZWAZWYCZAJOWA, F.FIRMA_ADRES, F.MIASTO, F.SYMBOL, F.TELEFON, "
                             "          F.FAX, F.KONTAKT, W.ID, W.NAZWA "
                             " ORDER BY F.NAZWAZWYCZAJOWA, U.X_FIRMA, W.ID")
                             .arg(QString::fromLatin1(kAddress), QString::fromLatin1(kCustomerJoins));
}

// The side is not among the values. The caller has to pair this map with the statement built for
// SideOfKind(Params.Kind).
QVariantMap OnDayParams(const TOnDayParams& Params)
{
    // For the 15th, Until is midnight starting the 16th, so an item stamped 18:40 on the 15th
    // still passes DATA < KONIEC.
    const TReportPeriod day = HalfOpenPeriod(Params.Day, Params.Day);
    // The delay bounds hold for the runs on the day only.
    const bool bounds = !IsForecast(Params.Kind);
    QVariantMap p;
    p.insert(QStringLiteral("DATA"), Params.Day);
    p.insert(QStringLiteral("DO"), day.Until);
    p.insert(QStringLiteral("RODZAJ"), IsForecast(Params.Kind) ? 1 : 0);
    // Zero switches a bound off in the SQL. With bounds 10 and 30, an item 12 days late passes and
    // one 31 days late does not. An item without a due date passes only while both bounds are 0,
    // because a comparison with NULL is not true.
    p.insert(QStringLiteral("DNI_OD"), bounds ? Params.MinDelay : 0);
    p.insert(QStringLiteral("DNI_DO"), bounds ? Params.MaxDelay : 0);
    // Forecasts select by due date, so the choice of issue date is left off for them.
    p.insert(QStringLiteral("FZ_DATA_ORYGINALU"), Params.Kind == rkZobowiazania && Params.SupplierDate);
    p.insert(QStringLiteral("FILTER"), QStringLiteral("%") + kel::db::likePattern(Params.Filter) + QStringLiteral("%"));
    return p;
}

// The filter is inserted into its own fragment and no later arg() runs over the text, so a filter
// containing %1 prints as typed.
QString PrintCaption(const TOnDayParams& Params)
{
    QString text = QStringLiteral("Stan na dzień %1").arg(ShortDateText(Params.Day));
    if (!Params.Filter.isEmpty())
        text += QStringLiteral(", filtr: %1").arg(Params.Filter);
    // The case with both bounds must be tested first, since each single-bound branch would match
    // it too. Bounds 10 and 30 give ", spóźnione pomiędzy 10 a 30 dni".
    if (!IsForecast(Params.Kind)) {
        if (Params.MinDelay > 0 && Params.MaxDelay > 0)
            text += QStringLiteral(", spóźnione pomiędzy %1 a %2 dni").arg(Params.MinDelay).arg(Params.MaxDelay);
        else if (Params.MinDelay > 0)
            text += QStringLiteral(", spóźnione więcej niż %1 dni").arg(Params.MinDelay);
        else if (Params.MaxDelay > 0)
            text += QStringLiteral(", spóźnione mniej niż %1 dni").arg(Params.MaxDelay);
    }
    return text;
}

// CTE A yields one delay and one PLN amount per unpaid invoice. An open 100 at rate 4.3215 becomes
// 432.15, and rounding happens before summing, so the six bands add up to SUMA exactly. The bands
// cover every whole number of days without gaps: 30 days late falls in SPOZNIENIE1_30, 31 in the
// next. The inner joins leave out receivables without an FS row or a customer. Offsets such as
// unassigned payments are not deducted, unlike in the on-the-day report.
QString AgeingSql()
{
    // Sales invoices only (not receipts, pro forma invoices, corrections or
    // items entered by hand), valued in PLN at the invoice's own rate. An
    // invoice without a due date counts as current.
    return QStringLiteral(
        "WITH P AS (SELECT CAST(:DATA AS date) AS DZIEN, CAST(:DO AS timestamp) AS KONIEC), "
        "RN AS (SELECT R.X_NALEZNOSC AS ID, SUM(R.KWOTA) AS KWOTA FROM ROZLICZENIENALEZNOSCI R CROSS JOIN P "
        "        WHERE R.DATAROZLICZENIA <= P.DZIEN GROUP BY R.X_NALEZNOSC), "
        "A AS (SELECT N.X_FIRMA, COALESCE(P.DZIEN - N.TERMINPLATNOSCI, 0) AS DNI, "
        "             CAST(round((COALESCE(N.NALEZNOSC, 0) - COALESCE(RN.KWOTA, 0)) * COALESCE(S.KURSWALUTY, 1), 2) "
        "                  AS numeric(16,2)) AS PLN "
        "        FROM NALEZNOSC N CROSS JOIN P "
        "        JOIN FS S ON S.ID = N.X_DOKUMENT "
        "        LEFT JOIN RN ON RN.ID = N.ID "
        "       WHERE N.TYPDOKUMENTU = 3 AND COALESCE(S.B_FS, FALSE) AND NOT COALESCE(S.B_PROFORMA, FALSE) "
        "         AND NOT COALESCE(N.B_ZOBOWIAZANIE, FALSE) AND N.DATA < P.KONIEC "
        "         AND COALESCE(N.NALEZNOSC, 0) - COALESCE(RN.KWOTA, 0) > 0) "
        "SELECT F.ID, F.NAZWAZWYCZAJOWA, "
        "       CAST(CASE WHEN COALESCE(SameCyfry(F.NIP), '') <> '' THEN SameCyfry(F.NIP) ELSE F.NUMERVAT END "
        "            AS varchar) AS NIP, "
        "       F.FIRMA_ADRES, F.MIASTO, "
        "       CAST(COALESCE(SUM(A.PLN) FILTER (WHERE A.DNI <= 0), 0) AS numeric(16,2)) AS SPOZNIENIE0, "
        "       CAST(COALESCE(SUM(A.PLN) FILTER (WHERE A.DNI BETWEEN 1 AND 30), 0) AS numeric(16,2)) AS SPOZNIENIE1_30, "
        "       CAST(COALESCE(SUM(A.PLN) FILTER (WHERE A.DNI BETWEEN 31 AND 60), 0) AS numeric(16,2)) AS SPOZNIENIE31_60, "
        "       CAST(COALESCE(SUM(A.PLN) FILTER (WHERE A.DNI BETWEEN 61 AND 90), 0) AS numeric(16,2)) AS SPOZNIENIE61_90, "
        "       CAST(COALESCE(SUM(A.PLN) FILTER (WHERE A.DNI BETWEEN 91 AND 120), 0) AS numeric(16,2)) "
        "            AS SPOZNIENIE91_120, "
        "       CAST(COALESCE(SUM(A.PLN) FILTER (WHERE A.DNI >= 121), 0) AS numeric(16,2)) AS SPOZNIENIE121, "
        "       CAST(SUM(A.PLN) AS numeric(16,2)) AS SUMA "
        "  FROM A JOIN FIRMA F ON F.ID = A.X_FIRMA "
        " WHERE (F.NAZWAZWYCZAJOWA ILIKE :FILTER OR COALESCE(F.FIRMA_ADRES, '') ILIKE :FILTER) "
        " GROUP BY F.ID, F.NAZWAZWYCZAJOWA, F.NIP, F.NUMERVAT, F.FIRMA_ADRES, F.MIASTO "
        " ORDER BY F.NAZWAZWYCZAJOWA, F.ID");
}

// Binds exactly the three names AgeingSql uses; the delay bands are fixed in the statement and
// take no value.
QVariantMap AgeingParams(const QDate& Day, const QString& Filter)
{
    QVariantMap p;
    p.insert(QStringLiteral("DATA"), Day);
    p.insert(QStringLiteral("DO"), HalfOpenPeriod(Day, Day).Until);
    p.insert(QStringLiteral("FILTER"), QStringLiteral("%") + kel::db::likePattern(Filter) + QStringLiteral("%"));
    return p;
}

QString AgeingPrintCaption(const QDate& Day, const QString& Filter)
{
    QString text = QStringLiteral("Stan na dzień %1").arg(ShortDateText(Day));
    if (!Filter.isEmpty())
        text += QStringLiteral(", filtr: %1").arg(Filter);
    return text;
}

} // namespace kel::receivablesreport
