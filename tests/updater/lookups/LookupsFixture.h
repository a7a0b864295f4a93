#pragma once

// Master rows and documents for the lookup and turnover tests, written the
// way the document windows write them (header, then lines). Each test runs
// in a transaction of its own that is rolled back, since the warehouse
// lookups look at every warehouse of the company.
#include "platform/db/Query.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace lookupstest {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::text;
using kel::test::exec;
using kel::test::insertId;

class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = kel::test::openCompany(); }
    static void TearDownTestSuite() { db.reset(); }
    void SetUp() override
    {
        db->exec(QStringLiteral("BEGIN"));
        vat23 = insertId(*db, QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('23%', 23)"));
        customer = insertId(*db, QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA) VALUES ('Odbiorca', true)"));
    }
    void TearDown() override { db->exec(QStringLiteral("ROLLBACK")); }

    static Connection& c() { return *db; }

    int warehouse(const QString& symbol)
    {
        return insertId(c(), QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES (:N, :S)"),
                        {QStringLiteral("Magazyn ") + symbol, symbol});
    }

    // Goods (kind 0) or a service (kind 1 or 2).
    int goods(const QString& symbol, int kind = 0)
    {
        return insertId(c(), QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT) "
                                            "VALUES (:N, :S, :U, :V)"),
                        {QStringLiteral("Towar ") + symbol, symbol, kind, vat23});
    }

    int user(const QString& login)
    {
        return insertId(c(), QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, IMIE, NAZWISKO) VALUES (:L, 'Jan', :L)"),
                        {login});
    }

    // Stock of a goods item brought in by a receipt on a date.
    void receive(int mag, int goodsId, const QString& qty, const QString& date)
    {
        const int pz = insertId(c(), QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) "
                                                    "VALUES (CAST(:D AS timestamp), 'P/1', :M, 0)"),
                                {date, mag});
        exec(c(), QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                 "VALUES (:P, :T, CAST(:I AS numeric), 2.00, 1)"),
             {pz, goodsId, qty});
    }

    int invoice(const QString& date, const QString& nr, int userId = -1, int firma = 0, const QString& flags = {})
    {
        // flags: "P" pro forma, "Z" advance invoice.
        return insertId(c(), QStringLiteral("INSERT INTO FS (DATA, NR, IDX, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY, "
                                            "B_PROFORMA, B_ZALICZKA, KURSWALUTY) "
                                            "VALUES (CAST(:D AS timestamp), :N, 1, true, false, :F, :U, CAST(:D AS date), "
                                            ":P, :Z, 1)"),
                        {date, nr, firma ? firma : customer, userId, flags.contains(u'P'), flags.contains(u'Z')});
    }

    int invoiceLine(int fs, int lp, int goodsId, const QString& qty, const QString& netPrice,
                    const QVariant& magazyn = {})
    {
        return insertId(c(), QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO, X_MAGAZYN) "
                                            "VALUES (:F, :L, :T, :V, CAST(:Q AS numeric), CAST(:C AS numeric), :M)"),
                        {fs, lp, goodsId, vat23, qty, netPrice, magazyn});
    }

    int issue(int mag, const QString& date, const QString& nr, int fs = 0, int userId = -1)
    {
        const int wz = insertId(c(), QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN, TYP_WYDANIA, X_FIRMA, X_UZYTKOWNIK) "
                                                    "VALUES (CAST(:D AS timestamp), :N, :M, 0, :F, :U)"),
                                {date, nr, mag, customer, userId});
        if (fs)
            exec(c(), QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
        return wz;
    }

    int issueLine(int wz, int lp, int goodsId, const QString& qty, const QVariant& fsLine = {})
    {
        return insertId(c(), QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_FS_X_POZYCJA) "
                                            "VALUES (:W, :L, :T, CAST(:Q AS numeric), :P)"),
                        {wz, lp, goodsId, qty, fsLine});
    }

    static std::unique_ptr<Connection> db;
    int vat23 = 0;
    int customer = 0;
};

inline std::unique_ptr<Connection> DbTest::db;

} // namespace lookupstest
