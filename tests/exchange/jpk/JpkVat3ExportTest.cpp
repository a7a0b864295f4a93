// The VAT register file written from the registers: numbering of the sales
// rows, amounts and dates as the tax office reads them, register blocks
// present only with rows, rows without a required value refused, the same
// bytes under any locale, and every file valid against the schema.
#include "exchange/jpk/JpkVat3Export.h"
#include "exchange/xml/XmlBinding.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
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

#include <clocale>

using namespace kel::xml;

namespace {

TJpkVat3Header header()
{
    TJpkVat3Header h;
    h.CelZlozenia = 0;
    h.Created = QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7));
    h.DataOd = QStringLiteral("2017-02-01");
    h.DataDo = QStringLiteral("2017-02-28");
    h.NIP = QStringLiteral("1234567890");
    h.PelnaNazwa = QStringLiteral("Przedsiębiorstwo Źródło Sp. z o.o.");
    return h;
}

QByteArray fileOf(const TJpkVat3Registers& r, const TJpkVat3Header& h = header())
{
    return BuildJpkVat3(h, TJpkVat3Registers::Rows(r.Sales), TJpkVat3Registers::Rows(r.Purchases))
        .ToBytes(XmlLayout::Indented);
}

// Each sales or purchase row of a file as "element=text;..." of its
// children, in file order.
QStringList rowsOf(const QByteArray& File, const QString& Tag)
{
    QStringList rows;
    const TXMLJPK jpk = XmlDocument::Parse(File).BindRoot<TXMLJPK>(JpkVat3RootTag, JpkVat3Namespace);
    for (QDomElement e = jpk.Element().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() != Tag)
            continue;
        QStringList fields;
        for (QDomElement f = e.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
            fields << f.localName() + QLatin1Char('=') + f.text();
        rows << fields.join(QLatin1Char(';'));
    }
    return rows;
}

QString childText(const QByteArray& File, const QString& Parent, const QString& Child)
{
    const QDomDocument dom = XmlDocument::Parse(File).Dom();
    auto child = [](const QDomElement& Of, const QString& Name) {
        for (QDomElement e = Of.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.localName() == Name)
                return e;
        return QDomElement();
    };
    const QDomElement p = child(dom.documentElement(), Parent);
    if (p.isNull())
        return QStringLiteral("<none>");
    const QDomElement c = child(p, Child);
    return c.isNull() ? QStringLiteral("<none>") : c.text();
}

QStringList rootChildren(const QByteArray& File)
{
    QStringList names;
    const QDomDocument dom = XmlDocument::Parse(File).Dom();
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (names.isEmpty() || names.last() != e.localName())
            names << e.localName();
    return names;
}

// ---- rows held in memory ----

QVariantMap saleRow(int Lp, const QString& Document)
{
    return {{"lp", Lp},
            {"nrkontrahenta", QStringLiteral("1234563218")},
            {"nazwakontrahenta", QStringLiteral("Odbiorca")},
            {"adreskontrahenta", QStringLiteral("ul. Długa 1 00-001 Łódź")},
            {"dowodsprzedazy", Document},
            {"datawystawienia", QDate(2017, 2, 10)},
            {"datasprzedazy", QDate(2017, 2, 9)}};
}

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

// Sets the process's locale for one test and takes it back.
class LocaleScope {
public:
    explicit LocaleScope(const char* Name)
        : m_old(QLocale()), m_numeric(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::setlocale(LC_NUMERIC, Name);
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    ~LocaleScope()
    {
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
        QLocale::setDefault(m_old);
    }

private:
    QLocale m_old;
    std::string m_numeric;
};

} // namespace

// ---- the file from rows in memory ----

struct AmountCase {
    const char* name;
    QVariantList values;  // podateknalezny of each row; k_20 carries the same
    const char* k20;      // K_20 of the first row, "<none>" when absent
    const char* total;    // PodatekNalezny
};

class JpkVat3Amounts : public ::testing::TestWithParam<AmountCase> {};

TEST_P(JpkVat3Amounts, AreWrittenWithAPointAndTwoDecimalsUnderACommaLocale)
{
    const AmountCase& k = GetParam();
    LocaleScope polish("pl_PL.UTF-8");
    TJpkVat3Registers r;
    for (int i = 0; i < k.values.size(); ++i) {
        QVariantMap row = saleRow(i + 1, QStringLiteral("FV %1/2017").arg(i + 1));
        // K_19 and K_20 are a pair: both or neither.
        if (!k.values.at(i).isNull()) {
            row.insert(QStringLiteral("k_19"), QStringLiteral("1.00"));
            row.insert(QStringLiteral("k_20"), k.values.at(i));
        }
        row.insert(QStringLiteral("podateknalezny"), k.values.at(i));
        r.Sales << row;
    }
    const QByteArray file = fileOf(r);
    const QString first = rowsOf(file, QStringLiteral("SprzedazWiersz")).value(0);
    const qsizetype at = first.indexOf(QStringLiteral("K_20="));
    EXPECT_EQ(at < 0 ? QStringLiteral("<none>") : first.mid(at + 5).section(QLatin1Char(';'), 0, 0),
              QString::fromUtf8(k.k20));
    EXPECT_EQ(childText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")),
              QString::fromUtf8(k.total));
    EXPECT_EQ(childText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("LiczbaWierszySprzedazy")),
              QString::number(k.values.size()));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat3Amounts,
    ::testing::Values(
        AmountCase{"NegativeWithOneDecimal", {QStringLiteral("-1234.5")}, "-1234.50", "-1234.50"},
        AmountCase{"Whole", {QStringLiteral("-12")}, "-12.00", "-12.00"},
        AmountCase{"Zero", {QStringLiteral("0.00")}, "0.00", "0.00"},
        AmountCase{"CancellingRowsSumToZeroNotMinusZero", {QStringLiteral("-10.01"), QStringLiteral("10.01")},
                   "-10.01", "0.00"},
        AmountCase{"NullTaxCountsAsZero", {QStringLiteral("5.10"), QVariant()}, "5.10", "5.10"},
        AmountCase{"IntegerFromTheDriver", {qlonglong(7)}, "7.00", "7.00"},
        AmountCase{"ManyRowsAddUpExactly", {QStringLiteral("0.10"), QStringLiteral("0.20"), QStringLiteral("0.30")},
                   "0.10", "0.60"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpkVat3File, HeaderAndOptionalDatesFollowThePublishedStructure)
{
    TJpkVat3Registers r;
    QVariantMap sale = saleRow(1, QStringLiteral("FV 1/2017"));
    sale.insert(QStringLiteral("datasprzedazy"), QVariant());  // optional: left out, not written empty
    sale.insert(QStringLiteral("k_10"), QStringLiteral("0.00"));
    sale.insert(QStringLiteral("k_11"), QVariant());
    r.Sales << sale;
    QVariantMap purchase = purchaseRow(1, QStringLiteral("EU-1"));
    purchase.insert(QStringLiteral("datawplywu"), QVariant());
    purchase.insert(QStringLiteral("k_45"), QStringLiteral("450.00"));
    purchase.insert(QStringLiteral("k_46"), QStringLiteral("103.50"));
    purchase.insert(QStringLiteral("podateknaliczony"), QStringLiteral("103.50"));
    r.Purchases << purchase;
    TJpkVat3Header h = header();
    h.CelZlozenia = 1;
    const QByteArray file = fileOf(r, h);

    EXPECT_EQ(rootChildren(file), QStringList({"Naglowek", "Podmiot1", "SprzedazWiersz", "SprzedazCtrl", "ZakupWiersz",
                                               "ZakupCtrl"}));
    EXPECT_TRUE(file.contains("<tns:KodFormularza kodSystemowy=\"JPK_VAT (3)\" wersjaSchemy=\"1-1\">JPK_VAT</tns:KodFormularza>"));
    EXPECT_EQ(childText(file, QStringLiteral("Naglowek"), QStringLiteral("WariantFormularza")), QStringLiteral("3"));
    EXPECT_EQ(childText(file, QStringLiteral("Naglowek"), QStringLiteral("CelZlozenia")), QStringLiteral("1"));
    EXPECT_EQ(childText(file, QStringLiteral("Naglowek"), QStringLiteral("DataWytworzeniaJPK")),
              QStringLiteral("2017-03-01T09:05:07"));
    EXPECT_EQ(childText(file, QStringLiteral("Naglowek"), QStringLiteral("NazwaSystemu")), QStringLiteral("KEL"));
    EXPECT_EQ(childText(file, QStringLiteral("Podmiot1"), QStringLiteral("Email")), QStringLiteral("<none>"));
    EXPECT_FALSE(file.contains("Email"));
    EXPECT_EQ(rowsOf(file, QStringLiteral("SprzedazWiersz")),
              QStringList({"LpSprzedazy=1;NrKontrahenta=1234563218;NazwaKontrahenta=Odbiorca;"
                           "AdresKontrahenta=ul. Długa 1 00-001 Łódź;DowodSprzedazy=FV 1/2017;"
                           "DataWystawienia=2017-02-10;K_10=0.00"}));
    EXPECT_EQ(rowsOf(file, QStringLiteral("ZakupWiersz")),
              QStringList({"LpZakupu=1;NrDostawcy=DE123456789;NazwaDostawcy=Lieferant GmbH;"
                           "AdresDostawcy=Hauptstraße 5 Berlin;DowodZakupu=EU-1;DataZakupu=2017-02-02;"
                           "K_45=450.00;K_46=103.50"}));
    EXPECT_EQ(childText(file, QStringLiteral("ZakupCtrl"), QStringLiteral("PodatekNaliczony")), QStringLiteral("103.50"));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

struct MissingCase {
    const char* name;
    bool sales;
    const char* field;  // the column emptied
    QVariant value;
    const char* message;
};

class JpkVat3Missing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(JpkVat3Missing, ARowWithoutARequiredValueStopsTheBuildNamingItsDocument)
{
    const MissingCase& k = GetParam();
    TJpkVat3Registers r;
    r.Sales << saleRow(1, QStringLiteral("FV 1/2017"));
    r.Purchases << purchaseRow(1, QStringLiteral("FZ 7/2017"));
    (k.sales ? r.Sales : r.Purchases)[0].insert(QString::fromLatin1(k.field), k.value);
    try {
        fileOf(r);
        FAIL() << "built";
    } catch (const TJpkBuildError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(k.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVat3Missing,
    ::testing::Values(
        MissingCase{"IssueDate", true, "datawystawienia", QVariant(),
                    "W rejestrze sprzedaży dokument „FV 1/2017” nie ma wartości DataWystawienia, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        MissingCase{"CustomerName", true, "nazwakontrahenta", QStringLiteral("  "),
                    "W rejestrze sprzedaży dokument „FV 1/2017” nie ma wartości NazwaKontrahenta, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        MissingCase{"SaleNumber", true, "dowodsprzedazy", QVariant(),
                    "W rejestrze sprzedaży dokument „wiersz 1” nie ma wartości DowodSprzedazy, którą plik JPK_VAT "
                    "musi zawierać.\nPlik nie został zapisany."},
        MissingCase{"PurchaseDocument", false, "dowodzakupu", QString(),
                    "W rejestrze zakupów dokument „wiersz 1” nie ma wartości DowodZakupu, którą plik JPK_VAT musi "
                    "zawierać.\nPlik nie został zapisany."},
        MissingCase{"PurchaseDate", false, "datazakupu", QVariant(),
                    "W rejestrze zakupów dokument „FZ 7/2017” nie ma wartości DataZakupu, którą plik JPK_VAT musi "
                    "zawierać.\nPlik nie został zapisany."},
        MissingCase{"AmountThatIsNoNumber", false, "k_45", QStringLiteral("12,5x"),
                    "W rejestrze zakupów dokument „FZ 7/2017” ma w polu K_45 wartość „12,5x”, która nie jest "
                    "poprawna.\nPlik nie został zapisany."}),
    [](const auto& info) { return std::string(info.param.name); });

// The child half of the locale test: writes the file of fixed rows to the
// path in KEL_JPK_LOCALE_OUT. Skipped when run on its own.
TEST(JpkVat3Locale, WriteFileForTheLocaleCheck)
{
    const QString out = qEnvironmentVariable("KEL_JPK_LOCALE_OUT");
    if (out.isEmpty())
        GTEST_SKIP() << "run by SameBytesUnderPolishAndCLocales";
    TJpkVat3Registers r;
    QVariantMap sale = saleRow(1, QStringLiteral("FV 1/2017"));
    sale.insert(QStringLiteral("nazwakontrahenta"), QStringLiteral("Zakład „Łąka” & <Syn> \"Ćma\""));
    sale.insert(QStringLiteral("k_19"), QStringLiteral("1234.5"));
    sale.insert(QStringLiteral("k_20"), QStringLiteral("-283.94"));
    sale.insert(QStringLiteral("podateknalezny"), QStringLiteral("-283.94"));
    r.Sales << sale;
    r.Purchases << purchaseRow(1, QStringLiteral("FZ 7/2017"));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileOf(r));
}

TEST(JpkVat3Locale, SameBytesUnderPolishAndCLocales)
{
    QTemporaryDir dir;
    QByteArray bytes[2];
    const char* locales[2] = {"pl_PL.UTF-8", "C"};
    for (int i = 0; i < 2; ++i) {
        const QString out = dir.filePath(QStringLiteral("%1.xml").arg(i));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locales[i]));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locales[i]));
        env.insert(QStringLiteral("KEL_JPK_LOCALE_OUT"), out);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=JpkVat3Locale.WriteFileForTheLocaleCheck")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << locales[i];
        bytes[i] = f.readAll();
    }
    ASSERT_FALSE(bytes[0].isEmpty());
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_TRUE(bytes[0].contains("<tns:K_19>1234.50</tns:K_19>"));
    EXPECT_TRUE(bytes[0].contains(QStringLiteral("Zakład „Łąka” &amp; &lt;Syn&gt; \"Ćma\"").toUtf8()));
    EXPECT_TRUE(bytes[0].startsWith("<?xml version=\"1.0\"?>"));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(bytes[0]), QString());
}

// ---- the registers of the company database ----

class JpkVat3Registers : public kel::test::RolledBackTest {
protected:
    int customer(const QString& Name = QStringLiteral("Odbiorca"))
    {
        return md().customer({.name = Name, .nip = QStringLiteral("123-456-32-18"), .street = QStringLiteral("ul. Długa 1"),
                              .postCode = QStringLiteral("00-001"), .city = QStringLiteral("Łódź")});
    }
    int invoice(const QString& Number, int Customer, const QString& Date = QStringLiteral("2017-02-10 10:00"))
    {
        return md().invoice({.customer = Customer, .date = Date, .number = Number});
    }
    void line(int Invoice, const QString& Price, std::optional<int> Vat = std::nullopt)
    {
        md().invoiceLine(Invoice, {.goods = goods(), .vat = Vat, .qty = QStringLiteral("1"), .netPrice = Price});
    }
    int goods()
    {
        if (!m_goods)
            m_goods = md().goods();
        return m_goods;
    }
    TJpkVat3Registers february() { return ReadJpkVat3Registers(c(), QDate(2017, 2, 1), QDate(2017, 2, 28), {}); }

private:
    int m_goods = 0;
};

TEST_F(JpkVat3Registers, SalesAreNumberedByTheFirstRunOfDigitsOfTheirNumber)
{
    const int k = customer();
    // The function lists them by number as text: 100, 12, 3.
    for (const char* nr : {"FV 12/2017", "FV/BEZ-NUMERU", "FV 3/2017", "1234567890123456789012345", "FV 100/2017"})
        line(invoice(QString::fromLatin1(nr), k), QStringLiteral("10.00"));
    const TJpkVat3Registers r = february();
    const QByteArray file = fileOf(r);
    QStringList seen;
    for (const QString& row : rowsOf(file, QStringLiteral("SprzedazWiersz")))
        seen << row.section(QLatin1Char(';'), 0, 0) + QLatin1Char(' ') + row.section(QLatin1Char(';'), 4, 4);
    EXPECT_EQ(seen, QStringList({"LpSprzedazy=1 DowodSprzedazy=FV 3/2017", "LpSprzedazy=2 DowodSprzedazy=FV 12/2017",
                                 "LpSprzedazy=3 DowodSprzedazy=FV 100/2017",
                                 "LpSprzedazy=4 DowodSprzedazy=1234567890123456789012345",
                                 "LpSprzedazy=5 DowodSprzedazy=FV/BEZ-NUMERU"}));
    EXPECT_EQ(childText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("LiczbaWierszySprzedazy")), QStringLiteral("5"));
    EXPECT_EQ(childText(file, QStringLiteral("SprzedazCtrl"), QStringLiteral("PodatekNalezny")), QStringLiteral("11.50"));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

TEST_F(JpkVat3Registers, AZeroAmountIsWrittenAndANullOneLeftOut)
{
    const int k = customer();
    const int zw = md().vatRate(QStringLiteral("0"), QStringLiteral("zw."));
    line(invoice(QStringLiteral("FV 1/2017"), k), QStringLiteral("0.00"), zw);
    line(invoice(QStringLiteral("FV 2/2017"), k), QStringLiteral("10.00"));
    const QByteArray file = fileOf(february());
    const QStringList rows = rowsOf(file, QStringLiteral("SprzedazWiersz"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("DataSprzedazy=2017-02-10;K_10=0.00"))) << rows[0].toStdString();
    EXPECT_FALSE(rows[1].contains(QStringLiteral("K_10"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("K_19=10.00;K_20=2.30"))) << rows[1].toStdString();
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

TEST_F(JpkVat3Registers, AnEmptyPeriodWritesNeitherRegisterBlockAndIsValid)
{
    line(invoice(QStringLiteral("FV 1/2017"), customer(), QStringLiteral("2017-03-01 00:00")), QStringLiteral("10.00"));
    const QByteArray file = fileOf(february());
    EXPECT_EQ(rootChildren(file), QStringList({"Naglowek", "Podmiot1"}));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

TEST_F(JpkVat3Registers, NamesKeepPolishLettersAndMarkupCharacters)
{
    const QString name = QStringLiteral("Zakład „Łąka” & <Syn> \"Ćma\" 'Ęł'");
    line(invoice(QStringLiteral("FV 1/2017"), customer(name)), QStringLiteral("10.00"));
    const QByteArray file = fileOf(february());
    const QStringList rows = rowsOf(file, QStringLiteral("SprzedazWiersz"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("NazwaKontrahenta=") + name + QLatin1Char(';'))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("AdresKontrahenta=ul. Długa 1 00-001 Łódź;")));
    EXPECT_TRUE(file.contains(QStringLiteral("Zakład „Łąka” &amp; &lt;Syn&gt;").toUtf8()));
    EXPECT_EQ(kel::test::JpkVat3SchemaErrors(file), QString());
}

TEST_F(JpkVat3Registers, ACustomerWithoutAnAddressStopsTheBuild)
{
    const int k = md().customer({.name = QStringLiteral("Bez adresu"), .nip = QStringLiteral("1234563218")});
    line(invoice(QStringLiteral("FV 9/2017"), k), QStringLiteral("10.00"));
    try {
        fileOf(february());
        FAIL() << "built";
    } catch (const TJpkBuildError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("„FV 9/2017” nie ma wartości AdresKontrahenta"))) << e.message().toStdString();
    }
}

// Two workstations export at once: each numbers its rows from 1, whatever
// the other does in between (no shared counter).
TEST(JpkVat3Concurrency, TwoConnectionsExportingAtOnceBothNumberFromOne)
{
    if (!kel::test::haveCluster())
        GTEST_SKIP() << "no test cluster";
    std::unique_ptr<kel::db::Connection> a = kel::test::openCompany();
    std::unique_ptr<kel::db::Connection> b = kel::test::openCompany();
    a->exec(QStringLiteral("BEGIN"));
    b->exec(QStringLiteral("BEGIN"));
    kel::test::MasterData ma(*a), mb(*b);
    auto fill = [](kel::test::MasterData& m, int Count) {
        const int k = m.customer({.nip = QStringLiteral("1234563218"), .street = QStringLiteral("ul. Krótka 2"),
                                  .city = QStringLiteral("Radom")});
        const int g = m.goods();
        for (int i = 1; i <= Count; ++i)
            m.invoiceLine(m.invoice({.customer = k, .date = QStringLiteral("2017-02-10 10:00"),
                                     .number = QStringLiteral("FV %1/2017").arg(i)}),
                          {.goods = g, .netPrice = QStringLiteral("1.00")});
    };
    fill(ma, 3);
    fill(mb, 2);
    auto numbers = [](kel::db::Connection& c) {
        QStringList lp;
        for (const QVariantMap& row : ReadJpkVat3Registers(c, QDate(2017, 2, 1), QDate(2017, 2, 28), {}).Sales)
            lp << row.value(QStringLiteral("lp")).toString();
        return lp.join(QLatin1Char(','));
    };
    EXPECT_EQ(numbers(*a), QStringLiteral("1,2,3"));
    EXPECT_EQ(numbers(*b), QStringLiteral("1,2"));
    EXPECT_EQ(numbers(*a), QStringLiteral("1,2,3"));
    a->exec(QStringLiteral("ROLLBACK"));
    b->exec(QStringLiteral("ROLLBACK"));
}
