// Cost layers against the real server: the first-in-first-out allocation of
// issuing lines, the surplus rule, moves that carry duty, recomputation
// after back-dated documents, valuation of the stock, tracing, expiry
// layers and cost of sales.
//
// The warehouse documents' own triggers are switched off in this binary's
// database so that each test drives the allocation itself, exactly as the
// triggers do: allocate the changed line, then recompute the goods from the
// change's date on. One test at the end checks the triggers as installed.
#include "CostChecks.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

using namespace kel;
using kel::costtest::Invariants;
using kel::costtest::checkLayers;
using kel::costtest::layersSnapshot;

namespace {

const QStringList kDocTables = {QStringLiteral("PZ"), QStringLiteral("PZ_X_TOWAR"), QStringLiteral("WZ"),
                                QStringLiteral("WZ_X_TOWAR"), QStringLiteral("MM"), QStringLiteral("MM_X_TOWAR"),
                                QStringLiteral("IW"), QStringLiteral("IW_X_TOWAR")};

// One warehouse document of one line: kind 10 receipt, 11 issue, 9 move,
// 14 stocktaking (quantity signed).
struct Doc {
    int kind;
    int day;          // days after 2024-01-01
    int warehouse;    // 1 or 2 (the source of a move)
    QString qty;
    QString price = QStringLiteral("0");
    int target = 0;   // move target warehouse
    QString duty = QStringLiteral("0");
};

// Expected layer: source kind, index of the source document in the case's
// list (-1 for no source), quantity, price, value.
struct Layer {
    int srcKind;
    int srcDoc;
    QString qty;
    QString price;
    QString value;
};

class CostDb {
public:
    CostDb()
        : m_db(test::openCompany())
    {
    }

    db::Connection& conn() { return *m_db; }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        db::Query q(*m_db, sql);
        q.setParams(params);
        q.exec();
    }

    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        db::Query q(*m_db, sql);
        q.setParams(params);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    QString text(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toString(); }

    int integer(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }

    // Fresh master rows for one test: two (or three) warehouses, one goods item.
    void reset(const QString& purchasePrice = QStringLiteral("1.50"), const QString& dutyRate = QStringLiteral("10"))
    {
        for (const QString& t : kDocTables)
            exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(t));
        exec(QStringLiteral("DELETE FROM KOSZT; DELETE FROM KOSZT_HIST; DELETE FROM WZ_X_FS; DELETE FROM PZ_X_FS;"
                            "DELETE FROM PZ_X_TOWAR; DELETE FROM PZ; DELETE FROM WZ_X_TOWAR; DELETE FROM WZ;"
                            "DELETE FROM MM_X_TOWAR; DELETE FROM MM; DELETE FROM IW_X_TOWAR; DELETE FROM IW;"
                            "DELETE FROM TOWAR_X_MAGAZYN; UPDATE MIRT SET ZKART = false, MAGAZYNSTART_DATA = NULL"));
        m_warehouse[1] = newWarehouse(QStringLiteral("Koszty A"));
        m_warehouse[2] = newWarehouse(QStringLiteral("Koszty B"));
        m_warehouse[3] = newWarehouse(QStringLiteral("Koszty C"));
        m_goods = newGoods(purchasePrice, dutyRate);
    }

    int newWarehouse(const QString& name)
    {
        return integer(QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES (:N) RETURNING ID"), {name});
    }

    int newGoods(const QString& purchasePrice, const QString& dutyRate)
    {
        return integer(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, CENA_ZAKUPU, CLO_STAWKA, B_NUMSER) "
                                      "VALUES ('Towar kosztowy', 'TK', CAST(:C AS numeric), CAST(:S AS numeric), "
                                      "false) RETURNING ID"),
                       {purchasePrice, dutyRate});
    }

    int goods() const { return m_goods; }
    int warehouse(int n) const { return m_warehouse.at(n); }

    static QString stamp(int day) { return QDate(2024, 1, 1).addDays(day).toString(Qt::ISODate) + " 12:00:00"; }

    // Inserts the document and its line; returns the line's ID.
    int add(const Doc& d, int goods = 0)
    {
        const int g = goods ? goods : m_goods;
        const QString ts = stamp(d.day);
        int header = 0;
        switch (d.kind) {
        case 10:
            header = integer(QStringLiteral("INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA, UWAGI) "
                                            "VALUES (CAST(:D AS timestamp), :M, 0, 'dostawa') RETURNING ID"),
                             {ts, warehouse(d.warehouse)});
            return integer(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                          "VALUES (:H, :T, CAST(:Q AS numeric), CAST(:P AS numeric), 1) RETURNING ID"),
                           {header, g, d.qty, d.price});
        case 11:
            header = integer(QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA) "
                                            "VALUES (CAST(:D AS timestamp), :M, 0) RETURNING ID"),
                             {ts, warehouse(d.warehouse)});
            return integer(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
                                          "VALUES (:H, :T, CAST(:Q AS numeric), 1) RETURNING ID"),
                           {header, g, d.qty});
        case 9:
            header = integer(QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, CLO) "
                                            "VALUES (CAST(:D AS timestamp), :A, :B, CAST(:C AS numeric)) RETURNING ID"),
                             {ts, warehouse(d.warehouse), warehouse(d.target), d.duty});
            return integer(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, LP) "
                                          "VALUES (:H, :T, CAST(:Q AS numeric), 1) RETURNING ID"),
                           {header, g, d.qty});
        case 14:
            header = integer(QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN) VALUES (CAST(:D AS timestamp), :M) "
                                            "RETURNING ID"),
                             {ts, warehouse(d.warehouse)});
            return integer(QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, CENANETTO, LP) "
                                          "VALUES (:H, :T, CAST(:Q AS numeric), CAST(:P AS numeric), 1) RETURNING ID"),
                           {header, g, d.qty, d.price});
        }
        return 0;
    }

    // What the line triggers do after a change dated at a day.
    QString allocate(int kind, int line)
    {
        return text(QStringLiteral("SELECT KEL_KOSZT_WYD_X_TOWAR(:K, :L)::text"), {kind, line});
    }

    int recompute(int day, int goods = 0)
    {
        return integer(QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(:T, CAST(:D AS timestamp))"),
                       {goods ? goods : m_goods, stamp(day)});
    }

    // What the stock buffer runs after a change of one issuing line: the
    // line itself and whatever comes after it in the layer order.
    int recomputeFrom(const QString& at, int line, int kind)
    {
        return integer(QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(:T, CAST(:D AS timestamp), :L, :K)"),
                       {m_goods, at, line, kind});
    }

    // The layers of an issuing line as "kind:line qty price value", in ID order.
    QStringList layers(int kind, int line)
    {
        db::Query q(*m_db, QStringLiteral("SELECT TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC::text AS Q, "
                                          "CENAZAKUPU::text AS P, KOSZT::text AS V FROM KOSZT "
                                          "WHERE WYD_TYP = :K AND X_WYD_X_TOWAR = :L ORDER BY ID"));
        q.setParams({kind, line});
        q.open();
        QStringList out;
        for (bool ok = q.first(); ok; ok = q.next())
            out << QStringLiteral("%1:%2 %3 %4 %5")
                       .arg(q.field(QStringLiteral("TYPDOKUMENTU")).asInteger())
                       .arg(q.field(QStringLiteral("X_DOKUMENT_X_TOWAR")).asInteger())
                       .arg(q.field(QStringLiteral("Q")).asString(), q.field(QStringLiteral("P")).asString(),
                            q.field(QStringLiteral("V")).asString());
        return out;
    }

private:
    std::unique_ptr<db::Connection> m_db;
    std::map<int, int> m_warehouse;
    int m_goods = 0;
};

CostDb& costDb()
{
    static CostDb db;
    return db;
}

// ---------------------------------------------------------------------------
// The edge cases of the allocation, one table.

struct AllocationCase {
    const char* name;
    std::vector<Doc> docs;     // entered in this order; each change recomputed from its day
    int checked;               // index of the issuing document whose layers are checked
    std::vector<Layer> expected;
    const char* cost;
    bool zkart = false;
    QString openingStock = {}; // START_STAN of the goods in warehouse 1
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

class Allocation : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(Allocation, LayersOfTheCheckedLine)
{
    const AllocationCase& c = GetParam();
    CostDb& db = costDb();
    db.reset();
    if (c.zkart)
        db.exec(QStringLiteral("UPDATE MIRT SET ZKART = true"));
    if (!c.openingStock.isEmpty())
        db.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) "
                               "VALUES (:T, :M, 0, CAST(:S AS numeric))"),
                {db.goods(), db.warehouse(1), c.openingStock});

    std::vector<int> lines;
    QString lastCost;
    for (const Doc& d : c.docs) {
        lines.push_back(db.add(d));
        if (d.kind != 10)
            lastCost = db.allocate(d.kind, lines.back());
        db.recompute(d.day);
    }

    QStringList expected;
    for (const Layer& l : c.expected) {
        const int src = l.srcDoc < 0 ? 0 : lines.at(size_t(l.srcDoc));
        expected << QStringLiteral("%1:%2 %3 %4 %5").arg(l.srcKind).arg(src).arg(l.qty, l.price, l.value);
    }
    const Doc& checked = c.docs.at(size_t(c.checked));
    EXPECT_EQ(db.layers(checked.kind, lines.at(size_t(c.checked))), expected);
    // The function's own result for the checked line, run once more: it
    // gives the line's cost and leaves the layers as they are.
    EXPECT_EQ(db.allocate(checked.kind, lines.at(size_t(c.checked))), QString::fromLatin1(c.cost));
    EXPECT_EQ(db.layers(checked.kind, lines.at(size_t(c.checked))), expected);
}

Doc pz(int day, const char* qty, const char* price, int wh = 1)
{
    return {10, day, wh, QString::fromLatin1(qty), QString::fromLatin1(price)};
}
Doc wz(int day, const char* qty, int wh = 1) { return {11, day, wh, QString::fromLatin1(qty)}; }
Doc iw(int day, const char* qty, const char* price = "0", int wh = 1)
{
    return {14, day, wh, QString::fromLatin1(qty), QString::fromLatin1(price)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Allocation,
    ::testing::Values(
        AllocationCase{"OlderReceiptFirst", {pz(1, "10", "2"), pz(2, "10", "3"), wz(3, "5")}, 2,
                       {{10, 0, "5.000", "2.00", "10.00"}}, "10.00"},
        AllocationCase{"IssueSpansTwoReceipts", {pz(1, "10", "2"), pz(2, "10", "3"), wz(3, "15")}, 2,
                       {{10, 0, "10.000", "2.00", "20.00"}, {10, 1, "5.000", "3.00", "15.00"}}, "35.00"},
        AllocationCase{"NoReceiptsPurchasePrice", {wz(3, "3")}, 0, {{0, -1, "3.000", "1.50", "4.50"}}, "4.50"},
        // The later issue takes what the earlier one left of the older receipt.
        AllocationCase{"SecondIssueContinues", {pz(1, "10", "2"), pz(2, "10", "3"), wz(3, "8"), wz(4, "5")}, 3,
                       {{10, 0, "2.000", "2.00", "4.00"}, {10, 1, "3.000", "3.00", "9.00"}}, "13.00"},
        // A receipt dated before both issues is entered last: both are
        // allocated again, in date order, from the new oldest receipt.
        AllocationCase{"BackDatedReceiptShiftsLaterIssues",
                       {pz(2, "10", "2"), wz(3, "5"), wz(5, "8"), pz(0, "10", "1")}, 2,
                       {{10, 3, "5.000", "1.00", "5.00"}, {10, 0, "3.000", "2.00", "6.00"}}, "11.00"},
        AllocationCase{"StocktakingSurplusIsASource", {iw(1, "4", "2.50"), wz(2, "4")}, 1,
                       {{14, 0, "4.000", "2.50", "10.00"}}, "10.00"},
        AllocationCase{"StocktakingShortfallIsAnIssue", {pz(1, "10", "2"), iw(2, "-4")}, 1,
                       {{10, 0, "4.000", "2.00", "8.00"}}, "8.00"},
        AllocationCase{"PositiveStocktakingIssuesNothing", {pz(1, "10", "2"), iw(2, "4", "1")}, 1, {}, "0"},
        AllocationCase{"ChosenLayersModeWritesNothing", {pz(1, "10", "2"), wz(2, "5")}, 1, {}, "0", true},
        // A receipt price of 0 is replaced by the goods' purchase price.
        AllocationCase{"ZeroPriceTakesPurchasePrice", {pz(1, "10", "0"), wz(2, "4")}, 1,
                       {{10, 0, "4.000", "1.50", "6.00"}}, "6.00"},
        // Surplus: 5 left without stock before the receipts, so the oldest
        // of the receipts that make up the stock of 15 holds only 5 of its 10.
        AllocationCase{"SurplusComesOffTheOldestSource",
                       {wz(1, "5"), pz(2, "10", "2"), pz(3, "10", "3"), wz(4, "12")}, 3,
                       {{10, 1, "5.000", "2.00", "10.00"}, {10, 2, "7.000", "3.00", "21.00"}}, "31.00"},
        // Opening stock that no source line covers: the receipt gives all
        // it has and no more, the rest has no source.
        AllocationCase{"OpeningStockBeyondSources", {pz(1, "5", "2"), wz(2, "8")}, 1,
                       {{10, 0, "5.000", "2.00", "10.00"}, {0, -1, "3.000", "1.50", "4.50"}}, "14.50", false,
                       QStringLiteral("10")},
        // Same time stamp: issues draw in the order of their line IDs.
        AllocationCase{"SameDayIssuesByLineOrder", {pz(1, "10", "2"), pz(1, "10", "3"), wz(2, "6"), wz(2, "6")}, 3,
                       {{10, 0, "4.000", "2.00", "8.00"}, {10, 1, "2.000", "3.00", "6.00"}}, "14.00"}),
    [](const ::testing::TestParamInfo<AllocationCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(CostLayers, MoveWithDutyCarriesItsPriceThroughTheChain)
{
    CostDb& db = costDb();
    db.reset(QStringLiteral("1.50"), QStringLiteral("10"));
    const int noDutyGoods = db.newGoods(QStringLiteral("1.00"), QStringLiteral("0"));

    const int receipt = db.add(pz(1, "10", "2"));
    const int other = db.add(pz(1, "10", "5"), noDutyGoods);
    // A move of 4 from A to B with a duty of 10.00, and a second line of a
    // goods item without a duty rate, which takes no share of it.
    const int move = db.add({9, 2, 1, QStringLiteral("4"), QStringLiteral("0"), 2, QStringLiteral("10")});
    const int mm = db.integer(QStringLiteral("SELECT X_MM FROM MM_X_TOWAR WHERE ID = :L"), {move});
    const int move2 = db.integer(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, LP) "
                                                "VALUES (:M, :T, 2, 2) RETURNING ID"),
                                 {mm, noDutyGoods});
    EXPECT_EQ(db.allocate(9, move), QStringLiteral("8.00"));
    EXPECT_EQ(db.allocate(9, move2), QStringLiteral("10.00"));
    EXPECT_EQ(db.layers(9, move), QStringList{QStringLiteral("10:%1 4.000 2.00 8.00").arg(receipt)});
    EXPECT_EQ(db.layers(9, move2), QStringList{QStringLiteral("10:%1 2.000 5.00 10.00").arg(other)});
    // 8.00 × 10 × 10.00 / (8.00 × 10 + 10.00 × 0) / 4 = 2.50 per unit.
    EXPECT_EQ(db.text(QStringLiteral("SELECT CLO_MM_POZYCJA(:L)::text"), {move}), QStringLiteral("2.50"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT CLO_MM_POZYCJA(:L)::text"), {move2}), QStringLiteral("0.00"));

    // Issue 3 in B: from the move's layer at 2.00 + 2.50.
    const int issueB = db.add(wz(3, "3", 2));
    EXPECT_EQ(db.allocate(11, issueB), QStringLiteral("13.50"));
    EXPECT_EQ(db.layers(11, issueB), QStringList{QStringLiteral("9:%1 3.000 4.50 13.50").arg(move)});
    const int moveLayer = db.integer(QStringLiteral("SELECT ID FROM KOSZT WHERE WYD_TYP = 9 AND X_WYD_X_TOWAR = :L"),
                                     {move});
    EXPECT_EQ(db.integer(QStringLiteral("SELECT X_KOSZT_MM FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"),
                         {issueB}),
              moveLayer);

    // The last unit moves on from B to C without duty and keeps its price.
    const int moveBC = db.add({9, 4, 2, QStringLiteral("1"), QStringLiteral("0"), 3});
    EXPECT_EQ(db.allocate(9, moveBC), QStringLiteral("4.50"));
    const int issueC = db.add(wz(5, "2", 3));
    EXPECT_EQ(db.allocate(11, issueC), QStringLiteral("6.00"));
    EXPECT_EQ(db.layers(11, issueC),
              (QStringList{QStringLiteral("9:%1 1.000 4.50 4.50").arg(moveBC), QStringLiteral("0:0 1.000 1.50 1.50")}));

    // The origin of both moves is the receipt; its quantity is traced forward
    // through both moves, and back from the last issue.
    EXPECT_EQ(db.integer(QStringLiteral("SELECT KEL_ZRODLOWYDANIA_MM(:L)"), {moveBC}), receipt);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT KEL_TYPZRODLAWYDANIA_MM(:L)"), {moveBC}), 10);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT count(*) FROM GET_KOSZT(10, :L)"), {receipt}), 4);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT KOSZT_HIST_NEXT(10, :L, '2030-01-01')"), {receipt}), 4);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT count(*) FROM KOSZT_HIST WHERE CZAS = '2030-01-01'")), 4);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT KOSZT_HIST_PREV(11, :L, '2030-01-02')"), {issueC}), 4);

    // A back-dated cheaper receipt in A moves the whole chain to its price.
    const int cheap = db.add(pz(0, "10", "1"));
    db.recompute(0);
    EXPECT_EQ(db.layers(9, move), QStringList{QStringLiteral("10:%1 4.000 1.00 4.00").arg(cheap)});
    // Duty share: 4.00 × 10 × 10.00 / 40.00 / 4 = 2.50 again.
    EXPECT_EQ(db.layers(11, issueB), QStringList{QStringLiteral("9:%1 3.000 3.50 10.50").arg(move)});
    EXPECT_EQ(db.layers(11, issueC),
              (QStringList{QStringLiteral("9:%1 1.000 3.50 3.50").arg(moveBC), QStringLiteral("0:0 1.000 1.50 1.50")}));
    // The issue's layers name the receipt behind the moves and its quantity.
    EXPECT_EQ(db.text(QStringLiteral("SELECT string_agg(TYPDOKUMENTUZRODLA || ':' || X_DOKUMENTZRODLO_X_TOWAR || ' ' "
                                     "|| COALESCE(ILOSCZRODLA::text, '-'), '; ') FROM GET_ZRODLO(:L)"),
                      {issueC}),
              QStringLiteral("10:%1 10.000; 0:0 -").arg(cheap));
}

// A layer takes the serial numbers of its quantity out of the source's
// warehouse: out of stock for an issue, into the target for a move.
TEST(CostLayers, SerialNumbersGoWithTheLayers)
{
    CostDb& db = costDb();
    db.reset();
    db.exec(QStringLiteral("UPDATE TOWAR SET B_NUMSER = true WHERE ID = :T"), {db.goods()});
    db.exec(QStringLiteral("ALTER TABLE NUMERSERYJNYHIST DISABLE TRIGGER USER"));
    const int receipt = db.add(pz(1, "3", "2"));
    for (const char* n : {"SN1", "SN2", "SN3"}) {
        const int unit = db.integer(QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) "
                                                   "VALUES (:N, :T, :M) RETURNING ID"),
                                    {QString::fromLatin1(n), db.goods(), db.warehouse(1)});
        db.exec(QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA) VALUES (:U, 10, :L)"),
                {unit, receipt});
    }
    const int move = db.add({9, 2, 1, QStringLiteral("1"), QStringLiteral("0"), 2});
    db.allocate(9, move);
    const int issue = db.add(wz(3, "2"));
    db.allocate(11, issue);
    const QString where = QStringLiteral(
        "SELECT string_agg(COALESCE(X_MAGAZYN::text, '-'), ',' ORDER BY X_MAGAZYN NULLS FIRST) FROM NUMERSERYJNY "
        "WHERE X_TOWAR = :T");
    EXPECT_EQ(db.text(where, {db.goods()}), QStringLiteral("-,-,%1").arg(db.warehouse(2)));
    EXPECT_EQ(db.integer(QStringLiteral("SELECT count(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 11 AND X_POZYCJA = :L"),
                         {issue}),
              2);
    db.exec(QStringLiteral("ALTER TABLE NUMERSERYJNYHIST ENABLE TRIGGER USER"));
    db.exec(QStringLiteral("DELETE FROM NUMERSERYJNYHIST; DELETE FROM NUMERSERYJNY"));
}

// Slow stock: the layers of a stock whose receipt is older than the idle
// days, for goods not sold within the sale days.
TEST(CostLayers, SlowStockListsOldLayersOfUnsoldGoods)
{
    CostDb& db = costDb();
    db.reset();
    const int old = db.add(pz(1, "10", "2"));
    db.exec(QStringLiteral("UPDATE PZ SET NR = '7/2024' WHERE ID = (SELECT X_PZ FROM PZ_X_TOWAR WHERE ID = :L)"), {old});
    const int recent = db.integer(QStringLiteral("INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA, NR) "
                                                 "VALUES (localtimestamp - interval '2 days', :M, 0, '8/2024') RETURNING ID"),
                                  {db.warehouse(1)});
    db.exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:P, :T, 5, 3)"),
            {recent, db.goods()});
    db.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) VALUES (:T, :M, 15, 0)"),
            {db.goods(), db.warehouse(1)});
    db.exec(QStringLiteral("SELECT ZALEGANIE_TOWARU(:M, 30, 30)"), {db.warehouse(1)});
    EXPECT_EQ(db.text(QStringLiteral("SELECT string_agg(ILOSC::text || '@' || CENA::text || ' ' || COALESCE(DOKUMENT, '?') "
                                     "|| ' ' || COALESCE(SPRZEDAZ::text, '-'), '; ') FROM TOWAR_ZALEGLOSC WHERE X_TOWAR = :T"),
                      {db.goods()}),
              QStringLiteral("10.000@2.000 %1 -").arg(db.text(QStringLiteral("SELECT KEL_DOC_NR(10, 0, '7/2024')"))));
}

// Remarks of the newest sources behind a quantity, newest first, up to the
// source at which their quantities exceed it.
TEST(CostLayers, RemarksOfTheNewestSources)
{
    CostDb& db = costDb();
    db.reset();
    const int a = db.add(pz(1, "5", "2"));
    const int b = db.add(pz(2, "5", "2"));
    const int c = db.add(pz(3, "5", "2"));
    auto remark = [&](int line, const QString& text, const QString& nr) {
        db.exec(QStringLiteral("UPDATE PZ SET UWAGI = :U, NR = :N WHERE ID = (SELECT X_PZ FROM PZ_X_TOWAR WHERE ID = :L)"),
                {text, nr, line});
    };
    remark(a, QStringLiteral("pierwsza"), QStringLiteral("1/2024"));
    remark(b, QString(), QStringLiteral("2/2024"));
    remark(c, QStringLiteral("trzecia"), QStringLiteral("3/2024"));
    const QString pz3 = db.text(QStringLiteral("SELECT KEL_DOC_NR(10, 0, '3/2024')"));
    const QString pz1 = db.text(QStringLiteral("SELECT KEL_DOC_NR(10, 0, '1/2024')"));
    const QString sql = QStringLiteral("SELECT KEL_OSTATNIE_UWAGI(CAST(:Q AS numeric), :T, :M)");
    EXPECT_EQ(db.text(sql, {QStringLiteral("0"), db.goods(), db.warehouse(1)}), QString());
    EXPECT_EQ(db.text(sql, {QStringLiteral("4"), db.goods(), db.warehouse(1)}),
              QStringLiteral("1) trzecia (%1 z dnia 2024-01-04)").arg(pz3));
    // 5 does not exceed the newest receipt's 5: the next one is listed too
    // (without remarks: only its line feed).
    EXPECT_EQ(db.text(sql, {QStringLiteral("5"), db.goods(), db.warehouse(1)}),
              QStringLiteral("1) trzecia (%1 z dnia 2024-01-04)\n").arg(pz3));
    EXPECT_EQ(db.text(sql, {QStringLiteral("12"), db.goods(), db.warehouse(1)}),
              QStringLiteral("1) trzecia (%1 z dnia 2024-01-04)\n\n2) pierwsza (%2 z dnia 2024-01-02)").arg(pz3, pz1));
}

TEST(CostLayers, LastPurchasePriceIsTheNewestPurchase)
{
    CostDb& db = costDb();
    db.reset();
    for (const char* t : {"FZ", "FZ_X_POZYCJA"})
        db.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
    EXPECT_TRUE(db.value(QStringLiteral("SELECT KEL_CENA_ZAKUPU_OSTATNIA(:T)"), {db.goods()}).isNull());
    for (const auto& [date, price, rate] : {std::tuple{"2024-01-01", "2.0000", "1"}, std::tuple{"2024-03-01", "3.1250", "4.2"},
                                           std::tuple{"2024-02-01", "2.5000", "1"}}) {
        const int fz = db.integer(QStringLiteral("INSERT INTO FZ (DATA, KURSWALUTY) VALUES (CAST(:D AS timestamp), "
                                                 "CAST(:K AS numeric)) RETURNING ID"),
                                  {QString::fromLatin1(date), QString::fromLatin1(rate)});
        db.exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO) "
                               "VALUES (:F, :T, 1, CAST(:C AS numeric))"),
                {fz, db.goods(), QString::fromLatin1(price)});
    }
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_CENA_ZAKUPU_OSTATNIA(:T)::text"), {db.goods()}), QStringLiteral("3.13"));
    // 3.1250 × 4.2 = 13.125, rounded half away from zero.
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_CENA_ZAKUPU_OSTATNIA_PLN(:T)::text"), {db.goods()}),
              QStringLiteral("13.13"));
}

TEST(CostLayers, ValuationOfTheStockAtATime)
{
    CostDb& db = costDb();
    db.reset();
    db.add(pz(1, "10", "2.00"));
    db.add(pz(2, "10", "3.00"));
    const int issue = db.add(wz(3, "8"));
    db.allocate(11, issue);
    const QString at = CostDb::stamp(5);
    const QVariantList args{db.goods(), db.warehouse(1), at};
    // 2 left at 2.00 and 3 of the newer at 3.00.
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_ZAKUPU(5, :T, :M, CAST(:D AS timestamp))::text"), args),
              QStringLiteral("13.000"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_CENA_ZAKUPU(5, :T, :M, CAST(:D AS timestamp))::text"), args),
              QStringLiteral("2.600"));
    // Before the newer receipt and the issue, only the older receipt.
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_ZAKUPU(5, :T, :M, CAST(:D AS timestamp))::text"),
                      {db.goods(), db.warehouse(1), QStringLiteral("2024-01-03 00:00:00")}),
              QStringLiteral("10.000"));
    // At the very moment of the newer receipt the stock is what stood before
    // it (10 of the older), and so are the sources that price it: 5 at
    // 2.00, not at the newer receipt's 3.00.
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_ZAKUPU(5, :T, :M, CAST(:D AS timestamp))::text"),
                      {db.goods(), db.warehouse(1), CostDb::stamp(2)}),
              QStringLiteral("10.000"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_CENA_ZAKUPU(10, :T, :M, CAST(:D AS timestamp))::text"),
                      {db.goods(), db.warehouse(1), CostDb::stamp(2)}),
              QStringLiteral("2.000"));
    // More than the stock: the rest at the last price visited.
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_ZAKUPU(14, :T, :M, CAST(:D AS timestamp))::text"), args),
              QStringLiteral("40.000"));
    EXPECT_EQ(db.integer(QStringLiteral("SELECT COUNT_PRZYJECIA(12, :T, :M, CAST(:D AS timestamp))"), args), 2);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT COUNT_PRZYJECIA(10, :T, :M, CAST(:D AS timestamp))"), args), 1);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT COUNT_PRZYJECIA(0, :T, :M, CAST(:D AS timestamp))"), args), 0);
    EXPECT_EQ(db.integer(QStringLiteral("SELECT COUNT_PRZYJECIA(50, :T, :M, CAST(:D AS timestamp))"), args), 2);

    // The layer rows behind the stock of 12, oldest first.
    db.exec(QStringLiteral("SELECT KEL_CREATE_TEMP_KOSZT_DETAILS()"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_ZAKUPU_DETAILS(1, :T, :M, CAST(:D AS timestamp), "
                                     "CAST(:D AS timestamp), 0)::text"),
                      {db.goods(), db.warehouse(1), at}),
              QStringLiteral("34.00"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT string_agg(ILOSC::text || '@' || CENAZAKUPU::text || ' ' || UWAGI, '; ' "
                                     "ORDER BY ID) FROM KOSZT_DETAILS")),
              QStringLiteral("2.000@2.00 dostawa (2024-01-02); 10.000@3.00 dostawa (2024-01-03)"));
}

TEST(CostLayers, ExpiryDateLayers)
{
    CostDb& db = costDb();
    db.reset();
    const int older = db.add(pz(1, "5", "2"));
    const int newer = db.add(pz(2, "10", "3"));
    db.exec(QStringLiteral("UPDATE PZ_X_TOWAR SET DATA_WAZNOSCI = '2024-01-01' WHERE ID = :L"), {older});
    db.exec(QStringLiteral("UPDATE PZ_X_TOWAR SET DATA_WAZNOSCI = '2025-01-01' WHERE ID = :L"), {newer});
    db.allocate(11, db.add(wz(3, "7")));
    db.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) VALUES (:T, :M, 8, 0)"),
            {db.goods(), db.warehouse(1)});
    const QString rows = QStringLiteral(
        "SELECT string_agg(ID || ' ' || ILOSC::text || '@' || CENAZAKUPU::text || '=' || KOSZT::text || ' ' || "
        "COALESCE(DATA_WAZNOSCI::text, '-') || ' ' || TYPDOKUMENTU || ':' || X_DOKUMENT_X_TOWAR, '; ') "
        "FROM KEL_DATA_WAZNOSCI_TOWARU(:M)");
    EXPECT_EQ(db.text(rows, {db.warehouse(1)}), QStringLiteral("1 8.000@3.00=24.00 2025-01-01 10:%1").arg(newer));

    // Recorded stock of 12 with 8 left in sources: the rest has no source.
    db.exec(QStringLiteral("UPDATE TOWAR_X_MAGAZYN SET ILOSC = 12 WHERE X_TOWAR = :T"), {db.goods()});
    EXPECT_EQ(db.text(rows, {db.warehouse(1)}),
              QStringLiteral("1 8.000@3.00=24.00 2025-01-01 10:%1; 2 4.000@3.00=12.00 - 0:0").arg(newer));
    EXPECT_EQ(db.integer(QStringLiteral("SELECT count(*) FROM KEL_DATA_WAZNOSCI_TOWARU(:L, ',')"),
                         {QStringLiteral("%1,%2").arg(db.warehouse(1)).arg(db.warehouse(2))}),
              2);
}

TEST(CostLayers, CostOfSalesOfAnInvoiceLessItsReturns)
{
    CostDb& db = costDb();
    db.reset();
    for (const char* t : {"FS", "WZ_X_FS", "PZ_X_FS"})
        db.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
    db.add(pz(1, "10", "2"));
    const int issue = db.add(wz(2, "4"));
    db.allocate(11, issue);
    const int wzId = db.integer(QStringLiteral("SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :L"), {issue});
    const int fs = db.integer(QStringLiteral("INSERT INTO FS (DATA, B_FS, NR) VALUES ('2024-01-03', true, 'K/1') "
                                             "RETURNING ID"));
    db.exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wzId, fs});
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_FAKTURY(:F)::text"), {fs}), QStringLiteral("8.00"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_TOWARU_FS(:F, :T)::text"), {fs, db.goods()}),
              QStringLiteral("8.00"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_TOWARU(:T, '2024-01-01', '2024-01-03 23:59:59')::text"),
                      {db.goods()}),
              QStringLiteral("8.00"));
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_TOWARU(:T, '2024-01-04', '2024-01-31 23:59:59')::text"),
                      {db.goods()}),
              QStringLiteral("0.00"));

    // A customer return of 1.5 at 2.01 linked to the invoice: 3.015 off, unrounded.
    const int zz = db.integer(QStringLiteral("INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA) "
                                             "VALUES ('2024-01-04', :M, 2) RETURNING ID"),
                              {db.warehouse(1)});
    db.exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:P, :T, 1.5, 2.01)"),
            {zz, db.goods()});
    db.exec(QStringLiteral("INSERT INTO PZ_X_FS (X_PZ, X_FS) VALUES (:P, :F)"), {zz, fs});
    EXPECT_EQ(db.text(QStringLiteral("SELECT KEL_KOSZT_FAKTURY(:F, 0)::text"), {fs}), QStringLiteral("4.99"));
    EXPECT_EQ(db.integer(QStringLiteral("SELECT KOSZT_WYDANIA_FS_POZYCJA(0)")), 0);
}

// ---------------------------------------------------------------------------
// Random sequences of receipts, issues, moves, stocktakings and back-dated
// edits, many of them sharing a time stamp. After each change the goods are
// recomputed as the stock buffer does: from the changed issuing line's own
// place in the layer order, or from the date of any other change. Then
// every issuing line is covered exactly, no source gives more than it
// holds, and recomputing everything from the start changes nothing, so
// leaving out the lines before the changed one lost nothing.

Invariants check(CostDb& db) { return checkLayers(db.conn()); }
QString snapshot(CostDb& db) { return layersSnapshot(db.conn()); }

TEST(CostLayers, RandomSequencesKeepTheInvariants)
{
    CostDb& db = costDb();
    for (unsigned seed : {1u, 7u, 42u, 2024u, 31337u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        db.reset(QStringLiteral("1.25"), QStringLiteral("5"));
        std::mt19937 rnd(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
        struct Made {
            int kind;
            int line;
            QString table;
            int header;
        };
        std::vector<Made> made;
        auto headerOf = [&](int kind, int line) {
            static const std::map<int, std::pair<QString, QString>> t = {
                {10, {QStringLiteral("PZ_X_TOWAR"), QStringLiteral("X_PZ")}},
                {11, {QStringLiteral("WZ_X_TOWAR"), QStringLiteral("X_WZ")}},
                {9, {QStringLiteral("MM_X_TOWAR"), QStringLiteral("X_MM")}},
                {14, {QStringLiteral("IW_X_TOWAR"), QStringLiteral("X_IW")}}};
            return db.integer(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :L").arg(t.at(kind).second, t.at(kind).first),
                              {line});
        };
        static const std::map<int, QString> headers = {{10, QStringLiteral("PZ")},
                                                       {11, QStringLiteral("WZ")},
                                                       {9, QStringLiteral("MM")},
                                                       {14, QStringLiteral("IW")}};
        for (int step = 0; step < 60; ++step) {
            const int op = pick(0, 9);
            int day = pick(0, 40);
            if (op <= 2 || made.empty()) {
                Doc d = pz(day, "0", "0", pick(1, 2));
                d.qty = QString::number(pick(1, 20));
                d.price = QStringLiteral("%1.%2").arg(pick(0, 9)).arg(pick(0, 99), 2, 10, QLatin1Char('0'));
                made.push_back({10, db.add(d), {}, 0});
                db.recompute(day);
            } else if (op <= 5) {
                Doc d = wz(day, "0", pick(1, 2));
                d.qty = QString::number(pick(1, 12)) + QStringLiteral(".5");
                made.push_back({11, db.add(d), {}, 0});
                db.recomputeFrom(CostDb::stamp(day), made.back().line, 11);
            } else if (op == 6) {
                const int from = pick(1, 2);
                Doc d{9, day, from, QString::number(pick(1, 8)), QStringLiteral("0"), 3 - from,
                      pick(0, 1) ? QStringLiteral("7.00") : QStringLiteral("0")};
                made.push_back({9, db.add(d), {}, 0});
                db.recomputeFrom(CostDb::stamp(day), made.back().line, 9);
            } else if (op == 7) {
                int q = pick(-5, 5);
                if (q == 0)
                    q = 2;
                made.push_back({14, db.add(iw(day, "0", "1.10", pick(1, 2))), {}, 0});
                db.exec(QStringLiteral("UPDATE IW_X_TOWAR SET ILOSC = :Q WHERE ID = :L"), {q, made.back().line});
                if (q > 0)
                    db.recompute(day);
                else
                    db.recomputeFrom(CostDb::stamp(day), made.back().line, 14);
            } else if (op == 8) {
                // A document moved to an earlier date.
                const Made& m = made.at(size_t(pick(0, int(made.size()) - 1)));
                const int header = headerOf(m.kind, m.line);
                const QString old = db.text(QStringLiteral("SELECT DATA::text FROM %1 WHERE ID = :H")
                                                .arg(headers.at(m.kind)),
                                            {header});
                const int newDay = pick(0, 40);
                db.exec(QStringLiteral("UPDATE %1 SET DATA = CAST(:D AS timestamp) WHERE ID = :H").arg(headers.at(m.kind)),
                        {CostDb::stamp(newDay), header});
                db.exec(QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(:T, LEAST(CAST(:A AS timestamp), "
                                       "CAST(:B AS timestamp)))"),
                        {db.goods(), old, CostDb::stamp(newDay)});
            } else {
                // A line's quantity changed.
                const Made& m = made.at(size_t(pick(0, int(made.size()) - 1)));
                static const std::map<int, QString> lines = {{10, QStringLiteral("PZ_X_TOWAR")},
                                                             {11, QStringLiteral("WZ_X_TOWAR")},
                                                             {9, QStringLiteral("MM_X_TOWAR")},
                                                             {14, QStringLiteral("IW_X_TOWAR")}};
                const int q = m.kind == 14 ? pick(-4, 4) : pick(1, 15);
                const bool wasSource = m.kind == 10
                    || (m.kind == 14
                        && db.integer(QStringLiteral("SELECT ILOSC FROM IW_X_TOWAR WHERE ID = :L"), {m.line}) > 0);
                db.exec(QStringLiteral("UPDATE %1 SET ILOSC = :Q WHERE ID = :L").arg(lines.at(m.kind)), {q, m.line});
                const QString date = db.text(QStringLiteral("SELECT DATA::text FROM %1 WHERE ID = :H")
                                                 .arg(headers.at(m.kind)),
                                             {headerOf(m.kind, m.line)});
                if (wasSource || (m.kind == 14 && q > 0))
                    db.exec(QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(:T, CAST(:D AS timestamp))"),
                            {db.goods(), date});
                else
                    db.recomputeFrom(date, m.line, m.kind);
            }
            const Invariants inv = check(db);
            ASSERT_EQ(inv.uncovered, 0) << "after step " << step;
            ASSERT_EQ(inv.overdrawn, 0) << "after step " << step;
        }
        const QString before = snapshot(db);
        ASSERT_FALSE(before.isEmpty());
        db.recompute(-400);
        EXPECT_EQ(snapshot(db), before);
        const Invariants inv = check(db);
        EXPECT_EQ(inv.uncovered, 0);
        EXPECT_EQ(inv.overdrawn, 0);
    }
}

// The warehouse line triggers as installed note the allocation, which the
// stock buffer's recomputation at the end of the save runs: a receipt
// entered with a date before an existing issue re-allocates that issue.
TEST(CostLayers, LineTriggersReallocateAfterABackDatedReceipt)
{
    CostDb& db = costDb();
    db.reset();
    for (const QString& t : kDocTables)
        db.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(t));
    auto save = [&] { db.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()")); };
    db.add(pz(2, "10", "2"));
    save();
    const int issue = db.add(wz(3, "4"));
    save();
    const int pzLine = db.integer(QStringLiteral("SELECT MAX(ID) FROM PZ_X_TOWAR"));
    EXPECT_EQ(db.layers(11, issue), QStringList{QStringLiteral("10:%1 4.000 2.00 8.00").arg(pzLine)});
    const int older = db.add(pz(1, "10", "1"));
    save();
    EXPECT_EQ(db.layers(11, issue), QStringList{QStringLiteral("10:%1 4.000 1.00 4.00").arg(older)});
    db.reset();
}

// Saves through the installed triggers: the stock buffer allocates a single
// new line on its own (the usual save) with the opening stock counted, moves
// a line that changed its goods item off the old item, and leaves the
// allocation for the last line of a same-time series to that line alone.
TEST(CostLayers, SavesThroughTheTriggersMatchTheRecomputation)
{
    CostDb& db = costDb();
    db.reset();
    for (const QString& t : kDocTables)
        db.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(t));
    auto save = [&] { db.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()")); };
    const int other = db.newGoods(QStringLiteral("4.00"), QStringLiteral("0"));

    // Opening stock 10 that no source line covers, a receipt of 5 at 2.00:
    // an issue of 8 takes the receipt's 5 and 3 without a source.
    db.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) VALUES (:T, :M, 10, 10)"),
            {db.goods(), db.warehouse(1)});
    const int receipt = db.add(pz(1, "5", "2"));
    save();
    const int issue = db.add(wz(2, "8"));
    save();
    EXPECT_EQ(db.layers(11, issue),
              (QStringList{QStringLiteral("10:%1 5.000 2.00 10.00").arg(receipt), QStringLiteral("0:0 3.000 1.50 4.50")}));

    // Three issues of 2 at one time stamp, saved one by one, and a receipt
    // of 4 before them: each takes what the ones before it left, the third
    // finds nothing left.
    const int r2 = db.add(pz(3, "4", "3"));
    save();
    std::vector<int> same;
    for (int i = 0; i < 3; ++i) {
        same.push_back(db.add(wz(5, "2")));
        save();
    }
    EXPECT_EQ(db.layers(11, same[1]), QStringList{QStringLiteral("10:%1 2.000 3.00 6.00").arg(r2)});
    EXPECT_EQ(db.layers(11, same[2]), QStringList{QStringLiteral("0:0 2.000 1.50 3.00")});

    // The first of them moves to another goods item: its layers leave this
    // item, and the third takes what the first gave back.
    db.exec(QStringLiteral("UPDATE WZ_X_TOWAR SET X_TOWAR = :T WHERE ID = :L"), {other, same[0]});
    save();
    EXPECT_EQ(db.layers(11, same[0]), QStringList{QStringLiteral("0:0 2.000 4.00 8.00")});
    EXPECT_EQ(db.layers(11, same[2]), QStringList{QStringLiteral("10:%1 2.000 3.00 6.00").arg(r2)});

    const QString before = snapshot(db);
    db.recompute(-400);
    db.recompute(-400, other);
    EXPECT_EQ(snapshot(db), before);
    EXPECT_EQ(check(db).uncovered, 0);
    EXPECT_EQ(check(db).overdrawn, 0);
    db.reset();
}

// With layers chosen by hand nothing is allocated, and a deleted issue line
// takes its hand-chosen layers with it at once.
TEST(CostLayers, HandChosenLayersGoWithTheirDeletedLine)
{
    CostDb& db = costDb();
    db.reset();
    for (const QString& t : kDocTables)
        db.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(t));
    db.exec(QStringLiteral("UPDATE MIRT SET ZKART = true"));
    const int receipt = db.add(pz(1, "10", "2"));
    const int issue = db.add(wz(2, "4"));
    db.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    EXPECT_EQ(db.layers(11, issue), QStringList());
    db.exec(QStringLiteral("INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, "
                           "CENAZAKUPU, KOSZT, X_TOWAR, DATA) VALUES (11, :L, 10, :P, 4, 2, 8, :T, :D)"),
            {issue, receipt, db.goods(), CostDb::stamp(2)});
    db.exec(QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE ID = :L"), {issue});
    db.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    EXPECT_EQ(db.integer(QStringLiteral("SELECT count(*) FROM KOSZT WHERE X_TOWAR = :T"), {db.goods()}), 0);
    db.reset();
}

} // namespace
