// The simple types a tax file's writer checks before writing: the code
// lists are those of the schemas the files are validated against, and a
// NIP is taken in the forms clerks type it and refused in any other or
// with a wrong check digit.
#include "exchange/jpk/JpkValueTypes.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The enumeration of the simple type Name in the project's schema File.
QStringList enumeration(const QString& File, const QString& Name)
{
    QFile f(QDir(QStringLiteral(KEL_JPK_SCHEMA_DIR)).filePath(File));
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
    EXPECT_EQ(JpkTaxOfficeCodes(), enumeration(QStringLiteral("DefinicjeTypy_2016.xsd"), QStringLiteral("TKodUS")));
    EXPECT_EQ(JpkCurrencyCodes(), enumeration(QStringLiteral("KodyCechKrajow_2013.xsd"), QStringLiteral("currCode_Type")));
    EXPECT_EQ(JpkEuCountryCodes(),
              enumeration(QStringLiteral("KodyCechKrajow_2013.xsd"), QStringLiteral("MSCountryCode_Type")));
    EXPECT_EQ(JpkCountryCodes(), enumeration(QStringLiteral("DefinicjeTypy_2016.xsd"), QStringLiteral("TKodKraju")));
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
