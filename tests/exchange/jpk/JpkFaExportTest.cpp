// The sales invoice file written from its invoice and line rows: the
// published structure with every invoice and line of type G, amounts and
// quantities as the tax office reads them, optional elements and groups
// whole or absent, values outside their types refused before anything is
// written, the same bytes under any locale, and every file valid against
// the schema.
#include "exchange/jpk/JpkFaExport.h"
#include "exchange/xml/XmlBinding.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <string>

using namespace kel::xml;

namespace {

// Builds JPK_FA files from invoice and line rows and compares their elements, control totals and
// refusal messages with fixed texts. The in-memory tests take one good invoice and one good line,
// change some fields and go through faFileOf or faRefusalOf; rowsOf and childText read the
// finished XML back. The database tests insert documents, fetch the same kind of rows with
// ReadJpkFaRegisters and pass them to the same builder. The clock is held fixed while a file is
// built, since its creation time is part of the content. Every expected refusal ends with the
// sentence kept here.
const QString notSaved = QStringLiteral("\nPlik nie został zapisany.");

// Gives a header for January 2017 that builds without complaint. Wszystkie, PLN and VatPLN are on
// in it, meaning all currencies with both conversions; the currency cases rely on that and switch
// off just what they need.
TJpkFaHeader faHeader()
{
    TJpkFaHeader h;
    h.DataOd = QStringLiteral("2017-01-01");
    h.DataDo = QStringLiteral("2017-01-31");
    kel::test::FillJpkTestCompany(h);
    return h;
}

// An invoice row as jpk_fa gives it for a domestic 23 % invoice.
QVariantMap invoiceRow(const QString& Number = QStringLiteral("FS 1/01/2017"))
{
    // Amounts are texts and dates are QDate. The net and tax add up to p_15, 100.00 + 23.00 =
    // 123.00. Fields of other rates and of the optional groups are not in the map at all, and a
    // test that needs them inserts them.
    return {{"p_1", QDate(2017, 1, 10)},
            {"p_2a", Number},
            {"p_3a", QStringLiteral("Odbiorca")},
            {"p_3b", QStringLiteral("ul. Długa 1 00-001 Łódź")},
            {"p_3c", QStringLiteral("Przedsiębiorstwo Źródło Sp. z o.o.")},
            {"p_3d", QStringLiteral("ul. Krótka 2/5, 00-950 Warszawa")},
            {"p_4a", QString()},
            {"p_4b", QStringLiteral("5260001246")},
            {"p_5a", QString()},
            {"p_5b", QStringLiteral("1234563218")},
            {"p_6", QDate(2017, 1, 9)},
            {"p_13_1", QStringLiteral("100.00")},
            {"p_14_1", QStringLiteral("23.00")},
            {"p_15", QStringLiteral("123.00")},
            {"p_16", false},
            {"p_17", false},
            {"p_18", false},
            {"p_19", false},
            {"p_20", false},
            {"p_21", false},
            {"p_23", false},
            {"p_106e_2", false},
            {"p_106e_3", false},
            {"rodzajfaktury", QStringLiteral("VAT")},
            {"kurswaluty", QStringLiteral("1.0000")},
            {"waluta", QStringLiteral("PLN")}};
}

// The default number is the one invoiceRow uses, so the line belongs to that invoice. A test that
// renames the invoice should rename the line too, as the correction test does. The quantity has
// six places here but is expected as plain 1 in the file.
QVariantMap faLineRow(const QString& Number = QStringLiteral("FS 1/01/2017"))
{
    return {{"p_2b", Number},
            {"p_7", QStringLiteral("Towar")},
            {"p_8a", QStringLiteral("szt")},
            {"p_8b", QStringLiteral("1.000000")},
            {"p_9a", QStringLiteral("100.00")},
            {"p_9b", QStringLiteral("123.00")},
            {"p_10", QStringLiteral("0.00")},
            {"p_11", QStringLiteral("100.00")},
            {"p_11a", QStringLiteral("123.00")},
            {"p_12", QStringLiteral("23")},
            {"kurswaluty", QStringLiteral("1.0000")},
            {"waluta", QStringLiteral("PLN")}};
}

// The smallest content that makes a file: one invoice and one line. Emptying either list leads to
// a refusal, as the cases NoInvoice and NoLine show.
struct FaRows {
    QList<QVariantMap> Invoices{invoiceRow()};
    QList<QVariantMap> Lines{faLineRow()};
};

// A fixed time stamp for the files of this test.
const QDateTime faStamp(QDate(2017, 2, 1), QTime(9, 5, 7));

QByteArray faFileOf(const FaRows& R, const TJpkFaHeader& H = faHeader())
{
    // The clock object must stay alive until BuildJpkFa has run. The header's DataWytworzeniaJPK
    // comes from it as 2017-02-01T09:05:07; with the real time neither the exact header text nor
    // the byte comparison between locales would hold.
    kel::test::JpkFixedClock clock(faStamp);
    return BuildJpkFa(H, JpkRowsOf(R.Invoices), JpkRowsOf(R.Lines)).ToBytes(XmlLayout::Indented);
}

// The message of the refusal, or "built" when the file was written.
QString faRefusalOf(const FaRows& R, const TJpkFaHeader& H = faHeader())
{
    // The bytes are dropped, as only the outcome counts. A case that wrongly builds therefore
    // fails with "built" shown in place of the message.
    return kel::test::JpkRefusalOf([&] { faFileOf(R, H); });
}

using kel::test::ChildElements;

// Each element Tag under the root as "typ|name=text;..." of its children.
QStringList rowsOf(const QByteArray& File, const QString& Tag)
{
    QStringList rows;
    // Only direct children of the root are visited, so a tag of the same name deeper in the file
    // is not picked up.
    for (const QDomElement& e : ChildElements(XmlDocument::Parse(File).Dom().documentElement(), Tag)) {
        QStringList fields;
        for (const QDomElement& f : ChildElements(e))
            fields << f.localName() + QLatin1Char('=') + f.text();
        // The marker tells a missing typ attribute from an empty one. An invoice line starts
        // "G|P_2B=...", while the header and the control elements start "<no typ>|".
        rows << e.attribute(QStringLiteral("typ"), QStringLiteral("<no typ>")) + QLatin1Char('|')
                    + fields.join(QLatin1Char(';'));
    }
    return rows;
}

QString childText(const QByteArray& File, const QString& Parent, const QString& Child)
{
    const QList<QDomElement> p = ChildElements(XmlDocument::Parse(File).Dom().documentElement(), Parent);
    if (p.isEmpty())
        return QStringLiteral("<none>");
    const QList<QDomElement> c = ChildElements(p.first(), Child);
    return c.isEmpty() ? QStringLiteral("<none>") : c.first().text();
}

// An empty result means that the file is valid, which is why the tests compare it with QString().
QString faSchemaErrors(const QByteArray& File)
{
    return kel::test::JpkSchemaErrors(File, kel::test::JpkSchema::Fa1);
}

} // namespace

// ---- the file from rows in memory ----

TEST(JpkFaFile, HeaderCompanyInvoiceAndLineFollowThePublishedStructure)
{
    const QByteArray file = faFileOf(FaRows());
    EXPECT_EQ(faSchemaErrors(file), QString());
    QStringList root;
    for (const QDomElement& e : ChildElements(XmlDocument::Parse(file).Dom().documentElement()))
        root << e.localName();
    // The list is compared in order: each control element comes after the rows it sums up, and the
    // tax rates stand between the invoices and the lines.
    EXPECT_EQ(root, QStringList({"Naglowek", "Podmiot1", "Faktura", "FakturaCtrl", "StawkiPodatku", "FakturaWiersz",
                                 "FakturaWierszCtrl"}));
    // Checked in the raw bytes, because rowsOf shows no attribute but typ.
    EXPECT_TRUE(file.contains("<KodFormularza kodSystemowy=\"JPK_FA (1)\" wersjaSchemy=\"1-0\">JPK_FA</KodFormularza>"));
    EXPECT_EQ(rowsOf(file, QStringLiteral("Naglowek")),
              QStringList({"<no typ>|KodFormularza=JPK_FA;WariantFormularza=1;CelZlozenia=1;"
                           "DataWytworzeniaJPK=2017-02-01T09:05:07;DataOd=2017-01-01;DataDo=2017-01-31;"
                           "DomyslnyKodWaluty=PLN;KodUrzedu=1471"}));
    // The company's data lie one level deeper than rowsOf looks, and localName() would drop the
    // etd prefix, so these too are looked up in the raw bytes. The REGON keeps its leading zero.
    EXPECT_TRUE(file.contains("<etd:NIP>5260001246</etd:NIP>"));
    EXPECT_TRUE(file.contains("<etd:REGON>012345678</etd:REGON>"));
    EXPECT_TRUE(file.contains("<etd:NrLokalu>5</etd:NrLokalu>"));
    // The empty p_4a and p_5a leave no element behind, while the false flags are all written out.
    EXPECT_EQ(rowsOf(file, QStringLiteral("Faktura")),
              QStringList({"G|P_1=2017-01-10;P_2A=FS 1/01/2017;P_3A=Odbiorca;P_3B=ul. Długa 1 00-001 Łódź;"
                           "P_3C=Przedsiębiorstwo Źródło Sp. z o.o.;P_3D=ul. Krótka 2/5, 00-950 Warszawa;"
                           "P_4B=5260001246;P_5B=1234563218;P_6=2017-01-09;P_13_1=100.00;P_14_1=23.00;P_15=123.00;"
                           "P_16=false;P_17=false;P_18=false;P_19=false;P_20=false;P_21=false;P_23=false;"
                           "P_106E_2=false;P_106E_3=false;RodzajFaktury=VAT"}));
    // This total is gross, the sum of P_15. The lines' total further down is net, the sum of P_11,
    // hence 123.00 here and 100.00 there.
    EXPECT_EQ(rowsOf(file, QStringLiteral("FakturaCtrl")),
              QStringList({"<no typ>|LiczbaFaktur=1;WartoscFaktur=123.00"}));
    // All five rates are written as fractions, 23 % as 0.23, although the invoice uses just one of
    // them.
    EXPECT_EQ(rowsOf(file, QStringLiteral("StawkiPodatku")),
              QStringList({"<no typ>|Stawka1=0.23;Stawka2=0.08;Stawka3=0.05;Stawka4=0.00;Stawka5=0.00"}));
    EXPECT_EQ(rowsOf(file, QStringLiteral("FakturaWiersz")),
              QStringList({"G|P_2B=FS 1/01/2017;P_7=Towar;P_8A=szt;P_8B=1;P_9A=100.00;P_9B=123.00;P_10=0.00;"
                           "P_11=100.00;P_11A=123.00;P_12=23"}));
    EXPECT_EQ(rowsOf(file, QStringLiteral("FakturaWierszCtrl")),
              QStringList({"<no typ>|LiczbaWierszyFaktur=1;WartoscWierszyFaktur=100.00"}));
}

// The invoice's amounts: each rate's net and tax together or absent (a
// missing half written 0.00), two places with a point, and the control
// total the exact sum of P_15.
struct FaAmountCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    QVariantMap fields;    // set on the first invoice
    // When it is empty no second invoice is added, and the expected LiczbaFaktur is 1 instead of
    // 2.
    QVariantMap second;    // a second invoice with these, when not empty
    const char* amounts;   // the first invoice's P_13/P_14/P_15
    const char* total;     // WartoscFaktur
};

class JpkFaAmounts : public ::testing::TestWithParam<FaAmountCase> {};

TEST_P(JpkFaAmounts, AreWrittenWithAPointAndTwoPlacesUnderACommaLocale)
{
    const FaAmountCase& k = GetParam();
    // This locale has a decimal comma, so formatting that follows the C locale would give 587,50
    // where the file needs 587.50.
    kel::test::LocaleScope polish("pl_PL.UTF-8");
    FaRows r;
    // Fields a case doesn't name keep invoiceRow's values. That is why a case setting just the
    // second rate still expects P_13_1=100.00 and P_14_1=23.00.
    for (auto i = k.fields.begin(); i != k.fields.end(); ++i)
        r.Invoices[0].insert(i.key(), i.value());
    if (!k.second.isEmpty()) {
        // Starts from a full row of its own with another number, so a case has to name only what
        // differs.
        QVariantMap second = invoiceRow(QStringLiteral("KFS 1/01/2017"));
        for (auto i = k.second.begin(); i != k.second.end(); ++i)
            second.insert(i.key(), i.value());
        r.Invoices << second;
    }
    const QByteArray file = faFileOf(r);
    QStringList amounts;
    // value(0) gives an empty text if there is no invoice, so the test fails on the comparison
    // rather than on an index. The "G|" in front sticks to P_1, which the filter drops anyway.
    for (const QString& field : rowsOf(file, QStringLiteral("Faktura")).value(0).split(QLatin1Char(';')))
        if (field.startsWith(QLatin1String("P_13")) || field.startsWith(QLatin1String("P_14"))
            || field.startsWith(QLatin1String("P_15")))
            amounts << field;
    EXPECT_EQ(amounts.join(QLatin1Char(';')), QString::fromLatin1(k.amounts));
    EXPECT_EQ(childText(file, QStringLiteral("FakturaCtrl"), QStringLiteral("WartoscFaktur")),
              QString::fromLatin1(k.total));
    EXPECT_EQ(childText(file, QStringLiteral("FakturaCtrl"), QStringLiteral("LiczbaFaktur")),
              QString::number(k.second.isEmpty() ? 1 : 2));
    EXPECT_EQ(faSchemaErrors(file), QString());
}

// Within each case p_15 is the sum of the nets and taxes, for example 100 + 23 + 50 + 4 + 20 + 1 +
// 10 + 0.40 + 3 + 7 = 218.40. In NullNetOfARateIsZero the tax of 23.00 is left from invoiceRow, so
// the pair is half there and its net is written as 0.00. P_13_6 and P_13_7 stand without a tax.
// The cancelling correction adds -123.00 to 123.00 and must give "0.00" without a sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkFaAmounts,
    ::testing::Values(
        FaAmountCase{"OneDecimal",
                   {{"p_13_1", "587.5"}, {"p_14_1", "135.13"}, {"p_15", "722.63"}},
                   {},
                   "P_13_1=587.50;P_14_1=135.13;P_15=722.63",
                   "722.63"},
        FaAmountCase{"IntegerFromTheDriver",
                   {{"p_13_1", qlonglong(7)}, {"p_14_1", 0}, {"p_15", qlonglong(7)}},
                   {},
                   "P_13_1=7.00;P_14_1=0.00;P_15=7.00",
                   "7.00"},
        // A rate the invoice does not have is no pair at all.
        FaAmountCase{"EveryRateAndExemptAndZero",
                   {{"p_13_2", "50.00"}, {"p_14_2", "4.00"}, {"p_13_3", "20.00"}, {"p_14_3", "1.00"},
                    {"p_13_4", "10.00"}, {"p_14_4", "0.40"}, {"p_13_6", "3.00"}, {"p_13_7", "7.00"},
                    {"p_15", "218.40"}},
                   {},
                   "P_13_1=100.00;P_14_1=23.00;P_13_2=50.00;P_14_2=4.00;P_13_3=20.00;P_14_3=1.00;P_13_4=10.00;"
                   "P_14_4=0.40;P_13_6=3.00;P_13_7=7.00;P_15=218.40",
                   "218.40"},
        FaAmountCase{"NullTaxOfARateIsZero",
                   {{"p_13_2", "50.00"}, {"p_14_2", QVariant()}, {"p_15", "173.00"}},
                   {},
                   "P_13_1=100.00;P_14_1=23.00;P_13_2=50.00;P_14_2=0.00;P_15=173.00",
                   "173.00"},
        FaAmountCase{"NullNetOfARateIsZero",
                   {{"p_13_1", QVariant()}, {"p_15", "23.00"}},
                   {},
                   "P_13_1=0.00;P_14_1=23.00;P_15=23.00",
                   "23.00"},
        FaAmountCase{"ACorrectionCancellingTheInvoiceSumsToZero",
                   {},
                   {{"p_13_1", "-100.00"}, {"p_14_1", "-23.00"}, {"p_15", "-123.00"}, {"rodzajfaktury", "KOREKTA"},
                    {"przyczynakorekty", "zwrot towaru"}, {"nrfakorygowanej", "FS 1/01/2017"},
                    {"okresfakorygowanej", "2017-01-10"}},
                   "P_13_1=100.00;P_14_1=23.00;P_15=123.00",
                   "0.00"},
        FaAmountCase{"ManyInvoicesAddUpExactly",
                   {{"p_13_1", "0.08"}, {"p_14_1", "0.02"}, {"p_15", "0.10"}},
                   {{"p_13_1", "0.16"}, {"p_14_1", "0.04"}, {"p_15", "0.20"}},
                   "P_13_1=0.08;P_14_1=0.02;P_15=0.10",
                   "0.30"}),
    [](const auto& info) { return std::string(info.param.name); });

// Quantities keep the places they have, up to six, and the lines' control
// total is the sum of their net values.
TEST(JpkFaFile, QuantitiesKeepTheirPlacesAndTheLinesTotalIsTheirNetSum)
{
    kel::test::LocaleScope polish("pl_PL.UTF-8");
    FaRows r;
    // The default line goes, so that the file holds exactly the five lines of the table and the
    // bare one.
    r.Lines.clear();
    // Pairs of the quantity given and the text expected. Trailing zeros go, so 2.500000 becomes
    // 2.5 and -1.000000 becomes -1, and a seventh place is rounded away: 0.1234567 becomes
    // 0.123457.
    const char* quantities[][2] = {{"2.500000", "2.5"}, {"0.333333", "0.333333"}, {"-1.000000", "-1"},
                                   {"12", "12"}, {"0.1234567", "0.123457"}};
    QStringList expected;
    for (const auto& [in, out] : quantities) {
        QVariantMap line = faLineRow();
        line.insert(QStringLiteral("p_8b"), QString::fromLatin1(in));
        // The same net value on each of the five lines makes the total easy to follow: 5 × 10.05 =
        // 50.25.
        line.insert(QStringLiteral("p_11"), QStringLiteral("10.05"));
        r.Lines << line;
        expected << QString::fromLatin1(out);
    }
    // A line without a price or quantity leaves them out and counts as 0.
    QVariantMap bare = faLineRow();
    // The fields are set to null rather than removed, the form in which a database row gives
    // missing values.
    for (const char* f : {"p_8a", "p_8b", "p_9a", "p_9b", "p_10", "p_11", "p_11a"})
        bare.insert(QString::fromLatin1(f), QVariant());
    r.Lines << bare;
    const QByteArray file = faFileOf(r);
    QStringList seen;
    const QStringList lines = rowsOf(file, QStringLiteral("FakturaWiersz"));
    // The sixth line is left out here, since it has no P_8B to cut out. For the others the text
    // after "P_8B=" up to the next semicolon is the quantity.
    for (const QString& l : lines.mid(0, 5))
        seen << l.section(QStringLiteral("P_8B="), 1).section(QLatin1Char(';'), 0, 0);
    EXPECT_EQ(seen, expected);
    // The number, the name and the rate are what remains of a line without amounts.
    EXPECT_EQ(lines.value(5), QStringLiteral("G|P_2B=FS 1/01/2017;P_7=Towar;P_12=23"));
    // The bare line counts as a line, although it adds nothing to the total below.
    EXPECT_EQ(childText(file, QStringLiteral("FakturaWierszCtrl"), QStringLiteral("LiczbaWierszyFaktur")),
              QStringLiteral("6"));
    EXPECT_EQ(childText(file, QStringLiteral("FakturaWierszCtrl"), QStringLiteral("WartoscWierszyFaktur")),
              QStringLiteral("50.25"));
    EXPECT_EQ(faSchemaErrors(file), QString());
}

// Optional texts and groups: a buyer abroad without a Polish NIP, the
// exemption, bailiff, representative, transport, correction and advance
// groups whole, and blank optional values of the company left out.
TEST(JpkFaFile, OptionalValuesAndGroupsAreWrittenWholeOrLeftOut)
{
    FaRows r;
    QVariantMap& f = r.Invoices[0];
    // A text of blanks counts as missing, so the expected row has no P_3B.
    f.insert(QStringLiteral("p_3b"), QStringLiteral("  "));
    f.insert(QStringLiteral("p_4a"), QStringLiteral("PL"));
    // The PL prefix moves out of the number: the country stands in P_4A, and P_4B holds just the
    // ten digits.
    f.insert(QStringLiteral("p_4b"), QStringLiteral("PL5260001246"));
    f.insert(QStringLiteral("p_5a"), QStringLiteral("DE"));
    // With a foreign country in P_5A the buyer's number is not written at all; the expected row
    // goes from P_5A straight to P_13_1.
    f.insert(QStringLiteral("p_5b"), QStringLiteral("DE123456789"));
    f.insert(QStringLiteral("p_6"), QVariant());
    f.insert(QStringLiteral("p_19"), true);
    f.insert(QStringLiteral("p_19a"), QStringLiteral("art. 43 ust. 1"));
    f.insert(QStringLiteral("p_20"), true);
    f.insert(QStringLiteral("p_20a"), QStringLiteral("Komornik"));
    f.insert(QStringLiteral("p_20b"), QStringLiteral("ul. Sądowa 1 Łódź"));
    // A blank name with nothing else of its group set counts as no representative. P_21 stays
    // false, and the file isn't refused for half a group.
    f.insert(QStringLiteral("p_21a"), QStringLiteral("  "));
    f.insert(QStringLiteral("p_22a"), QDate(2016, 12, 1));
    // P_22B may stand with P_22A alone. The first date is the one the group can't do without, as
    // the case MileageWithoutFirstDate shows.
    f.insert(QStringLiteral("p_22b"), QStringLiteral("1200"));
    f.insert(QStringLiteral("rodzajfaktury"), QStringLiteral("ZAL"));
    // The advance's payment and tax behave like the net and tax of a rate: 61.5 gets its second
    // place, and the null tax beside it is written as 0.00.
    f.insert(QStringLiteral("zalzaplata"), QStringLiteral("61.5"));
    f.insert(QStringLiteral("zalpodatek"), QVariant());
    TJpkFaHeader h = faHeader();
    // The street, the flat and the REGON are emptied, one of them with a blank instead of an empty
    // text. The house number stays, since a header without it is refused.
    h.Ulica.clear();
    h.NrLokalu = QStringLiteral(" ");
    h.REGON.clear();
    const QByteArray file = faFileOf(r, h);
    EXPECT_EQ(faSchemaErrors(file), QString());
    EXPECT_EQ(rowsOf(file, QStringLiteral("Faktura")),
              QStringList({"G|P_1=2017-01-10;P_2A=FS 1/01/2017;P_3A=Odbiorca;"
                           "P_3C=Przedsiębiorstwo Źródło Sp. z o.o.;P_3D=ul. Krótka 2/5, 00-950 Warszawa;"
                           "P_4A=PL;P_4B=5260001246;P_5A=DE;P_13_1=100.00;P_14_1=23.00;P_15=123.00;"
                           "P_16=false;P_17=false;P_18=false;P_19=true;P_19A=art. 43 ust. 1;P_20=true;"
                           "P_20A=Komornik;P_20B=ul. Sądowa 1 Łódź;P_21=false;P_22A=2016-12-01;P_22B=1200;"
                           "P_23=false;P_106E_2=false;P_106E_3=false;RodzajFaktury=ZAL;ZALZaplata=61.50;"
                           "ZALPodatek=0.00"}));
    // The whole file is searched, so an empty element would fail the test just as a filled one
    // would.
    EXPECT_FALSE(file.contains("Ulica"));
    EXPECT_FALSE(file.contains("NrLokalu"));
    EXPECT_FALSE(file.contains("REGON"));
    EXPECT_TRUE(file.contains("<etd:NrDomu>2</etd:NrDomu>"));
}

TEST(JpkFaFile, ACorrectionCarriesItsReasonTheCorrectedNumberAndPeriod)
{
    FaRows r;
    QVariantMap& f = r.Invoices[0];
    f.insert(QStringLiteral("p_2a"), QStringLiteral("KFS 1/01/2017"));
    f.insert(QStringLiteral("rodzajfaktury"), QStringLiteral("KOREKTA"));
    // A line break inside the reason must come out as a single space: "zwrot\r\ntowaru" is
    // expected as "zwrot towaru".
    f.insert(QStringLiteral("przyczynakorekty"), QStringLiteral("zwrot\r\ntowaru"));
    f.insert(QStringLiteral("nrfakorygowanej"), QStringLiteral("FS 9/12/2016"));
    // The period is a text here, unlike p_1 and p_6, which are dates.
    f.insert(QStringLiteral("okresfakorygowanej"), QStringLiteral("2016-12-09"));
    // The line has to follow its invoice's new number, or it would still name the default invoice.
    r.Lines[0].insert(QStringLiteral("p_2b"), QStringLiteral("KFS 1/01/2017"));
    const QByteArray file = faFileOf(r);
    EXPECT_EQ(faSchemaErrors(file), QString());
    // endsWith also pins the place of the group: it closes the invoice, right after RodzajFaktury.
    EXPECT_TRUE(rowsOf(file, QStringLiteral("Faktura"))
                    .value(0)
                    .endsWith(QStringLiteral("RodzajFaktury=KOREKTA;PrzyczynaKorekty=zwrot towaru;"
                                             "NrFaKorygowanej=FS 9/12/2016;OkresFaKorygowanej=2016-12-09")));
}

// A value the tax office would refuse stops the file before anything is
// written, naming the field or the document.
struct FaRefusalCase {
    // Serves as the test's name, under the same limits as in FaAmountCase.
    const char* name;
    // Works on fresh rows and a fresh header made for each case, so the cases can't influence one
    // another.
    std::function<void(FaRows&, TJpkFaHeader&)> change;
    const char* message;  // without the closing "Plik nie został zapisany."
};

class JpkFaRefusals : public ::testing::TestWithParam<FaRefusalCase> {};

TEST_P(JpkFaRefusals, StopTheFileNamingWhatIsWrong)
{
    const FaRefusalCase& k = GetParam();
    FaRows r;
    TJpkFaHeader h = faHeader();
    k.change(r, h);
    // The whole message is compared, so a change of wording in the exporter needs the same change
    // here. The texts hold Polish letters and are read as UTF-8, unlike the plain ASCII amounts
    // above.
    EXPECT_EQ(faRefusalOf(r, h), QString::fromUtf8(k.message) + notSaved);
}

// Replaces the field or adds it if the row lacks it, which lets the same helper blank a required
// value and start an optional group.
void faSet(QVariantMap& Row, const char* Field, const QVariant& Value)
{
    Row.insert(QString::fromLatin1(Field), Value);
}

// The unchanged rows and header build a valid file, so a refusal comes from the change alone. The
// NIP 1234567890 has ten digits, but its weighted sum is 230, which leaves 10 when divided by 11,
// and no single check digit equals that; 5260001246 gives 127, which leaves 6, its last digit. An
// invoice or line without a number can't be named by it, so the message falls back on its
// position, "wiersz 1".
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkFaRefusals,
    ::testing::Values(
        FaRefusalCase{"PurposeCorrection", [](FaRows&, TJpkFaHeader& h) { h.CelZlozenia = 2; },
                    "Plik JPK_FA(1) składa się tylko z celem „złożenie po raz pierwszy”: jego struktura nie ma celu "
                    "„złożenie korekty”. Wybierz w polu „Cel złożenia” pozycję „złożenie po raz pierwszy”."},
        FaRefusalCase{"NoInvoice", [](FaRows& r, TJpkFaHeader&) { r.Invoices.clear(); },
                    "W wybranym okresie nie ma faktur ani korekt, a plik JPK_FA musi zawierać co najmniej jedną "
                    "fakturę."},
        FaRefusalCase{"NoLine", [](FaRows& r, TJpkFaHeader&) { r.Lines.clear(); },
                    "Faktury wybranego okresu nie mają pozycji, a plik JPK_FA musi zawierać co najmniej jeden wiersz "
                    "faktury."},
        FaRefusalCase{"CompanyNipCheckDigit", [](FaRows&, TJpkFaHeader& h) { h.NIP = QStringLiteral("1234567890"); },
                    "NIP firmy „1234567890” nie jest poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                    "kontrolną). Popraw NIP firmy w „Ustawieniach administracyjnych”."},
        FaRefusalCase{"NoTaxOffice", [](FaRows&, TJpkFaHeader& h) { h.KodUrzedu = QStringLiteral(" "); },
                    "W nagłówku pliku brakuje wartości „Kod urzędu skarbowego”, którą plik JPK_FA musi zawierać. "
                    "Uzupełnij dane firmy w „System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK”."},
        FaRefusalCase{"UnknownTaxOffice", [](FaRows&, TJpkFaHeader& h) { h.KodUrzedu = QStringLiteral("1499"); },
                    "Wartość „1499” w polu „Kod urzędu skarbowego” nagłówka nie może być zapisana w pliku JPK_FA: "
                    "plik przyjmuje tylko czterocyfrowy kod urzędu skarbowego z wykazu Ministerstwa Finansów."},
        FaRefusalCase{"CurrencySymbolInsteadOfCode", [](FaRows&, TJpkFaHeader& h) { h.KodWaluty = QStringLiteral("zł"); },
                    "Wartość „zł” w polu „Kod waluty” nagłówka nie może być zapisana w pliku JPK_FA: plik przyjmuje "
                    "trzyliterowy kod waluty ISO 4217 (np. PLN, EUR); wpisz taki kod jako symbol waluty w słowniku "
                    "walut."},
        FaRefusalCase{"AddressAbroad", [](FaRows&, TJpkFaHeader& h) { h.KodKraju = QStringLiteral("DE"); },
                    "Wartość „DE” w polu „Kod kraju” nagłówka nie może być zapisana w pliku JPK_FA: plik przyjmuje "
                    "tylko adres firmy w Polsce (kod kraju PL)."},
        FaRefusalCase{"PeriodBackwards", [](FaRows&, TJpkFaHeader& h) { h.DataDo = QStringLiteral("2016-12-31"); },
                    "Wartość „2016-12-31” w polu „Data do” nagłówka nie może być zapisana w pliku JPK_FA: okres "
                    "kończy się przed „Data od” 2017-01-01."},
        FaRefusalCase{"DateOutsideTheType", [](FaRows&, TJpkFaHeader& h) { h.DataOd = QStringLiteral("1899-12-01"); },
                    "Wartość „1899-12-01” w polu „Data od” nagłówka nie może być zapisana w pliku JPK_FA: plik "
                    "przyjmuje daty w postaci RRRR-MM-DD od 1900-01-01 do 2030-12-31."},
        FaRefusalCase{"RegonOfTenDigits", [](FaRows&, TJpkFaHeader& h) { h.REGON = QStringLiteral("0123456789"); },
                    "Wartość „0123456789” w polu „Regon” nagłówka nie może być zapisana w pliku JPK_FA: REGON ma 9 "
                    "albo 14 cyfr."},
        FaRefusalCase{"NoHouseNumber", [](FaRows&, TJpkFaHeader& h) { h.NrDomu.clear(); },
                    "W nagłówku pliku brakuje wartości „Nr domu”, którą plik JPK_FA musi zawierać. Uzupełnij dane "
                    "firmy w „System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK”."},
        FaRefusalCase{"PostCodeTooLong", [](FaRows&, TJpkFaHeader& h) { h.KodPocztowy = QStringLiteral("00-950 123"); },
                    "Wartość „00-950 123” w polu „Kod pocztowy” nagłówka nie może być zapisana w pliku JPK_FA: plik "
                    "przyjmuje w tym polu najwyżej 8 znaków."},
        FaRefusalCase{"NoIssueDate", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_1", QVariant()); },
                    "Dokument „FS 1/01/2017” nie ma wartości P_1, którą plik JPK_FA musi zawierać."},
        FaRefusalCase{"NoGross", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_15", QVariant()); },
                    "Dokument „FS 1/01/2017” nie ma wartości P_15, którą plik JPK_FA musi zawierać."},
        FaRefusalCase{"NoNumber", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_2a", QStringLiteral(" ")); },
                    "Dokument „wiersz 1” nie ma wartości P_2A, którą plik JPK_FA musi zawierać."},
        FaRefusalCase{"NoSellerName", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_3c", QVariant()); },
                    "Dokument „FS 1/01/2017” nie ma wartości P_3C, którą plik JPK_FA musi zawierać."},
        FaRefusalCase{"AmountNoNumber", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_13_1", QStringLiteral("12,5x")); },
                    "Dokument „FS 1/01/2017” ma w polu P_13_1 wartość „12,5x”, której plik JPK_FA nie przyjmuje: "
                    "to nie jest liczba."},
        FaRefusalCase{"AmountOfMoreDigits",
                    [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_15", QStringLiteral("1234567890123456789")); },
                    "Dokument „FS 1/01/2017” ma w polu P_15 wartość „1234567890123456789.00”, której plik JPK_FA "
                    "nie przyjmuje: liczba ma więcej cyfr, niż plik przyjmuje."},
        FaRefusalCase{"IssueDateOutsideTheType", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_1", QDate(2031, 1, 2)); },
                    "Dokument „FS 1/01/2017” ma w polu P_1 wartość „2031-01-02”, której plik JPK_FA nie przyjmuje: "
                    "plik przyjmuje daty od 1900-01-01 do 2030-12-31."},
        FaRefusalCase{"UnknownKind", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "rodzajfaktury", QStringLiteral("PF")); },
                    "Dokument „FS 1/01/2017” ma w polu RodzajFaktury wartość „PF”, której plik JPK_FA nie przyjmuje: "
                    "plik zna rodzaje VAT, KOREKTA, ZAL i POZ."},
        FaRefusalCase{"CountryOutsideTheUnion", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_5a", QStringLiteral("US")); },
                    "Dokument „FS 1/01/2017” ma w polu P_5A wartość „US”, której plik JPK_FA nie przyjmuje: plik "
                    "przyjmuje tylko kod kraju Unii Europejskiej z numeru VAT UE."},
        FaRefusalCase{"SellerNipNoNip", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_4b", QStringLiteral("526000124")); },
                    "Dokument „FS 1/01/2017” ma w polu P_4B wartość „526000124”, której plik JPK_FA nie przyjmuje: "
                    "NIP sprzedawcy musi być poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą kontrolną, z "
                    "przedrostkiem PL albo bez); popraw NIP i NIP UE firmy w „Ustawieniach administracyjnych”."},
        FaRefusalCase{"DomesticBuyerNipNoNip", [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_5b", QStringLiteral("12345")); },
                    "Nabywca „Odbiorca” dokumentu „FS 1/01/2017” ma NIP „12345”, który nie jest poprawnym polskim "
                    "numerem NIP (dziesięć cyfr z właściwą cyfrą kontrolną). Popraw NIP na karcie kontrahenta."},
        FaRefusalCase{"DomesticBuyerNipCheckDigit",
                    [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_5b", QStringLiteral("1234567890")); },
                    "Nabywca „Odbiorca” dokumentu „FS 1/01/2017” ma NIP „1234567890”, który nie jest poprawnym polskim "
                    "numerem NIP (dziesięć cyfr z właściwą cyfrą kontrolną). Popraw NIP na karcie kontrahenta."},
        FaRefusalCase{"BailiffWithoutAddress",
                    [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_20a", QStringLiteral("Komornik")); },
                    "Dokument „FS 1/01/2017” ma wartość P_20A bez P_20B; plik JPK_FA przyjmuje te pola tylko razem."},
        FaRefusalCase{"RepresentativeWithoutName",
                    [](FaRows& r, TJpkFaHeader&) {
                        // The address and the NIP are both set without the name; the message
                        // mentions P_21B, the first of the two.
                        faSet(r.Invoices[0], "p_21b", QStringLiteral("ul. Polna 1"));
                        faSet(r.Invoices[0], "p_21c", QStringLiteral("5260001246"));
                    },
                    "Dokument „FS 1/01/2017” ma wartość P_21B bez P_21A; plik JPK_FA przyjmuje te pola tylko razem."},
        FaRefusalCase{"MileageWithoutFirstDate",
                    [](FaRows& r, TJpkFaHeader&) { faSet(r.Invoices[0], "p_22c", QStringLiteral("30")); },
                    "Dokument „FS 1/01/2017” ma wartość P_22C bez P_22A; plik JPK_FA przyjmuje te pola tylko razem."},
        FaRefusalCase{"CorrectionWithoutReason",
                    [](FaRows& r, TJpkFaHeader&) {
                        // The corrected number and period are there but the reason is not, so the
                        // group is refused as incomplete instead of being written without it.
                        faSet(r.Invoices[0], "rodzajfaktury", QStringLiteral("KOREKTA"));
                        faSet(r.Invoices[0], "nrfakorygowanej", QStringLiteral("FS 9/12/2016"));
                        faSet(r.Invoices[0], "okresfakorygowanej", QStringLiteral("2016-12-09"));
                    },
                    "Dokument „FS 1/01/2017” ma wartość NrFaKorygowanej bez PrzyczynaKorekty; plik JPK_FA przyjmuje "
                    "te pola tylko razem."},
        FaRefusalCase{"AllCurrenciesUnconverted",
                    [](FaRows& r, TJpkFaHeader& h) {
                        // One conversion switched off is enough. The first invoice is in PLN and
                        // passes, so the message must name the second one, in EUR.
                        h.PLN = false;
                        r.Invoices << invoiceRow(QStringLiteral("FS 2/01/2017"));
                        faSet(r.Invoices[1], "waluta", QStringLiteral("EUR"));
                    },
                    "Dokument „FS 2/01/2017” jest w walucie EUR, a plik z dokumentów we wszystkich walutach podaje "
                    "kwoty w PLN. Zaznacz „Wartości w PLN wg. kursu” i „Podatek VAT w PLN wg. kursu” albo wybierz "
                    "dokumenty w jednej walucie."},
        FaRefusalCase{"AllCurrenciesWithTaxUnconverted",
                    [](FaRows& r, TJpkFaHeader& h) {
                        // The mirror of the case above: the net amounts are converted but the tax
                        // is not, and the message stays the same.
                        h.VatPLN = false;
                        faSet(r.Invoices[0], "waluta", QStringLiteral("EUR"));
                    },
                    "Dokument „FS 1/01/2017” jest w walucie EUR, a plik z dokumentów we wszystkich walutach podaje "
                    "kwoty w PLN. Zaznacz „Wartości w PLN wg. kursu” i „Podatek VAT w PLN wg. kursu” albo wybierz "
                    "dokumenty w jednej walucie."},
        FaRefusalCase{"OneCurrencyWithOnlyItsAmountsConverted",
                    [](FaRows& r, TJpkFaHeader& h) {
                        // With a single currency chosen the problem is the mixture: net amounts in
                        // PLN beside tax in EUR. The message therefore names the one conversion
                        // that is on.
                        h.Wszystkie = false;
                        h.VatPLN = false;
                        h.KodWaluty = QStringLiteral("EUR");
                        faSet(r.Invoices[0], "waluta", QStringLiteral("EUR"));
                    },
                    "Dokument „FS 1/01/2017” jest w walucie EUR, a zaznaczono tylko „Wartości w PLN wg. kursu”. Plik "
                    "podaje wszystkie kwoty w jednej walucie: zaznacz oba przeliczenia („Wartości w PLN wg. kursu” i "
                    "„Podatek VAT w PLN wg. kursu”) albo odznacz oba."},
        FaRefusalCase{"OneCurrencyWithOnlyItsTaxConverted",
                    [](FaRows& r, TJpkFaHeader& h) {
                        // The opposite mixture, tax in PLN beside net amounts in EUR, with the
                        // other conversion named.
                        h.Wszystkie = false;
                        h.PLN = false;
                        h.KodWaluty = QStringLiteral("EUR");
                        faSet(r.Invoices[0], "waluta", QStringLiteral("EUR"));
                    },
                    "Dokument „FS 1/01/2017” jest w walucie EUR, a zaznaczono tylko „Podatek VAT w PLN wg. kursu”. Plik "
                    "podaje wszystkie kwoty w jednej walucie: zaznacz oba przeliczenia („Wartości w PLN wg. kursu” i "
                    "„Podatek VAT w PLN wg. kursu”) albo odznacz oba."},
        FaRefusalCase{"LineWithoutNumber", [](FaRows& r, TJpkFaHeader&) { faSet(r.Lines[0], "p_2b", QVariant()); },
                    "Dokument „wiersz 1” nie ma wartości P_2B, którą plik JPK_FA musi zawierać."},
        FaRefusalCase{"LineRateTheStructureLacks", [](FaRows& r, TJpkFaHeader&) { faSet(r.Lines[0], "p_12", QStringLiteral("4")); },
                    "Pozycja „Towar” dokumentu „FS 1/01/2017” ma stawkę VAT „4”, której plik JPK_FA(1) nie przyjmuje "
                    "(zna stawki 23, 22, 8, 7, 5, 3, 0, zw)."},
        FaRefusalCase{"LineQuantityNoNumber", [](FaRows& r, TJpkFaHeader&) { faSet(r.Lines[0], "p_8b", QStringLiteral("dwa")); },
                    "Dokument „FS 1/01/2017” ma w polu P_8B wartość „dwa”, której plik JPK_FA nie przyjmuje: to nie "
                    "jest liczba."}),
    [](const auto& info) { return std::string(info.param.name); });

// What a file holds with documents in one currency other than PLN, or in
// PLN only, whatever the conversions: any currency may be the default.
TEST(JpkFaFile, OneCurrencyUnconvertedIsWrittenInItsCode)
{
    FaRows r;
    // The row's currency and the header's KodWaluty are set alike, and both conversions are off,
    // so the amounts stay as they are in the row.
    r.Invoices[0].insert(QStringLiteral("waluta"), QStringLiteral("EUR"));
    TJpkFaHeader h = faHeader();
    h.Wszystkie = false;
    h.PLN = false;
    h.VatPLN = false;
    h.KodWaluty = QStringLiteral("EUR");
    const QByteArray file = faFileOf(r, h);
    EXPECT_EQ(childText(file, QStringLiteral("Naglowek"), QStringLiteral("DomyslnyKodWaluty")), QStringLiteral("EUR"));
    EXPECT_EQ(faSchemaErrors(file), QString());
    // All currencies unconverted while every document is in PLN, and
    // PLN chosen with one conversion: the rates change nothing.
    h = faHeader();
    // This is the setting that AllCurrenciesUnconverted refuses for an invoice in EUR; here the
    // only invoice is in PLN.
    h.PLN = false;
    EXPECT_EQ(faRefusalOf(FaRows(), h), QStringLiteral("built"));
    // PLN is still off from the step before and VatPLN still on. For an invoice in EUR this
    // mixture is refused, but PLN amounts are the same either way.
    h.Wszystkie = false;
    EXPECT_EQ(faRefusalOf(FaRows(), h), QStringLiteral("built"));
}

// The child half of the locale test: writes the file of fixed rows to the
// path in KEL_JPK_LOCALE_OUT. Skipped when run on its own.
TEST(JpkFaLocale, WriteFileForTheLocaleCheck)
{
    // The path comes through the environment, because the test runs in a child process started by
    // the test below.
    const QString out = qEnvironmentVariable(kel::test::JpkLocaleOut);
    if (out.isEmpty())
        GTEST_SKIP() << "run by SameBytesUnderPolishAndCLocales";
    FaRows r;
    // Holds characters that XML must escape, quotation marks of two kinds and Polish letters, so
    // both escaping and encoding are exercised.
    r.Invoices[0].insert(QStringLiteral("p_3a"), QStringLiteral("Zakład „Łąka” & <Syn> \"Ćma\""));
    // Four digits before the point and one after would show a grouping separator as well as a
    // decimal comma.
    r.Invoices[0].insert(QStringLiteral("p_13_1"), QStringLiteral("1234.5"));
    // The gross doesn't match the net and tax of this row, and the file is built all the same: the
    // builder writes the amounts it gets without adding them up.
    r.Invoices[0].insert(QStringLiteral("p_15"), QStringLiteral("-283.94"));
    r.Lines[0].insert(QStringLiteral("p_8b"), QStringLiteral("2.500000"));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(faFileOf(r));
}

TEST(JpkFaLocale, SameBytesUnderPolishAndCLocales)
{
    QString error;
    // The child test is named by a string, so renaming it means changing this text too; the
    // compiler won't notice a mismatch.
    const std::array<QByteArray, 2> bytes =
        kel::test::FilesUnderPolishAndCLocales(QStringLiteral("JpkFaLocale.WriteFileForTheLocaleCheck"), error);
    ASSERT_EQ(error, QString());
    // Without this check two empty files would count as equal.
    ASSERT_FALSE(bytes[0].isEmpty());
    EXPECT_EQ(bytes[0], bytes[1]);
    // The comparison above would also hold if both files were wrong in the same way, so the
    // expected texts are checked as well.
    EXPECT_TRUE(bytes[0].contains("<P_13_1>1234.50</P_13_1>"));
    EXPECT_TRUE(bytes[0].contains("<P_8B>2.5</P_8B>"));
    // In element text the ampersand and the angle brackets are escaped, while both kinds of
    // quotation marks stay as they are.
    EXPECT_TRUE(bytes[0].contains(QStringLiteral("Zakład „Łąka” &amp; &lt;Syn&gt; \"Ćma\"").toUtf8()));
    EXPECT_TRUE(bytes[0].startsWith("<?xml version=\"1.0\"?>"));
    EXPECT_EQ(faSchemaErrors(bytes[0]), QString());
}

// ---- the rows of the company database ----

class JpkFaRegisters : public kel::test::RolledBackTest {
protected:
    void SetUp() override
    {
        RolledBackTest::SetUp();
        // The seller's fields of each invoice row come from this record. The NIP has dashes, NIPE
        // has the PL prefix and the address has a line break, so the tests cover values as a user
        // may type them. RETURNING ID gives value() a row to read from the UPDATE.
        kel::test::value(c(), QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Nasza Firma', NIP = '526-000-12-46', "
                                             "NIPE = 'PL5260001246', ADRES = 'ul. Krótka 2' || chr(13) || chr(10) || "
                                             "'00-950 Warszawa' RETURNING ID"));
        // The dashes are deliberate: the file is expected to hold this buyer as P_5B=1234563218.
        m_home = md().customer({.nip = QStringLiteral("123-456-32-18"), .street = QStringLiteral("ul. Długa 1"),
                                .postCode = QStringLiteral("00-001"), .city = QStringLiteral("Łódź")});
        m_goods = md().goods();
    }
    // Without a currency the invoice is in PLN at a rate of 1, dated inside January. The file
    // shows the number with its kind in front, so "1/01/2017" is looked for as "FS 1/01/2017".
    int invoice(const QString& Number, int Customer, const QString& Date = QStringLiteral("2017-01-10 10:00"),
                int Currency = 0, const QString& Rate = QStringLiteral("1"))
    {
        return md().invoice({.customer = Customer, .date = Date, .number = Number, .currency = Currency, .rate = Rate});
    }
    // Without Vat the line has the rate of 23 %, as the expected amounts show: 20.00 net brings
    // 4.60 of tax.
    int line(int Invoice, const QString& Price, std::optional<int> Vat = std::nullopt, const QString& Qty = "1")
    {
        return md().invoiceLine(Invoice, {.goods = m_goods, .vat = Vat, .qty = Qty, .netPrice = Price});
    }
    // Reads January's rows and builds the file from them. The rows are already converted or not
    // according to Params, and the builder judges the currencies by the header, so the three
    // switches are copied over and whatever H held in them is lost. KodWaluty is not copied; a
    // caller choosing another currency sets it.
    QByteArray january(const TJpkFaParams& Params = {}, TJpkFaHeader H = faHeader())
    {
        const TJpkFaRegisters r = ReadJpkFaRegisters(c(), QDate(2017, 1, 1), QDate(2017, 1, 31), Params);
        H.Wszystkie = Params.Wszystkie;
        H.PLN = Params.PLN;
        H.VatPLN = Params.VatPLN;
        kel::test::JpkFixedClock clock(faStamp);
        return BuildJpkFa(H, JpkRowsOf(r.Invoices), JpkRowsOf(r.Lines)).ToBytes(XmlLayout::Indented);
    }
    // Goes through january(), so the same overwriting of the three switches applies to H here.
    QString refusal(const TJpkFaParams& Params, const TJpkFaHeader& H = faHeader())
    {
        return kel::test::JpkRefusalOf([&] { january(Params, H); });
    }

    int m_home = 0;
    int m_goods = 0;
};

// A month of domestic invoices at two rates with an exempt line, a
// correction and a euro invoice to a buyer in the Union, all in PLN: the
// file is valid, each document and line is in it, and the totals are its
// sums.
TEST_F(JpkFaRegisters, AMonthOfEveryKindOfDocumentWritesAValidFile)
{
    const int v8 = md().vatRate(QStringLiteral("8"));
    const int zw = md().vatRate(QStringLiteral("0"), QStringLiteral("zw."));
    const int eu = md().customer({.name = QStringLiteral("Kunde GmbH"), .polish = false, .eu = true,
                                  .vatNumber = QStringLiteral("DE123456789"), .street = QStringLiteral("Weg 1"),
                                  .city = QStringLiteral("Berlin")});
    const int euro = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    // The three lines give 2 × 10.00 = 20.00 with 4.60 tax, 50.00 with 4.00 tax and 7.00 exempt,
    // 85.60 in all.
    const int fs1 = invoice(QStringLiteral("1/01/2017"), m_home);
    // The line's ID is kept, because the correction below refers to this very line.
    const int first = line(fs1, QStringLiteral("10.00"), std::nullopt, QStringLiteral("2"));
    line(fs1, QStringLiteral("50.00"), v8);
    line(fs1, QStringLiteral("7.00"), zw);
    // At 4.2 the 100.00 EUR become 420.00 PLN net, 96.60 tax and 516.60 gross.
    line(invoice(QStringLiteral("2/01/2017"), eu, QStringLiteral("2017-01-12 10:00"), euro, QStringLiteral("4.2")),
         QStringLiteral("100.00"));
    const int kfs = kel::test::insertId(
        c(), QStringLiteral("INSERT INTO KFS (DATA, DATASPRZEDAZY, X_FS, X_FIRMA, X_UZYTKOWNIK, NR, UWAGI) VALUES "
                            "(TIMESTAMP '2017-01-20 10:00', DATE '2017-01-20', :F, :K, -1, 'K/1', 'zwrot towaru')"),
        {fs1, m_home});
    // ILOSC and CENANETTO of a correction line are differences, not new values: a quantity of 2
    // changed by -1 at an unchanged price of 10 gives -10.00 net and, at 23 %, -2.30 tax.
    kel::test::insertId(c(), QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_FS_X_POZYCJA, X_TOWAR, ILOSC_OLD, "
                                            "ILOSC, CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_NEW) SELECT :K, 1, P.ID, "
                                            "P.X_TOWAR, 2, -1, 10, 0, P.X_VAT, P.X_VAT FROM FS_X_POZYCJA P "
                                            "WHERE P.ID = :P"),
                        {kfs, first});
    // A document of February is not in January's file.
    line(invoice(QStringLiteral("1/02/2017"), m_home, QStringLiteral("2017-02-01 00:00")), QStringLiteral("10.00"));

    const QByteArray file = january();
    EXPECT_EQ(faSchemaErrors(file), QString());
    QStringList invoices;
    for (const QString& row : rowsOf(file, QStringLiteral("Faktura"))) {
        QStringList kept;
        // Keeps the fields that tell the documents apart. "P_19=" includes the equals sign so that
        // P_19A is not taken along, while "P_5" is meant to match both P_5A and P_5B.
        for (const QString& f : row.section(QLatin1Char('|'), 1).split(QLatin1Char(';')))
            if (f.startsWith(QLatin1String("P_2A")) || f.startsWith(QLatin1String("P_4A"))
                || f.startsWith(QLatin1String("P_5")) || f.startsWith(QLatin1String("P_13"))
                || f.startsWith(QLatin1String("P_14")) || f.startsWith(QLatin1String("P_15"))
                || f.startsWith(QLatin1String("P_19=")) || f.startsWith(QLatin1String("Rodzaj")))
                kept << f;
        invoices << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + kept.join(QLatin1Char(';'));
    }
    // The exempt line sets P_19 to true on the first invoice alone. The domestic buyer has a P_5B
    // and no country, while the buyer in the Union has P_5A=DE and no P_5B.
    EXPECT_EQ(invoices,
              QStringList({"G|P_2A=FS 1/01/2017;P_5B=1234563218;P_13_1=20.00;P_14_1=4.60;P_13_2=50.00;P_14_2=4.00;"
                           "P_13_7=7.00;P_15=85.60;P_19=true;RodzajFaktury=VAT",
                           "G|P_2A=FS 2/01/2017;P_4A=PL;P_5A=DE;P_13_1=420.00;P_14_1=96.60;P_15=516.60;P_19=false;"
                           "RodzajFaktury=VAT",
                           "G|P_2A=KFS K/1;P_5B=1234563218;P_13_1=-10.00;P_14_1=-2.30;P_15=-12.30;P_19=false;"
                           "RodzajFaktury=KOREKTA"}));
    // The filter above drops P_4B, so the seller's number is checked on the full row; its PL
    // prefix went to P_4A.
    EXPECT_TRUE(rowsOf(file, QStringLiteral("Faktura")).value(1).contains(QStringLiteral("P_4B=5260001246;")));
    EXPECT_EQ(childText(file, QStringLiteral("FakturaCtrl"), QStringLiteral("LiczbaFaktur")), QStringLiteral("3"));
    // 85.60 + 516.60 - 12.30, the correction counting with its sign.
    EXPECT_EQ(childText(file, QStringLiteral("FakturaCtrl"), QStringLiteral("WartoscFaktur")), QStringLiteral("589.90"));
    QStringList lines;
    // Cuts each line down to its number, net value and rate. "P_11=" doesn't match P_11A, and P_12
    // closes the line, so nothing has to be cut after it.
    for (const QString& row : rowsOf(file, QStringLiteral("FakturaWiersz")))
        lines << row.section(QStringLiteral("P_2B="), 1).section(QLatin1Char(';'), 0, 0) + QLatin1Char(' ')
                     + row.section(QStringLiteral("P_11="), 1).section(QLatin1Char(';'), 0, 0) + QLatin1Char(' ')
                     + row.section(QStringLiteral("P_12="), 1);
    EXPECT_EQ(lines, QStringList({"FS 1/01/2017 20.00 23", "FS 1/01/2017 50.00 8", "FS 1/01/2017 7.00 zw",
                                  "FS 2/01/2017 420.00 23", "KFS K/1 -10.00 23"}));
    // 20 + 50 + 7 + 420 - 10
    EXPECT_EQ(childText(file, QStringLiteral("FakturaWierszCtrl"), QStringLiteral("WartoscWierszyFaktur")),
              QStringLiteral("487.00"));
}

TEST_F(JpkFaRegisters, DocumentsInOneCurrencyAreWrittenInItUnconverted)
{
    const int euro = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int eu = md().customer({.name = QStringLiteral("Kunde GmbH"), .polish = false, .eu = true,
                                  .vatNumber = QStringLiteral("DE123456789")});
    // This PLN invoice lies in the same month and must be kept out by WalutaID.
    line(invoice(QStringLiteral("1/01/2017"), m_home), QStringLiteral("10.00"));
    line(invoice(QStringLiteral("2/01/2017"), eu, QStringLiteral("2017-01-12 10:00"), euro, QStringLiteral("4.2")),
         QStringLiteral("100.00"));
    TJpkFaParams p;
    p.Wszystkie = false;
    p.WalutaID = euro;
    p.PLN = false;
    p.VatPLN = false;
    TJpkFaHeader h = faHeader();
    // The currency code goes into the header by hand, since january() takes over only the
    // switches.
    h.KodWaluty = QStringLiteral("EUR");
    const QByteArray file = january(p, h);
    EXPECT_EQ(faSchemaErrors(file), QString());
    const QStringList invoices = rowsOf(file, QStringLiteral("Faktura"));
    // Stops the test before invoices[0] is read from an empty list.
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_TRUE(invoices[0].contains(QStringLiteral("P_2A=FS 2/01/2017;"))) << invoices[0].toStdString();
    // The amounts as entered: converted at 4.2 the net would be 420.00.
    EXPECT_TRUE(invoices[0].contains(QStringLiteral("P_13_1=100.00;P_14_1=23.00;P_15=123.00;")));
    EXPECT_EQ(childText(file, QStringLiteral("Naglowek"), QStringLiteral("DomyslnyKodWaluty")), QStringLiteral("EUR"));
    // The same documents in every currency without conversion cannot be one file.
    p = TJpkFaParams();
    // Fresh parameters mean all currencies again. Switching off one conversion is enough for the
    // refusal, which names the euro invoice and not the one in PLN.
    p.PLN = false;
    EXPECT_EQ(refusal(p), QStringLiteral("Dokument „FS 2/01/2017” jest w walucie EUR, a plik z dokumentów we wszystkich "
                                         "walutach podaje kwoty w PLN. Zaznacz „Wartości w PLN wg. kursu” i „Podatek "
                                         "VAT w PLN wg. kursu” albo wybierz dokumenty w jednej walucie.")
                              + notSaved);
}

// A euro invoice of two lines, read with each choice of the two
// conversions: the net amounts follow "Wartości w PLN", the VAT amounts
// "Podatek VAT w PLN", each on its own; a file is written only in one
// currency, both converted or neither, and then a line's quantity times
// its unit prices gives its values to the grosz.
TEST_F(JpkFaRegisters, AEuroInvoiceIsWrittenWhollyInOneCurrency)
{
    const int euro = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int eu = md().customer({.name = QStringLiteral("Kunde GmbH"), .polish = false, .eu = true,
                                  .vatNumber = QStringLiteral("DE123456789"), .street = QStringLiteral("Weg 1"),
                                  .city = QStringLiteral("Berlin")});
    // A rate of four places makes rounding visible: 120.30 × 4.3117 = 518.69751, which is written
    // as 518.70.
    const int fs = invoice(QStringLiteral("1/01/2017"), eu, QStringLiteral("2017-01-12 10:00"), euro,
                           QStringLiteral("4.3117"));
    line(fs, QStringLiteral("10.15"), std::nullopt, QStringLiteral("2"));
    line(fs, QStringLiteral("100.00"));

    // Exactly one of code and only is set in each case: a code where a file is written, the name
    // of a conversion where it is refused.
    struct Case {
        bool pln, vatPln;
        const char* net;   // P_13_1
        const char* tax;   // P_14_1
        const char* code;  // DomyslnyKodWaluty; none when refused
        const char* only;  // the one conversion a refusal names
    };
    // The two mixed rows hold the same four amounts in other combinations, which shows that each
    // switch moves its own amount and leaves the other alone.
    const Case cases[] = {
        // 120.30 EUR net, 27.67 EUR VAT at 4.3117
        {true, true, "518.70", "119.30", "PLN", nullptr},
        {false, false, "120.30", "27.67", "EUR", nullptr},
        {true, false, "518.70", "27.67", nullptr, "Wartości w PLN wg. kursu"},
        {false, true, "120.30", "119.30", nullptr, "Podatek VAT w PLN wg. kursu"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("PLN %1, VAT w PLN %2").arg(k.pln).arg(k.vatPln).toStdString());
        TJpkFaParams p;
        p.Wszystkie = false;
        p.WalutaID = euro;
        p.PLN = k.pln;
        p.VatPLN = k.vatPln;
        // The rows are read directly, because in the refused cases there is no file in which the
        // amounts could be seen.
        const TJpkFaRegisters r = ReadJpkFaRegisters(c(), QDate(2017, 1, 1), QDate(2017, 1, 31), p);
        ASSERT_EQ(r.Invoices.size(), 1);
        EXPECT_EQ(r.Invoices[0].value(QStringLiteral("p_13_1")).toString(), QString::fromLatin1(k.net));
        EXPECT_EQ(r.Invoices[0].value(QStringLiteral("p_14_1")).toString(), QString::fromLatin1(k.tax));
        TJpkFaHeader h = faHeader();
        // A refused case has no expected code, so the header gets EUR, the currency the documents
        // were chosen by.
        h.KodWaluty = k.code ? QString::fromLatin1(k.code) : QStringLiteral("EUR");
        if (!k.code) {
            EXPECT_EQ(refusal(p, h), QStringLiteral("Dokument „FS 1/01/2017” jest w walucie EUR, a zaznaczono tylko "
                                                    "„%1”. Plik podaje wszystkie kwoty w jednej walucie: zaznacz oba "
                                                    "przeliczenia („Wartości w PLN wg. kursu” i „Podatek VAT w PLN "
                                                    "wg. kursu”) albo odznacz oba.")
                                             .arg(QString::fromUtf8(k.only))
                                         + notSaved);
            continue;
        }
        const QByteArray file = january(p, h);
        EXPECT_EQ(faSchemaErrors(file), QString());
        EXPECT_EQ(childText(file, QStringLiteral("Naglowek"), QStringLiteral("DomyslnyKodWaluty")),
                  QString::fromLatin1(k.code));
        const QStringList lines = rowsOf(file, QStringLiteral("FakturaWiersz"));
        ASSERT_EQ(lines.size(), 2);
        for (const QString& row : lines) {
            // Returns the text between "Name=" and the next semicolon, or an empty text if the
            // line lacks the field. Including the equals sign keeps P_11 apart from P_11A.
            auto field = [&row](const char* Name) {
                return row.section(QString::fromLatin1(Name) + QLatin1Char('='), 1).section(QLatin1Char(';'), 0, 0);
            };
            const double qty = field("P_8B").toDouble();
            // The unit price and the value are rounded separately, so they may differ by a grosz:
            // 2 × 43.76 = 87.52, while 20.30 × 4.3117 gives 87.53. The tiny addition allows for
            // binary fractions, where a difference of exactly 0.01 can come out slightly larger.
            EXPECT_LE(std::abs(qty * field("P_9A").toDouble() - field("P_11").toDouble()), 0.01 + 1e-9)
                << row.toStdString();
        }
        // The gross unit price (12.48 EUR) and the discount at the same
        // rate as the net one.
        if (k.pln)
            EXPECT_TRUE(lines[0].contains(QStringLiteral("P_8B=2;P_9A=43.76;P_9B=53.81;P_10=0.00;P_11=87.53;")))
                << lines[0].toStdString();
        else
            EXPECT_TRUE(lines[0].contains(QStringLiteral("P_8B=2;P_9A=10.15;P_9B=12.48;P_10=0.00;P_11=20.30;")))
                << lines[0].toStdString();
    }
}

TEST_F(JpkFaRegisters, APeriodWithoutInvoicesIsRefusedAndOnlyCorrectionsCanBeChosen)
{
    // Serves twice: January has no document while this is the only one, and the correction added
    // below needs an invoice to refer to.
    const int fs1 = invoice(QStringLiteral("1/12/2016"), m_home, QStringLiteral("2016-12-10 10:00"));
    const int first = line(fs1, QStringLiteral("10.00"));
    TJpkFaParams p;
    EXPECT_EQ(refusal(p), QStringLiteral("W wybranym okresie nie ma faktur ani korekt, a plik JPK_FA musi zawierać co "
                                         "najmniej jedną fakturę.")
                              + notSaved);
    // The correction's remark, UWAGI, is what the file gives as PrzyczynaKorekty.
    const int kfs = kel::test::insertId(
        c(), QStringLiteral("INSERT INTO KFS (DATA, DATASPRZEDAZY, X_FS, X_FIRMA, X_UZYTKOWNIK, NR, UWAGI) VALUES "
                            "(TIMESTAMP '2017-01-20 10:00', DATE '2017-01-20', :F, :K, -1, 'K/1', 'rabat')"),
        {fs1, m_home});
    // A correction of the price alone: the quantity of 1 changes by 0 and the price of 10 by -2.
    kel::test::insertId(c(), QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_FS_X_POZYCJA, X_TOWAR, ILOSC_OLD, "
                                            "ILOSC, CENANETTO_OLD, CENANETTO, X_VAT, X_VAT_NEW) SELECT :K, 1, P.ID, "
                                            "P.X_TOWAR, 1, 0, 10, -2, P.X_VAT, P.X_VAT FROM FS_X_POZYCJA P "
                                            "WHERE P.ID = :P"),
                        {kfs, first});
    // An ordinary invoice in the same month, there to be left out once Faktura is switched off.
    line(invoice(QStringLiteral("1/01/2017"), m_home), QStringLiteral("10.00"));
    p.Faktura = false;
    const QByteArray file = january(p);
    EXPECT_EQ(faSchemaErrors(file), QString());
    const QStringList invoices = rowsOf(file, QStringLiteral("Faktura"));
    ASSERT_EQ(invoices.size(), 1);
    // The period is the date of the corrected invoice, 10 December, and not that of the
    // correction, 20 January.
    EXPECT_TRUE(invoices[0].endsWith(QStringLiteral("RodzajFaktury=KOREKTA;PrzyczynaKorekty=rabat;"
                                                    "NrFaKorygowanej=FS 1/12/2016;OkresFaKorygowanej=2016-12-10")))
        << invoices[0].toStdString();
    // The ordinary invoice's line has to go together with its invoice, or the lines and their
    // total would include a document the file doesn't hold.
    EXPECT_EQ(rowsOf(file, QStringLiteral("FakturaWiersz")).size(), 1);
}

// The export only reads: another workstation's invoice not yet saved is
// neither in the file nor holding the export up, and a saved one is.
TEST(JpkFaConcurrency, AnotherWorkstationsUnsavedInvoiceNeitherShowsNorBlocks)
{
    if (!kel::test::haveCluster())
        GTEST_SKIP() << "no test cluster";
    std::unique_ptr<kel::db::Connection> a = kel::test::openCompany();
    std::unique_ptr<kel::db::Connection> b = kel::test::openCompany();
    // If the export waited for a lock, it would fail after two seconds instead of hanging the
    // whole test run.
    a->exec(QStringLiteral("SET lock_timeout = '2s'"));
    // From here on the second connection's rows stay uncommitted, visible to it alone, until the
    // ROLLBACK at the end.
    b->exec(QStringLiteral("BEGIN"));
    kel::test::MasterData mb(*b);
    const int k = mb.customer({.nip = QStringLiteral("1234563218")});
    mb.invoiceLine(mb.invoice({.customer = k, .date = QStringLiteral("2011-03-10 10:00"),
                               .number = QStringLiteral("FV 1/03/2011")}),
                   {.goods = mb.goods(), .netPrice = QStringLiteral("1.00")});
    // The zero expected below needs a month in which the test company has no committed invoices,
    // so March 2011 must stay free of them.
    const QDate from(2011, 3, 1), to(2011, 3, 31);
    // Shows that the invoice does match the period and the default choice. Without this the empty
    // result on the other connection could just as well come from a wrong date.
    EXPECT_EQ(ReadJpkFaRegisters(*b, from, to, {}).Invoices.size(), 1);
    const TJpkFaRegisters seen = ReadJpkFaRegisters(*a, from, to, {});
    EXPECT_EQ(seen.Invoices.size(), 0);
    EXPECT_EQ(seen.Lines.size(), 0);
    // Removes the customer, the goods and the invoice again, so the shared company database stays
    // as it was.
    b->exec(QStringLiteral("ROLLBACK"));
}
