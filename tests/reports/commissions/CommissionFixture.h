#pragma once

// What the commission tests share: a salesperson of each test's own (the
// turnover sums and assignments are his alone, so the tests of one database
// never meet), his customers with their terms, invoices with their
// receivables and the settlements that pay them.

#include "platform/db/Query.h"
#include "reports/base/ReportPeriod.h"
#include "tests/reports/base/ReportFixture.h"

#include <QDate>
#include <QList>
#include <QVariantMap>

namespace kel::test {

class CommissionFixture : public ReportFixture {
protected:
    // A new user; external: a member of the external salespeople's group.
    int salesperson(const QString& FirstName = QStringLiteral("Jan"), const QString& LastName = QStringLiteral("Nowak"),
                    bool External = false)
    {
        const int id = md().user(QStringLiteral("h%1").arg(++m_logins), FirstName, LastName);
        if (External)
            exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_GRUPAPRAW (X_UZYTKOWNIK, X_GRUPAPRAW) VALUES (:U, -1)"), {id});
        return id;
    }
    // The rights the current user holds, read again.
    void grant(int User, std::initializer_list<int> Rights)
    {
        for (int r : Rights)
        {
            exec(QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:R, :N, 'Test') ON CONFLICT (ID) DO NOTHING"),
                 {r, QStringLiteral("P%1").arg(r)});
            exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"), {User, r});
        }
        LoadPrawa();
        LoadPrawaUzytkownika();
    }
    int customer(const QString& Name)
    {
        return md().customer({.name = Name + QStringLiteral(" Sp. z o.o."), .shortName = Name});
    }
    // The salesperson handles the customer: extra days, threshold (PROG)
    // and his percentage (PROGPROC; empty: none).
    void handles(int Customer, int User, int ExtraDays = 0, int Threshold = 0, const QString& Percent = QStringLiteral("100"))
    {
        exec(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK, DNIPLATNOSCI, PROG, PROGPROC) "
                            "VALUES (:F, :U, :D, :P, CAST(NULLIF(:PP, '') AS numeric))"),
             {Customer, User, ExtraDays, Threshold, Percent});
    }
    // Only these goods of the customer are the salesperson's.
    void handlesGoods(int Customer, int User, int Goods)
    {
        exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_FIRMA_X_TOWAR (X_UZYTKOWNIK, X_FIRMA, X_TOWAR) VALUES (:U, :F, :T)"),
             {User, Customer, Goods});
    }
    int goods(const QString& Symbol, const QString& Min = QString(), const QString& Max = QString())
    {
        const int id = md().goods({.name = QStringLiteral("Towar ") + Symbol, .symbol = Symbol});
        exec(QStringLiteral("UPDATE TOWAR SET CENA_MIN = CAST(NULLIF(:A, '') AS numeric), "
                            "CENA_MAX = CAST(NULLIF(:B, '') AS numeric) WHERE ID = :T"),
             {Min, Max, id});
        return id;
    }
    // An invoice of one line (quantity, net price) with its receivable of
    // Gross due on Due; returns the receivable.
    struct Sale {
        int Invoice = 0;
        int Line = 0;
        int Receivable = 0;
    };
    Sale sale(int Customer, int Goods, const QString& At, const QString& Qty, const QString& Net, const QString& Gross,
              const QDate& Due, const QString& Number = QStringLiteral("1/2017"))
    {
        Sale s;
        s.Invoice = md().invoice({.customer = Customer, .date = At, .number = Number});
        s.Line = line(s.Invoice, Goods, Qty, Net);
        s.Receivable = receivable(s.Invoice, Customer, Gross, Due);
        return s;
    }
    int line(int Invoice, int Goods, const QString& Qty, const QString& Net)
    {
        const int id = md().invoiceLine(Invoice, {.goods = Goods, .qty = Qty, .netPrice = Net});
        exec(QStringLiteral("UPDATE FS_X_POZYCJA SET WARTOSCNETTO = round(CAST(:I AS numeric) * CAST(:C AS numeric), 2), "
                            "WARTOSCBRUTTO = round(CAST(:I AS numeric) * CAST(:C AS numeric) * 1.23, 2) WHERE ID = :L"),
             {Qty, Net, id});
        exec(QStringLiteral("UPDATE FS SET WARTOSCNETTO = (SELECT SUM(WARTOSCNETTO) FROM FS_X_POZYCJA WHERE X_FS = :F), "
                            "WARTOSCBRUTTO = (SELECT SUM(WARTOSCBRUTTO) FROM FS_X_POZYCJA WHERE X_FS = :F) WHERE ID = :F"),
             {Invoice});
        return id;
    }
    int receivable(int Invoice, int Customer, const QString& Amount, const QDate& Due)
    {
        return value(QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, NALEZNOSC, KWOTA, "
                                    "TERMINPLATNOSCI, NR, DOKUMENT, X_WALUTA) VALUES (3, :F, :C, CAST(:K AS numeric), "
                                    "CAST(:K AS numeric), :T, :NR, :D, -1) RETURNING ID"),
                     {Invoice, Customer, Amount, Due, QStringLiteral("N/%1").arg(Invoice),
                      QStringLiteral("Faktura %1").arg(Invoice)})
            .toInt();
    }
    int pay(int Receivable, const QString& Amount, const QDate& On)
    {
        return value(QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, KWOTA, DATAROZLICZENIA, X_WALUTA) "
                                    "VALUES (:N, CAST(:K AS numeric), :D, -1) RETURNING ID"),
                     {Receivable, Amount, On})
            .toInt();
    }
    // A payable of the customer (of a purchase document, kind 4) and its settlement.
    int payable(int Customer, const QString& Amount, const QDate& Due)
    {
        return value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (TYPDOKUMENTU, X_DOKUMENT, X_FIRMA, KWOTA, TERMINPLATNOSCI, "
                                    "NR, DOKUMENT, X_WALUTA) VALUES (4, 0, :C, CAST(:K AS numeric), :T, 'Z/1', "
                                    "'Faktura zakupu', -1) RETURNING ID"),
                     {Customer, Amount, Due})
            .toInt();
    }
    int payPayable(int Payable, const QString& Amount, const QDate& On)
    {
        return value(QStringLiteral("INSERT INTO ROZLICZENIEZOBOWIAZANIA (X_ZOBOWIAZANIE, KWOTA, DATAROZLICZENIA, X_WALUTA) "
                                    "VALUES (:N, CAST(:K AS numeric), :D, -1) RETURNING ID"),
                     {Payable, Amount, On})
            .toInt();
    }

    // The currency of the code, made when the catalogue lacks it.
    int currency(const QString& Code)
    {
        const int id = value(QStringLiteral("SELECT MIN(ID) FROM WALUTA WHERE NAZWA = :N"), {Code}).toInt();
        return id != 0 ? id : md().currency(Code, Code);
    }
    // A sale to a new customer the salesperson handles: one unit at 80.00
    // issued from a receipt of 10 units at 10.00 in the currency (4.20 to
    // the złoty then), dated in May 2017.
    void marginSale(int User, int Currency, const QString& Name)
    {
        const int firm = customer(Name);
        handles(firm, User);
        const int item = goods(Name.left(3));
        const int warehouse = md().warehouse(Name, Name.left(2));
        const int pz = md().receipt({.warehouse = warehouse, .date = QStringLiteral("2017-04-01 10:00")});
        exec(QStringLiteral("UPDATE PZ SET X_WALUTA = :W, KURSWALUTY = 4.20 WHERE ID = :P"), {Currency, pz});
        const int pzLine = md().receiptLine(pz, item, QStringLiteral("10"), QStringLiteral("42.00"));
        const int fs = md().invoice({.customer = firm, .date = QStringLiteral("2017-05-10 10:00"), .number = Name.left(3)});
        const int fsLine = line(fs, item, QStringLiteral("1"), QStringLiteral("80.00"));
        const int wz = md().issue({.warehouse = warehouse, .date = QStringLiteral("2017-05-10 10:00"), .customer = firm});
        const int wzLine = md().issueLine(wz, item, QStringLiteral("1"), fsLine);
        exec(QStringLiteral("INSERT INTO KOSZT (X_WYD_X_TOWAR, WYD_TYP, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, X_TOWAR, ILOSC, "
                            "CENAZAKUPU, KOSZT, DATA) VALUES (:W, 11, 10, :P, :T, 1, 42.00, 42.00, '2017-05-10 10:00')"),
             {wzLine, pzLine, item});
    }

    // The rows of a statement, each field by its upper-case name.
    QList<QVariantMap> rows(const QString& Sql, const QVariantMap& Params)
    {
        kel::db::Query q(main(), Sql);
        for (auto it = Params.begin(); it != Params.end(); ++it)
            if (q.paramNames().contains(it.key(), Qt::CaseInsensitive))
                q.setParam(it.key(), it.value());
        q.open();
        QList<QVariantMap> out;
        for (bool more = q.first(); more; more = q.next()) {
            QVariantMap r;
            for (int i = 0; i < q.fieldCount(); ++i)
                r.insert(q.fieldName(i).toUpper(), q.field(i).isNull() ? QVariant() : QVariant(q.field(i).asString()));
            out.append(r);
        }
        return out;
    }
    static TReportPeriod may2017() { return HalfOpenPeriod(QDate(2017, 5, 1), QDate(2017, 5, 31)); }

private:
    static inline int m_logins = 0;
};

} // namespace kel::test
