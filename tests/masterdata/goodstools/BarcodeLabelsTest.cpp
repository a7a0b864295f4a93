// Barcode labels: the 52 symbologies with their stored parameters, the
// dependency rules, the "Kod:" escaping, the label window's loading,
// editing, defaults, bitmap and printing.
#include "masterdata/goodstools/BarcodeSymbologies.h"
#include "masterdata/goodstools/EditKodKreskowy.h"
#include "masterdata/goodstools/GoodsToolWindows.h"

#include "core/MirtDM.h"
#include "core/MirtSettings.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/launchers/FormLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using kel::test::exec;
using kel::test::text;
using kel::test::value;
using namespace kel::goodstools;

namespace {

kel::db::Connection& db()
{
    return *kel::test::dataModule().MirtConnection;
}

// Keys are upper case because the rule cases name their parameters that way. A key in the
// definition's own spelling would stay beside an overriding one instead of being replaced by it.
TParamValues defaultsOf(const TSymbology& s)
{
    TParamValues v;
    for (const TBarcodeParam& p : s.Params)
        v.insert(p.Name.toUpper(), p.Default);
    return v;
}

int definitionOf(const QString& name)
{
    return value(db(), QStringLiteral("SELECT ID FROM KOD_KRESKOWY WHERE NAZWA = :N"), {name}).toInt();
}

// Reads the value straight from the table, so a test can tell what was saved from what the form
// merely shows. Both names are upper-cased, so "height" finds a row named "Height" or "HEIGHT".
QString stored(int definition, const QString& param)
{
    return text(db(), QStringLiteral("SELECT WARTOSC FROM KOD_KRESKOWY_PARAMETR WHERE X_KOD_KRESKOWY = :D "
                                     "AND UPPER(NAZWA) = UPPER(:N)"),
                {definition, param});
}

}  // namespace

TEST(BarcodeSymbologies, TheFiftyTwoDefinitionsCarryEveryParameterWithItsDefaultAndDraw)
{
    // These ten can be defined and edited but not drawn, which leaves 42 of the 52 that must give
    // an image. A symbology that gains or loses drawing support has to be moved in or out of this
    // list.
    const QStringList unsupported{QStringLiteral("Code25Invert"), QStringLiteral("Coop25"), QStringLiteral("ITF-6"),
                                  QStringLiteral("ITF-16"), QStringLiteral("UPU"), QStringLiteral("BC309"),
                                  QStringLiteral("Clocked-35"), QStringLiteral("Patch Code"),
                                  QStringLiteral("CPC Binary"), QStringLiteral("PostBar")};
    const auto& all = Symbologies();
    ASSERT_EQ(all.size(), 52);
    for (int i = 0; i < all.size(); ++i) {
        const TSymbology& s = all[i];
        SCOPED_TRACE(s.Name.toStdString());
        // The position in Symbologies() is tied to the database id: entry 0 is the row with ID 1,
        // entry 51 the one with ID 52. Inserting or reordering an entry on one side alone breaks
        // this.
        EXPECT_EQ(text(db(), QStringLiteral("SELECT NAZWA FROM KOD_KRESKOWY WHERE ID = :ID"), {i + 1}), s.Name);
        QStringList expected, rows;
        for (const TBarcodeParam& p : s.Params)
            expected << p.Name + QLatin1Char('=') + p.Default;
        // ORDER BY ID makes the order of the parameters part of the comparison, along with their
        // spelling and defaults. A parameter missing on either side shows up as a difference
        // between the lists.
        kel::db::Query q(db(), QStringLiteral("SELECT NAZWA, WARTOSC_DOMYSLNA FROM KOD_KRESKOWY_PARAMETR "
                                              "WHERE X_KOD_KRESKOWY = :ID ORDER BY ID"));
        q.setParam(QStringLiteral("ID"), i + 1);
        q.open();
        for (bool more = q.first(); more; more = q.next())
            rows << q.field(QStringLiteral("NAZWA")).asString() + QLatin1Char('=') +
                        q.field(QStringLiteral("WARTOSC_DOMYSLNA")).asString();
        EXPECT_EQ(rows, expected);

        EXPECT_EQ(s.supported(), !unsupported.contains(s.Name));
        QString error;
        // The first parameter's default serves as the text to encode, so a definition needs at
        // least one parameter, and that default must be valid for its symbology when it can be
        // drawn.
        const QImage image = DrawBarcode(s, defaultsOf(s), s.Params.front().Default, error);
        if (s.supported()) {
            EXPECT_FALSE(image.isNull()) << error.toStdString();
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(image.isNull());
            // A refusal has to come with a message as well as a null image, because the label
            // window shows this text in its status line.
            EXPECT_EQ(error, QStringLiteral("Kod „%1” nie jest obsługiwany.").arg(s.Name));
        }
    }
    // Equal pointers mean both spellings lead to the same entry. An unknown name gives null, so
    // callers have to check before they dereference.
    EXPECT_EQ(FindSymbology(QStringLiteral("ean-13")), FindSymbology(QStringLiteral("EAN-13")));
    EXPECT_EQ(FindSymbology(QStringLiteral("nieznany")), nullptr);
}

TEST(BarcodeSymbologies, DependencyRules)
{
    // Each case starts from the symbology's defaults, applies the changes in set, and checks just
    // the parameters named in enabled; the others are left unchecked. Names are written in upper
    // case to match the keys from defaultsOf. The values vary in case on purpose, such as "true"
    // and "CMMOD1110", since the rules must accept them in any case.
    struct Case {
        const char* symbology;
        QMap<QString, QString> set;  // changed values
        QMap<QString, bool> enabled;
    } cases[] = {
        {"Code39", {}, {{"BARCODEWIDTH", false}, {"BARCODEHEIGHT", false}, {"STRETCHTEXTHEIGHT", false}}},
        {"Code39", {{"STRETCH", "true"}}, {{"BARCODEWIDTH", true}, {"STRETCHTEXTHEIGHT", true}}},
        {"Code39", {{"DISPLAYTEXT", "dtNone"}}, {{"TEXTFONT", false}, {"HIDECHECKDIGITSTEXT", false}, {"TEXTHSPACING", false}}},
        {"Code39", {{"DISPLAYTEXT", "dtFullEncoded"}}, {{"TEXTFONT", true}, {"TEXTPOSITION", true}}},
        {"Code39", {{"TEXTALIGNMENT", "taJustify"}}, {{"TEXTCSPACING", false}, {"TEXTHSPACING", false}}},
        {"Code39", {{"TEXTPOSITION", "tpTopIn"}}, {{"TEXTHSPACING", true}, {"TEXTCSPACING", true}}},
        {"Code39", {{"TEXTPOSITION", "tpBottomOut"}}, {{"TEXTHSPACING", false}, {"TEXTCSPACING", true}}},
        // Retail codes: taCustom brings the spacing back, other alignments the position.
        {"EAN-13", {{"TEXTPOSITION", "tpBottomOut"}}, {{"TEXTHSPACING", true}, {"TEXTPOSITION", false}, {"EXTRAFONTSIZE", true}}},
        {"EAN-13", {{"TEXTALIGNMENT", "taLeft"}}, {{"TEXTPOSITION", true}, {"EXTRAFONTSIZE", false}, {"SHOWQUIETZONEMARK", false}}},
        {"EAN-5", {{"TEXTALIGNMENT", "taCustom"}}, {{"TEXTPOSITION", true}, {"LEFTQUIETZONESPACING", true}}},
        {"EAN-13", {{"SHOWQUIETZONEMARK", "False"}}, {{"RIGHTQUIETZONESPACING", false}, {"LEFTQUIETZONESPACING", true}}},
        {"EAN-8", {{"SHOWQUIETZONEMARK", "False"}}, {{"RIGHTQUIETZONESPACING", false}, {"LEFTQUIETZONESPACING", false}}},
        {"EAN-8", {{"SHOWQUIETZONEMARK", "True"}}, {{"RIGHTQUIETZONESPACING", true}, {"LEFTQUIETZONESPACING", true}}},
        // A rule counts only while its controlling parameter is enabled.
        {"EAN-13", {{"SHOWQUIETZONEMARK", "True"}, {"DISPLAYTEXT", "dtNone"}}, {{"RIGHTQUIETZONESPACING", false}}},
        {"MSI", {{"AUTOCHECKDIGIT", "False"}}, {{"CHECKMETHOD", false}, {"MOD11WEIGHTING", false}, {"NUMBERCHECKDIGIT", false}}},
        {"MSI", {}, {{"CHECKMETHOD", true}, {"MOD11WEIGHTING", false}}},
        {"MSI", {{"CHECKMETHOD", "CMMOD1110"}}, {{"MOD11WEIGHTING", true}}},
        {"MSI", {{"CHECKMETHOD", "cmMod11"}, {"AUTOCHECKDIGIT", "False"}}, {{"MOD11WEIGHTING", false}}},
        {"Code11", {}, {{"CHECKSTART", true}, {"MOD11WEIGHTING", true}}},
        {"Plessey", {}, {{"UKMODE", false}}},
        {"Plessey", {{"BIDIRECTIONAL", "True"}}, {{"UKMODE", true}}},
    };
    for (const Case& k : cases) {
        const TSymbology* s = FindSymbology(QString::fromLatin1(k.symbology));
        ASSERT_NE(s, nullptr);
        TParamValues v = defaultsOf(*s);
        // Overwrites defaults in place. For the MSI case with cmMod11 and AUTOCHECKDIGIT False,
        // the weighting would be allowed by the method, but the method itself is switched off, so
        // MOD11WEIGHTING is expected to be off too.
        for (auto it = k.set.cbegin(); it != k.set.cend(); ++it)
            v[it.key()] = it.value();
        // The rules work on the complete set of values, not on the changes alone, because a
        // parameter left at its default can also enable or disable others.
        const auto enabled = EnabledParams(*s, v);
        for (auto it = k.enabled.cbegin(); it != k.enabled.cend(); ++it)
            EXPECT_EQ(enabled.value(it.key()), it.value())
                << k.symbology << " " << QStringList(k.set.keys()).join(',').toStdString() << " -> " << it.key().toStdString();
    }
}

TEST(BarcodeSymbologies, EscapingAndCodeChecks)
{
    // The percent sign is doubled, and control or non-ASCII characters become hex codes: tab gives
    // %09, é (U+00E9) gives %E9 and ą (U+0105) gives %0105, so the code has two digits up to FF
    // and four in the case above it.
    EXPECT_EQ(EscapeBarcodeText(QStringLiteral("5%\t\u00e9\u0105")), QStringLiteral("5%%%09%E9%0105"));
    // The way back: %% becomes one percent sign and %09 a tab. The trailing %4 has too few digits
    // for a code and stays as it is.
    EXPECT_EQ(DecodeBarcodeText(QStringLiteral("5%%%09A%4")), QStringLiteral("5%\tA%4"));
    const TSymbology& ean = *FindSymbology(QStringLiteral("EAN-13"));
    // A null error means the code is accepted. EAN-13 takes 12 digits, without the check digit, or
    // all 13. Positions in the messages count from 1, so the A in "590A12341234" is number 4, and
    // a tab is reported in its escaped form. A wrong character and a wrong length give different
    // messages.
    struct Case {
        const char* code;
        std::optional<QString> error;
    } cases[] = {
        {"590123412345", std::nullopt},
        {"5901234123457", std::nullopt},
        {"590A12341234", QStringLiteral("Nieprawidłowy znak(4): A")},
        {"59012341234\t", QStringLiteral("Nieprawidłowy znak(12): %09")},
        {"59012", QStringLiteral("Nieprawidłowa długość kodu kreskowego: 5")},
        {"", QStringLiteral("Nieprawidłowa długość kodu kreskowego: 0")},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CheckBarcode(ean, QString::fromLatin1(k.code)), k.error) << k.code;
    QString error;
    // For 590123412345 the digits in odd places add up to 17 and those in even places to 22. 17 +
    // 3 * 22 = 83, and 7 is missing to the next ten, so the code must end in 7 and not 8.
    EXPECT_TRUE(DrawBarcode(ean, defaultsOf(ean), QStringLiteral("5901234123458"), error).isNull())
        << "a wrong check digit is refused by the drawing";
    EXPECT_FALSE(error.isEmpty());
}

// Runs the label window against the test database. The tests edit stored parameters and saved
// settings and mostly leave them changed, so the clean start comes from SetUp and there is no
// TearDown.
class LabelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster());
        kel::test::dataModule();
        kel::test::recorder().clear();
        // The label's print settings are kept under this key. Without deleting it, the numbers
        // saved by one test would appear as the defaults of the next.
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\BARCODE"));
        ean = definitionOf(QStringLiteral("EAN-13"));
        // Puts the values of all definitions back to their defaults, not just those of EAN-13.
        // Parameter names are not restored here, so a test that renames one has to undo that
        // itself.
        exec(db(), QStringLiteral("UPDATE KOD_KRESKOWY_PARAMETR SET WARTOSC = WARTOSC_DOMYSLNA"), {});
    }
    int ean = 0;
};

TEST_F(LabelWindow, OpensWithTheGoodsCodeStoresOnlyEditsAndRestoresDefaults)
{
    TEditKodKreskowyForm form(nullptr);
    // The goods code replaces the Barcode value for display, while the table keeps its default of
    // 12 digits. Loading must not count as an edit, or opening the window for one item would
    // change the definition for the next.
    form.SetInputs(QStringLiteral("5901234123457"), ean);
    form.show();
    kel::test::processEvents();
    EXPECT_EQ(form.cbTyp->currentText(), QStringLiteral("EAN-13"));
    EXPECT_EQ(form.ParamValue(QStringLiteral("Barcode")), QStringLiteral("5901234123457"));
    EXPECT_EQ(stored(ean, QStringLiteral("Barcode")), QStringLiteral("590123412345")) << "nothing stored on opening";
    EXPECT_TRUE(form.OutputEnabled());
    EXPECT_EQ(form.lblKod->text(), QStringLiteral("Kod: 5901234123457"));
    EXPECT_EQ(form.lblStan->text(), QStringLiteral("Stan:"));
    kel::test::grabToPng(&form, QStringLiteral("EditKodKreskowyForm"));

    // The name is given in lower case and still reaches "Barcode". An invalid code is stored like
    // any other edit; it only blocks drawing and output until it is corrected.
    form.SetParamValue(QStringLiteral("barcode"), QStringLiteral("590A12341234"));
    EXPECT_EQ(form.lblStan->text(), QStringLiteral("Stan: Nieprawidłowy znak(4): A"));
    EXPECT_FALSE(form.OutputEnabled());
    EXPECT_FALSE(form.btnDrukuj->isEnabled());
    EXPECT_EQ(stored(ean, QStringLiteral("Barcode")), QStringLiteral("590A12341234"));

    // Typed into the grid like the user would.
    for (int r = 0; r < form.Grid->rowCount(); ++r)
        if (form.Grid->item(r, 0)->text() == QStringLiteral("DisplayText"))
            form.Grid->item(r, 1)->setText(QStringLiteral("dtNone"));
    // Lets follow-up work queued by the cell edit run before the dependent parameter and the
    // stored value are checked.
    kel::test::processEvents();
    EXPECT_FALSE(form.ParamEnabled(QStringLiteral("TextFont")));
    EXPECT_EQ(stored(ean, QStringLiteral("DISPLAYTEXT")), QStringLiteral("dtNone"));

    form.btnDomyslne->click();
    // Restoring goes back to the definition's default and not to the goods code the window was
    // opened with, so the last digit is gone again.
    EXPECT_EQ(form.ParamValue(QStringLiteral("Barcode")), QStringLiteral("590123412345"));
    EXPECT_EQ(stored(ean, QStringLiteral("Barcode")), QStringLiteral("590123412345"));
    EXPECT_EQ(stored(ean, QStringLiteral("DisplayText")), QStringLiteral("dtBarcode"));
    EXPECT_TRUE(form.ParamEnabled(QStringLiteral("TextFont")));
    EXPECT_TRUE(form.OutputEnabled());
}

TEST_F(LabelWindow, StoredNamesMatchInAnyCaseAndAnUnsupportedCodeTurnsOutputOff)
{
    // Gives the stored row another spelling than the symbology's "Height", together with a value
    // that differs from the default, so a failed match can't go unnoticed.
    exec(db(), QStringLiteral("UPDATE KOD_KRESKOWY_PARAMETR SET NAZWA = 'HEIGHT', WARTOSC = '40' "
                              "WHERE X_KOD_KRESKOWY = :D AND NAZWA = 'Height'"), {ean});
    {
        TEditKodKreskowyForm form(nullptr);
        form.SetInputs(QString(), ean);
        EXPECT_EQ(form.ParamValue(QStringLiteral("Height")), QStringLiteral("40"));
        form.SetParamValue(QStringLiteral("Height"), QStringLiteral("60"));
        // The edit must update the renamed row as well; reading it by name in any case would find
        // nothing new if the form looked for the exact spelling.
        EXPECT_EQ(stored(ean, QStringLiteral("height")), QStringLiteral("60"));
    }
    // SetUp resets values but not names, so the original spelling is put back here. The form from
    // the block above is already destroyed by then.
    exec(db(), QStringLiteral("UPDATE KOD_KRESKOWY_PARAMETR SET NAZWA = 'Height' WHERE NAZWA = 'HEIGHT'"), {});

    TEditKodKreskowyForm form(nullptr);
    form.SetInputs(QString(), definitionOf(QStringLiteral("Coop25")));
    EXPECT_EQ(form.lblStan->text(), QStringLiteral("Stan: Kod „Coop25” nie jest obsługiwany."));
    EXPECT_FALSE(form.OutputEnabled());
    // No definition given: the first one.
    form.SetInputs(QString(), 0);
    // Id 0 selects the first definition. The same form had just refused Coop25, so this also shows
    // that loading another definition clears the error and turns output on again.
    EXPECT_EQ(form.cbTyp->currentText(), QStringLiteral("Codabar"));
    EXPECT_TRUE(form.OutputEnabled());
}

TEST_F(LabelWindow, PrinterSettingsDefaultAndAreKept)
{
    {
        TEditKodKreskowyForm form(nullptr);
        const double shown[] = {form.edtLeft->value(),   form.edtTop->value(),   form.edtWidth->value(),
                                form.edtHeight->value(), form.edtModule->value(), form.edtAngle->value(),
                                form.edtCopies->value()};
        // In the same order as the fields above: left, top, width, height, module, angle and
        // copies. The two arrays are matched by index, so a new setting has to be added to both at
        // the same place.
        const double expected[] = {2, 2, 30, 15, 0.2, 0, 1};
        for (int i = 0; i < 7; ++i)
            EXPECT_DOUBLE_EQ(shown[i], expected[i]) << i;
        // Changes made before the window is shown are taken for loading and aren't saved. Without
        // that rule, filling the fields would write the settings.
        form.edtWidth->setValue(40);  // before showing: not written
        EXPECT_FALSE(RegValueExists(QStringLiteral("\\Software\\VORN\\KEL\\BARCODE"), QStringLiteral("WIDTH")));
        form.show();
        kel::test::processEvents();
        // This edit comes after showing and is saved. The width of 40 set earlier is then read
        // back as well, so it is stored along with the copies and not lost. The block ends here so
        // that the form is gone before the settings are read.
        form.edtCopies->setValue(3);
    }
    const TLabelSettings s = TLabelSettings::Read();
    EXPECT_DOUBLE_EQ(s.Width, 40);
    EXPECT_DOUBLE_EQ(s.Copies, 3);
}

TEST_F(LabelWindow, ThreeCopiesPrintThreePagesAndTheBitmapSaves)
{
    TEditKodKreskowyForm form(nullptr);
    form.SetInputs(QStringLiteral("5901234123457"), ean);
    form.edtCopies->setValue(3);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file makes the test independent of installed printers and leaves something
    // whose pages can be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("etykiety.pdf")));
    ASSERT_TRUE(form.PrintTo(printer));
    // The form draws the three copies as three pages itself. If it also set the printer's copy
    // count to 3, a real printer could put out nine labels.
    EXPECT_EQ(printer.copyCount(), 1);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("etykiety.pdf"))});
    // Needs the pdfinfo program on the machine. If it is missing or takes longer than 20 seconds,
    // the test fails here and not in the text checks below.
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("EAN-13 (Definicja parametrów kodów kreskowych)"))) << out.toStdString();

    const QString bmp = dir.filePath(QStringLiteral("kod.bmp"));
    ASSERT_TRUE(form.SaveBitmap(bmp));
    const QImage saved(bmp, "BMP");
    // The bitmap is saved at the size of the drawn barcode, without scaling. The size is compared,
    // not the pixels.
    EXPECT_EQ(saved.size(), form.Barcode().size());
}

TEST_F(LabelWindow, TheLauncherOpensTheWindowWithTheGoodsCodeAndDefinition)
{
    RegisterGoodsToolWindows();
    QString seen, type;
    bool found = false;
    // Queued before the launcher is called, because the window holds the call until it is closed.
    // The timer fires in the window's event loop, picks the visible form among the top-level
    // widgets, notes its contents and cancels it so that the launcher returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditKodKreskowyForm*>(w); f && f->isVisible()) {
                found = true;
                seen = f->ParamValue(QStringLiteral("Barcode"));
                type = f->cbTyp->currentText();
                f->btnCancel->click();
            }
    });
    ShowEditKodKreskowyForm(nullptr, true, QStringLiteral("5901234123457"), ean);
    // Checked first, since empty texts would otherwise look like a wrong code when in fact no
    // window was found.
    ASSERT_TRUE(found);
    EXPECT_EQ(seen, QStringLiteral("5901234123457"));
    EXPECT_EQ(type, QStringLiteral("EAN-13"));
}
