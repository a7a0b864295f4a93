// The choice of a batch for a new issuing line: issue method × number of
// batches behind the stock × "take a single batch silently" decide whether
// the window opens, the result and what the caller gets.
#include "tests/documents/stock/StockFixture.h"

#include "documents/stock/SelectKoszt.h"

#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"

#include <QPushButton>
#include <QTableView>

#include <memory>

using namespace kel::stocktest;
using kel::Decimal;
using kel::test::exec;
using kel::test::recorder;
using kel::test::text;

namespace {

// Every goods item seeded here stands for a different situation on the issue date of 10 May: stock
// that arrives later, one batch, two batches, and stock no delivery explains. The real selection
// window is replaced by a runner that acts on pick and leaves its trace in windows and rowsShown.
// A test therefore sets pick first, calls PickCostLotWith, and then compares both the counters and
// the lot it got back.
class PickCostLotTest : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        w = Warehouse();
        const int supplier = Supplier(QStringLiteral("Hurtownia"));
        none = Goods(QStringLiteral("Brak na dzień"));
        // Dated ten days after the issue date the tests use, so the goods do have stock, but no
        // batch that existed on that day.
        Receipt(w, QStringLiteral("2030-05-20 10:00"), none, QStringLiteral("3"), QStringLiteral("1.00"));
        one = Goods(QStringLiteral("Jedna"));
        oneLine = Receipt(w, QStringLiteral("2030-05-01 10:00"), one, QStringLiteral("10"), QStringLiteral("2.00"), supplier,
                          {}, QStringLiteral("P/1"));
        many = Goods(QStringLiteral("Dwie"));
        oldLine = Receipt(w, QStringLiteral("2030-05-01 10:00"), many, QStringLiteral("4"), QStringLiteral("1.00"), supplier,
                          {}, QStringLiteral("P/2"));
        // Supplier 0 means a receipt without one, so the lot taken from this batch must come back
        // with an empty supplier.
        newLine = Receipt(w, QStringLiteral("2030-05-02 10:00"), many, QStringLiteral("6"), QStringLiteral("2.00"), 0, {},
                          QStringLiteral("P/3"));
        // The card price of 1.50 is the one price these goods have, because no receipt follows; it
        // is what the lot must carry.
        opening = Goods(QStringLiteral("Bilans"), QStringLiteral("B"), QStringLiteral("1.50"));
        exec(*c, QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) VALUES (:T, :M, 5, 5)"),
             {opening, w});
        // The runner reads pick when a window opens, not when it is installed, so a test can
        // change the answer between calls.
        TSelectKosztForm::SetModalRunner([this](TSelectKosztForm& f) {
            ++windows;
            rowsShown = f.QList->rowCount();
            // Placed after the two counters are written, so a cancelled window still counts as
            // opened and its rows can be checked.
            if (pick < 0)
                return int(mrCancel);
            // The row has to be current before OK is clicked, since the choice is taken from it:
            // pick 1 among the two batches yields newLine.
            f.GridListaViewTable->setCurrentIndex(f.QList->index(pick, 0));
            f.btnOK->click();
            return f.ModalResult();
        });
    }
    void TearDown() override
    {
        // The runner is static and its lambda holds this fixture's address, so it must be removed
        // before the fixture is destroyed.
        TSelectKosztForm::SetModalRunner({});
        StockFixture::TearDown();
    }

    int w = 0, none = 0, one = 0, many = 0, opening = 0;
    int oneLine = 0, oldLine = 0, newLine = 0;
    int windows = 0, rowsShown = 0, pick = 0;
};

} // namespace

TEST_F(PickCostLotTest, MethodCountAndSilentFlagDecide)
{
    const QDateTime issue = at(QStringLiteral("2030-05-10 12:00"));
    // The expected document numbers are built by the database function, so the table does not
    // depend on how a number is formatted.
    const QString p1 = text(*c, QStringLiteral("SELECT KEL_DOC_NR(10, 0, 'P/1')"));
    const QString p2 = text(*c, QStringLiteral("SELECT KEL_DOC_NR(10, 0, 'P/2')"));
    const QString p3 = text(*c, QStringLiteral("SELECT KEL_DOC_NR(10, 0, 'P/3')"));
    struct Case {
        const char* what;
        bool choice;     // delivery-choice method (ZKART)
        int goods;
        bool silent;
        int pick;        // the row the user picks, -1 Cancel
        // Doubles as a flag and a row count: 2 means that one window opened and listed two rows.
        int windows;     // 0 no window, else the rows it listed
        bool result;
        int line;        // the source line handed back (0: none)
        int kind;
        const char* price;
        // Under FIFO this is the stock of the goods, 4 + 6 = 10, although the price comes from the
        // oldest batch alone; under delivery choice it is the chosen batch's own 6.
        const char* available;
        QString document;
        QString supplier;
    };
    const QString noSource = NoSourceLotText();
    // The silent flag makes a difference for a single delivered batch under delivery choice. Two
    // batches, or stock without a delivery, open the window even when it is set. A false result
    // appears under delivery choice alone; FIFO with nothing to draw on still answers true, with a
    // zero lot.
    const Case cases[] = {
        // FIFO: never a window; the oldest batch, the whole stock available.
        {"FIFO, nothing before the date", false, none, false, 0, 0, true, 0, 0, "0", "0", {}, {}},
        {"FIFO, one batch", false, one, false, 0, 0, true, oneLine, 10, "2.00", "10.000", p1, "Hurtownia"},
        {"FIFO, two batches, not silent", false, many, false, 0, 0, true, oldLine, 10, "1.00", "10.000", p2, "Hurtownia"},
        {"FIFO, two batches, silent", false, many, true, 0, 0, true, oldLine, 10, "1.00", "10.000", p2, "Hurtownia"},
        {"FIFO, stock without a delivery", false, opening, true, 0, 0, true, 0, 0, "1.50", "5.000", noSource, {}},
        // Delivery choice.
        {"choice, nothing before the date", true, none, true, 0, 0, false, 0, 0, "0", "0", {}, {}},
        {"choice, one batch, silent", true, one, true, 0, 0, true, oneLine, 10, "2.00", "10.000", p1, "Hurtownia"},
        {"choice, one batch, not silent", true, one, false, 0, 1, true, oneLine, 10, "2.00", "10.000", p1, "Hurtownia"},
        {"choice, two batches, silent", true, many, true, 1, 2, true, newLine, 10, "2.00", "6.000", p3, {}},
        {"choice, two batches, cancelled", true, many, false, -1, 2, false, 0, 0, "0", "0", {}, {}},
        {"choice, stock without a delivery", true, opening, true, 0, 1, true, 0, 0, "1.50", "5.000", noSource, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Messages and counters are reset per case, so the checks below see what this one call
        // did.
        recorder().clear();
        windows = 0;
        rowsShown = 0;
        pick = k.pick;
        TCostLot lot;
        lot.SourceLineId = 999;  // what the call finds must replace it
        EXPECT_EQ(PickCostLotWith({k.choice, false}, nullptr, k.goods, w, k.silent, -1, c, issue, Decimal(1), lot),
                  k.result);
        // The expected row count is reduced to zero or one opening here; the rows themselves are
        // compared next, if a window was due.
        EXPECT_EQ(windows, k.windows ? 1 : 0);
        if (k.windows)
            EXPECT_EQ(rowsShown, k.windows);
        EXPECT_EQ(lot.SourceLineId, k.line);
        EXPECT_EQ(lot.SourceKind, k.kind);
        EXPECT_EQ(lot.Price, *Decimal::parse(QString::fromLatin1(k.price)));
        EXPECT_EQ(lot.Available, *Decimal::parse(QString::fromLatin1(k.available)));
        EXPECT_EQ(lot.DocumentText, k.document);
        EXPECT_EQ(lot.Supplier, k.supplier);
        // Having nothing to choose from is reported to the user, while cancelling also returns
        // false but stays without a message.
        if (k.choice && k.goods == none) {
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(),
                      QStringLiteral("Nie ma wystarczającej ilości towaru na dzień wydania: 2030-05-10"));
        } else {
            // The streamed text is evaluated only if the check fails, and then at least one
            // message exists for last() to return.
            EXPECT_EQ(recorder().count(), 0u) << recorder().last().text().toStdString();
        }
    }
}

TEST_F(PickCostLotTest, TheInvoicesUnissuedLinesReduceOnlyWhatIsOfferedToIt)
{
    // The invoice reserves 7 of the batch's 10. Asked on behalf of that invoice the batch offers
    // 10 - 7 = 3; asked with -1, for no invoice, it offers the full 10.
    const int fs = ReservingInvoice(one, w, oneLine, QStringLiteral("7"));
    const QDateTime issue = at(QStringLiteral("2030-05-10 12:00"));
    TCostLot lot;
    ASSERT_TRUE(PickCostLotWith({true, false}, nullptr, one, w, true, fs, c, issue, Decimal(1), lot));
    EXPECT_EQ(lot.Available, Decimal(3));
    ASSERT_TRUE(PickCostLotWith({true, false}, nullptr, one, w, true, -1, c, issue, Decimal(1), lot));
    EXPECT_EQ(lot.Available, Decimal(10));
}

TEST_F(PickCostLotTest, AFailedStatementAnswersFalseAndLeavesTheDocumentsTransactionAsItWas)
{
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // This uncommitted row is the marker: finding it later through the same connection proves the
    // failed call did not roll back the caller's work.
    exec(*tx, QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES ('z okna dokumentu')"));
    TCostLot lot;
    // No date: nothing to draw on; the window's earlier work stays.
    recorder().clear();
    EXPECT_FALSE(PickCostLotWith({true, false}, nullptr, many, w, true, -1, tx.get(), QDateTime(), Decimal(1), lot));
    EXPECT_EQ(recorder().count(), 1u);
    // Checked before the count, because a query in a failed transaction would itself raise an
    // error.
    EXPECT_TRUE(IsTransactionUsable(*tx));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM MAGAZYN WHERE NAZWA = 'z okna dokumentu'")).toInt(), 1);
    // A transaction that failed before: no savepoint, still no crash.
    try {
        // The division by zero is provoked for its side effect, a transaction in the failed state;
        // the exception itself is of no interest.
        tx->exec(QStringLiteral("SELECT 1/0"));
    } catch (const kel::db::DbError&) {
    }
    recorder().clear();
    EXPECT_FALSE(PickCostLotWith({true, false}, nullptr, many, w, true, -1, tx.get(),
                                 at(QStringLiteral("2030-05-10 12:00")), Decimal(1), lot));
    EXPECT_EQ(recorder().count(), 1u);
    // Ends the failed transaction, and with it the marker row, before the connection is destroyed.
    tx->exec(QStringLiteral("ROLLBACK"));
}
