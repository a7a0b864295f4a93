// Opens the move list over 50,000 moves of one year (or the number given)
// between five warehouses, two lines each with their cost rows, for one
// month and for the whole year, and reports the time to the first paint of
// the grid and until the whole answer is read, each against a bare read of
// the same statement to its last row (ratio). A measurement, no target.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_move_list [moves]'.
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/PeriodList.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "lists/warehouse/ListPrzesuniecia.h"
#include "lists/warehouse/MoveList.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QTextStream>

namespace {

// The list's statement with the parameters of a period written in, as the
// bare read runs it.
QString statementFor(const QDate& From, const QDate& To)
{
    return kel::bench::WithLiterals(MoveListSql(), kel::bench::TLiterals{
        {QStringLiteral(":X_UZYTKOWNIK"), QStringLiteral("-1")},
        {QStringLiteral(":X_PRAWA"), QStringLiteral("401")},
        {QStringLiteral(":MAGAZYN_ID"), QStringLiteral("0")},
        {QStringLiteral(":FILTER"), QStringLiteral("'%'")}} + kel::bench::PeriodLiterals(From, To));
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int moves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_moves"));
        c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) SELECT 'Magazyn ' || g || ' Łódź', TRUE "
                              "FROM generate_series(1, 5) g"));
        c.exec(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL) SELECT 'Towar ' || g, 'T' || g "
                              "FROM generate_series(1, 500) g"));
        // What is measured is the list, not the saving of the moves: they
        // go in with the user triggers off.
        const char* filled[] = {"MM", "MM_X_TOWAR", "KOSZT"};
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        // Every move goes from one warehouse to the next of the five.
        kel::bench::Run(c, QStringLiteral(
            "INSERT INTO MM (DATA, NR, IDX, X_MAGAZYN1, X_MAGAZYN2, X_UZYTKOWNIK, IMIENAZWISKO, CLO) "
            "SELECT TIMESTAMP '2021-01-01 10:00' + (g % 365) * INTERVAL '1 day', g || '/2021', g, "
            "(SELECT MIN(ID) FROM MAGAZYN) + g % 5, (SELECT MIN(ID) FROM MAGAZYN) + (g + 1) % 5, -1, "
            "'Magazynier Żółkiewski', CASE WHEN g % 20 = 0 THEN 3.50 ELSE 0 END "
            "FROM generate_series(1, :N) g"),
            {moves});
        c.exec(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, CENANETTO, LP) "
                              "SELECT M.ID, (SELECT MIN(ID) FROM TOWAR) + (M.IDX * 7 + L) % 500, 1 + L, 0, L "
                              "FROM MM M CROSS JOIN generate_series(1, 2) L"));
        c.exec(QStringLiteral("INSERT INTO KOSZT (X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, "
                              "KOSZT, X_TOWAR, WYD_TYP, DATA) "
                              "SELECT L.ID, 10, 0, L.ILOSC, 8.10, L.ILOSC * 8.10, L.X_TOWAR, 9, M.DATA "
                              "FROM MM_X_TOWAR L JOIN MM M ON M.ID = L.X_MM"));
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        for (const char* t : {"MAGAZYN", "MM", "MM_X_TOWAR", "KOSZT"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));

        kel::bench::MeasureMonthAndYear<TListPrzesunieciaFloatForm>(out, c, statementFor, 2021,
                                                                    QStringLiteral("moves: %1").arg(moves));
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
