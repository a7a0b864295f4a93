// Opens the sales invoice list over 100,000 invoices with 300,000 lines
// (or the numbers given) and reports the time to the first paint of the
// grid (target under 0.3 s), to the footer's sums (the server's aggregate,
// target under 0.5 s), from a filter keystroke to the repaint, and of a
// sort by number (by the server along its index, target under 0.5 s).
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_invoice_list [invoices] [lines]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "bench/support/SalesInvoiceFixture.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "lists/sales/ListFaktury.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>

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
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_invoices"));
        // The receivables go in with their triggers, which keep each
        // invoice's open amount for the sums.
        kel::bench::FillSalesInvoices(c, invoices, lines);
        c.exec(QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, NALEZNOSC, KWOTA, "
                              "TERMINPLATNOSCI) SELECT 3, ID, X_FIRMA, WARTOSCBRUTTO, WARTOSCBRUTTO / 2, "
                              "DATA::date + 14 FROM FS"));
        for (const char* t : {"FIRMA", "FS", "FS_X_POZYCJA", "NALEZNOSC", "FS_NALEZNOSC"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));

        QElapsedTimer t;
        if (qEnvironmentVariableIsSet("KEL_BENCH_PLAN")) {
            // The server's plan of the first opening (all dates, no filter).
            QString sql = SalesInvoiceListSql();
            const QList<QPair<QString, QString>> literals = {
                {QStringLiteral(":TYLKO_PRZYPISANI_KONTRAHENCI"), QStringLiteral("FALSE")},
                {QStringLiteral(":X_FORMAPLATNOSCI"), QStringLiteral("0")},
                {QStringLiteral(":PROFORMA"), QStringLiteral("FALSE")},
                {QStringLiteral(":ZALICZKA"), QStringLiteral("FALSE")},
                {QStringLiteral(":GRUPA_ID"), QStringLiteral("0")},
                {QStringLiteral(":USER_ID"), QStringLiteral("0")},
                {QStringLiteral(":FILTER"), QStringLiteral("''")},
                {QStringLiteral(":ALL"), QStringLiteral("TRUE")},
                {QStringLiteral(":IDS"), QStringLiteral("'{}'")},
                {QStringLiteral(":FV"), QStringLiteral("TRUE")},
                {QStringLiteral(":OD"), QStringLiteral("TIMESTAMP '1900-01-01'")},
                {QStringLiteral(":DO"), QStringLiteral("TIMESTAMP '3000-01-01'")}};
            for (const auto& [name, literal] : literals)
                sql.replace(name, literal);
            QSqlQuery plan(c.database());
            plan.exec(QStringLiteral("EXPLAIN ANALYZE ") + sql);
            while (plan.next())
                out << plan.value(0).toString() << "\n";
            out << plan.lastError().text() << "\n";
        }
        t.start();
        TListFakturyFloatForm form(nullptr, lmBrowse, 0, nullptr);
        form.resize(1200, 700);
        QWidget& viewport = *form.GridListaViewTable->viewport();
        const qint64 firstPaint = kel::bench::ShowUntilFirstPaint(form, viewport, t);
        const int firstBlock = form.QList->totalRowCount();
        // The footer's sums come from the server while the rest of the
        // answer is read from the event loop.
        while (form.Grid->FooterText(QStringLiteral("wartoscbruttorabat")).isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 sums = t.elapsed();
        const int readAtSums = form.QList->totalRowCount();
        const QString footer = form.Grid->FooterText(QStringLiteral("wartoscbruttorabat"));
        const QString count = form.Grid->FooterText(QStringLiteral("numer"));
        while (!form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 wholeAnswer = t.elapsed();
        const int shown = form.QList->totalRowCount();

        // A keystroke in the filter box: the list waits for the typing to
        // pause (450 ms), then queries again. Measured from the timer's
        // end to the repaint, and whole.
        t.restart();
        form.edtZnajdz->setText(QStringLiteral("Klient 0012"));
        bool ran = false;
        QObject::connect(form.tmrFilter, &QTimer::timeout, [&] { ran = true; });
        while (!ran)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        kel::bench::WaitForPaint(viewport);
        const qint64 filterWhole = t.elapsed();
        const qint64 filterRepaint = filterWhole - form.tmrFilter->interval();
        const int filtered = form.QList->totalRowCount();

        // The filter cleared (the list runs again after the typing pause),
        // then a sort at once: the server sorts along the number's index and
        // the first block shows.
        ran = false;
        form.edtZnajdz->clear();
        while (!ran)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        kel::bench::WaitForPaint(viewport);
        const int cleared = form.QList->totalRowCount();
        t.restart();
        form.Grid->SortBy(QStringLiteral("numer"));
        kel::bench::WaitForPaint(viewport);
        const qint64 sorted = t.elapsed();
        const QString firstNumber = form.QList->value(0, QStringLiteral("numer")).toString();
        t.restart();
        form.Grid->SortBy(QStringLiteral("numer"), Qt::DescendingOrder);
        kel::bench::WaitForPaint(viewport);
        const qint64 sortedBack = t.elapsed();
        const QString lastNumber = form.QList->value(0, QStringLiteral("numer")).toString();

        out << "invoices / lines: " << invoices << " / " << lines << " (" << shown << " shown, whole answer read in "
            << wholeAnswer << " ms)\n";
        bool met = kel::bench::Report(out, "open to first paint", firstPaint, 300,
                                      QStringLiteral("(%1 rows read)").arg(firstBlock));
        met &= kel::bench::Report(out, "footer sums shown", sums, 500,
                                  QStringLiteral("(footer %1, %2, %3 rows read then)").arg(footer, count).arg(readAtSums));
        met &= kel::bench::Report(out, "filter keystroke to repaint", filterRepaint, 500,
                                  QStringLiteral("after the typing pause, %1 ms with it (%2 rows)").arg(filterWhole).arg(filtered));
        met &= kel::bench::Report(out, "sort by number", sorted, 500,
                                  QStringLiteral("(%1 rows read before, first %2)").arg(cleared).arg(firstNumber));
        met &= kel::bench::Report(out, "sort by number, descending", sortedBack, 500,
                                  QStringLiteral("(first %1, %2 rows read)").arg(lastNumber).arg(form.QList->totalRowCount()));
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
