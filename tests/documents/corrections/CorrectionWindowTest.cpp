// The sales correction window: a correction from the invoice list opens
// new and goes with an unsaved close, a receipt's correction says so, one
// written from scratch lives in the window's transaction, a later
// correction makes the earlier read-only, the grid holds a quantity as the
// line editor does, a save from the window commits once, and the print
// action: a changed correction saved whole before it prints, the reprint
// guard, the duplicate noted on both items, the advance's panel, the
// correction's own cash receipt and PDF files.
#include "tests/documents/corrections/CorrectionFixture.h"

#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/corrections/DokumentKFS.h"
#include "documents/corrections/KFSPrintPanel.h"
#include "documents/corrections/ReturnSplitForm.h"
#include "documents/payments/PaymentDocuments.h"
#include "documents/sales/InvoiceGrid.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"
#include "tests/ui/launchers/LauncherFixture.h"
#include "ui/BaseModalForm.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

using kel::test::exec;
using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

// Has pdftotext write to standard output ("-") and keeps the page layout, so the text on one
// printed line stays together. It waits up to 30 seconds. If the tool can't be started the result
// is an empty string, so a test should also look for text that must be there, not just for text
// that must be absent.
QString kfsPdfText(const QString& File)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), File, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs Act on the first modal window of type T that opens (within 10 s).
template <class T>
void whenModal(std::function<void(T*)> Act, int Tries = 1000)
{
    // Arm this before the call that opens the window: that call blocks in the dialog's own event
    // loop, and the timer fires inside it. Each miss arms a new 10 ms timer with one try less, so
    // 1000 tries make about 10 seconds. A modal window of another type counts as a miss too, which
    // lets a handler wait through an earlier dialog.
    QTimer::singleShot(10, [Act, Tries] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            Act(w);
            return;
        }
        // When the tries run out the failure is only recorded. Nothing closes a window of another
        // type that may still be open.
        if (Tries > 0)
            whenModal<T>(Act, Tries - 1);
        else
            ADD_FAILURE() << "no modal window came";
    });
}

// The texts recorded since the last recorder().clear(), in the order they were shown. Tests clear
// the recorder just before the step they examine, so that a comparison with the whole list also
// proves that no further message came.
QStringList shownTexts()
{
    QStringList out;
    for (const auto& m : recorder().messages())
        out << m.text();
    return out;
}

// Fixture for tests that drive the real correction window. It keeps a second database connection
// to tell committed rows from those still inside a window's transaction, sends print output to
// temporary folders, and puts the global settings it changes back afterwards.
class CorrectionWindow : public kel::correctiontest::CorrectionFixture {
protected:
    void SetUp() override
    {
        CorrectionFixture::SetUp();
        RegisterCorrectionWindows();
        InstallDocumentOpener();
        FloatingWindows = true;
        // A copy of the global settings, taken before a test may change them (the net or gross
        // test sets B_VATBRUTTO); TearDown writes it back.
        saved = MirtValues;
        other = kel::test::openCompany();
        kel::report::SetReportTemplatesFolder(QString());
        kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
        // The shared report printer writes to a PDF file in a temporary folder, so a test that
        // really prints needs no printer. The provider below offers the print dialog one made-up
        // printer, already chosen.
        kel::report::ReportPrinter().setOutputFileName(printed.filePath(QStringLiteral("druk.pdf")));
        SetPrinterProvider([] { return TPrinterChoice{{QStringLiteral("Biuro")}, QStringLiteral("Biuro")}; });
        // Answers the choice of a folder without a dialog. The lambda captures this, so TearDown
        // has to remove it before the fixture goes.
        kel::reports::SetFolderBrowser([this](QWidget*, const QString&) { return folder.path(); });
    }
    void TearDown() override
    {
        // Windows go first, while the settings, the second connection and the base fixture they
        // may rely on are still in place.
        closeWindows();
        SetPrinterProvider({});
        kel::reports::SetFolderBrowser({});
        kel::report::ReportPrinter().setOutputFileName({});
        MirtValues = saved;
        // loginWithRights leaves its user in this global; without the reset the next test would
        // run under that user's rights.
        CurrentUserId = -1;
        other.reset();
        CorrectionFixture::TearDown();
    }
    void closeWindows()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TBaseDokumentForm*>(widget)) {
                // Set before close(), which reads as the way to close without a question here. The
                // test that checks what a normal close asks calls close() itself and leaves
                // CloseMode alone.
                f->CloseMode = 1;
                f->close();
            }
        // Lets the events posted by the closing run before the caller goes on to check the
        // database.
        kel::test::processEvents(10);
    }

    // The correction window on its own transaction (Connection, or a new
    // one for a correction from scratch or a saved one).
    TDokumentKFSForm* open(int Id, kel::db::Connection* Connection = nullptr, const QVariantList& Params = {})
    {
        // Two things follow from the arguments. A given Connection means the document was just
        // made on it and opens as new, as does Id 0; a bare Id opens as a saved document on a
        // fresh transaction. So open(kfs) shows a committed correction, while open(kfs, t) shows
        // one that exists only inside t.
        const int n = OpenDocumentEx({.WindowType = dwtKFS,
                                      .Connection = Connection ? Connection : OpenTransactionConnection(nullptr, true),
                                      .DocumentId = Id,
                                      .NewDocument = Connection != nullptr || Id == 0,
                                      .Params = Params});
        // OpenDocumentEx returns a window number, not a window, so the form is looked up by that
        // number, from the end of the list. Entries without a form are skipped. The result is null
        // if nothing matches or the form is of another type, hence the ASSERT_NE after each call.
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                return qobject_cast<TDokumentKFSForm*>(MirtDocumentList().Item(i)->Form.data());
        return nullptr;
    }
    // A correction made on a transaction the window then owns, as the
    // invoice list makes it.
    TDokumentKFSForm* openNewCorrection(int Invoice, const QString& Change, const QVariantList& Params = {})
    {
        // The correction is not committed here, so the window has to work on this same connection;
        // from another one the row could not be seen. The pointer is handed over and must not be
        // deleted by the test.
        kel::db::Connection* t = OpenTransactionConnection(nullptr, true);
        const int kfs = correction(*t, Invoice, Change);
        return open(kfs, t, Params);
    }
    // A correction of the invoice committed on the main connection.
    int committedCorrection(int Invoice, const QString& Change)
    {
        std::unique_ptr<kel::db::Connection> t(OpenTransactionConnection(nullptr, true));
        const int kfs = correction(*t, Invoice, Change);
        // Gives the correction a predictable number made from its id, for instance K/12 for id 12.
        // The PDF test searches the printed text for it.
        exec(*t, QStringLiteral("UPDATE KFS SET NR = 'K/' || ID, IDX = ID WHERE ID = :K"), {kfs});
        // Creates the correction's receivable or payable, which is stored under document type 5,
        // in the same transaction, so that the commit below publishes both together.
        RefreshPayablesOfDocument(kfs, 5, *t);
        CommitTransaction(*t);
        return kfs;
    }
    void loginWithRights(const QList<int>& Rights)
    {
        // A new user for each call, so rights given earlier in the same test don't carry over to
        // the next login.
        const int user = md->user(unique(QStringLiteral("korektor")));
        for (int r : Rights) {
            // The right itself may already exist, from an earlier call for instance, so a conflict
            // is ignored; only the link to the new user is always inserted.
            exec(*c, QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:R, 'Prawo', 'S') "
                                    "ON CONFLICT (ID) DO NOTHING"),
                 {r});
            exec(*c, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"), {user, r});
        }
        // The rights are held in memory, so they are loaded again once the new rows are in;
        // otherwise the window would judge by the old set.
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = user;
    }
    // The print dialog when it opens: Set prepares it, then OK.
    void onDialog(std::function<void(TMirtPrintDialogForm*)> Set)
    {
        // Unlike whenModal this looks only once, at the first turn of the event loop after arming,
        // so the print dialog must be the next modal window to open. When another dialog comes
        // first, use whenModal. A failed ASSERT leaves only this lambda, not the test, which is
        // why the tests check dialogSeen afterwards.
        QTimer::singleShot(0, [this, Set] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            dialogSeen = true;
            if (Set)
                Set(d);
            d->btnOK->click();
        });
    }
    // Reads through the second connection, so it finds only what has been committed. The tests use
    // it to show that a row is still private to the window, or that a save really reached the
    // database.
    QVariant seen(const QString& Sql, const QVariantList& Params) { return kel::test::value(*other, Sql, Params); }

    TMirtValues saved;
    std::unique_ptr<kel::db::Connection> other;
    // The first folder takes the report printer's output, the second the files written by the save
    // as PDF action. Both are deleted with the fixture.
    QTemporaryDir printed, folder;
    bool dialogSeen = false;
};

} // namespace

TEST_F(CorrectionWindow, ACorrectionFromTheListOpensNewAndAnUnsavedCloseLeavesNoRow)
{
    goods = Goods(QStringLiteral("Lampa"));
    for (bool receipt : {false, true}) {
        SCOPED_TRACE(receipt ? "receipt" : "invoice");
        invoiceLine(goods, QStringLiteral("5"), receipt);
        // Starting values that fail the checks below, so a handler that never ran can't pass for a
        // good result.
        int seenRows = -1;
        bool wasNew = false;
        QString caption;
        // OpenCorrectionOfInvoice returns only after its modal window has closed, so the handler
        // is armed first and may capture the local variables by reference. Cancelling at the end
        // of the handler is what lets the call return.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TDokumentKFSForm*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            wasNew = f->IsNew;
            caption = f->lblDoFaktury->text();
            // Counted from the second connection while the window is still open: the correction is
            // there for the window, but not for others. The same count after the cancel shows that
            // nothing was committed on the way out.
            seenRows = seen(QStringLiteral("SELECT COUNT(*) FROM KFS WHERE X_FS = :F"), {fs}).toInt();
            if (!receipt)
                kel::test::grabToPng(f, QStringLiteral("sales_correction"));
            f->btnAnuluj->trigger();
        });
        OpenCorrectionOfInvoice(nullptr, fs, {});
        EXPECT_TRUE(wasNew);
        EXPECT_EQ(caption, receipt ? QStringLiteral("Do paragonu:") : QStringLiteral("Do faktury:"));
        EXPECT_EQ(seenRows, 0);
        EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM KFS WHERE X_FS = :F"), {fs}).toInt(), 0);
    }
}

TEST_F(CorrectionWindow, ACorrectionFromScratchLivesInTheWindowsTransaction)
{
    for (bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        // Has to be set before the window opens, because the new correction takes its net or gross
        // basis from this setting.
        MirtValues.B_VATBRUTTO = gross;
        TDokumentKFSForm* f = open(0);
        ASSERT_NE(f, nullptr);
        const int id = f->DocumentId;
        ASSERT_GT(id, 0);
        EXPECT_TRUE(f->IsNew);
        // Read on the window's own connection, the only place where the row exists. The session
        // check depends on that too, since pg_backend_pid() returns the process of the connection
        // that asks. For a gross correction the expected text is (t,"- Nowy
        // dokument",t,t,1.0000,f); PostgreSQL puts the quotes round a field that contains spaces.
        EXPECT_EQ(kel::test::text(*f->Connection(),
                                  QStringLiteral("SELECT ROW(B_BRUTTO, NR, X_FS IS NULL, SESSION_ID = pg_backend_pid(), "
                                                 "KURSWALUTY, B_ZALICZKA)::text FROM KFS WHERE ID = :K"),
                                  {id}),
                  QStringLiteral("(%1,\"- Nowy dokument\",t,t,1.0000,f)").arg(gross ? 't' : 'f'));
        // Net or gross may still be chosen: no invoice, no lines.
        EXPECT_TRUE(f->cmbBrutto->isEnabled());
        EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM KFS WHERE ID = :K"), {id}).toInt(), 0);
        closeWindows();
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM KFS WHERE ID = :K"), {id}).toInt(), 0);
    }
}

TEST_F(CorrectionWindow, AnAdditionalLineAddedThroughThePickerBelongsToTheCorrectionUntilItsSaved)
{
    // The picker as the user would answer it: one line written through the
    // window's query.
    int offered = 0;
    // Replaces the picker under its window name for as long as this object lives. The factory gets
    // the window's own query, posts a line through it and returns an empty TWindow, so no dialog
    // is shown and nothing blocks.
    TScopedWindow picker(QStringLiteral("ShowSelectPozycjaDodatkowaForm"),
                         TLinePickerFactory([&](const TLinePickerInputs& In) {
                             ++offered;
                             In.Lines->insert();
                             In.Lines->setValue(QStringLiteral("OPIS"), QStringLiteral("Transport – dopłata"));
                             In.Lines->setValue(QStringLiteral("WARTOSC"), QStringLiteral("12.50"));
                             In.Lines->post();
                             return TWindow();
                         }));
    TDokumentKFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    const int id = f->DocumentId;
    ASSERT_TRUE(f->actDodajPozycjeDodatkowa->isEnabled());
    f->actDodajPozycjeDodatkowa->trigger();
    EXPECT_EQ(offered, 1);
    // The line carries the correction's id although the correction itself has not been saved yet:
    // both rows live in the window's transaction.
    EXPECT_EQ(kel::test::text(*f->Connection(),
                              QStringLiteral("SELECT OPIS || ' ' || WARTOSC FROM KFS_X_POZYCJADODATKOWA WHERE X_KFS = :K"),
                              {id}),
              QStringLiteral("Transport – dopłata 12.50"));
    EXPECT_EQ(f->ExtraLinesGrid()->model()->rowCount(), 1);
    // Not seen elsewhere before the save; gone with an unsaved close.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM KFS_X_POZYCJADODATKOWA WHERE X_KFS = :K"), {id}).toInt(), 0);
    closeWindows();
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM KFS_X_POZYCJADODATKOWA WHERE X_KFS = :K"), {id})
                  .toInt(),
              0);
}

TEST_F(CorrectionWindow, AnEarlierCorrectionUnderALaterOneIsReadOnlyWhateverTheRights)
{
    twoBatchGoods();
    const int first = committedCorrection(fs, QStringLiteral("-1"));
    const int second = committedCorrection(fs, QStringLiteral("-1"));
    TDokumentKFSForm* f = open(first);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ReadOnlyCorrection());
    // Passes if the button is either hidden or disabled; it fails only when the user could
    // actually press it.
    EXPECT_FALSE(f->btnModyfikuj->isVisible() && f->btnModyfikuj->isEnabled());
    EXPECT_FALSE(f->LinesQuery()->isLive());
    TDokumentKFSForm* g = open(second);
    ASSERT_NE(g, nullptr);
    // The latest correction stays open to change, which shows that the lock comes from the later
    // correction and not from the invoice having been corrected at all.
    EXPECT_FALSE(g->ReadOnlyCorrection());
}

TEST_F(CorrectionWindow, TheGridHoldsAQuantityAsTheLineEditorDoesAndKeepsTheInvoicesLines)
{
    twoBatchGoods();
    kel::db::Connection* t = OpenTransactionConnection(nullptr, true);
    // Five pieces are left to correct after an earlier return.
    const int kfs = CreateKFSFromFS(fs, *t);
    // Set before the window opens, so that the window reads 5 as the quantity left to correct.
    exec(*t, QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC_OLD = 5 WHERE X_KFS = :K"), {kfs});
    TDokumentKFSForm* f = open(kfs, t);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->LinesModel()->rowCount(), 1);
    recorder().clear();
    // 5 - 6 would leave -1, so the cell refuses the value with a message, and the stored quantity
    // must still be zero. The next edit, 5 - 5 = 0, is the largest return allowed and has to pass
    // without a message.
    EXPECT_FALSE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("-6")));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Dostępna ilość z dokumentu źródłowego:    5,000")});
    EXPECT_EQ(kel::test::text(*t, QStringLiteral("SELECT ILOSC FROM KFS_X_POZYCJA WHERE X_KFS = :K"), {kfs}),
              QStringLiteral("0.00000"));
    recorder().clear();
    EXPECT_TRUE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("-5")));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_TRUE(f->Modified);
    // A line of the invoice cannot go.
    recorder().clear();
    // DeleteLine works on the grid's current row, so the line has to be made current first.
    f->LinesGrid()->setCurrentIndex(f->LinesModel()->index(0, 1));
    f->DeleteLine();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Nie można usunąć pozycji pochodzącej z faktury sprzedaży.")});
    EXPECT_EQ(kel::test::value(*t, QStringLiteral("SELECT COUNT(*) FROM KFS_X_POZYCJA WHERE X_KFS = :K"), {kfs}).toInt(), 1);
}

TEST_F(CorrectionWindow, SavingFromTheWindowCommitsOnceAndTellsAboutTheIssueByHand)
{
    twoBatchGoods();
    TDokumentKFSForm* f = openNewCorrection(fs, QStringLiteral("2"));
    ASSERT_NE(f, nullptr);
    f->RefreshLines();
    recorder().clear();
    // Answers are used up in the order in which the messages come, so these two must match the
    // order of the texts expected below.
    recorder().answer(ModalResult::OK);  // the information
    recorder().answer(ModalResult::No);  // "Czy chcesz wydrukować dokument?"
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << shownTexts().join('|').toStdString();
    EXPECT_EQ(shownTexts(), (QStringList{kel::corrections::TCorrectionSave::ManualIssueMessage(),
                                         QStringLiteral("Czy chcesz wydrukować dokument?")}));
    EXPECT_FALSE(f->IsNew);
    // Looks from the second connection for the row with its placeholder number replaced, which
    // proves both that the save was committed and that a number was given.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM KFS WHERE ID = :K AND NR <> '- Nowy dokument'"), {f->DocumentId})
                  .toInt(),
              1);
    // The quantity went up by 2, so no goods come back and there is no return receipt to report.
    EXPECT_EQ(f->ReceiptOfLastSave(), -1);
    EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("KFS ")));
}

TEST_F(CorrectionWindow, AReturnFromTheWindowAsksTheWarehouseAndTheSplitAndCommitsItsReceipt)
{
    goods = Goods(QStringLiteral("Młotek"));
    Receipt(source, QStringLiteral("2017-05-01 10:00"), goods, QStringLiteral("10"), QStringLiteral("2.00"));
    line = invoiceLine(goods, QStringLiteral("10"));
    // The ten pieces left the warehouse in two issue lines of five. That makes the return
    // ambiguous, so the split dialog has to ask which issue each piece goes back to.
    issueLines = issue(goods, line, {QStringLiteral("5"), QStringLiteral("5")});
    TDokumentKFSForm* f = openNewCorrection(fs, QStringLiteral("-3"));
    ASSERT_NE(f, nullptr);
    recorder().clear();
    QStringList split;
    // The warehouse dialog, then the split dialog: -2 and -1.
    whenModal<TBaseModalForm>([&](TBaseModalForm* w) {
        auto* combo = w->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        // The target warehouse is found by its id in the item data, not by its position in the
        // list.
        combo->setCurrentIndex(combo->findData(returns));
        // Armed before OK is pressed below, because the split dialog opens later in the same save.
        // While the warehouse dialog is still active its type doesn't match, and the polling
        // simply goes on.
        whenModal<TEditTowarDoZZForm>([&](TEditTowarDoZZForm* d) {
            ASSERT_EQ(d->Model->rowCount(), 2);
            d->Model->setData(d->Model->index(0, 2), QStringLiteral("-2"));
            d->Model->setData(d->Model->index(1, 2), QStringLiteral("-1"));
            // Read after both cells are set, so the second label must already show the new sum: -2
            // + -1 = -3.
            split << d->lblKorygowana->text() << d->lblSumaKorekta->text();
            kel::test::grabToPng(d, QStringLiteral("sales_correction_split"));
            d->btnOK->click();
        });
        w->btnOK->click();
    });
    recorder().answer(ModalResult::No);  // "Czy chcesz wydrukować dokument?"
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << shownTexts().join('|').toStdString();
    EXPECT_EQ(split, (QStringList{QStringLiteral("Korygowana ilość towaru: -3"), QStringLiteral("-3,000")}));
    const int pz = f->ReceiptOfLastSave();
    ASSERT_GT(pz, 0);
    // A return of -3 becomes a receipt with positive quantities, one line for each issue line, at
    // the purchase price of 2.00.
    EXPECT_EQ(receiptLines(*other, pz), QStringLiteral("2@2.0000 1@2.0000"));
    EXPECT_EQ(seen(QStringLiteral("SELECT X_MAGAZYN FROM PZ WHERE ID = :P"), {pz}).toInt(), returns);
}

// Printing a changed correction saves it as Save does: what the close
// finds is saved whole, so it has nothing to ask and nothing is left
// undone (the payable of the new change, the goods return).
TEST_F(CorrectionWindow, PrintingAChangedCorrectionSavesItWholeAndTheCloseAsksNothing)
{
    twoBatchGoods();
    const int kfs = committedCorrection(fs, QStringLiteral("-1"));
    TDokumentKFSForm* f = open(kfs);
    ASSERT_NE(f, nullptr);
    showActive(f);
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    // The new value replaces the earlier -1 and is not added to it, so the whole correction is now
    // a return of seven pieces.
    ASSERT_TRUE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("-7")));
    recorder().clear();
    // The return's warehouse, then the print dialog.
    whenModal<TBaseModalForm>([&](TBaseModalForm* w) {
        auto* combo = w->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findData(returns));
        // The save runs before the print dialog opens, so the warehouse question comes first and
        // the handler for the print dialog has to be armed inside it.
        whenModal<TMirtPrintDialogForm>([&](TMirtPrintDialogForm* d) {
            dialogSeen = true;
            d->btnOK->click();
        });
        w->btnOK->click();
    });
    f->actDrukuj->trigger();
    ASSERT_TRUE(dialogSeen) << shownTexts().join('|').toStdString();
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
    // Committed as after Save: the item of 7 x 5.00 + 23 %, the return
    // receipt batch after batch with the goods back in stock, the printout.
    EXPECT_EQ(seen(QStringLiteral("SELECT CAST(ABS(COALESCE((SELECT SUM(KWOTA) FROM NALEZNOSC WHERE TYPDOKUMENTU = 5 "
                                  "AND X_DOKUMENT = :K), 0) + COALESCE((SELECT SUM(KWOTA) FROM ZOBOWIAZANIE WHERE "
                                  "TYPDOKUMENTU = 5 AND X_DOKUMENT = :K), 0)) AS text)"),
                   {kfs})
                  .toString(),
              QStringLiteral("43.05"));
    const int pz = seen(QStringLiteral("SELECT X_PZ FROM PZ_X_KFS WHERE X_KFS = :K"), {kfs}).toInt();
    ASSERT_GT(pz, 0);
    // The seven pieces are spread over the batches: six at 2.00 from the first and the remaining
    // one at 3.00 from the second.
    EXPECT_EQ(receiptLines(*other, pz), QStringLiteral("6@2.0000 1@3.0000"));
    EXPECT_EQ(seen(QStringLiteral("SELECT CAST(SUM(ILOSC) AS integer) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T "
                                  "AND X_MAGAZYN = :M"),
                   {goods, returns})
                  .toInt(),
              7);
    EXPECT_TRUE(seen(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM KFS WHERE ID = :K"), {kfs}).toBool());
    EXPECT_FALSE(f->Modified);
    recorder().clear();
    // A plain close, not closeWindows(), which sets CloseMode: here the window has to be free to
    // ask, so that silence means it found nothing unsaved.
    f->close();
    kel::test::processEvents(10);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
    // Still one return receipt, so the close did not save the goods return a second time.
    EXPECT_EQ(seen(QStringLiteral("SELECT COUNT(*) FROM PZ_X_KFS WHERE X_KFS = :K"), {kfs}).toInt(), 1);
}

TEST_F(CorrectionWindow, APrintedCorrectionIsPrintedAgainOnlyWithTheRightToModify)
{
    twoBatchGoods();
    const int kfs = committedCorrection(fs, QStringLiteral("-1"));
    exec(*c, QStringLiteral("UPDATE KFS SET B_PRINTED = TRUE WHERE ID = :K"), {kfs});
    loginWithRights({int(Right::ViewSalesDocuments), int(Right::CreateSalesDocuments)});
    TDokumentKFSForm* f = open(kfs);
    ASSERT_NE(f, nullptr);
    showActive(f);
    recorder().clear();
    f->actDrukuj->trigger();
    // Without the right to modify, the text is a bare statement and printing ends there. With the
    // right, the second half of the test gets the same text followed by a question, and answering
    // No also ends without a print dialog.
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Ten dokument został już wydrukowany.")});
    EXPECT_FALSE(dialogSeen);
    closeWindows();
    loginWithRights({int(Right::ViewSalesDocuments), int(Right::CreateSalesDocuments), int(Right::ModifySalesDocuments)});
    f = open(kfs);
    ASSERT_NE(f, nullptr);
    showActive(f);
    recorder().clear();
    recorder().answer(ModalResult::No);
    f->actDrukuj->trigger();
    EXPECT_EQ(shownTexts(),
              QStringList{QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?")});
    EXPECT_FALSE(dialogSeen);
}

TEST_F(CorrectionWindow, ADuplicateMarksNothingAndIsNotedOnTheReceivableAndThePayable)
{
    twoBatchGoods();
    const int kfs = committedCorrection(fs, QStringLiteral("-1"));
    exec(*c, QStringLiteral("UPDATE KFS SET B_PRINTED = FALSE WHERE ID = :K"), {kfs});
    // Whichever side the correction's item is on, both are noted.
    exec(*c, QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, UWAGI) VALUES (5, :K, :F, 'stare')"),
         {kfs, customer});
    exec(*c, QStringLiteral("UPDATE ZOBOWIAZANIE SET UWAGI = 'stare' WHERE TYPDOKUMENTU = 5 AND X_DOKUMENT = :K"), {kfs});
    TDokumentKFSForm* f = open(kfs);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const QDate date(2017, 6, 1);
    // The options panel belongs to the correction window, but it is filled in while the print
    // dialog is open, just before OK is pressed.
    onDialog([&](TMirtPrintDialogForm*) {
        f->PrintOptions()->chkDuplikat->setChecked(true);
        f->PrintOptions()->edtDataDuplikatu->setDate(date);
    });
    recorder().clear();
    f->actDrukuj->trigger();
    ASSERT_TRUE(dialogSeen) << shownTexts().join('|').toStdString();
    // The new note goes in front of the existing text, separated by a carriage return, so earlier
    // remarks are kept.
    const QString note = QStringLiteral("Wystawiono duplikat ") + ShortDateText(date) + QStringLiteral("\rstare");
    EXPECT_EQ(seen(QStringLiteral("SELECT UWAGI FROM NALEZNOSC WHERE TYPDOKUMENTU = 5 AND X_DOKUMENT = :K"), {kfs}).toString(),
              note);
    const QVariant payable =
        seen(QStringLiteral("SELECT UWAGI FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 5 AND X_DOKUMENT = :K"), {kfs});
    // The payable may not exist, in which case the update above touched nothing and the query
    // gives null; the note is checked only when there is a row.
    if (!payable.isNull()) {
        EXPECT_EQ(payable.toString(), note);
    }
    // A duplicate leaves the printed flag as it was, so the original can still be printed without
    // the reprint question. The date of the duplicate is stored on the correction instead.
    EXPECT_FALSE(seen(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM KFS WHERE ID = :K"), {kfs}).toBool());
    EXPECT_EQ(seen(QStringLiteral("SELECT DATA_DUPLIKAT::date FROM KFS WHERE ID = :K"), {kfs}).toDate(), date);
}

TEST_F(CorrectionWindow, TheAdvancesPanelLacksTheReceiptCashAndUnchangedLinesOptions)
{
    twoBatchGoods();
    for (bool advance : {false, true}) {
        SCOPED_TRACE(advance ? "advance" : "plain");
        const int kfs = committedCorrection(fs, QStringLiteral("-1"));
        // The CASE has no ELSE, so a plain correction gets NULL in ZALICZKA and only the advance
        // gets a value.
        exec(*c, QStringLiteral("UPDATE KFS SET B_ZALICZKA = :A, ZALICZKA = CASE WHEN :A THEN -1 END WHERE ID = :K"),
             {advance, kfs});
        TDokumentKFSForm* f = open(kfs);
        ASSERT_NE(f, nullptr);
        showActive(f);
        EXPECT_EQ(f->AdvanceCorrection(), advance);
        bool hidden[3] = {false, false, false};
        // Both rounds share one fixture, so the flag is reset; otherwise the second round would
        // pass on the dialog seen in the first.
        dialogSeen = false;
        onDialog([&](TMirtPrintDialogForm* d) {
            // isHidden() looks at the option's own state, while isVisible() would also depend on
            // whether the parent panel is shown.
            hidden[0] = f->PrintOptions()->chkPrintPZ->isHidden();
            hidden[1] = f->PrintOptions()->chkPrintKP->isHidden();
            hidden[2] = f->PrintOptions()->chkNieskorygowane->isHidden();
            if (advance)
                kel::test::grabToPng(d, QStringLiteral("sales_correction_advance_print"));
        });
        f->actZapiszPDF->trigger();
        ASSERT_TRUE(dialogSeen) << shownTexts().join('|').toStdString();
        for (bool h : hidden)
            EXPECT_EQ(h, advance);
        closeWindows();
    }
}

TEST_F(CorrectionWindow, TheCashOptionPrintsTheCorrectionsOwnCashReceiptAndThePdfNamesTheCorrection)
{
    twoBatchGoods();
    const int kfs = committedCorrection(fs, QStringLiteral("1"));
    // The invoice's own cash receipt is not the correction's.
    const int desk = kel::test::insertId(*c, QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL) VALUES (:N, 'K1')"),
                                         {unique(QStringLiteral("Kasa"))});
    // Makes a cash receipt and settles a document with it. The document's receivable is inserted
    // only if it is missing, then a settlement row ties it to the receipt, which is entered there
    // as type 7. The number tells whose receipt it is: for correction 12, of type 5, it is
    // KP/5/12.
    const auto kp = [&](int Kind, int Document) {
        const int id = kel::test::insertId(*c, QStringLiteral("INSERT INTO KP (DATA, NR, X_KASA, X_FIRMA, KWOTA) "
                                                              "VALUES (NOW(), :N, :D, :F, 5)"),
                                           {QStringLiteral("KP/%1/%2").arg(Kind).arg(Document), desk, customer});
        exec(*c, QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA) SELECT :T, :D, :F WHERE NOT EXISTS "
                                "(SELECT 1 FROM NALEZNOSC WHERE TYPDOKUMENTU = :T AND X_DOKUMENT = :D)"),
             {Kind, Document, customer});
        exec(*c, QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, TYPDOKUMENTU, X_DOKUMENT, KWOTA) "
                                "SELECT ID, 7, :P, 5 FROM NALEZNOSC WHERE TYPDOKUMENTU = :T AND X_DOKUMENT = :D"),
             {id, Kind, Document});
        return id;
    };
    const int ownKp = kp(5, kfs);
    // Settled in the same way but against the invoice, type 3, so the only thing that keeps it out
    // of the files is which document it belongs to.
    const int invoiceKp = kp(3, fs);
    TDokumentKFSForm* f = open(kfs);
    ASSERT_NE(f, nullptr);
    showActive(f);
    onDialog([&](TMirtPrintDialogForm*) { f->PrintOptions()->chkPrintKP->setChecked(true); });
    f->actZapiszPDF->trigger();
    ASSERT_TRUE(dialogSeen) << shownTexts().join('|').toStdString();
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QString all;
    for (const QString& file : files)
        all += kfsPdfText(QDir(folder.path()).filePath(file));
    // Two files: the correction and its own cash receipt. The checks for text that must be present
    // also prove that the PDF files could be read, which gives the check for the absent invoice
    // receipt its worth.
    EXPECT_EQ(files.size(), 2) << files.join(',').toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("KP/5/%1").arg(kfs))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("KP/3/%1").arg(fs))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("K/%1").arg(kfs))) << all.toStdString();
    // A PDF file is no printout.
    EXPECT_FALSE(seen(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM KFS WHERE ID = :K"), {kfs}).toBool());
    EXPECT_FALSE(seen(QStringLiteral("SELECT COALESCE(B_PRINTED, false) FROM KP WHERE ID = :K"), {ownKp}).toBool());
    (void)invoiceKp;
}

TEST_F(CorrectionWindow, ANumberChangedByHandIsAuditedUnderTheRightToModify)
{
    twoBatchGoods();
    const int kfs = committedCorrection(fs, QStringLiteral("-1"));
    const QString before = kel::test::value(*c, QStringLiteral("SELECT NR FROM KFS WHERE ID = :K"), {kfs}).toString();
    // Made from the id so that it is unlikely to meet an existing number: correction 12 gets
    // 912/2046.
    const QString typed = QStringLiteral("9%1/2046").arg(kfs);
    AuditLogActive = true;
    TDokumentKFSForm* f = open(kfs);
    ASSERT_NE(f, nullptr);
    showActive(f);
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    recorder().clear();
    {
        // Stands in for the number dialog, answering OK with the typed number in NR. The block
        // ends its life right after the one call that needs it.
        kel::test::TRowStub dialog(kel::test::row("ShowEditZmianaNumeruForm"), mrOk, {{QStringLiteral("NR"), typed}});
        f->ChangeNumber();
    }
    AuditLogActive = false;
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
    EXPECT_EQ(kel::test::text(*f->Connection(), QStringLiteral("SELECT NR FROM KFS WHERE ID = :K"), {kfs}), typed);
    // Read on the window's connection, because the new number and its audit entry are both still
    // part of the unsaved transaction. The entry has to name the old number as well as the new
    // one, which is why the old one was read before the window opened.
    EXPECT_EQ(kel::test::value(*f->Connection(),
                               QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 103 AND GRUPA = 'Dokumenty "
                                              "sprzedaży' AND OPIS = :O"),
                               {QStringLiteral("Zmiana numeru dokumentu „%1” na „%2”").arg(before, typed)})
                  .toInt(),
              1);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("KFS ") + typed);
    // The change is written to the window's transaction but still needs a save, so the window must
    // count as modified.
    EXPECT_TRUE(f->Modified);
}
