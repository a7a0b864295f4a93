// The second variant of the VAT register file written from the registers:
// its header and company block, the row attribute, the rows numbered as
// the functions number them (from 1 in every call, on every workstation),
// amounts and dates as the tax office reads them whatever the locale, a
// register's control element only after its rows (none for an empty one),
// rows and header values the file cannot hold refused before anything is
// written, and every file valid against the ministry's schema.
#include "exchange/jpk/JpkVat2Export.h"
#include "exchange/xml/XmlBinding.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QDomElement>
#include <QFile>

#include <gtest/gtest.h>

using namespace kel::xml;
using kel::test::ChildText;
using kel::test::RegisterRows;
using kel::test::RootChildren;

namespace {

// The period is set after the shared company block, which leaves it to the test. CelZlozenia is
// not touched here, and the header test expects the header's own default to come out as 1.
TJpkCompanyHeader vat2Header()
{
    TJpkCompanyHeader h;
    kel::test::FillJpkTestCompany(h);
    // The dates are given as ready ISO text, and the header test expects them back unchanged in
    // DataOd and DataDo.
    h.DataOd = QStringLiteral("2017-02-01");
    h.DataDo = QStringLiteral("2017-02-28");
    return h;
}

// Hour, minute and second are one-digit numbers on purpose: the stamp must come out padded, as
// 2017-03-01T09:05:07.
const QDateTime vat2Stamp(QDate(2017, 3, 1), QTime(9, 5, 7));

// Builds the file from both registers and gives its bytes. A refused build leaves as a
// TJpkBuildError, which vat2Refusal turns into text; a test that calls this directly expects the
// build to succeed.
QByteArray vat2File(const TJpkVatRegisters& R, const TJpkCompanyHeader& H = vat2Header())
{
    // The clock needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the build below would stamp the current time.
    kel::test::JpkFixedClock clock(vat2Stamp);
    // The indented layout matters to the header test, which compares line ends and indents byte
    // for byte.
    return BuildJpkVat2(H, TJpkVatRegisters::Rows(R.Sales), TJpkVatRegisters::Rows(R.Purchases))
        .ToBytes(XmlLayout::Indented);
}

// Runs the same build as vat2File and drops its bytes, so a refusal is tested on the path that
// writes files. The result is the refusal's message, or "built". An exception of another type is
// not caught and fails the test.
QString vat2Refusal(const TJpkVatRegisters& R, const TJpkCompanyHeader& H = vat2Header())
{
    return kel::test::JpkRefusalOf([&] { vat2File(R, H); });
}

// A sales row as the function gives it: its own number lpsprzedazy (the
// third variant's window numbers its rows again, in "lp").
QVariantMap vat2Sale(int Lp, const QString& Document)
{
    // The 99 under "lp" is a decoy: a build that took its number from that key would write
    // LpSprzedazy=99 instead of Lp. The two dates differ by a day so that swapping them would show
    // too. No amounts are set; a test adds the k_ keys it needs.
    return {{"lpsprzedazy", Lp},
            {"lp", 99},
            {"nrkontrahenta", QStringLiteral("1234563218")},
            {"nazwakontrahenta", QStringLiteral("Odbiorca")},
            {"adreskontrahenta", QStringLiteral("ul. Długa 1 00-001 Łódź")},
            {"dowodsprzedazy", Document},
            {"datawystawienia", QDate(2017, 2, 10)},
            {"datasprzedazy", QDate(2017, 2, 9)},
            {"b_polska", true}};
}

// A purchase row without amounts. The supplier's number keeps its country prefix in the file
// (NrDostawcy=DE123456789), and the dates of purchase and receipt differ so that an exchange of
// the two is noticed.
QVariantMap vat2Purchase(int Lp, const QString& Document)
{
    return {{"lpzakupu", Lp},
            {"nrdostawcy", QStringLiteral("DE123456789")},
            {"nazwadostawcy", QStringLiteral("Lieferant GmbH")},
            {"adresdostawcy", QStringLiteral("Hauptstraße 5 Berlin")},
            {"dowodzakupu", Document},
            {"datazakupu", QDate(2017, 2, 2)},
            {"datawplywu", QDate(2017, 2, 6)},
            {"b_polska", false}};
}

// The company block as "NIP=...;PelnaNazwa=...|KodKraju=...;..." (the
// identification, then the address).
QString companyBlock(const QByteArray& File)
{
    // When Podmiot1 is missing, value(0) gives a null element, which has no children, so the
    // result is an empty text and the comparison fails instead of the test crashing.
    const QDomElement podmiot =
        kel::test::ChildElements(XmlDocument::Parse(File).Dom().documentElement(), QStringLiteral("Podmiot1")).value(0);
    // One part is made for each child block of Podmiot1. An element written empty would appear as
    // "REGON=", so an expected line without REGON shows that the element is absent, not merely
    // blank.
    QStringList parts;
    for (const QDomElement& block : kel::test::ChildElements(podmiot)) {
        QStringList fields;
        for (const QDomElement& e : kel::test::ChildElements(block))
            fields << e.localName() + QLatin1Char('=') + e.text();
        parts << fields.join(QLatin1Char(';'));
    }
    return parts.join(QLatin1Char('|'));
}

// Empty when the file is valid. If xmllint cannot be started or does not finish, the result is a
// text as well, so a missing tool fails the tests instead of passing them.
QString vat2SchemaErrors(const QByteArray& File)
{
    return kel::test::JpkSchemaErrors(File, kel::test::JpkSchema::Vat2);
}

} // namespace

// ---- the file from rows in memory ----

TEST(JpkVat2File, HeaderCompanyAndRowsFollowThePublishedStructure)
{
    // Two sales and one purchase: the first sale has amounts and the second has none, so the
    // control element must count a row that adds nothing to the tax.
    TJpkVatRegisters r;
    QVariantMap sale = vat2Sale(1, QStringLiteral("FV 1/2017"));
    sale.insert(QStringLiteral("k_19"), QStringLiteral("100.00"));
    sale.insert(QStringLiteral("k_20"), QStringLiteral("23.00"));
    // A zero is a value and not a null, so it is written as K_10=0.00. It is inserted last here
    // but must come before K_19 in the file.
    sale.insert(QStringLiteral("k_10"), QStringLiteral("0.00"));
    r.Sales << sale << vat2Sale(2, QStringLiteral("FV 2/2017"));
    QVariantMap purchase = vat2Purchase(1, QStringLiteral("EU-1"));
    purchase.insert(QStringLiteral("k_45"), QStringLiteral("450.00"));
    purchase.insert(QStringLiteral("k_46"), QStringLiteral("103.50"));
    r.Purchases << purchase;
    const QByteArray file = vat2File(r);
    EXPECT_EQ(vat2SchemaErrors(file), QString());

    // The whole start is compared, so the CRLF line end, both namespace addresses and the order of
    // their declarations are fixed by this check.
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\"?>\r\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/10/26/10261/\" "
                                "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/\">"))
        << file.left(300).toStdString();
    // The two sales rows appear as one name because RootChildren folds a run; their number is
    // checked further down.
    EXPECT_EQ(RootChildren(file), QStringList({"Naglowek", "Podmiot1", "SprzedazWiersz", "SprzedazCtrl", "ZakupWiersz",
                                               "ZakupCtrl"}));
    // RegisterRows gives element texts without attributes, so the attributes of KodFormularza have
    // to be looked for in the raw bytes.
    EXPECT_TRUE(file.contains("<KodFormularza kodSystemowy=\"JPK_VAT (2)\" wersjaSchemy=\"1-0\">JPK_VAT</KodFormularza>"));
    // RegisterRows works for any child of the root, so the header is read here as if it were a
    // register of one row.
    EXPECT_EQ(RegisterRows(file, QStringLiteral("Naglowek")),
              QStringList({"KodFormularza=JPK_VAT;WariantFormularza=2;CelZlozenia=1;"
                           "DataWytworzeniaJPK=2017-03-01T09:05:07;DataOd=2017-02-01;DataDo=2017-02-28;"
                           "DomyslnyKodWaluty=PLN;KodUrzedu=1471"}));
    // The prefix is checked in the raw text because the parsing helpers report local names, where
    // etd:NIP and NIP look the same. The text holds Polish letters, hence the comparison in UTF-8.
    EXPECT_TRUE(file.contains(QStringLiteral("<IdentyfikatorPodmiotu>\r\n      <etd:NIP>5260001246</etd:NIP>\r\n      "
                                             "<etd:PelnaNazwa>Przedsiębiorstwo Źródło Sp. z o.o.</etd:PelnaNazwa>\r\n"
                                             "      <etd:REGON>012345678</etd:REGON>")
                                  .toUtf8()))
        << file.toStdString();
    // The address is the file's own type: its children unprefixed.
    EXPECT_TRUE(file.contains("<AdresPodmiotu>\r\n      <KodKraju>PL</KodKraju>\r\n      <Wojewodztwo>mazowieckie"
                              "</Wojewodztwo>\r\n      <Powiat>Warszawa</Powiat>\r\n      <Gmina>Warszawa</Gmina>\r\n"
                              "      <Ulica>Krótka</Ulica>\r\n      <NrDomu>2</NrDomu>\r\n      <NrLokalu>5</NrLokalu>\r\n"
                              "      <Miejscowosc>Warszawa</Miejscowosc>\r\n      <KodPocztowy>00-950</KodPocztowy>\r\n"
                              "      <Poczta>Warszawa</Poczta>\r\n    </AdresPodmiotu>"))
        << file.toStdString();
    // The declaration xmlns:etd= does not contain "etd:" and so does not add to the count: NIP,
    // PelnaNazwa and REGON give 3 x 2 = 6. A prefixed address element would raise it.
    EXPECT_EQ(QString::fromUtf8(file).count(QStringLiteral("etd:")), 6);  // three elements, opened and closed
    // Every row has typ="G"; the number is the function's, not a renumbering.
    EXPECT_EQ(QString::fromUtf8(file).count(QStringLiteral("<SprzedazWiersz typ=\"G\">")), 2);
    EXPECT_EQ(QString::fromUtf8(file).count(QStringLiteral("<ZakupWiersz typ=\"G\">")), 1);
    // The first number is 1 although the row also carries 99 under "lp". The second row ends at
    // its date of sale, as it has no amounts.
    EXPECT_EQ(RegisterRows(file, QStringLiteral("SprzedazWiersz")),
              QStringList({"LpSprzedazy=1;NrKontrahenta=1234563218;NazwaKontrahenta=Odbiorca;"
                           "AdresKontrahenta=ul. Długa 1 00-001 Łódź;DowodSprzedazy=FV 1/2017;DataWystawienia=2017-02-10;"
                           "DataSprzedazy=2017-02-09;K_10=0.00;K_19=100.00;K_20=23.00",
                           "LpSprzedazy=2;NrKontrahenta=1234563218;NazwaKontrahenta=Odbiorca;"
                           "AdresKontrahenta=ul. Długa 1 00-001 Łódź;DowodSprzedazy=FV 2/2017;DataWystawienia=2017-02-10;"
                           "DataSprzedazy=2017-02-09"}));
    // Both rows are counted, while the tax is 23.00 from the first row plus nothing from the
    // second.
    EXPECT_EQ(RegisterRows(file, QStringLiteral("SprzedazCtrl")),
              QStringList({"LiczbaWierszySprzedazy=2;PodatekNalezny=23.00"}));
    EXPECT_EQ(RegisterRows(file, QStringLiteral("ZakupWiersz")),
              QStringList({"LpZakupu=1;NrDostawcy=DE123456789;NazwaDostawcy=Lieferant GmbH;"
                           "AdresDostawcy=Hauptstraße 5 Berlin;DowodZakupu=EU-1;DataZakupu=2017-02-02;"
                           "DataWplywu=2017-02-06;K_45=450.00;K_46=103.50"}));
    EXPECT_EQ(RegisterRows(file, QStringLiteral("ZakupCtrl")), QStringList({"LiczbaWierszyZakupow=1;PodatekNaliczony=103.50"}));
}

// Here the amount keys are present with null values, unlike in the bare rows of the other tests,
// where they are missing. Both must give a row without K_ elements.
TEST(JpkVat2File, ARowWithEveryAmountNullHoldsOnlyItsNumberTextsAndDates)
{
    TJpkVatRegisters r;
    QVariantMap sale = vat2Sale(1, QStringLiteral("PARAGON 7"));
    for (int k = 10; k <= 39; ++k)
        sale.insert(QStringLiteral("k_%1").arg(k), QVariant());
    sale.insert(QStringLiteral("podateknalezny"), QVariant());
    r.Sales << sale;
    QVariantMap purchase = vat2Purchase(1, QStringLiteral("FZ 7"));
    for (int k = 43; k <= 50; ++k)
        purchase.insert(QStringLiteral("k_%1").arg(k), QVariant());
    r.Purchases << purchase;
    const QByteArray file = vat2File(r);
    EXPECT_EQ(RegisterRows(file, QStringLiteral("SprzedazWiersz")),
              QStringList({"LpSprzedazy=1;NrKontrahenta=1234563218;NazwaKontrahenta=Odbiorca;"
                           "AdresKontrahenta=ul. Długa 1 00-001 Łódź;DowodSprzedazy=PARAGON 7;DataWystawienia=2017-02-10;"
                           "DataSprzedazy=2017-02-09"}));
    EXPECT_EQ(RegisterRows(file, QStringLiteral("ZakupWiersz")),
              QStringList({"LpZakupu=1;NrDostawcy=DE123456789;NazwaDostawcy=Lieferant GmbH;"
                           "AdresDostawcy=Hauptstraße 5 Berlin;DowodZakupu=FZ 7;DataZakupu=2017-02-02;"
                           "DataWplywu=2017-02-06"}));
    // The control element stays, because the register has a row. With no tax to add, its total is
    // written as 0.00 and not left empty.
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QStringLiteral("0.00"));
    EXPECT_EQ(ChildText(file, QStringLiteral("ZakupCtrl"), QStringLiteral("PodatekNaliczony")), QStringLiteral("0.00"));
    EXPECT_EQ(vat2SchemaErrors(file), QString());
}

// The purpose, the optional parts of the company block and the country.
struct HeaderCase {
    const char* name;
    int purpose;
    // One of the names the test body compares against: REGON, Ulica, NrLokalu, KodKraju or
    // KodUrzedu.
    const char* field;  // a company value changed ("" none)
    const char* value;
    // Serves both outcomes without a flag: it is compared with the message when the build refuses
    // and with companyBlock's text when it succeeds, so the wrong outcome fails the comparison in
    // either direction.
    const char* expected;  // the company block's line, or the refusal
};

class JpkVat2Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(JpkVat2Header, IsWrittenAsItsTypeTakesItOrRefused)
{
    const HeaderCase& k = GetParam();
    TJpkCompanyHeader h = vat2Header();
    h.CelZlozenia = k.purpose;
    const QString field = QString::fromLatin1(k.field);
    const QString value = QString::fromUtf8(k.value);
    // A name without a branch here changes nothing in the header, so a case for another field
    // needs its own branch; otherwise it would test the unchanged company.
    if (field == QLatin1String("REGON"))
        h.REGON = value;
    else if (field == QLatin1String("Ulica"))
        h.Ulica = value;
    else if (field == QLatin1String("NrLokalu"))
        h.NrLokalu = value;
    else if (field == QLatin1String("KodKraju"))
        h.KodKraju = value;
    else if (field == QLatin1String("KodUrzedu"))
        h.KodUrzedu = value;
    TJpkVatRegisters r;
    r.Sales << vat2Sale(1, QStringLiteral("FV 1/2017"));
    // The build runs once to learn whether it is refused, and again below for the bytes. The fixed
    // clock and the unchanged input make the second run repeat the first.
    const QString refusal = vat2Refusal(r, h);
    if (refusal != QLatin1String("built")) {
        EXPECT_EQ(refusal, QString::fromUtf8(k.expected));
        return;
    }
    const QByteArray file = vat2File(r, h);
    EXPECT_EQ(vat2SchemaErrors(file), QString());
    // The purpose lies in Naglowek, outside the company block, so it is compared separately.
    EXPECT_EQ(ChildText(file, QStringLiteral("Naglowek"), QStringLiteral("CelZlozenia")), QString::number(k.purpose));
    EXPECT_EQ(companyBlock(file), QString::fromUtf8(k.expected));
}

// An optional value that is empty, or blank like the street of two spaces, leaves its element out.
// The refused values show that membership of a list counts as well as form: "XX" has two letters
// and "9999" four digits, yet neither is in its list. A REGON of eight digits is one short of the
// shorter length allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat2Header,
    ::testing::Values(
        HeaderCase{"FirstSubmission", 1, "", "",
                   "NIP=5260001246;PelnaNazwa=Przedsiębiorstwo Źródło Sp. z o.o.;REGON=012345678|"
                   "KodKraju=PL;Wojewodztwo=mazowieckie;Powiat=Warszawa;Gmina=Warszawa;Ulica=Krótka;NrDomu=2;"
                   "NrLokalu=5;Miejscowosc=Warszawa;KodPocztowy=00-950;Poczta=Warszawa"},
        HeaderCase{"Correction", 2, "", "",
                   "NIP=5260001246;PelnaNazwa=Przedsiębiorstwo Źródło Sp. z o.o.;REGON=012345678|"
                   "KodKraju=PL;Wojewodztwo=mazowieckie;Powiat=Warszawa;Gmina=Warszawa;Ulica=Krótka;NrDomu=2;"
                   "NrLokalu=5;Miejscowosc=Warszawa;KodPocztowy=00-950;Poczta=Warszawa"},
        HeaderCase{"NoRegonLeavesItOut", 1, "REGON", "",
                   "NIP=5260001246;PelnaNazwa=Przedsiębiorstwo Źródło Sp. z o.o.|"
                   "KodKraju=PL;Wojewodztwo=mazowieckie;Powiat=Warszawa;Gmina=Warszawa;Ulica=Krótka;NrDomu=2;"
                   "NrLokalu=5;Miejscowosc=Warszawa;KodPocztowy=00-950;Poczta=Warszawa"},
        HeaderCase{"NoStreet", 1, "Ulica", "  ",
                   "NIP=5260001246;PelnaNazwa=Przedsiębiorstwo Źródło Sp. z o.o.;REGON=012345678|"
                   "KodKraju=PL;Wojewodztwo=mazowieckie;Powiat=Warszawa;Gmina=Warszawa;NrDomu=2;NrLokalu=5;"
                   "Miejscowosc=Warszawa;KodPocztowy=00-950;Poczta=Warszawa"},
        HeaderCase{"NoFlat", 1, "NrLokalu", "",
                   "NIP=5260001246;PelnaNazwa=Przedsiębiorstwo Źródło Sp. z o.o.;REGON=012345678|"
                   "KodKraju=PL;Wojewodztwo=mazowieckie;Powiat=Warszawa;Gmina=Warszawa;Ulica=Krótka;NrDomu=2;"
                   "Miejscowosc=Warszawa;KodPocztowy=00-950;Poczta=Warszawa"},
        // The file's address may be in any country.
        HeaderCase{"AnAddressAbroad", 1, "KodKraju", "DE",
                   "NIP=5260001246;PelnaNazwa=Przedsiębiorstwo Źródło Sp. z o.o.;REGON=012345678|"
                   "KodKraju=DE;Wojewodztwo=mazowieckie;Powiat=Warszawa;Gmina=Warszawa;Ulica=Krótka;NrDomu=2;"
                   "NrLokalu=5;Miejscowosc=Warszawa;KodPocztowy=00-950;Poczta=Warszawa"},
        HeaderCase{"NoCountry", 1, "KodKraju", "XX",
                   "Wartość „XX” w polu „Kod kraju” nagłówka nie może być zapisana w pliku JPK_VAT: plik przyjmuje "
                   "dwuliterowy kod kraju z wykazu krajów (np. PL, DE).\nPlik nie został zapisany."},
        HeaderCase{"TaxOfficeOutsideTheList", 1, "KodUrzedu", "9999",
                   "Wartość „9999” w polu „Kod urzędu skarbowego” nagłówka nie może być zapisana w pliku JPK_VAT: plik "
                   "przyjmuje tylko czterocyfrowy kod urzędu skarbowego z wykazu Ministerstwa Finansów.\nPlik nie "
                   "został zapisany."},
        HeaderCase{"RegonOfEightDigits", 1, "REGON", "01234567",
                   "Wartość „01234567” w polu „Regon” nagłówka nie może być zapisana w pliku JPK_VAT: REGON ma 9 albo "
                   "14 cyfr.\nPlik nie został zapisany."}),
    [](const auto& info) { return std::string(info.param.name); });

struct Vat2AmountCase {
    const char* name;
    // Variants, so that a case can hold an amount as text or as a number, such as qlonglong(7).
    // The number of entries is the number of sales rows.
    QVariantList tax;  // K_20 of each row (K_19 1.00 beside it); null: neither
    const char* k20;   // K_20 of the first row
    // The expected PodatekNalezny of the control element, that is, the sum of K_20 over the rows.
    const char* total;
};

class JpkVat2Amounts : public ::testing::TestWithParam<Vat2AmountCase> {};

TEST_P(JpkVat2Amounts, AreWrittenWithAPointAndTwoPlacesUnderACommaLocale)
{
    const Vat2AmountCase& k = GetParam();
    // Must be set before the build and stay until the end of the test. In this locale the C
    // library writes a decimal comma, and Qt's default locale is Polish too, so an amount
    // formatted by either would come out as "-1234,50". The destructor takes both settings back
    // for the tests that follow.
    kel::test::LocaleScope polish("pl_PL.UTF-8");
    TJpkVatRegisters r;
    // Rows are numbered from 1 in list order, so the first entry of tax belongs to the row
    // examined below.
    for (int i = 0; i < k.tax.size(); ++i) {
        QVariantMap row = vat2Sale(i + 1, QStringLiteral("KFS %1/2017").arg(i + 1));
        if (!k.tax.at(i).isNull()) {
            row.insert(QStringLiteral("k_19"), QStringLiteral("1.00"));
            row.insert(QStringLiteral("k_20"), k.tax.at(i));
        }
        r.Sales << row;
    }
    const QByteArray file = vat2File(r);
    const QString first = RegisterRows(file, QStringLiteral("SprzedazWiersz")).value(0);
    // Takes what follows "K_20=" up to the next semicolon: "...;K_19=1.00;K_20=-1234.50" gives
    // "-1234.50". Were K_20 missing, the result would be empty and the comparison would fail.
    EXPECT_EQ(first.section(QStringLiteral("K_20="), 1).section(QLatin1Char(';'), 0, 0), QString::fromUtf8(k.k20));
    EXPECT_EQ(ChildText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QString::fromUtf8(k.total));
    // The dates are checked under the same locale, since they too must keep their ISO form.
    EXPECT_EQ(ChildText(file, QStringLiteral("Naglowek"), QStringLiteral("DataOd")), QStringLiteral("2017-02-01"));
    EXPECT_TRUE(first.contains(QStringLiteral("DataWystawienia=2017-02-10;")));
    EXPECT_EQ(vat2SchemaErrors(file), QString());
}

// One decimal is filled up to two ("-1234.5" to -1234.50) and a whole number gets both (7 to
// 7.00). The cancelling rows, -10.01 + 10.01, must sum to 0.00 with no minus sign. The last case
// adds 0.10 + 0.20 + 0.30 to 0.60.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat2Amounts,
    ::testing::Values(Vat2AmountCase{"NegativeWithOneDecimal", {QStringLiteral("-1234.5")}, "-1234.50", "-1234.50"},
                      Vat2AmountCase{"CancellingRowsSumToZeroNotMinusZero",
                                 {QStringLiteral("-10.01"), QStringLiteral("10.01")}, "-10.01", "0.00"},
                      Vat2AmountCase{"IntegerFromTheDriver", {qlonglong(7)}, "7.00", "7.00"},
                      Vat2AmountCase{"ManyRowsAddUpExactly",
                                 {QStringLiteral("0.10"), QStringLiteral("0.20"), QStringLiteral("0.30")}, "0.10",
                                 "0.60"}),
    [](const auto& info) { return std::string(info.param.name); });

// The published structure takes a register's control element only after
// at least one of its rows, with a count above 0: an empty register has
// neither rows nor control element.
TEST(JpkVat2File, AnEmptyRegisterHasNoControlElement)
{
    // The empty braces make a value with both registers empty. Such a file still passes the
    // schema, with just the header and the company block.
    const QByteArray file = vat2File({});
    EXPECT_EQ(RootChildren(file), QStringList({"Naglowek", "Podmiot1"}));
    EXPECT_EQ(vat2SchemaErrors(file), QString());
    // Each register is also tried alone, so that neither one's control element can depend on the
    // other register having rows.
    TJpkVatRegisters onlyPurchases;
    onlyPurchases.Purchases << vat2Purchase(1, QStringLiteral("FZ 1"));
    const QByteArray purchases = vat2File(onlyPurchases);
    EXPECT_EQ(RootChildren(purchases), QStringList({"Naglowek", "Podmiot1", "ZakupWiersz", "ZakupCtrl"}));
    EXPECT_EQ(vat2SchemaErrors(purchases), QString());
    TJpkVatRegisters onlySales;
    onlySales.Sales << vat2Sale(1, QStringLiteral("FV 1"));
    const QByteArray sales = vat2File(onlySales);
    EXPECT_EQ(RootChildren(sales), QStringList({"Naglowek", "Podmiot1", "SprzedazWiersz", "SprzedazCtrl"}));
    EXPECT_EQ(vat2SchemaErrors(sales), QString());
}

struct Vat2MissingCase {
    const char* name;
    // Selects the register whose row is spoiled: true for sales, false for purchases.
    bool sales;
    const char* field;
    // Put over the row's good value. A null, an empty text and a single blank are all used, as
    // each of them counts as missing.
    QVariant value;
    const char* message;
};

class JpkVat2Missing : public ::testing::TestWithParam<Vat2MissingCase> {};

// Both registers start with a complete row and a single value is then changed, so the refusal can
// come from that value alone.
TEST_P(JpkVat2Missing, ARowWithoutARequiredValueStopsTheBuildNamingItsDocument)
{
    const Vat2MissingCase& k = GetParam();
    TJpkVatRegisters r;
    r.Sales << vat2Sale(1, QStringLiteral("FV 1/2017"));
    r.Purchases << vat2Purchase(1, QStringLiteral("FZ 7/2017"));
    (k.sales ? r.Sales : r.Purchases)[0].insert(QString::fromLatin1(k.field), k.value);
    // The full message is compared, including its closing sentence that no file was saved. A build
    // that went through would give "built" and fail here.
    EXPECT_EQ(vat2Refusal(r), QString::fromUtf8(k.message));
}

// A message names the row by its document; when the document itself is missing, it falls back to
// the row's number, "wiersz 1". A missing customer address has a message of its own, which names
// the customer and tells the clerk where to complete it. HalfAPair sets k_46 without k_45: nothing
// required is missing there, but the two are accepted only together.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat2Missing,
    ::testing::Values(
        Vat2MissingCase{"IssueDate", true, "datawystawienia", QVariant(),
                    "W rejestrze sprzedaży dokument „FV 1/2017” nie ma wartości DataWystawienia, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        Vat2MissingCase{"SaleDocument", true, "dowodsprzedazy", QStringLiteral(" "),
                    "W rejestrze sprzedaży dokument „wiersz 1” nie ma wartości DowodSprzedazy, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        Vat2MissingCase{"CustomerNumber", true, "nrkontrahenta", QVariant(),
                    "W rejestrze sprzedaży dokument „FV 1/2017” nie ma wartości NrKontrahenta, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        Vat2MissingCase{"CustomerAddress", true, "adreskontrahenta", QString(),
                    "W rejestrze sprzedaży kontrahent „Odbiorca” dokumentu „FV 1/2017” nie ma adresu, który plik "
                    "JPK_VAT musi zawierać. Uzupełnij adres na karcie kontrahenta.\nPlik nie został zapisany."},
        Vat2MissingCase{"RowNumber", true, "lpsprzedazy", QVariant(),
                    "W rejestrze sprzedaży dokument „FV 1/2017” nie ma wartości LpSprzedazy, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        Vat2MissingCase{"PurchaseDate", false, "datazakupu", QVariant(),
                    "W rejestrze zakupów dokument „FZ 7/2017” nie ma wartości DataZakupu, którą plik JPK_VAT musi "
                    "zawierać.\nPlik nie został zapisany."},
        Vat2MissingCase{"PurchaseDocument", false, "dowodzakupu", QVariant(),
                    "W rejestrze zakupów dokument „wiersz 1” nie ma wartości DowodZakupu, którą plik JPK_VAT musi "
                    "zawierać.\nPlik nie został zapisany."},
        Vat2MissingCase{"SupplierName", false, "nazwadostawcy", QVariant(),
                    "W rejestrze zakupów dokument „FZ 7/2017” nie ma wartości NazwaDostawcy, którą plik JPK_VAT musi "
                    "zawierać.\nPlik nie został zapisany."},
        Vat2MissingCase{"HalfAPair", false, "k_46", QStringLiteral("4.60"),
                    "W rejestrze zakupów dokument „FZ 7/2017” ma wartość K_46 bez K_45; plik JPK_VAT przyjmuje te pola "
                    "tylko razem.\nPlik nie został zapisany."}),
    [](const auto& info) { return std::string(info.param.name); });

// These two dates are optional, unlike DataWystawienia and DataZakupu, whose absence stops the
// build in the cases above.
TEST(JpkVat2File, NullDatesOfSaleAndReceiptAreLeftOut)
{
    TJpkVatRegisters r;
    QVariantMap sale = vat2Sale(1, QStringLiteral("FV 1/2017"));
    sale.insert(QStringLiteral("datasprzedazy"), QVariant());
    r.Sales << sale;
    QVariantMap purchase = vat2Purchase(1, QStringLiteral("FZ 1/2017"));
    purchase.insert(QStringLiteral("datawplywu"), QVariant());
    r.Purchases << purchase;
    const QByteArray file = vat2File(r);
    // The search covers the whole file, so an element written empty would be found as well as one
    // with a value.
    EXPECT_FALSE(file.contains("DataSprzedazy"));
    EXPECT_FALSE(file.contains("DataWplywu"));
    // The row has no amounts, so with the date of sale left out the date of issue is its last
    // field.
    EXPECT_TRUE(RegisterRows(file, QStringLiteral("SprzedazWiersz")).value(0).endsWith(QStringLiteral("DataWystawienia=2017-02-10")));
    EXPECT_EQ(vat2SchemaErrors(file), QString());
}

// ---- the same bytes under any locale ----

// Written by the child processes of SameBytesUnderPolishAndCLocales.
TEST(JpkVat2Locale, WriteFileForTheLocaleTest)
{
    // FilesUnderPolishAndCLocales sets this variable for its child processes. In an ordinary run
    // of the test program it is not set, and the test skips itself.
    const QByteArray out = qgetenv(kel::test::JpkLocaleOut);
    if (out.isEmpty())
        GTEST_SKIP() << "run by SameBytesUnderPolishAndCLocales";
    TJpkVatRegisters r;
    // The values are chosen to expose differences: Polish letters and quotation marks, characters
    // XML must escape, amounts with one decimal, and a negative amount whose whole part is zero.
    QVariantMap sale = vat2Sale(1, QStringLiteral("FV 1/2017"));
    sale.insert(QStringLiteral("nazwakontrahenta"), QStringLiteral("Zakład „Łąka” & <Syn> \"Ćma\""));
    sale.insert(QStringLiteral("k_19"), QStringLiteral("1234.5"));
    sale.insert(QStringLiteral("k_20"), QStringLiteral("-283.94"));
    r.Sales << sale;
    QVariantMap purchase = vat2Purchase(1, QStringLiteral("EU-1"));
    purchase.insert(QStringLiteral("k_45"), QStringLiteral("0.5"));
    purchase.insert(QStringLiteral("k_46"), QStringLiteral("-0.5"));
    r.Purchases << purchase;
    QFile f(QString::fromLocal8Bit(out));
    // A failure here gives the child a non-zero exit code, which makes the parent test report the
    // child's output as its error.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is closed, and with that flushed, when f goes out of scope. The parent reads it
    // after the child process has ended.
    f.write(vat2File(r));
}

TEST(JpkVat2Locale, SameBytesUnderPolishAndCLocales)
{
    QString error;
    // The filter must be the full name of the writer test above. If the two drift apart, the child
    // runs nothing and writes no file, which the helper reports in error.
    const auto bytes =
        kel::test::FilesUnderPolishAndCLocales(QStringLiteral("JpkVat2Locale.WriteFileForTheLocaleTest"), error);
    // Must stop the test: after an error the array may be filled in part or not at all.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Two empty files would be equal, so the comparison below means something only once this
    // holds.
    ASSERT_FALSE(bytes[0].isEmpty());
    // The time stamp can be part of the comparison because vat2File fixes the clock in each child.
    // Once the two files are equal, checking the contents of the first is enough.
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_TRUE(bytes[0].contains("<K_19>1234.50</K_19>"));
    EXPECT_TRUE(bytes[0].contains("<K_46>-0.50</K_46>"));
    EXPECT_TRUE(bytes[0].contains("<DataWytworzeniaJPK>2017-03-01T09:05:07</DataWytworzeniaJPK>"));
    EXPECT_TRUE(bytes[0].contains("<DataZakupu>2017-02-02</DataZakupu>"));
    // The ampersand and the angle brackets are escaped, while the quotation marks in element text
    // stay as they are.
    EXPECT_TRUE(bytes[0].contains(QStringLiteral("Zakład „Łąka” &amp; &lt;Syn&gt; \"Ćma\"").toUtf8()));
    EXPECT_EQ(vat2SchemaErrors(bytes[0]), QString());
}

// ---- the registers of the company database ----

class JpkVat2Registers : public kel::test::RolledBackTest {
protected:
    // Creates the customer on first use and returns the same id afterwards, so the documents of
    // one test share one company. GoogleTest makes a new fixture object for each test, so the id
    // does not carry over to the next.
    int customer()
    {
        // 0 stands for "not created yet".
        if (!m_customer)
            m_customer = md().customer({.name = QStringLiteral("Odbiorca"), .nip = QStringLiteral("123-456-32-18"),
                                        .street = QStringLiteral("ul. Długa 1"), .postCode = QStringLiteral("00-001"),
                                        .city = QStringLiteral("Łódź")});
        return m_customer;
    }
    int goods()
    {
        if (!m_goods)
            m_goods = md().goods();
        return m_goods;
    }
    // Adds an invoice with a single line of quantity 1 and returns the invoice's id, so that a
    // test can change the invoice afterwards. At the default net price of 10.00 one sale brings
    // 2.30 of tax.
    int sale(const QString& Number, const QString& Date, const QString& Price = QStringLiteral("10.00"))
    {
        const int fs = md().invoice({.customer = customer(), .date = Date, .number = Number});
        md().invoiceLine(fs, {.goods = goods(), .qty = QStringLiteral("1"), .netPrice = Price});
        return fs;
    }
    // Adds a purchase document and its one line by plain SQL. The company from customer() serves
    // as the supplier here. Received goes into DATA, the date the tests vary, while the date of
    // issue stays the same.
    void purchase(const QString& Number, const QString& Received, const QString& Price = QStringLiteral("100"))
    {
        // The document goes in first because its line refers to it by the returned id. The date,
        // bound as text, is cast in the statement.
        const int fz = kel::test::insertId(
            c(),
            QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, KURSWALUTY) "
                           "VALUES (CAST(:R AS timestamp), DATE '2017-02-01', :F, -1, :N, 1)"),
            {Received, customer(), Number});
        kel::test::insertId(c(),
                            QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                           "VALUES (:F, 1, :T, -7, 1, CAST(:P AS numeric))"),
                            {fz, goods(), Price});
    }
    // Reads the same month that vat2Header gives as the file's period, so that header and rows
    // agree.
    TJpkVatRegisters february() { return ReadJpkVat2Registers(c(), QDate(2017, 2, 1), QDate(2017, 2, 28), {}); }

private:
    int m_customer = 0;
    int m_goods = 0;
};

// The rows keep the function's numbers and order (by date, then number),
// from 1 on every run: no counter outlives a call.
TEST_F(JpkVat2Registers, EachRunNumbersTheRowsFromOneInTheFunctionsOrder)
{
    // The invoices are entered neither by date nor by number. By date, 100/2017 of the 9th comes
    // first, then 12/2017 and 3/2017; the order of entry would give 12, 3, 100, and ascending
    // numbers 3, 12, 100.
    sale(QStringLiteral("12/2017"), QStringLiteral("2017-02-10 10:00"));
    sale(QStringLiteral("3/2017"), QStringLiteral("2017-02-11 10:00"));
    sale(QStringLiteral("100/2017"), QStringLiteral("2017-02-09 10:00"));
    purchase(QStringLiteral("Z/2"), QStringLiteral("2017-02-20 10:00"));
    purchase(QStringLiteral("Z/1"), QStringLiteral("2017-02-05 10:00"));
    // The second run reads the same data on the same connection. A counter kept in the session
    // would number its sales from 4.
    for (int run = 0; run < 2; ++run) {
        const QByteArray file = vat2File(february());
        QStringList sales;
        // Fields 0 and 4 of a row are its number and its document, after the partner's number,
        // name and address. Counting by semicolons works because the test's name and address
        // contain none.
        for (const QString& row : RegisterRows(file, QStringLiteral("SprzedazWiersz")))
            sales << row.section(QLatin1Char(';'), 0, 0) + QLatin1Char(' ') + row.section(QLatin1Char(';'), 4, 4);
        EXPECT_EQ(sales, QStringList({"LpSprzedazy=1 DowodSprzedazy=FV 100/2017", "LpSprzedazy=2 DowodSprzedazy=FV 12/2017",
                                      "LpSprzedazy=3 DowodSprzedazy=FV 3/2017"}));
        QStringList purchases;
        for (const QString& row : RegisterRows(file, QStringLiteral("ZakupWiersz")))
            purchases << row.section(QLatin1Char(';'), 0, 0) + QLatin1Char(' ') + row.section(QLatin1Char(';'), 4, 4);
        EXPECT_EQ(purchases, QStringList({"LpZakupu=1 DowodZakupu=Z/1", "LpZakupu=2 DowodZakupu=Z/2"}));
        // Three sales of 10.00 net bring 3 x 2.30 = 6.90.
        EXPECT_EQ(RegisterRows(file, QStringLiteral("SprzedazCtrl")),
                  QStringList({"LiczbaWierszySprzedazy=3;PodatekNalezny=6.90"}));
        // Two purchases of 100 net bring 2 x 23.00 = 46.00.
        EXPECT_EQ(RegisterRows(file, QStringLiteral("ZakupCtrl")),
                  QStringList({"LiczbaWierszyZakupow=2;PodatekNaliczony=46.00"}));
        EXPECT_EQ(vat2SchemaErrors(file), QString());
    }
}

// A sales invoice without a date of sale: the element is left out, not
// written empty.
TEST_F(JpkVat2Registers, AnInvoiceWithoutADateOfSaleLeavesItOut)
{
    const int fs = sale(QStringLiteral("1/2017"), QStringLiteral("2017-02-10 10:00"), QStringLiteral("-1234.50"));
    // Clears the date in the stored invoice, so that the null comes from the database through the
    // reader and not from a row made by hand.
    kel::test::exec(c(), QStringLiteral("UPDATE FS SET DATASPRZEDAZY = NULL WHERE ID = :F"), {fs});
    const TJpkVatRegisters r = february();
    // Stops the test when the count is wrong, since Sales[0] is read next.
    ASSERT_EQ(r.Sales.size(), 1);
    EXPECT_TRUE(r.Sales[0].value(QStringLiteral("datasprzedazy")).isNull());
    const QByteArray file = vat2File(r);
    const QString row = RegisterRows(file, QStringLiteral("SprzedazWiersz")).value(0);
    // K_19 follows the date of issue directly, so there is nothing between them, not even an empty
    // element. Only the sign of K_20 is checked: 23% of 1234.50 is 283.935, halfway between two
    // groszy, and the rounding is not this test's subject.
    EXPECT_TRUE(row.contains(QStringLiteral(";DataWystawienia=2017-02-10;K_19=-1234.50;K_20=-"))) << row.toStdString();
    EXPECT_FALSE(row.contains(QStringLiteral("DataSprzedazy"))) << row.toStdString();
    EXPECT_EQ(vat2SchemaErrors(file), QString());
}

// Two workstations export at once: each numbers its rows from 1, whatever
// the other does in between.
TEST(JpkVat2Concurrency, TwoConnectionsExportingAtOnceBothNumberFromOne)
{
    if (!kel::test::haveCluster())
        GTEST_SKIP() << "no test cluster";
    std::unique_ptr<kel::db::Connection> a = kel::test::openCompany();
    std::unique_ptr<kel::db::Connection> b = kel::test::openCompany();
    // Each connection works in a transaction of its own that is not committed. It therefore sees
    // its own invoices and not the other's, as the expected counts of 3 and 2 require.
    a->exec(QStringLiteral("BEGIN"));
    b->exec(QStringLiteral("BEGIN"));
    kel::test::MasterData ma(*a), mb(*b);
    // The invoices of one connection share a date and are told apart by their numbers, 1/2017
    // upwards.
    auto fill = [](kel::test::MasterData& m, int Count) {
        const int k = m.customer({.nip = QStringLiteral("1234563218"), .street = QStringLiteral("ul. Krótka 2"),
                                  .city = QStringLiteral("Radom")});
        const int g = m.goods();
        for (int i = 1; i <= Count; ++i)
            m.invoiceLine(m.invoice({.customer = k, .date = QStringLiteral("2017-02-10 10:00"),
                                     .number = QStringLiteral("%1/2017").arg(i)}),
                          {.goods = g, .netPrice = QStringLiteral("1.00")});
    };
    // The counts differ so that the result shows whose rows were read.
    fill(ma, 3);
    fill(mb, 2);
    // The second workstation reads while the first is between its two
    // registers.
    auto numbers = [](const QList<QVariantMap>& Rows) {
        // Reads the numbers straight from the rows, before a file is built, so what is tested is
        // the numbering by the queries.
        QStringList lp;
        for (const QVariantMap& row : Rows)
            lp << row.value(QStringLiteral("lpsprzedazy")).toString();
        return lp.join(QLatin1Char(','));
    };
    // The sales query is prepared, bound and read by hand because ReadJpkVat2Registers reads both
    // registers in one call and leaves no point at which the other connection could step in.
    kel::db::Query salesA(*a, JpkVat2SprzedazSql());
    BindJpkVatSales([&](const QString& Name, const QVariant& Value) { salesA.setParam(Name, Value); },
                    QDate(2017, 2, 1), QDate(2017, 2, 28), {});
    // The order of these three reads is the test: sales on a, then both registers on b, then both
    // on a again. A counter shared by the connections would make b start at 4, and one kept for a
    // connection would make a's second reading start at 4.
    const QList<QVariantMap> firstA = ReadJpkRows(salesA);
    const TJpkVatRegisters fromB = ReadJpkVat2Registers(*b, QDate(2017, 2, 1), QDate(2017, 2, 28), {});
    const TJpkVatRegisters fromA = ReadJpkVat2Registers(*a, QDate(2017, 2, 1), QDate(2017, 2, 28), {});
    EXPECT_EQ(numbers(firstA), QStringLiteral("1,2,3"));
    EXPECT_EQ(numbers(fromB.Sales), QStringLiteral("1,2"));
    EXPECT_EQ(numbers(fromA.Sales), QStringLiteral("1,2,3"));
    // Undoes the invoices of both connections, so the company database is left as it was.
    a->exec(QStringLiteral("ROLLBACK"));
    b->exec(QStringLiteral("ROLLBACK"));
}
