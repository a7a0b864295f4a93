// The statements of the goods turnover report and of its detail window
// against real cost layers: what is sold, what it cost, for whom it
// counts, and which days the period holds.

#include "tests/reports/turnover/TurnoverFixture.h"

using namespace kel::test;

namespace {

// Adds nothing to the fixture and just names the suite. SetUp leaves a test in issuer mode with a
// new warehouse, so counting by assignments has to be switched on with setByIssuer(false). The
// view() and detail() helpers overwrite ByAssignments in their copy of the filter from that
// setting, so setting the field in a test has no effect.
class TurnoverQueries : public TurnoverFixture {};

// Traces one sale through its correction: 3 x 10.00 less 10.00 leaves a turnover of 20.00, and 3 x
// 4.00 less the 4.00 taken back leaves a cost of 8.00. The view has to combine four documents for
// this: invoice, issue, correction and return receipt.
TEST_F(TurnoverQueries, ACorrectionWithAReturnReceiptCostsTheSaleLessTheReturnedValue)
{
    const int customer = md().customer();
    const int item = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    receipt(item, QStringLiteral("10"), QStringLiteral("4.00"));
    const Sale s = sale(customer, item, QStringLiteral("3"), QStringLiteral("10.00"), QStringLiteral("2031-03-05 10:00"));
    const int kfs = correction(s.Invoice, customer, item, QStringLiteral("-1"), QStringLiteral("-10.00"),
                               QStringLiteral("2031-03-20 10:00"), QStringLiteral("1"), QStringLiteral("10.00"));
    // Written before allocate(), like the other documents, because the layers are computed from
    // what exists at that moment. The helper links the receipt to the correction through PZ_X_KFS
    // and gives it subtype 2, which sets it apart from an ordinary external receipt.
    returnReceipt(kfs, customer, item, QStringLiteral("1"), QStringLiteral("4.00"), QStringLiteral("2031-03-20 10:00"));
    allocate();
    // Checks the layers themselves before any report reads them. It is an ASSERT because the
    // expected costs below rest on this 12.00; if the allocation differs, their failures would
    // point at the wrong place. WYD_TYP 11 selects issue lines, the same number the detail returns
    // as typ for an issue.
    ASSERT_EQ(value(QStringLiteral("SELECT SUM(KOSZT) FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"),
                    {s.IssueLine})
                  .toString(),
              QStringLiteral("12.00"))
        << "the issue drew three at 4.00 from the receipt";

    const QVariantMap r = rowOf(view(TTurnoverView::SalesByGoods, march()), item);
    ASSERT_FALSE(r.isEmpty());
    // Three sold less one corrected. Quantities are compared as numbers, so their printed scale
    // does not matter, while money is compared as text and must come with two decimals.
    EXPECT_EQ(text(r, "ilosc").toDouble(), 2.0);
    EXPECT_EQ(text(r, "wartoscnetto"), QStringLiteral("20.00"));
    EXPECT_EQ(text(r, "koszt"), QStringLiteral("8.00")) << "12.00 issued less 4.00 taken back";
    // Markup in percent of the cost: (20.00 - 8.00) / 8.00 = 150.00. The profit as an amount is
    // zysk2, 20.00 - 8.00 = 12.00.
    EXPECT_EQ(text(r, "zysk"), QStringLiteral("150.00"));
    EXPECT_EQ(text(r, "zysk2"), QStringLiteral("12.00"));
    EXPECT_EQ(r.value(QStringLiteral("kosztzero")).toInt(), 0);

    // The group view sums the same figures; a return receipt is no external receipt.
    const QVariantMap g = rowOf(view(TTurnoverView::SalesByGroup, march()), -1);
    // Goods assigned to no group are gathered in a row whose ID is -1, which is why rowOf() was
    // asked for that number. With one item in it, the row must repeat the item's own figures.
    EXPECT_EQ(text(g, "koszt"), QStringLiteral("8.00"));
    EXPECT_EQ(text(g, "zysk"), QStringLiteral("150.00"));
    EXPECT_TRUE(g.value(QStringLiteral("grupa")).isNull()) << "goods without a group";
    // The period starts in January so that the February receipt falls inside it. The return of 20
    // March lies in it too and would raise the value to 44.00 if it were counted.
    EXPECT_EQ(text(rowOf(view(TTurnoverView::ReceiptsByGoods, {.From = QDate(2031, 1, 1), .To = QDate(2031, 3, 31)}),
                         item),
                   "wartoscnetto"),
              QStringLiteral("40.00"))
        << "only the external receipt of ten at 4.00";
}

// A receipt priced 0.00 still makes a cost layer, so the cost is a real 0.00 and not Null. The two
// must stay distinct: 0.00 means the goods cost nothing, while Null is what the view gives when
// costs are hidden.
TEST_F(TurnoverQueries, GoodsOfNoCostShowNoMarkupTheWholeTurnoverAsProfitAndCountTheirEmptyLayers)
{
    const int customer = md().customer();
    const int gift = md().goods({.name = QStringLiteral("Gratis"), .symbol = QStringLiteral("G0")});
    receipt(gift, QStringLiteral("5"), QStringLiteral("0.00"));
    sale(customer, gift, QStringLiteral("2"), QStringLiteral("7.50"), QStringLiteral("2031-03-10 12:00"));
    allocate();

    const QVariantMap r = rowOf(view(TTurnoverView::SalesByGoods, march()), gift);
    EXPECT_EQ(text(r, "koszt"), QStringLiteral("0.00"));
    // Markup divides by the cost, so a cost of 0 has to give Null rather than a division error.
    // The profit needs no division and equals the turnover, 2 x 7.50 = 15.00.
    EXPECT_TRUE(r.value(QStringLiteral("zysk")).isNull()) << "no markup on a cost of 0";
    EXPECT_EQ(text(r, "zysk2"), QStringLiteral("15.00"));
    EXPECT_GT(r.value(QStringLiteral("kosztzero")).toInt(), 0);

    // Without the right to see costs nothing of the cost is computed.
    TTurnoverFilter hidden = march();
    // march() leaves Costs at its default, under which the view above returned costs. Switching it
    // off must empty the cost columns without losing the row or its turnover.
    hidden.Costs = false;
    const QVariantMap h = rowOf(view(TTurnoverView::SalesByGoods, hidden), gift);
    EXPECT_EQ(text(h, "wartoscnetto"), QStringLiteral("15.00"));
    EXPECT_TRUE(h.value(QStringLiteral("koszt")).isNull());
    EXPECT_TRUE(h.value(QStringLiteral("kosztzero")).isNull());
}

// Costs can be narrowed by customer or by customer group. With both chosen the turnover is still
// reported, but cost, markup and profit are Null, so code reading this view must be ready for a
// row with a value and no cost.
TEST_F(TurnoverQueries, TheCostFollowsTheCustomerOrTheCustomerGroupAndIsEmptyWithBoth)
{
    const int inGroup = md().customer({.name = QStringLiteral("Hurtownia")});
    const int outside = md().customer({.name = QStringLiteral("Detalista")});
    const int group = customerGroup(QStringLiteral("Hurt"));
    customerInGroup(inGroup, group);
    const int item = md().goods({.name = QStringLiteral("Wiertło"), .symbol = QStringLiteral("W6")});
    receipt(item, QStringLiteral("2"), QStringLiteral("3.00"));
    // The later date makes this the second layer. The group's sale of 3 March therefore takes the
    // two pieces at 3.00 (6.00) and the outside sale of 4 March the two at 5.00 (10.00). Swapping
    // the dates of the receipts or of the sales would swap the expected costs.
    receipt(item, QStringLiteral("2"), QStringLiteral("5.00"), QStringLiteral("2031-02-02 08:00"));
    sale(inGroup, item, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-03 09:00"));
    sale(outside, item, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-04 09:00"));
    allocate();

    // An empty cost here stands for a row that must be missing altogether, not for a row with a
    // Null cost.
    struct Case {
        const char* name;
        int customer;
        int group;
        QString net;
        QString cost;
    } cases[] = {
        {"all", 0, 0, QStringLiteral("40.00"), QStringLiteral("16.00")},
        {"customer", outside, 0, QStringLiteral("20.00"), QStringLiteral("10.00")},
        {"group", 0, group, QStringLiteral("20.00"), QStringLiteral("6.00")},
        {"both", outside, group, QString(), QString()},
    };
    for (const Case& c : cases) {
        TTurnoverFilter f = march();
        f.CustomerId = c.customer;
        f.CustomerGroupId = c.group;
        const QVariantMap r = rowOf(view(TTurnoverView::SalesByGoods, f), item);
        EXPECT_EQ(text(r, "wartoscnetto"), c.net) << c.name;
        EXPECT_EQ(text(r, "koszt"), c.cost) << c.name;
        // text() returns an empty string both for a Null and for a field of a missing row, so the
        // two comparisons above cannot tell these apart. The check on the row itself does.
        if (c.cost.isEmpty()) {
            EXPECT_TRUE(r.isEmpty()) << "the outside customer is in no group: no row";
            continue;
        }
        // The profit is derived from the case's own figures and printed with two decimals to match
        // the server's text, for example 20.00 - 6.00 gives "14.00" for the group.
        EXPECT_EQ(text(r, "zysk2"), QString::number(c.net.toDouble() - c.cost.toDouble(), 'f', 2)) << c.name;
    }

    // A customer of the group chosen alone and with the group: the cost is empty then.
    TTurnoverFilter both = march();
    // Unlike the "both" case of the table, this customer belongs to the group, so the row exists
    // and its 20.00 is counted. That shows the Null cost comes from the combination of filters and
    // not from a lack of matching sales.
    both.CustomerId = inGroup;
    both.CustomerGroupId = group;
    const QVariantMap r = rowOf(view(TTurnoverView::SalesByGoods, both), item);
    EXPECT_EQ(text(r, "wartoscnetto"), QStringLiteral("20.00"));
    EXPECT_TRUE(r.value(QStringLiteral("koszt")).isNull());
    EXPECT_TRUE(r.value(QStringLiteral("zysk")).isNull());
    EXPECT_TRUE(r.value(QStringLiteral("zysk2")).isNull());
}

// Two salespeople: Anna issues the invoice of her own customer; Bogdan
// issues the one of a customer assigned to Anna, who handles only the
// hammer of that customer when she has goods assignments there.
TEST_F(TurnoverQueries, TheSalespersonCountsByIssuerOrByAssignmentsAsTheCompanySettingSays)
{
    const int anna = md().user(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("Nowak"));
    const int bogdan = md().user(QStringLiteral("bogdan"), QStringLiteral("Bogdan"), QStringLiteral("Lis"));
    const int own = md().customer({.name = QStringLiteral("Własny")});
    const int handled = md().customer({.name = QStringLiteral("Prowadzony")});
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    const int saw = md().goods({.name = QStringLiteral("Piła"), .symbol = QStringLiteral("P1")});
    receipt(hammer, QStringLiteral("10"), QStringLiteral("2.00"));
    receipt(saw, QStringLiteral("10"), QStringLiteral("3.00"));
    // The quantities 1, 2 and 3 at one price give 10.00, 20.00 and 30.00, so a wrong result shows
    // which sale was counted or left out.
    sale(own, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2031-03-02 10:00"), anna);
    sale(handled, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-03 10:00"), bogdan);
    sale(handled, saw, QStringLiteral("3"), QStringLiteral("10.00"), QStringLiteral("2031-03-04 10:00"), bogdan);
    // Without goods this assigns the whole customer. The customer "Własny" is deliberately not
    // assigned to Anna: her own invoice there counts by issuer but drops out when assignments
    // decide.
    assign(anna, handled);
    allocate();

    // view() reads the company setting when it is called, so the same lambda gives different rows
    // after setByIssuer(). The setting has to be switched before the call.
    const auto forAnna = [&](int Goods) {
        TTurnoverFilter f = march();
        f.SalespersonId = anna;
        return rowOf(view(TTurnoverView::SalesByGoods, f), Goods);
    };
    // An empty sawNet means Anna gets nothing for the saw. The comparison accepts a missing row as
    // well as a Null value, since text() yields an empty string for both.
    struct Case {
        const char* name;
        bool byIssuer;
        bool goodsAssigned;
        QString hammerNet, hammerCost, sawNet;
    } cases[] = {
        {"by issuer", true, false, QStringLiteral("10.00"), QStringLiteral("2.00"), QString()},
        {"by issuer, goods assigned", true, true, QStringLiteral("10.00"), QStringLiteral("2.00"), QString()},
        {"by assignments", false, false, QStringLiteral("20.00"), QStringLiteral("4.00"), QStringLiteral("30.00")},
        {"by assignments, goods assigned", false, true, QStringLiteral("20.00"), QStringLiteral("4.00"), QString()},
    };
    for (const Case& c : cases) {
        // Changes the database row and the program's copy together. Changing one alone could leave
        // the SQL and the ByAssignments flag following different rules.
        setByIssuer(c.byIssuer);
        // Clears the goods assignments left by the previous case, so the cases do not depend on
        // their order. The assignment of the customer stays, and assign() below finds it and adds
        // just the goods row.
        exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_FIRMA_X_TOWAR WHERE X_UZYTKOWNIK = :U"), {anna});
        if (c.goodsAssigned)
            assign(anna, handled, hammer);
        // By issuer the hammer brings Anna's own 1 x 10.00 at a cost of 2.00. By assignments it
        // brings Bogdan's 2 x 10.00 at a cost of 4.00, because he sold to the customer she
        // handles.
        EXPECT_EQ(text(forAnna(hammer), "wartoscnetto"), c.hammerNet) << c.name;
        EXPECT_EQ(text(forAnna(hammer), "koszt"), c.hammerCost) << c.name;
        // Bogdan's 3 x 10.00 for the saw reaches Anna through the customer's assignment. Once she
        // has a goods row for that customer naming the hammer, the saw no longer counts for her.
        EXPECT_EQ(text(forAnna(saw), "wartoscnetto"), c.sawNet) << c.name;

        // The issue view and the detail follow the same rule.
        TTurnoverFilter f = march();
        f.SalespersonId = anna;
        // The issue view values goods at what they cost, so its wartoscnetto is compared with the
        // expected cost and not with the sales value.
        EXPECT_EQ(text(rowOf(view(TTurnoverView::IssuesByGoods, f), hammer), "wartoscnetto"), c.hammerCost) << c.name;
        const TTurnoverRows d = detail(TTurnoverKind::Sales, false, hammer, f);
        // One invoice matches under either rule. The ASSERT also protects the access to d[0] that
        // follows.
        ASSERT_EQ(d.size(), 1) << c.name;
        EXPECT_EQ(text(d[0], "wartoscnetto"), c.hammerNet) << c.name;
    }
    // Everyone's turnover without a salesperson.
    const QVariantMap all = rowOf(view(TTurnoverView::SalesByGoods, march()), hammer);
    // The last case left the setting on assignments, yet with no salesperson chosen both hammer
    // sales count: 10.00 + 20.00, at a cost of 3 x 2.00.
    EXPECT_EQ(text(all, "wartoscnetto"), QStringLiteral("30.00"));
    EXPECT_EQ(text(all, "koszt"), QStringLiteral("6.00"));
}

// The view costs all its goods in one pass; each item must get what the
// one-item functions give it, for every choice of customer, group and
// salesperson, returns and empty layers included.
TEST_F(TurnoverQueries, EveryGoodsItemCostsWhatTheOneItemFunctionsGiveIt)
{
    const int anna = md().user(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("Nowak"));
    const int inGroup = md().customer({.name = QStringLiteral("Hurtownia")});
    const int outside = md().customer({.name = QStringLiteral("Detalista")});
    const int group = customerGroup(QStringLiteral("Hurt"));
    customerInGroup(inGroup, group);
    assign(anna, outside);
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    const int saw = md().goods({.name = QStringLiteral("Piła"), .symbol = QStringLiteral("P1")});
    const int gift = md().goods({.name = QStringLiteral("Gratis"), .symbol = QStringLiteral("G0")});
    receipt(hammer, QStringLiteral("3"), QStringLiteral("2.00"));
    // The first layer holds three pieces, so the sale of four below has to cross into this one: 3
    // x 2.00 + 1 x 2.50 = 8.50. A cost computed from a single layer price would not match.
    receipt(hammer, QStringLiteral("10"), QStringLiteral("2.50"), QStringLiteral("2031-02-02 08:00"));
    receipt(saw, QStringLiteral("10"), QStringLiteral("3.33"));
    receipt(gift, QStringLiteral("10"), QStringLiteral("0.00"));
    const Sale s = sale(inGroup, hammer, QStringLiteral("4"), QStringLiteral("10.00"), QStringLiteral("2031-03-02 10:00"));
    sale(outside, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-03 10:00"), anna);
    sale(outside, saw, QStringLiteral("3"), QStringLiteral("10.00"), QStringLiteral("2031-03-04 10:00"));
    sale(inGroup, gift, QStringLiteral("1"), QStringLiteral("5.00"), QStringLiteral("2031-03-05 10:00"), anna);
    const int kfs = correction(s.Invoice, inGroup, hammer, QStringLiteral("-1"), QStringLiteral("-10.00"),
                               QStringLiteral("2031-03-20 10:00"), QStringLiteral("1"), QStringLiteral("10.00"));
    // The return is priced 2.25, which is neither layer's price, so the total shows that the
    // receipt's own value is deducted and not a price taken from the issue.
    returnReceipt(kfs, inGroup, hammer, QStringLiteral("1"), QStringLiteral("2.25"), QStringLiteral("2031-03-20 10:00"));
    allocate();

    // An SQL literal pasted into the function calls as the end of the period. It stands for the
    // same last day that march() gives the view as a date.
    const QString end = QStringLiteral("timestamp '2031-03-31 23:59:59'");
    struct Case {
        const char* name;
        bool byIssuer;
        int salesperson;
        int customer;
        int group;
        // The cases for issuer and assignments share one call. What differs between them is the
        // company setting in the database, which is why setByIssuer() must run before the function
        // is queried.
        QString oneItem;  // the one-item function for :T, its other arguments :F, :G, :U
    } cases[] = {
        {"all", true, 0, 0, 0, QStringLiteral("KEL_KOSZT_TOWARU(:T, '2031-03-01', :E, 0)")},
        {"customer", true, 0, inGroup, 0, QStringLiteral("KEL_KOSZT_FIRMA_TOWAR(:F, :T, '2031-03-01', :E, 0)")},
        {"group", true, 0, 0, group, QStringLiteral("KEL_KOSZT_GRUPAFIRM_TOWAR(:G, :T, '2031-03-01', :E, 0)")},
        {"issuer", true, anna, 0, 0, QStringLiteral("KEL_KOSZT_TOWARU(:T, '2031-03-01', :E, :U)")},
        {"assignments", false, anna, 0, 0, QStringLiteral("KEL_KOSZT_TOWARU(:T, '2031-03-01', :E, :U)")},
    };
    for (const Case& c : cases) {
        setByIssuer(c.byIssuer);
        TTurnoverFilter f = march();
        f.SalespersonId = c.salesperson;
        f.CustomerId = c.customer;
        f.CustomerGroupId = c.group;
        const TTurnoverRows rows = view(TTurnoverView::SalesByGoods, f);
        // The comparisons below run over the rows the view returned, so an empty result would pass
        // without checking anything.
        ASSERT_FALSE(rows.isEmpty()) << c.name;
        // Works on a copy because the case is const and replace() changes the string in place. The
        // :T placeholder is left alone and bound to the item of each row.
        const QString oneItem = QString(c.oneItem)
                                    .replace(QStringLiteral(":E"), end)
                                    .replace(QStringLiteral(":F"), QString::number(inGroup))
                                    .replace(QStringLiteral(":G"), QString::number(group))
                                    .replace(QStringLiteral(":U"), QString::number(anna));
        for (const QVariantMap& r : rows) {
            const QVariant id = r.value(QStringLiteral("id"));
            // The cast to text lets the function's result be compared as printed, scale included.
            // A Null would read as an empty string on both sides.
            EXPECT_EQ(text(r, "koszt"), value(QStringLiteral("SELECT CAST(%1 AS text)").arg(oneItem), {id}).toString())
                << c.name << " " << text(r, "nazwa").toStdString();
            // The count of empty layers is asked for by item and period alone. The view must agree
            // with it under each filter, so kosztzero is not narrowed by customer, group or
            // salesperson.
            EXPECT_EQ(r.value(QStringLiteral("kosztzero")).toInt(),
                      value(QStringLiteral("SELECT KEL_KOSZT_TOWARU_ZERO(:T, '2031-03-01', %1)").arg(end), {id}).toInt())
                << c.name << " " << text(r, "nazwa").toStdString();
        }
    }
    // The last case switched the setting to assignments; the remaining checks go back to the
    // fixture's starting state.
    setByIssuer(true);
    // The hammer: four at 2.00, 2.00, 2.00, 2.50 to the group, less one back at 2.25; two at 2.50 to Anna's.
    EXPECT_EQ(text(rowOf(view(TTurnoverView::SalesByGoods, march()), hammer), "koszt"), QStringLiteral("11.25"));
    // The single gift issued drew on one layer priced 0.00, so exactly one empty layer is counted.
    EXPECT_EQ(rowOf(view(TTurnoverView::SalesByGoods, march()), gift).value(QStringLiteral("kosztzero")).toInt(), 1);
}

// The period has to include its whole last day, fractions of a second included, and stop before
// the next midnight. Turnover and cost must use the same limits; otherwise a sale could appear
// with its value and without its cost.
TEST_F(TurnoverQueries, TheLastMomentOfTheLastDayCountsInTurnoverAndCostAndTheNextMidnightInNeither)
{
    const int customer = md().customer();
    const int item = md().goods({.name = QStringLiteral("Śruba"), .symbol = QStringLiteral("S8")});
    receipt(item, QStringLiteral("10"), QStringLiteral("1.00"));
    // Lies after 23:59:59 but before midnight. A limit of 23:59:59 would lose it, and rounding to
    // whole seconds would move it to April. The sales of 1, 4 and 2 pieces make 5.00, 20.00 and
    // 10.00, so the sum tells which were counted.
    sale(customer, item, QStringLiteral("1"), QStringLiteral("5.00"), QStringLiteral("2031-03-31 23:59:59.6"));
    sale(customer, item, QStringLiteral("4"), QStringLiteral("5.00"), QStringLiteral("2031-04-01 00:00:00"));
    sale(customer, item, QStringLiteral("2"), QStringLiteral("5.00"), QStringLiteral("2031-02-28 23:59:59.9"));
    allocate();

    const QVariantMap r = rowOf(view(TTurnoverView::SalesByGoods, march()), item);
    EXPECT_EQ(text(r, "wartoscnetto"), QStringLiteral("5.00"));
    EXPECT_EQ(text(r, "koszt"), QStringLiteral("1.00"));
    // The detail window must hold the same documents as the view it is opened from, so its limits
    // are checked for sales and for issues too.
    EXPECT_EQ(detail(TTurnoverKind::Sales, false, item, march()).size(), 1);
    EXPECT_EQ(detail(TTurnoverKind::Issues, false, item, march()).size(), 1);
    EXPECT_EQ(text(rowOf(view(TTurnoverView::IssuesByGoods, march()), item), "wartoscnetto"), QStringLiteral("1.00"));

    // One day: the first of April alone.
    const QVariantMap april = rowOf(view(TTurnoverView::SalesByGoods, {.From = QDate(2031, 4, 1), .To = QDate(2031, 4, 1)}), item);
    // From and To on the same day cover that day from its midnight on: 4 x 5.00 sold at a cost of
    // 4 x 1.00, without the sale made 0.4 seconds earlier.
    EXPECT_EQ(text(april, "wartoscnetto"), QStringLiteral("20.00"));
    EXPECT_EQ(text(april, "koszt"), QStringLiteral("4.00"));
}

TEST_F(TurnoverQueries, TheFilterMatchesAnywhereInNameOrSymbolWithWildcards)
{
    const int customer = md().customer();
    struct Item {
        QString name, symbol;
        bool matched;
    } items[] = {
        {QStringLiteral("Farba"), QStringLiteral("F1"), true},     // "ar" in the name
        {QStringLiteral("Wkręt"), QStringLiteral("KA7"), true},    // "A7" in the symbol, any case
        {QStringLiteral("Piła"), QStringLiteral("P1"), false},     // "a" is last: "?" needs one more
        {QStringLiteral("Młotek"), QStringLiteral("M-1"), false},
    };
    QList<int> ids;
    for (const Item& i : items) {
        const int id = md().goods({.name = i.name, .symbol = i.symbol});
        ids.append(id);
        // No stock is received for these goods. The issue view must still list the matching ones,
        // so a row does not depend on a receipt.
        sale(customer, id, QStringLiteral("1"), QStringLiteral("1.00"), QStringLiteral("2031-03-10 10:00"));
    }
    allocate();
    TTurnoverFilter f = march();
    // The star stands for any run of characters and the question mark for exactly one. Because the
    // pattern may match anywhere in the text, what decides here is that some "a" is followed by
    // another character.
    f.Filter = QStringLiteral("*a?");
    for (TTurnoverView v : {TTurnoverView::SalesByGoods, TTurnoverView::IssuesByGoods}) {
        const TTurnoverRows r = view(v, f);
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ(!rowOf(r, ids[i]).isEmpty(), items[i].matched) << items[i].name.toStdString() << " view " << int(v);
    }
    // If the percent sign kept its SQL meaning, this would match goods such as "Farba" that
    // contain an "a". The view must be empty because no name or symbol has "a%" in it literally.
    f.Filter = QStringLiteral("a%");
    EXPECT_TRUE(view(TTurnoverView::SalesByGoods, f).isEmpty()) << "a typed % is a character";
}

TEST_F(TurnoverQueries, PurchasesCountInvoicesWithDiscountAndRateCorrectionsAndGoodsOnlyReceivedForAnInvoice)
{
    const int supplier = md().customer({.name = QStringLiteral("Dostawca"), .supplier = true});
    const int bought = md().goods({.name = QStringLiteral("Kupiony"), .symbol = QStringLiteral("K1")});
    const int received = md().goods({.name = QStringLiteral("Przyjęty"), .symbol = QStringLiteral("K2")});
    // RABAT is a fraction, so 0.1 takes off 10 percent, and KURSWALUTY 4 multiplies the values
    // into the report's currency. NRORG is the number the detail shows.
    const int fz = value(QStringLiteral("INSERT INTO FZ (DATA, NRORG, X_FIRMA, RABAT, KURSWALUTY) "
                                        "VALUES ('2031-03-05 10:00', 'FV/77', :F, 0.1, 4) RETURNING ID"),
                         {supplier})
                       .toInt();
    exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO) VALUES (:F, 1, :T, 3, 2.50)"),
         {fz, bought});
    const int kfz = value(QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, X_FZ, KURSWALUTY) "
                                         "VALUES ('2031-03-15 10:00', '1', :F, :Z, 4) RETURNING ID"),
                          {supplier, fz})
                        .toInt();
    // ILOSC and CENANETTO hold changes, not new values: 3 pieces at 2.50 become 2 at 3.00. The
    // line is worth the new value less the old, 6.00 - 7.50, before the rate.
    exec(QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, LP, X_TOWAR, ILOSC_OLD, ILOSC, CENANETTO_OLD, CENANETTO) "
                        "VALUES (:K, 1, :T, 3, -1, 2.50, 0.50)"),
         {kfz, bought});
    const int pz = receipt(received, QStringLiteral("6"), QStringLiteral("1.00"), QStringLiteral("2031-03-05 11:00"), 0,
                           supplier);
    // Ties the receipt to an invoice that has no line for these goods. They must then appear with
    // the received quantity of 6 and a value of 0.00.
    exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, fz});

    const TTurnoverRows r = view(TTurnoverView::PurchasesByGoods, march());
    // 4 x round(3 x 2.50 x 0.9, 2) = 27.00; 4 x (2 x 3.00 - 3 x 2.50) = -6.00.
    EXPECT_EQ(text(rowOf(r, bought), "wartoscnetto"), QStringLiteral("21.00"));
    EXPECT_EQ(text(rowOf(r, bought), "ilosc").toDouble(), 2.0);
    EXPECT_EQ(text(rowOf(r, received), "wartoscnetto"), QStringLiteral("0.00"));
    EXPECT_EQ(text(rowOf(r, received), "ilosc").toDouble(), 6.0);

    // The detail: the invoice under the supplier's number, without the header discount.
    const TTurnoverRows d = detail(TTurnoverKind::Purchases, false, bought, march());
    // The rows are read by position below, the invoice of 5 March first and the correction of 15
    // March second.
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(text(d[0], "nr"), QStringLiteral("FV/77"));
    // 4 x 3 x 2.50, while the view counts 27.00 for the same line after the discount. The detail
    // lines therefore need not add up to the view's figure.
    EXPECT_EQ(text(d[0], "wartoscnetto"), QStringLiteral("30.00"));
    EXPECT_EQ(text(d[1], "wartoscnetto"), QStringLiteral("-6.00"));
    EXPECT_EQ(d[1].value(QStringLiteral("typ")).toInt(), 6);
}

TEST_F(TurnoverQueries, IssuesCountExternalKindsAtCostAndReceiptsTheExternalOnesOfTheWarehouse)
{
    const int other = md().warehouse(QStringLiteral("Drugi"));
    const int customer = md().customer();
    const int item = md().goods({.name = QStringLiteral("Klej"), .symbol = QStringLiteral("KL")});
    receipt(item, QStringLiteral("20"), QStringLiteral("2.00"));
    receipt(item, QStringLiteral("5"), QStringLiteral("9.00"), QStringLiteral("2031-03-01 08:00"), 0, 0, -1, other);
    // Received at 2.00 like the first layer, so the cost of the issues is the same whichever of
    // the two they draw from.
    receipt(item, QStringLiteral("1"), QStringLiteral("2.00"), QStringLiteral("2031-03-01 09:00"), 1);  // internal
    for (int type : {0, 1, 2, 3, 4, 5}) {
        // These issues have no invoice behind them. The issue view has to count them from the
        // warehouse documents alone.
        const int wz = md().issue({.warehouse = warehouse, .date = QStringLiteral("2031-03-10 10:00"),
                                   .number = QStringLiteral("I/%1").arg(type), .customer = customer, .subtype = type});
        md().issueLine(wz, item, QStringLiteral("1"));
    }
    allocate();

    EXPECT_EQ(text(rowOf(view(TTurnoverView::IssuesByGoods, march()), item), "wartoscnetto"), QStringLiteral("8.00"))
        << "WZ, WZW, WZD and WZE at 2.00, not WW nor ZEZ";
    TTurnoverFilter first = march();
    first.WarehouseId = warehouse;
    // In March this warehouse received just the internal piece, so a missing row proves both that
    // the period is respected and that the internal kind is left out.
    EXPECT_TRUE(rowOf(view(TTurnoverView::ReceiptsByGoods, first), item).isEmpty()) << "the February receipt";
    first.WarehouseId = other;
    // Five at 9.00 received in the other warehouse. Without a warehouse filter the March value
    // below is the same, since nothing else external came in that month.
    EXPECT_EQ(text(rowOf(view(TTurnoverView::ReceiptsByGoods, first), item), "wartoscnetto"), QStringLiteral("45.00"));
    EXPECT_EQ(text(rowOf(view(TTurnoverView::ReceiptsByGoods, march()), item), "wartoscnetto"), QStringLiteral("45.00"))
        << "the internal receipt is no external one";
}

TEST_F(TurnoverQueries, TheIssueDetailOfAGroupListsTheGoodsWhoseMainGroupItIs)
{
    const int customer = md().customer();
    const int tools = goodsGroup(QStringLiteral("Narzędzia"));
    const int garden = goodsGroup(QStringLiteral("Ogród"));
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    const int spade = md().goods({.name = QStringLiteral("Łopata"), .symbol = QStringLiteral("L1")});
    const int rake = md().goods({.name = QStringLiteral("Grabie"), .symbol = QStringLiteral("G1")});
    // The last argument marks the main group. Spade and rake each belong to both groups with
    // opposite main ones, so counting a secondary membership would change the results of either
    // group.
    inGroup(hammer, tools, true);
    inGroup(spade, tools, true);
    inGroup(spade, garden, false);
    inGroup(rake, garden, true);
    inGroup(rake, tools, false);
    for (int item : {hammer, spade, rake}) {
        receipt(item, QStringLiteral("5"), QStringLiteral("3.00"));
        sale(customer, item, QStringLiteral("1"), QStringLiteral("8.00"), QStringLiteral("2031-03-12 10:00"));
    }
    allocate();

    // In group mode the ID passed is that of the group, not of an item.
    const TTurnoverRows d = detail(TTurnoverKind::Issues, true, tools, march());
    QStringList names;
    for (const QVariantMap& r : d)
        names << text(r, "tresc");
    QStringList expected = {QStringLiteral("Łopata"), QStringLiteral("Młotek")};
    // Both lists are sorted the same way, so the test does not depend on the order of the detail
    // rows or on how the database collates Polish letters.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    for (const QVariantMap& r : d) {
        EXPECT_EQ(r.value(QStringLiteral("typ")).toInt(), 11);
        EXPECT_EQ(text(r, "wartoscnetto"), QStringLiteral("3.00"));
        EXPECT_EQ(text(r, "cenanetto").toDouble(), 3.0);
    }
    // The group view puts each item under its main group only.
    const TTurnoverRows g = view(TTurnoverView::IssuesByGroup, march());
    // Hammer and spade at 3.00 each. Counting secondary groups as well would give 9.00 here and
    // 6.00 for the garden.
    EXPECT_EQ(text(rowOf(g, tools), "wartoscnetto"), QStringLiteral("6.00"));
    EXPECT_EQ(text(rowOf(g, garden), "wartoscnetto"), QStringLiteral("3.00"));
}

TEST_F(TurnoverQueries, ACorrectionWithoutAnInvoiceShowsItsValueAtItsOwnRate)
{
    const int customer = md().customer({.name = QStringLiteral("Kunde"), .shortName = QStringLiteral("Kunde GmbH")});
    const int item = md().goods({.name = QStringLiteral("Zawór"), .symbol = QStringLiteral("Z1")});
    // The 0 makes the helper store a Null invoice, so no invoice can supply a rate and the
    // correction's own 4.25 applies: -12.00 x 4.25 = -51.00. No goods move, so the test needs no
    // allocate().
    correction(0, customer, item, QStringLiteral("-2"), QStringLiteral("-12.00"), QStringLiteral("2031-03-08 10:00"),
               QStringLiteral("4.2500"), QStringLiteral("6.00"), QStringLiteral("0"));
    const TTurnoverRows d = detail(TTurnoverKind::Sales, false, item, march());
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].value(QStringLiteral("typ")).toInt(), 5);
    EXPECT_EQ(text(d[0], "wartoscnetto"), QStringLiteral("-51.00"));
    // The old price of 6.00 at the same rate, 6.00 x 4.25. The price change is 0, so this is also
    // the price after the correction.
    EXPECT_EQ(text(d[0], "cenanetto"), QStringLiteral("25.50"));
    // The customer has both a full and a short name; the detail shows the short one.
    EXPECT_EQ(text(d[0], "nabywca_opis"), QStringLiteral("Kunde GmbH"));
    EXPECT_EQ(text(rowOf(view(TTurnoverView::SalesByGoods, march()), item), "wartoscnetto"), QStringLiteral("-51.00"));
}

TEST_F(TurnoverQueries, AnIssueLineDrawnFromTwoLayersShowsOnePurchasePriceLineEach)
{
    const int customer = md().customer({.name = QStringLiteral("Odbiorca"), .shortName = QStringLiteral("Odb")});
    const int item = md().goods({.name = QStringLiteral("Kabel"), .symbol = QStringLiteral("KB")});
    receipt(item, QStringLiteral("2"), QStringLiteral("4.00"), QStringLiteral("2031-02-01 08:00"));
    receipt(item, QStringLiteral("5"), QStringLiteral("6.00"), QStringLiteral("2031-02-02 08:00"));
    // Four pieces exhaust the older layer of two and take two more from the newer one.
    const Sale s = sale(customer, item, QStringLiteral("4"), QStringLiteral("9.00"), QStringLiteral("2031-03-10 10:00"));
    allocate();

    const TTurnoverRows byGoods = rows(TTurnoverQueries::GoodsIssueCostsSql(),
                                       TTurnoverQueries::GoodsIssueCostsParams(item, QDate(2031, 3, 1), QDate(2031, 3, 31)));
    const TTurnoverRows byInvoice =
        rows(TTurnoverQueries::InvoiceIssueCostsSql(), TTurnoverQueries::InvoiceIssueCostsParams(s.Invoice));
    // The same checks run on both statements, so they must return the same column names and the
    // same text, whether asked by item and period or by invoice.
    for (const TTurnoverRows& r : {byGoods, byInvoice}) {
        ASSERT_EQ(r.size(), 1);
        // The layers are joined into one field, oldest first and separated by a carriage return
        // and line feed. The issue line thus stays a single row although it has two costs.
        EXPECT_EQ(text(r[0], "zakup"), QStringLiteral("2 x 4.00\r\n2 x 6.00"));
        EXPECT_EQ(r[0].value(QStringLiteral("id")).toInt(), s.Issue);
        EXPECT_EQ(text(r[0], "nazwazwyczajowa"), QStringLiteral("Odb"));
        EXPECT_EQ(text(r[0], "towar"), QStringLiteral("Kabel"));
    }
    EXPECT_TRUE(rows(TTurnoverQueries::GoodsIssueCostsSql(),
                     TTurnoverQueries::GoodsIssueCostsParams(item, QDate(2031, 4, 1), QDate(2031, 4, 30)))
                    .isEmpty());
}

} // namespace
