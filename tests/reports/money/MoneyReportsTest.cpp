// The money and customer printouts on fixture documents: what each
// printout shows (read back from its PDF or its prepared pages), what it
// lists, its output name, its audit entry and its mail.
#include "tests/reports/output/ReportsFixture.h"
#include "tests/reports/output/SmtpTestServer.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "core/VornAdminCode.h"
#include "reports/money/MoneyQueries.h"
#include "reports/money/MoneyReports.h"
#include "tests/support/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <tuple>

using kel::test::recorder;
using kel::ui::DialogKind;
namespace money = kel::reports::money;

namespace {

// Catches both kinds of output: PDFs land in a temporary folder, and a preview is turned into text
// in dump. A test picks one through SetOutputMode and then reads the matching side.
class Money : public kel::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // The base class may have skipped the test. The skip ends only its own SetUp, and the
        // statements below need its database.
        if (IsSkipped())
            return;
        // The shipped templates, as copied beside the program.
        kel::report::SetReportTemplatesFolder(QString());
        // The city printed before the date on documents; the cash receipt test looks for "Łódź,
        // dnia ".
        MirtValues.MIASTO_DOK = QStringLiteral("Łódź");
        ASSERT_TRUE(out.isValid());
        kel::reports::SetFolderBrowser([this](QWidget*, const QString&) { return out.path(); });
        // Each preview overwrites dump and previewTitle. If a printout showed no preview, the
        // texts of the one before would remain, so tests that print repeatedly clear dump first.
        kel::report::SetReportPreviewHook([this](const kel::report::PreviewRequest& r) {
            dump = kel::report::DumpReport(*r.report);
            previewTitle = r.title;
        });
        customer = md().customer({.name = QStringLiteral("Żabka Sp. z o.o."), .nip = QStringLiteral("5260001246"),
                                  .street = QStringLiteral("ul. Polna 3"), .postCode = QStringLiteral("90-001"),
                                  .city = QStringLiteral("Łódź")});
        eur = md().currency(QStringLiteral("EUR"), QStringLiteral("EUR"));
        // The seller's data is replaced as a whole, so that the printouts find exactly one company
        // row with known values.
        exec(QStringLiteral("DELETE FROM PODMIOT; INSERT INTO PODMIOT (NAZWA, ADRES, NIP) VALUES "
                            "('Hurtownia Kel Sp. z o.o.', 'ul. Kwiatowa 5, 93-100 Łódź', '7250001234')"));
    }
    void TearDown() override
    {
        // One test points the templates folder at an empty directory; without this reset the next
        // tests could find no templates.
        kel::report::SetReportTemplatesFolder(QString());
        ReportsTest::TearDown();
    }

    // A cash or bank document; the database gives it its receivable or
    // payable, named "KW 1/2026" and so on.
    int cash(const QString& table, const QString& nr, const QString& amount, int currency = -1,
             const QString& date = QStringLiteral("2026-11-10 09:30"))
    {
        // The table name cannot be a bound parameter, so it is put into the statement as text;
        // everything else is bound. This works for KP, KW, BP and BW because they share these
        // columns. Currency -1 is the złoty.
        return value(QStringLiteral("INSERT INTO %1 (DATA, NR, KWOTA, TYTULEM, X_FIRMA, X_WALUTA, IMIENAZWISKO) "
                                    "VALUES (CAST(:D AS timestamp), :N, CAST(:K AS numeric), 'Zapłata za FS 12/2026', "
                                    ":F, :W, 'Anna Nowak') RETURNING ID")
                         .arg(table),
                     {date, nr, amount, customer, currency})
            .toInt();
    }
    int cash(const char* table, const char* nr, const char* amount, int currency = -1)
    {
        // A shorthand for the printout table at the end of the file. The conversion is Latin-1, so
        // it suits plain ASCII numbers and amounts.
        return cash(QString::fromLatin1(table), QString::fromLatin1(nr), QString::fromLatin1(amount), currency);
    }
    int receivable(const QString& doc, const QString& amount, const QString& open, int kind = 3,
                   const QString& date = QStringLiteral("2026-11-02"), int firma = 0, int documentId = 0)
    {
        // The column NALEZNOSC holds the original amount and KWOTA what is still open, so "100"
        // with "40" is an invoice of which 60 has been paid. Payment falls due 14 days after the
        // date. A firma of 0 stands for the fixture's customer.
        return value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TERMINPLATNOSCI, "
                                    "TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, X_WALUTA) VALUES (CAST(:D AS timestamp), :O, "
                                    "CAST(:A AS numeric), CAST(:K AS numeric), CAST(:D AS date) + 14, :T, :X, :F, -1) "
                                    "RETURNING ID"),
                     {date, doc, amount, open, kind, documentId, firma ? firma : customer})
            .toInt();
    }
    void settle(int naleznosc, const QString& amount, const QString& date, const QString& doc = QStringLiteral("KP 1"))
    {
        // Adds the settlement entry. The open amount is given by the caller when it creates the
        // receivable: 300 with 100 open goes with a settlement of 200.
        value(QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, KWOTA, DATAROZLICZENIA, DOKUMENT) "
                             "VALUES (:N, CAST(:K AS numeric), CAST(:D AS date), :O) RETURNING ID"),
              {naleznosc, amount, date, doc});
    }
    QString pdfText(const QString& file) const
    {
        // Takes a bare file name and looks for it in the output folder, so the name of the PDF is
        // checked along with its content.
        return kel::test::runTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), out.filePath(file), QStringLiteral("-")});
    }
    int audit(int right, const QString& like)
    {
        // Counts only entries newer than the last one noted before the test, which keeps older log
        // rows out. The text is a LIKE pattern: a trailing % allows for whatever follows the
        // document name.
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :I AND X_PRAWA = :R AND GRUPA = "
                                    "'Dokumenty finansowe' AND OPIS LIKE :O"),
                     {m_lastLog, right, like});
    }

    QTemporaryDir out;
    QString dump, previewTitle;
    // The customer and currency IDs are set in SetUp and used as defaults by the helpers.
    int customer = 0;
    int eur = 0;
};

// True selects the template with two documents on a page, false the one with a single document.
TEST_F(Money, TemplateNamesByChoice)
{
    const struct {
        QString got, want;
    } cases[] = {
        {money::GetKPTemplate(true), QStringLiteral("KP.fr3")},
        {money::GetKPTemplate(false), QStringLiteral("KP_JEDNA.fr3")},
        {money::GetKWTemplate(true), QStringLiteral("KW.fr3")},
        {money::GetKWTemplate(false), QStringLiteral("KW_JEDNA.fr3")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(Money, ACashReceiptPdfShowsNumberPartiesAmountAndWords)
{
    const int kp = cash(QStringLiteral("KP"), QStringLiteral("3/2026"), QStringLiteral("1234.50"));
    reports->SetOutputMode(OutputMode::Pdf);
    // The name inside the document keeps its slash, "3/2026", while the file name carries
    // "3_2026", since a slash cannot be part of a file name.
    ASSERT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orSaved);
    const QString file = QStringLiteral("DOWÓD WPŁATY (KP) 3_2026.pdf");
    ASSERT_TRUE(QFile::exists(out.filePath(file))) << QDir(out.path()).entryList().join(',').toStdString();
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("DOWÓD WPŁATY (KP) 3/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Żabka Sp. z o.o."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Kwota: 1 234,50 zł"))) << text.toStdString();
    // The whole part is spelled out and the hundredths stay a fraction: 1234.50 becomes 1234 in
    // words, then PLN and 50/100.
    EXPECT_TRUE(text.contains(QStringLiteral("jeden tysiąc dwieście trzydzieści cztery PLN 50/100"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zapłata za FS 12/2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("Hurtownia Kel Sp. z o.o.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Łódź, dnia ")));
    // Saving as PDF is logged as an export under right 312, exactly once for one file.
    EXPECT_EQ(audit(312, QStringLiteral("Eksport dokumentu \"DOWÓD WPŁATY (KP) 3/2026\"%")), 1);
}

TEST_F(Money, TwoOnAPageShowBothAmountsInTheDocumentsCurrency)
{
    // Receipt and payout go through the same checks, as their two routines and templates are
    // separate and could drift apart.
    for (const char* table : {"KP", "KW"}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        const int id = cash(t, QStringLiteral("17/2026"), QStringLiteral("100"), eur);
        reports->SetOutputMode(OutputMode::Preview);
        // Without clearing, the receipt's text would still be there when the payout is checked and
        // could hide an empty preview.
        dump.clear();
        const int result = t == QLatin1String("KP") ? money::PrintKP(*reports, id, main(), 0, true, false, 1)
                                                    : money::PrintKW(*reports, id, main(), 0, true, false, 1);
        EXPECT_EQ(result, orFailed);  // a preview answers 3
        // Exactly two: each half of the page must show the amount in EUR. One hit would mean that
        // a half was left empty or fell back to another currency.
        EXPECT_EQ(dump.count(QStringLiteral("Kwota: 100,00 EUR")), 2) << dump.toStdString();
        EXPECT_EQ(dump.count(QStringLiteral("Słownie: sto EUR")), 2) << dump.toStdString();
        EXPECT_EQ(dump.count(QStringLiteral("Hurtownia Kel Sp. z o.o.")), 2);
        // The second half has memos of its own, told apart by the suffix _1. The space after the
        // name closes it, so a longer name starting the same way would not match.
        EXPECT_TRUE(dump.contains(QStringLiteral("text KWOTA_1 "))) << dump.toStdString();
    }
}

// A dot inside a currency name would be read as part of the number mask, so such a name must be
// quoted. A plain name like "zł" needs no quotes and gets none.
TEST_F(Money, AmountFormatQuotesACurrencyHoldingMaskCharacters)
{
    EXPECT_EQ(money::AmountFormat(QStringLiteral("zł")), QStringLiteral("Kwota: ,#0.00 zł"));
    EXPECT_EQ(money::AmountFormat(QStringLiteral("C.H.F")), QStringLiteral("Kwota: ,#0.00 'C.H.F'"));
}

TEST_F(Money, MailModeSendsTheCashReceiptToItsCustomerAndBankDocumentsAnswerFailed)
{
    QTemporaryDir sent, unsent;
    kel::test::SmtpTestServer server;
    // The name takes the last eight digits of the clock in milliseconds, which keeps it short and
    // different from run to run.
    const int user = md().user(QStringLiteral("kasa%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000));
    CurrentUserId = user;
    // The mail settings belong to a user, so the new user's row is pointed at the test server and
    // at two temporary folders. CurrentUserId must already be that user when the mail is sent. The
    // password is stored in its scrambled form, as the program expects to read it.
    value(QStringLiteral("UPDATE SMTP SET SERVER = '127.0.0.1', PORT = :P, AUTHENTICATE = 0, EMAIL = 'biuro@firma.pl', "
                         "USERNAME = 'jan', PASSWORD = :W, SENTFOLDER = :S, UNSENTFOLDER = :U, METHOD = 0 "
                         "WHERE X_UZYTKOWNIK = :X RETURNING ID"),
          {server.port(), ScrambleShort(QStringLiteral("tajne")), sent.path(), unsent.path(), user});
    int dialogCustomer = 0;
    // Stands in for the message window: it fills in recipient and subject and returns true,
    // meaning send. The customer passed to it is noted, because the recipient is chosen from the
    // document's customer.
    kel::reports::SetMailMessageDialog([&](QWidget*, int c, const QStringList&, TMailMessage& m) {
        dialogCustomer = c;
        m.To = QStringLiteral("klient@example.com");
        m.Subject = QStringLiteral("Dowód wpłaty");
        return true;
    });
    reports->SetOutputMode(OutputMode::Mail);
    // Checks that mail mode was really taken up. Otherwise a receipt that went elsewhere would
    // show only as a confusing failure further down.
    ASSERT_EQ(reports->GetOutputMode(), OutputMode::Mail);
    const int kp = cash(QStringLiteral("KP"), QStringLiteral("9/2026"), QStringLiteral("50"));
    recorder().clear();
    EXPECT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orMailed);
    EXPECT_EQ(dialogCustomer, customer);
    const auto messages = server.messages();
    // An assertion and not an expectation, because the next lines read the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].data.contains("application/pdf"));
    EXPECT_TRUE(messages[0].data.contains("JVBERi"));  // "%PDF" in base64
    // A copy of the attachment is kept in the sent folder under the same name that a PDF export
    // would use.
    EXPECT_EQ(QDir(sent.path()).entryList(QDir::Files), QStringList{QStringLiteral("DOWÓD WPŁATY (KP) 9_2026.pdf")});

    const int bp = cash(QStringLiteral("BP"), QStringLiteral("2/2026"), QStringLiteral("50"));
    recorder().clear();
    // A bank document is not mailed: the routine answers orFailed, the server still holds the one
    // message from before, and nothing is left in the unsent folder.
    EXPECT_EQ(money::PrintBP(*reports, bp, main(), 0, false, 1), orFailed);
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(QDir(unsent.path()).entryList(QDir::Files).size(), 0);
    // The handler refers to locals of this test and the user ID is global, so both are put back
    // for the tests that follow.
    kel::reports::SetMailMessageDialog({});
    CurrentUserId = -1;
}

TEST_F(Money, ASettlementStatementListsExactlyTheChosenReceivables)
{
    // Three states of a receivable: partly settled, untouched and fully settled. A settled one
    // must be listed too when chosen, because this statement goes by the selection and not by what
    // is open.
    const int a = receivable(QStringLiteral("FS 1/2026"), QStringLiteral("100"), QStringLiteral("40"));
    const int b = receivable(QStringLiteral("FS 2/2026"), QStringLiteral("200"), QStringLiteral("200"));
    const int c = receivable(QStringLiteral("FS 3/2026"), QStringLiteral("300"), QStringLiteral("0"));
    const int other = receivable(QStringLiteral("FS 4/2026"), QStringLiteral("400"), QStringLiteral("400"));
    settle(a, QStringLiteral("60"), QStringLiteral("2026-11-20"), QStringLiteral("KP 5/2026"));
    settle(c, QStringLiteral("300"), QStringLiteral("2026-11-21"), QStringLiteral("BP 8/2026"));
    // The receivable that was not chosen gets a settlement as well, so a missing restriction would
    // show on either side, as FS 4/2026 or as KP 99/2026.
    settle(other, QStringLiteral("1"), QStringLiteral("2026-11-22"), QStringLiteral("KP 99/2026"));
    // The statement text is noted to prove that printing a selection does not change it. If the
    // chosen IDs stayed in it, the next printout would list the wrong receivables.
    const QString before = money::sql::RozliczenieNaleznosci();
    reports->SetOutputMode(OutputMode::Pdf);
    ASSERT_EQ(money::PrintRozliczenieNaleznosci(*reports, {a, b, c}, main()), orSaved);
    const QString text = pdfText(QStringLiteral("Rozliczenie należności.pdf"));
    for (const char* doc : {"FS 1/2026", "FS 2/2026", "FS 3/2026", "KP 5/2026", "BP 8/2026"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(doc))) << doc << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("FS 4/2026"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("KP 99/2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("ROZLICZENIE NALEŻNOŚCI")));
    EXPECT_EQ(money::sql::RozliczenieNaleznosci(), before);
    EXPECT_EQ(auditRows(), 0);

    // One receivable: the single-id form.
    reports->SetOutputMode(OutputMode::Preview);
    // The same fourth receivable now appears alone with its settlement, while those of the first
    // call are gone.
    money::PrintRozliczenieNaleznosciOne(*reports, other, main());
    EXPECT_TRUE(dump.contains(QStringLiteral("KP 99/2026")));
    EXPECT_FALSE(dump.contains(QStringLiteral("FS 1/2026")));
}

TEST_F(Money, AnInterestNoteFromItsWindowListsOnlyChargedLinesFromAListAll)
{
    const int n = receivable(QStringLiteral("FS 5/2026"), QStringLiteral("1000"), QStringLiteral("0"));
    const int nota = value(QStringLiteral("INSERT INTO NOTA (X_NALEZNOSC, DATA, X_FIRMA, DOKUMENT) VALUES (:N, "
                                          "'2026-12-01', :F, 'FS 5/2026') RETURNING ID"),
                           {n, customer})
                         .toInt();
    // One payment in time, with 0 days and no interest, and one 14 days late: 600 × 11.25% × 14 /
    // 365 = 2.589, rounded to 2.59. The total in words is therefore the same with or without the
    // first line.
    exec(QStringLiteral("INSERT INTO NOTAZROZLICZEN (X_NOTA, DOKUMENT, KWOTA, DATA, DNI, STAWKA, ODSETKI) VALUES "
                        "(%1, 'KP wpłata terminowa', 400, '2026-11-10', 0, 11.25, 0), "
                        "(%1, 'BP wpłata spóźniona', 600, '2026-11-30', 14, 11.25, 2.59)")
             .arg(nota));
    reports->SetOutputMode(OutputMode::Preview);
    // Over the main connection both payments are listed, the one without interest included.
    ASSERT_EQ(money::PrintNotaOdsetkowa(*reports, nota, 1, 0, main()), orFailed);
    EXPECT_TRUE(dump.contains(QStringLiteral("KP wpłata terminowa"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("BP wpłata spóźniona")));
    EXPECT_TRUE(dump.contains(QStringLiteral("dwa zł 59/100"))) << dump.toStdString();

    // The same note printed over a transaction connection must leave out the line with zero
    // interest. The connection passed in is the one thing that differs between the two calls.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(tx);
    dump.clear();
    money::PrintNotaOdsetkowa(*reports, nota, 1, 0, *tx);
    EXPECT_FALSE(dump.contains(QStringLiteral("KP wpłata terminowa"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("BP wpłata spóźniona")));
    EXPECT_TRUE(dump.contains(QStringLiteral("dwa zł 59/100")));
    // Nothing was written that should stay, so the transaction is simply given up.
    RollbackTransaction(*tx);
}

// The day is 30 November 2026. FS 10 counts with 500, FS 12 with the 100 left of 300, and the
// marked KW 1 with 20, which makes the 620,00 looked for in the text.
TEST_F(Money, TheBalanceListsWhatWasOpenOnTheDayAndPrintsTheLogoFile)
{
    // Settled after the day: still open in full. Settled before: gone.
    // Dated after the day: not yet there. A cash payout counts only while
    // it is marked for settlement.
    const int late = receivable(QStringLiteral("FS 10/2026"), QStringLiteral("500"), QStringLiteral("0"));
    // Paid five days after the balance day. The row's present open amount is already 0, so the
    // full 500 can only be found by looking at the settlement's date.
    settle(late, QStringLiteral("500"), QStringLiteral("2026-12-05"));
    const int paid = receivable(QStringLiteral("FS 11/2026"), QStringLiteral("70"), QStringLiteral("0"));
    settle(paid, QStringLiteral("70"), QStringLiteral("2026-11-25"));
    const int part = receivable(QStringLiteral("FS 12/2026"), QStringLiteral("300"), QStringLiteral("100"));
    // Settled before the day, so only 300 - 200 = 100 was still open.
    settle(part, QStringLiteral("200"), QStringLiteral("2026-11-25"));
    receivable(QStringLiteral("FS 13/2026"), QStringLiteral("900"), QStringLiteral("900"), 3,
               QStringLiteral("2026-12-02"));
    const int kwMarked = cash(QStringLiteral("KW"), QStringLiteral("1/2026"), QStringLiteral("20"));
    const int kwPlain = cash(QStringLiteral("KW"), QStringLiteral("2/2026"), QStringLiteral("30"));
    // One statement sets both payouts: the comparison yields true for the marked one and false for
    // the other.
    exec(QStringLiteral("UPDATE KW SET B_DO_ROZLICZENIA = (ID = %1) WHERE ID IN (%1, %2)").arg(kwMarked).arg(kwPlain));

    QTemporaryDir files;
    MirtValues.PrintText07 = files.filePath(QStringLiteral("logo.png"));
    // The helper's name speaks of red, but the colour is passed in and is green here. The width of
    // 30 pixels is what the check below relies on.
    writeRed(MirtValues.PrintText07, 30, 10, Qt::green);
    reports->SetOutputMode(OutputMode::Preview);
    money::PrintSaldo(*reports, customer, main(), QDate(2026, 11, 30));
    for (const char* doc : {"FS 10/2026", "FS 12/2026", "KW 1/2026"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(doc))) << doc << dump.toStdString();
    for (const char* doc : {"FS 11/2026", "FS 13/2026", "KW 2/2026"})
        EXPECT_FALSE(dump.contains(QString::fromUtf8(doc))) << doc;
    EXPECT_TRUE(dump.contains(QStringLiteral("620,00 zł, wynikające"))) << dump.toStdString();
    EXPECT_EQ(previewTitle, QStringLiteral("Potwierdzenie sald"));
    // The picture is read from the report that was just previewed, so this has to come before the
    // next printout replaces it.
    const auto* page = reports->CurrentReport()->findPage(QStringLiteral("Strona"));
    const auto* logo = reports->CurrentReport()->findPicture(page, QStringLiteral("BMP_LOGO"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->image().width(), 30);

    reports->SetOutputMode(OutputMode::Pdf);
    EXPECT_EQ(money::PrintSaldo(*reports, customer, main(), QDate(2026, 11, 30)), orSaved);
    // The balance leaves no audit entry, neither for the preview nor for the PDF; the count covers
    // the log since before the test.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :I"), {m_lastLog}), 0);
}

TEST_F(Money, ACustomersOpenItemsLeaveOutCorrectionsCrossItemsAndUnmarkedPayments)
{
    const int kwMarked = cash(QStringLiteral("KW"), QStringLiteral("5/2026"), QStringLiteral("20"));
    const int kwPlain = cash(QStringLiteral("KW"), QStringLiteral("6/2026"), QStringLiteral("30"));
    // Sets the mark on one payout and clears it on the other, so the two differ in nothing but
    // number, amount and mark.
    exec(QStringLiteral("UPDATE KW SET B_DO_ROZLICZENIA = (ID = %1) WHERE ID IN (%1, %2)").arg(kwMarked).arg(kwPlain));
    receivable(QStringLiteral("FS 20/2026"), QStringLiteral("100"), QStringLiteral("100"));
    receivable(QStringLiteral("FS 21/2026"), QStringLiteral("100"), QStringLiteral("0"));
    // Kind 6 is a correction; it is open in full like FS 20/2026, so its kind is the reason it
    // must be missing.
    receivable(QStringLiteral("KFZ 22/2026"), QStringLiteral("100"), QStringLiteral("100"), 6);
    // An ordinary open invoice except for the flag set next, which must take it off the list of
    // receivables.
    const int cross = receivable(QStringLiteral("FS 23/2026"), QStringLiteral("100"), QStringLiteral("100"));
    exec(QStringLiteral("UPDATE NALEZNOSC SET B_ZOBOWIAZANIE = true WHERE ID = %1").arg(cross));
    reports->SetOutputMode(OutputMode::Preview);
    money::PrintNaleznosciKlienta(*reports, customer, main());
    EXPECT_EQ(previewTitle, QStringLiteral("Należności"));
    for (const char* doc : {"FS 20/2026", "KW 5/2026"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(doc))) << doc << dump.toStdString();
    // One document for each reason to be left out: nothing open, a correction, flagged as a
    // payable, and a payout not marked for settlement.
    for (const char* doc : {"FS 21/2026", "KFZ 22/2026", "FS 23/2026", "KW 6/2026"})
        EXPECT_FALSE(dump.contains(QString::fromUtf8(doc))) << doc;

    // The payables' mirror: a cash receipt only while marked.
    const int kpPlain = cash(QStringLiteral("KP"), QStringLiteral("7/2026"), QStringLiteral("30"));
    exec(QStringLiteral("UPDATE KP SET B_DO_ROZLICZENIA = false WHERE ID = %1").arg(kpPlain));
    // Left as the database creates it and expected on the list, so a new receipt counts as marked
    // unless the mark is taken away.
    const int kpMarked = cash(QStringLiteral("KP"), QStringLiteral("8/2026"), QStringLiteral("40"));
    // Two payables alike except for the kind: 4 is a purchase invoice and must be listed, 5 is a
    // sales correction and must not.
    for (const auto& [doc, kind] : {std::pair{"FZ 30/2026", 4}, std::pair{"KFS 31/2026", 5}})
        value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, TERMINPLATNOSCI, "
                             "TYPDOKUMENTU, X_FIRMA) VALUES ('2026-11-02', :D, 10, 10, '2026-11-16', :T, :F) RETURNING ID"),
              {QString::fromUtf8(doc), kind, customer});
    (void)kpMarked;
    money::PrintZobowiazaniaKlienta(*reports, customer, main());
    EXPECT_EQ(previewTitle, QStringLiteral("Zobowiązania"));
    EXPECT_TRUE(dump.contains(QStringLiteral("FZ 30/2026"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("KP 8/2026")));
    EXPECT_FALSE(dump.contains(QStringLiteral("KFS 31/2026")));
    EXPECT_FALSE(dump.contains(QStringLiteral("KP 7/2026")));
}

// The texts a named memo printed, in page order.
QStringList memoTexts(const QString& dump, const QString& memo)
{
    // Reads dump lines of the form: two spaces, "text", the memo's name, two fields without
    // spaces, and the text in quotes. The multiline option lets ^ and $ match at each line. The
    // name goes into the pattern as it is, so it must hold no special characters.
    QStringList out;
    const QRegularExpression line(QStringLiteral("^  text %1 \\S+ \\S+ \"(.*)\"$").arg(memo),
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(dump); it.hasNext();)
        out << it.next().captured(1);
    // An empty list means that the memo printed nothing, which a comparison with the expected
    // texts then shows.
    return out;
}

TEST_F(Money, TheOpenItemsStatementsTotalEachCurrencyApart)
{
    // Two PLN items and one in EUR on each side: a single total would add
    // euros to złoty.
    const int pln = -1;
    // Each amount is used both as original and as open amount, so the items are wholly unsettled
    // and count in full.
    for (const auto& [doc, amount, currency] :
         {std::tuple{"FS 40/2026", "100", pln}, std::tuple{"FS 41/2026", "25", pln}, std::tuple{"FS 42/2026", "50", eur}})
        value(QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, TERMINPLATNOSCI, TYPDOKUMENTU, "
                             "X_FIRMA, X_WALUTA) VALUES ('2026-11-02', :D, CAST(:K AS numeric), CAST(:K AS numeric), "
                             "'2026-11-16', 3, :F, :W) RETURNING ID"),
              {QString::fromUtf8(doc), QString::fromUtf8(amount), customer, currency});
    for (const auto& [doc, amount, currency] :
         {std::tuple{"FZ 40/2026", "100", pln}, std::tuple{"FZ 41/2026", "25", pln}, std::tuple{"FZ 42/2026", "50", eur}})
        value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, TERMINPLATNOSCI, "
                             "TYPDOKUMENTU, X_FIRMA, X_WALUTA) VALUES ('2026-11-02', :D, CAST(:K AS numeric), "
                             "CAST(:K AS numeric), '2026-11-16', 4, :F, :W) RETURNING ID"),
              {QString::fromUtf8(doc), QString::fromUtf8(amount), customer, currency});
    reports->SetOutputMode(OutputMode::Preview);
    // Both statements must satisfy the same checks, as receivables and payables have a routine and
    // a template each.
    const struct {
        const char* kind;
        std::function<int()> print;
    } cases[] = {
        {"N", [&] { return money::PrintNaleznosciKlienta(*reports, customer, main()); }},
        {"Z", [&] { return money::PrintZobowiazaniaKlienta(*reports, customer, main()); }},
    };
    for (const auto& c : cases) {
        dump.clear();
        c.print();
        // 100 + 25 gives 125,00 złoty and the 50,00 euros stand alone; one common total would read
        // 175,00. The lists also fix the order, EUR before zł, and that the currency memos match
        // the amounts one by one.
        EXPECT_EQ(memoTexts(dump, QStringLiteral("SumaPozycjeKwota")), QStringList({"50,00", "125,00"}))
            << c.kind << dump.toStdString();
        EXPECT_EQ(memoTexts(dump, QStringLiteral("SumaPozycjeWaluta")), QStringList({"EUR", "zł"})) << c.kind;
        // The label is printed once, beside the first total, although there are two of them.
        EXPECT_EQ(memoTexts(dump, QStringLiteral("SumaPozycjeEtykieta")), QStringList({"Razem do rozliczenia:"}))
            << c.kind;
    }
}

TEST_F(Money, APayableIsTitledByTheDocumentBehindIt)
{
    // A purchase invoice has two numbers: its own in NR and the supplier's in NRORG. The heading
    // uses the first and the payment title the second, so they are made different here.
    const int fz = value(QStringLiteral("INSERT INTO FZ (NR, NRORG, X_FIRMA) VALUES ('FZ 4/2026', 'F/77/26', :F) "
                                        "RETURNING ID"),
                         {customer})
                       .toInt();
    // A sales correction has no supplier's number, so heading and title both show its own number.
    const int kfs = value(QStringLiteral("INSERT INTO KFS (NR) VALUES ('KFS 2/2026') RETURNING ID")).toInt();
    // The kind and the document ID together say which table stands behind a payable. With 0 for
    // both there is no document, and the heading comes from the payable's own number. A number
    // made only of spaces counts as none, so the heading stays a bare "ZOBOWIĄZANIE".
    const struct {
        const char* name;
        int kind, document;
        QString nr, dokument;
        QString dokzob, tytulem;
    } cases[] = {
        {"purchase invoice", 4, fz, {}, QStringLiteral("FZ 4/2026"), QStringLiteral("ZOBOWIĄZANIE FZ FZ 4/2026"),
         QStringLiteral("FAKTURA NR F/77/26")},
        {"sales correction", 5, kfs, {}, QStringLiteral("KFS 2/2026"), QStringLiteral("ZOBOWIĄZANIE KFS KFS 2/2026"),
         QStringLiteral("KFS 2/2026")},
        {"own number", 0, 0, QStringLiteral("Z/3"), QStringLiteral("Czynsz"), QStringLiteral("ZOBOWIĄZANIE NR Z/3"),
         QStringLiteral("Czynsz")},
        {"no number", 0, 0, QStringLiteral("  "), QStringLiteral("Czynsz"), QStringLiteral("ZOBOWIĄZANIE"),
         QStringLiteral("Czynsz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kind, document, description and number vary by case, while customer, date and amount
        // stay the same.
        const int id = value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, "
                                            "TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, NR) VALUES ('2026-12-01', :D, 1500, "
                                            "1500, :T, :X, :F, :N) RETURNING ID"),
                             {c.dokument, c.kind, c.document, customer, c.nr})
                           .toInt();
        // The statement is run directly, since its DOKZOB and TYTULEM fields are the heading and
        // title that the printout takes over.
        kel::db::Query q(main(), money::sql::Zobowiazanie());
        q.setParams({id});
        q.open();
        EXPECT_EQ(q.field(QStringLiteral("DOKZOB")).asString(), c.dokzob);
        EXPECT_EQ(q.field(QStringLiteral("TYTULEM")).asString(), c.tytulem);
    }
    reports->SetOutputMode(OutputMode::Pdf);
    // The highest ID is the payable of the last case, the one without a number. Its 1500 is the
    // amount spelled out below.
    const int id = count(QStringLiteral("SELECT MAX(ID) FROM ZOBOWIAZANIE"));
    ASSERT_EQ(money::PrintZobowiazanie(*reports, id, main(), false, 1), orSaved);
    const QString text = pdfText(QStringLiteral("Zobowiązanie.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("jeden tysiąc pięćset PLN 00/100"))) << text.toStdString();
    // Right 352 covers payables, unlike 312 for cash documents and 322 for bank documents.
    EXPECT_EQ(audit(352, QStringLiteral("%\"Zobowiązanie\"%")), 1);
}

TEST_F(Money, APaymentDemandCarriesItsPrintParametersAndReceivables)
{
    // The three texts of the demand are set in the print parameters 4, 5 and 6. Older rows are
    // deleted first, so that the printout cannot pick up a text from the database in use.
    exec(QStringLiteral("DELETE FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU = 0 AND D_PARAMETR IN (4, 5, 6); "
                        "INSERT INTO PARAMETRY_WYDRUKU (TYPDOKUMENTU, D_PARAMETR, WARTOSC) VALUES "
                        "(0, 4, 'art. 455 Kodeksu cywilnego'), (0, 5, 'Wpłaty prosimy kierować na rachunek 12 3456'), "
                        "(0, 6, 'Wpłata przed otrzymaniem wezwania czyni je bezprzedmiotowym.')"));
    const int n = receivable(QStringLiteral("FS 40/2026"), QStringLiteral("250"), QStringLiteral("250"));
    const int w = value(QStringLiteral("INSERT INTO WEZWANIE (X_FIRMA, DATA) VALUES (:F, '2026-12-15') RETURNING ID"),
                        {customer})
                      .toInt();
    // The demand lists the receivables linked to it here, not whatever the customer still owes.
    value(QStringLiteral("INSERT INTO WEZWANIE_NALEZNOSC (X_WEZWANIE, X_NALEZNOSC) VALUES (:W, :N) RETURNING ID"), {w, n});
    reports->SetOutputMode(OutputMode::Pdf);
    ASSERT_EQ(money::PrintWezwanie(*reports, w, main(), 1), orSaved);
    const QString text = pdfText(QStringLiteral("Wezwanie do zapłaty.pdf"));
    // One piece of each parameter text, then the receivable, the customer and the title. Short
    // pieces are used because a longer sentence may be broken over several lines in the PDF.
    for (const char* part : {"art. 455 Kodeksu cywilnego", "rachunek 12 3456", "bezprzedmiotowym", "FS 40/2026",
                             "Żabka Sp. z o.o.", "WEZWANIE DO ZAPŁATY"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << text.toStdString();
    EXPECT_EQ(audit(332, QStringLiteral("%\"Wezwanie do zapłaty\"%")), 1);
}

TEST_F(Money, TheInterestReportSumsInWordsAndIsNotMailed)
{
    reports->SetOutputMode(OutputMode::Preview);
    // The sum is passed in by the caller and printed as given, both in digits and in words; the
    // routine does not work it out from the description.
    money::PrintRaportNota(*reports, customer, QStringLiteral("Odsetki od 1000,00 zł za 14 dni"), 1,
                           kel::Decimal::parse(QStringLiteral("1234.56")).value(), QStringLiteral("FS 5/2026"));
    EXPECT_TRUE(dump.contains(QStringLiteral("SUMA ODSETEK DO ZAPŁATY: 1\u00a0234,56"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("słownie: jeden tysiąc dwieście trzydzieści cztery zł 56/100")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Żabka Sp. z o.o.")));
    EXPECT_TRUE(dump.contains(QStringLiteral("FS 5/2026")));
}

TEST_F(Money, BusinessCardsOfTheListedCustomersByName)
{
    const int b = md().customer({.name = QStringLiteral("Anatol Bąk"), .street = QStringLiteral("ul. Leśna 1"),
                                 .postCode = QStringLiteral("00-950"), .city = QStringLiteral("Warszawa")});
    // A customer that is not put on the list, to show that the printout does not simply take all
    // customers.
    const int hidden = md().customer({.name = QStringLiteral("Nie ta firma")});
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(tx);
    // The selection is handed over through TEMP_ID. It is filled and read on the same transaction
    // connection, so the rows must not be rolled back before the printout is done.
    kel::test::exec(*tx, QStringLiteral("INSERT INTO TEMP_ID (ID) VALUES (:A), (:B)"), QVariantList{customer, b});
    reports->SetOutputMode(OutputMode::Preview);
    money::PrintWizytowki(*reports, *tx, 1);
    RollbackTransaction(*tx);
    // indexOf gives -1 for a missing name, so the first check makes sure of a hit before the order
    // is compared. Anatol was created after Żabka but must come first, by name.
    const int first = dump.indexOf(QStringLiteral("Anatol Bąk")), second = dump.indexOf(QStringLiteral("Żabka"));
    EXPECT_GE(first, 0) << dump.toStdString();
    EXPECT_GT(second, first);
    EXPECT_TRUE(dump.contains(QStringLiteral("ul. Leśna 1\\n00-950 Warszawa"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("Nie ta firma")));
    (void)hidden;
    EXPECT_EQ(previewTitle, QStringLiteral("Kontrahenci"));
}

TEST_F(Money, AMissingTemplateIsReportedAndNothingIsOutput)
{
    QTemporaryDir empty;
    // An existing but empty folder, so the failure comes from the missing template alone. TearDown
    // sets the folder back.
    kel::report::SetReportTemplatesFolder(empty.path());
    reports->SetOutputMode(OutputMode::Pdf);
    const int kp = cash(QStringLiteral("KP"), QStringLiteral("1/2026"), QStringLiteral("1"));
    EXPECT_EQ(money::PrintKP(*reports, kp, main(), 0, true, false, 1), orFailed);
    // Exactly one message, and an assertion because the next lines read the last one.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    // The message names the file looked for as KP.xml, although the routine's template name ends
    // in .fr3.
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("KP.xml"))) << recorder().last().text().toStdString();
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    // Nothing was output, so the log must not claim an export either.
    EXPECT_EQ(auditRows(), 0);
}

TEST_F(Money, EveryTemplatePrintsThroughItsRoutine)
{
    // One of each printout to PDF: every template prepares with the data
    // its routine gives it. The files are kept with the test artifacts to
    // be looked at.
    const int n1 = receivable(QStringLiteral("FS 50/2026"), QStringLiteral("1230.00"), QStringLiteral("1230.00"));
    const int n2 = receivable(QStringLiteral("FS 51/2026"), QStringLiteral("99.99"), QStringLiteral("49.99"));
    // Half of the second receivable is paid, so the settlement statement and the interest note
    // have a payment to show.
    settle(n2, QStringLiteral("50.00"), QStringLiteral("2026-11-20"), QStringLiteral("KP 12/2026"));
    const int z = value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, TERMINPLATNOSCI, "
                                       "TYPDOKUMENTU, X_FIRMA, NR) VALUES ('2026-12-01', 'Czynsz za grudzień', 2500, 2500, "
                                       "'2026-12-20', 0, :F, 'Z/12') RETURNING ID"),
                        {customer})
                      .toInt();
    const int w = value(QStringLiteral("INSERT INTO WEZWANIE (X_FIRMA, DATA) VALUES (:F, '2026-12-15') RETURNING ID"),
                        {customer})
                      .toInt();
    value(QStringLiteral("INSERT INTO WEZWANIE_NALEZNOSC (X_WEZWANIE, X_NALEZNOSC) VALUES (:W, :N) RETURNING ID"), {w, n1});
    const int nota = value(QStringLiteral("INSERT INTO NOTA (X_NALEZNOSC, DATA, X_FIRMA, DOKUMENT) VALUES (:N, "
                                          "'2026-12-01', :F, 'FS 51/2026') RETURNING ID"),
                           {n2, customer})
                         .toInt();
    // 50 × 11.25% × 4 / 365 = 0.0616, so the note carries 0.06, the same sum that the interest
    // report gets below.
    exec(QStringLiteral("INSERT INTO NOTAZROZLICZEN (X_NOTA, DOKUMENT, KWOTA, DATA, DNI, STAWKA, ODSETKI) VALUES "
                        "(%1, 'KP 12/2026', 50, '2026-11-20', 4, 11.25, 0.06)")
             .arg(nota));
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(tx);
    // The business cards take their customers from this list, so the transaction stays open until
    // the loop is over.
    kel::test::exec(*tx, QStringLiteral("INSERT INTO TEMP_ID (ID) VALUES (:A)"), QVariantList{customer});

    reports->SetOutputMode(OutputMode::Pdf);
    // Each with its audit right in "Dokumenty finansowe", 0 for none.
    const struct {
        // The name serves to trace a failure and to name the kept copy. The printing is a
        // function, so nothing is created or printed before its turn; the cash and bank documents
        // are inserted only at that moment.
        const char* file;
        int right;
        std::function<int()> print;
    } cases[] = {
        {"KP_JEDNA", 312, [&] { return money::PrintKP(*reports, cash("KP", "21/2026", "1234.50"), main(), 0, false, true, 1); }},
        {"KP", 312, [&] { return money::PrintKP(*reports, cash("KP", "22/2026", "150.00", eur), main(), 0, true, true, 1); }},
        {"KW_JEDNA", 312, [&] { return money::PrintKW(*reports, cash("KW", "23/2026", "80.00"), main(), 0, false, true, 1); }},
        {"KW", 312, [&] { return money::PrintKW(*reports, cash("KW", "24/2026", "80.00"), main(), 0, true, true, 1); }},
        {"BP", 322, [&] { return money::PrintBP(*reports, cash("BP", "25/2026", "5000.00"), main(), 0, true, 1); }},
        {"BW", 322, [&] { return money::PrintBW(*reports, cash("BW", "26/2026", "700.00"), main(), 0, true, 1); }},
        {"ZOBOWIAZANIE", 352, [&] { return money::PrintZobowiazanie(*reports, z, main(), true, 1); }},
        {"RAPORT_WEZWANIE", 332, [&] { return money::PrintWezwanie(*reports, w, main(), 1); }},
        {"RaportNota", 332, [&] {
             return money::PrintRaportNota(*reports, customer, QStringLiteral("Odsetki ustawowe za 4 dni zwłoki"), 1,
                                           kel::Decimal::parse(QStringLiteral("0.06")).value(),
                                           QStringLiteral("FS 51/2026"));
         }},
        {"NotaOdsetkowa", 332, [&] { return money::PrintNotaOdsetkowa(*reports, nota, 1, 0, main()); }},
        {"Saldo", 0, [&] { return money::PrintSaldo(*reports, customer, main(), QDate(2026, 12, 31)); }},
        {"Wizytowki", 0, [&] { return money::PrintWizytowki(*reports, *tx, 1); }},
        {"N", 0, [&] { return money::PrintNaleznosciKlienta(*reports, customer, main()); }},
        {"Z", 0, [&] { return money::PrintZobowiazaniaKlienta(*reports, customer, main()); }},
        {"RN", 0, [&] { return money::PrintRozliczenieNaleznosci(*reports, {n1, n2}, main()); }},
        {"RZ", 0, [&] { return money::PrintRozliczenieZobowiazan(*reports, {z}, main()); }},
    };
    // The copies go to the folder named by the environment variable or, when it is not set, to the
    // current directory.
    const QString artifacts = qEnvironmentVariable("KEL_TEST_ARTIFACTS", QDir::currentPath()) + QStringLiteral("/money");
    QDir().mkpath(artifacts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        recorder().clear();
        // Output of the case before is removed, so whatever is found afterwards belongs to the
        // present printout.
        for (const QString& f : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(out.filePath(f));
        const QStringList before;
        // Taken anew for each case, as the entries of earlier printouts would otherwise be counted
        // too.
        const int lastLog = count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM KELLOG"));
        EXPECT_EQ(c.print(), orSaved);
        // Printouts with a right leave one entry and those with 0 leave none. The count ignores
        // the right at first, so an additional entry under another right would also be noticed.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :I"), {lastLog}), c.right ? 1 : 0);
        if (c.right)
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE ID > :I AND X_PRAWA = :R AND GRUPA = "
                                           "'Dokumenty finansowe' AND OPIS LIKE 'Eksport dokumentu%'"),
                            {lastLog, c.right}),
                      1);
        // Comes after the export: a template that could not find its data would show up here as a
        // message with its text.
        EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? recorder().last().text().toStdString() : "");
        for (const QString& f : QDir(out.path()).entryList(QDir::Files))
            if (!before.contains(f)) {
                // QFile::copy does not overwrite an existing file, so the copy of an earlier run
                // has to be removed first.
                QFile::remove(artifacts + QLatin1Char('/') + QString::fromLatin1(c.file) + QStringLiteral(".pdf"));
                QFile::copy(out.filePath(f), artifacts + QLatin1Char('/') + QString::fromLatin1(c.file) +
                                                 QStringLiteral(".pdf"));
            }
    }
    // Only now, since the business cards have read their list over this connection.
    RollbackTransaction(*tx);
}

TEST_F(Money, ARawTextWorkstationPrintsTheCashReceiptAsTextWithItsAmountInWords)
{
    int printedId = 0;
    QString printedWords;
    // Takes the place of the raw text printer and notes what it is given. Returning true reports
    // success, which PrintKP must pass on as orPrinted.
    money::SetKPTextPrinter([&](int id, kel::db::Connection&, const QString& words, QWidget*) {
        printedId = id;
        printedWords = words;
        return true;
    });
    const int kp = cash(QStringLiteral("KP"), QStringLiteral("30/2026"), QStringLiteral("12.00"));
    // First run without the raw text setting and as a preview: the ordinary report has to appear,
    // and the text printer must not be called.
    reports->SetOutputMode(OutputMode::Preview);
    dump.clear();
    money::PrintKP(*reports, kp, main(), 0, false, false, 1);
    EXPECT_EQ(printedId, 0);  // only printing goes raw
    EXPECT_FALSE(dump.isEmpty());

    // The setting and the print mode together send the receipt down the raw text path.
    MirtValues.DIGLA = true;
    reports->SetOutputMode(OutputMode::Print);
    EXPECT_EQ(money::PrintKP(*reports, kp, main(), 0, false, false, 1), orPrinted);
    EXPECT_EQ(printedId, kp);
    // The raw text has its own wording, with two spaces before the fraction and "groszy" after it,
    // unlike the "PLN 50/100" form in the PDF.
    EXPECT_TRUE(printedWords.startsWith(QStringLiteral("dwanaście PLN  00/100 groszy"))) << printedWords.toStdString();
    // The log says "Wydruk" for printing where the PDF says "Eksport". The pattern has no
    // wildcard, so the description must match to the end.
    EXPECT_EQ(audit(312, QStringLiteral("Wydruk dokumentu \"DOWÓD WPŁATY (KP) 30/2026\"")), 1);
    // The printer function refers to locals of this test, so it must not outlive it.
    money::SetKPTextPrinter({});
}

} // namespace
