// The special price list of one customer over a catalogue of 20,000 goods
// (or the number given), a tenth of them in groups, on a transaction as
// the customer card holds it: the first display of the price tab (the
// update that adds a row for every goods item, then the list read into the
// grid's model; target under 2 s), the terms of 5,000 selected goods set
// at once (target under 1 s) and their rows deleted. Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_customer_prices [goods]'.
#include "bench/support/ClusterBench.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "masterdata/customers/CustomerPrices.h"
#include "masterdata/pricelists/PriceListGrid.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <memory>

// Fills a fresh company database through one connection, then times the price list work of one
// customer through a second connection that holds an open transaction. The stages build on each
// other: the sync adds rows, the list query reads them into the grid model, the model supplies the
// goods ids, and those ids drive both the setting of terms and the delete. A missed target marks
// the exit code but lets the later stages run, while an exception ends them. The delete is timed
// without a target.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Exit code 2 keeps a missing cluster apart from 1, which stands for a missed target or an
    // exception.
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_customer_prices"));
        // Minimum prices cycle through 0 to 49, so the price of 12 set later is below the minimum
        // of some goods and above that of others.
        kel::db::Query make(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, CENA_MIN) "
                                              "SELECT 'Towar ' || g, 'C' || g, CASE WHEN g % 10 = 0 THEN 2 ELSE 0 END, "
                                              "g % 50 FROM generate_series(1, :N) g"));
        make.setParam(QStringLiteral("N"), goods);
        make.exec();
        c.exec(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) SELECT 'Grupa ' || g FROM generate_series(1, 20) g"));
        // Ids ending in 3 leave 3 or 13 modulo 20, so the grouped goods share two groups: 1223
        // gives offset 3, 1233 gives offset 13.
        c.exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) "
                              "SELECT T.ID, (SELECT MIN(ID) FROM GRUPATOWAROW) + T.ID % 20 FROM TOWAR T "
                              "WHERE T.SYMBOL LIKE 'C%' AND T.ID % 10 = 3"));
        kel::db::Query firm(c, QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA) VALUES ('Odbiorca', 'Odbiorca') RETURNING ID"));
        firm.open();
        const int customer = firm.field(0).asInteger();
        // One goods item already has a special price of 5 before the sync runs.
        c.exec(QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) "
                              "SELECT %1, MIN(ID), 5 FROM TOWAR WHERE SYMBOL LIKE 'C%'").arg(customer));
        // Fresh planner statistics after the bulk inserts keep the timed queries from being
        // planned on outdated row counts.
        for (const char* table : {"TOWAR", "FIRMA_X_CENA", "TOWAR_X_GRUPATOWAROW"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(table)));

        std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
        QElapsedTimer t;
        t.start();
        const int added = kel::customers::SyncSpecialPrices(*tx, customer);
        const qint64 synced = t.elapsed();
        // The list has to be read on the same transaction as the sync, because its uncommitted
        // rows are invisible to other connections.
        kel::db::Query list(*tx, kel::customers::SpecialPriceListSql());
        list.setParam(QStringLiteral("FIRMA_ID"), customer);
        list.setParam(QStringLiteral("GRUPA_ID"), 0);
        list.open();
        TPriceListGridModel model;
        model.Load(list);
        // The timer was not restarted after the sync, so this figure includes it.
        const qint64 shown = t.elapsed();
        out << "goods:                         " << goods << "\n";
        out << "update (rows added " << added << "):    " << synced << " ms\n";
        out << "first display with the list:   " << shown << " ms (" << model.DataRowCount() << " rows)"
            << (shown < 2000 ? "" : "  (over 2 s)") << "\n";
        if (shown >= 2000)
            rc = 1;

        // Taking every second row spreads the selection: 20,000 rows yield 5,000 ids from rows 0
        // to 9998, while 6,000 rows yield only 3,000.
        QList<int> chosen;
        for (int r = 0; r < model.DataRowCount() && chosen.size() < 5000; r += 2)
            chosen << model.Value(r, QStringLiteral("TID")).toInt();
        kel::customers::TSpecialTerms terms;
        terms.Price = QVariant::fromValue(kel::Decimal(12));
        terms.Currency = -1;
        t.restart();
        const QList<kel::customers::TTermsChange> changes = kel::customers::SetSpecialTerms(*tx, customer, chosen, terms);
        const QStringList texts = kel::customers::TermsAuditTexts(QStringLiteral("Odbiorca"), changes);
        AuditLogActive = true;
        kel::customers::LogUserActions(Right::ModifyCustomers, QStringLiteral("Kartoteka kontrahentów"), -1, texts, *tx);
        // This lookup runs on the filling connection, outside the transaction, and still counts
        // towards the time of setting the terms.
        const auto minimum = kel::customers::MinimumAbove(c, chosen, kel::Decimal(12));
        const qint64 set = t.elapsed();
        out << "terms of " << chosen.size() << " goods with audit:  " << set << " ms (" << texts.size() << " entries, minimum "
            << (minimum ? minimum->toString(2) : QStringLiteral("none")) << ")" << (set < 1000 ? "" : "  (over 1 s)") << "\n";
        if (set >= 1000)
            rc = 1;
        t.restart();
        const int deleted = kel::customers::DeleteSpecialPriceGoods(*tx, customer, chosen);
        out << "delete of " << deleted << " rows:            " << t.elapsed() << " ms\n";
        RollbackTransaction(*tx);
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Reached after success and after a caught exception alike; by then the transaction
    // connection, local to the try block, has been destroyed.
    kel::test::dropCreatedDatabases();
    return rc;
}
