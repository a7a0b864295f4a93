// One more line on a goods receipt of 200 lines (or the number given), as
// the receipt window takes a line from its picker: the line inserted in the
// window's transaction, the lines numbered again, the lines and the header
// read again and shown. Reports the median of 7 rounds (each adds one line
// to a receipt of the given size); exits with 1 when it takes 0.3 s or more.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_receipt_lines [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/warehouse/DokumentPZ.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

// Sets up one company database with goods, a warehouse and a supplier, then runs seven rounds
// against it. Each round opens a new receipt window, fills it untimed, and times a single line
// going through the window's own lines query and LinesChanged. A std::exception from setup or a
// round ends the run with exit code 1, while a missing cluster gives 2 before anything is created.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // toInt gives 0 for text that is no number, so "abc" or "-5" measures 1 line; 200 applies only
    // without an argument.
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_receipt_lines"));
        c.exec(QStringLiteral(
            "INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Magazyn Główny', 'MG');"
            "INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES) VALUES ('Hurtownia Żółw', 'Łódź', '90-001', 'ul. Źródlana 2');"));
        kel::db::Query goods(c, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT, CENA_ZAKUPU) "
                                               "SELECT 'Towar numer ' || G, 'T' || G, -1, -1, 4.5 "
                                               "FROM generate_series(1, :N) G"));
        // Ten goods more than the lines: with 200 lines there are 210, and the fill takes the 200
        // lowest IDs, so the goods with the highest ID is not yet on the receipt when the timed
        // line adds it.
        goods.setParams({lines + 10});
        goods.exec();
        kel::db::Query ids(c, QStringLiteral("SELECT (SELECT MAX(ID) FROM MAGAZYN), (SELECT MAX(ID) FROM FIRMA), "
                                             "(SELECT MAX(ID) FROM TOWAR)"));
        ids.open();
        const int magazyn = ids.field(0).asInteger();
        const int firma = ids.field(1).asInteger();
        const int lastGoods = ids.field(2).asInteger();

        RegisterDocumentWindow(dwtPZ, [](const TDocumentWindowInputs& In) { return new TDokumentPZForm(In); });
        std::vector<qint64> rounds;
        for (int round = 0; round < 7; ++round) {
            const int number = OpenDocumentEx({.WindowType = dwtPZ,
                                               .Connection = OpenTransactionConnection(nullptr, true),
                                               .NewDocument = true,
                                               .Params = {0, magazyn, firma}});
            TDokumentPZForm* form = nullptr;
            // OpenDocumentEx returns a window number, so the form is looked up by it. Form can be
            // null for a list item and is tested first; the cast relies on the factory registered
            // for dwtPZ.
            for (int i = 0; i < MirtDocumentList().Count(); ++i)
                if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == number)
                    form = static_cast<TDokumentPZForm*>(MirtDocumentList().Item(i)->Form.data());
            if (!form)
                throw std::runtime_error("the receipt window did not open");
            // Runs on the form's connection so that the window's queries see these uncommitted
            // rows. row_number is computed before LIMIT, so LP runs from 1 to N without gaps.
            kel::db::Query add(*form->Connection(),
                               QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                              "SELECT :PZ, ID, 10, 4.5, row_number() OVER (ORDER BY ID) FROM TOWAR "
                                              "WHERE NAZWA LIKE 'Towar numer %' ORDER BY ID LIMIT :N"));
            add.setParams({form->DocumentId, lines});
            add.exec();
            // The fill bypassed QTowary, so the window must catch up before the clock starts.
            form->QTowary->refresh();
            form->UpdateLinesView();

            QElapsedTimer t;
            t.start();
            // The line as the picker posts it through the window's lines query.
            kel::db::Query& q = *form->QTowary;
            q.insert();
            q.setValue(QStringLiteral("X_PZ"), form->DocumentId);
            q.setValue(QStringLiteral("X_TOWAR"), lastGoods);
            q.setValue(QStringLiteral("ILOSC"), QStringLiteral("3"));
            q.setValue(QStringLiteral("CENANETTO"), QStringLiteral("4.50"));
            q.post();
            const bool ok = form->LinesChanged();
            // Taken before the checks below, so they cost no measured time.
            rounds.push_back(t.elapsed());
            if (!ok || form->LineCount() != lines + 1)
                throw std::runtime_error("the line was not shown");
            form->CloseMode = 1;
            form->close();
            // Events left by the closing run here, outside the next round's timing.
            app.processEvents();
        }
        // Sorting a copy keeps the rounds in running order for the printout.
        std::vector<qint64> sorted = rounds;
        std::sort(sorted.begin(), sorted.end());
        // Of seven values this is index 3, the fourth smallest, so up to three slow rounds cannot
        // raise it above the slowest of the other four.
        const qint64 median = sorted[sorted.size() / 2];
        out << "line " << lines + 1 << " of a receipt: median " << median << " ms (rounds:";
        for (qint64 r : rounds)
            out << " " << r;
        out << ")\n";
        if (median >= 300) {
            out << "over the limit of 0.3 s\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Reached after success and after a caught exception alike.
    kel::test::dropCreatedDatabases();
    return rc;
}
