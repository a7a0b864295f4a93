// What the program relies on of the server's cost-batch functions: the
// stock before a moment, the count of batches behind it, the list of
// batches of a stock (less a sales invoice's own reservation), the remarks
// of the newest deliveries and the first-in-first-out fill.
#include "tests/documents/stock/StockFixture.h"

#include "platform/db/Query.h"

using namespace kel::stocktest;
using kel::Decimal;
using kel::test::exec;
using kel::test::text;
using kel::test::value;

namespace {

class CostLotContract : public StockFixture {};

} // namespace

TEST_F(CostLotContract, StockBeforeAMomentAndTheCountOfBatchesBehindIt)
{
    const int w = Warehouse();
    const int opening = Goods(QStringLiteral("Tylko bilans otwarcia"));
    const int one = Goods(QStringLiteral("Jedna dostawa"));
    const int two = Goods(QStringLiteral("Dwie dostawy"));
    const int none = Goods(QStringLiteral("Bez ruchu"));
    Receipt(w, QStringLiteral("2030-01-02 10:00"), one, QStringLiteral("10"), QStringLiteral("1.00"));
    Receipt(w, QStringLiteral("2030-01-02 10:00"), two, QStringLiteral("4"), QStringLiteral("1.00"));
    Receipt(w, QStringLiteral("2030-01-03 10:00"), two, QStringLiteral("6"), QStringLiteral("2.00"));
    exec(*c, QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) VALUES (:T, :M, 5, 5)"),
         {opening, w});

    TCostLotLogic logic(*c);
    struct Case {
        const char* what;
        int goods;
        const char* moment;
        const char* stock;
        int count;
    };
    const Case cases[] = {
        {"a receipt dated at the moment is not before it", one, "2030-01-02 10:00", "0.000", 0},
        {"one delivery holds the whole stock", one, "2030-01-05 00:00", "10.000", 1},
        {"the newer delivery alone does not reach the stock", two, "2030-01-05 00:00", "10.000", 2},
        {"before the second delivery only the first counts", two, "2030-01-03 09:00", "4.000", 1},
        {"an opening stock with no delivery behind it", opening, "2030-01-05 00:00", "5.000", -1},
        {"no records at all", none, "2030-01-05 00:00", "0.000", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(text(*c, QStringLiteral("SELECT KEL_STAN_TOWARU_PRZED(:M, :T, CAST(:D AS timestamp))::text"),
                       {w, k.goods, QString::fromLatin1(k.moment)}),
                  QString::fromLatin1(k.stock));
        EXPECT_EQ(logic.CountLots(k.goods, w, at(QString::fromLatin1(k.moment))), k.count);
    }
    // A quantity that is not positive needs no batch.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT_PRZYJECIA(0, :T, :M, CAST('2030-01-05' AS timestamp))"), {two, w})
                  .toInt(),
              0);
    // Documents before the warehouse start date do not count.
    exec(*c, QStringLiteral("UPDATE MIRT SET MAGAZYNSTART_DATA = CAST('2030-01-03' AS timestamp)"));
    EXPECT_EQ(text(*c, QStringLiteral("SELECT KEL_STAN_TOWARU_PRZED(:M, :T, CAST('2030-01-05' AS timestamp))::text"),
                   {w, two}),
              QStringLiteral("6.000"));
    exec(*c, QStringLiteral("UPDATE MIRT SET MAGAZYNSTART_DATA = NULL"));
}

TEST_F(CostLotContract, BatchesOfTheStockOldestFirstLessOnlyTheInvoicesOwnReservation)
{
    const int w = Warehouse();
    const int g = Goods();
    const int first = Receipt(w, QStringLiteral("2030-02-01 10:00"), g, QStringLiteral("4"), QStringLiteral("1.00"), 0,
                              QStringLiteral("pierwsza"));
    const int second = Receipt(w, QStringLiteral("2030-02-02 10:00"), g, QStringLiteral("6"), QStringLiteral("2.00"), 0,
                               QStringLiteral("druga"));
    Issue(w, QStringLiteral("2030-02-03 10:00"), g, QStringLiteral("3"));

    // An invoice that reserved 2 of the second batch and has not issued them.
    const int fs = ReservingInvoice(g, w, second, QStringLiteral("2"));

    TCostLotLogic logic(*c);
    auto rows = [&](int invoice) {
        const QDateTime run = logic.NewRun();
        logic.AddLots(run, Decimal(1), g, w, at(QStringLiteral("2030-02-04 00:00")), invoice);
        kel::db::Query q(*c, QStringLiteral("SELECT TYPDOKUMENTU || ':' || X_DOKUMENT_X_TOWAR || ' ' || ILOSC::text || ' ' "
                                            "|| CENAZAKUPU::text || ' ' || UWAGI FROM KOSZT_DETAILS "
                                            "WHERE EXETIME = CAST(:E AS timestamp) ORDER BY ID"));
        q.setParam(QStringLiteral("E"), run);
        q.open();
        QStringList out;
        for (bool ok = q.first(); ok; ok = q.next())
            out << q.field(0).asString();
        return out;
    };
    const QString a = QStringLiteral("10:%1 1.000 1.00 pierwsza (2030-02-01)").arg(first);
    EXPECT_EQ(rows(-1), (QStringList{a, QStringLiteral("10:%1 6.000 2.00 druga (2030-02-02)").arg(second)}));
    EXPECT_EQ(rows(fs), (QStringList{a, QStringLiteral("10:%1 4.000 2.00 druga (2030-02-02)").arg(second)}));
    // Another invoice sees the whole batch.
    EXPECT_EQ(rows(fs + 1000), rows(-1));

    // Every request starts on an empty table of its own connection.
    const QDateTime old = logic.NewRun();
    logic.AddLots(old, Decimal(1), g, w, at(QStringLiteral("2030-02-04 00:00")), -1);
    logic.NewRun();
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM KOSZT_DETAILS")).toInt(), 0);
}

TEST_F(CostLotContract, RemarksOfTheDeliveriesThatMakeUpTheStockNewestFirst)
{
    const int w = Warehouse();
    const int g = Goods();
    Receipt(w, QStringLiteral("2020-03-01 10:00"), g, QStringLiteral("4"), QStringLiteral("1.00"), 0,
            QStringLiteral("stara"), QStringLiteral("P/7"));
    Receipt(w, QStringLiteral("2020-03-02 10:00"), g, QStringLiteral("2"), QStringLiteral("1.00"), 0, QString());
    Receipt(w, QStringLiteral("2020-03-03 10:00"), g, QStringLiteral("3"), QStringLiteral("1.00"), 0,
            QStringLiteral("nowa"), QStringLiteral("P/9"));
    // The walk counts what is in stock now: the deliveries lie in the past.
    const QString p7 = text(*c, QStringLiteral("SELECT KEL_DOC_NR(10, 0, 'P/7')"));
    const QString p9 = text(*c, QStringLiteral("SELECT KEL_DOC_NR(10, 0, 'P/9')"));
    auto remarks = [&](const char* stock) {
        return text(*c, QStringLiteral("SELECT KEL_OSTATNIE_UWAGI(CAST(:S AS numeric), :T, :M)"),
                    {QString::fromLatin1(stock), g, w});
    };
    // A delivery without remarks still puts its line break in.
    EXPECT_EQ(remarks("9"), QStringLiteral("1) nowa (%1 z dnia 2020-03-03)\n\n2) stara (%2 z dnia 2020-03-01)").arg(p9, p7));
    EXPECT_EQ(remarks("2"), QStringLiteral("1) nowa (%1 z dnia 2020-03-03)").arg(p9));
    EXPECT_EQ(remarks("0"), QString());
}

TEST_F(CostLotContract, FirstInFirstOutFillCoversAShortIssueAndFollowsABackDatedOne)
{
    const int w = Warehouse();
    {
        const int g = Goods(QStringLiteral("Za mało"), QStringLiteral("ZM"), QStringLiteral("1.50"));
        const int pz = Receipt(w, QStringLiteral("2030-04-01 10:00"), g, QStringLiteral("10"), QStringLiteral("2.00"));
        const int wz = Issue(w, QStringLiteral("2030-04-02 10:00"), g, QStringLiteral("12"));
        // What no delivery covers is one row of kind 0 at the card's purchase price.
        EXPECT_EQ(Layers(11, wz), (QStringList{QStringLiteral("10:%1 10.000 2.00").arg(pz),
                                               QStringLiteral("0:0 2.000 1.50")}));
    }
    const int g = Goods(QStringLiteral("Wstecz"), QStringLiteral("WS"));
    const int a = Receipt(w, QStringLiteral("2030-04-01 10:00"), g, QStringLiteral("5"), QStringLiteral("1.00"));
    const int b = Receipt(w, QStringLiteral("2030-04-02 10:00"), g, QStringLiteral("5"), QStringLiteral("2.00"));
    const int later = Issue(w, QStringLiteral("2030-04-05 10:00"), g, QStringLiteral("4"));
    EXPECT_EQ(Layers(11, later), QStringList{QStringLiteral("10:%1 4.000 1.00").arg(a)});
    // An issue dated before it takes the oldest delivery first; the later
    // issue is filled again from what is left.
    const int earlier = Issue(w, QStringLiteral("2030-04-03 10:00"), g, QStringLiteral("3"));
    EXPECT_EQ(Layers(11, earlier), QStringList{QStringLiteral("10:%1 3.000 1.00").arg(a)});
    EXPECT_EQ(Layers(11, later), (QStringList{QStringLiteral("10:%1 2.000 1.00").arg(a),
                                              QStringLiteral("10:%1 2.000 2.00").arg(b)}));
}
