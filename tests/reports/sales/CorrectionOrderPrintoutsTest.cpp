// The printouts of sales corrections, correction notes, the invoice
// goods schedule, orders and offers over fixture documents, on the shipped
// templates: template choice, copy passes and names, the correction's
// texts and values, the orders' captions, currency bands and marking memo,
// PDFs read back.

#include "reports/sales/CorrectionPrintouts.h"
#include "reports/sales/OrderPrintouts.h"

#include "tests/reports/sales/SalesFixture.h"

#include <QDir>
#include <QPrinter>

using namespace kel::reports;
using kel::test::recorder;

namespace {

// Of the invoice's print parameters these printouts read 3, 5 and 8; the
// fixture sets them at their usual values.
class Printouts : public kel::test::SalesTest {
protected:
    // The base SetUp creates the customer, the 8 % rate and the print parameters. This one adds
    // the two goods that the document builders below put on their lines.
    void SetUp() override
    {
        SalesTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would still run on a fixture that was not set up.
        if (IsSkipped())
            return;
        screw = md().goods({.name = QStringLiteral("Śruba M6 ocynkowana"), .symbol = QStringLiteral("SR-M6")});
        nut = md().goods({.name = QStringLiteral("Nakrętka M6"), .symbol = QStringLiteral("NK-M6")});
    }

    // Inserts one row and returns its key. RETURNING ID is appended to the text, so the statement
    // must be a plain INSERT with no RETURNING of its own and no closing semicolon.
    int id(const QString& sql, const QVariantList& params) { return value(sql + QStringLiteral(" RETURNING ID"), params).toInt(); }

    // The invoice 12/2026: 2 × 100.00 screws at 23 %, 1 × 50.00 nuts at 8 %.
    int invoice()
    {
        // Storing the id in fs also tells correction() that the invoice exists. The two line ids
        // are kept because a correction's lines point back at the invoice lines they change.
        fs = md().invoice({.customer = firm, .date = QStringLiteral("2026-12-14 09:30"), .number = QStringLiteral("12/2026")});
        screwLine = md().invoiceLine(fs, {.goods = screw, .qty = QStringLiteral("2"), .netPrice = QStringLiteral("100.00")});
        nutLine = md().invoiceLine(fs, {.goods = nut, .vat = vat8, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("50.00")});
        return fs;
    }
    // A correction of the invoice: the screws' quantity changes by Delta,
    // the nuts stay as they were.
    int correction(const QString& number, const QString& delta, int currency = 0, const QString& rate = QStringLiteral("1"))
    {
        // The first call creates the invoice and later calls reuse it. Two corrections made in one
        // test therefore belong to the same invoice, which the history test depends on.
        if (!fs)
            invoice();
        // Currency 0 is stored as X_WALUTA -1, the value these tests use for a document in PLN;
        // its rate then stays at 1. The values are listed in the order in which the placeholders
        // appear.
        const int kfs = id(QStringLiteral("INSERT INTO KFS (NR, DATA, DATASPRZEDAZY, TERMINPLATNOSCI, X_FIRMA, X_FS, X_WALUTA, "
                                          "KURSWALUTY, DATAKURSU, UWAGI) VALUES (:N, TIMESTAMP '2026-12-15 10:00', "
                                          "DATE '2026-12-14', DATE '2026-12-29', :F, :S, :W, CAST(:R AS numeric), "
                                          "DATE '2026-12-14', 'Zwrot części towaru')"),
                           {number, firm, fs, currency ? QVariant(currency) : QVariant(-1), rate});
        const int vat23 = md().vat23();
        // ILOSC_OLD and CENANETTO_OLD hold the state before the correction, ILOSC and CENANETTO
        // the change and not the new state. A delta of -1 takes the screws from 2 to 1 at an
        // unchanged price of 100, so the line is worth -100.00 net and -23.00 VAT.
        run(QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_TOWAR, X_VAT, X_FS_X_POZYCJA, ILOSC_OLD, ILOSC, "
                           "CENANETTO_OLD, CENANETTO) VALUES (:K, 1, :T, :V, :L, 2, CAST(:D AS numeric), 100, 0)"),
            {kfs, screw, vat23, screwLine, delta});
        // Both changes are 0 here. The line is there so that a test can tell whether unchanged
        // lines are printed or left out.
        run(QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_TOWAR, X_VAT, X_FS_X_POZYCJA, ILOSC_OLD, ILOSC, "
                           "CENANETTO_OLD, CENANETTO) VALUES (:K, 2, :T, :V, :L, 1, 0, 50, 0)"),
            {kfs, nut, vat8, nutLine});
        return kfs;
    }
    // The tests pass these markings: 3 for the original, 1 for a copy and an original, 0 for the
    // all-in-one wording, and 5 as a value the printout does not know.
    int printKfs(int kfs, int marking, bool all = false, bool duplicate = false)
    {
        return PrintKFS(*reports, kfs, marking, 0, all, false, 1, main(), duplicate);
    }

    // Each call starts from an empty folder, so a test that prints twice
    // sees only the second run's files.
    QStringList pdf(const std::function<int()>& printIt, int expected = orSaved)
    {
        for (const QString& f : QDir(m_out.path()).entryList(QDir::Files))
            QFile::remove(m_out.filePath(f));
        // The qualified name is needed: this method hides the one in the base class, and a bare
        // pdf() would call itself without end.
        return SalesTest::pdf(printIt, expected);
    }
    // Counts the log rows above m_lastLog for one right and one group. Runs add up within a test,
    // so an expected number covers every print made before the call.
    int audits(int right, const QString& group)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = :R AND GRUPA = :G AND ID > :I"),
                     {right, group, m_lastLog});
    }

    // An order or offer of the customer in the currency: 2 × 100.00 screws
    // at 23 % (246.00 gross).
    int order(const QString& table, const QString& number, int currency = 0, const QString& rate = QStringLiteral("1"))
    {
        // The OS insert leaves out X_ZM_STATUS, which the other order tables get as 1. The same
        // two fragments serve the header and the line insert, so column and value appear or vanish
        // together.
        const QString status = table == u"OS" ? QString() : QStringLiteral(", X_ZM_STATUS");
        const QString statusValue = table == u"OS" ? QString() : QStringLiteral(", 1");
        // The table name becomes part of the SQL text, so it must be a literal from the test; the
        // values are bound. The rate date is the day before the order date, so a printout that
        // mixed up the two dates would show it.
        const int doc = id(QStringLiteral("INSERT INTO %1 (NR, DATA, DATADOSTAWY, X_FIRMA, X_WALUTA, KURSWALUTY, DATAKURSU%2) "
                                          "VALUES (:N, TIMESTAMP '2026-12-14 09:00', TIMESTAMP '2026-12-20 00:00', :F, :W, "
                                          "CAST(:R AS numeric), DATE '2026-12-13'%3)")
                               .arg(table, status, statusValue),
                           {number, firm, currency ? QVariant(currency) : QVariant(-1), rate});
        // %1 is filled in twice, for the table and for its parent column: ZMO gives ZMO_X_POZYCJA
        // and X_ZMO.
        run(QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO%2) "
                           "VALUES (:D, 1, :T, :V, 2, 100%3)")
                .arg(table, status, statusValue),
            {doc, screw, md().vat23()});
        return doc;
    }
    // False can mean a hidden band, a missing band or no report at all. The tests therefore also
    // expect a sibling band to be visible, which proves that a report was loaded.
    bool bandVisible(const QString& name) const
    {
        const auto* b = reports->CurrentReport() ? reports->CurrentReport()->findAnyBand(name) : nullptr;
        return b && b->isVisible();
    }

    // GoogleTest builds a new fixture object for each test, so these ids start at 0 every time.
    // For fs, 0 has a meaning: no invoice has been made yet.
    int screw = 0;
    int nut = 0;
    int fs = 0;
    int screwLine = 0;
    int nutLine = 0;
};

TEST_F(Printouts, TheTemplateOfEachKindAndPriceMode)
{
    // The choosers share one signature, so a plain function pointer is enough to run all four
    // document kinds through the same check in both price modes.
    struct Case {
        QString (*choose)(bool);
        bool gross;
        const char* name;
    };
    const Case cases[] = {
        {GetKFSTemplate, false, "KFS.fr3"}, {GetKFSTemplate, true, "KFS_BRUTTO.fr3"},
        {GetZMWTemplate, false, "ZMW.fr3"}, {GetZMWTemplate, true, "ZMW_BRUTTO.fr3"},
        {GetZMOTemplate, false, "ZMO.fr3"}, {GetZMOTemplate, true, "ZMO_BRUTTO.fr3"},
        {GetOSTemplate, false, "OS.fr3"},   {GetOSTemplate, true, "OS_BRUTTO.fr3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.choose(c.gross), QString::fromUtf8(c.name));
    // These three take no price mode: the advance correction, the correction note and the goods
    // schedule have one template each.
    EXPECT_EQ(GetKFSZaliczkaTemplate(), QStringLiteral("KFS_ZALICZKA.fr3"));
    EXPECT_EQ(GetNKTemplate(), QStringLiteral("NK.fr3"));
    EXPECT_EQ(GetFSSpecyfikacjaTemplate(), QStringLiteral("FS_SEPCYFIKACJA.fr3"));

    // The correction's own price mode chooses.
    const int kfs = correction(QStringLiteral("K/1/2026"), QStringLiteral("-1"));
    // The builder makes a net-priced correction. Switching the stored flag before printing shows
    // that the template follows the document, as printKfs has no argument for the price mode.
    run(QStringLiteral("UPDATE KFS SET B_BRUTTO = true WHERE ID = :I"), {kfs});
    // VAT is a fraction here, so the old gross price of the screws becomes 100 × 1.23 = 123.00,
    // the figure looked for in the PDF below.
    run(QStringLiteral("UPDATE KFS_X_POZYCJA SET CENABRUTTO_OLD = ROUND(CENANETTO_OLD * (1 + VAT), 2) WHERE X_KFS = :I"), {kfs});
    const QStringList files = pdf([&] { return printKfs(kfs, 3); });
    // The choosers answer with .fr3 names while the loaded file has the same base name with .xml,
    // so the two checks differ in their extension.
    EXPECT_EQ(QFileInfo(reports->TemplatePath()).fileName(), QStringLiteral("KFS_BRUTTO.xml"));
    ASSERT_EQ(files.size(), 1);
    const QString text = pdfText(files[0], QStringLiteral("sales_kfs_brutto"));
    for (const char* expected : {"Cena brutto", "123,00", "Zmniejszenie wartości: -123,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(Printouts, ANegativeCorrectionReadsAsADecreaseWithWordsOfItsAbsoluteValue)
{
    // One screw fewer: -100.00 net, -23.00 VAT, -123.00 gross.
    const int earlier = correction(QStringLiteral("K/1/2026"), QStringLiteral("0"));
    // The correction before this one has a delta of 0. It changes no value and serves as the
    // earlier number that this one must list.
    const int kfs = correction(QStringLiteral("K/2/2026"), QStringLiteral("-1"));
    // The inserts set no totals, so the database has to work this one out. Checking it first
    // separates a wrong amount from a wrong wording of it.
    ASSERT_EQ(value(QStringLiteral("SELECT WARTOSCBRUTTO FROM KFS WHERE ID = :I"), {kfs}).toString(), QStringLiteral("-123.00"));
    const QStringList files = pdf([&] { return printKfs(kfs, 3); });
    ASSERT_EQ(files.size(), 1);
    // The direction is carried by this caption, so the words below are those of 123 without a
    // sign. The two spaces before 00/100 are part of the expected text.
    EXPECT_EQ(variable(QStringLiteral("ZZ")), QStringLiteral("Zmniejszenie wartości:"));
    EXPECT_EQ(variable(QStringLiteral("KWOTASLOWNIE")), QStringLiteral("sto dwadzieścia trzy zł  00/100 groszy"));
    EXPECT_EQ(variable(QStringLiteral("Historia")), QStringLiteral("K/1/2026"));
    EXPECT_EQ(variable(QStringLiteral("LHistoria")), QStringLiteral("Uwzględnia korekty:"));
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("ORYGINAŁ"));
    // A PLN correction has no exchange rate to explain, so the rate sentence stays empty.
    EXPECT_EQ(variable(QStringLiteral("KURS_PL")), QString());
    // The slashes of both document numbers become underscores, since a slash cannot stand in a
    // file name: K/2/2026 turns into K_2_2026.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Faktura korygująca VAT nr K_2_2026_do faktury 12_2026"))) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(" ORYGINAŁ.pdf"))) << files[0].toStdString();
    const QString text = pdfText(files[0], QStringLiteral("sales_kfs"));
    for (const char* expected : {"Faktura korygująca VAT nr K/2/2026", "do faktury 12/2026", "Przed korektą:", "Po korekcie:",
                                 "Różnica:", "Śruba M6 ocynkowana", "200,00", "-100,00", "-123,00", "Zmniejszenie wartości:",
                                 "sto dwadzieścia trzy zł", "Uwzględnia korekty: K/1/2026", "Sklep Pod Dębem",
                                 "Zwrot części towaru"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Unchanged lines and rates stay out unless every line is asked for.
    EXPECT_FALSE(text.contains(QStringLiteral("Nakrętka M6")));
    // The nuts are the sole line at 8 %, so this rate disappears from the summary together with
    // them.
    EXPECT_FALSE(text.contains(QStringLiteral("8%")));
    // The second run asks for every line. The folder was emptied first, so element 0 is this run's
    // file and not the one read above.
    const QString all = pdfText(pdf([&] { return printKfs(kfs, 3, true); })[0]);
    EXPECT_TRUE(all.contains(QStringLiteral("Nakrętka M6")));
    EXPECT_TRUE(all.contains(QStringLiteral("8%")));
    // The first correction of the invoice takes no other into account.
    preview([&] { return printKfs(earlier, 3); });
    // The later correction K/2/2026 exists by now, so an empty caption also shows that the history
    // looks back and not forward.
    EXPECT_EQ(variable(QStringLiteral("LHistoria")), QString());
    // The two rows come from the two PDF runs; the preview of the earlier correction adds none.
    EXPECT_EQ(audits(102, QStringLiteral("Dokumenty sprzedaży")), 2);
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(Printouts, APositiveCorrectionInACurrencyShowsTheRateAndThePlnValue)
{
    // The fixture sets parameter 8 to False and this test prints with it on. printParam deletes
    // the old row before it inserts, so one value is left.
    printParam(3, 8, QStringLiteral("True"));
    const int eur = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    // One screw more is 100.00 + 23.00 = 123.00 EUR, and 123.00 × 4.25 = 522.75 PLN, the amount
    // expected in the PLN sentence.
    const int kfs = correction(QStringLiteral("K/3/2026"), QStringLiteral("1"), eur, QStringLiteral("4.2500"));
    run(QStringLiteral("UPDATE FIRMA SET NRDOSTAWCY = 'D-17' WHERE ID = :I"), {firm});
    preview([&] { return printKfs(kfs, 3); });
    EXPECT_EQ(variable(QStringLiteral("ZZ")), QStringLiteral("Zwiększenie wartości:"));
    // The date is the correction's DATAKURSU, not its own date of 2026-12-15. The rate keeps four
    // decimals and takes a decimal comma.
    EXPECT_EQ(variable(QStringLiteral("KURS_PL")),
              QStringLiteral("Wartość podatku VAT wyliczona wg kursu EUR z dnia 2026-12-14 1 EUR = 4,2500 PLN"));
    EXPECT_EQ(variable(QStringLiteral("KWOTAPLNSLOWNIE")),
              QStringLiteral("Wartość faktury korygującej w PLN wynosi 522,75 wg kursu EUR z dnia 2026-12-14"));
    // The supplier number sets all three captions.
    EXPECT_EQ(variable(QStringLiteral("AD")), QStringLiteral("Adres dostawy:"));
    EXPECT_EQ(variable(QStringLiteral("ND")), QStringLiteral("Nr dostawcy:"));
    EXPECT_EQ(variable(QStringLiteral("NZ")), QStringLiteral("Do zamówienia:"));
}

TEST_F(Printouts, MarkingOneWritesTheOriginalAndTheCopyOfACorrection)
{
    const int kfs = correction(QStringLiteral("K/4/2026"), QStringLiteral("-1"));
    const QStringList files = pdf([&] { return printKfs(kfs, 1); });
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    // The list is sorted by name, so KOPIA comes before ORYGINAŁ whichever was written first. The
    // indexes say nothing about the order of printing.
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(" KOPIA.pdf")));
    EXPECT_TRUE(files[1].endsWith(QStringLiteral(" ORYGINAŁ.pdf")));
    // The corrections keep the unaccented all-in-one words; a duplicate
    // names its issuer.
    run(QStringLiteral("UPDATE KFS SET IMIENAZWISKO = 'Anna Nowak', IMIENAZWISKO_DUPLIKAT = 'Piotr Wiśniewski' WHERE ID = :I"),
        {kfs});
    // The duplicate's date is set on the reports object and is not an argument of printKfs, so it
    // has to be in place before the print starts.
    reports->SetDuplicateDate(QDate(2026, 12, 16));
    // The duplicate is one document and not a pair: marking 0 gives a single pass whose caption
    // names all three kinds.
    const QStringList duplicate = pdf([&] { return printKfs(kfs, 0, false, true); });
    ASSERT_EQ(duplicate.size(), 1);
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("ORYGINAL / KOPIA / DUPLIKAT"));
    const QString text = pdfText(duplicate[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("Piotr Wiśniewski")));
    // The original issuer must be gone as well; the duplicate's issuer takes that place on the
    // page and is not added beside it.
    EXPECT_FALSE(text.contains(QStringLiteral("Anna Nowak")));
}

TEST_F(Printouts, PrintingNamesTheJobByTheNumberAloneAndThePreviewByNumberAndMark)
{
    const int kfs = correction(QStringLiteral("K/6/2026"), QStringLiteral("-1"));
    const int nk = id(QStringLiteral("INSERT INTO NK (NR, DATA, X_FIRMA) VALUES ('N/3/2026', DATE '2026-12-15', :F)"), {firm});
    const int zmo = order(QStringLiteral("ZMO"), QStringLiteral("ZS/6/2026"));
    struct Case {
        std::function<int()> print;
        const char* name;
    };
    // One table serves both modes: the name alone is the title of the print job, and the preview
    // title is the same name followed by the mark. All three cases use marking 3, so that mark is
    // ORYGINAŁ.
    const Case cases[] = {
        {[&] { return printKfs(kfs, 3); }, "Faktura korygująca VAT nr K_6_2026_do faktury 12_2026"},
        {[&] { return PrintNK(*reports, nk, main(), 0, false, 3, 1); }, "NOTA KORYGUJĄCA N_3_2026"},
        {[&] { return PrintZMO(*reports, zmo, main(), 0, -1, false, false, 3, 1); }, "ZS_6_2026"},
    };
    QTemporaryDir out;
    // The printer is shared and outlives this test. Sending it to a PDF file lets print mode run
    // without a real device; the jobs write to the same file, whose content is not examined.
    QPrinter& printer = kel::report::ReportPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("druk.pdf")));
    std::vector<QString> titles;
    // This replaces the fixture's hook, so titles are collected here and the previews list stays
    // empty during this test.
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest& r) { titles.push_back(r.title); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output mode stays on the reports object until it is changed, so each case sets it
        // before both of its runs.
        reports->SetOutputMode(OutputMode::Print);
        EXPECT_EQ(c.print(), orPrinted);
        EXPECT_EQ(reports->CurrentReport()->title(), QString::fromUtf8(c.name));
        reports->SetOutputMode(OutputMode::Preview);
        // Clearing here makes the count below cover this case's preview alone. A size of 1 also
        // shows that a preview opens once and not once for each copy.
        titles.clear();
        c.print();
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0], QString::fromUtf8(c.name) + QStringLiteral(" ORYGINAŁ"));
    }
    // An empty name ends printing to a file. Without it the shared printer would keep pointing
    // into a temporary folder that is deleted when this test ends.
    printer.setOutputFileName({});
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(Printouts, AnUnknownMarkingPrintsNoDocumentOfAnyKind)
{
    const int kfs = correction(QStringLiteral("K/5/2026"), QStringLiteral("-1"));
    const int nk = id(QStringLiteral("INSERT INTO NK (NR, DATA, X_FIRMA) VALUES ('N/1/2026', DATE '2026-12-15', :F)"), {firm});
    const int zmo = order(QStringLiteral("ZMO"), QStringLiteral("ZS/1/2026"));
    // Each routine gets a marking outside its known values: 5, -1, 9 and 5. The documents exist,
    // so the marking is what has to stop the print.
    const std::vector<std::function<int()>> routines{
        [&] { return printKfs(kfs, 5); },
        [&] {
            // The ordinary correction and invoice will do here, although they are no advance,
            // because the expected message is the one about the marking. The amounts are default
            // values for the same reason.
            return PrintKFSZaliczka(*reports, kfs, fs, 0, false, 1, main(), false, -1, QStringLiteral("zł"), kel::Decimal(),
                                    kel::Decimal());
        },
        [&] { return PrintNK(*reports, nk, main(), 0, false, 9, 1); },
        [&] { return PrintZMO(*reports, zmo, main(), 0, -1, false, false, 5, 1); },
    };
    for (const auto& routine : routines) {
        // Messages pile up in the recorder, so it is cleared for each routine; the count of 1 then
        // means that the user is told once per attempt.
        recorder().clear();
        EXPECT_TRUE(pdf(routine, orFailed).isEmpty());
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Nieznany napis na wydruku ("))) << recorder().last().text().toStdString();
    }
    // A refused print must leave no trace in the log, and this covers all four attempts together.
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(Printouts, TheCorrectionOfAnAdvanceShowsTheAdvanceItsCorrectionAndTheirSum)
{
    // This test fills fs and screwLine itself instead of calling invoice(), as it needs an advance
    // invoice with a single line.
    fs = md().invoice({.customer = firm, .date = QStringLiteral("2026-12-01 09:00"), .number = QStringLiteral("Z/1/2026"),
                       .advance = true});
    screwLine = md().invoiceLine(fs, {.goods = screw, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("1000.00")});
    const int vat23 = md().vat23();
    // The advance is part of the 1000.00 line: 400 net + 92 VAT = 492 gross, with the rate stored
    // as the fraction 0.23.
    const int advance = id(QStringLiteral("INSERT INTO FS_ZALICZKA (X_FS_X_POZYCJA, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, VAT, "
                                          "X_VAT) VALUES (:L, 400, 92, 492, 0.23, :V)"),
                           {screwLine, vat23});
    const int kfs = id(QStringLiteral("INSERT INTO KFS (NR, DATA, X_FIRMA, X_FS, B_ZALICZKA) "
                                      "VALUES ('KZ/1/2026', TIMESTAMP '2026-12-10 10:00', :F, :S, true)"),
                       {firm, fs});
    // The row holds the change to the advance, -100 - 23 = -123, and refers to the advance and the
    // invoice line, not to the correction's own id.
    run(QStringLiteral("INSERT INTO KFS_ZALICZKA (X_FS_ZALICZKA, X_FS_X_POZYCJA, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, VAT, "
                       "X_VAT) VALUES (:Z, :L, -100, -23, -123, 0.23, :V)"),
        {advance, screwLine, vat23});
    // The amounts went in after the header, so the database function is run for the correction
    // before printing. IS NULL turns whatever it returns into a plain boolean that value() can
    // read.
    value(QStringLiteral("SELECT KEL_KFS_PRZELICZ(:K) IS NULL"), {kfs});
    const QStringList files = pdf([&] {
        // The advance and its change are handed over as arguments; their sum is left to the
        // printout: 492 - 123 = 369,00 zł.
        return PrintKFSZaliczka(*reports, kfs, fs, 0, false, 1, main(), false, 3, QStringLiteral("zł"),
                                *kel::Decimal::parse(u"492"), *kel::Decimal::parse(u"-123"));
    });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(reports->TemplatePath()).fileName(), QStringLiteral("KFS_ZALICZKA.xml"));
    EXPECT_EQ(variable(QStringLiteral("KWOTA")), QStringLiteral("492,00 zł"));
    EXPECT_EQ(variable(QStringLiteral("KWOTA_KOREKTY")), QStringLiteral("-123,00 zł"));
    EXPECT_EQ(variable(QStringLiteral("KWOTA_ZALICZKA_KOREKTA")), QStringLiteral("369,00 zł"));
    EXPECT_EQ(variable(QStringLiteral("ZZ")), QStringLiteral("Zmniejszenie wartości:"));
    // This is the invoice's sole correction, so there is no earlier number to list.
    EXPECT_EQ(variable(QStringLiteral("Historia")), QString());
    const QString text = pdfText(files[0], QStringLiteral("sales_kfs_zaliczka"));
    for (const char* expected : {"do faktury zaliczkowej Z/1/2026", "Zaliczka przed korektą:", "492,00", "-123,00", "369,00",
                                 "Zaliczka po korekcie: 369,00 zł", "Zmniejszenie wartości: -123,00 zł",
                                 "sto dwadzieścia trzy zł"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(Printouts, ACorrectionNoteIsAuditedAsAFinanceDocumentAndNeverMailed)
{
    // The bracketed text in TRESCPO looks like a report expression. It comes from the user's data,
    // so it must reach the page as typed and not be replaced by a page number.
    const int nk = id(QStringLiteral("INSERT INTO NK (NR, DATA, X_FIRMA, DOKUMENT, TRESCPRZED, TRESCPO) VALUES ('N/2/2026', "
                                     "DATE '2026-12-15', :F, 'Faktura VAT 12/2026', 'NIP 727-000-11-23', "
                                     "'NIP 727-000-11-22 [Page#]')"),
                      {firm});
    const QStringList files = pdf([&] { return PrintNK(*reports, nk, main(), 0, false, 1, 1); });
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], QStringLiteral("NOTA KORYGUJĄCA N_2_2026 KOPIA.pdf"));
    EXPECT_EQ(files[1], QStringLiteral("NOTA KORYGUJĄCA N_2_2026 ORYGINAŁ.pdf"));
    const QString text = pdfText(files[1], QStringLiteral("sales_nk"));
    for (const char* expected : {"NOTA KORYGUJĄCA N/2/2026", "ORYGINAŁ", "Treść korygowana:", "NIP 727-000-11-23",
                                 "NIP 727-000-11-22 [Page#]", "Sklep Pod Dębem"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Marking 1 writes two files and each is logged, under right 352 and the finance group instead
    // of the 102 used for sales documents.
    EXPECT_EQ(audits(352, QStringLiteral("Dokumenty finansowe")), 2);
    preview([&] { return PrintNK(*reports, nk, main(), 0, false, 0, 1); });
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("ORYGINAL / KOPIA / DUPLIKAT"));
}

TEST_F(Printouts, AForeignCurrencyPurchaseOrderShowsOnlyThePlnBands)
{
    const int eur = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    // At a rate of 4.5 the order's 200.00 net, 46.00 VAT and 246.00 gross become 900,00, 207,00
    // and 1 107,00 PLN, the figures expected below.
    const int zmw = order(QStringLiteral("ZMW"), QStringLiteral("ZZ/1/2026"), eur, QStringLiteral("4.5000"));
    const QStringList files = pdf([&] { return PrintZMW(*reports, zmw, main(), 0, -1, false, false, 3, 1); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], QStringLiteral("ZZ_1_2026 ORYGINAŁ.pdf"));
    // The thousands separator in the variable is a no-break space, so a comparison with an
    // ordinary space would fail.
    EXPECT_EQ(variable(QStringLiteral("WARTOSC")), QStringLiteral("1\u00A0107,00"));
    EXPECT_EQ(variable(QStringLiteral("DATA_KURSU")), QStringLiteral("2026-12-13"));
    EXPECT_EQ(variable(QStringLiteral("WARTOSC_WALUTY_PLN")), QStringLiteral("4,5000"));
    EXPECT_EQ(variable(QStringLiteral("WALUTA_SYMBOL")), QStringLiteral("€"));
    // A VAT summary is made of a data band, a header and a footer, and all three must switch
    // together. The empty suffix stands for the data band itself.
    for (const char* part : {"", "Header", "Footer"}) {
        EXPECT_TRUE(bandVisible(QStringLiteral("GrupowaneVATPLZMW") + QString::fromLatin1(part))) << part;
        EXPECT_FALSE(bandVisible(QStringLiteral("GrupowaneVATZMW") + QString::fromLatin1(part))) << part;
    }
    const QString text = pdfText(files[0], QStringLiteral("sales_zmw_eur"));
    for (const char* expected : {"ZAMÓWIENIE ZAKUPU ZZ/1/2026", "ORYGINAŁ", "Wartość zamówienia w PLN wynosi 1 107,00 PLN",
                                 "900,00", "207,00", "Śruba M6 ocynkowana"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // A purchase order is logged under right 202 and the purchase group, unlike the sales order
    // and the offer.
    EXPECT_EQ(audits(202, QStringLiteral("Dokumenty zakupu")), 1);
}

TEST_F(Printouts, APlnOrderHidesThePlnValueAndItsCurrencyTexts)
{
    const int zmo = order(QStringLiteral("ZMO"), QStringLiteral("ZS/2/2026"));
    // Marking 4 is a copy whose mark is shown on the page. Marking 2, used in the confirmation
    // test, is a copy that leaves the mark out.
    preview([&] { return PrintZMO(*reports, zmo, main(), 0, -1, false, false, 4, 1); });
    ASSERT_NE(reports->CurrentReport(), nullptr);
    const auto* report = reports->CurrentReport();
    const auto* memo = report->findMemo(report->findPage(QStringLiteral("Strona")), QStringLiteral("WARTOSC_ZAMOWIENIA_PLN"));
    // A memo missing from the template would otherwise be a null pointer in the next check, so the
    // test stops here.
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(variable(QStringLiteral("WALUTA_SYMBOL")), QString());
    EXPECT_EQ(variable(QStringLiteral("WALUTA_DOKUMENTU")), QString());
    // This is the reverse of the foreign currency order: the ordinary VAT bands show and the PLN
    // ones are hidden.
    EXPECT_TRUE(bandVisible(QStringLiteral("GrupowaneVATZMO")));
    EXPECT_FALSE(bandVisible(QStringLiteral("GrupowaneVATPLZMO")));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].contains(QStringLiteral("KOPIA")));
    EXPECT_FALSE(previews[0].contains(QStringLiteral("Wartość zamówienia w PLN")));
}

TEST_F(Printouts, ASalesOrderConfirmationAndTheMarkingMemo)
{
    const int zmo = order(QStringLiteral("ZMO"), QStringLiteral("ZS/3/2026"));
    // The true before the marking asks for a confirmation. The last preview of this test passes
    // false for the same order and gets the ordinary order title.
    const QStringList files = pdf([&] { return PrintZMO(*reports, zmo, main(), 0, -1, false, true, 2, 1); });
    ASSERT_EQ(files.size(), 1);
    // The file name still says KOPIA although the page shows no mark: the name follows the
    // marking, not the memo.
    EXPECT_EQ(files[0], QStringLiteral("ZS_3_2026 KOPIA.pdf"));
    const QString text = pdfText(files[0], QStringLiteral("sales_zmo"));
    EXPECT_TRUE(text.contains(QStringLiteral("Potwierdzenie zamówienia sprzedaży ZS/3/2026"))) << text.toStdString();
    // The words are those of the gross amount, 2 × 100.00 + 23 % = 246.00.
    EXPECT_TRUE(text.contains(QStringLiteral("dwieście czterdzieści sześć"))) << text.toStdString();
    // Marking 2 leaves the marking memo empty.
    const auto* report = reports->CurrentReport();
    const auto* marking = report->findMemo(report->findPage(QStringLiteral("Strona")), QStringLiteral("ZMO_TYPE"));
    ASSERT_NE(marking, nullptr);
    EXPECT_EQ(marking->text(), QString());
    EXPECT_FALSE(text.contains(QStringLiteral("KOPIA")));
    EXPECT_FALSE(text.contains(QStringLiteral("ORYGINAŁ")));
    EXPECT_EQ(audits(102, QStringLiteral("Dokumenty sprzedaży")), 1);

    preview([&] { return PrintZMO(*reports, zmo, main(), 0, -1, false, false, 0, 1); });
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].contains(QStringLiteral("ZAMÓWIENIE SPRZEDAŻY ZS/3/2026")));
    // For orders the all-in-one mark of marking 0 is accented and has two parts, whereas the
    // corrections and notes print three unaccented ones. The two wordings must not be merged.
    EXPECT_TRUE(previews[0].contains(QStringLiteral("ORYGINAŁ / KOPIA")));
}

TEST_F(Printouts, OrderCaptionsFollowThePrintoutLanguage)
{
    const int zmo = order(QStringLiteral("ZMO"), QStringLiteral("ZS/4/2026"));
    const int os = order(QStringLiteral("OS"), QStringLiteral("OF/1/2026"));
    // This language has no translations added to it. The printout must then fall back to the
    // Polish captions and not leave them blank.
    const int bare = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('Klingoński') RETURNING ID"), {}).toInt();
    preview([&] { return PrintZMO(*reports, zmo, main(), 0, bare, false, false, 3, 1); });
    ASSERT_EQ(previews.size(), 1u);
    for (const char* polish : {"ZAMÓWIENIE SPRZEDAŻY ZS/4/2026", "ORYGINAŁ", "Nazwa towaru", "Do zapłaty:", "Sprzedawca:"})
        EXPECT_TRUE(previews[0].contains(QString::fromUtf8(polish))) << polish;

    const int english = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('English') RETURNING ID"), {}).toInt();
    // The fields are found by name, so a name that POLE does not have inserts nothing and shows up
    // later as a missing caption. A translation already stored for the language is overwritten.
    // The values are bound in the order :J, :T, :P, which is why the text comes before the field.
    for (const auto& [field, text] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("ZMO_3102"), QStringLiteral("SALES ORDER")}, {QStringLiteral("ZMO_3106"), QStringLiteral("Description")},
             {QStringLiteral("ZMO_3128"), QStringLiteral("ORIGINAL")}, {QStringLiteral("ZMO_3103"), QStringLiteral("Seller:")},
             {QStringLiteral("[NAZWA_DOKUMENTU]"), QStringLiteral("SALES OFFER")}, {QStringLiteral("[NABYWCA]"), QStringLiteral("Buyer:")}})
        run(QStringLiteral("INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE) SELECT :J, ID, :T FROM POLE WHERE NAZWA_POLA = :P "
                           "ON CONFLICT (X_JEZYK, X_POLE) DO UPDATE SET TLUMACZENIE = EXCLUDED.TLUMACZENIE"),
            {english, text, field});
    preview([&] { return PrintZMO(*reports, zmo, main(), 0, english, false, false, 3, 1); });
    ASSERT_EQ(previews.size(), 1u);
    for (const char* translated : {"SALES ORDER ZS/4/2026", "ORIGINAL", "Description", "Seller:"})
        EXPECT_TRUE(previews[0].contains(QString::fromUtf8(translated))) << translated << "\n" << previews[0].toStdString();
    // The translation has to replace the Polish caption, not stand beside it.
    EXPECT_FALSE(previews[0].contains(QStringLiteral("Nazwa towaru")));

    // The offer's party captions do not take the place of the party blocks.
    preview([&] { return PrintOS(*reports, os, main(), 0, english, false, 3, 1); });
    ASSERT_EQ(previews.size(), 1u);
    for (const char* expected : {"SALES OFFER OF/1/2026", "Buyer:", "Sklep Pod Dębem", "Hurtownia Żółw Sp. z o.o."})
        EXPECT_TRUE(previews[0].contains(QString::fromUtf8(expected))) << expected << "\n" << previews[0].toStdString();
}

TEST_F(Printouts, TheGoodsScheduleOfAnInvoice)
{
    invoice();
    // The contract sentence takes its number from the invoice's NRZAMOWIENIA, which the builder
    // leaves unset.
    run(QStringLiteral("UPDATE FS SET NRZAMOWIENIA = 'K-2026/5' WHERE ID = :I"), {fs});
    const QStringList files = pdf([&] { return PrintFSSpecyfikacja(*reports, fs, 0, -1, false, main()); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(variable(QStringLiteral("SPECYFIKACJA")), QStringLiteral("Specyfikacja do faktury VAT 12/2026"));
    EXPECT_EQ(variable(QStringLiteral("KONTRAKT")), QStringLiteral("zgodnie z kontraktem nr K-2026/5"));
    // The amount is net: 2 × 100.00 + 1 × 50.00 = 250.00. The gross total of the same lines would
    // be 246.00 + 54.00 = 300.00.
    EXPECT_TRUE(variable(QStringLiteral("KWOTA_SLOWNIE")).startsWith(QStringLiteral("dwieście pięćdziesiąt")));
    const QString text = pdfText(files[0]);
    for (const char* expected : {"Specyfikacja do faktury VAT 12/2026", "Śruba M6 ocynkowana", "Nakrętka M6", "250,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(audits(102, QStringLiteral("Dokumenty sprzedaży")), 1);

    // In another language: the translated title before the invoice's title
    // and number, the amount in digit words.
    const int english = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('Angielski eksport') RETURNING ID"), {}).toInt();
    // These rows use the field ids directly. A digit's word is stored under its negated value, -2
    // for two, and zero takes -10. Only the digits of 250 are translated, so another amount would
    // need more rows.
    for (const auto& [field, text] : std::vector<std::pair<int, QString>>{
             {3058, QStringLiteral("Goods schedule to invoice")}, {3059, QStringLiteral("under contract no.")},
             {-2, QStringLiteral("two")}, {-5, QStringLiteral("five")}, {-10, QStringLiteral("zero")}})
        run(QStringLiteral("INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE) VALUES (:J, :P, :T) "
                           "ON CONFLICT (X_JEZYK, X_POLE) DO UPDATE SET TLUMACZENIE = EXCLUDED.TLUMACZENIE"),
            {english, field, text});
    preview([&] { return PrintFSSpecyfikacja(*reports, fs, 0, english, false, main()); });
    // The invoice's own title stands between the translated words and the number. Checking the
    // start and the end leaves its wording open.
    EXPECT_TRUE(variable(QStringLiteral("SPECYFIKACJA")).startsWith(QStringLiteral("Goods schedule to invoice ")));
    EXPECT_TRUE(variable(QStringLiteral("SPECYFIKACJA")).endsWith(QStringLiteral(" 12/2026")));
    EXPECT_EQ(variable(QStringLiteral("KONTRAKT")), QStringLiteral("under contract no. K-2026/5"));
    // The digits of 250 are read one by one and joined with dots, and the hundredths follow as
    // figures.
    EXPECT_EQ(variable(QStringLiteral("KWOTA_SLOWNIE")), QStringLiteral("two.five.zero 00/100"));
}

TEST_F(Printouts, AnOfferIsAuditedAsASalesDocumentWithItsValidity)
{
    // The OS rows are created without a status; the rest of the document equals that of the
    // orders.
    const int os = order(QStringLiteral("OS"), QStringLiteral("OF/2/2026"));
    const QStringList files = pdf([&] { return PrintOS(*reports, os, main(), 0, -1, false, 3, 1); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], QStringLiteral("OF_2_2026 ORYGINAŁ.pdf"));
    EXPECT_EQ(audits(102, QStringLiteral("Dokumenty sprzedaży")), 1);
    // The zero matters as much as the one above: the offer must not be logged with the purchase
    // documents, as the ZMW order is.
    EXPECT_EQ(audits(202, QStringLiteral("Dokumenty zakupu")), 0);
    const QString text = pdfText(files[0], QStringLiteral("sales_os"));
    for (const char* expected : {"OFERTA SPRZEDAŻY OF/2/2026", "Oferta ważna do dnia:", "Sprzedawca:", "Nabywca:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
