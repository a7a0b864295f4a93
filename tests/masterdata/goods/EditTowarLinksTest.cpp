// The link tabs' writes inside the editor's transaction: groups and their
// main flag, links added only once, the cell checks, and a refused write
// that leaves the rest of the transaction usable.
#include "masterdata/goods/EditTowarLinks.h"

#include "core/MirtTransactions.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

using namespace kel::goods;
using kel::test::exec;
using kel::test::insertId;
using kel::test::recorder;
using kel::test::value;

namespace {

// Fixture for the link functions. Each test seeds its rows through c() and md(), calls the
// functions on the same connection and then reads the link tables or the module's own queries
// back, so the stored state is checked as well as the return value. The helpers turn that state
// into short strings or single numbers that one line can compare.
class GoodsLinks : public kel::test::RolledBackTest {
protected:
    // The recorder is cleared last, so that a message raised during set-up cannot count towards
    // the single one the refused-write test expects.
    void SetUp() override
    {
        kel::test::dataModule();
        RolledBackTest::SetUp();
        recorder().clear();
    }
    // A group needs only a name here; the ID handed back is the key that ToggleGroup, SetMainGroup
    // and groupsOf() work with.
    int group(const QString& name)
    {
        return insertId(c(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {name});
    }
    // GROUP: assigned/main for each of the groups, e.g. "+*" assigned and main.
    QString groupsOf(int goods, const QList<int>& groups)
    {
        // The query takes the goods as its one parameter and has to return a row for groups the
        // goods is not in as well: locate() is expected to find every ID asked for, and
        // PRZYPISANIE tells whether it is assigned.
        kel::db::Query q(c(), GroupsSql());
        q.setParams({goods});
        q.open();
        QStringList out;
        // The caller's order of groups decides the order of the marks, so the result does not
        // depend on how the query sorts.
        for (int g : groups) {
            EXPECT_TRUE(q.locate(QStringLiteral("ID"), g));
            // The two flags are written independently: a main mark on an unassigned group would
            // show as "-*" and fail the comparison instead of being hidden.
            out << QString(q.field(QStringLiteral("PRZYPISANIE")).asBoolean() ? QStringLiteral("+") : QStringLiteral("-"))
                    + (q.field(QStringLiteral("GLOWNA")).asBoolean() ? QStringLiteral("*") : QString());
        }
        return out.join(QLatin1Char(' '));
    }
    // Serves for COUNT and SUM, and also to fetch an ID where the test has left exactly one
    // matching row.
    int count(const QString& sql, const QVariantList& params)
    {
        return value(c(), sql, params).toInt();
    }
};

} // namespace

// Follows one goods item through three groups. After each step the whole state is compared, so a
// mark that stays behind on the old main group is noticed as well as one that is missing on the
// new one.
TEST_F(GoodsLinks, FirstGroupBecomesMainAndMainMovesWithTheTick)
{
    const int goods = md().goods();
    const int a = group(QStringLiteral("Śruby")), b = group(QStringLiteral("Wkręty")), d = group(QStringLiteral("Kołki"));
    // The optional carries the new state: true after assigning, false after taking out. The goods
    // had no group before, so this one also becomes main.
    EXPECT_EQ(ToggleGroup(c(), goods, a), std::optional<bool>(true));
    EXPECT_EQ(groupsOf(goods, {a, b, d}), QStringLiteral("+* - -"));
    // A second group joins without taking the mark from the first.
    EXPECT_EQ(ToggleGroup(c(), goods, b), std::optional<bool>(true));
    EXPECT_EQ(groupsOf(goods, {a, b, d}), QStringLiteral("+* + -"));
    // "Główna" of a group the goods is not in assigns it and takes the mark.
    EXPECT_TRUE(SetMainGroup(c(), goods, d));
    EXPECT_EQ(groupsOf(goods, {a, b, d}), QStringLiteral("+ + +*"));
    // Unticking the main group's "Główna" leaves it main.
    EXPECT_TRUE(SetMainGroup(c(), goods, d));
    EXPECT_EQ(groupsOf(goods, {a, b, d}), QStringLiteral("+ + +*"));
    // Taking out a group that is not main leaves the mark where it was, on the third group.
    EXPECT_EQ(ToggleGroup(c(), goods, a), std::optional<bool>(false));
    EXPECT_EQ(groupsOf(goods, {a, b, d}), QStringLiteral("- + +*"));
    EXPECT_EQ(GroupAuditText(QStringLiteral("Wkręt"), QStringLiteral("W1"), QStringLiteral("Śruby"), true),
              QStringLiteral("Modyfikacja towaru Wkręt [W1] - przyporządkowanie do grupy Śruby"));
    EXPECT_EQ(GroupAuditText(QStringLiteral("Wkręt"), QStringLiteral("W1"), QStringLiteral("Śruby"), false),
              QStringLiteral("Modyfikacja towaru Wkręt [W1] - wyłączenie z grupy Śruby"));
}

// Runs the three multi-select adders through the same sequence, then checks the values a new link
// starts with and the reach of a removal.
TEST_F(GoodsLinks, AChosenLinkTheGoodsHasIsNotAddedAgain)
{
    const int goods = md().goods();
    // Two rows of each kind are needed so that one call can mix an item already linked with a new
    // one.
    const int list1 = insertId(c(), QStringLiteral("INSERT INTO CENNIK (NAZWA) VALUES ('Hurt')"));
    const int list2 = insertId(c(), QStringLiteral("INSERT INTO CENNIK (NAZWA) VALUES ('Detal')"));
    const int pack1 = insertId(c(), QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Karton')"));
    const int pack2 = insertId(c(), QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Folia')"));
    const int bat1 = insertId(c(), QStringLiteral("INSERT INTO BATERIA (NAZWA, WAGA) VALUES ('AA', 0.023)"));
    const int bat2 = insertId(c(), QStringLiteral("INSERT INTO BATERIA (NAZWA, WAGA) VALUES ('AAA', 0.011)"));
    // The lambdas give the three adders one signature, so a single loop covers them. They capture
    // goods by reference and are called only inside this test, while it still exists.
    struct Case {
        const char* name;
        std::function<int(const TIntegerDynArray&)> add;
        const char* table;
        int first, second;
    } cases[] = {
        {"price list", [&](const TIntegerDynArray& ids) { return AddToPriceLists(c(), goods, ids); }, "CENNIK_X_TOWAR",
         list1, list2},
        {"packaging", [&](const TIntegerDynArray& ids) { return AddPackaging(c(), goods, ids); }, "TOWAR_X_OPAKOWANIE",
         pack1, pack2},
        {"battery", [&](const TIntegerDynArray& ids) { return AddBatteries(c(), goods, ids); }, "TOWAR_X_BATERIA", bat1,
         bat2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The result is the number of links really added, not of those chosen: {first} gives 1,
        // {first, second} gives 1 because first is already there, and the same pair again gives 0.
        // The table then holds 2 rows.
        EXPECT_EQ(k.add({k.first}), 1);
        EXPECT_EQ(k.add({k.first, k.second}), 1);
        EXPECT_EQ(k.add({k.first, k.second}), 0);
        // A table name cannot be bound as a parameter, so it is put into the text from the fixed
        // case list; the goods ID is bound.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE X_TOWAR = :T").arg(QLatin1String(k.table)), {goods}), 2);
    }
    // A new packaging or battery link counts one piece.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(ILOSC) FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :T"), {goods}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(ILOSC) FROM TOWAR_X_BATERIA WHERE X_TOWAR = :T"), {goods}), 2);
    // A price list link starts with no net price at all, NULL rather than 0, in both rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CENNIK_X_TOWAR WHERE X_TOWAR = :T AND CENANETTO IS NULL"), {goods}),
              2);
    // Removing takes only the goods' own rows.
    const int otherGoods = md().goods();
    // The same packaging is now linked to both goods, so only the owner of the row tells the links
    // apart.
    AddPackaging(c(), otherGoods, {pack1});
    const int otherRow = count(QStringLiteral("SELECT ID FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :T"), {otherGoods});
    // Asking to remove a row of another goods item is not a failure: the call returns true, yet
    // the row must still be there.
    EXPECT_TRUE(RemovePackaging(c(), goods, {otherRow}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :T"), {otherGoods}), 1);
}

// Feeds the same cell texts to both parsers, since they differ only in what they make of the
// number.
TEST_F(GoodsLinks, CellChecksRefuseZeroWeightsAndPieces)
{
    // nullopt stands for a refused text. Weights keep the fraction, while battery pieces take only
    // the whole part.
    struct Case {
        const char* text;
        std::optional<kel::Decimal> weight;
        std::optional<int> batteries;
    } cases[] = {
        {"0", std::nullopt, std::nullopt},
        {"0,000 kg", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"0,4", *kel::Decimal::parse(u"0.400"), std::nullopt},  // whole part 0: no pieces
        {"1,25 kg", *kel::Decimal::parse(u"1.250"), 1},
        {"3 szt", *kel::Decimal::parse(u"3.000"), 3},
    };
    // "1,25 kg" gives a weight of 1.250 and 1 piece; "3 szt" gives 3.000 and 3. The comma is the
    // decimal separator and the unit after the number is ignored, whichever it is of the two.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ParsePackagingWeight(QString::fromUtf8(k.text)), k.weight);
        EXPECT_EQ(ParseBatteryQuantity(QString::fromUtf8(k.text)), k.batteries);
    }
    EXPECT_EQ(PackagingWeightMessage(), QStringLiteral("Wprowadź prawidłową wagę opakowania."));
    EXPECT_EQ(BatteryQuantityMessage(), QStringLiteral("Wprowadź prawidłową ilość bateri, akumulatorów."));
}

// The first argument is the user's right, the second the quantity, and the third chooses between
// the two windows.
TEST_F(GoodsLinks, StockDoubleClickOpensOnlyWithTheRightAndAQuantity)
{
    const kel::Decimal none(0), some = *kel::Decimal::parse(u"2.500");
    // With a quantity of zero nothing opens, whatever the third argument says.
    EXPECT_EQ(StockWindowFor(true, none, false), TStockWindow::None);
    EXPECT_EQ(StockWindowFor(true, none, true), TStockWindow::None);
    EXPECT_EQ(StockWindowFor(false, some, false), TStockWindow::None);
    EXPECT_EQ(StockWindowFor(true, some, true), TStockWindow::SerialNumbers);
    // A negative quantity, here -2.500, opens the window too: the condition is "not zero", not
    // "above zero".
    EXPECT_EQ(StockWindowFor(true, -some, false), TStockWindow::CostLayers);
}

// Lets a write fail in the middle of a transaction, then carries on with a change and a deletion
// to show that the earlier link and the connection both survived.
TEST_F(GoodsLinks, ARefusedWriteIsUndoneAloneAndTheTransactionGoesOn)
{
    const int goods = md().goods();
    const int supplier = md().customer({.name = QStringLiteral("Dostawca"), .supplier = true});
    ASSERT_TRUE(AddSupplier(c(), goods, supplier));
    EXPECT_TRUE(SupplierLinked(c(), goods, supplier));
    EXPECT_EQ(FirmName(c(), supplier), QStringLiteral("Dostawca"));
    // A firm that does not exist breaks the foreign key.
    EXPECT_FALSE(AddSupplier(c(), goods, 999999));
    // An assertion rather than an expectation, because last() on the next line needs a recorded
    // message.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Wywołanie ExecSQL"));
    // The statements below run in this same transaction, so the refused insert must not have
    // spoilt it.
    EXPECT_TRUE(IsTransactionUsable(c()));
    // One row: the link made before the refusal is kept and the refused one left nothing behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = :T"), {goods}), 1);

    const int other = md().customer({.name = QStringLiteral("Hurtownia"), .supplier = true});
    // The goods has exactly one supplier row at this point, so the query yields the ID of that
    // link without doubt.
    const int link = count(QStringLiteral("SELECT ID FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = :T"), {goods});
    // The link row is changed in place and keeps its ID, which is why the same ID still serves for
    // the deletion below.
    EXPECT_TRUE(ChangeSupplier(c(), goods, link, other));
    EXPECT_FALSE(SupplierLinked(c(), goods, supplier));
    EXPECT_TRUE(SupplierLinked(c(), goods, other));
    EXPECT_TRUE(DeleteSupplier(c(), goods, link));
    EXPECT_FALSE(SupplierLinked(c(), goods, other));
}

// Checks that setting up features can be repeated without harm, and that the values on offer come
// from what other goods already use.
TEST_F(GoodsLinks, FeaturesAreSetUpOnceAndOfferTheValuesInUse)
{
    // The definition has to exist before SetUpFeatures(), which makes one feature row for each
    // definition it finds.
    const int def = insertId(c(), QStringLiteral("INSERT INTO CECHA_DEFINICJA (NAZWA, X_CECHA_DEFINICJA_TYP) VALUES ('Kolor', 1)"));
    const int a = md().goods(), b = md().goods(), d = md().goods();
    ASSERT_TRUE(SetUpFeatures(c(), a));
    ASSERT_TRUE(SetUpFeatures(c(), a));
    // Counted rather than assumed, as the table may hold more definitions than the one added here.
    // A set-up that ran twice in full would give twice this number.
    const int definitions = count(QStringLiteral("SELECT COUNT(*) FROM CECHA_DEFINICJA"), {});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CECHA WHERE RODZAJ = 1 AND X_ELEMENT = :T"), {a}), definitions);
    SetUpFeatures(c(), b);
    SetUpFeatures(c(), d);
    // Finds the row that links a goods item to this definition; it exists only once
    // SetUpFeatures() has run for that item.
    auto feature = [&](int goods) {
        return count(QStringLiteral("SELECT ID FROM CECHA WHERE RODZAJ = 1 AND X_ELEMENT = :T AND X_CECHA_DEFINICJA = :D"),
                     {goods, def});
    };
    ASSERT_TRUE(SetFeatureValue(c(), feature(a), QStringLiteral("czerwony")));
    ASSERT_TRUE(SetFeatureValue(c(), feature(b), QStringLiteral("biały")));
    ASSERT_TRUE(SetFeatureValue(c(), feature(d), QStringLiteral("czerwony")));
    // Three stored values give two offers: "czerwony" is used twice but listed once, and "biały"
    // comes first although it was entered later.
    EXPECT_EQ(FeatureValues(c(), def), (QStringList{QStringLiteral("biały"), QStringLiteral("czerwony")}));
}
