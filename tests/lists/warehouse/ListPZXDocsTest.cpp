// The documents linked to a goods receipt: a receipt linked already refuses
// before any picker, the same pair linked from two workstations is told as
// a duplicate while two receipts of one invoice are fine, a returned issue
// opens but is not unlinked, and a link made to a receipt that is closed
// unsaved goes with it.
#include "tests/lists/warehouse/WarehouseListFixture.h"

#include "core/MirtTransactions.h"
#include "documents/base/MirtDocuments.h"
#include "lists/warehouse/ListPZXDocs.h"
#include "platform/db/Transaction.h"

#include <QPushButton>

using namespace kel::warehouselisttest;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;

namespace {

// The tests write receipts, invoices and issues to the database and then drive the
// linked-documents form, or call LinkReceipt directly where two transactions have to overlap.
// Results are read back through the fixture's connection c, which stands outside the transactions
// opened in the tests and so sees only committed links. The form takes its picker as a replaceable
// function, which lets a test choose the document or count the calls without a dialog. What the
// user would be told is read from the shared recorder.
class ListPZXDocs : public WarehouseListFixture {
protected:
    // NrOrg is bound to :N, which the statement uses twice, so NR and NRORG get the same text.
    int purchaseInvoice(const QString& NrOrg)
    {
        return insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, IDX, X_FIRMA, KURSWALUTY) "
                                           "VALUES (CAST('2030-02-01' AS timestamp), :N, :N, 1, :F, 1)"),
                        {NrOrg, customer});
    }
    int links(int Pz) { return value(*c, QStringLiteral("SELECT IleSprzedazZakupDoPz(:P)"), {Pz}).toInt(); }
};

} // namespace

TEST_F(ListPZXDocs, AReceiptLinkedAlreadyRefusesBeforeThePicker)
{
    const int pz = receipt(0, QStringLiteral("2030-02-01 10:00"), QStringLiteral("L/1"), 1);
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, purchaseInvoice(QStringLiteral("O/1"))});
    TListPZXDocsForm list(nullptr, nullptr, pz, false);
    int picked = 0;
    // The comma expression counts the call and then returns 0, so picked is the evidence of
    // whether Link got as far as asking.
    list.PickDocument = [&](QWidget*, TReceiptLinkKind) { return ++picked, 0; };
    showOverAllDates(list);
    EXPECT_EQ(list.QList->rowCount(), 1);
    list.Link(TReceiptLinkKind::Invoice);
    EXPECT_EQ(picked, 0);
    // Only the two ends of the message are compared; the text between them is left open, so the
    // test does not depend on how the receipt is written there.
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Do dokumentu ")));
    EXPECT_TRUE(recorder().last().text().endsWith(QStringLiteral(" podłączone sa juz dokumenty sprzedaży lub zakupu")));
    EXPECT_EQ(links(pz), 1);
    // The button stays disabled because the refused Link changed nothing; after a link that
    // succeeds it is enabled, as the unsaved receipt's test checks.
    EXPECT_FALSE(list.btnOK->isEnabled());
}

TEST_F(ListPZXDocs, OnePairLinkedOnTwoWorkstationsIsADuplicateTwoReceiptsOfOneInvoiceAreNot)
{
    const int pz = receipt(0, QStringLiteral("2030-02-01 10:00"), QStringLiteral("L/2"), 2);
    const int other = receipt(0, QStringLiteral("2030-02-01 10:00"), QStringLiteral("L/3"), 3);
    const int fz = purchaseInvoice(QStringLiteral("O/2"));
    // Each workstation gets a connection of its own, because two calls on one connection would
    // share a transaction and could not show the overlap.
    std::unique_ptr<kel::db::Connection> first(OpenTransactionConnection(nullptr, true));
    std::unique_ptr<kel::db::Connection> second(OpenTransactionConnection(nullptr, true));
    // Both saw no link yet.
    ASSERT_EQ(ReceiptLinkCount(*first, pz), 0);
    // With both counts at zero, a check of the count alone would let both links through. The
    // refusal below therefore has to come from the attempt to store the pair.
    ASSERT_EQ(ReceiptLinkCount(*second, pz), 0);
    // LinkReceipt answers with text: an empty string means linked, anything else is the refusal
    // for the user.
    EXPECT_EQ(LinkReceipt(*first, pz, TReceiptLinkKind::PurchaseInvoice, fz), QString());
    // The commit comes before the second attempt, so the second connection meets a stored pair and
    // not one that could still be rolled back.
    ASSERT_TRUE(CommitTransaction(*first));
    EXPECT_EQ(LinkReceipt(*second, pz, TReceiptLinkKind::PurchaseInvoice, fz),
              QStringLiteral("Wybrany dokument został już podpięty do dokumentu PZ"));
    // The refusal left the second workstation's transaction usable.
    EXPECT_EQ(LinkReceipt(*second, other, TReceiptLinkKind::PurchaseInvoice, fz), QString());
    ASSERT_TRUE(CommitTransaction(*second));
    // The two rows are pz and other, each linked once to fz; the refused repeat added none.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}).toInt(), 2);
}

TEST_F(ListPZXDocs, AReturnedIssueOpensButIsNotUnlinked)
{
    const int pz = receipt(2, QStringLiteral("2030-02-01 10:00"), QStringLiteral("Z/1"), 4);
    const int wz = issue(0, QStringLiteral("2030-01-20 10:00"), QStringLiteral("W/1"), 1);
    exec(*c, QStringLiteral("INSERT INTO ZZ_X_WZ (X_WZ, X_PZ) VALUES (:W, :P)"), {wz, pz});
    InstallDocumentOpener();
    QList<TDocumentWindowInputs> opened;
    // The stub stands in for windows of type 11: it keeps the inputs and returns no window. It
    // captures opened by reference, so the list has to be declared before it.
    TScopedDocumentWindow stub(11, [&](const TDocumentWindowInputs& In) {
        opened << In;
        return nullptr;
    });
    TListPZXDocsForm list(nullptr, nullptr, pz, false);
    showOverAllDates(list);
    ASSERT_EQ(list.QList->rowCount(), 1);
    // The row is made current before the actions are updated, so the disabled action speaks of
    // this link and not of an empty selection.
    list.GridListaViewTable->setCurrentIndex(list.QList->index(0, 0));
    list.UpdateActions();
    EXPECT_FALSE(list.actOdepnij->isEnabled());
    // The call goes past the disabled action, so Unlink itself has to refuse, and do so before
    // asking for confirmation.
    list.Unlink();
    EXPECT_EQ(recorder().count(kel::ui::DialogKind::Question), 0u);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM ZZ_X_WZ WHERE X_PZ = :P"), {pz}).toInt(), 1);
    list.OpenDocument();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].WindowType, 11);
    EXPECT_FALSE(opened[0].Modal);
}

TEST_F(ListPZXDocs, ALinkToAReceiptClosedUnsavedGoesWithIt)
{
    const int fz = purchaseInvoice(QStringLiteral("O/4"));
    // The receipt window's transaction: the receipt itself is not saved yet.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // The receipt exists only inside tx. A link written on another connection would refer to a
    // receipt that connection cannot see.
    const int pz = insertId(*tx, QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA) "
                                                "VALUES (CAST('2030-02-02' AS timestamp), 'N/1', :M, :F, 0)"),
                            {warehouse, customer});
    {
        // The form works on the test's transaction here, where the other tests pass nullptr. The
        // inner block destroys the form while tx is still open.
        TListPZXDocsForm list(nullptr, tx.get(), pz, false);
        list.PickDocument = [&](QWidget*, TReceiptLinkKind Kind) {
            EXPECT_EQ(Kind, TReceiptLinkKind::PurchaseInvoice);
            return fz;
        };
        showOverAllDates(list);
        list.Link(TReceiptLinkKind::PurchaseInvoice);
        EXPECT_EQ(list.QList->rowCount(), 1);
        EXPECT_TRUE(list.btnOK->isEnabled());
        EXPECT_EQ(recorder().count(), 0u);
    }
    // Not seen elsewhere before the receipt is saved, and gone when it is not.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}).toInt(), 0);
    RollbackTransaction(*tx);
    // The zero before the rollback showed isolation; this one shows that the rollback left no link
    // behind.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :F"), {fz}).toInt(), 0);
}

TEST_F(ListPZXDocs, Look)
{
    const int pz = receipt(0, QStringLiteral("2030-02-01 10:00"), QStringLiteral("L/9"), 9);
    // The number mixes Polish letters and slashes so that the picture shows how they are drawn.
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"),
         {pz, purchaseInvoice(QStringLiteral("FV/ŻÓŁW/9"))});
    TListPZXDocsForm list(nullptr, nullptr, pz, false);
    showOverAllDates(list);
    ASSERT_FALSE(kel::test::grabToPng(&list, QStringLiteral("ListPZXDocs")).isEmpty());
}
