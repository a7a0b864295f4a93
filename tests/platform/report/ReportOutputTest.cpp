// Output of prepared pages: PDF files read back with poppler, printing on
// a file-backed printer, the preview through its hook and as a window,
// "Dostosuj" and the designer, and the command-line renderer.

#include "platform/report/GridReport.h"
#include "platform/report/ReportFixture.h"
#include "ui/print/ReportPreview.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/Offscreen.h"

#include <QAction>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace kel;
using namespace kel::report;
using namespace kel::report::test;

namespace {

// Runs a tool directly, with no shell in between, blocks for up to 60 seconds and returns its
// standard output as UTF-8 text. The exit code and the standard error text go out only through the
// pointers that are not null. The two streams are read separately, so a tool's warnings do not get
// into the text that the tests search.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr, QString* errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can't be used in a function that
    // returns a value. After a tool fails to start or times out, the function therefore goes on
    // and returns whatever was read, and the caller's own checks fail as well.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = p.exitCode();
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Loads the invoice template and fills it from its JSON fixture. The result is null when the
// template does not load; when only the fixture fails, the test is marked as failed but the report
// is still returned.
std::unique_ptr<Report> sample()
{
    ReportError error;
    auto report = Report::load(QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.xml"), &error);
    EXPECT_TRUE(report) << error.text().toStdString();
    if (report) {
        EXPECT_TRUE(ApplyReportFixture(*report, QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.json"), &error))
            << error.text().toStdString();
    }
    return report;
}

} // namespace

TEST(PdfOutput, ReadsBackWithTextPagesTitleAndPicture)
{
    auto report = sample();
    ASSERT_TRUE(report);
    const PreparedReport r = prepared(*report);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("FS 1_10_2017.pdf"));
    QString error;
    // The braces give the title, the author and the creator, which pdfinfo has to return below.
    // The title keeps its slashes, while the file name has underscores in their place.
    ASSERT_TRUE(ExportPdf(r, pdf, {QStringLiteral("Faktura VAT FS 1/10/2017"), QStringLiteral("Łukasz Żółtowski"),
                                   QStringLiteral("Kel"), QString()}, &error))
        << error.toStdString();

    // "-layout" keeps text that stands on one line of the page together, so a label and its amount
    // can be found as one string. pdftotext closes a page with a form feed, which would leave an
    // empty part after the third page; SkipEmptyParts drops it.
    const QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                  .split(QChar(u'\f'), Qt::SkipEmptyParts);
    // Has to be an ASSERT, because the lines below index pages[0] to pages[2].
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Przedsiębiorstwo Handlowe „Żuraw” sp. z o.o.")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Zażółć gęślą jaźń – krzesło biurowe nr 6")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("str. 2/3")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("(ciąg dalszy)")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Do zapłaty: 113 885,12 zł")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("102 393,03")));

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // The closing line break pins the whole number: without it a file of 30 pages would match too.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Faktura VAT FS 1/10/2017\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Łukasz Żółtowski\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Kel\\n"))));
    // A4 in points: 210 mm * 72 / 25.4 = 595.28 and 297 mm * 72 / 25.4 = 841.89. The pattern
    // allows a fraction on the width, but the height must be printed as 842.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842"))));

    // The logo: red on its left half, blue on its right, at 10..50 mm.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf,
                                     dir.filePath(QStringLiteral("strona"))});
    // pdftoppm adds the page number to the given root name, and with three pages the number has
    // one digit, hence "strona-1.png".
    const QImage page(dir.filePath(QStringLiteral("strona-1.png")));
    ASSERT_FALSE(page.isNull());
    // Turns millimetres on the page into a pixel of the rendered image: 20 mm * 72 / 25.4 = 56.7,
    // cut to 56. The 72 is the resolution passed with "-r" above, so the two must change together.
    const auto at = [&](double xMm, double yMm) { return page.pixelColor(int(xMm * 72 / 25.4), int(yMm * 72 / 25.4)); };
    // Limits instead of exact colours leave room for the shade to shift when the picture is scaled
    // into the page.
    EXPECT_GT(at(20, 20).red(), 180);
    EXPECT_LT(at(20, 20).blue(), 100);
    EXPECT_GT(at(40, 20).blue(), 180);
    EXPECT_LT(at(40, 20).red(), 100);
    // A point right of the logo and above it is bare paper, so here the colour can be compared
    // exactly.
    EXPECT_EQ(at(60, 5), QColor(Qt::white));
}

TEST(PdfOutput, AFileThatCannotBeWrittenLeavesNothing)
{
    auto report = sample();
    const PreparedReport r = prepared(*report);
    QString error;
    // The folder does not exist, so the file can't be created; the message must name the full path
    // that was asked for.
    EXPECT_FALSE(ExportPdf(r, QStringLiteral("/nonexistent-folder/x.pdf"), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-folder/x.pdf"))) << error.toStdString();
    QTemporaryDir dir;
    // Here the folder is writable and the report is the problem: a default-constructed one is
    // refused, and no empty file may stay behind.
    EXPECT_FALSE(ExportPdf(PreparedReport{}, dir.filePath(QStringLiteral("pusty.pdf")), {}, &error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pusty.pdf"))));
}

TEST(PrintOutput, EveryPageReachesThePrinterUnderTheJobName)
{
    auto report = sample();
    const PreparedReport r = prepared(*report);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // With the PDF format and a file name set, QPrinter writes to that file, so the test needs no
    // printer on the machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("druk.pdf")));
    QString error;
    // The 2 is the number of copies and the string the job name; PrintReport sets both on the
    // printer, where they are read back.
    ASSERT_TRUE(PrintReport(r, printer, 2, QStringLiteral("FS 1_10_2017 ORYGINAŁ"), &error)) << error.toStdString();
    EXPECT_EQ(printer.docName(), QStringLiteral("FS 1_10_2017 ORYGINAŁ"));
    EXPECT_EQ(printer.copyCount(), 2);
    const QString text = run(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("druk.pdf")), QStringLiteral("-")});
    // One form feed per page: three of them show that the two copies are left to the printer
    // setting and the pages are not written twice, which would give six.
    EXPECT_EQ(text.count(QChar(u'\f')), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("str. 3/3")));
}

TEST(Preview, TheHookGetsThePreparedPages)
{
    auto report = sample();
    const PreparedReport r = prepared(*report);
    std::vector<PreviewRequest> seen;
    // The hook keeps a copy of the request, but its report member is a pointer, so the copy still
    // refers to r.
    SetReportPreviewHook([&](const PreviewRequest& request) { seen.push_back(request); });
    PreviewRequest request;
    request.report = &r;
    request.title = QStringLiteral("FS 1_10_2017");
    request.copies = 2;
    ShowReportPreview(request);
    // Taken off before the ASSERTs, which return from the test at once on failure. A hook left in
    // place would hold a reference to the destroyed vector "seen".
    SetReportPreviewHook(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    // Compares addresses: the hook must get the caller's own prepared pages, not a copy of them.
    ASSERT_EQ(seen[0].report, &r);
    EXPECT_EQ(seen[0].report->pages.size(), 3u);
    EXPECT_EQ(seen[0].title, QStringLiteral("FS 1_10_2017"));
    EXPECT_EQ(seen[0].copies, 2);
}

TEST(Preview, TheWindowShowsPagesSavesPdfAndOffersDostosuj)
{
    auto report = sample();
    const PreparedReport r = prepared(*report);
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("FS.xml"));
    // Only the presence of the file counts for the cases below; a report with no page, like this
    // one, would be refused by Report::load.
    writeText(templatePath, QStringLiteral("<report/>"));

    struct Case {
        bool fileExists;
        bool allowed;
    };
    // All four combinations of the two conditions; the action may show only for {true, true}.
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.fileExists << c.allowed);
        SetReportDesignAllowed([&] { return c.allowed; });
        PreviewRequest request;
        request.report = &r;
        request.title = QStringLiteral("FS 1/10/2017");
        request.templatePath = c.fileExists ? templatePath : dir.filePath(QStringLiteral("BRAK.xml"));
        ReportPreviewForm form(request);
        // QAction keeps its own visible flag, so it can be read without showing the form.
        EXPECT_EQ(form.designAction()->isVisible(), c.fileExists && c.allowed);
    }

    QString opened;
    // Records the path in place of starting an editor. ShowReportDesigner at the end of the test
    // goes through the same opener.
    SetTemplateOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    // Also replaces the check left by the loop, whose lambda refers to a loop variable that is
    // gone by now.
    SetReportDesignAllowed([] { return true; });
    QString proposed;
    // Stands in for the file dialog, which would wait for a user. It notes the name proposed by
    // the form and answers with a different one, so the two can be told apart.
    SetPreviewPdfFileChooser([&](const QString& name, QWidget*) {
        proposed = name;
        return dir.filePath(QStringLiteral("z podgladu.pdf"));
    });
    PreviewRequest request;
    request.report = &r;
    request.title = QStringLiteral("FS 1/10/2017");
    request.templatePath = templatePath;
    ReportPreviewForm form(request);
    form.resize(820, 900);
    form.show();
    // Showing and laying out a window take effect in the event loop, so it has to run before the
    // page and zoom are read.
    kel::test::processEvents(50);
    EXPECT_EQ(form.pageCount(), 3);
    form.showPage(2);
    kel::test::processEvents(20);
    EXPECT_EQ(form.currentPage(), 2) << form.zoom();
    form.setZoom(100);
    // setZoom takes percent while zoom() gives a factor, so 100 comes back as 1.0.
    EXPECT_NEAR(form.zoom(), 1.0, 0.001);
    form.setZoom(0);
    form.showPage(1);
    kel::test::processEvents(20);
    kel::test::grabToPng(&form, QStringLiteral("ReportPreview"));
    form.pdfAction()->trigger();
    // The slashes of "FS 1/10/2017" can't stand in a file name and become underscores in the
    // proposal; the title inside the PDF, checked next, keeps them.
    EXPECT_EQ(proposed, QStringLiteral("FS 1_10_2017.pdf"));
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("z podgladu.pdf"))})
                    .contains(QStringLiteral("FS 1/10/2017")));
    form.designAction()->trigger();
    EXPECT_EQ(opened, templatePath);

    // "Dostosuj raport" opens the template loaded last.
    ASSERT_TRUE(Report::load(QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.xml")));
    QString error;
    // "opened" still holds the path from the action above, so the comparison below passes only if
    // this call reached the opener with the new path.
    EXPECT_TRUE(ShowReportDesigner(&error)) << error.toStdString();
    EXPECT_EQ(opened, QFileInfo(QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.xml")).absoluteFilePath());
    // The three hooks are global and two of them refer to locals of this test, so they must be
    // cleared before those locals go.
    SetTemplateOpener(nullptr);
    SetPreviewPdfFileChooser(nullptr);
    SetReportDesignAllowed(nullptr);
}

TEST(GridReport, FooterRowAndCaptionsOnEveryPage)
{
    GridReportSpec spec;
    // Windows line ends and an empty line on purpose: the dump below must show plain \n and keep
    // the empty line.
    spec.title = QStringLiteral("Firma Testowa\r\nul. Długa 1\r\n\r\nTowary");
    spec.printDate = QDate(2017, 10, 26);
    spec.columns = {{QStringLiteral("Nazwa"), 200, HAlign::Left}, {QStringLiteral("Ilość"), 60, HAlign::Right},
                    {QStringLiteral("Wartość"), 80, HAlign::Right}};
    for (int i = 1; i <= 120; ++i)
        spec.rows.push_back({QStringLiteral("Towar żółty nr %1").arg(i), QString::number(i), QStringLiteral("%1,00").arg(i)});
    // The totals are passed in as ready text; 1 + 2 + ... + 120 = 120 * 121 / 2 = 7260.
    spec.footer = {QStringLiteral("Razem"), QStringLiteral("7 260"), QStringLiteral("7 260,00")};
    PreparedReport r;
    ReportError error;
    ASSERT_TRUE(PrepareGridReport(spec, r, &error)) << error.text().toStdString();
    ASSERT_GE(r.pages.size(), 2u);
    const QString dump = DumpReport(r);
    // The column captions repeat on every page, so they occur as often as there are pages, whereas
    // the title block, checked next, occurs once. The quotes in the searched text make it match a
    // whole text item.
    EXPECT_EQ(dump.count(QStringLiteral("\"Nazwa\"")), int(r.pages.size()));
    EXPECT_EQ(dump.count(QStringLiteral("\"Firma Testowa\\nul. Długa 1\\n\\nTowary\"")), 1);
    // arg() fills both places marked %1, so for three pages this looks for "str. 3/3".
    EXPECT_TRUE(dump.contains(QStringLiteral("\"str. %1/%1\"").arg(r.pages.size())));
    EXPECT_EQ(dump.count(QStringLiteral("\"Data wykonania: 2017-10-26\"")), int(r.pages.size()));
    // The footer row comes right after the last row, on the last page.
    const QString last = dump.section(QStringLiteral("page %1 ").arg(r.pages.size()), 1);
    // "last" is the part of the dump after the heading of the last page, so a row found here is
    // known to stand on that page.
    const qsizetype lastRow = last.indexOf(QStringLiteral("\"Towar żółty nr 120\""));
    const qsizetype footer = last.indexOf(QStringLiteral("\"7 260,00\""));
    // indexOf gives -1 for a text that is absent, so this also proves that row 120 is on the last
    // page.
    EXPECT_GT(lastRow, 0);
    EXPECT_GT(footer, lastRow);
    EXPECT_EQ(dump.count(QStringLiteral("\"Razem\"")), 1);

    // The empty third value is the template path: a grid report is built from its spec, not from a
    // template file.
    ReportPreviewForm form(PreviewRequest{&r, QStringLiteral("Towary"), QString(), 1, {}, nullptr});
    form.resize(820, 600);
    form.show();
    form.setZoom(-1);
    kel::test::processEvents(50);
    kel::test::grabToPng(&form, QStringLiteral("GridReportPreview"));
}

TEST(RenderTool, RendersTheSampleAndRefusesBrokenInput)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("faktura.pdf"));
    const QString dump = dir.filePath(QStringLiteral("faktura.txt"));
    int code = -1;
    QString errors;
    run(QStringLiteral(KEL_REPORT_RENDER),
        {QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.xml"), QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.json"), pdf,
         QStringLiteral("--dump"), dump},
        &code, &errors);
    EXPECT_EQ(code, 0) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    expectGolden(QStringLiteral("invoice"), readText(dump));
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Faktura VAT FS 1/10/2017")));

    const QString fixture = readText(QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.json"));
    // One broken input: its name is used for the files and the trace, and the fragment must occur
    // in the tool's error output.
    struct Bad {
        const char* name;
        QString content;
        const char* fragment;
    };
    // Each case changes the working fixture in one way, so the message must come from that change.
    // The first cuts the JSON in half; the others stay valid JSON with a wrong value or name.
    // replace() edits in place, hence the copies. Were a searched value to vanish from the
    // fixture, nothing would be replaced, the tool would succeed and the case would fail.
    const Bad cases[] = {
        {"json", fixture.left(fixture.size() / 2), "Błąd danych"},
        {"decimal", QString(fixture).replace(QStringLiteral("\"37.99\""), QStringLiteral("\"37,99 zł\"")), "nie jest kwotą"},
        {"date", QString(fixture).replace(QStringLiteral("\"2017-10-26\""), QStringLiteral("\"26.10.2017\"")), "nie jest datą"},
        {"picture", QString(fixture).replace(QStringLiteral("\"BMP_LOGO\""), QStringLiteral("\"LOGO\"")), "szablon nie ma takiego obrazu"},
        {"dataset", QString(fixture).replace(QStringLiteral("\"frVatFS\""), QStringLiteral("\"frVat\"")), "brak zestawu danych „frVatFS”"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.name);
        const QString broken = dir.filePath(QStringLiteral("%1.json").arg(QString::fromLatin1(b.name)));
        writeText(broken, b.content);
        // Every case has its own output name, so a PDF from another run can't disturb the check
        // that none was written.
        const QString out = dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(b.name)));
        run(QStringLiteral(KEL_REPORT_RENDER), {QStringLiteral(KEL_REPORT_SAMPLE_DIR "/Faktura.xml"), broken, out}, &code,
            &errors);
        EXPECT_NE(code, 0);
        EXPECT_TRUE(errors.contains(QString::fromUtf8(b.fragment))) << errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // Neither the template nor the data file exists, yet the template is the one reported, with
    // its own exit code 2.
    run(QStringLiteral(KEL_REPORT_RENDER), {dir.filePath(QStringLiteral("brak.xml")), QStringLiteral("x.json"), pdf}, &code,
        &errors);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("Błąd szablonu"))) << errors.toStdString();
    // Too few arguments give the usage text and exit code 1, apart from the 2 of a bad template.
    run(QStringLiteral(KEL_REPORT_RENDER), {QStringLiteral("tylko-jeden")}, &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Użycie")));
}
