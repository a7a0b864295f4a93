// Deleting an invoice with its goods issue, its payments, settlements and
// lines: one transaction, stock given back, one audit entry after the
// commit; payments that settle more than this invoice are kept; a failure
// at any step leaves everything as it was; a document another workstation
// holds is refused after the lock timeout.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "lists/documents/DocumentDelete.h"
#include "platform/db/Query.h"

#include <QElapsedTimer>

using namespace kel::stocktest;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::ModalResult;

namespace {

// Runs TDocumentDeleter against a real test database and reads the tables back afterwards. A test
// builds its case with Invoice(), then Kp() where a payment is needed, queues the dialog answers
// in recorder(), calls Run() or RunCancel(), and compares the result code, the rows left, the
// stock, the audit entries and the messages. Kp() depends on the receivable id that Invoice()
// stores, so the invoice has to come first. Answers are consumed in the order the dialogs appear,
// so they must be queued before the run and in that order.
class DocumentDelete : public StockFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs before the rest because the helpers called below work on what it
        // prepares.
        StockFixture::SetUp();
        // The tests count rows in KELLOG, so the audit log has to be on for the expected entries
        // to be written.
        AuditLogActive = true;
        w = Warehouse();
        g = Goods(QStringLiteral("Wiertarka"), QStringLiteral("W"), QStringLiteral("10.00"));
        // The goods come in on 1 November, before the invoices and issues of 5 November, so an
        // issue has a cost layer to draw from. The quantity of 10 is the figure stock() subtracts
        // from; change both together.
        Receipt(w, QStringLiteral("2030-11-01 10:00"), g, QStringLiteral("10"), QStringLiteral("10.00"));
        customer = md->customer();
    }

    // An invoice of 3 units with its additional line, issued by one WZ,
    // with a receivable of 36.90.
    int Invoice(const QString& Nr)
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = customer;
        inv.number = Nr;
        inv.date = QStringLiteral("2030-11-05 10:00");
        const int fs = md->invoice(inv);
        kel::test::MasterData::InvoiceLine line;
        line.goods = g;
        line.qty = QStringLiteral("3");
        line.netPrice = QStringLiteral("10.00");
        line.warehouse = w;
        const int fsLine = md->invoiceLine(fs, line);
        // This gives the invoice a row in FS_X_POZYCJADODATKOWA. The failure test needs one,
        // because its row trigger fires only when there is a row to delete.
        exec(*c, QStringLiteral("INSERT INTO FS_X_POZYCJADODATKOWA (OPIS, WARTOSC, X_FS) VALUES ('Transport', 5, :F)"),
             {fs});
        kel::test::MasterData::Issue is;
        is.warehouse = w;
        is.date = QStringLiteral("2030-11-05 10:00");
        is.customer = customer;
        const int wz = md->issue(is);
        // Passing fsLine ties the issued 3 units to the invoice line, in addition to the document
        // link made in WZ_X_FS below.
        md->issueLine(wz, g, QStringLiteral("3"), fsLine);
        exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        Settle();
        // Both ids are remembered while the invoice exists. Looking them up after a deletion would
        // not work: the link rows are gone, and Receivable() would insert a fresh receivable
        // instead of reporting that there is none.
        receivable[fs] = Receivable(fs);
        issueOf[fs] = wz;
        return fs;
    }

    // Returns the invoice's receivable, adding one when none is found, so the caller gets a usable
    // id either way and no second receivable is made for the same invoice.
    int Receivable(int Fs)
    {
        const QVariant existing =
            value(*c, QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"), {Fs});
        if (!existing.isNull())
            return existing.toInt();
        return insertId(*c, QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, NALEZNOSC, KWOTA) "
                                           "VALUES (3, :F, :C, 36.90, 36.90)"),
                        {Fs, customer});
    }

    // A cash receipt settling the given invoices with Amount each.
    int Kp(const QString& Nr, const QList<int>& Invoices, const QString& Amount = QStringLiteral("10.00"))
    {
        // The amount of the cash receipt is fixed at 50, whatever it settles. With the default
        // Amount, two invoices use up 20 of it.
        const int kp = insertId(*c, QStringLiteral("INSERT INTO KP (DATA, NR, KWOTA, X_FIRMA) "
                                                   "VALUES (CAST('2030-11-06' AS timestamp), :N, 50, :C)"),
                                {Nr, customer});
        for (int fs : Invoices) {
            // The transaction number is read again for each settlement, so the row inserted in the
            // previous turn is counted. An empty table gives 0 + 1 = 1, and two invoices in one
            // call get consecutive numbers.
            const int t = value(*c, QStringLiteral("SELECT COALESCE(MAX(TRANSAKCJA), 0) + 1 FROM ROZLICZENIENALEZNOSCI"))
                              .toInt();
            // The settlement hangs on the receivable, not on the invoice itself. The invoice must
            // therefore have been made by Invoice(), since an unknown key in the hash would yield
            // the id 0.
            exec(*c, QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, TYPDOKUMENTU, X_DOKUMENT, KWOTA, "
                                    "TRANSAKCJA, DATAROZLICZENIA) VALUES (:N, 7, :K, CAST(:A AS numeric), :T, "
                                    "CURRENT_DATE)"),
                 {receivable[fs], kp, Amount, t});
        }
        return kp;
    }

    // Runs a query that gives a single number. A NULL result becomes 0, which is why the sums
    // below are also guarded in the SQL.
    int count(const QString& Sql, const QVariantList& Params) { return value(*c, Sql, Params).toInt(); }
    // What is left of the goods' receipt: issued quantities take its cost layers.
    int stock()
    {
        // One invoice of 3 units leaves 10 - 3 = 7, two leave 4, and with no issue COALESCE turns
        // the NULL sum into 0 and the result is 10. The figure covers the issues of all invoices
        // in the test, not those of a single one.
        return 10 - count(QStringLiteral("SELECT COALESCE(SUM(ILOSC), 0)::int FROM KOSZT WHERE X_TOWAR = :G AND WYD_TYP = 11"),
                          {g});
    }
    // Counts deletion entries by their exact text, so Numer must be the name with its prefix, such
    // as "FV 1/2030". Cancellations have another wording and are counted by cancelAudits().
    int audits(const QString& Numer)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O"),
                     {QStringLiteral("Usunięcie dokumentu \"%1\"").arg(Numer)});
    }
    // A table name cannot be bound as a parameter, so it is put into the text, while the id is
    // bound. Pass only fixed table names here.
    bool exists(const QString& Table, int Id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(Table), {Id}) == 1;
    }

    // The bare number and the full name differ on purpose: error messages quote the number, while
    // the confirmation and the audit entry use the name with "FV ". The receipt and cancelled
    // flags keep their defaults, and a test that needs them sets them on the returned row.
    TDocumentDeleteRow row(int Fs, const QString& Nr) { return TDocumentDeleteRow{Fs, Nr, QStringLiteral("FV ") + Nr}; }

    // Queues the answers for a full deletion in the order its questions come. RunCancel() asks a
    // single question, so the cancelling tests queue one answer themselves.
    void answerYesToAll()
    {
        recorder().answer(ModalResult::Yes);  // the confirmation
        recorder().answer(ModalResult::Yes);  // goods issues
        recorder().answer(ModalResult::Yes);  // settlement documents
    }

    int w = 0, g = 0, customer = 0;
    // Both are keyed by the invoice's id and filled by Invoice(). They keep their values after the
    // rows are deleted, which lets a test ask whether those exact rows are gone.
    QHash<int, int> receivable, issueOf;
};

} // namespace

// Covers the full path with every question answered Yes: the invoice, its issue and a payment that
// settles nothing else all go.
TEST_F(DocumentDelete, InvoiceGoesWithItsIssueLinesAndOnlyKpInOneTransaction)
{
    const QString nr = unique(QStringLiteral("1/2030"));
    const int fs = Invoice(nr);
    const int kp = Kp(QStringLiteral("KP 1"), {fs});
    // Shows that the issue really took 3 of the 10 units. Without this check the final stock of 10
    // could also mean that nothing had ever been issued.
    ASSERT_EQ(stock(), 7);
    answerYesToAll();

    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, row(fs, nr)), TDocumentDeleteResult::Deleted);

    EXPECT_FALSE(exists(QStringLiteral("FS"), fs));
    EXPECT_FALSE(exists(QStringLiteral("WZ"), issueOf[fs]));
    EXPECT_FALSE(exists(QStringLiteral("KP"), kp));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F"), {fs}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_FS = :F"), {fs}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"), {fs}), 0);
    // The settlements are looked up by the remembered receivable id, because the receivable that
    // links them to the invoice is gone by now.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable[fs]}), 0);
    EXPECT_EQ(stock(), 10);
    EXPECT_EQ(audits(QStringLiteral("FV ") + nr), 1);
    // No answer is left over, so all three questions were put to the user.
    EXPECT_EQ(recorder().pendingAnswers(), 0u);
}

// A payment goes with the invoice only when it is the invoice's sole payment and settles nothing
// else. The first half breaks the first condition, the second half breaks the other, and both
// times the user has agreed to the deletion.
TEST_F(DocumentDelete, PaymentsThatAreNotTheOnlyOneOrSettleOthersAreKept)
{
    // Two KP on one invoice: both stay, the settlements go.
    const QString nr1 = unique(QStringLiteral("2/2030"));
    const int fs1 = Invoice(nr1);
    const int kpA = Kp(QStringLiteral("KP A"), {fs1});
    const int kpB = Kp(QStringLiteral("KP B"), {fs1});
    answerYesToAll();
    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, row(fs1, nr1)), TDocumentDeleteResult::Deleted);
    EXPECT_TRUE(exists(QStringLiteral("KP"), kpA));
    EXPECT_TRUE(exists(QStringLiteral("KP"), kpB));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable[fs1]}), 0);

    // One KP settling two invoices: it stays, the other invoice keeps its
    // settlement, and the user is told.
    const QString nr2 = unique(QStringLiteral("3/2030"));
    const QString nr3 = unique(QStringLiteral("4/2030"));
    const int fs2 = Invoice(nr2);
    const int fs3 = Invoice(nr3);
    const int kp = Kp(QStringLiteral("KP C"), {fs2, fs3});
    // Drops the dialogs of the first half, so that last() below can only be a message of the
    // second deletion.
    recorder().clear();
    answerYesToAll();
    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, row(fs2, nr2)), TDocumentDeleteResult::Deleted);
    EXPECT_TRUE(exists(QStringLiteral("KP"), kp));
    // The shared receipt had one settlement per invoice. Removing the settlements by payment
    // instead of by receivable would have taken this one too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable[fs3]}), 1);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dokument KP C rozlicza również inne dokumenty i nie został usunięty."));
}

// Declining the linked documents does not stop the deletion of the invoice: the result is still
// Deleted, and the issue and the payment stay behind without it.
TEST_F(DocumentDelete, NoToTheLinkedDocumentsKeepsThem)
{
    const QString nr = unique(QStringLiteral("5/2030"));
    const int fs = Invoice(nr);
    const int kp = Kp(QStringLiteral("KP D"), {fs});
    // The Yes confirms the deletion, the first No keeps the goods issue and the second keeps the
    // settlement document.
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::No);
    recorder().answer(ModalResult::No);
    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, row(fs, nr)), TDocumentDeleteResult::Deleted);
    EXPECT_FALSE(exists(QStringLiteral("FS"), fs));
    EXPECT_TRUE(exists(QStringLiteral("WZ"), issueOf[fs]));
    EXPECT_TRUE(exists(QStringLiteral("KP"), kp));
    // The issue was kept, so its 3 units are still out: 10 - 3 = 7.
    EXPECT_EQ(stock(), 7);
}

// Two ways to end with Nothing: a row without a document, which returns before any dialog, and a
// No to the confirmation.
TEST_F(DocumentDelete, NoToTheQuestionOrAnEmptyRowDoesNothing)
{
    const QString nr = unique(QStringLiteral("6/2030"));
    const int fs = Invoice(nr);
    EXPECT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, TDocumentDeleteRow{}), TDocumentDeleteResult::Nothing);
    EXPECT_EQ(recorder().count(), 0u);
    recorder().answer(ModalResult::No);
    EXPECT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, row(fs, nr)), TDocumentDeleteResult::Nothing);
    // The confirmation is the sole dialog. A No must not lead to the questions about linked
    // documents or to a message.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz usunąć dokument „FV %1”?").arg(nr));
    EXPECT_TRUE(exists(QStringLiteral("FS"), fs));
}

TEST_F(DocumentDelete, AFailureAtAnyStepLeavesEverythingAsItWas)
{
    // The server refuses one delete at a time; each run must stop there,
    // roll everything back, write no audit entry and name NR once.
    const char* tables[] = {"WZ", "KP", "ROZLICZENIENALEZNOSCI", "NALEZNOSC", "FS_X_POZYCJA",
                            "FS_X_POZYCJADODATKOWA", "WZ_X_FS", "FS"};
    // Goes into the invoice number, so each round works on an invoice of its own.
    int round = 0;
    for (const char* t : tables) {
        const QString table = QString::fromLatin1(t);
        SCOPED_TRACE(table.toStdString());
        const QString nr = unique(QStringLiteral("E%1/2030").arg(++round));
        const int fs = Invoice(nr);
        const int kp = Kp(QStringLiteral("KP ") + table, {fs});
        // The trigger raises an error for the first row deleted from the table under test. It
        // fires per row, so the invoice must own a row in each listed table, or the round would
        // test nothing. Replacing the function and dropping a leftover trigger let the same
        // statement run again in the next round.
        exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                "BEGIN RAISE EXCEPTION 'odmowa usunięcia'; END $$; "
                                "DROP TRIGGER IF EXISTS TEST_ODMOWA ON %1; "
                                "CREATE TRIGGER TEST_ODMOWA BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION TEST_ODMOWA()")
                 .arg(table));
        recorder().clear();
        answerYesToAll();
        const bool deleted =
            TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, row(fs, nr)) == TDocumentDeleteResult::Deleted;
        // The trigger goes before the checks. A failed ASSERT leaves the test at once and would
        // leave the trigger behind, and in the WZ round it would also refuse the clean-up delete
        // at the end of the loop.
        exec(*c, QStringLiteral("DROP TRIGGER TEST_ODMOWA ON %1").arg(table));

        EXPECT_FALSE(deleted);
        EXPECT_TRUE(exists(QStringLiteral("FS"), fs));
        EXPECT_TRUE(exists(QStringLiteral("WZ"), issueOf[fs]));
        EXPECT_TRUE(exists(QStringLiteral("KP"), kp));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJADODATKOWA WHERE X_FS = :F"), {fs}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"),
                        {receivable[fs]}),
                  1);
        // stock() sums over all rounds, so 7 holds because each round removes its own issue at the
        // end. If the first round's issue stayed, the second would read 10 - 6 = 4.
        EXPECT_EQ(stock(), 7);
        EXPECT_EQ(audits(QStringLiteral("FV ") + nr), 0);
        // The failure is reported in one message, not once per step. ASSERT is used because the
        // next checks read that message.
        ASSERT_EQ(recorder().count(kel::ui::DialogKind::Info), 1u);
        // The message starts with the bare number and a line break, and the server's own text must
        // follow somewhere after it.
        EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Błąd przy usuwaniu faktury „%1”\r\n").arg(nr)));
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa usunięcia")));
        // Put the stock of this round's issue back for the next round.
        exec(*c, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {issueOf[fs]});
        Settle();
    }
}

TEST_F(DocumentDelete, AnInvoiceHeldByAnotherWorkstationIsRefusedAfterTheTimeout)
{
    const QString nr = unique(QStringLiteral("7/2030"));
    const int fs = Invoice(nr);
    // A short timeout keeps the test quick and is far enough from the 5000 written back below to
    // show which value was applied.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 800);
    // The other workstation's document window has changed the invoice and
    // not saved yet.
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // The update is not committed, so its transaction keeps the row locked and the deletion has to
    // wait for it.
    exec(*other, QStringLiteral("UPDATE FS SET UWAGI = 'w edycji' WHERE ID = :F"), {fs});

    answerYesToAll();
    QElapsedTimer t;
    t.start();
    const bool deleted =
            TDocumentDeleter(SalesInvoiceDeleteKind()).Run(nullptr, row(fs, nr)) == TDocumentDeleteResult::Deleted;
    // The time is taken before the rollback and the settings write, so it covers the run alone.
    const qint64 waited = t.elapsed();
    // The lock is released before the checks, so nothing that follows has to wait for the other
    // connection.
    RollbackTransaction(*other);
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);

    EXPECT_FALSE(deleted);
    // The lower limit leaves 100 ms of tolerance under the 800 ms timeout and proves that the run
    // did wait. The upper limit of 4000 lies below 5000, so a run that ignored the setting would
    // fail.
    EXPECT_GE(waited, 700);
    EXPECT_LT(waited, 4000);
    EXPECT_TRUE(recorder().last().text().endsWith(QStringLiteral("\r\nDokument jest edytowany na innym stanowisku.")));
    EXPECT_TRUE(exists(QStringLiteral("FS"), fs));
    EXPECT_TRUE(exists(QStringLiteral("WZ"), issueOf[fs]));
    EXPECT_EQ(audits(QStringLiteral("FV ") + nr), 0);
}

namespace {

// The invoice of Invoice(), also fiscal receipt "P 5/2030".
struct ReceiptSide {
    // What the replaced AskReceiptSplit returns in this case.
    TReceiptSplit choice;
    bool registered;          // the receipt was registered on a fiscal printer (ZAREJ)
    // When false, the row must be gone, and the expected columns below are not compared.
    bool rowStays;
    bool fs, pf, zarej;       // the row's flags afterwards
    const char* nr;           // NR afterwards ("" the invoice's own)
    const char* nrpar;        // NRPAR afterwards (nullptr: NULL)
    int idx;                  // IDX afterwards
    const char* audited;      // the audit entry ("%1" the invoice's number; nullptr none)
    const char* told;         // the message shown (nullptr none)
};

} // namespace

// Sets up one invoice per case as a row with both sides, answers the side question through
// AskReceiptSplit, and compares the columns, the audit entry and the message.
TEST_F(DocumentDelete, ARowWithAReceiptLosesTheSideTheUserChose)
{
    // Taking the invoice side away turns the row into a plain receipt: B_FS becomes false, NR
    // changes to "P 5/2030" and IDX drops from 17 to 0. Taking the receipt side away leaves NR and
    // IDX alone and empties NRPAR.
    const ReceiptSide cases[] = {
        {TReceiptSplit::ReceiptOnly, false, true, true, false, false, "", nullptr, 17,
         "Usunięcie paragonu \"P 5/2030\" do faktury \"FV %1\"", nullptr},
        // The printer's fiscal memory keeps a registered receipt: its side stays.
        {TReceiptSplit::ReceiptOnly, true, true, true, true, true, "", "P 5/2030", 17, nullptr,
         "Paragon „P 5/2030” został zarejestrowany na drukarce fiskalnej i nie może zostać usunięty."},
        {TReceiptSplit::InvoiceOnly, true, true, false, true, true, "P 5/2030", "P 5/2030", 0,
         "Usunięcie faktury \"FV %1\" do paragonu \"P 5/2030\"", nullptr},
        {TReceiptSplit::Cancel, true, true, true, true, true, "", "P 5/2030", 17, nullptr, nullptr},
        {TReceiptSplit::Both, false, false, false, false, false, "", nullptr, 0, "Usunięcie dokumentu \"FV %1\"", nullptr},
    };
    int round = 0;
    for (const ReceiptSide& k : cases) {
        SCOPED_TRACE(round);
        const QString nr = unique(QStringLiteral("R%1/2030").arg(++round));
        const int fs = Invoice(nr);
        // IDX and IDXPAR get different values, so a mix-up would show: an IDX of 5 after the run
        // would mean the receipt's index had been copied over.
        exec(*c, QStringLiteral("UPDATE FS SET B_PF = TRUE, ZAREJ = :Z, NRPAR = 'P 5/2030', IDXPAR = 5, IDX = 17 "
                                "WHERE ID = :F"),
             {k.registered, fs});
        // Emptying the log lets the test count every entry, so an unexpected extra one is noticed
        // as well.
        exec(*c, QStringLiteral("DELETE FROM KELLOG"));
        recorder().clear();
        recorder().answer(ModalResult::Yes);  // the confirmation
        // Choosing both sides continues as a full deletion, which asks about goods issues and
        // settlement documents too. The other choices end after the side question, and an answer
        // queued for them would stay pending.
        if (k.choice == TReceiptSplit::Both) {
            recorder().answer(ModalResult::Yes);
            recorder().answer(ModalResult::Yes);
        }
        TDocumentDeleter deleter(SalesInvoiceDeleteKind());
        int asked = 0;
        // Replaces the window with a function that returns the case's choice, so no real dialog
        // opens. The counter shows that the question was asked exactly once.
        deleter.AskReceiptSplit = [&](QWidget*) { ++asked; return k.choice; };
        TDocumentDeleteRow r = row(fs, nr);
        r.HasReceipt = true;
        deleter.Run(nullptr, r);

        EXPECT_EQ(asked, 1);
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        ASSERT_EQ(exists(QStringLiteral("FS"), fs), k.rowStays);
        if (k.rowStays) {
            kel::db::Query q(*c, QStringLiteral("SELECT B_FS, B_PF, COALESCE(ZAREJ, FALSE), NR, NRPAR, IDXPAR, IDX "
                                                "FROM FS WHERE ID = :F"));
            q.setParams({fs});
            q.open();
            EXPECT_EQ(q.field(0).asBoolean(), k.fs);
            EXPECT_EQ(q.field(1).asBoolean(), k.pf);
            EXPECT_EQ(q.field(2).asBoolean(), k.zarej);
            EXPECT_EQ(q.field(3).asString(), *k.nr ? QString::fromUtf8(k.nr) : nr);
            // NULL and an empty text are told apart here, and the text is compared only when one
            // is expected.
            EXPECT_EQ(q.field(4).isNull(), k.nrpar == nullptr);
            if (k.nrpar) {
                EXPECT_EQ(q.field(4).asString(), QString::fromUtf8(k.nrpar));
            }
            // The receipt's index lives and dies with the receipt side: it is NULL exactly when
            // B_PF is false.
            EXPECT_EQ(q.field(5).isNull(), !k.pf);
            EXPECT_EQ(q.field(6).asInteger(), k.idx);
            // One side went; what the sale moved and owes stays.
            EXPECT_TRUE(exists(QStringLiteral("WZ"), issueOf[fs]));
            EXPECT_TRUE(exists(QStringLiteral("NALEZNOSC"), receivable[fs]));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 1);
        }
        const int entries = count(QStringLiteral("SELECT COUNT(*) FROM KELLOG"), {});
        if (!k.audited) {
            EXPECT_EQ(entries, 0);
        } else {
            EXPECT_EQ(entries, 1);
            // The total above rules out other entries, and this one checks that the single entry
            // has the right text, right and group.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O AND X_PRAWA = 104 "
                                           "AND GRUPA = 'Dokumenty sprzedaży'"),
                            {QString::fromUtf8(k.audited).arg(nr)}),
                      1);
        }
        if (k.told) {
            EXPECT_EQ(recorder().last().text(), QString::fromUtf8(k.told));
            EXPECT_EQ(recorder().count(kel::ui::DialogKind::Info), 1u);
        } else {
            EXPECT_EQ(recorder().count(kel::ui::DialogKind::Info), 0u);
        }
        Settle();
    }
}

// Full deletion and cancelling must both refuse such a row, with the same message, even though the
// user confirmed.
TEST_F(DocumentDelete, AnInvoiceWithARegisteredReceiptIsNeitherDeletedWholeNorCancelled)
{
    struct Case {
        const char* name;
        bool cancel;
    };
    const Case cases[] = {{"delete both sides", false}, {"cancel", true}};
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString nr = unique(QStringLiteral("RZ%1/2030").arg(++round));
        const int fs = Invoice(nr);
        exec(*c, QStringLiteral("UPDATE FS SET B_PF = TRUE, ZAREJ = TRUE, NRPAR = 'P 6/2030', IDXPAR = 6 WHERE ID = :F"),
             {fs});
        exec(*c, QStringLiteral("DELETE FROM KELLOG"));
        recorder().clear();
        // One answer is enough: the refusal comes after the confirmation and before any question
        // about linked documents. A further question would find no answer queued.
        recorder().answer(ModalResult::Yes);
        TDocumentDeleter deleter(SalesInvoiceDeleteKind());
        deleter.AskReceiptSplit = [](QWidget*) { return TReceiptSplit::Both; };
        TDocumentDeleteRow r = row(fs, nr);
        r.HasReceipt = true;
        const TDocumentDeleteResult result = k.cancel ? deleter.RunCancel(nullptr, r) : deleter.Run(nullptr, r);
        EXPECT_EQ(result, TDocumentDeleteResult::Failed);
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        EXPECT_EQ(recorder().last().text(),
                  QStringLiteral("Paragon „P 6/2030” został zarejestrowany na drukarce fiskalnej i nie może zostać usunięty."));
        EXPECT_TRUE(exists(QStringLiteral("FS"), fs));
        EXPECT_TRUE(exists(QStringLiteral("WZ"), issueOf[fs]));
        // Cancelling sets B_ANULOWANO and clears X_FIRMA, so the row must show neither. COALESCE
        // counts a NULL flag as not cancelled.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = :F AND NOT COALESCE(B_ANULOWANO, FALSE) "
                                       "AND X_FIRMA IS NOT NULL"),
                        {fs}),
                  1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KELLOG"), {}), 0);
        Settle();
    }
}

TEST_F(DocumentDelete, ASideAndItsAuditEntryAreOneTransaction)
{
    // The audit entry cannot be written: the side stays.
    const QString nr = unique(QStringLiteral("RA/2030"));
    const int fs = Invoice(nr);
    exec(*c, QStringLiteral("UPDATE FS SET B_PF = TRUE, ZAREJ = FALSE, NRPAR = 'P 9/2030', IDXPAR = 9 WHERE ID = :F"),
         {fs});
    // The log refuses new entries, so the run fails at writing the audit entry, not at changing
    // the invoice.
    exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN RAISE EXCEPTION 'dziennik niedostępny'; END $$; "
                            "DROP TRIGGER IF EXISTS TEST_ODMOWA ON KELLOG; "
                            "CREATE TRIGGER TEST_ODMOWA BEFORE INSERT ON KELLOG FOR EACH ROW EXECUTE FUNCTION TEST_ODMOWA()"));
    // Both sides are tried on the same invoice. That works because the first failure must leave
    // the row with both sides; if it did not, the first comparison would already fail.
    for (const TReceiptSplit side : {TReceiptSplit::ReceiptOnly, TReceiptSplit::InvoiceOnly}) {
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        TDocumentDeleter deleter(SalesInvoiceDeleteKind());
        deleter.AskReceiptSplit = [&](QWidget*) { return side; };
        TDocumentDeleteRow r = row(fs, nr);
        r.HasReceipt = true;
        EXPECT_EQ(deleter.Run(nullptr, r), TDocumentDeleteResult::Failed);
        // Joins the four columns into one text, here "truetrue", the number and "P 9/2030". In SQL
        // a NULL in any part makes the whole NULL, so a cleared NRPAR fails the comparison too.
        EXPECT_EQ(value(*c, QStringLiteral("SELECT B_FS::text || B_PF::text || NR || NRPAR FROM FS WHERE ID = :F"), {fs})
                      .toString(),
                  QStringLiteral("truetrue") + nr + QStringLiteral("P 9/2030"));
    }
    exec(*c, QStringLiteral("DROP TRIGGER TEST_ODMOWA ON KELLOG"));
}

TEST_F(DocumentDelete, OnlyARowWithAReceiptAsksWhichSideGoes)
{
    const QString nr = unique(QStringLiteral("8/2030"));
    const int fs = Invoice(nr);
    TDocumentDeleter deleter(SalesInvoiceDeleteKind());
    int asked = 0;
    // Should the question be asked after all, this answer would keep the row, and the check for
    // Deleted would fail along with the counter.
    deleter.AskReceiptSplit = [&](QWidget*) { ++asked; return TReceiptSplit::ReceiptOnly; };
    answerYesToAll();
    EXPECT_EQ(deleter.Run(nullptr, row(fs, nr)), TDocumentDeleteResult::Deleted);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(exists(QStringLiteral("FS"), fs));
}

// The deleter must go by the row in the database, not by the flags the list passed in.
TEST_F(DocumentDelete, ASideIsNotRemovedWhenTheOtherIsAlreadyGone)
{
    // The list still shows both sides, but another workstation has removed
    // one meanwhile: removing the other too would leave a row that is
    // neither (and, for the invoice, with no number at all).
    const QString nr = unique(QStringLiteral("9/2030"));
    const int fs = Invoice(nr);
    for (const TReceiptSplit side : {TReceiptSplit::InvoiceOnly, TReceiptSplit::ReceiptOnly}) {
        // The side the user keeps is the one already gone.
        const bool receiptLeft = side == TReceiptSplit::ReceiptOnly;
        // For InvoiceOnly the row is left with B_FS true, B_PF false and no receipt number; for
        // ReceiptOnly it is the other way round with "P 6/2030". All three columns are set each
        // time, so the second turn does not inherit from the first.
        exec(*c, QStringLiteral("UPDATE FS SET B_FS = :S, B_PF = :P, NRPAR = :N WHERE ID = :F"),
             {!receiptLeft, receiptLeft, receiptLeft ? QVariant(QStringLiteral("P 6/2030")) : QVariant(), fs});
        // The whole row as one text catches a change in any listed column, and unlike joining with
        // || it keeps NULLs comparable.
        const QVariant before = value(*c, QStringLiteral("SELECT ROW(B_FS, B_PF, NR, NRPAR, IDX)::text FROM FS WHERE ID = :F"), {fs});
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        TDocumentDeleter deleter(SalesInvoiceDeleteKind());
        deleter.AskReceiptSplit = [&](QWidget*) { return side; };
        TDocumentDeleteRow r = row(fs, nr);
        // This is the outdated list: it claims a receipt in both turns, although in the first one
        // the receipt is already gone.
        r.HasReceipt = true;

        EXPECT_EQ(deleter.Run(nullptr, r), TDocumentDeleteResult::Failed);
        EXPECT_EQ(value(*c, QStringLiteral("SELECT ROW(B_FS, B_PF, NR, NRPAR, IDX)::text FROM FS WHERE ID = :F"), {fs}),
                  before);
        EXPECT_EQ(audits(QStringLiteral("FV ") + nr), 0);
        ASSERT_EQ(recorder().count(kel::ui::DialogKind::Info), 1u);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Błąd przy usuwaniu faktury „%1”\r\n").arg(nr) +
                                                TDocumentDeleter::ChangedElsewhereMessage());
    }
}

namespace {

const QString kCancelQuestion = QStringLiteral("Czy na pewno chcesz anulować wskazaną fakturę?\r\n"
                                               "Zostaną usunięte wszystkie informacje dotyczące tej faktury\r\n"
                                               "oraz dokumenty z nią powiązane.");

// Stands outside the fixture and so takes the connection as a parameter. It matches the wording
// for cancelling, which lets a test show that a cancellation is not logged as a deletion.
int cancelAudits(kel::db::Connection& C, const QString& Numer)
{
    return value(C, QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O AND X_PRAWA = 104"),
                 {QStringLiteral("Anulowanie dokumentu \"%1\"").arg(Numer)})
        .toInt();
}

} // namespace

// A cancelled invoice stays as a row with its number but without amounts and customer, while its
// lines, issue, receivable and settlements go.
TEST_F(DocumentDelete, CancellingKeepsTheNumberAndRemovesWhatHangsOnIt)
{
    const QString nr = unique(QStringLiteral("A1/2030"));
    const int fs = Invoice(nr);
    // Two cash receipts settle it, one of them another invoice too: neither
    // goes, only this invoice's settlements.
    const int kp = Kp(QStringLiteral("KP A1"), {fs});
    const QString other = unique(QStringLiteral("A2/2030"));
    const int fs2 = Invoice(other);
    const int shared = Kp(QStringLiteral("KP A2"), {fs, fs2});
    // One Yes covers everything, since the question already announces that the linked documents go
    // too.
    recorder().answer(ModalResult::Yes);
    TDocumentDeleteRow r = row(fs, nr);
    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, r), TDocumentDeleteResult::Cancelled);
    // The question is looked up as the first dialog, because messages about the run may follow it.
    EXPECT_EQ(recorder().messages().front().text(), kCancelQuestion);

    kel::db::Query q(*c, QStringLiteral("SELECT B_ANULOWANO, WARTOSCNETTO IS NULL AND WARTOSCBRUTTO IS NULL AND "
                                        "WARTOSCVAT IS NULL AND X_FIRMA IS NULL, NR FROM FS WHERE ID = :F"));
    q.setParams({fs});
    q.open();
    // Stops here if the row is missing, since the fields of an empty result could not be read.
    ASSERT_FALSE(q.isEmpty());
    EXPECT_TRUE(q.field(0).asBoolean());
    EXPECT_TRUE(q.field(1).asBoolean());
    EXPECT_EQ(q.field(2).asString(), nr);
    EXPECT_FALSE(exists(QStringLiteral("WZ"), issueOf[fs]));
    EXPECT_EQ(stock(), 7);  // the other invoice's issue still holds its 3
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"), {fs}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable[fs]}), 0);
    EXPECT_TRUE(exists(QStringLiteral("KP"), kp));
    EXPECT_TRUE(exists(QStringLiteral("KP"), shared));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable[fs2]}), 1);
    EXPECT_EQ(cancelAudits(*c, QStringLiteral("FV ") + nr), 1);
    // The operation leaves a cancellation entry and no deletion entry.
    EXPECT_EQ(audits(QStringLiteral("FV ") + nr), 0);
}

// Cancelling follows the same rule for payments as deleting, but without asking: a sole payment
// that settles nothing else goes, a shared one stays.
TEST_F(DocumentDelete, CancellingDeletesTheOnlyPaymentUnlessItSettlesOthers)
{
    // The only KP of the invoice, settling it alone: it goes.
    const QString nr = unique(QStringLiteral("A3/2030"));
    const int fs = Invoice(nr);
    const int kp = Kp(QStringLiteral("KP A3"), {fs});
    recorder().answer(ModalResult::Yes);
    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, row(fs, nr)), TDocumentDeleteResult::Cancelled);
    EXPECT_FALSE(exists(QStringLiteral("KP"), kp));
    // The only issue went with the invoice, so all 10 units are back.
    EXPECT_EQ(stock(), 10);

    // The only KP of the invoice, but it settles another one too: it stays,
    // the other keeps its settlement, and the user is told.
    const QString nr2 = unique(QStringLiteral("A4/2030"));
    const QString nr3 = unique(QStringLiteral("A5/2030"));
    const int fs2 = Invoice(nr2);
    const int fs3 = Invoice(nr3);
    const int both = Kp(QStringLiteral("KP A4"), {fs2, fs3});
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, row(fs2, nr2)),
              TDocumentDeleteResult::Cancelled);
    EXPECT_TRUE(exists(QStringLiteral("KP"), both));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable[fs2]}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {receivable[fs3]}), 1);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dokument KP A4 rozlicza również inne dokumenty i nie został usunięty."));
}

TEST_F(DocumentDelete, CancellingACancelledInvoiceDoesNothing)
{
    const QString nr = unique(QStringLiteral("A6/2030"));
    const int fs = Invoice(nr);
    recorder().answer(ModalResult::Yes);
    ASSERT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, row(fs, nr)), TDocumentDeleteResult::Cancelled);
    // Taken after the first cancellation, so the later comparison shows that a repeated one
    // changes nothing.
    const QVariant after = value(*c, QStringLiteral("SELECT ROW(B_ANULOWANO, NR, IDX, X_FIRMA)::text FROM FS WHERE ID = :F"), {fs});

    // The list knows it is cancelled: no question at all.
    recorder().clear();
    TDocumentDeleteRow cancelled = row(fs, nr);
    // With the flag set the run ends before the question, which is why no answer is queued.
    cancelled.Cancelled = true;
    EXPECT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, cancelled), TDocumentDeleteResult::Nothing);
    EXPECT_EQ(recorder().count(), 0u);
    // A list that still shows it as an invoice: asked, then nothing happens.
    recorder().answer(ModalResult::Yes);
    // Here the flag in the list is outdated. The user is asked and agrees, then the state in the
    // database decides, and the result is Nothing and not Failed.
    EXPECT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, row(fs, nr)), TDocumentDeleteResult::Nothing);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT ROW(B_ANULOWANO, NR, IDX, X_FIRMA)::text FROM FS WHERE ID = :F"), {fs}), after);
    // Still the entry of the first cancellation; the repeated attempts add none.
    EXPECT_EQ(cancelAudits(*c, QStringLiteral("FV ") + nr), 1);
    // No to the question: nothing either.
    const QString nr2 = unique(QStringLiteral("A7/2030"));
    const int fs2 = Invoice(nr2);
    recorder().clear();
    recorder().answer(ModalResult::No);
    EXPECT_EQ(TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, row(fs2, nr2)), TDocumentDeleteResult::Nothing);
    EXPECT_FALSE(value(*c, QStringLiteral("SELECT B_ANULOWANO FROM FS WHERE ID = :F"), {fs2}).toBool());
}

TEST_F(DocumentDelete, AFailureInsideTheCancellingLeavesEveryRow)
{
    // FS is tested with UPDATE because cancelling changes the invoice's row instead of deleting
    // it. The other tables lose rows, so they are tested with DELETE.
    const struct {
        const char* table;
        const char* event;
    } cases[] = {{"WZ", "DELETE"},           {"KP", "DELETE"},           {"ROZLICZENIENALEZNOSCI", "DELETE"},
                 {"NALEZNOSC", "DELETE"},    {"FS_X_POZYCJA", "DELETE"}, {"FS", "UPDATE"}};
    int round = 0;
    for (const auto& k : cases) {
        const QString table = QString::fromLatin1(k.table);
        SCOPED_TRACE(table.toStdString());
        const QString nr = unique(QStringLiteral("AE%1/2030").arg(++round));
        const int fs = Invoice(nr);
        const int kp = Kp(QStringLiteral("KP E") + table, {fs});
        const QVariant before =
            value(*c, QStringLiteral("SELECT ROW(B_ANULOWANO, WARTOSCBRUTTO, X_FIRMA, NR)::text FROM FS WHERE ID = :F"), {fs});
        // The table and the event are put in by one arg() call with two values, which replaces
        // each %1 and %2 in the text in a single pass.
        exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                "BEGIN RAISE EXCEPTION 'odmowa anulowania'; END $$; "
                                "DROP TRIGGER IF EXISTS TEST_ODMOWA ON %1; "
                                "CREATE TRIGGER TEST_ODMOWA BEFORE %2 ON %1 FOR EACH ROW EXECUTE FUNCTION TEST_ODMOWA()")
                     .arg(table, QString::fromLatin1(k.event)));
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        const TDocumentDeleteResult result = TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, row(fs, nr));
        // Removed before the checks, so that a failed ASSERT cannot leave it behind and the
        // clean-up delete from WZ is not refused.
        exec(*c, QStringLiteral("DROP TRIGGER TEST_ODMOWA ON %1").arg(table));

        EXPECT_EQ(result, TDocumentDeleteResult::Failed);
        EXPECT_EQ(value(*c, QStringLiteral("SELECT ROW(B_ANULOWANO, WARTOSCBRUTTO, X_FIRMA, NR)::text FROM FS WHERE ID = :F"),
                        {fs}),
                  before);
        EXPECT_TRUE(exists(QStringLiteral("WZ"), issueOf[fs]));
        EXPECT_TRUE(exists(QStringLiteral("KP"), kp));
        EXPECT_TRUE(exists(QStringLiteral("NALEZNOSC"), receivable[fs]));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"),
                        {receivable[fs]}),
                  1);
        // The issue must still hold its 3 units. As in the deletion test, this relies on each
        // round giving its stock back.
        EXPECT_EQ(stock(), 7);
        EXPECT_EQ(cancelAudits(*c, QStringLiteral("FV ") + nr), 0);
        ASSERT_EQ(recorder().count(kel::ui::DialogKind::Info), 1u);
        EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Błąd przy anulowaniu faktury „%1”\r\n").arg(nr)));
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa anulowania")));
        // Removes the issue that survived the failed cancelling, so the next round starts from 10
        // units again.
        exec(*c, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {issueOf[fs]});
        Settle();
    }
}

TEST_F(DocumentDelete, CancellingAnInvoiceHeldByAnotherWorkstationIsRefusedAfterTheTimeout)
{
    const QString nr = unique(QStringLiteral("A8/2030"));
    const int fs = Invoice(nr);
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 800);
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    // Left uncommitted to hold the lock on the invoice's row while the cancelling waits.
    exec(*other, QStringLiteral("UPDATE FS SET UWAGI = 'w edycji' WHERE ID = :F"), {fs});

    recorder().answer(ModalResult::Yes);
    QElapsedTimer t;
    t.start();
    const TDocumentDeleteResult result = TDocumentDeleter(SalesInvoiceDeleteKind()).RunCancel(nullptr, row(fs, nr));
    const qint64 waited = t.elapsed();
    RollbackTransaction(*other);
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);

    // A lock that is not released in time counts as Failed, not as Nothing, so a caller can tell
    // it from a user who said No.
    EXPECT_EQ(result, TDocumentDeleteResult::Failed);
    EXPECT_GE(waited, 700);
    // Waiting the full 5000 ms would exceed this limit, so passing shows that the 800 ms were
    // applied to cancelling as well.
    EXPECT_LT(waited, 4000);
    EXPECT_TRUE(recorder().last().text().endsWith(QStringLiteral("\r\nDokument jest edytowany na innym stanowisku.")));
    EXPECT_FALSE(value(*c, QStringLiteral("SELECT B_ANULOWANO FROM FS WHERE ID = :F"), {fs}).toBool());
    // The issue is still there, so the run that gave up left no partial result.
    EXPECT_TRUE(exists(QStringLiteral("WZ"), issueOf[fs]));
    EXPECT_EQ(cancelAudits(*c, QStringLiteral("FV ") + nr), 0);
}
