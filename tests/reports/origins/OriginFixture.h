#pragma once

// Warehouse documents of the origin and declaration tests over real cost
// layers: receipts from and issues to parties of a country (and a
// B_POLSKA flag), moves between warehouses, goods in groups with a unit
// weight. Every test runs inside a transaction rolled back at its end.

#include "tests/reports/turnover/TurnoverFixture.h"

namespace kel::test {

class OriginFixture : public TurnoverFixture {
protected:
    void SetUp() override
    {
        TurnoverFixture::SetUp();
        if (IsSkipped())
            return;
        second = md().warehouse(QStringLiteral("Drugi"));
    }

    // A party of Country; Polish sets B_POLSKA (independent of the text).
    int party(const QString& Name, const QString& Country, bool Polish)
    {
        const int id = md().customer({.name = Name, .polish = Polish, .supplier = true});
        exec(QStringLiteral("UPDATE FIRMA SET KRAJ = :K WHERE ID = :ID"),
             {Country.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Country), id});
        return id;
    }
    // Goods of a group (0: none) weighing Weight a unit.
    int item(const QString& Symbol, int Group, const QString& Weight = QStringLiteral("2.5"))
    {
        const int g = md().goods({.name = QStringLiteral("Towar ") + Symbol, .symbol = Symbol});
        exec(QStringLiteral("UPDATE TOWAR SET WAGA_JM = CAST(:W AS numeric) WHERE ID = :ID"), {Weight, g});
        if (Group)
            inGroup(g, Group, true);
        return g;
    }
    // A receipt of one line; returns the line.
    int receiptLine(int Goods, const QString& Qty, const QString& Date, int Supplier, int Subtype = 0,
                    int Warehouse = 0)
    {
        const int pz = receipt(Goods, Qty, QStringLiteral("1.00"), Date, Subtype, Supplier, -1, Warehouse);
        return value(QStringLiteral("SELECT MAX(ID) FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz}).toInt();
    }
    // An issue of one line; returns the issue.
    int issueOf(int Goods, const QString& Qty, const QString& Date, int Customer, int Warehouse = 0)
    {
        const int wz = md().issue({.warehouse = Warehouse ? Warehouse : warehouse, .date = Date,
                                   .number = QStringLiteral("W/%1").arg(++m_docs), .customer = Customer});
        md().issueLine(wz, Goods, Qty);
        return wz;
    }
    // A move of one line from the first warehouse to the second.
    int move(int Goods, const QString& Qty, const QString& Date, int From = 0, int To = 0)
    {
        const int mm = value(QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) "
                                            "VALUES (CAST(:D AS timestamp), :N, :A, :B) RETURNING ID"),
                             {Date, QStringLiteral("M/%1").arg(++m_docs), From ? From : warehouse, To ? To : second})
                           .toInt();
        exec(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, LP) VALUES (:M, :T, CAST(:Q AS numeric), 1)"),
             {mm, Goods, Qty});
        return mm;
    }

    int second = 0;

private:
    int m_docs = 0;
};

} // namespace kel::test
