/*
 * Builds the SQL text and the parameter maps behind the profitability lists. The helpers in the
 * inner namespace return pieces of SQL (row conditions, a cost subquery, rounded amounts, margin
 * columns, whole WITH steps), and the public methods assemble them into one statement. The
 * turnover and document statements share one path: S or D gathers the sales of the period, C the
 * costs, R joins and rounds them, and the last SELECT adds markup, profit and margin. Nothing is
 * kept between calls, so a statement and the map meant for it must be changed together, as they
 * meet only in the parameter names.
 */
#include "reports/turnover/ProfitabilityQueries.h"

#include "reports/base/ReportPeriod.h"
#include "reports/turnover/TurnoverQueries.h"

#include <functional>

namespace {
namespace profit {

using TQ = TTurnoverQueries;

// A row of V_FS_POZYCJA counts for the salesperson :USER_ID (0: for
// everyone): by assignments, when he handles the customer and the goods;
// otherwise when he issued the document.
QString soldBySalesperson(const QString& Row)
{
    // The outer brackets matter because callers join this text with AND; without them one OR
    // branch would let in rows of other periods or customers. With USER_ID 7 and PROWADZACY true a
    // row counts when KEL_CZYPROWADZITOWAR accepts its customer and goods for user 7, whoever
    // issued the document; with false the row's X_UZYTKOWNIK must be 7.
    return QStringLiteral("(CAST(:USER_ID AS integer) = 0 "
                          "OR (CAST(:PROWADZACY AS boolean) "
                          "AND KEL_CZYPROWADZITOWAR(%1.X_FIRMA, CAST(:USER_ID AS integer), %1.X_TOWAR)) "
                          "OR (NOT CAST(:PROWADZACY AS boolean) AND %1.X_UZYTKOWNIK = CAST(:USER_ID AS integer)))")
        .arg(Row);
}

// The cost of sales of the period summed By (KEL_KOSZT_SPRZEDAZY_WG: RODZAJ,
// ID, X_TOWAR, KOSZT), computed only with :KOSZTY.
QString costsBy(const QString& By, const QString& Customer, const QString& CustomerGroup, const QString& User,
                bool InvoiceReturns)
{
    // By goes in as a quoted literal and decides what the callers may join ID to: a month number,
    // a customer or a document. Customer, CustomerGroup and User are SQL expressions, not values,
    // so a caller can pass NULL, 0 or a cast parameter. Without :KOSZTY the result has no rows but
    // keeps its columns, so the LEFT JOINs to C work unchanged.
    return QStringLiteral("SELECT C.RODZAJ, C.ID, C.X_TOWAR, C.KOSZT "
                          "  FROM KEL_KOSZT_SPRZEDAZY_WG('%1', NULL, NULL, CAST(:OD AS timestamp), %2, %3, %4, "
                          "                              NULL, NULL, %5, %6) C "
                          " WHERE CAST(:KOSZTY AS boolean)")
        .arg(By, TQ::CostFunctionEnd(), Customer, CustomerGroup, User,
             InvoiceReturns ? QStringLiteral("true") : QStringLiteral("false"));
}

// These constants are filled during static initialisation, whose order between source files is not
// fixed, so no static initialiser elsewhere may call the statement builders.
const QString kCustomer = QStringLiteral("CAST(:FIRMA_ID AS integer)");
const QString kUser = QStringLiteral("CAST(:USER_ID AS integer)");

// A cost in full rounded to the grosz, Null without :KOSZTY, 0 for none.
QString shownCost(const QString& Cost)
{
    // The CASE keeps "may not see costs" apart from "has no cost". Without it the empty cost
    // subquery would end as 0.00 for a user without the right, and every sale would look like pure
    // profit. With :KOSZTY a cost of 12.345 becomes 12.35 and a missing one 0.00.
    return QStringLiteral("CASE WHEN CAST(:KOSZTY AS boolean) "
                          "THEN CAST(round(COALESCE(%1, 0), 2) AS numeric(16,2)) END")
        .arg(Cost);
}

// Gives the sums the column names that margins and the grids read. Rounding happens in this middle
// step, so markup, profit and margin come from the same amounts the user sees.
QString amounts(const QString& Net, const QString& Gross)
{
    return QStringLiteral("CAST(round(%1, 2) AS numeric(16,2)) AS WARTOSCNETTO, "
                          "CAST(round(%2, 2) AS numeric(16,2)) AS WARTOSCBRUTTO")
        .arg(Net, Gross);
}

// Markup, profit and margin of the row R (its WARTOSCNETTO and KOSZT).
QString margins(const QString& R)
{
    // Both names must already be columns of R, since a select list cannot use an alias defined in
    // that same list. This is why the statements compute amounts in one step and margins in the
    // next.
    const QString net = R + QStringLiteral(".WARTOSCNETTO");
    const QString cost = R + QStringLiteral(".KOSZT");
    // Net 200.00 with cost 150.00 gives (200 - 150) * 100 / 200 = 25.00. NULLIF turns a net of 0
    // into Null, so the margin is Null instead of a division error; a Null cost makes it Null as
    // well.
    return TQ::MarkupAndProfit(net, cost)
        + QStringLiteral(", CAST(round((%1 - %2) * 100 / NULLIF(%1, 0), 2) AS numeric(16,2)) AS MARZA").arg(net, cost);
}

// The sold rows V of one customer in the period for the salesperson.
QString customersRows()
{
    // The alias V is fixed here, so the statement using this condition must read V_FS_POZYCJA
    // under that name.
    return QStringLiteral("V.X_FIRMA = %1 AND %2 AND %3")
        .arg(kCustomer, TQ::PeriodOf(QStringLiteral("V.DATA")), soldBySalesperson(QStringLiteral("V")));
}

// The document F or K of a turnover row S (RODZAJ, X_DOKUMENT): NR, the
// day DATA and the moment CZAS.
QString documentJoins(const QString& Row)
{
    // A row can match at most one of the two joins, because RODZAJ cannot be 3 and 5 at once.
    // Inner joins would therefore leave no rows at all.
    return QStringLiteral("LEFT JOIN FS F ON %1.RODZAJ = 3 AND F.ID = %1.X_DOKUMENT "
                          "LEFT JOIN KFS K ON %1.RODZAJ = 5 AND K.ID = %1.X_DOKUMENT")
        .arg(Row);
}
QString documentColumns(const QString& Row)
{
    // Reads F and K, so it works only next to documentJoins for the same row alias. COALESCE takes
    // the date of whichever document matched. DATA is cut to the day for display, while CZAS keeps
    // the time for sorting.
    return QStringLiteral("%1.RODZAJ AS TYP, %1.X_DOKUMENT AS ID, "
                          "CASE WHEN %1.RODZAJ = 3 THEN %2 ELSE KEL_DOC_NR(5, 0, K.NR) END AS NR, "
                          "CAST(COALESCE(F.DATA, K.DATA) AS date) AS DATA, COALESCE(F.DATA, K.DATA) AS CZAS")
        .arg(Row, TQ::InvoiceNumber(QStringLiteral("F")));
}

// Sums the sold rows by calendar month and finds the cost under the number year * 100 + month, so
// March 2024 looks for C.ID 202403. S leads the LEFT JOIN: a month with sales but no cost stays
// with cost 0, while a cost in a month without sales does not appear. ROK_NR and MIESIAC_NR stay
// in the result because the report opens a month's lines from them.
QString customerMonths()
{
    return QStringLiteral(
               "WITH S AS (SELECT CAST(EXTRACT(YEAR FROM V.DATA) AS integer) AS ROK_NR, "
               "                  CAST(EXTRACT(MONTH FROM V.DATA) AS integer) AS MIESIAC_NR, "
               "                  SUM(V.WARTOSCNETTO) AS NETTO, SUM(V.WARTOSCBRUTTO) AS BRUTTO "
               "             FROM V_FS_POZYCJA V WHERE %1 "
               "            GROUP BY 1, 2), "
               "     C AS (%2), "
               "     R AS (SELECT CAST(S.ROK_NR AS varchar) AS ROK, S.ROK_NR, S.MIESIAC_NR, "
               "                  KEL_GET_MIESIAC(S.MIESIAC_NR) AS MIESIAC, %3, %4 AS KOSZT "
               "             FROM S LEFT JOIN C ON C.ID = S.ROK_NR * 100 + S.MIESIAC_NR) "
               "SELECT R.*, %5 FROM R ORDER BY R.ROK_NR, R.MIESIAC_NR")
        .arg(customersRows(), costsBy(QStringLiteral("MIESIAC"), kCustomer, QStringLiteral("NULL"), kUser, false),
             amounts(QStringLiteral("S.NETTO"), QStringLiteral("S.BRUTTO")), shownCost(QStringLiteral("C.KOSZT")),
             margins(QStringLiteral("R")));
}

// The goods rows G of one customer, each with its cost.
QString customerGoodsCte()
{
    // The text starts without WITH, so one caller can select from G directly and another can add a
    // further step. Sales are summed per goods item before the joins; joining first could repeat a
    // sold row and inflate its sums. The inner join to TOWAR drops sums whose goods item has no
    // row there.
    return QStringLiteral(
               "S AS (SELECT V.X_TOWAR, SUM(V.ILOSC) AS ILOSC, SUM(V.WARTOSCNETTO) AS NETTO, "
               "             SUM(V.WARTOSCBRUTTO) AS BRUTTO "
               "        FROM V_FS_POZYCJA V WHERE %1 "
               "       GROUP BY V.X_TOWAR), "
               "C AS (%2), "
               "G AS (SELECT T.ID, KEL_GET_GRUPATOWARU_ID(T.ID) AS X_GRUPA, KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, "
               "             T.NAZWA, T.SYMBOL, S.ILOSC, %3, %4 AS KOSZT "
               "        FROM S JOIN TOWAR T ON T.ID = S.X_TOWAR LEFT JOIN C ON C.X_TOWAR = S.X_TOWAR)")
        .arg(customersRows(), costsBy(QStringLiteral("TOWAR"), kCustomer, QStringLiteral("NULL"), kUser, false),
             amounts(QStringLiteral("S.NETTO"), QStringLiteral("S.BRUTTO")), shownCost(QStringLiteral("C.KOSZT")));
}

QString customerGoods()
{
    // G.ID closes the sort, so items with equal group, name and symbol keep the same order from
    // run to run.
    return QStringLiteral("WITH %1 SELECT G.*, %2 FROM G ORDER BY G.GRUPA, G.NAZWA, G.SYMBOL, G.ID")
        .arg(customerGoodsCte(), margins(QStringLiteral("G")));
}

// Sums the rows of customerGoodsCte instead of reading the sales again, so a group's amounts equal
// the total of the rounded goods rows. The margin is taken from the group's sums. Without :KOSZTY
// each item's cost is Null, and the sum of Nulls stays Null.
QString customerGroups()
{
    return QStringLiteral("WITH %1, "
                          "R AS (SELECT G.X_GRUPA AS ID, G.GRUPA, SUM(G.ILOSC) AS ILOSC, "
                          "             SUM(G.WARTOSCNETTO) AS WARTOSCNETTO, SUM(G.WARTOSCBRUTTO) AS WARTOSCBRUTTO, "
                          "             SUM(G.KOSZT) AS KOSZT "
                          "        FROM G GROUP BY G.X_GRUPA, G.GRUPA) "
                          "SELECT R.*, %2 FROM R ORDER BY R.GRUPA, R.ID")
        .arg(customerGoodsCte(), margins(QStringLiteral("R")));
}

QString customerDocuments()
{
    // The cost is joined on kind and ID together, because invoices and corrections live in
    // separate tables and may share an ID. Sorting by CZAS puts documents of one day in the order
    // of their time; TYP and ID settle equal moments.
    return QStringLiteral(
               "WITH S AS (SELECT V.RODZAJ, V.X_DOKUMENT, SUM(V.WARTOSCNETTO) AS NETTO, "
               "                  SUM(V.WARTOSCBRUTTO) AS BRUTTO "
               "             FROM V_FS_POZYCJA V WHERE %1 "
               "            GROUP BY V.RODZAJ, V.X_DOKUMENT), "
               "     C AS (%2), "
               "     R AS (SELECT %3, %4, %5 AS KOSZT "
               "             FROM S %6 "
               "             LEFT JOIN C ON C.RODZAJ = S.RODZAJ AND C.ID = S.X_DOKUMENT) "
               "SELECT R.*, %7 FROM R ORDER BY R.CZAS, R.TYP, R.ID")
        .arg(customersRows(), costsBy(QStringLiteral("DOKUMENT"), kCustomer, QStringLiteral("NULL"), kUser, true),
             documentColumns(QStringLiteral("S")), amounts(QStringLiteral("S.NETTO"), QStringLiteral("S.BRUTTO")),
             shownCost(QStringLiteral("C.KOSZT")), documentJoins(QStringLiteral("S")), margins(QStringLiteral("R")));
}

// ---- the sales documents of a period

// The invoices F (neither pro forma nor advance) and corrections K (of no
// such invoice) of the period, each kept by Where(alias, kind): TYP, ID,
// IDX, CZAS, X_FIRMA, NR, PLN totals NETTO and BRUTTO and the profile
// symbol PROFIL ("" for none).
QString salesDocumentsCte(const std::function<QString(const QString&, int)>& Where)
{
    // Where is called once per branch, with alias and kind F, 3 and then K, 5, and its text
    // follows an AND, so it must bracket its own ORs. The second branch joins the corrected
    // invoice under the alias F too, which lets the same %3 test serve both. UNION ALL takes its
    // column names from the first branch, so the order of columns in the second must match.
    return QStringLiteral(
               "D AS (SELECT 3 AS TYP, F.ID, F.IDX, F.DATA AS CZAS, F.X_FIRMA, %1 AS NR, "
               "             COALESCE(F.WARTOSCNETTO_PLN, 0) AS NETTO, COALESCE(F.WARTOSCBRUTTO_PLN, 0) AS BRUTTO, "
               "             COALESCE(GET_PROFIL_SYMBOL(3, F.ID), '') AS PROFIL "
               "        FROM FS F "
               "       WHERE %2 AND %3 AND %4 "
               "      UNION ALL "
               "      SELECT 5, K.ID, K.IDX, K.DATA, K.X_FIRMA, KEL_DOC_NR(5, 0, K.NR), "
               "             COALESCE(K.WARTOSCNETTO_PLN, 0), COALESCE(K.WARTOSCBRUTTO_PLN, 0), "
               "             COALESCE(GET_PROFIL_SYMBOL(5, K.ID), '') "
               "        FROM KFS K LEFT JOIN FS F ON F.ID = K.X_FS "
               "       WHERE %5 AND %3 AND %6)")
        .arg(TQ::InvoiceNumber(QStringLiteral("F")), TQ::PeriodOf(QStringLiteral("F.DATA")),
             TQ::NotProformaNorAdvance(QStringLiteral("F")), Where(QStringLiteral("F"), 3),
             TQ::PeriodOf(QStringLiteral("K.DATA")), Where(QStringLiteral("K"), 5));
}

// The documents D with their customer, cost and zero-cost count: R.
QString costedDocumentsCte(const std::function<QString(const QString&, int)>& Where, const QString& CustomerGroup,
                           bool ZeroCounts)
{
    // When the counts are not wanted, an empty relation with the same three columns stands in, so
    // the join to Z below stays the same and the cost function is not run.
    const QString zero = ZeroCounts
        ? QStringLiteral("SELECT Z.RODZAJ, Z.ID, Z.ZERO "
                         "  FROM KEL_KOSZT_DOKUMENTOW_ZERO(NULL, NULL, CAST(:OD AS timestamp), %1) Z "
                         " WHERE CAST(:KOSZTY AS boolean)")
              .arg(TQ::CostFunctionEnd())
        : QStringLiteral("SELECT 0 AS RODZAJ, 0 AS ID, 0 AS ZERO WHERE false");
    // D alone decides which documents appear; the cost pass is given the customer group at most,
    // and the joins discard costs of other documents. User is passed as 0, so a document carries
    // its cost whichever salesperson is chosen. C and Z must give at most one row per kind and ID,
    // or the document's totals would be repeated. The caller supplies WITH and selects from R.
    return QStringLiteral(
               "%1, "
               "C AS (%2), "
               "Z AS (%3), "
               "R AS (SELECT D.TYP, D.ID, D.IDX, D.CZAS, CAST(D.CZAS AS date) AS DATA, D.PROFIL, D.NR, "
               "             %4 AS NAZWAZWYCZAJOWA, FI.NIP, D.NETTO AS WARTOSCNETTO, D.BRUTTO AS WARTOSCBRUTTO, "
               "             %5 AS KOSZT, CASE WHEN CAST(:KOSZTY AS boolean) THEN COALESCE(Z.ZERO, 0) END AS KOSZTZERO "
               "        FROM D LEFT JOIN FIRMA FI ON FI.ID = D.X_FIRMA "
               "        LEFT JOIN C ON C.RODZAJ = D.TYP AND C.ID = D.ID "
               "        LEFT JOIN Z ON Z.RODZAJ = D.TYP AND Z.ID = D.ID)")
        .arg(salesDocumentsCte(Where),
             costsBy(QStringLiteral("DOKUMENT"), QStringLiteral("NULL"), CustomerGroup, QStringLiteral("0"), true), zero,
             TQ::CustomerShortName(QStringLiteral("FI")), shownCost(QStringLiteral("C.KOSZT")));
}

QString documentRows()
{
    // Reads the R of costedDocumentsCte. CZAS and IDX serve the sort without being returned.
    return QStringLiteral("SELECT R.TYP, R.ID, R.PROFIL, R.NR, R.DATA, R.NAZWAZWYCZAJOWA, R.NIP, R.WARTOSCNETTO, "
                          "       R.WARTOSCBRUTTO, R.KOSZT, %1, R.KOSZTZERO "
                          "  FROM R ORDER BY R.CZAS, R.IDX, R.TYP, R.ID")
        .arg(margins(QStringLiteral("R")));
}

// The report's documents: of the customer group and of the profile (a
// correction by a profile row of its own).
QString ofGroupAndProfile(const QString& Document, int Kind)
{
    // The two filters are bracketed separately so that they combine with AND: 0 switches one off
    // without touching the other. The profile is looked up by kind and ID, so a correction does
    // not inherit the profile of its invoice. Kind follows in a second arg call, which fills %2 as
    // the lowest marker left.
    return QStringLiteral("(CAST(:GRUPAFIRM_ID AS integer) = 0 "
                          "OR KEL_CZYFIRMAWGRUPIE(%1.X_FIRMA, CAST(:GRUPAFIRM_ID AS integer))) "
                          "AND (CAST(:PROFIL AS integer) = 0 "
                          "OR EXISTS (SELECT 1 FROM PROFIL_X_DOKUMENT P WHERE P.TYP = %2 "
                          "AND P.X_PROFIL = CAST(:PROFIL AS integer) AND P.X_DOKUMENT = %1.ID))")
        .arg(Document)
        .arg(Kind);
}

// Turns the report's 0 for every group into the NULL that the other cost calls pass when they have
// no group: 0 gives NULL, 5 stays 5.
const QString kCustomerGroup = QStringLiteral("NULLIF(CAST(:GRUPAFIRM_ID AS integer), 0)");

// The period detail's documents: of the warehouse (an invoice through its
// issues, a correction through its issues and return receipts) and of the
// salesperson (by assignments the customers he handles, else the issuer).
QString ofWarehouseAndSalesperson(const QString& Document, int Kind)
{
    // EXISTS asks whether at least one linked issue or receipt is of the warehouse, so several
    // links do not repeat the document. An invoice issued from two warehouses is listed under
    // both, each time with its full totals.
    const QString warehouse = Kind == 3
        ? QStringLiteral("EXISTS (SELECT 1 FROM WZ_X_FS L JOIN WZ W ON W.ID = L.X_WZ "
                         "WHERE L.X_FS = %1.ID AND W.X_MAGAZYN = CAST(:MAGAZYN_ID AS integer))")
              .arg(Document)
        : QStringLiteral("(EXISTS (SELECT 1 FROM WZ_X_KFS L JOIN WZ W ON W.ID = L.X_WZ "
                         "WHERE L.X_KFS = %1.ID AND W.X_MAGAZYN = CAST(:MAGAZYN_ID AS integer)) "
                         "OR EXISTS (SELECT 1 FROM PZ_X_KFS L JOIN PZ P ON P.ID = L.X_PZ "
                         "WHERE L.X_KFS = %1.ID AND P.X_MAGAZYN = CAST(:MAGAZYN_ID AS integer)))")
              .arg(Document);
    // Both values go in with one arg call, so the inserted warehouse text is not searched for
    // markers again. The chosen salesperson is matched on the whole document, not on its lines as
    // in soldBySalesperson.
    return QStringLiteral("(CAST(:MAGAZYN_ID AS integer) = 0 OR %1) "
                          "AND (CAST(:USER_ID AS integer) = 0 "
                          "OR (NOT CAST(:PROWADZACY AS boolean) AND %2.X_UZYTKOWNIK = CAST(:USER_ID AS integer)) "
                          "OR (CAST(:PROWADZACY AS boolean) "
                          "AND KEL_CZYPROWADZIFIRME(%2.X_FIRMA, CAST(:USER_ID AS integer))))")
        .arg(warehouse, Document);
}

QVariantMap periodParams(const QDate& From, const QDate& To, bool Costs)
{
    // The filter's last day is included, while :DO is excluded: 1 to 31 March becomes 1 March
    // 00:00 up to 1 April 00:00, so a sale at 15:00 on 31 March counts.
    const TReportPeriod period = HalfOpenPeriod(From, To);
    return {{QStringLiteral("OD"), period.From}, {QStringLiteral("DO"), period.Until}, {QStringLiteral("KOSZTY"), Costs}};
}

} // namespace profit
} // namespace

QString TProfitabilityQueries::CustomersSql()
{
    using namespace profit;
    // The salesperson condition works on sold rows, before the sums, while the customer group is
    // tested afterwards on whole customers in R. The group passed to the cost function narrows the
    // cost pass, but the WHERE in R decides which customers are listed. Customers without matching
    // sales have no row in S and do not appear.
    return QStringLiteral(
               "WITH S AS (SELECT V.X_FIRMA, SUM(V.WARTOSCNETTO) AS NETTO, SUM(V.WARTOSCBRUTTO) AS BRUTTO "
               "             FROM V_FS_POZYCJA V "
               "            WHERE %1 AND %2 "
               "            GROUP BY V.X_FIRMA), "
               "     C AS (%3), "
               "     R AS (SELECT F.ID, %4 AS NAZWAZWYCZAJOWA, F.SYMBOL, %5, %6 AS KOSZT "
               "             FROM S JOIN FIRMA F ON F.ID = S.X_FIRMA "
               "             LEFT JOIN C ON C.ID = S.X_FIRMA "
               "            WHERE CAST(:WSZYSTKIE AS boolean) "
               "               OR KEL_IN_GRUPAFIRM(F.ID, CAST(:GRUPA_ID AS integer))) "
               "SELECT R.*, %7 FROM R ORDER BY R.NAZWAZWYCZAJOWA, R.ID")
        .arg(TQ::PeriodOf(QStringLiteral("V.DATA")), soldBySalesperson(QStringLiteral("V")),
             costsBy(QStringLiteral("FIRMA"), QStringLiteral("NULL"), QStringLiteral("NULLIF(CAST(:GRUPA_ID AS integer), 0)"),
                     kUser, false),
             TQ::CustomerShortName(QStringLiteral("F")), amounts(QStringLiteral("S.NETTO"), QStringLiteral("S.BRUTTO")),
             shownCost(QStringLiteral("C.KOSZT")), margins(QStringLiteral("R")));
}

QVariantMap TProfitabilityQueries::CustomersParams(const TCustomerProfitFilter& Filter)
{
    QVariantMap p = profit::periodParams(Filter.From, Filter.To, Filter.Costs);
    p.insert(QStringLiteral("USER_ID"), Filter.SalespersonId);
    p.insert(QStringLiteral("PROWADZACY"), Filter.ByAssignments);
    p.insert(QStringLiteral("GRUPA_ID"), Filter.CustomerGroupId);
    // Group 0 must come with WSZYSTKIE true, otherwise the statement would ask KEL_IN_GRUPAFIRM
    // about group 0 instead of listing every customer.
    p.insert(QStringLiteral("WSZYSTKIE"), Filter.CustomerGroupId == 0);
    return p;
}

QString TProfitabilityQueries::CustomerDetailSql(TCustomerDetailView View)
{
    switch (View) {
    case TCustomerDetailView::Months:
        return profit::customerMonths();
    case TCustomerDetailView::Goods:
        return profit::customerGoods();
    case TCustomerDetailView::Groups:
        return profit::customerGroups();
    case TCustomerDetailView::Documents:
        return profit::customerDocuments();
    }
    // Reached only with a value outside the enumeration. A new view needs its own case, or its
    // grid gets an empty statement.
    return QString();
}

QVariantMap TProfitabilityQueries::CustomerDetailParams(const TCustomerProfitFilter& Filter, int CustomerId)
{
    // Starts from the parameters of the customer list, so the details cover the same period,
    // salesperson and cost right as the row they belong to.
    QVariantMap p = CustomersParams(Filter);
    p.insert(QStringLiteral("FIRMA_ID"), CustomerId);
    return p;
}

// Gives one row per document and goods item, however many positions of the document hold that
// item. The cost must be joined on kind, document and item together; without the item, each line
// would be repeated for every item of the document that has a cost.
QString TProfitabilityQueries::CustomerLinesSql()
{
    using namespace profit;
    // A goods or group limit applies only when its flag is set and its ID is not 0. Group -1
    // therefore does filter, to goods whose main group comes back as -1. Nine values are filled in
    // one arg call and %10 in a second, which searches the text already filled in, so none of the
    // nine may contain a percent sign followed by a digit.
    return QStringLiteral(
               "WITH S AS (SELECT V.RODZAJ, V.X_DOKUMENT, V.X_TOWAR, V.X_FIRMA, SUM(V.ILOSC) AS ILOSC, "
               "                  SUM(V.WARTOSCNETTO) AS NETTO, SUM(V.WARTOSCBRUTTO) AS BRUTTO "
               "             FROM V_FS_POZYCJA V "
               "            WHERE (%1 = 0 OR V.X_FIRMA = %1) AND %2 AND %3 "
               "              AND (NOT CAST(:WGTOWARU AS boolean) OR CAST(:TOWAR_ID AS integer) = 0 "
               "                   OR V.X_TOWAR = CAST(:TOWAR_ID AS integer)) "
               "              AND (NOT CAST(:WGGRUPY AS boolean) OR CAST(:GRUPA_ID AS integer) = 0 "
               "                   OR KEL_GET_GRUPATOWARU_ID(V.X_TOWAR) = CAST(:GRUPA_ID AS integer)) "
               "            GROUP BY V.RODZAJ, V.X_DOKUMENT, V.X_TOWAR, V.X_FIRMA), "
               "     C AS (%4), "
               "     R AS (SELECT %5, %6 AS NAZWAZWYCZAJOWA, S.X_TOWAR, T.NAZWA AS TOWAR, S.ILOSC, %7, %8 AS KOSZT "
               "             FROM S %9 "
               "             LEFT JOIN FIRMA FI ON FI.ID = S.X_FIRMA "
               "             LEFT JOIN TOWAR T ON T.ID = S.X_TOWAR "
               "             LEFT JOIN C ON C.RODZAJ = S.RODZAJ AND C.ID = S.X_DOKUMENT AND C.X_TOWAR = S.X_TOWAR) "
               "SELECT R.*, %10 FROM R ORDER BY R.CZAS, R.TYP, R.ID, R.TOWAR")
        .arg(kCustomer, TQ::PeriodOf(QStringLiteral("V.DATA")), soldBySalesperson(QStringLiteral("V")),
             costsBy(QStringLiteral("DOKUMENT_TOWAR"), QStringLiteral("NULLIF(%1, 0)").arg(kCustomer),
                     QStringLiteral("NULL"), QStringLiteral("0"), true),
             documentColumns(QStringLiteral("S")), TQ::CustomerShortName(QStringLiteral("FI")),
             amounts(QStringLiteral("S.NETTO"), QStringLiteral("S.BRUTTO")), shownCost(QStringLiteral("C.KOSZT")),
             documentJoins(QStringLiteral("S")))
        .arg(margins(QStringLiteral("R")));
}

QVariantMap TProfitabilityQueries::CustomerLinesParams(const TCustomerLinesFilter& Filter)
{
    QVariantMap p = profit::periodParams(Filter.From, Filter.To, Filter.Costs);
    p.insert(QStringLiteral("FIRMA_ID"), Filter.CustomerId);
    p.insert(QStringLiteral("USER_ID"), Filter.SalespersonId);
    p.insert(QStringLiteral("PROWADZACY"), Filter.ByAssignments);
    p.insert(QStringLiteral("WGTOWARU"), Filter.ByGoods);
    p.insert(QStringLiteral("TOWAR_ID"), Filter.GoodsId);
    p.insert(QStringLiteral("WGGRUPY"), Filter.ByGroup);
    // GRUPA_ID is the goods group here, but the customer group in CustomersParams, so the two maps
    // cannot be exchanged.
    p.insert(QStringLiteral("GRUPA_ID"), Filter.GroupId);
    return p;
}

QString TProfitabilityQueries::SalesDocumentsSql()
{
    using namespace profit;
    return QStringLiteral("WITH %1 %2").arg(costedDocumentsCte(ofGroupAndProfile, kCustomerGroup, true), documentRows());
}

QString TProfitabilityQueries::SalesMonthsSql()
{
    using namespace profit;
    // The documents are summed first and the margin is taken from the sums. Net 100 with cost 50
    // and net 300 with cost 270 give 400 and 320, so a margin of 20.00, not the average of 50 and
    // 10. Zero-cost counts are switched off because no column here reads them.
    return QStringLiteral(
               "WITH %1, "
               "M AS (SELECT CAST(EXTRACT(YEAR FROM R.CZAS) AS integer) AS ROK_NR, "
               "             CAST(EXTRACT(MONTH FROM R.CZAS) AS integer) AS MIESIAC_NR, R.PROFIL, "
               "             SUM(R.WARTOSCNETTO) AS WARTOSCNETTO, SUM(R.WARTOSCBRUTTO) AS WARTOSCBRUTTO, "
               "             SUM(R.KOSZT) AS KOSZT "
               "        FROM R GROUP BY 1, 2, 3) "
               "SELECT CAST(M.ROK_NR AS varchar) AS ROK, M.ROK_NR, M.MIESIAC_NR, KEL_GET_MIESIAC(M.MIESIAC_NR) AS MIESIAC, "
               "       M.PROFIL, M.WARTOSCNETTO, M.WARTOSCBRUTTO, M.KOSZT, %2 "
               "  FROM M ORDER BY M.ROK_NR, M.MIESIAC_NR, M.PROFIL")
        .arg(costedDocumentsCte(ofGroupAndProfile, kCustomerGroup, false), margins(QStringLiteral("M")));
}

QVariantMap TProfitabilityQueries::SalesParams(const TSalesProfitFilter& Filter)
{
    QVariantMap p = profit::periodParams(Filter.From, Filter.To, Filter.Costs);
    p.insert(QStringLiteral("GRUPAFIRM_ID"), Filter.CustomerGroupId);
    p.insert(QStringLiteral("PROFIL"), Filter.ProfileId);
    return p;
}

QString TProfitabilityQueries::PeriodDocumentsSql()
{
    using namespace profit;
    // No customer group limits this list, so the cost function gets NULL and the statement needs
    // no GRUPAFIRM_ID, which PeriodDocumentsParams does not supply.
    return QStringLiteral("WITH %1 %2")
        .arg(costedDocumentsCte(ofWarehouseAndSalesperson, QStringLiteral("NULL"), true), documentRows());
}

QVariantMap TProfitabilityQueries::PeriodDocumentsParams(const TSalesPeriodFilter& Filter)
{
    QVariantMap p = profit::periodParams(Filter.From, Filter.To, Filter.Costs);
    p.insert(QStringLiteral("MAGAZYN_ID"), Filter.WarehouseId);
    p.insert(QStringLiteral("USER_ID"), Filter.SalespersonId);
    p.insert(QStringLiteral("PROWADZACY"), Filter.ByAssignments);
    return p;
}

QString TProfitabilityQueries::CustomerGroupsSql()
{
    // ID 0 has to stay out of the rows, because the filters use 0 for every customer.
    return QStringLiteral("SELECT ID, NAZWA FROM GRUPAFIRM WHERE ID > 0 ORDER BY NAZWA, ID");
}

QString TProfitabilityQueries::ProfilesSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM PROFIL ORDER BY NAZWA, ID");
}

QString TProfitabilityQueries::UsersSql()
{
    return QStringLiteral("SELECT ID, IMIENAZWISKO AS NAZWA FROM V_UZYTKOWNIK WHERE ID > 0 "
                          "ORDER BY IMIE, NAZWISKO, ID");
}
