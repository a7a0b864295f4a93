/*
 * Writes warehouse documents straight into the tables and reads back the stock they lead to. Ids
 * chain the helpers: warehouse and goods ids go into a document header, and the header's id goes
 * into its lines. Saving a line does not call recompute, so a test does that itself before it
 * reads stock. Nothing here begins or commits a transaction; the caller's connection decides when
 * other sessions see the rows.
 */
#pragma once

// Master rows and documents for the stock tests: two warehouses, goods with
// and without serial numbers, and helpers that write warehouse documents
// the way the document windows do (header, then lines).
#include "platform/db/Query.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace stocktest {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::text;
using kel::test::exec;
using kel::test::insertId;

struct Master {
    int magA = 0;
    int magB = 0;
};

// Two warehouses of their own for each test, so that tests never share stock.
inline Master makeWarehouses(Connection& c)
{
    Master m;
    m.magA = insertId(c, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Główny', 'A')"));
    m.magB = insertId(c, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Sklep', 'B')"));
    return m;
}

inline int makeGoods(Connection& c, const QString& symbol, bool serial = false)
{
    return insertId(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, B_NUMSER, CENA_ZAKUPU) "
                                      "VALUES (:N, :S, 0, :B, 1.00)"),
                    {QStringLiteral("Towar ") + symbol, symbol, serial});
}

inline int receipt(Connection& c, int mag, const QString& date, int subtype = 0)
{
    // NR is the same for each receipt, so tell documents apart by the returned id or by DATA.
    return insertId(c, QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) "
                                      "VALUES (CAST(:D AS timestamp), 'P/1', :M, :T)"),
                    {date, mag, subtype});
}

inline int receiptLine(Connection& c, int pz, int goods, const QString& qty, const QString& price = QStringLiteral("2.00"))
{
    // Quantity and price travel as text and are cast in SQL, which keeps them out of binary
    // floating point.
    return insertId(c, QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO) "
                                      "VALUES (:P, :T, CAST(:I AS numeric), CAST(:C AS numeric))"),
                    {pz, goods, qty, price});
}

inline int issue(Connection& c, int mag, const QString& date, int customer = 0)
{
    // NULLIF turns the default customer 0 into NULL, while a real id such as 12 is stored
    // unchanged.
    return insertId(c, QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN, TYP_WYDANIA, X_FIRMA) "
                                      "VALUES (CAST(:D AS timestamp), 'W/1', :M, 0, NULLIF(:F, 0))"),
                    {date, mag, customer});
}

inline int issueLine(Connection& c, int wz, int goods, const QString& qty)
{
    return insertId(c, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC) "
                                      "VALUES (:W, :T, CAST(:I AS numeric))"),
                    {wz, goods, qty});
}

inline QString stock(Connection& c, int mag, int goods)
{
    // Compared as text, so the scale counts: a line of "5" reads back as "5.000".
    return text(c, QStringLiteral("SELECT ILOSC FROM TOWAR_X_MAGAZYN WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
                {mag, goods});
}

inline int bufferRows(Connection& c, int mag, int goods)
{
    // Counts what this connection can see, including its own uncommitted rows.
    return value(c, QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN_BUFOR WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
                 {mag, goods}).toInt();
}

inline void recompute(Connection& c)
{
    // EXPECT rather than ASSERT: a nonzero result fails the test, but its remaining steps still
    // run.
    EXPECT_EQ(value(c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()")).toInt(), 0);
}

} // namespace stocktest
