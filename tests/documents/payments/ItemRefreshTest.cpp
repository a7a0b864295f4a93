// Recomputing receivables and payables: each kind by its own database
// function, a document without its item getting one, the items a payment
// document settled, and a failing recomputation undoing itself alone.
#include "documents/payments/PaymentDocuments.h"

#include "core/MirtGlobals.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"

using namespace kel;
using kel::test::recorder;

namespace {

// Fixture for the recomputation cases. The KWOTA of an item is what is still open on it; the cases
// put a wrong value there, call one of the refresh functions and read back what it restored.
class ItemRefresh : public test::RolledBackTest {
protected:
    void SetUp() override
    {
        RolledBackTest::SetUp();
        test::dataModule();
        // Cases end by expecting no recorded message, so messages left over from an earlier case
        // must go first.
        recorder().clear();
        customer = md().customer();
    }

    // Reads the open amount as text, so the comparisons also pin the two decimal places. The table
    // name goes in with arg() because SQL cannot bind an identifier as a parameter.
    QString open(const char* table, int id)
    {
        return test::text(c(), QStringLiteral("SELECT KWOTA FROM %1 WHERE ID = :I").arg(QLatin1String(table)), {id});
    }
    // Finds an item by the kind and id of the document it belongs to. toInt() turns a null value
    // into 0, so callers check for an id above 0 before using it.
    int idOf(const char* table, int kind, int document)
    {
        return test::value(c(), QStringLiteral("SELECT ID FROM %1 WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :D")
                                    .arg(QLatin1String(table)),
                           {kind, document})
            .toInt();
    }
    int items(const char* table, int kind, int document)
    {
        return test::value(c(), QStringLiteral("SELECT count(*) FROM %1 WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :D")
                                    .arg(QLatin1String(table)),
                           {kind, document})
            .toInt();
    }
    // Inserts a payable that belongs to no document: TYPDOKUMENTU and X_DOKUMENT are not set. One
    // amount fills both the full value and KWOTA, so it starts wholly open.
    int payable(const char* amount)
    {
        return test::insertId(c(), QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, X_FIRMA) "
                                                  "VALUES ('2030-05-05', 'FZ 1', CAST(:K AS numeric), CAST(:K AS numeric), :F)"),
                              {{"K", QString::fromLatin1(amount)}, {"F", customer}});
    }

    int customer = 0;
};

TEST_F(ItemRefresh, InvoiceGetsItsReceivableOnceAndItFollowsTheInvoiceValue)
{
    const int goods = md().goods();
    const int fs = md().invoice({.customer = customer, .number = QStringLiteral("5/2030")});
    md().invoiceLine(fs, {.goods = goods, .qty = QStringLiteral("2"), .netPrice = QStringLiteral("10.00")});

    // Kind 3 goes with the id of a sales invoice. Two pieces at 10.00 net make 20.00, and 24.60 is
    // that with 23% tax.
    ASSERT_TRUE(RefreshReceivablesOfDocument(fs, 3, c()));
    const int n = idOf("NALEZNOSC", 3, fs);
    ASSERT_GT(n, 0) << "an invoice without a receivable gets one";
    EXPECT_EQ(open("NALEZNOSC", n), QStringLiteral("24.60"));

    int t = 0;
    // Takes 10 of the 24.60, so that the next recomputation has a settlement to respect.
    const int kp = CreateKPForReceivable(n, c(), true, t, false, QDateTime(QDate(2030, 5, 10), QTime(10, 0)),
                                         Decimal(10));
    ASSERT_GT(kp, 0);
    // The third piece raises the value to 3 x 10.00 x 1.23 = 36.90. Less the 10 settled, 26.90
    // must be open.
    md().invoiceLine(fs, {.goods = goods, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    ASSERT_TRUE(RefreshReceivablesOfDocument(fs, 3, c()));
    EXPECT_EQ(items("NALEZNOSC", 3, fs), 1) << "saving again never counts one debt twice";
    EXPECT_EQ(test::text(c(), QStringLiteral("SELECT NALEZNOSC FROM NALEZNOSC WHERE ID = :I"), {n}),
              QStringLiteral("36.90"));
    EXPECT_EQ(open("NALEZNOSC", n), QStringLiteral("26.90")) << "the settlement of 10 stays deducted";

    // Spoils the open amount first; otherwise a refresh that did nothing would still find 26.90.
    // The same is done again before the refresh by item id.
    test::exec(c(), QStringLiteral("UPDATE NALEZNOSC SET KWOTA = 0 WHERE ID = :I"), {n});
    // Kind 7 is the KP: here the receivable is reached through its settlement, not through its
    // invoice.
    ASSERT_TRUE(RefreshReceivablesSettledBy(kp, 7, c()));
    EXPECT_EQ(open("NALEZNOSC", n), QStringLiteral("26.90"));
    test::exec(c(), QStringLiteral("UPDATE NALEZNOSC SET KWOTA = 0 WHERE ID = :I"), {n});
    ASSERT_TRUE(RefreshReceivable(n, 3, c()));
    EXPECT_EQ(open("NALEZNOSC", n), QStringLiteral("26.90"));
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(ItemRefresh, PayablesFollowTheirOwnKindAndOtherKindsAreLeftToTheirDocuments)
{
    const int first = payable("40.00");
    const int second = payable("15.00");
    int t = 0;
    const int kw = CreateKWForPayable(first, c(), true, t, false, Decimal(30));
    ASSERT_GT(kw, 0);
    // The KW was made for 30 and must cover 5 more, so its amount becomes 35 before the second
    // payable is settled with it.
    test::exec(c(), QStringLiteral("UPDATE KW SET KWOTA = KWOTA + 5 WHERE ID = :K"), {kw});
    ASSERT_EQ(SettlePayableWithKW(kw, second, c(), t, false, Decimal(5)), kw);
    // 40 - 30 and 15 - 5 both leave 10.00.
    EXPECT_EQ(open("ZOBOWIAZANIE", first), QStringLiteral("10.00"));
    EXPECT_EQ(open("ZOBOWIAZANIE", second), QStringLiteral("10.00"));

    // 99 is above the full value of either payable, so it can only go away by a recomputation.
    test::exec(c(), QStringLiteral("UPDATE ZOBOWIAZANIE SET KWOTA = 99 WHERE ID IN (:A, :B)"), {first, second});
    ASSERT_TRUE(RefreshPayablesSettledBy(kw, 8, c()));
    EXPECT_EQ(open("ZOBOWIAZANIE", first), QStringLiteral("10.00"));
    EXPECT_EQ(open("ZOBOWIAZANIE", second), QStringLiteral("10.00"));

    test::exec(c(), QStringLiteral("UPDATE ZOBOWIAZANIE SET KWOTA = 99 WHERE ID IN (:A, :B)"), {first, second});
    ASSERT_TRUE(RefreshPayable(first, c()));
    // The payables were inserted without a kind, hence the 0. RefreshPayable above is given the id
    // alone.
    ASSERT_TRUE(RefreshPayableOfKind(second, 0, c()));
    EXPECT_EQ(open("ZOBOWIAZANIE", first), QStringLiteral("10.00"));
    EXPECT_EQ(open("ZOBOWIAZANIE", second), QStringLiteral("10.00"));

    // A cash receipt's own payable (kind 7) is kept by the receipt.
    const int kp = test::insertId(c(), QStringLiteral("INSERT INTO KP (DATA, NR, KWOTA, X_FIRMA) VALUES ('2030-05-05', '1', 20, :F)"),
                                  {customer});
    // Nothing here inserts this payable; it must exist once the KP does. With no such row the id
    // would be 0 and the check for 3.00 below would fail.
    const int own = idOf("ZOBOWIAZANIE", 7, kp);
    // 3 differs from the receipt's 20, so a recomputation would show. Both refreshes must report
    // success and still leave it.
    test::exec(c(), QStringLiteral("UPDATE ZOBOWIAZANIE SET KWOTA = 3 WHERE ID = :I"), {own});
    ASSERT_TRUE(RefreshPayablesOfDocument(kp, 7, c()));
    ASSERT_TRUE(RefreshPayable(own, c()));
    EXPECT_EQ(open("ZOBOWIAZANIE", own), QStringLiteral("3.00"));
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(ItemRefresh, APurchaseInvoiceGetsItsPayableAndACorrectionItsItemBySide)
{
    const int fz = test::insertId(c(), QStringLiteral("INSERT INTO FZ (DATA, NRORG, X_FIRMA) VALUES ('2030-05-05', 'F/77', :F)"),
                                  {customer});
    // Kind 4 is the purchase invoice. It has no lines, yet gets a payable, named after its NRORG.
    ASSERT_TRUE(RefreshPayablesOfDocument(fz, 4, c()));
    const int z = idOf("ZOBOWIAZANIE", 4, fz);
    ASSERT_GT(z, 0);
    EXPECT_EQ(test::text(c(), QStringLiteral("SELECT DOKUMENT FROM ZOBOWIAZANIE WHERE ID = :I"), {z}), QStringLiteral("F/77"));
    // A second run must find the existing payable and not add another.
    ASSERT_TRUE(RefreshPayablesOfDocument(fz, 4, c()));
    EXPECT_EQ(items("ZOBOWIAZANIE", 4, fz), 1);

    // A sales correction of value 0 or more is a receivable, whichever side
    // it was asked for.
    const int fs = md().invoice({.customer = customer});
    const int kfs = test::insertId(c(), QStringLiteral("INSERT INTO KFS (DATA, NR, X_FIRMA, X_FS) VALUES ('2030-05-05', '2/2030', :F, :S)"),
                                   {customer, fs});
    // The correction has no lines, so its value is 0 and it counts as a receivable, even though
    // the payables function was called.
    ASSERT_TRUE(RefreshPayablesOfDocument(kfs, 5, c()));
    EXPECT_EQ(items("NALEZNOSC", 5, kfs), 1);
    EXPECT_EQ(items("ZOBOWIAZANIE", 5, kfs), 0);
    ASSERT_TRUE(RefreshReceivablesOfDocument(kfs, 5, c()));
    EXPECT_EQ(items("NALEZNOSC", 5, kfs), 1);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(ItemRefresh, AFailingRecomputationShowsOneErrorAndKeepsTheCallersWork)
{
    // The function raises for whatever row it is given; the WHEN clause of the trigger narrows it
    // to one payable.
    test::exec(c(), QStringLiteral("CREATE FUNCTION kel_test_blokada() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "RAISE EXCEPTION 'zobowiązanie zablokowane'; END $$"));
    const int first = payable("40.00");
    const int second = payable("12.00");
    // Must come before the trigger is created, which would refuse this update of the second
    // payable as well.
    test::exec(c(), QStringLiteral("UPDATE ZOBOWIAZANIE SET KWOTA = 1 WHERE ID IN (:A, :B)"), {first, second});
    // The id is put into the text because CREATE TRIGGER takes no bound parameters.
    test::exec(c(), QStringLiteral("CREATE TRIGGER BLOKADA BEFORE UPDATE ON ZOBOWIAZANIE FOR EACH ROW "
                                   "WHEN (NEW.ID = %1) EXECUTE FUNCTION kel_test_blokada()")
                        .arg(second));

    EXPECT_FALSE(RefreshPayable(second, c()));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("zobowiązanie zablokowane")));
    // Still the spoiled 1.00: the failed recomputation left nothing behind.
    EXPECT_EQ(open("ZOBOWIAZANIE", second), QStringLiteral("1.00"));
    // After an error PostgreSQL refuses further statements until a rollback, so success here shows
    // that only the failed call was undone.
    ASSERT_TRUE(RefreshPayable(first, c())) << "the caller's transaction goes on";
    EXPECT_EQ(open("ZOBOWIAZANIE", first), QStringLiteral("40.00"));
}

} // namespace
