// Recomputes a price list of 50,000 lines (goods bought several times, in
// a foreign currency with a current rate) by the newest purchase price and
// by the goods card's price, and reports each time (target under 3 s).
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_price_list [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "masterdata/pricelists/PriceListLogic.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

// Returns 2 without a template cluster, 1 when an exception or a failed recompute ended the run
// and 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_price_list"));
        c.exec(QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('EUR', '€')"));
        c.exec(QStringLiteral("INSERT INTO WALUTA_KURS (X_WALUTA, DATA_KURSU, KURS, DATA) "
                              "SELECT ID, current_date, 4.30, current_date FROM WALUTA WHERE NAZWA = 'EUR'"));
        c.exec(QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('B23', 23)"));
        // Every fifth item is priced in EUR and the others have no currency. The EUR lookup must
        // find a single row, or the insert fails. The symbols start with B, which is how the later
        // statements find these goods.
        kel::db::Query goods(c, QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT, CENA, CENA_1, CENA_2, CENABRUTTO, X_WALUTA) "
            "SELECT 'Towar ' || g, 'B' || g, 0, (SELECT MAX(ID) FROM VAT WHERE NAZWA = 'B23'), 10 + g % 100, 9, 8, "
            "12.30, CASE WHEN g % 5 = 0 THEN (SELECT ID FROM WALUTA WHERE NAZWA = 'EUR') END "
            "FROM generate_series(1, :N) g"));
        goods.setParam(QStringLiteral("N"), lines);
        goods.exec();
        // Three purchase invoices, each holding every goods item.
        c.exec(QStringLiteral("INSERT INTO FZ (DATA, NR, KURSWALUTY) VALUES ('2017-01-01', 'B/1', 1), "
                              "('2017-02-01', 'B/2', 4.30), ('2017-02-01', 'B/3', 1)"));
        c.exec(QStringLiteral("ALTER TABLE FZ_X_POZYCJA DISABLE TRIGGER USER"));
        // Joins every item with all three invoices, 150,000 lines for 50,000 goods. Two invoices
        // share the newest date, one at a rate of 4.30 and one at 1, so the search for the newest
        // purchase has to pass an older line and choose between two of the same day.
        c.exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, LP) "
                              "SELECT F.ID, T.ID, 1, 5 + T.ID % 7, 6, 1 FROM FZ F, TOWAR T "
                              "WHERE F.NR LIKE 'B/%' AND T.SYMBOL LIKE 'B%'"));
        c.exec(QStringLiteral("ALTER TABLE FZ_X_POZYCJA ENABLE TRIGGER USER"));
        kel::db::Query make(c, QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI) VALUES ('Bench', '') RETURNING ID"));
        make.open();
        const int listId = make.field(0).asInteger();
        // The lines start with no prices given; the first recompute fills them.
        kel::db::Query fill(c, QStringLiteral("INSERT INTO CENNIK_X_TOWAR (X_CENNIK, X_TOWAR) "
                                              "SELECT :L, ID FROM TOWAR WHERE SYMBOL LIKE 'B%'"));
        fill.setParam(QStringLiteral("L"), listId);
        fill.exec();
        for (const char* table : {"TOWAR", "FZ", "FZ_X_POZYCJA", "CENNIK_X_TOWAR", "WALUTA_KURS"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(table)));

        // Runs one recompute in a transaction of its own. Both calls use the same change of -10
        // percent, so they differ only in where the price comes from.
        auto measure = [&](const char* What, QChar Letter) {
            kel::pricelists::TPriceListParams p;
            p.Letter = Letter;
            p.Percent = true;
            p.Value = -10;
            kel::db::TransactionGuard tx(c);
            QElapsedTimer t;
            t.start();
            QString error;
            // The error text becomes an exception, so that the handler in main prints it and sets
            // the exit code; the commit is then not reached.
            if (!kel::pricelists::UpdatePriceListPrices(c, listId, p, &error))
                throw std::runtime_error(error.toStdString());
            // Taken before the commit, so the time covers the recompute alone.
            const qint64 ms = t.elapsed();
            tx.commit();
            // The 3 seconds only mark the printed line: 2999 ms passes, 3000 ms gets the note, and
            // the exit code stays as it is.
            out << What << ms << " ms" << (ms < 3000 ? "" : "  (over 3 s)") << "\n";
        };
        out << "lines:                        " << lines << "\n";
        // The order matters when comparing: the second recompute works on lines whose prices the
        // first one has already written and committed.
        measure("recompute by purchase (Z):    ", QLatin1Char('Z'));
        measure("recompute by price A:         ", QLatin1Char('A'));
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Reached after a failure as well, so no bench database is left behind by an exception.
    kel::test::dropCreatedDatabases();
    return rc;
}
