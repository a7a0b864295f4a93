// The document and line rows of the warehouse tax file: receipts with the
// documents they are linked to, issues apart from internal issues, moves
// for their source and target warehouse, the warehouse filter, the values
// (receipts at their prices, issues at the cost of their layers, moves at
// cost plus duty) and line rows that belong to the document rows.
#include "platform/db/Query.h"
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::insertId;

class JpkMag : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = kel::test::openCompany();
        Connection& c = *db;
        if (value(c, QStringLiteral("SELECT count(*) FROM MAGAZYN WHERE NAZWA = 'Główny'")).toInt() > 0)
            return;
        kel::test::MasterData md(c);
        magA = md.warehouse(QStringLiteral("Główny"), QStringLiteral("G"));
        magB = md.warehouse(QStringLiteral("Sklep"), QStringLiteral("S"));
        magC = md.warehouse(QStringLiteral("Trzeci"), QStringLiteral("X"));
        const int unit = md.unit();
        const int goods = md.goods({.unit = unit});
        const int supplier = md.customer({.name = QStringLiteral("Dostawca Sp. z o.o."), .shortName = QStringLiteral("Dostawca")});
        const int customer = md.customer();

        auto fz = [&](const char* nrorg, const char* issued) {
            return insertId(c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, NR) "
                                              "VALUES (CAST(:D AS timestamp), CAST(:D AS date), :F, -1, :O, :O)"),
                            {QString::fromLatin1(issued), supplier, QString::fromLatin1(nrorg)});
        };
        auto pz = [&](const char* date, const char* nr, int mag) {
            return insertId(c, QStringLiteral("INSERT INTO PZ (DATA, NR, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_PRZYJECIA) "
                                              "VALUES (CAST(:D AS timestamp), :N, :F, :M, -1, 0)"),
                            {QString::fromLatin1(date), QString::fromLatin1(nr), supplier, mag});
        };
        auto wz = [&](const char* date, const char* nr, int mag, int subtype) {
            return insertId(c, QStringLiteral("INSERT INTO WZ (DATA, NR, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_WYDANIA) "
                                              "VALUES (CAST(:D AS timestamp), :N, :F, :M, -1, :T)"),
                            {QString::fromLatin1(date), QString::fromLatin1(nr), customer, mag, subtype});
        };
        auto line = [&](const char* table, const char* link, int doc, const char* qty, const char* price) {
            insertId(c, QStringLiteral("INSERT INTO %1 (%2, LP, X_TOWAR, X_JEDNOSTKAMIARY, ILOSC, CENANETTO) "
                                       "VALUES (:D, 1, :T, :J, CAST(:Q AS numeric), CAST(:C AS numeric))")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(link)),
                     {doc, goods, unit, QString::fromLatin1(qty), QString::fromLatin1(price)});
            // Each line is a save of its own: the stock and the cost layers
            // are worked out before it ends.
            value(c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        };
        auto link = [&](const char* table, const char* a, int x, const char* b, int y) {
            insertId(c, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:A, :B)")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(a), QString::fromLatin1(b)),
                     {x, y});
        };

        // February. Receipts: one linked to its purchase invoice, one linked
        // to two of them, one without lines.
        const int pz1 = pz("2017-02-02 10:00", "1/02/2017", magA);
        line("PZ_X_TOWAR", "X_PZ", pz1, "10", "4.255");
        link("PZ_X_FZ", "X_PZ", pz1, "X_FZ", fz("ORG/7", "2017-02-01"));
        const int pz2 = pz("2017-02-03 10:00", "2/02/2017", magB);
        line("PZ_X_TOWAR", "X_PZ", pz2, "5", "2");
        link("PZ_X_FZ", "X_PZ", pz2, "X_FZ", fz("ORG/9", "2017-02-03"));
        link("PZ_X_FZ", "X_PZ", pz2, "X_FZ", fz("ORG/8", "2017-02-02"));
        pz("2017-02-04 10:00", "3/02/2017", magA);

        // Issues out of the first receipt: one to a customer with its
        // invoice, one internal, one printing variant without links.
        const int fs = insertId(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, B_PROFORMA, X_FIRMA, X_UZYTKOWNIK, "
                                                  "DATASPRZEDAZY, NR) VALUES (TIMESTAMP '2017-02-05 09:00', true, false, "
                                                  "false, :K, -1, DATE '2017-02-05', '5/02/2017')"),
                                {customer});
        const int wz1 = wz("2017-02-05 10:00", "1/02/2017", magA, 0);
        line("WZ_X_TOWAR", "X_WZ", wz1, "3", "10");
        link("WZ_X_FS", "X_WZ", wz1, "X_FS", fs);
        line("WZ_X_TOWAR", "X_WZ", wz("2017-02-06 10:00", "1/02/2017", magA, 1), "1", "5");
        line("WZ_X_TOWAR", "X_WZ", wz("2017-02-07 10:00", "2/02/2017", magB, 4), "1", "8");

        // A move out of A into B with a duty of 1.50.
        const int mm = insertId(c, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2, X_UZYTKOWNIK, CLO) "
                                                  "VALUES (TIMESTAMP '2017-02-08 10:00', '1/02/2017', :A, :B, -1, 1.50)"),
                                {magA, magB});
        line("MM_X_TOWAR", "X_MM", mm, "2", "4.26");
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
