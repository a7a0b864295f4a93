// The sales invoice printouts over fixture invoices, on the shipped
// templates: template choice, copy passes and their marks, the currency,
// receipt, export and declaration texts, and PDFs read back.

#include "tests/reports/sales/SalesFixture.h"

#include "masterdata/languages/Translations.h"

using namespace kel::reports;
using kel::test::recorder;

namespace {

// The tests share one flow: build a fixture invoice, run PrintFS through pdf() or preview(), then
// compare what came out. Three kinds of result are read: the text of files or previews, the report
// variables through variable(), and the rows left in the audit log.
class Sales : public kel::test::SalesTest {
protected:
    // A skip in the base SetUp only marks the test and returns here, so IsSkipped() has to be
    // asked before md() is used to look up the rate.
    void SetUp() override
    {
        SalesTest::SetUp();
        if (IsSkipped())
            return;
        vat0 = md().vatRate(QStringLiteral("0"));
    }

    // 2 × 100.00 at 23 % and 1 × 50.00 at 8 %: 250.00 net, 50.00 VAT, 300.00 gross.
    int invoice(int currency = 0, const QString& rate = QStringLiteral("1"), bool taxed = true)
    {
        // Every call uses the same number and date, so a test that needs two invoices tells them
        // apart by the returned id, not by the printed number.
        const int fs = md().invoice({.customer = firm, .date = QStringLiteral("2026-12-14 09:30"),
                                     .number = QStringLiteral("12/2026"), .currency = currency, .rate = rate});
        // An empty optional leaves the rate to the fixture's default, which is the 23 % counted
        // above: 2 × 100.00 gives 46.00 VAT. With taxed false both lines take vat0, so the same
        // invoice comes to 250.00 gross with no VAT.
        md().invoiceLine(fs, {.goods = md().goods({.name = QStringLiteral("Śruba M6 ocynkowana"), .symbol = QStringLiteral("SR-M6")}),
                              .vat = taxed ? std::optional<int>() : std::optional<int>(vat0),
                              .qty = QStringLiteral("2"), .netPrice = QStringLiteral("100.00")});
        md().invoiceLine(fs, {.goods = md().goods({.name = QStringLiteral("Nakrętka M6"), .symbol = QStringLiteral("NK-M6")}),
                              .vat = taxed ? vat8 : vat0, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("50.00")});
        return fs;
    }
    // The amount is summed from the stored lines, so the total handed to PrintFS agrees with the
    // rows the printout reads. The invoice must already have a line: SUM over no rows is NULL,
    // which leaves no number to parse.
    kel::Decimal gross(int fs)
    {
        return *kel::Decimal::parse(value(QStringLiteral("SELECT SUM(WARTOSCBRUTTO) FROM FS_X_POZYCJA WHERE X_FS = :I"), {fs})
                                        .toString());
    }
    // Returns PrintFS's own answer, so the call can be wrapped in pdf() or preview(). The last
    // argument, the gross flag, is fixed to false; a test of the gross layouts has to call PrintFS
    // itself. A language of -1 prints the Polish texts.
    int print(int fs, int marking, bool receipt = false, int language = -1, bool duplicate = false, int kind = 0)
    {
        return PrintFS(*reports, kind, fs, 0, receipt, language, false, duplicate, marking, main(), 1,
                       QStringLiteral("zł"), gross(fs), false);
    }
    // Id of the 0 % rate, not the rate itself. It is valid only after SetUp has run without a
    // skip.
    int vat0 = 0;
};

TEST_F(Sales, TheTemplateOfEachKindGrossFlagAndParameters)
{
    // One row is a kind, the invoice's gross flag, two print settings and the expected template
    // name. An empty name means that the kind has no template.
    struct Case {
        int kind;
        bool gross;
        bool grossWithNet;  // 3/9
        bool discounts;     // 3/6
        const char* name;
    };
    // The rows show which input decides. For kind 0 the gross-with-net setting wins over the
    // discount setting, so both discount values give FS_BRUTTO_NETTO.fr3, but only when the
    // invoice is gross. Kinds 1 and 2 keep one template whatever the flags say.
    const Case cases[] = {
        {0, false, false, true, "FS.fr3"},
        {0, true, false, true, "FS_BRUTTO.fr3"},
        {0, false, false, false, "FS_BEZ_RABATU.fr3"},
        {0, true, false, false, "FS_BEZ_RABATU_BRUTTO.fr3"},
        {0, true, true, true, "FS_BRUTTO_NETTO.fr3"},
        {0, true, true, false, "FS_BRUTTO_NETTO.fr3"},
        // Gross with net values only for gross invoices.
        {0, false, true, true, "FS.fr3"},
        {0, false, true, false, "FS_BEZ_RABATU.fr3"},
        {1, false, false, true, "FS_ZALICZKA.fr3"},
        {1, true, true, false, "FS_ZALICZKA.fr3"},
        {2, true, false, true, "FS_ZALICZKAPO.fr3"},
        {2, false, true, false, "FS_ZALICZKAPO.fr3"},
        {3, false, false, true, ""},
        {-1, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 gross %2 3/9 %3 3/6 %4").arg(c.kind).arg(c.gross).arg(c.grossWithNet).arg(c.discounts).toStdString());
        // Both settings are written in every round, the False ones too, because a value left from
        // the round before would otherwise choose the template.
        printParam(3, 9, c.grossWithNet ? QStringLiteral("True") : QStringLiteral("False"));
        printParam(3, 6, c.discounts ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_EQ(GetFSTemplate(c.kind, c.gross), QString::fromUtf8(c.name));
    }
}

TEST_F(Sales, EachInvoiceLayoutPrintsItsPriceAndDiscountColumns)
{
    const int fs = invoice();
    struct Case {
        bool gross;
        bool discounts;
        const char* file;
    };
    // One invoice is printed in all four layouts, so the differences come only from the gross flag
    // and the discount setting. Marking 3 makes a single pass, which is why one preview is
    // expected per round.
    for (const Case c : {Case{false, true, "FS.xml"}, Case{true, true, "FS_BRUTTO.xml"}, Case{false, false, "FS_BEZ_RABATU.xml"},
                         Case{true, false, "FS_BEZ_RABATU_BRUTTO.xml"}}) {
        SCOPED_TRACE(c.file);
        printParam(3, 6, c.discounts ? QStringLiteral("True") : QStringLiteral("False"));
        // The preview run answers orFailed even when a preview was captured, so this value says
        // nothing about the layout. The size check on previews shows that it was produced.
        EXPECT_EQ(preview([&] {
                      return PrintFS(*reports, 0, fs, 0, false, -1, false, false, 3, main(), 1, QStringLiteral("zł"),
                                     gross(fs), c.gross);
                  }),
                  orFailed);
        // GetFSTemplate names an .fr3 file, while the path loaded here ends in .xml with the same
        // base name. A new template name therefore has to fit both lists of cases.
        EXPECT_EQ(QFileInfo(reports->TemplatePath()).fileName(), QString::fromUtf8(c.file));
        ASSERT_EQ(previews.size(), 1u);
        // Each caption is compared with the flag instead of being expected outright, so a column
        // that appears in the wrong layout fails just like one that is missing.
        EXPECT_EQ(previews[0].contains(QStringLiteral("Cena jedn.")), c.gross);
        EXPECT_EQ(previews[0].contains(QStringLiteral("Rabat %")), c.discounts);
        EXPECT_EQ(previews[0].contains(QStringLiteral("wyliczana od kwoty brutto")), c.gross);
        EXPECT_TRUE(previews[0].contains(QStringLiteral("Śruba M6 ocynkowana")));
    }
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(Sales, TheMarkingTextOfEachMarkingPassAndDuplicate)
{
    const QDate day(2026, 12, 15);
    // The three vectors run in parallel: texts[i] and duplicates[i] belong to passes[i]. A row
    // that gains a pass needs an entry in both text vectors, or the loop reads past their end.
    struct Case {
        int marking;
        std::vector<int> passes;
        std::vector<const char*> texts;       // per pass
        std::vector<const char*> duplicates;  // per pass
    };
    // Pass 0 is the original and pass 1 the copy. Marking 1 makes both, 3 only the original and 4
    // only the copy, while 0 and 2 run as a single pass 1 with texts of their own. Values outside
    // 0 to 4 give no passes at all.
    const Case cases[] = {
        {0, {1}, {"ORYGINAŁ / KOPIA / DUPLIKAT"}, {"ORYGINAŁ / KOPIA / DUPLIKAT"}},
        {1, {0, 1}, {"ORYGINAŁ", "KOPIA"},
         {"DUPLIKAT wystawiony w dniu 2026-12-15 - ORYGINAŁ", "DUPLIKAT wystawiony w dniu 2026-12-15 - KOPIA"}},
        {2, {1}, {""}, {"DUPLIKAT wystawiony w dniu 2026-12-15"}},
        {3, {0}, {"ORYGINAŁ"}, {"DUPLIKAT wystawiony w dniu 2026-12-15 - ORYGINAŁ"}},
        {4, {1}, {"KOPIA"}, {"DUPLIKAT wystawiony w dniu 2026-12-15 - KOPIA"}},
        {5, {}, {}, {}},
        {-1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marking);
        EXPECT_EQ(CopyPasses(c.marking), c.passes);
        // The index is the position in the list, not the pass value: marking 4 has its only pass,
        // 1, at position 0.
        for (size_t i = 0; i < c.passes.size(); ++i) {
            EXPECT_EQ(PrintTypeText(c.marking, c.passes[i], false, day, -1, main()), QString::fromUtf8(c.texts[i]));
            EXPECT_EQ(PrintTypeText(c.marking, c.passes[i], true, day, -1, main()), QString::fromUtf8(c.duplicates[i]));
        }
    }
    // The corrections keep the unaccented all-in-one words.
    EXPECT_EQ(PrintTypeText(0, 1, false, day, -1, main(), false), QStringLiteral("ORYGINAL / KOPIA / DUPLIKAT"));
}

TEST_F(Sales, MarkingOneWritesTheOriginalAndTheCopyAndAnswersTheSecond)
{
    const int fs = invoice();
    const QStringList files = pdf([&] { return print(fs, 1); });
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    // The copy comes first in the list although the original is pass 0, so the files are told
    // apart by their endings and not by the order of printing.
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(" KOPIA.pdf"))) << files[0].toStdString();
    EXPECT_TRUE(files[1].endsWith(QStringLiteral(" ORYGINAŁ.pdf"))) << files[1].toStdString();
    // The check stops at 12 because the slash of 12/2026 cannot stand in a file name. The audit
    // row below keeps the full number.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Faktura VAT 12"))) << files[0].toStdString();
    EXPECT_TRUE(pdfText(files[1]).contains(QStringLiteral("ORYGINAŁ")));
    const QString copy = pdfText(files[0]);
    EXPECT_TRUE(copy.contains(QStringLiteral("KOPIA")));
    EXPECT_FALSE(copy.contains(QStringLiteral("ORYGINAŁ")));
    // Each output is audited under the number, without the mark.
    EXPECT_EQ(auditRows(QStringLiteral("%Faktura VAT 12/2026%")), 2);
    // Counts cannot be negative, so a sum of 0 proves that neither mark occurs. ORYGINA is cut
    // before its last letter, so the accented and the plain spelling both match.
    EXPECT_EQ(auditRows(QStringLiteral("%KOPIA%")) + auditRows(QStringLiteral("%ORYGINA%")), 0);
    // The bound on ID leaves out log rows up to m_lastLog, so the two rows found are the two
    // outputs of this print.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 102 AND GRUPA = :G AND ID > :I"),
                    {QStringLiteral("Dokumenty sprzedaży"), m_lastLog}),
              2);
    EXPECT_TRUE(recorder().messages().empty());
}

TEST_F(Sales, MarkingZeroIsOneCopyCarryingAllThreeWords)
{
    const int fs = invoice();
    const QStringList files = pdf([&] { return print(fs, 0); });
    ASSERT_EQ(files.size(), 1);
    // The single pass of marking 0 is pass 1, the same value as a copy, so the file is named KOPIA
    // even though the printed mark carries all three words.
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(" KOPIA.pdf"))) << files[0].toStdString();
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("ORYGINAŁ / KOPIA / DUPLIKAT"));
}

TEST_F(Sales, ADuplicateWithoutAMarkShowsOnlyTheDuplicateAndItsIssuer)
{
    const int fs = invoice();
    // The invoice's issuer and the duplicate's issuer get different names, since equal ones could
    // not show which of the two fields was printed.
    run(QStringLiteral("UPDATE FS SET IMIENAZWISKO = 'Anna Nowak', IMIENAZWISKO_DUPLIKAT = 'Piotr Wiśniewski' WHERE ID = :I"), {fs});
    // The date has to be set before printing, because the mark is built from it during the run.
    // Marking 2 has no text of its own, so the duplicate sentence stands without the dash and word
    // that marking 1 would add.
    reports->SetDuplicateDate(QDate(2026, 12, 15));
    const QStringList files = pdf([&] { return print(fs, 2, false, -1, true); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("DUPLIKAT wystawiony w dniu 2026-12-15"));
    const QString text = pdfText(files[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("Piotr Wiśniewski"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Anna Nowak"))) << text.toStdString();
}

TEST_F(Sales, AnUnknownMarkingOutputsNothing)
{
    const int fs = invoice();
    // Marking 7 has no passes, so no output is started. The run must still report it: orFailed,
    // one error box with the number in it, and no audit row.
    const QStringList files = pdf([&] { return print(fs, 7); }, orFailed);
    EXPECT_TRUE(files.isEmpty());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nieznany napis na wydruku (7)."));
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(Sales, AMissingTemplateStopsAtTheFirstPass)
{
    const int fs = invoice();
    // The folder exists but holds no templates, and it must live until the print is over, as
    // QTemporaryDir removes it when destroyed. Marking 1 is used because it has two passes, so a
    // run that went on after the first failure would show a second box.
    QTemporaryDir empty;
    kel::report::SetReportTemplatesFolder(empty.path());
    const QStringList files = pdf([&] { return print(fs, 1); }, orFailed);
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(recorder().count(), 1u);  // one box, not one per pass
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(Sales, TheBackgroundIsOnTheOriginalOnly)
{
    const int fs = invoice();
    const QString picture = m_out.filePath(QStringLiteral("tlo.png"));
    writeRed(picture, 20, 20);
    printParam(3, 7, picture);
    // Previews stand in the order of the passes, the original first, unlike the list of PDF files,
    // where the copy comes first.
    EXPECT_EQ(preview([&] { return print(fs, 1); }), orFailed);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_TRUE(previews[0].contains(QStringLiteral(" background"))) << previews[0].left(300).toStdString();
    EXPECT_FALSE(previews[1].contains(QStringLiteral(" background")));
    // With marking 4 the copy is the first and only output, which shows that the background
    // depends on the pass being the original and not on its place in the run. The count is 1, not
    // 3, as each preview() starts a new list.
    preview([&] { return print(fs, 4); });
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FALSE(previews[0].contains(QStringLiteral(" background")));
}

TEST_F(Sales, APlnInvoiceReadsBackWithItsPartiesRatesTotalAndWords)
{
    const int fs = invoice();
    const QStringList files = pdf([&] { return print(fs, 3); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(" ORYGINAŁ.pdf")));
    const QString text = pdfText(files[0], QStringLiteral("sales_fs.png"));
    // The figures follow from the fixture lines: 200.00 at 23 % and 50.00 at 8 % give 250,00 net,
    // 46 + 4 = 50,00 VAT and 300,00 gross. The word trzysta opens the amount in words.
    for (const char* expected : {"Faktura VAT 12/2026", "ORYGINAŁ", "Hurtownia Żółw Sp. z o.o.", "Sklep Pod Dębem",
                                 "Śruba M6 ocynkowana", "Nakrętka M6", "23%", "8%", "250,00", "50,00", "300,00",
                                 "trzysta", "Łódź"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // A PLN invoice has no currency lines.
    EXPECT_EQ(variable(QStringLiteral("KURS_PL")), QString());
    EXPECT_EQ(variable(QStringLiteral("WALUTA_DOKUMENTU")), QString());
    EXPECT_EQ(variable(QStringLiteral("ILOSC_OPAKOWAN")), QString());
}

TEST_F(Sales, ACurrencyInvoiceShowsTheRateOnlyWithVatLines)
{
    // The setting stays on for both invoices below, so the rate line that the second one lacks is
    // explained by its VAT lines alone.
    printParam(3, 8, QStringLiteral("True"));
    const int eur = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int taxed = invoice(eur, QStringLiteral("4.2500"));
    // The rate date is one day before the invoice date, so the expected text shows which of the
    // two dates was printed.
    run(QStringLiteral("UPDATE FS SET DATAKURSU = DATE '2026-12-13' WHERE ID = :I"), {taxed});
    const QStringList files = pdf([&] { return print(taxed, 3); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(variable(QStringLiteral("KURS_PL")),
              QStringLiteral("Wartość podatku VAT wyliczona wg kursu EUR z dnia 2026-12-13 1 EUR = 4,2500 PLN"));
    EXPECT_EQ(variable(QStringLiteral("WALUTA_DOKUMENTU")), QStringLiteral("Waluta: "));
    EXPECT_EQ(variable(QStringLiteral("WALUTA_SYMBOL")), QStringLiteral("€"));
    const QString text = pdfText(files[0]);
    // The value in PLN is the gross amount times the rate: 300.00 × 4.25 = 1275.00, printed with
    // the thousands set apart.
    EXPECT_TRUE(text.contains(QStringLiteral("Wartość faktury w PLN wynosi 1 275,00 wg kursu EUR"))) << text.toStdString();

    // Both lines take the 0 % rate, so there is no VAT to convert and KURS_PL stays empty. The
    // currency itself is still named.
    const int untaxed = invoice(eur, QStringLiteral("4.2500"), false);
    preview([&] { return print(untaxed, 3); });
    EXPECT_EQ(variable(QStringLiteral("KURS_PL")), QString());
    EXPECT_FALSE(variable(QStringLiteral("WALUTA")).isEmpty());
}

TEST_F(Sales, AReceiptIsNumberedAsAReceipt)
{
    const int fs = invoice();
    // The receipt number differs from the invoice number, so the heading shows which one the
    // receipt flag picks.
    run(QStringLiteral("UPDATE FS SET NRPAR = 'P/77' WHERE ID = :I"), {fs});
    preview([&] { return print(fs, 3, true); });
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].contains(QStringLiteral("PARAGON P/77"))) << previews[0].toStdString();
}

TEST_F(Sales, AnExportInvoiceTakesWeightsFromTheIssueLinesWithoutCartons)
{
    const int fs = invoice();
    // The weight text depends on this flag: the plain PLN invoice above leaves ILOSC_OPAKOWAN
    // empty.
    run(QStringLiteral("UPDATE FS SET B_FE = true WHERE ID = :I"), {fs});
    const int warehouse = md().warehouse(QStringLiteral("Magazyn Główny"), QStringLiteral("MG"));
    const int wz = md().issue({.warehouse = warehouse, .date = QStringLiteral("2026-12-14 09:00"),
                               .number = QStringLiteral("7/2026"), .customer = firm});
    const int line = md().issueLine(wz, md().goods(), QStringLiteral("3"));
    run(QStringLiteral("UPDATE WZ_X_TOWAR SET WAGANETTO = 12.5, WZE_WAGA_BRUTTO = 14.25, KARTONOW = 3 WHERE ID = :I"), {line});
    // The issue reaches the invoice only through this link row. The issue line's weights and its
    // carton count of 3 come into the printout by way of it.
    run(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    preview([&] { return print(fs, 3); });
    EXPECT_EQ(variable(QStringLiteral("ILOSC_OPAKOWAN")),
              QStringLiteral("Waga netto:  12,50 kg\r\nWaga brutto: 14,25 kg\r\nLiczba opakowań ogółem: 3 szt.\r\n"));

    // Weighed cartons win over the lines.
    run(QStringLiteral("UPDATE WZ_X_TOWAR SET NRKARTONU = 1 WHERE ID = :I"), {line});
    // The line now lies in carton 1, which has a weight of its own. Gross weight turns from the
    // line's 14,25 to the carton's 15,10 and the count from 3 to 1, while the net weight still
    // comes from the line.
    run(QStringLiteral("INSERT INTO WZ_KARTON (X_WZ, NRKARTONU, WAGABRUTTO) VALUES (:W, 1, 15.1)"), {wz});
    preview([&] { return print(fs, 3); });
    EXPECT_EQ(variable(QStringLiteral("ILOSC_OPAKOWAN")),
              QStringLiteral("Waga netto:  12,50 kg\r\nWaga brutto: 15,10 kg\r\nLiczba opakowań ogółem: 1 szt.\r\n"));
}

TEST_F(Sales, TheDeclarationAndTheRemarksPrintAsTyped)
{
    const int fs = invoice();
    printParam(3, 1, QStringLiteral("True"));
    // Only #DATA# is a placeholder here and becomes the invoice date. The brackets, the quotes and
    // the IIF call look like report expressions but have to reach the paper unchanged.
    printParam(3, 2, QStringLiteral("Towar wydano #DATA# [Page#] IIF(1,\"a\",\"b\")"));
    run(QStringLiteral("UPDATE FS SET UWAGI = 'Uwaga: [TotalPages#] \"cytat\"' WHERE ID = :I"), {fs});
    const int group = value(QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA, KOMENTARZ_WYDRUK) VALUES ('Hurt', 'Rabat [KWOTA] stały') "
                                           "RETURNING ID"), {}).toInt();
    // The group's print comment belongs to the customer only through this row, so it must exist
    // before the print.
    run(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {firm, group});
    const QStringList files = pdf([&] { return print(fs, 3); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(variable(QStringLiteral("DEKLARACJA")), QStringLiteral("Towar wydano 2026-12-14 [Page#] IIF(1,\"a\",\"b\")"));
    const QString text = pdfText(files[0]);
    for (const char* expected : {"Towar wydano 2026-12-14 [Page#] IIF(1,\"a\",\"b\")", "Uwaga: [TotalPages#] \"cytat\"",
                                 "Rabat [KWOTA] stały", "UWAGI"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(Sales, ALanguageWithoutTranslationsPrintsPolish)
{
    const int fs = invoice();
    const int language = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('Klingoński') RETURNING ID"), {}).toInt();
    const QStringList files = pdf([&] { return print(fs, 1, false, language); });
    ASSERT_EQ(files.size(), 2);
    // After a run of two passes variable() holds the value of the last one, the copy. The
    // original's mark is therefore read from its file, files[1].
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("KOPIA"));
    EXPECT_EQ(variable(QStringLiteral("FS_BRUTTO")), QStringLiteral("Wartość podatku VAT wyliczana od kwoty brutto"));
    const QString text = pdfText(files[1]);
    EXPECT_TRUE(text.contains(QStringLiteral("ORYGINAŁ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Faktura VAT 12/2026")));
}

TEST_F(Sales, ATranslatedInvoiceShowsItsCaptionsAndTheDigitWordAmount)
{
    const int fs = invoice();
    const int language = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('English') RETURNING ID"), {}).toInt();
    // Caption ids are positive, while the words for digits sit under negative ones: -3 is three
    // and -10 is zero. The amount 300 is spelled digit by digit, which gives three.zero.zero,
    // followed by the hundredths as 00/100.
    for (const auto& [field, text] : std::vector<std::pair<int, QString>>{
             {3004, QStringLiteral("ORIGINAL")}, {3011, QStringLiteral("Description")}, {-3, QStringLiteral("three")},
             {-10, QStringLiteral("zero")}, {3030, QStringLiteral("In words:")}})
        run(QStringLiteral("INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE) VALUES (:J, :P, :T) "
                                "ON CONFLICT (X_JEZYK, X_POLE) DO UPDATE SET TLUMACZENIE = EXCLUDED.TLUMACZENIE"),
            {language, field, text});
    const QStringList files = pdf([&] { return print(fs, 3, false, language); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("ORIGINAL"));
    EXPECT_EQ(variable(QStringLiteral("KWOTA_SLOWNIE")), QStringLiteral("three.zero.zero 00/100"));
    const QString text = pdfText(files[0]);
    for (const char* expected : {"ORIGINAL", "Description", "In words: three.zero.zero 00/100"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Nazwa towaru")));
}

// The invoice's captions sit under the ids its printout reads them by, so
// a translation typed in the translation window against a caption's
// Polish text prints where that caption prints.
TEST_F(Sales, ATranslationTypedForACaptionPrintsWhereTheCaptionPrints)
{
    // Ids 3041, 3168 and 3170 share one Polish text, so a text alone does not always name one
    // caption. The three captions typed below each have a text that occurs once in this list.
    const std::vector<std::pair<int, QString>> captions = {
        {3003, QStringLiteral("ORYGINAL / KOPIA / DUPLIKAT")}, {3004, QStringLiteral("ORYGINAŁ")},
        {3005, QStringLiteral("KOPIA")}, {3006, QStringLiteral("DUPLIKAT wystawiony w dniu")},
        {3007, QStringLiteral("Miejsce i data wystawienia:")}, {3008, QStringLiteral("Data sprzedaży:")},
        {3034, QStringLiteral("Nr dostawcy:")}, {3035, QStringLiteral("Adres dostawy:")},
        {3036, QStringLiteral("Do zamówienia:")}, {3037, QStringLiteral("UWAGI")},
        {3039, QStringLiteral("Poprzednie zaliczki do ww specyfikacji:")}, {3040, QStringLiteral("z faktury zaliczkowej")},
        {3041, QStringLiteral("z dnia")}, {3052, QStringLiteral("Waga netto:")}, {3053, QStringLiteral("Waga brutto:")},
        {3054, QStringLiteral("Liczba opakowań ogółem:")}, {3077, QStringLiteral("Waluta:")},
        {3100, QStringLiteral("Podsumowanie")}, {3101, QStringLiteral("z dnia:")},
        {3166, QStringLiteral("Wartość faktury w PLN wynosi")}, {3167, QStringLiteral("wg kursu")},
        {3168, QStringLiteral("z dnia")}, {3169, QStringLiteral("Wartość podatku VAT wyliczona wg kursu")},
        {3170, QStringLiteral("z dnia")}, {3171, QStringLiteral("Wartość podatku VAT wyliczana od kwoty brutto")}};
    for (const auto& [id, polish] : captions)
        EXPECT_EQ(value(QStringLiteral("SELECT POLSKA FROM POLE WHERE ID = :ID AND TYPDOKUMENTU = 3"), {id}).toString(), polish)
            << id;

    const int fs = invoice();
    const int language = value(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('Angielski okna') RETURNING ID"), {}).toInt();
    const std::vector<std::pair<QString, QString>> typed = {
        {QStringLiteral("ORYGINAŁ"), QStringLiteral("ORIGINAL")},
        {QStringLiteral("Miejsce i data wystawienia:"), QStringLiteral("Place and date of issue:")},
        {QStringLiteral("Wartość podatku VAT wyliczana od kwoty brutto"), QStringLiteral("VAT computed from the gross")}};
    const QList<kel::lang::Translation> rows = kel::lang::LoadTranslations(main(), language, 3);
    for (const auto& [polish, text] : typed) {
        int at = 0;
        // The row is found by its Polish text, as a user would find it in the window; with
        // repeated texts the last match would win. The 0 stands for not found and stops the test
        // before anything is written.
        for (const kel::lang::Translation& t : rows)
            if (t.Polish == polish)
                at = t.Id;
        ASSERT_NE(at, 0) << polish.toStdString();
        // No language is passed here. The row id, taken from the list loaded for this language, is
        // what ties the text to it.
        kel::lang::WriteTranslation(main(), at, text);
    }
    const QStringList files = pdf([&] { return print(fs, 3, false, language); });
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(variable(QStringLiteral("PrintType")), QStringLiteral("ORIGINAL"));
    EXPECT_EQ(variable(QStringLiteral("MIEJSCE_DATA_WYSTAWIENIA")), QStringLiteral("Place and date of issue:"));
    EXPECT_EQ(variable(QStringLiteral("FS_BRUTTO")), QStringLiteral("VAT computed from the gross"));
    EXPECT_TRUE(pdfText(files[0]).contains(QStringLiteral("ORIGINAL")));
}

} // namespace
