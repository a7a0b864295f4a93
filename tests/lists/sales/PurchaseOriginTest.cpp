// The invoices the purchase-origin mode lists: those whose goods issues
// took the cost layers of the purchase invoice's receipts, and no other.
#include "tests/documents/stock/StockFixture.h"

#include "lists/sales/ListFaktury.h"

using namespace kel::stocktest;
using kel::test::exec;
using kel::test::insertId;

namespace {

// Builds two parallel chains in the database, goods receipt to goods issue to sales invoice, and
// ties one of them to a purchase invoice. SalesInvoicesOfPurchase must then return the sale at the
// end of that chain alone. Receipts are made and dated before the sales, so that the issues have
// stock to take.
class PurchaseOrigin : public StockFixture {
protected:
    // A sales invoice issued by one WZ of Qty of the goods.
    int SoldInvoice(int Warehouse, int GoodsId, const QString& Qty, const QString& Date)
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = md->customer();
        const int fs = md->invoice(inv);
        kel::test::MasterData::Issue is;
        is.warehouse = Warehouse;
        is.date = Date;
        const int wz = md->issue(is);
        md->issueLine(wz, GoodsId, Qty);
        // The invoice has no lines of its own here; this row is what joins it to the issue.
        exec(*c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        Settle();
        return fs;
    }
};

} // namespace

TEST_F(PurchaseOrigin, OnlyInvoicesThatSoldThePurchasedGoods)
{
    const int w = Warehouse();
    const int bought = Goods(QStringLiteral("Kupiony"), QStringLiteral("K"));
    const int other = Goods(QStringLiteral("Inny"), QStringLiteral("I"));
    const int line = Receipt(w, QStringLiteral("2031-01-02 10:00"), bought, QStringLiteral("5"), QStringLiteral("2.00"));
    // Same warehouse, date, quantity and price as the first receipt, so a match on those instead
    // of the goods' origin would show up.
    Receipt(w, QStringLiteral("2031-01-02 10:00"), other, QStringLiteral("5"), QStringLiteral("2.00"));
    const int fz = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR) VALUES (CAST('2031-01-02' AS timestamp), 'Z/9')"), {});
    exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {ReceiptOf(line), fz});

    const int sold = SoldInvoice(w, bought, QStringLiteral("2"), QStringLiteral("2031-01-05 10:00"));
    // Its id is dropped: the exact comparison below fails if this invoice is listed too.
    SoldInvoice(w, other, QStringLiteral("1"), QStringLiteral("2031-01-05 11:00"));

    EXPECT_EQ(SalesInvoicesOfPurchase(*c, fz), QList<int>{sold});
    // With no PZ_X_FZ row the result must be empty, not every invoice.
    const int unsold = insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, NR) VALUES (CAST('2031-01-02' AS timestamp), 'Z/10')"), {});
    EXPECT_TRUE(SalesInvoicesOfPurchase(*c, unsold).isEmpty());
}
