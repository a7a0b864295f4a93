/*
 * Checks how numbers, amounts and variants turn into text and back: Polish number words, amounts
 * with their hundredths, integers read from text, QVariant conversions, dot-decimal floats and
 * short texts for SQL. The larger tests run a local table of inputs and expected results through
 * one function and name the failing row in the output. Exact amounts come in through dec(), so
 * they don't pass through a binary double; one test hands over doubles on purpose. The float test
 * changes Qt's default locale, which belongs to the whole process, and sets the C locale again at
 * its end.
 */
#include "tests/support/QtPrinters.h"
#include "core/vornConversion.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so the text has to be a number that parse accepts,
// with a dot as the decimal mark. The scale of the text is kept: "7.50" later reads back as
// "7.50", not "7.5".
kel::Decimal dec(const char* text)
{
    return *kel::Decimal::parse(QString::fromLatin1(text));
}

} // namespace

// The noun after a group depends on the whole group, not on its last digit alone. 22 thousands
// take "tysiące", 12 take "tysięcy" because of the teen, and 21 or 101 also take "tysięcy", since
// the singular is for exactly one. Words end in a blank, so groups can be strung together, and
// zero gives no text.
TEST(NumberInWords, PolishWordsAndForms)
{
    struct Case {
        long long n;
        const char* words;
    };
    const Case cases[] = {
        {0, ""},
        {1, "jeden "},
        {12, "dwanaście "},
        {20, "dwadzieścia "},
        {21, "dwadzieścia jeden "},
        {100, "sto "},
        {215, "dwieście piętnaście "},
        {909, "dziewięćset dziewięć "},
        {1000, "jeden tysiąc "},
        {1215, "jeden tysiąc dwieście piętnaście "},
        {2000, "dwa tysiące "},
        {5000, "pięć tysięcy "},
        {12000, "dwanaście tysięcy "},
        {14000, "czternaście tysięcy "},
        {21000, "dwadzieścia jeden tysięcy "},
        {22001, "dwadzieścia dwa tysiące jeden "},
        {101000, "sto jeden tysięcy "},
        {112000, "sto dwanaście tysięcy "},
        {1000000, "jeden milion "},
        {1001000, "jeden milion jeden tysiąc "},
        {2000000, "dwa miliony "},
        {5000000, "pięć milionów "},
        {12000000, "dwanaście milionów "},
        {21000000, "dwadzieścia jeden milionów "},
        // Millions follow the same rule as thousands.
        {22000000, "dwadzieścia dwa miliony "},
        {34000000, "trzydzieści cztery miliony "},
        {102000000, "sto dwa miliony "},
        {114000000, "sto czternaście milionów "},
        {999999999, "dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć tysięcy "
                    "dziewięćset dziewięćdziesiąt dziewięć "},
        {1000000000, "jeden miliard "},
        {3000000005, "trzy miliardy pięć "},
        {-21, "minus dwadzieścia jeden "},
    };
    // The expected words hold Polish letters that take two bytes in UTF-8, hence fromUtf8 and not
    // fromLatin1.
    for (const Case& c : cases)
        EXPECT_EQ(NumberInWords(c.n), QString::fromUtf8(c.words)) << c.n;
}

// Higher digits are cut off: 1234 is read as 234. Zero gives empty text, so an empty group adds no
// words of its own.
TEST(ThreeDigitsInWords, UsesTheLastThreeDigits)
{
    EXPECT_EQ(ThreeDigitsInWords(0), QString());
    EXPECT_EQ(ThreeDigitsInWords(10), QStringLiteral("dziesięć "));
    EXPECT_EQ(ThreeDigitsInWords(19), QStringLiteral("dziewiętnaście "));
    EXPECT_EQ(ThreeDigitsInWords(90), QStringLiteral("dziewięćdziesiąt "));
    EXPECT_EQ(ThreeDigitsInWords(1234), QStringLiteral("dwieście trzydzieści cztery "));
}

TEST(SplitNumber, DigitsAndGroups)
{
    // The outputs start at -1, a value no correct split gives, so one that is left unset shows up
    // in the comparison.
    int units = -1, tens = -1, hundreds = -1;
    long long thousands = -1, millions = -1;
    SplitNumber(1234567, units, tens, hundreds, thousands, millions);
    // The first three results are single digits, but the last two are whole quotients: 1234567
    // holds 1234 thousands, not 234, and 1 million.
    EXPECT_EQ(std::tuple(units, tens, hundreds, thousands, millions), std::tuple(7, 6, 5, 1234LL, 1LL));
}

// The ending depends on the currency and on the hundredths. With zł or PLN, in either letter case,
// 01 is followed by "grosz", 00, 10, 13 and 15 by "groszy", while 02, 30, 50 and 99 leave just a
// blank. EUR and USD end right after "/100". A whole amount has two blanks before "00/100".
TEST(AmountInWords, WholeAndGrosze)
{
    struct Case {
        const char* currency;
        const char* amount;
        const char* words;
    };
    // Amounts with more than two decimals are rounded before they are split: 0.995 becomes 1.00
    // and reads "jeden zł  00/100 groszy". The sign is taken after rounding, so -0.004 reads as
    // plain zero, while -0.50 keeps "minus" in front of "zero".
    const Case cases[] = {
        {"zł", "1215.50", "jeden tysiąc dwieście piętnaście zł 50/100 "},
        {"EUR", "0.01", "zero EUR 01/100"},
        {"PLN", "0.01", "zero PLN 01/100 grosz"},
        {"zł", "5", "pięć zł  00/100 groszy"},
        {"EUR", "5.00", "pięć EUR  00/100"},
        {"zł", "0.15", "zero zł 15/100 groszy"},
        {"USD", "0.15", "zero USD 15/100"},
        {"zł", "3.99", "trzy zł 99/100 "},
        {"ZŁ", "2.01", "dwa ZŁ 01/100 grosz"},
        {"pln", "2.10", "dwa pln 10/100 groszy"},
        {"zł", "0.995", "jeden zł  00/100 groszy"},
        {"zł", "0.125", "zero zł 13/100 groszy"},
        {"zł", "0.145", "zero zł 15/100 groszy"},
        {"zł", "-12.30", "minus dwanaście zł 30/100 "},
        {"zł", "-0.50", "minus zero zł 50/100 "},
        {"zł", "-0.004", "zero zł  00/100 groszy"},
        {"zł", "22000000.02", "dwadzieścia dwa miliony zł 02/100 "},
        {"zł", "99999999999999.99",
         "dziewięćdziesiąt dziewięć bilionów dziewięćset dziewięćdziesiąt dziewięć miliardów dziewięćset "
         "dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć tysięcy dziewięćset "
         "dziewięćdziesiąt dziewięć zł 99/100 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(AmountInWords(QString::fromUtf8(c.currency), dec(c.amount)), QString::fromUtf8(c.words));
    }
}

TEST(AmountInWords, TheLeastAmountADecimalHoldsIsRefusedAsTooLarge)
{
    // Its units have no positive counterpart, so taking the magnitude first
    // overflowed before the size check could refuse it.
    using Units = kel::Decimal::Units;
    // The shift is done unsigned because 1 << 127 doesn't fit a signed 128-bit integer; the cast
    // back gives -2^127.
    const Units least = static_cast<Units>(static_cast<unsigned __int128>(1) << 127);
    EXPECT_THROW(AmountInWords(QStringLiteral("zł"), kel::Decimal::fromUnits(least, 2)), kel::DecimalOverflow);
    // Negating least + 1 gives 2^127 - 1, the largest positive value. Its magnitude can be held,
    // so here the size check alone has to refuse it.
    EXPECT_THROW(AmountInWords(QStringLiteral("zł"), kel::Decimal::fromUnits(-(least + 1), 2)), kel::DecimalOverflow);
}

TEST(AmountInWords, FloatAmountsRoundHalvesAwayFromZero)
{
    // As binary floats 0.145 and 1.005 lie just below the half; the amount
    // is the figure the user sees, so its words follow that figure.
    struct Case {
        double amount;
        const char* words;
    };
    // 2.675 is also stored slightly below the half and still has to give 68. 0.125 is exact in
    // binary, so its two rows show the plain rule for halves: 13 hundredths with either sign.
    const Case cases[] = {
        {0.125, "zero zł 13/100 groszy"},
        {0.145, "zero zł 15/100 groszy"},
        {1.005, "jeden zł 01/100 grosz"},
        {2.675, "dwa zł 68/100 "},
        {1215.5, "jeden tysiąc dwieście piętnaście zł 50/100 "},
        {-0.125, "minus zero zł 13/100 groszy"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords(QStringLiteral("zł"), c.amount), QString::fromUtf8(c.words)) << c.amount;
}

TEST(TextToIntOrZero, ZeroForAnythingButAnInteger)
{
    // Blanks around the number are ignored, but the rest must be an integer as a whole: "12a"
    // gives 0, not 12. A value beyond the range of int gives 0 as well.
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"   ", 0}, {"12", 12}, {" 12 ", 12}, {"-7", -7}, {"abc", 0}, {"12a", 0}, {"1,5", 0},
        {"99999999999", 0},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(TextToIntOrZero(QString::fromLatin1(text)), value) << text;
}

TEST(VarAs, EmptyAndNullGiveZeroOrEmptyText)
{
    // These are different kinds of nothing: a variant without a type, typed variants that are
    // null, and variants holding a null or an empty string.
    const QVariant empties[] = {
        QVariant(), QVariant(QMetaType(QMetaType::Int)), QVariant(QMetaType(QMetaType::QString)),
        QVariant(QString()), QVariant(QStringLiteral("")), QVariant(QMetaType(QMetaType::Double)),
    };
    for (const QVariant& v : empties) {
        EXPECT_EQ(VarAsInteger(v), 0);
        EXPECT_EQ(VarAsFloat(v), 0.0);
        // Qt treats a null and an empty QString as equal, so this accepts either.
        EXPECT_EQ(VarAsString(v), QString());
    }
}

TEST(VarAs, ConvertsValues)
{
    struct Case {
        QVariant value;
        int integer;
        double number;
        QString text;
    };
    // Fractions are rounded to the nearest integer, not cut: "12,5" gives 13 and 7.50 gives 8, but
    // 2.4 gives 2. Text may use a comma or a dot. 5000000000 doesn't fit an int and gives 0 there,
    // while the float and the text keep it.
    const Case cases[] = {
        {QVariant(42), 42, 42.0, QStringLiteral("42")},
        {QVariant(2.4), 2, 2.4, QStringLiteral("2.4")},
        {QVariant(true), 1, 1.0, QStringLiteral("true")},
        {QVariant(QStringLiteral("17")), 17, 17.0, QStringLiteral("17")},
        {QVariant(QStringLiteral("12,5")), 13, 12.5, QStringLiteral("12,5")},
        {QVariant(QStringLiteral("12.25")), 12, 12.25, QStringLiteral("12.25")},
        {QVariant(QStringLiteral("abc")), 0, 0.0, QStringLiteral("abc")},
        {QVariant::fromValue(dec("7.50")), 8, 7.5, QStringLiteral("7.50")},
        {QVariant::fromValue(dec("-3.2")), -3, -3.2, QStringLiteral("-3.2")},
        {QVariant(5000000000LL), 0, 5000000000.0, QStringLiteral("5000000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(VarAsInteger(c.value), c.integer);
        EXPECT_DOUBLE_EQ(VarAsFloat(c.value), c.number);
        EXPECT_EQ(VarAsString(c.value), c.text);
    }
}

TEST(FloatToDotStr, GeneralFormatWithDot)
{
    // The Polish locale writes a decimal comma, so a conversion that followed the default locale
    // would fail the rows with a fraction.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // Fifteen significant digits are kept, as 1/3 shows. A number of 15 digits is still written
    // out, and 1e15 is the first row with an exponent; on the small side 0.00001 is written out
    // and 0.0000015 is not.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {1.5, "1.5"},
        {-1234.25, "-1234.25"},
        {0.1, "0.1"},
        {100.0, "100"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {2.5e20, "2.5E20"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {-0.000123, "-0.000123"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(FloatToDotStr(value), QString::fromLatin1(text)) << value;
    QLocale::setDefault(QLocale::c());
}

TEST(SmallConversions, TextsForSql)
{
    EXPECT_EQ(BoolToTrueFalse(true), QStringLiteral("True"));
    EXPECT_EQ(BoolToTrueFalse(false), QStringLiteral("False"));
    for (const char* text : {"True", "true", "TRUE"})
        EXPECT_TRUE(IsTrueText(QString::fromLatin1(text))) << text;
    // The text isn't trimmed and has to match as a whole; letter case alone is ignored.
    for (const char* text : {"", " True", "1", "False", "Truee"})
        EXPECT_FALSE(IsTrueText(QString::fromLatin1(text))) << text;
    // Zero stands for "no value" and becomes NULL; -1 is written as a number.
    EXPECT_EQ(IntToStrOrNull(0), QStringLiteral("NULL"));
    EXPECT_EQ(IntToStrOrNull(15), QStringLiteral("15"));
    EXPECT_EQ(IntToStrOrNull(-1), QStringLiteral("-1"));
    // The comma and the dot stay along with the digits, but the minus goes, so "3-4" closes up to
    // "34".
    EXPECT_EQ(NumericCharsOnly(QStringLiteral("ab1,2.3-4 zł")), QStringLiteral("1,2.34"));
    EXPECT_EQ(NumericCharsOnly(QString()), QString());
}
