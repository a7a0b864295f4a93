// The warehouse balance report (stock value at purchase cost at both ends
// of a period, per warehouse) over 5,000 goods in 3 warehouses with
// 100,000 movements: two thirds receipts, one third issues, spread over a
// year. Prints the time of the report's query for a period in the middle
// of the year and exits with 1 when it takes 3 s or more.
//   bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template &&
//       build/bin/bench_warehouse_balance [goods] [movements]'
#include "platform/db/Query.h"
#include "reports/warehouse_value/WarehouseValueQueries.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>

using namespace kel;

namespace {

void exec(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    db::Query q(c, sql);
    q.setParams(params);
    q.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 5000;
    const int movements = argc > 2 ? atoi(argv[2]) : 100000;
    db::ConnectionSettings s = test::createDatabase(QStringLiteral("balancebench"), true);
    db::Connection c(s);
    c.open();
    // The load runs as the cluster's administrator, who may switch the
    // triggers off; the report runs as the company's user.
    db::Connection a(test::adminSettings(s.database));
    a.open();
    {
        db::Query path(c, QStringLiteral("SELECT array_to_string(current_schemas(false), ',')"));
        path.open();
        exec(a, QStringLiteral("SELECT set_config('search_path', :P, false)"), {path.field(0).asString()});
    }

    QElapsedTimer load;
    load.start();
    // The rows as the documents leave them, without the stock triggers.
    exec(a, QStringLiteral("SET session_replication_role = replica"));
    exec(a, QStringLiteral("INSERT INTO MAGAZYN (NAZWA) SELECT 'Magazyn ' || g FROM generate_series(1, 3) g"));
    exec(a, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA) "
                           "SELECT 'Towar ' || g, 'T' || g, 0 FROM generate_series(1, :N) g"),
         {goods});
    // 20 lines per document.
    const int receiptDocs = (movements * 2 / 3) / 20;
    const int issueDocs = (movements - receiptDocs * 20) / 20;
    exec(a, QStringLiteral(
                "WITH M AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM MAGAZYN WHERE NAZWA LIKE 'Magazyn %'), "
                "T AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM TOWAR WHERE NAZWA LIKE 'Towar %'), "
                "H AS (INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA, NR) "
                "      SELECT timestamp '2030-01-01' + g * (interval '1 year' / :N), M.IDS[1 + g % 3], 0, 'P/' || g "
                "        FROM generate_series(1, :N) g, M RETURNING ID, X_MAGAZYN) "
                "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                "SELECT H.ID, T.IDS[1 + (H.ID * 20 + l) % array_length(T.IDS, 1)], 10, 1 + (H.ID + l) % 50, l "
                "  FROM H, T, generate_series(1, 20) l"),
         {receiptDocs});
    exec(a, QStringLiteral(
                "WITH M AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM MAGAZYN WHERE NAZWA LIKE 'Magazyn %'), "
                "T AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM TOWAR WHERE NAZWA LIKE 'Towar %'), "
                "H AS (INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, NR) "
                "      SELECT timestamp '2030-01-01 05:00' + g * (interval '1 year' / :N), M.IDS[1 + g % 3], 0, 'W/' || g "
                "        FROM generate_series(1, :N) g, M RETURNING ID) "
                "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
                "SELECT H.ID, T.IDS[1 + (H.ID * 20 + l) % array_length(T.IDS, 1)], 4, l FROM H, T, generate_series(1, 20) l"),
         {issueDocs});
    exec(a, QStringLiteral("SET session_replication_role = origin"));
    exec(a, QStringLiteral("ANALYZE"));
    std::printf("loaded %d goods, %d receipt and %d issue lines in %.1f s\n", goods, receiptDocs * 20, issueDocs * 20,
                double(load.elapsed()) / 1000.0);

    db::Query q(c, WarehouseBalanceSql());
    q.setParam(QStringLiteral("OD"), QDateTime(QDate(2030, 4, 1), QTime(0, 0)));
    q.setParam(QStringLiteral("DO"), QDateTime(QDate(2030, 10, 1), QTime(0, 0)));
    q.setParam(QStringLiteral("MAGAZYNSTART"), QVariant());
    QElapsedTimer run;
    run.start();
    q.open();
    const double secs = double(run.nsecsElapsed()) / 1e9;
    for (bool more = q.first(); more; more = q.next())
        std::printf("  %s  %s  %s\n", qPrintable(q.field(QStringLiteral("MAGAZYN")).asString()),
                    qPrintable(q.field(QStringLiteral("WARTOSC_OTWARCIE")).asString()),
                    qPrintable(q.field(QStringLiteral("WARTOSC_ZAMKNIECIE")).asString()));
    std::printf("warehouse balance: %.2f s (target under 3 s)\n", secs);
    c.close();
    a.close();
    test::dropDatabase(s.database);
    return secs < 3.0 ? 0 : 1;
}
