// Opens the purchase order goods picker with the demand analysis on over
// 20,000 goods of one supplier and 300,000 goods-issue lines of the last
// months, with open sales and purchase orders, on an order's transaction,
// and reports the time from its creation to the first paint of the grid
// against a bare read of the same analysis query with the same parameters
// to its last row, and their ratio. Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template
// && build/bin/bench_order_analysis [goods] [issue lines]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/orders/OrderPickers.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

#include <memory>

// Returns 2 without a template cluster and 1 when an exception ended the run, when the picker
// opened without the analysis, or when the picker and the bare read gave different row counts.
int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // The first argument is the number of goods and the second the number of issue lines; each has
    // its default when left out.
    const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int issueLines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_order_analysis"));
        c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', true), ('Sklep', true)"));
        kel::db::Query who(c, QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, B_POLSKA) "
                                             "VALUES ('Dostawca', 'Dostawca', true) RETURNING ID"));
        // The insert is opened like a select because RETURNING gives back a row with the new ID.
        who.open();
        const int supplier = who.field(0).asInteger();
        // Every third goods item has the minimum stock flag set, with a minimum of 20. Selling
        // prices run from 10 to 59 and purchase prices from 5 to 34.
        kel::db::Query fill(c, QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, KODKRESKOWY, B_USLUGA, CENA, CENA_ZAKUPU, X_VAT, B_MINIMALNY, STAN_MINIMALNY) "
            "SELECT 'Towar handlowy nr ' || g || ' żółty', 'T' || lpad(g::text, 6, '0'), '590' || lpad(g::text, 10, '0'), "
            "0, 10 + g % 50, 5 + g % 30, -1, g % 3 = 0, 20 FROM generate_series(1, :N) g"));
        fill.setParam(QStringLiteral("N"), goods);
        fill.exec();
        // The condition ID > 0 leaves out rows with zero or negative IDs; the same condition
        // guards the later lookups of the first goods ID.
        kel::db::Query links(c, QStringLiteral("INSERT INTO TOWAR_X_DOSTAWCA (X_TOWAR, X_FIRMA) SELECT ID, :F FROM TOWAR WHERE ID > 0"));
        links.setParam(QStringLiteral("F"), supplier);
        links.exec();
        // Each warehouse holds 0 to 6 pieces of an item, so the two together hold at most 12,
        // below the minimum of 20 for all the flagged goods.
        c.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) "
                              "SELECT T.ID, M.ID, T.ID % 7 FROM TOWAR T CROSS JOIN MAGAZYN M WHERE T.ID > 0"));
        // The issues go in as rows only: what their triggers keep is not
        // what is measured.
        c.exec(QStringLiteral("ALTER TABLE WZ DISABLE TRIGGER USER"));
        c.exec(QStringLiteral("ALTER TABLE WZ_X_TOWAR DISABLE TRIGGER USER"));
        // One issue for each of the last 180 days, from today (d = 0) back to 179 days ago, all
        // from the first warehouse.
        c.exec(QStringLiteral("INSERT INTO WZ (DATA, NR, IDX, X_MAGAZYN) "
                              "SELECT LOCALTIMESTAMP - (d || ' day')::interval, 'W/' || d, d, (SELECT MIN(ID) FROM MAGAZYN) "
                              "FROM generate_series(0, 179) d"));
        // Line i goes to issue i % 180 and goods item i % :G, counted from the lowest IDs, which
        // needs consecutive IDs and at least one goods item. With the defaults each item gets 15
        // lines, and as 20000 % 180 = 20, an item's successive lines lie 20 issues apart, so its
        // sales spread over the whole half year.
        kel::db::Query issues(c, QStringLiteral(
            "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
            "SELECT (SELECT MIN(ID) FROM WZ) + i % 180, (SELECT MIN(ID) FROM TOWAR WHERE ID > 0) + i % :G, 1 + i % 5, 1 "
            "FROM generate_series(1, :N) i"));
        // The values follow the order in which the parameters first appear in the statement: :G,
        // then :N.
        issues.setParams({goods, issueLines});
        issues.exec();
        c.exec(QStringLiteral("ALTER TABLE WZ_X_TOWAR ENABLE TRIGGER USER"));
        c.exec(QStringLiteral("ALTER TABLE WZ ENABLE TRIGGER USER"));
        // Open orders: 200 sales and 200 purchase orders of 20 lines each.
        kel::db::Query zmo(c, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS) "
                                             "SELECT :F, LOCALTIMESTAMP, 'ZMO/' || o, o, -1, 1, 1 FROM generate_series(1, 200) o"));
        zmo.setParams({supplier});
        zmo.exec();
        // Each order takes the next 20 goods, so 200 orders with consecutive IDs cover 4,000
        // different items. The modulus presumes at least 5,000 goods.
        c.exec(QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, X_TOWAR, ILOSC, CENANETTO) "
                              "SELECT Z.ID, (SELECT MIN(ID) FROM TOWAR WHERE ID > 0) + (Z.ID * 20 + l) % 5000, 3, 1 "
                              "FROM ZMO Z CROSS JOIN generate_series(1, 20) l"));
        kel::db::Query zmw(c, QStringLiteral("INSERT INTO ZMW (X_FIRMA, DATA, DATADOSTAWY, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS) "
                                             "SELECT :F, LOCALTIMESTAMP, LOCALTIMESTAMP, 'ZMW/' || o, o, -1, 1, 1 "
                                             "FROM generate_series(1, 200) o"));
        zmw.setParams({supplier});
        zmw.exec();
        // The same spread as for the sales orders, with 4 pieces a line instead of 3.
        c.exec(QStringLiteral("INSERT INTO ZMW_X_POZYCJA (X_ZMW, X_TOWAR, ILOSC, CENANETTO) "
                              "SELECT Z.ID, (SELECT MIN(ID) FROM TOWAR WHERE ID > 0) + (Z.ID * 20 + l) % 5000, 4, 1 "
                              "FROM ZMW Z CROSS JOIN generate_series(1, 20) l"));
        // The planner needs statistics of the loaded rows before the analysis query is timed, as
        // its plan depends on them.
        for (const char* table : {"TOWAR", "TOWAR_X_MAGAZYN", "TOWAR_X_DOSTAWCA", "WZ", "WZ_X_TOWAR", "ZMO_X_POZYCJA", "ZMW_X_POZYCJA"})
            c.exec(QStringLiteral("ANALYZE ") + QLatin1String(table));

        // The order lives in a transaction on a connection of its own. Declared before the queries
        // and models that use it, the connection is destroyed after them.
        std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
        kel::db::Query order(*tx, QStringLiteral("INSERT INTO ZMW (X_FIRMA, DATA, DATADOSTAWY, NR, IDX, X_WALUTA, KURSWALUTY, "
                                                 "X_ZM_STATUS) VALUES (:F, LOCALTIMESTAMP, LOCALTIMESTAMP, 'nowe', 0, -1, 1, 1) "
                                                 "RETURNING ID"));
        order.setParams({supplier});
        order.open();
        const int orderId = order.field(0).asInteger();
        // The picker gets this query by pointer as the lines of the order, so it has to stay open
        // and outlive the form.
        kel::db::Query lines(*tx, QStringLiteral("SELECT * FROM ZMW_X_POZYCJA WHERE X_ZMW = :Z ORDER BY ID"));
        lines.setUpdateTable(QStringLiteral("ZMW_X_POZYCJA"));
        lines.setParams({orderId});
        lines.open();
        // A month of sales, a week to deliver, supplies for two weeks.
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_SPRZEDAZ_OKRES"), 1);
        // In these pairs OKRES is a count and TYP its unit, 1 for weeks and 2 for months: 1 with 2
        // is one month, 2 with 1 is two weeks.
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_SPRZEDAZ_TYP"), 2);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_REALIZACJA_OKRES"), 1);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_REALIZACJA_TYP"), 1);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_ZAPOTRZEBOWANIE_OKRES"), 2);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_ZAPOTRZEBOWANIE_TYP"), 1);
        WriteSettingInt(QStringLiteral("ZMW_ANALIZA_STAN_MIN"), 1);
        WriteSettingBool(QStringLiteral("ZMW_ZEROWE"), true);

        TOrderPickerValues v;
        v.DocumentId = orderId;
        v.FirmaId = supplier;
        v.DocumentDate = QDateTime::currentDateTime();
        // Asks for the analysis; whether the form really turned it on is read back from its check
        // box below.
        v.Analysis = true;
        QElapsedTimer t;
        // Started before the constructor, so that the time covers building the form as well as
        // showing it.
        t.start();
        TSelectTowarDoZamowieniaWlasnegoForm form(nullptr, tx.get(), &lines, nullptr, v);
        form.resize(1000, 600);
        const qint64 firstPaint = kel::bench::ShowUntilFirstPaint(form, *form.GridListaViewTable->viewport(), t);
        // Counted right after the first paint, before the model is read to its end further down.
        const int listed = form.QList->rowCount();
        const bool analysis = form.chkGeneruj->isChecked();

        // The same query with the same parameters, read to its last row.
        const QString sql = form.QList->sql();
        const QVariantList params = form.QList->params();
        t.restart();
        // Uses the same connection, because the new order is not committed and no other session
        // could see it. This read comes after the picker's, so the server may already have the
        // pages in memory.
        kel::db::QueryModel whole(*tx);
        whole.setSql(sql, params);
        whole.readAll();
        const int rows = whole.totalRowCount();
        const qint64 bare = t.elapsed();

        // A bare read of less than a millisecond counts as 0, and the ratio is then printed as
        // 0.00 instead of dividing by zero; 300 ms against 120 ms prints 2.50.
        out << "goods:                  " << goods << " of one supplier, " << issueLines << " issue lines\n"
            << "analysis on:            " << (analysis ? "yes" : "no") << ", " << listed << " rows proposed\n"
            << "picker to first paint:  " << firstPaint << " ms\n"
            << "bare query, all rows:   " << bare << " ms (" << rows << " rows)\n"
            << "ratio:                  " << QString::number(bare > 0 ? double(firstPaint) / double(bare) : 0.0, 'f', 2)
            << "\n";
        form.hide();
        // The new order was needed only for the measurement and is discarded.
        RollbackTransaction(*tx);
        form.QList->readAll();
        // Without the analysis, or with different row counts, the two times would not belong to
        // the same work, so the run reports failure although its figures are already printed.
        if (!analysis || rows != form.QList->totalRowCount())
            rc = 1;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // The try block has closed the transaction's connection by now; PostgreSQL does not drop a
    // database with open sessions unless forced.
    kel::test::dropCreatedDatabases();
    return rc;
}
