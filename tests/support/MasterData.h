#pragma once

// Master rows and simple documents for database tests, written the way the
// dictionary and document windows write them (a header, then its lines).
// Every call inserts one new row and returns its ID, so tests that share a
// database never share a row they did not ask for.
//
//   kel::test::MasterData md(conn);
//   const int vat8 = md.vatRate("8");                      // "8%", 8 %
//   const int firm = md.customer();                         // a Polish customer "Odbiorca"
//   const int eu = md.customer({.name = "Kunde GmbH", .polish = false, .eu = true,
//                               .vatNumber = "DE123456789"});
//   const int item = md.goods({.symbol = "T1"});            // goods at the builder's 23 % rate
//   const int mag = md.warehouse("Główny", "MG");
//   const int pz = md.receipt({.warehouse = mag, .date = "2017-05-10 10:00"});
//   md.receiptLine(pz, item, "5", "2.00");                  // 5 at 2.00 into stock
//   const int fs = md.invoice({.customer = firm});
//   md.invoiceLine(fs, {.goods = item, .qty = "2", .netPrice = "10.00"});
//
// Amounts and quantities are text ("10.00") and reach the server as numeric,
// never through a binary float. Dates are text the server reads
// ("2017-05-10 10:00"). A field left at its default writes what a new row
// of that window would hold; 0 for an ID means "none" (NULL or -1, as the
// column keeps it).
//
// Tests that read or count rows of the whole company (lookups, registers,
// defaults) run each test in a transaction rolled back at its end: see
// RolledBackTest in tests/support/CompanyTest.h.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace kel::test {

class MasterData {
public:
    struct Customer {
        QString name = QStringLiteral("Odbiorca");
        QString shortName;     // NAZWAZWYCZAJOWA, NULL when empty
        bool polish = true;    // B_POLSKA
        bool eu = false;       // B_UE
        bool client = true;    // B_KLIENT
        bool supplier = false; // B_DOSTAWCA
        QString nip;           // NIP
        QString vatNumber;     // NUMERVAT (EU VAT number)
        QString street;        // FIRMA_ADRES
        QString postCode;      // KOD
        QString city;          // MIASTO
    };

    struct Goods {
        QString name = QStringLiteral("Towar");
        QString symbol = QStringLiteral("T");
        int kind = 0;                // B_USLUGA: 0 goods, 1 and 2 services
        std::optional<int> vat;      // X_VAT; unset: the builder's 23 % rate
        int unit = 0;                // X_JEDNOSTKAMIARY
        QString purchasePrice;       // CENA_ZAKUPU
        QString price;               // CENA (net sales price)
        bool serial = false;         // B_NUMSER
        QString dutyRate;            // CLO_STAWKA
    };

    // Warehouse receipt (PZ) and issue (WZ) headers.
    struct Receipt {
        int warehouse = 0;
        QString date = QStringLiteral("2017-05-10 10:00");
        QString number = QStringLiteral("P/1");
        int supplier = 0;            // X_FIRMA
        int subtype = 0;             // TYP_PRZYJECIA
        int user = -1;               // X_UZYTKOWNIK
    };
    struct Issue {
        int warehouse = 0;
        QString date = QStringLiteral("2017-05-10 10:00");
        QString number = QStringLiteral("W/1");
        int customer = 0;            // X_FIRMA
        int subtype = 0;             // TYP_WYDANIA
        int user = -1;               // X_UZYTKOWNIK
    };

    // Sales invoice (FS) header and line.
    struct Invoice {
        int customer = 0;
        QString date = QStringLiteral("2017-05-10 10:00");  // DATA; the sale date is its day
        QString number;              // NR, NULL when empty
        bool receipt = false;        // a fiscal receipt (B_PF) instead of an invoice (B_FS)
        bool proforma = false;       // B_PROFORMA
        bool advance = false;        // B_ZALICZKA
        int currency = 0;            // X_WALUTA
        QString rate = QStringLiteral("1");  // KURSWALUTY
        int user = -1;               // X_UZYTKOWNIK
    };
    struct InvoiceLine {
        int goods = 0;
        std::optional<int> vat;      // unset: the builder's 23 % rate
        QString qty = QStringLiteral("1");
        QString netPrice;            // CENANETTO, or
        QString grossPrice;          // CENABRUTTO (one of the two)
        int discount = 0;            // X_RABAT
        int warehouse = 0;           // X_MAGAZYN
    };

    explicit MasterData(db::Connection& connection);

    db::Connection& connection() const { return m_c; }

    // A VAT rate of percent ("23", "0"), named "<percent>%" unless named.
    int vatRate(const QString& percent, const QString& name = {});
    // The builder's own 23 % rate, made on first use; goods and invoice
    // lines without a rate of their own get it.
    int vat23();
    int discount(const QString& percent);
    int unit(const QString& name = QStringLiteral("szt"));
    int currency(const QString& name, const QString& symbol);
    int user(const QString& login, const QString& firstName = QStringLiteral("Jan"),
             const QString& lastName = QStringLiteral("Kowalski"));

    int customer(const Customer& customer);
    int customer() { return customer(Customer{}); }
    int goods(const Goods& goods);
    int goods() { return goods(Goods{}); }
    int warehouse(const QString& name = QStringLiteral("Główny"), const QString& symbol = {});

    // Line numbers (LP) follow the document's last line.
    int receipt(const Receipt& receipt);
    int receiptLine(int pz, int goods, const QString& qty, const QString& netPrice = QStringLiteral("2.00"));
    int issue(const Issue& issue);
    // invoiceLine: the FS_X_POZYCJA the issued line serves (0 for none).
    int issueLine(int wz, int goods, const QString& qty, int invoiceLine = 0);
    int invoice(const Invoice& invoice);
    int invoiceLine(int fs, const InvoiceLine& line);

private:
    int insert(const QString& sql, const QVariantList& params);

    db::Connection& m_c;
    int m_vat23 = 0;
};

} // namespace kel::test
