// Reading templates: faults named by file, line and column; shared
// fragments; colours, fonts and units; lookups by name and kind; the
// run-time changes the document routines make.

#include "tests/platform/report/ReportTestSupport.h"

#include <QBuffer>
#include <QImage>

using namespace kel;
using namespace kel::report;
using namespace kel::report::test;

namespace {

QString wrapPage(const QString& bands)
{
    return QStringLiteral("<report>\n<page name=\"Strona\">\n%1</page>\n</report>\n").arg(bands);
}

} // namespace

TEST(TemplateErrors, NameFileLineAndColumn)
{
    // One faulty template: the bands, the line on which the fault must be reported and a part of
    // the message.
    struct Bad {
        const char* bands;  // starts on line 3 of the file
        int line;
        const char* fragment;
    };
    const Bad cases[] = {
        {"<title>\n<memo width=\"10\"></title>\n", 4, "błąd XML"},
        {"<title>\n<memmo/>\n</title>\n", 4, "element „memmo” nie może stać w paśmie"},
        {"<title>\n<memo colour=\"#000000\"/>\n</title>\n", 4, "nieznany atrybut „colour” elementu „memo”"},
        {"<title>\n<memo left=\"abc\"/>\n</title>\n", 4, "atrybut „left”: „abc” nie jest długością"},
        {"<title>\n<memo fill=\"#12345\"/>\n</title>\n", 4, "nie jest kolorem"},
        {"<title>\n<memo align=\"middle\"/>\n</title>\n", 4, "atrybut „align”: „middle”"},
        {"<title>\n<memo format=\"money:0\"/>\n</title>\n", 4, "atrybut „format”"},
        {"<title>\n<memo name=\"A\"/>\n<memo name=\"a\"/>\n</title>\n", 5, "nazwa „a” jest już użyta"},
        {"<title>\n<memo name=\"M\">Suma: [1 +]</memo>\n</title>\n", 4, "notatka „M”, znak 11"},
        {"<title/>\n<title/>\n", 4, "tylko jedno pasmo „title”"},
        {"<footer name=\"F\"/>\n", 3, "pasmo „F”: brak pasma danych"},
        {"<header for=\"Brak\"/>\n<masterData/>\n", 3, "brak pasma danych „Brak”"},
        {"<detailData name=\"D\"/>\n", 3, "brak pasma „masterData”"},
        {"<groupHeader name=\"G\"/>\n<masterData/>\n", 3, "brak warunku grupy"},
        {"<masterData/>\n<groupFooter name=\"GF\"/>\n", 4, "brak pasma „groupHeader”"},
        {"<detailData name=\"D\" key-field=\"x\"/>\n", 3, "podaje się razem"},
        {"<sumary/>\n", 3, "element „sumary” nie może stać w „page”"},
        {"<title>\n<picture file=\"../logo.png\"/>\n</title>\n", 4, "bez „..”"},
        {"<title>\n<picture file=\"brak.png\"/>\n</title>\n", 4, "brak pliku „brak.png”"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.bands);
        const ReportError e = loadError(wrapPage(QString::fromUtf8(b.bands)));
        // The checks below read the details of the error, which mean nothing if the load
        // succeeded.
        ASSERT_TRUE(e.isSet());
        EXPECT_TRUE(e.message.contains(QString::fromUtf8(b.fragment))) << e.text().toStdString();
        EXPECT_EQ(e.file, QStringLiteral("test.xml"));
        EXPECT_EQ(e.line, b.line) << e.text().toStdString();
        EXPECT_GT(e.column, 0);
        // The full text opens with file and line, for instance "test.xml:4:".
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("test.xml:%1:").arg(b.line)));
    }
    // Faults of the document as a whole: a wrong root element, then a right one without a single
    // page.
    EXPECT_TRUE(loadError(QStringLiteral("<raport/>")).message.contains(QStringLiteral("„report”")));
    EXPECT_TRUE(loadError(QStringLiteral("<report/>")).message.contains(QStringLiteral("żadnej strony")));
    ReportError missing;
    EXPECT_FALSE(Report::load(QStringLiteral("/nonexistent/FS.xml"), &missing));
    // A file that can't be opened is still named in the error, by the path given to load.
    EXPECT_EQ(missing.file, QStringLiteral("/nonexistent/FS.xml"));
}

TEST(TemplateIncludes, FragmentsByRelativeNameOnly)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeText(root + QStringLiteral("/wspolne/naglowek.xml"),
              QStringLiteral("<fragment>\n<title name=\"Naglowek\" height=\"10\">\n"
                             "<memo name=\"Firma\" width=\"100\" height=\"5\">[FIRMA]</memo>\n</title>\n</fragment>\n"));
    // This fragment holds a memo and the one above a whole band: an include may stand in a page or
    // inside a band, and the children of <fragment> take its place.
    writeText(root + QStringLiteral("/wspolne/pola.xml"),
              QStringLiteral("<fragment>\n<memo name=\"Pole\" width=\"50\" height=\"5\">x</memo>\n</fragment>\n"));
    writeText(root + QStringLiteral("/FS.xml"),
              wrapPage(QStringLiteral("<include file=\"wspolne/naglowek.xml\"/>\n"
                                      "<summary>\n<include file=\"wspolne/pola.xml\"/>\n</summary>\n")));
    ReportError error;
    auto report = Report::load(root + QStringLiteral("/FS.xml"), &error);
    ASSERT_TRUE(report) << error.text().toStdString();
    EXPECT_TRUE(report->findTitle(QStringLiteral("Naglowek")));
    // The memo came in through an include within the summary band, and a search of the whole page
    // still finds it.
    EXPECT_TRUE(report->findMemo(report->findPage(QStringLiteral("Strona")), QStringLiteral("Pole")));
    // Reading the fragments must not change this: it stays the absolute path of the main template.
    EXPECT_EQ(LastLoadedTemplate(), QFileInfo(root + QStringLiteral("/FS.xml")).absoluteFilePath());
    // An object from a fragment names the fragment's file in its faults.
    const ReportObject* firma = report->findObject(QStringLiteral("Firma"));
    EXPECT_TRUE(firma->source().file.endsWith(QStringLiteral("wspolne/naglowek.xml")));
    EXPECT_EQ(firma->source().line, 3);

    struct Bad {
        const char* file;
        const char* fragment;
    };
    // The two files include each other, so following them without a check would not end; the
    // message must list the whole circle.
    writeText(root + QStringLiteral("/a.xml"), QStringLiteral("<fragment>\n<include file=\"b.xml\"/>\n</fragment>\n"));
    writeText(root + QStringLiteral("/b.xml"), QStringLiteral("<fragment>\n<include file=\"a.xml\"/>\n</fragment>\n"));
    writeText(root + QStringLiteral("/zly.xml"), QStringLiteral("<fragment>\n<title>\n<memo kolor=\"1\"/>\n</title>\n</fragment>\n"));
    writeText(root + QStringLiteral("/inny.xml"), QStringLiteral("<report/>\n"));
    // "wspolne/../FS.xml" would lead back into the template folder and is refused all the same:
    // the rule looks at the ".." in the name, not at where the path ends up.
    const Bad cases[] = {
        {"a.xml", "dołączenia tworzą cykl: a.xml → b.xml → a.xml"},
        {"../FS.xml", "bez „..”"},
        {"wspolne/../FS.xml", "bez „..”"},
        {"/etc/passwd", "nazwa względna"},
        {"brak.xml", "brak dołączanego pliku „brak.xml”"},
        {"inny.xml", "element główny „fragment”"},
        {"zly.xml", "nieznany atrybut „kolor”"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.file);
        // T.xml is written anew for each case and does nothing but include the file under test.
        writeText(root + QStringLiteral("/T.xml"),
                  wrapPage(QStringLiteral("<include file=\"%1\"/>\n").arg(QString::fromUtf8(b.file))));
        ReportError e;
        EXPECT_FALSE(Report::load(root + QStringLiteral("/T.xml"), &e));
        EXPECT_TRUE(e.message.contains(QString::fromUtf8(b.fragment))) << e.text().toStdString();
        EXPECT_GT(e.line, 0);
    }
    // The fault inside a fragment is placed in the fragment.
    ReportError e;
    writeText(root + QStringLiteral("/T.xml"), wrapPage(QStringLiteral("<include file=\"zly.xml\"/>\n")));
    Report::load(root + QStringLiteral("/T.xml"), &e);
    EXPECT_TRUE(e.file.endsWith(QStringLiteral("zly.xml")));
    EXPECT_EQ(e.line, 3);
}

TEST(TemplateValues, ColoursFontsAndUnits)
{
    struct Colour {
        const char* text;
        QColor expected;
    };
    // A "#" value is read as red, green, blue, while a plain decimal has red in its lowest byte:
    // 255 is red and 16711680 = 255 * 65536 is blue. 15790320 is 0xF0F0F0, the same in either
    // order.
    for (const Colour& c : {Colour{"#F0F0F0", QColor(0xF0, 0xF0, 0xF0)}, Colour{"15790320", QColor(0xF0, 0xF0, 0xF0)},
                            Colour{"255", QColor(255, 0, 0)}, Colour{"16711680", QColor(0, 0, 255)},
                            Colour{"#1a2B3c", QColor(0x1A, 0x2B, 0x3C)}}) {
        QColor out;
        EXPECT_TRUE(ParseColor(QString::fromLatin1(c.text), out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    QColor out;
    // "none" is a valid value that gives an invalid QColor, so callers must tell the return value
    // from out.isValid().
    EXPECT_TRUE(ParseColor(QStringLiteral("none"), out));
    EXPECT_FALSE(out.isValid());
    // 16777216 is 2^24, one more than three bytes can hold. Colour names, negative numbers and a
    // 0x prefix are refused too.
    for (const char* bad : {"#12345", "red", "-1", "16777216", "0x10"})
        EXPECT_FALSE(ParseColor(QString::fromLatin1(bad), out)) << bad;

    struct Family {
        const char* name;
        const char* mapped;
    };
    // The lookup ignores case, and a family without a counterpart of its own, such as Comic Sans
    // MS, falls back to Liberation Sans.
    for (const Family& f : {Family{"Arial", "Liberation Sans"}, Family{"Times New Roman", "Liberation Serif"},
                            Family{"Courier New", "Liberation Mono"}, Family{"Tahoma", "Liberation Sans"},
                            Family{"liberation mono", "Liberation Mono"}, Family{"Comic Sans MS", "Liberation Sans"}})
        EXPECT_EQ(MapFontFamily(QString::fromLatin1(f.name)), QString::fromLatin1(f.mapped)) << f.name;

    // units="cm" applies to bare numbers only: left="1.5" becomes 15 mm, while top="5mm" keeps its
    // own unit. The getters return millimetres whatever the template uses.
    auto report = templateOf(QStringLiteral(
        "<report units=\"cm\">\n<page name=\"Strona\" size=\"A5\" orientation=\"landscape\" margins=\"1\">\n"
        "<title height=\"2\">\n<memo name=\"M\" left=\"1.5\" top=\"5mm\" width=\"10\" height=\"0.5\" font=\"Courier New\" "
        "font-size=\"7\" font-style=\"bold italic\" frame=\"left, bottom\" frame-width=\"0.3mm\" fill=\"15790320\" "
        "align=\"right\" valign=\"center\" wrap=\"false\" format=\"number:,#0.00\" padding=\"1mm 0\"/>\n"
        "</title>\n</page>\n</report>\n"));
    ASSERT_TRUE(report);
    const Page* page = report->findPage(QStringLiteral("strona"));
    // A5 is 148 x 210 mm; landscape swaps the sides.
    EXPECT_EQ(page->size(), QSizeF(210, 148));
    // A single margin value of 1 cm holds for all four sides.
    EXPECT_EQ(page->margins(), QMarginsF(10, 10, 10, 10));
    const Memo* m = report->findMemo(page, QStringLiteral("m"));
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->left(), 15);
    EXPECT_DOUBLE_EQ(m->top(), 5);
    EXPECT_DOUBLE_EQ(m->width(), 100);
    EXPECT_DOUBLE_EQ(m->height(), 5);
    // The memo keeps the family as written in the template; the replacement from MapFontFamily
    // does not show here.
    EXPECT_EQ(m->font().family, QStringLiteral("Courier New"));
    EXPECT_TRUE(m->font().bold && m->font().italic && !m->font().underline);
    EXPECT_TRUE(m->frame().left && m->frame().bottom && !m->frame().top && !m->frame().right);
    EXPECT_DOUBLE_EQ(m->frame().width, 0.3);
    EXPECT_EQ(m->fill(), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(m->hAlign(), HAlign::Right);
    EXPECT_EQ(m->vAlign(), VAlign::Center);
    EXPECT_FALSE(m->wordWrap());
    EXPECT_EQ(m->format().toString(), QStringLiteral("number:,#0.00"));
    // Of the two padding values the first is horizontal and the second vertical.
    EXPECT_DOUBLE_EQ(m->paddingX(), 1);
    EXPECT_DOUBLE_EQ(m->paddingY(), 0);
    // The .fr3 ending is replaced by .xml, and a name without an ending gets .xml added.
    EXPECT_EQ(ReportTemplateFileName(QStringLiteral("FS.fr3")), QStringLiteral("FS.xml"));
    EXPECT_EQ(ReportTemplateFileName(QStringLiteral("WZ_KARTONY_G")), QStringLiteral("WZ_KARTONY_G.xml"));
    SetReportTemplatesFolder(QStringLiteral("/opt/kel/reports/templates"));
    // Folders in the given name are dropped, so "../../FS.fr3" still ends up directly in the
    // templates folder.
    EXPECT_EQ(ReportTemplatePath(QStringLiteral("../../FS.fr3")), QStringLiteral("/opt/kel/reports/templates/FS.xml"));
    // The folder is a global setting, so it is put back to empty for the tests that follow.
    SetReportTemplatesFolder(QString());
}

TEST(TemplateLookup, ByNameAndKindOnly)
{
    // The bands differ in kind and have similar names (Stopka and StopkaStrony, Kolumny and
    // NaglowekPozycji), so that a lookup which ignored the kind would show up in the second half.
    auto report = templateOf(wrapPage(QStringLiteral(
        "<title name=\"Tytul\">\n<memo name=\"Memo1\"/>\n<picture name=\"BMP_LOGO\"/>\n</title>\n"
        "<masterData name=\"Pozycje\" dataset=\"ds\">\n<memo name=\"PozNazwa\"/>\n</masterData>\n"
        "<footer name=\"Stopka\"/>\n<pageFooter name=\"StopkaStrony\"/>\n<columnHeader name=\"Kolumny\"/>\n"
        "<header name=\"NaglowekPozycji\" for=\"Pozycje\"/>\n")));
    ASSERT_TRUE(report);
    Page* page = report->findPage(QStringLiteral("STRONA"));
    ASSERT_TRUE(page);
    const Band* title = report->findTitle(QStringLiteral("tytul"));
    ASSERT_TRUE(title);
    // A memo can be looked up through its page or its band. The page search covers the memos of
    // the different bands, as PozNazwa below shows; a band gives only its own.
    EXPECT_TRUE(report->findMemo(page, QStringLiteral("memo1")));
    EXPECT_TRUE(report->findMemo(title, QStringLiteral("MEMO1")));
    EXPECT_TRUE(report->findMemo(page, QStringLiteral("PozNazwa")));
    EXPECT_TRUE(report->findPicture(page, QStringLiteral("bmp_logo")));
    EXPECT_TRUE(report->findMasterData(QStringLiteral("pozycje")));
    EXPECT_TRUE(report->findFooter(QStringLiteral("Stopka")));
    EXPECT_TRUE(report->findPageFooter(QStringLiteral("StopkaStrony")));
    EXPECT_TRUE(report->findColumnHeader(QStringLiteral("Kolumny")));
    EXPECT_TRUE(report->findHeader(QStringLiteral("NaglowekPozycji")));
    // Absent names, parts of another kind and absent parents give nothing.
    EXPECT_FALSE(report->findPage(QStringLiteral("Strona2")));
    // The name exists, but it belongs to a band, and findPage considers only pages.
    EXPECT_FALSE(report->findPage(QStringLiteral("Tytul")));
    EXPECT_FALSE(report->findMemo(page, QStringLiteral("BMP_LOGO")));
    EXPECT_FALSE(report->findPicture(page, QStringLiteral("Memo1")));
    // findMemo accepts a page or a band as parent, so a bare nullptr would be ambiguous; the cast
    // picks the page version. findPicture below needs no cast.
    EXPECT_FALSE(report->findMemo(static_cast<const Page*>(nullptr), QStringLiteral("Memo1")));
    EXPECT_FALSE(report->findPicture(nullptr, QStringLiteral("BMP_LOGO")));
    // Memo1 is on the page but in the title band, so searching the data band must not find it.
    EXPECT_FALSE(report->findMemo(report->findMasterData(QStringLiteral("Pozycje")), QStringLiteral("Memo1")));
    EXPECT_FALSE(report->findMasterData(QStringLiteral("Stopka")));
    EXPECT_FALSE(report->findFooter(QStringLiteral("Pozycje")));
    EXPECT_FALSE(report->findHeader(QStringLiteral("Kolumny")));
    EXPECT_FALSE(report->findColumnHeader(QStringLiteral("NaglowekPozycji")));
    EXPECT_FALSE(report->findPageFooter(QStringLiteral("Stopka")));
    EXPECT_FALSE(report->findMasterData(QString()));
}

TEST(TemplateRunTime, MemosPicturesBackgroundAndVariables)
{
    auto report = templateOf(wrapPage(QStringLiteral(
        "<title name=\"Tytul\" height=\"30\">\n<picture name=\"BMP_LOGO\" left=\"0\" width=\"40\" height=\"20\" "
        "autosize=\"true\"/>\n</title>\n")));
    ASSERT_TRUE(report);
    Page* page = report->findPage(QStringLiteral("Strona"));
    Band* title = report->findTitle(QStringLiteral("Tytul"));
    Memo* added = title->addMemo(QStringLiteral("Dodana"));
    ASSERT_TRUE(added);
    // Null comes back instead of a second object with the same name, and case makes no difference.
    EXPECT_FALSE(title->addMemo(QStringLiteral("dodana")));  // the name is taken
    // Names are shared by all kinds of object: a band can't take the name of a picture.
    EXPECT_FALSE(page->addBand(BandKind::Summary, QStringLiteral("BMP_LOGO")));
    // Millimetres from the corner of the band. With the page's 10 mm margin, left 50 and top 2
    // become 60 and 12 on the page, which the dump below writes in tenths as 600,120.
    added->setGeometry(50, 2, 60, 5);
    Font f;
    f.family = QStringLiteral("Arial");
    f.size = 7;
    f.bold = true;
    added->setFont(f);
    added->setFill(QColor(0xF0, 0xF0, 0xF0));
    Frame frame;
    frame.setAll(true);
    added->setFrame(frame);
    added->setFormat(DisplayFormat::number(QStringLiteral(",#0.00")));
    added->setHAlign(HAlign::Right);
    ASSERT_TRUE(added->setText(QStringLiteral("[KWOTA]")));

    // A 120 x 60 pixel image at 300 dpi: 10.16 x 5.08 mm.
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    // 300 dots per inch / 0.0254 m = 11811 dots per metre. The PNG carries this value, and the
    // picture's size in millimetres is worked out from it.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Picture* logo = report->findPicture(page, QStringLiteral("BMP_LOGO"));
    // Bytes that are no image are refused, and the picture stays empty.
    EXPECT_FALSE(logo->loadFromBytes("not an image"));
    EXPECT_TRUE(logo->image().isNull());
    ASSERT_TRUE(logo->loadFromBytes(png));
    // autosize replaces the 40 x 20 mm of the template with the image's real size: 120 / 300 *
    // 25.4 = 10.16 and 60 / 300 * 25.4 = 5.08.
    EXPECT_NEAR(logo->width(), 10.16, 0.01);
    EXPECT_NEAR(logo->height(), 5.08, 0.01);
    // The logo put at the right edge of its band.
    logo->setLeft(logo->parentWidth() - logo->width());
    // The band is 190 mm wide, the 210 mm of the page less two margins of 10, so the logo starts
    // at 179.84 mm.
    EXPECT_NEAR(logo->left(), 190 - 10.16, 0.01);
    ASSERT_TRUE(page->setBackgroundBytes(png));

    report->setVariable(QStringLiteral("KWOTA"), QVariant::fromValue(*Decimal::parse(u"1234.5")));
    const QString dump = dumpOf(*report);
    // The dump gives the page in tenths of a millimetre, so A4 is 2100x2970, and marks a page that
    // has a background.
    EXPECT_TRUE(dump.startsWith(QStringLiteral("page 1 2100x2970 background\n"))) << dump.toStdString();
    // 10 mm of margin + 179.84 = 189.84 mm, rounded to 1898 tenths; the size 10.16 x 5.08 mm
    // becomes 102x51.
    EXPECT_TRUE(dump.contains(QStringLiteral("image BMP_LOGO 1898,100 102x51 120x60px"))) << dump.toStdString();
    // The format ",#0.00" turns 1234.5 into "1 234,50"; the group separator is a no-break space,
    // so a plain space here would not match.
    EXPECT_TRUE(dump.contains(QStringLiteral("text Dodana 600,120 600x50 \"1\u00a0234,50\""))) << dump.toStdString();
    // Variables are typed values; numbers of any kind become exact decimals.
    report->setVariable(QStringLiteral("KWOTA"), 7);
    // The variable was set as KWOTA with a plain int and is found as "kwota", already turned into
    // a number type of the report.
    EXPECT_TRUE(IsNumber(report->variable(QStringLiteral("kwota"))));
    // The same report is prepared a second time and the memo shows the new value, so expressions
    // are worked out afresh on each run.
    EXPECT_TRUE(dumpOf(*report).contains(QStringLiteral("\"7,00\"")));
    EXPECT_TRUE(title->removeObject(added));
    // Removing the memo frees its name, so the call that was refused earlier now succeeds.
    EXPECT_TRUE(title->addMemo(QStringLiteral("Dodana")));
}
