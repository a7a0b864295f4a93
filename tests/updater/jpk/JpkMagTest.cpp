// The document and line rows of the warehouse tax file: receipts with the
// documents they are linked to, issues apart from internal issues, moves
// for their source and target warehouse, the warehouse filter, the values
// (receipts at their prices, issues at the cost of their layers, moves at
// cost plus duty) and line rows that belong to the document rows.
#include "platform/db/Query.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/updater/jpk/JpkMagDocuments.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;

class JpkMag : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = kel::test::openCompany();
        Connection& c = *db;
        if (value(c, QStringLiteral("SELECT count(*) FROM MAGAZYN WHERE NAZWA = 'Główny'")).toInt() > 0)
            return;
        const kel::test::JpkMagDocuments d = kel::test::AddJpkMagDocuments(c);
        magA = d.MagA;
        magB = d.MagB;
        magC = d.MagC;
    }

    static void TearDownTestSuite() { db.reset(); }

    // All columns of the rows of one call, "|" between columns (NULL as
    // "-"), " / " between rows.
    static QString rows(const char* function, int warehouse)
    {
        return value(*db, QStringLiteral("SELECT COALESCE(string_agg((SELECT string_agg(COALESCE(E.value, '-'), '|' "
                                         "ORDER BY E.ordinality) FROM json_each_text(row_to_json(R)) WITH ORDINALITY E), "
                                         "' / '), '') FROM %1(DATE '2017-02-01', DATE '2017-02-28', :M) R")
                                  .arg(QString::fromLatin1(function)),
                     {warehouse})
            .toString();
    }

    static std::unique_ptr<Connection> db;
    static int magA, magB, magC;
};
std::unique_ptr<Connection> JpkMag::db;
int JpkMag::magA = 0;
int JpkMag::magB = 0;
int JpkMag::magC = 0;

TEST_F(JpkMag, ReceiptsWithTheirPurchaseInvoices)
{
    const QString a = QString::number(magA), b = QString::number(magB);
    EXPECT_EQ(rows("jpk_mag_pz", 0),
              QStringLiteral("PZ 1/02/2017|2017-02-02|42.55|2017-02-02|Dostawca|ORG/7|2017-02-01|%1|Główny"
                             " / PZ 2/02/2017|2017-02-03|10.00|2017-02-03|Dostawca|ORG/8, ORG/9|2017-02-02|%2|Sklep"
                             " / PZ 3/02/2017|2017-02-04|0.00|2017-02-04|Dostawca|-|-|%1|Główny")
                  .arg(a, b));
    EXPECT_EQ(rows("jpk_mag_pozycje_pz", 0),
              QStringLiteral("PZ 1/02/2017|T|Towar|10.000000|szt|4.26|42.55|%1|Główny"
                             " / PZ 2/02/2017|T|Towar|5.000000|szt|2.00|10.00|%2|Sklep"
                             " / PZ 3/02/2017|-|-|-|-|-|-|%1|Główny")
                  .arg(a, b));
    EXPECT_EQ(rows("jpk_mag_pz", magB),
              QStringLiteral("PZ 2/02/2017|2017-02-03|10.00|2017-02-03|Dostawca|ORG/8, ORG/9|2017-02-02|%1|Sklep").arg(b));
    EXPECT_EQ(rows("jpk_mag_pz", magC), QString());
}

// Issues at the cost of their layers (three units at 4.26 from the
// receipt), with the invoice they deliver; the internal issue is an RW and
// never a WZ.
TEST_F(JpkMag, IssuesAndInternalIssues)
{
    const QString a = QString::number(magA), b = QString::number(magB);
    EXPECT_EQ(rows("jpk_mag_wz", 0),
              QStringLiteral("WZ 1/02/2017|2017-02-05|12.78|2017-02-05|Odbiorca|FS 5/02/2017|2017-02-05|%1|Główny"
                             " / WZD 2/02/2017|2017-02-07|2.00|2017-02-07|Odbiorca|-|-|%2|Sklep")
                  .arg(a, b));
    EXPECT_EQ(rows("jpk_mag_pozycje_wz", 0),
              QStringLiteral("WZ 1/02/2017|T|Towar|3.000000|szt|10.00|12.78|%1|Główny"
                             " / WZD 2/02/2017|T|Towar|1.000000|szt|8.00|2.00|%2|Sklep")
                  .arg(a, b));
    EXPECT_EQ(rows("jpk_mag_rw", 0), QStringLiteral("WW 1/02/2017|2017-02-06|4.26|2017-02-06|||%1|Główny").arg(a));
    EXPECT_EQ(rows("jpk_mag_pozycje_rw", 0), QStringLiteral("WW 1/02/2017|T|Towar|1.000000|szt|5.00|4.26|%1|Główny").arg(a));
    EXPECT_EQ(rows("jpk_mag_rw", magB), QString());
    EXPECT_EQ(rows("jpk_mag_wz", magB).left(15), QStringLiteral("WZD 2/02/2017|2"));
}

struct MoveCase {
    const char* name;
    int which;  // 0 all, 1 source, 2 target, 3 neither
    bool listed;
};

class Moves : public JpkMag, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, ListedForSourceAndTarget)
{
    const int warehouse[] = {0, magA, magB, magC};
    const MoveCase& k = GetParam();
    EXPECT_EQ(rows("jpk_mag_mm", warehouse[k.which]),
              k.listed ? QStringLiteral("MM 1/02/2017|2017-02-08|10.02|2017-02-08|Główny|Sklep") : QString());
    EXPECT_EQ(rows("jpk_mag_pozycje_mm", warehouse[k.which]),
              k.listed ? QStringLiteral("MM 1/02/2017|T|Towar|2.000000|szt|4.26|8.52") : QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, Moves,
                         ::testing::Values(MoveCase{"AllWarehouses", 0, true}, MoveCase{"Source", 1, true},
                                           MoveCase{"Target", 2, true}, MoveCase{"ThirdWarehouse", 3, false}),
                         [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

// Every document row has its line rows and no line row lacks its document;
// a receipt's value is the sum of its line values.
TEST_F(JpkMag, LinesBelongToTheirDocuments)
{
    const QString sql = QStringLiteral(
        "WITH H AS (SELECT NUMERPZ AS NR, WARTOSCPZ AS W FROM jpk_mag_pz(DATE '2017-02-01', DATE '2017-02-28', 0) "
        "           UNION ALL SELECT NUMERWZ, WARTOSCWZ FROM jpk_mag_wz(DATE '2017-02-01', DATE '2017-02-28', 0) "
        "           UNION ALL SELECT NUMERRW, WARTOSCRW FROM jpk_mag_rw(DATE '2017-02-01', DATE '2017-02-28', 0)), "
        "     L AS (SELECT NUMER2PZ AS NR, WARTOSCPOZYCJIPZ AS W FROM jpk_mag_pozycje_pz(DATE '2017-02-01', DATE '2017-02-28', 0) "
        "           UNION ALL SELECT NUMER2WZ, WARTOSCPOZYCJIWZ FROM jpk_mag_pozycje_wz(DATE '2017-02-01', DATE '2017-02-28', 0) "
        "           UNION ALL SELECT NUMER2RW, WARTOSCPOZYCJIRW FROM jpk_mag_pozycje_rw(DATE '2017-02-01', DATE '2017-02-28', 0)), "
        "     S AS (SELECT NR, COALESCE(sum(W), 0) AS W FROM L GROUP BY NR) "
        "SELECT count(*) || '|' || count(*) FILTER (WHERE H.W IS DISTINCT FROM S.W) FROM H FULL JOIN S ON S.NR = H.NR");
    EXPECT_EQ(value(*db, sql).toString(), QStringLiteral("6|0"));
}

// The period is the whole of its last day and nothing of the next.
TEST_F(JpkMag, PeriodEndsWithItsLastDay)
{
    EXPECT_EQ(value(*db, QStringLiteral("SELECT count(*) FROM jpk_mag_pz(DATE '2017-02-03', DATE '2017-02-03', 0)")).toInt(), 1);
    EXPECT_EQ(value(*db, QStringLiteral("SELECT count(*) FROM jpk_mag_pz(DATE '2017-02-01', DATE '2017-02-02', 0)")).toInt(), 1);
    EXPECT_EQ(value(*db, QStringLiteral("SELECT count(*) FROM jpk_mag_wz(DATE '2017-02-06', DATE '2017-02-06', 0)")).toInt(), 0);
}

} // namespace
