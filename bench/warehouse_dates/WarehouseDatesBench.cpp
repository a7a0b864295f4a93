// The date check and the modification check of one goods issue of 500
// lines in a company with 100,000 cost rows (or the numbers given): the
// rows as the documents leave them, 2,000 goods in 3 warehouses, receipts
// that feed the issues, and stocktakings of the issue's warehouse dated
// before it (so every line is asked and none refuses). Prints the median
// of both checks together over 20 runs and exits with 1 when it is 50 ms
// or more.
//   bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template &&
//       build/bin/bench_warehouse_dates [lines] [cost rows]'
#include "documents/stock/DocumentDateChecks.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kel;

namespace {

void exec(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    db::Query q(c, sql);
    q.setParams(params);
    q.exec();
}

int scalar(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    db::Query q(c, sql);
    q.setParams(params);
    q.open();
    return q.field(0).asInteger();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int costRows = argc > 2 ? std::max(lines * 2, atoi(argv[2])) : 100000;
    const int goods = 2000;
    db::ConnectionSettings s = test::createDatabase(QStringLiteral("datesbench"), true);
    db::Connection c(s);
    c.open();
    // The load runs as the cluster's administrator, who may switch the
    // triggers off; the checks run as the company's user.
    db::Connection a(test::adminSettings(s.database));
    a.open();
    {
        db::Query path(c, QStringLiteral("SELECT array_to_string(current_schemas(false), ',')"));
        path.open();
        exec(a, QStringLiteral("SELECT set_config('search_path', :P, false)"), {path.field(0).asString()});
    }

    QElapsedTimer load;
    load.start();
    exec(a, QStringLiteral("SET session_replication_role = replica"));
    exec(a, QStringLiteral("INSERT INTO MAGAZYN (NAZWA) SELECT 'Magazyn ' || g FROM generate_series(1, 3) g"));
    exec(a, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA) "
                           "SELECT 'Towar ' || g, 'T' || g, 0 FROM generate_series(1, :N) g"),
         {goods});
    const QString arrays = QStringLiteral(
        "M AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM MAGAZYN WHERE NAZWA LIKE 'Magazyn %'), "
        "T AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM TOWAR WHERE NAZWA LIKE 'Towar %')");
    // Receipts of 20 lines over the first half of the year, one line per
    // two cost rows.
    const int receiptDocs = std::max(1, costRows / 2 / 20);
    exec(a, QStringLiteral("WITH %1, H AS (INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA, NR) "
                           "  SELECT timestamp '2030-01-01' + g * (interval '6 months' / :N), M.IDS[1 + g % 3], 0, 'P/' || g "
                           "    FROM generate_series(1, :N) g, M RETURNING ID) "
                           "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                           "SELECT H.ID, T.IDS[1 + (H.ID * 20 + l) % array_length(T.IDS, 1)], 10, 2, l "
                           "  FROM H, T, generate_series(1, 20) l")
                .arg(arrays),
         {receiptDocs});
    // Issues of 20 lines in the second half; each line took from two
    // receipt lines. The measured issue is one more, of `lines` lines.
    const int issueDocs = std::max(0, (costRows - lines * 2) / 2 / 20);
    exec(a, QStringLiteral("WITH %1, H AS (INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, NR) "
                           "  SELECT timestamp '2030-07-01' + g * (interval '5 months' / :N), M.IDS[1 + g % 3], 0, 'W/' || g "
                           "    FROM generate_series(1, :N) g, M RETURNING ID) "
                           "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
                           "SELECT H.ID, T.IDS[1 + (H.ID * 20 + l) % array_length(T.IDS, 1)], 4, l "
                           "  FROM H, T, generate_series(1, 20) l")
                .arg(arrays),
         {issueDocs});
    const int wz = scalar(a, QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, NR) "
                                            "SELECT timestamp '2030-12-20 10:00', MIN(ID), 0, 'W/BENCH' FROM MAGAZYN "
                                            "WHERE NAZWA LIKE 'Magazyn %' RETURNING ID"));
    exec(a, QStringLiteral("WITH %1 INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
                           "SELECT :W, T.IDS[1 + l % array_length(T.IDS, 1)], 4, l FROM T, generate_series(1, :L) l")
                .arg(arrays),
         {wz, lines});
    // Every issue line took from the receipt lines of its goods, two each.
    exec(a, QStringLiteral("INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, "
                           "CENAZAKUPU, X_TOWAR, DATA) "
                           "SELECT 11, W.ID, 10, P.ID, 2, 2, W.X_TOWAR, H.DATA "
                           "  FROM WZ_X_TOWAR W JOIN WZ H ON H.ID = W.X_WZ "
                           "  CROSS JOIN LATERAL (SELECT ID FROM PZ_X_TOWAR P WHERE P.X_TOWAR = W.X_TOWAR "
                           "                       ORDER BY ID LIMIT 2) P"));
    // Monthly stocktakings of the first warehouse, each counting 200 goods,
    // all before the measured issue.
    exec(a, QStringLiteral("WITH %1, H AS (INSERT INTO IW (DATA, X_MAGAZYN, NR) "
                           "  SELECT timestamp '2030-01-15' + g * interval '1 month', M.IDS[1], 'I/' || g "
                           "    FROM generate_series(0, 10) g, M RETURNING ID) "
                           "INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, STAN, STANPO, LP) "
                           "SELECT H.ID, T.IDS[1 + (H.ID * 7 + l) % array_length(T.IDS, 1)], 0, 1, 1, l "
                           "  FROM H, T, generate_series(1, 200) l")
                .arg(arrays));
    exec(a, QStringLiteral("SET session_replication_role = origin"));
    exec(a, QStringLiteral("ANALYZE"));
    std::printf("loaded %d cost rows, %d receipt lines, an issue of %d lines in %.1f s\n",
                scalar(c, QStringLiteral("SELECT COUNT(*) FROM KOSZT")), receiptDocs * 20,
                scalar(c, QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :W"), {wz}),
                double(load.elapsed()) / 1000.0);

    const QDateTime date(QDate(2030, 12, 20), QTime(10, 0));
    std::vector<double> runs;
    bool answers = true;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        answers = CheckDocumentDates(c, 11, wz, date) && CanModifyWarehouseDocument(c, 11, wz) && answers;
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    std::printf("date check and modification check: median %.1f ms, fastest %.1f, slowest %.1f (target under 50 ms)%s\n",
                median, runs.front(), runs.back(), answers ? "" : "; a check refused");
    c.close();
    a.close();
    test::dropDatabase(s.database);
    return median < 50.0 && answers ? 0 : 1;
}
