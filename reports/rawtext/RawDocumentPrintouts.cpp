/*
 * Produces the text printouts of cash and warehouse documents and holds the layout pieces shared
 * with the correction printout. For each document a Read function fills a plain struct from the
 * database, a Compose function turns it into lines, and PrintLines sends them as one job. Receipt
 * and payout share one composer, as do goods issue and goods receipt; a flag picks headings, sides
 * and optional lines. At the end the print functions are registered with the report modules, which
 * call them through pointers.
 */
#include "reports/rawtext/RawDocumentPrintouts.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "platform/db/Query.h"
#include "reports/money/MoneyQueries.h"
#include "reports/money/MoneyReports.h"
#include "reports/rawtext/RawCorrectionPrintouts.h"
#include "reports/rawtext/RawInvoicePrintouts.h"
#include "reports/sales/CorrectionPrintouts.h"
#include "reports/rawtext/RawTextLayout.h"
#include "reports/sales/SalesReports.h"
#include "reports/warehouse/WarehouseReports.h"

#include <memory>

using kel::db::Connection;
using kel::db::Query;

namespace kel::rawtext {

namespace {

QString dashRow(int n) { return QString(n, QLatin1Char('-')); }

// Binds the single integer parameter and opens the query. The returned pointer owns the query, so
// callers hold it in a local for as long as they use a reference to it.
std::unique_ptr<Query> openQuery(Connection& C, const QString& Sql, const QString& Param, int Id)
{
    auto q = std::make_unique<Query>(C, Sql);
    q->setParam(Param, Id);
    q->open();
    return q;
}

// Gives an empty string when the query has no row, so the customer lookup in ReadCashText needs no
// check of its own: a missing customer leaves both references blank and ComposeReferenceLines
// skips them.
QString text(const Query& Q, const char* Field) { return Q.isEmpty() ? QString() : Q.field(QString::fromLatin1(Field)).asString(); }

// Returns the text stored with the document unless it is blank, and only then reads the company's
// current data. With DM null a blank text stays blank.
QString companyText(const QString& Stored, Connection& C)
{
    QString t = Stored;
    if (t.trimmed().isEmpty() && DM)
        GetCompanyData(*DM, C, t);
    return t;
}

// The counterpart of companyText for the other party. It also needs a customer id above 0, so a
// document without a customer keeps its blank text instead of starting a lookup.
QString customerText(const QString& Stored, int CustomerId, Connection& C)
{
    QString t = Stored;
    if (t.trimmed().isEmpty() && CustomerId > 0 && DM)
        GetCounterpartyData(*DM, CustomerId, C, t);
    return t;
}

} // namespace

// ---- shared pieces

QStringList ComposeHead(const THead& Head)
{
    QStringList out;
    out << BoldOn + Master8 + QString(9, QLatin1Char(' ')) + AsciiUpper(Head.Number);
    // The underline reaches one column past the number on both sides: a number of 5 characters
    // stands in columns 10 to 14, its 7 signs in 9 to 15. It sets no mode and so depends on the
    // number line just before it; BoldOff follows only after the underline, which keeps both bold.
    out << QString(8, QLatin1Char(' ')) + QString(Head.Number.size() + 2, QLatin1Char('='));
    out << BoldOff;
    out << Master4 + QStringLiteral("DATA WYSTAWIENIA: ") + Head.DateLine;
    out << QString() << QString();
    out << PlaceItems(Master4, 120, {{1, Head.LeftHeading}, {61, Head.RightHeading}});
    // The rule line appears as soon as one side has a rule, with the other side left blank. With
    // neither, the party texts follow straight under the headings.
    if (!Head.LeftRule.isEmpty() || !Head.RightRule.isEmpty())
        out << PlaceItems(Master4, 120, {{1, Head.LeftRule}, {61, Head.RightRule}});
    // The two texts are broken into lines separately and then paired, left and right, in the same
    // 120 columns as the headings above them.
    out << SideBySide(Master4, 120, WrapLines(Head.LeftText), WrapLines(Head.RightText));
    return out;
}

// Returns no lines at all when both values are blank, so the caller can append the result without
// a test and gets no gap. Column 61 puts the lines under the right-hand party of ComposeHead.
QStringList ComposeReferenceLines(const QString& SupplierNumber, const QString& CustomerSymbol)
{
    QStringList out;
    if (!SupplierNumber.trimmed().isEmpty())
        out << PlaceItems(Master4, 120, {{61, QStringLiteral("NR DOSTAWCY:    ") + Master8 + SupplierNumber}});
    if (!CustomerSymbol.trimmed().isEmpty())
        out << PlaceItems(Master4, 120, {{61, QStringLiteral("NR KONTRAHENTA: ") + Master8 + CustomerSymbol}});
    return out;
}

QString SignatureLine(const QString& Left, const QString& Right)
{
    return PlaceItems(Master4, 80, {{1, Left}, {41, Right}});
}

// Creates the job only here, after the caller has composed the lines, and passes on the result of
// Finish as its own.
bool PrintLines(const QString& Title, const QStringList& Lines, QWidget* Parent)
{
    TRawTextJob job(Title, Parent);
    job.Lines(Lines);
    return job.Finish();
}

// ---- KP and KW

static QStringList composeCash(bool Receipt, const TCashText& Doc, const QString& Words)
{
    // Shared by receipt and payout. The company's text is on the left in both; only the headings
    // trade places, because the company takes the money in on a receipt and pays it out on a
    // payout.
    THead head;
    head.Number = Doc.Number;
    head.DateLine = ShortDate(Doc.Date);
    head.LeftHeading = Receipt ? QStringLiteral("PODMIOT:") : QStringLiteral("PŁATNIK:");
    head.RightHeading = Receipt ? QStringLiteral("PŁATNIK:") : QStringLiteral("PODMIOT:");
    // Eight dashes match the length of both headings, and of "TYTUŁEM:" further down; a reworded
    // heading needs its rule changed too.
    head.LeftRule = head.RightRule = dashRow(8);
    head.LeftText = Doc.Seller;
    head.RightText = Doc.Party;
    QStringList out = ComposeHead(head);
    // Supplier number and customer symbol belong to the receipt alone. The payout gets an empty
    // line here, even though ReadCashText fills both fields for either kind.
    if (Receipt) {
        out << ComposeReferenceLines(Doc.SupplierNumber, Doc.CustomerSymbol);
        out << Master4;
    } else {
        out << QString();
    }
    out << Master4 + QStringLiteral("TYTUŁEM:") << Master4 + dashRow(8) << Master4 + Doc.Title;
    out << QString();
    // The receipt's amount shows its thousands; the payout's is plain
    // fixed-point in the currency's two decimals.
    out << Master4 + QStringLiteral("KWOTA:   ") + Master8 + (Receipt ? Grouped2(Doc.Amount) : Fixed2(Doc.Amount));
    out << Master4 + QStringLiteral("SŁOWNIE: ") + Words;
    out << QString() << QString() << QString();
    // IssuedBy signs on the left and ReceivedBy on the right in both cases, but the wording turns
    // round: the issuer of a receipt accepted the money, the issuer of a payout paid it.
    if (Receipt)
        out << SignatureLine(QStringLiteral("PRZYJĄŁ: ") + Doc.IssuedBy, QStringLiteral("WPŁACIŁ: ") + Doc.ReceivedBy);
    else
        out << SignatureLine(QStringLiteral("WYPŁACIŁ: ") + Doc.IssuedBy, QStringLiteral("PRZYJĄŁ: ") + Doc.ReceivedBy);
    return out;
}

QStringList ComposeKPText(const TCashText& Doc, const QString& AmountInWords) { return composeCash(true, Doc, AmountInWords); }
QStringList ComposeKWText(const TCashText& Doc, const QString& AmountInWords) { return composeCash(false, Doc, AmountInWords); }

// Kind selects the SQL, 7 for a receipt and 8 for a payout, and must fit the table that DocumentId
// comes from. The party texts arrive ready from that query, so companyText and customerText are
// not used here. An id without a row returns the default-made struct.
TCashText ReadCashText(int Kind, int DocumentId, Connection& C)
{
    // The same document text the template prints: its NUMER, and the
    // party texts stored with it or, when blank, today's cards.
    const auto qp = openQuery(C, kel::reports::money::sql::DokumentKasowy(Kind), QStringLiteral("DOC_ID"), DocumentId);
    const Query& q = *qp;
    TCashText d;
    if (q.isEmpty())
        return d;
    d.Number = text(q, "NUMER");
    d.Date = q.field(QStringLiteral("DATA")).value();
    d.Seller = text(q, "SPRZEDAWCA");
    d.Party = text(q, "KONTRAHENT");
    d.Title = text(q, "TYTULEM");
    d.Amount = q.field(QStringLiteral("KWOTA")).asDecimal();
    d.IssuedBy = text(q, "IMIENAZWISKO");
    d.ReceivedBy = text(q, "ODEBRAL");
    const int customer = q.field(QStringLiteral("X_FIRMA")).asInteger();
    // Without a customer the second query is skipped and both references stay empty, which later
    // leaves their lines out of the receipt.
    if (customer > 0) {
        const auto fp = openQuery(C,
                                  QStringLiteral("SELECT TRIM(COALESCE(NRDOSTAWCY, '')) AS NRDOSTAWCY, "
                                                 "TRIM(COALESCE(SYMBOL, '')) AS SYMBOL FROM FIRMA WHERE ID = :ID"),
                                  QStringLiteral("ID"), customer);
        const Query& f = *fp;
        d.SupplierNumber = text(f, "NRDOSTAWCY");
        d.CustomerSymbol = text(f, "SYMBOL");
    }
    return d;
}

// Words is printed as given, while the amount in figures is read from the document, so the caller
// must pass the words for that same amount.
bool PrintKPText(int KpId, Connection& C, const QString& Words, QWidget* Parent)
{
    return PrintLines(QStringLiteral("KP"), ComposeKPText(ReadCashText(7, KpId, C), Words), Parent);
}

bool PrintKWText(int KwId, Connection& C, const QString& Words, QWidget* Parent)
{
    return PrintLines(QStringLiteral("KW"), ComposeKWText(ReadCashText(8, KwId, C), Words), Parent);
}

// ---- WZ and PZ

static QStringList goodsTable(const QList<TGoodsText>& Lines, bool WithIssueType)
{
    // The width follows from the columns: 76 for the basic table, and 96 with the issue type,
    // whose header piece is 19 characters and a bar. The rules, the rows and the closing bar all
    // use this one value.
    const int width = WithIssueType ? 96 : 76;
    QString header = QStringLiteral("|TOWAR                                          |SYMBOL    |J.M.|ILOSC     |");
    if (WithIssueType)
        header += QStringLiteral("TYP ROZCHODU       |");
    QStringList out;
    out << Master5 + dashRow(width) << Master5 + header << Master5 + dashRow(width);
    for (const TGoodsText& l : Lines) {
        // The cells stand at columns 1 to 47, 49 to 58, 60 to 63 and 65 to 74, and the issue type
        // at 76 to 94. The closing bar is placed last, at 76 or 96, so the optional cell has to be
        // added before it.
        QList<Item> items{{1, Cell(l.Goods, 47)},
                          {49, Cell(l.Symbol, 10)},
                          {60, Cell(l.Unit, 4)},
                          {65, RightCell(PlainNumber(l.Quantity), 10)}};
        if (WithIssueType)
            items << Item{76, Cell(l.IssueType, 19)};
        items << Item{width, QStringLiteral("|")};
        out << PlaceItems(Master5, width, items);
    }
    out << Master5 + dashRow(width);
    return out;
}

// Lays out a goods issue or a goods receipt. The company is on the left in both: as supplier and
// seller on an issue, as recipient and buyer on a receipt, which is why headings and texts are
// swapped together. Heading rules and reference lines are printed for an issue only.
static QStringList composeWarehouse(bool Issue, const TWarehouseText& Doc)
{
    THead head;
    head.Number = Doc.Number;
    head.DateLine = ShortDate(Doc.Date);
    head.LeftHeading = Issue ? QStringLiteral("DOSTAWCA:") : QStringLiteral("ODBIORCA:");
    head.RightHeading = Issue ? QStringLiteral("ODBIORCA:") : QStringLiteral("DOSTAWCA:");
    if (Issue)
        head.LeftRule = head.RightRule = dashRow(9);
    head.LeftText = Issue ? Doc.Seller : Doc.Buyer;
    head.RightText = Issue ? Doc.Buyer : Doc.Seller;
    QStringList out = ComposeHead(head);
    if (Issue)
        out << ComposeReferenceLines(Doc.SupplierNumber, Doc.CustomerSymbol);
    out << Master4 + QStringLiteral("Z MAGAZYNU: ") + Doc.Warehouse << QString();
    // The issue-type column needs both an issue and kind 1; a receipt gets the narrow table
    // whatever IssueKind holds.
    out << goodsTable(Doc.Lines, Issue && Doc.IssueKind == 1);
    out << QString() << QString();
    if (Issue)
        out << SignatureLine(QStringLiteral("WYSTAWIŁ: ") + Doc.IssuedBy, QStringLiteral("ODEBRAŁ: ") + Doc.ReceivedBy);
    else
        out << SignatureLine(QStringLiteral("ODEBRAŁ: ") + Doc.IssuedBy, QStringLiteral("WYSTAWIŁ: ") + Doc.ReceivedBy);
    return out;
}

QStringList ComposeWZText(const TWarehouseText& Doc) { return composeWarehouse(true, Doc); }
QStringList ComposePZText(const TWarehouseText& Doc) { return composeWarehouse(false, Doc); }

// Runs one of the two line queries, which must take :DOC_ID and return TOWAR, SYMBOL, JM and
// ILOSC. TYPROZCHODU is optional: only the goods issue selects it, so hasField is asked first and
// the receipt's lines get an empty issue type. The row order is the query's own.
static QList<TGoodsText> readGoods(Connection& C, const QString& Sql, int Id)
{
    const auto qp = openQuery(C, Sql, QStringLiteral("DOC_ID"), Id);
    Query& q = *qp;
    QList<TGoodsText> out;
    for (bool more = q.first(); more; more = q.next())
        out << TGoodsText{q.field(QStringLiteral("TOWAR")).asString(), q.field(QStringLiteral("SYMBOL")).asString(),
                          q.field(QStringLiteral("JM")).asString(), q.field(QStringLiteral("ILOSC")).asDecimal(),
                          q.hasField(QStringLiteral("TYPROZCHODU")) ? q.field(QStringLiteral("TYPROZCHODU")).asString()
                                                                    : QString()};
    return out;
}

// Reads the head with warehouse and customer in one query, then the lines. The outer joins keep
// the document when either record is missing, with those fields blank. The company is the seller
// here and the customer the buyer, the reverse of ReadPZText.
TWarehouseText ReadWZText(int WzId, Connection& C)
{
    const auto hp = openQuery(
        C,
        QStringLiteral("SELECT KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS NUMER, W.DATA, W.ODEBRAL, W.IMIENAZWISKO, "
                       "COALESCE(W.TYP_WYDANIA, 0) AS TYP_WYDANIA, W.X_FIRMA, W.SPRZEDAWCA_OPIS, W.NABYWCA_OPIS, "
                       "M.NAZWA AS MAGAZYN, TRIM(COALESCE(F.NRDOSTAWCY, '')) AS NRDOSTAWCY, "
                       "TRIM(COALESCE(F.SYMBOL, '')) AS SYMBOL "
                       "FROM WZ W LEFT JOIN MAGAZYN M ON M.ID = W.X_MAGAZYN LEFT JOIN FIRMA F ON F.ID = W.X_FIRMA "
                       "WHERE W.ID = :DOC_ID"),
        QStringLiteral("DOC_ID"), WzId);
    const Query& h = *hp;
    TWarehouseText d;
    if (h.isEmpty())
        return d;
    d.Number = text(h, "NUMER");
    d.Date = h.field(QStringLiteral("DATA")).value();
    d.Seller = companyText(text(h, "SPRZEDAWCA_OPIS"), C);
    d.Buyer = customerText(text(h, "NABYWCA_OPIS"), h.field(QStringLiteral("X_FIRMA")).asInteger(), C);
    d.SupplierNumber = text(h, "NRDOSTAWCY");
    d.CustomerSymbol = text(h, "SYMBOL");
    d.Warehouse = text(h, "MAGAZYN");
    d.IssueKind = h.field(QStringLiteral("TYP_WYDANIA")).asInteger();
    d.IssuedBy = text(h, "IMIENAZWISKO");
    d.ReceivedBy = text(h, "ODEBRAL");
    // A description or symbol typed on the line wins over the goods record; NULLIF with TRIM makes
    // one of only blanks count as not typed. The line's own unit likewise goes before the unit of
    // the goods. Equal LP values are ordered by ID, which keeps reprints in the same order.
    d.Lines = readGoods(C,
                        QStringLiteral("SELECT COALESCE(NULLIF(TRIM(T.TRESC), ''), G.NAZWA) AS TOWAR, "
                                       "COALESCE(NULLIF(TRIM(T.TRESCSYMBOL), ''), G.SYMBOL) AS SYMBOL, T.ILOSC, "
                                       "J.NAZWA AS JM, R.NAZWA AS TYPROZCHODU "
                                       "FROM WZ_X_TOWAR T JOIN TOWAR G ON G.ID = T.X_TOWAR "
                                       "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(T.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
                                       "LEFT JOIN TYPROZCHODU R ON R.ID = T.X_TYPROZCHODU "
                                       "WHERE T.X_WZ = :DOC_ID ORDER BY T.LP, T.ID"),
                        WzId);
    return d;
}

// Reads a goods receipt into the same struct as an issue. SupplierNumber, CustomerSymbol and
// IssueKind keep their defaults, since composeWarehouse does not print them for a receipt.
TWarehouseText ReadPZText(int PzId, Connection& C)
{
    const auto hp = openQuery(
        C,
        QStringLiteral("SELECT KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NUMER, P.DATA, P.ODEBRAL, P.IMIENAZWISKO, "
                       "P.X_FIRMA, P.SPRZEDAWCA_OPIS, P.NABYWCA_OPIS, M.NAZWA AS MAGAZYN "
                       "FROM PZ P LEFT JOIN MAGAZYN M ON M.ID = P.X_MAGAZYN WHERE P.ID = :DOC_ID"),
        QStringLiteral("DOC_ID"), PzId);
    const Query& h = *hp;
    TWarehouseText d;
    if (h.isEmpty())
        return d;
    d.Number = text(h, "NUMER");
    d.Date = h.field(QStringLiteral("DATA")).value();
    // The supplier delivers to the company: the seller is the supplier.
    d.Seller = customerText(text(h, "SPRZEDAWCA_OPIS"), h.field(QStringLiteral("X_FIRMA")).asInteger(), C);
    d.Buyer = companyText(text(h, "NABYWCA_OPIS"), C);
    d.Warehouse = text(h, "MAGAZYN");
    d.IssuedBy = text(h, "IMIENAZWISKO");
    d.ReceivedBy = text(h, "ODEBRAL");
    // Names and symbols come straight from the goods record here, with no text from the line
    // taking precedence as on an issue.
    d.Lines = readGoods(C,
                        QStringLiteral("SELECT G.NAZWA AS TOWAR, G.SYMBOL, T.ILOSC, J.NAZWA AS JM "
                                       "FROM PZ_X_TOWAR T JOIN TOWAR G ON G.ID = T.X_TOWAR "
                                       "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(T.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
                                       "WHERE T.X_PZ = :DOC_ID ORDER BY T.LP, T.ID"),
                        PzId);
    return d;
}

bool PrintWZText(int WzId, Connection& C, QWidget* Parent)
{
    return PrintLines(QStringLiteral("WZ"), ComposeWZText(ReadWZText(WzId, C)), Parent);
}

bool PrintPZText(int PzId, Connection& C, QWidget* Parent)
{
    return PrintLines(QStringLiteral("PZ"), ComposePZText(ReadPZText(PzId, C)), Parent);
}

} // namespace kel::rawtext

// Passes the addresses of the print functions to the report modules, so a change to the parameters
// of one of them has to be made in the matching setter's type as well. The invoice and correction
// printers are defined in their own units and only registered here.
void RegisterRawTextPrintouts()
{
    kel::reports::money::SetKPTextPrinter(&kel::rawtext::PrintKPText);
    kel::reports::money::SetKWTextPrinter(&kel::rawtext::PrintKWText);
    kel::reports::SetWZTextPrinter(&kel::rawtext::PrintWZText);
    kel::reports::SetPZTextPrinter(&kel::rawtext::PrintPZText);
    kel::reports::SetFSTextPrinter(&kel::rawtext::PrintFSText);
    kel::reports::SetKFSTextPrinter(&kel::rawtext::PrintKFSText);
}
