/*
 * Prints money documents, interest notes, customer cards, balances and settlement statements by
 * filling report templates. A typical printout binds its queries in a Queries object, describes
 * the job in a TOutputRequest and passes that to RunOutput, which calls back into lambdas that
 * fill the report and name it. Fill must open the queries before it reads any field, and the
 * number of a cash document is read from the same open query. The lambdas hold references to
 * locals, so queries and request must stay in scope until RunOutput returns. Cash slips can also
 * carry a raw text printer, registered beforehand through the two setters.
 */
#include "reports/money/MoneyReports.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtUtils.h"
#include "core/vornConversion.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTemplate.h"
#include "reports/money/MoneyQueries.h"
#include "reports/output/TemplateBlocks.h"

#include <memory>
#include <vector>

using kel::db::Connection;
using kel::db::Query;
using kel::report::DisplayFormat;
using kel::report::Memo;
using kel::report::Page;
using kel::report::QueryDataset;
using kel::report::Report;
using kel::reports::SetPartyBlocks;

namespace kel::reports::money {

namespace {

const QString kFinance = QStringLiteral("Dokumenty finansowe");
// The currency given to AmountInWords by the interest note printouts, which read no currency from
// a query.
const QString kPln = QStringLiteral("zł");

// The queries of one printout, alive until the output is done: the report
// reads them while it is prepared.
class Queries {
public:
    // Parameters by name: the texts use them in differing orders.
    Query& add(Connection& connection, const QString& stem, const QString& sql,
               std::initializer_list<std::pair<QString, QVariant>> params)
    {
        // The query is only prepared and bound here; it runs in attach, so no field may be read
        // between add and attach.
        auto q = std::make_unique<Query>(connection, sql);
        for (const auto& [name, value] : params)
            q->setParam(name, value);
        m_queries.push_back({stem, std::move(q)});
        return *m_queries.back().second;
    }
    // Opens every query and shows each to the template as "fr" + stem.
    void attach(Report& report)
    {
        // Closing first makes a repeated attach run the queries again with the same bound values
        // instead of reusing an open result. The datasets are built on the Query objects held
        // here, so this Queries object must outlive the report's use of them.
        for (auto& [stem, q] : m_queries) {
            q->close();
            q->open();
            report.setDataset(QStringLiteral("fr") + stem, std::make_shared<QueryDataset>(*q));
        }
    }
    Query& operator[](int i) { return *m_queries.at(size_t(i)).second; }

private:
    // Held by pointer so that the references returned by add stay valid: when a later add makes
    // the vector grow, only the pointers move and the Query objects stay where they are. The
    // callers rely on this, keeping doc or items while adding further queries.
    std::vector<std::pair<QString, std::unique_ptr<Query>>> m_queries;
};

void setVar(Report& r, const QString& name, const QString& value) { TMirtReports::SetReportVariable(r, name, value); }

// The party blocks of the shared head: the texts the document stored win
// over today's cards.
void partiesFrom(Report& r, Connection& connection, const Query& q)
{
    // Needs q to be open and to have the columns X_FIRMA, SPRZEDAWCA and KONTRAHENT, so callers
    // run it after attach. Printouts without stored party texts call SetPartyBlocks with the
    // customer id alone.
    SetPartyBlocks(r, connection, q.field(QStringLiteral("X_FIRMA")).asInteger(),
                   q.field(QStringLiteral("SPRZEDAWCA")).asString(), q.field(QStringLiteral("KONTRAHENT")).asString());
}

void printDate(Report& r) { setVar(r, QStringLiteral("DATA_WYDRUKU"), ShortDateText(ServerDate(*DM))); }

Page* strona(Report& r) { return r.findPage(QStringLiteral("Strona")); }

// The amount memos of a page get the amount format in the currency.
void formatAmountMemos(Report& r, const QStringList& memos, const QString& currency)
{
    Page* page = strona(r);
    // A name the template does not have is skipped, so one list of names can serve templates that
    // differ in their memos.
    for (const QString& name : memos)
        if (Memo* m = r.findMemo(page, name))
            m->setFormat(DisplayFormat::number(AmountFormat(currency)));
}

Decimal decimalOf(const kel::db::Field& f) { return f.asDecimal(); }

// Sets what all printouts share; every other field keeps the default of TOutputRequest until the
// caller changes it. All these printouts land in the same group.
TOutputRequest baseRequest(const QString& kind, const QString& templateName, int copies)
{
    TOutputRequest r;
    r.Kind = kind;
    r.TemplateName = templateName;
    r.Copies = copies;
    r.Group = kFinance;
    return r;
}

CashTextPrinter& kpTextPrinter()
{
    // A static inside the function is created on first use, so a printer can be registered even
    // during static initialisation elsewhere. It starts out empty, which means no raw printout.
    // The reference returned lets SetKPTextPrinter replace it.
    static CashTextPrinter printer;
    return printer;
}

CashTextPrinter& kwTextPrinter()
{
    static CashTextPrinter printer;
    return printer;
}

// Shared path of the four cash documents. The kind picks the query text and the raw printer, while
// kindName gives both the request's kind and the dataset stem, so "KP" reaches the template as
// frDokumentKP. A new kind therefore needs a matching query, template and dataset name.
int printCash(TMirtReports& out, int kind, const QString& kindName, const QString& templateName, int id,
              Connection& connection, int profileId, bool twoOnPage, bool logoFlag, int copies, Right right,
              bool hasMail)
{
    Queries qs;
    Query& doc = qs.add(connection, QStringLiteral("Dokument") + kindName, sql::DokumentKasowy(kind),
                        {{QStringLiteral("DOC_ID"), id}});
    TOutputRequest r = baseRequest(kindName, templateName, copies);
    r.PrintsWorkstation = true;
    r.ProfileId = profileId;
    r.LogoFlag = logoFlag;
    // Appended, so pictures already listed in the request stay. The second logo belongs to the
    // layout with two slips, just as the memo KWOTA_1 does further down.
    if (twoOnPage)
        r.LogoPictures.append(QStringLiteral("BMP_LOGO_2"));
    r.Right = right;
    r.HasMail = hasMail;
    // The raw printout runs after Fill, which has read the amount.
    QString words;
    // A copy, so registering another printer while this document is being output does not affect
    // it. Kinds 1 and 2 get an empty printer and RawText stays unset for them.
    const CashTextPrinter printer = kind == 7 ? kpTextPrinter() : kind == 8 ? kwTextPrinter() : CashTextPrinter();
    // The printer and id are captured by value, the words by reference: they are still empty at
    // this point and Fill writes them later. Capturing words by value would freeze the empty text.
    if (printer)
        r.RawText = [printer, id, &connection, &words](QWidget* Parent) {
            return printer(id, connection, words, Parent);
        };
    // Captures r itself by reference in order to write CustomerId back into the request. The order
    // inside matters: attach opens doc, and every step after it reads doc.
    r.Fill = [&](Report& R) {
        qs.attach(R);
        partiesFrom(R, connection, doc);
        const QString currency = doc.field(QStringLiteral("WALUTA")).asString();
        // The words name the currency as the invoice's words do (by its
        // name, "PLN"), the figure beside them by its symbol.
        words = AmountInWords(doc.field(QStringLiteral("WALUTA_NAZWA")).asString(),
                              decimalOf(doc.field(QStringLiteral("KWOTA"))));
        setVar(R, QStringLiteral("KWOTASLOWNIE"), words);
        QStringList memos{QStringLiteral("KWOTA")};
        if (twoOnPage)
            memos << QStringLiteral("KWOTA_1");
        // KWOTA_1 is the amount on the second slip and must get the same format as KWOTA, or the
        // two halves would show the sum differently.
        formatAmountMemos(R, memos, currency);
        if (hasMail)
            r.CustomerId = doc.field(QStringLiteral("X_FIRMA")).asInteger();
    };
    // Reads the open document, so it can only be called once Fill has run.
    r.Number = [&](Report&) { return doc.field(QStringLiteral("NUMER")).asString(); };
    // The customer is known only once the document is read: Fill sets it
    // on this request, which the engine reads when it mails.
    return out.RunOutput(r);
}

} // namespace

// Registers the raw printer used for later KP printouts; an empty one switches the raw printout
// off again.
void SetKPTextPrinter(CashTextPrinter Printer) { kpTextPrinter() = std::move(Printer); }
void SetKWTextPrinter(CashTextPrinter Printer) { kwTextPrinter() = std::move(Printer); }

// Builds the display mask for an amount, with the currency as literal text at its end. A symbol
// holding a mask character is quoted, since the formatter would otherwise read that character as
// part of the number pattern. "zł" gives "Kwota: ,#0.00 zł", while "kr." contains a dot and gives
// "Kwota: ,#0.00 'kr.'".
QString AmountFormat(const QString& Currency)
{
    // A working copy, because replace below changes the string in place.
    QString c = Currency;
    static const QString maskChars = QStringLiteral("0#.,;'\"");
    bool quote = false;
    for (QChar ch : c)
        if (maskChars.contains(ch))
            quote = true;
    // Apostrophes inside the symbol are doubled before the outer ones are added, so they do not
    // end the literal early: a'b becomes 'a''b'.
    if (quote)
        c = QLatin1Char('\'') + c.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return QStringLiteral("Kwota: ,#0.00 ") + c;
}

// The template choice and the twoOnPage flag of printCash must come from the same value, since the
// flag adds the second logo and the second amount memo that go with the layout of two slips.
QString GetKPTemplate(bool TwoOnPage) { return TwoOnPage ? QStringLiteral("KP.fr3") : QStringLiteral("KP_JEDNA.fr3"); }
QString GetKWTemplate(bool TwoOnPage) { return TwoOnPage ? QStringLiteral("KW.fr3") : QStringLiteral("KW_JEDNA.fr3"); }
QString GetBPTemplate() { return QStringLiteral("BP.fr3"); }
QString GetBWTemplate() { return QStringLiteral("BW.fr3"); }
QString GetZobowiazanieTemplate() { return QStringLiteral("ZOBOWIAZANIE.fr3"); }
QString GetWezwanieTemplate() { return QStringLiteral("RAPORT_WEZWANIE.fr3"); }
QString GetRaportNotaTemplate() { return QStringLiteral("RaportNota.fr3"); }
QString GetNotaOdsetkowaTemplate() { return QStringLiteral("NotaOdsetkowa.fr3"); }
QString GetSaldoTemplate() { return QStringLiteral("Saldo.fr3"); }
QString GetWizytowkiTemplate() { return QStringLiteral("Wizytowki.fr3"); }
QString GetNaleznosciKlientaTemplate() { return QStringLiteral("N.fr3"); }
QString GetZobowiazaniaKlientaTemplate() { return QStringLiteral("Z.fr3"); }
QString GetRozliczenieNaleznosciTemplate() { return QStringLiteral("RN.fr3"); }
QString GetRozliczenieZobowiazanTemplate() { return QStringLiteral("RZ.fr3"); }

int PrintKP(TMirtReports& Out, int KpId, Connection& Connection, int ProfileId, bool TwoOnPage, bool LogoFlag,
            int Copies)
{
    // Kind 7 selects both the KP query and the KP raw printer. The last argument allows mailing,
    // which also makes Fill record the customer.
    return printCash(Out, 7, QStringLiteral("KP"), GetKPTemplate(TwoOnPage), KpId, Connection, ProfileId, TwoOnPage,
                     LogoFlag, Copies, Right::CreateCashSlips, true);
}

int PrintKW(TMirtReports& Out, int KwId, Connection& Connection, int ProfileId, bool TwoOnPage, bool LogoFlag,
            int Copies)
{
    return printCash(Out, 8, QStringLiteral("KW"), GetKWTemplate(TwoOnPage), KwId, Connection, ProfileId, TwoOnPage,
                     LogoFlag, Copies, Right::CreateCashSlips, true);
}

int PrintBP(TMirtReports& Out, int BpId, Connection& Connection, int ProfileId, bool LogoFlag, int Copies)
{
    // Bank documents have no layout with two slips, no raw printer and no mailing, so Fill leaves
    // the request's customer untouched. They are guarded by the transfer right instead of the cash
    // slip one.
    return printCash(Out, 1, QStringLiteral("BP"), GetBPTemplate(), BpId, Connection, ProfileId, false, LogoFlag,
                     Copies, Right::CreateTransfers, false);
}

int PrintBW(TMirtReports& Out, int BwId, Connection& Connection, int ProfileId, bool LogoFlag, int Copies)
{
    return printCash(Out, 2, QStringLiteral("BW"), GetBWTemplate(), BwId, Connection, ProfileId, false, LogoFlag,
                     Copies, Right::CreateTransfers, false);
}

// Follows the same steps as printCash but has no raw printout and sets no amount format on memos.
// The words are built from the column ZOBOWIAZANIE, not KWOTA.
int PrintZobowiazanie(TMirtReports& Out, int ZobowiazanieId, Connection& Connection, bool LogoFlag, int Copies)
{
    Queries qs;
    Query& doc = qs.add(Connection, QStringLiteral("Zobowiazanie"), sql::Zobowiazanie(),
                        {{QStringLiteral("DOC_ID"), ZobowiazanieId}});
    TOutputRequest r = baseRequest(QStringLiteral("ZOBOWIAZANIE"), GetZobowiazanieTemplate(), Copies);
    r.PrintsWorkstation = true;
    // No profile behind a payable: with the flag the logo file prints.
    r.ProfileId = -1;
    r.LogoFlag = LogoFlag;
    r.Right = Right::CreatePayables;
    r.Fill = [&](Report& R) {
        qs.attach(R);
        partiesFrom(R, Connection, doc);
        setVar(R, QStringLiteral("KWOTASLOWNIE"),
               AmountInWords(doc.field(QStringLiteral("WALUTA_NAZWA")).asString(),
                             decimalOf(doc.field(QStringLiteral("ZOBOWIAZANIE")))));
        r.CustomerId = doc.field(QStringLiteral("X_FIRMA")).asInteger();
    };
    // A fixed title that reads no query, so unlike the number of a cash document it does not
    // depend on Fill.
    r.Number = [](Report&) { return QStringLiteral("Zobowiązanie"); };
    return Out.RunOutput(r);
}

int PrintWezwanie(TMirtReports& Out, int WezwanieId, Connection& Connection, int Copies)
{
    Queries qs;
    Query& doc = qs.add(Connection, QStringLiteral("Wezwanie"), sql::Wezwanie(),
                        {{QStringLiteral("ID_WEZWANIE"), WezwanieId}});
    // No reference is kept, since only the template reads these rows; attach opens them together
    // with the main document.
    qs.add(Connection, QStringLiteral("WezwanieNaleznosc"), sql::WezwanieNaleznosc(),
           {{QStringLiteral("ID_WEZWANIE"), WezwanieId}});
    TOutputRequest r = baseRequest(QStringLiteral("WEZWANIE"), GetWezwanieTemplate(), Copies);
    r.PrintsWorkstation = true;
    r.LogoPictures.clear();
    r.Right = Right::CreateReceivables;
    r.Fill = [&](Report& R) {
        qs.attach(R);
        partiesFrom(R, Connection, doc);
        // These three texts come from the print parameters and not from the row of the demand, so
        // they are not stored with the document.
        setVar(R, QStringLiteral("WEZWANIE_1"), PrintParamString(*DM, 0, 4));
        setVar(R, QStringLiteral("WEZWANIE_2"), PrintParamString(*DM, 0, 5));
        setVar(R, QStringLiteral("WEZWANIE_3"), PrintParamString(*DM, 0, 6));
        r.CustomerId = doc.field(QStringLiteral("X_FIRMA")).asInteger();
    };
    r.Number = [](Report&) { return QStringLiteral("Wezwanie do zapłaty"); };
    return Out.RunOutput(r);
}

// Uses no queries or datasets: everything shown comes from the arguments and the main connection,
// and reaches the template as variables. The amount is taken as given and not recalculated. Fill
// refers to the arguments directly, which works because RunOutput is finished before this function
// returns.
int PrintRaportNota(TMirtReports& Out, int CustomerId, const QString& Description, int Copies, const Decimal& Amount,
                    const QString& DocumentText)
{
    TOutputRequest r = baseRequest(QStringLiteral("RaportNota"), GetRaportNotaTemplate(), Copies);
    r.PrintsWorkstation = true;
    r.LogoPictures.clear();
    r.HasMail = false;
    r.Right = Right::CreateReceivables;
    r.Fill = [&](Report& R) {
        // The caller passes no connection, so company and customer data are read through the main
        // one of DM, which must exist by then.
        Connection& main = *DM->MirtConnection;
        QString company, customer;
        GetCompanyData(*DM, main, company);
        GetCounterpartyData(*DM, CustomerId, main, customer);
        setVar(R, QStringLiteral("PODMIOT"), company);
        setVar(R, QStringLiteral("FIRMA"), customer);
        // The shared head shows the same two blocks.
        SetPartyBlocks(R, main, CustomerId);
        setVar(R, QStringLiteral("DATA"), ShortDateText(ServerDate(*DM)));
        setVar(R, QStringLiteral("Opis"), Description);
        setVar(R, QStringLiteral("Dokument"), DocumentText);
        // One variable carries both lines, parted by a line break, and the spaces indent the
        // second one. Both values go into a single arg call, so the text put in for the first is
        // not searched for further place markers.
        setVar(R, QStringLiteral("Suma"),
               QStringLiteral("SUMA ODSETEK DO ZAPŁATY: %1\r\n                słownie: %2")
                   .arg(kel::FormatNumber(Amount, u",#0.00"), AmountInWords(kPln, Amount)));
    };
    r.Number = [](Report&) { return QStringLiteral("Nota odsetkowa"); };
    return Out.RunOutput(r);
}

int PrintNotaOdsetkowa(TMirtReports& Out, int NotaId, int Copies, int ProfileId, Connection& Connection)
{
    // Printed from the note's window (its own transaction) the note shows
    // only what it charges; from a list the whole calculation.
    const bool nonZero = DM && DM->MirtConnection && &Connection != DM->MirtConnection;
    Queries qs;
    Query& nota = qs.add(Connection, QStringLiteral("Nota"), sql::Nota(), {{QStringLiteral("ID_NOTA"), NotaId}});
    // NIEZEROWE is true only if DM has a main connection and Connection is a different object; it
    // is the address that is compared. Without DM or its connection the flag is false and the
    // whole calculation is printed.
    qs.add(Connection, QStringLiteral("NotaPozycje"), sql::NotaPozycje(),
           {{QStringLiteral("ID_NOTA"), NotaId}, {QStringLiteral("NIEZEROWE"), nonZero}});
    TOutputRequest r = baseRequest(QStringLiteral("NotaOdsetkowa"), GetNotaOdsetkowaTemplate(), Copies);
    r.PrintsWorkstation = true;
    r.ProfileId = ProfileId;
    r.LogoFlag = true;
    r.HasMail = false;
    r.Right = Right::CreateReceivables;
    r.Fill = [&](Report& R) {
        qs.attach(R);
        SetPartyBlocks(R, Connection, nota.field(QStringLiteral("X_FIRMA")).asInteger());
        // Kept out of qs because the template needs only the words made from it, not a dataset. It
        // lives just for this call, and its value is turned into text before it goes away. It is
        // not given the NIEZEROWE flag, so leaving out rows does not change how the total is asked
        // for.
        Query sum(Connection, sql::NotaSumaOdsetek());
        sum.setParam(QStringLiteral("ID_NOTA"), NotaId);
        sum.open();
        setVar(R, QStringLiteral("KWOTASLOWNIE"), AmountInWords(kPln, sum.field(0).asDecimal()));
    };
    r.Number = [](Report&) { return QStringLiteral("Nota odsetkowa"); };
    return Out.RunOutput(r);
}

int PrintSaldo(TMirtReports& Out, int CustomerId, Connection& Connection, const QDate& Date)
{
    Queries qs;
    qs.add(Connection, QStringLiteral("Salda"), sql::Salda(),
           {{QStringLiteral("FIRMA_ID"), CustomerId}, {QStringLiteral("DATA"), Date}});
    // Serves twice: the template sees it as frSaldaSuma, and Fill reads its first column for
    // KWOTA_SALDA. Both queries must get the same customer and date, or the total would not match
    // the rows.
    Query& sum = qs.add(Connection, QStringLiteral("SaldaSuma"), sql::SaldaSuma(),
                        {{QStringLiteral("FIRMA_ID"), CustomerId}, {QStringLiteral("DATA"), Date}});
    TOutputRequest r = baseRequest(QStringLiteral("Saldo"), GetSaldoTemplate(), 1);
    r.PrintsWorkstation = true;
    r.ProfileId = -1;
    r.LogoFlag = true;
    r.Audit = false;
    // Known from the start here, so it is set before the run and not inside Fill.
    r.CustomerId = CustomerId;
    r.Fill = [&](Report& R) {
        qs.attach(R);
        SetPartyBlocks(R, Connection, CustomerId);
        printDate(R);
        // The day the balance is stated for, which may differ from the print date set just above.
        setVar(R, QStringLiteral("DATA_SALDA"), ShortDateText(Date));
        setVar(R, QStringLiteral("KWOTA_SALDA"), kel::FormatAmount(sum.field(0).asDecimal(), 2));
    };
    r.Number = [](Report&) { return QStringLiteral("Potwierdzenie sald"); };
    return Out.RunOutput(r);
}

// Takes no ids itself: the caller has to put them in TEMP_ID first, where this connection can see
// them. The output has no party blocks and belongs to no single customer.
int PrintWizytowki(TMirtReports& Out, Connection& Connection, int Copies)
{
    Queries qs;
    qs.add(Connection, QStringLiteral("Wizytowki"), sql::Wizytowki(), {});
    TOutputRequest r = baseRequest(QStringLiteral("Wizytowki"), GetWizytowkiTemplate(), Copies);
    r.LogoPictures.clear();
    r.HasMail = false;
    r.Audit = false;
    r.Fill = [&](Report& R) { qs.attach(R); };
    r.Number = [](Report&) { return QStringLiteral("Kontrahenci"); };
    return Out.RunOutput(r);
}

namespace {

// Shared path of the receivables and payables lists of one customer. It shows two datasets, the
// items and their totals, both bound to the same customer id.
int printCustomerItems(TMirtReports& out, const QString& kind, const QString& templateName, const QString& stem,
                       const QString& sqlText, const QString& totalsSql, const QString& name, int customerId,
                       Connection& connection)
{
    Queries qs;
    qs.add(connection, stem, sqlText, {{QStringLiteral("FIRMA_ID"), customerId}});
    // The suffix is part of the template's contract: the stem "Naleznosci" gives frNaleznosci and
    // frNaleznosciSumy. Renaming a stem means changing both names in the template.
    qs.add(connection, stem + QStringLiteral("Sumy"), totalsSql, {{QStringLiteral("FIRMA_ID"), customerId}});
    TOutputRequest r = baseRequest(kind, templateName, 1);
    r.PrintsWorkstation = true;
    r.LogoPictures.clear();
    r.Audit = false;
    r.CustomerId = customerId;
    r.Fill = [&](Report& R) {
        qs.attach(R);
        SetPartyBlocks(R, connection, customerId);
        printDate(R);
    };
    r.Number = [name](Report&) { return name; };
    return out.RunOutput(r);
}

// Shared path of the two settlement statements. The items and their details are separate datasets
// bound to the same ids, so that each detail row can find its item. The customer is not an
// argument but is taken from the data.
int printStatement(TMirtReports& out, const QString& kind, const QString& templateName, const QString& stem,
                   const QString& itemsSql, const QString& detailsSql, const QString& name, const QList<int>& ids,
                   Connection& connection)
{
    Queries qs;
    Query& items = qs.add(connection, stem, itemsSql, {{QStringLiteral("IDS"), QVariant::fromValue(ids)}});
    qs.add(connection, stem + QStringLiteral("Szczegoly"), detailsSql,
           {{QStringLiteral("IDS"), QVariant::fromValue(ids)}});
    TOutputRequest r = baseRequest(kind, templateName, 1);
    r.PrintsWorkstation = true;
    r.LogoPictures.clear();
    r.Audit = false;
    r.Fill = [&](Report& R) {
        // Must come first: whether items is empty, and whose item is first, is known only after
        // the query has been opened.
        qs.attach(R);
        // The statement goes to the customer of its first item.
        r.CustomerId = items.isEmpty() ? -1 : items.field(QStringLiteral("X_FIRMA")).asInteger();
        // With no rows, as for an empty id list, the customer is -1 and is passed on as such. The
        // head shows one customer only, so the ids should all belong to the same one; otherwise
        // the first row decides whose name stands above everyone's items.
        SetPartyBlocks(R, connection, r.CustomerId);
        printDate(R);
    };
    r.Number = [name](Report&) { return name; };
    return out.RunOutput(r);
}

} // namespace

int PrintNaleznosciKlienta(TMirtReports& Out, int CustomerId, Connection& Connection)
{
    return printCustomerItems(Out, QStringLiteral("N"), GetNaleznosciKlientaTemplate(), QStringLiteral("Naleznosci"),
                              sql::Naleznosci(), sql::NaleznosciSumy(), QStringLiteral("Należności"), CustomerId, Connection);
}

int PrintZobowiazaniaKlienta(TMirtReports& Out, int CustomerId, Connection& Connection)
{
    return printCustomerItems(Out, QStringLiteral("Z"), GetZobowiazaniaKlientaTemplate(),
                              QStringLiteral("Zobowiazania"), sql::Zobowiazania(), sql::ZobowiazaniaSumy(), QStringLiteral("Zobowiązania"),
                              CustomerId, Connection);
}

int PrintRozliczenieNaleznosci(TMirtReports& Out, const QList<int>& NaleznoscIds, Connection& Connection)
{
    // The stem gives the dataset names frRozliczenieNaleznosci and
    // frRozliczenieNaleznosciSzczegoly.
    return printStatement(Out, QStringLiteral("RN"), GetRozliczenieNaleznosciTemplate(),
                          QStringLiteral("RozliczenieNaleznosci"), sql::RozliczenieNaleznosci(),
                          sql::RozliczenieNaleznosciSzczegoly(), QStringLiteral("Rozliczenie należności"),
                          NaleznoscIds, Connection);
}

int PrintRozliczenieNaleznosciOne(TMirtReports& Out, int NaleznoscId, Connection& Connection)
{
    // The braces build a list holding this one id, not a list of that length: for id 5 the
    // statement gets [5].
    return PrintRozliczenieNaleznosci(Out, {NaleznoscId}, Connection);
}

int PrintRozliczenieZobowiazan(TMirtReports& Out, const QList<int>& ZobowiazanieIds, Connection& Connection)
{
    // Differs from the receivables statement only in its names, template and query texts; the
    // handling of ids and customer is the same.
    return printStatement(Out, QStringLiteral("RZ"), GetRozliczenieZobowiazanTemplate(),
                          QStringLiteral("RozliczenieZobowiazan"), sql::RozliczenieZobowiazan(),
                          sql::RozliczenieZobowiazanSzczegoly(), QStringLiteral("Rozliczenie zobowiązań"),
                          ZobowiazanieIds, Connection);
}

int PrintRozliczenieZobowiazanOne(TMirtReports& Out, int ZobowiazanieId, Connection& Connection)
{
    return PrintRozliczenieZobowiazan(Out, {ZobowiazanieId}, Connection);
}

} // namespace kel::reports::money
