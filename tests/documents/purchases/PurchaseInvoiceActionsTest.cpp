// The purchase invoice window's header actions, driven without the window:
// the payable printed (to PDF) or the two texts when there is not exactly
// one, the internal VAT invoice opened, created and deleted (with its
// lines, on a short transaction of its own, waiting on another workstation
// only as long as the lock limit), salespeople linked, packaging added and
// removed, the number changed with its right and audit entry, the printed
// seller text, and the two lists that are not built yet.
#include "tests/documents/cashbank/CashBankFixture.h"
#include "tests/support/RecordingOpener.h"
#include "tests/ui/launchers/LauncherFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/purchases/DokumentFZW.h"
#include "documents/purchases/PurchaseInvoiceActions.h"
#include "documents/purchases/PurchaseQueries.h"
#include "platform/db/Query.h"
#include "ui/SelectUzytkownik.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/EditOpisMemo.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;
namespace pu = kel::purchases;

namespace {

// The same id stands as the literal 931 in the SQL of actAsBuyerWith, so the two must change
// together.
constexpr int kBuyer = 931;  // a user of the purchase department

// The tests play two sides of the database. Rows written through main() are committed and visible
// to both sides, while rows written through tx() stay inside the window's open transaction. Most
// checks depend on asking the right side: the inherited count(), text() and value() show what
// another workstation would see, and kel::test::value(tx(), ...) shows what the window sees.
class PurchaseActions : public kel::test::CashBankTest {
protected:
    // A skip in the base SetUp only leaves that function, so the skipped state has to be checked
    // here before going on.
    void SetUp() override
    {
        CashBankTest::SetUp();
        if (IsSkipped())
            return;
        // A bare widget that is never shown is enough here: the actions take it only as the window
        // argument for their dialogs.
        m_window = std::make_unique<QWidget>();
    }
    // The order matters: the transaction connection goes first, because while it is open
    // PostgreSQL keeps its row locks, and the cleanup in the base class could then wait on them.
    // Closing it without a commit drops whatever the test wrote through tx(). After a skipped
    // SetUp the pointer is still null, and deleting null does nothing.
    void TearDown() override
    {
        delete m_tx;
        m_tx = nullptr;
        m_window.reset();
        // Loaded again because actAsBuyerWith may have loaded the rights after changing the rows.
        LoadPrawa();
        LoadPrawaUzytkownika();
        CashBankTest::TearDown();
    }

    // The window's transaction connection.
    db::Connection& tx()
    {
        // Opened on first use and then kept until TearDown, so every call within one test works in
        // the same transaction and sees the uncommitted changes of the earlier calls.
        if (!m_tx)
            m_tx = OpenTransactionConnection(nullptr, true);
        return *m_tx;
    }
    // A purchase invoice of the customer (as supplier) on Connection
    // (committed on the main one).
    int invoice(db::Connection& Connection, const QString& Number, const QString& Original,
                const char* Gross = "1230.00")
    {
        // Net 1000 and VAT 230 stay fixed whatever Gross is, so the 1234.50 of the print test is
        // deliberately not their sum. IDX is 1 for every invoice, even for a number such as
        // 18/2046; the number test relies on this to see IDX change. Gross is bound as text and
        // cast in the SQL.
        return kel::test::value(Connection,
                                QStringLiteral("INSERT INTO FZ (DATA, IDX, NR, NRORG, X_FIRMA, X_WALUTA, KURSWALUTY, "
                                               "DATAWYSTAWIENIA, TERMINPLATNOSCI, WARTOSCNETTO, WARTOSCVAT, "
                                               "WARTOSCBRUTTO) VALUES ('2046-05-04 10:00', 1, :N, :O, :F, -1, 1, "
                                               "'2046-05-04', '2046-05-18', 1000, 230, CAST(:G AS numeric)) RETURNING ID"),
                                {Number, Original, customer, QString::fromLatin1(Gross)})
            .toInt();
    }
    // The short form commits at once, so the invoice is visible to tx() and to any connection an
    // action opens for itself.
    int invoice(const QString& Number, const QString& Original) { return invoice(main(), Number, Original); }
    // The internal VAT invoice of an invoice with Lines lines.
    int internalInvoice(int InvoiceId, int Lines)
    {
        // Each internal invoice gets the same number 1/2046; only X_FZ ties it to its purchase
        // invoice. It is committed, since the delete runs on a connection of its own and could not
        // see a row pending in tx().
        const int id = value(QStringLiteral("INSERT INTO FZW (DATA, IDX, NR, X_FZ, X_WALUTA) VALUES "
                                            "('2046-05-05', 1, '1/2046', :FZ, -1) RETURNING ID"),
                             {InvoiceId})
                           .toInt();
        // With Lines = 0 the loop is skipped and the internal invoice has no lines.
        for (int i = 0; i < Lines; ++i)
            value(QStringLiteral("INSERT INTO FZW_X_POZYCJA (X_FZW, TOWAR, ILOSC) VALUES (:W, 'Grupa', 1) RETURNING ID"),
                  {id});
        return id;
    }
    // Counted on the main connection, so a result of 0 after a delete also proves that the delete
    // was committed.
    int fzwLines(int Id) { return count(QStringLiteral("SELECT COUNT(*) FROM FZW_X_POZYCJA WHERE X_FZW = :W"), {Id}); }
    int fzwRows(int Id) { return count(QStringLiteral("SELECT COUNT(*) FROM FZW WHERE ID = :W"), {Id}); }
    int audits(Right R, const QString& Text)
    {
        // The bound on m_lastLog leaves out log rows with that id or a lower one, so an equal text
        // from earlier does not count. An entry still pending in the window's transaction is not
        // counted either, as this reads the main connection.
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = :R AND GRUPA = 'Dokumenty zakupu' "
                                    "AND OPIS = :O AND ID > :I"),
                     {int(R), Text, m_lastLog});
    }
    // The purchase department's user with only these rights.
    void actAsBuyerWith(const QList<Right>& Rights)
    {
        // The conflict clause lets one test call this several times: the user is created once and
        // kept afterwards.
        exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, IMIE, NAZWISKO, B_AKTYWNY) VALUES "
                            "(931, 'zakupy', 'Ewa', 'Żuk', true) ON CONFLICT (ID) DO NOTHING"));
        // Clearing the links first makes each call replace the user's rights instead of adding to
        // them. The tables of cases need this, because a right left over from one case would let
        // the next one through.
        exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 931"));
        for (Right r : Rights) {
            // The right itself may already be in PRAWA; then its row stays as it is and only the
            // link to the user is added.
            kel::test::exec(main(),
                            QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:ID, :W, 'Zakupy') "
                                           "ON CONFLICT (ID) DO NOTHING"),
                            {int(r), QStringLiteral("Prawo %1").arg(int(r))});
            kel::test::exec(main(),
                            QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (931, :R)"),
                            {int(r)});
        }
        CurrentUserId = kBuyer;
        // The loads come after the inserts, so that they read the new links.
        LoadPrawa();
        LoadPrawaUzytkownika();
    }
    QWidget* window() { return m_window.get(); }

    // Owned by the fixture although it is a raw pointer: null until tx() is first called, deleted
    // in TearDown.
    db::Connection* m_tx = nullptr;
    std::unique_ptr<QWidget> m_window;
};

// ---------------------------------------------------------------- payable print

TEST_F(PurchaseActions, WithoutExactlyOnePayableThePrintSaysSoAndOpensNoDialog)
{
    // The cases take the counts on either side of one: 0 and 2 payables must each give their own
    // text. The case of exactly one is the next test.
    struct Case {
        const char* name;
        int payables;
        const char* text;
    };
    const Case cases[] = {
        {"none", 0, "Dla tego dokumentu nie istnieje zobowiązanie"},
        {"two", 2, "Dla tego dokumentu istnieje kilka zobowiązań"},
    };
    bool dialogShown = false;
    // A guard against a hang. If a print dialog did open, its modal loop would block the call for
    // good; the timer fires inside that loop, notes the dialog and cancels it, so the test fails
    // on the check at the end instead.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            dialogShown = true;
            d->btnCancel->click();
        }
    });
    watch.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number comes from the count of payables, which keeps the two invoices apart: 0 gives
        // 10/2046 and 2 gives 12/2046.
        const int fz = invoice(QStringLiteral("%1/2046").arg(c.payables + 10), QStringLiteral("ORG/%1").arg(c.name));
        // A payable belongs to a purchase invoice through TYPDOKUMENTU = 4 together with
        // X_DOKUMENT. With no payables the loop inserts nothing.
        for (int i = 0; i < c.payables; ++i)
            exec(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, KWOTA, ZOBOWIAZANIE, TYPDOKUMENTU, X_DOKUMENT, "
                                "X_FIRMA, X_WALUTA) VALUES ('2046-05-04', 'ORG', 100, 100, 4, %1, %2, -1)")
                     .arg(fz)
                     .arg(customer));
        // Cleared in each round, so that the count of one message below applies to this case
        // alone.
        recorder().clear();
        pu::PrintInvoicePayable(window(), tx(), fz);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
        EXPECT_EQ(recorder().last().text(), QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

// The payable the window's own open transaction made (a new invoice not
// saved yet) prints from the window's connection; the panel's options go
// into the print and the logo choice is kept for the workstation.
TEST_F(PurchaseActions, TheOnePayablePrintsToPdfFromTheWindowsTransaction)
{
    // Stored as true so that the dialog has a preset to show; the print must later turn it to
    // false.
    WriteSettingBool(QStringLiteral("LOGO"), true);
    // The gross value reappears at the end of the test in the printed form: 1234.50 must come out
    // as "1 234,50 zł".
    const int fz = invoice(tx(), QStringLiteral("5/2046"), QStringLiteral("HURT/77/2046"), "1234.50");
    // Called for its effect: the database function makes the payable inside the window's
    // transaction, so only a print that reads from tx() can find it.
    kel::test::value(tx(), QStringLiteral("SELECT ZOBOWIAZANIE_DO_FZ_NOWE(:F)"), {fz});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :F"), {fz}),
              0)
        << "not visible outside the window's transaction";
    kel::documents::TDocumentPrintPanel panel(window());
    bool dialogShown = false;
    // Set up before the print is called, because that call does not return while the dialog is
    // open. A failed ASSERT inside the lambda leaves only the lambda, which is why dialogShown is
    // checked again after the call.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        dialogShown = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("ZOBOWIAZANIE.fr3"));
        auto* logo = d->findChild<QCheckBox*>(QStringLiteral("chkLogo"));
        ASSERT_TRUE(logo);
        EXPECT_TRUE(logo->isChecked()) << "preset from the workstation";
        // The box is unticked so that the setting has to change. Left as preset, it could not show
        // whether the choice was stored at all.
        logo->setChecked(false);
        EXPECT_EQ(d->findChild<QSpinBox*>(QStringLiteral("edtKopie"))->value(), 1);
        kel::test::grabToPng(d, QStringLiteral("PurchasePayablePrintDialog"));
        d->SetMode(OutputMode::Pdf);
        d->btnOK->click();
    });
    pu::PrintInvoicePayable(window(), tx(), fz, &panel);
    ASSERT_TRUE(dialogShown);
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
    // The default passed here is true, so a false result can only come from a stored value, not
    // from a missing setting.
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("LOGO"), true));
    // The panel must be back under the window once the print is over. Qt deletes the children of a
    // dialog together with it, and this panel lives on the stack.
    EXPECT_EQ(panel.parent(), window());
    EXPECT_TRUE(panel.isHidden());
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    // The final "-" makes pdftotext write to standard output instead of a file, and -layout keeps
    // the text placed as on the page.
    const QString pdf = kel::test::runTool(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-layout"), out.filePath(files.front()), QStringLiteral("-")});
    EXPECT_TRUE(pdf.contains(QStringLiteral("ZOBOWIĄZANIE FZ 5/2046"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("FAKTURA NR HURT/77/2046"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Kwota: 1 234,50 zł"))) << pdf.toStdString();
}

// ---------------------------------------------------------------- internal VAT invoice

TEST_F(PurchaseActions, DeletingTheInternalInvoiceTakesItsLinesAndIsAuditedOnce)
{
    const int fz = invoice(QStringLiteral("7/2046"), QStringLiteral("HURT/7"));
    const int fzw = internalInvoice(fz, 3);
    // A second internal invoice with 2 lines stands by to show that the delete takes only the 3
    // lines of its own document.
    const int other = internalInvoice(invoice(QStringLiteral("8/2046"), QStringLiteral("HURT/8")), 2);
    EXPECT_TRUE(pu::HasInternalInvoice(window(), tx(), fz));
    // The answer is queued before the call, because the question is asked and answered within it.
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(pu::DeleteInternalInvoice(window(), tx(), fz, QStringLiteral("HURT/7")));
    ASSERT_EQ(recorder().count(), 1u);
    const auto& question = recorder().last();
    EXPECT_EQ(question.kind(), DialogKind::Question);
    EXPECT_EQ(question.text(), QStringLiteral("Czy chcesz usunąć wybraną wewnętrzną fakturę zakupu"));
    EXPECT_EQ(question.caption(), QStringLiteral("Kel"));
    EXPECT_FALSE(question.request.focusYes) << "No is preselected";
    // Committed at once, seen by every workstation.
    EXPECT_EQ(fzwRows(fzw), 0);
    EXPECT_EQ(fzwLines(fzw), 0);
    EXPECT_EQ(fzwLines(other), 2);
    // The window's transaction was already open before the delete, yet it must see the result that
    // the other connection committed.
    EXPECT_FALSE(pu::HasInternalInvoice(window(), tx(), fz));
    EXPECT_EQ(audits(Right::DeletePurchaseDocuments,
                     QStringLiteral("Usunięcie faktury wewnętrznej do faktury zakupu \"HURT/7\"")),
              1);
    // In PostgreSQL one failed statement makes the rest of a transaction unusable. This shows that
    // the delete left the window's own transaction able to go on.
    EXPECT_TRUE(IsTransactionUsable(tx()));
}

// Two refusals are tried on the same invoice: the first user has the right but answers No, the
// second lacks the right and must be stopped before any question is asked. The row and line counts
// at the end cover both.
TEST_F(PurchaseActions, AnInternalInvoiceIsKeptWhenRefusedOrNotConfirmed)
{
    const int fz = invoice(QStringLiteral("9/2046"), QStringLiteral("HURT/9"));
    const int fzw = internalInvoice(fz, 2);
    {
        SCOPED_TRACE("answered No");
        recorder().answer(ModalResult::No);
        EXPECT_FALSE(pu::DeleteInternalInvoice(window(), tx(), fz, QStringLiteral("HURT/9")));
        EXPECT_EQ(recorder().count(DialogKind::Question), 1u);
    }
    {
        SCOPED_TRACE("without right 204");
        recorder().clear();
        // Viewing and modifying are granted on purpose, so the refusal can only come from the
        // missing right to delete.
        actAsBuyerWith({Right::ViewPurchaseDocuments, Right::ModifyPurchaseDocuments});
        EXPECT_FALSE(pu::DeleteInternalInvoice(window(), tx(), fz, QStringLiteral("HURT/9")));
        EXPECT_EQ(recorder().count(DialogKind::Question), 0u);
        ASSERT_EQ(recorder().count(), 1u) << "the missing right is named";
    }
    EXPECT_EQ(fzwRows(fzw), 1);
    EXPECT_EQ(fzwLines(fzw), 2);
    // Any entry of the group counts here, whatever its text, so an audit entry with different
    // wording would be noticed too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE GRUPA = 'Dokumenty zakupu' AND ID > :I"),
                    {m_lastLog}),
              0);
}

// Another workstation holds the internal invoice (its window changed it and
// has not saved): the delete waits only as long as the workstation's lock
// limit, says so in Polish, keeps everything and writes no audit entry.
// Once the other one is done, the delete goes through.
TEST_F(PurchaseActions, ADeleteWaitsForAnotherWorkstationOnlyUpToTheLockLimit)
{
    // A limit of 300 ms keeps the wait short; the last line of the test sets the value to 5000.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 300);
    const int fz = invoice(QStringLiteral("11/2046"), QStringLiteral("HURT/11"));
    const int fzw = internalInvoice(fz, 2);
    std::unique_ptr<db::Connection> other(OpenTransactionConnection(nullptr, true));
    // The update is left uncommitted, so PostgreSQL holds the lock on this row until the commit
    // further down. That is what the delete runs into.
    kel::test::exec(*other, QStringLiteral("UPDATE FZW SET UWAGI = 'zmieniana' WHERE ID = :W"), {fzw});
    recorder().answer(ModalResult::Yes);
    EXPECT_FALSE(pu::DeleteInternalInvoice(window(), tx(), fz, QStringLiteral("HURT/11")));
    // Two messages are expected: first the question, answered Yes, then the note that the document
    // is being changed elsewhere.
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wewnętrzna faktura zakupu jest właśnie zmieniana na innym "
                                                       "stanowisku. Spróbuj ponownie później."));
    EXPECT_EQ(fzwRows(fzw), 1);
    EXPECT_EQ(fzwLines(fzw), 2);
    EXPECT_EQ(audits(Right::DeletePurchaseDocuments,
                     QStringLiteral("Usunięcie faktury wewnętrznej do faktury zakupu \"HURT/11\"")),
              0);
    // The commit releases the lock. The other workstation changed only UWAGI, so the row is still
    // there and the second delete finds it.
    ASSERT_TRUE(CommitTransactionWithoutStock(*other));
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(pu::DeleteInternalInvoice(window(), tx(), fz, QStringLiteral("HURT/11")));
    EXPECT_EQ(fzwRows(fzw), 0);
    EXPECT_EQ(fzwLines(fzw), 0);
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
}

// The internal invoice the window found is no longer there when the delete
// comes (in life another workstation deleted it meanwhile; here the window
// sees a row no other session can): the user is told, nothing is audited.
TEST_F(PurchaseActions, AnInternalInvoiceGoneBeforeTheDeleteIsReportedNotAudited)
{
    const int fz = invoice(QStringLiteral("10/2046"), QStringLiteral("HURT/10"));
    // Inserted through tx() and never committed: the window's check finds the internal invoice,
    // but the delete on its own connection matches no row. This reaches the "already gone" path
    // without a second workstation.
    kel::test::value(tx(), QStringLiteral("INSERT INTO FZW (DATA, IDX, NR, X_FZ, X_WALUTA) VALUES "
                                          "('2046-05-05', 2, '2/2046', :FZ, -1) RETURNING ID"),
                     {fz});
    recorder().answer(ModalResult::Yes);
    EXPECT_FALSE(pu::DeleteInternalInvoice(window(), tx(), fz, QStringLiteral("HURT/10")));
    // The question still comes first, since the window believes the document exists; the error is
    // the second message.
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Wewnętrzna faktura zakupu została już usunięta na innym stanowisku."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE GRUPA = 'Dokumenty zakupu' AND ID > :I"),
                    {m_lastLog}),
              0);
    EXPECT_TRUE(IsTransactionUsable(tx()));
}

// Open or create by what exists and the user's rights: the request goes to
// the opener on a transaction connection of its own, not modal; a new one
// names the invoice it is made from.
TEST_F(PurchaseActions, TheInternalInvoiceOpensOrIsCreatedByRight)
{
    // One invoice with an internal invoice and one without. Together with the rights they decide
    // between opening, creating and refusing.
    const int withFzw = invoice(QStringLiteral("12/2046"), QStringLiteral("HURT/12"));
    const int fzw = internalInvoice(withFzw, 1);
    const int without = invoice(QStringLiteral("13/2046"), QStringLiteral("HURT/13"));
    struct Case {
        const char* name;
        int invoice;
        QList<Right> rights;
        bool opens;
        bool newDocument;
        size_t messages;  // the missing right is named
    };
    // Each state is tried with the right it needs and with the other one: opening an existing
    // document needs 203 and creating a new one needs 202. Holding 202 does not open an existing
    // one, and holding 203 does not create one.
    const Case cases[] = {
        {"existing, right 203", withFzw, {Right::ModifyPurchaseDocuments}, true, false, 0},
        {"existing, no 203", withFzw, {Right::CreatePurchaseDocuments}, false, false, 1},
        {"none, right 202", without, {Right::CreatePurchaseDocuments}, true, true, 0},
        {"none, no 202", without, {Right::ModifyPurchaseDocuments}, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actAsBuyerWith(c.rights);
        recorder().clear();
        // Declared inside the loop, so the list of requests starts empty for each case.
        kel::test::RecordingOpener opener;
        pu::OpenInternalInvoice(window(), tx(), c.invoice);
        EXPECT_EQ(recorder().count(), c.messages);
        ASSERT_EQ(opener.requests.size(), c.opens ? 1u : 0u);
        if (!c.opens)
            continue;
        const auto& r = opener.requests.front();
        EXPECT_EQ(r.WindowType, 13);
        EXPECT_EQ(r.NewDocument, c.newDocument);
        // A new document is requested with id 0 and the purchase invoice's id in Params; an
        // existing one is requested by its own id, with Params empty.
        EXPECT_EQ(r.DocumentId, c.newDocument ? 0 : fzw);
        EXPECT_EQ(r.Params, c.newDocument ? QVariantList{c.invoice} : QVariantList{});
        EXPECT_TRUE(r.OwnsConnection);
        EXPECT_TRUE(r.InTransaction);
        EXPECT_FALSE(r.Modal);
    }
}

// The program's opener opens the internal invoice's window for the invoice.
TEST_F(PurchaseActions, TheInternalInvoiceWindowOpensThroughTheProgramsOpener)
{
    // The opener and the window type must be registered before the request is made; the check on
    // type 13 stops the test early if they are not.
    InstallDocumentOpener();
    RegisterFZWAndNKWindows();
    ASSERT_TRUE(DocumentWindowRegistered(13));
    const TFZWParametersDialog before = FZWParametersDialog();
    FZWParametersDialog() = [](QWidget*, Decimal& Rate, int& Vat, int&, const QDateTime&) {
        Rate = Decimal(1);
        Vat = 0;
        return true;
    };
    const int fz = invoice(QStringLiteral("14/2046"), QStringLiteral("HURT/14"));
    pu::OpenInternalInvoice(window(), tx(), fz);
    EXPECT_EQ(recorder().count(), 0u);
    TDokumentFZWForm* opened = nullptr;
    // The action returns no window, so the test looks for a visible one of the right type among
    // the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TDokumentFZWForm*>(w); f && f->isVisible())
            opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->InvoiceId(), fz);
    EXPECT_TRUE(opened->IsNew);
    EXPECT_TRUE(IsTransactionUsable(tx()));
    // CloseMode is set before close(), and the pending events are handled before the parameters
    // dialog is put back.
    opened->CloseMode = 1;
    opened->close();
    kel::test::processEvents(10);
    FZWParametersDialog() = before;
}

// ---------------------------------------------------------------- salespeople

TEST_F(PurchaseActions, SalespeopleLinksAreReplacedOnTheWindowsTransaction)
{
    exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, IMIE, NAZWISKO, B_AKTYWNY) VALUES "
                        "(71, 'anna', 'Anna', 'Żak', true), (72, 'jan', 'Jan', 'Łoś', true), "
                        "(73, 'ola', 'Ola', 'Ćma', true) ON CONFLICT (ID) DO NOTHING"));
    const int fz = invoice(QStringLiteral("15/2046"), QStringLiteral("HURT/15"));
    // A hand-entered payable of the same id keeps its own links.
    exec(QStringLiteral("INSERT INTO ZOBOWIAZANIE_X_UZYTKOWNIK (TYPDOKUMENTU, X_DOKUMENT, X_UZYTKOWNIK) VALUES "
                        "(4, %1, 71), (0, %1, 73)")
             .arg(fz));
    // The links become one sorted list such as "72,73", so the order of the rows does not matter;
    // COALESCE turns no links into an empty string instead of NULL.
    const QString links = QStringLiteral("SELECT COALESCE(string_agg(X_UZYTKOWNIK::text, ',' ORDER BY X_UZYTKOWNIK), '') "
                                         "FROM ZOBOWIAZANIE_X_UZYTKOWNIK WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :ID");
    // Cancel has to come first. It must leave link 71 untouched, and the OK round then expects the
    // same preset; after an OK the preset would be 72 and 73.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Anuluj");
        QStringList preset;
        whenModal([&] {
            auto* d = qobject_cast<TSelectUzytkownikForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Użytkownicy"));
            for (int i = 0; i < d->lstUzytkownicy->count(); ++i) {
                QListWidgetItem* it = d->lstUzytkownicy->item(i);
                // The user's id is kept in the item's UserRole data. The check state is read
                // before it is overwritten below, so preset holds what the dialog offered: only
                // 71, although 73 is linked under type 0.
                const int id = it->data(Qt::UserRole).toInt();
                if (it->checkState() == Qt::Checked)
                    preset << QString::number(id);
                it->setCheckState(id == 72 || id == 73 ? Qt::Checked : Qt::Unchecked);
            }
            accept ? d->accept() : d->reject();
        });
        EXPECT_EQ(pu::LinkSalespeople(window(), tx(), fz), accept);
        EXPECT_EQ(preset.join(','), QStringLiteral("71"));
        // After OK the old link 71 is gone and 72 and 73 are there, so the choice replaces the
        // links instead of adding to them.
        EXPECT_EQ(kel::test::text(tx(), links, {4, fz}), accept ? QStringLiteral("72,73") : QStringLiteral("71"));
        if (accept)
            break;
    }
    EXPECT_EQ(kel::test::text(tx(), links, {0, fz}), QStringLiteral("73"));
    EXPECT_EQ(text(links, {4, fz}), QStringLiteral("71")) << "the window has not saved yet";
}

// ---------------------------------------------------------------- packaging

TEST_F(PurchaseActions, PackagingIsAddedAsChosenAndRemovedAfterTheQuestion)
{
    const int box = value(QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Paleta EUR') RETURNING ID")).toInt();
    const int crate = value(QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Skrzynka') RETURNING ID")).toInt();
    const int fz = invoice(QStringLiteral("16/2046"), QStringLiteral("HURT/16"));
    const int otherFz = invoice(QStringLiteral("17/2046"), QStringLiteral("HURT/17"));
    {
        // An id that names no packaging adds nothing.
        kel::test::TRowStub picker(kel::test::row("ShowListOpakowanieFormSelect"), mrOk,
                                   {{QStringLiteral("IDS"), QVariant::fromValue(TIntegerDynArray{crate, box, 999999})}});
        EXPECT_TRUE(pu::AddPackaging(window(), tx(), fz));
    }
    {
        // The stub hands back an id even though it was cancelled, so the result code alone must
        // stop the packaging from being added.
        kel::test::TRowStub picker(kel::test::row("ShowListOpakowanieFormSelect"), mrCancel,
                                   {{QStringLiteral("IDS"), QVariant::fromValue(TIntegerDynArray{crate})}});
        EXPECT_FALSE(pu::AddPackaging(window(), tx(), fz));
    }
    db::Query rows(tx(), pu::InvoicePackagingSql());
    rows.setParams({fz});
    rows.open();
    ASSERT_EQ(rows.recordCount(), 2);
    rows.first();
    EXPECT_EQ(rows.field(QStringLiteral("OPAKOWANIE")).asString(), QStringLiteral("Paleta EUR"));
    // Newly added packaging starts with quantity 1 and weight 0.000; the picker supplies neither.
    EXPECT_EQ(rows.field(QStringLiteral("ILOSC")).asInteger(), 1);
    EXPECT_EQ(rows.field(QStringLiteral("WAGA")).asString(), QStringLiteral("0.000"));
    // This id, taken from the invoice's own list, is what DeletePackaging expects; box, the id in
    // the packaging catalogue, is not used for it.
    const int pallet = rows.field(QStringLiteral("ID")).asInteger();
    const QString ofInvoice = QStringLiteral("SELECT COUNT(*) FROM DOKUMENT_X_OPAKOWANIE WHERE X_FZ = :F");

    recorder().answer(ModalResult::No);
    EXPECT_FALSE(pu::DeletePackaging(window(), tx(), fz, pallet, QStringLiteral("Paleta EUR")));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć opakownie „Paleta EUR”?"));
    // Yes is preselected here, unlike in the question about deleting the internal invoice.
    EXPECT_TRUE(recorder().last().request.focusYes);
    EXPECT_EQ(kel::test::value(tx(), ofInvoice, {fz}).toInt(), 2);

    // A row of another invoice is not this window's to delete.
    recorder().answer(ModalResult::Yes);
    // The row id is valid but is paired with the wrong invoice. Yes is queued, so the refusal
    // cannot come from the answer, and the count of 1 after the next delete confirms that the row
    // was still there to remove.
    EXPECT_FALSE(pu::DeletePackaging(window(), tx(), otherFz, pallet, QStringLiteral("Paleta EUR")));
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(pu::DeletePackaging(window(), tx(), fz, pallet, QStringLiteral("Paleta EUR")));
    EXPECT_EQ(kel::test::value(tx(), ofInvoice, {fz}).toInt(), 1);
    EXPECT_EQ(count(ofInvoice, {fz}), 0) << "the window has not saved yet";
}

// ---------------------------------------------------------------- number

TEST_F(PurchaseActions, TheNumberChangesWithRight203AndAnAuditEntryInTheWindowsTransaction)
{
    const int fz = invoice(QStringLiteral("18/2046"), QStringLiteral("HURT/18"));
    // Needed only for its number: it is committed so that 40/2046 is already in use when the
    // second case asks for it.
    const int taken = invoice(QStringLiteral("40/2046"), QStringLiteral("HURT/40"));
    Q_UNUSED(taken);
    // The query is opened once and shared by all the cases. The action receives it as the window's
    // current header, and the last check reads the new number from this same open query.
    db::Query header(tx(), QStringLiteral("SELECT * FROM FZ WHERE ID = :DOC_ID"));
    header.setUpdateTable(QStringLiteral("FZ"));
    header.setParams({fz});
    header.open();
    const QString audit = QStringLiteral("Zmiana numeru dokumentu „18/2046” na „41/2046”");
    struct Case {
        const char* name;
        QList<Right> rights;  // empty: the administrator
        bool isNew;
        const char* typed;
        bool changes;
    };
    // The case that succeeds stands last, because the two refusals expect the number still to be
    // 18/2046. The first and third cases show that right 203 is needed only for a saved invoice:
    // with isNew set, the change goes through without it.
    const Case cases[] = {
        {"saved, no 203", {Right::ViewPurchaseDocuments}, false, "41/2046", false},
        {"number of another invoice", {}, false, "40/2046", false},
        {"new, no 203", {Right::CreatePurchaseDocuments}, true, "41/2046", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rights.isEmpty())
            CurrentUserId = -1;
        else
            actAsBuyerWith(c.rights);
        recorder().clear();
        kel::test::TRowStub dialog(kel::test::row("ShowEditZmianaNumeruForm"), mrOk,
                                   {{QStringLiteral("NR"), QString::fromLatin1(c.typed)}});
        const auto changed = pu::ChangeInvoiceNumber(window(), tx(), header, c.isNew);
        EXPECT_EQ(changed.has_value(), c.changes);
        if (!c.changes) {
            EXPECT_EQ(recorder().count(), 1u) << "the refusal is shown";
            EXPECT_EQ(kel::test::text(tx(), QStringLiteral("SELECT NR FROM FZ WHERE ID = :F"), {fz}),
                      QStringLiteral("18/2046"));
            continue;
        }
        // The dialog must have been offered the current number to edit before it returned the new
        // one.
        EXPECT_EQ(dialog.Seen.Values.value(QStringLiteral("NR")).toString(), QStringLiteral("18/2046"));
        EXPECT_EQ(changed->Number, QStringLiteral("41/2046"));
        // Idx follows the part of the number before the slash: 41/2046 gives 41, where the invoice
        // was inserted with 1.
        EXPECT_EQ(changed->Idx, 41);
        EXPECT_EQ(kel::test::text(tx(), QStringLiteral("SELECT NR || ' ' || IDX FROM FZ WHERE ID = :F"), {fz}),
                  QStringLiteral("41/2046 41"));
        // Read through tx(), where the change is already visible. The same audit text is then
        // looked for on the main connection, where it must still be missing.
        EXPECT_EQ(kel::test::value(tx(),
                                   QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE X_PRAWA = 203 AND "
                                                  "GRUPA = 'Dokumenty zakupu' AND OPIS = :O"),
                                   {audit})
                      .toInt(),
                  1);
        EXPECT_EQ(audits(Right::ModifyPurchaseDocuments, audit), 0) << "stored with the invoice's save";
        EXPECT_EQ(header.field(QStringLiteral("NR")).asString(), QStringLiteral("41/2046"));
    }
}

// ---------------------------------------------------------------- printed texts and lists

// The seller's text of a supplier from abroad is offered in its foreign
// form; both texts go into the invoice row inside the window's transaction.
TEST_F(PurchaseActions, ThePrintedTextsAreStoredInTheInvoiceOnTheWindowsTransaction)
{
    // Marks the supplier as foreign before either dialog opens, and committed, so the window's
    // transaction sees it too.
    exec(QStringLiteral("UPDATE FIRMA SET B_POLSKA = false WHERE ID = %1").arg(customer));
    const int fz = invoice(QStringLiteral("19/2046"), QStringLiteral("HURT/19"));
    for (bool buyer : {false, true}) {
        SCOPED_TRACE(buyer ? "buyer" : "seller");
        QStringList shown;
        whenModal([&] {
            auto* f = qobject_cast<TEditOpisMemoForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(f);
            // Collected into one string to compare at once. The seller's dialog gets the
            // supplier's id with kind 1; the buyer's gets 0 and 0, as its text is not tied to a
            // supplier.
            shown << f->windowTitle() << f->lblOpis->text() << QString::number(f->CounterpartyId)
                  << QString::number(f->CounterpartyKind);
            f->edtOpis->setPlainText(buyer ? QStringLiteral("Nasza Firma Sp. z o.o.") : QStringLiteral("Pol-Hurt GmbH"));
            f->btnOK->click();
        });
        EXPECT_TRUE(buyer ? pu::EditBuyerText(window(), tx(), fz) : pu::EditSellerText(window(), tx(), fz, customer));
        EXPECT_EQ(shown.join('|'), buyer ? QStringLiteral("Dane nabywcy|Nabywca:|0|0")
                                         : QStringLiteral("Dane sprzedawcy|Sprzedawca:|%1|1").arg(customer));
    }
    // A column that was never written is NULL and shows as "-", so "- / -" on the main connection
    // means that neither text has been committed.
    const QString texts = QStringLiteral("SELECT COALESCE(SPRZEDAWCA_OPIS, '-') || ' / ' || COALESCE(NABYWCA_OPIS, '-') "
                                         "FROM FZ WHERE ID = :F");
    EXPECT_EQ(kel::test::text(tx(), texts, {fz}), QStringLiteral("Pol-Hurt GmbH / Nasza Firma Sp. z o.o."));
    EXPECT_EQ(text(texts, {fz}), QStringLiteral("- / -")) << "the window has not saved yet";
}

// Attachments of a new invoice must stay silent, so the first call adds no message. The next two
// calls add one each, which makes the two messages counted at the end.
TEST_F(PurchaseActions, AttachmentsAndWarehouseDocumentsSayTheyAreNotAvailableYet)
{
    const int fz = invoice(QStringLiteral("20/2046"), QStringLiteral("HURT/20"));
    pu::ShowAttachments(window(), fz, true);
    EXPECT_EQ(recorder().count(), 0u) << "nothing for a new invoice";
    pu::ShowAttachments(window(), fz, false);
    pu::ShowWarehouseDocuments(window(), tx(), fz, true);
    ASSERT_EQ(recorder().count(), 2u);
    for (const auto& m : recorder().messages())
        EXPECT_EQ(m.text(), QStringLiteral("To okno nie jest jeszcze dostępne w tej wersji programu."));
}

} // namespace
