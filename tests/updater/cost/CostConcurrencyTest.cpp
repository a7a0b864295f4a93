// Cost layers written by several workstations at once. Each session saves
// the way the document windows do: lines in one transaction, then the stock
// buffer (which allocates the layers under each goods item's lock, items in
// ascending ID), then COMMIT. Whatever the interleaving, no source may give
// more than it holds, no session may fail or deadlock, and the layers must
// equal what a recomputation from the start gives for the committed
// documents.
#include "CostChecks.h"
#include "tests/updater/stock/StockFixture.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>

using namespace kel;
using namespace stocktest;
using costtest::checkLayers;
using costtest::layersSnapshot;

namespace {

std::unique_ptr<db::Connection> openSession()
{
    auto c = std::make_unique<db::Connection>(test::companyDatabase());
    c->open();
    // A lost wait must fail the test, not hang it.
    c->exec(QStringLiteral("SET statement_timeout = '20s'"));
    return c;
}

// One workstation: a thread of its own that owns its connection (a
// connection serves only the thread that opened it) and runs the steps
// given to it in order. Each step's future holds the error message it met,
// empty when none.
class Workstation {
public:
    Workstation()
        : m_thread([this] { loop(); })
    {
        m_pid = run([this](Connection& c) { m_pidSeen = c.backendPid(); }).get().isEmpty() ? m_pidSeen : 0;
    }
    ~Workstation()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    std::future<QString> run(std::function<void(Connection&)> step)
    {
        std::packaged_task<QString()> task([this, step = std::move(step)]() -> QString {
            if (!m_conn)
                return m_openError;
            try {
                step(*m_conn);
                return {};
            } catch (const db::DbError& e) {
                return e.message();
            }
        });
        std::future<QString> f = task.get_future();
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_steps.push_back(std::move(task));
        }
        m_wake.notify_one();
        return f;
    }

    // Runs a step and waits for it; the step's error, empty when none.
    QString now(std::function<void(Connection&)> step) { return run(std::move(step)).get(); }

    int pid() const { return m_pid; }

private:
    void loop()
    {
        try {
            m_conn = openSession();
        } catch (const db::DbError& e) {
            m_openError = e.message();
        }
        for (;;) {
            std::packaged_task<QString()> task;
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_wake.wait(l, [this] { return m_done || !m_steps.empty(); });
                if (m_steps.empty())
                    break;
                task = std::move(m_steps.front());
                m_steps.pop_front();
            }
            task();
        }
        m_conn.reset();
    }

    std::unique_ptr<Connection> m_conn;
    QString m_openError;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<QString()>> m_steps;
    bool m_done = false;
    int m_pid = 0;
    int m_pidSeen = 0;
    std::thread m_thread;
};

// Every test starts from empty documents and layers, so that the checks and
// the recomputation cover exactly what the test made.
void clearDocuments(db::Connection& c)
{
    c.exec(QStringLiteral("TRUNCATE KOSZT, KOSZT_BUFOR, TOWAR_X_MAGAZYN_BUFOR, TOWAR_X_MAGAZYN, WZ_X_TOWAR, WZ, "
                          "PZ_X_TOWAR, PZ, MM_X_TOWAR, MM, IW_X_TOWAR, IW CASCADE"));
    c.exec(QStringLiteral("UPDATE MIRT SET ZKART = false, MAGAZYNSTART_DATA = NULL"));
}

int moveDoc(Connection& c, int from, int to, const QString& date)
{
    return insertId(c, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) "
                                      "VALUES (CAST(:D AS timestamp), 'M/1', :A, :B)"),
                    {date, from, to});
}

int moveLine(Connection& c, int mm, int goods, const QString& qty)
{
    return insertId(c, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC) VALUES (:M, :T, CAST(:I AS numeric))"),
                    {mm, goods, qty});
}

// "source kind:source line quantity" of an issue line's layers, in the
// order they were taken.
QStringList layersOf(Connection& c, int wzLine)
{
    const QString s = text(c, QStringLiteral("SELECT COALESCE(string_agg(TYPDOKUMENTU || ':' || X_DOKUMENT_X_TOWAR || "
                                             "' ' || ILOSC::text, ',' ORDER BY ID), '') FROM KOSZT "
                                             "WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"),
                           {wzLine});
    return s.split(u',', Qt::SkipEmptyParts);
}

// The layers as they are, then recomputed from the start for every goods
// item: the two must be equal.
void expectLayersEqualRecompute(Connection& c)
{
    const QString before = layersSnapshot(c);
    EXPECT_FALSE(before.isEmpty());
    exec(c, QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(T.ID, timestamp '1900-01-01') FROM TOWAR T "
                           "WHERE EXISTS (SELECT 1 FROM KOSZT K WHERE K.X_TOWAR = T.ID) ORDER BY T.ID"));
    EXPECT_EQ(layersSnapshot(c), before);
    const costtest::Invariants inv = checkLayers(c);
    EXPECT_EQ(inv.uncovered, 0);
    EXPECT_EQ(inv.overdrawn, 0);
}

// Stock rows hold what the documents give, and every pair with documents
// has its row.
void expectStockEqualsDocuments(Connection& c)
{
    EXPECT_EQ(value(c, QStringLiteral("SELECT count(*) FROM TOWAR_X_MAGAZYN T "
                                      "WHERE T.ILOSC IS DISTINCT FROM KEL_STAN_TOWARU(T.X_MAGAZYN, T.X_TOWAR)")).toInt(),
              0);
    EXPECT_EQ(value(c, QStringLiteral("SELECT count(*) FROM TOWAR G CROSS JOIN MAGAZYN M "
                                      "WHERE KEL_STAN_TOWARU(M.ID, G.ID) <> 0 AND NOT EXISTS (SELECT 1 "
                                      "FROM TOWAR_X_MAGAZYN T WHERE T.X_TOWAR = G.ID AND T.X_MAGAZYN = M.ID)")).toInt(),
              0);
}

// ---------------------------------------------------------------------------
// Receipts P1 10 @ 1.00 and P2 10 @ 2.00, two committed issues W1 (older)
// and W2. Each session writes 8 of the goods onto one issue; neither sees
// the other's line until it commits. The session that recomputes second
// must wait for the first and then take what the first one left: W1 takes
// 8 of P1, W2 the last 2 of P1 and 6 of P2, whichever session came first.

struct OverdrawCase {
    const char* name;
    bool laterIssueFirst;  // the session of W2 runs the stock buffer first
};

void PrintTo(const OverdrawCase& c, std::ostream* os) { *os << c.name; }

class Overdraw : public ::testing::TestWithParam<OverdrawCase> {};

TEST_P(Overdraw, SecondSessionTakesWhatTheFirstLeft)
{
    auto setup = openSession();
    clearDocuments(*setup);
    const int mag = makeWarehouses(*setup).magA;
    const int goods = makeGoods(*setup, QStringLiteral("O%1").arg(QDateTime::currentMSecsSinceEpoch()));
    const int p1 = receiptLine(*setup, receipt(*setup, mag, QStringLiteral("2021-05-01 10:00")), goods,
                               QStringLiteral("10"), QStringLiteral("1.00"));
    const int p2 = receiptLine(*setup, receipt(*setup, mag, QStringLiteral("2021-05-02 10:00")), goods,
                               QStringLiteral("10"), QStringLiteral("2.00"));
    const int w1 = issue(*setup, mag, QStringLiteral("2021-05-03 10:00"));
    const int w2 = issue(*setup, mag, QStringLiteral("2021-05-04 10:00"));
    recompute(*setup);

    Workstation s1, s2;
    int l1 = 0, l2 = 0;
    EXPECT_EQ(s1.now([&](Connection& c) {
        c.exec(QStringLiteral("BEGIN"));
        l1 = issueLine(c, w1, goods, QStringLiteral("8"));
    }), QString());
    // Session 2 does not wait for session 1 to write its line.
    EXPECT_EQ(s2.now([&](Connection& c) {
        c.exec(QStringLiteral("BEGIN"));
        l2 = issueLine(c, w2, goods, QStringLiteral("8"));
    }), QString());

    Workstation& first = GetParam().laterIssueFirst ? s2 : s1;
    Workstation& second = GetParam().laterIssueFirst ? s1 : s2;
    EXPECT_EQ(first.now([](Connection& c) { recompute(c); }), QString());
    std::future<QString> late = second.run([](Connection& c) {
        recompute(c);
        c.exec(QStringLiteral("COMMIT"));
    });
    EXPECT_TRUE(kel::test::waitsOnLock(*setup, second.pid())) << "the second session must wait for the first";
    EXPECT_EQ(first.now([](Connection& c) { c.exec(QStringLiteral("COMMIT")); }), QString());
    EXPECT_EQ(late.get(), QString());

    EXPECT_EQ(stock(*setup, mag, goods), QStringLiteral("4.000"));
    EXPECT_EQ(layersOf(*setup, l1), QStringList{QStringLiteral("10:%1 8.000").arg(p1)});
    EXPECT_EQ(layersOf(*setup, l2),
              (QStringList{QStringLiteral("10:%1 2.000").arg(p1), QStringLiteral("10:%1 6.000").arg(p2)}));
    expectLayersEqualRecompute(*setup);
}

INSTANTIATE_TEST_SUITE_P(Order, Overdraw,
                         ::testing::Values(OverdrawCase{"OlderIssueFirst", false},
                                           OverdrawCase{"LaterIssueFirst", true}),
                         [](const ::testing::TestParamInfo<OverdrawCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Two sessions write back-dated issues of items A and B in opposite order,
// each line shifting the committed later issues of its item. Neither may
// wait while writing lines, and both must commit: the items are locked only
// in the stock buffer, in ascending ID.
TEST(CostConcurrency, OppositeLineOrderCommitsBothWithoutDeadlock)
{
    auto setup = openSession();
    clearDocuments(*setup);
    const int mag = makeWarehouses(*setup).magA;
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    const int a = makeGoods(*setup, QStringLiteral("A") + tag);
    const int b = makeGoods(*setup, QStringLiteral("B") + tag);
    for (int g : {a, b}) {
        receiptLine(*setup, receipt(*setup, mag, QStringLiteral("2021-06-01 10:00")), g, QStringLiteral("10"),
                    QStringLiteral("1.00"));
        receiptLine(*setup, receipt(*setup, mag, QStringLiteral("2021-06-02 10:00")), g, QStringLiteral("10"),
                    QStringLiteral("2.00"));
        issueLine(*setup, issue(*setup, mag, QStringLiteral("2021-06-10 10:00")), g, QStringLiteral("6"));
    }
    recompute(*setup);

    Workstation s1, s2;
    int wz1 = 0, wz2 = 0;
    auto line = [](int& wz, int goods, const char* qty) {
        return [&wz, goods, qty](Connection& c) { issueLine(c, wz, goods, QString::fromLatin1(qty)); };
    };
    EXPECT_EQ(s1.now([&](Connection& c) {
        c.exec(QStringLiteral("BEGIN"));
        wz1 = issue(c, mag, QStringLiteral("2021-06-05 10:00"));
    }), QString());
    EXPECT_EQ(s2.now([&](Connection& c) {
        c.exec(QStringLiteral("BEGIN"));
        wz2 = issue(c, mag, QStringLiteral("2021-06-06 10:00"));
    }), QString());
    // A then B in session 1, B then A in session 2, interleaved; no line waits.
    EXPECT_EQ(s1.now(line(wz1, a, "3")), QString());
    EXPECT_EQ(s2.now(line(wz2, b, "4")), QString());
    EXPECT_EQ(s1.now(line(wz1, b, "3")), QString());
    EXPECT_EQ(s2.now(line(wz2, a, "4")), QString());

    EXPECT_EQ(s1.now([](Connection& c) { recompute(c); }), QString());
    std::future<QString> second = s2.run([](Connection& c) {
        recompute(c);
        c.exec(QStringLiteral("COMMIT"));
    });
    EXPECT_TRUE(kel::test::waitsOnLock(*setup, s2.pid()));
    EXPECT_EQ(s1.now([](Connection& c) { c.exec(QStringLiteral("COMMIT")); }), QString());
    EXPECT_EQ(second.get(), QString());

    for (int g : {a, b})
        EXPECT_EQ(stock(*setup, mag, g), QStringLiteral("7.000"));  // 20 in, 6 + 3 + 4 out
    expectLayersEqualRecompute(*setup);
}

// ---------------------------------------------------------------------------
// Four sessions, released together, each saving random documents of three
// goods items in two warehouses: issues with lines in random order, moves,
// and receipts dated back before much of what is there, many documents
// sharing a time stamp. No session may see an error, and afterwards every
// line is covered, no source over-drawn, the layers equal the recomputation
// from the start and the stock equals the documents.
TEST(CostConcurrency, FourSessionsOfRandomSavesEndConsistent)
{
    auto setup = openSession();
    clearDocuments(*setup);
    const Master m = makeWarehouses(*setup);
    const int mags[2] = {m.magA, m.magB};
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
    std::vector<int> goods;
    for (int i = 0; i < 3; ++i)
        goods.push_back(makeGoods(*setup, QStringLiteral("R%1-").arg(i) + tag));
    for (int g : goods)
        for (int mag : mags)
            receiptLine(*setup, receipt(*setup, mag, QStringLiteral("2021-07-01 08:00")), g, QStringLiteral("15"),
                        QStringLiteral("1.00"));
    recompute(*setup);

    constexpr int kSessions = 4;
    constexpr int kSaves = 12;
    std::atomic<int> ready{0};
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    auto session = [&](unsigned seed) -> QStringList {
        QStringList errors;
        std::unique_ptr<Connection> c;
        try {
            c = openSession();
        } catch (const db::DbError& e) {
            return {e.message()};
        }
        std::mt19937 rnd(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
        // Few distinct time stamps, so that many lines tie on one.
        auto stamp = [&](int fromDay) {
            return QStringLiteral("2021-07-%1 %2:00").arg(pick(fromDay, 20), 2, 10, QLatin1Char('0'))
                .arg(pick(0, 1) ? QStringLiteral("10") : QStringLiteral("14"));
        };
        ++ready;
        go.wait();
        for (int save = 0; save < kSaves; ++save) {
            try {
                c->exec(QStringLiteral("BEGIN"));
                const int kind = pick(0, 9);
                std::vector<int> items = goods;
                std::shuffle(items.begin(), items.end(), rnd);
                items.resize(size_t(pick(1, 3)));
                const int mag = mags[pick(0, 1)];
                if (kind <= 5) {
                    const int wz = issue(*c, mag, stamp(2));
                    for (int g : items)
                        issueLine(*c, wz, g, QString::number(pick(1, 4)) + (pick(0, 1) ? QStringLiteral(".5") : QString()));
                } else if (kind <= 7) {
                    const int mm = moveDoc(*c, mag, mag == m.magA ? m.magB : m.magA, stamp(2));
                    for (int g : items)
                        moveLine(*c, mm, g, QString::number(pick(1, 3)));
                } else {
                    const int pz = receipt(*c, mag, stamp(1));
                    for (int g : items)
                        receiptLine(*c, pz, g, QString::number(pick(2, 8)),
                                    QStringLiteral("%1.%2").arg(pick(1, 5)).arg(pick(0, 99), 2, 10, QLatin1Char('0')));
                }
                recompute(*c);
                c->exec(QStringLiteral("COMMIT"));
            } catch (const db::DbError& e) {
                errors << e.message();
                try {
                    c->exec(QStringLiteral("ROLLBACK"));
                } catch (const db::DbError&) {
                }
            }
        }
        return errors;
    };

    std::vector<std::future<QStringList>> runs;
    for (int i = 0; i < kSessions; ++i)
        runs.push_back(std::async(std::launch::async, session, 1000u + unsigned(i)));
    while (ready < kSessions)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    start.set_value();
    for (auto& r : runs)
        EXPECT_EQ(r.get(), QStringList());

    EXPECT_EQ(value(*setup, QStringLiteral("SELECT count(*) FROM KOSZT_BUFOR")).toInt()
                  + value(*setup, QStringLiteral("SELECT count(*) FROM TOWAR_X_MAGAZYN_BUFOR")).toInt(),
              0);
    expectStockEqualsDocuments(*setup);
    expectLayersEqualRecompute(*setup);
}

} // namespace
