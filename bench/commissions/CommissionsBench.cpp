// The commission calculation over 20,000 sales invoice lines (or the number
// given) paid in March of the last whole year, of 500 customers each handled by the measured
// salesperson and two others, half of them with a goods list of their own.
// Times (a) "OBLICZ PROWIZJĘ" of the commission window, kind 0, to its
// grids filled and painted (view 0, the settlement list; then view 1, the
// month list with the first month's lines), and (b) a bare read of the
// same source rows: the paid lines with their invoice, settlement and
// salesperson in one plain SELECT read to the last row; prints both and
// their ratios. Exits with 1 when the settlement list misses a paid
// invoice.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_commissions [invoice lines]'.
#include "bench/CompanyBench.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/Query.h"
#include "reports/base/ReportGrid.h"
#include "reports/commissions/RaportProwizje.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int perInvoice = 4;
    const int invoices = std::max(1, lines / perInvoice);
    // March of the last whole year: the period panel goes up to this year.
    const int year = QDate::currentDate().year() - 1;
    const QDate march(year, 3, 1);
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_commissions"));
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) { kel::bench::Run(c, Sql, Params); };
        QElapsedTimer fill;
        fill.start();
        run(QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, IMIE, NAZWISKO) "
                           "SELECT 'handlowiec' || g, 'Jan', 'Handlowiec ' || lpad(g::text, 2, '0') "
                           "FROM generate_series(1, 10) g"));
        run(QStringLiteral("CREATE TEMP TABLE BU AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                           "FROM UZYTKOWNIK WHERE LOGIN LIKE 'handlowiec%'"));
        run(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP) "
                           "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 4, '0') || ' Łódź', lpad(g::text, 10, '7') "
                           "FROM generate_series(1, 500) g"));
        run(QStringLiteral("CREATE TEMP TABLE BF AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                           "FROM FIRMA WHERE NAZWA LIKE 'Odbiorca %'"));
        run(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, CENA_MIN, CENA_MAX) "
                           "SELECT 'Towar ' || lpad(g::text, 4, '0') || ' żółty', 'T' || lpad(g::text, 4, '0'), 0, "
                           "CASE WHEN g % 2 = 0 THEN 10 END, CASE WHEN g % 2 = 0 THEN 30 END "
                           "FROM generate_series(1, 400) g"));
        run(QStringLiteral("CREATE TEMP TABLE BT AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                           "FROM TOWAR WHERE NAZWA LIKE 'Towar % żółty'"));
        // Every customer is the measured salesperson's (N = 0) and two
        // others'; his terms differ by customer.
        run(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK, DNIPLATNOSCI, PROG, PROGPROC) "
                           "SELECT F.ID, U.ID, F.N % 3 * 5, 2000 + F.N % 4 * 1000, 50 + F.N % 5 * 10 "
                           "FROM BF F JOIN BU U ON U.N IN (0, 1 + F.N % 9, 1 + (F.N + 4) % 9)"));
        // Half the customers give him every other goods item only.
        run(QStringLiteral("INSERT INTO UZYTKOWNIK_X_FIRMA_X_TOWAR (X_UZYTKOWNIK, X_FIRMA, X_TOWAR) "
                           "SELECT (SELECT ID FROM BU WHERE N = 0), F.ID, T.ID FROM BF F JOIN BT T ON T.N % 2 = 0 "
                           "WHERE F.N % 2 = 0"));

        // The documents go in as rows with their user triggers off: what is
        // measured is the calculation, not the saving of what it reads.
        const char* filled[] = {"FS", "FS_X_POZYCJA", "NALEZNOSC", "ROZLICZENIENALEZNOSCI"};
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        // Invoices of February and March, due two weeks on, their lines at
        // prices in and out of the goods' ranges.
        run(QStringLiteral("INSERT INTO FS (DATA, DATASPRZEDAZY, TERMINPLATNOSCI, B_FS, B_PF, NR, IDX, X_FIRMA, "
                           "KURSWALUTY, X_UZYTKOWNIK, B_PROFORMA, B_ZALICZKA, IMIENAZWISKO) "
                           "SELECT D, CAST(D AS date), CAST(D AS date) + 14, TRUE, FALSE, 'F/' || g, g, "
                           "(SELECT ID FROM BF WHERE N = g % 500), 1, -1, FALSE, FALSE, 'Jan Wystawiający' "
                           "FROM generate_series(1, CAST(:N AS integer)) g "
                           "CROSS JOIN LATERAL (SELECT make_timestamp(CAST(:Y AS integer), 2, 1, 9, 0, 0) "
                           "                           + g * (INTERVAL '47 days' / CAST(:N2 AS integer)) AS D) T"),
            {invoices, year, invoices});
        run(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, VAT, "
                           "WARTOSCNETTO, WARTOSCBRUTTO, X_VAT) "
                           "SELECT F.ID, L, T.ID, Q, P, round(P * 1.23, 2), 0.23, Q * P, round(Q * P * 1.23, 2), 1 "
                           "FROM FS F CROSS JOIN generate_series(1, %1) L "
                           "JOIN BT T ON T.N = (F.IDX * 7 + L * 13) % 400 "
                           "CROSS JOIN LATERAL (SELECT 1 + (F.IDX + L) % 4 AS Q, 5 + (F.IDX * 3 + L) % 35 AS P) X "
                           "WHERE F.NR LIKE 'F/%'")
                .arg(perInvoice));
        run(QStringLiteral("UPDATE FS F SET WARTOSCNETTO = S.N, WARTOSCBRUTTO = S.B, WARTOSCNETTO_PLN = S.N, "
                           "WARTOSCBRUTTO_PLN = S.B FROM (SELECT X_FS, SUM(WARTOSCNETTO) AS N, SUM(WARTOSCBRUTTO) AS B "
                           "FROM FS_X_POZYCJA GROUP BY X_FS) S WHERE S.X_FS = F.ID AND F.NR LIKE 'F/%'"));
        run(QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, KWOTA, NALEZNOSC, TERMINPLATNOSCI, TYPDOKUMENTU, "
                           "X_DOKUMENT, X_FIRMA, X_UZYTKOWNIK, X_WALUTA, NR) "
                           "SELECT F.DATA, 'Faktura ' || F.NR, 0, F.WARTOSCBRUTTO, F.TERMINPLATNOSCI, 3, F.ID, F.X_FIRMA, "
                           "-1, -1, F.NR FROM FS F WHERE F.NR LIKE 'F/%'"));
        // Each paid in March, some late; every fifth in two parts.
        run(QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, KWOTA, DATAROZLICZENIA, DATAOPERACJI, "
                           "X_WALUTA, TYPDOKUMENTU, X_DOKUMENT) "
                           "SELECT N.ID, CASE WHEN N.ID % 5 = 0 THEN round(N.NALEZNOSC * (0.6 - 0.2 * (P - 1)), 2) "
                           "                  ELSE N.NALEZNOSC END, "
                           "       D, D, -1, 7, 0 "
                           "FROM NALEZNOSC N CROSS JOIN generate_series(1, 2) P "
                           "CROSS JOIN LATERAL (SELECT GREATEST(CAST(:A AS date), LEAST(CAST(:B AS date), "
                           "                   N.TERMINPLATNOSCI + (N.ID % 50) - 10 + P)) AS D) T "
                           "WHERE N.TYPDOKUMENTU = 3 AND (P = 1 OR N.ID % 5 = 0)"),
            {march, march.addMonths(1).addDays(-1)});
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        for (const char* t : {"UZYTKOWNIK", "FIRMA", "TOWAR", "FIRMA_X_UZYTKOWNIK", "UZYTKOWNIK_X_FIRMA_X_TOWAR", "FS",
                              "FS_X_POZYCJA", "NALEZNOSC", "ROZLICZENIENALEZNOSCI"})
            run(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
        const int paidLines = kel::bench::scalar(
            c, QStringLiteral("SELECT COUNT(*) FROM ROZLICZENIENALEZNOSCI R JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
                              "JOIN FS_X_POZYCJA L ON L.X_FS = N.X_DOKUMENT WHERE N.TYPDOKUMENTU = 3 "
                              "AND R.DATAROZLICZENIA >= '%1' AND R.DATAROZLICZENIA < '%2'")
                .arg(march.toString(Qt::ISODate), march.addMonths(1).toString(Qt::ISODate)));
        const int paidInvoices = kel::bench::scalar(
            c, QStringLiteral("SELECT COUNT(DISTINCT N.X_DOKUMENT) FROM ROZLICZENIENALEZNOSCI R "
                              "JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC WHERE N.TYPDOKUMENTU = 3 "
                              "AND R.DATAROZLICZENIA >= '%1' AND R.DATAROZLICZENIA < '%2'")
                .arg(march.toString(Qt::ISODate), march.addMonths(1).toString(Qt::ISODate)));
        const int salesperson = kel::bench::scalar(c, QStringLiteral("SELECT ID FROM BU WHERE N = 0"));
        out << "invoice lines paid in March " << year << ": " << paidLines << " (of " << paidInvoices << " invoices), filled in "
            << fill.elapsed() << " ms\n";
        out.flush();

        // (a) "OBLICZ PROWIZJĘ" over March, kind 0, to the grids painted.
        LoadPrawa();
        LoadPrawaUzytkownika();
        TRaportProwizjeForm form({.WindowType = dwtRaportProwizje, .Connection = OpenTransactionConnection(nullptr, true)});
        form.resize(1200, 720);
        bool canShow = true;
        form.PrepareShow(canShow);
        QElapsedTimer shown;
        shown.start();
        kel::bench::ShowUntilFirstPaint(form, *form.gridRozliczenia->View->viewport(), shown);
        form.cmbHandlowiec->setCurrentIndex(form.cmbHandlowiec->findData(salesperson));
        form.OkresPanel->SetOkresRodzaj(orMonth);
        form.OkresPanel->SetCRokChecked(true);
        form.OkresPanel->SetCRokValue(year);
        form.OkresPanel->SetCMiesiacValue(3);
        QElapsedTimer t;
        t.start();
        const bool ran = form.Compute();
        kel::bench::WaitForPaint(*form.gridRozliczenia->View->viewport());
        const qint64 settlementsMs = t.elapsed();
        QSet<int> listed;
        for (int r = 0; r < form.gridRozliczenia->RowCount(); ++r)
            listed.insert(form.gridRozliczenia->Value(r, QStringLiteral("X_FS")).toInt());
        const QString total = form.lblProwizja->text();
        const int settlementRows = form.gridRozliczenia->RowCount();

        form.cmbWidok->setCurrentIndex(1);
        t.restart();
        const bool ranMonths = form.Compute();
        kel::bench::WaitForPaint(*form.gridPozycje->View->viewport());
        const qint64 monthsMs = t.elapsed();

        // (b) The same source rows read bare: each paid line with its
        // invoice, settlement and the salesperson's terms, no commission.
        t.restart();
        kel::db::Query bare(c, QStringLiteral(
            "SELECT R.ID, R.DATAROZLICZENIA, R.KWOTA, N.NALEZNOSC, N.TERMINPLATNOSCI, F.ID AS X_FS, F.NR, F.DATA, "
            "       F.X_FIRMA, F.KURSWALUTY, L.ID AS X_POZYCJA, L.X_TOWAR, L.ILOSC, L.CENANETTO, L.WARTOSCNETTO, "
            "       H.X_UZYTKOWNIK, H.DNIPLATNOSCI, H.PROG, H.PROGPROC "
            "  FROM ROZLICZENIENALEZNOSCI R "
            "  JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
            "  JOIN FS F ON F.ID = N.X_DOKUMENT "
            "  JOIN FS_X_POZYCJA L ON L.X_FS = F.ID "
            "  JOIN FIRMA_X_UZYTKOWNIK H ON H.X_FIRMA = F.X_FIRMA AND H.X_UZYTKOWNIK = :U "
            " WHERE N.TYPDOKUMENTU = 3 AND R.DATAROZLICZENIA >= :OD AND R.DATAROZLICZENIA < :DO"));
        bare.setParam(QStringLiteral("U"), salesperson);
        bare.setParam(QStringLiteral("OD"), QDateTime(march, QTime(0, 0)));
        bare.setParam(QStringLiteral("DO"), QDateTime(march.addMonths(1), QTime(0, 0)));
        bare.open();
        int bareRows = 0;
        for (bool more = bare.first(); more; more = bare.next())
            ++bareRows;
        const qint64 bareMs = t.elapsed();

        out << "OBLICZ PROWIZJĘ, settlement list: " << settlementsMs << " ms (" << settlementRows
            << " rows of " << listed.size() << " invoices, PROWIZJA: " << total << ")\n"
            << "OBLICZ PROWIZJĘ, month list:      " << monthsMs << " ms (" << form.gridMiesiace->RowCount()
            << " months, " << form.gridPozycje->RowCount() << " lines of the first)\n"
            << "bare read of the source rows:     " << bareMs << " ms (" << bareRows << " rows)\n"
            << "ratio, settlement list:           " << kel::bench::Ratio(settlementsMs, bareMs) << "\n"
            << "ratio, month list:                " << kel::bench::Ratio(monthsMs, bareMs) << "\n";
        if (!ran || !ranMonths || listed.size() != paidInvoices) {
            out << "the settlement list lists " << listed.size() << " of " << paidInvoices << " paid invoices\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
