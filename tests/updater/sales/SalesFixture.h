#pragma once

// Master rows and helpers for the sales document tests: VAT rates of 23 %
// and 8 %, discounts, a customer and goods, and invoices and corrections
// written the way the document windows write them (header, then lines).
#include "platform/db/Query.h"
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace salestest {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::text;
using kel::test::exec;
using kel::test::insertId;

struct Master {
    int vat23 = 0;
    int vat8 = 0;
    int rabat10 = 0;
    int rabat5 = 0;
    int customer = 0;
    int goods = 0;
};

inline Master makeMaster(Connection& c)
{
    kel::test::MasterData md(c);
    Master m;
    m.vat23 = md.vat23();
    m.vat8 = md.vatRate(QStringLiteral("8"));
    m.rabat10 = md.discount(QStringLiteral("10"));
    m.rabat5 = md.discount(QStringLiteral("5"));
    m.customer = md.customer();
    m.goods = md.goods();
    return m;
}

// Prices of new invoices: gross when the company works in gross prices.
inline void setGrossCompany(Connection& c, bool on)
{
    exec(c, QStringLiteral("UPDATE MIRT SET B_VATBRUTTO = :B"), {on});
}

inline int invoice(Connection& c, const Master& m, const QString& date = QStringLiteral("2017-03-05 10:00"),
                   bool receipt = false)
{
    return insertId(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY) "
                                      "VALUES (CAST(:D AS timestamp), :F, :P, :K, -1, CAST(:D AS date))"),
                    {date, !receipt, receipt, m.customer});
}

// One line; a price column given as text ("CENANETTO" or "CENABRUTTO").
inline int line(Connection& c, int fs, int lp, int vat, const QString& qty, const QString& priceColumn,
                const QString& price, const QVariant& rabat = {})
{
    return insertId(c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, %1, X_RABAT) "
                                      "VALUES (:F, :L, (SELECT ID FROM TOWAR ORDER BY ID DESC LIMIT 1), :V, "
                                      "CAST(:Q AS numeric), CAST(:C AS numeric), :R)")
                        .arg(priceColumn),
                    {fs, lp, vat, qty, price, rabat});
}

// Values of one row as "net/vat/gross".
inline QString values(Connection& c, const QString& table, int id)
{
    return text(c, QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM %1 WHERE ID = :I")
                       .arg(table),
                {id});
}

// Row changes made in this transaction so far, per table, as
// "table:inserted/updated/deleted" joined by blanks (tables with changes
// only). Differences of two readings isolate one statement.
inline QString changesSince(Connection& c, const QString& snapshot)
{
    return text(c, QStringLiteral(
                       "SELECT COALESCE(string_agg(a.relname || ':' || (a.n_tup_ins - COALESCE(s.i, 0)) || '/' "
                       "|| (a.n_tup_upd - COALESCE(s.u, 0)) || '/' || (a.n_tup_del - COALESCE(s.d, 0)), ' ' "
                       "ORDER BY a.relname), '') "
                       "FROM pg_stat_xact_user_tables a LEFT JOIN %1 s ON s.relname = a.relname "
                       "WHERE a.relname <> '%1' AND (a.n_tup_ins - COALESCE(s.i, 0)) + (a.n_tup_upd - COALESCE(s.u, 0)) "
                       "+ (a.n_tup_del - COALESCE(s.d, 0)) > 0")
                       .arg(snapshot));
}

inline void snapshotChanges(Connection& c, const QString& snapshot)
{
    c.exec(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TEMP TABLE %1 AS "
                          "SELECT relname, n_tup_ins AS i, n_tup_upd AS u, n_tup_del AS d FROM pg_stat_xact_user_tables")
               .arg(snapshot));
}

} // namespace salestest
