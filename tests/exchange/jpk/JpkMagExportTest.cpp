// The warehouse file written from its eight row sets: the published
// structure with a section only where there are documents, each
// section's documents, lines and control element, amounts and quantities
// as the tax office reads them, optional elements left out when empty,
// values outside their types refused before anything is written, the same
// bytes under any locale, every file valid against the schema, and the
// rows of the company database's warehouse documents.
#include "exchange/jpk/JpkMagExport.h"
#include "exchange/xml/XmlBinding.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/updater/jpk/JpkMagDocuments.h"

#include <QDomElement>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

using namespace kel::xml;

namespace {

TJpkMagHeader magHeader()
{
    TJpkMagHeader h;
    h.DataOd = QStringLiteral("2017-02-01");
    h.DataDo = QStringLiteral("2017-02-28");
    kel::test::FillJpkTestCompany(h);
    h.Magazyn = QStringLiteral("-wszystkie-");
    return h;
}

QString suffix(TJpkMagSection S)
{
    return JpkMagSectionName(S).toLower();
}

// A document row as the section's function gives it.
QVariantMap documentRow(TJpkMagSection S, const QString& Number, const QVariant& Value = QStringLiteral("42.55"))
{
    const QString s = suffix(S);
    QVariantMap r{{QStringLiteral("numer") + s, Number},
                  {QStringLiteral("data") + s, QDate(2017, 2, 2)},
                  {QStringLiteral("wartosc") + s, Value}};
    switch (S) {
    case TJpkMagSection::PZ:
        r.insert(QStringLiteral("dataotrzymaniapz"), QDate(2017, 2, 3));
        r.insert(QStringLiteral("dostawca"), QStringLiteral("Dostawca"));
        r.insert(QStringLiteral("numerfapz"), QStringLiteral("ORG/7"));
        r.insert(QStringLiteral("datafapz"), QDate(2017, 2, 1));
        break;
    case TJpkMagSection::WZ:
        r.insert(QStringLiteral("datawydaniawz"), QDate(2017, 2, 3));
        r.insert(QStringLiteral("odbiorcawz"), QStringLiteral("Odbiorca"));
        r.insert(QStringLiteral("numerfawz"), QStringLiteral("FS 5/02/2017"));
        r.insert(QStringLiteral("datafawz"), QDate(2017, 2, 5));
        break;
    case TJpkMagSection::RW:
    case TJpkMagSection::MM:
        r.insert(QStringLiteral("datawydania") + s, QDate(2017, 2, 3));
        r.insert(QStringLiteral("skad") + s, QStringLiteral("Główny"));
        r.insert(QStringLiteral("dokad") + s, QStringLiteral("Sklep"));
        break;
    }
    return r;
}

QString quantityField(TJpkMagSection S)
{
    return S == TJpkMagSection::PZ ? QStringLiteral("iloscprzyjetapz") : QStringLiteral("iloscwydana") + suffix(S);
}

QVariantMap magLineRow(TJpkMagSection S, const QString& Number)
{
    const QString s = suffix(S);
    return {{QStringLiteral("numer2") + s, Number},
            {QStringLiteral("kodtowaru") + s, QStringLiteral("T")},
            {QStringLiteral("nazwatowaru") + s, QStringLiteral("Towar")},
            {quantityField(S), QStringLiteral("10.000000")},
            {QStringLiteral("jednostkamiary") + s, QStringLiteral("szt")},
            {QStringLiteral("cenajedn") + s, QStringLiteral("4.26")},
            {QStringLiteral("wartoscpozycji") + s, QStringLiteral("42.55")}};
}

// The row a line function gives a document without lines.
QVariantMap emptyLineRow(TJpkMagSection S, const QString& Number)
{
    QVariantMap r = magLineRow(S, Number);
    for (auto i = r.begin(); i != r.end(); ++i)
        if (!i.key().startsWith(QLatin1String("numer2")))
            i.value() = QVariant();
    return r;
}

// The eight row sets: by default one document and its line in each section.
struct MagRows {
    std::array<QList<QVariantMap>, 4> Documents;
    std::array<QList<QVariantMap>, 4> Lines;
    MagRows()
    {
        for (const TJpkMagSection s : JpkMagSections) {
            const QString nr = JpkMagSectionName(s) + QStringLiteral(" 1/02/2017");
            Documents[size_t(s)] << documentRow(s, nr);
            Lines[size_t(s)] << magLineRow(s, nr);
        }
    }
    static MagRows none()
    {
        MagRows r;
        for (auto& d : r.Documents)
            d.clear();
        for (auto& l : r.Lines)
            l.clear();
        return r;
    }
    QVariantMap& document(TJpkMagSection S, int I = 0) { return Documents[size_t(S)][I]; }
    QVariantMap& line(TJpkMagSection S, int I = 0) { return Lines[size_t(S)][I]; }
    TJpkMagRows rows() const
    {
        TJpkMagRows r;
        for (size_t i = 0; i < 4; ++i)
            r.Sections[i] = {JpkRowsOf(Documents[i]), JpkRowsOf(Lines[i])};
        return r;
    }
};

// The files' time stamp.
const QDateTime magStamp(QDate(2017, 3, 1), QTime(9, 5, 7));

QByteArray magFileOf(const MagRows& R, const TJpkMagHeader& H = magHeader())
{
    kel::test::JpkFixedClock clock(magStamp);
    return BuildJpkMag(H, R.rows()).ToBytes(XmlLayout::Indented);
}

QString magRefusalOf(const MagRows& R, const TJpkMagHeader& H = magHeader())
{
    return kel::test::JpkRefusalOf([&] { magFileOf(R, H); });
}

using kel::test::ChildElements;

QDomElement root(const QByteArray& File)
{
    return XmlDocument::Parse(File).Dom().documentElement();
}

QStringList rootNames(const QByteArray& File)
{
    QStringList names;
    for (const QDomElement& e : ChildElements(root(File)))
        names << e.localName();
    return names;
}

// Each child of the section as "Name|child=text;...".
QStringList sectionOf(const QByteArray& File, const QString& Section)
{
    QStringList rows;
    for (const QDomElement& s : ChildElements(root(File), Section))
        for (const QDomElement& e : ChildElements(s)) {
            QStringList fields;
            for (const QDomElement& f : ChildElements(e))
                fields << f.localName() + QLatin1Char('=') + f.text();
            rows << e.localName() + QLatin1Char('|') + fields.join(QLatin1Char(';'));
        }
    return rows;
}

// The texts of one element of every row of a section.
QStringList textsOf(const QByteArray& File, const QString& Section, const QString& Element)
{
    QStringList texts;
    for (const QDomElement& s : ChildElements(root(File), Section))
        for (const QDomElement& e : ChildElements(s))
            for (const QDomElement& f : ChildElements(e, Element))
                texts << f.text();
    return texts;
}

QString magSchemaErrors(const QByteArray& File)
{
    return kel::test::JpkSchemaErrors(File, kel::test::JpkSchema::Mag1);
}

} // namespace

// ---- the file from rows in memory ----

TEST(JpkMagFile, HeaderCompanyWarehouseAndSectionsFollowThePublishedStructure)
{
    const QByteArray file = magFileOf(MagRows());
    EXPECT_EQ(magSchemaErrors(file), QString());
    EXPECT_EQ(rootNames(file), QStringList({"Naglowek", "Podmiot1", "Magazyn", "PZ", "WZ", "RW", "MM"}));
    EXPECT_TRUE(file.contains("<KodFormularza kodSystemowy=\"JPK_MAG (1)\" wersjaSchemy=\"1-0\">JPK_MAG</KodFormularza>"));
    QStringList naglowek;
    for (const QDomElement& e : ChildElements(ChildElements(root(file), QStringLiteral("Naglowek")).value(0)))
        naglowek << e.localName() + QLatin1Char('=') + e.text();
    EXPECT_EQ(naglowek, QStringList({"KodFormularza=JPK_MAG", "WariantFormularza=1", "CelZlozenia=1",
                                     "DataWytworzeniaJPK=2017-03-01T09:05:07", "DataOd=2017-02-01", "DataDo=2017-02-28",
                                     "DomyslnyKodWaluty=PLN", "KodUrzedu=1471"}));
    EXPECT_TRUE(file.contains("<etd:NIP>5260001246</etd:NIP>"));
    EXPECT_TRUE(file.contains(QStringLiteral("<etd:PelnaNazwa>Przedsiębiorstwo Źródło Sp. z o.o.</etd:PelnaNazwa>").toUtf8()));
    EXPECT_TRUE(file.contains("<etd:REGON>012345678</etd:REGON>"));
    EXPECT_TRUE(file.contains("<etd:Ulica>Krótka</etd:Ulica>"));
    EXPECT_TRUE(file.contains("<etd:NrLokalu>5</etd:NrLokalu>"));
    EXPECT_TRUE(file.contains("<Magazyn>-wszystkie-</Magazyn>"));
    EXPECT_EQ(QString::fromUtf8(file).count(QStringLiteral("xmlns")), 2);
    EXPECT_EQ(sectionOf(file, QStringLiteral("PZ")),
              QStringList({"PZWartosc|NumerPZ=PZ 1/02/2017;DataPZ=2017-02-02;WartoscPZ=42.55;DataOtrzymaniaPZ=2017-02-03;"
                           "Dostawca=Dostawca;NumerFaPZ=ORG/7;DataFaPZ=2017-02-01",
                           "PZWiersz|Numer2PZ=PZ 1/02/2017;KodTowaruPZ=T;NazwaTowaruPZ=Towar;IloscPrzyjetaPZ=10;"
                           "JednostkaMiaryPZ=szt;CenaJednPZ=4.26;WartoscPozycjiPZ=42.55",
                           "PZCtrl|LiczbaPZ=1;SumaPZ=42.55"}));
    EXPECT_EQ(sectionOf(file, QStringLiteral("WZ")),
              QStringList({"WZWartosc|NumerWZ=WZ 1/02/2017;DataWZ=2017-02-02;WartoscWZ=42.55;DataWydaniaWZ=2017-02-03;"
                           "OdbiorcaWZ=Odbiorca;NumerFaWZ=FS 5/02/2017;DataFaWZ=2017-02-05",
                           "WZWiersz|Numer2WZ=WZ 1/02/2017;KodTowaruWZ=T;NazwaTowaruWZ=Towar;IloscWydanaWZ=10;"
                           "JednostkaMiaryWZ=szt;CenaJednWZ=4.26;WartoscPozycjiWZ=42.55",
                           "WZCtrl|LiczbaWZ=1;SumaWZ=42.55"}));
    EXPECT_EQ(sectionOf(file, QStringLiteral("RW")),
              QStringList({"RWWartosc|NumerRW=RW 1/02/2017;DataRW=2017-02-02;WartoscRW=42.55;DataWydaniaRW=2017-02-03;"
                           "SkadRW=Główny;DokadRW=Sklep",
                           "RWWiersz|Numer2RW=RW 1/02/2017;KodTowaruRW=T;NazwaTowaruRW=Towar;IloscWydanaRW=10;"
                           "JednostkaMiaryRW=szt;CenaJednRW=4.26;WartoscPozycjiRW=42.55",
                           "RWCtrl|LiczbaRW=1;SumaRW=42.55"}));
    EXPECT_EQ(sectionOf(file, QStringLiteral("MM")),
              QStringList({"MMWartosc|NumerMM=MM 1/02/2017;DataMM=2017-02-02;WartoscMM=42.55;DataWydaniaMM=2017-02-03;"
                           "SkadMM=Główny;DokadMM=Sklep",
                           "MMWiersz|Numer2MM=MM 1/02/2017;KodTowaruMM=T;NazwaTowaruMM=Towar;IloscWydanaMM=10;"
                           "JednostkaMiaryMM=szt;CenaJednMM=4.26;WartoscPozycjiMM=42.55",
                           "MMCtrl|LiczbaMM=1;SumaMM=42.55"}));
}

// A section's documents come first, then all their lines, then the control
// element: the count of the documents and the exact sum of their values,
// written with a point and two places under a comma locale.
struct MagAmountCase {
    const char* name;
    QVariantList values;  // WartoscPZ of the documents
    const char* written;  // their texts, "|" between them
    const char* sum;      // SumaPZ
};

class JpkMagAmounts : public ::testing::TestWithParam<MagAmountCase> {};

TEST_P(JpkMagAmounts, AreExactWithAPointAndTwoPlacesUnderACommaLocale)
{
    const MagAmountCase& k = GetParam();
    kel::test::LocaleScope polish("pl_PL.UTF-8");
    MagRows r;
    r.Documents[0].clear();
    r.Lines[0].clear();
    for (int i = 0; i < k.values.size(); ++i) {
        const QString nr = QStringLiteral("PZ %1/02/2017").arg(i + 1);
        r.Documents[0] << documentRow(TJpkMagSection::PZ, nr, k.values.at(i));
        r.Lines[0] << magLineRow(TJpkMagSection::PZ, nr);
    }
    const QByteArray file = magFileOf(r);
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("WartoscPZ")).join(QLatin1Char('|')),
              QString::fromLatin1(k.written));
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("SumaPZ")), QStringList({QString::fromLatin1(k.sum)}));
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("LiczbaPZ")),
              QStringList({QString::number(k.values.size())}));
    QStringList order;
    for (const QString& row : sectionOf(file, QStringLiteral("PZ")))
        order << row.section(QLatin1Char('|'), 0, 0);
    QStringList expected;
    for (int i = 0; i < k.values.size(); ++i)
        expected << QStringLiteral("PZWartosc");
    for (int i = 0; i < k.values.size(); ++i)
        expected << QStringLiteral("PZWiersz");
    expected << QStringLiteral("PZCtrl");
    EXPECT_EQ(order, expected);
    EXPECT_EQ(magSchemaErrors(file), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpkMagAmounts,
    ::testing::Values(MagAmountCase{"TenthsAddUpExactly", {QStringLiteral("0.10"), QStringLiteral("0.20")}, "0.10|0.20", "0.30"},
                      MagAmountCase{"OneDecimal", {QStringLiteral("1234.5")}, "1234.50", "1234.50"},
                      MagAmountCase{"Negative", {QStringLiteral("-3")}, "-3.00", "-3.00"},
                      MagAmountCase{"CancellingValuesSumToZero", {QStringLiteral("-0.10"), QStringLiteral("0.10")},
                                 "-0.10|0.10", "0.00"},
                      MagAmountCase{"IntegerFromTheDriver", {qlonglong(7), 0}, "7.00|0.00", "7.00"},
                      // The function never gives a document without its value;
                      // one that came would be worth nothing.
                      MagAmountCase{"NullIsZero", {QVariant(), QStringLiteral("1.05")}, "0.00|1.05", "1.05"}),
    [](const auto& info) { return std::string(info.param.name); });

// Quantities keep their places, up to six, with a point; dates are
// YYYY-MM-DD whatever the locale; a line's missing price or value is 0.00.
TEST(JpkMagFile, QuantitiesAndDatesUnderACommaLocale)
{
    kel::test::LocaleScope polish("pl_PL.UTF-8");
    MagRows r;
    r.Lines[1].clear();
    const char* quantities[][2] = {{"12.500000", "12.5"}, {"0.333333", "0.333333"}, {"3.000000", "3"},
                                   {"0.1234567", "0.123457"}, {"-1.000000", "-1"}};
    QStringList expected;
    for (const auto& [in, out] : quantities) {
        QVariantMap line = magLineRow(TJpkMagSection::WZ, QStringLiteral("WZ 1/02/2017"));
        line.insert(QStringLiteral("iloscwydanawz"), QString::fromLatin1(in));
        r.Lines[1] << line;
        expected << QString::fromLatin1(out);
    }
    r.Lines[1][0].insert(QStringLiteral("cenajednwz"), QVariant());
    r.Lines[1][0].insert(QStringLiteral("wartoscpozycjiwz"), QVariant());
    r.document(TJpkMagSection::WZ).insert(QStringLiteral("datawz"), QDateTime(QDate(2017, 3, 31), QTime(23, 59)));
    r.document(TJpkMagSection::WZ).insert(QStringLiteral("datawydaniawz"), QStringLiteral("2017-03-30"));
    const QByteArray file = magFileOf(r);
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("IloscWydanaWZ")), expected);
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("CenaJednWZ")).value(0), QStringLiteral("0.00"));
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("WartoscPozycjiWZ")).value(0), QStringLiteral("0.00"));
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("DataWZ")), QStringList({"2017-03-31"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("DataWydaniaWZ")), QStringList({"2017-03-30"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("DataFaPZ")), QStringList({"2017-02-01"}));
    EXPECT_EQ(magSchemaErrors(file), QString());
}

// A receipt without an invoice, an internal issue without places (the
// function gives empty texts), a line without a goods code and a company
// without REGON, street and flat number: the optional elements are left
// out and the file stays valid.
TEST(JpkMagFile, OptionalValuesAreLeftOutWhenEmpty)
{
    MagRows r;
    r.document(TJpkMagSection::PZ).insert(QStringLiteral("numerfapz"), QVariant());
    r.document(TJpkMagSection::PZ).insert(QStringLiteral("datafapz"), QVariant());
    r.document(TJpkMagSection::WZ).insert(QStringLiteral("numerfawz"), QStringLiteral("  "));
    r.document(TJpkMagSection::WZ).insert(QStringLiteral("datafawz"), QVariant());
    r.document(TJpkMagSection::RW).insert(QStringLiteral("skadrw"), QString());
    r.document(TJpkMagSection::RW).insert(QStringLiteral("dokadrw"), QString());
    r.line(TJpkMagSection::MM).insert(QStringLiteral("kodtowarumm"), QVariant());
    TJpkMagHeader h = magHeader();
    h.REGON.clear();
    h.Ulica = QStringLiteral(" ");
    h.NrLokalu.clear();
    const QByteArray file = magFileOf(r, h);
    EXPECT_EQ(magSchemaErrors(file), QString());
    EXPECT_EQ(sectionOf(file, QStringLiteral("PZ")).value(0),
              QStringLiteral("PZWartosc|NumerPZ=PZ 1/02/2017;DataPZ=2017-02-02;WartoscPZ=42.55;"
                             "DataOtrzymaniaPZ=2017-02-03;Dostawca=Dostawca"));
    EXPECT_EQ(sectionOf(file, QStringLiteral("WZ")).value(0),
              QStringLiteral("WZWartosc|NumerWZ=WZ 1/02/2017;DataWZ=2017-02-02;WartoscWZ=42.55;"
                             "DataWydaniaWZ=2017-02-03;OdbiorcaWZ=Odbiorca"));
    EXPECT_EQ(sectionOf(file, QStringLiteral("RW")).value(0),
              QStringLiteral("RWWartosc|NumerRW=RW 1/02/2017;DataRW=2017-02-02;WartoscRW=42.55;DataWydaniaRW=2017-02-03"));
    EXPECT_EQ(sectionOf(file, QStringLiteral("MM")).value(1),
              QStringLiteral("MMWiersz|Numer2MM=MM 1/02/2017;NazwaTowaruMM=Towar;IloscWydanaMM=10;"
                             "JednostkaMiaryMM=szt;CenaJednMM=4.26;WartoscPozycjiMM=42.55"));
    EXPECT_FALSE(file.contains("REGON"));
    EXPECT_FALSE(file.contains("Ulica"));
    EXPECT_FALSE(file.contains("NrLokalu"));
    EXPECT_TRUE(file.contains("<etd:NrDomu>2</etd:NrDomu>"));
}

// The line row the functions give a document without lines is no line of
// the file; the document is still counted.
TEST(JpkMagFile, ADocumentWithoutLinesGivesNoLineElement)
{
    MagRows r;
    r.Documents[0] << documentRow(TJpkMagSection::PZ, QStringLiteral("PZ 3/02/2017"), QStringLiteral("0.00"));
    r.Lines[0] << emptyLineRow(TJpkMagSection::PZ, QStringLiteral("PZ 3/02/2017"));
    const QByteArray file = magFileOf(r);
    EXPECT_EQ(magSchemaErrors(file), QString());
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("NumerPZ")),
              QStringList({"PZ 1/02/2017", "PZ 3/02/2017"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("Numer2PZ")), QStringList({"PZ 1/02/2017"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("LiczbaPZ")), QStringList({"2"}));
}

// A period without documents is a valid file of the header, the company and
// the warehouse; a section without documents is left out on its own.
TEST(JpkMagFile, AnEmptyPeriodGivesAValidFileWithoutSections)
{
    const QByteArray empty = magFileOf(MagRows::none());
    EXPECT_EQ(magSchemaErrors(empty), QString());
    EXPECT_EQ(rootNames(empty), QStringList({"Naglowek", "Podmiot1", "Magazyn"}));
    MagRows r;
    r.Documents[1].clear();
    r.Lines[1].clear();
    r.Documents[3].clear();
    r.Lines[3].clear();
    const QByteArray two = magFileOf(r);
    EXPECT_EQ(magSchemaErrors(two), QString());
    EXPECT_EQ(rootNames(two), QStringList({"Naglowek", "Podmiot1", "Magazyn", "PZ", "RW"}));
}

// A value the tax office would refuse stops the file before anything is
// written, naming the field or the document.
struct MagRefusalCase {
    const char* name;
    std::function<void(MagRows&, TJpkMagHeader&)> change;
    const char* message;  // without the closing "Plik nie został zapisany."
};

class JpkMagRefusals : public ::testing::TestWithParam<MagRefusalCase> {};

TEST_P(JpkMagRefusals, StopTheFileNamingWhatIsWrong)
{
    const MagRefusalCase& k = GetParam();
    MagRows r;
    TJpkMagHeader h = magHeader();
    k.change(r, h);
    EXPECT_EQ(magRefusalOf(r, h), QString::fromUtf8(k.message) + QStringLiteral("\nPlik nie został zapisany."));
}

void magSet(QVariantMap& Row, const char* Field, const QVariant& Value)
{
    Row.insert(QString::fromLatin1(Field), Value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpkMagRefusals,
    ::testing::Values(
        MagRefusalCase{"PurposeCorrection", [](MagRows&, TJpkMagHeader& h) { h.CelZlozenia = 2; },
                    "Plik JPK_MAG(1) składa się tylko z celem „złożenie po raz pierwszy”: jego struktura nie ma celu "
                    "„złożenie korekty”. Wybierz w polu „Cel złożenia” pozycję „złożenie po raz pierwszy”."},
        MagRefusalCase{"NoWarehouse", [](MagRows&, TJpkMagHeader& h) { h.Magazyn = QStringLiteral(" "); },
                    "Plik JPK_MAG musi wskazywać magazyn, którego dotyczy. Wykonaj raport ponownie i wybierz magazyn "
                    "albo „-wszystkie-”."},
        MagRefusalCase{"CompanyNipCheckDigit", [](MagRows&, TJpkMagHeader& h) { h.NIP = QStringLiteral("1234567890"); },
                    "NIP firmy „1234567890” nie jest poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                    "kontrolną). Popraw NIP firmy w „Ustawieniach administracyjnych”."},
        MagRefusalCase{"UnknownTaxOffice", [](MagRows&, TJpkMagHeader& h) { h.KodUrzedu = QStringLiteral("1499"); },
                    "Wartość „1499” w polu „Kod urzędu skarbowego” nagłówka nie może być zapisana w pliku JPK_MAG: "
                    "plik przyjmuje tylko czterocyfrowy kod urzędu skarbowego z wykazu Ministerstwa Finansów."},
        MagRefusalCase{"NoPostOffice", [](MagRows&, TJpkMagHeader& h) { h.Poczta.clear(); },
                    "W nagłówku pliku brakuje wartości „Poczta”, którą plik JPK_MAG musi zawierać. Uzupełnij dane "
                    "firmy w „System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK”."},
        MagRefusalCase{"ReceiptWithoutSupplier",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.document(TJpkMagSection::PZ), "dostawca", QVariant()); },
                    "Dokument „PZ 1/02/2017” nie ma wartości Dostawca, którą plik JPK_MAG musi zawierać."},
        MagRefusalCase{"IssueWithoutRecipient",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.document(TJpkMagSection::WZ), "odbiorcawz", QStringLiteral(" ")); },
                    "Dokument „WZ 1/02/2017” nie ma wartości OdbiorcaWZ, którą plik JPK_MAG musi zawierać."},
        MagRefusalCase{"DocumentWithoutDate",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.document(TJpkMagSection::RW), "datawydaniarw", QVariant()); },
                    "Dokument „RW 1/02/2017” nie ma wartości DataWydaniaRW, którą plik JPK_MAG musi zawierać."},
        MagRefusalCase{"DocumentWithoutNumber",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.document(TJpkMagSection::MM), "numermm", QVariant()); },
                    "Dokument „wiersz 1” nie ma wartości NumerMM, którą plik JPK_MAG musi zawierać."},
        MagRefusalCase{"DateOutsideTheType",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.document(TJpkMagSection::PZ), "datafapz", QDate(1899, 12, 31)); },
                    "Dokument „PZ 1/02/2017” ma w polu DataFaPZ wartość „1899-12-31”, której plik JPK_MAG nie "
                    "przyjmuje: plik przyjmuje daty od 1900-01-01 do 2030-12-31."},
        MagRefusalCase{"ValueNoNumber",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.document(TJpkMagSection::WZ), "wartoscwz", QStringLiteral("dużo")); },
                    "Dokument „WZ 1/02/2017” ma w polu WartoscWZ wartość „dużo”, której plik JPK_MAG nie przyjmuje: to "
                    "nie jest liczba."},
        MagRefusalCase{"ValueOfTooManyDigits",
                    [](MagRows& r, TJpkMagHeader&) {
                        magSet(r.document(TJpkMagSection::PZ), "wartoscpz", QStringLiteral("1234567890123456789"));
                    },
                    "Dokument „PZ 1/02/2017” ma w polu WartoscPZ wartość „1234567890123456789.00”, której plik JPK_MAG "
                    "nie przyjmuje: liczba ma więcej cyfr, niż plik przyjmuje."},
        MagRefusalCase{"SumOfTooManyDigits",
                    [](MagRows& r, TJpkMagHeader&) {
                        magSet(r.document(TJpkMagSection::PZ), "wartoscpz", QStringLiteral("9999999999999999.99"));
                        r.Documents[0] << documentRow(TJpkMagSection::PZ, QStringLiteral("PZ 2/02/2017"),
                                                      QStringLiteral("0.01"));
                    },
                    "Suma wartości dokumentów PZ 10000000000000000.00 jest większa, niż plik JPK_MAG przyjmuje."},
        MagRefusalCase{"LineOfGoodsWithoutName",
                    [](MagRows& r, TJpkMagHeader&) {
                        magSet(r.line(TJpkMagSection::WZ), "nazwatowaruwz", QVariant());
                        magSet(r.line(TJpkMagSection::WZ), "kodtowaruwz", QVariant());
                    },
                    "Dokument „WZ 1/02/2017” nie ma wartości NazwaTowaruWZ, którą plik JPK_MAG musi zawierać."},
        MagRefusalCase{"LineWithoutUnit",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.line(TJpkMagSection::PZ), "jednostkamiarypz", QVariant()); },
                    "Dokument „PZ 1/02/2017” nie ma wartości JednostkaMiaryPZ, którą plik JPK_MAG musi zawierać."},
        MagRefusalCase{"LineWithoutQuantity",
                    [](MagRows& r, TJpkMagHeader&) { magSet(r.line(TJpkMagSection::MM), "iloscwydanamm", QVariant()); },
                    "Dokument „MM 1/02/2017” nie ma wartości IloscWydanaMM, którą plik JPK_MAG musi zawierać."},
        MagRefusalCase{"SectionWithoutAnyLine",
                    [](MagRows& r, TJpkMagHeader&) {
                        r.Lines[2] = {emptyLineRow(TJpkMagSection::RW, QStringLiteral("RW 1/02/2017"))};
                    },
                    "Dokumenty sekcji RW (rozchody wewnętrzne) wybranego okresu nie mają żadnej pozycji, a plik JPK_MAG "
                    "musi zawierać w tej sekcji co najmniej jeden wiersz dokumentu."}),
    [](const auto& info) { return std::string(info.param.name); });

// The child half of the locale test: writes the file of fixed rows to the
// path in KEL_JPK_LOCALE_OUT. Skipped when run on its own.
TEST(JpkMagLocale, WriteFileForTheLocaleCheck)
{
    const QString out = qEnvironmentVariable(kel::test::JpkLocaleOut);
    if (out.isEmpty())
        GTEST_SKIP() << "run by SameBytesUnderPolishAndCLocales";
    MagRows r;
    r.document(TJpkMagSection::WZ).insert(QStringLiteral("odbiorcawz"), QStringLiteral("Zakład „Łąka” & <Syn> \"Ćma\""));
    r.document(TJpkMagSection::PZ).insert(QStringLiteral("wartoscpz"), QStringLiteral("1234.5"));
    r.line(TJpkMagSection::RW).insert(QStringLiteral("iloscwydanarw"), QStringLiteral("12.500000"));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(magFileOf(r));
}

TEST(JpkMagLocale, SameBytesUnderPolishAndCLocales)
{
    QString error;
    const std::array<QByteArray, 2> bytes =
        kel::test::FilesUnderPolishAndCLocales(QStringLiteral("JpkMagLocale.WriteFileForTheLocaleCheck"), error);
    ASSERT_EQ(error, QString());
    ASSERT_FALSE(bytes[0].isEmpty());
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_TRUE(bytes[0].contains("<WartoscPZ>1234.50</WartoscPZ>"));
    EXPECT_TRUE(bytes[0].contains("<IloscWydanaRW>12.5</IloscWydanaRW>"));
    EXPECT_TRUE(bytes[0].contains("<DataPZ>2017-02-02</DataPZ>"));
    EXPECT_TRUE(bytes[0].contains(QStringLiteral("Zakład „Łąka” &amp; &lt;Syn&gt; \"Ćma\"").toUtf8()));
    EXPECT_TRUE(bytes[0].startsWith("<?xml version=\"1.0\"?>"));
    EXPECT_EQ(magSchemaErrors(bytes[0]), QString());
}

// ---- the rows of the company database ----

class JpkMagRegisters : public kel::test::RolledBackTest {
protected:
    void SetUp() override
    {
        RolledBackTest::SetUp();
        docs = kel::test::AddJpkMagDocuments(c());
    }
    QByteArray february(int Warehouse, const QString& Name)
    {
        const TJpkMagRegisters r = ReadJpkMagRegisters(c(), QDate(2017, 2, 1), QDate(2017, 2, 28), Warehouse);
        TJpkMagHeader h = magHeader();
        h.Magazyn = Name;
        kel::test::JpkFixedClock clock(magStamp);
        return BuildJpkMag(h, r.Rows()).ToBytes(XmlLayout::Indented);
    }

    kel::test::JpkMagDocuments docs;
};

// Every warehouse: each document once, also the receipt linked to two
// invoices, the receipt without lines counted without a line, the
// internal issue without places, the move at its cost and duty.
TEST_F(JpkMagRegisters, AllWarehousesOfFebruaryWriteAValidFile)
{
    const QByteArray file = february(0, QStringLiteral("-wszystkie-"));
    EXPECT_EQ(magSchemaErrors(file), QString());
    EXPECT_EQ(rootNames(file), QStringList({"Naglowek", "Podmiot1", "Magazyn", "PZ", "WZ", "RW", "MM"}));
    EXPECT_EQ(sectionOf(file, QStringLiteral("PZ")),
              QStringList({"PZWartosc|NumerPZ=PZ 1/02/2017;DataPZ=2017-02-02;WartoscPZ=42.55;DataOtrzymaniaPZ=2017-02-02;"
                           "Dostawca=Dostawca;NumerFaPZ=ORG/7;DataFaPZ=2017-02-01",
                           "PZWartosc|NumerPZ=PZ 2/02/2017;DataPZ=2017-02-03;WartoscPZ=10.00;DataOtrzymaniaPZ=2017-02-03;"
                           "Dostawca=Dostawca;NumerFaPZ=ORG/8, ORG/9;DataFaPZ=2017-02-02",
                           "PZWartosc|NumerPZ=PZ 3/02/2017;DataPZ=2017-02-04;WartoscPZ=0.00;DataOtrzymaniaPZ=2017-02-04;"
                           "Dostawca=Dostawca",
                           "PZWiersz|Numer2PZ=PZ 1/02/2017;KodTowaruPZ=T;NazwaTowaruPZ=Towar;IloscPrzyjetaPZ=10;"
                           "JednostkaMiaryPZ=szt;CenaJednPZ=4.26;WartoscPozycjiPZ=42.55",
                           "PZWiersz|Numer2PZ=PZ 2/02/2017;KodTowaruPZ=T;NazwaTowaruPZ=Towar;IloscPrzyjetaPZ=5;"
                           "JednostkaMiaryPZ=szt;CenaJednPZ=2.00;WartoscPozycjiPZ=10.00",
                           "PZCtrl|LiczbaPZ=3;SumaPZ=52.55"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("NumerWZ")), QStringList({"WZ 1/02/2017", "WZD 2/02/2017"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("NumerFaWZ")), QStringList({"FS 5/02/2017"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("SumaWZ")), QStringList({"14.78"}));
    EXPECT_EQ(sectionOf(file, QStringLiteral("RW")),
              QStringList({"RWWartosc|NumerRW=WW 1/02/2017;DataRW=2017-02-06;WartoscRW=4.26;DataWydaniaRW=2017-02-06",
                           "RWWiersz|Numer2RW=WW 1/02/2017;KodTowaruRW=T;NazwaTowaruRW=Towar;IloscWydanaRW=1;"
                           "JednostkaMiaryRW=szt;CenaJednRW=5.00;WartoscPozycjiRW=4.26",
                           "RWCtrl|LiczbaRW=1;SumaRW=4.26"}));
    EXPECT_EQ(sectionOf(file, QStringLiteral("MM")),
              QStringList({"MMWartosc|NumerMM=MM 1/02/2017;DataMM=2017-02-08;WartoscMM=10.02;DataWydaniaMM=2017-02-08;"
                           "SkadMM=Główny;DokadMM=Sklep",
                           "MMWiersz|Numer2MM=MM 1/02/2017;KodTowaruMM=T;NazwaTowaruMM=Towar;IloscWydanaMM=2;"
                           "JednostkaMiaryMM=szt;CenaJednMM=4.26;WartoscPozycjiMM=8.52",
                           "MMCtrl|LiczbaMM=1;SumaMM=10.02"}));
    EXPECT_TRUE(file.contains("<Magazyn>-wszystkie-</Magazyn>"));
}

// An internal receipt (the opening stock, a product made in the house)
// has no supplier: it is listed among the receipts, as coming from the
// company itself, beside the month's goods receipt, issue, internal issue
// and move, and the file is valid.
TEST_F(JpkMagRegisters, AnInternalReceiptComesFromTheCompanyItself)
{
    kel::test::value(c(), QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Nasza Firma Sp. z o.o.' RETURNING ID"));
    const int goods = md().goods({.name = QStringLiteral("Wyrób"), .symbol = QStringLiteral("W"), .unit = md().unit()});
    const int pw = md().receipt({.warehouse = docs.MagA, .date = QStringLiteral("2017-02-09 08:00"),
                                 .number = QStringLiteral("1/02/2017"), .subtype = 1});
    md().receiptLine(pw, goods, QStringLiteral("4"), QStringLiteral("12.50"));

    const QByteArray file = february(docs.MagA, QStringLiteral("Główny"));
    EXPECT_EQ(magSchemaErrors(file), QString());
    EXPECT_EQ(rootNames(file), QStringList({"Naglowek", "Podmiot1", "Magazyn", "PZ", "WZ", "RW", "MM"}));
    const QStringList pz = sectionOf(file, QStringLiteral("PZ"));
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("NumerPZ")),
              QStringList({"PZ 1/02/2017", "PZ 3/02/2017", "PW 1/02/2017"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("PZ"), QStringLiteral("Dostawca")),
              QStringList({"Dostawca", "Dostawca", "Nasza Firma Sp. z o.o."}));
    EXPECT_TRUE(pz.contains(QStringLiteral("PZWartosc|NumerPZ=PW 1/02/2017;DataPZ=2017-02-09;WartoscPZ=50.00;"
                                           "DataOtrzymaniaPZ=2017-02-09;Dostawca=Nasza Firma Sp. z o.o.")))
        << pz.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pz.contains(QStringLiteral("PZWiersz|Numer2PZ=PW 1/02/2017;KodTowaruPZ=W;NazwaTowaruPZ=Wyrób;"
                                           "IloscPrzyjetaPZ=4;JednostkaMiaryPZ=szt;CenaJednPZ=12.50;"
                                           "WartoscPozycjiPZ=50.00")))
        << pz.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pz.last(), QStringLiteral("PZCtrl|LiczbaPZ=3;SumaPZ=92.55"));
    EXPECT_EQ(textsOf(file, QStringLiteral("WZ"), QStringLiteral("NumerWZ")), QStringList({"WZ 1/02/2017"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("RW"), QStringLiteral("NumerRW")), QStringList({"WW 1/02/2017"}));
    EXPECT_EQ(textsOf(file, QStringLiteral("MM"), QStringLiteral("NumerMM")), QStringList({"MM 1/02/2017"}));
}

// One warehouse: its own documents and the move into it; a warehouse
// without documents gives a valid file without sections.
TEST_F(JpkMagRegisters, OneWarehouseAndAWarehouseWithoutDocuments)
{
    const QByteArray sklep = february(docs.MagB, QStringLiteral("Sklep"));
    EXPECT_EQ(magSchemaErrors(sklep), QString());
    EXPECT_EQ(rootNames(sklep), QStringList({"Naglowek", "Podmiot1", "Magazyn", "PZ", "WZ", "MM"}));
    EXPECT_EQ(textsOf(sklep, QStringLiteral("PZ"), QStringLiteral("NumerPZ")), QStringList({"PZ 2/02/2017"}));
    EXPECT_EQ(textsOf(sklep, QStringLiteral("WZ"), QStringLiteral("NumerWZ")), QStringList({"WZD 2/02/2017"}));
    EXPECT_EQ(textsOf(sklep, QStringLiteral("MM"), QStringLiteral("NumerMM")), QStringList({"MM 1/02/2017"}));
    EXPECT_TRUE(sklep.contains("<Magazyn>Sklep</Magazyn>"));
    const QByteArray trzeci = february(docs.MagC, QStringLiteral("Trzeci"));
    EXPECT_EQ(magSchemaErrors(trzeci), QString());
    EXPECT_EQ(rootNames(trzeci), QStringList({"Naglowek", "Podmiot1", "Magazyn"}));
}

// The export only reads: another workstation's receipt not yet saved is
// neither in the file's rows nor holding the export up.
TEST(JpkMagConcurrency, AnotherWorkstationsUnsavedReceiptNeitherShowsNorBlocks)
{
    if (!kel::test::haveCluster())
        GTEST_SKIP() << "no test cluster";
    std::unique_ptr<kel::db::Connection> a = kel::test::openCompany();
    std::unique_ptr<kel::db::Connection> b = kel::test::openCompany();
    a->exec(QStringLiteral("SET lock_timeout = '2s'"));
    b->exec(QStringLiteral("BEGIN"));
    kel::test::MasterData mb(*b);
    const int pz = mb.receipt({.warehouse = mb.warehouse(QStringLiteral("Obcy")), .date = QStringLiteral("2011-03-10 10:00"),
                               .number = QStringLiteral("9/03/2011"), .supplier = mb.customer()});
    mb.receiptLine(pz, mb.goods(), QStringLiteral("3"));
    const QDate from(2011, 3, 1), to(2011, 3, 31);
    EXPECT_EQ(ReadJpkMagRegisters(*b, from, to, 0).Documents[0].size(), 1);
    const TJpkMagRegisters seen = ReadJpkMagRegisters(*a, from, to, 0);
    EXPECT_EQ(seen.Documents[0].size(), 0);
    EXPECT_EQ(seen.Lines[0].size(), 0);
    b->exec(QStringLiteral("ROLLBACK"));
}
