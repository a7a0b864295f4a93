// Times a sales invoice of 50 lines saved the way the invoice window saves
// it, against the same rows inserted with the tables' user triggers
// disabled, and prints the medians of several runs and their ratio:
//  1. the invoice alone: header, one INSERT per line, COMMIT;
//  2. the invoice with its goods issue, as one save: the numbered invoice
//     and its lines, the numbered issue, its link to the invoice and its
//     lines, the renumbering of the issue lines, the issued flag, the stock
//     buffer (which allocates the cost layers) and one COMMIT;
//  3. the same whole saves, all dated at one time stamp, one after the
//     other, interleaved with saves of other goods items each dated at a
//     time stamp of its own: both series grow only with the goods' history,
//     so the last saves at one time stamp must cost, against the first,
//     what the last saves at their own time stamps do.
//
//   kel_bench_sales_invoice --port P --database NAME [--host H]
//                           [--user ROLE] [--runs N] [--lines N] [--same N]
// The password comes from KEL_ADMIN_PASSWORD (the owner role's password as
// kel_build_company_db sets it).
#include "bench/CompanyBench.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kel;
using bench::scalar;

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

struct Master {
    int firma = 0;
    int vat = 0;
    int mag = 0;
    std::vector<int> goods;
};

void userTriggers(db::Connection& c, const QStringList& tables, bool on)
{
    for (const QString& t : tables)
        c.exec(QStringLiteral("ALTER TABLE %1 %2 TRIGGER USER").arg(t, on ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
}

double oneInvoice(db::Connection& c, const Master& m, bool triggers)
{
    const QStringList tables{QStringLiteral("FS"), QStringLiteral("FS_X_POZYCJA")};
    if (!triggers)
        userTriggers(c, tables, false);
    QElapsedTimer timer;
    timer.start();
    c.exec(QStringLiteral("BEGIN"));
    db::Query h(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY) "
                                  "VALUES (localtimestamp, true, false, :F, -1, current_date) RETURNING ID"));
    h.setParam(0, m.firma);
    h.open();
    const int fs = h.field(0).asInteger();
    db::Query line(c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, X_VAT, ILOSC, CENANETTO, LP) "
                                     "VALUES (:F, :T, :V, 3, 12.34, :LP)"));
    int lp = 0;
    for (int g : m.goods) {
        line.setParams({fs, g, m.vat, ++lp});
        line.exec();
    }
    c.exec(QStringLiteral("COMMIT"));
    const double t = ms(timer);
    if (!triggers)
        userTriggers(c, tables, true);
    return t;
}

// The invoice with its goods issue in one transaction. With the triggers
// on, the save numbers both documents and runs what the window runs after
// the lines; with them off, the same rows go in with fixed numbers and
// nothing else. An empty time stamp dates the documents at the
// transaction's start.
double wholeSave(db::Connection& c, const Master& m, bool triggers, const QString& at = {})
{
    const QStringList tables{QStringLiteral("FS"), QStringLiteral("FS_X_POZYCJA"), QStringLiteral("WZ"),
                             QStringLiteral("WZ_X_FS"), QStringLiteral("WZ_X_TOWAR")};
    if (!triggers)
        userTriggers(c, tables, false);
    const QString date = at.isEmpty() ? QStringLiteral("localtimestamp") : QStringLiteral("CAST(:D AS timestamp)");
    auto dated = [&](db::Query& q, QVariantList params) {
        if (!at.isEmpty())
            params.prepend(at);
        q.setParams(params);
    };
    QElapsedTimer timer;
    timer.start();
    c.exec(QStringLiteral("BEGIN"));

    int idx = 1;
    QString nr = QStringLiteral("1/1/2030");
    if (triggers) {
        db::Query n(c, QStringLiteral("SELECT KEL_NEW_DOC_IDX(3, 0, %1) AS IDX, KEL_NEW_DOC_NR(3, 0, %1, '') AS NR").arg(date));
        dated(n, {});
        n.open();
        idx = n.field(QStringLiteral("IDX")).asInteger();
        nr = n.field(QStringLiteral("NR")).asString();
    }
    db::Query h(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY, IDX, NR) "
                                  "VALUES (%1, true, false, :F, -1, current_date, :I, :N) RETURNING ID").arg(date));
    dated(h, {m.firma, idx, nr});
    h.open();
    const int fs = h.field(0).asInteger();
    db::Query fsLine(c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, X_VAT, ILOSC, CENANETTO, LP) "
                                       "VALUES (:F, :T, :V, 3, 12.34, :LP) RETURNING ID"));
    std::vector<int> fsLines;
    int lp = 0;
    for (int g : m.goods) {
        fsLine.setParams({fs, g, m.vat, ++lp});
        fsLine.open();
        fsLines.push_back(fsLine.field(0).asInteger());
    }

    if (triggers) {
        db::Query n(c, QStringLiteral("SELECT KEL_NEW_DOC_IDX(11, 0, %1) AS IDX, KEL_NEW_DOC_NR(11, 0, %1, '') AS NR").arg(date));
        dated(n, {});
        n.open();
        idx = n.field(QStringLiteral("IDX")).asInteger();
        nr = n.field(QStringLiteral("NR")).asString();
    }
    db::Query w(c, QStringLiteral("INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, X_FIRMA, X_UZYTKOWNIK, IDX, NR) "
                                  "VALUES (%1, :M, 0, :F, -1, :I, :N) RETURNING ID").arg(date));
    dated(w, {m.mag, m.firma, idx, nr});
    w.open();
    const int wz = w.field(0).asInteger();
    db::Query link(c, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"));
    link.setParams({wz, fs});
    link.exec();
    db::Query wzLine(c, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP, X_FS_X_POZYCJA) "
                                       "VALUES (:W, :T, 3, 12.34, :LP, :P)"));
    for (size_t i = 0; i < m.goods.size(); ++i) {
        wzLine.setParams({wz, m.goods[i], int(i) + 1, fsLines[i]});
        wzLine.exec();
    }

    if (triggers) {
        db::Query renumber(c, QStringLiteral("SELECT PrzenumerujWszystkieWZ(:F)"));
        renumber.setParam(0, fs);
        renumber.open();
        db::Query issued(c, QStringLiteral("UPDATE FS SET B_WYDANO = true WHERE ID = :F"));
        issued.setParam(0, fs);
        issued.exec();
        scalar(c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    }
    c.exec(QStringLiteral("COMMIT"));
    const double t = ms(timer);
    if (!triggers)
        userTriggers(c, tables, true);
    return t;
}

// Goods items, each with a receipt of plenty to issue from.
std::vector<int> stockedGoods(db::Connection& c, const Master& m, int count, const QString& name)
{
    std::vector<int> goods;
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        db::Query g(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT, CENA_ZAKUPU) "
                                      "VALUES (:N, :N, 0, :V, 5.00) RETURNING ID"));
        g.setParams({QStringLiteral("%1 %2").arg(name).arg(i), m.vat});
        g.open();
        goods.push_back(g.field(0).asInteger());
        ids << QString::number(goods.back());
    }
    db::Query r(c, QStringLiteral(
        "WITH P AS (INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA) VALUES (timestamp '2020-01-01', :M, 0) "
        "RETURNING ID) INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
        "SELECT P.ID, T.ID, 100000, 4.00, row_number() OVER (ORDER BY T.ID) FROM P, TOWAR T WHERE T.ID = ANY (:G)"));
    r.setParams({m.mag, QStringLiteral("{%1}").arg(ids.join(u','))});
    r.exec();
    scalar(c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    return goods;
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
        app.arguments(), {{QStringLiteral("--runs"), 15}, {QStringLiteral("--lines"), 50}, {QStringLiteral("--same"), 40}});
    const db::ConnectionSettings& s = a.settings;
    const int runs = a.options.value(QStringLiteral("--runs"));
    const int lines = a.options.value(QStringLiteral("--lines"));
    const int same = std::max(10, a.options.value(QStringLiteral("--same")));

    try {
        db::Connection c(s);
        c.open();
        c.exec(QStringLiteral("SET search_path = \"$user\", mirt, public"));

        Master m;
        m.vat = scalar(c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('23%', 23) RETURNING ID"));
        m.firma = scalar(c, QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA) VALUES ('bench', true) RETURNING ID"));
        m.mag = scalar(c, QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES ('bench') RETURNING ID"));
        Master other = m;
        m.goods = stockedGoods(c, m, lines, QStringLiteral("bench"));
        other.goods = stockedGoods(c, m, lines, QStringLiteral("other"));

        oneInvoice(c, m, true);
        oneInvoice(c, m, false);
        wholeSave(c, m, true);
        wholeSave(c, m, false);
        std::vector<double> with, without, whole, bare;
        for (int i = 0; i < runs; ++i) {
            with.push_back(oneInvoice(c, m, true));
            without.push_back(oneInvoice(c, m, false));
            whole.push_back(wholeSave(c, m, true));
            bare.push_back(wholeSave(c, m, false));
        }
        const double w = median(with);
        const double o = median(without);
        printf("sales invoice of %d lines (header, lines, commit), median of %d runs\n", lines, runs);
        printf("  with triggers: %8.1f ms\n", w);
        printf("  triggers off:  %8.1f ms\n", o);
        printf("  ratio:         %.2f\n", o > 0 ? w / o : 0.0);
        const double f = median(whole);
        const double b = median(bare);
        printf("invoice with its goods issue of %d lines (numbers, both documents, link, renumbering,\n"
               "issued flag, stock buffer, one commit), median of %d runs\n", lines, runs);
        printf("  whole save:    %8.1f ms\n", f);
        printf("  bare inserts:  %8.1f ms\n", b);
        printf("  ratio:         %.2f (target at most 3)\n", b > 0 ? f / b : 0.0);
        fflush(stdout);

        // One time stamp for every save of one series; the other series, of
        // other goods items, dates each save a minute after the one before.
        std::vector<double> sameStamp, ownStamp;
        const QDateTime t0(QDate(2030, 6, 1), QTime(12, 0));
        for (int i = 0; i < same; ++i) {
            sameStamp.push_back(wholeSave(c, m, true, t0.toString(Qt::ISODate)));
            ownStamp.push_back(wholeSave(c, other, true, t0.addSecs(60 * i).toString(Qt::ISODate)));
        }
        const int part = std::max(3, same / 4);
        auto firstOf = [&](const std::vector<double>& v) { return median(std::vector<double>(v.begin(), v.begin() + part)); };
        auto lastOf = [&](const std::vector<double>& v) { return median(std::vector<double>(v.end() - part, v.end())); };
        const double sameGrowth = lastOf(sameStamp) / std::max(firstOf(sameStamp), 1e-9);
        const double ownGrowth = lastOf(ownStamp) / std::max(firstOf(ownStamp), 1e-9);
        printf("%d whole saves per series, median of the first and the last %d\n", same, part);
        printf("  at one time stamp:        %8.1f -> %8.1f ms (x %.2f)\n", firstOf(sameStamp), lastOf(sameStamp), sameGrowth);
        printf("  each at its own stamp:    %8.1f -> %8.1f ms (x %.2f)\n", firstOf(ownStamp), lastOf(ownStamp), ownGrowth);
        printf("  growth, one stamp / own:  %.2f (target about 1)\n", sameGrowth / ownGrowth);
        return 0;
    } catch (const db::DbError& e) {
        fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
