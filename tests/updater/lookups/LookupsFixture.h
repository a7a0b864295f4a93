#pragma once

// Master rows and documents for the lookup and turnover tests, written the
// way the document windows write them (header, then lines). Each test runs
// in a transaction of its own that is rolled back, since the warehouse
// lookups look at every warehouse of the company.
#include "platform/db/Query.h"
#include "tests/support/CompanyTest.h"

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

class DbTest : public kel::test::RolledBackTest {
protected:
    void SetUp() override
    {
        RolledBackTest::SetUp();
        vat23 = md().vat23();
        customer = md().customer();
    }

    int warehouse(const QString& symbol) { return md().warehouse(QStringLiteral("Magazyn ") + symbol, symbol); }

    // Goods (kind 0) or a service (kind 1 or 2).
    int goods(const QString& symbol, int kind = 0)
    {
        return md().goods({.name = QStringLiteral("Towar ") + symbol, .symbol = symbol, .kind = kind, .vat = vat23});
    }

    int user(const QString& login) { return md().user(login, QStringLiteral("Jan"), login); }

    // Stock of a goods item brought in by a receipt on a date.
    void receive(int mag, int goodsId, const QString& qty, const QString& date)
    {
        md().receiptLine(md().receipt({.warehouse = mag, .date = date}), goodsId, qty);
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

    int vat23 = 0;
    int customer = 0;
};

} // namespace lookupstest
