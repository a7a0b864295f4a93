// Opens a new sales invoice in its window, scans 299 different goods into
// it through the barcode reader and then times the next scans: each adds a
// line (cost batch, insert, renumbering of nothing, the lines and the
// header read again, as the window does). Reports the 300th line and the
// median of the ten after it; the target for the 300th is under 0.2 s.
// Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template
// && build/bin/bench_invoice_barcode [goods]'.
#include "bench/support/ClusterBench.h"
#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/sales/DokumentFS.h"
#include "documents/sales/SalesDocumentWindows.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

// Builds a fresh company with goods, stock and one customer, opens a new invoice through the
// document registry and feeds it barcodes as a reader would. The first 299 scans only bring the
// invoice to size; the eleven after them are timed one by one. The reads behind a scan are then
// timed on their own, so a slow result can be traced to the lines, the header or the bare table.
// Returns 2 without a cluster, 1 on an exception or a missed target, otherwise 0.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // The scans use the codes of goods 1 to 310, so a smaller number leaves the last ones without
    // a matching item. Text that is not a number gives 0.
    const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_invoice_barcode"));
        WriteSettingBool(QStringLiteral("CZYTKOD"), false);
        WriteSettingBool(QStringLiteral("SORTPOFS"), false);
        kel::db::Query mag(c, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', true) RETURNING ID"));
        mag.open();
        AktMag = mag.field(0).asInteger();
        // Item 300 gets the barcode 5900000000300, price 10 + 300 % 50 = 10 and purchase price 5 +
        // 300 % 30 = 5.
        kel::db::Query fill(c, QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, KODKRESKOWY, B_USLUGA, CENA, CENA_ZAKUPU, X_VAT) "
            "SELECT 'Towar handlowy nr ' || g || ' żółty', 'T' || lpad(g::text, 6, '0'), '590' || lpad(g::text, 10, '0'), "
            "0, 10 + g % 50, 5 + g % 30, -1 FROM generate_series(1, :N) g"));
        fill.setParam(QStringLiteral("N"), goods);
        fill.exec();
        kel::db::Query stock(c, QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) "
                                               "SELECT T.ID, :M, 100 FROM TOWAR T WHERE T.ID > 0"));
        stock.setParam(QStringLiteral("M"), AktMag);
        stock.exec();
        kel::db::Query who(c, QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, B_POLSKA) "
                                             "VALUES ('Odbiorca', 'Odbiorca', true) RETURNING ID"));
        who.open();
        MirtValues.X_FIRMA = who.field(0).asInteger();
        // Fresh statistics let the planner see the bulk-loaded row counts instead of default
        // estimates.
        c.exec(QStringLiteral("ANALYZE TOWAR"));
        c.exec(QStringLiteral("ANALYZE TOWAR_X_MAGAZYN"));

        RegisterSalesDocumentWindows();
        const int n = OpenDocumentEx(
            {.WindowType = dwtFS, .Connection = OpenTransactionConnection(nullptr, true), .NewDocument = true});
        TDokumentFSForm* form = nullptr;
        // OpenDocumentEx returns a window number, not the form, so the open documents are searched
        // for it. Entries without a form are skipped, and a form of another class casts to null
        // and ends in the exception below.
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == n)
                form = qobject_cast<TDokumentFSForm*>(MirtDocumentList().Item(i)->Form.data());
        if (!form)
            throw kel::KelException(QStringLiteral("the invoice window did not open"));
        form->SetBarcodeMode(true);
        // Must build the same text as the SQL fill: 590 and the number padded to ten digits, so
        // 300 gives 5900000000300.
        auto code = [](int G) { return QStringLiteral("590%1").arg(G, 10, 10, QLatin1Char('0')); };
        for (int g = 1; g < 300; ++g)
            if (!form->AddLineByBarcode(code(g)))
                throw kel::KelException(QStringLiteral("line %1 not added").arg(g));
        std::vector<qint64> times;
        QElapsedTimer t;
        for (int g = 300; g < 311; ++g) {
            t.restart();
            const bool added = form->AddLineByBarcode(code(g));
            // Runs the events the scan has left pending inside the measured time, so deferred work
            // counts too.
            QCoreApplication::processEvents();
            times.push_back(t.elapsed());
            if (!added)
                throw kel::KelException(QStringLiteral("line %1 not added").arg(g));
        }
        t.restart();
        form->RefreshLines();
        const qint64 linesRead = t.elapsed();
        t.restart();
        form->RefreshHeader();
        const qint64 headerRead = t.elapsed();
        t.restart();
        // Read on the form's own connection, since lines in an uncommitted transaction are
        // invisible to other sessions.
        kel::db::Query plain(*form->Connection(), QStringLiteral("SELECT * FROM FS_X_POZYCJA WHERE X_FS = :F ORDER BY LP"));
        plain.setParam(QStringLiteral("F"), form->DocumentId);
        plain.open();
        const qint64 plainRead = t.elapsed();
        if (qEnvironmentVariableIsSet("KEL_BENCH_EXPLAIN")) {
            // The parameters go in as literals because the plan query binds none. EXPLAIN ANALYZE
            // really runs the statement.
            QString sql = form->LinesQuery()->sql();
            sql.replace(QStringLiteral(":FS_ID"), QString::number(form->DocumentId));
            sql.replace(QStringLiteral(":FIRMA_ID"), QString::number(MirtValues.X_FIRMA));
            kel::db::Query plan(*form->Connection(), QStringLiteral("EXPLAIN ANALYZE ") + sql);
            plan.open();
            for (bool ok = plan.first(); ok; ok = plan.next())
                out << plan.field(0).asString() << "\n";
        }
        const qint64 first = times.front();
        std::vector<qint64> after(times.begin() + 1, times.end());
        std::sort(after.begin(), after.end());
        // Of ten sorted times this takes index 5, the sixth smallest and so the upper of the two
        // middle values.
        const qint64 median = after[after.size() / 2];
        kel::db::Query count(*form->Connection(), QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"));
        count.setParam(QStringLiteral("F"), form->DocumentId);
        count.open();
        out << "goods:                   " << goods << "\n"
            << "lines on the invoice:    " << count.field(0).asInteger() << "\n"
            << "300th line by barcode:   " << first << " ms" << (first < 200 ? "" : "  (over 0.2 s)") << "\n"
            << "median of the next ten:  " << median << " ms\n"
            << "of which lines read:     " << linesRead << " ms, header read: " << headerRead << " ms, the bare lines: " << plainRead << " ms\n";
        form->CloseMode = 1;
        form->close();
        QCoreApplication::processEvents();
        // Only the 300th line decides the exit code, and exactly 200 ms already misses; the median
        // is just printed.
        if (first >= 200)
            rc = 1;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Placed after the catch so that the databases are dropped after a failed run as well.
    kel::test::dropCreatedDatabases();
    return rc;
}
