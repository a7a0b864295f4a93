// The print action's document branch: the print dialog with the window's
// options, the marks each output leaves on the invoice, its issue and its
// cash receipt, the duplicate noted on the receivable, PDF files, and one
// message to an SMTP server with the invoice and its cash receipt.
#include "tests/documents/sales/FiscalFixture.h"

#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/sales/FSPrintPanel.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "tests/reports/output/SmtpTestServer.h"
#include "tests/support/Offscreen.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace kel::salestest;
using kel::test::exec;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// Runs the external pdftotext tool and returns the text of the PDF; the lone "-" sends its output
// to standard output, where it is read back. If the tool cannot start, the result is an empty
// string, so a check for words in the text fails rather than passes.
QString pdfText(const QString& File)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), File, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test saves an invoice with savedInvoice(), queues with onDialog() what is to happen to the
// print dialog, and then starts the print, PDF or mail action of the window. The marks are read
// back through the separate connection "other", so they count only once they are committed. The
// hooks set in SetUp() are process-wide and must be taken down after each test.
class DocumentPrinting : public FiscalFixture {
protected:
    void SetUp() override
    {
        FiscalFixture::SetUp();
        // A printer here is no fiscal printer.
        exec(*c, QStringLiteral("DELETE FROM DF"));
        MirtValues.AKCEPTACJAFS = false;
        // The tests answer the questions of the window from a fixed sequence. A remembered answer
        // that took a question away would shift every reply after it.
        for (const char* name : {"WZDFS", "WYPZA", "ROKPG", "FSRGENERUJWZ"})
            WriteRememberedAnswer(QLatin1String(name), false);
        kel::report::SetReportTemplatesFolder(QString());
        // What would go to a printer is written to druk.pdf in a temporary folder, so a test can
        // check that the file exists and read its text.
        kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
        kel::report::ReportPrinter().setOutputFileName(printed.filePath(QStringLiteral("druk.pdf")));
        // One made-up printer is both the whole list and the current choice, so the tests do not
        // depend on the printers of the machine.
        SetPrinterProvider([] { return TPrinterChoice{{QStringLiteral("Biuro")}, QStringLiteral("Biuro")}; });
        // The chosen folder is returned at once, with no folder dialog to wait for. The function
        // refers to the fixture, so TearDown() has to remove it.
        kel::reports::SetFolderBrowser([this](QWidget*, const QString&) { return folder.path(); });
        // Both options are stored settings, and the duplicate test ends with them off. Turning
        // them on here gives each test the same start, whatever ran before it.
        WriteSettingBool(QStringLiteral("FSPRNKP"), true);
        WriteSettingBool(QStringLiteral("FSPRNWZ"), true);
    }
    void TearDown() override
    {
        // The folder function points to this fixture and the mail function to local variables of
        // its test. Left in place, they would be called after those objects are gone.
        SetPrinterProvider({});
        kel::reports::SetFolderBrowser({});
        kel::reports::SetMailMessageDialog({});
        kel::report::ReportPrinter().setOutputFileName({});
        // The mail test makes its own user the current one; the next test must not inherit it.
        CurrentUserId = -1;
        FiscalFixture::TearDown();
    }

    // A saved cash invoice with its goods issue and cash receipt.
    TDokumentFSForm* savedInvoice()
    {
        // Id 0 asks for a new document. Null comes back when the window does not open and also
        // when saving fails, so callers check the result before using it.
        TDokumentFSForm* f = open(0);
        if (!f)
            return nullptr;
        // The new row exists only in the open transaction of the window, so the header is changed
        // on the window's own connection; from another one the UPDATE would find no row. The
        // payment date is set equal to the invoice date, as fits a cash invoice.
        exec(*f->Connection(), QStringLiteral("UPDATE FS SET X_FIRMA = :K, X_FORMAPLATNOSCI = :P, TERMINPLATNOSCI = DATA "
                                              "WHERE ID = :F"),
             {customer, cash, f->DocumentId});
        // The line has to join the same transaction, hence a second data helper on the window's
        // connection.
        kel::test::MasterData onWindow(*f->Connection());
        kel::test::MasterData::InvoiceLine l;
        l.goods = goods;
        l.qty = QStringLiteral("2");
        l.netPrice = QStringLiteral("10.00");
        l.vat = vat23;
        l.warehouse = w;
        onWindow.invoiceLine(f->DocumentId, l);
        // The line and the header were written by SQL, past the window. It is told of the change
        // and reads both again before it is asked to save.
        f->MarkLinesChanged();
        f->RefreshLines();
        f->RefreshHeader();
        f->SetModified(true);
        // Issue the goods, settle in cash, no printout now.
        script({ModalResult::Yes, ModalResult::Yes, ModalResult::No});
        f->btnZapisz->trigger();
        // The messages of the save are dropped, so that texts() in a test holds only what came
        // afterwards.
        recorder().clear();
        if (!f->SaveSucceeded)
            return nullptr;
        return f;
    }

    // The print dialog when it opens: Set prepares it, then OK (unless
    // Set ended it).
    void onDialog(std::function<void(TMirtPrintDialogForm*)> Set, bool Ok = true)
    {
        // The action runs the dialog modally and does not return until it closes, so the handler
        // is queued beforehand and runs from the event loop of the dialog. Call onDialog() before
        // triggering the action, never after.
        QTimer::singleShot(0, [this, Set, Ok] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test, which is why the tests check
            // dialogSeen themselves.
            ASSERT_NE(d, nullptr);
            dialogSeen = true;
            // While the dialog is open the options panel of the window sits inside it. When no
            // panel is found, isAncestorOf() gets null and yields false.
            panelInDialog = d->DetailPanel->isAncestorOf(d->findChild<TFSPrintPanel*>());
            if (Set)
                Set(d);
            if (Ok)
                d->btnOK->click();
        });
    }

    bool flag(const QString& Table, const QString& Field, int Id)
    {
        // Table and column names cannot be bound as parameters, so they are put into the text;
        // only the id is bound. A mark that was never set is NULL and reads as false.
        return kel::test::value(*other, QStringLiteral("SELECT COALESCE(%1, false) FROM %2 WHERE ID = :I").arg(Field, Table),
                                {Id})
            .toBool();
    }
    int issueOf(int Fs)
    {
        return kel::test::value(*other, QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :F"), {Fs}).toInt();
    }

    // Printer output and exported files go to separate folders, so the count of PDF files in
    // "folder" is not raised by druk.pdf.
    QTemporaryDir printed, folder;
    bool dialogSeen = false;
    bool panelInDialog = false;
};

} // namespace

TEST_F(DocumentPrinting, APrintoutMarksTheInvoiceItsIssueAndItsCashReceiptAndAsksBeforeTheNext)
{
    TDokumentFSForm* f = savedInvoice();
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->CashDocumentId(), 0);
    const int wz = issueOf(f->DocumentId);
    ASSERT_GT(wz, 0);
    // An empty handler leaves the options as they are and just presses OK.
    onDialog({});
    f->actDrukujExecute(0);
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(panelInDialog);
    // After the dialog has closed, the panel belongs to the invoice window again.
    EXPECT_EQ(f->PrintOptions()->parentWidget(), f);
    EXPECT_TRUE(flag(QStringLiteral("FS"), QStringLiteral("B_PRINTED"), f->DocumentId));
    // The printout of an invoice must not set the separate mark of the receipt.
    EXPECT_FALSE(flag(QStringLiteral("FS"), QStringLiteral("B_PARAGON_PRINTED"), f->DocumentId));
    EXPECT_TRUE(flag(QStringLiteral("WZ"), QStringLiteral("B_PRINTED"), wz));
    EXPECT_TRUE(flag(QStringLiteral("KP"), QStringLiteral("B_PRINTED"), f->CashDocumentId()));
    EXPECT_TRUE(f->StatusLabel()->text().isEmpty());
    EXPECT_TRUE(QFile::exists(printed.filePath(QStringLiteral("druk.pdf"))));

    // Printed: asked first; No prints nothing.
    dialogSeen = false;
    // No dialog handler is queued this time: the answer No has to end the action before the dialog
    // opens.
    script({ModalResult::No});
    f->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?")});
    EXPECT_FALSE(dialogSeen);
    // Without the right to modify, only told.
    recorder().clear();
    f->ModifyAllowed = false;
    script({ModalResult::OK});
    f->actDrukujExecute(0);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ten dokument został już wydrukowany.")});
    EXPECT_FALSE(dialogSeen);
}

TEST_F(DocumentPrinting, ADuplicateIsPrintedAsOneAndNotedOnTheReceivable)
{
    TDokumentFSForm* f = savedInvoice();
    ASSERT_NE(f, nullptr);
    // An earlier remark is put on the receivable so that the test can tell adding the note from
    // overwriting the remark.
    exec(*c, QStringLiteral("UPDATE NALEZNOSC SET UWAGI = 'zapłacono gotówką' WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"),
         {f->DocumentId});
    const QDate date(2017, 6, 1);
    onDialog([&](TMirtPrintDialogForm*) {
        // With the issue and the cash receipt left out, druk.pdf holds the duplicate alone.
        f->PrintOptions()->chkPrintWZ->setChecked(false);
        f->PrintOptions()->chkPrintKP->setChecked(false);
        f->PrintOptions()->chkDuplikat->setChecked(true);
        f->PrintOptions()->edtDataDuplikatu->setDate(date);
        // "Oryginał" names the duplicate with its date ("Oryginał/Kopia"
        // carries all three words).
        f->PrintOptions()->SetMarking(3);
    });
    f->actDrukujExecute(0);
    ASSERT_TRUE(dialogSeen);
    // The note goes in front of the old remark, parted from it by a single carriage return.
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT UWAGI FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"),
                               {f->DocumentId})
                  .toString(),
              QStringLiteral("Wystawiono duplikat ") + ShortDateText(date) + QStringLiteral("\rzapłacono gotówką"));
    EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT DATA_DUPLIKAT::date FROM FS WHERE ID = :F"), {f->DocumentId})
                  .toDate(),
              date);
    // A duplicate is no original printout.
    EXPECT_FALSE(flag(QStringLiteral("FS"), QStringLiteral("B_PRINTED"), f->DocumentId));
    const QString text = pdfText(printed.filePath(QStringLiteral("druk.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("DUPLIKAT wystawiony w dniu"))) << text.toStdString();
    // The settings of the options are kept for the next printout.
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("FSPRNWZ"), true));
    // The default passed is true, so false can only come from a stored value.
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("FSPRNKP"), true));
}

TEST_F(DocumentPrinting, PdfFilesOfTheInvoiceAndItsIssueLeaveNoPrintedMark)
{
    TDokumentFSForm* f = savedInvoice();
    ASSERT_NE(f, nullptr);
    onDialog([&](TMirtPrintDialogForm* d) {
        EXPECT_EQ(d->Mode(), OutputMode::Pdf);
        // Without the cash receipt the invoice and its issue remain, which makes the two files
        // expected below.
        f->PrintOptions()->chkPrintKP->setChecked(false);
    });
    f->actZapiszPDF->trigger();
    ASSERT_TRUE(dialogSeen);
    // The PDF mode lasts for this one action; afterwards the window is back to printing.
    EXPECT_EQ(f->PrintOutputMode(), OutputMode::Print);
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(',').toStdString();
    const QString number = kel::test::value(*other, QStringLiteral("SELECT NR FROM FS WHERE ID = :F"), {f->DocumentId}).toString();
    bool invoiceFound = false;
    // The test does not rely on file names: it is enough that one of the files contains the
    // invoice number.
    for (const QString& file : files)
        invoiceFound = invoiceFound || pdfText(QDir(folder.path()).filePath(file)).contains(number);
    EXPECT_TRUE(invoiceFound) << number.toStdString();
    EXPECT_FALSE(flag(QStringLiteral("FS"), QStringLiteral("B_PRINTED"), f->DocumentId));
    EXPECT_FALSE(flag(QStringLiteral("WZ"), QStringLiteral("B_PRINTED"), issueOf(f->DocumentId)));
}

TEST_F(DocumentPrinting, MailSendsTheInvoiceAndItsCashReceiptInOneMessage)
{
    TDokumentFSForm* f = savedInvoice();
    ASSERT_NE(f, nullptr);
    kel::test::SmtpTestServer server;
    QTemporaryDir sent, unsent;
    // The last eight digits of the millisecond clock keep the login distinct between runs:
    // 1700000123456 gives "poczta123456".
    const int user = md->user(QStringLiteral("poczta%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000));
    // A row is added only if the user has none yet, so the UPDATE below finds one in either case.
    exec(*c, QStringLiteral("INSERT INTO SMTP (X_UZYTKOWNIK) SELECT CAST(:U AS integer) "
                            "WHERE NOT EXISTS (SELECT 1 FROM SMTP WHERE X_UZYTKOWNIK = :U)"),
         {user});
    exec(*c, QStringLiteral("UPDATE SMTP SET SERVER = '127.0.0.1', PORT = :P, AUTHENTICATE = 0, EMAIL = 'biuro@firma.pl', "
                            "SENTFOLDER = :S, UNSENTFOLDER = :N, METHOD = 0 WHERE X_UZYTKOWNIK = :U"),
         {server.port(), sent.path(), unsent.path(), user});
    QStringList attached;
    // Stands in for the message dialog: it notes the attachments, fills in the recipient and
    // returns true to send.
    kel::reports::SetMailMessageDialog([&](QWidget*, int, const QStringList& Files, TMailMessage& M) {
        attached = Files;
        M.To = QStringLiteral("klient@example.com");
        return true;
    });
    // The mail settings above belong to this user, so it must be the current one before the action
    // starts.
    CurrentUserId = user;
    onDialog([&](TMirtPrintDialogForm* d) {
        EXPECT_EQ(d->Mode(), OutputMode::Mail);
        // The invoice and the cash receipt remain, hence two attachments in one message.
        f->PrintOptions()->chkPrintWZ->setChecked(false);
    });
    f->actSendEMail->trigger();
    ASSERT_TRUE(dialogSeen);
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[0].recipients, QStringList{QStringLiteral("klient@example.com")});
    EXPECT_EQ(attached.size(), 2) << attached.join(',').toStdString();
    EXPECT_EQ(messages[0].data.count("application/pdf"), 2);
    EXPECT_TRUE(flag(QStringLiteral("FS"), QStringLiteral("B_EMAILED"), f->DocumentId));
    EXPECT_FALSE(flag(QStringLiteral("FS"), QStringLiteral("B_PRINTED"), f->DocumentId));

    // Sent: asked before it goes again.
    recorder().clear();
    dialogSeen = false;
    script({ModalResult::No});
    f->actSendEMail->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Ten dokument został już wysłany.\r\nCzy chcesz wysłać go ponownie?")});
    EXPECT_FALSE(dialogSeen);
}

TEST_F(DocumentPrinting, TheReceiptWindowAndThePrintDialogWithItsOptionsLookTidy)
{
    // Both amounts are 10.00 net with tax added: 12.30 at 23 % and 10.80 at 8 %.
    const int fs = receipt({{QStringLiteral("12.30"), vat23}, {QStringLiteral("10.80"), vat8}});
    exec(*c, QStringLiteral("UPDATE FS SET NRPAR = '15/2017', NR = '15/2017', IDXPAR = 15 WHERE ID = :F"), {fs});
    TDokumentFSForm* r = open(fs, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    kel::test::processEvents(50);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("PARAGON 15/2017 - NIEZAREJESTROWANY FISKALNIE"));
    kel::test::grabToPng(r, QStringLiteral("receipt-window"));
    EXPECT_TRUE(kel::test::untidyPlaces(r).isEmpty()) << kel::test::untidyPlaces(r).join('\n').toStdString();

    TDokumentFSForm* f = savedInvoice();
    ASSERT_NE(f, nullptr);
    exec(*c, QStringLiteral("UPDATE FS SET B_FE = true WHERE ID = :F"), {f->DocumentId});
    f->RefreshHeader();
    QStringList untidy;
    // The dialog is measured inside the handler, because it is gone once the action returns. The
    // handler presses Cancel itself, so onDialog() gets false and does not press OK; the invoice
    // must then stay unmarked.
    onDialog([&](TMirtPrintDialogForm* d) {
        d->adjustSize();
        kel::test::processEvents(50);
        kel::test::grabToPng(d, QStringLiteral("invoice-print-dialog"));
        untidy = kel::test::untidyPlaces(d);
        d->btnCancel->click();
    }, false);
    f->actDrukujExecute(0);
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(untidy.isEmpty()) << untidy.join('\n').toStdString();
    EXPECT_FALSE(flag(QStringLiteral("FS"), QStringLiteral("B_PRINTED"), f->DocumentId));
}
