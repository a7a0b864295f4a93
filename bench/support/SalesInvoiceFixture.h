#pragma once
// The sales invoices the benchmarks of the invoice list and of the sales
// invoice tax file read: 2,000 customers, the invoices spread over the six
// years from 2020 (every seventh a fiscal receipt, every fiftieth an
// advance invoice), their lines at two VAT rates, put in with the user
// triggers off (what is measured is reading them, not saving them).
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace kel::bench {

inline void FillSalesInvoices(db::Connection& c, int Invoices, int Lines)
{
    c.exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES) "
                          "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 5, '0') || ' Łódź', "
                          "lpad(g::text, 10, '7'), 'ul. Polna ' || g FROM generate_series(1, 2000) g"));
    const char* filled[] = {"FS", "FS_X_POZYCJA"};
    for (const char* t : filled)
        c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
    db::Query fs(c, QStringLiteral(
        "INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, WARTOSCBRUTTO, KURSWALUTY, X_FORMAPLATNOSCI, "
        "B_PROFORMA, B_ZALICZKA) "
        "SELECT TIMESTAMP '2020-01-01' + (g % 2190) * INTERVAL '1 day', TRUE, g % 7 = 0, "
        "(g % 5000 + 1) || '/' || (2020 + (g % 2190) / 365), g, "
        "(SELECT MIN(ID) FROM FIRMA) + g % 2000, (g % 997) * 3.21, 1, 0, FALSE, g % 50 = 0 "
        "FROM generate_series(1, :N) g"));
    fs.setParam(QStringLiteral("N"), Invoices);
    fs.exec();
    db::Query pos(c, QStringLiteral(
        "INSERT INTO FS_X_POZYCJA (X_FS, LP, ILOSC, CENANETTO, WARTOSCBRUTTO, X_VAT) "
        "SELECT F.ID, 1, 1 + g % 5, 10, 12.30, CASE WHEN g % 40 = 0 THEN -6 ELSE 1 END "
        "FROM generate_series(1, :L) g JOIN FS F ON F.IDX = 1 + g % :N"));
    pos.setParams({Lines, Invoices});
    pos.exec();
    for (const char* t : filled)
        c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
}

} // namespace kel::bench
