// Opens the sales offer list over 50,000 offers of one year (or the number
// given) with three lines each, and reports the time to the first paint of
// the year and, after a filter keystroke's typing pause, to the repaint,
// each against a bare read of the same statement to its last row (ratio).
// A measurement, no target.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_offer_list [offers]'.
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "lists/orders/ListOS.h"
#include "lists/orders/OfferListQueries.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

namespace {

// Wraps the text in single quotes and doubles each quote inside it, so that it stays one SQL
// literal: O'Neil becomes 'O''Neil'.
QString quoted(const QString& Text)
{
    // QString::replace changes the string in place, so the work is done on a copy.
    QString t = Text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The list's statement with the parameters of the period and filter
// written in, as the bare read runs it.
QString statementFor(const QDate& From, const QDate& To, const QString& Filter)
{
    // Each name listed here has to be spelled as in OfferListSql(); the period's own parameters
    // are added by PeriodLiterals.
    return kel::bench::WithLiterals(kel::offers::OfferListSql(), kel::bench::TLiterals{
        {QStringLiteral(":TYLKO_PRZYPISANI_KONTRAHENCI"), QStringLiteral("FALSE")},
        {QStringLiteral(":USER_ID"), QStringLiteral("0")},
        {QStringLiteral(":FILTER"), quoted(Filter)}} + kel::bench::PeriodLiterals(From, To));
}

} // namespace

// Returns 2 without a template cluster, 1 when an exception ended the run and 0 otherwise. The
// times themselves never change the code.
int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // Text that is no number gives 0, and generate_series(1, 0) then yields no offers.
    const int offers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_offers"));
        // The padded number makes names of equal length, such as "Klient 00012 Łódź", which the
        // filter below relies on. In the tax number lpad fills short numbers and cuts long ones: g
        // = 5 gives 705-115-25-35, while 123 and 1234 both give 712-123-12-12, so these numbers
        // are not unique.
        c.exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES) "
                              "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 5, '0') || ' Łódź', "
                              "'7' || lpad(g::text, 2, '0') || '-' || lpad(g::text, 3, '1') || '-' || lpad(g::text, 2, '2') "
                              "|| '-' || lpad(g::text, 2, '3'), 'ul. Polna ' || g FROM generate_series(1, 2000) g"));
        c.exec(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL) SELECT 'Towar ' || g, 'T' || g "
                              "FROM generate_series(1, 500) g"));
        // What is measured is the list, not the saving of the offers: they
        // go in with the user triggers off.
        const char* filled[] = {"OS", "OS_X_POZYCJA"};
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        // The remainder g % 365 spreads the offers over the days of 2021: g = 364 falls on 31
        // December and g = 365 on 1 January again. Customers are reached by adding g % 2000 to the
        // lowest ID, which needs the IDs of the 2,000 rows to be consecutive. With 50,000 offers
        // each customer gets 25. Every fourth offer is in gross prices.
        kel::db::Query os(c, QStringLiteral(
            "INSERT INTO OS (DATA, DATADOSTAWY, NR, IDX, X_FIRMA, X_WALUTA, KURSWALUTY, X_UZYTKOWNIK, IMIENAZWISKO, "
            "WARTOSCNETTO, WARTOSCBRUTTO, B_BRUTTO) "
            "SELECT TIMESTAMP '2021-01-01 09:00' + (g % 365) * INTERVAL '1 day', "
            "TIMESTAMP '2021-01-08 09:00' + (g % 365) * INTERVAL '1 day', g || '/2021', g, "
            "(SELECT MIN(ID) FROM FIRMA WHERE NAZWA LIKE 'Odbiorca %') + g % 2000, -1, 1, -1, 'Jan Kowalski', (g % 997) * 2.61, (g % 997) * 3.21, "
            "g % 4 = 0 FROM generate_series(1, :N) g"));
        os.setParam(QStringLiteral("N"), offers);
        os.exec();
        // The step of 7 varies the goods from offer to offer: offer 1 takes the goods at offsets
        // 8, 9 and 10, in quantities 1, 2 and 3.
        c.exec(QStringLiteral("INSERT INTO OS_X_POZYCJA (X_OS, LP, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, X_VAT) "
                              "SELECT O.ID, L, (SELECT MIN(ID) FROM TOWAR WHERE NAZWA LIKE 'Towar %') + (O.IDX * 7 + L) % 500, L, 10, "
                              "12.30, (SELECT MIN(ID) FROM VAT WHERE ID > 0) "
                              "FROM OS O CROSS JOIN generate_series(1, 3) L"));
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        // Gives the planner statistics of the freshly loaded rows; without them it could choose
        // plans by estimates from before the load.
        for (const char* t : {"FIRMA", "OS", "OS_X_POZYCJA"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));
        const int lines = kel::db::queryValue(c, QStringLiteral("SELECT COUNT(*) FROM OS_X_POZYCJA")).toInt();
        CurrentUserId = -1;

        const QDate from(2021, 1, 1), last(2021, 12, 31);
        const QString filter = QStringLiteral("Klient 0012");
        // The statement gets the day after the last one as its end, 1 January 2022, while the
        // panel below gets 31 December itself. The filter "Klient 0012" begins the names 00120 to
        // 00129, so ten customers, or 250 of 50,000 offers.
        const kel::bench::TBareRead bareYear = kel::bench::BareRead(c, statementFor(from, last.addDays(1), QString()));
        const kel::bench::TBareRead bareFilter = kel::bench::BareRead(c, statementFor(from, last.addDays(1), filter));

        // The period panel keeps the last period chosen: the run sets its own.
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
        QElapsedTimer t;
        // The clock starts before the form is built, so the first paint includes its construction
        // and the setting of the period.
        t.start();
        TListOSFloatForm form(nullptr, lmBrowse, 0, nullptr);
        form.resize(1200, 700);
        form.OkresPanel->SetCOkresChecked(true);
        form.OkresPanel->SetCDataOdValue(from);
        form.OkresPanel->SetCDataDoValue(last);
        QWidget& viewport = *form.GridListaViewTable->viewport();
        QObject::connect(form.QList, &kel::db::QueryModel::readFailed,
                         [&](const QString& Message) { out << "a block could not be read: " << Message << "\n"; });
        const qint64 firstPaint = kel::bench::ShowUntilFirstPaint(form, viewport, t);
        // The model reads on through the event loop, so events must be processed until it is
        // complete; only then is the row count below that of the whole answer.
        while (!form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The clock was not restarted, so this time includes the first paint.
        const qint64 whole = t.elapsed();
        const int listed = form.QList->totalRowCount();

        // The form's own search box and filter timer are used, so the repaint comes about as it
        // does for a user.
        const qint64 filterRepaint = kel::bench::FilterToRepaint(*form.edtZnajdz, *form.tmrFilter, viewport, filter);
        while (!form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int filtered = form.QList->totalRowCount();

        out << "offers: " << offers << " with " << lines << " lines\n";
        // Rows read and rows listed stand side by side, so that a ratio between two different
        // answers can be noticed; a difference does not fail the run.
        out << "whole year: " << bareYear.Rows << " rows (" << listed << " listed); bare read " << bareYear.Ms
            << " ms; first paint " << firstPaint << " ms (ratio " << kel::bench::Ratio(firstPaint, bareYear.Ms)
            << "); whole answer " << whole << " ms (ratio " << kel::bench::Ratio(whole, bareYear.Ms) << ")\n";
        out << "filter \"" << filter << "\": " << bareFilter.Rows << " rows (" << filtered << " listed); bare read "
            << bareFilter.Ms << " ms; repaint after the typing pause " << filterRepaint << " ms (ratio "
            << kel::bench::Ratio(filterRepaint, bareFilter.Ms) << ")\n";
        form.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Stands after the try block, so the database is dropped after a failure too, and the form is
    // already destroyed by then.
    kel::test::dropCreatedDatabases();
    return rc;
}
