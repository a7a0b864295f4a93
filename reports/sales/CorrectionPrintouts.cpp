/*
 * Prints sales corrections, corrections of advance invoices, correction notes and the goods
 * schedule of an invoice. Each path loads a head row and datasets, describes the job in a
 * TOutputRequest and passes it to RunOutput, whose Fill callback attaches the datasets and sets
 * the template's variables. Both sales corrections travel as a KfsCall through printKFSPass, where
 * Advance switches kind, template and some variables. Corrections and notes go through
 * RunCopyPasses and query the database again in each pass; the schedule runs once. The registered
 * raw text printer is the one piece of state that outlives a call.
 */
#include "reports/sales/CorrectionPrintouts.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/vornConversion.h"
#include "platform/base/NumberFormat.h"
#include "reports/output/TemplateBlocks.h"
#include "reports/sales/PrintoutQueries.h"
#include "reports/sales/PrintoutQuantities.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;
using kel::report::DisplayFormat;
using kel::report::Memo;
using kel::report::Page;
using kel::report::Report;

namespace kel::reports {
namespace {

using namespace printouts;

// The goods schedule is filed under this group as well; correction notes use the finance group.
const QString CorrectionGroup = QStringLiteral("Dokumenty sprzedaży");
const QString FinanceGroup = QStringLiteral("Dokumenty finansowe");

QString correctionDate(const QVariant& value) { return DisplayFormat::shortDate().apply(value); }
// Trimmed because the amount is set into sentences or directly before a currency symbol.
QString money(const Decimal& d) { return FormatNumber(d, u",#0.00").trimmed(); }

// The goods description by T_TYP as on the invoice: 1 adds the PKWiU, 2 the
// barcode (the invoice line's, else the goods'), 3 both; a service line
// prints its own text.
int goodsTextType()
{
    // The two settings work in opposite directions: the first adds its part when it is off, the
    // second when it is on. With the first off and the second on the result is 3; with the first
    // on and the second off it is 0. The value also steers the SYMBOL column of the line queries,
    // which holds the PKWiU only when the description does not.
    int t = 0;
    if (!PrintParamBoolean(*DM, 3, 5))
        t += 1;
    if (PrintParamBoolean(*DM, 3, 3))
        t += 2;
    return t;
}

// ---- sales correction

// NUMER: the title and number, and below it the document corrected.
const char* const KfsHeadSql =
    "SELECT K.ID, K.NR, K.DATA, K.DATASPRZEDAZY, K.TERMINPLATNOSCI, K.X_FIRMA, K.X_FS, "
    "COALESCE(K.X_WALUTA, -1) AS X_WALUTA, COALESCE(K.KURSWALUTY, 1) AS KURSWALUTY, K.DATAKURSU, K.ODEBRAL, "
    "K.IMIENAZWISKO, K.IMIENAZWISKO_DUPLIKAT, K.UWAGI, K.SPRZEDAWCA_OPIS, K.NABYWCA_OPIS, "
    "COALESCE(K.WARTOSCNETTO, 0) AS WARTOSCNETTO, COALESCE(K.WARTOSCVAT, 0) AS WARTOSCVAT, "
    "COALESCE(K.WARTOSCBRUTTO, 0) AS WARTOSCBRUTTO, COALESCE(K.WARTOSCBRUTTO_PLN, 0) AS WARTOSCBRUTTO_PLN, "
    "COALESCE(K.B_BRUTTO, false) AS B_BRUTTO, CASE WHEN COALESCE(K.X_WALUTA, -1) = -1 THEN '' ELSE COALESCE(W.NAZWA, '') END AS WALUTA, COALESCE(W.SYMBOL, 'zł') AS WALUTA_SYMBOL, "
    "COALESCE(FP.NAZWA, '') || CASE WHEN COALESCE(FP.DNI, 0) > 0 THEN ' ' || FP.DNI || ' dni' ELSE '' END AS FORMA_DNI, "
    "TRIM(COALESCE(C.NRDOSTAWCY, '')) AS NRDOSTAWCY, TRIM(COALESCE(C.ADRESDOSTAWY, '')) AS ADRESDOSTAWY, "
    "TRIM(COALESCE(F.NRZAMOWIENIA, '')) AS NRZAMOWIENIA, COALESCE(F.DATA, K.DATAFS) AS DATAFS, "
    "'Faktura korygująca VAT nr ' || COALESCE(K.NR, '') || "
    "COALESCE(chr(13) || chr(10) || CASE WHEN COALESCE(F.B_ZALICZKA, false) THEN 'do faktury zaliczkowej ' "
    "                         WHEN F.ID IS NOT NULL AND NOT COALESCE(F.B_FS, true) THEN 'do paragonu ' "
    "                         ELSE 'do faktury ' END "
    "  || NULLIF(TRIM(CASE WHEN F.ID IS NOT NULL AND NOT COALESCE(F.B_FS, true) "
    "                      THEN COALESCE(NULLIF(TRIM(F.NRPAR), ''), F.NR) "
    "                      ELSE COALESCE(F.NR, K.NUMERFS) END), ''), '') AS NUMER "
    "FROM KFS K LEFT JOIN FS F ON F.ID = K.X_FS LEFT JOIN WALUTA W ON W.ID = K.X_WALUTA "
    "LEFT JOIN FORMAPLATNOSCI FP ON FP.ID = K.X_FORMAPLATNOSCI LEFT JOIN FIRMA C ON C.ID = K.X_FIRMA "
    "WHERE K.ID = :KFS_ID";

// A line the correction changes (or every line with PRINTALL).
#define KFS_LINES_FROM                                                                                               \
    " FROM KFS_X_POZYCJA P LEFT JOIN TOWAR G ON G.ID = P.X_TOWAR "                                                  \
    "LEFT JOIN FS_X_POZYCJA FP ON FP.ID = P.X_FS_X_POZYCJA "                                                         \
    "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "                         \
    "LEFT JOIN VAT V0 ON V0.ID = P.X_VAT LEFT JOIN VAT V1 ON V1.ID = COALESCE(P.X_VAT_NEW, P.X_VAT) "                  \
    "WHERE P.X_KFS = :KFS_ID AND (CAST(:PRINTALL AS boolean) OR COALESCE(P.ILOSC, 0) <> 0 "                          \
    "  OR COALESCE(P.CENANETTO, 0) <> 0 OR COALESCE(P.CENABRUTTO, 0) <> 0 OR COALESCE(P.WARTOSCBRUTTO, 0) <> 0 "      \
    "  OR P.X_VAT_NEW IS DISTINCT FROM P.X_VAT) "                                                                    \
    "ORDER BY P.LP, P.ID"

// Ends in a comma, so a statement must go on with its own value columns and close with
// KFS_LINES_FROM, which defines the aliases P, G, FP and J used here. As macros the two join with
// the string literals around them, and the lines before, after and in difference then differ in
// their values and rate while text, selection and order stay the same. For types 1 and 3 SYMBOL is
// the customer's own symbol for the goods, else the goods' symbol.
#define KFS_LINE_TEXT                                                                                                \
    "SELECT P.ID, P.LP, "                                                                                            \
    "CASE WHEN COALESCE(G.B_USLUGA, 0) = 2 THEN COALESCE(NULLIF(TRIM(P.TRESC), ''), G.NAZWA) "                        \
    "     ELSE COALESCE(G.NAZWA, P.TRESC) END "                                                                      \
    "  || CASE WHEN CAST(:T_TYP AS integer) IN (1, 3) THEN chr(10) || 'PKWIU: ' || COALESCE(G.PKWIU, '') ELSE '' END " \
    "  || CASE WHEN CAST(:T_TYP AS integer) IN (2, 3) "                                                               \
    "     THEN chr(10) || 'KOD PAS.: ' || COALESCE(NULLIF(TRIM(FP.KODKRESKOWY), ''), G.KODKRESKOWY, '') ELSE '' END "   \
    "  AS TOWAR, "                                                                                                   \
    "CASE WHEN CAST(:T_TYP AS integer) IN (1, 3) "                                                                   \
    "  THEN COALESCE((SELECT S.SYMBOL FROM SYMBOLTOWARU S WHERE S.X_TOWAR = P.X_TOWAR AND S.X_FIRMA = :FIRMA_ID), "     \
    "                G.SYMBOL) ELSE G.PKWIU END AS SYMBOL, J.NAZWA AS JM, "

// After the correction: the old values plus the differences, at the new rate.
const char* const KfsLinesAfterSql =
    KFS_LINE_TEXT
    "COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0) AS ILOSC, V1.NAZWA AS STAWKA, "
    "COALESCE(P.CENANETTO_OLD, 0) + COALESCE(P.CENANETTO, 0) AS CENANETTO, "
    "COALESCE(P.CENABRUTTO_OLD, 0) + COALESCE(P.CENABRUTTO, 0) AS CENABRUTTO, "
    "COALESCE(P.WARTOSCNETTO_OLD, 0) + COALESCE(P.WARTOSCNETTO, 0) AS WARTOSCNETTO, "
    "COALESCE(P.WARTOSCVAT_OLD, 0) + COALESCE(P.WARTOSCVAT, 0) AS WARTOSCVAT, "
    "COALESCE(P.WARTOSCBRUTTO_OLD, 0) + COALESCE(P.WARTOSCBRUTTO, 0) AS WARTOSCBRUTTO" KFS_LINES_FROM;

// The differences, at the new rate.
const char* const KfsLinesDifferenceSql =
    KFS_LINE_TEXT
    "COALESCE(P.ILOSC, 0) AS ILOSC, V1.NAZWA AS STAWKA, COALESCE(P.CENANETTO, 0) AS CENANETTO, "
    "COALESCE(P.CENABRUTTO, 0) AS CENABRUTTO, COALESCE(P.WARTOSCNETTO, 0) AS WARTOSCNETTO, "
    "COALESCE(P.WARTOSCVAT, 0) AS WARTOSCVAT, COALESCE(P.WARTOSCBRUTTO, 0) AS WARTOSCBRUTTO" KFS_LINES_FROM;

// Before the correction, as the corrected invoice X_FS stood, at the old rate.
const char* const KfsLinesBeforeSql =
    KFS_LINE_TEXT
    "COALESCE(P.ILOSC_OLD, 0) AS ILOSC, V0.NAZWA AS STAWKA, COALESCE(P.CENANETTO_OLD, 0) AS CENANETTO, "
    "COALESCE(P.CENABRUTTO_OLD, 0) AS CENABRUTTO, COALESCE(P.WARTOSCNETTO_OLD, 0) AS WARTOSCNETTO, "
    "COALESCE(P.WARTOSCVAT_OLD, 0) AS WARTOSCVAT, COALESCE(P.WARTOSCBRUTTO_OLD, 0) AS WARTOSCBRUTTO, "
    "CAST(:X_FS AS integer) AS X_FS" KFS_LINES_FROM;

// The differences by rate, as the correction's own totals count them (new
// values at the new rate less old values at the old one; advance
// corrections by their own rates). A rate the correction leaves unchanged
// shows only with every line.
const char* const KfsVatSql =
    "SELECT V.ID, COALESCE(V.NAZWA, V.VAT || '%') AS STAWKA, W.NETTO AS WARTOSCNETTO, W.VAT AS WARTOSCVAT, "
    "W.BRUTTO AS WARTOSCBRUTTO FROM VAT V CROSS JOIN LATERAL KEL_KFS_WARTOSCI(:KFS_ID, V.ID, false, 0) W "
    "WHERE V.ID IN (SELECT P.X_VAT FROM KFS_X_POZYCJA P WHERE P.X_KFS = :KFS_ID "
    "               UNION SELECT P.X_VAT_NEW FROM KFS_X_POZYCJA P WHERE P.X_KFS = :KFS_ID "
    "               UNION SELECT Z.X_VAT FROM KFS_ZALICZKA Z JOIN FS_ZALICZKA FZ ON FZ.ID = Z.X_FS_ZALICZKA "
    "                     JOIN FS_X_POZYCJA FL ON FL.ID = FZ.X_FS_X_POZYCJA JOIN KFS K ON K.X_FS = FL.X_FS "
    "                     WHERE K.ID = :KFS_ID AND COALESCE(K.B_ZALICZKA, false)) "
    "  AND (CAST(:PRINTALL AS boolean) OR W.NETTO <> 0 OR W.VAT <> 0 OR W.BRUTTO <> 0) "
    "ORDER BY V.VAT DESC NULLS LAST, 2";

// W is a single row of totals that the join repeats beside every line, hence MAX: a SUM would
// multiply it by the number of lines. The LEFT JOIN ON true keeps W when no line qualifies, and
// the before and after sums are then 0. A line of 1000 net lowered by 200 gives NETTO_PRZED 1000
// and NETTO_PO 800. The line condition repeats the one in KFS_LINES_FROM; change both together, or
// the sums stop matching the printed lines.
const char* const KfsSumsSql =
    "SELECT COALESCE(SUM(L.NETTO_PRZED), 0) AS NETTO_PRZED, COALESCE(SUM(L.VAT_PRZED), 0) AS VAT_PRZED, "
    "COALESCE(SUM(L.BRUTTO_PRZED), 0) AS BRUTTO_PRZED, "
    "COALESCE(SUM(L.NETTO_PRZED + L.NETTO), 0) AS NETTO_PO, COALESCE(SUM(L.VAT_PRZED + L.VAT), 0) AS VAT_PO, "
    "COALESCE(SUM(L.BRUTTO_PRZED + L.BRUTTO), 0) AS BRUTTO_PO, "
    "MAX(W.NETTO) AS WARTOSCNETTO, MAX(W.VAT) AS WARTOSCVAT, MAX(W.BRUTTO) AS WARTOSCBRUTTO "
    "FROM KEL_KFS_WARTOSCI(:KFS_ID, NULL, false, 0) W LEFT JOIN ("
    "  SELECT COALESCE(P.WARTOSCNETTO_OLD, 0) AS NETTO_PRZED, COALESCE(P.WARTOSCVAT_OLD, 0) AS VAT_PRZED, "
    "  COALESCE(P.WARTOSCBRUTTO_OLD, 0) AS BRUTTO_PRZED, COALESCE(P.WARTOSCNETTO, 0) AS NETTO, "
    "  COALESCE(P.WARTOSCVAT, 0) AS VAT, COALESCE(P.WARTOSCBRUTTO, 0) AS BRUTTO FROM KFS_X_POZYCJA P "
    "  WHERE P.X_KFS = :KFS_ID AND (CAST(:PRINTALL AS boolean) OR COALESCE(P.ILOSC, 0) <> 0 "
    "    OR COALESCE(P.CENANETTO, 0) <> 0 OR COALESCE(P.CENABRUTTO, 0) <> 0 OR COALESCE(P.WARTOSCBRUTTO, 0) <> 0 "
    "    OR P.X_VAT_NEW IS DISTINCT FROM P.X_VAT)) L ON true";

// WARTOSC is the difference, as with the goods lines: 50 before and -50 give 0 after. Without
// WSZYSTKIE an extra line that did not change is left out.
const char* const KfsExtraLinesSql =
    "SELECT D.ID, D.OPIS, COALESCE(D.WARTOSC_OLD, 0) AS WARTOSC_PRZED, COALESCE(D.WARTOSC, 0) AS WARTOSC, "
    "COALESCE(D.WARTOSC_OLD, 0) + COALESCE(D.WARTOSC, 0) AS WARTOSC_PO FROM KFS_X_POZYCJADODATKOWA D "
    "WHERE D.X_KFS = :KFS_ID AND (CAST(:WSZYSTKIE AS boolean) OR COALESCE(D.WARTOSC, 0) <> 0) ORDER BY D.ID";

// The earlier corrections of the same invoice, which this one's "before"
// values already include.
const char* const KfsHistorySql =
    "SELECT K.ID, K.NR, K.DATA FROM KFS K WHERE K.X_FS = CAST(:FS_ID AS integer) AND K.ID < :KFS_ID "
    "ORDER BY K.ID";

// The advance invoice's advance by rate, its correction, and the two
// together.
const char* const AdvanceSql =
    "SELECT COALESCE(V.NAZWA, FZ.VAT * 100 || '%') AS STAWKA, SUM(COALESCE(FZ.WARTOSCNETTO, 0)) AS WARTOSCNETTO, "
    "SUM(COALESCE(FZ.WARTOSCVAT, 0)) AS WARTOSCVAT, SUM(COALESCE(FZ.WARTOSCBRUTTO, 0)) AS WARTOSCBRUTTO "
    "FROM FS_ZALICZKA FZ JOIN FS_X_POZYCJA P ON P.ID = FZ.X_FS_X_POZYCJA LEFT JOIN VAT V ON V.ID = FZ.X_VAT "
    "WHERE P.X_FS = :DOC_ID GROUP BY 1, FZ.VAT ORDER BY FZ.VAT DESC NULLS LAST";
// DOC_ID is the advance invoice here, not the correction, so the rows of all its corrections are
// added up. They are grouped by the correction row's own rate.
const char* const AdvanceCorrectionSql =
    "SELECT COALESCE(V.NAZWA, Z.VAT * 100 || '%') AS STAWKA, SUM(COALESCE(Z.WARTOSCNETTO, 0)) AS WARTOSCNETTO, "
    "SUM(COALESCE(Z.WARTOSCVAT, 0)) AS WARTOSCVAT, SUM(COALESCE(Z.WARTOSCBRUTTO, 0)) AS WARTOSCBRUTTO "
    "FROM KFS_ZALICZKA Z JOIN FS_ZALICZKA FZ ON FZ.ID = Z.X_FS_ZALICZKA "
    "JOIN FS_X_POZYCJA P ON P.ID = FZ.X_FS_X_POZYCJA LEFT JOIN VAT V ON V.ID = Z.X_VAT "
    "WHERE P.X_FS = :DOC_ID GROUP BY 1, Z.VAT ORDER BY Z.VAT DESC NULLS LAST";
// Corrections are summed per advance row before the join. For an advance of 100 with corrections
// of -10 and -20 this gives 70; joined row by row, the 100 would count twice and give 170. The
// LEFT JOIN keeps advances that were not corrected. A correction is counted under the rate of the
// advance it changes, even if its own row names another.
const char* const AdvanceAfterSql =
    "SELECT COALESCE(V.NAZWA, FZ.VAT * 100 || '%') AS STAWKA, "
    "SUM(COALESCE(FZ.WARTOSCNETTO, 0) + COALESCE(K.NETTO, 0)) AS WARTOSCNETTO, "
    "SUM(COALESCE(FZ.WARTOSCVAT, 0) + COALESCE(K.VAT, 0)) AS WARTOSCVAT, "
    "SUM(COALESCE(FZ.WARTOSCBRUTTO, 0) + COALESCE(K.BRUTTO, 0)) AS WARTOSCBRUTTO "
    "FROM FS_ZALICZKA FZ JOIN FS_X_POZYCJA P ON P.ID = FZ.X_FS_X_POZYCJA LEFT JOIN VAT V ON V.ID = FZ.X_VAT "
    "LEFT JOIN (SELECT Z.X_FS_ZALICZKA, SUM(Z.WARTOSCNETTO) AS NETTO, SUM(Z.WARTOSCVAT) AS VAT, "
    "           SUM(Z.WARTOSCBRUTTO) AS BRUTTO FROM KFS_ZALICZKA Z GROUP BY Z.X_FS_ZALICZKA) K "
    "  ON K.X_FS_ZALICZKA = FZ.ID "
    "WHERE P.X_FS = :DOC_ID GROUP BY 1, FZ.VAT ORDER BY FZ.VAT DESC NULLS LAST";

// The first seven fields are filled by position in PrintKFS and PrintKFSZaliczka. Inserting or
// reordering one there shifts the values without a compile error wherever the types convert, so
// new fields belong at the end with a default.
struct KfsCall {
    int KfsId;
    int Marking;
    int ProfileId;
    bool AllLines;
    bool LogoFlag;
    int Copies;
    bool Duplicate;
    // The correction of an advance invoice.
    bool Advance = false;
    // Read only when Advance is set; it becomes the DOC_ID of the three advance datasets.
    int AdvanceFsId = 0;
    QString CurrencySymbol;
    Decimal AdvanceAmount;
    // Signed: it is added to AdvanceAmount, so an advance of 1000 lowered by 200 needs -200 here
    // to print 800.
    Decimal CorrectionAmount;
};

// A static inside a function is created on first use, so a printer can be registered during
// another unit's static initialisation whatever the order. It starts empty, and the reference
// returned lets SetKFSTextPrinter assign to it.
KFSTextPrinter& kfsTextPrinter()
{
    static KFSTextPrinter printer;
    return printer;
}

// Runs one pass and returns what RunOutput returns. Loaded is set inside Fill, so it stays
// untouched when the run ends before the report is filled. The callbacks hold references to head,
// queries, raw and other locals, which is sound only while they are called before this function
// returns.
int printKFSPass(TMirtReports& Reports, Connection& C, const KfsCall& A, int Pass, bool& Loaded)
{
    const int tTyp = goodsTextType();
    // The correction of an advance prints unchanged lines too, whatever the caller asked for.
    const bool all = A.Advance || A.AllLines;
    Queries queries(C);
    // Must come first: the customer and the corrected invoice read from it are parameters of later
    // queries, and b_brutto decides the template.
    Query& headQuery = queries.add(QStringLiteral("frKFS"), KfsHeadSql, {{"KFS_ID", A.KfsId}});
    const Row head(headQuery);
    const int customer = head.integer("x_firma");
    const QVariant invoice = head.value("x_fs");
    queries.add(QStringLiteral("frKFSGrupowaneVAT"), KfsVatSql, {{"KFS_ID", A.KfsId}, {"PRINTALL", all}});
    queries.add(QStringLiteral("frKFSSumy"), KfsSumsSql, {{"KFS_ID", A.KfsId}, {"PRINTALL", all}});
    // The three line datasets share these values, so they select the same lines for the same
    // customer and description type.
    const Params lineParams{{"T_TYP", tTyp}, {"KFS_ID", A.KfsId}, {"FIRMA_ID", customer}, {"PRINTALL", all}};
    queries.add(QStringLiteral("frPozycjeKFS"), KfsLinesAfterSql, lineParams);
    queries.add(QStringLiteral("frPozycjeKFSRoznice"), KfsLinesDifferenceSql, lineParams);
    // Copied because only the "before" statement has a placeholder for the corrected invoice; the
    // other two would receive a parameter they do not name.
    Params beforeParams = lineParams;
    beforeParams.push_back({QStringLiteral("X_FS"), invoice});
    queries.add(QStringLiteral("frPozycjeFSDoKFS"), KfsLinesBeforeSql, beforeParams);
    queries.add(QStringLiteral("frPozycjeDodatkoweKFS"), KfsExtraLinesSql, {{"KFS_ID", A.KfsId}, {"WSZYSTKIE", all}});
    // A correction without a linked invoice passes NULL here, which equals nothing in SQL, so its
    // history is empty. The reference is kept for the loop in Fill.
    Query& history = queries.add(QStringLiteral("frKFSHist"), KfsHistorySql, {{"FS_ID", invoice}, {"KFS_ID", A.KfsId}});
    // These datasets exist only in this variant, so the template of an ordinary correction cannot
    // rely on them.
    if (A.Advance) {
        queries.add(QStringLiteral("frZaliczka"), AdvanceSql, {{"DOC_ID", A.AdvanceFsId}});
        queries.add(QStringLiteral("frKFSZaliczka"), AdvanceCorrectionSql, {{"DOC_ID", A.AdvanceFsId}});
        queries.add(QStringLiteral("frKFSZaliczkaFSZaliczka"), AdvanceAfterSql, {{"DOC_ID", A.AdvanceFsId}});
    }

    TOutputRequest rq;
    // The correction of an advance has no raw text printout: its kind has
    // none registered.
    rq.Kind = A.Advance ? QStringLiteral("KFS_ZALICZKA") : QStringLiteral("KFS");
    // Gross and net layouts exist for the ordinary correction only; an advance correction uses one
    // template whatever b_brutto says.
    rq.TemplateName = A.Advance ? GetKFSZaliczkaTemplate() : GetKFSTemplate(head.boolean("b_brutto"));
    rq.Copies = A.Copies;
    rq.PrintsWorkstation = true;
    rq.ProfileId = A.ProfileId;
    rq.LogoFlag = A.LogoFlag;
    rq.CustomerId = customer;
    rq.Right = Right::CreateSalesDocuments;
    rq.Group = CorrectionGroup;
    rq.NameSuffix = NameSuffixFor(Reports, Pass);
    rq.Number = [&](Report&) { return head.text("numer"); };
    // The raw printout runs after Fill, which has made the amount in words.
    TKFSTextArguments raw;
    // RawText is set only when a printer is registered. The printer is copied into the callback,
    // while raw is captured by reference because its content is assigned later, in Fill; a copy
    // taken here would stay empty.
    if (!A.Advance && kfsTextPrinter()) {
        const KFSTextPrinter printer = kfsTextPrinter();
        rq.RawText = [printer, &raw, &C](QWidget* Parent) { return printer(raw, C, Parent); };
    }
    rq.Fill = [&](Report& R) {
        Loaded = true;
        queries.attach(R);
        auto set = [&](const QString& name, const QString& text) { TMirtReports::SetReportVariable(R, name, text); };
        SetPartyBlocks(R, C, customer, head.text("sprzedawca_opis"), head.text("nabywca_opis"));

        // KfsHeadSql replaces a missing currency with -1, so -1 covers both the home currency and
        // no currency at all.
        const bool foreign = head.integer("x_waluta") != -1;
        const QString currency = head.text("waluta");
        // A correction without a rate date shows its own date beside the rate.
        const QVariant rateDay = head.value("datakursu").isNull() ? head.value("data") : head.value("datakursu");
        const QString rateDate = correctionDate(rateDay.toDate());
        set(QStringLiteral("KURS_PL"),
            foreign ? QStringLiteral("Wartość podatku VAT wyliczona wg kursu %1 z dnia %2 1 %1 = %3 PLN")
                          .arg(currency, rateDate, FormatNumber(head.decimal("kurswaluty"), u",#0.0000").trimmed())
                    : QString());
        // An advance correction leaves this variable alone. Otherwise it gets the sentence when
        // the currency is foreign and the print setting is on, and an empty text when either is
        // missing.
        if (!A.Advance)
            set(QStringLiteral("KWOTAPLNSLOWNIE"),
                foreign && PrintParamBoolean(*DM, 3, 8)
                    ? QStringLiteral("Wartość faktury korygującej w PLN wynosi %1 wg kursu %2 z dnia %3")
                          .arg(money(head.decimal("wartoscbrutto_pln")), currency, rateDate)
                    : QString());

        R.setVariable(QStringLiteral("TTYP"), tTyp);
        // Old and new quantities are printed side by side, so they take the finer precision of the
        // two documents: 0 decimals on the correction and 3 on the invoice give 3. Without a
        // linked invoice the correction decides alone.
        int decimals = GetKFSQuantityDecimals(A.KfsId, C);
        if (!invoice.isNull())
            decimals = std::max(decimals, GetFSQuantityDecimals(invoice.toInt(), C));
        R.setVariable(QStringLiteral("DEC_ILOSC"), decimals);
        set(QStringLiteral("Col1"), QStringLiteral("Nazwa towaru"));

        if (!A.Advance) {
            // Numbers follow the id order of KfsHistorySql. With no earlier correction both the
            // list and its label are blank, so no label stands alone on the printout.
            QStringList numbers;
            for (bool ok = history.first(); ok; ok = history.next())
                numbers << history.field(QStringLiteral("nr")).asString();
            const QString joined = numbers.join(QStringLiteral(", "));
            set(QStringLiteral("Historia"), joined);
            set(QStringLiteral("LHistoria"), joined.trimmed().isEmpty() ? QString() : QStringLiteral("Uwzględnia korekty:"));
        }

        // The sign picks the caption and the words use the absolute value: -123 prints as a
        // decrease with 123 in words. Zero takes the decrease caption, and so does every advance
        // correction.
        const Decimal grossValue = head.decimal("wartoscbrutto");
        set(QStringLiteral("ZZ"), !A.Advance && grossValue > Decimal() ? QStringLiteral("Zwiększenie wartości:")
                                                                         : QStringLiteral("Zmniejszenie wartości:"));
        set(QStringLiteral("PrintType"), PrintTypeText(A.Marking, Pass, A.Duplicate, Reports.DuplicateDate(), -1, C, false));
        // The head query gives an empty currency name for the home currency, so the words fall
        // back to "zł", while the raw text arguments fall back to "PLN".
        const QString wordsCurrency = currency.trimmed().isEmpty() ? QStringLiteral("zł") : currency;
        set(QStringLiteral("KWOTASLOWNIE"), AmountInWords(wordsCurrency, grossValue.abs()));
        // Filled for the RawText callback, which sees this same object. The gross value keeps its
        // sign here although the words beside it are of the absolute amount.
        raw = TKFSTextArguments{A.KfsId, A.AllLines, currency.trimmed().isEmpty() ? QStringLiteral("PLN") : currency, AmountInWords(wordsCurrency, grossValue.abs()),
                                grossValue};

        // One condition for all three captions: the customer's supplier number.
        const bool supplier = !head.text("nrdostawcy").isEmpty();
        set(QStringLiteral("AD"), supplier ? QStringLiteral("Adres dostawy:") : QString());
        set(QStringLiteral("ND"), supplier ? QStringLiteral("Nr dostawcy:") : QString());
        set(QStringLiteral("NZ"), supplier ? QStringLiteral("Do zamówienia:") : QString());

        // The amounts come from the caller, not from the datasets, and all three carry the symbol
        // the caller gave.
        if (A.Advance) {
            const QString symbol = QLatin1Char(' ') + A.CurrencySymbol;
            set(QStringLiteral("KWOTA"), money(A.AdvanceAmount) + symbol);
            set(QStringLiteral("KWOTA_KOREKTY"), money(A.CorrectionAmount) + symbol);
            set(QStringLiteral("KWOTA_ZALICZKA_KOREKTA"), money(A.AdvanceAmount + A.CorrectionAmount) + symbol);
        }

        // Page and memos are looked up by name and skipped when absent, so a template that lacks
        // one of them still prints.
        if (Page* page = R.findPage(QStringLiteral("Strona"))) {
            for (const char* name : {"DATA_SP", "DATA_SPRZEDAZY", "TERMINPLATNOSCI"})
                if (Memo* m = R.findMemo(page, QString::fromLatin1(name)))
                    m->setFormat(DisplayFormat::shortDate());
            // A duplicate names who issued it instead of who received it.
            if (Memo* m = R.findMemo(page, QStringLiteral("FS_3056")))
                m->setVisible(!A.Duplicate);
            if (Memo* m = R.findMemo(page, QStringLiteral("FS_3176")))
                m->setVisible(A.Duplicate);
        }
    };
    return Reports.RunOutput(rq);
}

// ---- correction note

const char* const NkHeadSql =
    "SELECT N.ID, N.NR, N.DATA, N.X_FIRMA, N.UWAGI, N.UWAGIWYSTAWCY, N.TRESCPRZED, N.TRESCPO, N.ODEBRAL, "
    "N.IMIENAZWISKO, N.DOKUMENT, N.PODMIOT_OPIS, N.FIRMA_OPIS, "
    "'NOTA KORYGUJĄCA ' || COALESCE(N.NR, '') AS NUMER FROM NK N WHERE N.ID = :DOC_ID";

// ---- goods schedule of an invoice

const char* const SpecHeadSql =
    "SELECT F.ID, F.NR, F.DATA, F.DATASPRZEDAZY, F.X_FIRMA, F.NRZAMOWIENIA, F.SPRZEDAWCA_OPIS, F.NABYWCA_OPIS, "
    "F.IMIENAZWISKO, F.ODEBRAL, COALESCE(F.WARTOSCNETTO, 0) AS WARTOSCNETTO, COALESCE(F.WARTOSCBRUTTO, 0) AS WARTOSCBRUTTO, "
    "COALESCE(W.NAZWA, 'PLN') AS WALUTA, COALESCE(W.SYMBOL, 'zł') AS WALUTA_SYMBOL, "
    "COALESCE(GET_TLUMACZENIE_FS_NAGLOWEK(CAST(-1 AS integer), F.DATA), 'Faktura VAT') || ' ' || COALESCE(F.NR, '') "
    "  AS NUMER "
    "FROM FS F LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA WHERE F.ID = :DOC_ID";

const char* const SpecLinesSql =
    "SELECT P.ID, P.LP, "
    "CASE WHEN COALESCE(G.B_USLUGA, 0) = 2 THEN COALESCE(NULLIF(TRIM(P.TRESC), ''), G.NAZWA) ELSE G.NAZWA END "
    "  || CASE WHEN CAST(:T_TYP AS integer) IN (1, 3) THEN chr(10) || 'PKWIU: ' || COALESCE(G.PKWIU, '') ELSE '' END "
    "  || CASE WHEN CAST(:T_TYP AS integer) IN (2, 3) "
    "     THEN chr(10) || 'KOD PAS.: ' || COALESCE(NULLIF(TRIM(P.KODKRESKOWY), ''), G.KODKRESKOWY, '') ELSE '' END "
    "  AS TOWAR, "
    "CASE WHEN CAST(:T_TYP AS integer) IN (1, 3) "
    "  THEN COALESCE((SELECT S.SYMBOL FROM SYMBOLTOWARU S WHERE S.X_TOWAR = P.X_TOWAR AND S.X_FIRMA = :FIRMA_ID), "
    "                G.SYMBOL) ELSE G.PKWIU END AS SYMBOL, "
    "P.ILOSC, J.NAZWA AS JM, ROUND(P.CENANETTO * (1 - COALESCE(P.RABAT, 0)) * (1 - COALESCE(F.RABAT, 0)), 2) AS CENA, "
    "P.WARTOSCNETTO, G.WAGA_JM * P.ILOSC AS WAGA "
    "FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS LEFT JOIN TOWAR G ON G.ID = P.X_TOWAR "
    "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
    "WHERE P.X_FS = :DOC_ID ORDER BY P.LP, P.ID";

} // namespace

QString GetFSSpecyfikacjaTemplate() { return QStringLiteral("FS_SEPCYFIKACJA.fr3"); }

// Runs once, without copy passes, a duplicate mark or a copy count. Language -1 selects the
// domestic title with the bare invoice number; another language takes a translated title followed
// by the full NUMER text of the head query. The callbacks refer to locals of this function, as in
// printKFSPass.
int PrintFSSpecyfikacja(TMirtReports& Reports, int FsId, int ProfileId, int Language, bool LogoFlag, Connection& C)
{
    const int tTyp = goodsTextType();
    Queries queries(C);
    const Row head(queries.add(QStringLiteral("frDokumentFS"), SpecHeadSql, {{"DOC_ID", FsId}}));
    const int customer = head.integer("x_firma");
    queries.add(QStringLiteral("frPozycjeFS"), SpecLinesSql, {{"T_TYP", tTyp}, {"DOC_ID", FsId}, {"FIRMA_ID", customer}});

    TOutputRequest rq;
    // No raw text form: no printout is registered under this kind.
    rq.Kind = QStringLiteral("FS_SPECYFIKACJA");
    rq.TemplateName = GetFSSpecyfikacjaTemplate();
    rq.PrintsWorkstation = true;
    rq.ProfileId = ProfileId;
    rq.LogoFlag = LogoFlag;
    rq.CustomerId = customer;
    rq.Right = Right::CreateSalesDocuments;
    rq.Group = CorrectionGroup;
    rq.Number = [&](Report&) { return head.text("numer"); };
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        auto set = [&](const QString& name, const QString& text) { TMirtReports::SetReportVariable(R, name, text); };
        auto tr = [&](int field, const QString& polish) { return Caption(C, Language, field, polish); };
        SetPartyBlocks(R, C, customer, head.text("sprzedawca_opis"), head.text("nabywca_opis"));
        R.setVariable(QStringLiteral("TTYP"), tTyp);
        set(QStringLiteral("SPECYFIKACJA"),
            Language == -1 ? QStringLiteral("Specyfikacja do faktury VAT ") + head.text("nr")
                           : tr(3058, QStringLiteral("Specyfikacja do faktury eksportowej nr")) + QLatin1Char(' ') +
                                 head.text("numer"));
        // A number made only of spaces counts as missing, and the contract sentence is then blank
        // as a whole, so no phrase is left without its number.
        const QString order = head.text("nrzamowienia").trimmed();
        set(QStringLiteral("KONTRAKT"),
            order.isEmpty() ? QString() : tr(3059, QStringLiteral("zgodnie z kontraktem nr")) + QLatin1Char(' ') + order);
        // Receives the amount in words through a reference argument. The net value is spelled out,
        // in line with the net prices and values of the schedule's lines, and the head query
        // supplies 'PLN' when the invoice has no currency.
        QString words;
        TMirtReports::AmountInWordsInLanguage(head.text("waluta"), Language, words, head.decimal("wartoscnetto"));
        set(QStringLiteral("KWOTA_SLOWNIE"), words);
        Page* page = R.findPage(QStringLiteral("Strona"));
        TMirtReports::ApplyFSTranslations(Language, 3, page, C);
        set(QStringLiteral("MIEJSCE_DATA_WYSTAWIENIA"), tr(3007, QStringLiteral("Data i miejsce wystawienia:")));
        set(QStringLiteral("DATA_SPRZEDAZY"), tr(3008, QStringLiteral("Data sprzedaży:")));
    };
    return Reports.RunOutput(rq);
}

// Replaces the printer registered before. An empty one turns raw printing off, since printKFSPass
// tests it before setting RawText; the test is made in each pass, so a change takes effect from
// the next one.
void SetKFSTextPrinter(KFSTextPrinter Printer) { kfsTextPrinter() = std::move(Printer); }

// Gross follows the correction's b_brutto flag, which the head query turns to false when it is not
// set.
QString GetKFSTemplate(bool Gross) { return Gross ? QStringLiteral("KFS_BRUTTO.fr3") : QStringLiteral("KFS.fr3"); }

// The trailing KfsCall fields keep their defaults, which makes this the ordinary correction.
// AllLines false limits the print to lines, rates and extra lines that the correction changes.
int PrintKFS(TMirtReports& Reports, int KfsId, int Marking, int ProfileId, bool AllLines, bool LogoFlag, int Copies,
             Connection& Connection, bool Duplicate)
{
    const KfsCall call{KfsId, Marking, ProfileId, AllLines, LogoFlag, Copies, Duplicate};
    return RunCopyPasses(Marking, [&](int pass, bool& loaded) { return printKFSPass(Reports, Connection, call, pass, loaded); });
}

QString GetKFSZaliczkaTemplate() { return QStringLiteral("KFS_ZALICZKA.fr3"); }

// The order of arguments differs from PrintKFS: the second number is the advance invoice and
// Marking comes after Duplicate. Numbers passed in the wrong place would still compile.
// CorrectionAmount is negative when the advance is lowered.
int PrintKFSZaliczka(TMirtReports& Reports, int KfsId, int AdvanceFsId, int ProfileId, bool LogoFlag, int Copies,
                     Connection& Connection, bool Duplicate, int Marking, const QString& CurrencySymbol,
                     const Decimal& AdvanceAmount, const Decimal& CorrectionAmount)
{
    // The fields of the advance are set before the passes start, because each pass reads this same
    // object by reference.
    KfsCall call{KfsId, Marking, ProfileId, true, LogoFlag, Copies, Duplicate};
    call.Advance = true;
    call.AdvanceFsId = AdvanceFsId;
    call.CurrencySymbol = CurrencySymbol;
    call.AdvanceAmount = AdvanceAmount;
    call.CorrectionAmount = CorrectionAmount;
    return RunCopyPasses(Marking, [&](int pass, bool& loaded) { return printKFSPass(Reports, Connection, call, pass, loaded); });
}

QString GetNKTemplate() { return QStringLiteral("NK.fr3"); }

// Head row, request and callbacks are built inside the pass function, so every pass reads the note
// anew and the references in its callbacks stay valid until RunOutput returns.
int PrintNK(TMirtReports& Reports, int NkId, Connection& C, int ProfileId, bool LogoFlag, int Marking, int Copies)
{
    return RunCopyPasses(Marking, [&](int pass, bool& loaded) {
        Queries queries(C);
        const Row head(queries.add(QStringLiteral("frDokumentNK"), NkHeadSql, {{"DOC_ID", NkId}}));
        TOutputRequest rq;
        rq.Kind = QStringLiteral("NK");
        rq.TemplateName = GetNKTemplate();
        rq.Copies = Copies;
        rq.PrintsWorkstation = true;
        rq.ProfileId = ProfileId;
        rq.LogoFlag = LogoFlag;
        // Set for the note alone; the other requests here keep the default of TOutputRequest.
        rq.HasMail = false;
        rq.Right = Right::CreatePayables;
        rq.Group = FinanceGroup;
        rq.NameSuffix = NameSuffixFor(Reports, pass);
        rq.Number = [&](Report&) { return head.text("numer"); };
        rq.Fill = [&](Report& R) {
            // Set from Fill, as for corrections: a pass that ends before its report is filled does
            // not count as loaded.
            loaded = true;
            queries.attach(R);
            // The issuer's description goes where a correction passes the seller's, and the
            // customer's where it passes the buyer's, so one routine serves both documents.
            SetPartyBlocks(R, C, head.integer("x_firma"), head.text("podmiot_opis"), head.text("firma_opis"));
            // A note has no duplicate.
            TMirtReports::SetReportVariable(R, QStringLiteral("PrintType"),
                                            PrintTypeText(Marking, pass, false, QDate(), -1, C, false));
        };
        return Reports.RunOutput(rq);
    });
}

} // namespace kel::reports
