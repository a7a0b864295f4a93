/*
 * Puts CheckCanAddTowar to a database holding one stocktaking, and asks it again from inside a
 * document's open transaction. The first test counts a single item in a single warehouse and walks
 * a table in which goods, warehouse and document date vary. The second looks less at the answer
 * than at the connection, which must keep its transaction and the row written before the question.
 */
#include "documents/pickers/StocktakingCheck.h"

#include "tests/documents/pickers/PickerFixture.h"

namespace {

using kel::pickers::CheckCanAddTowar;
using kel::stocktest::at;

class StocktakingCheck : public kel::stocktest::StockFixture {};

TEST_F(StocktakingCheck, RefusesOnlyTheCountedGoodsOfALaterStocktakingOfThatWarehouse)
{
    const int w = Warehouse(), other = Warehouse(QStringLiteral("Drugi"));
    const int counted = Goods(QStringLiteral("Liczony")), notCounted = Goods(QStringLiteral("Nieliczony"));
    const int iw = kel::test::insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR) "
                                                          "VALUES (CAST('2017-06-01 12:00' AS timestamp), :W, 'I/1')"),
                                       {w});
    // The stocktaking has this one line, so notCounted differs from counted in nothing but the
    // missing line.
    kel::test::exec(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, LP) VALUES (:I, :T, 1, 1)"),
                    {iw, counted});

    struct Case {
        int goods;
        int warehouse;
        const char* date;
        bool allowed;
    } cases[] = {
        {counted, w, "2017-05-31 09:00", false},
        {counted, w, "2017-06-01 11:59", false},
        {counted, w, "2017-06-01 12:00", true},  // the stocktaking's own moment is not later
        {counted, w, "2017-06-02 08:00", true},
        {counted, other, "2017-05-31 09:00", true},
        {notCounted, w, "2017-05-31 09:00", true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CheckCanAddTowar(k.goods, k.warehouse, *c, at(QString::fromLatin1(k.date))), k.allowed)
            << k.goods << " " << k.warehouse << " " << k.date;
}

TEST_F(StocktakingCheck, AskedInsideADocumentsTransactionLeavesItUsable)
{
    const int w = Warehouse(), g = Goods();
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(tx && tx->inTransaction());
    const int pz = kel::test::insertId(*tx, QStringLiteral("INSERT INTO PZ (DATA, X_MAGAZYN, NR) "
                                                           "VALUES (localtimestamp, :W, 'P/T') "),
                                       {w});
    // No stocktaking counts g, hence true even for a date in the past.
    EXPECT_TRUE(CheckCanAddTowar(g, w, *tx, at(QStringLiteral("2017-05-31 09:00"))));
    // The document's own work is still there and the transaction goes on.
    EXPECT_TRUE(tx->inTransaction());
    // Read through tx, since other connections cannot see the uncommitted PZ row; 0 here would
    // mean the question had undone it.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :ID"), {pz}).toInt(), 1);
    RollbackTransaction(*tx);
}

} // namespace
