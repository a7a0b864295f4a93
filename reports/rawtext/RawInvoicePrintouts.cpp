/*
 * Reads one sales invoice from the database, lays it out as fixed-column text with printer control
 * sequences and prints it. PrintFSText drives the path: ReadFSText fills a TInvoiceText,
 * ComposeFSText turns it and the caller's options into lines without touching the database, and
 * PrintLines takes those lines. The invoice kind steers both halves, so reader and composer must
 * get the same value: the reader fills the advance lists of that kind and the composer prints
 * them. The item table and the summaries share the columns from 106 to 140, so their cell widths
 * have to change together.
 */
#include "reports/rawtext/RawInvoicePrintouts.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "reports/rawtext/RawDocumentPrintouts.h"
#include "reports/rawtext/RawTextLayout.h"
#include "reports/sales/AdvanceInvoiceData.h"
#include "reports/sales/SalesReports.h"

#include <memory>

using kel::db::Connection;
using kel::db::Query;

namespace kel::rawtext {

namespace {

QString dashes(int n) { return QString(n, QLatin1Char('-')); }

// The label ends at column End (its last character there).
Item labelEndingAt(const QString& Label, int End)
{
    // Trimming comes before the count, so a blank after the label does not matter: "RAZEM: " with
    // End 105 becomes six characters from column 100 to 105, and the bar of the next cell follows
    // at 106.
    const QString t = Label.trimmed();
    return {End - int(t.size()) + 1, t};
}

// One rate row (or total row) of the summaries: net, rate, VAT, gross at
// 106, 116, 120 and 130, the bar at 140.
QList<Item> sumCells(const QString& Net, const QString& Rate, const QString& Vat, const QString& Gross)
{
    // A RightCell takes its width plus one column for the bar, so the cells touch: 106 to 115, 116
    // to 119, 120 to 129, 130 to 139, then the closing bar. Nine characters hold up to 999999,99
    // without groups or 99 999,99 with them.
    return {{106, RightCell(Net, 9)}, {116, RightCell(Rate, 3)}, {120, RightCell(Vat, 9)}, {130, RightCell(Gross, 9)},
            {140, QStringLiteral("|")}};
}

// The 35 dashes cover columns 106 to 140. BoldOff goes in front because the total line above may
// have switched bold on, which would otherwise run on through the rest of the page.
QString shortRule() { return PlaceItems(BoldOff + Master5, 140, {{106, dashes(35)}}); }

QString totalLine(const QString& Control, const QString& Net, const QString& Vat, const QString& Gross)
{
    // The label has to come before the cells: PlaceItems inserts in list order, and a label put in
    // afterwards would push the cells to the right.
    QList<Item> items{labelEndingAt(QStringLiteral("RAZEM: "), 105)};
    items << sumCells(Net, QString(), Vat, Gross);
    return PlaceItems(Control, 140, items);
}

// The per-rate rows of an advance section and their total, in ",#0.00".
QStringList advanceRates(const QList<TRateSums>& Rates, const QString& FirstRowText)
{
    // The total is summed from the unformatted decimals of the rows. With no rates the result is
    // still a rule, a total of zeros and a rule.
    QStringList out;
    Decimal net, vat, gross;
    bool first = true;
    for (const TRateSums& r : Rates) {
        QList<Item> items;
        // The text shares the line of the first rate, so without rates it is not printed. The one
        // passed for kind 2 has 60 characters and ends at column 101, clear of the net cell at
        // 106.
        if (first && !FirstRowText.isEmpty())
            items << Item{42, FirstRowText};
        items << sumCells(Grouped2(r.Net), r.Rate, Grouped2(r.Vat), Grouped2(r.Gross));
        out << PlaceItems(Master5, 140, items);
        net += r.Net;
        vat += r.Vat;
        gross += r.Gross;
        first = false;
    }
    out << shortRule();
    out << totalLine(Master5, Grouped2(net), Grouped2(vat), Grouped2(gross));
    out << shortRule();
    return out;
}

} // namespace

// Builds the page from top to bottom; the order of the appends is the order on paper. Style
// changes carry over from line to line, so a line without a control sequence prints in whatever
// style the line before it left. Amount, currency and the amount in words come from O as ready
// text and are not worked out from F.
QStringList ComposeFSText(const TInvoiceText& F, const TInvoiceTextOptions& O)
{
    THead head;
    head.Number = F.Number;
    head.DateLine = ShortDate(F.Date) + QStringLiteral("   DATA SPRZEDAZY: ") + ShortDate(F.SaleDate);
    head.LeftHeading = QStringLiteral("SPRZEDAWCA:");
    head.LeftRule = dashes(11);
    head.RightHeading = QStringLiteral("NABYWCA:");
    head.RightRule = dashes(8);
    head.LeftText = F.Seller;
    head.RightText = F.Buyer;
    QStringList out = ComposeHead(head);

    // Always two delivery lines, so the page keeps its shape.
    QStringList address;
    // A blank address leaves the list empty. value() then gives an empty string instead of failing
    // on a missing index, so the two lines below need no size checks.
    if (!F.DeliveryAddress.trimmed().isEmpty())
        address = QString(F.DeliveryAddress).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    // The label is printed just when there is an address; otherwise this is a line of blanks. The
    // second line takes the address's second row, and rows after that are not printed.
    out << PlaceItems(Master4, 120,
                      {{61, address.isEmpty() ? QString() : QStringLiteral("DOSTAWA: ") + address.value(0)}});
    out << PlaceItems(Master4, 120, {{61, address.value(1)}});

    out << ComposeReferenceLines(F.SupplierNumber, F.CustomerSymbol);
    if (!F.OrderNumber.trimmed().isEmpty())
        out << PlaceItems(Master4, 120, {{61, QStringLiteral("NR ZAMOWIENIA: ") + F.OrderNumber}});
    out << QString();
    if (O.Kind == 1)
        out << QStringLiteral("SPECYFIKACJA FAKTURY DO ZALICZKI WG ZAMÓWIENIA");

    // Items.
    const QString rule = Master5 + dashes(140);
    out << rule;
    // The heading is literal text whose bars stand at the columns used by the item rows below.
    // Moving a column means changing both heading lines and the item cells alike.
    out << Master5 + QStringLiteral("|LP |NAZWA TOWARU                                   |PKWIU          |ILOSC    |JM  "
                                    "|CENA    |RAB|CENA    |WARTOŚĆ  |VAT|WARTOŚĆ  |WARTOŚĆ  |");
    out << Master5 + QStringLiteral("|   |                                               |               |         |    "
                                    "|POCZATK.|%  |NETTO   |NETTO    |%  |VAT      |BRUTTO   |");
    out << rule;
    // Each cell starts right after the one before it: the goods cell at 5 takes a bar and 47
    // characters, up to 52, and the next bar is at 53. Cell cuts a long name to its room, which
    // keeps the bars after it in line.
    for (const TInvoiceItem& i : F.Items)
        out << PlaceItems(Master5, 140,
                          {{1, RightCell(QString::number(i.Lp), 3)},
                           {5, Cell(i.Goods, 47)},
                           {53, Cell(i.Pkwiu, 15)},
                           {69, RightCell(Fixed3(i.Quantity), 9)},
                           {79, Cell(i.Unit, 4)},
                           {84, RightCell(Fixed2(i.InitialPrice), 8)},
                           {93, RightCell(PlainNumber(i.Discount), 3)},
                           {97, RightCell(Fixed2(i.Price), 8)},
                           {106, RightCell(Fixed2(i.Net), 9)},
                           {116, RightCell(PlainNumber(i.Rate), 3)},
                           {120, RightCell(Fixed2(i.Vat), 9)},
                           {130, RightCell(Fixed2(i.Gross), 9)},
                           {140, QStringLiteral("|")}});
    out << rule;

    // Rate rows are printed for the ordinary invoice alone. Kinds 1 and 2 go straight to the
    // total, as their per-rate tables come in the advance sections further down.
    if (O.Kind == 0) {
        out << PlaceItems(Master5, 140, {{107, QStringLiteral("podsumowanie:")}});
        out << PlaceItems(Master5, 140, {{106, dashes(35)}});
        for (const TRateSums& r : F.Rates)
            out << PlaceItems(Master5, 140, sumCells(Fixed2(r.Net), r.Rate, Fixed2(r.Vat), Fixed2(r.Gross)));
        out << PlaceItems(Master5, 140, {{106, dashes(35)}});
    }
    // Bold starts in front of the total, and the BoldOff at the head of the rule after it ends it.
    // The two lines belong together.
    out << totalLine(BoldOn + Master5, Fixed2(F.Total.Net), Fixed2(F.Total.Vat), Fixed2(F.Total.Gross));
    out << shortRule();

    // Extra items have a table of their own, 80 columns wide in the Master4 pitch. The value cell
    // is a bar, ten characters and a closing bar, so it fills columns 69 to 80. Their values are
    // not part of F.Total, which is summed from the rates of the item lines.
    if (!F.Extras.isEmpty()) {
        out << Master4 + dashes(80);
        out << PlaceItems(Master4, 80, {{1, QStringLiteral("|POZYCJA DODATKOWA")}, {69, QStringLiteral("|WARTOŚĆ   |")}});
        out << Master4 + dashes(80);
        for (const TExtraItem& e : F.Extras)
            out << PlaceItems(Master4, 80,
                              {{1, Cell(e.Text, 68)}, {69, RightCell(PlainNumber(e.Value), 10) + QLatin1Char('|')}});
        out << Master4 + dashes(80);
        out << QString();
    }

    if (O.Kind == 2) {
        out << QString() << QStringLiteral("ZESTAWIENIE POBRANYCH ZALICZEK");
        out << rule;
        out << Master5 + QStringLiteral("|LP |FAKTURA ZALICZKOWA                                                                   "
                                        "|DATA          |WARTOŚĆ OTRZYMANEJ KWOTY BRUTTO  |");
        out << rule;
        // IsoDate gives ten characters whatever the workstation's date form, which is exactly the
        // room of the date cell.
        for (const TAdvanceDocument& a : F.EarlierAdvances)
            out << PlaceItems(Master5, 140,
                              {{6, RightCell(a.Number, 50)}, {91, RightCell(IsoDate(a.Date), 10)},
                               {106, RightCell(Grouped2(a.Gross), 20)}});
        out << rule;
        out << QString();
        // advanceRates closes its rows with rules but does not open them, so the upper rule is
        // added here.
        out << shortRule();
        out << advanceRates(F.AfterAdvances,
                            QStringLiteral("NALICZENIE PODATKU VAT PO UWZGLęDNIENIU OTRZYMANYCH ZALICZEK"));
    }
    if (O.Kind == 1) {
        out << QString() << QStringLiteral("POBRANA ZALICZKA TYTUŁEM WW SPECYFIKACJI");
        out << rule;
        out << Master5 + QStringLiteral("|LP |TYTUŁEM                                                                              "
                                        "               |WARTOŚĆ OTRZYMANEJ KWOTY BRUTTO  |");
        out << rule;
        // An advance invoice has a single row, hence the fixed "1". The amount cell is a bar, 33
        // characters and a bar, 35 in all, so it ends at column 140 under the end of the rule.
        out << PlaceItems(Master5, 140,
                          {{1, RightCell(QStringLiteral("1"), 3)},
                           {5, QStringLiteral("|Zaliczka do zamówienia wg specyfikacji faktury")},
                           {106, RightCell(O.Amount, 33) + QLatin1Char('|')}});
        out << rule;
        out << advanceRates(F.Advance, QString());
    }

    // Master8 applies from the amount onwards; the Master4 at the start of the next line returns
    // to the ordinary style.
    out << Master4 + QStringLiteral("DO ZAPŁATY: ") + Master8 + O.Amount + QLatin1Char(' ') + O.Currency;
    out << Master4 + QStringLiteral("SŁOWNIE:    ") + O.AmountInWords;
    out << QString();
    out << Master4 + QStringLiteral("TERMIN PŁATNOŚCI: ") + ShortDate(F.DueDate);
    out << Master4 + QStringLiteral("FORMA PŁATNOŚCI:  ") + F.PaymentForm;
    if (!F.Remarks.trimmed().isEmpty())
        out << QString() << Master4 + F.Remarks;
    // Windows line ends are reduced to "\n" before the split, so no carriage return is left inside
    // a printed line. The lines are indented by 40 blanks and keep the Master4 style set by the
    // payment lines above.
    if (!O.Declaration.trimmed().isEmpty()) {
        out << QString();
        for (const QString& line : QString(O.Declaration).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')))
            out << QString(40, QLatin1Char(' ')) + line;
    }
    out << QString() << QString();
    out << SignatureLine(QStringLiteral("WYSTAWIŁ: ") + F.IssuedBy, QStringLiteral("ODEBRAŁ: ") + F.ReceivedBy);
    return out;
}

// ---- reading

namespace {

// Binds the parameters by name before opening, since the SQL runs with the values set by then. The
// caller owns the query and has to keep the pointer for as long as it reads rows.
std::unique_ptr<Query> open(Connection& C, const QString& Sql, const std::vector<std::pair<QString, QVariant>>& Params)
{
    auto q = std::make_unique<Query>(C, Sql);
    for (const auto& [name, value] : Params)
        q->setParam(name, value);
    q->open();
    return q;
}

QString s(const Query& q, const char* f) { return q.field(QString::fromLatin1(f)).asString(); }
Decimal d(const Query& q, const char* f) { return q.field(QString::fromLatin1(f)).asDecimal(); }

// Runs the data set called Name and reads its rows in the order its SQL returns them. The SQL must
// deliver the four columns named below. If no set has that name the list comes back empty, without
// an error.
QList<TRateSums> rates(Connection& C, const std::vector<kel::reports::TDatasetQuery>& Sets, const QString& Name)
{
    QList<TRateSums> out;
    for (const auto& set : Sets)
        if (set.Dataset == Name) {
            auto q = open(C, set.Sql, set.Params);
            for (bool more = q->first(); more; more = q->next())
                out << TRateSums{d(*q, "SUMANETTO"), s(*q, "VATNAZWA"), d(*q, "SUMAVAT"), d(*q, "SUMABRUTTO")};
        }
    return out;
}

} // namespace

// Fills the invoice with one query for the header and one each for lines, rates and extra items,
// then the advance data for kinds 1 and 2. Kind also chooses the document name put in front of the
// number, for example "Faktura VAT końcowa" for 2; the pro forma flag counts just for the other
// kinds. An unknown FsId gives a default TInvoiceText with empty texts and lists.
TInvoiceText ReadFSText(int FsId, int Kind, Connection& C)
{
    TInvoiceText f;
    auto hq = open(C,
                   QStringLiteral(
                       "SELECT F.NR, F.DATA, F.DATASPRZEDAZY, F.TERMINPLATNOSCI, F.X_FIRMA, F.ODEBRAL, F.IMIENAZWISKO, "
                       "F.NRZAMOWIENIA, F.SPRZEDAWCA_OPIS, F.NABYWCA_OPIS, F.UWAGI, F.X_FS_ZALICZKA_DODATKOWA, "
                       "COALESCE(F.RABAT, 0) AS RABAT, FP.NAZWA AS FORMAPLATNOSCI, "
                       "TRIM(COALESCE(K.NRDOSTAWCY, '')) AS NRDOSTAWCY, TRIM(COALESCE(K.SYMBOL, '')) AS SYMBOL, "
                       "TRIM(COALESCE(K.ADRESDOSTAWY, '')) AS ADRESDOSTAWY, "
                       "CASE CAST(:RODZAJ AS integer) WHEN 1 THEN 'Faktura VAT zaliczkowa' "
                       "  WHEN 2 THEN 'Faktura VAT końcowa' "
                       "  ELSE CASE WHEN COALESCE(F.B_PROFORMA, false) THEN 'Faktura pro forma' ELSE 'Faktura VAT' END "
                       "END || ' ' || COALESCE(F.NR, '') AS NUMER "
                       "FROM FS F LEFT JOIN FORMAPLATNOSCI FP ON FP.ID = F.X_FORMAPLATNOSCI "
                       "LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA WHERE F.ID = :DOC_ID"),
                   {{QStringLiteral("RODZAJ"), Kind}, {QStringLiteral("DOC_ID"), FsId}});
    // h refers into hq, so hq must live to the end of the method: the advance branch still reads a
    // header field through it.
    const Query& h = *hq;
    if (h.isEmpty())
        return f;
    const int customer = h.field(QStringLiteral("X_FIRMA")).asInteger();
    f.Number = s(h, "NUMER");
    f.Date = h.field(QStringLiteral("DATA")).value();
    f.SaleDate = h.field(QStringLiteral("DATASPRZEDAZY")).value();
    f.DueDate = h.field(QStringLiteral("TERMINPLATNOSCI")).value();
    f.Seller = s(h, "SPRZEDAWCA_OPIS");
    // The seller text stored with the invoice wins. Current company data is asked for when that
    // text is blank, and this needs the data module; without DM the seller stays blank.
    if (f.Seller.trimmed().isEmpty() && DM)
        GetCompanyData(*DM, C, f.Seller);
    f.Buyer = s(h, "NABYWCA_OPIS");
    // The same fallback for the buyer, which also needs a customer id above zero to look up.
    if (f.Buyer.trimmed().isEmpty() && customer > 0 && DM)
        GetCounterpartyData(*DM, customer, C, f.Buyer);
    f.DeliveryAddress = s(h, "ADRESDOSTAWY");
    f.SupplierNumber = s(h, "NRDOSTAWCY");
    f.CustomerSymbol = s(h, "SYMBOL");
    f.OrderNumber = s(h, "NRZAMOWIENIA");
    f.PaymentForm = s(h, "FORMAPLATNOSCI");
    f.Remarks = s(h, "UWAGI");
    f.IssuedBy = s(h, "IMIENAZWISKO");
    f.ReceivedBy = s(h, "ODEBRAL");
    // Discounts are stored as fractions, so 0.1 means 10 per cent; the price formula below relies
    // on it too.
    const Decimal invoiceDiscount = d(h, "RABAT");

    // The left joins keep lines without goods or unit on the printout. The line's own unit goes
    // before that of the goods, and P.ID settles the order of lines with the same LP.
    auto lq = open(C,
                   QStringLiteral("SELECT P.LP, G.NAZWA, G.PKWIU, P.ILOSC, J.NAZWA AS JM, P.CENANETTO, "
                                  "COALESCE(P.RABAT, 0) AS RABAT, P.VAT, "
                                  "ROUND(P.CENANETTO * (1 - COALESCE(P.RABAT, 0)) * (1 - COALESCE(F.RABAT, 0)), 2) AS CENA, "
                                  "P.WARTOSCNETTO, P.WARTOSCVAT, P.WARTOSCBRUTTO, P.TRESC, G.B_USLUGA "
                                  "FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS LEFT JOIN TOWAR G ON G.ID = P.X_TOWAR "
                                  "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
                                  "WHERE P.X_FS = :DOC_ID ORDER BY P.LP, P.ID"),
                   {{QStringLiteral("DOC_ID"), FsId}});
    for (bool more = lq->first(); more; more = lq->next()) {
        const Query& q = *lq;
        TInvoiceItem i;
        i.Lp = q.field(QStringLiteral("LP")).asInteger();
        // For goods marked 2 in B_USLUGA the line's own text replaces the goods name, unless that
        // text is blank.
        i.Goods = q.field(QStringLiteral("B_USLUGA")).asInteger() == 2 && !s(q, "TRESC").trimmed().isEmpty()
                      ? s(q, "TRESC")
                      : s(q, "NAZWA");
        i.Pkwiu = s(q, "PKWIU");
        i.Quantity = d(q, "ILOSC");
        i.Unit = s(q, "JM");
        i.InitialPrice = d(q, "CENANETTO");
        // The line's and the invoice's discount together, per cent.
        const Decimal one(1);
        // Discounts multiply, they do not add up: 10 per cent on the line and 20 on the invoice
        // leave 0.9 * 0.8 = 0.72, so 28 is printed, and a price of 100 becomes 72. CENA in the
        // query uses the same formula, so both have to change together.
        i.Discount = ((one - (one - d(q, "RABAT")) * (one - invoiceDiscount)) * Decimal(100)).round(4);
        i.Price = d(q, "CENA");
        i.Net = d(q, "WARTOSCNETTO");
        i.Rate = d(q, "VAT");
        i.Vat = d(q, "WARTOSCVAT");
        i.Gross = d(q, "WARTOSCBRUTTO");
        f.Items << i;
    }

    // A rate without a name in VAT is shown as its number with "%" behind it. Rows run from the
    // highest rate down, with lines that have no rate last.
    auto vq = open(C,
                   QStringLiteral("SELECT COALESCE(V.NAZWA, P.VAT || '%') AS STAWKA, P.VAT, SUM(P.WARTOSCNETTO) AS N, "
                                  "SUM(P.WARTOSCVAT) AS V, SUM(P.WARTOSCBRUTTO) AS B "
                                  "FROM FS_X_POZYCJA P LEFT JOIN VAT V ON V.ID = P.X_VAT WHERE P.X_FS = :DOC_ID "
                                  "GROUP BY COALESCE(V.NAZWA, P.VAT || '%'), P.VAT ORDER BY P.VAT DESC NULLS LAST, 1"),
                   {{QStringLiteral("DOC_ID"), FsId}});
    for (bool more = vq->first(); more; more = vq->next())
        f.Rates << TRateSums{d(*vq, "N"), s(*vq, "STAWKA"), d(*vq, "V"), d(*vq, "B")};
    // Summing the rows just read makes the total agree with the printed summary. The rates are
    // read for all kinds because the total needs them, even where the rows are not printed.
    for (const TRateSums& r : f.Rates) {
        f.Total.Net += r.Net;
        f.Total.Vat += r.Vat;
        f.Total.Gross += r.Gross;
    }

    // Extra items take the invoice discount but have no line discount: 200 with an invoice
    // discount of 0.1 gives 180.
    auto eq = open(C,
                   QStringLiteral("SELECT D.OPIS, ROUND(D.WARTOSC * (1 - COALESCE(F.RABAT, 0)), 2) AS WARTOSCRABAT "
                                  "FROM FS_X_POZYCJADODATKOWA D JOIN FS F ON F.ID = D.X_FS WHERE D.X_FS = :DOC_ID "
                                  "ORDER BY D.ID"),
                   {{QStringLiteral("DOC_ID"), FsId}});
    for (bool more = eq->first(); more; more = eq->next())
        f.Extras << TExtraItem{s(*eq, "OPIS"), d(*eq, "WARTOSCRABAT")};

    // AdvanceDatasets supplies the SQL and parameters, and the results are picked by data set
    // name. These names must match its own exactly, or the list concerned stays empty.
    if (Kind == 1 || Kind == 2) {
        const auto sets = kel::reports::AdvanceDatasets(Kind, FsId, 0, customer,
                                                        h.field(QStringLiteral("X_FS_ZALICZKA_DODATKOWA")).value(),
                                                        QStringLiteral("SELECT P.* FROM FS_X_POZYCJA P WHERE P.X_FS = :DOC_ID"));
        if (Kind == 1)
            f.Advance = rates(C, sets, QStringLiteral("frZaliczka"));
        else {
            f.AfterAdvances = rates(C, sets, QStringLiteral("frZaliczkaPo"));
            for (const auto& set : sets)
                if (set.Dataset == QStringLiteral("frFakturyZaliczkoweKorekty")) {
                    auto q = open(C, set.Sql, set.Params);
                    for (bool more = q->first(); more; more = q->next())
                        f.EarlierAdvances << TAdvanceDocument{s(*q, "NUMER"), q->field(QStringLiteral("DATA")).value(),
                                                              d(*q, "WARTOSCBRUTTO")};
                }
        }
    }
    return f;
}

bool PrintFSText(const kel::reports::TFSTextArguments& A, Connection& C, QWidget* Parent)
{
    // The kind is copied into the options and also passed to ReadFSText, which keeps the composed
    // sections in step with the data read.
    TInvoiceTextOptions o;
    o.Kind = A.Kind;
    o.Amount = A.Amount;
    o.Currency = A.Currency;
    o.Declaration = A.Declaration;
    o.AmountInWords = A.AmountInWords;
    return PrintLines(QStringLiteral("Faktura VAT"), ComposeFSText(ReadFSText(A.FsId, A.Kind, C), o), Parent);
}

} // namespace kel::rawtext
