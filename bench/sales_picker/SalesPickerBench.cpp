// Opens the sales goods picker over 20,000 goods held in three warehouses
// (all warehouses listed, one row per goods and warehouse) on an invoice's
// transaction and reports the time to the first paint of the grid and from
// a filter keystroke to the repainted list. Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template
// && build/bin/bench_sales_picker [goods]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/pickers/SalesPicker.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

#include <memory>

// Returns 0 when both times are within their limits and the two readings of the list agree, 1 when
// one of these fails or an exception is caught, and 2 when there is no cluster to run on.
int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_sales_picker"));
        c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', true), ('Sklep', true), "
                              "('Hurtownia', true)"));
        // Item 1234 becomes 'Towar handlowy nr 1234 żółty' with symbol T001234, price 10 + 34 = 44
        // and purchase price 5 + 4 = 9. The number in the name is what the filter below searches
        // for.
        kel::db::Query fill(c, QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, KODKRESKOWY, B_USLUGA, CENA, CENA_ZAKUPU, X_VAT) "
            "SELECT 'Towar handlowy nr ' || g || ' żółty', 'T' || lpad(g::text, 6, '0'), '590' || lpad(g::text, 10, '0'), "
            "0, 10 + g % 50, 5 + g % 30, -1 FROM generate_series(1, :N) g"));
        fill.setParam(QStringLiteral("N"), goods);
        fill.exec();
        // Every goods item gets a row in every warehouse, 60,000 rows for 20,000 items. The
        // quantity runs from 1 to 20, so no stock row starts at zero.
        c.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) "
                              "SELECT T.ID, M.ID, 1 + T.ID % 20 FROM TOWAR T CROSS JOIN MAGAZYN M WHERE T.ID > 0"));
        kel::db::Query who(c, QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, B_POLSKA) "
                                             "VALUES ('Odbiorca', 'Odbiorca', true) RETURNING ID"));
        who.open();
        const int customerId = who.field(0).asInteger();
        // The tables were filled in bulk a moment ago; fresh statistics keep the planner from
        // treating them as empty.
        c.exec(QStringLiteral("ANALYZE TOWAR"));
        c.exec(QStringLiteral("ANALYZE TOWAR_X_MAGAZYN"));
        // Inserted outside the picker's transaction and so committed at once, which lets that
        // transaction see the invoice.
        kel::db::Query fs(c, QStringLiteral("INSERT INTO FS (DATA, X_FIRMA, B_FS) VALUES (LOCALTIMESTAMP, :F, true) RETURNING ID"));
        fs.setParams({customerId});
        fs.open();
        const int invoice = fs.field(0).asInteger();

        // Declared before the queries and the form that use it, so it is destroyed after them.
        std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
        // An unsaved line of the invoice, which the stock listed takes off.
        kel::db::Query line(*tx, QStringLiteral(
            "INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, X_MAGAZYN, ILOSC) "
            "SELECT :F, MIN(X_TOWAR), MIN(X_MAGAZYN), 3 FROM TOWAR_X_MAGAZYN"));
        line.setParams({invoice});
        line.exec();
        // Must read on the same transaction, as the unsaved line is visible nowhere else.
        kel::db::Query lines(*tx, QStringLiteral("SELECT * FROM FS_X_POZYCJA WHERE X_FS = :F ORDER BY ID"));
        lines.setUpdateTable(QStringLiteral("FS_X_POZYCJA"));
        lines.setParams({invoice});
        lines.open();
        WriteSettingBool(QStringLiteral("FS_ZEROWE"), false);
        WriteSettingInt(QStringLiteral("TOWTYP"), 0);

        TSalesPickerValues v;
        v.DocumentId = invoice;
        v.CustomerId = customerId;
        v.Date = QDateTime::currentDateTime();
        QElapsedTimer t;
        // Started before the form is constructed, so building it counts towards the first paint.
        t.start();
        TSelectTowarDoFakturyForm form(nullptr, tx.get(), &lines, nullptr, v);
        // KEL_BENCH_NO_REMARKS=1: the "Ostatnie uwagi" column hidden, to tell its share.
        if (qEnvironmentVariableIntValue("KEL_BENCH_NO_REMARKS") == 1)
            form.SetLastRemarksVisible(false);
        form.resize(1000, 600);
        const qint64 firstPaint = kel::bench::ShowUntilFirstPaint(form, *form.GridListaViewTable->viewport(), t);
        // Taken before readAll, so it gives the row count as it stood right after the first paint.
        const int listed = form.QList->rowCount();

        // The answer read in blocks must be the one read whole: same rows,
        // same order, same values.
        form.QList->readAll();
        // Runs the list's own SQL and parameters on the same transaction, so the unsaved line
        // affects both readings equally.
        kel::db::QueryModel whole(*tx);
        whole.setSql(form.QList->sql(), form.QList->params());
        const int readRows = form.QList->totalRowCount();
        // Starts at 1 when the row counts differ. The loop compares only the rows both have, so
        // 60,000 against 59,999 with equal cells would otherwise pass as no difference.
        int differing = whole.totalRowCount() == readRows ? 0 : 1;
        for (int r = 0; r < whole.totalRowCount() && r < form.QList->totalRowCount(); ++r)
            for (int col = 0; col < whole.columnCount(); ++col)
                if (whole.value(r, col) != form.QList->value(r, col))
                    ++differing;

        // Restarted here to keep the comparison out of the filter's time.
        t.restart();
        // Among 20,000 goods the names containing this text are those of 1234 and 12340 to 12349,
        // eleven items.
        form.SetFilterParams(QStringLiteral("nr 1234"));
        form.RefreshList();
        // The repaint is delivered through the event loop; without this call the time would cover
        // the refresh but not the painting.
        QCoreApplication::processEvents();
        const qint64 filtered = t.elapsed();

        out << "goods:                   " << goods << " in 3 warehouses (" << listed << " rows)\n"
            << "open to first paint:     " << firstPaint << " ms" << (firstPaint < 500 ? "" : "  (over 0.5 s)") << "\n"
            << "blocks vs whole answer:  " << readRows << " / " << whole.totalRowCount()
            << " rows, " << differing << " differences\n"
            << "filter keystroke:        " << filtered << " ms" << (filtered < 300 ? "" : "  (over 0.3 s)") << " ("
            << form.QList->rowCount() << " rows shown)\n";
        form.hide();
        // Discards the unsaved invoice line, which was needed only while the picker was open.
        RollbackTransaction(*tx);
        // The limits themselves fail: 499 ms to the first paint passes, 500 does not.
        if (firstPaint >= 500 || filtered >= 300 || differing != 0)
            rc = 1;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Stands after the try block, where the form and the transaction's connection are already
    // destroyed.
    kel::test::dropCreatedDatabases();
    return rc;
}
