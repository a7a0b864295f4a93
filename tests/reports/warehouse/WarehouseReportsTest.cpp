// The warehouse printouts over fixture documents, on the shipped
// templates: template choice, the variables each fills, the lines each
// lists, PDFs read back, and the audit entry of each.

#include "reports/warehouse/WarehouseReports.h"

#include "core/MirtRights.h"
#include "core/vornConversion.h"
#include "platform/report/ReportPrepare.h"
#include "platform/report/ReportRender.h"
#include "tests/reports/output/ReportsFixture.h"
#include "tests/reports/output/SmtpTestServer.h"
#include "core/VornAdminCode.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

using namespace kel::reports;
using kel::test::recorder;

namespace {

// Drives the warehouse print routines against a test database and checks what comes out: the
// chosen template, the report variables, the dumped preview text, the text read back from PDFs,
// the mail sent and the audit entries. A test first builds its documents through md() and direct
// SQL, then prints them through preview() or pdfText(), or sets the output mode itself. SetUp
// installs a preview hook that leaves the prepared pages in previewed, so a preview is judged by
// that string and by the variables of the report still held in reports. Print parameters, output
// mode, folder browser and mail dialog are shared state, so a test sets the ones it depends on
// before it prints. WarehouseMail adds a local SMTP server and a user with mail settings.
class Warehouse : public kel::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so the check is
        // repeated here; without it the statements below would run without the set-up they need.
        if (IsSkipped())
            return;
        // The shipped templates, as the program finds them.
        kel::report::SetReportTemplatesFolder(QString());
        // Both parameters a template or layout depends on start switched off: 3/3 puts the barcode
        // under the goods' name, 11/3 picks the internal issue with prices. Tests that need
        // another value write it themselves through printParam.
        printParam(3, 3, QStringLiteral("False"));
        printParam(11, 3, QStringLiteral("False"));
        // Each preview overwrites the text of the one before and raises the counter, so previews
        // still at 0 proves that no report got as far as being shown. The dump puts texts in
        // double quotes, which is why many expectations search for a quoted string: it must match
        // the whole text and not a part of it.
        kel::report::SetReportPreviewHook([this](const kel::report::PreviewRequest& r) {
            previewed = kel::report::DumpReport(*r.report);
            previews++;
        });
        warehouse = md().warehouse(QStringLiteral("Magazyn Główny"), QStringLiteral("MG"));
        MirtValues.MIASTO_DOK = QStringLiteral("Łódź");
        // The row is inserted just when the table is empty, so that the UPDATE below has something
        // to change. That UPDATE has no WHERE: whichever row the printout reads, it finds this
        // seller.
        exec(QStringLiteral("INSERT INTO PODMIOT (NAZWA) SELECT 'x' WHERE NOT EXISTS (SELECT 1 FROM PODMIOT)"));
        exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia Żółw Sp. z o.o.', ADRES = 'ul. Łąkowa 1', "
                            "NIP = '725-111-22-33'"));
    }
    void TearDown() override
    {
        // A test may install a text printer whose lambda refers to its own local variables. It has
        // to be removed before the next test prints, as those locals are gone by then.
        SetWZTextPrinter({});
        ReportsTest::TearDown();
    }

    // Deletes before inserting, so one row is left for the pair of kind and number however often a
    // test changes it. Calling it several times within a loop over cases is therefore fine.
    void printParam(int kind, int number, const QString& value)
    {
        exec(QStringLiteral("DELETE FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU = %1 AND D_PARAMETR = %2").arg(kind).arg(number));
        value_(QStringLiteral("INSERT INTO PARAMETRY_WYDRUKU (TYPDOKUMENTU, D_PARAMETR, WARTOSC) VALUES (:T, :P, :W) RETURNING ID"),
               {kind, number, value});
    }
    // Forwards to the inherited value(). It is needed because the third parameter of printParam is
    // itself called value and hides the method inside that body.
    QVariant value_(const QString& sql, const QVariantList& params) { return value(sql, params); }
    // Appends RETURNING 1 so that a data-changing statement gives value() a row to read. The SQL
    // passed in must therefore be an INSERT, UPDATE or DELETE with no RETURNING of its own and no
    // closing semicolon; an ON CONFLICT clause is fine, as RETURNING comes after it.
    void run(const QString& sql, const QVariantList& params) { value(sql + QStringLiteral(" RETURNING 1"), params); }

    int customer(const QString& supplierNumber = {})
    {
        const int id = md().customer({.name = QStringLiteral("Sklep Pod Dębem"), .nip = QStringLiteral("727-000-11-22"),
                                      .street = QStringLiteral("ul. Źródlana 2"), .postCode = QStringLiteral("90-001"),
                                      .city = QStringLiteral("Łódź")});
        // The delivery address is filled in for every customer, with or without a supplier number.
        // A test that finds no delivery labels can thus put it down to the number alone and not to
        // a missing address.
        run(QStringLiteral("UPDATE FIRMA SET NRDOSTAWCY = :N, ADRESDOSTAWY = 'ul. Magazynowa 7, Zgierz' WHERE ID = :I"),
            {supplierNumber, id});
        return id;
    }
    // Creates the goods through md() and then writes the barcode and the PKWIU code, which the
    // printouts read, directly into the row. Returns the ID of the goods, as customer() and
    // issue() do for theirs.
    int goods(const QString& name, const QString& symbol, const QString& barcode = {})
    {
        const int id = md().goods({.name = name, .symbol = symbol});
        run(QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K, PKWIU = '25.94.11' WHERE ID = :I"), {barcode, id});
        return id;
    }
    // A goods issue with two lines: 4 × 12.50 in 6 cartons (carton 1) and
    // 10 × 3.15 in 4 cartons (carton 2), and 2 pallets.
    int issue(int firm, int subtype = 0)
    {
        // The subtype stays 0 for an ordinary issue. The write-off test shows what it decides:
        // issues of subtype 1 are listed in that report, one of subtype 0 is not.
        const int wz = md().issue({.warehouse = warehouse, .date = QStringLiteral("2026-12-14 09:30"),
                                   .number = QStringLiteral("7/2026"), .customer = firm, .subtype = subtype});
        // These header fields feed the variables tested below: the 2 pallets enter the volume, the
        // delivery date has its own line, and the order number is printed only for a customer with
        // a supplier number.
        run(QStringLiteral("UPDATE WZ SET PALET = 2, DATADOSTAWY = DATE '2026-12-20', NRZAMOWIENIA = 'ZAM/77', "
                           "UWAGI = 'Dostawa do rampy' WHERE ID = :I"),
            {wz});
        const int a = goods(QStringLiteral("Śruba M6 ocynkowana"), QStringLiteral("SR-M6"), QStringLiteral("5901234123457"));
        const int b = goods(QStringLiteral("Nakrętka M6"), QStringLiteral("NK-M6"), QStringLiteral("5907777000017"));
        const int la = md().issueLine(wz, a, QStringLiteral("4"));
        const int lb = md().issueLine(wz, b, QStringLiteral("10"));
        // The net values follow from here: 4 × 12.50 = 50.00 and 10 × 3.15 = 31.50, together
        // 81.50, the amounts looked for in the PDF. The carton counts add up to 6 + 4 = 10 for the
        // volume, and the two different carton numbers give the grouped templates two groups to
        // caption.
        run(QStringLiteral("UPDATE WZ_X_TOWAR SET CENANETTO = 12.5, KARTONOW = 6, NRKARTONU = 1, WAGANETTO = 1.2, "
                           "WZE_WAGA_BRUTTO = 1.5 WHERE ID = :I"),
            {la});
        run(QStringLiteral("UPDATE WZ_X_TOWAR SET CENANETTO = 3.15, KARTONOW = 4, NRKARTONU = 2, WAGANETTO = 0.8, "
                           "WZE_WAGA_BRUTTO = 1 WHERE ID = :I"),
            {lb});
        return wz;
    }

    // Preview: the prepared pages as text.
    int preview(const std::function<int()>& print)
    {
        // Clears the text first, so that a print refused before the hook runs leaves an empty
        // string and not the pages of the preview before it. The return value is that of the print
        // routine, which is orFailed for a preview through this hook even when the pages were
        // prepared.
        reports->SetOutputMode(OutputMode::Preview);
        previewed.clear();
        return print();
    }
    // PDF into a fresh folder: the text of the one file written.
    QString pdfText(const std::function<int()>& print, const QString& expectedFile, const QString& pngName = {})
    {
        // The hook answers the question for a target folder without a dialog. It refers to the
        // member m_out, which lives as long as the test. Hook and mode must both be set before
        // print() runs below.
        kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return m_out.path(); });
        reports->SetOutputMode(OutputMode::Pdf);
        // A failed expectation here does not end the method, so the folder's content is still
        // listed by the next check, which helps to tell a wrong file name from a missing file.
        // Slashes of a document number are underscores in the file name: WZ 7/2026 is saved as WZ
        // 7_2026.pdf.
        EXPECT_EQ(print(), orSaved);
        const QString file = m_out.filePath(expectedFile);
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString() << " in " << QDir(m_out.path()).entryList().join(u',').toStdString();
        if (!pngName.isEmpty()) {
            // The first page, to be looked at.
            QString folder = qEnvironmentVariable("KEL_TEST_ARTIFACTS");
            // With no artifacts folder named in the environment the picture goes to the current
            // directory. The tests that loop over many documents differ: they make no pictures in
            // that case.
            if (folder.isEmpty())
                folder = QDir::currentPath();
            QDir().mkpath(folder);
            kel::test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("1"), QStringLiteral("-singlefile"), file,
                                                          QDir(folder).filePath(pngName)});
        }
        // The final dash sends the text to standard output, which runTool hands back. The -layout
        // switch keeps the columns of a table row on one line, padded with blanks, so a test may
        // cut out a line but must not rely on the number of blanks.
        return kel::test::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    }
    QString variable(const QString& name) const
    {
        return reports->CurrentReport() ? reports->CurrentReport()->variable(name).toString() : QStringLiteral("<none>");
    }
    // Counts the entries with an ID above m_lastLog, which keeps older log rows out of the result.
    // The last argument is a LIKE pattern: without a % it has to match the whole description, and
    // a % or _ inside it acts as a wildcard.
    int audits(int right, const QString& group, const QString& like)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = :R AND GRUPA = :G AND OPIS LIKE :O AND ID > :I"),
                     {right, group, like, m_lastLog});
    }

    // One folder for the whole test. Google Test builds a new fixture object for each test, so it
    // starts empty, and a test that expects no file can simply check that the folder is still
    // empty.
    QTemporaryDir m_out;
    QString previewed;
    int previews = 0;
    int warehouse = 0;
};

TEST_F(Warehouse, TheTemplateOfEachKindAndVariant)
{
    struct Case {
        int kind;
        bool grouped;
        bool internalWithPrices;
        const char* name;
    };
    // Kind 3 follows the parameter for internal issues with prices, while kinds 4 and 6 follow the
    // grouping. Kinds 5 and 7 have no template, and for 5 setting both flags does not change that;
    // the empty name is what PrintWZ later turns into its refusal.
    const Case cases[] = {
        {0, false, false, "WZ.fr3"},           {1, false, false, "WZ_BCEN.fr3"},
        {2, true, false, "WZ_TOWARY.fr3"},     {3, false, true, "WZ_WEWN.fr3"},
        {3, false, false, "WZ_WEWN_BCEN.fr3"}, {4, true, false, "WZ_KARTONY_G.fr3"},
        {4, false, false, "WZ_KARTONY.fr3"},   {6, true, false, "WZ_TRANSPORT_G.fr3"},
        {6, false, false, "WZ_TRANSPORT.fr3"}, {5, false, false, ""},
        {5, true, true, ""},                   {7, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The parameter is a database row that outlives the case, so it is written in every pass,
        // also when it is off. The lower-case "true" used here counts as on, just as the "True" of
        // the barcode test does.
        printParam(11, 3, c.internalWithPrices ? QStringLiteral("true") : QStringLiteral("False"));
        EXPECT_EQ(GetWZTemplate(c.kind, c.grouped), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(GetPZTemplate(0), QStringLiteral("PZ.fr3"));
    EXPECT_EQ(GetPZTemplate(1), QStringLiteral("PZ_WEWN.fr3"));
    // A receipt kind outside 0 and 1 gives an empty name and no default template; PrintPZ refuses
    // such a kind, as a later test shows with 2.
    EXPECT_EQ(GetPZTemplate(2), QString());
    EXPECT_EQ(GetMMTemplate(false), QStringLiteral("MM.fr3"));
    EXPECT_EQ(GetMMTemplate(true), QStringLiteral("MM_ZAMIENNIK.fr3"));
}

TEST_F(Warehouse, CartonsAndTransportFollowTheIssuesGrouping)
{
    const int wz = issue(customer());
    // Grouping is a column of the issue and not an argument of PrintWZ, so the test changes the
    // stored row between prints. Each setting is printed as kind 4 and as kind 6, four prints in
    // all.
    for (int grouped : {1, 0}) {
        run(QStringLiteral("UPDATE WZ SET B_WZE_GRUPUJ_KARTONY = :G WHERE ID = :I"), {grouped, wz});
        for (int kind : {4, 6}) {
            SCOPED_TRACE(QStringLiteral("kind %1 grouped %2").arg(kind).arg(grouped).toStdString());
            EXPECT_EQ(preview([&] { return PrintWZ(*reports, wz, main(), 0, false, -1, false, kind, 1); }), orFailed);
            const QString file = QFileInfo(reports->TemplatePath()).fileName();
            // The template's name as GetWZTemplate gives it ends in .fr3, but the file loaded is
            // the .xml of the same base name. Kind 4 with grouping on, for example, must load
            // WZ_KARTONY_G.xml.
            EXPECT_EQ(file, QStringLiteral("%1%2.xml").arg(kind == 4 ? u"WZ_KARTONY" : u"WZ_TRANSPORT", grouped ? u"_G" : u""));
            EXPECT_TRUE(previewed.contains(QStringLiteral("Śruba M6 ocynkowana"))) << previewed.toStdString();
            // Grouped: a caption per carton, and the cartons in order.
            EXPECT_EQ(previewed.contains(QStringLiteral("\"Nr kartonu 2\"")), grouped == 1) << previewed.toStdString();
        }
    }
    // orFailed is also what a refusal returns. With no message recorded, the four results above
    // can be told from refused prints.
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(Warehouse, AnIssueKindWithoutATemplateIsRefused)
{
    const int wz = issue(customer());
    // The folder is supplied although no file is expected: had the routine gone on to save, the
    // PDF would land in m_out and the check for an empty folder would catch it.
    kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return m_out.path(); });
    reports->SetOutputMode(OutputMode::Pdf);
    EXPECT_EQ(PrintWZ(*reports, wz, main(), 0, false, -1, false, 5, 1), orFailed);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak szablonu wydruku dla tego rodzaju wydania (5)."));
    EXPECT_TRUE(QDir(m_out.path()).isEmpty());
    // The refusal comes before any auditing, so a print that never happened leaves no entry.
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(Warehouse, TheBarcodeFlagAndTheBarcodeParameter)
{
    const int wz = issue(customer());
    struct Case {
        bool flag;
        const char* param;
        const char* variable;
        bool barcodeLine;
        bool barcodeColumn;
    };
    // Flag and parameter are separate inputs: KODKRESKOWY mirrors the flag alone, while the line
    // under the name needs the parameter on and the flag off. In the first case both are on, which
    // shows which of them wins.
    const Case cases[] = {
        {true, "True", "1", false, true},   // the flag wins over 3/3: a column, no line under the name
        {false, "True", "0", true, false},  // 3/3: "KOD PAS.:" under each name
        {false, "False", "0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        printParam(3, 3, QString::fromLatin1(c.param));
        preview([&] { return PrintWZ(*reports, wz, main(), 0, c.flag, -1, false, 0, 1); });
        EXPECT_EQ(variable(QStringLiteral("KODKRESKOWY")), QString::fromLatin1(c.variable));
        // The dump writes a line break inside a text as a backslash and an n, hence the doubled
        // backslash. Name and barcode must stand in one text, with the code directly below the
        // name.
        EXPECT_EQ(previewed.contains(QStringLiteral("Śruba M6 ocynkowana\\nKOD PAS.: 5901234123457")), c.barcodeLine)
            << previewed.toStdString();
        EXPECT_EQ(previewed.contains(QStringLiteral("\"Kod kreskowy\"")), c.barcodeColumn);
        // The barcode column takes the place of the symbol column, so the symbol has to be missing
        // exactly when the barcode column is there.
        EXPECT_EQ(previewed.contains(QStringLiteral("\"SR-M6\"")), !c.barcodeColumn);
    }
}

TEST_F(Warehouse, DeliveryLabelsOnlyForACustomerWithASupplierNumber)
{
    // A number made of blanks counts as none. Both customers have the same delivery address and
    // both issues the same order number, so the supplier number is the one difference that can
    // switch the labels.
    for (const QString& number : {QStringLiteral("  "), QStringLiteral("DOST-991")}) {
        SCOPED_TRACE(number.toStdString());
        const int wz = issue(customer(number));
        preview([&] { return PrintWZ(*reports, wz, main(), 0, false, -1, false, 0, 1); });
        const bool labels = !number.trimmed().isEmpty();
        EXPECT_EQ(variable(QStringLiteral("AD")), labels ? QStringLiteral("Adres dostawy:") : QString());
        EXPECT_EQ(variable(QStringLiteral("ND")), labels ? QStringLiteral("Nr dostawcy:") : QString());
        EXPECT_EQ(variable(QStringLiteral("NZ")), labels ? QStringLiteral("Do zamówienia:") : QString());
        EXPECT_EQ(previewed.contains(QStringLiteral("Adres dostawy: ul. Magazynowa 7, Zgierz")), labels);
        EXPECT_EQ(previewed.contains(QStringLiteral("Do zamówienia: ZAM/77")), labels);
    }
}

TEST_F(Warehouse, VolumeWeightDeliveryDateAndInvoiceOfAnIssue)
{
    const int firm = customer();
    const int wz = issue(firm);
    // 10 cartons and 2 pallets: 10 × 0.015 + 2 × 0.192 = 0.534.
    run(QStringLiteral("INSERT INTO WZ_KARTON (X_WZ, NRKARTONU, WAGABRUTTO) VALUES (:W, 1, 2.5), (:W, 2, NULL), "
                       "(:W, 3, 1.125)"),
        {wz});
    // The invoice, issue and delivery dates are three different days, 13, 14 and 20 December, so a
    // variable filled from the wrong document shows up in the checks below.
    const int fs = md().invoice({.customer = firm, .date = QStringLiteral("2026-12-13 10:00"), .number = QStringLiteral("FS 12/2026")});
    run(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    preview([&] { return PrintWZ(*reports, wz, main(), 0, false, -1, false, 0, 1); });
    // The computed 0.534 is printed with two decimals and a decimal comma.
    EXPECT_EQ(variable(QStringLiteral("OBJETOSC")), QStringLiteral("0,53"));
    // The weight is the sum over the carton rows, 2.5 + 1.125 = 3.625. The carton whose weight is
    // NULL adds nothing and does not turn the sum into NULL, and the gross weights of the issue's
    // lines are not what is added up.
    EXPECT_EQ(variable(QStringLiteral("WAGA_BRUTTO_SUMA")), QStringLiteral("3,625"));
    // Formats the expected dates with the formatter of the reports themselves, so the test does
    // not hang on one fixed date pattern.
    const auto shortDate = [](int y, int m, int d) { return kel::report::DisplayFormat::shortDate().apply(QDate(y, m, d)); };
    EXPECT_EQ(variable(QStringLiteral("DATA_DOSTAWY")), QStringLiteral("Data dostawy: ") + shortDate(2026, 12, 20));
    EXPECT_EQ(variable(QStringLiteral("WZ_NR_FAKTURY")), QStringLiteral("do faktury VAT nr FS 12/2026 z dnia ") + shortDate(2026, 12, 13));
    // The cartons packing list words it from its fields, in the printout language.
    preview([&] { return PrintWZ(*reports, wz, main(), 0, false, -1, false, 6, 1); });
    EXPECT_EQ(variable(QStringLiteral("WZ_NR_FAKTURY")),
              QStringLiteral("dostawa do faktury VAT nr FS 12/2026 z dnia ") + shortDate(2026, 12, 13));
    // Without a delivery date or invoice both stay empty.
    run(QStringLiteral("UPDATE WZ SET DATADOSTAWY = NULL WHERE ID = :I"), {wz});
    // Removes just the link between issue and invoice. The invoice itself remains, so an empty
    // variable shows that the routine goes through the link and does not look for an invoice of
    // the same customer.
    run(QStringLiteral("DELETE FROM WZ_X_FS WHERE X_WZ = :I"), {wz});
    preview([&] { return PrintWZ(*reports, wz, main(), 0, false, -1, false, 0, 1); });
    EXPECT_EQ(variable(QStringLiteral("DATA_DOSTAWY")), QString());
    EXPECT_EQ(variable(QStringLiteral("WZ_NR_FAKTURY")), QString());
}

TEST_F(Warehouse, AnIssueReadsItsOwnUnsavedTransaction)
{
    // Printed from its window before it is saved, the issue and its
    // cartons exist only on the window's connection.
    auto c = kel::test::openCompany();
    // Everything created through own stays uncommitted on this second connection. Warehouse and
    // customer come from the fixture's md() instead, outside this transaction, and the new issue
    // refers to them.
    c->exec(QStringLiteral("BEGIN"));
    kel::test::MasterData own(*c);
    const int wz = own.issue({.warehouse = warehouse, .number = QStringLiteral("9/2026"), .customer = customer()});
    const int g = own.goods({.name = QStringLiteral("Klej"), .symbol = QStringLiteral("KL")});
    const int line = own.issueLine(wz, g, QStringLiteral("1"));
    // run() would go through the fixture's connection, where this line is not visible, so the
    // update names the window's connection. The 10 cartons without pallets give the volume
    // expected below: 10 × 0.015 = 0.15.
    kel::test::value(*c, QStringLiteral("UPDATE WZ_X_TOWAR SET KARTONOW = 10 WHERE ID = :I RETURNING 1"), {line});
    // Passes *c where the other tests pass main(). A query made through main() would not see the
    // uncommitted issue, so both the cartons and the number have to be read through the connection
    // given.
    preview([&] { return PrintWZ(*reports, wz, *c, 0, false, -1, false, 0, 1); });
    EXPECT_EQ(variable(QStringLiteral("OBJETOSC")), QStringLiteral("0,15"));
    EXPECT_TRUE(previewed.contains(QStringLiteral("WZ 9/2026"))) << previewed.toStdString();
    // Discards the issue, its goods and its line, so nothing written in this transaction reaches
    // the shared database.
    c->exec(QStringLiteral("ROLLBACK"));
}

TEST_F(Warehouse, TheIssueAsAPdfWithItsAuditEntry)
{
    const int wz = issue(customer(QStringLiteral("DOST-991")));
    const QString text =
        pdfText([&] { return PrintWZ(*reports, wz, main(), 0, false, -1, false, 0, 1); }, QStringLiteral("WZ 7_2026.pdf"),
                QStringLiteral("WZ"));
    for (const QString& expected : {QStringLiteral("WZ 7/2026"), QStringLiteral("Sklep Pod Dębem"), QStringLiteral("Źródlana"),
                                    QStringLiteral("Śruba M6 ocynkowana"), QStringLiteral("Nakrętka M6"),
                                    QStringLiteral("50,00"), QStringLiteral("31,50"), QStringLiteral("81,50"),
                                    QStringLiteral("Magazyn Główny"), QStringLiteral("Strona 1 z 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The pattern has no wildcard, so the whole description must match. The audit keeps the slash
    // of the document number, unlike the file name.
    EXPECT_EQ(audits(402, QStringLiteral("Dokumenty magazynowe"), QStringLiteral("Eksport dokumentu \"WZ 7/2026\" do pliku pdf")), 1);
}

TEST_F(Warehouse, EveryWarehouseDocumentTemplatePrints)
{
    // Each variant fills from its kind's queries: none may name a field or
    // variable the routine does not give. The first page of each is kept
    // as a picture to be looked at.
    const int firm = customer(QStringLiteral("DOST-991"));
    const int wz = issue(firm);
    const int pz = md().receipt({.warehouse = warehouse, .number = QStringLiteral("3/2026"), .supplier = firm});
    md().receiptLine(pz, goods(QStringLiteral("Kołek 8"), QStringLiteral("KL-8")), QStringLiteral("5"));
    // Source and target are the same warehouse, bound once as :A; for this test it is enough that
    // both fields are filled. The move with two different warehouses is printed in a later test.
    const int mm = value(QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) VALUES "
                                        "('2026-12-15 08:00', '4/2026', :A, :A) RETURNING ID"),
                         {warehouse})
                       .toInt();
    // Cases share one issue and one move, so before() has to put the stored row and the print
    // parameter in the state the template choice depends on, right ahead of its print().
    struct Case {
        std::function<int()> print;
        std::function<void()> before;
    };
    // The parameters are captured by value because the lambdas run long after wzKind has returned.
    // The documents and the fixture are captured by reference and live until the end of the test.
    auto wzKind = [&](int kind, int grouped, const char* internalWithPrices = "False") {
        return Case{[&, kind] { return PrintWZ(*reports, wz, main(), 0, false, -1, false, kind, 1); },
                    [&, grouped, internalWithPrices] {
                        run(QStringLiteral("UPDATE WZ SET B_WZE_GRUPUJ_KARTONY = :G WHERE ID = :I"), {grouped, wz});
                        printParam(11, 3, QString::fromLatin1(internalWithPrices));
                    }};
    };
    auto mmKind = [&](bool substitutes) {
        return Case{[&] { return PrintMM(*reports, mm, main(), 0, false, 1); },
                    [&, substitutes] { run(QStringLiteral("UPDATE MM SET B_ZAMIENNIK = :B WHERE ID = :I"), {substitutes, mm}); }};
    };
    const std::vector<Case> cases{
        wzKind(0, 0), wzKind(1, 0), wzKind(2, 0), wzKind(3, 0, "True"), wzKind(3, 0), wzKind(4, 0), wzKind(4, 1),
        wzKind(6, 0), wzKind(6, 1),
        {[&] { return PrintPZ(*reports, pz, main(), 0, false, 0, 1); }, [] {}},
        {[&] { return PrintPZ(*reports, pz, main(), 0, false, 1, 1); }, [] {}},
        mmKind(false), mmKind(true),
    };
    QSet<QString> printed;
    for (const Case& c : cases) {
        c.before();
        QTemporaryDir out;
        kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return out.path(); });
        reports->SetOutputMode(OutputMode::Pdf);
        // The result is kept and checked further down, because the template path that names the
        // case in a failure message is known only once the print has run.
        const int result = c.print();
        const QString name = QFileInfo(reports->TemplatePath()).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(result, orSaved) << shownTexts().join(u'\n').toStdString();
        printed.insert(name);
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        const QString folder = qEnvironmentVariable("KEL_TEST_ARTIFACTS");
        if (!folder.isEmpty() && !files.isEmpty())
            kel::test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                          QStringLiteral("-singlefile"), out.filePath(files[0]),
                                                          QDir(folder).filePath(name)});
    }
    // Nine issue variants, two receipts and two moves make 13 cases. A set of 13 names proves that
    // no two of them fell back on the same template.
    EXPECT_EQ(printed.size(), 13);
    EXPECT_TRUE(recorder().messages().empty()) << shownTexts().join(u'\n').toStdString();
}

TEST_F(Warehouse, AReceiptKindWithoutATemplateIsRefused)
{
    const int pz = md().receipt({.warehouse = warehouse, .number = QStringLiteral("8/2026")});
    reports->SetOutputMode(OutputMode::Preview);
    EXPECT_EQ(PrintPZ(*reports, pz, main(), 0, false, 2, 1), orFailed);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Brak szablonu wydruku dla tego rodzaju przyjęcia (2)."));
    // Preview mode would have reached the hook if a report had been prepared, so the untouched
    // counter shows that the refusal came first.
    EXPECT_EQ(previews, 0);
}

TEST_F(Warehouse, ATranslatedCartonsPackingList)
{
    const int wz = issue(customer());
    const int language = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('angielski') RETURNING ID")).toInt();
    // These fields are captions of the packing list. ON CONFLICT overwrites a translation already
    // stored for the pair of language and field, so the insert cannot fail on a duplicate.
    for (auto [field, text] : {std::pair{3078, "PACKING LIST"}, std::pair{3081, "From warehouse:"},
                               std::pair{3085, "Goods"}, std::pair{3079, "Seller:"}, std::pair{3083, "Received by:"}})
        run(QStringLiteral("INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE) VALUES (:J, :P, :T) "
                           "ON CONFLICT (X_JEZYK, X_POLE) DO UPDATE SET TLUMACZENIE = EXCLUDED.TLUMACZENIE"),
            {language, field, QString::fromLatin1(text)});
    // The language goes in where the other tests pass -1 and get the Polish captions.
    preview([&] { return PrintWZ(*reports, wz, main(), 0, false, language, false, 4, 1); });
    // The texts show how a translation is used: "From warehouse:" is joined with the warehouse's
    // name in a single text. "Received by:" is searched with its closing quote only, so other
    // characters may stand before it in the same text.
    for (const QString& expected : {QStringLiteral("\"PACKING LIST\""), QStringLiteral("\"From warehouse: Magazyn Główny\""),
                                    QStringLiteral("\"Goods\""), QStringLiteral("\"Seller:\""), QStringLiteral("Received by:\"")})
        EXPECT_TRUE(previewed.contains(expected)) << expected.toStdString() << "\n" << previewed.toStdString();
    // A caption without a translation keeps its Polish text.
    EXPECT_TRUE(previewed.contains(QStringLiteral("\"Symbol\"")));
}

// ---- the other documents and the reports

TEST_F(Warehouse, EachDocumentAsAPdfWithItsAuditEntry)
{
    const int firm = customer();
    const int a = goods(QStringLiteral("Śruba M6 ocynkowana"), QStringLiteral("SR-M6"));
    const int b = goods(QStringLiteral("Nakrętka M6"), QStringLiteral("NK-M6"));
    const int second = md().warehouse(QStringLiteral("Magazyn Zachodni"), QStringLiteral("MZ"));

    const int pz = md().receipt({.warehouse = warehouse, .number = QStringLiteral("3/2026"), .supplier = firm});
    // 5 × 7.20 gives the 36,00 looked for in the receipt's PDF.
    md().receiptLine(pz, a, QStringLiteral("5"), QStringLiteral("7.20"));
    // The purchase invoice has two numbers, its own NR and the NRORG. The printouts must quote the
    // latter, FV/55/2026, both on the receipt and on the internal invoice.
    const int fz = value(QStringLiteral("INSERT INTO FZ (NR, NRORG, DATA, DATAWYSTAWIENIA, X_FIRMA) VALUES "
                                        "('FZ 1/2026', 'FV/55/2026', '2026-12-10', DATE '2026-12-10', :F) RETURNING ID"),
                         {firm})
                       .toInt();
    run(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});

    const int mm = value(QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2, B_ZAMIENNIK) VALUES "
                                        "('2026-12-15 08:00', '4/2026', :A, :B, true) RETURNING ID"),
                         {warehouse, second})
                       .toInt();
    // The two quantities differ on purpose of the check: the printed value 21,60 is 3 × 7.20, from
    // ILOSC, whereas ILOSC_ZAMIENNIK would give 14,40.
    run(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, ILOSC_ZAMIENNIK, CENANETTO, LP) VALUES "
                       "(:M, :T, 3, 2, 7.2, 1)"),
        {mm, a});

    // The stored number is 2/2026 while the printed title reads WNT/2/2026, so the prefix is added
    // by the routine. The gross amount of 123 is checked twice, in figures and in words.
    const int fzw = value(QStringLiteral("INSERT INTO FZW (DATA, NR, X_FZ, X_WALUTA, KURS, RABAT, WARTOSCNETTO, KWOTAVAT, "
                                         "WARTOSCBRUTTO) VALUES ('2026-12-12 12:00', '2/2026', :F, -1, 1, 5, 100, 23, 123) "
                                         "RETURNING ID"),
                          {fz})
                        .toInt();
    run(QStringLiteral("INSERT INTO FZW_X_POZYCJA (X_FZW, TOWAR, JM, VAT, CENANETTO, ILOSC, WARTOSCNETTOEU, WARTOSCNETTOZL, "
                       "WARTOSCBRUTTOZL) VALUES (:F, 'Śruba M6 ocynkowana', 'szt', '23%', 20, 5, 100, 100, 123)"),
        {fzw});

    const int zo = value(QStringLiteral("INSERT INTO ZO (DATA, NR, X_FIRMA) VALUES ('2026-12-11 10:00', '5/2026', :F) RETURNING ID"),
                         {firm})
                       .toInt();
    run(QStringLiteral("INSERT INTO ZO_X_TOWAR (X_ZO, X_TOWAR, ILOSC, ILOSCDOREALIZACJI, LP, X_MAGAZYN) VALUES "
                       "(:Z, :T, 12, 8, 1, :M)"),
        {zo, b, warehouse});

    const int dd = value(QStringLiteral("INSERT INTO DD (DATA, NR, X_FIRMA) VALUES ('2026-12-09 10:00', '6/2026', :F) RETURNING ID"),
                         {firm})
                       .toInt();
    run(QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW, X_TOWARP, ILOSCP) VALUES (:D, :A, 7, :B, 2)"),
        {dd, a, b});

    const QString invoiceDate = kel::report::DisplayFormat::shortDate().apply(QDate(2026, 12, 10));
    // An empty file name leaves the name unchecked, as for the ZO. The audited text becomes part
    // of a LIKE pattern, so the "%5/2026" of that document accepts whatever stands before its
    // number.
    struct Case {
        QString png;
        std::function<int()> print;
        QString file;
        QStringList texts;
        int right;  // 0: no audit entry
        QString group;
        QString audited;
    };
    const Case cases[] = {
        {"PZ", [&] { return PrintPZ(*reports, pz, main(), 0, false, 0, 1); }, "PZ 3_2026.pdf",
         {"PZ 3/2026", "Do faktury zakupu nr FV/55/2026 z dnia " + invoiceDate, "Dostawca", "Sklep Pod Dębem",
          "Hurtownia Żółw Sp. z o.o.", "Śruba M6 ocynkowana", "36,00"},
         402, "Dokumenty magazynowe", "PZ 3/2026"},
        {"MM_ZAMIENNIK", [&] { return PrintMM(*reports, mm, main(), 0, false, 1); }, "MM 4_2026.pdf",
         {"MM 4/2026", "Z magazynu: Magazyn Główny", "Do magazynu: Magazyn Zachodni", "zamiennika", "21,60"},
         402, "Dokumenty magazynowe", "MM 4/2026"},
        {"FZW", [&] { return PrintFZW(*reports, fzw, main(), 0, false, 1); }, "FAKTURA VAT wewnętrzna WNT_2_2026.pdf",
         {"FAKTURA VAT wewnętrzna WNT/2/2026", "Z rabatem 5%", "Wartość brutto: 123,00 zł",
          "Słownie: " + AmountInWords(QStringLiteral("zł"), kel::Decimal(123)), "Data faktury zakupu FV/55/2026: " + invoiceDate,
          "Sklep Pod Dębem"},
         202, "Dokumenty zakupu", "FAKTURA VAT wewnętrzna WNT/2/2026"},
        {"ZO", [&] { return PrintZO(*reports, zo, main(), 1); }, "",
         {"5/2026", "Zamawiający", "Sklep Pod Dębem", "Nakrętka M6", "Magazyn Główny"}, 402, "Dokumenty magazynowe", "%5/2026"},
        {"DD", [&] { return PrintDD(*reports, dd, main(), 0, false, 1); }, "DOWÓD DOSTAWY-ODBIORU 6_2026.pdf",
         {"DOWÓD DOSTAWY-ODBIORU 6/2026", "Śruba M6 ocynkowana", "Nakrętka M6", "Odbiorca", "Sklep Pod Dębem"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png.toStdString());
        // Every case gets its own folder, so the count of exactly one file below is not disturbed
        // by earlier cases. The folder is deleted at the end of the pass, so the hook has to be
        // set again for each case.
        QTemporaryDir out;
        kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return out.path(); });
        reports->SetOutputMode(OutputMode::Pdf);
        ASSERT_EQ(c.print(), orSaved) << shownTexts().join(u'\n').toStdString();
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        // Ends the test when the count is wrong, because files[0] below needs an entry to read.
        ASSERT_EQ(files.size(), 1);
        if (!c.file.isEmpty())
            EXPECT_EQ(files[0], c.file);
        const QString pdf = out.filePath(files[0]);
        const QString text = kel::test::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Columns of the layout may pad a text with blanks of their own.
        for (const QString& expected : c.texts)
            EXPECT_TRUE(text.simplified().contains(expected.simplified())) << expected.toStdString() << "\n" << text.toStdString();
        if (c.right)
            EXPECT_EQ(audits(c.right, c.group, QStringLiteral("Eksport dokumentu \"%1\" do pliku pdf").arg(c.audited)), 1);
        else
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE :O AND ID > :I"),
                            {QStringLiteral("%6/2026%"), m_lastLog}),
                      0);
        const QString folder = qEnvironmentVariable("KEL_TEST_ARTIFACTS");
        if (!folder.isEmpty())
            kel::test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                          QStringLiteral("-singlefile"), pdf, QDir(folder).filePath(c.png)});
    }
    EXPECT_TRUE(recorder().messages().empty()) << shownTexts().join(u'\n').toStdString();
}

TEST_F(Warehouse, AStocktakingListsAllLinesOrOnlyTheDifferences)
{
    // The three lines cover no difference, a shortfall and a surplus: 10 to 10, 10 to 7 and 4 to
    // 5.5. The fractional quantity makes the surplus worth 1.5 × 4 = 6.00, which cancels the
    // shortfall of 3 × 2.
    const int iw = value(QStringLiteral("INSERT INTO IW (DATA, NR, X_MAGAZYN) VALUES ('2026-12-31 18:00', '1/2026', :M) RETURNING ID"),
                         {warehouse})
                       .toInt();
    const int same = goods(QStringLiteral("Podkładka 6"), QStringLiteral("PD-6"));
    const int less = goods(QStringLiteral("Wkręt 4x30"), QStringLiteral("WK-430"));
    const int more = goods(QStringLiteral("Kołek 8"), QStringLiteral("KL-8"));
    run(QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, STAN, STANPO, ILOSC, CENANETTO, LP) VALUES "
                       "(:I, :A, 10, 10, 0, 1, 1), (:I, :B, 10, 7, -3, 2, 2), (:I, :C, 4, 5.5, 1.5, 4, 3)"),
        {iw, same, less, more});
    for (bool all : {true, false}) {
        SCOPED_TRACE(all);
        preview([&] { return PrintIW(*reports, iw, main(), 0, all, 1); });
        // The line without a difference is the one that depends on the argument; the shortfall and
        // the surplus are listed in both passes.
        EXPECT_EQ(previewed.contains(QStringLiteral("Podkładka 6")), all) << previewed.toStdString();
        EXPECT_TRUE(previewed.contains(QStringLiteral("Wkręt 4x30")));
        EXPECT_TRUE(previewed.contains(QStringLiteral("Kołek 8")));
        // The value of the differences: -3 × 2 + 1.5 × 4.
        EXPECT_TRUE(previewed.contains(QStringLiteral("\"-6,00\"")));
        EXPECT_TRUE(previewed.contains(QStringLiteral("\"0,00\"")));
    }
    const QString text = pdfText([&] { return PrintIW(*reports, iw, main(), 0, false, 1); }, QStringLiteral("IW 1_2026.pdf"),
                                 QStringLiteral("IW"));
    EXPECT_TRUE(text.contains(QStringLiteral("Magazyn: Magazyn Główny"))) << text.toStdString();
    EXPECT_EQ(audits(402, QStringLiteral("Dokumenty magazynowe"), QStringLiteral("%IW 1/2026%")), 1);
}

// A shortfall drawn from two batches prints a row per batch, each at the
// batch's price, so that every row's price times difference is its value
// and the total is what the stock lost; the line's number and stocks print
// once.
TEST_F(Warehouse, AStocktakingPrintsAShortfallARowPerBatchThatMultipliesOut)
{
    const int less = goods(QStringLiteral("Wkręt 5x40"), QStringLiteral("WK-540"));
    const int older = md().receipt({.warehouse = warehouse, .date = QStringLiteral("2026-12-01 10:00"), .number = QStringLiteral("P/1")});
    md().receiptLine(older, less, QStringLiteral("2"), QStringLiteral("3.00"));
    const int newer = md().receipt({.warehouse = warehouse, .date = QStringLiteral("2026-12-02 10:00"), .number = QStringLiteral("P/2")});
    md().receiptLine(newer, less, QStringLiteral("3"), QStringLiteral("5.00"));
    const int iw = value(QStringLiteral("INSERT INTO IW (DATA, NR, X_MAGAZYN) VALUES ('2026-12-31 18:00', '2/2026', :M) RETURNING ID"),
                         {warehouse})
                       .toInt();
    // The stock falls from 5 to 1, so 4 pieces are missing. The older batch gives its 2 at 3.00
    // and the newer one 2 of its 3 at 5.00: -6.00 and -10.00, together -16.00. The line's own
    // price of 2 would make -8.00 and must not be used.
    run(QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, STAN, STANPO, ILOSC, CENANETTO, LP) VALUES (:I, :T, 5, 1, -4, 2, 1)"),
        {iw, less});
    value(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"), {});
    preview([&] { return PrintIW(*reports, iw, main(), 0, false, 1); });
    for (const char* printed : {"\"-2\"", "\"3,00\"", "\"-6,00\"", "\"5,00\"", "\"-10,00\"", "\"-16,00\""})
        EXPECT_TRUE(previewed.contains(QString::fromUtf8(printed))) << printed << "\n" << previewed.toStdString();
    // Not the line's own price.
    EXPECT_FALSE(previewed.contains(QStringLiteral("\"-8,00\""))) << previewed.toStdString();
    // The goods' name stands on both batch rows, so it occurs exactly twice.
    EXPECT_EQ(previewed.count(QStringLiteral("Wkręt 5x40")), 2);
}

TEST_F(Warehouse, TheWriteOffReportFiltersByPeriodTypeAndCustomer)
{
    const int firm = customer();
    const int other = md().customer({.name = QStringLiteral("Inny Odbiorca")});
    const int broken = value(QStringLiteral("INSERT INTO TYPROZCHODU (NAZWA) VALUES ('Uszkodzenie') RETURNING ID")).toInt();
    const int expired = value(QStringLiteral("INSERT INTO TYPROZCHODU (NAZWA) VALUES ('Przeterminowanie') RETURNING ID")).toInt();
    // Creates an issue with one line of 2 pieces at a purchase price of 4.25, worth 8.50. The
    // first five letters of the name serve as the symbol, and subtype 1 makes the issue a
    // write-off unless the caller says otherwise.
    auto writeOff = [&](const QString& date, const QString& nr, int customerId, int type, const QString& name, int subtype = 1) {
        const int wz = md().issue({.warehouse = warehouse, .date = date, .number = nr, .customer = customerId, .subtype = subtype});
        const int line = md().issueLine(wz, goods(name, name.left(5)), QStringLiteral("2"));
        run(QStringLiteral("UPDATE WZ_X_TOWAR SET X_TYPROZCHODU = :T, CENAZAKUPU = 4.25 WHERE ID = :I"), {type, line});
    };
    writeOff(QStringLiteral("2026-11-03 10:00"), QStringLiteral("L1"), firm, broken, QStringLiteral("Szkło rozbite"));
    // One minute before the end of the last day of the period, and still listed: the end date
    // covers the whole day. L3, at midnight right after it, is already outside.
    writeOff(QStringLiteral("2026-11-30 23:59"), QStringLiteral("L2"), other, expired, QStringLiteral("Jogurt stary"));
    writeOff(QStringLiteral("2026-12-01 00:00"), QStringLiteral("L3"), firm, broken, QStringLiteral("Poza okresem"));
    // Differs from a write-off just in its subtype: date, customer and type would all pass the
    // filters, so its absence proves that the subtype is tested.
    writeOff(QStringLiteral("2026-11-10 10:00"), QStringLiteral("S1"), firm, broken, QStringLiteral("Zwykła sprzedaż"), 0);
    struct Case {
        int customerId;
        int type;
        QStringList shown;
        QStringList hidden;
    };
    // A 0 for customer or type means no filter. Three cases cover neither filter, the type alone
    // and the customer alone.
    const Case cases[] = {
        {0, 0, {"Szkło rozbite", "Jogurt stary"}, {"Poza okresem", "Zwykła sprzedaż"}},
        {0, broken, {"Szkło rozbite"}, {"Jogurt stary"}},
        {other, 0, {"Jogurt stary"}, {"Szkło rozbite"}},
    };
    for (const Case& c : cases) {
        // The end of the period comes before its start in the argument list, here as in
        // PrintRaportKoszty.
        preview([&] {
            return PrintRaportStrat(*reports, c.customerId, c.customerId ? QStringLiteral("Inny Odbiorca") : QString(), 1,
                                    QDate(2026, 11, 30), QDate(2026, 11, 1), QString(), c.type);
        });
        for (const QString& t : c.shown)
            EXPECT_TRUE(previewed.contains(t)) << t.toStdString() << "\n" << previewed.toStdString();
        for (const QString& t : c.hidden)
            EXPECT_FALSE(previewed.contains(t)) << t.toStdString();
        EXPECT_EQ(variable(QStringLiteral("FIRMA")),
                  c.customerId ? QStringLiteral("Dotyczy kontrahenta: Inny Odbiorca") : QString());
    }
    // With the type restricted to one, L1 is the single line left, so the 8,50 in the PDF is its 2
    // × 4.25.
    const QString text = pdfText(
        [&] {
            return PrintRaportStrat(*reports, 0, QString(), 1, QDate(2026, 11, 30), QDate(2026, 11, 1),
                                    QStringLiteral("Uszkodzenie"), broken);
        },
        QStringLiteral("Raport likwidacji.pdf"), QStringLiteral("RaportStrat"));
    for (const QString& t : {QStringLiteral("RAPORT LIKWIDACJI TOWARÓW"), QStringLiteral("Hurtownia Żółw"),
                             QStringLiteral("Rodzaj rozchodu: Uszkodzenie"), QStringLiteral("8,50")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(audits(602, QStringLiteral("Dokumenty magazynowe"), QStringLiteral("%\"Raport likwidacji\"%")), 1);
}

TEST_F(Warehouse, TheSalesCostReportHasItsTitleAndListsOnlyGroupsWithACost)
{
    // This group has goods but no sale and no cost. It must not appear in the report, not even as
    // a row of zeros.
    const int group = value(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Grupa bez kosztu') RETURNING ID")).toInt();
    const int item = goods(QStringLiteral("Towar w grupie"), QStringLiteral("TG"));
    run(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_GRUPATOWAROW, X_TOWAR) VALUES (:G, :T)"), {group, item});
    // A group whose goods were sold in the period at a cost: 3 sold for
    // 60.00 net, delivered by an issue whose cost layer is 40.00; a sale
    // outside the period counts neither way.
    const int sold = value(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Elektronarzędzia') RETURNING ID")).toInt();
    const int drill = goods(QStringLiteral("Wiertarka"), QStringLiteral("WT"));
    run(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_GRUPATOWAROW, X_TOWAR) VALUES (:G, :T)"), {sold, drill});
    const int firm = customer();
    // The second sale falls before the period. Were its 500 or 300 counted, the row checked at the
    // end would show 560,00 or 340,00.
    for (const auto& [date, net, cost] : {std::tuple{"2026-12-05 10:00", "60", "40"}, std::tuple{"2026-11-28 10:00", "500", "300"}}) {
        const int fs = md().invoice({.customer = firm, .date = QString::fromLatin1(date)});
        const int line = md().invoiceLine(fs, {.goods = drill, .qty = QStringLiteral("3"), .netPrice = QStringLiteral("20")});
        // Overwrites the net value of the line with the amount from the table. It agrees with 3 ×
        // 20 for the first sale and deliberately not for the second, so the two are easy to tell
        // apart in a sum.
        run(QStringLiteral("UPDATE FS_X_POZYCJA SET WARTOSCNETTO = CAST(:N AS numeric) WHERE ID = :I"), {QString::fromLatin1(net), line});
        const int wz = md().issue({.warehouse = warehouse, .date = QString::fromLatin1(date), .customer = firm});
        // The fourth argument ties the issue line to the invoice line. Together with the link in
        // WZ_X_FS and the cost row below, it joins the sale to its cost.
        const int wzLine = md().issueLine(wz, drill, QStringLiteral("3"), line);
        run(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        run(QStringLiteral("INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, X_TOWAR, ILOSC, KOSZT) VALUES (11, :L, :T, 3, CAST(:K AS numeric))"),
            {wzLine, drill, QString::fromLatin1(cost)});
    }
    const QString text = pdfText(
        [&] { return PrintRaportKoszty(*reports, main(), 1, QDate(2026, 12, 31), QDate(2026, 12, 1)); },
        QStringLiteral("Koszty.pdf"), QStringLiteral("RaportKoszty"));
    const auto d = [](int m, int day) { return kel::report::DisplayFormat::shortDate().apply(QDate(2026, m, day)); };
    EXPECT_TRUE(text.contains(QStringLiteral("RAPORT KOSZTÓW SPRZEDAŻY ZA OKRES: %1 - %2").arg(d(12, 1), d(12, 31))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Grupa bez kosztu")));
    // Takes what follows the group's name up to the end of that line and reduces runs of blanks to
    // one. The figures left are quantity, net value, cost and their difference: 60.00 − 40.00 =
    // 20.00.
    const QString line = text.section(QStringLiteral("Elektronarzędzia"), 1).section(QLatin1Char('\n'), 0, 0).simplified();
    EXPECT_EQ(line, QStringLiteral("3 60,00 40,00 20,00")) << text.toStdString();
    EXPECT_EQ(audits(603, QStringLiteral("Zestawienia"), QStringLiteral("%\"Koszty\"%")), 1);
}

TEST_F(Warehouse, TheRawTextPrintoutOfAnIssueGetsTheDocument)
{
    const int wz = issue(customer());
    // Starts at -1, which is no document ID, so the check below cannot pass unless the printer was
    // called.
    int printed = -1;
    SetWZTextPrinter([&](int id, kel::db::Connection&, QWidget*) {
        printed = id;
        return true;
    });
    // Needed together with the Print mode to send the issue to the raw text printer. The printer's
    // true becomes orPrinted, and the audit then speaks of a printout and not of an export.
    MirtValues.DIGLA = true;
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(PrintWZ(*reports, wz, main(), 0, false, -1, false, 0, 1), orPrinted);
    EXPECT_EQ(printed, wz);
    EXPECT_EQ(audits(402, QStringLiteral("Dokumenty magazynowe"), QStringLiteral("Wydruk dokumentu \"WZ 7/2026\"")), 1);
}

// ---- mail

class WarehouseMail : public Warehouse {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the mail settings need the database. Its skip has to
        // be checked again here, as a skip does not leave the calling function.
        Warehouse::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(sent.isValid() && unsent.isValid());
        // The login carries the current time in milliseconds, cut to eight digits, so that
        // repeated runs against one database do not collide on the name.
        const int user = md().user(QStringLiteral("magazyn%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000));
        CurrentUserId = user;
        // An UPDATE creates nothing, so it relies on an SMTP row already being there for the new
        // user. The password is stored scrambled, and the port is the one the test server listens
        // on.
        value(QStringLiteral("UPDATE SMTP SET SERVER = '127.0.0.1', PORT = :P, AUTHENTICATE = 0, EMAIL = 'biuro@firma.pl', "
                             "USERNAME = 'jan', PASSWORD = :W, SENTFOLDER = :S, UNSENTFOLDER = :U, METHOD = 0 "
                             "WHERE X_UZYTKOWNIK = :X RETURNING ID"),
              {server.port(), ScrambleShort(QStringLiteral("tajne")), sent.path(), unsent.path(), user});
        // Plays the user who fills in the message: it notes what it was offered, sets the
        // recipient and returns true to go ahead with sending. The recorded customer also tells
        // whether the dialog was opened at all.
        kel::reports::SetMailMessageDialog([this](QWidget*, int customer, const QStringList& files, TMailMessage& m) {
            dialogCustomer = customer;
            dialogFiles = files;
            m.To = QStringLiteral("sklep@example.com");
            return true;
        });
    }
    void TearDown() override
    {
        // The dialog hook refers to this object and has to go before the object does. The user is
        // reset as well, so that later tests do not run under this one.
        kel::reports::SetMailMessageDialog({});
        CurrentUserId = -1;
        Warehouse::TearDown();
    }
    kel::test::SmtpTestServer server;
    QTemporaryDir sent, unsent;
    int dialogCustomer = 0;
    QStringList dialogFiles;
};

TEST_F(WarehouseMail, AnIssueIsMailedToItsCustomerAMoveIsNot)
{
    const int firm = customer();
    const int wz = issue(firm);
    reports->SetOutputMode(OutputMode::Mail);
    // Reads the mode back because setting it is not enough to know that mail was accepted; the
    // texts shown explain a refusal. Going on in another mode would make every later check
    // misleading, so the test ends here.
    ASSERT_EQ(reports->GetOutputMode(), OutputMode::Mail) << shownTexts().join(u'\n').toStdString();
    recorder().clear();
    EXPECT_EQ(PrintWZ(*reports, wz, main(), 0, false, -1, false, 0, 1), orMailed);
    // The dialog gets the customer of the issue, and the attached file bears the same name as in a
    // PDF export.
    EXPECT_EQ(dialogCustomer, firm);
    EXPECT_EQ(dialogFiles, QStringList{QStringLiteral("WZ 7_2026.pdf")});
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].recipients, QStringList{QStringLiteral("sklep@example.com")});
    EXPECT_TRUE(messages[0].data.contains("application/pdf"));
    // After sending, the attachment is kept in the folder for sent mail.
    EXPECT_EQ(QDir(sent.path()).entryList(QDir::Files), QStringList{QStringLiteral("WZ 7_2026.pdf")});
    EXPECT_EQ(audits(402, QStringLiteral("Dokumenty magazynowe"), QStringLiteral("Wysłanie dokumentu \"WZ 7/2026\" pocztą")), 1);

    // A move has no mail: nothing is made, nothing sent, nothing audited.
    const int mm = value(QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) VALUES "
                                        "('2026-12-15 08:00', '4/2026', :A, :A) RETURNING ID"),
                         {warehouse})
                       .toInt();
    // Back to 0 after the issue's mail, so that a value still at 0 after the next print proves the
    // dialog did not open for the move.
    dialogCustomer = 0;
    EXPECT_EQ(PrintMM(*reports, mm, main(), 0, false, 1), orFailed);
    EXPECT_EQ(dialogCustomer, 0);
    // The one message is that of the issue above; the move must not add a second, nor leave a file
    // among the unsent ones.
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(QDir(unsent.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(audits(402, QStringLiteral("Dokumenty magazynowe"), QStringLiteral("%MM 4/2026%")), 0);
}

} // namespace
