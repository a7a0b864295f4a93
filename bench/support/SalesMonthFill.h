#pragma once
// The sales of a month as the turnover and profitability benchmarks read
// them: customers, goods in twenty groups, two receipts at two prices per
// goods item, invoices of March 2030 (and a tenth as many in February) of
// a number of lines each with their PLN totals, an issue per invoice
// linked to it, and one cost row per issue line, two for every third. The
// rows go in with their user triggers off (what is measured is the reading,
// not the saving) and the tables are analysed afterwards. Temporary tables
// BT (goods) and BF (customers) number the rows from 0 for what follows.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kel::bench {

struct SalesMonth {
    int Goods = 2000;
    int Customers = 500;
    int Invoices = 5000;    // in March
    int Before = 500;       // in February
    int PerInvoice = 10;    // lines of each invoice
};

inline void RunFill(db::Connection& C, const QString& Sql, const QVariantList& Params = {})
{
    db::Query q(C, Sql);
    q.setParams(Params);
    q.exec();
}

// Turns the user triggers of the tables off (On false) or on again.
inline void SetFillTriggers(db::Connection& C, const QStringList& Tables, bool On)
{
    for (const QString& t : Tables)
        RunFill(C, QStringLiteral("ALTER TABLE %1 %2 TRIGGER USER").arg(t, On ? QStringLiteral("ENABLE")
                                                                              : QStringLiteral("DISABLE")));
}

inline void AnalyzeFill(db::Connection& C, const QStringList& Tables)
{
    for (const QString& t : Tables)
        RunFill(C, QStringLiteral("ANALYZE %1").arg(t));
}

inline void FillSalesMonth(db::Connection& C, const SalesMonth& M)
{
    RunFill(C, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', TRUE)"));
    RunFill(C, QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP) "
                              "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 5, '0') || ' Łódź', "
                              "lpad(g::text, 10, '7') FROM generate_series(1, CAST(:N AS integer)) g"),
            {M.Customers});
    RunFill(C, QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) SELECT 'Grupa ' || lpad(g::text, 2, '0') "
                              "FROM generate_series(1, 20) g"));
    RunFill(C, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA) "
                              "SELECT 'Towar handlowy ' || lpad(g::text, 5, '0') || ' żółty', 'T' || lpad(g::text, 5, '0'), 0 "
                              "FROM generate_series(1, CAST(:N AS integer)) g"),
            {M.Goods});
    RunFill(C, QStringLiteral("CREATE TEMP TABLE BT AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                              "FROM TOWAR WHERE NAZWA LIKE 'Towar handlowy %'"));
    RunFill(C, QStringLiteral("CREATE TEMP TABLE BF AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                              "FROM FIRMA WHERE NAZWA LIKE 'Odbiorca %'"));
    RunFill(C, QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) "
                              "SELECT T.ID, (SELECT MIN(ID) FROM GRUPATOWAROW WHERE NAZWA LIKE 'Grupa %') + T.N % 20, TRUE "
                              "FROM BT T"));

    const QStringList filled = {QStringLiteral("PZ"),         QStringLiteral("PZ_X_TOWAR"), QStringLiteral("FS"),
                                QStringLiteral("FS_X_POZYCJA"), QStringLiteral("WZ"),       QStringLiteral("WZ_X_TOWAR"),
                                QStringLiteral("WZ_X_FS"),    QStringLiteral("KOSZT")};
    SetFillTriggers(C, filled, false);
    const QString warehouse = QStringLiteral("(SELECT ID FROM MAGAZYN WHERE NAZWA = 'Główny')");
    RunFill(C, QStringLiteral("INSERT INTO PZ (DATA, NR, IDX, X_MAGAZYN, TYP_PRZYJECIA, X_UZYTKOWNIK) "
                              "SELECT TIMESTAMP '2030-01-05 08:00' + g * INTERVAL '1 day', 'P/' || g, g, %1, 0, -1 "
                              "FROM generate_series(1, 2) g")
                   .arg(warehouse));
    RunFill(C, QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                              "SELECT P.ID, T.ID, 100000, 4 + P.IDX + T.N % 7, T.N + 1 FROM PZ P CROSS JOIN BT T"));
    RunFill(C, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, KURSWALUTY, X_UZYTKOWNIK, "
                              "B_PROFORMA, B_ZALICZKA) "
                              "SELECT CASE WHEN g <= B THEN TIMESTAMP '2030-02-01 09:00' + g * (INTERVAL '27 days' / B) "
                              "            ELSE TIMESTAMP '2030-03-01 09:00' + (g - B) * (INTERVAL '30 days' / N) END, "
                              "TRUE, FALSE, 'F/' || g, g, (SELECT ID FROM BF WHERE N = g % CAST(:C AS integer)), 1, -1, "
                              "FALSE, FALSE "
                              "FROM (SELECT CAST(:B AS integer) AS B, CAST(:N AS integer) AS N) P, "
                              "generate_series(1, P.B + P.N) g"),
            {M.Customers, M.Before, M.Invoices});
    RunFill(C, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, VAT, "
                              "WARTOSCNETTO, WARTOSCBRUTTO, X_VAT) "
                              "SELECT F.ID, L, T.ID, Q.Q, 15 + T.N % 9, (15 + T.N % 9) * 1.23, 0.23, "
                              "Q.Q * (15 + T.N % 9), round(Q.Q * (15 + T.N % 9) * 1.23, 2), 1 "
                              "FROM FS F CROSS JOIN generate_series(1, CAST(:L AS integer)) L "
                              "JOIN BT T ON T.N = (F.IDX * 7 + L * 13) % CAST(:G AS integer) "
                              "CROSS JOIN LATERAL (SELECT 1 + (F.IDX + L) % 4 AS Q) Q"),
            {M.PerInvoice, M.Goods});
    RunFill(C, QStringLiteral("UPDATE FS F SET WARTOSCNETTO = S.N, WARTOSCBRUTTO = S.B, WARTOSCNETTO_PLN = S.N, "
                              "WARTOSCBRUTTO_PLN = S.B "
                              "FROM (SELECT X_FS, SUM(WARTOSCNETTO) AS N, SUM(WARTOSCBRUTTO) AS B FROM FS_X_POZYCJA "
                              "      GROUP BY X_FS) S WHERE S.X_FS = F.ID"));
    RunFill(C, QStringLiteral("INSERT INTO WZ (DATA, NR, IDX, X_FIRMA, X_MAGAZYN, TYP_WYDANIA, X_UZYTKOWNIK) "
                              "SELECT F.DATA, 'W/' || F.IDX, F.IDX, F.X_FIRMA, %1, 0, -1 FROM FS F WHERE F.NR LIKE 'F/%'")
                   .arg(warehouse));
    RunFill(C, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) "
                              "SELECT W.ID, F.ID FROM WZ W JOIN FS F ON F.NR = 'F/' || W.IDX WHERE W.NR LIKE 'W/%'"));
    RunFill(C, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP, X_FS_X_POZYCJA) "
                              "SELECT L.X_WZ, P.X_TOWAR, P.ILOSC, P.LP, P.ID "
                              "FROM WZ_X_FS L JOIN FS_X_POZYCJA P ON P.X_FS = L.X_FS"));
    // One unit of every third line from the earlier receipt, the rest from
    // the later.
    RunFill(C, QStringLiteral(
        "INSERT INTO KOSZT (X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, KOSZT, X_TOWAR, "
        "WYD_TYP, DATA) "
        "SELECT X.ID, 10, R.ID, S.Q, R.CENANETTO, S.Q * R.CENANETTO, X.X_TOWAR, 11, W.DATA "
        "FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ "
        "CROSS JOIN LATERAL (SELECT 1 AS K, CASE WHEN X.ID % 3 = 0 AND X.ILOSC > 1 THEN 1 ELSE X.ILOSC END AS Q "
        "                    UNION ALL "
        "                    SELECT 2, X.ILOSC - 1 WHERE X.ID % 3 = 0 AND X.ILOSC > 1) S "
        "JOIN PZ P ON P.IDX = S.K AND P.NR LIKE 'P/%' "
        "JOIN PZ_X_TOWAR R ON R.X_PZ = P.ID AND R.X_TOWAR = X.X_TOWAR"));
    SetFillTriggers(C, filled, true);
    AnalyzeFill(C, QStringList(filled) << QStringLiteral("TOWAR") << QStringLiteral("TOWAR_X_GRUPATOWAROW")
                                         << QStringLiteral("FIRMA"));
}

} // namespace kel::bench
