// The document link windows over documents of their own: the warehouse
// documents of invoices and corrections linked on the document window's
// transaction, the pickers that never offer a linked document, the issue's
// own list, the binding of issue lines to invoice lines, the lease's
// settlements and delivery proofs, and a look.
#include "lists/links/DocumentLinksForm.h"
#include "lists/links/LeaseLinks.h"
#include "lists/links/SalesLineBinding.h"
#include "lists/links/WarehouseDocLinks.h"
#include "lists/warehouse/ListPZXDocs.h"
#include "tests/lists/warehouse/WarehouseListFixture.h"

#include "core/MirtTransactions.h"
#include "platform/db/Transaction.h"

#include <QLabel>
#include <QPushButton>

#include <deque>

using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace kel::warehouselisttest {
namespace {

using TChoice = std::optional<std::pair<int, int>>;

// Opens the link windows on a transaction connection of their own, attaches, detaches and binds
// documents there, and compares what that connection sees with what the fixture's connection c
// sees. A change has to show on the first at once and on c only after CommitTransaction, while a
// rollback drops it. answerPicks replaces the picker dialog with choices prepared in advance, and
// dialogs are answered and read through the recorder. Further tests cover the pickers themselves,
// the read-only mode and the lists of a lease.
class Links : public WarehouseListFixture {
protected:
    void SetUp() override
    {
        WarehouseListFixture::SetUp();
        // The tests count rows and expect exact numbers, so leftovers would break them. CASCADE
        // also empties the tables that refer to the ones listed.
        exec(*c, QStringLiteral("TRUNCATE DZ, DD, DD_X_TOWAR, DZ_ROZLICZENIE, WZ_X_DZ, PZ_X_KFZ CASCADE"));
    }

    int invoice(const QString& Nr = QStringLiteral("1/2043"))
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = customer;
        inv.number = Nr;
        inv.date = QStringLiteral("2043-03-01 10:00");
        return md->invoice(inv);
    }

    int invoiceLine(int Fs, int Goods, const QString& Price = QStringLiteral("10.00"))
    {
        kel::test::MasterData::InvoiceLine l;
        l.goods = Goods;
        l.netPrice = Price;
        l.warehouse = warehouse;
        return md->invoiceLine(Fs, l);
    }

    int purchaseCorrection(kel::db::Connection& C, const QString& Nr)
    {
        return insertId(C, QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, KURSWALUTY) "
                                          "VALUES (CAST('2043-03-01' AS timestamp), :N, :F, 1)"),
                        {Nr, customer});
    }

    // The caller picks the connection. Through *c the correction is there for both sides; through
    // a transaction connection it exists only inside that transaction until a commit.
    int salesCorrection(kel::db::Connection& C, int Fs, const QString& Nr)
    {
        return insertId(C, QStringLiteral("INSERT INTO KFS (X_FS, DATA, X_FIRMA, NR) "
                                          "VALUES (:S, CAST('2043-03-02' AS timestamp), :F, :N)"),
                        {Fs, customer, Nr});
    }

    int count(kel::db::Connection& C, const QString& Table, const QString& Where, const QVariantList& Params)
    {
        // Table and Where become part of the SQL text and only Params are bound. Asking the same
        // question on tx and on c tells a pending change from a committed one.
        return value(C, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Table, Where), Params).toInt();
    }

    // Answers the list's picker with the choices in turn.
    static void answerPicks(kel::links::TDocumentLinksForm& List, std::deque<TChoice> Choices)
    {
        // The list keeps the lambda after this function has returned, so the queue must outlive
        // the call. The shared pointer also lets copies of the lambda draw from one queue instead
        // of each starting over.
        auto queue = std::make_shared<std::deque<TChoice>>(std::move(Choices));
        List.PickDocument = [queue](QWidget*, int) -> TChoice {
            // With the choices used up, the picker answers as if nothing had been chosen. Reading
            // front() of an empty deque would be undefined.
            if (queue->empty())
                return std::nullopt;
            TChoice next = queue->front();
            queue->pop_front();
            return next;
        };
    }
};

TEST_F(Links, TheInvoicesListOpensEachRowByItsKindAndDetachesOnTheInvoiceWindowsTransaction)
{
    const int fs = invoice();
    const int wz = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("W/1"), 1);
    const int pz = receipt(2, QStringLiteral("2043-03-05 10:00"), QStringLiteral("Z/1"), 1);
    // The issue and the receipt are linked through c, outside the window's transaction, so the
    // links count as saved before the list opens.
    exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FS (X_PZ, X_FS) VALUES (:P, :F)"), {pz, fs});
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    TListKosztyFakturyForm list(nullptr, tx.get(), fs, false);
    showOverAllDates(list);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Dokumenty magazynowe do faktury"));
    EXPECT_EQ(list.lblNumer->text(), value(*c, QStringLiteral("SELECT KEL_FS_NR(:F)"), {fs}).toString());
    ASSERT_EQ(list.QList->rowCount(), 2);

    kel::test::RecordingOpener opener;
    // Type 11 is an issue and 10 a receipt. The id in x_doc belongs to the table of that type, so
    // the two must be handed over together or a wrong document could open.
    for (const auto& [kind, id] : {std::pair{11, wz}, std::pair{10, pz}}) {
        ASSERT_TRUE(focus(list, QStringLiteral("typdokumentu"), kind));
        ASSERT_EQ(list.CurrentValue(QStringLiteral("x_doc")).toInt(), id);
        list.OpenDocument();
        // Guards back() below, which needs at least one request.
        ASSERT_FALSE(opener.requests.empty());
        EXPECT_EQ(opener.requests.back().WindowType, kind);
        EXPECT_EQ(opener.requests.back().DocumentId, id);
    }

    // The receipt is focused, so the row that remains afterwards is the issue.
    ASSERT_TRUE(focus(list, QStringLiteral("typdokumentu"), 10));
    recorder().answer(ModalResult::Yes);
    list.Detach();
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy na pewno usunąć powiązanie dokumentów?"));
    EXPECT_EQ(recorder().messages().front().caption(), QStringLiteral("Koszty faktury"));
    EXPECT_TRUE(list.Changed());
    EXPECT_EQ(list.QList->rowCount(), 1);
    // The delete shows on tx, while c still counts the link because nothing has been committed.
    // After the rollback below the link is still there, as when an invoice is closed without
    // saving.
    EXPECT_EQ(count(*tx, QStringLiteral("PZ_X_FS"), QStringLiteral("X_FS = :F"), {fs}), 0);
    EXPECT_EQ(count(*c, QStringLiteral("PZ_X_FS"), QStringLiteral("X_FS = :F"), {fs}), 1) << "until the invoice is saved";
    RollbackTransaction(*tx);
    EXPECT_EQ(count(*c, QStringLiteral("PZ_X_FS"), QStringLiteral("X_FS = :F"), {fs}), 1);
}

// A purchase correction takes a return receipt into PZ_X_KFZ and an issue
// into WZ_X_KFZ; the same issue again, here or from another workstation, is
// refused with its own message and leaves the transaction usable.
TEST_F(Links, APurchaseCorrectionLinksEachKindInItsTableAndTellsADuplicate)
{
    const int pz = receipt(2, QStringLiteral("2043-03-01 10:00"), QStringLiteral("Z/2"), 2);
    const int wz = issue(2, QStringLiteral("2043-03-01 10:00"), QStringLiteral("ZE/1"), 1);
    const int other = issue(2, QStringLiteral("2043-03-02 10:00"), QStringLiteral("ZE/2"), 2);
    const int kfz = purchaseCorrection(*c, QStringLiteral("K/1"));
    const QString duplicate = QStringLiteral("Dokument WZ został już podpięty do korekty faktury zakupu");

    // Two transactions play two workstations that have the same correction open.
    std::unique_ptr<kel::db::Connection> first(OpenTransactionConnection(nullptr, true));
    std::unique_ptr<kel::db::Connection> second(OpenTransactionConnection(nullptr, true));
    TListWZxKFZForm mine(nullptr, first.get(), kfz, false);
    TListWZxKFZForm theirs(nullptr, second.get(), kfz, false);
    showOverAllDates(mine);
    showOverAllDates(theirs);
    // The receipt, the issue, and the same issue once more: the first two Attach calls must pass
    // silently and the third is refused.
    answerPicks(mine, {std::pair{10, pz}, std::pair{11, wz}, std::pair{11, wz}});
    mine.Attach();
    mine.Attach();
    EXPECT_TRUE(recorder().shownTexts().isEmpty()) << recorder().shownTexts().join('|').toStdString();
    mine.Attach();
    EXPECT_EQ(recorder().shownTexts(), QStringList{duplicate});
    EXPECT_TRUE(mine.Changed());
    EXPECT_EQ(count(*first, QStringLiteral("PZ_X_KFZ"), QStringLiteral("X_PZ = :P AND X_KFZ = :K"), {pz, kfz}), 1);
    EXPECT_EQ(count(*first, QStringLiteral("WZ_X_KFZ"), QStringLiteral("X_WZ = :W AND X_KFZ = :K"), {wz, kfz}), 1);
    EXPECT_EQ(mine.QList->rowCount(), 2);
    // Committed before the other side attaches the same issue. In PostgreSQL an insert that meets
    // an uncommitted row with the same unique key waits for that transaction to end, and here both
    // sides run in one thread.
    ASSERT_TRUE(CommitTransaction(*first));

    recorder().clear();
    answerPicks(theirs, {std::pair{11, wz}, std::pair{11, other}});
    theirs.Attach();
    EXPECT_EQ(recorder().shownTexts(), QStringList{duplicate});
    // After a failed statement PostgreSQL refuses further work in a transaction until it is rolled
    // back, at least to a savepoint. A second Attach that adds no text therefore shows that the
    // refusal did not spoil the transaction.
    theirs.Attach();
    EXPECT_EQ(recorder().shownTexts(), QStringList{duplicate}) << "the refusal left the other workstation's transaction usable";
    ASSERT_TRUE(CommitTransaction(*second));
    // One issue was committed by the first side and the other by the second.
    EXPECT_EQ(count(*c, QStringLiteral("WZ_X_KFZ"), QStringLiteral("X_KFZ = :K"), {kfz}), 2);
}

// A failure other than a duplicate is told in the server's words and
// links nothing.
TEST_F(Links, AFailedLinkShowsTheServersMessage)
{
    const int fs = invoice();
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    TListKosztyFakturyForm list(nullptr, tx.get(), fs, false);
    showOverAllDates(list);
    // No such receipt: the link table's foreign key refuses it.
    answerPicks(list, {std::pair{10, 999999}});
    list.Attach();
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    // The server's text for a broken foreign key names the table. Case is ignored because
    // PostgreSQL folds unquoted names to lower case.
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("pz_x_fs"), Qt::CaseInsensitive))
        << recorder().last().text().toStdString();
    EXPECT_EQ(count(*tx, QStringLiteral("PZ_X_FS"), QStringLiteral("X_FS = :F"), {fs}), 0);

    // The second half tries the receipt's own list on the same connection, so it also needs the
    // failure above to have left tx usable.
    const int pz = receipt(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("L/1"), 1);
    recorder().clear();
    TListPZXDocsForm receiptList(nullptr, tx.get(), pz, false);
    receiptList.PickDocument = [](QWidget*, TReceiptLinkKind) { return 999999; };
    showOverAllDates(receiptList);
    receiptList.Link(TReceiptLinkKind::Invoice);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    // A link that failed is no change, so there is nothing to save and the button stays off.
    EXPECT_FALSE(receiptList.btnOK->isEnabled());
    RollbackTransaction(*tx);
}

// What any invoice or correction holds is never offered; the receipts
// picker of a purchase invoice offers what no purchase invoice and no
// sales correction holds.
TEST_F(Links, ThePickersNeverOfferALinkedDocument)
{
    const int fs = invoice();
    const int kfs = salesCorrection(*c, fs, QStringLiteral("KS/1"));
    const int kfz = purchaseCorrection(*c, QStringLiteral("KZ/1"));
    const int fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, X_FIRMA, KURSWALUTY) "
                                               "VALUES (CAST('2043-02-01' AS timestamp), 'F/1', 'O/1', 1, :F, 1)"),
                            {customer});
    // The part of the number after the slash tells what holds the document, and WOLNY marks one
    // that is linked to nothing. A wrong offer can then be read straight from the compared lists.
    const auto newIssue = [&](const QString& Nr, int Kind = 0) {
        return issue(Kind, QStringLiteral("2043-03-01 10:00"), Nr, 1);
    };
    const auto newReceipt = [&](const QString& Nr, int Kind = 2) {
        return receipt(Kind, QStringLiteral("2043-03-01 10:00"), Nr, 1);
    };
    newIssue(QStringLiteral("W/WOLNY"));
    exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {newIssue(QStringLiteral("W/FS")), fs});
    exec(*c, QStringLiteral("INSERT INTO WZ_X_KFS (X_WZ, X_KFS) VALUES (:W, :F)"), {newIssue(QStringLiteral("W/KFS")), kfs});
    exec(*c, QStringLiteral("INSERT INTO WZ_X_KFZ (X_WZ, X_KFZ) VALUES (:W, :F)"), {newIssue(QStringLiteral("W/KFZ")), kfz});
    // This issue and the next are linked to nothing, yet the picker must leave them out: this one
    // is of kind 1 and the other belongs to another customer.
    newIssue(QStringLiteral("W/RW"), 1);
    issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("W/OBCY"), 1, Supplier(QStringLiteral("Obcy")));
    newReceipt(QStringLiteral("Z/WOLNY"));
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FS (X_PZ, X_FS) VALUES (:P, :F)"), {newReceipt(QStringLiteral("Z/FS")), fs});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :F)"), {newReceipt(QStringLiteral("Z/KFS")), kfs});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_KFZ (X_PZ, X_KFZ) VALUES (:P, :F)"), {newReceipt(QStringLiteral("Z/KFZ")), kfz});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {newReceipt(QStringLiteral("P/FZ"), 0), fz});
    // A free receipt of kind 0. The first picker passes over it and the second offers it.
    newReceipt(QStringLiteral("P/WOLNY"), 0);

    kel::links::TSelectWZDoKosztowForm picker(nullptr, nullptr, customer);
    showOverAllDates(picker);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Wybierz dokument"));
    QStringList offered = column(picker, QStringLiteral("nr"));
    // Sorted, so that the check is about which documents are offered and not about their order.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("W/WOLNY"), QStringLiteral("Z/WOLNY")}));

    kel::links::TSelectPZDoZyskowForm receipts(nullptr, nullptr, customer);
    showOverAllDates(receipts);
    EXPECT_EQ(receipts.windowTitle(), QStringLiteral("Znajdź dokument PZ"));
    offered = column(receipts, QStringLiteral("nr"));
    offered.sort();
    // Z/FS and Z/KFZ are offered although a sales invoice and a purchase correction hold them.
    // P/FZ and Z/KFS are missing because a purchase invoice and a sales correction do.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("P/WOLNY"), QStringLiteral("Z/FS"), QStringLiteral("Z/KFZ"),
                                    QStringLiteral("Z/WOLNY")}));
    receipts.SetFilterParams(QStringLiteral("z/*y"));
    receipts.RefreshList();
    EXPECT_EQ(column(receipts, QStringLiteral("nr")), QStringList{QStringLiteral("Z/WOLNY")});
}

// A new warehouse document is linked only once its window saved it; and
// only with right 402.
TEST_F(Links, ANewWarehouseDocumentIsLinkedOnlyWhenSaved)
{
    const int fs = invoice();
    // Inserted beforehand, it plays the document that the replaced window is later said to have
    // saved.
    const int saved = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("W/NOWY"), 1);
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    TListKosztyFakturyForm list(nullptr, tx.get(), fs, false);
    showOverAllDates(list);
    ASSERT_EQ(list.actNowe.size(), 1);
    EXPECT_EQ(list.actNowe[0]->text(), QStringLiteral("Nowy WZ do faktury"));
    EXPECT_TRUE(list.actNowe[0]->isEnabled());
    QList<std::pair<int, QVariantList>> opened;
    // The lambda below reads this variable by reference at each call. At first it is 0, as from a
    // window closed without saving, and then the id of the issue, so one lambda serves both cases.
    int answer = 0;
    list.OpenNewDocument = [&](QWidget*, int Type, const QVariantList& Params) {
        opened.append({Type, Params});
        return answer;
    };
    list.NewDocument(0);
    EXPECT_FALSE(list.Changed());
    EXPECT_EQ(count(*tx, QStringLiteral("WZ_X_FS"), QStringLiteral("X_FS = :F"), {fs}), 0);
    answer = saved;
    list.NewDocument(0);
    EXPECT_TRUE(list.Changed());
    EXPECT_EQ(count(*tx, QStringLiteral("WZ_X_FS"), QStringLiteral("X_FS = :F AND X_WZ = :W"), {fs, saved}), 1);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].first, 11);
    // The new issue starts with the current warehouse and the customer of the invoice already
    // filled in.
    EXPECT_EQ(opened[0].second, (QVariantList{0, GetCurrentWarehouse(), customer}));

    // The rights set here leave out 402. UpdateActions is called afterwards so that the action
    // takes up the change.
    setRights({102, 202, 401, 403, 404, 405});
    list.UpdateActions();
    EXPECT_FALSE(list.actNowe[0]->isEnabled());
    RollbackTransaction(*tx);
}

TEST_F(Links, ReadOnlyLeavesOnlyOpen)
{
    const int fs = invoice();
    const int kfz = purchaseCorrection(*c, QStringLiteral("K/9"));
    const int kfs = salesCorrection(*c, fs, QStringLiteral("KS/9"));
    const int fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, X_FIRMA, KURSWALUTY) "
                                               "VALUES (CAST('2043-02-01' AS timestamp), 'F/9', 'O/9', 1, :F, 1)"),
                            {customer});
    // One receipt is linked to all four documents, so each list has exactly one row and Open has
    // something to work on.
    const int pz = receipt(2, QStringLiteral("2043-03-01 10:00"), QStringLiteral("Z/9"), 9);
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FS (X_PZ, X_FS) VALUES (:P, :F)"), {pz, fs});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_KFZ (X_PZ, X_KFZ) VALUES (:P, :F)"), {pz, kfz});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :F)"), {pz, kfs});
    std::vector<std::unique_ptr<kel::links::TDocumentLinksForm>> lists;
    // The lists get no transaction connection, and the last argument makes them read-only.
    lists.emplace_back(new TListKosztyFakturyForm(nullptr, nullptr, fs, true));
    lists.emplace_back(new TListZyskFakturyForm(nullptr, nullptr, fz, true));
    lists.emplace_back(new TListWZxKFZForm(nullptr, nullptr, kfz, true));
    lists.emplace_back(new TListPZxKFSForm(nullptr, nullptr, kfs, true));
    for (auto& list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        showOverAllDates(*list);
        ASSERT_EQ(list->QList->rowCount(), 1);
        list->UpdateActions();
        EXPECT_TRUE(list->actOtworz->isEnabled());
        // The actions for new documents are joined to the two fixed ones, so a list with several
        // of them has each checked.
        for (QAction* a : QList<QAction*>{list->actPodepnij, list->actOdepnij} + list->actNowe) {
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
        int picked = 0;
        // Counts its calls through the comma expression and chooses nothing. Attach and Detach are
        // called directly, past the hidden actions, and must return before a picker or a question
        // appears.
        list->PickDocument = [&](QWidget*, int) -> TChoice { return ++picked, std::nullopt; };
        list->Attach();
        list->Detach();
        EXPECT_EQ(picked, 0);
        EXPECT_EQ(recorder().count(), 0u);
    }
}

// A link made on a new correction lives in its window's transaction: the
// correction closed unsaved takes it along.
TEST_F(Links, ALinkOnANewCorrectionClosedUnsavedIsGone)
{
    const int fs = invoice();
    const int pz = receipt(2, QStringLiteral("2043-03-05 10:00"), QStringLiteral("Z/3"), 3);
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // Inserted on tx, so the correction does not exist for c, just like one whose window has not
    // been saved yet.
    const int kfs = salesCorrection(*tx, fs, QStringLiteral("KS/3"));
    {
        // The block ends the life of the list before the counts below, as when the link window is
        // closed while the correction's window stays open.
        TListPZxKFSForm list(nullptr, tx.get(), kfs, false);
        showOverAllDates(list);
        // The correction can be found only on tx; a header read through another connection would
        // come back empty.
        EXPECT_TRUE(list.HeaderFound());
        for (QAction* a : list.actNowe)
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        answerPicks(list, {std::pair{10, pz}});
        list.Attach();
        EXPECT_EQ(list.QList->rowCount(), 1);
    }
    // Closing the list must not undo the link. It is still on tx, and the rollback then removes it
    // together with the correction.
    EXPECT_EQ(count(*tx, QStringLiteral("PZ_X_KFS"), QStringLiteral("X_KFS = :K"), {kfs}), 1);
    EXPECT_EQ(count(*c, QStringLiteral("PZ_X_KFS"), QStringLiteral("X_PZ = :P"), {pz}), 0);
    RollbackTransaction(*tx);
    EXPECT_EQ(count(*c, QStringLiteral("PZ_X_KFS"), QStringLiteral("X_PZ = :P"), {pz}), 0);
    EXPECT_EQ(recorder().count(), 0u);
}

// The issue's list: its documents linked on the issue window's connection,
// each kind refused twice with its text; a return receipt is shown and
// opened but never detached; "Zapisz" follows the changes.
TEST_F(Links, TheIssuesListLinksItsDocumentsAndNeverDetachesAReturn)
{
    const int goods = Goods();
    // The receipt of January puts 10 pieces into the warehouse, from which the issue of March
    // takes one.
    Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), goods, QStringLiteral("10"), QStringLiteral("2.00"));
    const int wz = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("W/5"), 5);
    const int wzLine = md->issueLine(wz, goods, QStringLiteral("1"));
    const int back = receipt(1, QStringLiteral("2043-03-10 10:00"), QStringLiteral("ZW/1"), 1);
    const int backLine = md->receiptLine(back, goods, QStringLiteral("1"));
    // The return is tied to the issue line by line through X_WZ_X_TOWAR and has no row in a link
    // table. The one row the list shows on opening comes from this tie.
    exec(*c, QStringLiteral("UPDATE PZ_X_TOWAR SET X_WZ_X_TOWAR = :W WHERE ID = :L"), {wzLine, backLine});
    const int fs = invoice(QStringLiteral("5/2043"));
    const int kfs = salesCorrection(*c, fs, QStringLiteral("KS/5"));
    const int kfz = purchaseCorrection(*c, QStringLiteral("KZ/5"));
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    TListWZXDocsForm list(nullptr, tx.get(), wz, false);
    showOverAllDates(list);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Dokumenty podpięte do dokumentu WZ"));
    ASSERT_EQ(list.QList->rowCount(), 1);
    EXPECT_FALSE(list.btnOK->isEnabled());
    EXPECT_EQ(list.btnOK->text(), QStringLiteral("Zapisz"));
    EXPECT_FALSE(list.edtZnajdz->isVisibleTo(&list));

    std::map<TLinkedDocumentKind, int> answers{{TLinkedDocumentKind::Invoice, fs},
                                               {TLinkedDocumentKind::SalesCorrection, kfs},
                                               {TLinkedDocumentKind::PurchaseCorrection, kfz}};
    // Reads the map when called, so an answer changed or added later takes effect without setting
    // the picker again.
    list.PickDocument = [&](QWidget*, TLinkedDocumentKind Kind) { return answers[Kind]; };
    const struct {
        TLinkedDocumentKind kind;
        const char* table;
        const char* duplicate;
    } cases[] = {
        {TLinkedDocumentKind::Invoice, "WZ_X_FS", "Wybrany dokument został już podpięty do dokumentu WZ"},
        {TLinkedDocumentKind::SalesCorrection, "WZ_X_KFS", "Wybrana korekta została już podpięta do dokumentu WZ"},
        {TLinkedDocumentKind::PurchaseCorrection, "WZ_X_KFZ",
         "Wybrana korekta faktury zakupu została już podpięta do dokumentu WZ"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.table);
        // Cleared in each round, so the message about the duplicate must be the only text that the
        // two Link calls produce.
        recorder().clear();
        list.Link(k.kind);
        EXPECT_TRUE(list.btnOK->isEnabled());
        EXPECT_EQ(count(*tx, QString::fromLatin1(k.table), QStringLiteral("X_WZ = :W"), {wz}), 1);
        list.Link(k.kind);
        EXPECT_EQ(recorder().shownTexts(), QStringList{QString::fromUtf8(k.duplicate)});
        EXPECT_EQ(count(*tx, QString::fromLatin1(k.table), QStringLiteral("X_WZ = :W"), {wz}), 1);
    }
    // The return from the start and the three links made in the loop; the refused duplicates added
    // nothing.
    EXPECT_EQ(list.QList->rowCount(), 4);
    // A picker's answer without a document links nothing.
    answers[TLinkedDocumentKind::Receipt] = -1;
    list.Link(TLinkedDocumentKind::Receipt);
    EXPECT_EQ(list.QList->rowCount(), 4);

    recorder().clear();
    kel::test::RecordingOpener opener;
    // Type 10 is the return. Its detach action is off, and the direct call of Unlink must not even
    // ask.
    ASSERT_TRUE(focus(list, QStringLiteral("typdokumentu"), 10));
    EXPECT_FALSE(list.actOdepnij->isEnabled());
    list.Unlink();
    EXPECT_EQ(recorder().count(), 0u);
    list.OpenDocument();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 10);
    EXPECT_EQ(opener.requests[0].DocumentId, back);
    EXPECT_FALSE(list.btnOK->isEnabled());

    ASSERT_TRUE(focus(list, QStringLiteral("typdokumentu"), 3));
    // Read before Unlink, because the row is gone afterwards and the question quotes its number.
    const QString number = list.CurrentValue(QStringLiteral("nr_doc")).toString();
    recorder().answer(ModalResult::Yes);
    list.Unlink();
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy na pewno usunąć powiązanie WZ z „%1”?").arg(number));
    EXPECT_EQ(recorder().messages().front().caption(), QStringLiteral("Powiązanie WZ"));
    EXPECT_EQ(count(*tx, QStringLiteral("WZ_X_FS"), QStringLiteral("X_WZ = :W"), {wz}), 0);
    EXPECT_TRUE(list.btnOK->isEnabled());
    // The correction linked in the loop is still pending on tx, so c has not seen it.
    EXPECT_EQ(count(*c, QStringLiteral("WZ_X_KFS"), QStringLiteral("X_WZ = :W"), {wz}), 0) << "until the issue is saved";
    RollbackTransaction(*tx);
}

// Binding an issue line to an invoice line: free (0) becomes bound (1,
// with the invoice line's number) and free again; a line bound to another
// invoice line stays with it; the filter's "*" stands for anything.
TEST_F(Links, BindingTogglesAFreeLineAndLeavesOneBoundElsewhere)
{
    const int abc = Goods(QStringLiteral("abc"));
    const int other = Goods(QStringLiteral("xyz"));
    // Both goods need stock before the issue lines below can draw on it.
    for (int g : {abc, other})
        Receipt(warehouse, QStringLiteral("2043-01-01 08:00"), g, QStringLiteral("10"), QStringLiteral("2.00"));
    const int fs = invoice();
    // Two lines of the same goods on one invoice make it possible to be bound to the wrong one.
    // They take positions 1 and 2, the values that pozfaktury shows.
    const int mine = invoiceLine(fs, abc);
    const int second = invoiceLine(fs, abc);
    const int wz = issue(0, QStringLiteral("2043-03-01 10:00"), QStringLiteral("W/7"), 7);
    exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    const int free = md->issueLine(wz, abc, QStringLiteral("1"));
    const int elsewhere = md->issueLine(wz, abc, QStringLiteral("2"), second);
    // A line of other goods: it is listed at first and drops out once the filter "a*c" is set.
    md->issueLine(wz, other, QStringLiteral("3"));
    // Gives 0 for a line bound to nothing, as COALESCE replaces the NULL. The connection is a
    // parameter so that the pending and the committed state can be compared.
    const auto boundTo = [&](kel::db::Connection& C, int Line) {
        return value(C, QStringLiteral("SELECT COALESCE(X_FS_X_POZYCJA, 0) FROM WZ_X_TOWAR WHERE ID = :L"), {Line}).toInt();
    };

    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    TEditKosztUslugiForm form(nullptr, tx.get(), fs, QStringLiteral("FAKTURA VAT 1/2043"), 0, QStringLiteral("1. abc"), mine);
    showOverAllDates(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Koszt usługi"));
    EXPECT_EQ(form.lblDokument->text(), QStringLiteral("FAKTURA VAT 1/2043"));
    ASSERT_EQ(form.QList->rowCount(), 3);
    // The row is looked up by id at each use, so the checks hold even if a Toggle moves it within
    // the list.
    const auto row = [&](int Line) { return form.QList->findRow(QStringLiteral("id"), Line); };
    EXPECT_EQ(form.State(row(free)), 0);
    // State 2 marks a line bound to another invoice line than the one the form was opened for.
    EXPECT_EQ(form.State(row(elsewhere)), 2);
    EXPECT_EQ(form.QList->value(row(elsewhere), QStringLiteral("pozfaktury")).toInt(), 2);

    ASSERT_TRUE(focus(form, QStringLiteral("id"), free));
    form.Toggle();
    EXPECT_EQ(form.State(row(free)), 1);
    EXPECT_EQ(form.QList->value(row(free), QStringLiteral("pozfaktury")).toInt(), 1);
    EXPECT_EQ(form.CurrentValue(QStringLiteral("id")).toInt(), free) << "the focus stays on the row";
    EXPECT_EQ(boundTo(*tx, free), mine);
    EXPECT_EQ(boundTo(*c, free), 0) << "until the invoice is saved";
    EXPECT_TRUE(form.Changed());
    form.Toggle();
    EXPECT_EQ(form.State(row(free)), 0);
    EXPECT_EQ(boundTo(*tx, free), 0);

    // Toggling a line bound elsewhere changes nothing: the state stays 2 and the line remains with
    // second.
    ASSERT_TRUE(focus(form, QStringLiteral("id"), elsewhere));
    form.Toggle();
    EXPECT_EQ(form.State(row(elsewhere)), 2);
    EXPECT_EQ(boundTo(*tx, elsewhere), second);

    ASSERT_EQ(form.tmrFilter->interval(), 450);
    // The filter waits 450 ms after typing. With an interval of 0 the test need not wait, and the
    // loop below handles events until the timer stops, giving up after 100 rounds.
    form.tmrFilter->setInterval(0);
    form.edtZnajdz->setText(QStringLiteral("a*c"));
    for (int i = 0; i < 100 && form.tmrFilter->isActive(); ++i)
        kel::test::processEvents(5);
    EXPECT_EQ(column(form, QStringLiteral("id")),
              (QStringList{QString::number(free), QString::number(elsewhere)}));

    // The issue's twin: the invoice lines for one issue line.
    TEditPozycjaSprzedazyForm twin(nullptr, tx.get(), wz, QStringLiteral("WZ W/7"), QStringLiteral("1. abc"), free);
    showOverAllDates(twin);
    EXPECT_EQ(twin.windowTitle(), QStringLiteral("Wybierz pozycję dokumentu sprzedaży dla pozycji wydania"));
    // The two lines of the invoice that the issue is linked to. The issue line itself was left
    // free by the second Toggle above.
    ASSERT_EQ(twin.QList->rowCount(), 2);
    ASSERT_TRUE(focus(twin, QStringLiteral("id"), second));
    twin.Toggle();
    EXPECT_EQ(boundTo(*tx, free), second);
    EXPECT_EQ(twin.State(twin.QList->findRow(QStringLiteral("id"), second)), 1);
    // The rows are invoice lines here, so state 2 says that the issue line is bound to a different
    // one of them.
    EXPECT_EQ(twin.State(twin.QList->findRow(QStringLiteral("id"), mine)), 2);
    EXPECT_EQ(recorder().count(), 0u);
    RollbackTransaction(*tx);
}

// The lease's settlements: the invoice lines of its own goods item with
// their periods; the delivery proofs of its issues with their goods summed.
TEST_F(Links, TheLeaseWindowsListItsSettlementsAndProofs)
{
    const int leaseGoods = Goods(QStringLiteral("Dzierżawa 1"));
    // The lease names its own goods item in X_TOWAR, and this is how its invoice lines are told
    // from others.
    const int lease = insertId(*c, QStringLiteral("INSERT INTO DZ (NR, X_FIRMA, DATA, X_TOWAR) "
                                                  "VALUES ('D/1', :F, CAST('2043-01-01' AS timestamp), :T)"),
                               {customer, leaseGoods});
    const int fs = invoice(QStringLiteral("8/2043"));
    const int line = invoiceLine(fs, leaseGoods, QStringLiteral("150.00"));
    exec(*c, QStringLiteral("INSERT INTO DZ_ROZLICZENIE (X_DZ, DATAOD, DATADO, X_FS_X_POZYCJA) "
                            "VALUES (:D, '2043-02-01', '2043-02-28', :L)"),
         {lease, line});
    // A line of other goods on the same invoice. It must not be listed, so the count below stays
    // at 1.
    invoiceLine(fs, Goods(QStringLiteral("Inny")));

    TListRozliczeniaDZForm settlements(nullptr, lmBrowse, 0, lease);
    showOverAllDates(settlements);
    EXPECT_EQ(settlements.windowTitle(), QStringLiteral("Rozliczenia dzierżawy"));
    EXPECT_EQ(settlements.lblNumer->text(), QStringLiteral("D/1"));
    EXPECT_EQ(settlements.lblKontrahent->text(), QStringLiteral("Hurtownia Łódź"));
    ASSERT_EQ(settlements.QList->rowCount(), 1);
    EXPECT_EQ(settlements.QList->value(0, QStringLiteral("numer")).toString(), QStringLiteral("FS 8/2043"));
    EXPECT_EQ(settlements.QList->value(0, QStringLiteral("dataod")).toDate(), QDate(2043, 2, 1));
    // Parsed as a decimal and printed with two places, so the check does not depend on how many
    // digits the database returns.
    EXPECT_EQ(kel::Decimal::parse(settlements.QList->value(0, QStringLiteral("wartosc")).toString())->toString(2),
              QStringLiteral("150.00"));
    kel::test::RecordingOpener opener;
    settlements.GridListaViewTable->setCurrentIndex(settlements.QList->index(0, 0));
    settlements.UpdateActions();
    EXPECT_EQ(settlements.actEdytuj->text(), QStringLiteral("Edytuj fakturę"));
    EXPECT_TRUE(settlements.actEdytuj->isEnabled());
    emit settlements.GridListaViewTable->doubleClicked(settlements.QList->index(0, 0));
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_EQ(opener.requests[0].DocumentId, fs);

    const int g1 = Goods(QStringLiteral("Beczka"));
    const int g2 = Goods(QStringLiteral("Antena"));
    const int wz = issue(0, QStringLiteral("2043-01-05 10:00"), QStringLiteral("W/D1"), 1);
    exec(*c, QStringLiteral("INSERT INTO WZ_X_DZ (X_WZ, X_DZ) VALUES (:W, :D)"), {wz, lease});
    // A proof reaches the lease through its issue: X_WZ leads to the issue, and WZ_X_DZ from there
    // to the lease.
    const int proof = insertId(*c, QStringLiteral("INSERT INTO DD (NR, DATA, X_FIRMA, X_WZ) "
                                                  "VALUES ('DD/1', CAST('2043-01-05' AS timestamp), :F, :W)"),
                               {customer, wz});
    // A proof of an issue that has no link to the lease, for the same customer. It must be missing
    // from the list.
    insertId(*c, QStringLiteral("INSERT INTO DD (NR, DATA, X_FIRMA, X_WZ) VALUES ('DD/OBCY', "
                                "CAST('2043-01-06' AS timestamp), :F, :W)"),
             {customer, issue(0, QStringLiteral("2043-01-06 10:00"), QStringLiteral("W/X"), 2)});
    // Three rows for two goods: g1 goes out twice and comes back once in separate rows, and g2
    // goes out three times. The unused side of each row is NULL.
    exec(*c, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW, X_TOWARP, ILOSCP) VALUES "
                            "(:D, :A, 2, NULL, NULL), (:D2, NULL, NULL, :A2, 1), (:D3, :B, 3, NULL, NULL)"),
         {proof, g1, proof, g1, proof, g2});
    TEditSzczegolyDzierzawyForm proofs(nullptr, lease);
    proofs.show();
    kel::test::processEvents();
    proofs.QList->readAll();
    EXPECT_EQ(proofs.windowTitle(), QStringLiteral("Dowody dostaw związane z dzierżawą"));
    EXPECT_EQ(proofs.lblDokument->text(), value(*c, QStringLiteral("SELECT KEL_DOC_NR(17, 0, 'D/1')")).toString());
    EXPECT_EQ(proofs.lblHistoria->text(), QStringLiteral("Historia wydań/odbiorów"));
    EXPECT_EQ(proofs.btnCancel->text(), QStringLiteral("Zamknij"));
    ASSERT_EQ(proofs.QList->rowCount(), 1);
    EXPECT_EQ(proofs.QList->value(0, QStringLiteral("numer")).toString(),
              value(*c, QStringLiteral("SELECT KEL_DOC_NR(18, 0, 'DD/1')")).toString());
    proofs.GridListaViewTable->setCurrentIndex(proofs.QList->index(0, 0));
    // Gives the form time to load the goods of the proof that has just become current.
    kel::test::processEvents();
    QStringList goods;
    for (int r = 0; r < proofs.QTowary->rowCount(); ++r)
        goods << QStringLiteral("%1 %2/%3")
                     .arg(proofs.QTowary->value(r, QStringLiteral("towar")).toString().section(QLatin1Char(' '), 0, 0))
                     .arg(kel::Decimal::parse(proofs.QTowary->value(r, QStringLiteral("wydano")).toString())->toString(0),
                          kel::Decimal::parse(proofs.QTowary->value(r, QStringLiteral("przyjeto")).toString())->toString(0));
    // The two rows of Beczka are summed into 2 out and 1 back, and the missing return of Antena
    // counts as 0. Antena comes first although it was inserted last.
    EXPECT_EQ(goods, (QStringList{QStringLiteral("Antena 3/0"), QStringLiteral("Beczka 2/1")}));
    emit proofs.GridTowary->doubleClicked(proofs.QTowary->index(0, 0));
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[1].WindowType, 34);
    // The double click was on a goods row, yet the document opened is the proof it belongs to.
    EXPECT_EQ(opener.requests[1].DocumentId, proof);
    EXPECT_TRUE(opener.requests[1].Modal);
    proofs.reject();
}

TEST_F(Links, ALook)
{
    const int fs = invoice(QStringLiteral("12/2043"));
    for (int i = 1; i <= 3; ++i) {
        // The day is written as 0 followed by i, which holds only up to 9. The numbers carry
        // Polish letters so that they appear in the picture.
        const int wz = issue(0, QStringLiteral("2043-03-0%1 10:00").arg(i), QStringLiteral("%1/2043/ŁÓDŹ").arg(i), i);
        exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    }
    TListKosztyFakturyForm list(nullptr, nullptr, fs, false);
    showOverAllDates(list);
    kel::test::processEvents(50);
    // Checks only that a picture was made, not what it shows.
    ASSERT_FALSE(kel::test::grabToPng(&list, QStringLiteral("ListKosztyFaktury")).isEmpty());
}

} // namespace
} // namespace kel::warehouselisttest
