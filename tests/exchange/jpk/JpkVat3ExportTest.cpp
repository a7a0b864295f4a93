// The VAT register file written from the registers: numbering of the sales
// rows, amounts and dates as the tax office reads them, register blocks
// present only with rows, rows without a required value refused, the same
// bytes under any locale, and every file valid against the schema.
#include "exchange/jpk/JpkVat2Export.h"
#include "exchange/jpk/JpkVat3Export.h"
#include "exchange/xml/XmlBinding.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <utility>
#include <vector>

using namespace kel::xml;
using kel::test::ChildText;
using kel::test::RegisterRows;
using kel::test::RootChildren;

namespace {

// Fixed header shared by the tests; a test that needs another value changes its own copy. The NIP
// is chosen to pass the check digit: the weighted sum of its first nine digits is 118, and 118 mod
// 11 is 8, its last digit. No e-mail is set, which the header test relies on.
TJpkVat3Header vat3Header()
{
    TJpkVat3Header h;
    h.CelZlozenia = 0;
    // Single-digit month, day, hour, minute and second, so the expected 2017-03-01T09:05:07 also
    // proves that each part is padded with a zero.
    h.Created = QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7));
    h.DataOd = QStringLiteral("2017-02-01");
    h.DataDo = QStringLiteral("2017-02-28");
    h.NIP = QStringLiteral("1234563218");
    h.PelnaNazwa = QStringLiteral("Przedsiębiorstwo Źródło Sp. z o.o.");
    return h;
}

// Runs the whole path from rows to bytes: both registers go through Rows() into BuildJpkVat3, and
// the document is then serialized indented. The build throws TJpkBuildError for a row or header it
// refuses, so tests of refusals wrap this call in a try block. The default header is built anew
// for each call.
QByteArray vat3FileOf(const TJpkVat3Registers& r, const TJpkVat3Header& h = vat3Header())
{
    return BuildJpkVat3(h, TJpkVat3Registers::Rows(r.Sales), TJpkVat3Registers::Rows(r.Purchases))
        .ToBytes(XmlLayout::Indented);
}

// ---- rows held in memory ----

QVariantMap saleRow(int Lp, const QString& Document)
{
    // A sale with the party and document columns filled and no amounts. The keys are the
    // lower-case column names the register query yields. Issue date and sale date differ by a day,
    // so a swap of the two would show in the output. Callers add the k_ columns and, where the NIP
    // check matters, b_polska.
    return {{"lp", Lp},
            {"nrkontrahenta", QStringLiteral("1234563218")},
            {"nazwakontrahenta", QStringLiteral("Odbiorca")},
            {"adreskontrahenta", QStringLiteral("ul. Długa 1 00-001 Łódź")},
            {"dowodsprzedazy", Document},
            {"datawystawienia", QDate(2017, 2, 10)},
            {"datasprzedazy", QDate(2017, 2, 9)}};
}

// The purchase counterpart of saleRow, with its own column names. The supplier number is foreign
// and b_polska is not set; tests that use the row as it is expect it to be accepted. Purchase date
// and receipt date differ so that they cannot be confused.
QVariantMap purchaseRow(int Lp, const QString& Document)
{
    return {{"lpzakupu", Lp},
            {"nrdostawcy", QStringLiteral("DE123456789")},
            {"nazwadostawcy", QStringLiteral("Lieferant GmbH")},
            {"adresdostawcy", QStringLiteral("Hauptstraße 5 Berlin")},
            {"dowodzakupu", Document},
            {"datazakupu", QDate(2017, 2, 2)},
            {"datawplywu", QDate(2017, 2, 6)}};
}

} // namespace

// ---- the file from rows in memory ----

struct Vat3AmountCase {
    // Becomes part of the test's name, so it has to be unique in the suite and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    QVariantList values;  // podateknalezny of each row; k_20 carries the same
    const char* k20;      // K_20 of the first row, "<none>" when absent
    const char* total;    // PodatekNalezny
};

// Carries no state; each case builds its registers from the parameter alone.
class JpkVat3Amounts : public ::testing::TestWithParam<Vat3AmountCase> {};

// Each value becomes one sale row, and the file is then checked in three places: K_20 of the first
// row, the tax total and the row count of the control block.
TEST_P(JpkVat3Amounts, AreWrittenWithAPointAndTwoDecimalsUnderACommaLocale)
{
    const Vat3AmountCase& k = GetParam();
    // Stays in scope to the end of the test, so the build runs while the C library's decimal
    // separator is a comma. Formatting that followed the locale would give "-1234,50" instead of
    // "-1234.50".
    kel::test::LocaleScope polish("pl_PL.UTF-8");
    TJpkVat3Registers r;
    for (int i = 0; i < k.values.size(); ++i) {
        // Loop index 0 gives Lp 1 and document "FV 1/2017"; row numbers in the file start from 1.
        QVariantMap row = saleRow(i + 1, QStringLiteral("FV %1/2017").arg(i + 1));
        // K_19 and K_20 are a pair: both or neither.
        if (!k.values.at(i).isNull()) {
            row.insert(QStringLiteral("k_19"), QStringLiteral("1.00"));
            row.insert(QStringLiteral("k_20"), k.values.at(i));
        }
        // Inserted for a null value as well, so a row can carry an empty tax column and neither
        // field of the pair, yet still count as a row.
        row.insert(QStringLiteral("podateknalezny"), k.values.at(i));
        r.Sales << row;
    }
    const QByteArray file = vat3FileOf(r);
    // value(0) gives an empty string when there are no rows, so a file without sales fails the
    // comparisons below instead of reading past the end of the list.
    const QString first = RegisterRows(file, QStringLiteral("SprzedazWiersz")).value(0);
    const qsizetype at = first.indexOf(QStringLiteral("K_20="));
    EXPECT_EQ(at < 0 ? QStringLiteral("<none>") : first.mid(at + 5).section(QLatin1Char(';'), 0, 0),
              QString::fromUtf8(k.k20));
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")),
              QString::fromUtf8(k.total));
    // Every row counts, including one with no tax: the case of 5.10 and null must give 2.
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("LiczbaWierszySprzedazy")),
              QString::number(k.values.size()));
    // The schema check returns its errors as text, so an empty string means that the file is
    // valid.
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

// Amounts come in as text, as an integer or as null, and each form has to end as two decimals: the
// integer 7 becomes "7.00". Where -10.01 and 10.01 cancel, the total must be "0.00" without a
// sign. With 5.10 and null the second row adds nothing, so the total stays 5.10.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat3Amounts,
    ::testing::Values(
        Vat3AmountCase{"NegativeWithOneDecimal", {QStringLiteral("-1234.5")}, "-1234.50", "-1234.50"},
        Vat3AmountCase{"Whole", {QStringLiteral("-12")}, "-12.00", "-12.00"},
        Vat3AmountCase{"Zero", {QStringLiteral("0.00")}, "0.00", "0.00"},
        Vat3AmountCase{"CancellingRowsSumToZeroNotMinusZero", {QStringLiteral("-10.01"), QStringLiteral("10.01")},
                   "-10.01", "0.00"},
        Vat3AmountCase{"NullTaxCountsAsZero", {QStringLiteral("5.10"), QVariant()}, "5.10", "5.10"},
        Vat3AmountCase{"IntegerFromTheDriver", {qlonglong(7)}, "7.00", "7.00"},
        Vat3AmountCase{"ManyRowsAddUpExactly", {QStringLiteral("0.10"), QStringLiteral("0.20"), QStringLiteral("0.30")},
                   "0.10", "0.60"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row in each register, compared as whole strings, so that an extra element, a left-out one or
// a changed order fails the test.
TEST(JpkVat3File, HeaderAndOptionalDatesFollowThePublishedStructure)
{
    TJpkVat3Registers r;
    QVariantMap sale = saleRow(1, QStringLiteral("FV 1/2017"));
    sale.insert(QStringLiteral("datasprzedazy"), QVariant());  // optional: left out, not written empty
    // Zero and null are different here: k_10 holds zero and must appear as K_10=0.00, while k_11
    // holds null and must not appear at all.
    sale.insert(QStringLiteral("k_10"), QStringLiteral("0.00"));
    sale.insert(QStringLiteral("k_11"), QVariant());
    r.Sales << sale;
    QVariantMap purchase = purchaseRow(1, QStringLiteral("EU-1"));
    purchase.insert(QStringLiteral("datawplywu"), QVariant());
    // K_45 and K_46 are set together because the build refuses one without the other.
    purchase.insert(QStringLiteral("k_45"), QStringLiteral("450.00"));
    purchase.insert(QStringLiteral("k_46"), QStringLiteral("103.50"));
    purchase.insert(QStringLiteral("podateknaliczony"), QStringLiteral("103.50"));
    r.Purchases << purchase;
    TJpkVat3Header h = vat3Header();
    // Differs from the 0 that vat3Header() sets, which proves that the purpose is taken from the
    // header and not written as a constant.
    h.CelZlozenia = 1;
    const QByteArray file = vat3FileOf(r, h);

    // The order matters as much as the presence: each register's rows come before its control
    // block, and sales come before purchases.
    EXPECT_EQ(RootChildren(file), QStringList({"Naglowek", "Podmiot1", "SprzedazWiersz", "SprzedazCtrl", "ZakupWiersz",
                                               "ZakupCtrl"}));
    // Compared as raw bytes because the attributes and the tns prefix belong to what is checked;
    // reading the element's text would show only "JPK_VAT".
    EXPECT_TRUE(file.contains("<tns:KodFormularza kodSystemowy=\"JPK_VAT (3)\" wersjaSchemy=\"1-1\">JPK_VAT</tns:KodFormularza>"));
    EXPECT_EQ(ChildText(file, QStringLiteral("Naglowek"), QStringLiteral("WariantFormularza")), QStringLiteral("3"));
    EXPECT_EQ(ChildText(file, QStringLiteral("Naglowek"), QStringLiteral("CelZlozenia")), QStringLiteral("1"));
    EXPECT_EQ(ChildText(file, QStringLiteral("Naglowek"), QStringLiteral("DataWytworzeniaJPK")),
              QStringLiteral("2017-03-01T09:05:07"));
    EXPECT_EQ(ChildText(file, QStringLiteral("Naglowek"), QStringLiteral("NazwaSystemu")), QStringLiteral("KEL"));
    EXPECT_EQ(ChildText(file, QStringLiteral("Podmiot1"), QStringLiteral("Email")), QStringLiteral("<none>"));
    // The check above looks inside Podmiot1 only. This one searches the whole file, so an empty
    // Email element or one written elsewhere fails too.
    EXPECT_FALSE(file.contains("Email"));
    // RegisterRows flattens a row to "name=value" pairs in file order. The text goes from
    // DataWystawienia straight to K_10, which shows that the null sale date left no empty element
    // behind, and it ends there because k_11 was null.
    EXPECT_EQ(RegisterRows(file, QStringLiteral("SprzedazWiersz")),
              QStringList({"LpSprzedazy=1;NrKontrahenta=1234563218;NazwaKontrahenta=Odbiorca;"
                           "AdresKontrahenta=ul. Długa 1 00-001 Łódź;DowodSprzedazy=FV 1/2017;"
                           "DataWystawienia=2017-02-10;K_10=0.00"}));
    // DataWplywu is absent because its column was set to null, and podateknaliczony is not a field
    // of the row: it has no pair of its own in the text.
    EXPECT_EQ(RegisterRows(file, QStringLiteral("ZakupWiersz")),
              QStringList({"LpZakupu=1;NrDostawcy=DE123456789;NazwaDostawcy=Lieferant GmbH;"
                           "AdresDostawcy=Hauptstraße 5 Berlin;DowodZakupu=EU-1;DataZakupu=2017-02-02;"
                           "K_45=450.00;K_46=103.50"}));
    EXPECT_EQ(ChildText(file, QStringLiteral("ZakupCtrl"), QStringLiteral("PodatekNaliczony")), QStringLiteral("103.50"));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

struct Vat3MissingCase {
    const char* name;
    // True puts the bad value into the sales row, false into the purchase row.
    bool sales;
    const char* field;  // the column emptied
    // What replaces the good value: a null, a null string, blanks, or text that is not a number.
    QVariant value;
    // The complete text shown to the user, so a change in wording has to be made here as well.
    const char* message;
};

class JpkVat3Missing : public ::testing::TestWithParam<Vat3MissingCase> {};

// Starts from one good row in each register and spoils a single column, so the refusal can only
// come from that column.
TEST_P(JpkVat3Missing, ARowWithoutARequiredValueStopsTheBuildNamingItsDocument)
{
    const Vat3MissingCase& k = GetParam();
    TJpkVat3Registers r;
    r.Sales << saleRow(1, QStringLiteral("FV 1/2017"));
    r.Purchases << purchaseRow(1, QStringLiteral("FZ 7/2017"));
    (k.sales ? r.Sales : r.Purchases)[0].insert(QString::fromLatin1(k.field), k.value);
    try {
        // The bytes are dropped on purpose; the test is about the exception.
        vat3FileOf(r);
        // FAIL records the failure and returns from the test without throwing, so the catch block
        // does not run after it.
        FAIL() << "built";
    } catch (const TJpkBuildError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(k.message));
    }
}

// The message names the row by its document number. When that number is itself the absent value,
// the position stands in for it: "wiersz 1". A name of two blanks counts as absent. In the last
// case K_45 has no K_46 beside it, yet the expected message is about the bad number, so the value
// has to be examined before the pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat3Missing,
    ::testing::Values(
        Vat3MissingCase{"IssueDate", true, "datawystawienia", QVariant(),
                    "W rejestrze sprzedaży dokument „FV 1/2017” nie ma wartości DataWystawienia, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        Vat3MissingCase{"CustomerName", true, "nazwakontrahenta", QStringLiteral("  "),
                    "W rejestrze sprzedaży dokument „FV 1/2017” nie ma wartości NazwaKontrahenta, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        Vat3MissingCase{"SaleNumber", true, "dowodsprzedazy", QVariant(),
                    "W rejestrze sprzedaży dokument „wiersz 1” nie ma wartości DowodSprzedazy, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        Vat3MissingCase{"PurchaseDocument", false, "dowodzakupu", QString(),
                    "W rejestrze zakupów dokument „wiersz 1” nie ma wartości DowodZakupu, którą plik JPK_VAT musi "
                    "zawierać.\nPlik nie został zapisany."},
        Vat3MissingCase{"PurchaseDate", false, "datazakupu", QVariant(),
                    "W rejestrze zakupów dokument „FZ 7/2017” nie ma wartości DataZakupu, którą plik JPK_VAT musi "
                    "zawierać.\nPlik nie został zapisany."},
        Vat3MissingCase{"AmountThatIsNoNumber", false, "k_45", QStringLiteral("12,5x"),
                    "W rejestrze zakupów dokument „FZ 7/2017” ma w polu K_45 wartość „12,5x”, która nie jest "
                    "poprawna.\nPlik nie został zapisany."}),
    [](const auto& info) { return std::string(info.param.name); });

// Every kind of row the structure has, each with the fields it fills, in
// one file: the file is valid, each row holds its fields in the published
// order and the control totals are the published sums of the fields.
TEST(JpkVat3File, ARegisterOfEveryKindOfRowIsValidAndItsTotalsArePublishedSums)
{
    // One kind of document with the fields it fills; both the input row and the expected text are
    // made from it.
    struct Kind {
        const char* document;
        const char* number;  // NrKontrahenta
        // Decides whether the party number must pass the Polish check digit. "brak" appears with
        // both settings, since a party without a number is accepted either way.
        bool polish;         // b_polska
        // Field number and amount, so {19, "100.00"} stands for K_19=100.00. The entries may be
        // listed in any order because the fields lambda sorts them.
        std::vector<std::pair<int, const char*>> k;
    };
    // Between them the rows fill K_10 to K_39. The pairs are listed complete, since half a pair
    // would stop the build, and the correction carries negative amounts. K_38 and K_39 in the last
    // row reduce the tax total, while K_36 and K_37 add to it.
    const Kind sales[] = {
        {"FV 1/2017 23 8 5 0", "1234563218", true, {{19, "100.00"}, {20, "23.00"}, {17, "50.00"}, {18, "4.00"},
                                                    {15, "20.00"}, {16, "1.00"}, {13, "10.00"}}},
        {"FV 2/2017 zw", "1234563218", true, {{10, "7.00"}}},
        {"FV 3/2017 WDT", "DE123456789", false, {{21, "300.00"}}},
        {"FV 4/2017 eksport", "brak", false, {{22, "40.00"}, {11, "5.00"}, {12, "5.00"}}},
        {"FZ 5/2017 WNT", "DE123456789", false, {{23, "450.00"}, {24, "103.50"}}},
        {"FZ 6/2017 import art. 33a", "CN123", false, {{25, "10.00"}, {26, "2.30"}}},
        {"FZ 7/2017 import usług", "US123", false, {{27, "200.00"}, {28, "46.00"}}},
        {"FZ 8/2017 usługi UE", "FR123", false, {{29, "60.00"}, {30, "13.80"}}},
        {"FV 9/2017 odwrotne obciążenie", "1234563218", true, {{31, "80.00"}}},
        {"FZ 10/2017 odwrotne obciążenie", "1234563218", true, {{32, "90.00"}, {33, "20.70"}, {34, "30.00"},
                                                              {35, "6.90"}}},
        {"KFS 11/2017", "1234563218", true, {{19, "-10.00"}, {20, "-2.30"}}},
        {"PARAGON 12/2017", "brak", true, {{19, "8.13"}, {20, "1.87"}, {14, "1.00"}}},
        {"FV 13/2017 EUR", "1234563218", true, {{19, "420.00"}, {20, "96.60"}}},
        {"SPIS 14/2017", "1234563218", true, {{36, "3.00"}, {37, "2.00"}, {38, "1.50"}, {39, "0.50"}}},
    };
    // The supplier's correction fills K_47 to K_50 besides a negative pair, so the total has to
    // take up four single fields as well as the two tax halves K_44 and K_46.
    const Kind purchases[] = {
        {"FZ 1/2017 środki trwałe", "1234563218", true, {{43, "1000.00"}, {44, "230.00"}}},
        {"FZ 2/2017", "DE123456789", false, {{45, "450.00"}, {46, "103.50"}}},
        {"KFZ 3/2017", "1234563218", true, {{45, "-20.00"}, {46, "-4.60"}, {47, "1.00"}, {48, "2.00"}, {49, "-3.00"},
                                            {50, "4.00"}}},
    };
    TJpkVat3Registers r;
    QStringList expectedSales, expectedPurchases;
    // Does two jobs: it writes the amounts and the b_polska flag into Row, and returns the text
    // expected for the same fields. For {{19, "8.13"}, {20, "1.87"}, {14, "1.00"}} it returns
    // "K_14=1.00;K_19=8.13;K_20=1.87".
    auto fields = [](const Kind& K, QVariantMap& Row) {
        std::vector<std::pair<int, const char*>> k = K.k;
        // The file lists the fields by rising number. Pairs compare by field number first, and no
        // number occurs twice in a row, so the char pointers are not compared.
        std::sort(k.begin(), k.end());
        QStringList text;
        for (const auto& [field, amount] : k) {
            Row.insert(QStringLiteral("k_%1").arg(field), QString::fromLatin1(amount));
            text << QStringLiteral("K_%1=%2").arg(field).arg(QString::fromLatin1(amount));
        }
        Row.insert(QStringLiteral("b_polska"), K.polish);
        return text.join(QLatin1Char(';'));
    };
    // Shared by both loops and raised before use, so the first row gets 1.
    int lp = 0;
    for (const Kind& k : sales) {
        QVariantMap row = saleRow(++lp, QString::fromUtf8(k.document));
        row.insert(QStringLiteral("nrkontrahenta"), QString::fromLatin1(k.number));
        // Emptied so that the expected text can leave out DataSprzedazy; the optional dates have
        // their own tests.
        row.insert(QStringLiteral("datasprzedazy"), QVariant());
        // arg(lp) fills %1, and the call with two strings then fills %2 and %3 in one pass. The
        // call to fields() at the end also puts the amounts into row, so this statement has to
        // stay ahead of the append to r.Sales.
        expectedSales << QStringLiteral("LpSprzedazy=%1;NrKontrahenta=%2;NazwaKontrahenta=Odbiorca;"
                                        "AdresKontrahenta=ul. Długa 1 00-001 Łódź;DowodSprzedazy=%3;"
                                        "DataWystawienia=2017-02-10;")
                             .arg(lp)
                             .arg(QString::fromLatin1(k.number), QString::fromUtf8(k.document))
                             + fields(k, row);
        // Must follow the statement above: before it the row has no amounts and no b_polska.
        r.Sales << row;
    }
    // The purchase register is numbered on its own and starts from 1 again.
    lp = 0;
    for (const Kind& k : purchases) {
        QVariantMap row = purchaseRow(++lp, QString::fromUtf8(k.document));
        row.insert(QStringLiteral("nrdostawcy"), QString::fromLatin1(k.number));
        row.insert(QStringLiteral("datawplywu"), QVariant());
        // Built like the sales text, and with the same side effect: fields() fills the row that is
        // appended next.
        expectedPurchases << QStringLiteral("LpZakupu=%1;NrDostawcy=%2;NazwaDostawcy=Lieferant GmbH;"
                                            "AdresDostawcy=Hauptstraße 5 Berlin;DowodZakupu=%3;DataZakupu=2017-02-02;")
                                 .arg(lp)
                                 .arg(QString::fromLatin1(k.number), QString::fromUtf8(k.document))
                             + fields(k, row);
        r.Purchases << row;
    }
    const QByteArray file = vat3FileOf(r);
    // Checked before the rows are compared, so a structural fault is reported in the schema's own
    // words.
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
    // Compares whole lists, so the number of rows and their order are checked along with the
    // contents.
    EXPECT_EQ(RegisterRows(file, QStringLiteral("SprzedazWiersz")), expectedSales);
    EXPECT_EQ(RegisterRows(file, QStringLiteral("ZakupWiersz")), expectedPurchases);
    // 23 + 4 + 1 + 103.50 + 2.30 + 46 + 13.80 + 20.70 + 6.90 - 2.30 + 1.87 + 96.60 + 3 + 2 - 1.50 - 0.50
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QStringLiteral("320.37"));
    // 230 + 103.50 - 4.60 + 1 + 2 - 3 + 4
    EXPECT_EQ(ChildText(file, QStringLiteral("ZakupCtrl"), QStringLiteral("PodatekNaliczony")), QStringLiteral("332.90"));
}

// The last field of each register is written in its place, and the total
// follows the fields rather than a total column the rows do not carry.
TEST(JpkVat3File, TheLastFieldOfEachRegisterIsWrittenAndCounted)
{
    // The rows carry neither podateknalezny nor podateknaliczony, so the totals can come only from
    // the K fields.
    TJpkVat3Registers r;
    QVariantMap sale = saleRow(1, QStringLiteral("FV 1/2017"));
    sale.insert(QStringLiteral("k_19"), QStringLiteral("100.00"));
    sale.insert(QStringLiteral("k_20"), QStringLiteral("23.00"));
    // K_39 is subtracted from the output tax: 23.00 - 12.00 gives the expected total of 11.00.
    sale.insert(QStringLiteral("k_39"), QStringLiteral("12.00"));
    r.Sales << sale;
    QVariantMap purchase = purchaseRow(1, QStringLiteral("FZ 1/2017"));
    purchase.insert(QStringLiteral("k_50"), QStringLiteral("7.00"));
    r.Purchases << purchase;
    const QByteArray file = vat3FileOf(r);
    // endsWith proves that K_39 closes the row and that nothing stands between K_20 and K_39. K_19
    // is a net amount and takes no part in the total.
    EXPECT_TRUE(RegisterRows(file, QStringLiteral("SprzedazWiersz")).value(0).endsWith(
        QStringLiteral("DataSprzedazy=2017-02-09;K_19=100.00;K_20=23.00;K_39=12.00")));
    EXPECT_TRUE(RegisterRows(file, QStringLiteral("ZakupWiersz")).value(0).endsWith(
        QStringLiteral("DataWplywu=2017-02-06;K_50=7.00")));
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QStringLiteral("11.00"));
    EXPECT_EQ(ChildText(file, QStringLiteral("ZakupCtrl"), QStringLiteral("PodatekNaliczony")), QStringLiteral("7.00"));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

// Each half of every net/tax pair alone: the schema takes the pair only
// whole, so the row is refused by name instead of writing a file the tax
// office rejects.
class JpkVat3HalfPair : public ::testing::TestWithParam<int> {};

// The partner is looked up in the test itself, so the message is checked against both field
// numbers.
TEST_P(JpkVat3HalfPair, ARowWithOneFieldOfAPairIsRefused)
{
    const int field = GetParam();
    // Maps the net field to its tax field. Fields that may stand alone, such as K_21 or K_31, are
    // not in it.
    static const QMap<int, int> partner = {{15, 16}, {17, 18}, {19, 20}, {23, 24}, {25, 26}, {27, 28},
                                           {29, 30}, {32, 33}, {34, 35}, {43, 44}, {45, 46}};
    // QMap gives 0 for a key it does not hold, which means that the field is the tax half, and the
    // search then goes by value. For 15 the first lookup gives 16; for 16 it gives 0 and key(16)
    // gives 15.
    int other = partner.value(field);
    if (!other)
        other = partner.key(field);
    // Sales fields end at K_39 and the purchase fields used here start at K_43, so any bound
    // between them would do.
    const bool sales = field < 40;
    TJpkVat3Registers r;
    // Both registers get a good row, whichever half is tested, so the other register cannot cause
    // the refusal.
    r.Sales << saleRow(1, QStringLiteral("FV 1/2017"));
    r.Purchases << purchaseRow(1, QStringLiteral("FZ 7/2017"));
    (sales ? r.Sales : r.Purchases)[0].insert(QStringLiteral("k_%1").arg(field), QStringLiteral("10.00"));
    try {
        // Kept in a variable so that, if the build does not refuse the row, the failure text can
        // show what the schema makes of the file.
        const QByteArray file = vat3FileOf(r);
        FAIL() << "built; schema says: " << kel::test::JpkVat3SchemaErrors(file).toStdString();
    } catch (const TJpkBuildError& e) {
        // The first arg call fills the register and the document, the next two the field that is
        // present and the one that is not. For field 16 the text ends in "K_16 bez K_15", the same
        // rule seen from the other half.
        EXPECT_EQ(e.message(), QStringLiteral("W rejestrze %1 dokument „%2” ma wartość K_%3 bez K_%4; plik JPK_VAT "
                                              "przyjmuje te pola tylko razem.\nPlik nie został zapisany.")
                                   .arg(sales ? QStringLiteral("sprzedaży") : QStringLiteral("zakupów"),
                                        sales ? QStringLiteral("FV 1/2017") : QStringLiteral("FZ 7/2017"))
                                   .arg(field)
                                   .arg(other));
    }
}

// Both halves of the eleven pairs in the partner map, 22 values in all. The two lists must be kept
// in step: a number that is in neither half of the map would give partner 0 and a message naming
// K_0.
INSTANTIATE_TEST_SUITE_P(EveryPair, JpkVat3HalfPair,
                         ::testing::Values(15, 16, 17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 35, 43,
                                           44, 45, 46),
                         [](const auto& info) { return "K_" + std::to_string(info.param); });

// The company's NIP goes into the header as the tax office checks it; a
// wrong one stops the file before anything is written.
struct CompanyNipCase {
    const char* name;
    // Passed as it stands, without dashes; the same text is expected back from the file.
    const char* nip;
    const char* message;  // empty: the file is written
};

// One fixture for accepted and refused numbers; the message in the case decides which outcome is
// right.
class JpkVat3CompanyNip : public ::testing::TestWithParam<CompanyNipCase> {};

// Covers both outcomes in one body: the try block checks the accepted number and the catch block
// checks the refusal.
TEST_P(JpkVat3CompanyNip, IsCheckedBeforeTheFileIsWritten)
{
    const CompanyNipCase& k = GetParam();
    TJpkVat3Header h = vat3Header();
    h.NIP = QString::fromLatin1(k.nip);
    TJpkVat3Registers r;
    // A good sale is present, so the header's NIP is the only thing that can stop the build.
    r.Sales << saleRow(1, QStringLiteral("FV 1/2017"));
    try {
        const QByteArray file = vat3FileOf(r, h);
        // Reached only when nothing was thrown. A case that expects a message therefore fails here
        // if its file gets built.
        EXPECT_STREQ(k.message, "");
        EXPECT_EQ(ChildText(file, QStringLiteral("Podmiot1"), QStringLiteral("NIP")), QString::fromLatin1(k.nip));
        EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
    } catch (const TJpkBuildError& e) {
        // A throw in the Valid case fails here, because its expected message is empty.
        EXPECT_EQ(e.message(), QString::fromUtf8(k.message));
    }
}

// The check digit is the weighted sum of the first nine digits mod 11, with weights 6, 5, 7, 2, 3,
// 4, 5, 6, 7. For 5260001246 the sum is 127 and the remainder 6, its last digit. For 1234567890
// the sum is 230 and the remainder 10, which no digit can match. For 0123456789 the sum is 185 and
// the remainder 9, so it is only the leading zero that rules it out. An empty NIP has a message of
// its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat3CompanyNip,
    ::testing::Values(
        CompanyNipCase{"Valid", "5260001246", ""},
        CompanyNipCase{"WrongCheckDigit", "1234567890",
                       "NIP firmy „1234567890” nie jest poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                       "kontrolną). Popraw NIP firmy w „Ustawieniach administracyjnych”.\nPlik nie został zapisany."},
        CompanyNipCase{"NineDigits", "526000124",
                       "NIP firmy „526000124” nie jest poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                       "kontrolną). Popraw NIP firmy w „Ustawieniach administracyjnych”.\nPlik nie został zapisany."},
        // The check digit holds, but the published form refuses a number
        // starting 0 or with 00 after its first digit.
        CompanyNipCase{"LeadingZero", "0123456789",
                       "NIP firmy „0123456789” nie jest poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                       "kontrolną). Popraw NIP firmy w „Ustawieniach administracyjnych”.\nPlik nie został zapisany."},
        CompanyNipCase{"Empty", "",
                       "Firma nie ma numeru NIP, który plik JPK_VAT musi zawierać. Wpisz NIP firmy w „Ustawieniach "
                       "administracyjnych”.\nPlik nie został zapisany."}),
    [](const auto& info) { return std::string(info.param.name); });

// A Polish party's NIP must pass the check digit; a foreign number, or a
// party without one ("brak"), is written as it stands.
struct PartyNipCase {
    const char* name;
    // Chooses the register, and with it the column name and the wording of the message.
    bool sales;
    const char* number;
    // Stored as b_polska in the row; it alone separates two cases that use the same digits.
    bool polish;
    // Whether the file is expected to be built.
    bool written;
};

// Stateless, like the other parameterized fixtures here.
class JpkVat3PartyNip : public ::testing::TestWithParam<PartyNipCase> {};

TEST_P(JpkVat3PartyNip, APolishPartyWithAWrongNipIsRefused)
{
    const PartyNipCase& k = GetParam();
    TJpkVat3Registers r;
    r.Sales << saleRow(1, QStringLiteral("FV 1/2017"));
    r.Purchases << purchaseRow(1, QStringLiteral("FZ 7/2017"));
    // A reference into the list, so the inserts below change the row that is built. It holds only
    // as long as nothing is appended to that list.
    QVariantMap& row = (k.sales ? r.Sales : r.Purchases)[0];
    // Replaces the number set by the helper; the column has a different name in each register.
    row.insert(k.sales ? QStringLiteral("nrkontrahenta") : QStringLiteral("nrdostawcy"), QString::fromLatin1(k.number));
    row.insert(QStringLiteral("b_polska"), k.polish);
    try {
        const QByteArray file = vat3FileOf(r);
        // A number that should have been refused fails here, as the build returned normally.
        EXPECT_TRUE(k.written);
        EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
    } catch (const TJpkBuildError& e) {
        EXPECT_FALSE(k.written) << e.message().toStdString();
        // The message names the party as well as the document, because the remedy is on the
        // party's card and not in the document. The first argument carries both the register and
        // the word for the party, which differ between sales and purchases.
        EXPECT_EQ(e.message(),
                  QStringLiteral("W rejestrze %1 „%2” dokumentu „%3” ma NIP „%4”, który nie jest poprawnym polskim "
                                 "numerem NIP (dziesięć cyfr z właściwą cyfrą kontrolną). Popraw NIP na karcie "
                                 "kontrahenta.\nPlik nie został zapisany.")
                      .arg(k.sales ? QStringLiteral("sprzedaży kontrahent") : QStringLiteral("zakupów dostawca"),
                           k.sales ? QStringLiteral("Odbiorca") : QStringLiteral("Lieferant GmbH"),
                           k.sales ? QStringLiteral("FV 1/2017") : QStringLiteral("FZ 7/2017"),
                           QString::fromLatin1(k.number)));
    }
}

// 1234567890 is refused for a Polish supplier and written for a foreign one, so the flag decides
// and not the length of the number. "brak" is written even when the party is Polish, since there
// is nothing to check. The nine digits of 123456321 are refused for their length.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat3PartyNip,
    ::testing::Values(PartyNipCase{"CustomerWrongCheckDigit", true, "1234567890", true, false},
                      PartyNipCase{"SupplierWrongCheckDigit", false, "1234567890", true, false},
                      PartyNipCase{"CustomerTooShort", true, "123456321", true, false},
                      PartyNipCase{"CustomerValid", true, "1234563218", true, true},
                      PartyNipCase{"CustomerWithoutNip", true, "brak", true, true},
                      PartyNipCase{"ForeignNumberOfTenDigits", false, "1234567890", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The child half of the locale test: writes the file of fixed rows to the
// path in KEL_JPK_LOCALE_OUT. Skipped when run on its own.
TEST(JpkVat3Locale, WriteFileForTheLocaleCheck)
{
    // The parent test passes the path through the environment. In a normal run of the whole suite
    // the variable is unset and the test skips itself.
    const QString out = qEnvironmentVariable(kel::test::JpkLocaleOut);
    if (out.isEmpty())
        GTEST_SKIP() << "run by SameBytesUnderPolishAndCLocales";
    TJpkVat3Registers r;
    QVariantMap sale = saleRow(1, QStringLiteral("FV 1/2017"));
    // Holds Polish letters, typographic and plain quotes and the three markup characters, so
    // encoding and escaping are covered along with the number format.
    sale.insert(QStringLiteral("nazwakontrahenta"), QStringLiteral("Zakład „Łąka” & <Syn> \"Ćma\""));
    // One decimal on input, two expected in the file: the parent looks for 1234.50. An amount
    // above a thousand would also reveal a grouping separator.
    sale.insert(QStringLiteral("k_19"), QStringLiteral("1234.5"));
    sale.insert(QStringLiteral("k_20"), QStringLiteral("-283.94"));
    sale.insert(QStringLiteral("podateknalezny"), QStringLiteral("-283.94"));
    r.Sales << sale;
    r.Purchases << purchaseRow(1, QStringLiteral("FZ 7/2017"));
    QFile file(out);
    // Without the Text flag the bytes go to disk unchanged, with no translation of line ends.
    // ASSERT ends the test here if the path cannot be opened.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile is local, so it is flushed and closed when the test body ends, before the parent
    // compares the files.
    file.write(vat3FileOf(r));
}

// Compares two complete files byte for byte, which covers places the amount tests do not look at,
// such as dates, line ends and indentation.
TEST(JpkVat3Locale, SameBytesUnderPolishAndCLocales)
{
    QString error;
    // The string is the full name of the test above and must be changed together with it.
    const std::array<QByteArray, 2> bytes =
        kel::test::FilesUnderPolishAndCLocales(QStringLiteral("JpkVat3Locale.WriteFileForTheLocaleCheck"), error);
    // Looked at first, so that a failed child run is reported with its own text and not as a
    // difference in bytes.
    ASSERT_EQ(error, QString());
    // Two empty files would be equal, and the comparison below would then pass without proving
    // anything.
    ASSERT_FALSE(bytes[0].isEmpty());
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_TRUE(bytes[0].contains("<tns:K_19>1234.50</tns:K_19>"));
    // In element text the characters &, < and > are escaped, while plain quotes stay as they are.
    EXPECT_TRUE(bytes[0].contains(QStringLiteral("Zakład „Łąka” &amp; &lt;Syn&gt; \"Ćma\"").toUtf8()));
    // The declaration names no encoding, and XML then reads the file as UTF-8. That is why the
    // name above is compared as UTF-8 bytes.
    EXPECT_TRUE(bytes[0].startsWith("<?xml version=\"1.0\"?>"));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(bytes[0]), QString());
}

// ---- the registers of the company database ----

class JpkVat3Registers : public kel::test::RolledBackTest {
protected:
    // The NIP is entered with dashes, while the file is expected to hold the bare digits
    // 1234563218. Street, postal code and city are stored apart and come out as one address.
    int customer(const QString& Name = QStringLiteral("Odbiorca"))
    {
        return md().customer({.name = Name, .nip = QStringLiteral("123-456-32-18"), .street = QStringLiteral("ul. Długa 1"),
                              .postCode = QStringLiteral("00-001"), .city = QStringLiteral("Łódź")});
    }
    // The default falls inside the month that february() reads; a test that needs a document
    // outside it passes its own date.
    int invoice(const QString& Number, int Customer, const QString& Date = QStringLiteral("2017-02-10 10:00"))
    {
        return md().invoice({.customer = Customer, .date = Date, .number = Number});
    }
    // The quantity is 1, so the net value of the line is the price. When Vat is not given the
    // helper's own default applies; the tests expect 23 % from it, 2.30 on a price of 10.00.
    void line(int Invoice, const QString& Price, std::optional<int> Vat = std::nullopt)
    {
        md().invoiceLine(Invoice, {.goods = goods(), .vat = Vat, .qty = QStringLiteral("1"), .netPrice = Price});
    }
    // Creates the article at the first call and returns the same one afterwards. Zero marks that
    // none has been created yet, so it relies on the database giving out ids other than 0.
    int goods()
    {
        if (!m_goods)
            m_goods = md().goods();
        return m_goods;
    }
    // Reads through the same function the export uses. The tests compare what it returns after it
    // has passed through vat3FileOf, so the query, the numbering and the writing are checked
    // together.
    TJpkVat3Registers february() { return ReadJpkVat3Registers(c(), QDate(2017, 2, 1), QDate(2017, 2, 28), {}); }

private:
    int m_goods = 0;
};

TEST_F(JpkVat3Registers, SalesAreNumberedByTheFirstRunOfDigitsOfTheirNumber)
{
    const int k = customer();
    // The function lists them by number as text: 100, 12, 3.
    for (const char* nr : {"12/2017", "BEZ-NUMERU", "3/2017", "1234567890123456789012345", "100/2017"})
        line(invoice(QString::fromLatin1(nr), k), QStringLiteral("10.00"));
    // Read once, after all the invoices are entered; a document added later would not be in it.
    const TJpkVat3Registers r = february();
    const QByteArray file = vat3FileOf(r);
    // Only the row number and the document are compared. They are fields 0 and 4 of the flattened
    // row, after the customer's number, name and address.
    QStringList seen;
    for (const QString& row : RegisterRows(file, QStringLiteral("SprzedazWiersz")))
        seen << row.section(QLatin1Char(';'), 0, 0) + QLatin1Char(' ') + row.section(QLatin1Char(';'), 4, 4);
    // Sorted by value, not as text: 3, 12, 100. The fourth number has 25 digits and does not fit
    // in a 64-bit integer, yet it must neither fail nor wrap round to an earlier place. A number
    // without digits comes last.
    EXPECT_EQ(seen, QStringList({"LpSprzedazy=1 DowodSprzedazy=FV 3/2017", "LpSprzedazy=2 DowodSprzedazy=FV 12/2017",
                                 "LpSprzedazy=3 DowodSprzedazy=FV 100/2017",
                                 "LpSprzedazy=4 DowodSprzedazy=FV 1234567890123456789012345",
                                 "LpSprzedazy=5 DowodSprzedazy=FV BEZ-NUMERU"}));
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("LiczbaWierszySprzedazy")), QStringLiteral("5"));
    // Five invoices of 10.00 net carry 2.30 each: 5 x 2.30 = 11.50.
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QStringLiteral("11.50"));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

// Checks at the level of the query what the in-memory test checks for the writer: the register
// must deliver zero and null as different values.
TEST_F(JpkVat3Registers, AZeroAmountIsWrittenAndANullOneLeftOut)
{
    const int k = customer();
    // A rate of 0 whose name marks the line as exempt; such a line goes to K_10.
    const int zw = md().vatRate(QStringLiteral("0"), QStringLiteral("zw."));
    line(invoice(QStringLiteral("1/2017"), k), QStringLiteral("0.00"), zw);
    line(invoice(QStringLiteral("2/2017"), k), QStringLiteral("10.00"));
    const QByteArray file = vat3FileOf(february());
    const QStringList rows = RegisterRows(file, QStringLiteral("SprzedazWiersz"));
    // ASSERT, because the lines below index the list and would read past its end if a row were
    // absent.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("DataSprzedazy=2017-02-10;K_10=0.00"))) << rows[0].toStdString();
    // The second invoice has no exempt line, so its K_10 is null and must not turn into 0.00.
    EXPECT_FALSE(rows[1].contains(QStringLiteral("K_10"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("K_19=10.00;K_20=2.30"))) << rows[1].toStdString();
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

// The invoice is dated at the first instant after the period, so the upper bound is tested too: a
// comparison that let in midnight of 1 March would yield a row.
TEST_F(JpkVat3Registers, AnEmptyPeriodWritesNeitherRegisterBlockAndIsValid)
{
    line(invoice(QStringLiteral("1/2017"), customer(), QStringLiteral("2017-03-01 00:00")), QStringLiteral("10.00"));
    const QByteArray file = vat3FileOf(february());
    // No control blocks either, so an empty register is left out whole and not written with a
    // count of 0.
    EXPECT_EQ(RootChildren(file), QStringList({"Naglowek", "Podmiot1"}));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

// The name is followed from the database to the file, once as a parser reads it and once as raw
// bytes.
TEST_F(JpkVat3Registers, NamesKeepPolishLettersAndMarkupCharacters)
{
    const QString name = QStringLiteral("Zakład „Łąka” & <Syn> \"Ćma\" 'Ęł'");
    line(invoice(QStringLiteral("1/2017"), customer(name)), QStringLiteral("10.00"));
    const QByteArray file = vat3FileOf(february());
    const QStringList rows = RegisterRows(file, QStringLiteral("SprzedazWiersz"));
    ASSERT_EQ(rows.size(), 1);
    // RegisterRows returns parsed text, so the name must match in its unescaped form. The
    // semicolon at the end makes sure that nothing follows the name.
    EXPECT_TRUE(rows[0].contains(QStringLiteral("NazwaKontrahenta=") + name + QLatin1Char(';'))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("AdresKontrahenta=ul. Długa 1 00-001 Łódź;")));
    // The parsed comparison does not show how the characters are stored; this one proves the
    // escapes in the bytes.
    EXPECT_TRUE(file.contains(QStringLiteral("Zakład „Łąka” &amp; &lt;Syn&gt;").toUtf8()));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

// The lack shows up only in vat3FileOf, since the message is a build error that names the customer
// and the document.
TEST_F(JpkVat3Registers, ACustomerWithoutAnAddressStopsTheBuild)
{
    // Has a valid NIP and a name, so that the address is the only thing the row lacks.
    const int k = md().customer({.name = QStringLiteral("Bez adresu"), .nip = QStringLiteral("1234563218")});
    line(invoice(QStringLiteral("9/2017"), k), QStringLiteral("10.00"));
    try {
        vat3FileOf(february());
        FAIL() << "built";
    } catch (const TJpkBuildError& e) {
        // The document is named "FV 9/2017" although the invoice was entered as "9/2017": the
        // register supplies the prefix.
        EXPECT_EQ(e.message(), QStringLiteral("W rejestrze sprzedaży kontrahent „Bez adresu” dokumentu „FV 9/2017” nie "
                                              "ma adresu, który plik JPK_VAT musi zawierać. Uzupełnij adres na karcie "
                                              "kontrahenta.\nPlik nie został zapisany."));
    }
}

// A month holding every kind of document the registers take, at the
// company's own rates: the file is valid, the intra-community acquisition
// carries its output VAT beside its net, and each register's total is the
// sum of its rows; the second variant's file of the month is valid too.
TEST_F(JpkVat3Registers, AMonthOfEveryKindOfDocumentWritesAValidFile)
{
    using kel::test::insertId;
    // The domestic customer, who gets the invoices, the foreign-rate sale and the sales
    // correction.
    const int home = customer();
    // The EU VAT number appears in the file as the customer's number. Not being Polish, it is not
    // held to the NIP check digit.
    const int eu = md().customer({.name = QStringLiteral("Kunde GmbH"), .polish = false, .eu = true,
                                  .vatNumber = QStringLiteral("DE123456789"), .street = QStringLiteral("Weg 1"),
                                  .city = QStringLiteral("Berlin")});
    // Outside the EU and without any number, so the file shows "brak".
    const int abroad = md().customer({.name = QStringLiteral("Customer Ltd"), .polish = false,
                                      .street = QStringLiteral("1 Main St"), .city = QStringLiteral("Boston")});
    // A Polish customer without a NIP; also written as "brak", and accepted in spite of being
    // Polish.
    const int withoutNip = md().customer({.name = QStringLiteral("Jan Nowak"), .street = QStringLiteral("ul. Polna 3"),
                                          .city = QStringLiteral("Kielce")});
    const int supplier = md().customer({.name = QStringLiteral("Hurtownia"), .nip = QStringLiteral("526-000-12-46"),
                                        .street = QStringLiteral("ul. Szeroka 9"), .city = QStringLiteral("Poznań")});
    // Every domestic rate on one invoice.
    const int fv1 = invoice(QStringLiteral("1/2017"), home);
    // The id of the first line entered, which the sales correction further down refers to.
    int firstLine = 0;
    // -7 is the 23 % rate and -8 the 8 % rate, as the expected amounts show. -7 has to stay first,
    // because the correction takes back the line kept in firstLine at that rate.
    for (const int vat : {-7, -8, -3, -5, -6}) {
        // Called directly instead of through line(), because the id of the new line is needed.
        const int l = md().invoiceLine(fv1, {.goods = goods(), .vat = vat, .qty = QStringLiteral("1"),
                                             .netPrice = QStringLiteral("100.00")});
        firstLine = firstLine ? firstLine : l;
    }
    line(invoice(QStringLiteral("2/2017"), eu), QStringLiteral("300.00"), -5);     // intra-community supply
    line(invoice(QStringLiteral("3/2017"), abroad), QStringLiteral("40.00"), -5);  // export
    // A sale in foreign currency: 100.00 at a rate of 4.0 is expected as K_19=400.00 and
    // K_20=92.00.
    md().invoiceLine(md().invoice({.customer = home, .date = QStringLiteral("2017-02-11 10:00"),
                                   .number = QStringLiteral("4/2017"), .rate = QStringLiteral("4.0")}),
                     {.goods = goods(), .vat = -7, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("100.00")});
    // A receipt without a customer. It is listed as "PARAGON 5/2017" with "brak" for the number.
    md().invoiceLine(md().invoice({.date = QStringLiteral("2017-02-12 10:00"), .number = QStringLiteral("5/2017"),
                                   .receipt = true}),
                     {.goods = goods(), .vat = -7, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    // A receipt for a known customer without a NIP, at 8 %: 10.00 net gives 0.80.
    md().invoiceLine(md().invoice({.customer = withoutNip, .date = QStringLiteral("2017-02-12 11:00"),
                                   .number = QStringLiteral("6/2017"), .receipt = true}),
                     {.goods = goods(), .vat = -8, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    // A sales correction giving back the 23 % line of the first invoice.
    const int kfs = insertId(c(), QStringLiteral("INSERT INTO KFS (DATA, DATASPRZEDAZY, X_FS, X_FIRMA, X_UZYTKOWNIK, NR) "
                                                 "VALUES (TIMESTAMP '2017-02-20 10:00', DATE '2017-02-20', :F, :K, -1, '7/2017')"),
                             {fv1, home});
    // Points to the invoice line by its id and must use the same rate as that line. The expected
    // effect is K_19=-100.00 and K_20=-23.00, which cancels the 23 % line exactly.
    insertId(c(), QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_FS_X_POZYCJA, X_TOWAR, ILOSC_OLD, ILOSC, "
                                 "CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_NEW) VALUES (:K, 1, :P, :T, 1, -1, 100, 0, -7, -7)"),
             {kfs, firstLine, goods()});
    // An intra-community acquisition in euro and its correction, and a
    // domestic purchase.
    auto fz = [&](int Supplier, const char* Number, const char* Rate) {
        // The rate is bound as text and cast to numeric in the statement, so "4.5" reaches the
        // database as a decimal without passing through a double.
        const int id = insertId(c(), QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, "
                                                    "KURSWALUTY) VALUES (TIMESTAMP '2017-02-06 10:00', DATE '2017-02-02', "
                                                    ":F, -1, :N, CAST(:R AS numeric))"),
                                {Supplier, QString::fromLatin1(Number), QString::fromLatin1(Rate)});
        // One line of 100 at the 23 % rate, so the value of the document depends only on the
        // currency rate.
        const int l = insertId(c(), QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                                   "VALUES (:F, 1, :T, -7, 1, 100)"),
                               {id, goods()});
        // Both ids are returned because a correction needs the document and its line.
        return std::pair{id, l};
    };
    // 100 at a rate of 4.5 makes 450.00 net and 103.50 tax. The document appears in both
    // registers: as K_23 and K_24 among the sales and as K_45 and K_46 among the purchases.
    const auto [wnt, wntLine] = fz(md().customer({.name = QStringLiteral("Lieferant GmbH"), .polish = false, .eu = true,
                                                  .vatNumber = QStringLiteral("DE999999999"),
                                                  .street = QStringLiteral("Hauptstraße 5"), .city = QStringLiteral("Berlin")}),
                                   "EU-8", "4.5");
    // Takes the supplier from the corrected document by SELECT, so the two cannot differ. The file
    // shows the supplier's own number "EU-8K", not "KFZ 1".
    const int kfz = insertId(c(), QStringLiteral("INSERT INTO KFZ (DATA, DATA_ZAKUPU, X_FZ, X_FIRMA, X_UZYTKOWNIK, NR, NRORG, "
                                                 "KURSWALUTY) SELECT TIMESTAMP '2017-02-21 10:00', DATE '2017-02-20', ID, "
                                                 "X_FIRMA, -1, 'KFZ 1', 'EU-8K', 4.5 FROM FZ WHERE ID = :F"),
                             {wnt});
    // Takes back the whole line at the rate of 4.5, giving -450.00 and -103.50 in both registers.
    insertId(c(), QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, LP, X_FZ_X_POZYCJA, X_TOWAR, ILOSC_OLD, ILOSC, "
                                 "CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_OLD) VALUES (:K, 1, :P, :T, 1, -1, 100, 0, -7, -7)"),
             {kfz, wntLine, goods()});
    // The domestic purchase; the returned ids are not needed. It is the only one left in the
    // purchase total once the acquisition and its correction cancel.
    fz(supplier, "FZ 9/2017", "1");

    const TJpkVat3Registers r = february();
    const QByteArray file = vat3FileOf(r);
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
    QStringList sales;
    // Keeps the number, the document and everything from field 7 on, which are the amounts. Name,
    // address and dates are covered by other tests.
    for (const QString& row : RegisterRows(file, QStringLiteral("SprzedazWiersz")))
        sales << row.section(QLatin1Char(';'), 1, 1) + QLatin1Char(' ') + row.section(QLatin1Char(';'), 4, 4) + u' '
                     + row.section(QLatin1Char(';'), 7);
    // Each document must appear once and with exactly these fields. The acquisition and its
    // correction follow the company's own sales, and the receipts keep their place among the
    // invoices by number.
    EXPECT_EQ(sales, QStringList({
                         "NrKontrahenta=1234563218 DowodSprzedazy=FV 1/2017 K_10=100.00;K_13=100.00;K_15=100.00;"
                         "K_16=5.00;K_17=100.00;K_18=8.00;K_19=100.00;K_20=23.00",
                         "NrKontrahenta=DE123456789 DowodSprzedazy=FV 2/2017 K_12=0.00;K_21=300.00",
                         "NrKontrahenta=brak DowodSprzedazy=FV 3/2017 K_12=0.00;K_22=40.00",
                         "NrKontrahenta=1234563218 DowodSprzedazy=FV 4/2017 K_19=400.00;K_20=92.00",
                         "NrKontrahenta=brak DowodSprzedazy=PARAGON 5/2017 K_19=10.00;K_20=2.30",
                         "NrKontrahenta=brak DowodSprzedazy=PARAGON 6/2017 K_17=10.00;K_18=0.80",
                         "NrKontrahenta=1234563218 DowodSprzedazy=KFS 7/2017 K_19=-100.00;K_20=-23.00",
                         "NrKontrahenta=DE999999999 DowodSprzedazy=EU-8 K_23=450.00;K_24=103.50",
                         "NrKontrahenta=DE999999999 DowodSprzedazy=EU-8K K_23=-450.00;K_24=-103.50",
                     }));
    // 5 + 8 + 23 + 92 + 2.30 + 0.80 - 23 + 103.50 - 103.50
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QStringLiteral("108.10"));
    QStringList purchases;
    for (const QString& row : RegisterRows(file, QStringLiteral("ZakupWiersz")))
        purchases << row.section(QLatin1Char(';'), 4, 4) + u' ' + row.section(QLatin1Char(';'), 7);
    // The correction comes after both purchases although it concerns the first of them.
    EXPECT_EQ(purchases, QStringList({"DowodZakupu=EU-8 K_45=450.00;K_46=103.50", "DowodZakupu=FZ 9/2017 K_45=100.00;K_46=23.00",
                                      "DowodZakupu=EU-8K K_45=-450.00;K_46=-103.50"}));
    // 103.50 + 23.00 - 103.50 = 23.00.
    EXPECT_EQ(ChildText(file, QStringLiteral("ZakupCtrl"), QStringLiteral("PodatekNaliczony")), QStringLiteral("23.00"));

    // The second variant of the same month: the same rows in the
    // function's order, the same totals, valid against its own schema.
    TJpkCompanyHeader h2;
    // Comes before the two dates below, which set the period for this file.
    kel::test::FillJpkTestCompany(h2);
    h2.DataOd = QStringLiteral("2017-02-01");
    h2.DataDo = QStringLiteral("2017-02-28");
    const TJpkVatRegisters r2 = ReadJpkVat2Registers(c(), QDate(2017, 2, 1), QDate(2017, 2, 28), {});
    // Has to be set before the build and stay in scope through it, so that the file does not
    // depend on the time of the run.
    kel::test::JpkFixedClock clock(QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7)));
    const QByteArray vat2 = BuildJpkVat2(h2, TJpkVatRegisters::Rows(r2.Sales), TJpkVatRegisters::Rows(r2.Purchases))
                                .ToBytes(XmlLayout::Indented);
    EXPECT_EQ(kel::test::JpkSchemaErrors(vat2, kel::test::JpkSchema::Vat2), QString());
    // Compared with the lists taken from the other variant, so both files must hold the same
    // number of rows.
    EXPECT_EQ(RegisterRows(vat2, QStringLiteral("SprzedazWiersz")).size(), sales.size());
    EXPECT_EQ(RegisterRows(vat2, QStringLiteral("ZakupWiersz")).size(), purchases.size());
    // The same amounts as above, although they went through another reader and another builder.
    EXPECT_EQ(ChildText(vat2, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QStringLiteral("108.10"));
    EXPECT_EQ(ChildText(vat2, QStringLiteral("ZakupCtrl"), QStringLiteral("PodatekNaliczony")), QStringLiteral("23.00"));
}

// Two workstations export at once: each numbers its rows from 1, whatever
// the other does in between (no shared counter).
TEST(JpkVat3Concurrency, TwoConnectionsExportingAtOnceBothNumberFromOne)
{
    // Needs a live database; without one the test is skipped, not failed.
    if (!kel::test::haveCluster())
        GTEST_SKIP() << "no test cluster";
    std::unique_ptr<kel::db::Connection> a = kel::test::openCompany();
    std::unique_ptr<kel::db::Connection> b = kel::test::openCompany();
    // Both transactions stay open through all the reads below, so neither side's rows are
    // committed while the other is exporting.
    a->exec(QStringLiteral("BEGIN"));
    b->exec(QStringLiteral("BEGIN"));
    // Each helper is tied to its own connection and so writes inside that connection's
    // transaction.
    kel::test::MasterData ma(*a), mb(*b);
    // Enters one customer, one article and Count invoices numbered from 1, the same way on either
    // connection. The address is needed only to make the customer complete; no file is built here.
    auto fill = [](kel::test::MasterData& m, int Count) {
        const int k = m.customer({.nip = QStringLiteral("1234563218"), .street = QStringLiteral("ul. Krótka 2"),
                                  .city = QStringLiteral("Radom")});
        const int g = m.goods();
        for (int i = 1; i <= Count; ++i)
            m.invoiceLine(m.invoice({.customer = k, .date = QStringLiteral("2017-02-10 10:00"),
                                     .number = QStringLiteral("%1/2017").arg(i)}),
                          {.goods = g, .netPrice = QStringLiteral("1.00")});
    };
    // Three rows against two, so a result that mixed the two sides would have the wrong length.
    fill(ma, 3);
    fill(mb, 2);
    auto numbers = [](kel::db::Connection& c) {
        QStringList lp;
        // Sales is a member of the result returned here, and the range-for keeps that temporary
        // alive until the loop ends.
        for (const QVariantMap& row : ReadJpkVat3Registers(c, QDate(2017, 2, 1), QDate(2017, 2, 28), {}).Sales)
            lp << row.value(QStringLiteral("lp")).toString();
        return lp.join(QLatin1Char(','));
    };
    EXPECT_EQ(numbers(*a), QStringLiteral("1,2,3"));
    EXPECT_EQ(numbers(*b), QStringLiteral("1,2"));
    // The third read follows one on each connection. A counter kept in the session would now give
    // 4,5,6, and one shared by both would give higher numbers still.
    EXPECT_EQ(numbers(*a), QStringLiteral("1,2,3"));
    // Undoes the documents of both sides, so nothing is left in the company database for other
    // tests.
    a->exec(QStringLiteral("ROLLBACK"));
    b->exec(QStringLiteral("ROLLBACK"));
}
