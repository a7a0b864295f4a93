/*
 * Checks that the copies taken of a table view match what it shows: the .xlsx export, the
 * clipboard's HTML and text, the PDF printout, and the cell text behind them. Two small grids
 * supply the data, one with a hidden and a moved column and one with month bands over its
 * captions. Files are read back by separate programs, so the writer is not checked against itself.
 * A test that exports through the dialog path installs its own file chooser and takes it out
 * again, because the chooser is shared by all callers and would outlast the test.
 */
#include "ui/MirtGridExport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PolishLocale.h"
#include "tests/support/XlsxNumbers.h"
#include "ui/BandedHeader.h"
#include "ui/GridLook.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QProcess>
#include <QStandardItemModel>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kel::test::recorder;

namespace {

// Symbol, name, price (numeric text from the server), quantity (double),
// and a hidden key column.
struct Grid {
    // The model is declared before the view, so the view, which points to it, is destroyed first.
    QStandardItemModel model{0, 4};
    QTableView view;
    Grid(bool withRows = true)
    {
        model.setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Symbol"), QStringLiteral("Nazwa"),
                                         QStringLiteral("Cena")});
        if (withRows) {
            addRow(1, QStringLiteral("ŻÓŁW-1"), QStringLiteral("Zażółć gęślą jaźń"), QStringLiteral("12345.50"));
            addRow(2, QStringLiteral("A<B>&"), QStringLiteral("Łódź \"Kaliska\""), QStringLiteral("0.99"));
        }
        view.setModel(&model);
        ApplyGridLook(&view);
        // Column numbers are the model's, not the screen's: 3 is the price, shown with two
        // decimals. Hiding column 0 and moving a section leave these numbers unchanged.
        GridDelegate(&view)->setNumericColumn(3, 2);
        view.setColumnHidden(0, true);
        // The user moved the name before the symbol.
        view.horizontalHeader()->moveSection(2, 1);
    }
    void addRow(int id, const QString& symbol, const QString& name, const QString& price)
    {
        QList<QStandardItem*> items;
        auto* idItem = new QStandardItem;
        // The id is stored as an integer, while the price below stays text, as numeric values
        // arrive from the server. The model takes ownership of the items when the row is appended.
        idItem->setData(id, Qt::DisplayRole);
        items << idItem << new QStandardItem(symbol) << new QStandardItem(name) << new QStandardItem(price);
        model.appendRow(items);
    }
};

// The cells of the file's first sheet, read by the QuaZip reader.
QVector<QStringList> readBack(const QString& path)
{
    // The dump program prints one line per row with tabs between cells. If it fails, the list
    // comes back empty, and the callers' check of the row count stops the test before a cell is
    // indexed.
    QProcess dump;
    dump.start(QStringLiteral(KEL_XLSX_DUMP), {path});
    dump.waitForFinished(30000);
    QVector<QStringList> rows;
    if (dump.exitCode() != 0)
        return rows;
    for (const QString& line : QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

// Months side by side: a name without a band, then two months of a value
// and a count each.
struct BandedGrid {
    QStandardItemModel model{0, 5};
    QTableView view;
    BandedGrid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("[zł]"), QStringLiteral("[dok.]"),
                                         QStringLiteral("[zł]"), QStringLiteral("[dok.]")});
        // Columns 1 and 2 get band "I", columns 3 and 4 "Łuty". Column 0 has no band data, which
        // marks a caption standing alone.
        for (int c = 1; c < 5; ++c)
            model.setHeaderData(c, Qt::Horizontal, c < 3 ? QStringLiteral("I") : QStringLiteral("Łuty"), GridBandRole);
        model.appendRow({new QStandardItem(QStringLiteral("Żuraw")), new QStandardItem(QStringLiteral("12.50")),
                         new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("3.00")),
                         new QStandardItem(QStringLiteral("2"))});
        view.setHorizontalHeader(new TBandedHeaderView(&view));
        view.setModel(&model);
        ApplyGridLook(&view);
    }
};

// The XML of the .xlsx file's first sheet.
QString sheetXml(const QString& path)
{
    QProcess dump;
    dump.start(QStringLiteral(KEL_XLSX_DUMP), {QStringLiteral("--part"), QStringLiteral("xl/worksheets/sheet1.xml"), path});
    dump.waitForFinished(30000);
    EXPECT_EQ(dump.exitCode(), 0) << "the sheet could not be read";
    return QString::fromUtf8(dump.readAllStandardOutput());
}

} // namespace

TEST(GridBands, RunsOfEqualBandsInViewOrder)
{
    BandedGrid g;
    EXPECT_TRUE(GridHasBands(&g.model));
    // The list gives the model's columns in the order they are shown. Column 0 has no band, so two
    // runs are left, starting at positions 1 and 3.
    const QList<TGridBand> bands = GridBands(&g.view, {0, 1, 2, 3, 4});
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].Caption, QStringLiteral("I"));
    EXPECT_EQ(bands[0].First, 1);
    EXPECT_EQ(bands[0].Count, 2);
    EXPECT_EQ(bands[1].First, 3);
    // A column moved between two of its band's splits the band.
    const QList<TGridBand> split = GridBands(&g.view, {0, 1, 3, 2, 4});
    // In the order 0 1 3 2 4 the bands read I, Łuty, I, Łuty. No neighbours are equal, so there
    // are four runs of one column each.
    EXPECT_EQ(split.size(), 4);
    EXPECT_TRUE(GridBands(&g.view, {0}).isEmpty());
    QStandardItemModel plain(1, 2);
    EXPECT_FALSE(GridHasBands(&plain));
}

TEST(GridBands, TheExportAndTheClipboardPutTheBandsOverTheCaptions)
{
    recorder().clear();
    BandedGrid g;
    QTemporaryDir dir;
    // The chooser supplies a name without an extension, and the file is looked for below as
    // rok.xlsx. It captures dir by reference and therefore has to be removed before dir goes.
    SetGridExportFileChooser([&](QString& name, QWidget*) {
        name = dir.filePath(QStringLiteral("rok"));
        return true;
    });
    QWidget form;
    ExportGridToXls(&g.view, &form, QStringLiteral("Rok"), QStringLiteral("Rok"));
    SetGridExportFileChooser(nullptr);
    const QString path = dir.filePath(QStringLiteral("rok.xlsx"));
    const auto rows = readBack(path);
    // Two header rows and one data row. A band's caption stands in its first cell: "I" in B1 with
    // C1 empty, then "Łuty" in D1.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Nazwa"), QStringLiteral("I"), QString(), QStringLiteral("Łuty")}))
        << "the reader drops the empty cells at a row's end";
    // The first cell is skipped because A2 is the lower half of the merged name cell.
    EXPECT_EQ(rows[1].mid(1), (QStringList{QStringLiteral("[zł]"), QStringLiteral("[dok.]"), QStringLiteral("[zł]"),
                                           QStringLiteral("[dok.]")}));
    EXPECT_EQ(rows[2][0], QStringLiteral("Żuraw"));
    const QString sheet = sheetXml(path);
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:A2\"/>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"B1:C1\"/>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"D1:E1\"/>")));

    CopyGridToClipboardHtml(&g.view);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QString html = QString::fromUtf8(data->data(ClipboardHtmlFormat));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td rowspan=2><b>Nazwa</b></td><td colspan=2><b>I</b></td>"
                                             "<td colspan=2><b>Łuty</b></td></tr>"
                                             "<tr><td><b>[zł]</b></td><td><b>[dok.]</b></td><td><b>[zł]</b></td>"
                                             "<td><b>[dok.]</b></td></tr>")))
        << html.toStdString();
    // Plain text has no merged cells, so the band line leaves blanks: nothing over "Nazwa", and
    // nothing over the second column of each month. Each cell is followed by a tab, the last one
    // too.
    EXPECT_TRUE(data->text().startsWith(QStringLiteral("\tI\t\tŁuty\t\t\r\nNazwa\t[zł]\t[dok.]\t[zł]\t[dok.]\t\r\n")))
        << data->text().toStdString();
}

TEST(GridBands, TheBandedPrintoutGoesAcrossThePageWithTheBands)
{
    BandedGrid g;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rok.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_EQ(RenderGridPrintout(&g.view, printer, QStringLiteral("Rok"), QDate(2017, 10, 26)), 1);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo reports the size as width, "x", height and unit, as in "842 x 595 pts". Words 0 and
    // 2 are therefore the numbers, and a page lying across is wider than it is high.
    const QString size = facts.section(QStringLiteral("Page size:"), 1, 1).section(u'\n', 0, 0).simplified();
    const double width = size.section(u' ', 0, 0).toDouble();
    const double height = size.section(u' ', 2, 2).toDouble();
    EXPECT_GT(width, height) << size.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // Takes what precedes "Łuty" and keeps its last line, which is the part to the left on the
    // same printed line. Band "I" must be there.
    const QString bandLine = out.section(QStringLiteral("Łuty"), 0, 0).section(u'\n', -1);
    EXPECT_TRUE(bandLine.contains(QStringLiteral("I"))) << out.toStdString();
    EXPECT_TRUE(out.section(QStringLiteral("Łuty"), 1).contains(QStringLiteral("[dok.]")))
        << "the captions under the bands";
    EXPECT_TRUE(out.contains(QStringLiteral("Żuraw")));
}

TEST(ClipboardHtml, HeaderOffsetsPointIntoTheText)
{
    const QByteArray fragment = QStringLiteral("<table><tr><td>Gęś</td></tr></table>").toUtf8();
    const QByteArray cf = MakeClipboardHtml(fragment);
    // The header's length is fixed because the offsets are padded to six digits: 13 + 14 + 12 + 22
    // + 20 bytes make 81, where the fragment part starts.
    EXPECT_TRUE(cf.startsWith("Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:000081\r\nEndFragment:"));
    EXPECT_EQ(cf.mid(81, 11), QByteArray("<!DOCTYPE >"));
    // 12 is the length of "EndFragment:", so at points to the first digit of the offset. It counts
    // bytes: "ę" and "ś" take two each in UTF-8, and a count of characters would fall short.
    const qsizetype at = cf.indexOf("EndFragment:") + 12;
    const int end = cf.mid(at, 6).toInt();
    EXPECT_EQ(end, cf.size()) << "the end offset is the byte length of the whole text";
    EXPECT_TRUE(cf.endsWith("</BODY>\r\n</HTML>"));
    EXPECT_TRUE(cf.contains(fragment));
}

TEST(ClipboardHtml, CopiesVisibleColumnsInViewOrderInBothFormats)
{
    Grid g;
    CopyGridToClipboardHtml(&g.view);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(ClipboardHtmlFormat));
    const QByteArray cf = data->data(ClipboardHtmlFormat);
    const QString html = QString::fromUtf8(cf);
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<table border=1 style=\"font-family: arial; font-size: 8pt;\"><tr><td><b>Nazwa</b></td><td><b>Symbol</b>"
        "</td><td><b>Cena</b></td></tr>")));
    // Digit groups are parted by a no-break space, so a plain blank in the expected text would not
    // match.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>Zażółć gęślą jaźń</td><td>ŻÓŁW-1</td><td>12\u00a0345,50</td></tr>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>A&lt;B&gt;&amp;</td>")));
    // Measured on the raw bytes and not on the decoded html, which is shorter because of the
    // Polish letters.
    EXPECT_EQ(cf.mid(cf.indexOf("EndFragment:") + 12, 6).toInt(), cf.size());
    // The text form keeps <, > and & unescaped, unlike the HTML, and has neither the hidden ID
    // column nor its caption.
    EXPECT_EQ(data->text(), QStringLiteral("Nazwa\tSymbol\tCena\t\r\n"
                                           "Zażółć gęślą jaźń\tŻÓŁW-1\t12\u00a0345,50\t\r\n"
                                           "Łódź \"Kaliska\"\tA<B>&\t0,99\t\r\n"));
    EXPECT_TRUE(data->hasHtml());
}

TEST(ClipboardHtml, AnEmptyGridCopiesTheHeaderOnly)
{
    Grid g(false);
    CopyGridToClipboardHtml(&g.view);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QStringLiteral("Nazwa\tSymbol\tCena\t\r\n"));
}

TEST(GridExport, WritesWhatTheGridShowsAndReadsBack)
{
    recorder().clear();
    QTemporaryDir dir;
    Grid g;
    QString proposed;
    SetGridExportFileChooser([&](QString& name, QWidget*) {
        // The proposal is noted before it is replaced by the test's own path.
        proposed = name;
        name = dir.filePath(QStringLiteral("towary"));
        return true;
    });
    QWidget form;
    ExportGridToXls(&g.view, &form, QStringLiteral("Towary 2017/10: stan"), QStringLiteral("Towary 2017/10: stan?"));
    SetGridExportFileChooser(nullptr);
    // The slash, the colon and the question mark each become an underscore. The question mark
    // stands only in the last argument, which shows that the proposal is built from that one and
    // not from the title.
    EXPECT_EQ(proposed, QStringLiteral("Towary 2017_10_ stan_"));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Eksport zakończony powodzeniem."));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));

    const auto rows = readBack(dir.filePath(QStringLiteral("towary.xlsx")));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Nazwa"), QStringLiteral("Symbol"), QStringLiteral("Cena")}));
    EXPECT_EQ(rows[1][0], QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_EQ(rows[1][1], QStringLiteral("ŻÓŁW-1"));
    // The price is compared as a number, since the cell holds 12345.5 and not the grid's "12
    // 345,50".
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 12345.5);
    EXPECT_EQ(rows[2][0], QStringLiteral("Łódź \"Kaliska\""));
    EXPECT_EQ(rows[2][1], QStringLiteral("A<B>&"));
    EXPECT_DOUBLE_EQ(rows[2][2].toDouble(), 0.99);
}

TEST(GridExport, CancelWritesNothingAndAFailureIsShown)
{
    recorder().clear();
    Grid g;
    // Returning false is the user's Cancel. It must end the export without any message, neither of
    // success nor of failure.
    SetGridExportFileChooser([](QString&, QWidget*) { return false; });
    ExportGridToXls(&g.view, nullptr, QStringLiteral("x"), QString());
    EXPECT_EQ(recorder().count(), 0u);

    SetGridExportFileChooser([](QString& name, QWidget*) {
        // The folder does not exist, so the file cannot be created. The user must then get one
        // message, of the error kind.
        name = QStringLiteral("/nonexistent-folder/x.xlsx");
        return true;
    });
    QWidget form;
    ExportGridToXls(&g.view, &form, QStringLiteral("x"), QString());
    SetGridExportFileChooser(nullptr);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
}

// Kel runs under pl_PL, where the C library writes "133,4": the export
// keeps its numbers, column widths and margins in the form readers take.
TEST(GridExport, UnderAPolishLocaleTheNumbersAreWrittenWithAPoint)
{
    recorder().clear();
    QTemporaryDir dir;
    Grid g;
    g.addRow(3, QStringLiteral("Ś-3"), QStringLiteral("Śruba"), QStringLiteral("133.40"));
    const QString path = dir.filePath(QStringLiteral("towary-pl.xlsx"));
    QString error;
    {
        // The locale object lives only for the write, so the reading below takes place outside
        // this block.
        kel::test::UnderPolishLocale polish;
        ASSERT_TRUE(polish.Installed()) << "pl_PL.UTF-8 is not installed (scripts/deps generates it)";
        ASSERT_TRUE(WriteGridToXlsx(&g.view, path, QStringLiteral("Towary"), &error)) << error.toStdString();
    }
    EXPECT_EQ(kel::test::XlsxNumberFaults(path), QStringList());
    const auto rows = readBack(path);
    ASSERT_EQ(rows.size(), 4);
    // Compared as text on purpose: the file must hold a decimal point, and the trailing zero of
    // "12345.50" is gone because the cell is a number.
    EXPECT_EQ(rows[1][2], QStringLiteral("12345.5"));
    EXPECT_EQ(rows[3][2], QStringLiteral("133.4"));
}

// The printout: title, captions on every page, rows in view order without
// hidden columns, and the footer with the date and "str. N/M".
TEST(GridPrintout, PaginatesWithCaptionsAndFooter)
{
    Grid grid;
    // With the two rows the grid starts with, this makes 150, enough for at least two pages.
    for (int i = 3; i <= 150; ++i)
        grid.addRow(i, QStringLiteral("S%1").arg(i), QStringLiteral("Towar nr %1").arg(i), QStringLiteral("1.00"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wydruk.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int pages = RenderGridPrintout(&grid.view, printer, QStringLiteral("Firma Testowa\r\n\r\nTowary"),
                                         QDate(2017, 10, 26));
    ASSERT_GE(pages, 2);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed. Skipping empty parts drops the piece after the
    // last one, so the number of parts can be compared with the returned page count.
    const QStringList pageTexts = out.split(QChar(u'\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("Firma Testowa")));
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("Zażółć gęślą jaźń")));
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Nazwa")));
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("str. %1/%2").arg(p + 1).arg(pages)));
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Data wykonania: 2017-10-26")));
    }
    EXPECT_TRUE(out.contains(QStringLiteral("Towar nr 150")));
    EXPECT_FALSE(out.contains(QStringLiteral("ID ")));  // the hidden key column
    // The name comes before the symbol, as the user arranged the columns.
    const QString line = out.section(QStringLiteral("Towar nr 77"), 1, 1).section(u'\n', 0, 0);
    // The text examined is what follows "Towar nr 77" on its line. Rows end at 150, so no other
    // name begins with those words.
    EXPECT_TRUE(line.contains(QStringLiteral("S77")));
}

// A numeric column shows the server's exact text the Polish way: the
// largest numeric(16,2) is not turned into its nearest binary float.
TEST(GridLook, NumericColumnsShowTheExactValue)
{
    Grid g(false);
    // Near 10^14 a double moves in steps of 1/64, so the first value would become .984375 and show
    // as ",98". A half rounds away from zero (0.005 to 0,01), a negative that rounds to zero loses
    // its sign, and text that is not a number is shown as it is.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"99999999999999.99", "99\u00a0999\u00a0999\u00a0999\u00a0999,99"},
        {"-0.50", "-0,50"},
        {"0.005", "0,01"},
        {"-0.004", "0,00"},
        {"12345.5", "12\u00a0345,50"},
        {"abc", "abc"},
    };
    // The grid starts empty, so each case's index is also its row number in the loop below.
    for (const auto& c : cases)
        g.addRow(1, QStringLiteral("S"), QStringLiteral("N"), QString::fromUtf8(c.stored));
    for (int row = 0; row < int(std::size(cases)); ++row)
        EXPECT_EQ(GridCellText(&g.view, row, 3), QString::fromUtf8(cases[row].shown)) << cases[row].stored;
}
