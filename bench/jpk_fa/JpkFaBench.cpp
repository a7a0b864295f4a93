// The sales invoice tax file over the invoice list's fixture (100,000
// invoices with 300,000 lines, or the numbers given), all in one period
// of six years: (a) the whole export in the "JPK FA" window, from
// "Wykonaj" in its dialog through both queries into the grids to the file
// written, (b) of that the build and the write alone, (c) a bare read of
// the same rows, jpk_fa and jpk_pozycje_fa with the same parameters to
// their last row by a plain query; (d) the work's floor, the same
// documents and lines read plainly from the tables in the file's order; the
// ratios a/c, b/c, a/d and c/d. No target: the ratios are the measurement.
// Exits with 1 when the file was not written or its counts differ from the
// bare read.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_jpk_fa [invoices] [lines]'.
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/JpkExportBench.h"
#include "bench/support/KeptMessages.h"
#include "bench/support/SalesInvoiceFixture.h"
#include "core/MirtRights.h"
#include "exchange/jpk/JpkFaExport.h"
#include "exchange/jpk/RaportJPKFa.h"
#include "exchange/jpk/RaportJPKFaParam.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "reports/base/ReportGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int invoices = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300000;
    int rc = 0;
    kel::bench::TKeptMessages messages;
    try {
        kel::db::Connection& c = kel::bench::ConnectJpkBenchCompany(&app, QStringLiteral("bench_jpk_fa"), messages);
        kel::bench::FillSalesInvoices(c, invoices, lines);
        // A company the file's header takes, customers with valid NIPs.
        kel::bench::SetJpkBenchCompany(c);
        c.exec(QStringLiteral("UPDATE FIRMA SET NIP = '123-456-32-18'"));
        for (const char* t : {"FIRMA", "FS", "FS_X_POZYCJA"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));
        const QDate from(2020, 1, 1), to(2025, 12, 31);

        QTemporaryDir dir;
        TRaportJPKFaForm form(nullptr, 0);
        const kel::bench::TJpkExportTimes times =
            kel::bench::RunJpkExport(form, from, to, dir.filePath(QStringLiteral("JPK_FA.xml")));
        const int shownInvoices = form.gridFA->RowCount();
        const int shownLines = form.gridPozycjeFA->RowCount();

        // The same rows by a plain query, the window's parameters as
        // literals (all documents, amounts and VAT in PLN, invoices and
        // corrections).
        QElapsedTimer bare;
        bare.start();
        const QString args = QStringLiteral("DATE '%1', DATE '%2', true, %3, true, ")
                                 .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                                 .arg(form.Params.WalutaID);
        const int bareInvoices =
            kel::bench::BareRead(c, QStringLiteral("select * from jpk_fa( %1true, true, true )").arg(args), true).Rows;
        const int bareLines =
            kel::bench::BareRead(c, QStringLiteral("select * from jpk_pozycje_fa( %1true, true )").arg(args), true).Rows;

        const qint64 functionsMs = bare.elapsed();

        // The floor: the same documents and lines read plainly from the
        // tables in the file's order, with the customer, goods and unit the
        // file names.
        const QString period = QStringLiteral("DATA >= DATE '%1' AND DATA < DATE '%2' + 1")
                                   .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        QElapsedTimer plain;
        plain.start();
        kel::bench::BareRead(c, QStringLiteral(
            "SELECT D.* FROM (SELECT F.ID, F.DATA, F.NR, F.DATASPRZEDAZY, F.KURSWALUTY, F.ZALICZKA, F.RABAT, "
            "FI.NAZWA, FI.NIP, FI.FIRMA_ADRES, FI.KOD, FI.MIASTO "
            "FROM FS F LEFT JOIN FIRMA FI ON FI.ID = F.X_FIRMA WHERE F.B_FS AND NOT F.B_PROFORMA AND F.%1 "
            "UNION ALL SELECT K.ID, K.DATA, K.NR, K.DATASPRZEDAZY, K.KURSWALUTY, NULL, NULL, "
            "FI.NAZWA, FI.NIP, FI.FIRMA_ADRES, FI.KOD, FI.MIASTO "
            "FROM KFS K LEFT JOIN FIRMA FI ON FI.ID = K.X_FIRMA WHERE K.%1) D ORDER BY D.DATA, D.NR, D.ID")
                                       .arg(period), true);
        kel::bench::BareRead(c, QStringLiteral(
            "SELECT F.NR, P.LP, P.ILOSC, P.CENANETTO, P.CENABRUTTO, P.RABAT, P.VAT, P.WARTOSCNETTO, "
            "P.WARTOSCBRUTTO, T.NAZWA, J.NAZWA "
            "FROM FS F JOIN FS_X_POZYCJA P ON P.X_FS = F.ID LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR "
            "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY) "
            "WHERE F.B_FS AND NOT F.B_PROFORMA AND F.%1 ORDER BY F.DATA, F.NR, F.ID, P.LP, P.ID")
                                       .arg(period), true);
        const qint64 floorMs = plain.elapsed();

        out << "invoices / lines: " << invoices << " / " << lines << "; in the file " << shownInvoices << " / "
            << shownLines << " (" << times.Bytes << " bytes)\n";
        kel::bench::PrintJpkFigures(out, times, functionsMs, "both queries", "both functions");
        kel::bench::PrintJpkFloor(out, times, functionsMs, floorMs);
        for (const QString& m : messages.Texts)
            out << "message: " << m << "\n";
        if (times.Bytes <= 0 || shownInvoices != bareInvoices || shownLines != bareLines) {
            out << "the file was not written or the window's rows differ from the bare read (" << bareInvoices
                << " / " << bareLines << ")\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    kel::ui::setMessageSink(nullptr);
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
