// The simple types a tax file's writer checks before writing: the code
// lists are those of the ministry's schemas the files are validated
// against (kept as published, every file's digest the one its folder's
// SOURCES.md records), and a NIP is taken in the forms clerks type it and
// refused in any other or with a wrong check digit.
#include "exchange/jpk/JpkValueTypes.h"
#include "tests/support/QtPrinters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The enumeration of the simple type Name in the ministry's schema File
// (the copy the invoice file's folder holds; the others are the same bytes).
QStringList enumeration(const QString& File, const QString& Name)
{
    QFile f(QDir(QStringLiteral(KEL_JPK_SCHEMA_DIR)).filePath(QStringLiteral("JPK_FA1/") + File));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + f.fileName()};
    QDomDocument dom;
    if (!dom.setContent(&f, true))
        return {QStringLiteral("cannot parse ") + f.fileName()};
    QStringList codes;
    const QDomNodeList types = dom.documentElement().elementsByTagNameNS(
        QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("simpleType"));
    for (int i = 0; i < types.size(); ++i) {
        const QDomElement type = types.at(i).toElement();
        if (type.attribute(QStringLiteral("name")) != Name)
            continue;
        const QDomNodeList values = type.elementsByTagNameNS(QStringLiteral("http://www.w3.org/2001/XMLSchema"),
                                                             QStringLiteral("enumeration"));
        for (int j = 0; j < values.size(); ++j)
            codes << values.at(j).toElement().attribute(QStringLiteral("value"));
    }
    return codes;
}

} // namespace

TEST(JpkValueTypes, CodeListsAreThoseOfTheSchemas)
{
    EXPECT_EQ(JpkTaxOfficeCodes(), enumeration(QStringLiteral("KodyUrzedowSkarbowych_v4-0E.xsd"), QStringLiteral("TKodUS")));
    EXPECT_EQ(JpkCurrencyCodes(), enumeration(QStringLiteral("KodyCechKrajow_v3-0E.xsd"), QStringLiteral("currCode_Type")));
    EXPECT_EQ(JpkEuCountryCodes(),
              enumeration(QStringLiteral("KodyCechKrajow_v3-0E.xsd"), QStringLiteral("MSCountryCode_Type")));
    EXPECT_EQ(JpkCountryCodes(), enumeration(QStringLiteral("KodyKrajow_v4-1E.xsd"), QStringLiteral("TKodKraju")));
    EXPECT_EQ(JpkTaxOfficeCodes().size(), 400);
    EXPECT_TRUE(IsJpkTaxOfficeCode(QStringLiteral("1471")));
    EXPECT_FALSE(IsJpkTaxOfficeCode(QStringLiteral("1499")));
    EXPECT_TRUE(IsJpkCurrencyCode(QStringLiteral("PLN")));
    EXPECT_FALSE(IsJpkCurrencyCode(QStringLiteral("zł")));
    EXPECT_FALSE(IsJpkCurrencyCode(QStringLiteral("pln")));
    EXPECT_TRUE(IsJpkEuCountryCode(QStringLiteral("EL")));
    EXPECT_FALSE(IsJpkEuCountryCode(QStringLiteral("GR")));
    EXPECT_TRUE(IsJpkCountryCode(QStringLiteral("GR")));
    EXPECT_FALSE(IsJpkCountryCode(QStringLiteral("EL")));
}

// Each schema of each structure's folder is the published file: its
// SHA-256 is the one SOURCES.md records for it, and every schema the
// folder holds is recorded there. A schema edited here would let the tests
// accept what the tax office refuses.
TEST(JpkSchemas, AreTheMinistrysPublishedBytes)
{
    const QDir top(QStringLiteral(KEL_JPK_SCHEMA_DIR));
    const QStringList folders = top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(folders, QStringList({"JPK_FA1", "JPK_MAG1", "JPK_VAT2", "JPK_VAT3"}));
    for (const QString& folder : folders) {
        const QDir dir(top.filePath(folder));
        QFile sources(dir.filePath(QStringLiteral("SOURCES.md")));
        ASSERT_TRUE(sources.open(QIODevice::ReadOnly)) << folder.toStdString();
        // "| file | sha256 | ..." rows of the table.
        QMap<QString, QString> recorded;
        for (const QString& line : QString::fromUtf8(sources.readAll()).split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QLatin1Char('|'));
            if (cells.size() > 3 && cells.at(1).trimmed().endsWith(QLatin1String(".xsd")))
                recorded.insert(cells.at(1).trimmed(), cells.at(2).trimmed());
        }
        const QStringList schemas = dir.entryList({QStringLiteral("*.xsd")}, QDir::Files, QDir::Name);
        EXPECT_EQ(schemas, QStringList(recorded.keys())) << folder.toStdString();
        EXPECT_GE(schemas.size(), 5) << folder.toStdString();
        for (const QString& name : schemas) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()),
                      recorded.value(name))
                << (folder + QLatin1Char('/') + name).toStdString();
        }
    }
}

struct NipCase {
    const char* name;
    const char* text;
    const char* nip;  // nullptr: no NIP
};

class JpkNipForms : public ::testing::TestWithParam<NipCase> {};

TEST_P(JpkNipForms, AreTakenAsTenDigitsOrRefused)
{
    const NipCase& k = GetParam();
    const std::optional<QString> nip = JpkNip(QString::fromUtf8(k.text));
    EXPECT_EQ(nip.value_or(QStringLiteral("<none>")), k.nip ? QString::fromLatin1(k.nip) : QStringLiteral("<none>"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpkNipForms,
    ::testing::Values(NipCase{"Digits", "5260001246", "5260001246"},
                      NipCase{"Dashes", "526-000-12-46", "5260001246"},
                      NipCase{"BlanksAndNoBreakSpace", "526 000\u00a012 46", "5260001246"},
                      NipCase{"EuPrefix", "PL5260001246", "5260001246"},
                      NipCase{"EuPrefixLowerCaseAndBlank", "pl 526-000-12-46", "5260001246"},
                      NipCase{"WrongCheckDigit", "1234567890", nullptr},
                      NipCase{"ForeignVatNumber", "DE123456789", nullptr},
                      NipCase{"NineDigits", "526000124", nullptr},
                      NipCase{"ElevenDigits", "52600012461", nullptr},
                      NipCase{"LeadingZero", "0260001246", nullptr},
                      NipCase{"ZeroesInSecondAndThirdPlace", "5000001246", nullptr},
                      NipCase{"Letters", "52600O1246", nullptr},
                      NipCase{"Empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpkValueTypes, TokensCollapseWhiteSpaceAndLengthsCountCharacters)
{
    EXPECT_EQ(JpkToken(QStringLiteral("  FS\t1/01/2017 \r\n korekta ")), QStringLiteral("FS 1/01/2017 korekta"));
    EXPECT_EQ(JpkLength(QStringLiteral("Łódź")), 4);
    // A character outside the basic plane is one character, two UTF-16 units.
    EXPECT_EQ(JpkLength(QString::fromUtf8("a\xF0\x9D\x84\x9E")), 2);
    EXPECT_TRUE(IsJpkDate(QDate(1900, 1, 1)));
    EXPECT_TRUE(IsJpkDate(QDate(2030, 12, 31)));
    EXPECT_FALSE(IsJpkDate(QDate(2031, 1, 1)));
    EXPECT_FALSE(IsJpkDate(QDate(1899, 12, 31)));
    EXPECT_FALSE(IsJpkDate(QDate()));
}
