/*
 * Prints a sales invoice in one or two copy passes and answers the last pass's result. PrintFS
 * refuses an unknown kind or marking, bundles its arguments in an FsCall and runs printFSPass for
 * each pass number from CopyPasses. A pass opens its own queries, the invoice head first because
 * the other queries take the customer from it, and then hands RunOutput a request whose callbacks
 * read those queries. The Fill callback attaches the datasets, sets the template's variables and
 * completes the arguments of the raw text printer. That printer is the one piece of state shared
 * between calls, set through SetFSTextPrinter.
 */
#include "reports/sales/SalesReports.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "reports/output/TemplateBlocks.h"
#include "reports/output/TemplateQueries.h"
#include "reports/sales/AdvanceInvoiceData.h"
#include "reports/sales/PrintoutQuantities.h"
#include "ui/MirtDialog.h"

#include <memory>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;
using kel::report::DisplayFormat;
using kel::report::Memo;
using kel::report::Page;
using kel::report::QueryDataset;
using kel::report::Report;

namespace kel::reports {
namespace {

const QString SalesGroup = QStringLiteral("Dokumenty sprzedaży");

// Used for the rate's day and the duplicate's day alike, so both dates follow one display format.
QString shortDate(const QVariant& value) { return DisplayFormat::shortDate().apply(value); }

using Queries = TemplateQueries;

// A one-row lookup: its columns by name, empty values when there is no row.
class LookupRow {
public:
    // Binds and opens at once, so the columns can be read as soon as the object exists. Database
    // errors are not caught here and reach the caller.
    LookupRow(Connection& C, const QString& Sql, const std::vector<std::pair<QString, QVariant>>& Params)
        : m_q(C, Sql)
    {
        for (const auto& [name, value] : Params)
            m_q.setParam(name, value);
        m_q.open();
    }
    // The accessors below test this first, so a lookup that finds nothing needs no check by its
    // caller.
    bool exists() const { return !m_q.isEmpty(); }
    QString text(const char* Field) const { return exists() ? m_q.field(QLatin1String(Field)).asString() : QString(); }
    QVariant value(const char* Field) const { return exists() ? m_q.field(QLatin1String(Field)).value() : QVariant(); }
    // A NULL column and a missing row both give a default Decimal; a caller that must tell them
    // apart has to ask exists() as well.
    Decimal decimal(const char* Field) const
    {
        return exists() && !m_q.field(QLatin1String(Field)).isNull() ? m_q.field(QLatin1String(Field)).asDecimal()
                                                                     : Decimal();
    }
    bool boolean(const char* Field) const { return exists() && m_q.field(QLatin1String(Field)).asBoolean(); }

private:
    // Held by value, so the result lives as long as the row object. A temporary LookupRow may be
    // read within its own expression, but no reference into it may be kept.
    Query m_q;
};

// A caption of the invoice in the printout language: the language's own
// translation of the field, else the Polish text. The Polish text is
// written here rather than read from the field table, so a language left
// untranslated prints exactly what a Polish invoice prints.
QString fieldText(Connection& C, int Language, int Field, const QString& Polish)
{
    // -1 stands for Polish and is answered without a query.
    if (Language == -1)
        return Polish;
    LookupRow r(C, QStringLiteral("SELECT NULLIF(TRIM(TLUMACZENIE), '') AS T FROM POLE_JEZYK WHERE X_JEZYK = :L AND X_POLE = :P"),
          {{"L", Language}, {"P", Field}});
    // A missing row, a NULL and a translation of blanks all arrive here as an empty string (NULLIF
    // and TRIM in the query see to the last), so one test covers the three cases.
    const QString t = r.text("t");
    return t.isEmpty() ? Polish : t;
}

// The invoice head: NUMER is the receipt's or the invoice's title in the
// printout language followed by the number.
const char* const FsHeadSql =
    "SELECT F.ID, F.NR, F.DATA, F.DATASPRZEDAZY, F.TERMINPLATNOSCI, F.X_FIRMA, COALESCE(F.X_WALUTA, -1) AS X_WALUTA, "
    "COALESCE(F.KURSWALUTY, 1) AS KURSWALUTY, F.DATAKURSU, COALESCE(F.B_FE, false) AS B_FE, F.ODEBRAL, F.IMIENAZWISKO, "
    "F.IMIENAZWISKO_DUPLIKAT, F.NRZAMOWIENIA, F.SPRZEDAWCA_OPIS, F.NABYWCA_OPIS, F.WARTOSCNETTO, F.WARTOSCVAT, "
    "F.WARTOSCBRUTTO, F.WARTOSCBRUTTO_PLN, F.X_ZMO, F.X_FS_ZALICZKA, F.X_FS_ZALICZKA_DODATKOWA, F.ZALICZKA, "
    "F.UWAGI, TRIM(BOTH FROM COALESCE(F.UWAGI, '') || CASE WHEN TRIM(COALESCE(F.UWAGI_VAT_ZW, '')) <> '' "
    "  THEN chr(10) || F.UWAGI_VAT_ZW ELSE '' END) AS UWAGI_PLUS, "
    "COALESCE(W.NAZWA, 'PLN') AS WALUTA, COALESCE(W.SYMBOL, 'zł') AS WALUTA_SYMBOL, FP.NAZWA AS FORMAPLATNOSCI, "
    "COALESCE(FP.NAZWA, '') || CASE WHEN COALESCE(FP.DNI, 0) > 0 THEN ' ' || FP.DNI || ' dni' ELSE '' END AS FORMA_DNI, "
    "COALESCE(GET_TLUMACZENIE_FS_DATA(CAST(:JEZYK_ID AS integer), F.X_FS_DATA), 'Data sprzedaży') AS FAKTURA_DATA, "
    "COALESCE(GET_TLUMACZENIE_FS_OZNACZENIE(CAST(:JEZYK_ID AS integer), F.X_FS_OZNACZENIE), '') AS FAKTURA_OZNACZENIE, "
    "TRIM(COALESCE(K.NRDOSTAWCY, '')) AS NRDOSTAWCY, TRIM(COALESCE(K.ADRESDOSTAWY, '')) AS ADRESDOSTAWY, "
    "CASE WHEN CAST(:PARAGON AS boolean) THEN 'PARAGON ' || COALESCE(NULLIF(TRIM(F.NRPAR), ''), F.NR, '') "
    "ELSE CASE CAST(:RODZAJ AS integer) "
    "  WHEN 1 THEN COALESCE(GET_TLUMACZENIE_FS_ZALICZKOWA_NAGLOWEK(CAST(:JEZYK_ID AS integer), F.DATA), "
    "                      'Faktura VAT zaliczkowa') "
    "  WHEN 2 THEN COALESCE(GET_TLUMACZENIE_FS_KONCOWA_NAGLOWEK(CAST(:JEZYK_ID AS integer), F.DATA), "
    "                      'Faktura VAT końcowa') "
    "  ELSE CASE WHEN COALESCE(F.B_PROFORMA, false) THEN 'Faktura pro forma' "
    "       ELSE COALESCE(GET_TLUMACZENIE_FS_NAGLOWEK(CAST(:JEZYK_ID AS integer), F.DATA), 'Faktura VAT') END "
    "  END || ' ' || COALESCE(F.NR, '') END AS NUMER "
    "FROM FS F LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA LEFT JOIN FORMAPLATNOSCI FP ON FP.ID = F.X_FORMAPLATNOSCI "
    "LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA WHERE F.ID = :DOC_ID";

// The goods text by T_TYP: 0 the name (a service of type 2 its line's own
// text), 1 with the PKWiU below, 2 with the barcode below, 3 both; a line
// that settles a lease prints the settlement's text. SYMBOL is the
// customer's own goods symbol when the PKWiU stands under the name, else
// the PKWiU. Prices after the line's and the invoice's discount.
const char* const FsLinesSql =
    "SELECT P.ID, P.LP, "
    "COALESCE((SELECT R.TRESC FROM DZ_ROZLICZENIE R WHERE R.X_FS_X_POZYCJA = P.ID ORDER BY R.ID LIMIT 1), "
    "  CASE WHEN COALESCE(G.B_USLUGA, 0) = 2 THEN COALESCE(NULLIF(TRIM(P.TRESC), ''), G.NAZWA) ELSE G.NAZWA END "
    "  || CASE WHEN CAST(:T_TYP AS integer) IN (1, 3) THEN chr(10) || 'PKWIU: ' || COALESCE(G.PKWIU, '') ELSE '' END "
    "  || CASE WHEN CAST(:T_TYP AS integer) IN (2, 3) "
    "     THEN chr(10) || 'KOD PAS.: ' || COALESCE(NULLIF(TRIM(P.KODKRESKOWY), ''), G.KODKRESKOWY, '') ELSE '' END) "
    "  AS TOWAR, "
    "CASE WHEN CAST(:T_TYP AS integer) IN (1, 3) "
    "  THEN COALESCE((SELECT S.SYMBOL FROM SYMBOLTOWARU S WHERE S.X_TOWAR = P.X_TOWAR AND S.X_FIRMA = :FIRMA_ID), "
    "                G.SYMBOL) "
    "  ELSE G.PKWIU END AS SYMBOL, "
    "P.ILOSC, J.NAZWA AS JM, V.NAZWA AS STAWKA, P.VAT, P.RABAT, "
    "ROUND(P.CENANETTO * (1 - COALESCE(P.RABAT, 0)) * (1 - COALESCE(F.RABAT, 0)), 2) AS CENA, "
    "ROUND(P.CENABRUTTO * (1 - COALESCE(P.RABAT, 0)) * (1 - COALESCE(F.RABAT, 0)), 2) AS CENA_BRUTTO, "
    "P.CENANETTO, P.CENABRUTTO, P.WARTOSCNETTO, P.WARTOSCVAT, P.WARTOSCBRUTTO "
    "FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS LEFT JOIN TOWAR G ON G.ID = P.X_TOWAR "
    "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
    "LEFT JOIN VAT V ON V.ID = P.X_VAT WHERE P.X_FS = :DOC_ID ORDER BY P.LP, P.ID";

// One row per rate name and percentage; a line without a VAT row is named by its own percentage
// followed by '%'. The highest rate comes first. PostgreSQL would put NULL rates first in a
// descending sort, hence NULLS LAST. The final 1 sorts equal rates by name.
const char* const FsVatSql =
    "SELECT COALESCE(V.NAZWA, P.VAT || '%') AS STAWKA, P.VAT, SUM(P.WARTOSCNETTO) AS WARTOSCNETTO, "
    "SUM(P.WARTOSCVAT) AS WARTOSCVAT, SUM(P.WARTOSCBRUTTO) AS WARTOSCBRUTTO "
    "FROM FS_X_POZYCJA P LEFT JOIN VAT V ON V.ID = P.X_VAT WHERE P.X_FS = :DOC_ID "
    "GROUP BY COALESCE(V.NAZWA, P.VAT || '%'), P.VAT ORDER BY P.VAT DESC NULLS LAST, 1";

// An aggregate without GROUP BY answers one row even for an invoice without lines, and COALESCE
// turns its NULL sums into 0, so the template finds a total in either case.
const char* const FsSumSql =
    "SELECT COALESCE(SUM(P.WARTOSCNETTO), 0) AS WARTOSCNETTO, COALESCE(SUM(P.WARTOSCVAT), 0) AS WARTOSCVAT, "
    "COALESCE(SUM(P.WARTOSCBRUTTO), 0) AS WARTOSCBRUTTO FROM FS_X_POZYCJA P WHERE P.X_FS = :DOC_ID";

// No sort column of its own is used: the rows come in the order of their ids.
const char* const FsExtraLinesSql =
    "SELECT D.ID, D.OPIS, D.WARTOSC FROM FS_X_POZYCJADODATKOWA D WHERE D.X_FS = :DOC_ID ORDER BY D.ID";

// Weights and packages of the issues linked to an export invoice: the
// cartons' gross weights when they were weighed, else the lines' own.
QString packagesText(Connection& C, int FsId, int Language)
{
    // Also an aggregate, so there is one row even when no issue is linked, with zeros throughout.
    // The carton count skips lines that have no carton number. The aliases are read in lower case
    // below because PostgreSQL folds unquoted names.
    LookupRow r(C, QStringLiteral(
              "SELECT COALESCE(SUM(T.WAGANETTO), 0) AS NETTO, COUNT(DISTINCT T.NRKARTONU) AS KARTONY, "
              "COALESCE(SUM(T.WZE_WAGA_BRUTTO), 0) AS BRUTTO_LINII, COALESCE(SUM(T.KARTONOW), 0) AS KARTONOW, "
              "(SELECT COALESCE(SUM(K.WAGABRUTTO), 0) FROM WZ_KARTON K "
              "  WHERE K.X_WZ IN (SELECT L.X_WZ FROM WZ_X_FS L WHERE L.X_FS = :ID)) AS BRUTTO_KARTONOW "
              "FROM WZ_X_TOWAR T WHERE T.X_WZ IN (SELECT L.X_WZ FROM WZ_X_FS L WHERE L.X_FS = :ID)"),
          {{"ID", FsId}});
    const Decimal net = r.decimal("netto");
    Decimal gross = r.decimal("brutto_kartonow");
    qint64 packages = r.value("kartony").toLongLong();
    // Weight and package count change source together. With net 12.5, carton weights summing to 0,
    // line gross 14 and KARTONOW 3, the text shows 14 kg and 3 packages; had the cartons weighed
    // 15, it would show 15 kg and the number of distinct cartons. With no net weight the zeros
    // stay.
    if (net > Decimal() && gross.isZero()) {
        gross = r.decimal("brutto_linii");
        // KARTONOW is summed as a decimal, so it goes through a text without decimals to become a
        // whole number.
        packages = r.decimal("kartonow").toString(0).toLongLong();
    }
    const QString n = FormatNumber(net, u",#0.00").trimmed();
    const QString g = FormatNumber(gross, u",#0.00").trimmed();
    const QString crlf = QStringLiteral("\r\n");
    // Polish has its own layout, with padded captions and "szt." after the count. The translated
    // layout below leaves the unit out, even where a caption falls back to Polish.
    if (Language == -1)
        return QStringLiteral("Waga netto:  %1 kg").arg(n) + crlf + QStringLiteral("Waga brutto: %1 kg").arg(g) + crlf +
               QStringLiteral("Liczba opakowań ogółem: %1 szt.").arg(packages) + crlf;
    return fieldText(C, Language, 3052, QStringLiteral("Waga netto:")) + QStringLiteral(" %1 kg").arg(n) + crlf +
           fieldText(C, Language, 3053, QStringLiteral("Waga brutto:")) + QStringLiteral(" %1 kg").arg(g) + crlf +
           fieldText(C, Language, 3054, QStringLiteral("Liczba opakowań ogółem:")) + QStringLiteral(" %1").arg(packages) +
           crlf;
}

// The earlier advance invoices of the chain (the rows of
// frFakturyZaliczkowe), listed on an advance invoice; a line break alone
// when there are none.
QString earlierAdvancesText(Connection& C, Query* Advances, const QString& Currency, int Language)
{
    const QString crlf = QStringLiteral("\r\n");
    // The pointer is null when the pass has no such dataset; that is treated like a chain without
    // earlier advances.
    if (!Advances || Advances->isEmpty())
        return crlf;
    QString text = fieldText(C, Language, 3039, QStringLiteral("Poprzednie zaliczki do ww specyfikacji:"));
    const QString of = fieldText(C, Language, 3040, QStringLiteral("z faktury zaliczkowej"));
    const QString dated = fieldText(C, Language, 3041, QStringLiteral("z dnia"));
    // Walks the very query that the report uses as its dataset, so the loop moves the report's
    // cursor too.
    for (bool ok = Advances->first(); ok; ok = Advances->next()) {
        const QString amount = FormatNumber(Advances->field(QStringLiteral("wartoscbrutto")).asDecimal(), u",#0.00").trimmed();
        const QString number = Advances->field(QStringLiteral("nr")).asString();
        const QString date = Advances->field(QStringLiteral("data")).value().toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // One line per advance, in the order amount, currency, "z faktury zaliczkowej", number, "z
        // dnia", date. The currency is that of the invoice being printed, not one read from the
        // earlier advance.
        text += crlf + QStringList{amount, Currency, of, number, dated, date}.join(QLatin1Char(' '));
    }
    // Puts the shared cursor back on the first row; otherwise the template would find its dataset
    // standing past the end.
    Advances->first();
    return text + crlf;
}

// The holder is created on first use, so a printer can be registered during start-up whatever the
// order in which source files are initialised. It answers a reference because SetFSTextPrinter
// assigns through it.
FSTextPrinter& fsTextPrinter()
{
    static FSTextPrinter p;
    return p;
}

// The arguments of PrintFS that stay the same for all copy passes. PrintFS fills it by position,
// so a field added or moved here must be moved there too; neighbouring int or bool fields would
// swap without a compile error.
struct FsCall {
    int Kind;
    int FsId;
    int ProfileId;
    // Titles the document 'PARAGON' with the receipt number, or with the invoice number when the
    // receipt number is blank. It takes precedence over the title chosen by Kind.
    bool Receipt;
    int Language;
    bool LogoFlag;
    bool Duplicate;
    int Marking;
    int Copies;
    // Goes into the number format of the KWOTA memo only; the other currency texts come from the
    // invoice head.
    QString CurrencySymbol;
    // Supplied by the caller, not read from the invoice. The printed amount, the amount in words
    // and the value in PLN all start from it, so they agree with one another.
    Decimal Amount;
    bool Gross;
};

// One copy pass. Loaded tells whether the template was there (the
// passes stop at the first without it).
int printFSPass(TMirtReports& Reports, Connection& C, const FsCall& A, int Pass, bool& Loaded)
{
    const int L = A.Language;
    int tTyp = 0;
    // The two settings have opposite senses: PKWiU is added when parameter 5 is off, the barcode
    // when parameter 3 is on. With 5 off and 3 on, tTyp is 1 + 2 = 3 and the goods text carries
    // both.
    if (!PrintParamBoolean(*DM, 3, 5))
        tTyp += 1;
    if (PrintParamBoolean(*DM, 3, 3))
        tTyp += 2;

    // The callbacks below refer to these queries and to the other locals of this function, so the
    // request must not be used after the function returns.
    Queries queries(C);
    // Opened before the others because the customer and the additional advance are taken from it.
    // The reference is kept while more queries are added, so Queries must not move the ones it
    // already holds.
    Query& head = queries.add(QStringLiteral("frDokumentFS"), QString::fromUtf8(FsHeadSql),
                              {{"JEZYK_ID", L}, {"PARAGON", A.Receipt}, {"RODZAJ", A.Kind}, {"DOC_ID", A.FsId}});
    auto headText = [&](const char* f) { return head.isEmpty() ? QString() : head.field(QLatin1String(f)).asString(); };
    auto headValue = [&](const char* f) { return head.isEmpty() ? QVariant() : head.field(QLatin1String(f)).value(); };
    // Without a head row the customer is -1. The lines query then still runs, and takes the goods'
    // own symbol if it finds none for that customer.
    const int customer = head.isEmpty() ? -1 : head.field(QStringLiteral("x_firma")).asInteger();
    queries.add(QStringLiteral("frPozycjeFS"), QString::fromUtf8(FsLinesSql),
                {{"T_TYP", tTyp}, {"DOC_ID", A.FsId}, {"FIRMA_ID", customer}});
    queries.add(QStringLiteral("frGrupowaneVatFS"), QString::fromUtf8(FsVatSql), {{"DOC_ID", A.FsId}});
    queries.add(QStringLiteral("frSumaFS"), QString::fromUtf8(FsSumSql), {{"DOC_ID", A.FsId}});
    queries.add(QStringLiteral("frPozycjeDodatkoweFS"), QString::fromUtf8(FsExtraLinesSql), {{"DOC_ID", A.FsId}});
    // Hands over the text of the lines query together with tTyp and the customer, so that goods
    // lines built from it can follow the same rules as the invoice's own.
    for (const TDatasetQuery& d : AdvanceDatasets(A.Kind, A.FsId, tTyp, customer, headValue("x_fs_zaliczka_dodatkowa"),
                                                  QString::fromUtf8(FsLinesSql)))
        queries.add(d.Dataset, d.Sql, d.Params);

    // Filled in two stages: the id, kind and amount here; the currency, the words, the declaration
    // and the copy mark in Fill, where they are worked out.
    TFSTextArguments raw;
    raw.FsId = A.FsId;
    raw.Kind = A.Kind;
    raw.Amount = FormatNumber(A.Amount, u",#0.00").trimmed();

    TOutputRequest rq;
    rq.Kind = QStringLiteral("FS");
    // With no printer registered RawText stays unset. The printer is copied into the callback, but
    // raw is captured by reference so that the values Fill adds later are seen.
    if (auto printer = fsTextPrinter())
        rq.RawText = [printer, &raw, &C](QWidget* Parent) { return printer(raw, C, Parent); };
    // Not empty here: PrintFS has already refused a kind without a template.
    rq.TemplateName = GetFSTemplate(A.Kind, A.Gross);
    rq.Copies = A.Copies;
    rq.PrintsWorkstation = true;
    rq.ProfileId = A.ProfileId;
    rq.LogoFlag = A.LogoFlag;
    rq.CustomerId = customer;
    rq.Right = Right::CreateSalesDocuments;
    rq.Group = SalesGroup;
    rq.NameSuffix = TMirtReports::GetCopyMark(Pass);
    rq.Number = [&](Report&) { return headText("numer"); };
    // Reaching this callback is what counts as a loaded template, so Loaded is set before anything
    // else. If RunOutput never calls it, the flag keeps the false given by PrintFS and the passes
    // end.
    rq.Fill = [&](Report& R) {
        Loaded = true;
        queries.attach(R);
        auto set = [&](const QString& name, const QString& text) { TMirtReports::SetReportVariable(R, name, text); };
        auto tr = [&](int field, const QString& polish) { return fieldText(C, L, field, polish); };
        SetPartyBlocks(R, C, customer, headText("sprzedawca_opis"), headText("nabywca_opis"));

        // The sales order the invoice was made from.
        LookupRow order(C, QStringLiteral("SELECT KEL_DOC_NR(23, 0, Z.NR) AS NR, to_char(Z.DATA, 'YYYY-MM-DD') AS DATA "
                                    "FROM ZMO Z WHERE Z.ID = CAST(:ID AS integer)"),
                  {{"ID", headValue("x_zmo")}});
        // An invoice without an order has a NULL x_zmo, which matches no row, and ZAMOWIENIE is
        // then not set at all.
        if (order.exists()) {
            set(QStringLiteral("ZAMOWIENIE"),
                L == -1 ? QStringLiteral("Do zamówienia: %1 z dnia: %2").arg(order.text("nr"), order.text("data"))
                        : QStringList{tr(3036, QStringLiteral("Do zamówienia:")), order.text("nr"),
                                      tr(3101, QStringLiteral("z dnia:")), order.text("data")}
                              .join(QLatin1Char(' ')));
        }
        set(QStringLiteral("FS_BRUTTO"), tr(3171, QStringLiteral("Wartość podatku VAT wyliczana od kwoty brutto")));

        Page* page = R.findPage(QStringLiteral("Strona"));
        // Pass 0 occurs only for the markings that print an original. An unmarked document and the
        // combined original/copy/duplicate run as pass 1, so they get no background either.
        if (page && Pass == 0) {
            // A pre-printed form's background belongs on the original only.
            const QString background = PrintParamString(*DM, 3, 7).trimmed();
            // An empty setting leaves the background of the template as it is.
            if (!background.isEmpty())
                page->setBackgroundFile(background);
        }
        // The symbol becomes part of the number pattern: "zł" gives ",#0.00 zł". A template
        // without this memo is passed over.
        if (Memo* kwota = page ? R.findMemo(page, QStringLiteral("KWOTA")) : nullptr)
            kwota->setFormat(DisplayFormat::number(QStringLiteral(",#0.00 ") + A.CurrencySymbol));
        if (Memo* due = page ? R.findMemo(page, QStringLiteral("DATA_3")) : nullptr)
            due->setFormat(DisplayFormat::shortDate());
        R.setVariable(QStringLiteral("TTYP"), tTyp);

        // Currency lines.
        const QString currency = headText("waluta");
        // The head query turns a missing currency into -1, which is how an invoice in PLN is
        // recognised.
        const bool foreign = head.isEmpty() ? false : head.field(QStringLiteral("x_waluta")).asInteger() != -1;
        const Decimal rate = head.isEmpty() ? Decimal() : head.field(QStringLiteral("kurswaluty")).asDecimal();
        // An invoice without a rate date shows its own date as the day of the rate.
        const QVariant rateDay = headValue("datakursu").isNull() ? headValue("data") : headValue("datakursu");
        const QString rateDate = shortDate(rateDay.toDate());
        const QString rateText = FormatNumber(rate, u",#0.0000").trimmed();
        // True when at least one line has a VAT rate other than zero. KURS_PL explains how the VAT
        // was converted, so a foreign invoice with nothing but zero or NULL rates gets an empty
        // text there.
        const bool taxed = LookupRow(C, QStringLiteral("SELECT 1 AS X FROM FS_X_POZYCJA WHERE X_FS = :ID AND COALESCE(VAT, 0) <> 0 "
                                                 "LIMIT 1"),
                               {{"ID", A.FsId}})
                               .exists();
        set(QStringLiteral("KURS_PL"),
            foreign && taxed ? tr(3169, QStringLiteral("Wartość podatku VAT wyliczona wg kursu")) + QLatin1Char(' ') +
                                   currency + QLatin1Char(' ') + tr(3170, QStringLiteral("z dnia")) + QLatin1Char(' ') +
                                   rateDate + QStringLiteral(" 1 ") + currency + QStringLiteral(" = ") + rateText +
                                   QStringLiteral(" PLN")
                             : QString());
        set(QStringLiteral("WALUTA_DOKUMENTU"), foreign ? (L == -1 ? QStringLiteral("Waluta: ") : tr(3077, {})) : QString());
        set(QStringLiteral("WALUTA_SYMBOL"), foreign ? headText("waluta_symbol") : QString());
        set(QStringLiteral("FS_PODSUMOWANIE"), L == -1 ? QStringLiteral("Podsumowanie: ") : tr(3100, {}));

        // Needs the dataset added by AdvanceDatasets above; the function copes with its absence.
        if (A.Kind == fsAdvance)
            set(QStringLiteral("ZALICZKI"), earlierAdvancesText(C, queries.find(QStringLiteral("frFakturyZaliczkowe")), currency, L));
        if (A.Kind == fsFinal) {
            // Follows the invoice's link to its advance invoice. If the link is NULL or the
            // advance is gone, number and date are empty, the joining words remain and ZALICZKA is
            // a default Decimal.
            LookupRow advance(C, QStringLiteral("SELECT NR, to_char(DATA, 'YYYY-MM-DD') AS DATA, ZALICZKA FROM FS "
                                          "WHERE ID = CAST(:ID AS integer)"),
                        {{"ID", headValue("x_fs_zaliczka")}});
            set(QStringLiteral("FS_ZALICZKA"),
                advance.text("nr") +
                    (L == -1 ? QStringLiteral(" z dnia ") : QLatin1Char(' ') + tr(3041, {}) + QLatin1Char(' ')) +
                    advance.text("data"));
            R.setVariable(QStringLiteral("ZALICZKA"), QVariant::fromValue(advance.decimal("zaliczka")));
        }

        set(QStringLiteral("DATA_SPRZEDAZY"),
            A.Kind == fsAdvance ? (L == -1 ? QStringLiteral("Wpłata zaliczki:") : tr(3008, {}))
                                : headText("faktura_data") + QLatin1Char(':'));
        set(QStringLiteral("FAKTURA_OZNACZENIE"), headText("faktura_oznaczenie"));
        set(QStringLiteral("MIEJSCE_DATA_WYSTAWIENIA"), tr(3007, QStringLiteral("Data i miejsce wystawienia:")));

        R.setVariable(QStringLiteral("KWOTA"), QVariant::fromValue(A.Amount));
        QString words;
        // The words come back through the third argument, and both the template and the raw text
        // printer use them.
        TMirtReports::AmountInWordsInLanguage(currency, L, words, A.Amount);
        set(QStringLiteral("KWOTA_SLOWNIE"), words);
        raw.Currency = currency;
        raw.AmountInWords = words;

        set(QStringLiteral("WALUTA"),
            PrintParamBoolean(*DM, 3, 8) && foreign
                ? tr(3166, QStringLiteral("Wartość faktury w PLN wynosi")) + QLatin1Char(' ') +
                      FormatNumber(A.Amount * rate, u",#0.00").trimmed() + QLatin1Char(' ') +
                      tr(3167, QStringLiteral("wg kursu")) + QLatin1Char(' ') + currency + QLatin1Char(' ') +
                      tr(3168, QStringLiteral("z dnia")) + QLatin1Char(' ') + rateDate + QStringLiteral(". 1 ") +
                      currency + QStringLiteral(" = ") + rateText + QStringLiteral(" PLN")
                : QString());
        // The line that needs the most decimals decides for the whole document: quantities of
        // 2.50000 and 1.25 give 2.
        R.setVariable(QStringLiteral("DEC_ILOSC"), GetFSQuantityDecimals(A.FsId, C));

        // Printed as typed: a declaration is data, never template text.
        if (L == -1 && PrintParamBoolean(*DM, 3, 1)) {
            // Read only for a Polish printout with the setting on; in other cases raw.Declaration
            // is left as it was.
            QString declaration = PrintParamString(*DM, 3, 2);
            // Only the first #data# is replaced, in whatever letter case it was typed, by the
            // invoice date as yyyy-MM-dd. The 6 below is the length of that marker.
            const qsizetype at = declaration.indexOf(QStringLiteral("#data#"), 0, Qt::CaseInsensitive);
            if (at >= 0)
                declaration.replace(at, 6, headValue("data").toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
            if (!declaration.isEmpty())
                set(QStringLiteral("DEKLARACJA"), declaration);
            raw.Declaration = declaration;
        }
        set(QStringLiteral("KOMENTARZ_GRUPA"),
            LookupRow(C, QStringLiteral("SELECT G.KOMENTARZ_WYDRUK AS K FROM FIRMA_X_GRUPAFIRM X JOIN GRUPAFIRM G "
                                  "ON G.ID = X.X_GRUPAFIRM WHERE X.X_FIRMA = :F AND TRIM(COALESCE(G.KOMENTARZ_WYDRUK, '')) <> '' "
                                  "ORDER BY G.ID LIMIT 1"),
                {{"F", customer}})
                .text("k"));

        set(QStringLiteral("ND"), headText("nrdostawcy").isEmpty() ? QString() : tr(3034, QStringLiteral("Nr dostawcy:")));
        set(QStringLiteral("AD"),
            headText("adresdostawy").isEmpty() ? QString() : tr(3035, QStringLiteral("Adres dostawy:")));
        set(QStringLiteral("NZ"),
            headText("nrzamowienia").trimmed().isEmpty() ? QString() : tr(3036, QStringLiteral("Do zamówienia:")));

        // Worked out once and given to both outputs, so the template and the raw text carry the
        // same mark.
        raw.PrintType = PrintTypeText(A.Marking, Pass, A.Duplicate, Reports.DuplicateDate(), L, C);
        set(QStringLiteral("PrintType"), raw.PrintType);
        set(QStringLiteral("ILOSC_OPAKOWAN"),
            !head.isEmpty() && head.field(QStringLiteral("b_fe")).asBoolean() ? packagesText(C, A.FsId, L) : QString());

        TMirtReports::ApplyFSTranslations(L, 3, page, C);

        // A duplicate names who issued it instead of who received it.
        if (page) {
            // Both memos are set on each pass, so just one of the pair shows. A template that
            // lacks one of them is passed over.
            if (Memo* m = R.findMemo(page, QStringLiteral("FS_3056")))
                m->setVisible(!A.Duplicate);
            if (Memo* m = R.findMemo(page, QStringLiteral("FS_3176")))
                m->setVisible(A.Duplicate);
        }
        set(QStringLiteral("UWAGI"), headText("uwagi_plus").trimmed().isEmpty() ? QString() : tr(3037, QStringLiteral("UWAGI")));
    };
    // The callbacks do their work inside this call, while the locals they refer to still exist.
    return Reports.RunOutput(rq);
}

} // namespace

// Replaces the printer registered before; an empty one turns the raw text off. A pass copies the
// printer when it starts, so a change applies from the next pass on.
void SetFSTextPrinter(FSTextPrinter Printer) { fsTextPrinter() = std::move(Printer); }

// Advance and final invoices have one template each, whatever Gross says. An unknown kind gives an
// empty name, which PrintFS relies on to refuse it.
QString GetFSTemplate(int Kind, bool Gross)
{
    switch (Kind) {
    case fsAdvance: return QStringLiteral("FS_ZALICZKA.fr3");
    case fsFinal: return QStringLiteral("FS_ZALICZKAPO.fr3");
    case fsInvoice:
        // Tested before parameter 6, so for a gross invoice parameter 9 wins. With 9 off,
        // parameter 6 picks the family and Gross the variant: 6 on and net prices give FS.fr3, 6
        // off and gross prices give FS_BEZ_RABATU_BRUTTO.fr3.
        if (Gross && PrintParamBoolean(*DM, 3, 9))
            return QStringLiteral("FS_BRUTTO_NETTO.fr3");
        if (PrintParamBoolean(*DM, 3, 6))
            return Gross ? QStringLiteral("FS_BRUTTO.fr3") : QStringLiteral("FS.fr3");
        return Gross ? QStringLiteral("FS_BEZ_RABATU_BRUTTO.fr3") : QStringLiteral("FS_BEZ_RABATU.fr3");
    default: return {};
    }
}

// Pass 0 is the original and pass 1 the copy. Only dmOriginalAndCopy runs both, in that order; an
// empty list means an unknown marking, which the callers report.
std::vector<int> CopyPasses(int Marking)
{
    switch (Marking) {
    case dmOriginalAndCopy: return {0, 1};
    case dmOriginal: return {0};
    // These three markings share the single pass 1, so their wording must come from the marking
    // and not from the pass number, as PrintTypeText does.
    case dmOriginalCopyDuplicate:
    case dmNone:
    case dmCopy: return {1};
    default: return {};
    }
}

// Gives the mark printed on the document for one pass. The marking decides first, then Duplicate,
// and the pass matters only where one marking prints two different sheets. An unknown marking
// gives an empty text.
QString PrintTypeText(int Marking, int Pass, bool Duplicate, const QDate& DuplicateDate, int Language,
                      Connection& Connection, bool InvoiceWording)
{
    // Without the invoice wording the language is forced to Polish, so the captions below are
    // answered without a query.
    const int L = InvoiceWording ? Language : -1;
    auto tr = [&](int field, const QString& polish) { return fieldText(Connection, L, field, polish); };
    const QString date = shortDate(DuplicateDate);
    // The suffix appears in Polish only. A duplicate of the original reads "DUPLIKAT wystawiony w
    // dniu", the date and " - ORYGINAŁ"; in another language the caption and the date stand alone.
    auto duplicate = [&](const QString& suffix) {
        if (L != -1)
            return tr(3006, QStringLiteral("DUPLIKAT wystawiony w dniu")) + QLatin1Char(' ') + date;
        return QStringLiteral("DUPLIKAT wystawiony w dniu ") + date + suffix;
    };
    // For dmOriginalAndCopy pass 0 gives true and pass 1 false; dmOriginal is true and dmCopy
    // false whatever the pass.
    const bool original = Marking == dmOriginal || (Marking == dmOriginalAndCopy && Pass == 0);
    switch (Marking) {
    // Names all three at once, so Duplicate and its date play no part here.
    case dmOriginalCopyDuplicate:
        return InvoiceWording ? tr(3003, QStringLiteral("ORYGINAŁ / KOPIA / DUPLIKAT"))
                              : QStringLiteral("ORYGINAL / KOPIA / DUPLIKAT");
    // Even an unmarked document says that it is a duplicate, though not of which sheet.
    case dmNone: return Duplicate ? duplicate({}) : QString();
    case dmOriginalAndCopy:
    case dmOriginal:
    case dmCopy:
        if (Duplicate)
            return duplicate(original ? QStringLiteral(" - ORYGINAŁ") : QStringLiteral(" - KOPIA"));
        return original ? tr(3004, QStringLiteral("ORYGINAŁ")) : tr(3005, QStringLiteral("KOPIA"));
    default: return {};
    }
}

int PrintFS(TMirtReports& Reports, int Kind, int FsId, int ProfileId, bool Receipt, int Language, bool LogoFlag,
            bool Duplicate, int Marking, Connection& Connection, int Copies, const QString& CurrencySymbol,
            const Decimal& Amount, bool Gross)
{
    // Kind and marking are both checked before the first query is opened, so a refused call shows
    // one message and outputs nothing.
    if (GetFSTemplate(Kind, Gross).isEmpty()) {
        ShowError(QStringLiteral("Brak szablonu wydruku dla tego rodzaju faktury (%1).").arg(Kind));
        return orFailed;
    }
    const std::vector<int> passes = CopyPasses(Marking);
    if (passes.empty()) {
        ShowError(QStringLiteral("Nieznany napis na wydruku (%1).").arg(Marking));
        return orFailed;
    }
    // Filled by position, in the order in which FsCall declares its fields.
    const FsCall call{Kind, FsId, ProfileId, Receipt, Language, LogoFlag, Duplicate, Marking, Copies, CurrencySymbol,
                      Amount, Gross};
    int result = orFailed;
    // Each pass overwrites the result. With passes 0 and 1 the answer is that of the copy, unless
    // the original's template did not load; then it is the original's and the copy is not
    // attempted.
    for (int pass : passes) {
        bool loaded = false;
        result = printFSPass(Reports, Connection, call, pass, loaded);
        if (!loaded)
            break;
    }
    return result;
}

} // namespace kel::reports
