// The internal issues of a production order's ingredients without a
// window: one per warehouse, numbered in turn, only what is still missing
// and what the stock holds, the batch of every line, two workstations.
#include "tests/documents/production/ProductionFixture.h"

#include "core/KelException.h"
#include "platform/db/DbError.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

using kel::production::TProductionIssues;
using namespace kel::productiontest;

class ProductionIssues : public ProductionFixture {};

TEST_F(ProductionIssues, TwoWarehousesGiveTwoConsecutiveIssuesLinkedToTheOrder)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("100"), QStringLiteral("3.00"));
    Receipt(b, QStringLiteral("2017-05-10 10:00"), box, QStringLiteral("50"), QStringLiteral("0.50"));
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    const int before = lastIssueIndex();

    const QList<int> ids = issue(zp);

    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(issued(zp), QStringLiteral("%1: %2 20.000; %3: %4 10.000")
                              .arg(unique(QStringLiteral("Surowce")), unique(QStringLiteral("Mąka")),
                                   unique(QStringLiteral("Opakowania")), unique(QStringLiteral("Pudełko"))));
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT string_agg(IDX::text || ' ' || TYP_WYDANIA::text, ',' ORDER BY ID) "
                                                 "FROM WZ WHERE ID IN (:A, :B)"),
                              {ids[0], ids[1]}),
              QStringLiteral("%1 1,%2 1").arg(before + 1).arg(before + 2));
    EXPECT_NE(kel::test::text(*c, QStringLiteral("SELECT NR FROM WZ WHERE ID = :A"), {ids[0]}),
              kel::test::text(*c, QStringLiteral("SELECT NR FROM WZ WHERE ID = :B"), {ids[1]}));
    // The issues are dated at the run, by the user who ran it; their lines
    // carry the goods' unit and rate.
    EXPECT_TRUE(kel::test::value(*c, QStringLiteral("SELECT bool_and(D.DATA <= LOCALTIMESTAMP + interval '1 second' AND D.DATA > LOCALTIMESTAMP "
                                                    "- interval '1 minute' AND D.X_UZYTKOWNIK = -1 "
                                                    "AND L.X_VAT IS NOT DISTINCT FROM T.X_VAT) "
                                                    "FROM WZ D JOIN WZ_X_TOWAR L ON L.X_WZ = D.ID "
                                                    "JOIN TOWAR T ON T.ID = L.X_TOWAR WHERE D.ID IN (:A, :B)"),
                                 {ids[0], ids[1]})
                    .toBool());
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT KEL_STAN_TOWARU_PRZED(:M, :T, LOCALTIMESTAMP + interval '1 hour')"),
                               {a, flour})
                  .toString(),
              QStringLiteral("80.000"));
}

// Without stock an ingredient waits; the next run issues only what is
// still missing, and a run with nothing left says so and writes nothing.
TEST_F(ProductionIssues, EachRunIssuesWhatIsStillMissingAndWhatTheStockHolds)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("15"), QStringLiteral("3.00"));
    const int zp = twoWarehouseOrder(QStringLiteral("10"));

    ASSERT_EQ(issue(zp).size(), 1);
    EXPECT_EQ(issued(zp), QStringLiteral("%1: %2 15.000").arg(unique(QStringLiteral("Surowce")), unique(QStringLiteral("Mąka"))));

    Receipt(a, QStringLiteral("2017-05-11 10:00"), flour, QStringLiteral("30"), QStringLiteral("3.00"));
    Receipt(b, QStringLiteral("2017-05-11 10:00"), box, QStringLiteral("30"), QStringLiteral("0.50"));
    ASSERT_EQ(issue(zp).size(), 2);
    EXPECT_EQ(issued(zp), QStringLiteral("%1: %2 15.000; %1: %2 5.000; %3: %4 10.000")
                              .arg(unique(QStringLiteral("Surowce")), unique(QStringLiteral("Mąka")),
                                   unique(QStringLiteral("Opakowania")), unique(QStringLiteral("Pudełko"))));

    const int issues = issuesOf(zp);
    const int index = lastIssueIndex();
    kel::db::TransactionGuard tx(*c);
    TProductionIssues run(*c, zp);
    try {
        run.Prepare(picker(*c));
        ADD_FAILURE() << "a run with nothing left went on";
    } catch (const kel::KelException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Brak towarów do wydania."));
    }
    tx.rollback();
    EXPECT_EQ(issuesOf(zp), issues);
    EXPECT_EQ(lastIssueIndex(), index);
}

TEST_F(ProductionIssues, NoStockAtAllIsNothingToIssue)
{
    const int zp = twoWarehouseOrder(QStringLiteral("3"));
    kel::db::TransactionGuard tx(*c);
    TProductionIssues run(*c, zp);
    bool asked = false;
    try {
        run.Prepare([&](const auto&, const auto&, auto&) { return asked = true; });
        ADD_FAILURE() << "a run without stock went on";
    } catch (const kel::KelException& e) {
        EXPECT_EQ(e.message(), TProductionIssues::NothingToIssueText());
    }
    EXPECT_FALSE(asked) << "no batch is asked for when nothing can be issued";
}

// What an order still owes a warehouse counts only what its issues took
// from that warehouse: the same goods drawn from two warehouses are owed
// apart.
TEST_F(ProductionIssues, EachWarehouseIsOwedOnlyItsOwnShortfall)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("10"), QStringLiteral("3.00"));
    Receipt(b, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("5"), QStringLiteral("3.00"));
    const int r = recipe(product, out);
    ingredient(r, flour, a, QStringLiteral("1"));
    ingredient(r, flour, b, QStringLiteral("1"));
    const int zp = order(r, QStringLiteral("10"));
    // A gives all 10, B the 5 it holds.
    ASSERT_EQ(issue(zp).size(), 2);

    Receipt(a, QStringLiteral("2017-05-11 10:00"), flour, QStringLiteral("20"), QStringLiteral("3.00"));
    Receipt(b, QStringLiteral("2017-05-11 10:00"), flour, QStringLiteral("20"), QStringLiteral("3.00"));
    ASSERT_EQ(issue(zp).size(), 1);
    const QString fromA = unique(QStringLiteral("Surowce")), fromB = unique(QStringLiteral("Opakowania")),
                  goods = unique(QStringLiteral("Mąka"));
    EXPECT_EQ(issued(zp), QStringLiteral("%1: %3 10.000; %2: %3 5.000; %2: %3 5.000").arg(fromA, fromB, goods));
}

// A goods item the recipe names twice from one warehouse is one line of
// both quantities.
TEST_F(ProductionIssues, OneGoodsItemNamedTwiceFromOneWarehouseIsOneLine)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("100"), QStringLiteral("3.00"));
    const int r = recipe(product, out);
    ingredient(r, flour, a, QStringLiteral("2"));
    ingredient(r, flour, a, QStringLiteral("0.5"));
    const int zp = order(r, QStringLiteral("4"));
    ASSERT_EQ(issue(zp).size(), 1);
    EXPECT_EQ(issued(zp), QStringLiteral("%1: %2 10.000").arg(unique(QStringLiteral("Surowce")), unique(QStringLiteral("Mąka"))));
}

// Where issues choose their delivery, each line takes what its batch
// holds, records the batch and gets one cost row from it.
TEST_F(ProductionIssues, UnderDeliveryChoiceEveryLineGetsOneCostRowFromItsBatch)
{
    SetMethod(true);
    const int flourLot = Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("8"), QStringLiteral("3.00"));
    const int boxLot = Receipt(b, QStringLiteral("2017-05-10 10:00"), box, QStringLiteral("20"), QStringLiteral("0.50"));
    const int zp = twoWarehouseOrder(QStringLiteral("10"));

    const QList<int> ids = issue(zp);
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(issued(zp), QStringLiteral("%1: %2 8.000; %3: %4 10.000")
                              .arg(unique(QStringLiteral("Surowce")), unique(QStringLiteral("Mąka")),
                                   unique(QStringLiteral("Opakowania")), unique(QStringLiteral("Pudełko"))));
    auto lineOf = [&](int Wz) {
        return kel::test::value(*c, QStringLiteral("SELECT ID FROM WZ_X_TOWAR WHERE X_WZ = :W"), {Wz}).toInt();
    };
    EXPECT_EQ(Layers(11, lineOf(ids[0])), QStringList{QStringLiteral("10:%1 8.000 3.00").arg(flourLot)});
    EXPECT_EQ(Layers(11, lineOf(ids[1])), QStringList{QStringLiteral("10:%1 10.000 0.50").arg(boxLot)});
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT KOSZT_TYPDOKUMENTU || ':' || KOSZT_IDDOKUMENTU FROM WZ_X_TOWAR "
                                                 "WHERE ID = :L"),
                              {lineOf(ids[0])}),
              QStringLiteral("10:%1").arg(flourLot));
}

// A batch the user does not choose stops the run before anything is
// written or numbered.
TEST_F(ProductionIssues, ACancelledBatchStopsTheRunBeforeAnythingIsWritten)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("100"), QStringLiteral("3.00"));
    Receipt(b, QStringLiteral("2017-05-10 10:00"), box, QStringLiteral("50"), QStringLiteral("0.50"));
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    kel::db::TransactionGuard tx(*c);
    TProductionIssues run(*c, zp);
    int asked = 0;
    EXPECT_FALSE(run.Prepare([&](const auto& Need, const auto& At, auto& Lot) {
        return ++asked == 1 && PickCostLot(nullptr, Need.GoodsId, Need.WarehouseId, true, -1, c, At, Need.Remaining, Lot);
    }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZP_X_WZ WHERE X_ZP = :Z"), {zp}).toInt(), 0);
}

// Two workstations issue for two orders at once: the second waits for the
// first's numbering lock and takes the next number.
TEST_F(ProductionIssues, TwoWorkstationsIssuingAtOnceGetDistinctNumbers)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("100"), QStringLiteral("3.00"));
    Receipt(a, QStringLiteral("2017-05-10 10:00"), box, QStringLiteral("100"), QStringLiteral("0.50"));
    const int first = recipe(product, out);
    ingredient(first, flour, a, QStringLiteral("1"));
    const int second = recipe(product, out);
    ingredient(second, box, a, QStringLiteral("1"));
    const int zpA = order(first, QStringLiteral("5"));
    const int zpB = order(second, QStringLiteral("6"));

    auto one = kel::test::openCompany();
    auto other = kel::test::openCompany();
    kel::db::TransactionGuard txA(*one);
    TProductionIssues runA(*one, zpA);
    ASSERT_TRUE(runA.Prepare(picker(*one)));
    const QList<int> idsA = runA.Write(false);
    ASSERT_EQ(idsA.size(), 1);

    std::atomic<int> pid{0};
    QList<int> idsB;
    QString failure;
    std::thread workstation([&] {
        pid = kel::test::value(*other, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        try {
            idsB = issue(*other, zpB);
        } catch (const kel::KelException& e) {
            failure = e.message();
        } catch (const kel::db::DbError& e) {
            failure = e.message();
        }
    });
    EXPECT_TRUE(kel::test::waitsOnLock(*c, pid));
    kel::documents::SettleStockBuffer(*one);
    txA.commit();
    workstation.join();
    EXPECT_EQ(failure, QString());
    ASSERT_EQ(idsB.size(), 1);
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT (SELECT IDX FROM WZ WHERE ID = :B) - (SELECT IDX FROM WZ WHERE ID = :A)"),
                               {idsB[0], idsA[0]})
                  .toInt(),
              1);
    EXPECT_NE(kel::test::text(*c, QStringLiteral("SELECT NR FROM WZ WHERE ID = :A"), {idsA[0]}),
              kel::test::text(*c, QStringLiteral("SELECT NR FROM WZ WHERE ID = :B"), {idsB[0]}));
}

// Two workstations issue the ingredients of one order at once, each having
// planned the whole rest: while the first holds the order the second is
// refused at once, and once the first has committed the second finds its
// plan taken. The ingredients go out once and the second uses no number.
TEST_F(ProductionIssues, TwoWorkstationsIssuingOneOrderIssueItOnce)
{
    Receipt(a, QStringLiteral("2017-05-10 10:00"), flour, QStringLiteral("100"), QStringLiteral("3.00"));
    Receipt(b, QStringLiteral("2017-05-10 10:00"), box, QStringLiteral("50"), QStringLiteral("0.50"));
    const int zp = twoWarehouseOrder(QStringLiteral("10"));
    // A wait for the other's numbering would end soon rather than hang.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    struct PutBack {
        ~PutBack() { WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30); }
    } putBack;
    auto refusal = [](const std::function<void()>& Step) {
        try {
            Step();
        } catch (const kel::KelException& e) {
            return e.message();
        } catch (const kel::db::DbError& e) {
            return QStringLiteral("DbError: ") + e.message();
        }
        return QString();
    };

    auto one = kel::test::openCompany();
    auto other = kel::test::openCompany();
    kel::db::TransactionGuard txA(*one);
    TProductionIssues runA(*one, zp);
    ASSERT_TRUE(runA.Prepare(picker(*one)));
    kel::db::TransactionGuard txB(*other);
    TProductionIssues runB(*other, zp);
    ASSERT_TRUE(runB.Prepare(picker(*other)));
    ASSERT_EQ(runB.Lines().size(), 2);

    ASSERT_EQ(runA.Write(false).size(), 2);
    EXPECT_EQ(refusal([&] { runB.Write(false); }), TProductionIssues::HeldElsewhereText());
    kel::documents::SettleStockBuffer(*one);
    txA.commit();
    const int index = lastIssueIndex();
    EXPECT_EQ(refusal([&] { runB.Write(false); }), TProductionIssues::IssuedElsewhereText());
    txB.rollback();

    EXPECT_EQ(issuesOf(zp), 2);
    EXPECT_EQ(issued(zp), QStringLiteral("%1: %2 20.000; %3: %4 10.000")
                              .arg(unique(QStringLiteral("Surowce")), unique(QStringLiteral("Mąka")),
                                   unique(QStringLiteral("Opakowania")), unique(QStringLiteral("Pudełko"))));
    EXPECT_EQ(lastIssueIndex(), index);
}

} // namespace
