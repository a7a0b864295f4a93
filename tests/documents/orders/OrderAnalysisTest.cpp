// The demand analysis of the purchase order picker: one query over the
// supplier's goods, run against the test database with bound periods.

#include "tests/documents/orders/OrderFixture.h"

#include "documents/orders/OrderQueries.h"
#include "documents/orders/OrderShape.h"
#include "platform/db/Query.h"

#include <QMap>

namespace {

using kel::orders::PeriodIntervalText;

// Dates are counted back from today, so a receipt or an issue keeps its place inside or outside
// the analysed periods whenever the tests run.
QString daysAgo(int Days, const QString& Time = QStringLiteral("10:00"))
{
    return QDate::currentDate().addDays(-Days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + Time;
}

class OrderAnalysis : public kel::ordertest::OrderFixture {
protected:
    // With these defaults the forecast equals what was sold: 50 issued within the 10 days of sales
    // make 5 a day, and lead and supply together look 5 + 5 = 10 days ahead, so 50 again. A case
    // changes just the member it is about.
    struct Params {
        QString sales = PeriodIntervalText(10, 0);
        QString lead = PeriodIntervalText(5, 0);
        QString supply = PeriodIntervalText(5, 0);
        bool min = false;
        bool max = false;
        bool round = true;
    };

    // Goods id -> "Do zamówienia" of every row the analysis lists for the
    // supplier.
    QMap<int, QString> analyse(int Supplier, const Params& P)
    {
        kel::db::Query q(*c, kel::orders::OrderPickerAnalysisSql());
        // The periods, the three switches and the supplier come from the caller. The other values
        // stay the same in each call, so a difference between two results can't come from them.
        const QVariantMap values{
            {QStringLiteral("OKRES_SPRZEDAZY"), P.sales},
            {QStringLiteral("OKRES_REALIZACJI"), P.lead},
            {QStringLiteral("OKRES_ZAOPATRZENIA"), P.supply},
            {QStringLiteral("MIN"), P.min},
            {QStringLiteral("MAX"), P.max},
            {QStringLiteral("CALKOWITA_ILOSC_ZAMOWIENIA"), P.round},
            {QStringLiteral("DOSTAWCA"), Supplier},
            {QStringLiteral("PRODUCENT"), QString()},
            {QStringLiteral("GRUPA_ID"), 0},
            {QStringLiteral("ZMWID"), 0},
            {QStringLiteral("FILTER"), QString()},
            {QStringLiteral("FILTER_WORDS"), false},
            {QStringLiteral("POKAZUKRYTYCH"), true},
            {QStringLiteral("ZEROWE"), true},
            {QStringLiteral("B_USLUGA"), 0},
        };
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        QMap<int, QString> out;
        // The quantity is kept as text, so the expectations check its three decimals too: "6.000"
        // and not "6". Should a goods id come twice, the later row would replace the earlier one
        // in the map.
        for (q.first(); !q.eof(); q.next())
            out.insert(q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("ILOSC_DO_ZAMOWIENIA")).asString());
        return out;
    }

    // Goods of the supplier with Stock received a month ago and Sold of it
    // issued three days ago.
    int stocked(const QString& Name, const QString& Received, const QString& Sold, bool Linked = true)
    {
        // The text "0" means no receipt or no issue at all, and it is compared as text: "0.000"
        // would write a document. The receipt of 30 days ago lies before both sales periods used
        // here (7 and 10 days), the issue of 3 days ago within both.
        const int g = Goods(Name);
        if (Linked)
            link(g, supplier);
        if (Received != QLatin1String("0"))
            Receipt(w, daysAgo(30), g, Received, QStringLiteral("1.00"));
        // Without an issue lastIssueLine keeps the id from an earlier call, so a caller that needs
        // it reads it right after stocking goods that were sold.
        if (Sold != QLatin1String("0"))
            lastIssueLine = Issue(w, daysAgo(3), g, Sold);
        return g;
    }
    void setMinMax(int Goods, const QVariant& Min, const QVariant& Max)
    {
        // A null Min or Max switches its rule off and stores no value. QVariant(0) is not null, so
        // it gives a rule that is on with the value 0, which the "maximum 0" case depends on.
        kel::test::exec(*c,
                        QStringLiteral("UPDATE TOWAR SET B_MINIMALNY = :BN, STAN_MINIMALNY = CAST(:N AS numeric), "
                                       "B_MAKSYMALNY = :BX, STAN_MAKSYMALNY = CAST(:X AS numeric) WHERE ID = :T"),
                        {!Min.isNull(), Min, !Max.isNull(), Max, Goods});
    }

    // A committed sales order of a customer with one open line of the goods.
    void customerOrder(int Goods, const QString& Quantity)
    {
        // The customer is made on the first call and shared by the later orders of the same test.
        // Each test has a fixture object of its own, so buyer starts at 0 again.
        if (buyer == 0)
            buyer = Customer(QStringLiteral("Odbiorca"));
        const int zmo = kel::test::insertId(
            *c,
            QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS) "
                           "VALUES (:F, LOCALTIMESTAMP, 'ZMO/1', 1, -1, 1, 1)"),
            {buyer});
        kel::test::exec(*c,
                        QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, LP, X_TOWAR, ILOSC, CENANETTO, X_ZM_STATUS) "
                                       "VALUES (:Z, 1, :T, CAST(:Q AS numeric), 1, 1)"),
                        {zmo, Goods, Quantity});
    }

    // Id of the issue line written last by stocked(). A customer's return has to point at it.
    int lastIssueLine = 0;
    int buyer = 0;
};

// Units 0, 1 and 2 give day, week and month, and the word stays singular after any number. The
// function needs nothing but its two numbers, so no fixture is set up.
TEST(OrderPeriods, ThePeriodIsANumberAndAUnitAsAnIntervalText)
{
    EXPECT_EQ(PeriodIntervalText(3, 0), QStringLiteral("3 day"));
    EXPECT_EQ(PeriodIntervalText(2, 1), QStringLiteral("2 week"));
    EXPECT_EQ(PeriodIntervalText(1, 2), QStringLiteral("1 month"));
    // A number below 1 reads as 1; an unknown unit as a week.
    EXPECT_EQ(PeriodIntervalText(0, 0), QStringLiteral("1 day"));
    EXPECT_EQ(PeriodIntervalText(4, 7), QStringLiteral("4 week"));
}

TEST_F(OrderAnalysis, TheProposalFollowsTheMinimumMaximumAndRoundingRules)
{
    struct Case {
        const char* name;
        const char* received;
        const char* sold;
        QVariant min, max;
        const char* onPurchaseOrder;  // open purchase order quantity, "0" none
        Params params;
        // An empty optional expects the goods to be absent from the list, which is not the same as
        // being listed with a proposal of 0.
        std::optional<QString> proposed;  // none: not listed
        const char* onSalesOrder = "0";   // open customer order quantity
    };
    Params minOn;
    minOn.min = true;
    Params maxOn;
    maxOn.max = true;
    // The expected 1.287 shows where the rounding happens: 3 sold in 7 days is taken as 0.429 a
    // day, and 0.429 times 3 days is 1.287. Multiplying the unrounded 3/7 would give 1.286.
    Params fraction;  // 3 sold in 7 days, 3 days ahead: 1.287
    fraction.sales = PeriodIntervalText(7, 0);
    fraction.lead = PeriodIntervalText(2, 0);
    fraction.supply = PeriodIntervalText(1, 0);
    Params fractionExact = fraction;
    fractionExact.round = false;
    // Stock and open purchase orders lower a proposal, open customer orders raise it: 10 - 4 - 5 =
    // 1, 10 - 4 + 3 = 9, 50 - 20 + 10 = 40. Goods with 50 received and 50 sold have no stock left
    // to take off. A maximum of 30 cuts the forecast of 50 to 30, but only with the MAX switch on.
    const Case cases[] = {
        {"minimum 10, no sales, stock 4", "4", "0", QVariant(10), QVariant(), "0", minOn, QStringLiteral("6.000")},
        // what is ordered already counts as coming in
        {"minimum 10, stock 4, 5 on order", "4", "0", QVariant(10), QVariant(), "5", minOn, QStringLiteral("1.000")},
        {"minimum not considered", "4", "0", QVariant(10), QVariant(), "0", Params{}, std::nullopt},
        {"maximum 0 never", "50", "50", QVariant(), QVariant(0), "0", maxOn, std::nullopt},
        {"forecast 50, maximum 30", "50", "50", QVariant(), QVariant(30), "0", maxOn, QStringLiteral("30.000")},
        {"forecast 50, no rule", "50", "50", QVariant(), QVariant(30), "0", Params{}, QStringLiteral("50.000")},
        {"forecast less the open order", "50", "50", QVariant(), QVariant(), "20", Params{}, QStringLiteral("30.000")},
        // what customers' orders wait for is ordered too
        {"forecast and a customer's open order", "50", "50", QVariant(), QVariant(), "0", Params{},
         QStringLiteral("60.000"), "10"},
        {"forecast, a customer's and a supplier's order", "50", "50", QVariant(), QVariant(), "20", Params{},
         QStringLiteral("40.000"), "10"},
        {"minimum 10, stock 4, 3 promised to a customer", "4", "0", QVariant(10), QVariant(), "0", minOn,
         QStringLiteral("9.000"), "3"},
        {"fraction rounded", "3", "3", QVariant(), QVariant(), "0", fraction, QStringLiteral("1.000")},
        {"fraction kept", "3", "3", QVariant(), QVariant(), "0", fractionExact, QStringLiteral("1.287")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new supplier for each case keeps the goods and orders of earlier cases out of its
        // list. It goes into the fixture's member because stocked() links the goods to that one.
        supplier = Supplier(unique(QStringLiteral("Dostawca")));
        const int g = stocked(QString::fromLatin1(k.name), QString::fromLatin1(k.received), QString::fromLatin1(k.sold));
        setMinMax(g, k.min, k.max);
        if (QString::fromLatin1(k.onPurchaseOrder) != QLatin1String("0"))
            committedOrder(supplier, {{g, QString::fromLatin1(k.onPurchaseOrder)}});
        if (QString::fromLatin1(k.onSalesOrder) != QLatin1String("0"))
            customerOrder(g, QString::fromLatin1(k.onSalesOrder));
        const QMap<int, QString> rows = analyse(supplier, k.params);
        // A missing row ends the whole test here, as value() would otherwise compare an empty text
        // with the expected quantity.
        if (k.proposed) {
            ASSERT_TRUE(rows.contains(g));
            EXPECT_EQ(rows.value(g), *k.proposed);
        } else {
            EXPECT_FALSE(rows.contains(g)) << rows.value(g).toStdString();
        }
    }
}

TEST_F(OrderAnalysis, InvoicedPurchaseOrderLinesAndCustomerReturnsCountAsTheyShould)
{
    // 50 sold, 20 of it returned by the customer: 30 sold, 20 in stock,
    // 10 to order.
    const int returned = stocked(QStringLiteral("Zwracany"), QStringLiteral("50"), QStringLiteral("50"));
    // Taken now, because the next stocked() call with a sale overwrites lastIssueLine.
    const int issueLine = lastIssueLine;
    kel::test::MasterData::Receipt r;
    r.warehouse = w;
    r.date = daysAgo(2);
    r.subtype = 2;
    const int back = md->receiptLine(md->receipt(r), returned, QStringLiteral("20"), QStringLiteral("1.00"));
    // The link to the issue line ties the return to its sale. The 20 pieces must count twice: off
    // the sales (50 - 20 = 30) and as stock (30 - 20 = 10). Counting them in just one of the two
    // places would propose 30.
    kel::test::exec(*c, QStringLiteral("UPDATE PZ_X_TOWAR SET X_WZ_X_TOWAR = :W WHERE ID = :L"), {issueLine, back});
    Settle();
    // 50 sold and 30 on a purchase order of which 25 is invoiced: 5 still
    // coming, 45 to order.
    const int invoiced = stocked(QStringLiteral("Fakturowany"), QStringLiteral("50"), QStringLiteral("50"));
    const int order = committedOrder(supplier, {{invoiced, QStringLiteral("30")}});
    const int fz = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_WALUTA, KURSWALUTY, NR, IDX, X_ZMW) "
                           "VALUES (LOCALTIMESTAMP, CURRENT_DATE, :F, -1, 1, 'FZ/9', 9, :Z)"),
        {supplier, order});
    // X_ZMW_X_POZYCJA names the order line this invoice line fulfils, so 25 of the 30 ordered are
    // no longer awaited.
    kel::test::exec(*c,
                    QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, X_ZMW_X_POZYCJA) "
                                   "VALUES (:F, 1, :T, 25, 1, :L)"),
                    {fz, invoiced, orderLine(order, invoiced)});
    // Sold a lot, but not the supplier's.
    const int foreign = stocked(QStringLiteral("Cudzy"), QStringLiteral("50"), QStringLiteral("50"), false);

    const QMap<int, QString> rows = analyse(supplier, Params{});
    // Goods missing from the map read as an empty text, so these comparisons also fail when a row
    // is not listed.
    EXPECT_EQ(rows.value(returned), QStringLiteral("10.000"));
    EXPECT_EQ(rows.value(invoiced), QStringLiteral("45.000"));
    EXPECT_FALSE(rows.contains(foreign));
}

} // namespace
