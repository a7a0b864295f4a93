// Layout: growth and shift inside a band, bands that move to the next page
// or split across pages, repeated headers, sums per group, page and report,
// detail bands under their master rows. Golden dumps hold whole layouts;
// the sums are checked against the rows that landed on each page.

#include "platform/report/ReportFixture.h"
#include "tests/platform/report/ReportTestSupport.h"

using namespace kel;
using namespace kel::report;
using namespace kel::report::test;

namespace {

// Numbers the lines from 1, so a lost, repeated or swapped line can be recognised by its text.
// lines(2, "Wiersz") gives "Wiersz 1\r\nWiersz 2".
QString lines(int count, const QString& word)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << QStringLiteral("%1 %2").arg(word).arg(i);
    return l.join(QStringLiteral("\r\n"));
}

// Returns the first item of that name, or null when the page has none. A band printed several
// times on a page has several such items, so the function suits names expected once, or a mere
// test of presence. The pointer goes into page.items and is valid as long as the page is.
const PreparedItem* item(const PreparedPage& page, const QString& name)
{
    for (const PreparedItem& i : page.items)
        if (i.name == name)
            return &i;
    return nullptr;
}

// Reads a number the way it is printed, with a decimal comma and possibly a no-break space between
// thousands. The result is dereferenced without a check, so the text must be a valid number.
Decimal dec(const QString& polish)
{
    return *Decimal::parseUserText(polish);
}

} // namespace

TEST(Layout, AGrowingMemoStretchesItsBandAndShiftsWhatIsBelow)
{
    // Opis is the memo that grows. The others differ in where they stand and in their shift or
    // stretch setting: Pod lies beneath it, PodObok beneath its unchanged neighbour, Stala refuses
    // to move and Ramka fills the band's height.
    auto report = templateOf(QStringLiteral(R"(<report>
<page name="Strona">
  <title name="Tytul" height="12">
    <memo name="Opis" left="0" top="0" width="80" height="5" stretch="grow" frame="all">[OPIS]</memo>
    <memo name="Obok" left="100" top="0" width="80" height="5">Obok: bez przesunięcia</memo>
    <memo name="Pod" left="0" top="6" width="80" height="5">Pod opisem: przesunięta</memo>
    <memo name="PodObok" left="100" top="6" width="80" height="5" shift="overlap">Pod „Obok”: na miejscu</memo>
    <memo name="Stala" left="150" top="8" width="40" height="3" shift="none">Nie przesuwa się</memo>
    <box name="Ramka" left="85" top="0" width="10" height="5" stretch="max"/>
  </title>
  <summary name="Dalej" height="5"><memo name="Nastepne" width="100" height="5">Następne pasmo</memo></summary>
</page>
</report>)"));
    ASSERT_TRUE(report);
    // Thirty lines in a memo designed 5 high force it to grow far beyond the band's own height of
    // 12.
    report->setVariable(QStringLiteral("OPIS"), lines(30, QStringLiteral("Wiersz")));
    const PreparedReport r = prepared(*report);
    ASSERT_EQ(r.pages.size(), 1u);
    const PreparedPage& p = r.pages.front();
    const PreparedItem* opis = item(p, QStringLiteral("Opis"));
    ASSERT_TRUE(opis);
    EXPECT_EQ(opis->lines.size(), 30);
    EXPECT_EQ(opis->lines.last(), QStringLiteral("Wiersz 30"));
    // The growth is measured and not written down as a number, because it depends on the line
    // height of the font. The positions below are then checked relative to it.
    const double grown = opis->rect.height() - 5;
    EXPECT_GT(grown, 100);
    // The page margin of 10 and the memo's own top of 6 make 16, to which the whole growth of Opis
    // is added.
    EXPECT_NEAR(item(p, QStringLiteral("Pod"))->rect.top(), 16 + grown, 0.01);
    // With shift="overlap" a memo moves only for something that grew directly above it. Opis ends
    // at 80 and this memo starts at 100, so it stays at 10 + 6.
    EXPECT_NEAR(item(p, QStringLiteral("PodObok"))->rect.top(), 16, 0.01);
    EXPECT_NEAR(item(p, QStringLiteral("Stala"))->rect.top(), 18, 0.01);
    // The stretched band ends at the bottom of its lowest content, which is Pod at 11 plus the
    // growth. The 1 mm that the template leaves under Pod is not kept, and the next band starts at
    // the same edge.
    EXPECT_NEAR(item(p, QStringLiteral("Ramka"))->rect.bottom(), item(p, QStringLiteral("Pod"))->rect.bottom(), 0.01);
    EXPECT_NEAR(item(p, QStringLiteral("Nastepne"))->rect.top(), item(p, QStringLiteral("Pod"))->rect.bottom(), 0.01);
    expectGolden(QStringLiteral("stretch"), DumpReport(r));
}

TEST(Layout, TheSampleInvoiceOverThreePages)
{
    ReportError error;
    // The directory is a macro that expands to a string literal, joined to the file name by the
    // compiler. It has to be defined by the build.
    auto report = Report::load(QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.xml"), &error);
    ASSERT_TRUE(report) << error.text().toStdString();
    ASSERT_TRUE(ApplyReportFixture(*report, QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.json"), &error))
        << error.text().toStdString();
    const PreparedReport r = prepared(*report);
    ASSERT_EQ(r.pages.size(), 3u);
    // The total of 3 is already in the text of page 1, although it is known only once the last
    // page has been laid out.
    EXPECT_EQ(textsOf(r, QStringLiteral("FS_3057")),
              (QStringList{QStringLiteral("str. 1/3"), QStringLiteral("str. 2/3"), QStringLiteral("str. 3/3")}));
    // The caption row of the lines on every page, the head only on the first.
    for (const PreparedPage& page : r.pages) {
        // Counts the items whose text is exactly "Lp."; each comparison adds 0 or 1. More than one
        // would mean a caption repeated within a page, none a page without it.
        int captions = 0;
        for (const PreparedItem& i : page.items)
            captions += i.lines == QStringList{QStringLiteral("Lp.")};
        EXPECT_EQ(captions, 1);
    }
    EXPECT_EQ(textsOf(r, QStringLiteral("Tytul")).size(), 1);
    // Page sums add up to the lines' total; the running sum ends there.
    Decimal pages;
    // The page sum stands between the first and the second ": " and is followed by more text.
    // Keeping the part up to the second comma cuts that off: "1 234,56, od początku" becomes "1
    // 234,56", as the first comma is the decimal one.
    for (const QString& t : textsOf(r, QStringLiteral("SumaStrony")))
        pages += dec(t.section(QStringLiteral(": "), 1, 1).section(QLatin1Char(','), 0, 1));
    EXPECT_EQ(pages, dec(QStringLiteral("102393,03")));
    // The net sum at the end, the sum of the page sums and the last running sum are three separate
    // calculations that must agree on 102393,03.
    EXPECT_EQ(textsOf(r, QStringLiteral("SumaNetto")), QStringList{QStringLiteral("102\u00a0393,03")});
    EXPECT_TRUE(textsOf(r, QStringLiteral("SumaStrony")).last().endsWith(QStringLiteral("od początku: 102\u00a0393,03")));
    EXPECT_EQ(textsOf(r, QStringLiteral("KWOTA")), QStringList{QStringLiteral("Do zapłaty: 113\u00a0885,12 zł")});
    // One line number for each of the 100 invoice lines: a row lost or printed twice at a page
    // break would change the count.
    EXPECT_EQ(textsOf(r, QStringLiteral("PozLp")).size(), 100);
    EXPECT_EQ(textsOf(r, QStringLiteral("PozLp")).last(), QStringLiteral("100"));
    expectGolden(QStringLiteral("invoice"), DumpReport(r));
}

TEST(Layout, ABandTallerThanAPageSplitsBetweenTextLines)
{
    // The long row has two memos: Tekst grows with its text, and Lp follows the height of the
    // band. The column header repeats, so each continuation page has less room for the row than
    // the page alone would suggest.
    auto report = templateOf(QStringLiteral(R"(<report>
<page name="Strona" size="A5">
  <title name="Tytul" height="20"><memo name="Naglowek" width="100" height="8" font-size="14">Długi opis</memo></title>
  <header name="Kolumny" for="Dane" height="6" repeat="true"><memo name="Kolumna" width="128" height="6" frame="all">Opis</memo></header>
  <masterData name="Dane" dataset="ds" height="6">
    <memo name="Tekst" left="0" top="0" width="100" height="6" stretch="grow" frame="all">[ds."tekst"]</memo>
    <memo name="Lp" left="100" top="0" width="28" height="6" stretch="max" frame="all">[Line#]</memo>
  </masterData>
  <pageFooter height="6"><memo name="NrStrony" width="128" height="5" align="right">[Page#]/[TotalPages#]</memo></pageFooter>
</page>
</report>)"));
    ASSERT_TRUE(report);
    auto ds = std::make_shared<TableDataset>(QStringList{QStringLiteral("tekst")});
    ds->addRow({QStringLiteral("Krótki")});
    // The long row stands between two short ones, so the test also covers what comes before a
    // split and how the layout goes on after it.
    ds->addRow({lines(150, QStringLiteral("Wiersz"))});
    ds->addRow({QStringLiteral("Po długim")});
    report->setDataset(QStringLiteral("ds"), ds);
    const PreparedReport r = prepared(*report);
    // A lower bound is enough here, since the number of lines on a page depends on the font's line
    // height.
    ASSERT_GE(r.pages.size(), 4u);
    // Every line arrives once, in order; no part is cut inside a line.
    QStringList all;
    // A split memo yields one item per part, all with the same name, so joining their lines in
    // page order restores the original text.
    for (const QString& t : textsOf(r, QStringLiteral("Tekst")))
        all << t.split(QLatin1Char('\n'));
    // One line from the first row, 150 from the long one and one from the last. mid(1, 150) then
    // drops the two short rows before the order is compared.
    EXPECT_EQ(all.size(), 152);
    EXPECT_EQ(all.mid(1, 150).join(QStringLiteral("\r\n")), lines(150, QStringLiteral("Wiersz")));
    for (const PreparedPage& page : r.pages) {
        for (const PreparedItem& i : page.items) {
            // The bottom margin is 10. The 0.01 absorbs rounding in the floating-point positions.
            EXPECT_LE(i.rect.bottom(), page.size.height() - 10 + 0.01) << i.name.toStdString();
            if (i.name == QStringLiteral("Tekst")) {
                // The part must be high enough for whole lines plus its padding; otherwise the
                // last line would be cut by the frame.
                EXPECT_LE(i.lines.size() * i.lineHeight + i.paddingY, i.rect.height() + 0.01);
            }
        }
        // The long row starts on the first page, right below its caption.
        EXPECT_TRUE(item(page, QStringLiteral("Kolumna")));
    }
    EXPECT_TRUE(item(r.pages.front(), QStringLiteral("Tekst")));
    EXPECT_EQ(textsOf(r, QStringLiteral("Tekst")).last(), QStringLiteral("Po długim"));
    expectGolden(QStringLiteral("split"), DumpReport(r));
}

TEST(Layout, ABandThatDoesNotFitMovesToTheNextPage)
{
    // The two bands need 250 + 40 = 290, more than one page offers, while the second one alone
    // fits easily on a page of its own.
    auto report = templateOf(QStringLiteral(R"(<report>
<page name="Strona">
  <title name="Tytul" height="250"><memo name="Wysoki" width="100" height="5">Prawie cała strona</memo></title>
  <summary name="Koniec" height="40"><memo name="Blok" width="100" height="40" frame="all">Blok 40 mm</memo></summary>
</page>
</report>)"));
    ASSERT_TRUE(report);
    const PreparedReport r = prepared(*report);
    ASSERT_EQ(r.pages.size(), 2u);
    // Nothing of the band may stay on the first page: a band that fits on an empty page is moved
    // whole, and splitting is left for bands taller than that.
    EXPECT_FALSE(item(r.pages[0], QStringLiteral("Blok")));
    ASSERT_TRUE(item(r.pages[1], QStringLiteral("Blok")));
    // It starts right at the top margin of 10 and keeps its full height of 40.
    EXPECT_NEAR(item(r.pages[1], QStringLiteral("Blok"))->rect.top(), 10, 0.01);
    EXPECT_NEAR(item(r.pages[1], QStringLiteral("Blok"))->rect.height(), 40, 0.01);
}

TEST(Layout, SumsPerGroupPageAndReportAndRunning)
{
    // The same SUM(ds."v", Dane) appears in several bands, and its range depends on the band it
    // stands in: up to the current row in the data band, the group in the group footer, the page
    // in the page footer. The extra argument 1 in the page footer makes the sum run on from the
    // start of the report.
    auto report = templateOf(QStringLiteral(R"(<report>
<page name="Strona" size="A5">
  <title name="Tytul" height="10"><memo name="NaTytule" width="100" height="5">Tytuł</memo></title>
  <pageHeader name="NaglowekStrony" height="6" print-on-first-page="false"><memo name="Dalej" width="100" height="5">ciąg dalszy</memo></pageHeader>
  <columnHeader name="Kolumny" height="6"><memo name="Kolumna" width="100" height="5">Wartość</memo></columnHeader>
  <groupHeader name="GH" for="Dane" condition='ds."g"' height="6"><memo name="Grupa" width="100" height="5">[ds."g"]</memo></groupHeader>
  <masterData name="Dane" dataset="ds" height="9">
    <memo name="Wiersz" width="120" height="5">[Line#];[ds."g"];[ds."v"];[SUM(ds."v", Dane)]</memo>
  </masterData>
  <groupFooter name="GF" height="6"><memo name="SumaGrupy" width="120" height="5">[ds."g"];[SUM(ds."v", Dane)];[COUNT(Dane)]</memo></groupFooter>
  <footer name="Razem" for="Dane" height="6"><memo name="SumaDanych" width="120" height="5">[SUM(ds."v", Dane)]</memo></footer>
  <summary name="Koniec" height="6"><memo name="SumaRaportu" width="120" height="5">[SUM(ds."v", Dane)];[COUNT(Dane)]</memo></summary>
  <pageFooter name="Stopka" height="6"><memo name="SumaStrony" width="120" height="5">[SUM(ds."v", Dane)];[SUM(ds."v", Dane, 1)];[Page#]/[TotalPages#]</memo></pageFooter>
</page>
</report>)"));
    ASSERT_TRUE(report);
    auto ds = std::make_shared<TableDataset>(QStringList{QStringLiteral("g"), QStringLiteral("v")});
    const char* groups[] = {"A", "B", "C"};
    // Integer division gives three equal groups: (i - 1) * 3 / 60 is 0 for i = 1 to 20, 1 for 21
    // to 40 and 2 for 41 to 60. The values are i * 1.25, so a missing or doubled row changes the
    // sums.
    for (int i = 1; i <= 60; ++i)
        ds->addRow({QString::fromLatin1(groups[(i - 1) * 3 / 60]), QVariant::fromValue(Decimal(i) * *Decimal::parse(u"1.25"))});
    report->setDataset(QStringLiteral("ds"), ds);
    const PreparedReport r = prepared(*report);
    ASSERT_GE(r.pages.size(), 3u);

    // The expected sums are built from the rows actually found on the pages, so the test does not
    // need to know where the page breaks fall. These totals and the line counter carry on over the
    // pages.
    Decimal running, total;
    QHash<QString, Decimal> byGroup;
    QHash<QString, int> countByGroup;
    int line = 0;
    for (size_t p = 0; p < r.pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const PreparedPage& page = r.pages[p];
        // Starts again from zero on each page, as the first sum in the page footer does.
        Decimal onPage;
        // Relies on the items being in layout order: a group footer is compared with what the rows
        // before it have added up so far.
        for (const PreparedItem& i : page.items) {
            // The lines are joined first in case the text was wrapped. A semicolon separates the
            // fields because the numbers contain decimal commas.
            const QStringList f = i.lines.join(QString()).split(QLatin1Char(';'));
            if (i.name == QStringLiteral("Wiersz")) {
                EXPECT_EQ(f[0].toInt(), ++line);
                const Decimal v = dec(f[2]);
                onPage += v;
                total += v;
                byGroup[f[1]] += v;
                ++countByGroup[f[1]];
                EXPECT_EQ(dec(f[3]), total);  // in its own band: up to and with this row
            } else if (i.name == QStringLiteral("SumaGrupy")) {
                // A group may continue over a page break, and its sum must not start again there;
                // the map is therefore kept outside the page loop.
                EXPECT_EQ(dec(f[1]), byGroup[f[0]]) << f[0].toStdString();
                EXPECT_EQ(f[2].toInt(), countByGroup[f[0]]);
            } else if (i.name == QStringLiteral("SumaDanych") || i.name == QStringLiteral("SumaRaportu")) {
                EXPECT_EQ(dec(f[0]), total);
            }
        }
        running += onPage;
        // The page is wrapped in a report of its own so that textsOf searches just this page.
        // value(0) gives an empty string when the footer is missing, which splits into one field
        // and stops at the size check instead of reading out of range.
        const QStringList footer = textsOf(PreparedReport{QString(), {page}}, QStringLiteral("SumaStrony")).value(0).split(QLatin1Char(';'));
        ASSERT_EQ(footer.size(), 3);
        // Checked after the loop over the items because the page sum is complete only when the
        // last row of the page has been added.
        EXPECT_EQ(dec(footer[0]), onPage);
        EXPECT_EQ(dec(footer[1]), running);
        EXPECT_EQ(footer[2], QStringLiteral("%1/%2").arg(p + 1).arg(r.pages.size()));
        EXPECT_TRUE(item(page, QStringLiteral("Kolumna")));
        // The page header is switched off for the first page and must appear on each later one;
        // the title does the opposite.
        EXPECT_EQ(bool(item(page, QStringLiteral("Dalej"))), p > 0);
        EXPECT_EQ(bool(item(page, QStringLiteral("NaTytule"))), p == 0);
    }
    EXPECT_EQ(line, 60);
    // 1 + 2 + ... + 60 = 60 * 61 / 2 = 1830, and 1830 * 1.25 = 2287.5, printed with two places as
    // 2287,50.
    EXPECT_EQ(total, Decimal(1830) * *Decimal::parse(u"1.25"));
    EXPECT_EQ(textsOf(r, QStringLiteral("SumaGrupy")).size(), 3);
    EXPECT_EQ(textsOf(r, QStringLiteral("Grupa")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(textsOf(r, QStringLiteral("SumaRaportu")), QStringList{QStringLiteral("2287,50;60")});
}

TEST(Layout, DetailRowsFollowTheirMasterRowByKey)
{
    // A detail row belongs to the master row whose id equals its x_dok. The two footers contain
    // the same SUM over Poz: the one for Poz covers the rows of one document, the one for Dok
    // those of all documents.
    auto report = templateOf(QStringLiteral(R"(<report>
<page name="Strona">
  <masterData name="Dok" dataset="dokumenty" height="6"><memo name="Numer" width="100" height="5">Dokument [dokumenty."nr"]</memo></masterData>
  <header name="NaglowekPoz" for="Poz" height="5"><memo name="Kol" width="100" height="5">Pozycje</memo></header>
  <detailData name="Poz" dataset="pozycje" key-field="x_dok" master-field="id" height="5">
    <memo name="Pozycja" width="100" height="5">[Line#]. [pozycje."nazwa"]</memo>
  </detailData>
  <footer name="StopkaPoz" for="Poz" height="5"><memo name="SumaDok" width="100" height="5" format="number:,#0.00">Razem [SUM(pozycje."kwota", Poz)]</memo></footer>
  <footer name="StopkaDok" for="Dok" height="5"><memo name="Wszystko" width="100" height="5" format="number:,#0.00">Wszystkie [SUM(pozycje."kwota", Poz)]</memo></footer>
</page>
</report>)"));
    ASSERT_TRUE(report);
    auto docs = std::make_shared<TableDataset>(QStringList{QStringLiteral("id"), QStringLiteral("nr")});
    docs->addRow({1, QStringLiteral("FS 1")});
    docs->addRow({2, QStringLiteral("FS 2")});
    docs->addRow({3, QStringLiteral("FS 3")});
    // The rows are deliberately not sorted by document: one of document 3 comes first. Matching
    // must therefore search by key and keep the original order within a document, c1 before c2.
    auto items = std::make_shared<TableDataset>(
        QStringList{QStringLiteral("x_dok"), QStringLiteral("nazwa"), QStringLiteral("kwota")});
    // Keys as the server sends numeric columns: 3.00 is the document 3.
    auto d = [](const char* t) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(t))); };
    // The key 3.00 has to match the integer id 3, so keys are compared as numbers and not as text.
    items->addRow({d("3.00"), QStringLiteral("c1"), d("10.00")});
    items->addRow({d("1"), QStringLiteral("a1"), d("1.50")});
    items->addRow({d("3"), QStringLiteral("c2"), d("20.00")});
    // A null key matches no document. Its 99 must not appear in any sum, and the final 34,00 =
    // 4,00 + 30,00 confirms that.
    items->addRow({QVariant(), QStringLiteral("bez dokumentu"), d("99")});
    items->addRow({d("1"), QStringLiteral("a2"), d("2.50")});
    report->setDataset(QStringLiteral("dokumenty"), docs);
    report->setDataset(QStringLiteral("pozycje"), items);
    QStringList seen;
    const PreparedReport r = prepared(*report);
    for (const PreparedItem& i : r.pages.front().items)
        seen << i.lines.join(QLatin1Char('\n'));
    // FS 2 has no rows, so neither the header nor the footer of its details is printed. The line
    // number and the sum start again under FS 3: 10 + 20 gives 30,00.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Dokument FS 1"), QStringLiteral("Pozycje"), QStringLiteral("1. a1"),
                                 QStringLiteral("2. a2"), QStringLiteral("Razem 4,00"), QStringLiteral("Dokument FS 2"),
                                 QStringLiteral("Dokument FS 3"), QStringLiteral("Pozycje"), QStringLiteral("1. c1"),
                                 QStringLiteral("2. c2"), QStringLiteral("Razem 30,00"), QStringLiteral("Wszystkie 34,00")}));
}

TEST(Layout, ADatasetOrFieldTheBandsNameMustExist)
{
    auto report = templateOf(QStringLiteral(R"(<report>
<page name="Strona">
  <masterData name="Dok" dataset="dokumenty" height="6"/>
  <detailData name="Poz" dataset="pozycje" key-field="x_dok" master-field="id" height="5"/>
</page>
</report>)"));
    ASSERT_TRUE(report);
    PreparedReport out;
    ReportError error;
    // Both datasets are missing at this point; the error names the one of the first band.
    EXPECT_FALSE(PrepareReport(*report, out, &error));
    EXPECT_TRUE(error.message.contains(QStringLiteral("pasmo „Dok”: brak zestawu danych „dokumenty”"))) << error.text().toStdString();
    EXPECT_EQ(error.line, 3);
    report->setDataset(QStringLiteral("dokumenty"), std::make_shared<TableDataset>(QStringList{QStringLiteral("id")}));
    // Now both datasets exist, but the field is called "dok" and not "x_dok". Neither has any
    // rows, so the field must be checked by name even when there is nothing to match.
    report->setDataset(QStringLiteral("pozycje"), std::make_shared<TableDataset>(QStringList{QStringLiteral("dok")}));
    // out and error are reused from the failed run above, so the second failure must replace the
    // earlier message.
    EXPECT_FALSE(PrepareReport(*report, out, &error));
    EXPECT_TRUE(error.message.contains(QStringLiteral("nieznane pole „x_dok”"))) << error.text().toStdString();
}
