// Numbers of documents: the series rules, the company's pattern, and two
// workstations numbering one series at once. Each case works in a year of
// its own, so that what one case committed never counts in another.
#include "documents/base/DocumentNumbering.h"

#include "core/MirtSettings.h"
#include "tests/support/DataModule.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace kel;
using namespace std::chrono_literals;

namespace {

class Numbering : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::dataModule();
        seed = test::openCompany();
        // Rows are put in as they stand, without the document triggers (this
        // binary's own database).
        for (const QString& t : QStringLiteral("FS, KP, WZ, PZ, BP").split(QStringLiteral(", ")))
            seed->exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(t));
        seed->exec(QStringLiteral("UPDATE MIRT SET DOCNR = 1, ZMIANANR_DATA = DATE '2000-01-01'"));
    }
    void TearDown() override
    {
        if (seed)
            seed->exec(QStringLiteral("UPDATE MIRT SET DOCNR = 0, ZMIANANR_DATA = DATE '2000-01-01'"));
    }

    void invoice(const char* date, int idx, bool vat = true, bool receipt = false, int receiptIdx = 0,
                 bool registered = false)
    {
        test::exec(*seed, QStringLiteral("INSERT INTO FS (DATA, IDX, B_FS, B_PF, IDXPAR, ZAREJ) "
                                         "VALUES (CAST(:D AS timestamp), :I, :F, :P, :R, :Z)"),
                   {QString::fromLatin1(date), idx, vat, receipt, receiptIdx, registered});
    }

    static TAssignedNumber next(const QString& table, const char* date, int subtype = 0, int desk = 0)
    {
        auto c = test::openCompany();
        c->exec(QStringLiteral("BEGIN"));
        TNumberingRequest r;
        r.NumberingTable = table;
        r.Subtype = subtype;
        r.CashDeskId = desk;
        r.Date = QDateTime::fromString(QString::fromLatin1(date), QStringLiteral("yyyy-MM-dd HH:mm"));
        TAssignedNumber n = NextDocumentNumber(*c, r);
        c->exec(QStringLiteral("ROLLBACK"));
        return n;
    }

    std::unique_ptr<db::Connection> seed;
};

TEST_F(Numbering, InvoiceSeriesCountsVatInvoicesOfTheYearOnly)
{
    invoice("2030-12-31 23:00", 5);
    EXPECT_EQ(next(QStringLiteral("FS"), "2031-01-02 09:00").Idx, 1) << "a new year starts at 1";

    invoice("2031-02-01 10:00", 3);
    invoice("2031-02-02 10:00", 0, false, true, 9);  // a receipt: no invoice number
    EXPECT_EQ(next(QStringLiteral("FS"), "2031-03-01 10:00").Idx, 4);
    invoice("2031-02-03 10:00", 6, true, true, 10);  // an invoice issued for a receipt counts
    const TAssignedNumber n = next(QStringLiteral("FS"), "2031-03-01 10:00");
    EXPECT_EQ(n.Idx, 7);
    EXPECT_EQ(n.Number, QStringLiteral("7/2031"));
    EXPECT_EQ(n.Scope, (TNumberingScope{3, 0, 2031}));
}

TEST_F(Numbering, InvoicesOnOrBeforeTheChangeDateAreIgnoredAndNoDateIgnoresNone)
{
    seed->exec(QStringLiteral("UPDATE MIRT SET ZMIANANR_DATA = DATE '2032-06-30'"));
    invoice("2032-03-01 10:00", 10);
    invoice("2032-06-30 23:00", 11);  // the change date itself, late in the day
    EXPECT_EQ(next(QStringLiteral("FS"), "2032-07-01 10:00").Idx, 1);
    invoice("2032-07-01 10:00", 1);
    EXPECT_EQ(next(QStringLiteral("FS"), "2032-07-02 10:00").Idx, 2);

    // Without a change date every invoice of the year counts, the earliest
    // one included.
    seed->exec(QStringLiteral("UPDATE MIRT SET ZMIANANR_DATA = NULL"));
    EXPECT_EQ(next(QStringLiteral("FS"), "2032-07-02 10:00").Idx, 12);
    invoice("2033-01-05 08:00", 1);
    EXPECT_EQ(next(QStringLiteral("FS"), "2033-01-06 08:00").Idx, 2);
}

TEST_F(Numbering, ReceiptSeriesCountsReceiptsNotYetRegistered)
{
    invoice("2034-04-01 10:00", 0, false, true, 3);
    invoice("2034-04-02 10:00", 0, false, true, 8, true);  // registered: the printer's number
    EXPECT_EQ(next(QStringLiteral("PF"), "2034-04-03 10:00").Idx, 4);
    EXPECT_EQ(next(QStringLiteral("FS"), "2034-04-03 10:00").Idx, 1);
    EXPECT_FALSE(next(QStringLiteral("PRO FORMA"), "2034-04-03 10:00").Assigned);
}

TEST_F(Numbering, CashDesksHaveSeriesOfTheirOwnWithTheirSymbolBehind)
{
    const int a = test::insertId(*seed, QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL) VALUES ('Sklep', 'KA')"));
    const int b = test::insertId(*seed, QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL) VALUES ('Hurt', 'KB')"));
    test::exec(*seed, QStringLiteral("INSERT INTO KP (DATA, IDX, X_KASA) VALUES ('2035-05-05 10:00', 4, :K)"), {a});
    EXPECT_EQ(next(QStringLiteral("KP"), "2035-06-01 10:00", 0, a).Number, QStringLiteral("5/2035/KA"));
    EXPECT_EQ(next(QStringLiteral("KP"), "2035-06-01 10:00", 0, b).Number, QStringLiteral("1/2035/KB"));
    EXPECT_EQ(next(QStringLiteral("KW"), "2035-06-01 10:00", 0, a).Number, QStringLiteral("1/2035/KA"));
}

TEST_F(Numbering, IssueAndReceiptSubtypesAreSeparateSeries)
{
    test::exec(*seed, QStringLiteral("INSERT INTO WZ (DATA, IDX, TYP_WYDANIA) VALUES ('2036-01-10 10:00', 8, 0)"));
    test::exec(*seed, QStringLiteral("INSERT INTO PZ (DATA, IDX, TYP_PRZYJECIA) VALUES ('2036-01-10 10:00', 2, 1)"));
    EXPECT_EQ(next(QStringLiteral("WZ"), "2036-02-01 10:00", 5).Idx, 1);
    EXPECT_EQ(next(QStringLiteral("WZ"), "2036-02-01 10:00", 0).Idx, 9);
    EXPECT_EQ(next(QStringLiteral("PZ"), "2036-02-01 10:00", 1).Idx, 3);
    EXPECT_EQ(next(QStringLiteral("PZ"), "2036-02-01 10:00", 0).Idx, 1);
    EXPECT_EQ(next(QStringLiteral("WZ"), "2036-02-01 10:00", 5).Scope, (TNumberingScope{11, 5, 2036}));
}

TEST_F(Numbering, PatternOfTheCompanyShapesTheNumber)
{
    invoice("2011-01-10 10:00", 6);
    seed->exec(QStringLiteral("UPDATE MIRT SET DOCNR = 0"));
    EXPECT_EQ(next(QStringLiteral("FS"), "2011-05-03 10:00").Number, QStringLiteral("7/05/2011"));
    seed->exec(QStringLiteral("UPDATE MIRT SET DOCNR = 1"));
    EXPECT_EQ(next(QStringLiteral("FS"), "2011-05-03 10:00").Number, QStringLiteral("7/2011"));
}

TEST_F(Numbering, OtherTablesOnlyByTheirKnownNames)
{
    test::exec(*seed, QStringLiteral("INSERT INTO BP (DATA, IDX) VALUES ('2037-03-03 10:00', 41)"));
    EXPECT_EQ(next(QStringLiteral("bp"), "2037-04-01 10:00").Idx, 42);
    EXPECT_THROW(next(QStringLiteral("BP D; DELETE FROM BP; --"), "2037-04-01 10:00"), KelException);
    EXPECT_EQ(test::value(*seed, QStringLiteral("SELECT COUNT(*) FROM BP WHERE IDX = 41")).toInt(), 1);
    EXPECT_THROW(next(QStringLiteral("FS"), ""), KelException) << "no date, no number";
}

// Every table of the numbering list has what the rule reads and writes.
TEST_F(Numbering, EveryNumberedTableHasIndexNumberAndDate)
{
    for (const auto& [table, kind] : NumberedTables()) {
        const int columns = test::value(*seed,
                                        QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE "
                                                       "table_name = lower(:T) AND column_name IN ('idx', 'nr', 'data')"),
                                        {table})
                                .toInt();
        EXPECT_EQ(columns, 3) << table.toStdString();
        EXPECT_EQ(NumberingTableKind(table), kind);
    }
}

// Two workstations save the first invoices of a series at once. A numbers
// and holds its transaction open; B asks for a number and must wait; once A
// commits its numbered invoice, B reads it and gets the next number.
TEST_F(Numbering, SecondWorkstationWaitsAndGetsTheNextNumber)
{
    auto a = test::openCompany();
    a->exec(QStringLiteral("BEGIN"));
    TNumberingRequest r;
    r.NumberingTable = QStringLiteral("FS");
    r.Date = QDateTime(QDate(2038, 2, 1), QTime(10, 0));
    const TAssignedNumber first = NextDocumentNumber(*a, r);
    ASSERT_EQ(first.Idx, 1);

    std::promise<void> started;
    auto b = std::async(std::launch::async, [&] {
        auto c = test::openCompany();
        c->exec(QStringLiteral("BEGIN"));
        started.set_value();
        const TAssignedNumber n = NextDocumentNumber(*c, r);
        c->exec(QStringLiteral("ROLLBACK"));
        return n.Idx;
    });
    started.get_future().wait();
    EXPECT_EQ(b.wait_for(400ms), std::future_status::timeout) << "B must wait for A's transaction";

    test::exec(*a, QStringLiteral("INSERT INTO FS (DATA, IDX, NR, B_FS) VALUES ('2038-02-01 10:00', :I, :N, true)"),
               {first.Idx, first.Number});
    a->exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(b.get(), 2);
}

TEST_F(Numbering, AWaitThatRunsOutSaysSoAndKeepsTheSessionsSetting)
{
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    auto a = test::openCompany();
    a->exec(QStringLiteral("BEGIN"));
    LockDocumentNumbering(*a, {{7, 0, 2039}});

    auto b = test::openCompany();
    b->exec(QStringLiteral("BEGIN; SET LOCAL lock_timeout = '17s'"));
    EXPECT_THROW(LockDocumentNumbering(*b, {{8, 0, 2039}, {7, 0, 2039}}), ENumberingBusy);
    b->exec(QStringLiteral("ROLLBACK"));
    a->exec(QStringLiteral("ROLLBACK"));

    // Free again: the lock ended with A's transaction; the session's own
    // wait setting comes back after a successful lock.
    b->exec(QStringLiteral("BEGIN; SET LOCAL lock_timeout = '17s'"));
    LockDocumentNumbering(*b, {{7, 0, 2039}});
    EXPECT_EQ(test::value(*b, QStringLiteral("SELECT current_setting('lock_timeout')")).toString(), QStringLiteral("17s"));
    b->exec(QStringLiteral("ROLLBACK"));
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30);
}

// A save that fails after numbering rolls back to its savepoint: the lock
// taken inside it goes with it, so another workstation need not wait for
// the failed window to be closed.
TEST_F(Numbering, LockTakenUnderASavepointEndsWithItsRollback)
{
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    auto a = test::openCompany();
    a->exec(QStringLiteral("BEGIN; SAVEPOINT s"));
    LockDocumentNumbering(*a, {{3, 0, 2040}});
    a->exec(QStringLiteral("ROLLBACK TO SAVEPOINT s"));

    auto b = test::openCompany();
    b->exec(QStringLiteral("BEGIN"));
    EXPECT_NO_THROW(LockDocumentNumbering(*b, {{3, 0, 2040}}));
    b->exec(QStringLiteral("ROLLBACK"));
    a->exec(QStringLiteral("ROLLBACK"));
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30);
}

} // namespace
