// The newer VAT register over a month of 5,000 sales invoices at three
// rates with 1,000 corrections: (a) the window's run from "Wykonaj" to
// both grids filled with their rate columns, (b) the register printout of
// the same lists written to PDF, (c) a bare read of both register queries
// of the kind, their rate columns bound as the window binds them, to the
// last row; then the ratios a/c and b/c. Run it with
// bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template
// && build/bin/bench_vat_register [invoices]'.
#include "bench/support/ClusterBench.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "platform/db/Query.h"
#include "platform/report/ReportRender.h"
#include "reports/base/ReportGrid.h"
#include "reports/output/MirtReports.h"
#include "reports/vatregister/RaportRejestrVAT.h"
#include "reports/vatregister/VatRegisterQueries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>

using namespace kel::vatregister;

// Fills a fresh company database with one month of sales, drives the register window over it,
// prints its lists, then reads the same rows without the window and compares. The parts depend on
// their order: the printout takes the rows and rates that the window's run left behind, and the
// bare read reuses the window's connection, dates and payment forms. A single timer is restarted
// for each part. The exit code is 2 without a cluster, 1 after an exception or when the row counts
// disagree, and 0 otherwise.
int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // Text that is not a number becomes 0, and generate_series(1, 0) then adds no invoices.
    const int invoices = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_vat_register"));
        c.exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES, KOD, MIASTO, B_POLSKA) "
                              "SELECT 'Odbiorca hurtowy nr ' || g || ' Sp. z o.o.', 'Odbiorca ' || g, '526-000-' || g, "
                              "'ul. Długa ' || g, '00-950', 'Łódź', true FROM generate_series(1, 200) g"));
        c.exec(QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('23%', 23), ('8%', 8), ('zw', 0)"));
        c.exec(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, CENA, X_VAT) VALUES ('Towar', 'T', 0, 10, -1)"));
        // g % 31 keeps every invoice inside March and g % 600 adds at most 9 h 59 min to 08:00, so
        // no time runs past midnight: g = 5000 gives 10 March, 11:20. Adding g % 200 to the lowest
        // customer ID finds a customer only while those IDs have no gaps.
        kel::db::Query fs(c, QStringLiteral(
            "INSERT INTO FS (DATA, DATASPRZEDAZY, NR, IDX, B_FS, B_PF, X_FIRMA, KURSWALUTY, TERMINPLATNOSCI) "
            "SELECT TIMESTAMP '2030-03-01 08:00' + (g % 31) * interval '1 day' + (g % 600) * interval '1 minute', "
            "DATE '2030-03-01' + g % 31, 'FS/' || g || '/2030', g, true, false, "
            "(SELECT MIN(ID) FROM FIRMA) + g % 200, 1, DATE '2030-04-15' FROM generate_series(1, :N) g"));
        fs.setParams({invoices});
        fs.exec();
        // The join by rate name gives each invoice one line per rate, so 5,000 invoices get 15,000
        // lines. V.ID > 0 keeps out VAT rows of the same name with other IDs, which would double a
        // line.
        c.exec(QStringLiteral(
            "INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
            "SELECT F.ID, r.n, (SELECT MIN(ID) FROM TOWAR), V.ID, 1 + F.ID % 5, 10 + r.n * 3 + F.ID % 17 "
            "FROM FS F CROSS JOIN (VALUES (1, '23%'), (2, '8%'), (3, 'zw')) r(n, nazwa) "
            "JOIN VAT V ON V.NAZWA = r.nazwa AND V.ID > 0 WHERE F.NR LIKE 'FS/%/2030'"));
        // Every fifth invoice gets one correction, an hour later but still on the same day, so it
        // falls in the same period: 5,000 invoices give 1,000.
        c.exec(QStringLiteral(
            "INSERT INTO KFS (DATA, NR, IDX, X_FS, X_FIRMA, KURSWALUTY, B_BRUTTO) "
            "SELECT F.DATA + interval '1 hour', 'KFS/' || F.IDX || '/2030', F.IDX, F.ID, F.X_FIRMA, 1, false "
            "FROM FS F WHERE F.NR LIKE 'FS/%/2030' AND F.IDX % 5 = 0"));
        c.exec(QStringLiteral(
            "INSERT INTO KFS_X_POZYCJA (X_KFS, X_TOWAR, ILOSC_OLD, CENANETTO_OLD, CENABRUTTO_OLD, ILOSC, CENANETTO, "
            "CENABRUTTO, X_VAT, X_VAT_NEW, VAT, VAT_NEW) "
            "SELECT K.ID, P.X_TOWAR, P.ILOSC, P.CENANETTO, 0, -1, 0, 0, P.X_VAT, P.X_VAT, V.VAT / 100, V.VAT / 100 "
            "FROM KFS K JOIN FS_X_POZYCJA P ON P.X_FS = K.X_FS AND P.LP = 1 JOIN VAT V ON V.ID = P.X_VAT"));
        for (const char* table : {"FS", "FS_X_POZYCJA", "KFS", "KFS_X_POZYCJA", "FIRMA"})
            c.exec(QStringLiteral("ANALYZE ") + QLatin1String(table));

        // The window and the bare read both filter by this one list; if they differed, their row
        // counts could not be compared.
        QList<int> forms{0};
        {
            kel::db::Query q(c, QStringLiteral("SELECT ID FROM FORMAPLATNOSCI WHERE ID > -1000"));
            q.open();
            for (bool more = q.first(); more; more = q.next())
                forms << q.field(0).asInteger();
        }
        TDocumentWindowInputs in;
        in.Connection = OpenTransactionConnection(nullptr, true);
        in.Params = {2011};
        auto* w = new TRaportRejestrVAT2011Form(in);
        w->DateFrom = QDateTime(QDate(2030, 3, 1), QTime(0, 0));
        // The 31st has invoices too (g % 31 = 30), so a period that lost its last day would fail
        // the count check at the end.
        w->DateTo = QDateTime(QDate(2030, 3, 31), QTime(0, 0));
        w->WholePeriod = false;
        w->RegisterKind = rkInvoices;
        w->PaymentForms = forms;

        // (a) the window's run.
        QElapsedTimer t;
        t.start();
        // A false result does not stop the benchmark: the figures are still printed and the exit
        // code becomes 1.
        const bool ran = w->Run();
        const qint64 window = t.elapsed();
        const int documents = w->GridDokumenty->RowCount();
        const int corrections = w->GridKorekty->RowCount();

        // (b) the printout to PDF.
        QTemporaryDir dir;
        // The directory and the PDF go when dir leaves scope, so the file's size has to be read
        // inside this block.
        const QString pdf = dir.filePath(QStringLiteral("rejestr.pdf"));
        kel::report::ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
        kel::report::ReportPrinter().setOutputFileName(pdf);
        TMirtReports* reports = TMirtReports::Of(w);
        reports->SetOutputMode(OutputMode::Print);
        // These wrap the grids' models, so they come after the run that fills them, and before the
        // restart so that making them is not timed.
        TRegisterRowsDataset docs(*w->GridDokumenty->Model), corr(*w->GridKorekty->Model);
        t.restart();
        const int printed =
            PrintRejestrVAT2011(*reports, w->PrintOptions(), {&docs, w->DocumentRates}, {&corr, w->CorrectionRates});
        const qint64 print = t.elapsed();

        // (c) the bare read.
        const TReportPeriod period = HalfOpenPeriod(w->DateFrom.date(), w->DateTo.date());
        t.restart();
        int bareRows = 0;
        for (bool correctionsList : {false, true}) {
            // The rates come first because the statement is built from them; reading them counts
            // in the bare time, once for each list.
            const TRegisterRates rates = ReadRegisterRates(w->QueryConnection(), rkInvoices, correctionsList, period);
            const TRegisterQuery q = RegisterQuery(rkInvoices, correctionsList, rates, period, {0, forms});
            kel::db::Query read(w->QueryConnection(), q.Sql);
            for (auto it = q.Params.begin(); it != q.Params.end(); ++it)
                read.setParam(it.key(), it.value());
            read.open();
            bareRows += read.recordCount();
        }
        const qint64 bare = t.elapsed();

        // A bare read under 1 ms is measured as 0, and the ratio is then printed as 0.00 instead
        // of dividing by zero; 900 over 400 gives 2.25.
        const auto ratio = [](qint64 A, qint64 B) { return QString::number(B > 0 ? double(A) / double(B) : 0.0, 'f', 2); };
        out << "lists:                  " << documents << " invoices, " << corrections << " corrections, "
            << w->DocumentRates.size() << " rates\n"
            << "(a) window run:         " << window << " ms\n"
            << "(b) printout to PDF:    " << print << " ms (" << QFileInfo(pdf).size() / 1024 << " KiB)\n"
            << "(c) bare read:          " << bare << " ms (" << bareRows << " rows)\n"
            << "a/c:                    " << ratio(window, bare) << "\n"
            << "b/c:                    " << ratio(print, bare) << "\n";
        // With the default count this expects 5,000 documents and, with 1,000 corrections, 6,000
        // bare rows. Corrections are checked only through that sum.
        if (!ran || printed != 0 || documents != invoices || documents + corrections != bareRows)
            rc = 1;
        delete w;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Placed after the catch so that the databases are dropped after a failed run as well.
    kel::test::dropCreatedDatabases();
    return rc;
}
