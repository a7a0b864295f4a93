// The goods picker's list (text filter, group, hidden goods, the item left
// out and goods with serial numbers) and the collective codes with the
// look-up of a scanned code.
#include "masterdata/goods/GoodsQueries.h"

#include "tests/support/CompanyTest.h"

#include <gtest/gtest.h>

using namespace kel::goods;
using kel::test::exec;
using kel::test::insertId;
using kel::test::value;

namespace {

// Fixture for the picker and the collective codes. goods() creates an item and notes its ID in
// mine; picked() runs the picker's query and keeps only noted items, so other goods in the
// database cannot disturb the expected lists.
class GoodsQueries : public kel::test::RolledBackTest {
protected:
    // The defaults list all goods that are not hidden; with designated initialisers a test names
    // only the condition it changes.
    struct Params {
        QString filter = QStringLiteral("%");
        bool words = true;
        int group = 0;  // 0: "<Wszystkie>"
        bool hidden = false;
        int without = 0;
        bool noSerial = false;
        QString ids;  // matched goods only
    };
    // The names the picker lists, in its order, among the goods of this test.
    QStringList picked(const Params& p)
    {
        // The flag selects the form of the query that has an IDS parameter, so IDS is set below
        // under the same condition.
        kel::db::Query q(c(), GoodsPickerSql(!p.ids.isEmpty()));
        q.setParam(QStringLiteral("FILTER"), p.filter);
        q.setParam(QStringLiteral("FILTER_WORDS"), p.words);
        q.setParam(QStringLiteral("GRUPA_ID"), p.group);
        // Group 0 is no real group; this second parameter is what turns the group condition off.
        q.setParam(QStringLiteral("WSZYSTKIE"), p.group == 0);
        q.setParam(QStringLiteral("POKAZUKRYTYCH"), p.hidden);
        q.setParam(QStringLiteral("WITHOUT_ID"), p.without);
        q.setParam(QStringLiteral("BEZ_NUMSEROW"), p.noSerial);
        if (!p.ids.isEmpty())
            q.setParam(QStringLiteral("IDS"), p.ids);
        q.open();
        QStringList names;
        // Rows are dropped here without being sorted again, so the order compared is the query's
        // own.
        for (bool more = q.first(); more; more = q.next())
            if (mine.contains(q.field(QStringLiteral("ID")).asInteger()))
                names << q.field(QStringLiteral("NAZWA")).asString();
        return names;
    }
    // Without a code the barcode column is left as md() made it. Items created in another way are
    // not in mine and would never show up in picked().
    int goods(const QString& name, const QString& symbol, const QString& code = {})
    {
        const int id = md().goods({.name = name, .symbol = symbol});
        if (!code.isEmpty())
            exec(c(), QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :ID"), {code, id});
        mine << id;
        return id;
    }
    QList<int> mine;
};

} // namespace

// Runs filters in both modes over three goods whose words are spread over different fields.
TEST_F(GoodsQueries, WordFilterNeedsEveryWordInOneOfNameSymbolAndBarcode)
{
    // "M6" is in the name of this item but in the symbol of the next one, which lets the cases
    // tell the fields apart.
    goods(QStringLiteral("Wkręt ocynkowany M6"), QStringLiteral("WK-6"), QStringLiteral("5901234567890"));
    goods(QStringLiteral("Śruba ocynkowana"), QStringLiteral("SR M6"));
    goods(QStringLiteral("ŻÓŁTY KLEJ"), QStringLiteral("KL"));
    // In word mode one field has to contain all the words, so "śruba m6" finds nothing. Without it
    // the filter is looked for as one piece, anywhere in the text: "kręt ocynk" matches, "m6
    // ocynk" does not. The expected order, Ś before W before Ż, is that of the Polish alphabet;
    // sorting by character code would put W first.
    struct Case {
        const char* filter;
        bool words;
        QStringList names;
    } cases[] = {
        {"%", true, {QStringLiteral("Śruba ocynkowana"), QStringLiteral("Wkręt ocynkowany M6"), QStringLiteral("ŻÓŁTY KLEJ")}},
        {"m6 ocynk", true, {QStringLiteral("Wkręt ocynkowany M6")}},  // words in any order, any case
        {"  ocynk   m6 ", true, {QStringLiteral("Wkręt ocynkowany M6")}},
        {"sr m6", true, {QStringLiteral("Śruba ocynkowana")}},       // both words in the symbol
        {"śruba m6", true, {}},                                        // one word in the name, one in the symbol
        {"żółty", true, {QStringLiteral("ŻÓŁTY KLEJ")}},              // Polish letters in any case
        {"5901234", true, {QStringLiteral("Wkręt ocynkowany M6")}},   // the barcode
        {"m6 ocynk", false, {}},                                       // without words: the whole text
        {"kręt ocynk", false, {QStringLiteral("Wkręt ocynkowany M6")}},
        {"WK%6", false, {QStringLiteral("Wkręt ocynkowany M6")}},     // a wildcard the list base made of "*"
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.filter);
        EXPECT_EQ(picked({.filter = QString::fromUtf8(k.filter), .words = k.words}), k.names);
    }
}

// Each item differs in one way that a condition reacts to, and the names begin with A, B and C so
// that the expected order is plain.
TEST_F(GoodsQueries, PickerLeavesOutTheEditedItemSerialGoodsHiddenGoodsAndOtherGroups)
{
    const int a = goods(QStringLiteral("A towar"), QStringLiteral("A"));
    const int b = goods(QStringLiteral("B seryjny"), QStringLiteral("B"));
    exec(c(), QStringLiteral("UPDATE TOWAR SET B_NUMSER = true WHERE ID = :ID"), {b});
    const int h = goods(QStringLiteral("C ukryty"), QStringLiteral("C"));
    exec(c(), QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = :ID"), {h});
    const int g = insertId(c(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Grupa')"));
    // The item with serial numbers is also the only member of the group, so the group condition
    // must give B alone.
    exec(c(), QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) VALUES (:T, :G, true)"),
         {b, g});

    const QString A = QStringLiteral("A towar"), B = QStringLiteral("B seryjny"), C = QStringLiteral("C ukryty");
    EXPECT_EQ(picked({}), (QStringList{A, B}));
    EXPECT_EQ(picked({.hidden = true}), (QStringList{A, B, C}));
    EXPECT_EQ(picked({.without = a}), (QStringList{B}));
    EXPECT_EQ(picked({.noSerial = true}), (QStringList{A}));
    EXPECT_EQ(picked({.group = g}), (QStringList{B}));
    // The ID list narrows the result and does not override the other conditions: B is left out
    // although it is visible, and C needs hidden to be on.
    EXPECT_EQ(picked({.hidden = true, .ids = IdArrayParam({a, h})}), (QStringList{A, C}));
    // The predefined rows never show.
    kel::db::Query q(c(), GoodsPickerSql());
    // This query is read directly, without picked(), since its filter on mine would drop the very
    // rows that are looked for. Hidden goods are included so that being hidden cannot be the
    // reason for their absence.
    q.setParam(QStringLiteral("FILTER"), QStringLiteral("%"));
    q.setParam(QStringLiteral("POKAZUKRYTYCH"), true);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        EXPECT_GT(q.field(QStringLiteral("ID")).asInteger(), 0);
}

// Takes one collective code through insertion, look-up, change and deletion, beside the item's own
// barcode.
TEST_F(GoodsQueries, ACollectiveCodeResolvesToItsGoodsAndQuantity)
{
    const int pack = goods(QStringLiteral("Woda 0,5 l"), QStringLiteral("W"), QStringLiteral("5900000000011"));
    const int id = InsertCollectiveCode(c(), pack, QStringLiteral("5900000000128"), *kel::Decimal::parse(u"12"));
    // The later update and deletion go by this ID, so the test stops here if there is none.
    ASSERT_GT(id, 0);

    const auto byPack = ResolveGoodsCode(c(), QStringLiteral("5900000000128"));
    // The size is asserted before the first element is read.
    ASSERT_EQ(byPack.size(), 1);
    EXPECT_EQ(byPack[0].GoodsId, pack);
    EXPECT_EQ(byPack[0].Quantity, kel::Decimal(12));
    const auto byItem = ResolveGoodsCode(c(), QStringLiteral("5900000000011"));
    ASSERT_EQ(byItem.size(), 1);
    // The item's own barcode stands for one piece, whereas the collective code of the same goods
    // stood for 12.
    EXPECT_EQ(byItem[0].Quantity, kel::Decimal(1));
    EXPECT_TRUE(ResolveGoodsCode(c(), QStringLiteral("nieznany")).isEmpty());

    // Code and quantity change together in the same row; the quantity may be a fraction.
    UpdateCollectiveCode(c(), id, QStringLiteral("5900000000240"), *kel::Decimal::parse(u"24.5"));
    const auto changed = ResolveGoodsCode(c(), QStringLiteral("5900000000240"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].Quantity, *kel::Decimal::parse(u"24.5"));

    // The list of the goods' codes, filtered without regard to case.
    InsertCollectiveCode(c(), pack, QStringLiteral("ZGRZEWKA-A"), kel::Decimal(6));
    // Returns the codes in the order of the query; "%" lists all codes of the item.
    auto listed = [&](const QString& filter) {
        kel::db::Query q(c(), CollectiveCodesSql());
        q.setParam(QStringLiteral("TOWAR"), pack);
        q.setParam(QStringLiteral("FILTER"), filter);
        q.open();
        QStringList codes;
        for (bool more = q.first(); more; more = q.next())
            codes << q.field(QStringLiteral("KOD")).asString();
        return codes;
    };
    EXPECT_EQ(listed(QStringLiteral("%")), (QStringList{QStringLiteral("5900000000240"), QStringLiteral("ZGRZEWKA-A")}));
    // Part of a code is enough, and lower case finds the capitals.
    EXPECT_EQ(listed(QStringLiteral("zgrzew")), (QStringList{QStringLiteral("ZGRZEWKA-A")}));
    DeleteCollectiveCode(c(), id);
    // Only the row with the given ID goes; the item's other code remains.
    EXPECT_EQ(listed(QStringLiteral("%")), (QStringList{QStringLiteral("ZGRZEWKA-A")}));
}
