// The rules of the group settlement windows without a window or a
// database: what a tick and a typed amount do on each side, the sum and
// the buttons, the distribution of an amount, and the pairing of the
// ticked items into compensations.
#include "documents/settlements/SettlementModel.h"

#include "core/MirtUtils.h"

#include <gtest/gtest.h>

using kel::Decimal;

namespace {

Decimal money(const char* text)
{
    // The parse result is dereferenced unchecked, so the text must be a valid decimal number.
    return *Decimal::parse(QString::fromLatin1(text));
}

// A payable (main side of the payables window) or a receivable shown
// negated; the receivables window reads them the other way round.
TSettlementRow item(int id, const char* amount, bool main, int kind = 0, const char* document = nullptr,
                    int currency = -1)
{
    TSettlementRow row;
    row.Id = id;
    row.Amount = money(amount);
    // The side is passed separately from the sign of the amount, so the caller has to keep the two
    // in agreement: true with a positive amount, false with a negative one.
    row.MainSide = main;
    row.Kind = kind;
    // Without a document name the row is called after its id, as "dok 1"; the distribution prompt
    // test relies on this.
    row.Document = document ? QString::fromUtf8(document) : QStringLiteral("dok %1").arg(id);
    row.Currency = currency;
    return row;
}

// Builds a model in the state the user meets: rows loaded, then shown, since the tick and amount
// rules act only after Show. The preselected values are row ids, while SetSelected, SetSettlement
// and Row take positions from 0.
TSettlementModel shown(TSettlementSide side, const QList<TSettlementRow>& rows, const QList<int>& preselected = {})
{
    TSettlementModel model(side);
    model.Load(rows);
    model.Show(preselected);
    return model;
}

// One row, one action and the state expected afterwards. Settlement and sum are separate because
// an unticked row can keep its settlement amount while adding nothing to the sum.
struct RuleCase {
    const char* name;
    TSettlementSide side;
    const char* amount;   // the row's open amount, signed as shown
    int kind;
    bool tick;            // tick the row, else type `typed`
    const char* typed;
    bool selected;        // afterwards
    const char* settlement;
    const char* sum;
};

class RowRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RowRules, TickAndAmountFollowEachOther)
{
    const RuleCase& c = GetParam();
    // The side follows from the sign: a positive amount makes a main-side row, a negative one a
    // counter item.
    TSettlementModel model = shown(c.side, {item(1, c.amount, money(c.amount) > Decimal(), c.kind)});
    // The typed text is null in the tick cases, so it may be read only in the other branch.
    if (c.tick)
        model.SetSelected(0, true);
    else
        model.SetSettlement(0, money(c.typed));
    EXPECT_EQ(model.Row(0).Selected, c.selected);
    EXPECT_EQ(model.Row(0).Settlement, money(c.settlement));
    EXPECT_EQ(model.SettlementSum(), money(c.sum));
}

const TSettlementSide P = TSettlementSide::Payables;
const TSettlementSide R = TSettlementSide::Receivables;

// In the payables window a ticked -300.00 stays ticked with kind 0, but with kind 3 the tick is
// taken back: the settlement still reads -300.00 and the sum is 0. The upper limit holds for
// positive amounts only: 150.00 typed on 100.00 becomes 100.00, while -70.00 typed on -50.00 is
// kept. The name of each case becomes part of its test name, so it must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    BothWindows, RowRules,
    ::testing::Values(
        RuleCase{"TickTakesTheWholeOpenAmount", P, "120.50", 4, true, nullptr, true, "120.50", "120.50"},
        RuleCase{"TickOfAHandEnteredReceivableStays", P, "-300.00", 0, true, nullptr, true, "-300.00", "-300.00"},
        RuleCase{"TickOfAPurchaseCorrectionStays", P, "-80.00", 6, true, nullptr, true, "-80.00", "-80.00"},
        RuleCase{"TickOfAnInvoiceReceivableIsCleared", P, "-300.00", 3, true, nullptr, false, "-300.00", "0"},
        RuleCase{"TickOfAnyPayableStaysInTheReceivablesWindow", R, "-300.00", 4, true, nullptr, true, "-300.00",
                 "-300.00"},
        RuleCase{"TypedAboveTheOpenAmountIsSetBack", P, "100.00", 4, false, "150.00", true, "100.00", "100.00"},
        RuleCase{"TypedPartOfTheAmountTicks", P, "100.00", 4, false, "40.00", true, "40.00", "40.00"},
        RuleCase{"TypedZeroUnticks", R, "100.00", 3, false, "0", false, "0", "0"},
        RuleCase{"TypedNegativeOnAPayableUnticksInThePayablesWindow", P, "100.00", 4, false, "-10.00", false,
                 "-10.00", "0"},
        RuleCase{"TypedNegativeIsNotLimitedByTheOpenAmount", P, "-50.00", 0, false, "-70.00", true, "-70.00",
                 "-70.00"},
        RuleCase{"TypedNegativeStaysTickedInTheReceivablesWindow", R, "100.00", 3, false, "-10.00", true, "-10.00",
                 "-10.00"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(SettlementModel, NoRuleActsBeforeTheWindowIsShown)
{
    TSettlementModel model(TSettlementSide::Payables);
    model.Load({item(1, "100.00", true), item(2, "-30.00", false, 3)});
    model.SetSelected(0, true);
    // Once the window is shown, typing a nonzero amount can tick a row; here the row must stay
    // unticked.
    model.SetSettlement(1, money("-30.00"));
    EXPECT_EQ(model.Row(0).Settlement, Decimal()) << "a tick while loading takes no amount";
    EXPECT_FALSE(model.Row(1).Selected);
    EXPECT_EQ(model.SettlementSum(), Decimal());
    EXPECT_TRUE(model.CompensateVisible()) << "the payables window shows compensation until the first sum";
    EXPECT_FALSE(TSettlementModel(TSettlementSide::Receivables).CompensateVisible());

    model.Show({});
    EXPECT_FALSE(model.Row(0).Selected) << "showing clears what loading left";
    EXPECT_FALSE(model.PaymentEnabled());
    EXPECT_FALSE(model.CompensateVisible()) << "nothing ticked: no compensation";
}

TEST(SettlementModel, PreselectedItemsStartTickedWithTheirRules)
{
    // The ids are given out of grid order to show that order does not matter. Row 2 has kind 3 and
    // loses its tick, so the sum is 100.00 - 20.00 = 80.00.
    TSettlementModel model = shown(P, {item(1, "100.00", true), item(2, "-30.00", false, 3), item(3, "-20.00", false)},
                                   {2, 3, 1});
    EXPECT_TRUE(model.Row(0).Selected);
    EXPECT_FALSE(model.Row(1).Selected) << "an invoice receivable cannot be preselected in the payables window";
    EXPECT_TRUE(model.Row(2).Selected);
    EXPECT_EQ(model.SettlementSum(), money("80.00"));
    EXPECT_TRUE(model.PaymentEnabled());
    EXPECT_FALSE(model.CompensateVisible());
}

struct ButtonCase {
    const char* name;
    QList<const char*> ticked;  // amounts of the ticked rows
    bool payment;
    bool compensate;
};

class Buttons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(Buttons, FollowTheSum)
{
    QList<TSettlementRow> rows;
    // Ids start at 1 and positions at 0; the ticking loop below goes by position.
    for (int i = 0; i < GetParam().ticked.size(); ++i)
        rows << item(i + 1, GetParam().ticked[i], money(GetParam().ticked[i]) > Decimal());
    TSettlementModel model = shown(R, rows);
    for (int i = 0; i < rows.size(); ++i)
        model.SetSelected(i, true);
    EXPECT_EQ(model.PaymentEnabled(), GetParam().payment);
    EXPECT_EQ(model.CompensateVisible(), GetParam().compensate);
}

// The sums are 60.00, 0 and -40.00 for the last three cases. An empty selection also sums to 0 yet
// offers no compensation, so the sum alone cannot decide that button.
INSTANTIATE_TEST_SUITE_P(Sums, Buttons,
                         ::testing::Values(ButtonCase{"NothingTicked", {}, false, false},
                                           ButtonCase{"Positive", {"100.00", "-40.00"}, true, false},
                                           ButtonCase{"Zero", {"100.00", "-100.00"}, false, true},
                                           ButtonCase{"Negative", {"100.00", "-140.00"}, false, true}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// Payable P1 500.00 due 10 March, hand-entered receivables R1 -300.00 due
// 20 March and R2 -400.00 due 1 March: grid order R1, P1, R2.
QList<TSettlementRow> example()
{
    // The rows stand in grid order, not in order of due date, because pairing takes them from the
    // top.
    return {item(11, "-300.00", false, 0, "R1"), item(21, "500.00", true, 4, "P1"),
            item(12, "-400.00", false, 0, "R2")};
}

TEST(SettlementModel, TheWorkedExamplePairsFromTheTopAndLeavesTheRestOfR2)
{
    TSettlementModel model = shown(P, example(), {11, 21, 12});
    // 500.00 - 300.00 - 400.00 leaves -200.00, so compensation is offered and payment is not.
    EXPECT_EQ(model.SettlementSum(), money("-200.00"));
    EXPECT_TRUE(model.CompensateVisible());
    EXPECT_FALSE(model.PaymentEnabled());

    model.BuildCompensationTables(true);
    ASSERT_EQ(model.MainItems().size(), 1);
    ASSERT_EQ(model.CounterItems().size(), 2);
    EXPECT_EQ(model.CounterItems()[1].Title, QStringLiteral("R2"));
    const QList<TCompensationPair> pairs = model.PairCompensations();
    // Each pair holds the receivable's id, the payable's id and the amount. R1 uses 300.00 of P1's
    // 500.00, so R2 can give only the remaining 200.00 of its 400.00.
    const QList<TCompensationPair> expected{{11, 21, money("300.00")}, {12, 21, money("200.00")}};
    EXPECT_EQ(pairs, expected);
    EXPECT_EQ(model.CounterItems()[0].Rest(), Decimal());
    // Counter items are shown negative in the grid, but their rest is a positive amount.
    EXPECT_EQ(model.CounterItems()[1].Rest(), money("200.00"));
    EXPECT_EQ(model.MainItems()[0].Rest(), Decimal());
}

TEST(SettlementModel, TheReceivablesWindowPairsTheOtherWayRound)
{
    // Receivable 100 against two payables of 30 and 50: both used up, 20
    // of the receivable left to pay.
    TSettlementModel model = shown(R, {item(1, "100.00", true, 3), item(7, "-30.00", false, 4),
                                       item(8, "-50.00", false, 4)},
                                   {1, 7, 8});
    model.BuildCompensationTables(false);
    // The receivable still comes first in the pair although it is now the main item; the order
    // follows the kind of item, not the side of the window.
    const QList<TCompensationPair> expected{{1, 7, money("30.00")}, {1, 8, money("50.00")}};
    EXPECT_EQ(model.PairCompensations(), expected);
    EXPECT_EQ(model.MainItems()[0].Rest(), money("20.00"));
}

TEST(SettlementModel, CompensationNoteListsTheCounterItemsWithOrWithoutAmounts)
{
    TSettlementModel model = shown(P, example(), {11, 21, 12});
    model.BuildCompensationTables(true);
    EXPECT_EQ(model.CompensationNote(),
              QStringLiteral("\r\n\r\nUwzględnia kompensaty:\r\nR1 (%1)\r\nR2 (%2)")
                  .arg(FormatAmount2(money("300.00")), FormatAmount2(money("400.00"))));
    // The expectation above uses the same formatter as the note, so this one pins the decimal
    // comma by itself.
    EXPECT_TRUE(model.CompensationNote().endsWith(QStringLiteral("400,00)")));

    // Building again replaces the earlier tables: each counter item is still listed once, now
    // without its amount.
    model.BuildCompensationTables(false);
    EXPECT_EQ(model.CompensationNote(), QStringLiteral("\r\n\r\nUwzględnia kompensaty:\r\nR1\r\nR2"));

    TSettlementModel onlyPayables = shown(P, {item(1, "10.00", true)}, {1});
    onlyPayables.BuildCompensationTables(true);
    EXPECT_TRUE(onlyPayables.CompensationNote().isEmpty()) << "no counter item, no note and no prefix";
}

TEST(SettlementModel, DistributionWalksFromTheTopAndANegativeRowGivesItsAmountBack)
{
    TSettlementModel model = shown(P, {item(1, "500.00", true), item(2, "-300.00", false, 0),
                                       item(3, "700.00", true), item(4, "50.00", true)});
    // The prompt names all rows, though none is ticked yet.
    EXPECT_EQ(model.DistributionPrompt(), QStringLiteral("dok 1, dok 2, dok 3, dok 4"));
    EXPECT_EQ(model.Distribute(money("600.00")), TSettlementModel::TDistribution::Distributed);
    // 500 takes 500 (100 left), -300 gives 300 back (400 left), 700 takes
    // the 400 and ends what is left; the last row is not reached.
    EXPECT_EQ(model.Row(0).Settlement, money("500.00"));
    EXPECT_EQ(model.Row(1).Settlement, money("-300.00"));
    EXPECT_EQ(model.Row(2).Settlement, money("400.00"));
    EXPECT_FALSE(model.Row(3).Selected);
    EXPECT_EQ(model.Row(3).Settlement, Decimal());
    // The negative row counts with its sign: 500.00 - 300.00 + 400.00 gives back exactly the
    // amount distributed.
    EXPECT_EQ(model.SettlementSum(), money("600.00"));
    EXPECT_TRUE(model.PaymentEnabled());
}

TEST(SettlementModel, DistributionSkipsARowTheTickRuleRefuses)
{
    // The invoice receivable cannot be ticked in the payables window: it
    // must not give its amount back either, or 600 would become 900.
    TSettlementModel model = shown(P, {item(1, "500.00", true), item(2, "-300.00", false, 3),
                                       item(3, "700.00", true)});
    model.Distribute(money("600.00"));
    EXPECT_FALSE(model.Row(1).Selected);
    // With the refused row passed over, 600.00 - 500.00 leaves 100.00 for the last row.
    EXPECT_EQ(model.Row(2).Settlement, money("100.00"));
    EXPECT_EQ(model.SettlementSum(), money("600.00"));
}

TEST(SettlementModel, DistributionOfTheCurrentSumOrOfNothing)
{
    TSettlementModel model = shown(P, {item(1, "500.00", true), item(2, "700.00", true)}, {2});
    // The amount equals the current sum, so the selection is left alone. A walk from the top would
    // have ticked the first row with 500.00 and left 200.00 for the second.
    EXPECT_EQ(model.Distribute(money("700.00")), TSettlementModel::TDistribution::Unchanged);
    EXPECT_TRUE(model.Row(1).Selected);
    EXPECT_FALSE(model.Row(0).Selected);

    EXPECT_EQ(model.Distribute(Decimal()), TSettlementModel::TDistribution::NothingToDistribute);
    // Payment is switched off although a row is still ticked, so a caller cannot infer the
    // button's state from the ticks.
    EXPECT_FALSE(model.PaymentEnabled());
    EXPECT_TRUE(model.Row(1).Selected) << "nothing is unticked";
    EXPECT_EQ(model.Distribute(money("-5.00")), TSettlementModel::TDistribution::NothingToDistribute);
}

TEST(SettlementModel, CurrenciesOfTheTickedRowsOnly)
{
    // Currencies -1 and 0 count as the same one. The row in currency 7 matters only once it is
    // ticked.
    TSettlementModel model = shown(P, {item(1, "10.00", true, 4, nullptr, -1), item(2, "-5.00", false, 0, nullptr, 0),
                                       item(3, "20.00", true, 4, nullptr, 7)},
                                   {1, 2});
    EXPECT_FALSE(model.SelectionInSeveralCurrencies()) << "currency 0 is the home currency";
    model.SetSelected(2, true);
    EXPECT_TRUE(model.SelectionInSeveralCurrencies());
}

TEST(SettlementModel, ChangedIsCalledForEveryVisibleChange)
{
    TSettlementModel model(P);
    int calls = 0;
    model.Changed = [&] { ++calls; };
    model.Load({item(1, "10.00", true)});
    model.Show({});
    // Loading and showing may already have called back, so the count is taken here and only a
    // further call proves that the tick reports itself. The exact number of calls is left open.
    const int afterShow = calls;
    model.SetSelected(0, true);
    EXPECT_GT(calls, afterShow);
}

} // namespace
