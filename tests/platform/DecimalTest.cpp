/*
 * Pins down how a decimal value behaves from text to text: parsing, rounding, arithmetic,
 * conversion from and to double, and grouped output. Most cases build a value through the helper
 * below and compare its toString() result, because the text also shows how many decimals the value
 * carries. Equality alone cannot show that, since 1.50 and 1.5 compare equal.
 */
#include "platform/base/Decimal.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using kel::Decimal;

namespace {
// Throws on text that parse() refuses, so a mistyped literal fails its test instead of reading an
// empty optional.
Decimal D(const char* text)
{
    auto d = Decimal::parse(QString::fromLatin1(text));
    if (!d)
        throw std::invalid_argument(text);
    return *d;
}
} // namespace

TEST(Decimal, ParsesServerTextAndRejectsGarbage)
{
    EXPECT_EQ(D("12.50").toString(), QStringLiteral("12.50"));
    EXPECT_EQ(D("-0.005").toString(), QStringLiteral("-0.005"));
    EXPECT_EQ(D("+7").toString(), QStringLiteral("7"));
    EXPECT_EQ(D("1.5E+3"), Decimal(1500));
    EXPECT_EQ(D("25E-2").toString(), QStringLiteral("0.25"));
    // "1,5" is refused here because parse() takes only a point, while parseUserText() below
    // accepts both a decimal comma and a blank between digit groups.
    for (const char* bad : {"", " ", "1,5", "1.2.3", "abc", "-", "."})
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(Decimal::parseUserText(u"1 234,56")->toString(), QStringLiteral("1234.56"));
}

// Numbers out of range, typed by a user or read from a file, are bad text
// like any other: no exception, no endless loop over a huge exponent.
TEST(Decimal, ParseRefusesOrRoundsNumbersOutOfRange)
{
    for (const char* tooLarge : {"11 e0 71", "1e39", "1e2147483647", "123456789012345678901234567890123456789012"})
        EXPECT_FALSE(Decimal::parseUserText(QString::fromLatin1(tooLarge)).has_value()) << tooLarge;
    struct Case { const char* in; const char* out; };
    // Values too small for 18 decimals are rounded, not refused. 5e-19 is exactly half of the last
    // place, so it goes away from zero to 1e-18, while 1e-57 becomes zero and keeps 18 decimals.
    for (const Case& c : {Case{"1e-2147483648", "0.000000000000000000"}, Case{"7e-2000000000", "0.000000000000000000"},
                          Case{"5e-19", "0.000000000000000001"}, Case{"-5e-19", "-0.000000000000000001"},
                          Case{"1e-57", "0.000000000000000000"}})
        EXPECT_EQ(D(c.in).toString(), QString::fromLatin1(c.out)) << c.in;
}

// Written with more decimals than it holds, a value near the top of the
// range gets its zeros as text instead of an overflow.
TEST(Decimal, TextWithMoreDecimalsFitsTheLargestValues)
{
    // This value is about 1.78e36. Scaling it by 100 to gain two decimals would give 1.78e38,
    // above the signed 128-bit limit of about 1.70e38.
    const char* big = "1777777777777777777777777777777767722";
    EXPECT_EQ(D(big).toString(2), QString::fromLatin1(big) + QStringLiteral(".00"));
    EXPECT_EQ(D("-1.5").toString(3), QStringLiteral("-1.500"));
    EXPECT_EQ(D("2.345").toString(2), QStringLiteral("2.35"));
    // Forty decimals are asked for but 18 come back: the padding stops at the largest scale.
    EXPECT_EQ(D("7").toString(40), QStringLiteral("7.") + QString(18, u'0'));
}

TEST(Decimal, RoundsHalfAwayFromZero)
{
    struct Case { const char* in; int places; const char* out; };
    // 1.004999 guards against rounding in steps: going through 1.00500 first would end at 1.01,
    // while a single rounding gives 1.00.
    for (const Case& c : {Case{"0.125", 2, "0.13"}, Case{"0.145", 2, "0.15"}, Case{"-0.125", 2, "-0.13"},
                          Case{"2.5", 0, "3"}, Case{"-2.5", 0, "-3"}, Case{"1.004999", 2, "1.00"},
                          Case{"0.0049", 2, "0.00"}, Case{"7", 2, "7.00"}})
        EXPECT_EQ(D(c.in).toString(c.places), QString::fromLatin1(c.out)) << c.in;
    // The half-even tie goes to 0.12 because 2 is even; the default rounding above gives 0.13.
    EXPECT_EQ(D("0.125").roundHalfEven(2).toString(), QStringLiteral("0.12"));
    EXPECT_EQ(D("-1.999").truncate(2).toString(), QStringLiteral("-1.99"));
}

TEST(Decimal, ArithmeticIsExact)
{
    // 0.1 + 0.2 is exactly 0.3, unlike binary floats.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    // The raw product has 2 + 5 = 7 decimals, so it is rounded before its text is compared.
    EXPECT_EQ((D("19.99") * D("3.00000")).round(2).toString(), QStringLiteral("59.97"));
    EXPECT_EQ((D("2.50") * Decimal(3)).toString(), QStringLiteral("7.50"));
    EXPECT_EQ(D("100").divided(D("3"), 2).toString(), QStringLiteral("33.33"));
    EXPECT_EQ(D("2").divided(D("3"), 2).toString(), QStringLiteral("0.67"));
    EXPECT_EQ(D("-2").divided(D("3"), 2).toString(), QStringLiteral("-0.67"));
    EXPECT_THROW(D("1").divided(Decimal(0)), std::domain_error);
    // numeric(16,2) times numeric(14,4) stays inside 128 bits
    Decimal big = D("99999999999999.99") * D("9999999999.9999");
    // The scales add up to 2 + 4 = 6, and the exact product is 10^24 - 10^10 - 10^8 + 10^-6.
    // Losing even the lowest digit would show in the last place.
    EXPECT_EQ(big.toString(), QStringLiteral("999999999999989900000000.000001"));
    EXPECT_EQ(big.round(2).toString(), QStringLiteral("999999999999989900000000.00"));
    EXPECT_EQ(D("1.50") <=> D("1.5"), std::strong_ordering::equal);
    EXPECT_LT(D("-0.01"), Decimal(0));
}

// A double becomes the shortest decimal that reads back as it, never the
// binary value's tail of digits.
TEST(Decimal, DoublesOnlyThroughAnExplicitDoor)
{
    struct Case {
        double value;
        // An upper limit on decimals, not a fixed count: 0.1 stays "0.1" with a limit of 10, and
        // 1e-12 rounds to a plain "0" without padding.
        int maxScale;
        const char* expected;
    } cases[] = {
        {0.1, 10, "0.1"},
        {123456789.123, 10, "123456789.123"},
        {99999999999999.98, 10, "99999999999999.98"},
        {4.1234567, 10, "4.1234567"},
        {1e-7, 10, "0.0000001"},
        {1e20, 10, "100000000000000000000"},
        {-2.5, 10, "-2.5"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {1e-12, 10, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decimal::fromDouble(c.value, c.maxScale).toString(), QString::fromLatin1(c.expected)) << c.expected;
    EXPECT_THROW(Decimal::fromDouble(std::nan("")), std::invalid_argument);
    EXPECT_THROW(Decimal::fromDouble(1e300), kel::DecimalOverflow);
    EXPECT_EQ(Decimal::fromDouble(1215.5).toString(2), QStringLiteral("1215.50"));
    EXPECT_DOUBLE_EQ(D("1215.50").toDouble(), 1215.5);
    // The fraction is cut off towards zero; rounding would give -13.
    EXPECT_EQ(D("-12.99").toLongLong(), -12);
}

TEST(Decimal, FormatsInGroupsOfThree)
{
    struct Case { const char* in; int places; const char* out; };
    // Rounding has to come before grouping and before the sign is chosen: 999.995 grows into a new
    // group as "1 000,00", and -0.001 loses its minus once it becomes zero.
    for (const Case& c : {Case{"-1234567.005", 2, "-1 234 567,01"}, Case{"999.995", 2, "1 000,00"},
                          Case{"12", 0, "12"}, Case{"-0.001", 2, "0,00"}, Case{"123456", 3, "123 456,000"}})
        EXPECT_EQ(kel::formatGrouped(D(c.in), c.places, u" ", u","), QString::fromLatin1(c.out)) << c.in;
}
