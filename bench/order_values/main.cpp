// Times the value triggers and value functions of offers (OS), customer
// orders (ZMO) and purchase orders (ZMW): per table, lines inserted into
// many documents through the line triggers, every line's price changed,
// the document discount changed (which recomputes every line), and the
// WARTOSC_* functions called row by row over all documents and all lines,
// as the lists call them. Half of the documents are in gross prices; the
// lines mix two rates and a discount from the list.
//
// Prints the median of several runs per step and a checksum of the stored
// and computed values, so that two builds can be compared for speed and
// for results alike.
//
//   kel_bench_order_values --port P --database NAME [--host H] [--user ROLE]
//                          [--runs N] [--documents N] [--lines N]
// The password comes from KEL_ADMIN_PASSWORD (the owner role's password as
// kel_build_company_db sets it).
#include "bench/CompanyBench.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace kel;
using bench::scalar;

namespace {

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }


QString text(db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.open();
    return q.field(0).asString();
}

struct Master {
    int firma = 0;
    int towar = 0;
    int vat23 = 0;
    int vat8 = 0;
    int rabat = 0;
};

// One step's time and how many rows or calls it covered.
struct Step {
    double ms = 0;
    int count = 0;
};

using Run = std::map<QString, Step>;

// The steps in the order they run and print.
const char* const kSteps[] = {"insert lines", "update prices", "document discount",
                              "WARTOSC_D_* (per call)", "WARTOSC_D_X_POZYCJA_* (per call)"};

Step timed(db::Connection& c, const QString& sql, int count)
{
    QElapsedTimer t;
    t.start();
    db::Query q(c, sql);
    q.open();
    return Step{ms(t), count};
}

// One round on table D: empty documents, then the steps above, each in its
// own transaction as a window's save is.
Run oneRound(db::Connection& c, const QString& d, const Master& m, int documents, int lines, QString* checksum)
{
    Run r;
    // The cascade only reaches tables that no round fills.
    c.exec(QStringLiteral("TRUNCATE %1_X_POZYCJA, %1 CASCADE").arg(d));
    c.exec(QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, B_BRUTTO, KURSWALUTY) "
                          "SELECT %2, TIMESTAMP '2017-05-10 10:00', G % 2 = 0, 4 FROM generate_series(1, %3) G")
               .arg(d)
               .arg(m.firma)
               .arg(documents));

    const int n = documents * lines;
    c.exec(QStringLiteral("BEGIN"));
    // Net documents get a net price, gross ones a gross price, as the
    // window fills them.
    r[QString::fromLatin1(kSteps[0])] = timed(
        c,
        QStringLiteral("WITH I AS (INSERT INTO %1_X_POZYCJA (X_%1, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO, CENABRUTTO, X_RABAT) "
                       "SELECT D.ID, G, %2, CASE WHEN G % 3 = 0 THEN %3 ELSE %4 END, 1 + G % 5, "
                       "       CASE WHEN NOT D.B_BRUTTO THEN 1.00 + (D.K * 37 + G * 101) % 1000 / 100.0 END, "
                       "       CASE WHEN D.B_BRUTTO THEN 1.23 + (D.K * 37 + G * 101) % 1000 / 100.0 END, "
                       "       CASE WHEN G % 4 = 0 THEN %5 END "
                       "  FROM (SELECT ID, B_BRUTTO, row_number() OVER (ORDER BY ID) AS K FROM %1) D "
                       " CROSS JOIN generate_series(1, %6) G ORDER BY D.ID, G RETURNING 1) "
                       "SELECT count(*) FROM I")
            .arg(d)
            .arg(m.towar)
            .arg(m.vat8)
            .arg(m.vat23)
            .arg(m.rabat)
            .arg(lines),
        n);
    c.exec(QStringLiteral("COMMIT"));

    c.exec(QStringLiteral("BEGIN"));
    r[QString::fromLatin1(kSteps[1])] = timed(
        c,
        QStringLiteral("WITH U AS (UPDATE %1_X_POZYCJA P SET CENANETTO = CASE WHEN D.B_BRUTTO THEN P.CENANETTO ELSE P.CENANETTO + 0.01 END, "
                       "       CENABRUTTO = CASE WHEN D.B_BRUTTO THEN P.CENABRUTTO + 0.01 ELSE P.CENABRUTTO END "
                       "  FROM %1 D WHERE D.ID = P.X_%1 RETURNING 1) SELECT count(*) FROM U")
            .arg(d),
        n);
    c.exec(QStringLiteral("COMMIT"));

    c.exec(QStringLiteral("BEGIN"));
    r[QString::fromLatin1(kSteps[2])] =
        timed(c, QStringLiteral("WITH U AS (UPDATE %1 SET RABAT = 0.05 RETURNING 1) SELECT count(*) FROM U").arg(d), n);
    c.exec(QStringLiteral("COMMIT"));

    Step s = timed(c,
                   QStringLiteral("SELECT sum(WARTOSC_%1_NETTO(ID) + WARTOSC_%1_VAT(ID) + WARTOSC_%1_BRUTTO(ID)) FROM %1").arg(d),
                   3 * documents);
    r[QString::fromLatin1(kSteps[3])] = s;
    s = timed(c,
              QStringLiteral("SELECT sum(WARTOSC_%1_X_POZYCJA_NETTO(ID) + WARTOSC_%1_X_POZYCJA_VAT(ID) "
                             "+ WARTOSC_%1_X_POZYCJA_BRUTTO(ID)) FROM %1_X_POZYCJA")
                  .arg(d),
              3 * n);
    r[QString::fromLatin1(kSteps[4])] = s;

    if (checksum) {
        // Stored totals, their PLN twins, stored line values and what the
        // functions give: any change of a result shows here.
        *checksum = text(c, QStringLiteral("SELECT (SELECT sum(WARTOSCNETTO) || '/' || sum(WARTOSCVAT) || '/' || sum(WARTOSCBRUTTO) "
                                           "|| '/' || sum(WARTOSCBRUTTO_PLN) || '/' || sum(WARTOSC_%1_VAT(ID)) FROM %1) || ' lines ' "
                                           "|| (SELECT sum(CENANETTO) || '/' || sum(CENABRUTTO) || '/' || sum(WARTOSCNETTO) || '/' "
                                           "|| sum(WARTOSCVAT) || '/' || sum(WARTOSC_%1_X_POZYCJA_BRUTTO(ID)) FROM %1_X_POZYCJA)")
                                .arg(d));
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::CompanyBenchArgs a = bench::parseCompanyBenchArgs(
        app.arguments(), {{QStringLiteral("--runs"), 5}, {QStringLiteral("--documents"), 500}, {QStringLiteral("--lines"), 20}});
    const db::ConnectionSettings& s = a.settings;
    const int runs = a.options.value(QStringLiteral("--runs"));
    const int documents = a.options.value(QStringLiteral("--documents"));
    const int lines = a.options.value(QStringLiteral("--lines"));

    try {
        db::Connection c(s);
        c.open();
        c.exec(QStringLiteral("SET search_path = \"$user\", mirt, public"));
        c.exec(QStringLiteral("SET client_min_messages = warning"));

        Master m;
        m.vat23 = scalar(c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('23%', 23) RETURNING ID"));
        m.vat8 = scalar(c, QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('8%', 8) RETURNING ID"));
        m.rabat = scalar(c, QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES ('10%', 10) RETURNING ID"));
        m.firma = scalar(c, QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA) VALUES ('bench', true) RETURNING ID"));
        m.towar = scalar(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT) "
                                           "VALUES ('bench', 'bench', 0, %1) RETURNING ID")
                                .arg(m.vat23));

        printf("%d documents of %d lines per table, median of %d runs\n", documents, lines, runs);
        for (const char* table : {"OS", "ZMO", "ZMW"}) {
            const QString d = QString::fromLatin1(table);
            QString checksum;
            oneRound(c, d, m, documents, lines, &checksum); // warm-up, and the results
            std::vector<Run> all;
            for (int i = 0; i < runs; ++i)
                all.push_back(oneRound(c, d, m, documents, lines, nullptr));
            printf("%s\n", table);
            for (const char* step : kSteps) {
                const QString key = QString::fromLatin1(step);
                std::vector<double> t;
                for (const Run& r : all)
                    t.push_back(r.at(key).ms);
                std::sort(t.begin(), t.end());
                const double med = t[t.size() / 2];
                const int count = all.front().at(key).count;
                printf("  %-34s %9.1f ms  %8.4f ms each (%d)\n", step, med, med / count, count);
            }
            printf("  checksum %s\n", checksum.toLocal8Bit().constData());
        }
        return 0;
    } catch (const db::DbError& e) {
        fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
