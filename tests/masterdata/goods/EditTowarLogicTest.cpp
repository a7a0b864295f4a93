// What the goods editor decides without its window: barcode generation,
// the uniqueness and rate checks of OK, the serial-number lock and the
// audit texts of a change.
#include "masterdata/goods/EditTowarLogic.h"

#include "tests/support/CompanyTest.h"
#include "tests/support/DataModule.h"

#include <gtest/gtest.h>

using namespace kel::goods;
using kel::test::exec;
using kel::test::insertId;
using kel::test::value;

namespace {

// Fixture for the decisions of the goods editor that need the database but no window. The tests
// put goods, rates and codes straight into the tables, then ask the logic functions from the point
// of view of one edited item, which is passed by ID so that its own row can be told from the
// others'.
class GoodsLogic : public kel::test::RolledBackTest {
protected:
    void SetUp() override
    {
        kel::test::dataModule();
        RolledBackTest::SetUp();
    }
    // The name matters only for telling definitions apart; the generator is given the ID returned
    // here.
    int definition(const QString& name = QStringLiteral("EAN-13"))
    {
        return insertId(c(), QStringLiteral("INSERT INTO KOD_KRESKOWY (NAZWA) VALUES (:N)"), {name});
    }
    // Writes the code directly into TOWAR, past the generator and its checks, so a test can start
    // from codes the generator would not have produced.
    int goodsWithCode(const QString& code, int definitionId, const QString& symbol = {})
    {
        const int id = md().goods({.symbol = symbol});
        // A definition ID of 0 is bound as a null of type int, so the goods ends up with no
        // definition instead of one numbered 0.
        exec(c(), QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K, X_KOD_KRESKOWY = :D WHERE ID = :ID"),
             {code, definitionId == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(definitionId), id});
        return id;
    }
};

// One starting state and the outcome of one generator call. The last field has a default, so only
// the case that needs a foreign code has to give it.
struct BarcodeCase {
    const char* name;
    std::vector<const char*> codes;  // the other goods' barcodes under the definition, in id order
    const char* own;                 // the edited goods' own barcode
    const char* expected;            // empty: refused
    const char* elsewhere = "";      // a code another goods item carries under another definition
};

// Joins the database fixture with the case table; googletest builds a new fixture object for each
// case.
class GenerateBarcodeTest : public GoodsLogic, public ::testing::WithParamInterface<BarcodeCase> {};

} // namespace

// Seeds the codes of the case, asks for the next one and checks that the result holds either a
// code or an error, never both.
TEST_P(GenerateBarcodeTest, GivesTheNextNumberOfTheDefinition)
{
    const BarcodeCase& p = GetParam();
    const int def = definition();
    const int other = definition(QStringLiteral("Code-128"));
    // Inserted in the order given, so that IDs rise with it; the case decided by the first row
    // depends on this.
    for (const char* code : p.codes)
        goodsWithCode(QString::fromLatin1(code), def);
    // Codes under another definition never count, and no code ending in 0
    // outside the definition is taken as the base of a first number.
    goodsWithCode(QStringLiteral("B990"), other);
    // An empty string means that the case has no such code; only its first character is looked at.
    if (*p.elsewhere)
        goodsWithCode(QString::fromLatin1(p.elsewhere), other);
    // The edited item already carries its own code when the generator runs. With A100 on another
    // item and A500 on this one the answer is still A101, so the own code must not take part.
    const int goods = goodsWithCode(QString::fromLatin1(p.own), def);

    const TGeneratedBarcode r = GenerateBarcode(c(), goods, def);
    if (*p.expected) {
        EXPECT_EQ(r.Code, QString::fromLatin1(p.expected));
        EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    } else {
        EXPECT_TRUE(r.Code.isEmpty());
        EXPECT_FALSE(r.Error.isEmpty());
    }
}

// The highest trailing number is raised by one: A100 beats A099 and gives A101, A0099 gives A0100.
// K0 has no number above zero, so 1 is appended and gives K01. In 100A5 the highest number is 100,
// but no code ends in it, so the result is a bare 101. Twenty-five nines exceed a 64-bit integer
// and must still carry; thirty nines would need 31 digits and are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenerateBarcodeTest,
    ::testing::Values(
        BarcodeCase{"nothing numbered", {}, "", "1"},
        BarcodeCase{"only letters", {"ABC", "X"}, "", "1"},
        BarcodeCase{"first number after a code ending in 0", {"K0"}, "", "K01"},
        BarcodeCase{"next of the highest", {"A100", "A099"}, "", "A101"},
        BarcodeCase{"own code left out", {"A100"}, "A500", "A101"},
        BarcodeCase{"EAN-13 without overflow", {"5901234123457"}, "", "5901234123458"},
        BarcodeCase{"25 digits carried", {"9999999999999999999999999"}, "", "10000000000000000000000000"},
        BarcodeCase{"only the trailing run moves", {"1A1"}, "", "1A2"},
        BarcodeCase{"width of the run kept", {"A0099"}, "", "A0100"},
        BarcodeCase{"first row by id", {"X100", "A100"}, "", "X101"},
        BarcodeCase{"number that no code ends in", {"100A5"}, "", "101"},
        BarcodeCase{"result another goods carries", {"A100"}, "", "", "A101"},
        BarcodeCase{"longer than the column", {"999999999999999999999999999999"}, "", ""}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in a test name, so "EAN-13
        // without overflow" becomes "EAN_13_without_overflow". Names have to stay distinct after
        // this replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// The next number after A100 is A101, which is taken. The generator reports that code and does not
// go on to A102.
TEST_F(GoodsLogic, ARefusedBarcodeNamesTheCodeThatIsTaken)
{
    const int def = definition();
    goodsWithCode(QStringLiteral("A100"), def);
    // This item gets the code only through KODZBIORCZY, not in its own KODKRESKOWY, so a check of
    // TOWAR alone would miss it.
    const int holder = md().goods();
    // A collective code is a code of a goods item too.
    exec(c(), QStringLiteral("INSERT INTO KODZBIORCZY (KOD, X_TOWAR, ILOSC) VALUES ('A101', :T, 12)"), {holder});
    const int goods = md().goods();
    const TGeneratedBarcode r = GenerateBarcode(c(), goods, def);
    EXPECT_EQ(r.Error, QStringLiteral("Kod kreskowy „A101” jest już używany przez inny towar."));
}

// The symbols use Polish letters on purpose: folding only ASCII case would not match "ŻÓŁW-1" with
// "żółw-1".
TEST_F(GoodsLogic, SymbolIsUniqueIgnoringCaseAndBlanks)
{
    const int a = md().goods({.symbol = QStringLiteral("żółw-1")});
    const int b = md().goods({.symbol = QStringLiteral("inny")});
    // The goods field is the item being edited. The same text "żółw-1" is therefore free for the
    // item that owns it and taken for the other one.
    struct Case {
        const char* symbol;
        int goods;
        bool taken;
    } cases[] = {
        {"ŻÓŁW-1", b, true},   // another item's, in capitals
        {" żółw-1 ", b, true}, // blanks around do not make it new
        {"żółw-1", a, false},  // the item's own
        {"żółw-2", b, false},
        {"   ", b, false},     // an empty symbol is never taken
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.symbol);
        EXPECT_EQ(SymbolTaken(c(), k.goods, QString::fromUtf8(k.symbol)), k.taken);
    }
}

// Both checks leave out the item being edited; the three shop fields count as taken only when all
// of them match together.
TEST_F(GoodsLogic, ShopSystemTripleAndGoodsCodeBelongToOneItem)
{
    const int a = md().goods({.symbol = QStringLiteral("S1")});
    // The middle field is stored as an empty string, while the checks below pass a null QString;
    // the two have to compare as equal.
    exec(c(), QStringLiteral("UPDATE TOWAR SET SHOPER_1 = 'Koszula', SHOPER_2 = '', SHOPER_3 = 'XL', KODTOWARU = 'K-1' "
                             "WHERE ID = :ID"),
         {a});
    const int b = md().goods({.symbol = QStringLiteral("S2")});
    EXPECT_TRUE(ShoperTaken(c(), b, QStringLiteral("Koszula"), QString(), QStringLiteral("XL")));
    // One differing field out of three is enough to make the combination free.
    EXPECT_FALSE(ShoperTaken(c(), b, QStringLiteral("Koszula"), QStringLiteral("biała"), QStringLiteral("XL")));
    EXPECT_FALSE(ShoperTaken(c(), a, QStringLiteral("Koszula"), QString(), QStringLiteral("XL")));
    EXPECT_TRUE(GoodsCodeTaken(c(), b, QStringLiteral("K-1")));
    EXPECT_FALSE(GoodsCodeTaken(c(), a, QStringLiteral("K-1")));
    EXPECT_FALSE(GoodsCodeTaken(c(), b, QStringLiteral("K-2")));
}

// Each case pairs a PKWiU with a rate; an empty message means that the pair is accepted.
TEST_F(GoodsLogic, PkwiuRuleAsksForTheBasicRateOnlyWithoutPkwiu)
{
    const int basic = md().vatRate(QStringLiteral("23"), QStringLiteral("23% podst."));
    // The basic rate is marked by this flag in VAT, so the test sets it itself.
    exec(c(), QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = true WHERE ID = :ID"), {basic});
    const int reduced = md().vatRate(QStringLiteral("8"));
    // With the rule on, a PKWiU together with the basic rate is refused, and so is no PKWiU with a
    // reduced rate. A single blank counts as no PKWiU, so it passes with the basic rate. With the
    // rule off, the same two refused pairs are accepted.
    struct Case {
        bool on;
        const char* pkwiu;
        int vat;
        QString message;
    } cases[] = {
        {true, "10.71.11", basic, PkwiuNeedsOtherRateMessage()},
        {true, "10.71.11", reduced, QString()},
        {true, "", reduced, NoPkwiuNeedsBasicRateMessage()},
        {true, " ", basic, QString()},
        {false, "10.71.11", basic, QString()},
        {false, "", reduced, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.on ? "on " : "off ") + k.pkwiu);
        EXPECT_EQ(CheckPkwiuRate(c(), k.on, QString::fromLatin1(k.pkwiu), k.vat), k.message);
    }
}

// Compares an item with no movements to one that appears on a single receipt line.
TEST_F(GoodsLogic, AnyMovementLocksTheSerialNumberFlag)
{
    const int fresh = md().goods();
    const int moved = md().goods();
    const int mag = md().warehouse();
    const int pz = md().receipt({.warehouse = mag});
    // Only this line sets the two items apart; the receipt by itself names no goods.
    md().receiptLine(pz, moved, QStringLiteral("2"));
    EXPECT_FALSE(HasHistory(c(), fresh));
    EXPECT_TRUE(HasHistory(c(), moved));
}

// Compares two snapshots of a record and expects at most one text for the basic data and one for
// the prices, in that order.
TEST_F(GoodsLogic, ChangeAuditsTellBasicDataFromPrices)
{
    // The remark is null and the price is text with two decimals, so the cases can tell a real
    // change from a different way of writing the same value.
    const QVariantMap before{{QStringLiteral("NAZWA"), QStringLiteral("Wkręt")},
                             {QStringLiteral("UWAGI"), QVariant()},
                             {QStringLiteral("CENA"), QStringLiteral("10.00")},
                             {QStringLiteral("B_MINIMALNY"), false}};
    const QString basic = QStringLiteral("Modyfikacja towaru Wkręt [W1] - zmiana podstawowych danych");
    const QString prices = QStringLiteral("Modyfikacja towaru Wkręt [W1] - zmiana cen");
    // 10.00 against 10.0 is no change, 10.01 is one, and a cleared price counts as one too.
    // CENA_ZAKUPU and PKWIU are absent from the first snapshot, and their appearance counts as a
    // change. KOLOR belongs to neither kind, so it gives no text.
    struct Case {
        const char* name;
        QVariantMap changes;
        QStringList texts;
    } cases[] = {
        {"nothing", {}, {}},
        {"same price written differently", {{QStringLiteral("CENA"), QStringLiteral("10.0")}}, {}},
        {"empty remark for none", {{QStringLiteral("UWAGI"), QString()}}, {}},
        {"name", {{QStringLiteral("NAZWA"), QStringLiteral("Wkręt M6")}}, {basic}},
        {"flag", {{QStringLiteral("B_MINIMALNY"), true}}, {basic}},
        {"price", {{QStringLiteral("CENA"), QStringLiteral("10.01")}}, {prices}},
        {"price cleared", {{QStringLiteral("CENA"), QVariant()}}, {prices}},
        {"both", {{QStringLiteral("CENA_ZAKUPU"), QStringLiteral("5")}, {QStringLiteral("PKWIU"), QStringLiteral("1")}},
         {basic, prices}},
        {"other field", {{QStringLiteral("KOLOR"), 255}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a fresh copy, so changes do not pile up; insert() replaces a field
        // that is there and adds one that is not.
        QVariantMap after = before;
        for (auto it = k.changes.cbegin(); it != k.changes.cend(); ++it)
            after.insert(it.key(), it.value());
        EXPECT_EQ(ChangeAuditTexts(before, after, QStringLiteral("Wkręt"), QStringLiteral("W1")), k.texts);
    }
    EXPECT_EQ(CreationAuditText(QStringLiteral("Wkręt"), QStringLiteral("W1")),
              QStringLiteral("Utworzenie towaru \"Wkręt - W1\""));
    // A symbol made of blanks leaves the brackets out altogether, while " W1 " is trimmed before
    // it is put into them.
    EXPECT_EQ(GoodsCaption(QStringLiteral("Wkręt"), QStringLiteral("  ")), QStringLiteral("Wkręt"));
    EXPECT_EQ(GoodsCaption(QStringLiteral("Wkręt"), QStringLiteral(" W1 ")), QStringLiteral("Wkręt [W1]"));
}

// An expired rate must stay selectable for an item that already uses it, but must not be offered
// to others.
TEST_F(GoodsLogic, VatListKeepsTheExpiredRateOfTheItem)
{
    const int expired = md().vatRate(QStringLiteral("22"), QStringLiteral("22% stara"));
    // An end date in the past is what makes the rate expired.
    exec(c(), QStringLiteral("UPDATE VAT SET END_DATE = '2010-12-31' WHERE ID = :ID"), {expired});
    const int old = md().goods({.vat = expired});
    const int current = md().goods();
    // The list depends on the goods passed as its parameter, so it is read once for each of the
    // two items.
    auto ids = [&](int goods) {
        kel::db::Query q(c(), VatListSql());
        q.setParams({goods});
        q.open();
        QList<int> r;
        for (bool more = q.first(); more; more = q.next())
            r << q.field(QStringLiteral("ID")).asInteger();
        return r;
    };
    EXPECT_TRUE(ids(old).contains(expired));
    EXPECT_FALSE(ids(current).contains(expired));
    // Shows that the expired rate is missing because it was filtered out, not because the list
    // came back empty.
    EXPECT_TRUE(ids(current).contains(md().vat23()));
}
