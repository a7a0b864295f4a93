// The output engine on a small invoice template: modes and results,
// file names, audit entries, the logo, printout languages.
#include "tests/reports/output/ReportsFixture.h"

#include "core/MirtGlobals.h"
#include "platform/report/ReportPrepare.h"
#include "ui/BaseForm.h"

#include "core/vornConversion.h"

#include <QBuffer>
#include <QPrinter>

using kel::test::recorder;
using kel::test::runTool;

namespace {

class Output : public kel::test::ReportsTest {};

TEST_F(Output, EachModeGivesItsResultAndOnlyRealOutputIsAudited)
{
    QTemporaryDir out;
    // The engine prints on this shared printer. Directing it to a PDF file lets the Print case run
    // without a device and leaves a file to check for.
    QPrinter& printer = kel::report::ReportPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("druk.pdf")));
    std::vector<QString> previews;
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest& r) { previews.push_back(r.title); });
    // Choosing the Pdf mode asks for the folder, so the hook must be in place before
    // SetOutputMode. The caption is checked at each call.
    kel::reports::SetFolderBrowser([&](QWidget*, const QString& caption) {
        EXPECT_EQ(caption, QStringLiteral("Folder zapisu dokumentów (*.pdf)"));
        return out.path();
    });

    // A preview counts as orFailed, since nothing was output. The last three numbers show the file
    // name rules: a slash or colon becomes an underscore, a dot inside the number stays, and a
    // number that already ends in .PDF gets no second extension, whatever its case.
    const struct {
        OutputMode mode;
        const char* number;
        int result;
        const char* file;   // written into the folder, or null
        const char* audit;  // the audit text, or null for none
    } cases[] = {
        {OutputMode::Print, "FS 1/05", orPrinted, "druk.pdf", "Wydruk dokumentu \"FS 1/05\""},
        {OutputMode::Preview, "FS 2/05", orFailed, nullptr, nullptr},
        {OutputMode::Pdf, "FS 1/05", orSaved, "FS 1_05.pdf", "Eksport dokumentu \"FS 1/05\" do pliku pdf"},
        {OutputMode::Pdf, "FS 1.05", orSaved, "FS 1.05.pdf", "Eksport dokumentu \"FS 1.05\" do pliku pdf"},
        {OutputMode::Pdf, "FS 3:05.PDF", orSaved, "FS 3_05.PDF", "Eksport dokumentu \"FS 3:05.PDF\" do pliku pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The entries of earlier cases stay in the log, so each case is measured by the
        // difference.
        const int before = auditRows();
        reports->SetOutputMode(c.mode);
        ASSERT_EQ(reports->GetOutputMode(), c.mode);
        EXPECT_EQ(reports->RunOutput(request(QString::fromUtf8(c.number))), c.result);
        if (c.file)
            EXPECT_TRUE(QFile::exists(out.filePath(QString::fromUtf8(c.file))));
        if (c.audit) {
            EXPECT_EQ(auditRows(QString::fromUtf8(c.audit)), 1);
            // Besides its text, the entry must carry the right and the group of the request;
            // limiting it to IDs above m_lastLog leaves out rows that were there before the test.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :I AND X_PRAWA = 102 "
                                           "AND GRUPA = 'Dokumenty sprzedaży' AND OPIS = :O"),
                            {m_lastLog, QString::fromUtf8(c.audit)}),
                      1);
        }
        EXPECT_EQ(auditRows() - before, c.audit ? 1 : 0);
    }
    ASSERT_EQ(previews.size(), 1u);
    // The preview title follows the file name rule too, so "FS 2/05" is shown as "FS 2_05".
    EXPECT_EQ(previews[0], QStringLiteral("FS 2_05"));
    EXPECT_TRUE(recorder().messages().empty());
    // The printer outlives this test while the temporary folder does not, so the file name must
    // not stay set.
    printer.setOutputFileName({});
}

TEST_F(Output, ACancelledFolderChoiceOutputsNothing)
{
    QTemporaryDir out;
    // An empty path stands for a cancelled folder window. The mode then becomes Cancelled instead
    // of staying at Pdf, and a later RunOutput refuses at once.
    kel::reports::SetFolderBrowser([](QWidget*, const QString&) { return QString(); });
    reports->SetOutputMode(OutputMode::Pdf);
    EXPECT_EQ(reports->GetOutputMode(), OutputMode::Cancelled);
    EXPECT_TRUE(reports->SaveFolder().isEmpty());
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05"))), orFailed);
    EXPECT_EQ(auditRows(), 0);
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(Output, AMissingTemplateIsNamedWithTheTemplatesFolder)
{
    reports->SetOutputMode(OutputMode::Print);
    TOutputRequest r = request(QStringLiteral("FS 1/05"));
    // The name is reduced to its last part and .fr3 is replaced by .xml, so "../WZ_BRAK.fr3" is
    // looked for, and named in the message, as WZ_BRAK.xml. The "../" does not lead out of the
    // templates folder.
    r.TemplateName = QStringLiteral("../WZ_BRAK.fr3");
    EXPECT_EQ(reports->RunOutput(r), orFailed);
    ASSERT_EQ(recorder().count(), 1u);
    const auto& shown = recorder().last();
    EXPECT_EQ(shown.kind(), kel::ui::DialogKind::Error);
    EXPECT_EQ(shown.caption(), QStringLiteral("Kel"));
    // The message gives the folder with native separators and a separator at its end.
    QString folder = QDir::toNativeSeparators(m_templates.path()) + QDir::separator();
    EXPECT_EQ(shown.text(), QStringLiteral("Nie można znaleźć pliku WZ_BRAK.xml w ścieżce projektu %1").arg(folder));
    EXPECT_EQ(auditRows(), 0);
}

// The template is well formed, but its page is called "Strona1" and the engine needs "Strona". The
// refusal has to come before any output, whatever the mode.
TEST_F(Output, ATemplateWithoutItsPageIsRefusedNamingTheFileInEveryMode)
{
    writeTemplate(QStringLiteral("NotaOdsetkowa.xml"), QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Nota" units="mm">
  <page name="Strona1">
    <title name="Glowka" height="10"><memo name="DATA_1" left="0" top="0" width="50" height="5">x</memo></title>
  </page>
</report>
)"));
    QTemporaryDir out;
    kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return out.path(); });
    int previews = 0;
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest&) { ++previews; });
    for (OutputMode mode : {OutputMode::Print, OutputMode::Preview, OutputMode::Pdf}) {
        SCOPED_TRACE(static_cast<int>(mode));
        recorder().clear();
        reports->SetOutputMode(mode);
        TOutputRequest r = request(QStringLiteral("NO 1/26"));
        r.TemplateName = QStringLiteral("NotaOdsetkowa.fr3");
        bool filled = false;
        // Fill must not run: the page is checked before the document puts its data into the
        // report.
        r.Fill = [&](kel::report::Report&) { filled = true; };
        EXPECT_EQ(reports->RunOutput(r), orFailed);
        EXPECT_FALSE(filled);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
        EXPECT_EQ(recorder().last().text(),
                  QStringLiteral("Szablon wydruku NotaOdsetkowa.xml nie zawiera strony \"Strona\": dokument nie został wydrukowany."));
    }
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(auditRows(), 0);
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(Output, ThePdfShowsThePlaceOfIssueAndAShortDate)
{
    QTemporaryDir out;
    MirtValues.MIASTO_DOK = QStringLiteral("Łódź");
    kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return out.path(); });
    reports->SetOutputMode(OutputMode::Pdf);
    ASSERT_EQ(reports->RunOutput(request(QStringLiteral("FS 7/12"))), orSaved);
    // The "-" makes pdftotext write to its standard output, which runTool returns.
    const QString text = runTool(QStringLiteral("pdftotext"), {out.filePath(QStringLiteral("FS 7_12.pdf")), QStringLiteral("-")});
    // The expected date goes through the same short format as the report, so the test does not
    // depend on how that format writes a date.
    const QString date = kel::report::DisplayFormat::shortDate().apply(QDate(2026, 12, 16));
    EXPECT_TRUE(text.contains(QStringLiteral("Łódź, dnia ") + date)) << text.toStdString();
    // The value behind the date may carry a time of day; the printout must show the date alone.
    EXPECT_FALSE(text.contains(QStringLiteral("13:45"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Faktura nr FS 7/12")));
}

// Each source has its own colour and width, so the picture tells where it came from: blue and 40
// wide from the profile, green and 30 from the logo file, red and 8 from the template itself.
TEST_F(Output, TheProfileImageWinsOverTheLogoFlag)
{
    QTemporaryDir files;
    const QString logoFile = files.filePath(QStringLiteral("firma.png"));
    writeRed(logoFile, 30, 10, Qt::green);
    QImage blue(40, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray bytes;
    {
        QBuffer b(&bytes);
        // PNG is lossless, so the exact colour can be compared after the trip through the
        // database.
        b.open(QIODevice::WriteOnly);
        blue.save(&b, "PNG");
    }
    const int profile = value(QStringLiteral("INSERT INTO PROFIL (NAZWA, IMAGE) VALUES ('Logo', :B) RETURNING ID"),
                              {bytes}).toInt();

    // A profile with an image wins whatever the flag says. Both 0 and -1 mean no profile, and then
    // the flag decides whether the logo file is used. If the flag is off or the file is missing,
    // the template's own picture stays.
    const struct {
        const char* name;
        int profile;
        bool flag;
        QString logo;
        QColor colour;
        int width;
    } cases[] = {
        {"profile, flag off", profile, false, logoFile, Qt::blue, 40},
        {"profile, flag on", profile, true, logoFile, Qt::blue, 40},
        {"no profile, flag on", 0, true, logoFile, Qt::green, 30},
        {"profile -1, flag on", -1, true, logoFile, Qt::green, 30},
        {"profile -1, flag off", -1, false, logoFile, Qt::red, 8},
        {"no profile, flag on, no file", 0, true, files.filePath(QStringLiteral("brak.png")), Qt::red, 8},
        {"no profile, flag off", 0, false, logoFile, Qt::red, 8},
    };
    kel::report::SetReportPreviewHook([](const kel::report::PreviewRequest&) {});
    reports->SetOutputMode(OutputMode::Preview);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MirtValues.PrintText07 = c.logo;
        TOutputRequest r = request(QStringLiteral("FS 1/05"));
        r.ProfileId = c.profile;
        r.LogoFlag = c.flag;
        // The result is not checked, because a preview gives orFailed even when it succeeds. The
        // filled report stays available through CurrentReport() afterwards.
        reports->RunOutput(r);
        const auto* page = reports->CurrentReport()->findPage(QStringLiteral("Strona"));
        const auto* picture = reports->CurrentReport()->findPicture(page, QStringLiteral("BMP_LOGO"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->image().width(), c.width);
        EXPECT_EQ(picture->image().pixelColor(0, 0), c.colour);
        if (c.colour != Qt::red) {  // aligned to the right edge of its band
            // A replaced picture takes the width of its image, so its left edge has to move for
            // the right edge to stay at the border of the band.
            EXPECT_NEAR(picture->left() + picture->width(), picture->parentWidth(), 0.01);
        }
    }
}

TEST_F(Output, CopyMarksAndAuditPatterns)
{
    // The mark begins with a space so that it can be joined straight to a number, as in "FS 1/05
    // KOPIA". An index outside the known ones gives an empty string, and so does an unknown title
    // below.
    EXPECT_EQ(TMirtReports::GetCopyMark(0), QStringLiteral(" ORYGINAŁ"));
    EXPECT_EQ(TMirtReports::GetCopyMark(1), QStringLiteral(" KOPIA"));
    EXPECT_EQ(TMirtReports::GetCopyMark(2), QString());
    // This is a pattern: the %s takes the document number when the entry is written.
    EXPECT_EQ(TMirtReports::GetOutputTitle(1), QStringLiteral("Wysłanie dokumentu \"%s\" pocztą"));
    EXPECT_EQ(TMirtReports::GetOutputTitle(3), QString());
}

TEST_F(Output, AVariableWithALineBreakAndBracketsPrintsAsItStands)
{
    reports->SetOutputMode(OutputMode::Preview);
    kel::report::PreparedReport pages;
    // The pages are copied inside the hook, because they are read only after RunOutput has
    // returned.
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest& r) { pages = *r.report; });
    // The brackets look like a reference to a variable that exists. A value that was evaluated a
    // second time would print the town here instead of the name in brackets.
    TOutputRequest r = request(QStringLiteral("A\r\n[MIASTO_DOK] 'x'"));
    reports->RunOutput(r);
    const QString dump = kel::report::DumpReport(pages);
    // The CRLF of the value comes out as a single line break, which the dump writes as \n.
    EXPECT_TRUE(dump.contains(QStringLiteral("Faktura nr A\\n[MIASTO_DOK] 'x'"))) << dump.toStdString();
}

TEST_F(Output, TheEngineIsOnePerWindowAndGoesWithIt)
{
    auto owner = std::make_unique<QWidget>();
    // The first call creates the engine and later calls for the same window find it again. The
    // QPointer turns null when the engine is destroyed, which is how the test sees that it went
    // with its window.
    QPointer<TMirtReports> a = TMirtReports::Of(owner.get());
    EXPECT_EQ(TMirtReports::Of(owner.get()), a.data());
    EXPECT_EQ(a->GetMailCustomer(), -1);
    owner.reset();
    EXPECT_TRUE(a.isNull());

    // A base window has its engine from its creation on.
    RegisterDocumentOutput();
    auto form = std::make_unique<TBaseForm>(nullptr);
    // The search comes before any call of Of() for this form, since that call could create the
    // engine itself. The check below then shows that Of() finds this one and adds no second.
    QPointer<TMirtReports> made = form->findChild<TMirtReports*>();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(TMirtReports::Of(form.get()), made.data());
    EXPECT_EQ(made->OwnerForm(), form.get());
    form.reset();
    EXPECT_TRUE(made.isNull());
}

TEST_F(Output, ARawPrintoutReplacesTheTemplateOnlyWhenPrinting)
{
    int raw = 0;
    bool rawOk = true;
    // The callback holds references to locals of this test, so it has to be unregistered before
    // the test ends.
    kel::reports::RegisterRawPrintout(QStringLiteral("FS"), [&](QWidget*) { ++raw; return rawOk; });
    kel::report::SetReportPreviewHook([](const kel::report::PreviewRequest&) {});
    MirtValues.DIGLA = true;
    reports->SetOutputMode(OutputMode::Preview);
    // The preview uses the template even though a raw printout is registered, so the counter stays
    // at 0.
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05"))), orFailed);
    EXPECT_EQ(raw, 0);
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 1/05"))), orPrinted);
    EXPECT_EQ(raw, 1);
    EXPECT_EQ(auditRows(QStringLiteral("Wydruk dokumentu \"FS 1/05\"")), 1);
    // A raw printout that did not reach the printer is no print.
    rawOk = false;
    EXPECT_EQ(reports->RunOutput(request(QStringLiteral("FS 2/05"))), orFailed);
    // The percent signs match any text around the number, so no entry of any wording may name this
    // document.
    EXPECT_EQ(auditRows(QStringLiteral("%FS 2/05%")), 0);
    // The document's own printout (it knows which document) wins over the
    // kind's registered one.
    int own = 0;
    TOutputRequest r = request(QStringLiteral("FS 3/05"));
    r.RawText = [&](QWidget*) { ++own; return true; };
    EXPECT_EQ(reports->RunOutput(r), orPrinted);
    EXPECT_EQ(own, 1);
    // Two calls in all, the successful print and the failed one; the third document did not reach
    // the registered printout.
    EXPECT_EQ(raw, 2);
    EXPECT_EQ(auditRows(QStringLiteral("Wydruk dokumentu \"FS 3/05\"")), 1);
    kel::reports::UnregisterRawPrintout(QStringLiteral("FS"));
}

// ---- printout languages

class Languages : public kel::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        // A new language for each test keeps its translations apart from those in the database.
        // The name takes the clock to avoid a clash with earlier runs.
        language = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES (:N) RETURNING ID"),
                         {QStringLiteral("T%1").arg(QDateTime::currentMSecsSinceEpoch() % 1000000000)})
                       .toInt();
    }
    // A field of a test document type with its translation.
    void field(int type, const QString& name, const QString& polish, const QString& translation)
    {
        const int id = value(QStringLiteral("INSERT INTO POLE (TYPDOKUMENTU, POLSKA, NAZWA_POLA) VALUES (:T, :P, :N) "
                                            "RETURNING ID"),
                             {type, polish, name})
                           .toInt();
        // Clears whatever translations the new field may have, so that it ends up with exactly one
        // row for each language.
        exec(QStringLiteral("DELETE FROM POLE_JEZYK WHERE X_POLE = %1").arg(id));
        // Language -1 is Polish, and its row repeats the Polish text of the field.
        for (int l : {-1, language})
            value(QStringLiteral("INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE) VALUES (:L, :F, :T) RETURNING ID"),
                  {l, id, l == -1 ? polish : translation});
    }
    int language = 0;
};

TEST_F(Languages, InvoiceCaptionsAreLiteralAndTheirFieldReferencesFollow)
{
    // The types run from 9001 to 10000 here and from 8001 to 9000 in the next test, so the two
    // cannot pick the same one in a run.
    const int type = 9001 + (QDateTime::currentMSecsSinceEpoch() % 1000);
    writeTemplate(QStringLiteral("FSJ.xml"), QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report units="mm">
  <variable name="KWOTA" type="string">12,00</variable>
  <variable name="UWAGI" type="string">uwagi</variable>
  <page name="Strona">
    <title height="60">
      <memo name="KWOTA" left="0" top="0" width="190" height="5">Kwota</memo>
      <memo name="lblOdbiorca" left="0" top="6" width="190" height="5">Odbiorca</memo>
      <memo name="FS_3037" left="0" top="12" width="190" height="5">Uwagi</memo>
      <memo name="FS_3100" left="0" top="18" width="190" height="5">Inny</memo>
      <memo name="NIE_FS" left="0" top="24" width="190" height="5">Bez zmian</memo>
      <memo name="FS_3057" left="0" top="30" width="190" height="5">Strona</memo>
    </title>
  </page>
</report>
)"));
    // The name KWOTA is both a caption and a variable, so the translation is followed by the
    // variable's value: "Amount [x] 12,00". The brackets in the translation must stay plain text
    // and not be taken for a reference.
    field(type, QStringLiteral("KWOTA"), QStringLiteral("Kwota"), QStringLiteral("Amount [x]"));
    field(type, QStringLiteral("lblOdbiorca"), QStringLiteral("Odbiorca"), QStringLiteral("Consignee"));
    // This translation is not used: the field prints the variable UWAGI instead, hence "uwagi" in
    // the expected texts.
    field(type, QStringLiteral("FS_3037"), QStringLiteral("Uwagi"), QStringLiteral("Remarks"));
    field(type, QStringLiteral("FS_3100"), QStringLiteral("Inny"), QString());  // empty: the Polish text
    // This name is not among those the invoice translates, so "Changed" must not appear.
    field(type, QStringLiteral("NIE_FS"), QStringLiteral("Bez zmian"), QStringLiteral("Changed"));
    // The translated word is followed by the page number and the page count, giving "Page 1/1".
    field(type, QStringLiteral("FS_3057"), QStringLiteral("Strona"), QStringLiteral("Page"));
    ASSERT_TRUE(reports->LoadTemplate(QStringLiteral("FSJ.fr3")));
    auto& R = *reports->CurrentReport();
    auto* page = R.findPage(QStringLiteral("Strona"));

    // For Polish the captions stay as the template has them: the amount is not added to KWOTA. The
    // same page can therefore be translated again below.
    TMirtReports::ApplyFSTranslations(-1, type, page, main());
    EXPECT_EQ(R.findMemo(page, QStringLiteral("KWOTA"))->text(), QStringLiteral("Kwota"));

    TMirtReports::ApplyFSTranslations(language, type, page, main());
    kel::report::PreparedReport pages;
    ASSERT_TRUE(kel::report::PrepareReport(R, pages));
    const QString dump = kel::report::DumpReport(pages);
    // The quotes belong to the search text and pin the whole memo. "uwagi" in quotes would not
    // match a memo that printed "Remarks uwagi".
    for (const char* expected : {"\"Amount [x] 12,00\"", "\"Consignee\"", "\"uwagi\"", "\"Inny\"", "\"Bez zmian\"",
                                 "\"Page 1/1\""})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected << "\n" << dump.toStdString();
}

TEST_F(Languages, IssueCaptionsSetTheirVariableOrReplaceTheText)
{
    const int type = 8001 + (QDateTime::currentMSecsSinceEpoch() % 1000);
    writeTemplate(QStringLiteral("WZJ.xml"), QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report units="mm">
  <variable name="WZ_ODBIORCA" type="string"></variable>
  <page name="Strona">
    <title height="30">
      <memo name="WZ_ODBIORCA" left="0" top="0" width="190" height="5">Do: [WZ_ODBIORCA]</memo>
      <memo name="WZ_TYTUL" left="0" top="6" width="190" height="5">Tytuł</memo>
      <memo name="WZ_MIEJSCEDATA" left="0" top="12" width="190" height="5">Miejsce</memo>
    </title>
  </page>
</report>
)"));
    // The template has a variable of this name, so the translation goes into the variable and the
    // memo keeps its text around it: "Do: [WZ_ODBIORCA]" prints as "Do: [Receiver]". The brackets
    // of the translation are not evaluated again.
    field(type, QStringLiteral("WZ_ODBIORCA"), QStringLiteral("Odbiorca"), QStringLiteral("[Receiver]"));
    // No variable has this name, so the translation replaces the text of the memo.
    field(type, QStringLiteral("WZ_TYTUL"), QStringLiteral("Tytuł"), QStringLiteral("Title"));
    field(type, QStringLiteral("WZ_MIEJSCEDATA"), QStringLiteral("Miejsce"), QStringLiteral("Place"));
    ASSERT_TRUE(reports->LoadTemplate(QStringLiteral("WZJ.fr3")));
    auto& R = *reports->CurrentReport();
    auto* page = R.findPage(QStringLiteral("Strona"));
    TMirtReports::ApplyWZTranslations(language, type, page, R, main());
    EXPECT_EQ(R.variable(QStringLiteral("WZ_ODBIORCA")).toString(), QStringLiteral("[Receiver]"));
    // The memo for place and date also gets a date format, so that a date in it prints without its
    // time.
    EXPECT_EQ(R.findMemo(page, QStringLiteral("WZ_MIEJSCEDATA"))->format().kind,
              kel::report::DisplayFormat::Kind::Date);
    kel::report::PreparedReport pages;
    ASSERT_TRUE(kel::report::PrepareReport(R, pages));
    const QString dump = kel::report::DumpReport(pages);
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Do: [Receiver]\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Title\"")));

    // Polish: the rows of language -1 give the Polish texts the same way.
    ASSERT_TRUE(reports->LoadTemplate(QStringLiteral("WZJ.fr3")));
    // The template was loaded afresh, so the page is looked up again; the pointer from the first
    // load must not be used for the new content.
    TMirtReports::ApplyWZTranslations(-1, type, reports->CurrentReport()->findPage(QStringLiteral("Strona")),
                                      *reports->CurrentReport(), main());
    EXPECT_EQ(reports->CurrentReport()->variable(QStringLiteral("WZ_ODBIORCA")).toString(), QStringLiteral("Odbiorca"));

    // Unlike the call above, this sets a variable for a field even when the template declares
    // none, as for WZ_TYTUL.
    TMirtReports::SetTranslationVariables(language, type, R, main());
    EXPECT_EQ(R.variable(QStringLiteral("WZ_TYTUL")).toString(), QStringLiteral("Title"));
}

TEST_F(Languages, AmountInWordsSpellsEachDigit)
{
    // The words for the digits are fields with negative IDs: 1 to 9 are at -1 to -9, and 0 is at
    // -10 because it has no negative of its own. The rows must exist for the new language already,
    // since an UPDATE adds none.
    for (int d = 0; d < 10; ++d)
        exec(QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = 'w%1' WHERE X_JEZYK = %2 AND X_POLE = %3")
                 .arg(d)
                 .arg(language)
                 .arg(d == 0 ? -10 : -d));
    // The whole part is spelled digit by digit with dots between, and the hundredths follow as a
    // fraction: 105.07 gives w1.w0.w5 07/100. Rounding to hundredths comes first, so 3.999 becomes
    // 4.00 and gives w4 00/100.
    const struct {
        const char* amount;
        const char* words;
    } cases[] = {{"12", "w1.w2 00/100"}, {"0.5", "w0 50/100"}, {"105.07", "w1.w0.w5 07/100"}, {"3.999", "w4 00/100"}};
    for (const auto& c : cases) {
        QString text;
        TMirtReports::AmountInWordsInLanguage(QStringLiteral("EUR"), language,
                                              text, *kel::Decimal::parse(QString::fromUtf8(c.amount)));
        EXPECT_EQ(text, QString::fromUtf8(c.words)) << c.amount;
    }
    QString polish;
    // Language -1 does not use the digit words; it gives the same text as the ordinary Polish
    // function.
    TMirtReports::AmountInWordsInLanguage(QStringLiteral("PLN"), -1, polish, *kel::Decimal::parse(u"12"));
    EXPECT_EQ(polish, AmountInWords(QStringLiteral("PLN"), *kel::Decimal::parse(u"12")));
}

} // namespace
