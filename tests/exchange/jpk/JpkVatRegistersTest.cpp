// What both variants of the VAT register file read from the company
// database and write: the proof of each document as the tax office finds
// it on paper, receipts to a buyer the shop knows nothing about, and a
// period that ends with the last second of its last day. Every file is
// checked against the ministry's schema of its variant.
#include "exchange/jpk/JpkVat2Export.h"
#include "exchange/jpk/JpkVat3Export.h"
#include "exchange/xml/XmlBinding.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kel::test::RegisterRows;

namespace {

QByteArray vat3File(const TJpkVatRegisters& R)
{
    TJpkVat3Header h;
    h.Created = QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7));
    h.DataOd = QStringLiteral("2017-02-01");
    h.DataDo = QStringLiteral("2017-02-28");
    h.NIP = QStringLiteral("5260001246");
    h.PelnaNazwa = QStringLiteral("Przedsiębiorstwo Źródło Sp. z o.o.");
    return BuildJpkVat3(h, TJpkVatRegisters::Rows(R.Sales), TJpkVatRegisters::Rows(R.Purchases))
        .ToBytes(kel::xml::XmlLayout::Indented);
}

QByteArray vat2File(const TJpkVatRegisters& R)
{
    TJpkCompanyHeader h;
    kel::test::FillJpkTestCompany(h);
    h.DataOd = QStringLiteral("2017-02-01");
    h.DataDo = QStringLiteral("2017-02-28");
    kel::test::JpkFixedClock clock(QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7)));
    return BuildJpkVat2(h, TJpkVatRegisters::Rows(R.Sales), TJpkVatRegisters::Rows(R.Purchases))
        .ToBytes(kel::xml::XmlLayout::Indented);
}

struct VatVariant {
    const char* name;
    TJpkVatRegisters (*read)(kel::db::Connection&, const QDate&, const QDate&, const TJpkVatFlags&);
    QByteArray (*write)(const TJpkVatRegisters&);
    kel::test::JpkSchema schema;
};

const VatVariant variants[] = {
    {"Vat3", ReadJpkVat3Registers, vat3File, kel::test::JpkSchema::Vat3},
    {"Vat2", ReadJpkVat2Registers, vat2File, kel::test::JpkSchema::Vat2},
};

// Field Name of every row of the register Tag, in file order.
QStringList fieldOfRows(const QByteArray& File, const QString& Tag, const QString& Name)
{
    QStringList values;
    const QString prefix = Name + QLatin1Char('=');
    for (const QString& row : RegisterRows(File, Tag))
        for (const QString& field : row.split(QLatin1Char(';')))
            if (field.startsWith(prefix))
                values << field.mid(prefix.size());
    return values;
}

class JpkVatBothVariants : public kel::test::RolledBackTest, public ::testing::WithParamInterface<VatVariant> {
protected:
    int goods()
    {
        if (!m_goods)
            m_goods = md().goods();
        return m_goods;
    }
    int home()
    {
        if (!m_home)
            m_home = md().customer({.name = QStringLiteral("Odbiorca"), .nip = QStringLiteral("123-456-32-18"),
                                    .street = QStringLiteral("ul. Długa 1"), .postCode = QStringLiteral("00-001"),
                                    .city = QStringLiteral("Łódź")});
        return m_home;
    }
    int sale(const QString& Number, const QString& Date, int Customer, bool Receipt = false)
    {
        const int fs = md().invoice({.customer = Customer, .date = Date, .number = Number, .receipt = Receipt});
        md().invoiceLine(fs, {.goods = goods(), .vat = -7, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
        return fs;
    }
    // A purchase invoice received at Received, its supplier's own number
    // Number.
    void purchase(const QString& Number, const QString& Received, int Supplier)
    {
        const int fz = kel::test::insertId(
            c(),
            QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, KURSWALUTY) "
                           "VALUES (CAST(:R AS timestamp), CAST(:R AS date), :F, -1, :N, 1)"),
            {Received, Supplier, Number});
        kel::test::insertId(c(),
                            QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                           "VALUES (:F, 1, :T, -7, 1, 100)"),
                            {fz, goods()});
    }
    TJpkVatRegisters february() { return GetParam().read(c(), QDate(2017, 2, 1), QDate(2017, 2, 28), {}); }
    QByteArray file(const TJpkVatRegisters& R) { return GetParam().write(R); }
    QString schemaErrors(const QByteArray& File) { return kel::test::JpkSchemaErrors(File, GetParam().schema); }

private:
    int m_goods = 0;
    int m_home = 0;
};

// An invoice, its correction and a receipt that share one running number
// are three documents: each proof names its kind, as the printed document
// does. The supplier's invoice keeps the supplier's own number, in both
// registers.
TEST_P(JpkVatBothVariants, AnInvoiceItsCorrectionAndAReceiptOfOneNumberAreThreeProofs)
{
    const QString number = QStringLiteral("1/02/2017");
    const int fv = sale(number, QStringLiteral("2017-02-10 10:00"), home());
    sale(number, QStringLiteral("2017-02-11 10:00"), home(), true);
    const int kfs = kel::test::insertId(c(),
                                        QStringLiteral("INSERT INTO KFS (DATA, DATASPRZEDAZY, X_FS, X_FIRMA, X_UZYTKOWNIK, NR) "
                                                       "VALUES (TIMESTAMP '2017-02-20 10:00', DATE '2017-02-20', :F, :K, -1, :N)"),
                                        {fv, home(), number});
    kel::test::insertId(c(),
                        QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_FS_X_POZYCJA, X_TOWAR, ILOSC_OLD, ILOSC, "
                                       "CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_NEW) SELECT :K, 1, ID, X_TOWAR, 1, -1, 10, 0, "
                                       "-7, -7 FROM FS_X_POZYCJA WHERE X_FS = :F"),
                        {kfs, fv});
    purchase(number, QStringLiteral("2017-02-06 10:00"),
             md().customer({.name = QStringLiteral("Lieferant GmbH"), .polish = false, .eu = true,
                            .vatNumber = QStringLiteral("DE999999999"), .street = QStringLiteral("Hauptstraße 5"),
                            .city = QStringLiteral("Berlin")}));

    const QByteArray f = file(february());
    EXPECT_EQ(fieldOfRows(f, QStringLiteral("SprzedazWiersz"), QStringLiteral("DowodSprzedazy")),
              QStringList({number, "FV " + number, "PARAGON " + number, "KFS " + number}));
    EXPECT_EQ(fieldOfRows(f, QStringLiteral("ZakupWiersz"), QStringLiteral("DowodZakupu")), QStringList({number}));
    EXPECT_EQ(schemaErrors(f), QString());
}

// The shop's retail customer has a name on its card and nothing else, and
// a receipt may have no buyer at all: a month of such receipts is written,
// the missing number and address named "brak".
TEST_P(JpkVatBothVariants, AMonthOfReceiptsToABuyerWithoutAnAddressIsWritten)
{
    const int retail = md().customer({.name = QStringLiteral("Klient detaliczny")});
    sale(QStringLiteral("1/2017"), QStringLiteral("2017-02-01 09:00"), retail, true);
    sale(QStringLiteral("2/2017"), QStringLiteral("2017-02-14 12:00"), retail, true);
    sale(QStringLiteral("3/2017"), QStringLiteral("2017-02-28 18:00"), 0, true);

    const QByteArray f = file(february());
    QStringList parties;
    for (const QString& row : RegisterRows(f, QStringLiteral("SprzedazWiersz")))
        parties << row.section(QLatin1Char(';'), 1, 4);
    EXPECT_EQ(parties, QStringList({"NrKontrahenta=brak;NazwaKontrahenta=Klient detaliczny;AdresKontrahenta=brak;"
                                    "DowodSprzedazy=PARAGON 1/2017",
                                    "NrKontrahenta=brak;NazwaKontrahenta=Klient detaliczny;AdresKontrahenta=brak;"
                                    "DowodSprzedazy=PARAGON 2/2017",
                                    "NrKontrahenta=brak;NazwaKontrahenta=brak;AdresKontrahenta=brak;"
                                    "DowodSprzedazy=PARAGON 3/2017"}));
    EXPECT_EQ(schemaErrors(f), QString());
}

// A period is its days whole: the last second of its last day is in it,
// midnight that follows is the next period's; likewise at its start.
TEST_P(JpkVatBothVariants, BothRegistersHoldTheFirstAndTheLastDayWhole)
{
    struct Moment {
        const char* at;
        bool inFebruary;
    };
    const Moment moments[] = {
        {"2017-01-31 23:59:59", false},
        {"2017-02-01 00:00:00", true},
        {"2017-02-28 00:00:00", true},
        {"2017-02-28 23:59:00", true},
        {"2017-02-28 23:59:59", true},
        {"2017-03-01 00:00:00", false},
    };
    const int supplier = md().customer({.name = QStringLiteral("Hurtownia"), .nip = QStringLiteral("526-000-12-46"),
                                        .street = QStringLiteral("ul. Szeroka 9"), .city = QStringLiteral("Poznań")});
    QStringList expected;
    for (const Moment& m : moments) {
        const QString at = QString::fromLatin1(m.at);
        sale(at, at, home());
        purchase(at, at, supplier);
        if (m.inFebruary)
            expected << at;
    }
    const QByteArray f = file(february());
    QStringList sales;
    for (const QString& proof : fieldOfRows(f, QStringLiteral("SprzedazWiersz"), QStringLiteral("DowodSprzedazy")))
        sales << proof.mid(3);  // "FV "
    EXPECT_EQ(sales, expected);
    EXPECT_EQ(fieldOfRows(f, QStringLiteral("ZakupWiersz"), QStringLiteral("DowodZakupu")), expected);
    EXPECT_EQ(schemaErrors(f), QString());
}

INSTANTIATE_TEST_SUITE_P(Variants, JpkVatBothVariants, ::testing::ValuesIn(variants),
                         [](const ::testing::TestParamInfo<VatVariant>& i) { return std::string(i.param.name); });

} // namespace
