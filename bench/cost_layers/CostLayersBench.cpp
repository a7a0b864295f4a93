// Cost of the first-in-first-out cost layers: one goods item with 1,000
// receipts and 10,000 issue lines interleaved in time in one warehouse.
// Measures the allocation of every issue line in date order (time per
// line), one new issue at the end, and one back-dated receipt that forces
// the later issues to be allocated again (at the start and in the middle).
//   bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template &&
//       build/bin/bench_cost_layers [receipts] [issues]'
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace kel;

namespace {

QVariant value(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    db::Query q(c, sql);
    q.setParams(params);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// CPU seconds the server process of the session has used so far (the server
// runs on this machine). On a shared machine the wall-clock times swing with
// the load; the CPU time of the work itself much less.
double serverCpu(int pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // Fields after the command name (which may hold blanks), from field 3 on.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int receipts = argc > 1 ? atoi(argv[1]) : 1000;
    const int issues = argc > 2 ? atoi(argv[2]) : 10000;
    db::ConnectionSettings s = test::createDatabase(QStringLiteral("costbench"), true);
    db::Connection c(s);
    c.open();

    // The allocation is measured on its own: the line triggers that call it
    // are off, the benchmark calls it as they would.
    for (const char* t : {"PZ", "PZ_X_TOWAR", "WZ", "WZ_X_TOWAR", "MM", "MM_X_TOWAR", "IW", "IW_X_TOWAR"})
        c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
    const int wh = value(c, QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES ('Bench') RETURNING ID")).toInt();
    const int goods = value(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, CENA_ZAKUPU) VALUES ('Bench', 1.00) "
                                              "RETURNING ID")).toInt();
    // Receipt i at hour 10 i, 100 pieces at a price that varies; issue j at
    // hour 10 * receipts * j / issues + 5, 9 pieces: the stock never runs out.
    db::Query r(c, QStringLiteral(
        "WITH H AS (INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA) "
        "  SELECT timestamp '2020-01-01' + g * interval '10 hours', :M, 0 FROM generate_series(1, :N) g RETURNING ID) "
        "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
        "SELECT ID, :T, 100, 1 + (ID % 17) * 0.25, 1 FROM H"));
    r.setParams({wh, receipts, goods});
    r.exec();
    db::Query w(c, QStringLiteral(
        "WITH H AS (INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA) "
        "  SELECT timestamp '2020-01-01' + (g * 10.0 * :R / :N + 5) * interval '1 hour', :M, 0 "
        "    FROM generate_series(1, :N) g RETURNING ID) "
        "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) SELECT ID, :T, 9, 1 FROM H"));
    w.setParams({receipts, issues, wh, goods});
    w.exec();
    c.exec(QStringLiteral("ANALYZE PZ, PZ_X_TOWAR, WZ, WZ_X_TOWAR"));

    QElapsedTimer t;
    const int pid = value(c, QStringLiteral("SELECT pg_backend_pid()")).toInt();
    double cpu = serverCpu(pid);
    t.start();
    const int n = value(c, QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(:T, timestamp '2000-01-01')"), {goods}).toInt();
    const double all = seconds(t);
    const double allCpu = serverCpu(pid) - cpu;
    const int layers = value(c, QStringLiteral("SELECT count(*) FROM KOSZT")).toInt();
    c.exec(QStringLiteral("ANALYZE PZ, PZ_X_TOWAR, WZ, WZ_X_TOWAR, KOSZT"));

    // One more issue after everything else.
    const int last = value(c, QStringLiteral(
        "WITH H AS (INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA) VALUES (timestamp '2100-01-01', :M, 0) RETURNING ID) "
        "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) SELECT ID, :T, 9, 1 FROM H RETURNING ID"),
        {wh, goods}).toInt();
    // Allocated again 21 times (each time its layers go and come back, as
    // for a new line): the median, so one slow call on a busy machine does
    // not decide the result.
    std::vector<double> runs;
    cpu = serverCpu(pid);
    for (int i = 0; i < 21; ++i) {
        t.restart();
        value(c, QStringLiteral("SELECT KEL_KOSZT_WYD_X_TOWAR(11, :L)"), {last});
        runs.push_back(seconds(t));
    }
    std::sort(runs.begin(), runs.end());
    const double one = runs[runs.size() / 2];
    const double oneCpu = (serverCpu(pid) - cpu) / 21;

    printf("receipts: %d, issue lines: %d, layers: %d\n", receipts, issues, layers);
    printf("allocation of every issue line in date order: %.2f s, %.3f ms/line (%d lines); server CPU %.3f ms/line\n",
           all, all * 1000.0 / qMax(n, 1), n, allCpu * 1000.0 / qMax(n, 1));
    printf("one new issue line after all others: %.3f ms (median of 21); server CPU %.3f ms (mean)\n", one * 1000.0,
           oneCpu * 1000.0);
    fflush(stdout);
    // Where the time of one allocation goes: the stock just before the line
    // and the walk over the sources (the rest is writing the layers).
    {
        const QVariantList args{wh, goods, last};
        QElapsedTimer p;
        p.start();
        for (int i = 0; i < 20; ++i)
            value(c, QStringLiteral("SELECT KEL_STAN_TOWARU_PRZED(:M, :T, timestamp '2100-01-01', 11, :L)"), args);
        const double stock = seconds(p) / 20;
        p.restart();
        for (int i = 0; i < 20; ++i)
            value(c, QStringLiteral("SELECT count(*) FROM KEL_KOSZT_ZRODLA(9, :T, :M, timestamp '2100-01-01', 11, :L, 1)"),
                  {goods, wh, last});
        const double sources = seconds(p) / 20;
        printf("  of which stock before the line (KEL_STAN_TOWARU_PRZED): %.3f ms, sources walk: %.3f ms\n",
               stock * 1000.0, sources * 1000.0);
    }

    auto backDated = [&](const QString& when) {
        value(c, QStringLiteral(
            "WITH H AS (INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA) VALUES (CAST(:D AS timestamp), :M, 0) RETURNING ID) "
            "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) SELECT ID, :T, 50, 0.5, 1 FROM H RETURNING ID"),
            {when, wh, goods});
        QElapsedTimer b;
        const double before = serverCpu(pid);
        b.start();
        const int lines = value(c, QStringLiteral("SELECT KEL_KOSZT_PRZELICZ_TOWAR(:T, CAST(:D AS timestamp))"),
                                {goods, when}).toInt();
        const double used = serverCpu(pid) - before;
        printf("back-dated receipt at %s: %d lines allocated again in %.2f s (%.2f ms/line); server CPU %.2f ms/line\n",
               qPrintable(when), lines, seconds(b), seconds(b) * 1000.0 / qMax(lines, 1), used * 1000.0 / qMax(lines, 1));
    };

    const QString middle = value(c, QStringLiteral("SELECT (timestamp '2020-01-01' + :R * interval '5 hours')::text"),
                                 {receipts}).toString();
    backDated(middle);
    backDated(QStringLiteral("2019-12-31 00:00:00"));
    c.close();
    test::dropCreatedDatabases();
    return 0;
}
