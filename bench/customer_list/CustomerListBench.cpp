// Opens the customer list over 100,000 customers with two salespeople each
// and reports the time to the first paint of the grid (target under 0.3 s),
// until the whole list is read (under 1 s) and from the end of the typing
// pause of a filter by NIP digits to the repaint (under 0.3 s); exits with
// 1 when a target is missed. Run it with bench/with-cluster.sh build/bin/bench_customer_list
// (a cluster with the template company database, as scripts/test builds).
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "masterdata/customers/ListKontrahenci.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTextStream>

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_customers"));
        kel::db::Query fill(c, QStringLiteral(
            "INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, MIASTO, FIRMA_ADRES, TELEFON) "
            "SELECT 'Firma handlowa nr ' || g || ' sp. z o.o.', 'Firma ' || lpad(g::text, 6, '0') || ' żółta', "
            "lpad((g * 7)::text, 3, '0') || '-' || lpad((g % 1000)::text, 3, '0') || '-11-22', 'Łódź', "
            "'ul. Długa ' || g, '42 ' || g FROM generate_series(1, :N) g"));
        fill.setParam(QStringLiteral("N"), rows);
        fill.exec();
        c.exec(QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, IMIE, NAZWISKO) VALUES ('b1', 'Jan', 'Nowak'), ('b2', 'Ewa', 'Lis')"));
        c.exec(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) SELECT F.ID, U.ID FROM FIRMA F, "
                              "UZYTKOWNIK U WHERE U.LOGIN IN ('b1', 'b2') AND F.ID > 0"));
        c.exec(QStringLiteral("ANALYZE FIRMA"));
        c.exec(QStringLiteral("ANALYZE FIRMA_X_UZYTKOWNIK"));

        QElapsedTimer t;
        t.start();
        TListKontrahenciFloatForm form(nullptr, lmBrowse, 0);
        form.resize(1000, 600);
        const qint64 firstPaint = kel::bench::ShowUntilFirstPaint(form, *form.GridListaViewTable->viewport(), t);
        while (!form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 whole = t.elapsed();
        const int read = form.QList->totalRowCount();

        // A filter by NIP digits typed into the box.
        QWidget& viewport = *form.GridListaViewTable->viewport();
        const qint64 filtered =
            kel::bench::FilterToRepaint(*form.edtZnajdz, *form.tmrFilter, viewport, QStringLiteral("0070"));

        out << "customers: " << rows << " (two salespeople each)\n";
        bool met = kel::bench::Report(out, "open to first paint", firstPaint, 300);
        met &= kel::bench::Report(out, "whole list read", whole, 1000, QStringLiteral("(%1 rows)").arg(read));
        met &= kel::bench::Report(out, "filter by NIP digits to repaint", filtered, 300,
                                  QStringLiteral("after the typing pause (%1 rows shown)").arg(form.QList->rowCount()));
        if (!met)
            rc = 1;
        form.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
