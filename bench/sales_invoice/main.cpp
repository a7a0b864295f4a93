// Times one 50-line sales invoice saved the way the invoice window saves
// it (a header, then one INSERT per line, then COMMIT), against the same
// INSERTs into FS and FS_X_POZYCJA with their user triggers disabled.
// Prints the median of several runs and the ratio.
//
//   kel_bench_sales_invoice --port P --database NAME [--host H]
//                           [--user ROLE] [--runs N] [--lines N]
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

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }


double oneInvoice(db::Connection& c, int firma, int vat, const std::vector<int>& goods, bool triggers)
{
    if (!triggers) {
        c.exec(QStringLiteral("ALTER TABLE FS DISABLE TRIGGER USER"));
        c.exec(QStringLiteral("ALTER TABLE FS_X_POZYCJA DISABLE TRIGGER USER"));
    }
    QElapsedTimer timer;
    timer.start();
    c.exec(QStringLiteral("BEGIN"));
    db::Query h(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY) "
                                  "VALUES (localtimestamp, true, false, :F, -1, current_date) RETURNING ID"));
    h.setParam(0, firma);
    h.open();
    const int fs = h.field(0).asInteger();
    db::Query line(c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, X_VAT, ILOSC, CENANETTO, LP) "
                                     "VALUES (:F, :T, :V, 3, 12.34, :LP)"));
    int lp = 0;
    for (int g : goods) {
        line.setParams({fs, g, vat, ++lp});
        line.exec();
    }
    c.exec(QStringLiteral("COMMIT"));
    const double t = ms(timer);
    if (!triggers) {
        c.exec(QStringLiteral("ALTER TABLE FS ENABLE TRIGGER USER"));
        c.exec(QStringLiteral("ALTER TABLE FS_X_POZYCJA ENABLE TRIGGER USER"));
    }
    return t;
}

double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::CompanyBenchArgs a = bench::parseCompanyBenchArgs(
        app.arguments(), {{QStringLiteral("--runs"), 9}, {QStringLiteral("--lines"), 50}});
    const db::ConnectionSettings& s = a.settings;
    const int runs = a.options.value(QStringLiteral("--runs"));
    const int lines = a.options.value(QStringLiteral("--lines"));

    try {
        db::Connection c(s);
        c.open();
        c.exec(QStringLiteral("SET search_path = \"$user\", mirt, public"));

        const int vat = scalar(c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('23%', 23) RETURNING ID"));
        const int firma = scalar(c, QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA) VALUES ('bench', true) RETURNING ID"));
        std::vector<int> goods;
        for (int i = 0; i < lines; ++i) {
            db::Query g(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT) "
                                          "VALUES (:N, :N, 0, :V) RETURNING ID"));
            g.setParams({QStringLiteral("bench %1").arg(i), vat});
            g.open();
            goods.push_back(g.field(0).asInteger());
        }

        oneInvoice(c, firma, vat, goods, true);
        oneInvoice(c, firma, vat, goods, false);
        std::vector<double> with, without;
        for (int i = 0; i < runs; ++i) {
            with.push_back(oneInvoice(c, firma, vat, goods, true));
            without.push_back(oneInvoice(c, firma, vat, goods, false));
        }
        const double w = median(with);
        const double o = median(without);
        printf("sales invoice of %d lines (header, lines, commit), median of %d runs\n", lines, runs);
        printf("  with triggers: %8.1f ms\n", w);
        printf("  triggers off:  %8.1f ms\n", o);
        printf("  ratio:         %.2f\n", o > 0 ? w / o : 0.0);
        return 0;
    } catch (const db::DbError& e) {
        fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
