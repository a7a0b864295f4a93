// The goods list: which goods its statement selects, its feature columns,
// the delete of several goods, and the window with its panels, kinds,
// settings and rights.
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "masterdata/common/CommonMasterWindows.h"
#include "masterdata/goodslist/GoodsListLogic.h"
#include "masterdata/goodslist/GoodsListWindows.h"
#include "masterdata/goods/GoodsQueries.h"
#include "masterdata/goodslist/ListTowary.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QTableView>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using kel::test::recorder;
using kel::ui::ModalResult;
namespace gl = kel::goodslist;

namespace {

// Fixture for the goods list. Tests work on two levels: run() executes the list's statement with
// chosen parameters, and openList() drives the real window with its settings, boxes and actions.
class GoodsList : public kel::test::MasterWindowTest {
protected:
    GoodsList()
        : MasterWindowTest([] {
            RegisterCommonMasterWindows();
            RegisterGoodsListWindows();
        })
    {
    }

    // Puts back the global state that single tests change: the current user, the audit log switch
    // and the lock timeout of the main connection. The timeout is a session setting and would
    // otherwise stay for later tests. This is done before the base class tears down, while main()
    // can still be used.
    void TearDown() override
    {
        if (!IsSkipped()) {
            CurrentUserId = -1;
            AuditLogActive = false;
            main().exec(QStringLiteral("SET lock_timeout = %1").arg(MainLockTimeoutMs));
        }
        MasterWindowTest::TearDown();
    }

    // Kind 0 makes goods and kind 2 a service, the same numbers that B_USLUGA takes in the list's
    // statement.
    int goods(const QString& Name, int Kind = 0, const QString& Symbol = QStringLiteral("S"))
    {
        return md().goods({.name = Name, .symbol = Symbol, .kind = Kind});
    }
    // The quantity travels as text and is cast by the server, so a value such as "4.5" arrives
    // exactly, without a detour through floating point.
    void stock(int Goods, int Warehouse, const QString& Qty)
    {
        kel::test::exec(main(), QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) VALUES (:T, :M, "
                                               "CAST(:Q AS numeric))"),
                        {Goods, Warehouse, Qty});
    }
    int group(const QString& Name)
    {
        return kel::test::insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {Name});
    }
    void link(int Goods, int Group)
    {
        kel::test::exec(main(), QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) VALUES (:T, :G)"),
                        {Goods, Group});
    }

    // The parameters of the list as the window sets them, every box open.
    static QVariantMap params(const QString& Warehouses)
    {
        // The starting point that tests narrow one entry at a time. It selects goods (B_USLUGA 0)
        // in the given warehouses, with or without a group, with or without stock, and with or
        // without a mark. Warehouses is a comma separated id list.
        return {{"X_UZYTKOWNIK", -1},      {"X_PRAWA", 410},      {"MAGAZYN_ID", Warehouses}, {"MAGAZYN_ALL", false},
                {"FILTER", QString()},     {"FILTER_WORDS", true}, {"POKAZUKRYTYCH", false},   {"B_USLUGA", 0},
                {"GRUPA_ID", QString()},   {"GRUPA_ALL", true},   {"BEZ_GRUPY", true},        {"ZEROWE", true},
                {"PRZEKR_ALL", true}};
    }
    // Column Field of every row the list's statement gives, by goods id.
    QMap<int, QVariant> run(const QVariantMap& Params, const QString& Field = QStringLiteral("NAZWA"),
                            const QVector<gl::TFeatureColumn>& Features = {})
    {
        // Runs the statement on the main connection and maps each goods id to the value of Field.
        // Every entry of Params is set, so Params may hold only names that the statement has. The
        // map is sorted by id, so the row order of the list cannot be tested through it.
        kel::db::Query q(main(), gl::GoodsListSql(Features));
        for (auto it = Params.cbegin(); it != Params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        QMap<int, QVariant> out;
        for (bool more = q.first(); more; more = q.next())
            out.insert(q.field(QStringLiteral("ID")).asInteger(), q.field(Field).value());
        return out;
    }
    // Keeps only the ids the test created itself. Other goods in the database may be in the result
    // too and must not disturb the comparison.
    static QSet<int> ids(const QMap<int, QVariant>& Rows, const QList<int>& Mine)
    {
        QSet<int> out;
        for (int id : Mine)
            if (Rows.contains(id))
                out << id;
        return out;
    }

    // Opens the window through its launcher and makes the caller its owner. Since a closed list
    // deletes itself, tests release the pointer before calling close(); keeping it would delete
    // the window twice.
    std::unique_ptr<TListTowaryFloatForm> openList()
    {
        TListWindowInputs in;
        in.Launcher = QStringLiteral("ShowListTowaryFloatForm");
        in.Mode = lmBrowse;
        TWindow w = ListWindowFactory(in.Launcher)(in);
        std::unique_ptr<TListTowaryFloatForm> list(qobject_cast<TListTowaryFloatForm*>(w.Form));
        showActive(list.get());
        return list;
    }
    // Finds a warehouse or group entry by the id in its user role. Gives null for an id that is
    // not listed, so tests create their rows before opening the list.
    static QListWidgetItem* item(QListWidget* List, int Id)
    {
        for (int i = 0; i < List->count(); ++i)
            if (List->item(i)->data(Qt::UserRole).toInt() == Id)
                return List->item(i);
        return nullptr;
    }
    // Looks only at the rows that the list holds at the moment. Tests narrow the list by a filter
    // or a warehouse first, or count on it being short.
    static bool listed(const TListTowaryFloatForm& List, int Id)
    {
        for (int r = 0; r < List.QList->rowCount(); ++r)
            if (List.QList->value(r, QStringLiteral("ID")).toInt() == Id)
                return true;
        return false;
    }
};

// Runs the two group switches against three goods: one in each of two groups and one in none. Each
// case lists exactly which of the three must come back.
TEST_F(GoodsList, TheGroupBoxesSelectAsTheirTableSays)
{
    const int w = md().warehouse(QStringLiteral("Grupowy"));
    const int g1 = group(QStringLiteral("Farby")), g2 = group(QStringLiteral("Kleje"));
    const int inG1 = goods(QStringLiteral("W grupie 1")), inG2 = goods(QStringLiteral("W grupie 2")),
              none = goods(QStringLiteral("Bez grupy"));
    link(inG1, g1);
    link(inG2, g2);
    const QList<int> mine{inG1, inG2, none};
    struct Case {
        bool all, without;
        QString checked;
        QSet<int> expected;
    };
    // GRUPA_ALL takes goods of any group and BEZ_GRUPY adds those without one. With GRUPA_ALL off
    // only the ids in GRUPA_ID count: g1 with BEZ_GRUPY on gives the first item and the one
    // without a group. With both off and no id ticked, nothing is left.
    const Case cases[] = {
        {true, true, QString::number(g1) + u',' + QString::number(g2), {inG1, inG2, none}},
        {true, false, QString::number(g1) + u',' + QString::number(g2), {inG1, inG2}},
        {false, true, QString::number(g1), {inG1, none}},
        {false, false, QString::number(g1), {inG1}},
        {false, false, QString(), {}},
    };
    for (const Case& c : cases) {
        QVariantMap p = params(QString::number(w));
        p["GRUPA_ALL"] = c.all;
        p["BEZ_GRUPY"] = c.without;
        p["GRUPA_ID"] = c.checked;
        EXPECT_EQ(ids(run(p), mine), c.expected) << "all " << c.all << " without " << c.without << " checked "
                                                  << c.checked.toStdString();
    }
}

// The list finds its candidates through the trigram index of the three
// texts, and takes exactly the goods the goods filter of the pickers takes:
// in either mode, whatever the typed text, and whether the server walks the
// index or every row.
TEST_F(GoodsList, TheListsFilterTakesWhatTheGoodsFilterTakes)
{
    const int w = md().warehouse(QStringLiteral("Filtrowy"));
    struct Item {
        const char* name;
        const char* symbol;
        const char* barcode;
    };
    // The position in this table is what the expected lists below refer to. A nullptr is stored as
    // Null and "" as empty text; item 6 has no text at all, and item 7 has only a barcode.
    const Item items[] = {
        {"Żółta Łąka farba", "ZL-1", "5901234567890"},
        {"Farba olejna biała", "FOB", "200"},
        {"Biała farba akrylowa", "BFA_2", nullptr},
        {"Klej 100% mocny", "K%1", "300"},
        {"Straße Zubehör", "STR", "400"},
        {"Piła ręczna", "A_B", "5909876543210"},
        {nullptr, nullptr, nullptr},
        {nullptr, nullptr, "777123"},
        {"µ-metal Ósemka", "MU", ""},
    };
    QList<int> ids;
    for (const Item& i : items) {
        // The item is first made with a placeholder name and then overwritten by a direct UPDATE,
        // which can set the name and symbol to Null as well.
        const int id = goods(QStringLiteral("x"));
        // The Null is typed as a string, so it is bound as a text value without content and not as
        // a value of unknown type.
        auto text = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(QMetaType(QMetaType::QString)); };
        kel::test::exec(main(), QStringLiteral("UPDATE TOWAR SET NAZWA = :N, SYMBOL = :S, KODKRESKOWY = :K WHERE ID = :ID"),
                        {text(i.name), text(i.symbol), text(i.barcode), id});
        ids << id;
    }
    // The reference for the comparison: the filter of the goods pickers applied straight to TOWAR,
    // without the joins and other conditions of the list.
    const QString oracle = QStringLiteral("SELECT T.ID FROM TOWAR T WHERE T.ID > 0 AND ") +
                           kel::goods::GoodsTextFilterSql(QStringLiteral("T"));
    // Runs either statement and returns the matching positions in items. Only parameters that
    // occur in the text are set, because the reference statement uses just a few of those that
    // params() gives.
    auto found = [&](const QString& Sql, const QString& Pattern, bool Words) {
        kel::db::Query q(main(), Sql);
        QVariantMap p = params(QString::number(w));
        p["FILTER"] = Pattern;
        p["FILTER_WORDS"] = Words;
        for (auto it = p.cbegin(); it != p.cend(); ++it)
            if (Sql.contains(u':' + it.key()))
                q.setParam(it.key(), it.value());
        q.open();
        QList<int> out;
        for (bool more = q.first(); more; more = q.next())
            if (ids.contains(q.field(QStringLiteral("ID")).asInteger()))
                out << ids.indexOf(q.field(QStringLiteral("ID")).asInteger());
        // The two statements may return their rows in a different order, so the positions are
        // sorted before they are compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Item 6 is missing: all its texts are Null, and a comparison with Null is never true, not
    // even for the open pattern.
    const QList<int> all{0, 1, 2, 3, 4, 5, 7, 8};
    // "farba biała" as words finds items 1 and 2, whatever the order, but as a whole text neither,
    // since no name has the two words side by side in that order. " farba" as a whole needs the
    // blank, so item 1, which begins with "Farba", drops out. Typed "%" and "_" stand for
    // themselves, while "?" stands for one character and "*" for any run: "a?b" also hits the
    // "arb" in "farba".
    const struct {
        const char* typed;
        QList<int> words;  // with the word filter
        QList<int> whole;  // the whole text
    } cases[] = {
        {"ŻÓŁTA łĄKA", {0}, {0}},
        {"farba biała", {1, 2}, {}},
        {"biała farba", {1, 2}, {2}},
        {" farba", {0, 1, 2}, {0, 2}},
        // Never spread over the name and the symbol.
        {"farba ZL-1", {}, {}},
        {"100%", {3}, {3}},
        {"%", {3}, {3}},
        {"k%1", {3}, {3}},
        {"a_b", {5}, {5}},
        {"a?b", {0, 1, 2, 5}, {0, 1, 2, 5}},
        {"stra*zub", {4}, {4}},
        // "ß" is "SS" in capitals: the two modes part here.
        {"straße", {4}, {4}},
        {"STRASSE", {}, {4}},
        {"stra?e", {4}, {}},
        {"zubehÖr", {4}, {4}},
        {"µ-metal", {8}, {8}},
        {"777", {7}, {7}},
        {"fa", {0, 1, 2}, {0, 1, 2}},
        {"nic takiego", {}, {}},
        // Blanks only: every word is empty, yet the whole text is two blanks.
        {"  ", all, {}},
        {"*", all, all},
        {"", all, all},
    };
    // The same table is run twice, first with the server's own choice of plan and then with plain
    // scans switched off. The result must not depend on the plan.
    for (const char* planner : {"", "without scans of a table or along an index"}) {
        // Second round: the server must go through the indexes' bitmaps,
        // the trigram index among them.
        // The plans then cost so much that the server would compile each.
        if (*planner)
            for (const char* set : {"SET enable_seqscan = off", "SET enable_indexscan = off", "SET jit = off"})
                exec(QString::fromLatin1(set));
        for (const auto& c : cases) {
            // The typed text goes through likePattern first, so "100%" looks for a real percent
            // sign and does not act as a wildcard.
            const QString pattern = kel::db::likePattern(QString::fromUtf8(c.typed));
            for (bool words : {true, false}) {
                const QList<int> list = found(gl::GoodsListSql({}), pattern, words);
                // The list is checked against the written expectation and then against the
                // reference statement. The second check alone would pass if both filters were
                // wrong in the same way.
                EXPECT_EQ(list, words ? c.words : c.whole) << c.typed << (words ? " (words) " : " (whole) ") << planner;
                EXPECT_EQ(list, found(oracle, pattern, words)) << c.typed << (words ? " (words) " : " (whole) ") << planner;
            }
        }
    }
    // These settings last for the whole session, so without the reset the remaining statements on
    // this connection would be planned under them.
    for (const char* reset : {"RESET enable_seqscan", "RESET enable_indexscan", "RESET jit"})
        exec(QString::fromLatin1(reset));
    // The box as the list opens and once cleared: every item with any of
    // the three texts.
    for (const QString& open : {QStringLiteral("%"), QString()})
        EXPECT_EQ(found(gl::GoodsListSql({}), open, true), all);
}

// Covers what the stock decides: whether an item is listed when it has none, which mark it gets,
// and what the stock column shows.
TEST_F(GoodsList, ZeroStockDropsOnlyGoodsAndTheMarkFollowsMinimumAndMaximum)
{
    const int w1 = md().warehouse(QStringLiteral("Min A")), w2 = md().warehouse(QStringLiteral("Min B"));
    const int service = goods(QStringLiteral("Usługa bez stanu"), 2), empty = goods(QStringLiteral("Towar bez stanu"));
    const int low = goods(QStringLiteral("Poniżej minimum")), high = goods(QStringLiteral("Powyżej maksimum")),
              fine = goods(QStringLiteral("W normie"));
    // The minimum is 5 and the maximum 10. In the first warehouse one item has 2, one 12 and one
    // 7, so they are below, above and within; the last has another 100 in the second warehouse.
    exec(QStringLiteral("UPDATE TOWAR SET B_MINIMALNY = true, STAN_MINIMALNY = 5 WHERE ID IN (%1, %2)").arg(low).arg(fine));
    exec(QStringLiteral("UPDATE TOWAR SET B_MAKSYMALNY = true, STAN_MAKSYMALNY = 10 WHERE ID IN (%1, %2)").arg(high).arg(fine));
    stock(low, w1, QStringLiteral("2"));
    stock(high, w1, QStringLiteral("12"));
    stock(fine, w1, QStringLiteral("7"));
    stock(fine, w2, QStringLiteral("100"));
    const QString both = QString::number(w1) + u',' + QString::number(w2);

    struct Case {
        const char* what;
        int kind;
        bool zero;
        QList<int> mine;
        QSet<int> expected;
    };
    // The zero switch concerns goods only: a service has no stock rows and is listed although the
    // switch is off.
    const Case cases[] = {
        {"services are kept without stock", 2, false, {service}, {service}},
        {"goods without stock are dropped", 0, false, {empty, low}, {low}},
        {"goods without stock with the zero button", 0, true, {empty, low}, {empty, low}},
    };
    for (const Case& c : cases) {
        QVariantMap p = params(QString::number(w1));
        p["B_USLUGA"] = c.kind;
        p["ZEROWE"] = c.zero;
        EXPECT_EQ(ids(run(p), c.mine), c.expected) << c.what;
    }

    // Only the first warehouse: below, above, within.
    QVariantMap p = params(QString::number(w1));
    // The mark has three values: false below the minimum, true above the maximum and Null in
    // between. For the first warehouse alone that is 2 against 5, 12 against 10, and 7 within
    // both.
    QMap<int, QVariant> mark = run(p, QStringLiteral("ZNACZNIK"));
    EXPECT_EQ(mark.value(low), QVariant(false));
    EXPECT_EQ(mark.value(high), QVariant(true));
    EXPECT_TRUE(mark.value(fine).isNull());
    // With PRZEKR_ALL off only goods outside their limits remain, so the item with 7 drops out.
    p["PRZEKR_ALL"] = false;
    EXPECT_EQ(ids(run(p), {low, high, fine}), (QSet<int>{low, high}));
    // Every warehouse: no mark at all.
    p = params(both);
    // The mark is dropped when all warehouses are chosen, even for goods that would be outside
    // their limits.
    p["MAGAZYN_ALL"] = true;
    mark = run(p, QStringLiteral("ZNACZNIK"));
    EXPECT_TRUE(mark.value(low).isNull());
    EXPECT_TRUE(mark.value(high).isNull());
    // With both warehouses "W normie" holds 107, above its maximum.
    p["PRZEKR_ALL"] = false;
    EXPECT_TRUE(ids(run(p), {fine}).contains(fine));
    // The stock column sums the ticked warehouses and is Null for services.
    const QMap<int, QVariant> qty = run(params(both), QStringLiteral("ILOSC"));
    // 7 in the first warehouse and 100 in the second give 107, shown with three decimals.
    EXPECT_EQ(qty.value(fine).toString(), QStringLiteral("107.000"));
    QVariantMap sp = params(both);
    sp["B_USLUGA"] = 2;
    EXPECT_TRUE(run(sp, QStringLiteral("ILOSC")).value(service).isNull());
}

// Checks three computed columns: the serial number mark, the reserved quantity and the replacement
// item. The hint for serial numbers is checked against the same rows.
TEST_F(GoodsList, SerialNumberMarkReservationAndReplacement)
{
    const int w1 = md().warehouse(QStringLiteral("Ser A")), w2 = md().warehouse(QStringLiteral("Ser B"));
    const int plain = goods(QStringLiteral("Bez numerów")), serialHere = goods(QStringLiteral("Numery tu")),
              serialElsewhere = goods(QStringLiteral("Numery gdzie indziej"), 0, QStringLiteral(" ZN "));
    // Only two of the goods are kept by serial number. One has its number in the first warehouse
    // and the other in the second, which makes the mark depend on the warehouses ticked.
    exec(QStringLiteral("UPDATE TOWAR SET B_NUMSER = true WHERE ID IN (%1, %2)").arg(serialHere).arg(serialElsewhere));
    exec(QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) VALUES ('N1', %1, %2), ('N2', %3, %4)")
             .arg(serialHere)
             .arg(w1)
             .arg(serialElsewhere)
             .arg(w2));
    const int zo = kel::test::insertId(main(), QStringLiteral("INSERT INTO ZO (NR, B_ZREALIZOWANE) VALUES ('ZO/1', false)"));
    const int done = kel::test::insertId(main(), QStringLiteral("INSERT INTO ZO (NR, B_ZREALIZOWANE) VALUES ('ZO/2', true)"));
    // The open order has two lines for the same item, 2 and 1.5, and the finished one has 40. Only
    // the open one reserves stock, so 3.500 is expected.
    exec(QStringLiteral("INSERT INTO ZO_X_TOWAR (X_ZO, X_TOWAR, ILOSC) VALUES (%1, %3, 2), (%1, %3, 1.5), (%2, %3, 40)")
             .arg(zo)
             .arg(done)
             .arg(plain));
    const int copy = goods(QStringLiteral("Zamiennik"));
    // The copy points to its replacement through X_TOWAR. That item's symbol is stored as " ZN "
    // and must be shown trimmed, in brackets after the name.
    exec(QStringLiteral("UPDATE TOWAR SET X_TOWAR = %1 WHERE ID = %2").arg(serialElsewhere).arg(copy));

    // With the first warehouse ticked the mark is 0 for goods without serial numbers, 1 when a
    // number lies there and -1 when the numbers are only somewhere else.
    const QMap<int, QVariant> serial = run(params(QString::number(w1)), QStringLiteral("CZY_NUMERY"));
    EXPECT_EQ(serial.value(plain).toInt(), 0);
    EXPECT_EQ(serial.value(serialHere).toInt(), 1);
    EXPECT_EQ(serial.value(serialElsewhere).toInt(), -1);
    QVariantMap all = params(QString::number(w1) + u',' + QString::number(w2));
    all["MAGAZYN_ALL"] = true;
    // Once all warehouses count, the number in the second one is found too and the mark changes
    // from -1 to 1.
    EXPECT_EQ(run(all, QStringLiteral("CZY_NUMERY")).value(serialElsewhere).toInt(), 1);
    EXPECT_EQ(run(all, QStringLiteral("REZERWACJA")).value(plain).toString(), QStringLiteral("3.500"));
    EXPECT_EQ(run(all, QStringLiteral("ZAMIENNIK")).value(copy).toString(), QStringLiteral("Numery gdzie indziej [ZN]"));
    EXPECT_EQ(gl::SerialNumbersHint(main(), serialHere, {w1}, false), QStringLiteral("Numery seryjne:\nN1"));
    // The hint follows the given warehouses like the mark does: a number that lies elsewhere is
    // reported as no number.
    EXPECT_EQ(gl::SerialNumbersHint(main(), serialElsewhere, {w1}, false), QStringLiteral("Brak numerów seryjnych"));
}

// Feature columns come from names that users type, so the test uses names that would break a
// column alias: a blank, a double quote, a Polish capital and more than 63 bytes. It checks the
// statement first and then the window.
TEST_F(GoodsList, FeatureColumnsTakeAnyNameAndOnlyGoodsValues)
{
    const int w = md().warehouse(QStringLiteral("Cechy"));
    const QString longName = QStringLiteral("Bardzo długa nazwa cechy towaru, która ma ponad sześćdziesiąt trzy bajty");
    // PostgreSQL cuts identifiers after 63 bytes. The length is taken in UTF-8 because Polish
    // letters need two bytes each, so the count of characters would not tell whether the limit is
    // passed.
    ASSERT_GT(longName.toUtf8().size(), 63);
    QList<int> defs;
    for (const QString& name : {QStringLiteral("a b"), QStringLiteral("a\"b"), QStringLiteral("Ćma"), longName})
        defs << kel::test::insertId(main(), QStringLiteral("INSERT INTO CECHA_DEFINICJA (NAZWA, X_CECHA_DEFINICJA_TYP) "
                                                           "VALUES (:N, 1)"),
                                    {name});
    // Two long names that agree in their first 63 bytes stay two columns.
    defs << kel::test::insertId(main(), QStringLiteral("INSERT INTO CECHA_DEFINICJA (NAZWA, X_CECHA_DEFINICJA_TYP) "
                                                       "VALUES (:N, 1)"),
                                {longName + QStringLiteral(" (2)")});
    const int goodsId = goods(QStringLiteral("Z cechami"));
    stock(goodsId, w, QStringLiteral("1"));
    // Each definition gets its own numbered value, so columns that were mixed up show the wrong
    // number. The quotes in the value check that it passes through unchanged.
    for (int i = 0; i < defs.size(); ++i)
        kel::test::exec(main(), QStringLiteral("INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT) "
                                               "VALUES (:D, 1, :V, :T)"),
                        {defs[i], QStringLiteral("wartość %1 'x'").arg(i), goodsId});
    // A customer's feature under the same number is no goods feature.
    kel::test::exec(main(), QStringLiteral("INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT) "
                                           "VALUES (:D, 2, 'klient', :T)"),
                    {defs[2], goodsId});

    const QVector<gl::TFeatureColumn> features = gl::FeatureColumns(main());
    // The function returns every definition it finds, others than those made here included. The
    // map lets the test pick its own by id.
    QMap<int, gl::TFeatureColumn> byId;
    for (const gl::TFeatureColumn& f : features)
        byId.insert(f.Id, f);
    ASSERT_TRUE(byId.contains(defs[3]));
    EXPECT_EQ(byId[defs[1]].Name, QStringLiteral("a\"b"));
    // The value is read through the Field of the column and not through its name. That is what
    // keeps the two long names with the same beginning apart.
    for (int i = 0; i < defs.size(); ++i)
        EXPECT_EQ(run(params(QString::number(w)), byId[defs[i]].Field, features).value(goodsId).toString(),
                  QStringLiteral("wartość %1 'x'").arg(i))
            << byId[defs[i]].Name.toStdString();

    // Features left unread come as Null, the others as before, on the same
    // rows in the same order.
    const QSet<int> unread{defs[0], defs[2]};
    {
        kel::db::Query all(main(), gl::GoodsListSql(features)), some(main(), gl::GoodsListSql(features, unread));
        for (kel::db::Query* q : {&all, &some}) {
            for (auto [name, value] : params(QString::number(w)).asKeyValueRange())
                q->setParam(name, value);
            q->open();
        }
        // Equal counts come first. The loop below stops as soon as one of the two results ends and
        // would not notice extra rows in the other.
        ASSERT_EQ(all.recordCount(), some.recordCount());
        for (bool more = all.first() && some.first(); more; more = all.next() && some.next()) {
            // Both results are walked side by side, so equal ids at each step prove the same order
            // too.
            ASSERT_EQ(all.field(QStringLiteral("ID")).asInteger(), some.field(QStringLiteral("ID")).asInteger());
            for (int d : defs) {
                const QString field = gl::FeatureField(d);
                if (unread.contains(d))
                    EXPECT_TRUE(some.field(field).isNull()) << field.toStdString();
                else
                    EXPECT_EQ(some.field(field).value(), all.field(field).value()) << field.toStdString();
            }
        }
    }

    // The window: one column per definition, captioned with its name; a
    // hidden one is not read, and showing it reads its values on the same row.
    auto list = openList();
    ASSERT_TRUE(list);
    // Ticking the warehouse brings the item's stock into the list; the item must be listed before
    // a row can be made current.
    item(list->lstMagazyny, w)->setCheckState(Qt::Checked);
    ASSERT_TRUE(listed(*list, goodsId));
    const int row = list->QList->findRow(QStringLiteral("ID"), goodsId);
    // CurrentValue() and CurrentId() refer to the current row. It is set once here, and the loop
    // then checks that reading a new column does not move it.
    list->GridListaViewTable->setCurrentIndex(list->QList->index(row, list->QList->fieldIndex(QStringLiteral("NAZWA"))));
    for (int i = 0; i < defs.size(); ++i) {
        const QString field = gl::FeatureField(defs[i]);
        const int col = list->QList->fieldIndex(field);
        ASSERT_GE(col, 0) << field.toStdString();
        EXPECT_EQ(list->QList->headerData(col, Qt::Horizontal).toString(), byId[defs[i]].Name);
        EXPECT_FALSE(list->ColumnShown(field)) << "a feature column starts hidden";
        // A hidden column has no value yet although the row has one stored. Showing it must fetch
        // the value and stay on the same item.
        EXPECT_TRUE(list->CurrentValue(field).isNull()) << field.toStdString();
        list->SetColumnShown(field, true);
        EXPECT_TRUE(list->ColumnShown(field));
        EXPECT_EQ(list->CurrentId(), goodsId);
        EXPECT_EQ(list->CurrentValue(field).toString(), QStringLiteral("wartość %1 'x'").arg(i)) << field.toStdString();
    }
    // A column hidden again keeps what the list shows elsewhere.
    list->SetColumnShown(gl::FeatureField(defs[1]), false);
    EXPECT_FALSE(list->ColumnShown(gl::FeatureField(defs[1])));
    // Hiding one feature must not empty another that is still shown.
    EXPECT_EQ(list->CurrentValue(gl::FeatureField(defs[0])).toString(), QStringLiteral("wartość 0 'x'"));
    list->edtZnajdz->setText(QStringLiteral("Z cechami"));
    kel::test::processEvents(650);
    EXPECT_TRUE(listed(*list, goodsId));
    EXPECT_TRUE(list->ColumnShown(gl::FeatureField(defs[0]))) << "a shown column stays shown after a new run";
    // The feature columns come last: the grab shows them.
    list->GridListaViewTable->scrollTo(
        list->QList->index(0, list->QList->fieldIndex(gl::FeatureField(defs.back()))));
    kel::test::processEvents(30);
    kel::test::grabToPng(list.get(), QStringLiteral("ListTowaryCechy"));
    list.release()->close();  // a closed list deletes itself
    // The values are removed before their definitions, so that no value is left without its
    // definition in between.
    for (int d : defs)
        exec(QStringLiteral("DELETE FROM CECHA WHERE X_CECHA_DEFINICJA = %1").arg(d));
    exec(QStringLiteral("DELETE FROM CECHA_DEFINICJA WHERE ID IN (%1)").arg(gl::JoinIds(defs)));
}

// Compares the columns on offer with the fields of the statement. A column with a misspelled or
// missing field would appear in the menu and stay empty; here its index is -1 and the test names
// it.
TEST_F(GoodsList, EveryColumnTheUserMayShowComesFromTheStatement)
{
    const int w = md().warehouse(QStringLiteral("Kolumny"));
    const int goodsId = goods(QStringLiteral("Z kolumnami"));
    stock(goodsId, w, QStringLiteral("2"));
    auto list = openList();
    ASSERT_TRUE(list);
    item(list->lstMagazyny, w)->setCheckState(Qt::Checked);
    ASSERT_TRUE(listed(*list, goodsId));
    // Without this check an empty column list would let the loop pass without testing anything.
    ASSERT_FALSE(list->Columns().isEmpty());
    for (const TListColumn& c : list->Columns()) {
        EXPECT_GE(list->QList->fieldIndex(c.Field), 0) << c.Field.toStdString();
        list->SetColumnShown(c.Field, true);
        EXPECT_TRUE(list->ColumnShown(c.Field)) << c.Field.toStdString();
    }
    list.release()->close();  // a closed list deletes itself
}

// One refused item must not stop the others. The item used in a document stands between the two
// free ones, so the third is deleted only if the run goes on after the refusal.
TEST_F(GoodsList, DeletingSeveralDeletesWhatItCanAndNamesTheRest)
{
    const int w = md().warehouse(QStringLiteral("Usuwanie"));
    const int a = goods(QStringLiteral("Do usunięcia A")), b = goods(QStringLiteral("Do usunięcia B")),
              used = goods(QStringLiteral("Używany w dokumencie"));
    const int pz = md().receipt({.warehouse = w});
    // This receipt line refers to the item, which is what makes its delete fail.
    md().receiptLine(pz, used, QStringLiteral("1"));
    // Remembers the last log id, so that only entries written by this delete are read below.
    const int before = count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM KELLOG"));
    AuditLogActive = true;
    const gl::TGoodsDeleteOutcome out = gl::DeleteGoods(main(), {a, used, b}, -1);
    EXPECT_EQ(out.Deleted, (QList<int>{a, b}));
    EXPECT_EQ(out.Refused, QStringList{QStringLiteral("Używany w dokumencie")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID IN (%1, %2, %3)").arg(a).arg(b).arg(used)), 1);
    // One entry for each deleted item in the order of the delete, and none for the refused one:
    // what is not done is not logged.
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT string_agg(X_PRAWA || ' ' || GRUPA || ' ' || OPIS, '|' ORDER BY ID) "
                                                     "FROM KELLOG WHERE ID > :ID"),
                              {before}),
              QStringLiteral("524 Kartoteka towarów Usunięcie towaru \"Do usunięcia A\"|"
                             "524 Kartoteka towarów Usunięcie towaru \"Do usunięcia B\""));
    EXPECT_EQ(gl::RefusedGoodsMessage(out.Refused),
              QStringLiteral("Towary \"Używany w dokumencie\" nie mogą zostać usunięte. \r\n Istnieją pozwiązane dane."));
    // The twelve names joined with commas make 180 characters, which is too long for the message.
    // It keeps the first 97 and adds three dots, so the list of names is 100 characters long.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("Towar numer %1").arg(i);
    const QString cut = gl::RefusedGoodsMessage(many);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Towary \"") + many.join(QStringLiteral(", ")).left(97) +
                               QStringLiteral("...\" nie")));
}

// A deleted item takes its stock rows per warehouse with it, in the same
// transaction: when they cannot go, the item stays too.
TEST_F(GoodsList, DeletedGoodsTakeTheirStockRowsOrStay)
{
    // The trigger below makes the stock row of one item undeletable. Its goods row could go by
    // itself, so the test shows that both go together or not at all.
    const int w = md().warehouse(QStringLiteral("Stany usuwanych"));
    const int gone = goods(QStringLiteral("Usuwany ze stanem")), kept = goods(QStringLiteral("Stan nieusuwalny"));
    // The rows hold a quantity of zero, but they exist, and a row left behind would refer to an
    // item that is gone.
    stock(gone, w, QStringLiteral("0"));
    stock(kept, w, QStringLiteral("0"));
    // The function raises an error for the kept item alone. For any other row it returns OLD,
    // which a BEFORE DELETE trigger must do to let the delete go on; returning Null would skip the
    // row silently.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION TEST_KEEP_STOCK() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN IF OLD.X_TOWAR = %1 THEN RAISE EXCEPTION 'stan zablokowany'; END IF; RETURN OLD; END $$")
             .arg(kept));
    exec(QStringLiteral("CREATE TRIGGER TEST_KEEP_STOCK BEFORE DELETE ON TOWAR_X_MAGAZYN FOR EACH ROW "
                        "EXECUTE FUNCTION TEST_KEEP_STOCK()"));
    const gl::TGoodsDeleteOutcome out = gl::DeleteGoods(main(), {gone, kept}, -1);
    // The trigger is dropped before the results are checked, so it is gone whatever the checks
    // find.
    exec(QStringLiteral("DROP TRIGGER TEST_KEEP_STOCK ON TOWAR_X_MAGAZYN"));
    EXPECT_EQ(out.Deleted, QList<int>{gone});
    EXPECT_EQ(out.Refused, QStringList{QStringLiteral("Stan nieusuwalny")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = %1").arg(gone)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = %1").arg(kept)), 1);
    // The refused item keeps its stock row too, so nothing of the failed attempt is left half
    // done.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = %1").arg(kept)), 1);
}

// Another transaction holds one of two goods. The delete must give up on that one after the lock
// timeout, report it by name and still delete the other.
TEST_F(GoodsList, AnItemHeldByAnOpenCardIsNamedNotWaitedFor)
{
    const int held = goods(QStringLiteral("Otwarty w karcie")), free = goods(QStringLiteral("Wolny"));
    // A goods card's transaction that has written a link of the item.
    std::unique_ptr<kel::db::Connection> card(OpenTransactionConnection(nullptr, false));
    ASSERT_TRUE(card);
    // The update is not committed, so its row lock stays until the rollback at the end, and the
    // delete of this row has to wait for it.
    kel::test::exec(*card, QStringLiteral("UPDATE TOWAR SET UWAGI = 'w edycji' WHERE ID = :ID"), {held});
    // The main connection's wait ends with its lock timeout (shortened here).
    main().exec(QStringLiteral("SET lock_timeout = 700"));
    QElapsedTimer t;
    t.start();
    const gl::TGoodsDeleteOutcome out = gl::DeleteGoods(main(), {held, free}, -1);
    // The wait should end after about 700 ms. The limit of five seconds leaves room for a slow
    // machine and still fails if the timeout is not applied.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(out.Refused, QStringList{QStringLiteral("Otwarty w karcie")});
    EXPECT_EQ(out.Deleted, QList<int>{free});
    // The card gives up its change and its lock; the item it held must still exist.
    RollbackTransaction(*card);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = %1").arg(held)), 1);
}

// Several items deleted in one transaction, listed higher id first, while
// another workstation's save holds the lower one: the delete waits holding
// none of them, so that save can go on to lock the higher one too (as
// saves lock, in ascending order) instead of the two waiting for each other.
TEST_F(GoodsList, DeletingSeveralInATransactionWaitsHoldingNoneOfTheItems)
{
    // The lock order depends on the ids, so the test needs to know that the first item made has
    // the lower one.
    const int low = goods(QStringLiteral("Blokowany niższy")), high = goods(QStringLiteral("Blokowany wyższy"));
    ASSERT_LT(low, high);
    // Three connections take part: the save, the delete on its own thread, and the main one that
    // watches both.
    std::unique_ptr<kel::db::Connection> save(OpenTransactionConnection(nullptr, true));
    std::unique_ptr<kel::db::Connection> deleting(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(save && deleting);
    // The third argument limits the setting to this transaction. If the save had to wait for the
    // delete, it would fail after five seconds and not hang the test.
    kel::test::exec(*save, QStringLiteral("SELECT set_config('lock_timeout', '5s', true)"));
    kel::test::exec(*save, QStringLiteral("SELECT KEL_LOCK_TOWARY(ARRAY[CAST(:T AS integer)])"), {low});
    // Written by the worker and read by the test thread, hence atomic.
    std::atomic<int> pid{0};
    gl::TGoodsDeleteOutcome out;
    // The delete blocks, so it needs a thread of its own. Until the join, only this thread uses
    // the deleting connection and the outcome.
    std::thread worker([&] {
        pid = kel::test::value(*deleting, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        out = gl::DeleteGoods(*deleting, {high, low}, -1);
    });
    // The locks are looked at only once the delete is known to be waiting; before that, holding no
    // lock would prove nothing.
    EXPECT_TRUE(kel::test::waitsOnLock(main(), pid));
    // The goods id is the objid of the advisory lock. A count of zero means that the waiting
    // delete has not taken the higher item, although that one stands first in its list.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = %1 AND granted AND locktype = 'advisory' "
                                   "AND classid::bigint = 1262833664 AND objid::bigint = %2")
                        .arg(pid.load())
                        .arg(high)),
              0);
    // The save takes the higher item now; it would wait for ever (a
    // deadlock, one side refused) if the delete held it.
    bool saveWentOn = true;
    try {
        kel::test::exec(*save, QStringLiteral("SELECT KEL_LOCK_TOWARY(ARRAY[CAST(:T AS integer)])"), {high});
    } catch (const kel::db::DbError& e) {
        saveWentOn = false;
        ADD_FAILURE() << e.message().toStdString();
    }
    // On either path the save's transaction ends and frees its items before the join. Without that
    // the worker would go on waiting for the lower item.
    if (saveWentOn)
        EXPECT_TRUE(CommitTransaction(*save));
    else
        RollbackTransaction(*save);
    worker.join();
    // The outcome may be read now that the worker has finished. It keeps the order in which the
    // goods were passed, not the ascending order of the locks.
    EXPECT_EQ(out.Deleted, (QList<int>{high, low}));
    EXPECT_TRUE(out.Refused.isEmpty());
    // On a transaction connection the commit is left to the caller, so the goods are counted only
    // after it.
    EXPECT_TRUE(CommitTransaction(*deleting));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID IN (%1, %2)").arg(low).arg(high)), 0);
}

// Runs the delete through the window with two selected goods, of which one is used in a document.
// No must change nothing; Yes must delete the free one and name the other.
TEST_F(GoodsList, TheWindowDeletesAfterItsQuestion)
{
    const int w = md().warehouse(QStringLiteral("Okno usuwania"));
    const int a = goods(QStringLiteral("Okno A")), used = goods(QStringLiteral("Okno używany"));
    stock(a, w, QStringLiteral("1"));
    stock(used, w, QStringLiteral("1"));
    md().receiptLine(md().receipt({.warehouse = w}), used, QStringLiteral("1"));
    auto list = openList();
    ASSERT_TRUE(list);
    item(list->lstMagazyny, w)->setCheckState(Qt::Checked);
    // The filter comes before selectAll(), so that only the two goods of this test are selected
    // and others in the database are not deleted with them.
    list->edtZnajdz->setText(QStringLiteral("Okno"));
    kel::test::processEvents(650);
    list->GridListaViewTable->selectAll();
    // Earlier messages are cleared, so the first one recorded afterwards is the question itself.
    recorder().clear();
    recorder().answer(ModalResult::No);
    list->DeleteGoods();
    ASSERT_FALSE(recorder().messages().empty());
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy chcesz usunąć zaznaczone towary?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = %1").arg(a)), 1);
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    list->DeleteGoods();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = %1").arg(a)), 0);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Towary \"Okno używany\" nie mogą zostać usunięte. \r\n Istnieją "
                                                     "pozwiązane dane.")))
        << shownTexts().join(u'|').toStdString();
    // The list must have been read again after the delete: the deleted item has gone from it and
    // the refused one is still there.
    EXPECT_FALSE(listed(*list, a));
    EXPECT_TRUE(listed(*list, used));
    list.release()->close();  // a closed list deletes itself
}

// A long walk through one window: the boxes for all warehouses and groups, the word filter, the
// separate texts of goods and services, and at last the settings stored on closing. Each step
// builds on the state left by the one before.
TEST_F(GoodsList, PanelsKindsAndFilterTextBehaveAsTheUserExpects)
{
    const int w1 = md().warehouse(QStringLiteral("Panel 1")), w2 = md().warehouse(QStringLiteral("Panel 2"));
    const int g = group(QStringLiteral("Panelowa"));
    const int paint = goods(QStringLiteral("Farba olejna biała"), 0, QStringLiteral("FOB"));
    // The trap has one searched word in its name and the other in its symbol. A filter that joined
    // the texts would find it.
    const int trap = goods(QStringLiteral("Farba czerwona"), 0, QStringLiteral("biała"));
    const int service = goods(QStringLiteral("Malowanie ścian"), 2);
    link(paint, g);
    for (int id : {paint, trap})
        stock(id, w1, QStringLiteral("3"));
    // With a minimum of 5 and a stock of 3 the item is below its limit, so its mark is false
    // whenever marks are shown.
    exec(QStringLiteral("UPDATE TOWAR SET B_MINIMALNY = true, STAN_MINIMALNY = 5 WHERE ID = %1").arg(paint));
    // The settings are written before the window is opened, since it takes its boxes from them at
    // that point.
    WriteSettingString(QStringLiteral("MAGAZYN"), QString::number(w1));
    WriteSettingString(QStringLiteral("GRUPATOWAROW"), QString());
    WriteSettingInt(QStringLiteral("TOWTYP"), 0);
    WriteSettingBool(QStringLiteral("FILTER_WORDS"), true);

    auto list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Towary i usługi - MAGAZYN"));
    EXPECT_EQ(item(list->lstMagazyny, w1)->checkState(), Qt::Checked);
    // No group ticked: only goods without a group.
    EXPECT_TRUE(listed(*list, trap));
    EXPECT_FALSE(listed(*list, paint));
    list->chkWszystkieGrupy->setChecked(true);
    // Ticking the box for all groups ticks the entries in the list as well, and goods in a group
    // appear.
    EXPECT_EQ(item(list->lstGrupy, g)->checkState(), Qt::Checked);
    EXPECT_TRUE(listed(*list, paint));
    // Ticking every warehouse one by one ticks "Wszystkie magazyny" and the
    // mark column then shows nothing.
    EXPECT_FALSE(list->chkWszystkieMagazyny->isChecked());
    for (int i = 0; i < list->lstMagazyny->count(); ++i)
        list->lstMagazyny->item(i)->setCheckState(Qt::Checked);
    EXPECT_TRUE(list->chkWszystkieMagazyny->isChecked());
    ASSERT_TRUE(kel::test::selectRow(*list, paint));
    EXPECT_TRUE(list->CurrentValue(QStringLiteral("ZNACZNIK")).isNull());
    // One entry cleared: the box clears, the other entries stay ticked.
    item(list->lstMagazyny, w2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(list->chkWszystkieMagazyny->isChecked());
    EXPECT_EQ(item(list->lstMagazyny, w1)->checkState(), Qt::Checked);
    ASSERT_TRUE(kel::test::selectRow(*list, paint));
    // With one warehouse cleared it is no longer the view of all warehouses, and the mark is back.
    EXPECT_EQ(list->CurrentValue(QStringLiteral("ZNACZNIK")), QVariant(false));

    // The word filter: every word within the name, or every word within the
    // symbol, never spread over the two.
    list->edtZnajdz->setText(QStringLiteral("farba  biała"));
    // The two blanks between the words make an empty word, which must not keep the item out.
    kel::test::processEvents(650);
    EXPECT_TRUE(listed(*list, paint));
    EXPECT_FALSE(listed(*list, trap));
    // Services have their own text; switching back restores the goods' one.
    list->rbUslugi->setChecked(true);
    // Each kind keeps its own filter text. Services have none yet, so the box is empty, while the
    // text for goods is kept aside and must return later with both its blanks.
    EXPECT_EQ(list->edtZnajdz->text(), QString());
    EXPECT_TRUE(listed(*list, service));
    EXPECT_FALSE(listed(*list, paint));
    // Services have no stock, so the quantity column is hidden for them.
    EXPECT_TRUE(list->GridListaViewTable->isColumnHidden(list->QList->fieldIndex(QStringLiteral("ILOSC"))));
    list->edtZnajdz->setText(QStringLiteral("malowanie"));
    kel::test::processEvents(650);
    list->rbTowary->setChecked(true);
    EXPECT_EQ(list->edtZnajdz->text(), QStringLiteral("farba  biała"));
    EXPECT_TRUE(listed(*list, paint));
    list->rbUslugi->setChecked(true);
    EXPECT_EQ(list->edtZnajdz->text(), QStringLiteral("malowanie"));
    list->rbTowary->setChecked(true);

    // Groups: only the ticked group, then goods without a group too.
    {
        // With its signals blocked the box changes without the list reacting to it. The changes
        // below then lead to the state with this box already cleared.
        const QSignalBlocker b(list->chkBezGrupy);
        list->chkBezGrupy->setChecked(false);
    }
    list->chkWszystkieGrupy->setChecked(false);
    item(list->lstGrupy, g)->setCheckState(Qt::Checked);
    // Both goods match this text by name, so the group boxes alone decide which of them is listed.
    list->edtZnajdz->setText(QStringLiteral("farba"));
    kel::test::processEvents(650);
    EXPECT_TRUE(listed(*list, paint));
    EXPECT_FALSE(listed(*list, trap));
    list->chkBezGrupy->setChecked(true);
    EXPECT_TRUE(listed(*list, trap));
    list.release()->close();  // a closed list deletes itself
    // The choices are stored when the window closes, so they are read only after that: one group,
    // the first warehouse without the second, goods without a group on, and kind 0.
    EXPECT_EQ(ReadSettingString(QStringLiteral("GRUPATOWAROW"), QString()), QString::number(g));
    const QList<int> kept = gl::SplitIdList(ReadSettingString(QStringLiteral("MAGAZYN"), QString()));
    EXPECT_TRUE(kept.contains(w1));
    EXPECT_FALSE(kept.contains(w2));
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("TOWARY_BEZ_GRUPY"), false));
    EXPECT_EQ(ReadSettingInt(QStringLiteral("TOWTYP"), -1), 0);
}

// The grid loads its rows in blocks, but the collector needs all of them. The test makes the
// blocks small enough for the grid to be incomplete.
TEST_F(GoodsList, TheCollectorGetsEveryRowNotOnlyTheFirstBlock)
{
    const int w = md().warehouse(QStringLiteral("Kolektorowy"));
    QList<int> made;
    // The goods are made out of order, so a result from 1 to 5 must come from the sorting of the
    // list and not from the order of creation.
    for (int i : {4, 2, 5, 1, 3}) {
        made << goods(QStringLiteral("Kolektor %1").arg(i), 0, QStringLiteral("K%1").arg(i));
        stock(made.last(), w, QString::number(i));
    }
    WriteSettingString(QStringLiteral("MAGAZYN"), QString::number(w));
    WriteSettingInt(QStringLiteral("TOWTYP"), 0);

    auto list = openList();
    ASSERT_TRUE(list);
    list->edtZnajdz->setText(QStringLiteral("kolektor"));
    kel::test::processEvents(650);
    // Blocks of two: right after a refresh the grid holds the first block
    // only, in the list's order.
    list->QList->setBlockSize(2);
    list->QList->setReadBlockSize(2);
    list->QList->refresh();
    // These two conditions make the test meaningful: three of the five rows must still be unread
    // when CollectorRows() is called.
    ASSERT_FALSE(list->QList->complete());
    ASSERT_EQ(list->QList->rowCount(), 2);
    EXPECT_EQ(list->QList->value(0, QStringLiteral("NAZWA")).toString(), QStringLiteral("Kolektor 1"));

    const QList<kel::goodstools::TCollectorRow> rows = list->CollectorRows();
    // All five rows in the order of the list, each with its own quantity: row 0 is "Kolektor 1"
    // with 1, row 4 is "Kolektor 5" with 5.
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].Name, QStringLiteral("Kolektor %1").arg(i + 1));
        // The quantity is optional, so it is checked for a value before the next line reads it.
        ASSERT_TRUE(rows[i].Quantity);
        EXPECT_EQ(*rows[i].Quantity, *kel::Decimal::parse(QString::number(i + 1)));
    }
}

// Opens the list twice. The first round has ZEROWE off, the second has it on, and the same click
// on the zero button must be stored only in the second.
TEST_F(GoodsList, SettingsComeBackAndTheZeroChoiceIsKeptOnlyWhenAsked)
{
    const int w = md().warehouse(QStringLiteral("Ustawienia"));
    const int g = group(QStringLiteral("Ustawiona"));
    WriteSettingString(QStringLiteral("MAGAZYN"), QString::number(w));
    WriteSettingString(QStringLiteral("GRUPATOWAROW"), QString::number(g));
    WriteSettingBool(QStringLiteral("TOWARY_BEZ_GRUPY"), false);
    WriteSettingBool(QStringLiteral("TOWARY_ZEROWE"), true);
    WriteSettingInt(QStringLiteral("TOWTYP"), 1);
    WriteSettingBool(QStringLiteral("ZEROWE"), false);
    {
        auto list = openList();
        ASSERT_TRUE(list);
        EXPECT_EQ(item(list->lstMagazyny, w)->checkState(), Qt::Checked);
        EXPECT_EQ(item(list->lstGrupy, g)->checkState(), Qt::Checked);
        EXPECT_FALSE(list->chkBezGrupy->isChecked());
        EXPECT_TRUE(list->actZerowe->isChecked());
        EXPECT_TRUE(list->rbUslugi->isChecked()) << "the old kind 1 opens as services";
        EXPECT_FALSE(list->actKolektor->isVisible());
        // The button is switched off just before closing. TOWARY_ZEROWE must keep its old value
        // true, since ZEROWE is off in this round.
        list->actZerowe->setChecked(false);
        list.release()->close();  // a closed list deletes itself
    }
    // The default passed is the opposite of the expected value, so the check cannot pass because
    // the setting is missing.
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("TOWARY_ZEROWE"), false)) << "not remembered without ZEROWE";
    // Kind 1 was read as services, and closing stores it under the number now in use, 2.
    EXPECT_EQ(ReadSettingInt(QStringLiteral("TOWTYP"), -1), 2);
    WriteSettingBool(QStringLiteral("ZEROWE"), true);
    {
        auto list = openList();
        list->actZerowe->setChecked(false);
        list.release()->close();  // a closed list deletes itself
    }
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("TOWARY_ZEROWE"), true));
    // Settings outlive the window, so the ones changed here are set again for whatever opens the
    // list next.
    WriteSettingBool(QStringLiteral("ZEROWE"), false);
    WriteSettingBool(QStringLiteral("TOWARY_ZEROWE"), true);
    WriteSettingInt(QStringLiteral("TOWTYP"), 0);
}

// The stock shows at the first look: a workstation or user that never closed
// the list (no MAGAZYN stored) has every warehouse it may see ticked; a
// stored choice is the user's, an empty one (every tick cleared) included.
TEST_F(GoodsList, TheFirstLookTicksEveryWarehouseUntilAChoiceIsStored)
{
    const int w1 = md().warehouse(QStringLiteral("Pierwszy rzut 1")), w2 = md().warehouse(QStringLiteral("Pierwszy rzut 2"));
    const int paint = goods(QStringLiteral("Farba na pierwszy rzut oka"), 0, QStringLiteral("FPR"));
    stock(paint, w1, QStringLiteral("3"));
    stock(paint, w2, QStringLiteral("4.5"));
    WriteSettingInt(QStringLiteral("TOWTYP"), 0);
    // Goods without stock must be shown, because in the case with no warehouse ticked the item has
    // a stock of 0 and could not be selected otherwise.
    WriteSettingBool(QStringLiteral("TOWARY_ZEROWE"), true);
    WriteSettingString(QStringLiteral("GRUPATOWAROW"), QString());
    WriteSettingBool(QStringLiteral("TOWARY_BEZ_GRUPY"), true);

    struct Case {
        const char* name;
        std::optional<QString> stored; // none: never stored
        QList<int> ticked;
        bool all;
        const char* stock;
    };
    // The item has 3 in the first warehouse and 4.5 in the second. All ticked gives 7.5, the
    // second alone 4.5 and none 0. A missing setting and an empty one are different cases: the
    // first ticks everything and the second nothing.
    const Case cases[] = {
        {"a new workstation", std::nullopt, {w1, w2}, true, "7.5"},
        {"one warehouse stored", QString::number(w2), {w2}, false, "4.5"},
        {"every tick cleared", QString(), {}, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The settings file as a workstation has it: the value present or not.
            QSettings store(QStringLiteral("VORN"), QStringLiteral("KEL"));
            // The value is removed from the store itself, because writing an empty string would be
            // the case of a cleared choice. The sync makes the removal effective before the window
            // reads its settings.
            store.remove(QStringLiteral("Settings/MAGAZYN"));
            store.sync();
        }
        if (c.stored)
            WriteSettingString(QStringLiteral("MAGAZYN"), *c.stored);
        auto list = openList();
        ASSERT_TRUE(list);
        if (c.all) {
            // Guards the loop below, which would pass without a check if the list were empty.
            ASSERT_GT(list->lstMagazyny->count(), 0);
            for (int i = 0; i < list->lstMagazyny->count(); ++i)
                EXPECT_EQ(list->lstMagazyny->item(i)->checkState(), Qt::Checked) << list->lstMagazyny->item(i)->text().toStdString();
        }
        for (int w : {w1, w2})
            EXPECT_EQ(item(list->lstMagazyny, w)->checkState(), c.ticked.contains(w) ? Qt::Checked : Qt::Unchecked) << w;
        EXPECT_EQ(list->chkWszystkieMagazyny->isChecked(), c.all);
        list->edtZnajdz->setText(QStringLiteral("pierwszy rzut"));
        kel::test::processEvents(650);
        ASSERT_TRUE(kel::test::selectRow(*list, paint));
        // Both sides are parsed and compared as numbers, so the decimals shown in the column do
        // not matter: 7.500 equals 7.5.
        EXPECT_EQ(kel::Decimal::parse(list->CurrentValue(QStringLiteral("ILOSC")).toString()),
                  kel::Decimal::parse(QString::fromLatin1(c.stock)));
        if (c.all)
            kel::test::grabToPng(list.get(), QStringLiteral("GoodsList_FirstLook"));
        list.release()->close(); // a closed list deletes itself
        // What the user saw is stored and comes back next time.
        const QList<int> kept = gl::SplitIdList(ReadSettingString(QStringLiteral("MAGAZYN"), QStringLiteral("-")));
        for (int w : {w1, w2})
            EXPECT_EQ(kept.contains(w), c.ticked.contains(w)) << w;
    }
}

// Goods kept in groups show at the first look too: with no GRUPATOWAROW
// stored every group is ticked; a stored choice, an empty one included, is
// the user's.
TEST_F(GoodsList, TheFirstLookTicksEveryGroupUntilAChoiceIsStored)
{
    const int w = md().warehouse(QStringLiteral("Grupy na start"));
    const int g = group(QStringLiteral("Grupa na start"));
    const int glue = goods(QStringLiteral("Klej z grupy na start"), 0, QStringLiteral("KGS"));
    link(glue, g);
    stock(glue, w, QStringLiteral("2"));
    WriteSettingInt(QStringLiteral("TOWTYP"), 0);
    WriteSettingBool(QStringLiteral("TOWARY_ZEROWE"), true);
    WriteSettingString(QStringLiteral("MAGAZYN"), QString::number(w));
    // Goods without a group are switched off, so the item can be listed only through the tick of
    // its group.
    WriteSettingBool(QStringLiteral("TOWARY_BEZ_GRUPY"), false);
    struct Case {
        const char* name;
        std::optional<QString> stored; // none: never stored
        bool ticked;
    };
    // A setting never stored ticks the group, an empty one leaves it cleared, and a stored id
    // ticks it again.
    const Case cases[] = {
        {"a new workstation", std::nullopt, true},
        {"every tick cleared", QString(), false},
        {"the group stored", QString::number(g), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings store(QStringLiteral("VORN"), QStringLiteral("KEL"));
            store.remove(QStringLiteral("Settings/GRUPATOWAROW"));
            store.sync();
        }
        if (c.stored)
            WriteSettingString(QStringLiteral("GRUPATOWAROW"), *c.stored);
        auto list = openList();
        ASSERT_TRUE(list);
        EXPECT_EQ(item(list->lstGrupy, g)->checkState(), c.ticked ? Qt::Checked : Qt::Unchecked);
        if (!c.stored)
            EXPECT_TRUE(list->chkWszystkieGrupy->isChecked());
        list->edtZnajdz->setText(QStringLiteral("z grupy na start"));
        kel::test::processEvents(650);
        // The item belongs to this group alone, so it can be selected exactly when the group is
        // ticked.
        EXPECT_EQ(kel::test::selectRow(*list, glue), c.ticked);
        list.release()->close(); // a closed list deletes itself
        EXPECT_EQ(gl::SplitIdList(ReadSettingString(QStringLiteral("GRUPATOWAROW"), QStringLiteral("-"))).contains(g),
                  c.ticked);
    }
    // Turned on again, as the setting would otherwise stay off after this test.
    WriteSettingBool(QStringLiteral("TOWARY_BEZ_GRUPY"), true);
}

// Opens the list first as a user who lacks the right to prices and then as the administrator, and
// compares the columns and actions offered.
TEST_F(GoodsList, WithoutThePriceRightThePricesAreGone)
{
    // The login carries a part of the current time, so that repeated runs against the same
    // database hardly ever meet the same name.
    const int user = md().user(QStringLiteral("bez_cen_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000));
    for (int right : {521, 522, 523, 524, 525, 201, 206})
        kel::test::exec(main(), QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :P)"),
                        {user, right});
    // The rights are loaded after the rows were inserted and before the window opens, so that the
    // new user's rights are the ones applied.
    LoadPrawa();
    LoadPrawaUzytkownika();
    CurrentUserId = user;
    auto list = openList();
    ASSERT_TRUE(list);
    // Each price field is checked twice: it must not be among the columns the user can show, and
    // if the statement still returns it, its column in the grid must be hidden.
    for (const char* field : {"CENA", "CENA_1", "CENA_2", "CENA_ZAKUPU", "CENA_MIN", "CENA_MAX", "NARZUT"}) {
        bool present = false;
        for (const TListColumn& c : list->Columns())
            present = present || c.Field == QString::fromLatin1(field);
        EXPECT_FALSE(present) << field;
        const int col = list->QList->fieldIndex(QString::fromLatin1(field));
        EXPECT_TRUE(col < 0 || list->GridListaViewTable->isColumnHidden(col)) << field;
    }
    for (QAction* a : {list->actHistoriaSprzedazy, list->actHistoriaZakupu, list->actCenyZakupu,
                       list->actEksportCennika, list->actImportCennika})
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    // The price lists action stays visible but disabled, unlike the five above, which disappear.
    EXPECT_FALSE(list->actCenniki->isEnabled());
    // Other rights are not affected: the user may still add goods.
    EXPECT_TRUE(list->actDodaj->isEnabled());
    list.release()->close();  // a closed list deletes itself
    // The user is switched back before the second window is opened, as the columns are decided for
    // the current user.
    CurrentUserId = -1;
    // The administrator sees them.
    auto admin = openList();
    bool present = false;
    for (const TListColumn& c : admin->Columns())
        present = present || c.Field == QStringLiteral("CENA");
    EXPECT_TRUE(present);
    EXPECT_TRUE(admin->actEksportCennika->isVisible());
    admin.release()->close();  // a closed list deletes itself
}

// Checks the hint texts for an item without rows and again after one row of each kind was added,
// then the small window that shows such a text.
TEST_F(GoodsList, HintsOfPackagingBatteriesAndTheInformationWindow)
{
    const int goodsId = goods(QStringLiteral("Z opakowaniem"));
    EXPECT_EQ(gl::PackagingHint(main(), goodsId), QStringLiteral("Brak opakowań dla towaru"));
    EXPECT_EQ(gl::BatteryHint(main(), goodsId), QStringLiteral("Brak baterii dla towaru"));
    const int box = kel::test::insertId(main(), QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Karton')"));
    exec(QStringLiteral("INSERT INTO TOWAR_X_OPAKOWANIE (X_TOWAR, X_OPAKOWANIE, WAGA, ILOSC) VALUES (%1, %2, 0.250, 2)")
             .arg(goodsId)
             .arg(box));
    const int kind = kel::test::insertId(main(), QStringLiteral("INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES ('Alkaliczna')"));
    const int cell = kel::test::insertId(main(), QStringLiteral("INSERT INTO BATERIA (NAZWA, X_BATERIA_RODZAJ, WAGA) "
                                                                "VALUES ('AA', :K, 0.023)"),
                                         {kind});
    exec(QStringLiteral("INSERT INTO TOWAR_X_BATERIA (X_TOWAR, X_BATERIA, ILOSC) VALUES (%1, %2, 4)").arg(goodsId).arg(cell));
    // Each line gives the name, the weight with three decimals and the quantity. For batteries the
    // kind comes before the name.
    EXPECT_EQ(gl::PackagingHint(main(), goodsId), QStringLiteral("Opakowania:\nKarton  0.250 kg 2 szt."));
    EXPECT_EQ(gl::BatteryHint(main(), goodsId), QStringLiteral("Baterie:\nAlkaliczna - AA 0.023 kg 4 szt."));
    EXPECT_EQ(gl::RemarksHint(main(), goodsId, {}, true), QStringLiteral("Brak uwag."));

    TInfoLabelForm info(nullptr, QStringLiteral("Uwagi z ostatniego dokumentu"), QStringLiteral("Uwagi:\nDostawa 3"));
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Uwagi z ostatniego dokumentu"));
    EXPECT_TRUE(info.lblInfo->wordWrap());
    // The window is never shown here, so isVisible() would be false for any button. isVisibleTo()
    // tells whether the button would appear once the window is shown.
    EXPECT_FALSE(info.btnOK->isVisibleTo(&info));
    EXPECT_EQ(info.btnCancel->text(), QStringLiteral("Zamknij"));
}

} // namespace
