// Two workstations recomputing the stock buffer at once: each sees its own
// uncommitted buffer rows and committed ones only, so neither may remove or
// lose the other's rows, and the pair they both touch must end with one
// stock row holding both sessions' lines.
#include "StockFixture.h"

#include <chrono>
#include <future>
#include <thread>

using namespace kel;
using namespace stocktest;

namespace {

std::unique_ptr<db::Connection> openTx()
{
    auto c = std::make_unique<db::Connection>(test::companyDatabase());
    c->open();
    c->exec(QStringLiteral("BEGIN"));
    return c;
}

struct Pair {
    int mag;
    int goods;
};

// Committed master rows the two sessions share.
Pair makePair()
{
    auto c = test::openCompany();
    Pair p{};
    p.mag = makeWarehouses(*c).magA;
    p.goods = makeGoods(*c, QStringLiteral("C%1").arg(QDateTime::currentMSecsSinceEpoch()));
    return p;
}

int stockRows(db::Connection& c, const Pair& p)
{
    return value(c, QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
                 {p.mag, p.goods}).toInt();
}

TEST(StockConcurrency, TwoSessionsRecomputingOnePairKeepOneRowAndBothLines)
{
    const Pair p = makePair();
    std::promise<void> bReady;
    std::promise<void> bGo;
    std::shared_future<void> go = bGo.get_future().share();

    // Session B: its own receipt, then it recomputes while A still holds the
    // pair's new stock row uncommitted, so B waits for A.
    auto b = std::async(std::launch::async, [&]() -> QString {
        auto c = openTx();
        receiptLine(*c, receipt(*c, p.mag, QStringLiteral("2021-05-02 10:00")), p.goods, QStringLiteral("7"));
        bReady.set_value();
        go.wait();
        recompute(*c);
        const QString seen = stock(*c, p.mag, p.goods);
        c->exec(QStringLiteral("COMMIT"));
        return seen;
    });

    auto a = openTx();
    receiptLine(*a, receipt(*a, p.mag, QStringLiteral("2021-05-01 10:00")), p.goods, QStringLiteral("5"));
    bReady.get_future().wait();
    recompute(*a);
    // B's buffer row is not A's to see, so A's recomputation left it alone.
    EXPECT_EQ(stock(*a, p.mag, p.goods), QStringLiteral("5.000"));
    bGo.set_value();
    EXPECT_EQ(b.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "B must wait for A's stock row";
    a->exec(QStringLiteral("COMMIT"));

    EXPECT_EQ(b.get(), QStringLiteral("12.000"));
    auto check = test::openCompany();
    EXPECT_EQ(stockRows(*check, p), 1);
    EXPECT_EQ(stock(*check, p.mag, p.goods), QStringLiteral("12.000"));
    EXPECT_EQ(bufferRows(*check, p.mag, p.goods), 0);
}

// A row committed by a session that never recomputed is picked up by the
// next recomputation; an open transaction's rows stay for its own commit.
TEST(StockConcurrency, CommittedLeftoversAreRecomputedAndOpenRowsStay)
{
    const Pair p = makePair();
    {
        auto c = test::openCompany();  // auto-commit: a line saved without recomputing
        receiptLine(*c, receipt(*c, p.mag, QStringLiteral("2021-05-01 10:00")), p.goods, QStringLiteral("2"));
    }
    auto open = openTx();
    receiptLine(*open, receipt(*open, p.mag, QStringLiteral("2021-05-03 10:00")), p.goods, QStringLiteral("4"));

    auto other = openTx();
    recompute(*other);
    EXPECT_EQ(stock(*other, p.mag, p.goods), QStringLiteral("2.000"));
    other->exec(QStringLiteral("COMMIT"));

    // The open session's row survived the other recomputation.
    EXPECT_EQ(bufferRows(*open, p.mag, p.goods), 1);
    recompute(*open);
    open->exec(QStringLiteral("COMMIT"));

    auto check = test::openCompany();
    EXPECT_EQ(stockRows(*check, p), 1);
    EXPECT_EQ(stock(*check, p.mag, p.goods), QStringLiteral("6.000"));
    EXPECT_EQ(bufferRows(*check, p.mag, p.goods), 0);
}

} // namespace
