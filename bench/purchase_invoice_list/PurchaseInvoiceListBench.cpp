// Opens the purchase invoice list over 50,000 purchase invoices of one
// year (or the number given) with their lines, payables and, for most of
// them, goods receipts, for one month and for the whole year, and reports
// the time to the first paint of the grid and until the whole answer is
// read, each against a bare read of the same statement to its last row
// (ratio). A measurement, no target.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_purchase_invoice_list [invoices]'.
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/PeriodList.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "lists/purchases/ListFakturyZakupu.h"
#include "lists/purchases/PurchaseListQueries.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QTextStream>

namespace {

// The list's statement with the parameters of a period written in, as the
// bare read runs it.
QString statementFor(const QDate& From, const QDate& To)
{
    return kel::bench::WithLiterals(kel::purchaselists::PurchaseInvoiceListSql(), kel::bench::TLiterals{
        {QStringLiteral(":TYLKO_PRZYPISANI_KONTRAHENCI"), QStringLiteral("FALSE")},
        {QStringLiteral(":WYBRANY_MAG"), QStringLiteral("FALSE")},
        {QStringLiteral(":MAGAZYN_ID"), QStringLiteral("0")},
        {QStringLiteral(":ALL_MAG"), QStringLiteral("TRUE")},
        {QStringLiteral(":GRUPA_ID"), QStringLiteral("0")},
        {QStringLiteral(":USER_ID"), QStringLiteral("0")},
        {QStringLiteral(":FILTER"), QStringLiteral("'%'")},
        {QStringLiteral(":B_FK"), QStringLiteral("FALSE")},
        {QStringLiteral(":ALL"), QStringLiteral("TRUE")}} + kel::bench::PeriodLiterals(From, To));
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int invoices = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_purchases"));
        c.exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES) "
                              "SELECT 'Dostawca ' || g, 'Dostawca ' || lpad(g::text, 5, '0') || ' Łódź', "
                              "lpad(g::text, 10, '7'), 'ul. Leśna ' || g FROM generate_series(1, 2000) g"));
        c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES ('Magazyn A'), ('Magazyn B')"));
        c.exec(QStringLiteral("INSERT INTO TOWAR (NAZWA, B_USLUGA) VALUES ('Towar', 0)"));
        // What is measured is the list, not the saving of the documents:
        // they go in with the user triggers off.
        const char* filled[] = {"FZ", "FZ_X_POZYCJA", "PZ", "ZOBOWIAZANIE"};
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        kel::db::Query fz(c, QStringLiteral(
            "INSERT INTO FZ (DATA, NR, NRORG, IDX, X_FIRMA, WARTOSCNETTO, WARTOSCBRUTTO, WARTOSCBRUTTO_PLN, KURSWALUTY, "
            "DATAWYSTAWIENIA, CLO, B_FK) "
            "SELECT TIMESTAMP '2021-01-01' + (g % 365) * INTERVAL '1 day', g || '/2021', 'FV/' || g, g, "
            "(SELECT MIN(ID) FROM FIRMA) + g % 2000, (g % 997) * 2.61, (g % 997) * 3.21, (g % 997) * 3.21, 1, "
            "DATE '2021-01-01' + (g % 365), 0, g % 9 = 0 FROM generate_series(1, :N) g"));
        fz.setParam(QStringLiteral("N"), invoices);
        fz.exec();
        c.exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, ILOSC, CENANETTO, X_TOWAR, X_VAT) "
                              "SELECT ID, 1, 2, 10, (SELECT MIN(ID) FROM TOWAR), 1 FROM FZ"));
        c.exec(QStringLiteral("INSERT INTO ZOBOWIAZANIE (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, ZOBOWIAZANIE, KWOTA) "
                              "SELECT 4, ID, X_FIRMA, WARTOSCBRUTTO, WARTOSCBRUTTO FROM FZ"));
        // Four invoices of five received, alternately into either warehouse.
        c.exec(QStringLiteral("INSERT INTO PZ (DATA, NR, X_FIRMA, X_MAGAZYN, TYP_PRZYJECIA, IDX) "
                              "SELECT F.DATA, F.NR, F.X_FIRMA, (SELECT MIN(ID) FROM MAGAZYN) + F.IDX % 2, 0, F.IDX "
                              "FROM FZ F WHERE F.IDX % 5 <> 0"));
        c.exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) SELECT P.ID, F.ID FROM PZ P JOIN FZ F ON F.IDX = P.IDX"));
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        for (const char* t : {"FIRMA", "FZ", "FZ_X_POZYCJA", "PZ", "PZ_X_FZ", "ZOBOWIAZANIE"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));

        kel::bench::MeasureMonthAndYear<TListFakturyZakupuFloatForm>(out, c, statementFor, 2021,
                                                                     QStringLiteral("purchase invoices: %1").arg(invoices));
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
