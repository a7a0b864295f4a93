// The delivery-choice row of an issuing line written with the line and
// under its goods item's lock, and two workstations issuing the same goods
// at once: the second one's line stops within its lock limit with the
// message, nothing half-written.
#include "tests/documents/stock/StockFixture.h"

#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QElapsedTimer>

#include <memory>

using namespace kel::stocktest;
using kel::Decimal;
using kel::test::exec;
using kel::test::recorder;
using kel::test::value;

namespace {

// Delivery choice is on, and one serial-numbered item has two deliveries in one warehouse: 3 units
// at 4.00, then 3 at 5.00. The different prices and line ids show which batch a cost row came
// from.
class IssueLineWithLot : public StockFixture {
protected:
    void SetUp() override
    {
        // Has to come first: it supplies c and md, and it sets the method to false, which the next
        // line then overrides.
        StockFixture::SetUp();
        SetMethod(true);
        w = Warehouse();
        g = Goods(QStringLiteral("Skaner"), QStringLiteral("S"), QStringLiteral("1.00"), true);
        first = Receipt(w, QStringLiteral("2030-12-01 10:00"), g, QStringLiteral("3"), QStringLiteral("4.00"));
        second = Receipt(w, QStringLiteral("2030-12-02 10:00"), g, QStringLiteral("3"), QStringLiteral("5.00"));
        // Three units, numbered like S-4-0 to S-4-2 when the serial is 4, all tied to the first
        // delivery's line. The second delivery gets no serial numbers.
        for (int i = 0; i < 3; ++i) {
            const int n = kel::test::insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) "
                                                                 "VALUES (:N, :T, :M)"),
                                              {QStringLiteral("S-%1-%2").arg(s_serial).arg(i), g, w});
            exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA) VALUES (:N, 10, :L)"),
                 {n, first});
        }
    }

    std::function<int(kel::db::Connection&)> insertLine(int Wz, const QString& Qty)
    {
        // Nothing is inserted yet: the caller runs the function on the connection and at the
        // moment it chooses, which lets the insert and the cost row share one transaction. Wz and
        // Qty are copied, but g is read through this, so the function must not outlive the
        // fixture.
        return [this, Wz, Qty](kel::db::Connection& On) {
            kel::db::Query q(On, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC) "
                                                "VALUES (:W, :T, CAST(:Q AS numeric)) RETURNING ID"));
            q.setParams({Wz, g, Qty});
            q.open();
            return q.field(0).asInteger();
        };
    }

    // Describes a receipt batch, Line being a receipt line's id. Price must be a readable decimal,
    // because the parse result is dereferenced unchecked.
    TCostLot lot(int Line, const char* Price)
    {
        TCostLot l;
        l.SourceKind = 10;
        l.SourceLineId = Line;
        l.Price = *Decimal::parse(QString::fromLatin1(Price));
        return l;
    }

    int w = 0, g = 0, first = 0, second = 0;
};

// Serves for any query that yields a single integer; below it also reads back a batch id.
int count(kel::db::Connection& On, const QString& Sql, const QVariantList& Params)
{
    return value(On, Sql, Params).toInt();
}

} // namespace

// One open transaction goes through five steps: a line with its row, a changed choice, a refused
// row, a further line after the refusal, and a line under first in, first out. Each count builds
// on the steps before it, so their order cannot be changed freely.
TEST_F(IssueLineWithLot, TheLineAndItsRowAreWrittenTogetherOrNotAtAll)
{
    // The server refuses a KOSZT row of 13 units (set up before any
    // transaction holds the table).
    exec(*c, QStringLiteral(
                 "CREATE OR REPLACE FUNCTION TEST_KOSZT_ODMOWA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "IF NEW.ILOSC = 13 THEN RAISE EXCEPTION 'odmowa wiersza kosztu'; END IF; RETURN NEW; END $$; "
                 "DROP TRIGGER IF EXISTS TEST_KOSZT_ODMOWA ON KOSZT; "
                 "CREATE TRIGGER TEST_KOSZT_ODMOWA BEFORE INSERT ON KOSZT FOR EACH ROW EXECUTE FUNCTION TEST_KOSZT_ODMOWA()"));
    // Committed on the main connection, so the transaction opened next can see the header.
    const int wz = IssueHeader(w, QStringLiteral("2030-12-05 10:00"));
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    int line = 0;
    // 11 is the kind of an issue line, stored as WYD_TYP; the batch's own kind, 10, goes into
    // TYPDOKUMENTU.
    ASSERT_TRUE(PostIssueLineWithCostLot(nullptr, *tx, true, 11, insertLine(wz, QStringLiteral("2")), lot(first, "4.00"),
                                         &line));
    // The cost is quantity times batch price, 2 x 4.00 = 8.00, and the row's date is the one given
    // to the issue header.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT WYD_TYP || ' ' || TYPDOKUMENTU || ':' || X_DOKUMENT_X_TOWAR || ' ' "
                                                  "|| ILOSC::text || ' ' || CENAZAKUPU::text || ' ' || KOSZT::text || ' ' "
                                                  "|| X_TOWAR || ' ' || DATA::text FROM KOSZT WHERE X_WYD_X_TOWAR = :L "
                                                  "AND WYD_TYP = 11"),
                              {line}),
              QStringLiteral("11 10:%1 2.000 4.00 8.00 %2 2030-12-05 10:00:00").arg(first).arg(g));
    // Choosing again replaces the row.
    WriteChosenCostLot(*tx, true, 11, line, 10, second, Decimal(5));
    // A count of 1 rules out a second row beside the old one, and the next check shows that the
    // remaining row points at the other delivery.
    EXPECT_EQ(count(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"), {line}), 1);
    EXPECT_EQ(count(*tx, QStringLiteral("SELECT X_DOKUMENT_X_TOWAR FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"),
                    {line}),
              second);

    // A row the server refuses takes its line with it; the transaction goes on.
    recorder().clear();
    // Starts at -1, so that the 0 expected below can come from the call alone.
    int refused = -1;
    EXPECT_FALSE(PostIssueLineWithCostLot(nullptr, *tx, true, 11, insertLine(wz, QStringLiteral("13")), lot(first, "4.00"),
                                          &refused));
    EXPECT_EQ(refused, 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa wiersza kosztu")));
    // The line of 2 units from the first step is still there, while the line of 13 is gone.
    EXPECT_EQ(count(*tx, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}), 1);
    EXPECT_EQ(count(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT K JOIN WZ_X_TOWAR X ON X.ID = K.X_WYD_X_TOWAR "
                                        "WHERE K.WYD_TYP = 11 AND X.X_WZ = :W"),
                    {wz}),
              1);
    // In PostgreSQL a failed statement blocks the whole transaction until a rollback, at least to
    // a savepoint. Being usable here means that the failure was undone without giving up the
    // earlier line.
    EXPECT_TRUE(IsTransactionUsable(*tx));
    EXPECT_TRUE(PostIssueLineWithCostLot(nullptr, *tx, true, 11, insertLine(wz, QStringLiteral("1")), lot(second, "5.00")));
    EXPECT_EQ(count(*tx, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}), 2);

    // First in, first out: the database fills KOSZT, the writer adds nothing.
    int fifoLine = 0;
    // The batch is passed all the same, to show that it is ignored when delivery choice is false.
    ASSERT_TRUE(PostIssueLineWithCostLot(nullptr, *tx, false, 11, insertLine(wz, QStringLiteral("1")), lot(first, "4.00"),
                                         &fifoLine));
    EXPECT_EQ(count(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = :L"), {fifoLine}),
              0);
    // Must come before the DROP: removing a trigger needs an exclusive lock on KOSZT, which would
    // wait for this transaction's own locks on the table.
    tx->exec(QStringLiteral("ROLLBACK"));
    exec(*c, QStringLiteral("DROP TRIGGER TEST_KOSZT_ODMOWA ON KOSZT; DROP FUNCTION TEST_KOSZT_ODMOWA()"));
}

// The rows are written under the goods items' locks, taken before the
// first of them, as every writer of cost rows takes them.
TEST_F(IssueLineWithLot, TheChosenRowsAreWrittenUnderTheGoodsItemsLocks)
{
    const int printer = Goods(QStringLiteral("Drukarka"));
    const int printerLot = Receipt(w, QStringLiteral("2030-12-01 10:00"), printer, QStringLiteral("3"), QStringLiteral("7.00"));
    const int wz = IssueHeader(w, QStringLiteral("2030-12-05 10:00"));
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // Both lines are inserted directly, past the posting function, so that the lock count can be
    // taken before the cost rows are written.
    const int scanner = insertLine(wz, QStringLiteral("1"))(*tx);
    const int printed = kel::test::insertId(*tx, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC) VALUES (:W, :T, 1)"),
                                            {wz, printer});
    // Looks at locks granted to this very session. With a two-part advisory key PostgreSQL shows
    // the second part as objid, which here is the goods id, so the result is the number of the two
    // items that are locked.
    const auto held = [&] {
        return count(*tx, QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = pg_backend_pid() AND granted "
                                         "AND locktype = 'advisory' AND classid::bigint = 1262833664 "
                                         "AND objid::bigint IN (:A, :B)"),
                     {g, printer});
    };
    // Zero at this point shows that inserting the lines takes no such lock, so the two counted
    // later come from the writer.
    ASSERT_EQ(held(), 0);
    // The result is the number of rows written, one for each of the two lines.
    EXPECT_EQ(WriteChosenCostLots(*tx, true, 11, {{scanner, 10, first, Decimal(4)}, {printed, 10, printerLot, Decimal(7)}}),
              2);
    EXPECT_EQ(held(), 2);
    tx->exec(QStringLiteral("ROLLBACK"));
}

TEST_F(IssueLineWithLot, TheSecondWorkstationStopsWithinTheLockLimitWithTheMessage)
{
    // Set before the connections are opened, because that is when they take the limit over.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 800);
    const int wz1 = IssueHeader(w, QStringLiteral("2030-12-05 10:00"));
    const int wz2 = IssueHeader(w, QStringLiteral("2030-12-05 11:00"));
    std::unique_ptr<kel::db::Connection> one(OpenTransactionConnection(nullptr, true));
    std::unique_ptr<kel::db::Connection> two(OpenTransactionConnection(nullptr, true));
    // Raised after both are open, to show that a later change of the setting does not reach them.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
    // The limit belongs to the session: a rolled-back transaction keeps it.
    EXPECT_EQ(kel::test::text(*two, QStringLiteral("SELECT current_setting('lock_timeout')")), QStringLiteral("800ms"));
    // PostgreSQL undoes a SET made inside a transaction when that transaction is rolled back.
    // Still reading 800ms afterwards shows that the limit was set outside it.
    two->exec(QStringLiteral("ROLLBACK"));
    two->exec(QStringLiteral("START TRANSACTION"));
    EXPECT_EQ(kel::test::text(*two, QStringLiteral("SELECT current_setting('lock_timeout')")), QStringLiteral("800ms"));

    // The first window issues a serial-numbered unit of the first delivery
    // and keeps its transaction open; the second wants the same unit.
    ASSERT_TRUE(PostIssueLineWithCostLot(nullptr, *one, true, 11, insertLine(wz1, QStringLiteral("1")), lot(first, "4.00")));
    // Cleared so that the single message counted below can come from the second window alone.
    recorder().clear();
    QElapsedTimer clock;
    clock.start();
    int line = -1;
    EXPECT_FALSE(PostIssueLineWithCostLot(nullptr, *two, true, 11, insertLine(wz2, QStringLiteral("1")), lot(first, "4.00"),
                                          &line));
    // The bound lies between the two settings: a wait of about 800 ms passes with room for a slow
    // machine, while one of 5000 ms would fail.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(line, 0);
    ASSERT_EQ(recorder().count(), 1u);
    // Compares the beginning only, so further text may follow the message.
    EXPECT_TRUE(recorder().last().text().startsWith(kel::db::Connection::LockNotAvailableMessage()))
        << recorder().last().text().toStdString();
    // Nothing of the refused line is left, and its window can go on.
    EXPECT_TRUE(IsTransactionUsable(*two));
    EXPECT_EQ(count(*two, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz2}), 0);
    EXPECT_EQ(count(*two, QStringLiteral("SELECT COUNT(*) FROM KOSZT K JOIN WZ_X_TOWAR X ON X.ID = K.X_WYD_X_TOWAR "
                                         "WHERE K.WYD_TYP = 11 AND X.X_WZ = :W"),
                    {wz2}),
              0);
    // Once the first has saved, the second's line goes through.
    ASSERT_TRUE(CommitTransaction(*one));
    // The same call as the refused one. The first delivery had three units and one is issued, so
    // there is still one to take.
    EXPECT_TRUE(PostIssueLineWithCostLot(nullptr, *two, true, 11, insertLine(wz2, QStringLiteral("1")), lot(first, "4.00")));
    ASSERT_TRUE(CommitTransaction(*two));
    // Read on the main connection after both commits. Two lines of one unit each give two history
    // rows of kind 11; the rows from the set-up have kind 10 and are left out.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY N JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID "
                                       "WHERE N.X_TOWAR = :T AND H.TYPDOKUMENTU = 11"),
                    {g}),
              2);
}
