// The fiscal receipt from the receipt window with a scripted driver: what
// is sent, when a receipt registers, when it is left pending and how the
// operator settles it, the Elemis numbers of two workstations, the refusals
// before anything is sent, the busy window, and a receipt printed on paper
// where no fiscal printer is.
#include "tests/documents/sales/FiscalFixture.h"

#include "documents/sales/ReceiptPrint.h"

#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

using namespace kel::salestest;
using kel::test::exec;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// Two pieces of 12.30, whether as two lines or as one line of two, with the decimal comma of the
// Polish locale.
const QString Amount2460 = QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: 24,60 zł");

class ReceiptPrinting : public FiscalFixture {
protected:
    // The receipt (12.30 at 23 %, 12.30 at 8 %) in its window.
    TDokumentFSForm* openReceipt(int& Fs)
    {
        // The ID is handed out before the window opens, so the caller can look at the stored row
        // whatever becomes of the window.
        Fs = receipt({{QStringLiteral("12.30"), vat23}, {QStringLiteral("12.30"), vat8}});
        return open(Fs, {}, dwtParagon);
    }
};

} // namespace

TEST_F(ReceiptPrinting, ANewReceiptPrintsAtOnceAndRegistersUnderThePrintersNumber)
{
    WriteRememberedAnswer(QStringLiteral("WZDFS"), false);
    WriteRememberedAnswer(QStringLiteral("ROKPG"), false);
    // Document 0 asks for a new one; from here on its ID is read from the window.
    TDokumentFSForm* r = open(0, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    // Written through the window's own connection, as the line below is, so that both belong to
    // the session the window saves from.
    exec(*r->Connection(), QStringLiteral("UPDATE FS SET X_FIRMA = :K, X_FORMAPLATNOSCI = :F, TERMINPLATNOSCI = DATA "
                                          "WHERE ID = :ID"),
         {customer, cash, r->DocumentId});
    kel::test::MasterData onWindow(*r->Connection());
    kel::test::MasterData::InvoiceLine l;
    l.goods = goods;
    l.grossPrice = QStringLiteral("12.30");
    l.qty = QStringLiteral("2");
    l.vat = vat23;
    l.warehouse = w;
    onWindow.invoiceLine(r->DocumentId, l);
    // The line was inserted past the window. It has to be told and made to read lines and header
    // again, or it would go on with the empty receipt it opened with.
    r->MarkLinesChanged();
    r->RefreshLines();
    r->RefreshHeader();
    r->SetModified(true);
    // The printer's last number as it is read before and after the print. That it moved from 41 to
    // 42 is what proves the receipt came out.
    driver.Numbers = {QStringLiteral("41"), QStringLiteral("42")};
    // Issue, cash receipt, the amount; then the issue printout, the cash
    // receipt printout and an invoice for it are declined.
    script({ModalResult::Yes, ModalResult::Yes, ModalResult::Yes, ModalResult::No, ModalResult::No, ModalResult::No});
    r->btnZapisz->trigger();
    // The rest of the test looks at what a successful save leaves behind, so there is no point in
    // going on without it.
    ASSERT_TRUE(r->SaveSucceeded);
    const int fs = r->DocumentId;
    EXPECT_TRUE(texts().contains(QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: 24,60 zł")))
        << texts().join(QLatin1Char('|')).toStdString();
    // The order matters: the connection is checked first, and the number must be read before the
    // print, or there would be nothing to compare the second reading with.
    EXPECT_EQ(driver.Calls, (QStringList{QStringLiteral("CheckConnection"), QStringLiteral("NrParagonu"),
                                         QStringLiteral("PrintPF"), QStringLiteral("NrParagonu")}));
    ASSERT_EQ(driver.Printed.size(), 1);
    const auto& p = driver.Printed[0];
    ASSERT_EQ(p.Items.size(), 1u);
    EXPECT_EQ(p.Names, QStringList{goodsName});
    EXPECT_EQ(p.Symbols, QStringList{QStringLiteral("A")});
    // Ten-thousandths again: 12.30 is 123000 and two pieces are 246000, while quantity and total
    // go to the driver as plain numbers.
    EXPECT_EQ(p.Items[0].Cena, 123000);
    EXPECT_EQ(p.Items[0].Wartosc, 246000);
    EXPECT_EQ(p.Items[0].Ilosc, 2.0);
    EXPECT_EQ(p.Total, 24.6);
    // The driver gets the number read before the print; the one stored with the document is the 42
    // read after it.
    EXPECT_EQ(p.SystemNo, QStringLiteral("41"));
    // The extra lines: the third two are the record's "." for empty ones.
    EXPECT_TRUE(p.Footer.startsWith(QStringLiteral("Dok. "))) << p.Footer.toStdString();
    // Both unused lines are still sent, each as a dot closed by a carriage return.
    EXPECT_TRUE(p.Footer.endsWith(QStringLiteral("\r.\r.\r")));

    // Registered under 42 as index and as number, with the printer's own number kept. The pending
    // mark and the number before the print are cleared, as they matter only while the outcome is
    // open.
    EXPECT_EQ(row(fs), QStringLiteral("true|42|42|BCD1234567|false|"));
    // Read over another connection, so this sees only what has been committed.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT NR FROM FS WHERE ID = :F"), {fs}).toString(),
              QStringLiteral("42"));
    EXPECT_TRUE(kel::test::value(*other, QStringLiteral("SELECT B_PARAGON_PRINTED FROM FS WHERE ID = :F"), {fs}).toBool());
    ASSERT_GT(r->CashDocumentId(), 0);
    // The cash receipt names the sale by 42, a number that exists only after the print, so its
    // title cannot be final before the receipt registers.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT TYTULEM FROM KP WHERE ID = :K"), {r->CashDocumentId()}).toString(),
              QStringLiteral("Rozliczenie należności za:\r\nPARAGON 42"));
    EXPECT_EQ(r->windowTitle(), QStringLiteral("PARAGON 42"));
}

// What became of the print decides what is stored; each row one case.
struct OutcomeCase {
    // Also becomes the name of the test, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    bool printResult;
    QStringList numbers;  // before, after
    QString row;          // ZAREJ|IDXPAR|NRPAR|NRDF|pending|number before
};

// The fixture already brings the test base class, so only the parameter interface is added;
// deriving from TestWithParam would bring that base in a second time.
class ReceiptOutcomes : public ReceiptPrinting, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ReceiptOutcomes, StoreWhatThePrinterDid)
{
    const OutcomeCase& k = GetParam();
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    driver.PrintResult = k.printResult;
    driver.Numbers = k.numbers;
    // One answer, for the amount question. The count at the end proves that no outcome asks or
    // reports anything more at this point.
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    // Every row reaches the printer exactly once: an unclear outcome must not make the program
    // send the receipt again by itself.
    EXPECT_EQ(driver.Printed.size(), 1);
    EXPECT_EQ(row(fs), k.row);
    EXPECT_EQ(recorder().count(), 1u) << texts().join(QLatin1Char('|')).toStdString();
}

// Two signs are compared, the driver's result and the printer's number. Success with 7 turning
// into 8 registers; failure with 7 still 7 leaves the receipt as if never sent. When the two
// disagree or a number cannot be read, the receipt stays pending with the printer and the number
// before, which is empty if it was never read.
INSTANTIATE_TEST_SUITE_P(
    Receipts, ReceiptOutcomes,
    ::testing::Values(
        OutcomeCase{"printed_number_advanced", true, {QStringLiteral("7"), QStringLiteral("8")},
                    QStringLiteral("true|8|8|BCD1234567|false|")},
        OutcomeCase{"failed_number_unchanged", false, {QStringLiteral("7"), QStringLiteral("7")},
                    QStringLiteral("false|0|||false|")},
        OutcomeCase{"printed_number_unchanged", true, {QStringLiteral("7"), QStringLiteral("7")},
                    QStringLiteral("false|0||BCD1234567|true|7")},
        OutcomeCase{"printed_number_empty", true, {QStringLiteral("7"), QString()}, QStringLiteral("false|0||BCD1234567|true|7")},
        OutcomeCase{"failed_number_advanced", false, {QStringLiteral("7"), QStringLiteral("8")},
                    QStringLiteral("false|0||BCD1234567|true|7")},
        OutcomeCase{"failed_number_never_read", false, {QString()}, QStringLiteral("false|0||BCD1234567|true|")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptPrinting, APendingReceiptIsNotSentAgainUntilTheOperatorSettlesIt)
{
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    // The second reading is empty, so although the driver reports success the receipt cannot be
    // registered and waits with 7 as the number before.
    driver.Numbers = {QStringLiteral("7"), QString()};
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    ASSERT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|7"));

    // The number still cannot be read: nothing is sent, it stays pending.
    recorder().clear();
    // Settling starts with reading the number. Without it the program cannot tell whether the
    // printer has moved on from 7, so it neither asks the operator nor prints.
    driver.Numbers = {QString()};
    script({ModalResult::OK});
    r->actDrukujExecute(0);
    EXPECT_EQ(driver.Printed.size(), 1);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Nie można odczytać numeru ostatniego paragonu")));
    EXPECT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|7"));

    // The printer is at 8 now; No: it was not this document's, so the state
    // goes and the receipt is offered again (declined here).
    recorder().clear();
    // 8 differs from the stored 7, so the printer has issued something since. It may have been
    // another document's receipt, which only the operator can tell.
    driver.Numbers = {QStringLiteral("8")};
    script({ModalResult::No, ModalResult::No});
    r->actDrukujExecute(0);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Drukarka wydrukowała paragon nr 8. Czy to paragon tego dokumentu?"),
                                    Amount2460}));
    EXPECT_EQ(driver.Printed.size(), 1);
    // The printer and the number before are gone as well, not just the pending mark, so the row
    // equals that of a receipt never sent.
    EXPECT_EQ(row(fs), QStringLiteral("false|0|||false|"));

    // Pending again from 8; the printer shows 9 and Yes registers it.
    recorder().clear();
    // This time it is printed, but the number is 8 both before and after, so success is not
    // believed and 8 becomes the number to compare with.
    driver.Numbers = {QStringLiteral("8"), QStringLiteral("8")};
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    ASSERT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|8"));
    recorder().clear();
    driver.Numbers = {QStringLiteral("9")};
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Drukarka wydrukowała paragon nr 9. Czy to paragon tego dokumentu?")});
    // Two prints in all, one for each time the receipt went pending. Confirming it with Yes stores
    // the number and sends nothing.
    EXPECT_EQ(driver.Printed.size(), 2);
    EXPECT_EQ(row(fs), QStringLiteral("true|9|9|BCD1234567|false|"));
    EXPECT_TRUE(kel::test::value(*other, QStringLiteral("SELECT B_PARAGON_PRINTED FROM FS WHERE ID = :F"), {fs}).toBool());

    // Registered: never sent again.
    recorder().clear();
    // Yes to the reprint question is not enough: the refusal comes after it, so a registered
    // receipt cannot reach the printer twice even when the operator insists.
    script({ModalResult::Yes, ModalResult::OK});
    r->actDrukujExecute(0);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                                    QStringLiteral("Ten paragon został już zarejestrowany fiskalnie.")}));
    EXPECT_EQ(driver.Printed.size(), 2);
}

TEST_F(ReceiptPrinting, APendingReceiptIsReadOnlyAndNamesThePrinterItWaitsFor)
{
    // Used as the whole status text and as the beginning of both refusals, so the window and the
    // messages are held to the same wording.
    const QString waits = QStringLiteral("Paragon czeka na potwierdzenie wydruku na drukarce fiskalnej BCD1234567.");
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    // The window is put into editing first; otherwise the read-only state expected after the print
    // would prove nothing.
    r->btnModyfikuj->trigger();
    ASSERT_FALSE(r->ViewMode);
    driver.Numbers = {QStringLiteral("7"), QString()};
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    ASSERT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|7"));
    // The window that sent it: read-only from now on.
    EXPECT_TRUE(r->ViewMode);
    // The status line names the printer, because only that one can settle the receipt.
    EXPECT_EQ(r->StatusLabel()->text(), waits);
    recorder().clear();
    r->btnModyfikuj->trigger();
    EXPECT_TRUE(r->ViewMode);
    // The modify button stays in use but explains itself: the message names the way out, the print
    // command, which settles the pending state.
    EXPECT_EQ(texts(), QStringList{waits + QStringLiteral("\r\nDo czasu potwierdzenia lub anulowania wydruku "
                                                         "(„Drukuj”) nie można go modyfikować.")});

    // Opened again: the same.
    closeWindows();
    // A new window knows nothing of the print and has to find the pending state in the stored row.
    TDokumentFSForm* again = open(fs, {}, dwtParagon);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ViewMode);
    EXPECT_EQ(again->StatusLabel()->text(), waits);
    kel::test::grabToPng(again, QStringLiteral("receipt_pending"));
    recorder().clear();
    again->btnModyfikuj->trigger();
    EXPECT_TRUE(again->ViewMode);
    EXPECT_EQ(recorder().count(), 1u);

    // Another printer cannot tell what this one printed: nothing is asked
    // of it and the receipt stays pending.
    exec(*c, QStringLiteral("UPDATE DF SET NRDF = 'XYZ7654321'"));
    // With another number in the printer record, this workstation now stands for one with a
    // different printer attached.
    recorder().clear();
    // Emptied so that the check below shows that this attempt did not even test the connection.
    driver.Calls.clear();
    script({ModalResult::OK});
    again->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{waits + QStringLiteral("\r\nPotwierdź wydruk na stanowisku z tą drukarką.")});
    EXPECT_TRUE(driver.Calls.isEmpty()) << driver.Calls.join(QLatin1Char(',')).toStdString();
    // Nothing may change here, or the receipt's own printer would have lost the 7 it needs to
    // compare with.
    EXPECT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|7"));

    // Its own printer settles it (not this receipt's): it is editable again.
    exec(*c, QStringLiteral("UPDATE DF SET NRDF = 'BCD1234567'"));
    recorder().clear();
    driver.Numbers = {QStringLiteral("8")};
    // The first No says that receipt 8 was not this one, the second declines to print it now. The
    // first alone ends the pending state.
    script({ModalResult::No, ModalResult::No});
    again->actDrukujExecute(0);
    EXPECT_EQ(row(fs), QStringLiteral("false|0|||false|"));
    EXPECT_NE(again->StatusLabel()->text(), waits);
    recorder().clear();
    // Editing works again in the same window, without reopening it and without a message.
    again->btnModyfikuj->trigger();
    EXPECT_FALSE(again->ViewMode);
    EXPECT_EQ(recorder().count(), 0u);
}

// A window that was changing the receipt when another one sent it to the
// printer cannot store its changes: the printer registers what it got.
TEST_F(ReceiptPrinting, ChangesMadeBeforeAnotherWindowSentTheReceiptAreNotSaved)
{
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    r->btnModyfikuj->trigger();
    ASSERT_FALSE(r->ViewMode);
    // Marks the window as having changes to store, so that the save is a real one and not a save
    // of nothing.
    r->SetModified(true);
    // Sent meanwhile from another workstation, as its print commits it.
    exec(*other, QStringLiteral("SET lock_timeout = 3000"));
    // The three fields a pending print leaves behind. The lock timeout set around this turns a row
    // lock held by the open window into an error after three seconds, where the test would
    // otherwise hang.
    exec(*other, QStringLiteral("UPDATE FS SET PF_DRUK_OCZEKUJE = true, PF_DRUK_NR_PRZED = '7', NRDF = 'BCD1234567' "
                                "WHERE ID = :F"),
         {fs});
    exec(*other, QStringLiteral("RESET lock_timeout"));
    recorder().clear();
    script({ModalResult::OK});
    r->btnZapisz->trigger();
    // The window still believes it may edit, so the refusal has to come from looking at the stored
    // row again while saving.
    EXPECT_FALSE(r->SaveSucceeded);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Paragon czeka na potwierdzenie wydruku na drukarce fiskalnej "
                                                  "BCD1234567.\r\nZmiany nie zostały zapisane.")});
    // The refused save must leave the other workstation's pending state whole, because that is
    // what the receipt is later settled from.
    EXPECT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|7"));
}

// "Zapisz jako PDF" and "Wyślij pocztą" make the file or the message of a
// receipt; only "Drukuj" sends it to the fiscal printer.
TEST_F(ReceiptPrinting, PdfAndMailOfAReceiptNeverReachTheFiscalPrinter)
{
    // Declared before the hook that captures it by reference, and the hook is removed at the end
    // of the test, while the folder still exists.
    QTemporaryDir folder;
    kel::report::SetReportTemplatesFolder(QString());
    kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return folder.path(); });
    // Takes the place of the message window and answers false, so the mail case ends there without
    // a message to send.
    kel::reports::SetMailMessageDialog([](QWidget*, int, const QStringList&, TMailMessage&) { return false; });
    struct Case {
        const char* name;
        bool mail;
        OutputMode mode;
    };
    const Case cases[] = {{"pdf", false, OutputMode::Pdf}, {"mail", true, OutputMode::Mail}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int fs = 0;
        TDokumentFSForm* r = openReceipt(fs);
        ASSERT_NE(r, nullptr);
        driver.Calls.clear();
        recorder().clear();
        // Stays empty if the print dialog never appears, so the comparison below fails in that
        // case too.
        std::optional<OutputMode> mode;
        // Queued before the action starts, because the dialog is modal: the trigger does not
        // return until it closes. The timer fires inside the dialog's own event loop, notes the
        // mode and presses OK.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            mode = d->Mode();
            d->btnOK->click();
        });
        (k.mail ? r->actSendEMail : r->actZapiszPDF)->trigger();
        EXPECT_EQ(mode, k.mode);
        EXPECT_TRUE(driver.Calls.isEmpty()) << driver.Calls.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(driver.Printed.isEmpty());
        // The row is that of a receipt never sent: a PDF or a mail neither registers it nor leaves
        // it pending.
        EXPECT_EQ(row(fs), QStringLiteral("false|0|||false|"));
        if (!k.mail) {
            EXPECT_FALSE(QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty())
                << texts().join(QLatin1Char('|')).toStdString();
        }
        // The column may still be null on a receipt that was never printed, which counts as not
        // printed here.
        EXPECT_FALSE(kel::test::value(*other, QStringLiteral("SELECT COALESCE(B_PARAGON_PRINTED, false) FROM FS "
                                                             "WHERE ID = :F"),
                                      {fs})
                         .toBool());
        // Each case starts with its own receipt and window, so nothing left open by the first can
        // answer for the second.
        closeWindows();
    }
    // The hooks are global and would otherwise stay in force for the tests that follow.
    kel::reports::SetFolderBrowser({});
    kel::reports::SetMailMessageDialog({});
}

TEST_F(ReceiptPrinting, APendingReceiptWhosePrinterDidNotMoveIsPrintedAfterAll)
{
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    driver.Numbers = {QStringLiteral("7"), QString()};
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    ASSERT_EQ(row(fs), QStringLiteral("false|0||BCD1234567|true|7"));
    recorder().clear();
    // The first 7 equals the stored number, so the printer issued nothing and the pending state
    // can be dropped without asking. The other two are the readings before and after the new
    // print.
    driver.Numbers = {QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("8")};
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    // Just the amount question: the operator is asked about a receipt's owner only when the
    // printer's number has moved.
    EXPECT_EQ(texts(), QStringList{Amount2460});
    EXPECT_EQ(driver.Printed.size(), 2);
    EXPECT_EQ(row(fs), QStringLiteral("true|8|8|BCD1234567|false|"));
}

TEST_F(ReceiptPrinting, TwoElemisWorkstationsReserveDifferentNumbers)
{
    printerRow(4, 0);
    // Asking for the number does not use it up. The first receipt below still goes out under n,
    // since a number is taken only once it is stored with a document.
    const int n = kel::test::value(*other, QStringLiteral("SELECT KEL_NUMER_PARAGONU_ELEMIS()")).toInt();
    const QString n0 = QString::number(n), n1 = QString::number(n + 1);
    int first = 0, second = 0;
    TDokumentFSForm* a = openReceipt(first);
    TDokumentFSForm* b = openReceipt(second);
    // Both windows are open before either prints, so neither can have worked out its number in
    // advance from the other's result.
    ASSERT_TRUE(a && b);
    // The first one's bridge did not finish in time: it keeps its number.
    driver.Outcome = TFiscalPrintOutcome::Unknown;
    // The result is false, yet the outcome is unknown, not failed, so the receipt may have been
    // printed and must keep the number it reserved.
    driver.PrintResult = false;
    script({ModalResult::Yes});
    a->actDrukujExecute(0);
    EXPECT_EQ(row(first), QStringLiteral("false|0||BCD1234567|true|") + n0);
    // The other workstation prints meanwhile under the next number,
    // registered on the outcome alone.
    driver.Outcome = TFiscalPrintOutcome::Printed;
    driver.PrintResult = true;
    script({ModalResult::Yes});
    b->actDrukujExecute(0);
    // The pending receipt already holds n, so this one gets n + 1 even though n is not registered
    // yet.
    EXPECT_EQ(row(second), QStringLiteral("true|%1|%1|BCD1234567|false|").arg(n1));
    ASSERT_EQ(driver.Printed.size(), 2);
    EXPECT_EQ(driver.Printed[0].SystemNo, n0);
    EXPECT_EQ(driver.Printed[1].SystemNo, n1);
    EXPECT_EQ(driver.Printed[0].Symbols, (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    // With this printer the numbers come from the database, so the program must not read one from
    // the driver at any stage, neither here nor when settling.
    EXPECT_FALSE(driver.Calls.contains(QStringLiteral("NrParagonu")));
    // The operator says the first one was printed: it registers under its own.
    recorder().clear();
    // With no printer number to show, the question is a plain one. Yes registers the receipt under
    // the reserved n, although n + 1 was registered before it.
    script({ModalResult::Yes});
    a->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Czy paragon został wydrukowany?")});
    EXPECT_EQ(row(first), QStringLiteral("true|%1|%1|BCD1234567|false|").arg(n0));
    EXPECT_EQ(driver.Printed.size(), 2);
}

TEST_F(ReceiptPrinting, TheReservationWaitsForTheOtherWorkstationsLock)
{
    // Another workstation holds the receipt series lock while it reserves
    // its Elemis number: this one waits and takes the next.
    printerRow(4, 0);
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    // A second receipt for the other workstation to reserve its number on, created before the
    // thread takes the lock.
    const int theirs = receipt({{QStringLiteral("1.00"), vat23}});
    std::promise<int> reserved;
    // The other workstation needs a connection of its own, because the lock and the uncommitted
    // reservation belong to its transaction.
    std::thread station([&] {
        auto t = kel::test::openCompany();
        exec(*t, QStringLiteral("BEGIN"));
        exec(*t, QStringLiteral("SELECT KEL_LOCK_DOC_IDX(3, 1, 0)"));
        const int held = kel::test::value(*t, QStringLiteral("SELECT KEL_NUMER_PARAGONU_ELEMIS()")).toInt();
        exec(*t, QStringLiteral("UPDATE FS SET PF_DRUK_OCZEKUJE = true, PF_DRUK_NR_ELEMIS = :N WHERE ID = :F"),
             {held, theirs});
        // Signalled only when the lock is held and the number is stored but not yet committed, the
        // moment at which a second reservation could go wrong.
        reserved.set_value(held);
        // Keeps the transaction open while the main thread starts printing. The length only has to
        // be enough for the print to run into the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        exec(*t, QStringLiteral("COMMIT"));
    });
    // Waits for the reservation, so the print cannot get ahead of the other workstation and take
    // the number first.
    const int held = reserved.get_future().get();
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    // Comes before the assertion that can leave the test early: destroying a thread that has not
    // been joined ends the whole program.
    station.join();
    ASSERT_EQ(driver.Printed.size(), 1);
    // Without the wait the uncommitted reservation would be invisible, and both receipts would go
    // out under the same number.
    EXPECT_EQ(driver.Printed[0].SystemNo, QString::number(held + 1));
    EXPECT_EQ(row(fs), QStringLiteral("true|%1|%1|BCD1234567|false|").arg(held + 1));
}

TEST_F(ReceiptPrinting, NothingIsSentForARateThePrinterDoesNotHoldOrWhenThePrinterIsSilent)
{
    // A rate that no letter of the printer record holds yet; the first line's rate does have one.
    const int vat5 = md->vatRate(QStringLiteral("5"), QStringLiteral("5% obniżona"));
    const int fs = receipt({{QStringLiteral("12.30"), vat23}, {QStringLiteral("10.50"), vat5}});
    TDokumentFSForm* r = open(fs, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    script({ModalResult::OK});
    r->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral(
                           "Stawka VAT 5% obniżona nie jest przypisana do żadnej stawki drukarki fiskalnej.")});
    // The lines are checked before anything else, so neither the amount is asked nor the
    // connection tested.
    EXPECT_TRUE(driver.Calls.isEmpty());

    recorder().clear();
    // The letter C now holds the rate, so the same receipt passes the check and the test can go on
    // to the silent printer.
    exec(*c, QStringLiteral("UPDATE DF SET C = :V"), {vat5});
    driver.Connected = false;
    script({ModalResult::Yes, ModalResult::OK});
    r->actDrukujExecute(0);
    // 12.30 + 10.50 = 22.80. The amount is confirmed first and the printer contacted after that.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: 22,80 zł"),
                                    QStringLiteral("Brak komunikacji z drukarką")}));
    // The sequence stops at the failed check. No number is read and nothing is marked pending,
    // because nothing can have been printed.
    EXPECT_EQ(driver.Calls, QStringList{QStringLiteral("CheckConnection")});
    EXPECT_EQ(row(fs), QStringLiteral("false|0|||false|"));
}

TEST_F(ReceiptPrinting, WhileThePrinterWorksTheWindowTakesNoPrintSaveOrClose)
{
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    driver.Numbers = {QStringLiteral("7"), QStringLiteral("8")};
    // The checks in the callback count only if it ran, so this is verified after the print.
    bool looked = false;
    // Called by the driver in the middle of the print, when the window is busy but can still
    // receive events.
    driver.WhilePrinting = [&] {
        looked = true;
        EXPECT_FALSE(r->actDrukuj->isEnabled());
        EXPECT_FALSE(r->btnZapisz->isEnabled());
        EXPECT_FALSE(r->actZapiszPDF->isEnabled());
        EXPECT_FALSE(r->actSendEMail->isEnabled());
        r->actDrukuj->trigger();
        // The calls from here on go past the disabled buttons straight to the methods, which have
        // to refuse by themselves. A second print started here would send the receipt twice.
        r->actDrukujExecute(0);
        r->RunPrintInMode(OutputMode::Pdf);
        r->btnOKClick(false);
        // The print still has to store its result through this window, so closing is refused until
        // it is done.
        EXPECT_FALSE(r->close());
    };
    script({ModalResult::Yes});
    r->actDrukujExecute(0);
    EXPECT_TRUE(looked);
    EXPECT_EQ(driver.Printed.size(), 1);
    // The amount question is the only message: the refused calls are ignored silently and do not
    // put a dialog over the running print.
    EXPECT_EQ(recorder().count(), 1u) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(row(fs), QStringLiteral("true|8|8|BCD1234567|false|"));
    // The busy state must end with the print, or the window could not be used again.
    EXPECT_TRUE(r->actDrukuj->isEnabled());
}

TEST_F(ReceiptPrinting, WithoutAnyFiscalPrinterTheReceiptIsPrintedOnPaper)
{
    exec(*c, QStringLiteral("DELETE FROM DF"));
    exec(*c, QStringLiteral("UPDATE FS SET ZAREJ = false WHERE ZAREJ"));
    int fs = 0;
    TDokumentFSForm* r = openReceipt(fs);
    ASSERT_NE(r, nullptr);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("paragon.pdf"));
    kel::report::SetReportTemplatesFolder(QString());
    // The report printer is shared by the whole program. Set to PDF with a file name, it writes
    // the paper copy where the test can find it.
    kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
    kel::report::ReportPrinter().setOutputFileName(pdf);
    // Offers the dialog one printer that is also the default, so the test does not depend on what
    // is installed on the machine.
    SetPrinterProvider([] { return TPrinterChoice{{QStringLiteral("Biuro")}, QStringLiteral("Biuro")}; });
    bool dialogSeen = false;
    // As with the PDF and mail cases, it has to be queued before the call that opens the modal
    // dialog.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        dialogSeen = true;
        d->btnOK->click();
    });
    r->actDrukujExecute(0);
    // Provider and file name outlive the test, so both are put back before the checks.
    SetPrinterProvider({});
    kel::report::ReportPrinter().setOutputFileName({});
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(driver.Calls.isEmpty());
    // The paper copy goes through the ordinary report output, and the fiscal driver is not called
    // at all.
    EXPECT_TRUE(QFile::exists(pdf)) << texts().join(QLatin1Char('|')).toStdString();
    // Said before the print dialog: the paper copy is not a fiscal receipt.
    EXPECT_TRUE(texts().contains(kel::sales::NoFiscalPrinterReceiptMessage())) << texts().join(QLatin1Char('|')).toStdString();
    // A paper copy sets the receipt's own printed mark and not B_PRINTED, so the two must not be
    // taken for one another.
    EXPECT_TRUE(kel::test::value(*other, QStringLiteral("SELECT B_PARAGON_PRINTED FROM FS WHERE ID = :F"), {fs}).toBool());
    EXPECT_FALSE(kel::test::value(*other, QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM FS WHERE ID = :F"), {fs})
                     .toBool());
    EXPECT_TRUE(r->Printed);
}
