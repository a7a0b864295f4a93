// Times one 200-line goods issue written the way the issue window writes
// it (a header, then one INSERT per line, then the stock-buffer
// recalculation and COMMIT), against the same INSERTs into the tables with
// their user triggers disabled. Prints the median of several runs and the
// ratio.
//
//   kel_bench_stock_triggers --port P --database NAME [--host H]
//                            [--user ROLE] [--runs N] [--lines N]
// The password comes from KEL_ADMIN_PASSWORD (the owner role's password as
// kel_build_company_db sets it).
#include "bench/CompanyBench.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kel;
using bench::scalar;

namespace {

struct Timing {
    double inserts = 0;  // ms: header and line INSERTs
    double buffer = 0;   // ms: SELECT PRZELICZ_TOWAR_BUFOR()
    double commit = 0;   // ms: COMMIT
    double total() const { return inserts + buffer + commit; }
};

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }


Timing oneIssue(db::Connection& c, int mag, const std::vector<int>& goods, bool triggers)
{
    Timing t;
    if (!triggers) {
        c.exec(QStringLiteral("ALTER TABLE WZ DISABLE TRIGGER USER"));
        c.exec(QStringLiteral("ALTER TABLE WZ_X_TOWAR DISABLE TRIGGER USER"));
    }
    c.exec(QStringLiteral("BEGIN"));
    QElapsedTimer timer;
    timer.start();
    db::Query h(c, QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN, TYP_WYDANIA) "
                                  "VALUES (now()::timestamp, 'BENCH', :M, 0) RETURNING ID"));
    h.setParam(0, mag);
    h.open();
    const int wz = h.field(0).asInteger();
    db::Query line(c, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                     "VALUES (:W, :T, 1, 10.00, :LP)"));
    int lp = 0;
    for (int g : goods) {
        line.setParams({wz, g, ++lp});
        line.exec();
    }
    t.inserts = ms(timer);
    if (triggers) {
        timer.restart();
        scalar(c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        t.buffer = ms(timer);
    }
    timer.restart();
    c.exec(QStringLiteral("COMMIT"));
    t.commit = ms(timer);
    if (!triggers) {
        c.exec(QStringLiteral("ALTER TABLE WZ ENABLE TRIGGER USER"));
        c.exec(QStringLiteral("ALTER TABLE WZ_X_TOWAR ENABLE TRIGGER USER"));
    }
    return t;
}

Timing median(std::vector<Timing> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.total() < b.total(); });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::CompanyBenchArgs a = bench::parseCompanyBenchArgs(
        app.arguments(), {{QStringLiteral("--runs"), 5}, {QStringLiteral("--lines"), 200}});
    const db::ConnectionSettings& s = a.settings;
    const int runs = a.options.value(QStringLiteral("--runs"));
    const int lines = a.options.value(QStringLiteral("--lines"));

    try {
        db::Connection c(s);
        c.open();
        c.exec(QStringLiteral("SET search_path = \"$user\", mirt, public"));

        // Goods with stock: one receipt line each, so that every issue line
        // has a source for its cost layers when those are kept.
        const int mag = scalar(c, QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES ('bench') RETURNING ID"));
        std::vector<int> goods;
        c.exec(QStringLiteral("BEGIN"));
        const int pz = scalar(c, QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) "
                                                "VALUES (now()::timestamp - interval '1 day', 'BENCH', %1, 0) RETURNING ID")
                                     .arg(mag));
        for (int i = 0; i < lines; ++i) {
            db::Query g(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, CENA_ZAKUPU) "
                                          "VALUES (:N, :N, 0, 5.00) RETURNING ID"));
            g.setParam(0, QStringLiteral("bench %1").arg(i));
            g.open();
            goods.push_back(g.field(0).asInteger());
            db::Query r(c, QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO) "
                                          "VALUES (:P, :T, 1000000, 5.00)"));
            r.setParams({pz, goods.back()});
            r.exec();
        }
        scalar(c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        c.exec(QStringLiteral("COMMIT"));

        // One warm-up of each kind, then the measured runs, alternating.
        oneIssue(c, mag, goods, true);
        oneIssue(c, mag, goods, false);
        std::vector<Timing> with, without;
        for (int i = 0; i < runs; ++i) {
            with.push_back(oneIssue(c, mag, goods, true));
            without.push_back(oneIssue(c, mag, goods, false));
        }
        const Timing w = median(with);
        const Timing o = median(without);
        const bool layers = scalar(c, QStringLiteral("SELECT KEL_KOSZTY_AUTOMATYCZNE()::int")) != 0;
        printf("goods issue of %d lines, median of %d runs (cost layers %s)\n", lines, runs,
               layers ? "allocated" : "not available");
        printf("  with triggers:    inserts %8.1f ms, buffer recalculation %8.1f ms, commit %6.1f ms, total %8.1f ms\n",
               w.inserts, w.buffer, w.commit, w.total());
        printf("  triggers off:     inserts %8.1f ms, commit %6.1f ms, total %8.1f ms\n", o.inserts, o.commit, o.total());
        printf("  ratio (total):    %.2f\n", o.total() > 0 ? w.total() / o.total() : 0.0);
        return 0;
    } catch (const db::DbError& e) {
        fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
