#include "platform/base/NumberFormat.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kel::Decimal;

namespace {

struct Case {
    const char* mask;
    const char* value;
    const char* expected;
};

class NumberMasks : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(NumberMasks, FormatLikeThePrintouts)
{
    const Case& c = GetParam();
    const auto value = Decimal::parse(QString::fromLatin1(c.value));
    ASSERT_TRUE(value.has_value()) << c.value;
    EXPECT_EQ(kel::FormatNumber(*value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
        << c.mask << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, NumberMasks,
    ::testing::Values(
        // Grouping, two decimals, halves away from zero.
        Case{",#0.00", "1234.5", "1\u00a0234,50"}, Case{",#0.00", "-0.005", "-0,01"}, Case{",#0.00", "0.005", "0,01"},
        Case{",#0.00", "-0.004", "0,00"},  // no minus for a value that rounds to zero
        Case{",#0.00", "1234567.891", "1\u00a0234\u00a0567,89"}, Case{",#0.00", "999.995", "1\u00a0000,00"},
        // Near the top of the range: the decimals are added as text.
        Case{",#0.00", "1777777777777777777777777777777767722", "1\u00a0777\u00a0777\u00a0777\u00a0777\u00a0777\u00a0777\u00a0777\u00a0777\u00a0777\u00a0777\u00a0767\u00a0722,00"},
        Case{"#0.00", "1234.5", "1234,50"}, Case{",#0.000", "0", "0,000"}, Case{",#0.0000", "4.12345", "4,1235"},
        // Sections: negative written by the mask, zero section.
        Case{",0.00;-,0.00", "-1234.5", "-1\u00a0234,50"}, Case{",0.00;-,0.00", "1234.5", "1\u00a0234,50"},
        Case{",0.00;(,0.00)", "-5", "(5,00)"}, Case{"0.00;-0.00;zero", "0", "zero"},
        Case{"0.00;-0.00;zero", "0.001", "zero"}, Case{"0.00;;", "-2", "-2,00"},
        // Text around the number.
        Case{"Kwota: ,#0.00 zł", "12.3", "Kwota: 12,30 zł"}, Case{"Kwota: ,#0.00 zł", "-12.3", "Kwota: -12,30 zł"},
        Case{"Kwota, razem: #0.00", "1", "Kwota, razem: 1,00"}, Case{"'#'0", "5", "#5"},
        Case{",#0.00 \"0.00\"", "1", "1,00 0.00"},
        // Optional digits and whole digits.
        Case{",0.###", "2", "2"}, Case{",0.###", "1.5", "1,5"}, Case{",0.###", "1.2345", "1,235"},
        Case{"0", "2.5", "3"}, Case{"0", "-2.5", "-3"}, Case{"000", "7", "007"}, Case{"#.##", "0.5", ",5"},
        Case{",#", "1234567", "1\u00a0234\u00a0567"}));
