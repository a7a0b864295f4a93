// The sales and purchase register rows of the VAT tax file: which
// documents are listed under which flags, the K fields their values land
// in, the party's number and address, and row numbers that start at 1 in
// every call.
#include "platform/db/Query.h"
#include "tests/support/CompanyTest.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::insertId;

// One document per month of 2017, so that every case reads its own month.
// Each test writes them in a transaction of its own that is rolled back, so
// no test sees another one's documents.
class JpkVat : public kel::test::RolledBackTest {
protected:
    void SetUp() override
    {
        RolledBackTest::SetUp();
        Connection& c = RolledBackTest::c();
        db = &c;
        const int v23 = md().vat23();
        const int v8 = md().vatRate(QStringLiteral("8"));
        const int zw = md().vatRate(QStringLiteral("0"), QStringLiteral("zw."));
        const int home = md().customer({.nip = QStringLiteral("123-456-78-90"), .street = QStringLiteral("ul. Długa 1"),
                                        .postCode = QStringLiteral("00-001"), .city = QStringLiteral("Łódź")});
        const int eu = md().customer({.name = QStringLiteral("Lieferant GmbH"), .polish = false, .eu = true,
                                      .vatNumber = QStringLiteral("DE123456789")});
        const int goods = md().goods({.vat = v23});

        auto fs = [&](const char* date, const char* nr, bool receipt, bool proforma, int customer = 0) {
            return insertId(c, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, B_PROFORMA, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY, NR) "
                                              "VALUES (CAST(:D AS timestamp), :F, :P, :PF, :K, -1, CAST(:D AS date), :N)"),
                            {QString::fromLatin1(date), !receipt && !proforma, receipt, proforma, customer ? customer : home,
                             QString::fromLatin1(nr)});
        };
        auto line = [&](int doc, int lp, int vat, const char* qty, const char* price, int item = 0) {
            return insertId(c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                              "VALUES (:F, :L, :T, :V, CAST(:Q AS numeric), CAST(:C AS numeric))"),
                            {doc, lp, item ? item : goods, vat, QString::fromLatin1(qty), QString::fromLatin1(price)});
        };

        // January: 23 % and 8 % lines.
        const int jan = fs("2017-01-10 10:00", "1/01/2017", false, false);
        line(jan, 1, v23, "2", "10");
        line(jan, 2, v8, "1", "50");
        // February: an exempt line and a 23 % line.
        const int feb = fs("2017-02-10 10:00", "1/02/2017", false, false);
        const int febZw = line(feb, 1, zw, "1", "7");
        line(feb, 2, v23, "1", "100");
        // March: a fiscal receipt; April: a pro forma.
        line(fs("2017-03-10 10:00", "P/1", true, false), 1, v23, "1", "10");
        line(fs("2017-04-10 10:00", "PF/1", false, true), 1, v23, "1", "10");
        // May: a correction returning the exempt line of February.
        const int kfs = insertId(c, QStringLiteral("INSERT INTO KFS (DATA, DATASPRZEDAZY, X_FS, X_FIRMA, X_UZYTKOWNIK, NR) "
                                                   "VALUES (TIMESTAMP '2017-05-10 10:00', DATE '2017-05-10', :F, :K, -1, 'K/1')"),
                                 {feb, home});
        insertId(c, QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_FS_X_POZYCJA, X_TOWAR, ILOSC_OLD, ILOSC, "
                                   "CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_NEW) VALUES (:K, 1, :P, :T, 1, -1, 7, 0, :V, :V)"),
                 {kfs, febZw, goods, zw});
        // June: a purchase invoice of an EU supplier in euro, received on
        // the 6th, issued on the 2nd.
        const int fz = insertId(c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, KURSWALUTY) "
                                                  "VALUES (TIMESTAMP '2017-06-06 10:00', DATE '2017-06-02', :F, -1, 'EU-1', 4.5)"),
                                {eu});
        insertId(c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) VALUES (:F, 1, :T, :V, 1, 100)"),
                 {fz, goods, v23});
        // July to October: sales at 0 % abroad. Goods to an EU customer with
        // an EU VAT number, to one without a number, a service abroad and
        // goods outside the EU.
        const int v0 = md().vatRate(QStringLiteral("0"));
        const int euWithoutNumber = md().customer({.name = QStringLiteral("Kunde ohne Nummer"), .polish = false, .eu = true});
        const int outsideEu = md().customer({.name = QStringLiteral("Customer Ltd"), .polish = false});
        const int service = md().goods({.name = QStringLiteral("Usługa"), .symbol = QStringLiteral("U"), .kind = 2, .vat = v0});
        line(fs("2017-07-10 10:00", "1/07/2017", false, false, eu), 1, v0, "1", "100", goods);
        line(fs("2017-08-10 10:00", "1/08/2017", false, false, euWithoutNumber), 1, v0, "1", "80", goods);
        line(fs("2017-09-10 10:00", "1/09/2017", false, false, outsideEu), 1, v0, "1", "60", service);
        line(fs("2017-10-10 10:00", "1/10/2017", false, false, outsideEu), 1, v0, "1", "40", goods);
    }

    // The rows of one call as "number|document|K fields that are set", the
    // rows joined by " / ".
    static QString rows(const QString& call)
    {
        return value(*db, QStringLiteral(
                              "SELECT COALESCE(string_agg(R.LPSPRZEDAZY || '|' || R.DOWODSPRZEDAZY || '|' || "
                              "(SELECT string_agg(upper(E.key) || '=' || E.value, ';' ORDER BY E.key) "
                              "   FROM jsonb_each_text(to_jsonb(R)) E "
                              "  WHERE (E.key LIKE 'k\\_%' OR E.key = 'podateknalezny') AND E.value IS NOT NULL), "
                              "' / ' ORDER BY R.LPSPRZEDAZY), '') FROM %1 R")
                              .arg(call))
            .toString();
    }

    static inline Connection* db = nullptr;
};

struct SalesCase {
    const char* name;
    const char* month;  // first day; the period is that month
    const char* flags;  // invoices, receipts, corrections, EU purchases, their corrections
    const char* expected;
};

class SalesRegister : public JpkVat, public ::testing::WithParamInterface<SalesCase> {};

TEST_P(SalesRegister, RowsAndFields)
{
    const SalesCase& k = GetParam();
    const QString call = QStringLiteral("jpk_vat_sprzedaz(DATE '%1', CAST(DATE '%1' + interval '1 month' - interval '1 day' AS date), %2)")
                             .arg(QString::fromLatin1(k.month), QString::fromLatin1(k.flags));
    EXPECT_EQ(rows(call), QString::fromLatin1(k.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SalesRegister,
    ::testing::Values(
        SalesCase{"Rates23And8", "2017-01-01", "true, true, true, true, true",
                  "1|FV 1/01/2017|K_17=50.00;K_18=4.00;K_19=20.00;K_20=4.60;PODATEKNALEZNY=8.60"},
        SalesCase{"ExemptLine", "2017-02-01", "true, false, false, false, false",
                  "1|FV 1/02/2017|K_10=7.00;K_19=100.00;K_20=23.00;PODATEKNALEZNY=23.00"},
        SalesCase{"InvoicesOffLeavesInvoiceOut", "2017-02-01", "false, true, true, true, true", ""},
        SalesCase{"ReceiptWithFlag", "2017-03-01", "false, true, false, false, false",
                  "1|PARAGON P/1|K_19=10.00;K_20=2.30;PODATEKNALEZNY=2.30"},
        SalesCase{"ReceiptWithoutFlag", "2017-03-01", "true, false, true, true, true", ""},
        SalesCase{"ProFormaNever", "2017-04-01", "true, true, true, true, true", ""},
        SalesCase{"CorrectionOfExemptLine", "2017-05-01", "false, false, true, false, false",
                  "1|KFS K/1|K_10=-7.00;PODATEKNALEZNY=0.00"},
        SalesCase{"CorrectionsOff", "2017-05-01", "true, true, false, true, true", ""},
        SalesCase{"EuPurchase", "2017-06-01", "false, false, false, true, false",
                  "1|EU-1|K_23=450.00;K_24=103.50;PODATEKNALEZNY=103.50"},
        SalesCase{"EuPurchaseOff", "2017-06-01", "true, true, true, false, true", ""},
        SalesCase{"ZeroRateGoodsToEuCustomerWithNumber", "2017-07-01", "true, false, false, false, false",
                  "1|FV 1/07/2017|K_12=0.00;K_21=100.00;PODATEKNALEZNY=0.00"},
        SalesCase{"ZeroRateGoodsToEuCustomerWithoutNumber", "2017-08-01", "true, false, false, false, false",
                  "1|FV 1/08/2017|K_11=80.00;K_12=0.00;PODATEKNALEZNY=0.00"},
        SalesCase{"ZeroRateServiceAbroad", "2017-09-01", "true, false, false, false, false",
                  "1|FV 1/09/2017|K_12=60.00;K_22=0.00;PODATEKNALEZNY=0.00"},
        SalesCase{"ZeroRateGoodsOutsideTheEu", "2017-10-01", "true, false, false, false, false",
                  "1|FV 1/10/2017|K_12=0.00;K_22=40.00;PODATEKNALEZNY=0.00"}),
    [](const ::testing::TestParamInfo<SalesCase>& i) { return std::string(i.param.name); });

// One invoice of net 100 at each rate of the company's own catalogue, on a
// day the rate is valid: its fields in the VAT register, the invoice file
// and the rate's register column.
struct CatalogueRateCase {
    const char* name;
    int vat;            // the catalogue's id of the rate
    const char* day;
    const char* sales;  // the register row's K fields and total
    const char* fa;     // P_13_1|P_14_1|P_13_2|P_14_2|P_13_3|P_14_3|P_13_6|P_13_7, "-" for null
    const char* column; // the rate's column suffix in the sales register printouts
};

class CatalogueRate : public JpkVat, public ::testing::WithParamInterface<CatalogueRateCase> {};

TEST_P(CatalogueRate, LandsInTheFieldsOfItsRate)
{
    const CatalogueRateCase& k = GetParam();
    const int customer = md().customer({.nip = QStringLiteral("123-456-32-18"), .street = QStringLiteral("ul. Długa 1"),
                                        .city = QStringLiteral("Łódź")});
    const int fs = md().invoice({.customer = customer, .date = QStringLiteral("%1 10:00").arg(QString::fromLatin1(k.day)),
                                 .number = QStringLiteral("1")});
    md().invoiceLine(fs, {.goods = md().goods(), .vat = k.vat, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("100.00")});
    const QString day = QString::fromLatin1(k.day);
    EXPECT_EQ(rows(QStringLiteral("jpk_vat_sprzedaz(DATE '%1', DATE '%1', true, true, true, true, true)").arg(day)),
              QStringLiteral("1|FV 1|") + QString::fromLatin1(k.sales));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT concat_ws('|', COALESCE(P_13_1::text, '-'), COALESCE(P_14_1::text, '-'), "
                                        "COALESCE(P_13_2::text, '-'), COALESCE(P_14_2::text, '-'), "
                                        "COALESCE(P_13_3::text, '-'), COALESCE(P_14_3::text, '-'), "
                                        "COALESCE(P_13_6::text, '-'), COALESCE(P_13_7::text, '-')) "
                                        "FROM jpk_fa(DATE '%1', DATE '%1', true, -1, true, true, true, false)")
                                 .arg(day))
                  .toString(),
              QString::fromLatin1(k.fa));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT string_agg(GET_VAT_NAZWA_REJESTR(NAZWA, CAST(VAT AS integer)), ',') "
                                        "FROM GET_VAT_FS(TIMESTAMP '%1', TIMESTAMP '%1')")
                                 .arg(day))
                  .toString(),
              QString::fromLatin1(k.column));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueRate,
    ::testing::Values(
        CatalogueRateCase{"Basic23", -7, "2026-03-02", "K_19=100.00;K_20=23.00;PODATEKNALEZNY=23.00",
                          "100.00|23.00|-|-|-|-|-|-", "23"},
        CatalogueRateCase{"Reduced8", -8, "2026-03-02", "K_17=100.00;K_18=8.00;PODATEKNALEZNY=8.00",
                          "-|-|100.00|8.00|-|-|-|-", "8"},
        CatalogueRateCase{"Reduced5", -3, "2026-03-02", "K_15=100.00;K_16=5.00;PODATEKNALEZNY=5.00",
                          "-|-|-|-|100.00|5.00|-|-", "5"},
        CatalogueRateCase{"Zero", -5, "2026-03-02", "K_13=100.00;PODATEKNALEZNY=0.00", "-|-|-|-|-|-|100.00|-", "0"},
        CatalogueRateCase{"Exempt", -6, "2026-03-02", "K_10=100.00;PODATEKNALEZNY=0.00", "-|-|-|-|-|-|-|100.00", "ZW"},
        CatalogueRateCase{"Old22", -1, "2010-06-01", "K_19=100.00;K_20=22.00;PODATEKNALEZNY=22.00",
                          "100.00|22.00|-|-|-|-|-|-", "22"},
        CatalogueRateCase{"Old7", -2, "2010-06-01", "K_17=100.00;K_18=7.00;PODATEKNALEZNY=7.00",
                          "-|-|100.00|7.00|-|-|-|-", "7"}),
    [](const ::testing::TestParamInfo<CatalogueRateCase>& i) { return std::string(i.param.name); });

// A fiscal receipt sold to nobody in particular is a row the file can
// hold ("brak" for the buyer's number, name and address); B_POLSKA says
// which rows carry a Polish party's NIP the writer must check (none for a
// row without a party).
TEST_F(JpkVat, AReceiptWithoutACustomerNamesNobodyAndOnlyPolishPartiesAreMarked)
{
    const int receipt = insertId(*db, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_UZYTKOWNIK, NR) "
                                                     "VALUES (TIMESTAMP '2026-04-01 10:00', false, true, -1, 'P/7')"));
    md().invoiceLine(receipt, {.goods = md().goods(), .vat = -7, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    const int eu = md().customer({.name = QStringLiteral("Kunde"), .polish = false, .eu = true,
                                  .vatNumber = QStringLiteral("DE123456789"), .street = QStringLiteral("Weg 1")});
    md().invoiceLine(md().invoice({.customer = eu, .date = QStringLiteral("2026-04-01 11:00"), .number = QStringLiteral("8")}),
                     {.goods = md().goods(), .vat = -5, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    // The shop's retail customer: a card with a name and nothing else.
    const int retail = md().customer({.name = QStringLiteral("Klient detaliczny")});
    md().invoiceLine(md().invoice({.customer = retail, .date = QStringLiteral("2026-04-01 12:00"), .number = QStringLiteral("P/9"),
                                   .receipt = true}),
                     {.goods = md().goods(), .vat = -7, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT string_agg(concat_ws('|', DOWODSPRZEDAZY, NRKONTRAHENTA, NAZWAKONTRAHENTA, "
                                        "ADRESKONTRAHENTA, B_POLSKA), ' / ' ORDER BY LPSPRZEDAZY) "
                                        "FROM jpk_vat_sprzedaz(DATE '2026-04-01', DATE '2026-04-01', true, true, true, true, true)"))
                  .toString(),
              QStringLiteral("FV 8|DE123456789|Kunde|Weg 1|f / PARAGON P/7|brak|brak|brak|f / "
                             "PARAGON P/9|brak|Klient detaliczny|brak|t"));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT string_agg(DOWODZAKUPU || '|' || B_POLSKA::text, ',') "
                                        "FROM jpk_vat_zakup(DATE '2017-06-01', DATE '2017-06-30', true, true)"))
                  .toString(),
              QStringLiteral("EU-1|false"));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT B_POLSKA::text FROM jpk_vat_sprzedaz(DATE '2017-01-01', "
                                        "DATE '2017-01-31', true, true, true, true, true)"))
                  .toString(),
              QStringLiteral("true"));
}

// Two exports in a row (or at once) both number their rows from 1.
TEST_F(JpkVat, RowNumbersStartAtOneInEveryCall)
{
    const QString call = QStringLiteral("jpk_vat_sprzedaz(DATE '2017-01-01', DATE '2017-06-30', true, true, true, true, true)");
    const QString first = rows(call);
    EXPECT_EQ(value(*db, QStringLiteral("SELECT count(*) FROM %1").arg(call)).toInt(), 5);
    EXPECT_TRUE(first.startsWith(QLatin1String("1|FV 1/01/2017|")));
    EXPECT_TRUE(first.contains(QLatin1String(" / 5|EU-1|")));
    EXPECT_EQ(rows(call), first);
}

TEST_F(JpkVat, PartyNumberAndAddress)
{
    EXPECT_EQ(value(*db, QStringLiteral("SELECT NRKONTRAHENTA || '|' || ADRESKONTRAHENTA FROM jpk_vat_sprzedaz("
                                        "DATE '2017-01-01', DATE '2017-01-31', true, true, true, true, true)"))
                  .toString(),
              QStringLiteral("1234567890|ul. Długa 1 00-001 Łódź"));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT NRDOSTAWCY || '|' || DOWODZAKUPU || '|' || DATAZAKUPU || '|' || DATAWPLYWU "
                                        "|| '|' || K_45 || '|' || K_46 || '|' || PODATEKNALICZONY "
                                        "FROM jpk_vat_zakup(DATE '2017-06-01', DATE '2017-06-30', true, true)"))
                  .toString(),
              QStringLiteral("DE123456789|EU-1|2017-06-02|2017-06-06|450.00|103.50|103.50"));
}

TEST_F(JpkVat, PartyWithoutNumberIsBrak)
{
    const int f = md().customer({.name = QStringLiteral("Bez NIP")});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT KEL_JPK_NR_KONTRAHENTA(:F)"), {f}).toString(), QStringLiteral("brak"));
}

} // namespace
