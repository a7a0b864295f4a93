// Stock, stock buffer, serial numbers and the stock history views, run
// against the company database built from the catalogue. Every test works
// inside a transaction that it rolls back, so tests never see each other's
// documents.
#include "StockFixture.h"

using namespace kel;
using namespace stocktest;

namespace {

// Exercises the stock triggers, functions and views by writing documents straight into the tables
// and reading the results back through SQL. Writing a line only notes its warehouse and goods pair
// in the buffer; a call to recompute then turns the noted pairs into stored stock, so a test that
// reads stock calls it after its changes. Serial numbers hang on cost layers, which tests either
// let the recompute allocate or switch off and drive by hand. The fixture hands each test its own
// connection and the warehouses in m. Quantities are compared as text with three decimals, where
// the word NULL marks a missing value.
class Stock : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = test::openCompany();
        // The transaction has to open before makeWarehouses runs, or the warehouses would outlive
        // the rollback in TearDown.
        conn->exec(QStringLiteral("BEGIN"));
        m = makeWarehouses(*conn);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp failed, so conn may still be null here if
        // opening the database threw.
        if (conn && conn->isOpen())
            conn->exec(QStringLiteral("ROLLBACK"));
    }
    // Layers and the serial numbers they move are the cost-layer code's
    // business; tests of stock alone switch automatic layers off.
    void manualCostLayers() { exec(*conn, QStringLiteral("UPDATE MIRT SET ZKART = true")); }

    std::unique_ptr<db::Connection> conn;
    Master m;
};

TEST_F(Stock, ReceiptThenIssueLeavesTheDifferenceAndAnEmptyBuffer)
{
    const int goods = makeGoods(*conn, QStringLiteral("S1"));
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-03-01 10:00")), goods, QStringLiteral("5"));
    issueLine(*conn, issue(*conn, m.magA, QStringLiteral("2021-03-02 10:00")), goods, QStringLiteral("2"));

    // The lines only note the pair; nothing is recomputed before the commit.
    EXPECT_EQ(bufferRows(*conn, m.magA, goods), 2);
    // The helper reports a missing stock as the text NULL, which keeps "not computed yet" apart
    // from a computed 0.000.
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("NULL"));

    recompute(*conn);
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("3.000"));
    // This count has no filter, so a row left behind for any pair, not only this one, fails the
    // test.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN_BUFOR")).toInt(), 0);
    // The count spans all warehouses, so 1 also shows that the warehouse without documents for
    // these goods got no row.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T"), {goods}).toInt(), 1);

    // Recomputing again, or after a second change, keeps one row per pair.
    issueLine(*conn, issue(*conn, m.magA, QStringLiteral("2021-03-03 10:00")), goods, QStringLiteral("0.5"));
    recompute(*conn);
    // 3.000 left from before, less the new issue of 0.5.
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("2.500"));
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T"), {goods}).toInt(), 1);
}

TEST_F(Stock, MoveNotesBothWarehousesAndShiftsTheStock)
{
    const int goods = makeGoods(*conn, QStringLiteral("M1"));
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-03-01 10:00")), goods, QStringLiteral("5"));
    // Empties the buffer of the receipt's own note. Without this the source pair would count 2
    // rows below, one from the receipt and one from the move, instead of 1.
    recompute(*conn);

    const int mm = insertId(*conn, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) "
                                                  "VALUES ('2021-03-05 09:00', 'M/1', :A, :B)"),
                            {m.magA, m.magB});
    const int line = insertId(*conn, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC) VALUES (:M, :T, 1)"),
                              {mm, goods});
    EXPECT_EQ(bufferRows(*conn, m.magA, goods), 1);
    EXPECT_EQ(bufferRows(*conn, m.magB, goods), 1);
    recompute(*conn);
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("4.000"));
    EXPECT_EQ(stock(*conn, m.magB, goods), QStringLiteral("1.000"));

    // The history shows the line twice: into the target, out of the source.
    Query q(*conn, QStringLiteral("SELECT TYP, X_MAGAZYN, ILOSC::text AS ILOSC, TYPDOKUMENTU FROM V_TOWARHIST "
                                  "WHERE X_TOWAR = :T AND XID = :L AND TYPDOKUMENTU = 9 ORDER BY TYP"));
    // XID holds line ids of receipts, issues and moves alike, so the filter on TYPDOKUMENTU = 9 is
    // what pins the result to the move's line.
    q.setParams({goods, line});
    q.open();
    // An ASSERT, because the field reads below make sense only when both rows are there. ORDER BY
    // TYP puts the incoming row (3) before the outgoing one (4).
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(QStringLiteral("TYP")).asInteger(), 3);
    EXPECT_EQ(q.field(QStringLiteral("X_MAGAZYN")).asInteger(), m.magB);
    EXPECT_EQ(q.field(QStringLiteral("ILOSC")).asString(), QStringLiteral("1.000"));
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("TYP")).asInteger(), 4);
    EXPECT_EQ(q.field(QStringLiteral("X_MAGAZYN")).asInteger(), m.magA);
    EXPECT_EQ(q.field(QStringLiteral("ILOSC")).asString(), QStringLiteral("-1.000"));

    // Changing the move's target notes the old and the new pair.
    const int magC = insertId(*conn, QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES ('Trzeci')"));
    // Only the header changes here, not the line, so the header's own update has to note the pairs
    // of the goods on its lines.
    exec(*conn, QStringLiteral("UPDATE MM SET X_MAGAZYN2 = :C WHERE ID = :M"), {magC, mm});
    recompute(*conn);
    // The former target drops from 1 to 0.000 and not to NULL: its stored row stays once it has
    // been computed.
    EXPECT_EQ(stock(*conn, m.magB, goods), QStringLiteral("0.000"));
    EXPECT_EQ(stock(*conn, magC, goods), QStringLiteral("1.000"));
}

// A move of substitutes carries them on an internal issue out of the
// source and a receipt into the target: deleting the move takes both, and
// with them the stock they moved.
TEST_F(Stock, ADeletedMoveTakesTheIssueAndReceiptOfItsSubstitutes)
{
    const int goods = makeGoods(*conn, QStringLiteral("Z1"));
    const int substitute = makeGoods(*conn, QStringLiteral("Z2"));
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-03-01 10:00")), goods, QStringLiteral("5"));
    // The move gets no lines of its own in MM_X_TOWAR, so the stock changes checked below come
    // from the linked issue and receipt alone.
    const int mm = insertId(*conn, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2, B_ZAMIENNIK) "
                                                  "VALUES ('2021-03-05 09:00', 'M/2', :A, :B, true)"),
                            {m.magA, m.magB});
    const int wz = issue(*conn, m.magA, QStringLiteral("2021-03-05 09:00"));
    issueLine(*conn, wz, goods, QStringLiteral("2"));
    const int pz = receipt(*conn, m.magB, QStringLiteral("2021-03-05 09:00"));
    receiptLine(*conn, pz, substitute, QStringLiteral("2"));
    // These two link rows tie the move to its issue and receipt. The documents otherwise share
    // only a date with it.
    exec(*conn, QStringLiteral("INSERT INTO MM_X_WZ (X_MM, X_WZ) VALUES (:M, :W)"), {mm, wz});
    exec(*conn, QStringLiteral("INSERT INTO MM_X_PZ (X_MM, X_PZ) VALUES (:M, :P)"), {mm, pz});
    recompute(*conn);
    // 5 received less 2 issued in the source; the target holds the 2 pieces of the substitute,
    // which is a different goods item.
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("3.000"));
    EXPECT_EQ(stock(*conn, m.magB, substitute), QStringLiteral("2.000"));

    exec(*conn, QStringLiteral("DELETE FROM MM WHERE ID = :M"), {mm});
    // The deletion changes stored stock only through the buffer, so the recompute must come before
    // the stock is read again.
    recompute(*conn);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM WZ WHERE ID = :W"), {wz}).toInt(), 0);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM PZ WHERE ID = :P"), {pz}).toInt(), 0);
    // Only the first receipt of 5 remains, and the substitute is back to zero in the target.
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("5.000"));
    EXPECT_EQ(stock(*conn, m.magB, substitute), QStringLiteral("0.000"));
}

// Documents before MIRT.MAGAZYNSTART_DATA do not count; the opening stock
// always does and keeps its third decimal.
TEST_F(Stock, StartDateExcludesOlderDocumentsAndOpeningStockCounts)
{
    const int goods = makeGoods(*conn, QStringLiteral("D1"));
    exec(*conn, QStringLiteral("UPDATE MIRT SET MAGAZYNSTART_DATA = '2021-06-01'"));
    // The two receipts stand one minute apart on either side of the start date: 23:59 the day
    // before is left out, 00:00 on the day itself counts. Of 4 and 3 only the 3 remains.
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-05-31 23:59")), goods, QStringLiteral("4"));
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-06-01 00:00")), goods, QStringLiteral("3"));
    recompute(*conn);
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("3.000"));

    // This is an UPDATE, so it relies on the row that the recompute above created for the pair. On
    // a pair without a row it would change nothing.
    exec(*conn, QStringLiteral("UPDATE TOWAR_X_MAGAZYN SET START_STAN = 1.125, START_DATA = '2021-06-01' "
                               "WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
         {m.magA, goods});
    // The stored stock follows the opening stock at once, and so does every sum.
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("4.125"));

    struct Case {
        const char* sql;
        const char* expected;
    };
    // The dated form includes documents at exactly the given moment, while the PRZED form stops
    // just before it: at 2021-06-01 00:00 the first gives 1.125 + 3 = 4.125 and the second 1.125.
    // A date before the opening date still gives the opening 1.125, not zero.
    const Case cases[] = {
        {"KEL_STAN_TOWARU(:M, :T)", "4.125"},
        {"KEL_STAN_TOWARU(:M, :T, '2021-06-01 00:00')", "4.125"},
        {"KEL_STAN_TOWARU(:M, :T, '2021-05-31 12:00')", "1.125"},
        {"KEL_STAN_TOWARU_PRZED(:M, :T, '2021-06-01 00:00')", "1.125"},
        // no row and no document: 0 by the two-argument form, NULL by the dated one
        {"KEL_STAN_TOWARU(:B, :T)", "0.000"},
        {"KEL_STAN_TOWARU(:B, :T, '2030-01-01')", "NULL"},
    };
    for (const Case& c : cases) {
        Query q(*conn, QStringLiteral("SELECT (%1)::text").arg(QLatin1String(c.sql)));
        // Each expression uses only some of the names, so only those it contains are bound. M and
        // B choose a warehouse and any other name receives the goods id, so a new parameter with
        // another meaning needs its own branch here.
        for (const QString& p : q.paramNames())
            q.setParam(p, p == QLatin1String("M") ? m.magA : p == QLatin1String("B") ? m.magB : goods);
        q.open();
        // Spells a null out as NULL, so that it can be told from an empty text in the comparison.
        const QString got = q.field(0).isNull() ? QStringLiteral("NULL") : q.field(0).asString();
        EXPECT_EQ(got, QLatin1String(c.expected)) << c.sql;
    }

    // The opening row of the history carries the opening stock at its date.
    EXPECT_EQ(text(*conn, QStringLiteral("SELECT ILOSC FROM V_TOWARHIST WHERE X_TOWAR = :T AND X_MAGAZYN = :M AND TYP = 0"),
                   {goods, m.magA}),
              QStringLiteral("1.125"));
    // Warehouse B has no stored row for these goods, yet the view still gives it an opening row.
    // Its date can only come from MIRT.MAGAZYNSTART_DATA, since START_DATA was set for warehouse A
    // alone.
    EXPECT_EQ(text(*conn, QStringLiteral("SELECT DATA FROM V_TOWARHIST WHERE X_TOWAR = :T AND X_MAGAZYN = :M AND TYP = 0"),
                   {goods, m.magB}),
              QStringLiteral("2021-06-01 00:00:00"));
}

// At one time stamp the stock before a line counts only earlier lines of
// the same kind.
TEST_F(Stock, StockBeforeOneLineBreaksTiesByKindAndLine)
{
    const int goods = makeGoods(*conn, QStringLiteral("T1"));
    const QString at = QStringLiteral("2021-04-01 12:00");
    const int pz = receipt(*conn, m.magA, at);
    const int first = receiptLine(*conn, pz, goods, QStringLiteral("2"));
    const int second = receiptLine(*conn, pz, goods, QStringLiteral("3"));
    const int wz = issue(*conn, m.magA, at);
    const int out = issueLine(*conn, wz, goods, QStringLiteral("1"));
    // Written last but dated first. It gets a later line than the others and must still count
    // before them, which shows that the date decides before the line does.
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-03-01")), goods, QStringLiteral("10"));

    struct Case {
        int kind;
        int line;
        const char* expected;
    };
    // The March receipt puts 10 before everything. The first receipt line sees 10, the second sees
    // 10 + 2 = 12. The issue line shares their time stamp but is of another kind, so it sees 10,
    // not 15. The id after the issue line needs no row of its own, as it is only a bound: 10 - 1 =
    // 9.
    const Case cases[] = {{10, first, "10.000"}, {10, second, "12.000"}, {11, out, "10.000"}, {11, out + 1, "9.000"}};
    for (const Case& c : cases)
        EXPECT_EQ(text(*conn, QStringLiteral("SELECT KEL_STAN_TOWARU_PRZED(:M, :T, CAST(:D AS timestamp), :K, :L)"),
                       {m.magA, goods, at, c.kind, c.line}),
                  QLatin1String(c.expected))
            << c.kind << "/" << c.line;
}

TEST_F(Stock, SerialNumbersArePiecesOfReceiptsAndComeBackWhenTheIssueLineGoes)
{
    // With automatic layers off, units leave the warehouse only when the test calls the issuing
    // function itself further down.
    manualCostLayers();
    const int goods = makeGoods(*conn, QStringLiteral("N1"), true);
    const int pz = receipt(*conn, m.magA, QStringLiteral("2021-03-01 10:00"));
    const int pzLine = receiptLine(*conn, pz, goods, QStringLiteral("3"));
    // Counts the units in one warehouse, or the issued ones when given a null, since an issued
    // unit has no warehouse. A plain = would match nothing for a null, hence IS NOT DISTINCT FROM.
    auto unitsIn = [&](const QVariant& mag) {
        return value(*conn, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T "
                                           "AND X_MAGAZYN IS NOT DISTINCT FROM :M"),
                     {goods, mag}).toInt();
    };
    EXPECT_EQ(unitsIn(m.magA), 3);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 10 "
                                          "AND X_POZYCJA = :L AND X_DOKUMENT = :P"),
                    {pzLine, pz}).toInt(),
              3);
    // A customer return brings back units that exist; it makes none.
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-03-02 10:00"), 2), goods, QStringLiteral("1"));
    // The return raises the stock by 1 but not the number of units. From here on the two figures
    // differ by one, which the last check of this test depends on.
    EXPECT_EQ(unitsIn(m.magA), 3);
    // Raising the quantity adds the missing piece, lowering it takes an untouched one away.
    exec(*conn, QStringLiteral("UPDATE PZ_X_TOWAR SET ILOSC = 4 WHERE ID = :L"), {pzLine});
    EXPECT_EQ(unitsIn(m.magA), 4);
    exec(*conn, QStringLiteral("UPDATE PZ_X_TOWAR SET ILOSC = 3 WHERE ID = :L"), {pzLine});
    EXPECT_EQ(unitsIn(m.magA), 3);

    const int wz = issue(*conn, m.magA, QStringLiteral("2021-03-05 10:00"));
    const int wzLine = issueLine(*conn, wz, goods, QStringLiteral("2"));
    // What the trigger of a new cost layer runs for a layer of 2 from the receipt line.
    const QString give = QStringLiteral("SELECT KEL_WYDAJ_NUMERYSERYJNE(:M, :T, 10, :P, 2, 11, :L, 0, :W)");
    // Values bind to parameter names in the order they first appear in the SQL: M, T, P, L, W. The
    // function returns how many units it issued, here 2 of the 3, so one stays in the warehouse.
    EXPECT_EQ(value(*conn, give, {m.magA, goods, pzLine, wzLine, wz}).toInt(), 2);
    EXPECT_EQ(unitsIn(m.magA), 1);
    EXPECT_EQ(unitsIn(QVariant()), 2);
    // The issued units have no numbers typed yet, so issuing them raises the flag on the issue.
    EXPECT_TRUE(value(*conn, QStringLiteral("SELECT B_BRAKNUMEROW FROM WZ WHERE ID = :W"), {wz}).toBool());
    // Allocating the same layer again issues no further units.
    value(*conn, give, {m.magA, goods, pzLine, wzLine, wz});
    // The return value of the second call is ignored on purpose; what matters is that the issued
    // count is still 2 and has not become 3.
    EXPECT_EQ(unitsIn(QVariant()), 2);

    // Typing the numbers clears the issue's flag; the printout lists them.
    exec(*conn, QStringLiteral("UPDATE NUMERSERYJNY SET NUMER = 'SN-' || ID WHERE X_TOWAR = :T AND X_MAGAZYN IS NULL"),
         {goods});
    EXPECT_FALSE(value(*conn, QStringLiteral("SELECT B_BRAKNUMEROW FROM WZ WHERE ID = :W"), {wz}).toBool());
    // The typed numbers are built from row ids, which vary between runs, so only the fixed
    // beginning of the list is compared.
    EXPECT_TRUE(value(*conn, QStringLiteral("SELECT KEL_NRSER_LIST(11, :L)"), {wzLine})
                    .toString()
                    .startsWith(QStringLiteral("\nNumery seryjne: SN-")));
    // A line that does not exist yields no text. The comparison accepts an empty string and a NULL
    // alike, because both turn into an empty QString.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT KEL_NRSER_LIST(10, -1)")).toString(), QString());
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM GET_NUMERSERYJNY(11) WHERE X_POZYCJA = :L"), {wzLine}).toInt(),
              2);
    EXPECT_FALSE(value(*conn, QStringLiteral("SELECT WZ_BRAKNUMEROWSERYJNYCH(:W)"), {wz}).toBool());
    // Only issued units were given numbers. The third piece of the receipt is still in the
    // warehouse without one, so the receipt reports missing numbers although the issue no longer
    // does.
    EXPECT_TRUE(value(*conn, QStringLiteral("SELECT PZ_BRAKNUMEROWSERYJNYCH(:P)"), {pz}).toBool());
    // All units of these goods came from the same receipt, so the lowest id serves as well as any
    // other.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT IdPZNumeruSeryjnego(MIN(ID)) FROM NUMERSERYJNY WHERE X_TOWAR = :T"),
                    {goods}).toInt(),
              pz);

    exec(*conn, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE ID = :L"), {wzLine});
    // One unit left in the warehouse plus the two that come back. Their history rows for the issue
    // line have to go as well, as checked next.
    EXPECT_EQ(unitsIn(m.magA), 3);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 11 AND X_POZYCJA = :L"),
                    {wzLine}).toInt(),
              0);
    recompute(*conn);
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("4.000"));  // 3 received + 1 returned
}

// With automatic layers the units go with the layers: a back-dated receipt
// shifts the issue's layers, and the issue must still hold exactly as many
// units as it issues, each from a source it has a layer of. Each change is
// a save of its own, ending with the stock buffer that allocates the layers.
TEST_F(Stock, SerialNumbersFollowTheLayersWhenAReceiptIsBackDated)
{
    const int goods = makeGoods(*conn, QStringLiteral("N2"), true);
    const int late = receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-03-01 10:00")), goods,
                                 QStringLiteral("3"), QStringLiteral("100.00"));
    const int wz = issue(*conn, m.magA, QStringLiteral("2021-03-05 10:00"));
    const int wzLine = issueLine(*conn, wz, goods, QStringLiteral("2"));
    // This recompute creates the layers, and the units are issued along with them. The test makes
    // no direct call to the issuing function.
    recompute(*conn);
    // Units this issue line holds: those with a history row for the line that are also out of any
    // warehouse. A unit put back in stock with its history row left behind would not be counted.
    const QString held = QStringLiteral(
        "SELECT COUNT(*) FROM NUMERSERYJNY N JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID "
        "WHERE H.TYPDOKUMENTU = 11 AND H.X_POZYCJA = :L AND N.X_MAGAZYN IS NULL");
    // Units held from the wrong source. H is the unit's issue row and S its receipt row; the unit
    // is a stray when no cost layer K of the issue line draws on the receipt line in S. Zero means
    // that units and layers agree.
    const QString strays = QStringLiteral(
        "SELECT COUNT(*) FROM NUMERSERYJNYHIST H "
        "JOIN NUMERSERYJNYHIST S ON S.X_NUMERSERYJNY = H.X_NUMERSERYJNY AND S.TYPDOKUMENTU = 10 "
        "WHERE H.TYPDOKUMENTU = 11 AND H.X_POZYCJA = :L AND NOT EXISTS (SELECT 1 FROM KOSZT K "
        "  WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = :L AND K.TYPDOKUMENTU = 10 AND K.X_DOKUMENT_X_TOWAR = S.X_POZYCJA)");
    EXPECT_EQ(value(*conn, held, {wzLine}).toInt(), 2);

    // An older receipt of 2 takes over the whole issue, then shrinks to 1.
    const int early = receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-02-01 10:00")), goods,
                                  QStringLiteral("2"), QStringLiteral("50.00"));
    recompute(*conn);
    EXPECT_EQ(value(*conn, held, {wzLine}).toInt(), 2);
    // The older receipt now covers the whole issue of 2, so both units must have been exchanged
    // for its pieces. Checking the held count alone would miss units left over from the March
    // receipt.
    EXPECT_EQ(value(*conn, strays, {wzLine}).toInt(), 0);
    // With 1 piece left on the older receipt, the issue needs one layer of 1 from it and another
    // of 1 from the March receipt. One held unit therefore has to be exchanged for a March one,
    // and the count must stay at 2.
    exec(*conn, QStringLiteral("UPDATE PZ_X_TOWAR SET ILOSC = 1 WHERE ID = :L"), {early});
    recompute(*conn);
    EXPECT_EQ(value(*conn, held, {wzLine}).toInt(), 2);
    EXPECT_EQ(value(*conn, strays, {wzLine}).toInt(), 0);
    // Units in the warehouse: 3 + 1 received, 2 issued; the shrunk line keeps one.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                    {goods, m.magA}).toInt(),
              2);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 10 AND X_POZYCJA = :L"),
                    {early}).toInt(),
              1);
    Q_UNUSED(late);
}

TEST_F(Stock, HistoryShowsReceiptAndIssueWithTheirLinkedDocuments)
{
    const int goods = makeGoods(*conn, QStringLiteral("H1"));
    const int firma = insertId(*conn, QStringLiteral("INSERT INTO FIRMA (NAZWA) VALUES ('Odbiorca')"));
    // Written out rather than through the receipt helper, because the number and remarks given
    // here are compared with the view's columns below.
    const int pz = insertId(*conn, QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA, UWAGI) "
                                                  "VALUES ('2021-03-01 10:00', '7/2021', :M, 0, 'z PZ')"),
                            {m.magA});
    const int pzLine = receiptLine(*conn, pz, goods, QStringLiteral("5"));
    const int wz = issue(*conn, m.magA, QStringLiteral("2021-03-02 10:00"), firma);
    const int wzLine = issueLine(*conn, wz, goods, QStringLiteral("2"));
    const int fs = insertId(*conn, QStringLiteral("INSERT INTO FS (DATA, NR, B_FS, B_PROFORMA, UWAGI, X_FIRMA) "
                                                  "VALUES ('2021-03-02', '3/2021', true, false, 'z faktury', :F)"),
                            {firma});
    // Without this link the issue's history row would have no invoice to show in its DOC columns.
    exec(*conn, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});

    // There is no ORDER BY, so the row-by-row checks below rely on the order the view itself
    // delivers.
    Query q(*conn, QStringLiteral("SELECT * FROM V_TOWARHIST WHERE X_TOWAR = :T AND X_MAGAZYN = :M"));
    q.setParams({goods, m.magA});
    q.open();
    // No recompute runs in this test: the history lists document lines without waiting for the
    // stored stock.
    ASSERT_EQ(q.recordCount(), 3);  // opening row, receipt, issue in date order
    EXPECT_EQ(q.field(QStringLiteral("TYP")).asInteger(), 0);
    EXPECT_EQ(q.field(QStringLiteral("NR")).asString(), QStringLiteral("Stan początkowy"));
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("ID")).asInteger(), pz);
    EXPECT_EQ(q.field(QStringLiteral("XID")).asInteger(), pzLine);
    EXPECT_EQ(q.field(QStringLiteral("TYP")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("TYPDOKUMENTU")).asInteger(), 10);
    EXPECT_EQ(q.field(QStringLiteral("NR")).asString(), QStringLiteral("PZ 7/2021"));
    EXPECT_EQ(q.field(QStringLiteral("ILOSC")).asDecimal().toString(3), QStringLiteral("5.000"));
    EXPECT_TRUE(q.field(QStringLiteral("DOC_ID")).isNull());
    // A receipt without a linked document shows its own remarks here while DOC_ID stays null. The
    // issue further down shows the remarks of its invoice instead.
    EXPECT_EQ(q.field(QStringLiteral("DOC_UWAGI")).asString(), QStringLiteral("z PZ"));
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("XID")).asInteger(), wzLine);
    EXPECT_EQ(q.field(QStringLiteral("TYP")).asInteger(), 5);
    EXPECT_EQ(q.field(QStringLiteral("TYPDOKUMENTU")).asInteger(), 11);
    EXPECT_EQ(q.field(QStringLiteral("X_FIRMA")).asInteger(), firma);
    // Issued quantities carry a minus sign in the view, so adding up ILOSC over the rows gives the
    // stock: 0 + 5 - 2 = 3.
    EXPECT_EQ(q.field(QStringLiteral("ILOSC")).asDecimal().toString(3), QStringLiteral("-2.000"));
    EXPECT_EQ(q.field(QStringLiteral("DOC")).asString(), QStringLiteral("FS 3/2021"));
    EXPECT_EQ(q.field(QStringLiteral("DOC_ID")).asInteger(), fs);
    EXPECT_EQ(q.field(QStringLiteral("DOC_TYPDOKUMENTU")).asInteger(), 3);
    EXPECT_EQ(q.field(QStringLiteral("DOC_UWAGI")).asString(), QStringLiteral("z faktury"));

    // The short form lists the same movements.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM V_TOWARHIST_WDOC WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                    {goods, m.magA}).toInt(),
              3);
    // The remarks of the newest document that brought the goods in.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT OSTATNIE_UWAGI_DO_TOWARU(:T, :M)"), {goods, m.magA}).toString(),
              QStringLiteral("z PZ"));
    // Nothing was brought into warehouse B, so there are no remarks to return; an empty text and a
    // NULL both pass.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT OSTATNIE_UWAGI_DO_TOWARU(:T, :M)"), {goods, m.magB}).toString(),
              QString());
    // And the issue's linked documents name the invoice.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT NR_DOC FROM V_WZ_DOCS WHERE X_WZ = :W AND TYPDOKUMENTU = 3"), {wz}).toString(),
              QStringLiteral("FS 3/2021"));
}

// A subtype change leaves the old number in V_WZ until the issue is deleted;
// deleting the issue takes its lines and gives the stock back.
TEST_F(Stock, IssueKeepsItsOldNumberAndDeletingItUndoesItsLines)
{
    const int goods = makeGoods(*conn, QStringLiteral("V1"));
    receiptLine(*conn, receipt(*conn, m.magA, QStringLiteral("2021-03-01")), goods, QStringLiteral("5"));
    const int wz = insertId(*conn, QStringLiteral("INSERT INTO WZ (DATA, IDX, NR, X_MAGAZYN, TYP_WYDANIA) "
                                                  "VALUES ('2021-03-02', 17, '17/2021', :M, 0)"),
                            {m.magA});
    issueLine(*conn, wz, goods, QStringLiteral("2"));
    // Subtype, index and number change in one statement, so the old values 0, 17 and 17/2021
    // survive only where the update itself preserves them.
    exec(*conn, QStringLiteral("UPDATE WZ SET TYP_WYDANIA = 1, IDX = 1, NR = '1/2021' WHERE ID = :W"), {wz});
    // In the row that keeps the old number, X_FIRMA holds the id of the issue and not a customer,
    // which is why the issue's id is compared with it.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT MAX(IDX) FROM V_WZ WHERE TYP_WYDANIA = 0 AND X_FIRMA = :W"), {wz}).toInt(),
              17);
    recompute(*conn);
    // The change of subtype alters numbering only; the issue still takes its 2 out of the 5.
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("3.000"));

    exec(*conn, QStringLiteral("DELETE FROM WZ WHERE ID = :W"), {wz});
    // The two conditions cover the row of the old number, found by X_FIRMA, and the issue's own
    // row, found by ID. Both must be gone after the delete.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM V_WZ WHERE X_FIRMA = :W OR ID = :W"), {wz}).toInt(), 0);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}).toInt(), 0);
    recompute(*conn);
    EXPECT_EQ(stock(*conn, m.magA, goods), QStringLiteral("5.000"));
}

TEST_F(Stock, LinesAreRenumberedAndCartonsFollowTheLines)
{
    const int goods = makeGoods(*conn, QStringLiteral("K1"));
    const int wz = issue(*conn, m.magA, QStringLiteral("2021-03-02"));
    const int a = issueLine(*conn, wz, goods, QStringLiteral("1"));
    const int b = issueLine(*conn, wz, goods, QStringLiteral("1"));
    const int c = issueLine(*conn, wz, goods, QStringLiteral("1"));
    // Pushes the first line behind the other two, leaving a gap in the numbering for POZYCJE_WZ to
    // close.
    exec(*conn, QStringLiteral("UPDATE WZ_X_TOWAR SET LP = 9 WHERE ID = :A"), {a});
    exec(*conn, QStringLiteral("UPDATE WZ_X_TOWAR SET NRKARTONU = 2 WHERE ID IN (:A, :B)"), {a, b});
    exec(*conn, QStringLiteral("UPDATE WZ_X_TOWAR SET NRKARTONU = 5 WHERE ID = :C"), {c});
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT POZYCJE_WZ(:W)"), {wz}).toInt(), 3);
    // Lists the line ids by position, so the expected text is b, c, a. This checks the order of
    // the lines and not the LP values themselves.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT string_agg(ID::text, ',' ORDER BY LP) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz})
                  .toString(),
              QStringLiteral("%1,%2,%3").arg(b).arg(c).arg(a));

    // Three lines name only two different cartons, 2 and 5, so two are created. The second call
    // finds both in place and adds none.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT UtworzKartony(:W)"), {wz}).toInt(), 2);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT UtworzKartony(:W)"), {wz}).toInt(), 0);  // no duplicates
    // Carton 5 loses its only line and carton 3 gains one. After the update the carton list must
    // be exactly 2 and 3, so the unused carton goes and the new one appears.
    exec(*conn, QStringLiteral("UPDATE WZ_X_TOWAR SET NRKARTONU = 3 WHERE ID = :C"), {c});
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT AktualizujKartony(:W)"), {wz}).toInt(), 2);
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT string_agg(NRKARTONU::text, ',' ORDER BY NRKARTONU) FROM WZ_KARTON "
                                          "WHERE X_WZ = :W"),
                    {wz}).toString(),
              QStringLiteral("2,3"));
}

TEST_F(Stock, ReturnStateOfAnIssue)
{
    manualCostLayers();
    const int goods = makeGoods(*conn, QStringLiteral("Z1"));
    const int wz = issue(*conn, m.magA, QStringLiteral("2021-03-02"));
    const int l1 = issueLine(*conn, wz, goods, QStringLiteral("2"));
    const int other = makeGoods(*conn, QStringLiteral("Z2"));
    issueLine(*conn, wz, other, QStringLiteral("1"));
    // 2 is the state of an issue with nothing returned yet.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT SPRAWDZ_ZWROT_DO_WZ(:W)"), {wz}).toInt(), 2);
    const int zz = receipt(*conn, m.magA, QStringLiteral("2021-03-03"), 2);
    // Written directly to fill X_WZ_X_TOWAR, the link from the return line to the issue line it
    // gives back. The quantity of 2 equals what that line issued, so the line counts as returned.
    exec(*conn, QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, X_WZ_X_TOWAR) VALUES (:P, :T, 2, :L)"),
         {zz, goods, l1});
    EXPECT_TRUE(value(*conn, QStringLiteral("SELECT SPRAWDZ_ZWROT_DO_WZ_X_TOWAR(:L)"), {l1}).toBool());
    // One line is back and the line of the other goods is still out, which moves the issue from
    // state 2 to 1.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT SPRAWDZ_ZWROT_DO_WZ(:W)"), {wz}).toInt(), 1);
    // XID in this view is the id of the linked document, here the return, unlike V_TOWARHIST,
    // where it is a line id.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT COUNT(*) FROM V_WZ_DOCS WHERE X_WZ = :W AND TYPDOKUMENTU = 10 AND XID = :P"),
                    {wz, zz}).toInt(),
              1);
    exec(*conn, QStringLiteral("UPDATE WZ SET TYP_WYDANIA = 1 WHERE ID = :W"), {wz});
    // With subtype 1 the result is 0 even though the return is still recorded, so the subtype
    // takes precedence over the returned quantities.
    EXPECT_EQ(value(*conn, QStringLiteral("SELECT SPRAWDZ_ZWROT_DO_WZ(:W)"), {wz}).toInt(), 0);
}

} // namespace
