#include "core/NipCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(PolishNip, TheCheckDigitOfTheWeightedSumDecides)
{
    struct Case { const char* nip; bool valid; };
    const Case cases[] = {
        {"5260001246", true},
        {"526-000-12-46", true},
        {"526 000 12 46", true},
        {"PL5260001246", true},
        {"5260001247", false},     // the last digit off by one
        {"1234567890", false},     // the sum gives 10: no number has it
        {"1234563218", true},
        {"1112223344", false},
        {"526000124", false},      // nine digits
        {"52600012461", false},    // eleven
        {"526/000/12/46", false},  // not a separator of a NIP
        {"", false},
        {"DE123456789", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kel::IsValidPolishNip(QString::fromLatin1(c.nip)), c.valid) << c.nip;
}

} // namespace
