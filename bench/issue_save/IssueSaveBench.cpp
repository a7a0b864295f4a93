// A goods issue of 300 lines (or the number given) saved from its window:
// the save's checks (rights, quantities, dates, customer, stock), the
// number, the audit entry, the stock recalculation and the commit. Exits
// with 1 when the save takes 2 s or more or does not succeed. Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_issue_save [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/warehouse/DokumentWZ.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

// Puts goods into stock, opens a new issue window, writes its lines by SQL through the window's
// connection and times SaveDocument alone. Unlike the invoice benchmark it compares with no bare
// insert; the exit code rests on the save's success and the fixed limit, with 2 kept for a run
// without a cluster.
int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_issue_save"));
        AuditLogActive = true;
        // The goods, each received once into the warehouse, committed.
        c.exec(QStringLiteral(
            "INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Magazyn Główny', 'MG');"
            "INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES) VALUES ('Sklep Pod Dębem', 'Łódź', '90-001', 'ul. Źródlana 2');"
            "INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) SELECT TIMESTAMP '2026-12-01 08:00', 'P/1', MAX(ID), 0 FROM MAGAZYN;"));
        // Each good gets ten pieces in the single receipt and the issue takes two, so the stock
        // suffices for every line and eight pieces remain.
        kel::db::Query fill(c, QStringLiteral(
            "WITH T AS (INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT) "
            "  SELECT 'Towar numer ' || G, 'T' || G, -1, -1 FROM generate_series(1, :N) G RETURNING ID) "
            "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
            "SELECT (SELECT MAX(ID) FROM PZ), T.ID, 10, 4.5, row_number() OVER (ORDER BY T.ID) FROM T"));
        fill.setParams({lines});
        fill.exec();
        // Brings the stock figures up to date with the receipt before the issue is opened, since
        // the save checks the stock.
        c.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        kel::db::Query ids(c, QStringLiteral("SELECT (SELECT MAX(ID) FROM MAGAZYN), (SELECT MAX(ID) FROM FIRMA)"));
        ids.open();
        const int magazyn = ids.field(0).asInteger();
        const int firma = ids.field(1).asInteger();

        // The window type needs its factory registered before OpenDocumentEx is asked for a window
        // of that type.
        RegisterDocumentWindow(dwtWZ, [](const TDocumentWindowInputs& In) { return new TDokumentWZForm(In); });
        // Warehouse and customer are handed over in Params, so no header UPDATE is needed before
        // the save.
        const int number = OpenDocumentEx({.WindowType = dwtWZ,
                                           .Connection = OpenTransactionConnection(nullptr, true),
                                           .NewDocument = true,
                                           .Params = {0, magazyn, firma}});
        TDokumentWZForm* form = nullptr;
        // The window number identifies the form. The static_cast checks nothing at run time, so it
        // relies on that number belonging to the window just opened as dwtWZ.
        for (int i = 0; i < MirtDocumentList().Count(); ++i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == number)
                form = static_cast<TDokumentWZForm*>(MirtDocumentList().Item(i)->Form.data());
        if (!form)
            throw std::runtime_error("the issue window did not open");
        // The name pattern limits the lines to the goods filled in above, one line for each, so
        // the line count follows from the fill and needs no LIMIT.
        kel::db::Query add(*form->Connection(), QStringLiteral(
            "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
            "SELECT :WZ, ID, 2, row_number() OVER (ORDER BY ID) FROM TOWAR WHERE NAZWA LIKE 'Towar numer %'"));
        add.setParams({form->DocumentId});
        add.exec();
        // The lines went in by SQL, so the query is read again first and the view is then updated
        // from it.
        form->QTowary->refresh();
        form->UpdateLinesView();
        form->SetModified(true);

        QElapsedTimer t;
        t.start();
        form->SaveDocument();
        // Read before LineCount and the printing, so that neither adds to the measured time.
        const qint64 ms = t.elapsed();
        out << "lines " << form->LineCount() << ": saved " << (form->SaveSucceeded ? "yes" : "no") << ", " << ms
            << " ms, number " << form->NumberText << "\n";
        // Success is tested before the time, so a save that was refused quickly cannot pass as a
        // fast one. A time of exactly 2000 ms already fails.
        if (!form->SaveSucceeded) {
            out << "the save did not succeed\n";
            rc = 1;
        } else if (ms >= 2000) {
            out << "over the limit of 2 s\n";
            rc = 1;
        }
        form->CloseMode = 1;
        form->close();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Reached after an exception as well, so a failed run also drops the databases it created.
    kel::test::dropCreatedDatabases();
    return rc;
}
