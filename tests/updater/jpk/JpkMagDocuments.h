#pragma once

// The warehouse documents of February 2017 that the tests of the warehouse
// file read: three warehouses ("Główny" G, "Sklep" S, "Trzeci" X), one
// goods item "Towar" (symbol T, unit "szt"), a supplier "Dostawca Sp. z
// o.o." known as "Dostawca" and a customer "Odbiorca". Receipts: PZ
// 1/02/2017 into Główny (10 at 4.255, linked to the purchase invoice
// ORG/7 of 2017-02-01), PZ 2/02/2017 into Sklep (5 at 2, linked to ORG/8
// and ORG/9), PZ 3/02/2017 into Główny without lines. Issues out of the
// first receipt's layer at 4.26: WZ 1/02/2017 of 3 with its invoice FS
// 5/02/2017, the internal issue WW 1/02/2017 of 1, WZD 2/02/2017 of 1 out
// of Sklep. The move MM 1/02/2017 of 2 at 4.26 from Główny to Sklep with
// a duty of 1.50. Each line is saved on its own, the stock and cost layers
// worked out.

#include "platform/db/Connection.h"
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"

#include <QString>

namespace kel::test {

struct JpkMagDocuments {
    int MagA = 0;  // Główny
    int MagB = 0;  // Sklep
    int MagC = 0;  // Trzeci, without documents
};

inline JpkMagDocuments AddJpkMagDocuments(db::Connection& c)
{
    MasterData md(c);
    const int magA = md.warehouse(QStringLiteral("Główny"), QStringLiteral("G"));
    const int magB = md.warehouse(QStringLiteral("Sklep"), QStringLiteral("S"));
    const int magC = md.warehouse(QStringLiteral("Trzeci"), QStringLiteral("X"));
    const int unit = md.unit();
    const int goods = md.goods({.unit = unit});
    const int supplier = md.customer({.name = QStringLiteral("Dostawca Sp. z o.o."), .shortName = QStringLiteral("Dostawca")});
    const int customer = md.customer();

    auto fz = [&](const char* nrorg, const char* issued) {
        return insertId(c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, NR) "
                                          "VALUES (CAST(:D AS timestamp), CAST(:D AS date), :F, -1, :O, :O)"),
                        {QString::fromLatin1(issued), supplier, QString::fromLatin1(nrorg)});
    };
    auto pz = [&](const char* date, const char* nr, int mag) {
        return insertId(c, QStringLiteral("INSERT INTO PZ (DATA, NR, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_PRZYJECIA) "
                                          "VALUES (CAST(:D AS timestamp), :N, :F, :M, -1, 0)"),
                        {QString::fromLatin1(date), QString::fromLatin1(nr), supplier, mag});
    };
    auto wz = [&](const char* date, const char* nr, int mag, int subtype) {
        return insertId(c, QStringLiteral("INSERT INTO WZ (DATA, NR, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_WYDANIA) "
                                          "VALUES (CAST(:D AS timestamp), :N, :F, :M, -1, :T)"),
                        {QString::fromLatin1(date), QString::fromLatin1(nr), customer, mag, subtype});
    };
    auto line = [&](const char* table, const char* link, int doc, const char* qty, const char* price) {
        insertId(c, QStringLiteral("INSERT INTO %1 (%2, LP, X_TOWAR, X_JEDNOSTKAMIARY, ILOSC, CENANETTO) "
                                   "VALUES (:D, 1, :T, :J, CAST(:Q AS numeric), CAST(:C AS numeric))")
                        .arg(QString::fromLatin1(table), QString::fromLatin1(link)),
                 {doc, goods, unit, QString::fromLatin1(qty), QString::fromLatin1(price)});
        // Each line is a save of its own: the stock and the cost layers
        // are worked out before it ends.
        value(c, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    };
    auto link = [&](const char* table, const char* a, int x, const char* b, int y) {
        insertId(c, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:A, :B)")
                        .arg(QString::fromLatin1(table), QString::fromLatin1(a), QString::fromLatin1(b)),
                 {x, y});
    };

    // February. Receipts: one linked to its purchase invoice, one linked
    // to two of them, one without lines.
    const int pz1 = pz("2017-02-02 10:00", "1/02/2017", magA);
    line("PZ_X_TOWAR", "X_PZ", pz1, "10", "4.255");
    link("PZ_X_FZ", "X_PZ", pz1, "X_FZ", fz("ORG/7", "2017-02-01"));
    const int pz2 = pz("2017-02-03 10:00", "2/02/2017", magB);
    line("PZ_X_TOWAR", "X_PZ", pz2, "5", "2");
    link("PZ_X_FZ", "X_PZ", pz2, "X_FZ", fz("ORG/9", "2017-02-03"));
    link("PZ_X_FZ", "X_PZ", pz2, "X_FZ", fz("ORG/8", "2017-02-02"));
    pz("2017-02-04 10:00", "3/02/2017", magA);

    // Issues out of the first receipt: one to a customer with its
    // invoice, one internal, one printing variant without links.
    const int fs = insertId(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, B_PROFORMA, X_FIRMA, X_UZYTKOWNIK, "
                                              "DATASPRZEDAZY, NR) VALUES (TIMESTAMP '2017-02-05 09:00', true, false, "
                                              "false, :K, -1, DATE '2017-02-05', '5/02/2017')"),
                            {customer});
    const int wz1 = wz("2017-02-05 10:00", "1/02/2017", magA, 0);
    line("WZ_X_TOWAR", "X_WZ", wz1, "3", "10");
    link("WZ_X_FS", "X_WZ", wz1, "X_FS", fs);
    line("WZ_X_TOWAR", "X_WZ", wz("2017-02-06 10:00", "1/02/2017", magA, 1), "1", "5");
    line("WZ_X_TOWAR", "X_WZ", wz("2017-02-07 10:00", "2/02/2017", magB, 4), "1", "8");

    // A move out of A into B with a duty of 1.50.
    const int mm = insertId(c, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2, X_UZYTKOWNIK, CLO) "
                                              "VALUES (TIMESTAMP '2017-02-08 10:00', '1/02/2017', :A, :B, -1, 1.50)"),
                            {magA, magB});
    line("MM_X_TOWAR", "X_MM", mm, "2", "4.26");
    return {magA, magB, magC};
}

} // namespace kel::test
