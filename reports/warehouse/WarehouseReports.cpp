/*
 * Prints warehouse documents, purchase and delivery papers and two period reports by joining SQL
 * queries to a named template. Each Print function picks its template, adds its queries to a
 * Queries object, describes the job in a TOutputRequest and returns what RunOutput gives back. The
 * request's Fill callback attaches the datasets and then sets the variables the template shows. It
 * reaches the queries and the function's locals by reference, so it has to run before the Print
 * function returns. Text printers registered for goods issues and receipts are added to the
 * requests made after that.
 */
#include "reports/warehouse/WarehouseReports.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/vornConversion.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "reports/output/TemplateBlocks.h"
#include "reports/output/TemplateQueries.h"
#include "ui/MirtDialog.h"

#include <memory>
#include <vector>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;
using kel::report::DisplayFormat;
using kel::report::Page;
using kel::report::QueryDataset;
using kel::report::Report;

namespace kel::reports {
namespace {

// Passed as the group of the warehouse documents and of the loss report; the purchase invoice, the
// delivery note and the cost report pass something else.
const QString WarehouseGroup = QStringLiteral("Dokumenty magazynowe");

// A function-local static exists from its first use, whatever the start-up order of other globals.
// Returning a reference lets SetWZTextPrinter assign into it; until then it is empty.
DocumentTextPrinter& wzTextPrinter()
{
    static DocumentTextPrinter p;
    return p;
}
DocumentTextPrinter& pzTextPrinter()
{
    static DocumentTextPrinter p;
    return p;
}

QString shortDate(const QVariant& value) { return DisplayFormat::shortDate().apply(value); }

using Queries = TemplateQueries;

// Null and text that does not parse both end as zero, so a caller cannot tell a missing value from
// an unreadable one.
Decimal decimalOf(const QVariant& v)
{
    if (v.isNull())
        return Decimal();
    return Decimal::parse(v.toString()).value_or(Decimal());
}

// A document's NUMER from its head query.
std::function<QString(Report&)> numberOf(Query& Head)
{
    // Head is held by reference and read when the callback is called, not now, so the query object
    // must outlive the request.
    return [&Head](Report&) { return Head.isEmpty() ? QString() : Head.field(QStringLiteral("numer")).asString(); };
}

// A text column of a one-row head query (empty when there is no row).
QString headText(const Query& Head, const char* Field)
{
    return Head.isEmpty() ? QString() : Head.field(QLatin1String(Field)).asString();
}

// What every document printout of this family asks: the number from its
// head query, STANOWISKO, no mail unless the kind mails; the audit right
// and group of the kind.
TOutputRequest documentRequest(const QString& Kind, const QString& Template, int Copies, Query& Head, ::Right Right,
                               const QString& Group)
{
    // Sets what the kinds share. Profile, logo flag, customer and Fill keep their defaults until
    // the caller sets them, and HasMail is turned on again by PrintWZ and PrintPZ.
    TOutputRequest rq;
    rq.Kind = Kind;
    rq.TemplateName = Template;
    rq.Copies = Copies;
    rq.PrintsWorkstation = true;
    rq.HasMail = false;
    rq.Right = Right;
    rq.Group = Group;
    rq.Number = numberOf(Head);
    return rq;
}

// The text after a print parameter that is not blank, with a line break.
QString printTextLine(int Kind, int Number)
{
    // The blank test looks at a trimmed copy, while the returned text keeps its own blanks. A
    // blank parameter gives no line break either, so it leaves no empty line in front of what
    // follows.
    const QString t = PrintParamString(*DM, Kind, Number);
    return t.trimmed().isEmpty() ? QString() : t + QStringLiteral("\r\n");
}

// Shows the message and nothing more; the caller has to return orFailed itself.
void refuseMissingTemplate(const QString& What, int Kind)
{
    ShowError(QStringLiteral("Brak szablonu wydruku dla tego rodzaju %1 (%2).").arg(What).arg(Kind));
}

} // namespace

// Applies to later prints, since a request already built holds its own copy. Setting an empty
// function takes the text printer away again.
void SetWZTextPrinter(DocumentTextPrinter Printer) { wzTextPrinter() = std::move(Printer); }
void SetPZTextPrinter(DocumentTextPrinter Printer) { pzTextPrinter() = std::move(Printer); }

// ---- goods issue

QString GetWZTemplate(int Kind, bool Grouped)
{
    // Grouped matters for cartons and transport alone. An unknown kind gives an empty name, which
    // PrintWZ tests before it adds a query.
    switch (Kind) {
    case wzStandard: return QStringLiteral("WZ.fr3");
    case wzNoPrices: return QStringLiteral("WZ_BCEN.fr3");
    case wzGoodsOnly: return QStringLiteral("WZ_TOWARY.fr3");
    case wzInternal:
        // The internal issue has one template with prices and one without; the print parameter is
        // read anew at each call.
        return PrintParamBoolean(*DM, 11, 3) ? QStringLiteral("WZ_WEWN.fr3") : QStringLiteral("WZ_WEWN_BCEN.fr3");
    case wzCartons: return Grouped ? QStringLiteral("WZ_KARTONY_G.fr3") : QStringLiteral("WZ_KARTONY.fr3");
    case wzTransport: return Grouped ? QStringLiteral("WZ_TRANSPORT_G.fr3") : QStringLiteral("WZ_TRANSPORT.fr3");
    default: return {};
    }
}

namespace {

// Left joins keep the head row when the warehouse or the company is missing. WARTOSC rounds each
// line before adding, with the same expression the goods query prints, so the total matches the
// lines: three lines of 0.336 give 3 x 0.34 = 1.02, not 1.01. The two OPIS columns carry
// parameters through to the template, cast so that the server knows their type.
const char* const WzHeadSql =
    "SELECT W.ID, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS NUMER, W.NR, W.DATA, W.DATADOSTAWY, W.ODEBRAL, "
    "W.IMIENAZWISKO, W.NRZAMOWIENIA, COALESCE(W.PALET, 0) AS PALET, W.UWAGI, W.UWAGI_TRANSPORT, W.NRPOJAZDU, "
    "W.TYP_WYDANIA, W.X_FIRMA, W.SPRZEDAWCA_OPIS, W.NABYWCA_OPIS, M.NAZWA AS MAGAZYN, "
    "TRIM(COALESCE(F.NRDOSTAWCY, '')) AS NRDOSTAWCY, COALESCE(F.ADRESDOSTAWY, '') AS ADRESDOSTAWY, "
    "COALESCE(F.SYMBOL, '') AS SYMBOL_FIRMY, "
    "(SELECT COALESCE(SUM(ROUND(T.ILOSC * T.CENANETTO, 2)), 0) FROM WZ_X_TOWAR T WHERE T.X_WZ = W.ID) AS WARTOSC, "
    "(SELECT COALESCE(SUM(T.KOSZT), 0) FROM WZ_X_TOWAR T WHERE T.X_WZ = W.ID) AS WARTOSC_MAGAZYNOWA, "
    "(SELECT COUNT(DISTINCT T.NRKARTONU) FROM WZ_X_TOWAR T WHERE T.X_WZ = W.ID AND T.NRKARTONU IS NOT NULL) "
    "AS KARTONOW, "
    "CAST(:OPIS_NUMER AS text) AS OPIS_NUMER, CAST(:OPIS_ODBIORCA AS text) AS OPIS_ODBIORCA "
    "FROM WZ W LEFT JOIN MAGAZYN M ON M.ID = W.X_MAGAZYN LEFT JOIN FIRMA F ON F.ID = W.X_FIRMA "
    "WHERE W.ID = :DOC_ID";

// The goods text by T_TYP: 0 the line's text or the goods name, 1 with
// the PKWiU, 2 with the barcode below, 3 both; then the serial numbers.
const char* const WzLinesSql =
    "SELECT T.ID, T.LP, "
    "COALESCE(NULLIF(TRIM(T.TRESC), ''), G.NAZWA) "
    "|| CASE WHEN CAST(:T_TYP AS integer) IN (1, 3) THEN ' PKWIU: ' || COALESCE(G.PKWIU, '') ELSE '' END "
    "|| CASE WHEN CAST(:T_TYP AS integer) IN (2, 3) AND TRIM(COALESCE(G.KODKRESKOWY, '')) <> '' "
    "        THEN chr(10) || 'KOD PAS.: ' || G.KODKRESKOWY ELSE '' END "
    "|| KEL_NRSER_LIST(11, T.ID) AS TOWAR, "
    "COALESCE(NULLIF(TRIM(T.TRESCSYMBOL), ''), G.SYMBOL) AS SYMBOL, G.PKWIU, G.KODKRESKOWY, T.ILOSC, "
    "J.NAZWA AS JM, T.CENANETTO, ROUND(T.ILOSC * T.CENANETTO, 2) AS WARTOSC, COALESCE(T.KARTONOW, 0) AS KARTONOW, "
    "T.PCB, T.WAGANETTO, T.NRKARTONU, T.WZE_WAGA_BRUTTO, T.KOSZT "
    "FROM WZ_X_TOWAR T JOIN TOWAR G ON G.ID = T.X_TOWAR "
    "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(T.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
    "WHERE T.X_WZ = :WZ_ID "
    "ORDER BY CASE WHEN CAST(:GRUPUJ AS boolean) THEN COALESCE(T.NRKARTONU, 0) ELSE 0 END, T.LP, T.ID";

// The invoice or receipt the issue belongs to, in the printout's words.
QString wzInvoiceText(Connection& C, int WzId, int Kind, int Language)
{
    // One link is read, the one with the lowest ID; further invoices of the same issue are not
    // mentioned.
    Query q(C, QStringLiteral("SELECT F.NR, F.DATA, COALESCE(F.B_PF, false) AS B_PF, COALESCE(F.B_FS, false) AS B_FS "
                              "FROM WZ_X_FS L JOIN FS F ON F.ID = L.X_FS WHERE L.X_WZ = :ID ORDER BY L.ID LIMIT 1"));
    q.setParams({WzId});
    q.open();
    // An issue without an invoice gives an empty text, which PrintWZ still hands to the template.
    if (q.isEmpty())
        return {};
    const bool receipt = q.field(QStringLiteral("b_pf")).asBoolean();
    const bool invoice = q.field(QStringLiteral("b_fs")).asBoolean();
    const QString nr = q.field(QStringLiteral("nr")).asString();
    const QString date = shortDate(q.field(QStringLiteral("data")).asDate());
    // Carton and transport printouts take their words from the translations in the chosen
    // language; the other kinds use the fixed Polish wording below.
    if (Kind == wzCartons || Kind == wzTransport) {
        auto field = [&](int id) {
            QString t;
            GetTranslation(*DM, Language, id, t);
            return t;
        };
        // B_PF wins if both flags are set, here as in the Polish branch. The order is first
        // caption, number, caption 3098, date; the transport kind puts one more caption in front.
        QString text = field(receipt ? 3097 : 3096) + QLatin1Char(' ') + nr + QLatin1Char(' ') + field(3098) +
                       QLatin1Char(' ') + date;
        if (Kind == wzTransport)
            text = field(3099) + QLatin1Char(' ') + text;
        return text;
    }
    // With neither flag set the prefix stays empty and the text begins with the number itself.
    QString prefix;
    if (receipt)
        prefix = QStringLiteral("do paragonu fiskalnego nr ");
    else if (invoice)
        prefix = QStringLiteral("do faktury VAT nr ");
    return prefix + nr + QStringLiteral(" z dnia ") + date;
}

} // namespace

int PrintWZ(TMirtReports& Reports, int WzId, Connection& C, int ProfileId, bool Barcode, int Language, bool LogoFlag,
            int Kind, int Copies)
{
    bool grouped = false;
    // The flag is read just for the two kinds whose template depends on it. An empty result
    // converts to 0 and so means not grouped.
    if (Kind == wzCartons || Kind == wzTransport)
        grouped = kel::db::queryValue(C, QStringLiteral("SELECT B_WZE_GRUPUJ_KARTONY FROM WZ WHERE ID = :ID"), {WzId}).toInt() != 0;
    const QString templateName = GetWZTemplate(Kind, grouped);
    // A kind without a template of its own is refused by name instead of
    // looking for a file called "".
    if (templateName.isEmpty()) {
        refuseMissingTemplate(QStringLiteral("wydania"), Kind);
        return orFailed;
    }

    // T_TYP 2 adds the barcode as text under the goods name. It is chosen when Barcode is off;
    // with Barcode on, Fill sets the KODKRESKOWY variable instead.
    int tTyp = 0;
    if (!Barcode && PrintParamBoolean(*DM, 3, 3))
        tTyp = 2;
    Queries queries(C);
    // The reference is used after the next add(), so Queries has to keep its entries in place.
    // head is also tested before the report is filled, so its row must be readable once add() has
    // returned.
    Query& head = queries.add(QStringLiteral("frDokumentWZ"), QString::fromLatin1(WzHeadSql),
                              {{"OPIS_NUMER", printTextLine(11, 1)}, {"OPIS_ODBIORCA", printTextLine(11, 2)}, {"DOC_ID", WzId}});
    // With grouping on, lines sort by carton number, those without one first as 0, and then by LP.
    // With grouping off the first key is 0 for every line and LP decides.
    queries.add(QStringLiteral("frTowaryWZ"), QString::fromLatin1(WzLinesSql), {{"T_TYP", tTyp}, {"WZ_ID", WzId}, {"GRUPUJ", grouped}});

    TOutputRequest rq = documentRequest(QStringLiteral("WZ"), templateName, Copies, head,
                                        Right::CreateWarehouseDocuments, WarehouseGroup);
    rq.ProfileId = ProfileId;
    rq.LogoFlag = LogoFlag;
    rq.HasMail = true;
    // -1 stands for a missing head row.
    rq.CustomerId = head.isEmpty() ? -1 : head.field(QStringLiteral("x_firma")).asInteger();
    // The callback owns a copy of the printer, so a later SetWZTextPrinter does not disturb this
    // job, but it holds the connection by reference. Without a registered printer RawText stays
    // unset.
    if (auto printer = wzTextPrinter())
        rq.RawText = [printer, WzId, &C](QWidget* Parent) { return printer(WzId, C, Parent); };
    // Captures by reference, rq included, so CustomerId is read when the report is filled. Moving
    // this callback to a place that outlives the function would leave it with dangling references.
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        auto set = [&](const QString& name, const QString& text) { TMirtReports::SetReportVariable(R, name, text); };
        SetPartyBlocks(R, C, rq.CustomerId, headText(head, "sprzedawca_opis"), headText(head, "nabywca_opis"));
        if (Barcode)
            set(QStringLiteral("KODKRESKOWY"), QStringLiteral("1"));
        // All three captions hang on the supplier number, the one for the order as well. Without
        // it they are set to empty text instead of being skipped, so the variables are defined
        // either way.
        const bool supplierNumber = !headText(head, "nrdostawcy").trimmed().isEmpty();
        set(QStringLiteral("AD"), supplierNumber ? QStringLiteral("Adres dostawy:") : QString());
        set(QStringLiteral("ND"), supplierNumber ? QStringLiteral("Nr dostawcy:") : QString());
        set(QStringLiteral("NZ"), supplierNumber ? QStringLiteral("Do zamówienia:") : QString());

        // Read on the document's own connection: an issue printed from its
        // window before it is saved has its cartons only there.
        const Decimal cartons =
            decimalOf(kel::db::queryValue(C, QStringLiteral("SELECT COALESCE(SUM(KARTONOW), 0) FROM WZ_X_TOWAR WHERE X_WZ = :ID"), {WzId}));
        const Decimal pallets = head.isEmpty() ? Decimal() : head.field(QStringLiteral("palet")).asDecimal();
        // A carton counts as 0.3 x 0.2 x 0.25 = 0.015 and a pallet as 1.2 x 0.2 x 0.8 = 0.192, so
        // 10 cartons and 2 pallets give 0.15 + 0.384 = 0.534, printed with two decimals. Parsing
        // the factors from text keeps them exact decimals. The parse results are dereferenced
        // without a test, so each literal must stay a valid number.
        const Decimal volume = cartons * *Decimal::parse(u"0.3") * *Decimal::parse(u"0.2") * *Decimal::parse(u"0.25") +
                               pallets * *Decimal::parse(u"1.2") * *Decimal::parse(u"0.2") * *Decimal::parse(u"0.8");
        set(QStringLiteral("OBJETOSC"), FormatNumber(volume, u",#0.00").trimmed());

        // An issue without a delivery date gets an empty DATA_DOSTAWY, so the caption does not
        // print with nothing after it.
        const QVariant delivery = head.isEmpty() ? QVariant() : head.field(QStringLiteral("datadostawy")).value();
        set(QStringLiteral("DATA_DOSTAWY"),
            delivery.isNull() ? QString() : QStringLiteral("Data dostawy: %1").arg(shortDate(delivery.toDate())));

        // The gross weight comes from the carton table, not from the goods lines. An issue without
        // rows there prints zero, because the sum over no rows is turned from null into 0.
        const Decimal gross = decimalOf(kel::db::queryValue(
            C, QStringLiteral("SELECT COALESCE(SUM(COALESCE(WAGABRUTTO, 0)), 0) FROM WZ_KARTON WHERE X_WZ = :ID"), {WzId}));
        set(QStringLiteral("WAGA_BRUTTO_SUMA"), FormatNumber(gross, u",#0.000"));
        set(QStringLiteral("WZ_NR_FAKTURY"), wzInvoiceText(C, WzId, Kind, Language));

        if (Kind == wzCartons || Kind == wzTransport) {
            // The shared party and signature captions in the printout's
            // language too.
            for (auto [name, field] : {std::pair{"ETYKIETA_SPRZEDAWCA", 3079}, std::pair{"ETYKIETA_NABYWCA", 3080},
                                       std::pair{"PODPIS_LEWY", 3084}, std::pair{"PODPIS_PRAWY", 3083}}) {
                // An empty translation is not set, so the caption keeps what it had and a language
                // without these entries does not blank the labels.
                QString text;
                GetTranslation(*DM, Language, field, text);
                if (!text.isEmpty())
                    set(QString::fromLatin1(name), text);
            }
            // Done after the variables above are set, and for these two kinds alone; the page is
            // looked up by its name in the loaded template.
            TMirtReports::ApplyWZTranslations(Language, 11, R.findPage(QStringLiteral("Strona")), R, C);
        }
    };
    return Reports.RunOutput(rq);
}

// ---- goods receipt

QString GetPZTemplate(int Kind)
{
    // Any other kind returns an empty name, and PrintPZ then refuses it before it builds a query.
    switch (Kind) {
    case 0: return QStringLiteral("PZ.fr3");
    case 1: return QStringLiteral("PZ_WEWN.fr3");
    default: return {};
    }
}

int PrintPZ(TMirtReports& Reports, int PzId, Connection& C, int ProfileId, bool LogoFlag, int Kind, int Copies)
{
    const QString templateName = GetPZTemplate(Kind);
    if (templateName.isEmpty()) {
        refuseMissingTemplate(QStringLiteral("przyjęcia"), Kind);
        return orFailed;
    }
    Queries queries(C);
    // The total repeats the rounding expression of the goods query, so it agrees with the printed
    // lines. The 10 given to KEL_DOC_NR is also what KEL_NRSER_LIST gets for the lines; the goods
    // issue uses 11 and the move 9 in both places, so the pair has to change together.
    Query& head = queries.add(
        QStringLiteral("frDokumentPZ"),
        QStringLiteral("SELECT P.ID, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NUMER, P.NR, P.DATA, P.ODEBRAL, "
                       "P.IMIENAZWISKO, P.UWAGI, P.X_FIRMA, P.SPRZEDAWCA_OPIS, P.NABYWCA_OPIS, M.NAZWA AS MAGAZYN, "
                       "(SELECT COALESCE(SUM(ROUND(T.ILOSC * T.CENANETTO, 2)), 0) FROM PZ_X_TOWAR T "
                       " WHERE T.X_PZ = P.ID) AS WARTOSC "
                       "FROM PZ P LEFT JOIN MAGAZYN M ON M.ID = P.X_MAGAZYN WHERE P.ID = :DOC_ID"),
        {{"DOC_ID", PzId}});
    // Sorting by LP and then ID gives lines with equal or missing LP a fixed order. The unit is
    // the line's own, or the unit of the goods where the line has none.
    queries.add(QStringLiteral("frTowaryPZ"),
                QStringLiteral("SELECT T.ID, T.LP, G.NAZWA || KEL_NRSER_LIST(10, T.ID) AS TOWAR, G.SYMBOL, T.ILOSC, "
                               "J.NAZWA AS JM, T.CENANETTO, ROUND(T.ILOSC * T.CENANETTO, 2) AS WARTOSC, T.DATA_WAZNOSCI "
                               "FROM PZ_X_TOWAR T JOIN TOWAR G ON G.ID = T.X_TOWAR "
                               "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(T.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
                               "WHERE T.X_PZ = :DOC_ID ORDER BY T.LP, T.ID"),
                {{"DOC_ID", PzId}});

    TOutputRequest rq = documentRequest(QStringLiteral("PZ"), templateName, Copies, head,
                                        Right::CreateWarehouseDocuments, WarehouseGroup);
    rq.ProfileId = ProfileId;
    rq.LogoFlag = LogoFlag;
    rq.HasMail = true;
    rq.CustomerId = head.isEmpty() ? -1 : head.field(QStringLiteral("x_firma")).asInteger();
    if (auto printer = pzTextPrinter())
        rq.RawText = [printer, PzId, &C](QWidget* Parent) { return printer(PzId, C, Parent); };
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        // The supplier delivers to the company: its block is the seller's.
        QString supplier = headText(head, "sprzedawca_opis");
        // The description stored on the receipt comes first. The counterparty's data is fetched
        // only when that is blank and a customer is known; the -1 of a missing head row fails the
        // test.
        if (supplier.trimmed().isEmpty() && rq.CustomerId > 0)
            GetCounterpartyData(*DM, rq.CustomerId, C, supplier);
        // NABYWCA_OPIS, the company's side of a receipt, is passed in the seller's place, and
        // customer 0 with an empty text is passed for the buyer. The lines below then swap the two
        // sides.
        SetPartyBlocks(R, C, 0, headText(head, "nabywca_opis"), QString());
        // Has to be read before the next line overwrites SPRZEDAWCA; otherwise both sides would
        // show the supplier.
        const QString company = R.variable(QStringLiteral("SPRZEDAWCA")).toString();
        TMirtReports::SetReportVariable(R, QStringLiteral("SPRZEDAWCA"), supplier);
        TMirtReports::SetReportVariable(R, QStringLiteral("NABYWCA"), company);

        // The purchase invoice with the lowest link ID is the one named; further links are
        // ignored.
        Query fz(C, QStringLiteral("SELECT F.NRORG, F.DATAWYSTAWIENIA FROM PZ_X_FZ L JOIN FZ F ON F.ID = L.X_FZ "
                                   "WHERE L.X_PZ = :ID ORDER BY L.ID LIMIT 1"));
        fz.setParams({PzId});
        fz.open();
        QString invoice;
        // A blank invoice number suppresses the whole text, the date too. A number without a date
        // prints without the second half.
        if (!fz.isEmpty() && !fz.field(0).asString().trimmed().isEmpty()) {
            invoice = QStringLiteral("Do faktury zakupu nr ") + fz.field(0).asString();
            if (!fz.field(1).isNull())
                invoice += QStringLiteral(" z dnia ") + shortDate(fz.field(1).asDate());
        }
        // Set even when empty, so the variable is also defined for a receipt without an invoice.
        TMirtReports::SetReportVariable(R, QStringLiteral("PZ_NR_FAKTURY"), invoice);
    };
    return Reports.RunOutput(rq);
}

// ---- move between warehouses

QString GetMMTemplate(bool Substitutes)
{
    return Substitutes ? QStringLiteral("MM_ZAMIENNIK.fr3") : QStringLiteral("MM.fr3");
}

int PrintMM(TMirtReports& Reports, int MmId, Connection& C, int ProfileId, bool LogoFlag, int Copies)
{
    // A missing row or a null flag ends as false and so selects the plain template.
    const bool substitutes =
        kel::db::queryValue(C, QStringLiteral("SELECT COALESCE(B_ZAMIENNIK, false) FROM MM WHERE ID = :ID"), {MmId}).toBool();
    Queries queries(C);
    // WALUTA falls back to zł when the move names no currency. The warehouse table is joined
    // twice, as MAGAZYN_Z and MAGAZYN_DO, and the left joins keep the head row if either is unset.
    Query& head = queries.add(
        QStringLiteral("frDokumentMM"),
        QStringLiteral("SELECT D.ID, KEL_DOC_NR(9, 0, D.NR) AS NUMER, D.NR, D.DATA, D.ODEBRAL, D.IMIENAZWISKO, "
                       "D.UWAGI, M1.NAZWA AS MAGAZYN_Z, M2.NAZWA AS MAGAZYN_DO, COALESCE(W.SYMBOL, 'zł') AS WALUTA, "
                       "(SELECT COALESCE(SUM(ROUND(T.ILOSC * T.CENANETTO, 2)), 0) FROM MM_X_TOWAR T "
                       " WHERE T.X_MM = D.ID) AS WARTOSC "
                       "FROM MM D LEFT JOIN MAGAZYN M1 ON M1.ID = D.X_MAGAZYN1 "
                       "LEFT JOIN MAGAZYN M2 ON M2.ID = D.X_MAGAZYN2 LEFT JOIN WALUTA W ON W.ID = D.X_WALUTA "
                       "WHERE D.ID = :DOC_ID"),
        {{"DOC_ID", MmId}});
    // ILOSC_ZAMIENNIK is selected for both templates, so one query serves moves with and without
    // substitutes.
    queries.add(QStringLiteral("frTowaryMM"),
                QStringLiteral("SELECT T.ID, T.LP, G.NAZWA || KEL_NRSER_LIST(9, T.ID) AS TOWAR, G.SYMBOL, T.ILOSC, "
                               "T.ILOSC_ZAMIENNIK, J.NAZWA AS JM, T.CENANETTO, ROUND(T.ILOSC * T.CENANETTO, 2) AS WARTOSC "
                               "FROM MM_X_TOWAR T JOIN TOWAR G ON G.ID = T.X_TOWAR "
                               "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(T.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
                               "WHERE T.X_MM = :DOC_ID ORDER BY T.LP, T.ID"),
                {{"DOC_ID", MmId}});
    // Mail stays off and no customer is set: the head query reads no counterparty, and Fill passes
    // 0 to the party blocks.
    TOutputRequest rq = documentRequest(QStringLiteral("MM"), GetMMTemplate(substitutes), Copies, head,
                                        Right::CreateWarehouseDocuments, WarehouseGroup);
    rq.ProfileId = ProfileId;
    rq.LogoFlag = LogoFlag;
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        SetPartyBlocks(R, C, 0);
    };
    return Reports.RunOutput(rq);
}

// ---- stocktaking

QString GetIWTemplate() { return QStringLiteral("IW.fr3"); }

int PrintIW(TMirtReports& Reports, int IwId, Connection& C, int ProfileId, bool AllLines, int Copies)
{
    Queries queries(C);
    Query& head = queries.add(
        QStringLiteral("frIW"),
        QStringLiteral("SELECT D.ID, KEL_DOC_NR(14, 0, D.NR) AS NUMER, D.NR, D.DATA, D.UWAGI, D.IMIENAZWISKO, "
                       "M.NAZWA AS MAGAZYN, WARTOSC_IW(D.ID) AS WARTOSC "
                       "FROM IW D LEFT JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN WHERE D.ID = :IW_ID"),
        {{"IW_ID", IwId}});
    queries.add(QStringLiteral("frIWTowar"),
                // A decrease prints a row per batch it took, so that each
                // row's price times its difference is its value; the line's
                // number among those printed and its stocks print on its
                // first row.
                QStringLiteral("SELECT T.ID, V.NR, CASE WHEN V.NR = 1 THEN dense_rank() OVER (ORDER BY T.LP, T.ID) END AS LP, G.NAZWA AS TOWAR, G.SYMBOL, "
                               "J.NAZWA AS JM, CASE WHEN V.NR = 1 THEN COALESCE(T.STAN, 0) END AS STAN, "
                               "CASE WHEN V.NR = 1 THEN COALESCE(T.STANPO, 0) END AS STANPO, V.ILOSC AS ROZNICA, "
                               "V.CENANETTO, V.WARTOSC "
                               "FROM KEL_IW_POZYCJE_WARTOSC(CAST(:IW_ID AS integer)) V "
                               "JOIN IW_X_TOWAR T ON T.ID = V.X_IW_X_TOWAR JOIN TOWAR G ON G.ID = T.X_TOWAR "
                               "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = G.X_JEDNOSTKAMIARY "
                               "WHERE (CAST(:ALL AS boolean) OR COALESCE(T.STANPO, 0) <> COALESCE(T.STAN, 0)) "
                               "ORDER BY T.LP, T.ID, V.NR"),
                {{"IW_ID", IwId}, {"ALL", AllLines}});
    TOutputRequest rq = documentRequest(QStringLiteral("IW"), GetIWTemplate(), Copies, head,
                                        Right::CreateWarehouseDocuments, WarehouseGroup);
    rq.ProfileId = ProfileId;
    // Fixed here, since the function takes no logo flag from its caller.
    rq.LogoFlag = true;
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        SetPartyBlocks(R, C, 0);
    };
    return Reports.RunOutput(rq);
}

// ---- customer order

QString GetZOTemplate() { return QStringLiteral("ZO.fr3"); }

int PrintZO(TMirtReports& Reports, int ZoId, Connection& C, int Copies)
{
    Queries queries(C);
    Query& head = queries.add(
        QStringLiteral("frZO"),
        QStringLiteral("SELECT D.ID, KEL_DOC_NR(20, 0, D.NR) AS NUMER, D.NR, D.DATA, D.UWAGI, D.IMIENAZWISKO, "
                       "D.X_FIRMA FROM ZO D WHERE D.ID = :ZO_ID"),
        {{"ZO_ID", ZoId}});
    // The warehouse is joined per line, so one order may name several, and a line without a
    // warehouse still prints.
    queries.add(QStringLiteral("frTowaryZO"),
                QStringLiteral("SELECT T.ID, T.LP, G.NAZWA AS TOWAR, G.SYMBOL, J.NAZWA AS JM, T.ILOSC, "
                               "COALESCE(T.ILOSCDOREALIZACJI, 0) AS ILOSCDOREALIZACJI, "
                               "COALESCE(T.ILOSCDOWYDANIA, 0) AS ILOSCDOWYDANIA, M.NAZWA AS MAGAZYN "
                               "FROM ZO_X_TOWAR T JOIN TOWAR G ON G.ID = T.X_TOWAR "
                               "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(T.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
                               "LEFT JOIN MAGAZYN M ON M.ID = T.X_MAGAZYN "
                               "WHERE T.X_ZO = :ZO_ID ORDER BY T.LP, T.ID"),
                {{"ZO_ID", ZoId}});
    TOutputRequest rq = documentRequest(QStringLiteral("ZO"), GetZOTemplate(), Copies, head,
                                        Right::CreateWarehouseDocuments, WarehouseGroup);
    // Overrides what documentRequest has set, so this line must stay after that call. Profile and
    // logo flag are not parameters of this function and keep their defaults.
    rq.PrintsWorkstation = false;
    rq.LogoPictures.clear();
    // Read once, before the callback is made; an order without a head row passes 0 for the
    // customer.
    const int customer = head.isEmpty() ? 0 : head.field(QStringLiteral("x_firma")).asInteger();
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        SetPartyBlocks(R, C, customer);
    };
    return Reports.RunOutput(rq);
}

// ---- internal purchase invoice (intra-community acquisition)

QString GetFZWTemplate() { return QStringLiteral("FZW.fr3"); }

int PrintFZW(TMirtReports& Reports, int FzwId, Connection& C, int ProfileId, bool LogoFlag, int Copies)
{
    Queries queries(C);
    // NUMER is put together from fixed words and NR instead of by KEL_DOC_NR. Joining text with
    // null gives null in SQL, so without COALESCE a missing NR would lose the words too. The
    // supplier and the invoice date come from the linked purchase invoice and are null when there
    // is none.
    Query& head = queries.add(
        QStringLiteral("frFZW"),
        QStringLiteral("SELECT D.ID, 'FAKTURA VAT wewnętrzna WNT/' || COALESCE(D.NR, '') AS NUMER, D.NR, D.DATA, "
                       "D.UWAGI, D.IMIENAZWISKO, D.KURS, Z.DATA AS DATA_FAKTURY, Z.NRORG, Z.X_FIRMA, "
                       "COALESCE(W.SYMBOL, '') AS WALUTA "
                       "FROM FZW D LEFT JOIN FZ Z ON Z.ID = D.X_FZ LEFT JOIN WALUTA W ON W.ID = D.X_WALUTA "
                       "WHERE D.ID = :FZW_ID"),
        {{"FZW_ID", FzwId}});
    // VAT in zł is derived as gross less net, so 123.00 and 100.00 give 23.00. A null on either
    // side counts as 0 and does not make the difference null.
    queries.add(QStringLiteral("frFZWPozycje"),
                QStringLiteral("SELECT P.ID, P.TOWAR, P.JM, P.VAT, P.CENANETTO, P.ILOSC, P.WARTOSCNETTOEU, "
                               "P.WARTOSCNETTOZL, P.WARTOSCBRUTTOZL, "
                               "COALESCE(P.WARTOSCBRUTTOZL, 0) - COALESCE(P.WARTOSCNETTOZL, 0) AS WARTOSCVATZL "
                               "FROM FZW_X_POZYCJA P WHERE P.X_FZW = :FZW_ID ORDER BY P.ID"),
                {{"FZW_ID", FzwId}});
    // These are the totals stored on the document; they are not added up from the positions.
    Query& sum = queries.add(
        QStringLiteral("frFZWSuma"),
        QStringLiteral("SELECT COALESCE(D.RABAT, 0) AS RABAT, COALESCE(D.WARTOSCNETTO, 0) AS WARTOSCNETTO, "
                       "COALESCE(D.KWOTAVAT, 0) AS KWOTAVAT, COALESCE(D.WARTOSCBRUTTO, 0) AS WARTOSCBRUTTO "
                       "FROM FZW D WHERE D.ID = :FZW_ID"),
        {{"FZW_ID", FzwId}});
    // Asks for the right to purchase documents, unlike the warehouse documents, and goes into
    // their group.
    TOutputRequest rq = documentRequest(QStringLiteral("FZW"), GetFZWTemplate(), Copies, head,
                                        Right::CreatePurchaseDocuments, QStringLiteral("Dokumenty zakupu"));
    rq.ProfileId = ProfileId;
    rq.LogoFlag = LogoFlag;
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        auto set = [&](const QString& name, const QString& text) { TMirtReports::SetReportVariable(R, name, text); };
        // The company both issues and receives its internal invoice; the
        // foreign supplier of the purchase invoice is shown beside it.
        const int supplier = head.isEmpty() ? 0 : head.field(QStringLiteral("x_firma")).asInteger();
        SetPartyBlocks(R, C, supplier);
        // The pattern drops trailing zeros, so a discount of 5.00 prints as 5. Without a sum row
        // the text names a discount of 0. DATA_KURS below takes its date from the linked purchase
        // invoice.
        const Decimal discount = sum.isEmpty() ? Decimal() : sum.field(QStringLiteral("rabat")).asDecimal();
        set(QStringLiteral("RABAT"), QStringLiteral("Z rabatem %1%").arg(FormatNumber(discount, u"0.####")));
        set(QStringLiteral("DATA_KURS"), head.isEmpty() ? QString() : shortDate(head.field(QStringLiteral("data_faktury")).asDate()));
        set(QStringLiteral("WALUTA"), head.isEmpty() ? QString() : head.field(QStringLiteral("waluta")).asString());
        // A missing sum row leads to the words for zero, not to an empty field.
        const Decimal gross = sum.isEmpty() ? Decimal() : sum.field(QStringLiteral("wartoscbrutto")).asDecimal();
        set(QStringLiteral("KWOTASLOWNIE"), AmountInWords(QStringLiteral("zł"), gross));
        // The memo is looked up in the loaded template and may be absent; the printout then goes
        // on without the change of format.
        if (auto* m = R.findMemo(R.findPage(QStringLiteral("Strona")), QStringLiteral("DATA_FAKTURY")))
            m->setFormat(DisplayFormat::shortDate());
    };
    return Reports.RunOutput(rq);
}

// ---- delivery note

QString GetDDTemplate() { return QStringLiteral("DD.fr3"); }

int PrintDD(TMirtReports& Reports, int DdId, Connection& C, int ProfileId, bool LogoFlag, int Copies)
{
    Queries queries(C);
    Query& head = queries.add(
        QStringLiteral("frDD"),
        QStringLiteral("SELECT D.ID, 'DOWÓD DOSTAWY-ODBIORU ' || COALESCE(D.NR, '') AS NUMER, D.NR, D.DATA, "
                       "D.ODEBRAL, D.IMIENAZWISKO, D.X_FIRMA, D.SPRZEDAWCA_OPIS, D.NABYWCA_OPIS "
                       "FROM DD D WHERE D.ID = :DOC_ID"),
        {{"DOC_ID", DdId}});
    // Needed before the lines query, which takes it as a parameter. A missing customer is passed
    // there as null, not 0, and IS NOT DISTINCT FROM lets null match null, so a note without a
    // customer still lists its goods. A plain equals sign would return no rows for it.
    const int customer = head.isEmpty() ? 0 : head.field(QStringLiteral("x_firma")).asInteger();
    // Goods delivered and goods taken back, one line each way.
    queries.add(QStringLiteral("frTowaryP"),
                QStringLiteral("SELECT X.ID, GW.NAZWA AS TOWAR_WYDANY, X.ILOSCW, GP.NAZWA AS TOWAR_ODEBRANY, X.ILOSCP, "
                               "X.ILOSCPRZEDW "
                               "FROM DD_X_TOWAR X JOIN DD D ON D.ID = X.X_DD "
                               "LEFT JOIN TOWAR GW ON GW.ID = X.X_TOWARW LEFT JOIN TOWAR GP ON GP.ID = X.X_TOWARP "
                               "WHERE X.X_DD = :DD_ID AND D.X_FIRMA IS NOT DISTINCT FROM CAST(:FIRMA_ID AS integer) "
                               "ORDER BY X.ID"),
                {{"DD_ID", DdId}, {"FIRMA_ID", customer > 0 ? QVariant(customer) : QVariant(QMetaType(QMetaType::Int))}});
    // The one document here with Right::None and no group; Audit is turned off below as well.
    TOutputRequest rq = documentRequest(QStringLiteral("DD"), GetDDTemplate(), Copies, head, Right::None, QString());
    rq.PrintsWorkstation = false;
    rq.Audit = false;
    rq.ProfileId = ProfileId;
    rq.LogoFlag = LogoFlag;
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        SetPartyBlocks(R, C, customer, headText(head, "sprzedawca_opis"), headText(head, "nabywca_opis"));
    };
    return Reports.RunOutput(rq);
}

// ---- reports

QString GetRaportStratTemplate() { return QStringLiteral("RaportStrat.fr3"); }

// CustomerId and IssueTypeId filter the rows, 0 meaning no filter, while CustomerName and
// IssueTypeName are just printed. The two are not compared, so the caller must pass names that
// belong to the numbers.
int PrintRaportStrat(TMirtReports& Reports, int CustomerId, const QString& CustomerName, int Copies,
                     const QDate& DateTo, const QDate& DateFrom, const QString& IssueTypeName, int IssueTypeId)
{
    // The caller passes no connection; the report reads on the data module's own.
    Connection& C = *DM->MirtConnection;
    Queries queries(C);
    // The period is half-open: 1 to 31 March runs from 1 March 00:00 up to but not including 1
    // April 00:00, so issues with a time of day on the last date still count. A line without a
    // purchase price stays in with value 0. A line without an issue type shows up only while no
    // type is chosen.
    queries.add(QStringLiteral("frRaportStrat"),
                QStringLiteral("SELECT W.DATA, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS NUMER, F.NAZWA AS FIRMA, "
                               "G.NAZWA AS TOWAR, G.SYMBOL, J.NAZWA AS JM, R.NAZWA AS TYP_ROZCHODU, T.ILOSC, "
                               "COALESCE(T.CENAZAKUPU, 0) AS CENAZAKUPU, "
                               "ROUND(T.ILOSC * COALESCE(T.CENAZAKUPU, 0), 2) AS WARTOSC "
                               "FROM WZ W JOIN WZ_X_TOWAR T ON T.X_WZ = W.ID JOIN TOWAR G ON G.ID = T.X_TOWAR "
                               "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(T.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
                               "LEFT JOIN FIRMA F ON F.ID = W.X_FIRMA LEFT JOIN TYPROZCHODU R ON R.ID = T.X_TYPROZCHODU "
                               "WHERE W.TYP_WYDANIA = 1 AND W.DATA >= :OD AND W.DATA < :DO "
                               "AND (CAST(:TYP AS integer) = 0 OR T.X_TYPROZCHODU = CAST(:TYP AS integer)) "
                               "AND (CAST(:FIRMA_ID AS integer) = 0 OR W.X_FIRMA = CAST(:FIRMA_ID AS integer)) "
                               "ORDER BY W.DATA, W.ID, T.LP, T.ID"),
                {{"OD", QDateTime(DateFrom, QTime(0, 0))}, {"DO", QDateTime(DateTo.addDays(1), QTime(0, 0))},
                 {"TYP", IssueTypeId}, {"FIRMA_ID", CustomerId}});
    // Filled in by hand and not through documentRequest, because there is no head query to take a
    // number from; Number returns a fixed text.
    TOutputRequest rq;
    rq.Kind = QStringLiteral("RaportStrat");
    rq.TemplateName = GetRaportStratTemplate();
    rq.Copies = Copies;
    rq.LogoPictures.clear();
    rq.HasMail = false;
    rq.Right = Right::WarehouseReports;
    rq.Group = WarehouseGroup;
    rq.Number = [](Report&) { return QStringLiteral("Raport likwidacji"); };
    // Sets PODMIOT from the company data and does not call SetPartyBlocks. A blank customer name
    // empties the whole FIRMA line, caption included.
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        auto set = [&](const QString& name, const QString& text) { TMirtReports::SetReportVariable(R, name, text); };
        QString company;
        GetCompanyData(*DM, C, company);
        set(QStringLiteral("PODMIOT"), company);
        set(QStringLiteral("DATA_WYSTAWIENIA"), shortDate(DateTo));
        set(QStringLiteral("FIRMA"),
            CustomerName.trimmed().isEmpty() ? QString() : QStringLiteral("Dotyczy kontrahenta: ") + CustomerName);
        set(QStringLiteral("TYP_ROZCHODU"), IssueTypeName);
        set(QStringLiteral("OKRES"), QStringLiteral("za okres od %1 do %2").arg(shortDate(DateFrom), shortDate(DateTo)));
    };
    return Reports.RunOutput(rq);
}

QString GetRaportKosztyTemplate() { return QStringLiteral("RaportKoszty.fr3"); }

// The end of the period is passed as 23:59:59 of the last day. The cost function gets it as it is,
// while the invoice join cuts it back to the day and adds one, so an invoice dated within the last
// second still counts.
int PrintRaportKoszty(TMirtReports& Reports, Connection& C, int Copies, const QDate& DateTo, const QDate& DateFrom)
{
    // The invoice tests sit inside the bracketed left join, so a group without sales in the period
    // keeps its row with 0; in a WHERE clause they would drop it. Proformas and cancelled invoices
    // are kept out the same way. The outer SELECT is there so that KOSZT can be filtered by name,
    // and it removes groups whose cost is 0 or null, even if they had sales.
    Queries queries(C);
    // One row per goods group; an item in several groups counts in each,
    // as the cost function counts it.
    queries.add(QStringLiteral("frRaportKoszty"),
                QStringLiteral("SELECT * FROM ("
                               " SELECT G.ID, G.NAZWA AS GRUPA, "
                               " COALESCE(SUM(P.ILOSC), 0) AS ILOSC, COALESCE(SUM(P.WARTOSCNETTO), 0) AS NETTO, "
                               " KEL_KOSZT_GRUPYTOWARU(G.ID, CAST(:OD AS timestamp), CAST(:DO AS timestamp)) AS KOSZT "
                               " FROM GRUPATOWAROW G "
                               " LEFT JOIN TOWAR_X_GRUPATOWAROW TG ON TG.X_GRUPATOWAROW = G.ID "
                               " LEFT JOIN (FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS "
                               "            AND F.DATA >= CAST(:OD AS timestamp) "
                               "            AND F.DATA < date_trunc('day', CAST(:DO AS timestamp)) + interval '1 day' "
                               "            AND COALESCE(F.B_PROFORMA, false) = false "
                               "            AND COALESCE(F.B_ANULOWANO, false) = false) ON P.X_TOWAR = TG.X_TOWAR "
                               " GROUP BY G.ID, G.NAZWA) S "
                               "WHERE S.KOSZT <> 0 ORDER BY S.GRUPA, S.ID"),
                {{"OD", QDateTime(DateFrom, QTime(0, 0))}, {"DO", QDateTime(DateTo, QTime(23, 59, 59))}});
    // Built by hand like the loss report, but with the right and the group of the turnover
    // summaries.
    TOutputRequest rq;
    rq.Kind = QStringLiteral("RaportKoszty");
    rq.TemplateName = GetRaportKosztyTemplate();
    rq.Copies = Copies;
    rq.LogoPictures.clear();
    rq.HasMail = false;
    rq.Right = Right::TurnoverSummaryReports;
    rq.Group = QStringLiteral("Zestawienia");
    rq.Number = [](Report&) { return QStringLiteral("Koszty"); };
    rq.Fill = [&](Report& R) {
        queries.attach(R);
        TMirtReports::SetReportVariable(
            R, QStringLiteral("Title"),
            QStringLiteral("RAPORT KOSZTÓW SPRZEDAŻY ZA OKRES: %1 - %2 ").arg(shortDate(DateFrom), shortDate(DateTo)));
    };
    return Reports.RunOutput(rq);
}

} // namespace kel::reports
