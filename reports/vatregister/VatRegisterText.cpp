/*
 * Turns lists of invoices and corrections into lines of printer text with the VAT split by rate.
 * ReadTextList and ReadOldTextRows fill a net and a VAT vector per row in the order of a rate
 * list, and the compose functions write title, sections, page breaks and totals from them into one
 * string list. Columns are found by position in those vectors, so rows and headers must follow the
 * same rate order. The line counter passes by reference from the documents to the corrections, so
 * the second section goes on filling the page the first one left.
 */
#include "reports/vatregister/VatRegisterText.h"

#include "core/MirtUtils.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTypes.h"
#include "reports/rawtext/RawTextLayout.h"

#include <QRegularExpression>

#include <functional>

namespace kel::vatregister {

using namespace kel::rawtext;
using kel::Decimal;

namespace {

// ---- cells

// An amount right-aligned in Width after its bar. An amount wider than its
// room keeps every digit: the line grows by what it needs (the cells after
// it move right) instead of printing a shorter, wrong number.
QString amountCell(const Decimal& Value, int Width)
{
    // The filler's count must not go negative, hence the test. With Width 9 a seven-character
    // amount gets two blanks, and an eleven-character one makes the cell twelve wide with its bar.
    const QString text = Fixed2(Value);
    return QLatin1Char('|') + (text.size() >= Width ? text : QString(Width - text.size(), QLatin1Char(' ')) + text);
}

// A number (the row's LP) the same way.
QString numberCell(const QString& Text, int Width)
{
    return QLatin1Char('|') + (Text.size() >= Width ? Text : QString(Width - Text.size(), QLatin1Char(' ')) + Text);
}

// A text cell: the bar and the value's first Width characters, filled to
// its width.
QString textCell(const QString& Value, int Width)
{
    // Cutting first keeps the filler's count at zero or more. A document number of 18 characters
    // in Width 15 loses its last three.
    const QString text = Value.left(Width);
    return QLatin1Char('|') + text + QString(Width - text.size(), QLatin1Char(' '));
}

// A table line: the part before column 44, then the cells from column 44
// on, one after another, so that a cell that grew pushes the rest instead
// of being written into; padded to 145 columns and cut there only where
// nothing but blanks would be lost.
QString tableLine(const QString& Control, const QString& Left, const QString& Cells)
{
    QString line = Left + Cells;
    if (line.size() < LineRoom)
        line += QString(LineRoom - line.size(), QLatin1Char(' '));
    // Control goes in front after the padding has been measured, so its characters take nothing
    // from the LineRoom columns.
    return Control + line;
}

QString rule() { return Master5 + QString(LineRoom, QLatin1Char('-')); }

// Items placed in the 43 columns before column 44.
QString placed(const QList<Item>& Items) { return PlaceItems(QString(), 43, Items); }

// The empty left cells of a line that continues the rates of the line
// above.
QString continuedLeft()
{
    return placed({{1, QStringLiteral("|")}, {6, QStringLiteral("|")}, {17, QStringLiteral("|")}, {28, QStringLiteral("|")}});
}

// Rounds up: four rates give one line, five give two, nine give three. No rates still give one,
// since the gross and the VAT total need a line.
int lineGroups(int Rates) { return std::max(1, (Rates + RateCellsPerLine - 1) / RateCellsPerLine); }

// ---- sums

struct TSums {
    Decimal Gross;
    Decimal Vat;
    // Net and RateVat run side by side, index i being the same rate in both. The constructor fixes
    // their size and add() does not widen them.
    QVector<Decimal> Net;
    QVector<Decimal> RateVat;
    explicit TSums(int Rates = 0)
        : Net(Rates)
        , RateVat(Rates)
    {
    }
    void add(const TTextRow& Row)
    {
        Gross += Row.Wartosc;
        Vat += Row.VatTotal;
        // value(i) gives a default Decimal past the end, so a row with fewer rates adds zero for
        // the missing ones. Rates beyond the size of Net are not summed.
        for (int i = 0; i < Net.size(); ++i) {
            Net[i] += Row.Net.value(i);
            RateVat[i] += Row.Vat.value(i);
        }
    }
    void add(const TSums& Other)
    {
        Gross += Other.Gross;
        Vat += Other.Vat;
        for (int i = 0; i < Net.size(); ++i) {
            Net[i] += Other.Net.value(i);
            RateVat[i] += Other.RateVat.value(i);
        }
    }
};

// ---- the newer register

QString rateBlock(const QString& Caption)
{
    // The 19 characters after the bar span a net cell, a bar and a VAT cell (9 + 1 + 9). An odd
    // blank goes to the left: STAWKA 22% has 10 characters, so 5 blanks stand before it and 4
    // after.
    QString text = (QStringLiteral("STAWKA ") + Caption).left(19);
    const int left = (19 - int(text.size()) + 1) / 2;
    return QLatin1Char('|') + QString(left, QLatin1Char(' ')) + text + QString(19 - left - text.size(), QLatin1Char(' '));
}

// The cells from column 55 of one line of the table: the net and VAT of
// the rates of group G, and on the last group the closing cell.
QString rateCells(int Group, int Rates, const std::function<QString(int Rate)>& Cells, const QString& Closing)
{
    QString s;
    // With six rates, group 0 takes rates 0 to 3 and group 1 takes 4 and 5, with Closing right
    // behind them. With no rates the loop is skipped and Closing still comes, because group 0 is
    // then the last.
    const int first = Group * RateCellsPerLine;
    for (int i = first; i < std::min(Rates, first + RateCellsPerLine); ++i)
        s += Cells(i);
    if (Group == lineGroups(Rates) - 1)
        s += Closing;
    return s;
}

// Writes a rule, one caption line per group, one NETTO/VAT line per group and a rule: 4 lines for
// up to four rates and two more for each further group. section2011 relies on this height when it
// restarts its counter.
void header2011(QStringList& Out, const TRegisterRates& Rates)
{
    const int n = int(Rates.size());
    const int groups = lineGroups(n);
    Out << rule();
    for (int g = 0; g < groups; ++g) {
        const QString left = g == 0 ? placed({{1, QStringLiteral("|")}, {2, QStringLiteral("LP")}, {6, QStringLiteral("|")},
                                              {7, QStringLiteral("FIRMA, NIP")}})
                                    : placed({{1, QStringLiteral("|")}, {6, QStringLiteral("|")}});
        const QString cells = (g == 0 ? QStringLiteral("|WARTOŚĆ   ") : QStringLiteral("|          ")) +
                              rateCells(g, n, [&](int i) { return rateBlock(Rates[i].Caption); }, QStringLiteral("|NALEŻNY"));
        Out << tableLine(Master5, left, cells).left(LineRoom + 3);
    }
    for (int g = 0; g < groups; ++g) {
        const QString left = g == 0 ? placed({{1, QStringLiteral("|")}, {6, QStringLiteral("|")}, {7, QStringLiteral("DATA")},
                                              {17, QStringLiteral("|")}, {18, QStringLiteral("SPRZEDAŻ")},
                                              {28, QStringLiteral("|")}, {29, QStringLiteral("DOKUMENT")}})
                                    : continuedLeft();
        const QString cells = (g == 0 ? QStringLiteral("|BRUTTO    ") : QStringLiteral("|          ")) +
                              rateCells(g, n, [](int) { return QStringLiteral("|NETTO    |VAT      "); },
                                        QStringLiteral("|PODATEK"));
        Out << tableLine(Master5, left, cells).left(LineRoom + 3);
    }
    Out << rule();
}

// The value lines of one row (or of sums): the left part, the gross and
// the rate cells, continued on further lines past the fourth rate.
void amountLines(QStringList& Out, const QString& FirstControl, const QString& Left, const Decimal& Gross,
                 const QVector<Decimal>& Net, const QVector<Decimal>& Vat, const Decimal& VatTotal)
{
    // The size of Net decides the number of lines, and Vat is indexed without a check, so it must
    // be at least as long. readRow and TSums both keep the two equal.
    const int n = int(Net.size());
    const int groups = lineGroups(n);
    for (int g = 0; g < groups; ++g) {
        const QString cells =
            (g == 0 ? amountCell(Gross, 10) : QStringLiteral("|          ")) +
            rateCells(g, n, [&](int i) { return amountCell(Net[i], 9) + amountCell(Vat[i], 9); },
                      amountCell(VatTotal, 9) + QLatin1Char('|'));
        Out << tableLine(g == 0 ? FirstControl : Master5, g == 0 ? Left : continuedLeft(), cells);
    }
}

// The text from column 6 has at most 66 characters (bar, 50, comma and blank, 13) and ends by
// column 71, short of the closing bar.
QString partyLine(const TTextRow& Row)
{
    return PlaceItems(Master5, LineRoom,
                      {{1, QStringLiteral("|")},
                       {6, QLatin1Char('|') + Row.Firma.left(50) + QStringLiteral(", ") + Row.Nip.left(13)},
                       {145, QStringLiteral("|")}});
}

// Four bars and the widths 4, 10, 10 and 15 make 43 characters, so the gross cell starts at column
// 44 and the bars fall where continuedLeft puts them. A longer Lp shifts the rest to the right.
QString rowLeft(const TTextRow& Row)
{
    return numberCell(Row.Lp, 4) + textCell(Row.Data, 10) + textCell(Row.DataSprzedazy, 10) + textCell(Row.Nr, 15);
}

// The limit is tested after a whole row is written, so a document's lines stay together and a page
// may run slightly over. With up to four rates the first list starts at 9 + 4 = 13 and each row
// adds 3, so the fourteenth reaches 55 and breaks the page. After a break the counter restarts at
// 4 and seventeen rows fit.
void section2011(QStringList& Out, int& Counter, const TTextList& List, const QString& Title, const QString& PageCaption,
                 const QString& TotalCaption)
{
    const int n = int(List.Rates.size());
    const int extra = lineGroups(n) - 1;
    Out << Master5 + Title;
    header2011(Out, List.Rates);
    // The section's title and header count 4 (and its continuation lines).
    Counter += 4 + 2 * extra;
    // total runs over the whole list, while page is emptied at each break. Page sums print at a
    // break and not at the end of the list, where total closes the section alone.
    TSums total(n);
    TSums page(n);
    for (const TTextRow& row : List.Rows) {
        Out << partyLine(row);
        amountLines(Out, Master5, rowLeft(row), row.Wartosc, row.Net, row.Vat, row.VatTotal);
        Out << rule();
        total.add(row);
        page.add(row);
        Counter += 3 + extra;
        if (Counter > RegisterPageLines) {
            Out << rule();
            amountLines(Out, Master5, placed({{10, PageCaption}}), page.Gross, page.Net, page.RateVat, page.Vat);
            page = TSums(n);
            Out << FormFeed;
            header2011(Out, List.Rates);
            Counter = 4 + 2 * extra;
        }
    }
    Out << rule();
    amountLines(Out, Master5 + BoldOn, placed({{18, TotalCaption}}), total.Gross, total.Net, total.RateVat, total.Vat);
    Out << BoldOff;
    // Carried into the next section. The page does not break here; the limit is tested again after
    // that section's first row.
    Counter += 4 + extra;
}

void titleBlock(QStringList& Out, const QString& Company, const QString& Title)
{
    // The CR LF pair comes first in the pattern; otherwise a Windows line end would split twice
    // and leave an empty line. An empty Company still gives one line, so Master5 is sent in any
    // case.
    QStringList company = Company.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < company.size(); ++i)
        Out << (i == 0 ? Master5 : QString()) + company[i];
    Out << BoldOn + Master0 + QStringLiteral("          REJESTR VAT");
    Out << BoldOn + Master0 + QString(10, QLatin1Char(' ')) + AsciiUpper(Title);
    Out << QString(10, QLatin1Char(' ')) + QString(Title.size(), QLatin1Char('-'));
    Out << BoldOff;
}

// ---- the older register

const QString kOldHeader1 = QStringLiteral(
    "|LP  |FIRMA, NIP                           |WARTOŚĆ   |     STAWKA 22%    |     STAWKA 7%     |     STAWKA 3%     "
    "|STAWKA 0%|STAWKA zw|NALEŻNY  |");
// Both headers are 145 wide and must stay in step with rowLeft and oldCells: 43 for the left part,
// 11 for gross, 60 for three net and VAT pairs, 20 for the two net-only rates, 11 for the VAT
// total and its closing bar.
const QString kOldHeader2 = QStringLiteral(
    "|    |DATA      |SPRZEDAŻ  |DOKUMENT       |BRUTTO    |NETTO    |VAT      |NETTO    |VAT      |NETTO    |VAT      "
    "|NETTO    |NETTO    |PODATEK  |");

// The fixed columns of the printout, by their place in FixedRates():
// 22 %, 7 % and 3 % net and VAT, 0 % and "zw" net only.
QString oldCells(const Decimal& Gross, const QVector<Decimal>& Net, const QVector<Decimal>& Vat, const Decimal& VatTotal)
{
    // Index 2, the 5 % rate, gets no cell, so a line would not show such an amount;
    // FirstRowAtFivePercent finds those documents.
    return amountCell(Gross, 10) + amountCell(Net.value(0), 9) + amountCell(Vat.value(0), 9) + amountCell(Net.value(1), 9) +
           amountCell(Vat.value(1), 9) + amountCell(Net.value(3), 9) + amountCell(Vat.value(3), 9) +
           amountCell(Net.value(4), 9) + amountCell(Net.value(5), 9) + amountCell(VatTotal, 9) + QLatin1Char('|');
}

void oldHeader(QStringList& Out, bool Repeated)
{
    // The header repeated after a page break is one column wider.
    auto wider = [&](const QString& Line) { return Repeated ? Line.left(Line.size() - 1) + QStringLiteral(" |") : Line; };
    // Four lines, the number the counter restarts at after a break.
    Out << rule() << Master5 + wider(kOldHeader1) << Master5 + wider(kOldHeader2) << rule();
}

// Pages like section2011, but the amounts take one line whatever the rates, so a row costs 3. The
// totals are returned for the closing sum of both lists.
TSums oldSection(QStringList& Out, int& Counter, const QVector<TTextRow>& Rows, const QString& Title,
                 const QString& PageCaption, const QString& TotalCaption, bool First)
{
    const int n = int(FixedRates().size());
    Out << Master5 + Title;
    oldHeader(Out, false);
    // The first section's header is in the counter's start of 13.
    if (!First)
        Counter += 4;
    TSums total(n);
    TSums page(n);
    for (const TTextRow& row : Rows) {
        Out << partyLine(row);
        Out << tableLine(Master5, rowLeft(row), oldCells(row.Wartosc, row.Net, row.Vat, row.VatTotal));
        Out << rule();
        total.add(row);
        page.add(row);
        Counter += 3;
        if (Counter > RegisterPageLines) {
            Out << rule();
            Out << tableLine(Master5, placed({{10, PageCaption}}), oldCells(page.Gross, page.Net, page.RateVat, page.Vat));
            page = TSums(n);
            Out << FormFeed;
            oldHeader(Out, true);
            Counter = 4;
        }
    }
    Out << rule();
    Out << tableLine(Master5 + BoldOn, placed({{18, TotalCaption}}), oldCells(total.Gross, total.Net, total.RateVat, total.Vat));
    Out << BoldOff;
    Counter += 4;
    return total;
}

// ---- reading a dataset

QVariant fieldValue(kel::report::Dataset& Rows, int Row, int Field)
{
    // An index below zero means the dataset lacks the column. It becomes an empty value here, so
    // the readers need no test of their own.
    return Field < 0 ? QVariant() : Rows.value(Row, Field);
}

Decimal amount(kel::report::Dataset& Rows, int Row, int Field)
{
    Decimal d;
    kel::report::ToDecimal(fieldValue(Rows, Row, Field), d);
    return d;
}

QString text(kel::report::Dataset& Rows, int Row, int Field)
{
    const QVariant v = fieldValue(Rows, Row, Field);
    if (kel::report::IsDate(v))
        return ShortDate(v);
    return kel::report::ValueText(v);
}

// Net and Vat get one entry per suffix even where the column is absent, which keeps index i equal
// to the rate's place in Suffixes.
TTextRow readRow(kel::report::Dataset& Rows, int Row, const QStringList& Suffixes)
{
    const auto at = [&](const QString& Name) { return Rows.fieldIndex(Name); };
    TTextRow r;
    r.Lp = text(Rows, Row, at(QStringLiteral("lp")));
    r.Data = text(Rows, Row, at(QStringLiteral("data")));
    r.DataSprzedazy = text(Rows, Row, at(QStringLiteral("datasprzedazy")));
    r.Nr = text(Rows, Row, at(QStringLiteral("nr")));
    r.Firma = text(Rows, Row, at(QStringLiteral("firma")));
    r.Nip = text(Rows, Row, at(QStringLiteral("nip")));
    r.Wartosc = amount(Rows, Row, at(QStringLiteral("wartosc")));
    r.VatTotal = amount(Rows, Row, at(QStringLiteral("vat")));
    for (const QString& s : Suffixes) {
        r.Net.append(amount(Rows, Row, at(NetField(s))));
        r.Vat.append(amount(Rows, Row, at(VatField(s))));
    }
    return r;
}

QVector<TTextRow> readRows(kel::report::Dataset& Rows, const QStringList& Suffixes)
{
    QVector<TTextRow> out;
    Rows.begin();
    const int n = Rows.rowCount();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(readRow(Rows, i, Suffixes));
    Rows.end();
    return out;
}

} // namespace

// The rate names pick the columns and the same Rates go into the result, so header captions and
// row amounts line up by index.
TTextList ReadTextList(kel::report::Dataset& Rows, const TRegisterRates& Rates)
{
    QStringList suffixes;
    for (const TRegisterRate& r : Rates)
        suffixes << r.Name;
    TTextList list;
    list.Rates = Rates;
    list.Rows = readRows(Rows, suffixes);
    return list;
}

QStringList ComposeRegister2011Text(const TRegister2011Text& R)
{
    QStringList out;
    titleBlock(out, R.Company, R.Title);
    int counter = 9;
    section2011(out, counter, R.Documents, QStringLiteral("FAKTURY VAT"), QStringLiteral("PODSUMOWANIE STRONY (FAKTURY):"),
                QStringLiteral("RAZEM FAKTURY:"));
    // The counter goes on, but the corrections have their own rate list and so may take a
    // different number of lines per row.
    section2011(out, counter, R.Corrections, QStringLiteral("KOREKTY FAKTUR VAT"),
                QStringLiteral("PODSUMOWANIE STRONY (KOREKTY):"), QStringLiteral("RAZEM KOREKTY:"));
    return out;
}

// All the fixed suffixes are read, 5 % included, so that oldCells can use constant indexes.
QVector<TTextRow> ReadOldTextRows(kel::report::Dataset& Rows)
{
    QStringList suffixes;
    for (const TFixedRate& r : FixedRates())
        suffixes << QString::fromLatin1(r.Suffix);
    return readRows(Rows, suffixes);
}

// Looks at single rows, not sums, because opposite signs could cancel: 100 on an invoice and -100
// on a correction add up to zero. A net or a VAT amount alone is enough.
QString FirstRowAtFivePercent(const TOldRegisterText& R)
{
    // 5 % is the third of the fixed rates.
    for (const QVector<TTextRow>* list : {&R.Documents, &R.Corrections})
        for (const TTextRow& row : *list)
            if (!row.Net.value(2).isZero() || !row.Vat.value(2).isZero())
                return row.Nr;
    return QString();
}

QString FivePercentRefusal(const QString& Number)
{
    return QStringLiteral("Dokument „%1” ma kwoty w stawce 5%, której tekstowy wydruk tego rejestru nie ma. "
                          "Rejestr nie został wydrukowany: wydrukuj go szablonem albo użyj nowszego rejestru VAT.")
        .arg(Number);
}

// Does not refuse 5 % amounts itself; FirstRowAtFivePercent has to be asked first.
QStringList ComposeOldRegisterText(const TOldRegisterText& R)
{
    QStringList out;
    titleBlock(out, R.Company, R.Title);
    int counter = 13;
    TSums all = oldSection(out, counter, R.Documents, QStringLiteral("FAKTURY VAT"),
                           QStringLiteral("PODSUMOWANIE STRONY (FAKTURY):"), QStringLiteral("RAZEM FAKTURY:"), true);
    // The corrections' totals are added with their signs: 1000 and -200 close with 800.
    all.add(oldSection(out, counter, R.Corrections, QStringLiteral("KOREKTY FAKTUR VAT"),
                       QStringLiteral("PODSUMOWANIE STRONY (KOREKTY):"), QStringLiteral("RAZEM KOREKTY:"), false));
    out << rule();
    out << tableLine(Master5 + BoldOn, placed({{18, QStringLiteral("RAZEM WSZYSTKO:")}}), oldCells(all.Gross, all.Net, all.RateVat, all.Vat));
    out << BoldOff;
    return out;
}

} // namespace kel::vatregister
