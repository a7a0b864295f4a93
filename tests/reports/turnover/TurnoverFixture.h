#pragma once

// Documents of the turnover tests, written as the document windows leave
// them: receipts that bring stock in at their prices, invoices with the
// issues that deliver them, corrections with their return receipts. The
// cost layers are allocated as a commit would (PRZELICZ_TOWAR_BUFOR), so
// the costs the reports read are the real first-in-first-out ones. Every
// test runs inside a transaction rolled back at its end.

#include "core/Login.h"
#include "platform/db/Query.h"
#include "reports/turnover/TurnoverQueries.h"
#include "tests/reports/base/ReportFixture.h"

#include <QDate>
#include <QVariantMap>

namespace kel::test {

using TTurnoverRows = QList<QVariantMap>;

class TurnoverFixture : public RolledBackReportFixture {
protected:
    void SetUp() override
    {
        RolledBackReportFixture::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("UPDATE MIRT SET ZKART = false"));
        setByIssuer(true);
        warehouse = md().warehouse(QStringLiteral("Obroty"));
    }
    void TearDown() override
    {
        MirtValues.WGWYSTAWIAJACYCH = false;
        RolledBackReportFixture::TearDown();
    }

    // MIRT.WGWYSTAWIAJACYCH, as the database and the program read it.
    void setByIssuer(bool On)
    {
        exec(QStringLiteral("UPDATE MIRT SET WGWYSTAWIAJACYCH = :W"), {On});
        MirtValues.WGWYSTAWIAJACYCH = On;
    }

    // Allocates the cost layers of everything written so far.
    void allocate() { value(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()")); }

    int receipt(int Goods, const QString& Qty, const QString& Price, const QString& Date = QStringLiteral("2031-02-01 08:00"),
                int Subtype = 0, int Supplier = 0, int User = -1, int Warehouse = 0)
    {
        const int pz = md().receipt({.warehouse = Warehouse ? Warehouse : warehouse, .date = Date,
                                     .number = QStringLiteral("P/%1").arg(++m_numbers), .supplier = Supplier,
                                     .subtype = Subtype, .user = User});
        md().receiptLine(pz, Goods, Qty, Price);
        return pz;
    }

    struct Sale {
        int Invoice = 0;
        int InvoiceLine = 0;
        int Issue = 0;
        int IssueLine = 0;
    };
    // An invoice of one line and the issue that delivers it, linked.
    Sale sale(int Customer, int Goods, const QString& Qty, const QString& Price, const QString& Date, int User = -1,
              const QString& Rate = QStringLiteral("1"), int IssueType = 0)
    {
        Sale s;
        s.Invoice = md().invoice({.customer = Customer, .date = Date, .number = QStringLiteral("F/%1").arg(++m_numbers),
                                  .rate = Rate, .user = User});
        s.InvoiceLine = md().invoiceLine(s.Invoice, {.goods = Goods, .qty = Qty, .netPrice = Price});
        s.Issue = md().issue({.warehouse = warehouse, .date = Date, .number = QStringLiteral("W/%1").arg(m_numbers),
                              .customer = Customer, .subtype = IssueType, .user = User});
        s.IssueLine = md().issueLine(s.Issue, Goods, Qty, s.InvoiceLine);
        exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {s.Issue, s.Invoice});
        return s;
    }

    // A sales correction of one line (quantity and price changes, net value
    // of the change in the correction's currency).
    int correction(int Invoice, int Customer, int Goods, const QString& QtyChange, const QString& NetValue,
                   const QString& Date, const QString& Rate = QStringLiteral("1"), const QString& OldPrice = QString(),
                   const QString& PriceChange = QStringLiteral("0"), int User = -1)
    {
        const int kfs = value(QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA, KURSWALUTY, X_UZYTKOWNIK) "
                                             "VALUES (CAST(:D AS timestamp), :N, :F, :K, CAST(:R AS numeric), :U) "
                                             "RETURNING ID"),
                              {Date, QStringLiteral("K/%1").arg(++m_numbers),
                               Invoice ? QVariant(Invoice) : QVariant(QMetaType(QMetaType::Int)), Customer, Rate, User})
                            .toInt();
        exec(QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_TOWAR, ILOSC, CENANETTO, CENANETTO_OLD, WARTOSCNETTO) "
                            "VALUES (:K, 1, :T, CAST(:Q AS numeric), CAST(:C AS numeric), CAST(:O AS numeric), "
                            "CAST(:W AS numeric))"),
             {kfs, Goods, QtyChange, PriceChange, OldPrice.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : OldPrice,
              NetValue});
        return kfs;
    }

    // The goods a customer gave back against a correction.
    int returnReceipt(int Correction, int Customer, int Goods, const QString& Qty, const QString& Price,
                      const QString& Date)
    {
        const int pz = receipt(Goods, Qty, Price, Date, 2, Customer);
        exec(QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :K)"), {pz, Correction});
        return pz;
    }

    int goodsGroup(const QString& Name)
    {
        return value(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N) RETURNING ID"), {Name}).toInt();
    }
    void inGroup(int Goods, int Group, bool Main)
    {
        exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) VALUES (:T, :G, :M)"),
             {Goods, Group, Main});
    }
    int customerGroup(const QString& Name)
    {
        return value(QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES (:N) RETURNING ID"), {Name}).toInt();
    }
    void customerInGroup(int Customer, int Group)
    {
        exec(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {Customer, Group});
    }
    // The salesperson handles the customer (and, when Goods is given, only
    // those goods of it).
    void assign(int User, int Customer, int Goods = 0)
    {
        exec(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) SELECT :F, :U WHERE NOT EXISTS "
                            "(SELECT 1 FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :F AND X_UZYTKOWNIK = :U)"),
             {Customer, User});
        if (Goods)
            exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_FIRMA_X_TOWAR (X_UZYTKOWNIK, X_FIRMA, X_TOWAR) "
                                "VALUES (:U, :F, :T)"),
                 {User, Customer, Goods});
    }

    // March 2031, everything counted.
    static TTurnoverFilter march()
    {
        TTurnoverFilter f;
        f.From = QDate(2031, 3, 1);
        f.To = QDate(2031, 3, 31);
        return f;
    }

    TTurnoverRows rows(const QString& Sql, const QVariantMap& Params)
    {
        db::Query q(main(), Sql);
        for (const QString& name : q.paramNames())
            q.setParam(name, Params.value(name.toUpper()));
        q.open();
        TTurnoverRows result;
        for (bool more = q.first(); more; more = q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row.insert(q.field(i).name().toLower(), q.field(i).value());
            result.append(row);
        }
        return result;
    }
    TTurnoverRows view(TTurnoverView View, const TTurnoverFilter& Filter)
    {
        TTurnoverFilter f = Filter;
        f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
        return rows(TTurnoverQueries::ViewSql(View), TTurnoverQueries::ViewParams(f));
    }
    TTurnoverRows detail(TTurnoverKind Kind, bool GroupMode, int Id, const TTurnoverFilter& Filter)
    {
        TTurnoverFilter f = Filter;
        f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
        return rows(TTurnoverQueries::DetailSql(Kind, GroupMode), TTurnoverQueries::DetailParams(f, Id));
    }
    // The row whose ID is Id (an empty map when there is none).
    static QVariantMap rowOf(const TTurnoverRows& Rows, int Id)
    {
        for (const QVariantMap& r : Rows)
            if (r.value(QStringLiteral("id")).toInt() == Id)
                return r;
        return {};
    }
    // A numeric value as the server printed it ("" for Null).
    static QString text(const QVariantMap& Row, const char* Field)
    {
        const QVariant v = Row.value(QString::fromLatin1(Field));
        return v.isNull() ? QString() : v.toString();
    }

    int warehouse = 0;

private:
    int m_numbers = 0;
};

} // namespace kel::test
