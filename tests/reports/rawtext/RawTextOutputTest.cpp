// The text printouts in the output sequence: with "Druk tekstowy na
// drukarce igłowej" on, printing a document goes to the raw printer
// instead of its template; preview keeps the template; a print that does
// not reach the queue is a failure with no audit entry. Also on the test
// run's own CUPS scheduler: the printer chosen for the print wins over the
// default, and a queue that rejects jobs fails the print.
#include "tests/reports/output/ReportsFixture.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/vornConversion.h"
#include "platform/rawprint/RAWPrinter.h"
#include "reports/money/MoneyReports.h"
#include "reports/rawtext/RawDocumentPrintouts.h"
#include "reports/rawtext/RawCorrectionPrintouts.h"
#include "reports/rawtext/RawInvoicePrintouts.h"
#include "reports/sales/CorrectionPrintouts.h"
#include "reports/sales/SalesReports.h"
#include "reports/rawtext/RawTextLayout.h"
#include "reports/warehouse/WarehouseReports.h"
#include "tests/reports/rawtext/Golden.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"

#include <QElapsedTimer>
#include <QPrinter>
#include <QThread>

#include <gtest/gtest.h>

namespace money = kel::reports::money;
using kel::rawprint::FileSpooler;

namespace {

// Fixture with a customer, the company's own card and one cash receipt in the database, and with
// the raw printer writing to a file spooler. Tests print through the real output routines and then
// look at the spooler's jobs, the preview count, the audit rows and the recorded messages.
class RawOutput : public kel::test::ReportsTest {
protected:
    static void SetUpTestSuite()
    {
        // Before anything asks CUPS: the library reads the server once.
        if (!qEnvironmentVariableIsEmpty("KEL_TEST_CUPS_SERVER"))
            qputenv("CUPS_SERVER", qgetenv("KEL_TEST_CUPS_SERVER"));
    }
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be checked
        // here before the database and DM are used.
        if (IsSkipped())
            return;
        kel::report::SetReportTemplatesFolder(QString());
        // Previews are only counted. Tests compare the count before and after a print to tell the
        // two ways of output apart.
        kel::report::SetReportPreviewHook([this](const kel::report::PreviewRequest&) { ++previews; });
        RegisterRawTextPrintouts();
        kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);  // no printer chosen
        useFile(dir.filePath(QStringLiteral("raw.prn")));
        customer = md().customer({.name = QStringLiteral("Żabka Sp. z o.o."), .street = QStringLiteral("ul. Polna 3"),
                                  .postCode = QStringLiteral("90-001"), .city = QStringLiteral("Łódź")});
        // Both references are given fixed values because the tests look for them in the texts read
        // and in the printed bytes.
        exec(QStringLiteral("UPDATE FIRMA SET NRDOSTAWCY = 'D-0042', SYMBOL = 'ZABKA' WHERE ID = %1").arg(customer));
        // The company table is cut down to this single row, so the own company's text on each
        // document is known in advance.
        exec(QStringLiteral("DELETE FROM PODMIOT; INSERT INTO PODMIOT (NAZWA, ADRES, NIP) VALUES "
                            "('Hurtownia Kel Sp. z o.o.', 'ul. Kwiatowa 5, 93-100 Łódź', '7250001234')"));
        // The number and the amount are found again in the printed receipt as KP/5/2026 and 1
        // 234,50. The ID is kept for the print calls and for expectedKp().
        kp = kel::test::value(main(),
                              QStringLiteral("INSERT INTO KP (DATA, NR, KWOTA, TYTULEM, X_FIRMA, X_WALUTA, IMIENAZWISKO, "
                                             "ODEBRAL) VALUES ('2026-11-10 09:30', 'kp/5/2026', 1234.50, 'Zapłata', :F, "
                                             "-1, 'Anna Nowak', 'Jan Kowalski') RETURNING ID"),
                              {customer})
                 .toInt();
        // This setting sends printing to the raw printer. It is a global value, so it is set for
        // each test, and the template test turns it off for itself. The recorder is emptied last,
        // so that messages from the preparation are not counted.
        MirtValues.DIGLA = true;
        kel::test::recorder().clear();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when DM may not exist, hence the check. The
        // spooler and the output format are reset before the base class cleans up, because both
        // sit in objects that outlive the test body.
        if (DM && DM->RAWPrinter)
            DM->RAWPrinter->SetSpooler(nullptr);
        kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
        ReportsTest::TearDown();
    }
    // Puts a new file spooler into the shared raw printer, which takes ownership, and returns a
    // borrowed pointer. The printer name given here is the one expected in the jobs and in the
    // failure message.
    FileSpooler* useFile(const QString& Path)
    {
        DM->RAWPrinter->SetSpooler(std::make_unique<FileSpooler>(Path, QStringLiteral("igla-plik")));
        return static_cast<FileSpooler*>(DM->RAWPrinter->CurrentSpooler());
    }
    // The cast is valid only while a FileSpooler is installed. The CUPS test replaces it and
    // therefore must not call this.
    FileSpooler* file() const { return static_cast<FileSpooler*>(DM->RAWPrinter->CurrentSpooler()); }
    int audits()
    {
        // Only rows after the log position m_lastLog count, so entries from before that point do
        // not disturb the result.
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :I AND X_PRAWA = 312 AND OPIS LIKE "
                                    "'Wydruk dokumentu%'"),
                     {m_lastLog});
    }
    // The bytes the printout of this KP must be: what the composer makes of
    // the document as read, with the amount in words of the output routine.
    QByteArray expectedKp()
    {
        // The expected bytes come from the same reader and composer that the printout uses. A
        // match therefore shows that the output routine passes the right document and amount in
        // words and that nothing is lost on the way, while the layout itself is checked by literal
        // bytes in the test.
        const auto doc = kel::rawtext::ReadCashText(7, kp, main());
        return kel::test::PrintedBytes(QStringLiteral("KP"),
                                       kel::rawtext::ComposeKPText(doc, AmountInWords(QStringLiteral("PLN"), doc.Amount)));
    }
    // Waits for the file the test scheduler writes for a queue. The print call returns before the
    // job is delivered, so the file may be absent or half written at first and is read again every
    // 50 ms.
    QByteArray queueFile(const QString& Queue, qsizetype Size)
    {
        const QString path = QString::fromLocal8Bit(qgetenv("KEL_TEST_CUPS_OUT")) + QLatin1Char('/') + Queue +
                             QStringLiteral(".prn");
        QElapsedTimer t;
        t.start();
        QByteArray bytes;
        while (t.elapsed() < 10000) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
            // Enough bytes end the wait, also when there are more than expected, so that a file
            // that is too long is compared at once. After ten seconds whatever was read is
            // returned and the caller's comparison fails with it.
            if (bytes.size() >= Size)
                break;
            QThread::msleep(50);
        }
        return bytes;
    }

    QTemporaryDir dir;
    int previews = 0;
    int customer = 0;
    int kp = 0;
};

} // namespace

TEST_F(RawOutput, PrintingACashReceiptGoesToTheRawPrinterAndItsPreviewKeepsTheTemplate)
{
    reports->SetOutputMode(OutputMode::Preview);
    EXPECT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orFailed);  // a preview answers 3
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(file()->Jobs().empty());

    reports->SetOutputMode(OutputMode::Print);
    ASSERT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orPrinted);
    // Still 1 from the preview above: printing did not open a second one.
    EXPECT_EQ(previews, 1);
    ASSERT_EQ(file()->Jobs().size(), 1u);
    EXPECT_EQ(file()->Jobs()[0].Title, QStringLiteral("KP"));
    EXPECT_EQ(file()->Jobs()[0].Printer, QStringLiteral("igla-plik"));
    const QByteArray bytes = file()->Jobs()[0].Bytes;
    // The whole receipt is compared first, then a few parts as literal code page 1250 bytes, which
    // do not depend on the composer. Some literals are split because a hex escape takes in every
    // hex digit after it: "\x08" followed directly by "1" would be read as one longer escape.
    EXPECT_EQ(bytes, expectedKp());
    // The document as the database holds it: number, parties, references.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1B\x45\x1B\x21\x08         DOW\xD3""D WP\xA3""ATY (KP) KP/5/2026\n\r")));
    EXPECT_TRUE(bytes.contains("NR KONTRAHENTA: \x1B\x21\x08ZABKA"));
    EXPECT_TRUE(bytes.contains("KWOTA:   \x1B\x21\x08" "1 234,50"));
    EXPECT_TRUE(bytes.contains("\xAF" "abka Sp. z o.o."));
    // One entry after a preview and a print: only the print is logged.
    EXPECT_EQ(audits(), 1);
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

TEST_F(RawOutput, APrintThatDoesNotReachThePrinterFailsWithoutAnAuditEntry)
{
    // The folder does not exist, so the job can be started but its end fails. The routine must
    // then answer with a failure, leave the raw printer idle, write no audit row and show one
    // message with the printer's name.
    useFile(dir.filePath(QStringLiteral("no/such/folder/raw.prn")));
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orFailed);
    EXPECT_EQ(DM->RAWPrinter->State(), 0);
    EXPECT_EQ(audits(), 0);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Nie udało się wydrukować dokumentu na drukarce „igla-plik”."));
}

TEST_F(RawOutput, WithoutTheSettingTheTemplateIsPrinted)
{
    MirtValues.DIGLA = false;
    // With a file name set, the template's PDF lands in the test folder, where its presence shows
    // which way the document went.
    kel::report::ReportPrinter().setOutputFileName(dir.filePath(QStringLiteral("kp.pdf")));
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orPrinted);
    EXPECT_TRUE(file()->Jobs().empty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("kp.pdf"))));
}

TEST_F(RawOutput, OnCupsTheChosenQueueGetsTheReceiptByteForByteAndARejectingQueueFailsThePrint)
{
    // A missing scheduler fails the test instead of skipping it, so a run without CUPS cannot pass
    // unnoticed.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("KEL_TEST_CUPS_SERVER"))
        << "run through scripts/test, which starts the test print scheduler";
    DM->RAWPrinter->SetSpooler(kel::rawprint::MakeCupsSpooler());
    QPrinter& chosen = kel::report::ReportPrinter();
    // Undoes the "no printer chosen" state from SetUp, so that the name set next counts as the
    // user's choice.
    chosen.setOutputFormat(QPrinter::NativeFormat);
    chosen.setPrinterName(QStringLiteral("kp"));
    // Qt keeps the former printer when it does not know the name, without reporting an error.
    // Reading the name back catches a missing queue here rather than as a puzzling failure later.
    ASSERT_EQ(chosen.printerName(), QStringLiteral("kp")) << "the print dialog's printer list lacks the test queue";
    reports->SetOutputMode(OutputMode::Print);
    ASSERT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orPrinted);
    const QByteArray want = expectedKp();
    // The length of the expected receipt tells the wait when the file is complete.
    EXPECT_EQ(queueFile(QStringLiteral("kp"), want.size()), want);
    EXPECT_EQ(audits(), 1);

    chosen.setPrinterName(QStringLiteral("odmowa2"));
    ASSERT_EQ(chosen.printerName(), QStringLiteral("odmowa2"));
    EXPECT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orFailed);
    // Still the one entry of the successful print. The single message below likewise belongs to
    // the rejected job, as the first print reported nothing.
    EXPECT_EQ(audits(), 1);
    EXPECT_EQ(DM->RAWPrinter->State(), 0);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Nie udało się wydrukować dokumentu na drukarce „odmowa2”."));
}

TEST_F(RawOutput, WarehouseDocumentsAreReadAsTheirTemplatesPrintThem)
{
    const int store = md().warehouse(QStringLiteral("Główny"));
    const int unit = md().unit(QStringLiteral("szt."));
    const int goods = md().goods({.name = QStringLiteral("Śruba M8"), .symbol = QStringLiteral("SR-M8"), .unit = unit});
    // The subtype given here is what the reader returns as the kind of issue.
    const int wz = md().issue({.warehouse = store, .number = QStringLiteral("7"), .customer = customer, .subtype = 1});
    const int kind = kel::test::value(main(), QStringLiteral("INSERT INTO TYPROZCHODU (NAZWA) VALUES ('Sprzedaż') "
                                                             "RETURNING ID")).toInt();
    exec(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP, X_TYPROZCHODU) VALUES (%1, %2, 2.5, 1, %3)")
             .arg(wz)
             .arg(goods)
             .arg(kind));
    const auto issue = kel::rawtext::ReadWZText(wz, main());
    EXPECT_EQ(issue.IssueKind, 1);
    EXPECT_EQ(issue.Warehouse, QStringLiteral("Główny"));
    EXPECT_EQ(issue.SupplierNumber, QStringLiteral("D-0042"));
    EXPECT_TRUE(issue.Seller.contains(QStringLiteral("Hurtownia Kel")));  // no stored text: the company card
    EXPECT_TRUE(issue.Buyer.contains(QStringLiteral("Żabka")));
    ASSERT_EQ(issue.Lines.size(), 1);
    EXPECT_EQ(issue.Lines[0].Goods, QStringLiteral("Śruba M8"));
    EXPECT_EQ(issue.Lines[0].Unit, QStringLiteral("szt."));
    EXPECT_EQ(kel::rawtext::PlainNumber(issue.Lines[0].Quantity), QStringLiteral("2,5"));
    EXPECT_EQ(issue.Lines[0].IssueType, QStringLiteral("Sprzedaż"));

    // On a receipt the parties change places: the customer record serves as supplier and is read
    // as the seller, and the own company is the buyer. On the issue above it is the other way
    // round.
    const int pz = md().receipt({.warehouse = store, .number = QStringLiteral("4"), .supplier = customer});
    exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, LP) VALUES (%1, %2, 3, 1)").arg(pz).arg(goods));
    const auto receipt = kel::rawtext::ReadPZText(pz, main());
    EXPECT_TRUE(receipt.Seller.contains(QStringLiteral("Żabka")));  // the supplier
    EXPECT_TRUE(receipt.Buyer.contains(QStringLiteral("Hurtownia Kel")));
    ASSERT_EQ(receipt.Lines.size(), 1);

    // Printed through their output routines with the setting on.
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(kel::reports::PrintWZ(*reports, wz, main(), 0, false, -1, false, 0, 1), orPrinted);
    EXPECT_EQ(kel::reports::PrintPZ(*reports, pz, main(), 0, false, 0, 1), orPrinted);
    // Each document makes its own job, in the order of the calls, so the indexes below rely on the
    // issue being printed first.
    ASSERT_EQ(file()->Jobs().size(), 2u);
    EXPECT_EQ(file()->Jobs()[0].Title, QStringLiteral("WZ"));
    EXPECT_TRUE(file()->Jobs()[0].Bytes.contains("TYP ROZCHODU"));
    EXPECT_EQ(file()->Jobs()[1].Title, QStringLiteral("PZ"));
}

TEST_F(RawOutput, AnInvoiceIsReadWithItsDiscountsAndRatesAndPrintedOnItsOwnJob)
{
    const int unit = md().unit(QStringLiteral("kg"));
    const int bolt = md().goods({.name = QStringLiteral("Śruba M8"), .unit = unit});
    const int bread = md().goods({.name = QStringLiteral("Chleb"), .unit = unit});
    const int fs = md().invoice({.customer = customer, .date = QStringLiteral("2026-11-20 10:00"),
                                 .number = QStringLiteral("fs/21/2026")});
    const int line = md().invoiceLine(fs, {.goods = bolt, .qty = QStringLiteral("2.5"), .netPrice = QStringLiteral("40.00")});
    md().invoiceLine(fs, {.goods = bread, .vat = md().vatRate(QStringLiteral("5")), .qty = QStringLiteral("10"),
                          .netPrice = QStringLiteral("4.00")});
    // The database holds the discount as a fraction and the reader returns a percentage: 0.125
    // becomes 12,5. The price read is already reduced, 40.00 * 0.875 = 35,00.
    exec(QStringLiteral("UPDATE FS_X_POZYCJA SET RABAT = 0.125 WHERE ID = %1").arg(line));

    const auto f = kel::rawtext::ReadFSText(fs, 0, main());
    EXPECT_EQ(f.Number, QStringLiteral("Faktura VAT fs/21/2026"));
    EXPECT_EQ(f.SupplierNumber, QStringLiteral("D-0042"));
    ASSERT_EQ(f.Items.size(), 2);
    EXPECT_EQ(kel::rawtext::PlainNumber(f.Items[0].Discount), QStringLiteral("12,5"));
    EXPECT_EQ(kel::rawtext::Fixed2(f.Items[0].Price), QStringLiteral("35,00"));
    EXPECT_EQ(f.Rates.size(), 2);
    EXPECT_TRUE(f.Buyer.contains(QStringLiteral("Żabka")));
    // The advance datasets of the other kinds read without error too.
    EXPECT_NO_THROW(kel::rawtext::ReadFSText(fs, 1, main()));
    EXPECT_NO_THROW(kel::rawtext::ReadFSText(fs, 2, main()));

    // PrintFSText is called directly, without the output routine, so the amount, currency and
    // words that would come from there are filled in by hand. They need not match the lines of the
    // invoice.
    kel::reports::TFSTextArguments a;
    a.FsId = fs;
    a.Kind = kel::reports::fsInvoice;
    a.Amount = QStringLiteral("149,63");
    a.Currency = QStringLiteral("PLN");
    a.AmountInWords = QStringLiteral("sto");
    ASSERT_TRUE(kel::rawtext::PrintFSText(a, main(), nullptr));
    ASSERT_EQ(file()->Jobs().size(), 1u);
    EXPECT_EQ(file()->Jobs()[0].Title, QStringLiteral("Faktura VAT"));
    const QByteArray bytes = file()->Jobs()[0].Bytes;
    // The discount of 12,5 read above, cut to its last three characters by the narrow cell.
    EXPECT_TRUE(bytes.contains("|2,5|")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("podsumowanie:"));
    EXPECT_TRUE(bytes.endsWith("\x0C"));
}

TEST_F(RawOutput, LinesAtOneRateAreSummedInOneRateRow)
{
    const int unit = md().unit(QStringLiteral("szt."));
    const int bolt = md().goods({.name = QStringLiteral("Śruba M8"), .unit = unit});
    const int nut = md().goods({.name = QStringLiteral("Nakrętka M8"), .unit = unit});
    const int fs = md().invoice({.customer = customer, .date = QStringLiteral("2026-11-20 10:00"),
                                 .number = QStringLiteral("fs/22/2026")});
    md().invoiceLine(fs, {.goods = bolt, .qty = QStringLiteral("2"), .netPrice = QStringLiteral("40.00")});
    md().invoiceLine(fs, {.goods = nut, .qty = QStringLiteral("10"), .netPrice = QStringLiteral("1.00")});

    const auto f = kel::rawtext::ReadFSText(fs, 0, main());
    ASSERT_EQ(f.Items.size(), 2);
    // value() gives an empty row for an index out of range, so the failure text can name two rates
    // whatever the size of the list.
    ASSERT_EQ(f.Rates.size(), 1) << f.Rates.value(0).Rate.toStdString() << " / " << f.Rates.value(1).Rate.toStdString();
    // 2 * 40.00 + 10 * 1.00 = 90.00 net, and 23% of it is 20.70. Both lines are in the one row,
    // and the invoice total has the same net.
    EXPECT_EQ(kel::rawtext::Fixed2(f.Rates[0].Net), QStringLiteral("90,00"));
    EXPECT_EQ(kel::rawtext::Fixed2(f.Rates[0].Vat), QStringLiteral("20,70"));
    EXPECT_EQ(kel::rawtext::Fixed2(f.Total.Net), QStringLiteral("90,00"));
}

TEST_F(RawOutput, ACorrectionPrintedWithTheSettingOnGoesToTheRawPrinterWithItsNumberLines)
{
    const int unit = md().unit(QStringLiteral("kg"));
    const int bolt = md().goods({.name = QStringLiteral("Śruba M8"), .unit = unit});
    const int vat = md().vat23();
    const int fs = md().invoice({.customer = customer, .date = QStringLiteral("2026-11-20 10:00"),
                                 .number = QStringLiteral("fs/21/2026")});
    const int line = md().invoiceLine(fs, {.goods = bolt, .qty = QStringLiteral("2.5"), .netPrice = QStringLiteral("35.00")});
    const int kfs = kel::test::value(main(),
                                     QStringLiteral("INSERT INTO KFS (NR, DATA, X_FIRMA, X_FS, IMIENAZWISKO) VALUES "
                                                    "('kfs/3/2026', '2026-11-25 12:00', :F, :S, 'Anna Nowak') RETURNING ID"),
                                     {customer, fs})
                        .toInt();
    // The _OLD columns hold the state before the correction, the plain ones the difference and not
    // the new state. The reader works out the state after: 2.5 - 1 = 1.5.
    exec(QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, X_TOWAR, X_FS_X_POZYCJA, LP, X_VAT, ILOSC_OLD, CENANETTO_OLD, "
                        "WARTOSCNETTO_OLD, WARTOSCVAT_OLD, WARTOSCBRUTTO_OLD, ILOSC, CENANETTO, WARTOSCNETTO, WARTOSCVAT, "
                        "WARTOSCBRUTTO) VALUES (%1, %2, %3, 1, %4, 2.5, 35, 87.50, 20.13, 107.63, -1, 0, -35, -8.05, -43.05)")
             .arg(kfs)
             .arg(bolt)
             .arg(line)
             .arg(vat));
    const auto k = kel::rawtext::ReadKFSText(kfs, false, main());
    // The reader joins the correction's own number and that of the corrected invoice with CR LF,
    // which gives the two-line heading checked in the printed bytes below.
    EXPECT_EQ(k.Number, QStringLiteral("Faktura korygująca VAT nr kfs/3/2026\r\ndo faktury fs/21/2026"));
    ASSERT_EQ(k.Before.size(), 1);
    EXPECT_EQ(kel::rawtext::PlainNumber(k.After[0].Values.Quantity), QStringLiteral("1,5"));
    EXPECT_EQ(kel::rawtext::PlainNumber(k.Difference[0].Values.Gross), QStringLiteral("-43,05"));
    EXPECT_TRUE(k.Buyer.contains(QStringLiteral("Żabka")));

    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(kel::reports::PrintKFS(*reports, kfs, 0, 0, false, false, 1, main(), false), orPrinted);
    ASSERT_EQ(file()->Jobs().size(), 1u);
    const QByteArray bytes = file()->Jobs()[0].Bytes;
    // Letters are printed in capitals and the second number line is indented. The CR LF between
    // them comes from the number text itself, while the printer's own line ends are LF CR.
    EXPECT_TRUE(bytes.contains("KFS/3/2026\r\n           DO FAKTURY FS/21/2026")) << bytes.left(200).toStdString();
    EXPECT_TRUE(bytes.contains("R\xD3\xAFNICA"));
    EXPECT_TRUE(bytes.contains("Zmniejszenie warto\x9C" "ci: "));
}
