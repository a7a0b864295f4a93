// The second variant of the VAT register file over the invoice list's
// fixture (100,000 sales invoices and receipts with 300,000 lines, or the
// numbers given) with purchase invoices added (20,000 with two lines each,
// or the number given), all in one period of six years: (a) the whole
// export in the "JPK-Vat" window, from "Wykonaj" in its dialog through
// both registers into the grids to the file written, (b) of that the build
// and the write alone, (c) a bare read of the same rows, jpk_vat_sprzedaz
// and jpk_vat_zakup with the same flags to their last row by a plain
// query; the ratios a/c and b/c. No target: the ratios are the
// measurement. Exits with 1 when the file was not written or its rows
// differ from the bare read.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_jpk_vat2 [invoices] [lines] [purchases]'.
#include "bench/support/BareRead.h"
#include "bench/support/JpkExportBench.h"
#include "bench/support/SalesInvoiceFixture.h"
#include "exchange/jpk/RaportJPKVat.h"
#include "platform/db/Query.h"
#include "reports/base/ReportGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Purchase invoices of the same suppliers spread over the same six years,
// two lines each at the first rate, put in with the user triggers off.
void fillPurchaseInvoices(kel::db::Connection& c, int Invoices)
{
    const char* filled[] = {"FZ", "FZ_X_POZYCJA"};
    for (const char* t : filled)
        c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
    kel::db::Query fz(c, QStringLiteral(
        "INSERT INTO FZ (DATA, DATAWYSTAWIENIA, NR, NRORG, IDX, X_FIRMA, X_UZYTKOWNIK, KURSWALUTY) "
        "SELECT TIMESTAMP '2020-01-01' + (g % 2190) * INTERVAL '1 day', "
        "DATE '2020-01-01' + (g % 2190) - 2, g, 'FZ ' || g || '/' || (2020 + (g % 2190) / 365), g, "
        "(SELECT MIN(ID) FROM FIRMA) + g % 2000, -1, 1 FROM generate_series(1, :N) g"));
    fz.setParam(QStringLiteral("N"), Invoices);
    fz.exec();
    kel::db::Query pos(c, QStringLiteral(
        "INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
        "SELECT F.ID, L.LP, NULL, 1, L.LP, 12.5 FROM FZ F CROSS JOIN (VALUES (1), (2)) AS L(LP)"));
    pos.exec();
    for (const char* t : filled)
        c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int invoices = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300000;
    const int purchases = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 20000;
    int rc = 0;
    kel::bench::TKeptMessages messages;
    try {
        kel::db::Connection& c = kel::bench::ConnectJpkBenchCompany(&app, QStringLiteral("bench_jpk_vat2"), messages);
        kel::bench::FillSalesInvoices(c, invoices, lines);
        fillPurchaseInvoices(c, purchases);
        // A company the file's header takes, parties with valid NIPs.
        kel::bench::SetJpkBenchCompany(c);
        // This window requires the flat number too.
        c.exec(QStringLiteral("UPDATE PODMIOT SET NR_LOKALU = '5'"));
        c.exec(QStringLiteral("UPDATE FIRMA SET NIP = '123-456-32-18'"));
        for (const char* t : {"FIRMA", "FS", "FS_X_POZYCJA", "FZ", "FZ_X_POZYCJA"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));
        const QDate from(2020, 1, 1), to(2025, 12, 31);

        QTemporaryDir dir;
        TRaportJPKVatForm form(nullptr, 0);
        const kel::bench::TJpkExportTimes times =
            kel::bench::RunJpkExport(form, from, to, dir.filePath(QStringLiteral("JPK_VAT2.xml")));
        const int shownSales = form.gridSprzedaz->RowCount();
        const int shownPurchases = form.gridZakup->RowCount();

        // The same rows by a plain query, the window's flags (all seven on)
        // as literals.
        QElapsedTimer bare;
        bare.start();
        const QString period =
            QStringLiteral("DATE '%1', DATE '%2'").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        const int bareSales =
            kel::bench::BareRead(
                c, QStringLiteral("select * from jpk_vat_sprzedaz( %1, true, true, true, true, true )").arg(period), true)
                .Rows;
        const int barePurchases =
            kel::bench::BareRead(c, QStringLiteral("select * from jpk_vat_zakup( %1, true, true )").arg(period), true)
                .Rows;

        const qint64 functionsMs = bare.elapsed();

        // The floor: the same sales and purchase documents with their party
        // and their lines, read plainly from the tables in the file's order.
        const QString range = QStringLiteral("DATA >= DATE '%1' AND DATA < DATE '%2' + 1")
                                  .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        QElapsedTimer plain;
        plain.start();
        for (const char* t : {"FS", "FZ"}) {
            const QString table = QString::fromLatin1(t);
            kel::bench::BareRead(c, QStringLiteral(
                "SELECT D.ID, D.NR, D.DATA, D.KURSWALUTY, FI.NAZWA, FI.NIP, FI.FIRMA_ADRES, FI.KOD, FI.MIASTO "
                "FROM %1 D LEFT JOIN FIRMA FI ON FI.ID = D.X_FIRMA WHERE D.%2 ORDER BY D.DATA, D.NR, D.ID")
                                        .arg(table, range), true);
            kel::bench::BareRead(c, QStringLiteral(
                "SELECT P.ID, P.X_VAT, P.ILOSC, P.CENANETTO, P.CENABRUTTO, P.RABAT, P.VAT, T.B_USLUGA "
                "FROM %1 D JOIN %1_X_POZYCJA P ON P.X_%1 = D.ID LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR WHERE D.%2")
                                        .arg(table, range), true);
        }
        const qint64 floorMs = plain.elapsed();

        out << "sales invoices / lines / purchase invoices: " << invoices << " / " << lines << " / " << purchases
            << "; in the file " << shownSales << " sales and " << shownPurchases << " purchase rows (" << times.Bytes
            << " bytes)\n";
        kel::bench::PrintJpkFigures(out, times, functionsMs, "both registers", "both functions");
        kel::bench::PrintJpkFloor(out, times, functionsMs, floorMs);
        for (const QString& m : messages.Texts)
            out << "message: " << m << "\n";
        if (times.Bytes <= 0 || shownSales != bareSales || shownPurchases != barePurchases) {
            out << "the file was not written or the window's rows differ from the bare read (" << bareSales << " / "
                << barePurchases << ")\n";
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
