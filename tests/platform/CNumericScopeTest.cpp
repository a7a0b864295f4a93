// The C library's numbers inside a CNumericScope: "C" form on the scope's
// thread whatever the process's locale, the locale back at its end.
#include "platform/base/CNumericScope.h"

#include "tests/support/PolishLocale.h"

#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::string printedNumber()
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 133.4);
    return text;
}

} // namespace

TEST(CNumericScope, NumbersTakeAPointOnTheScopesThreadOnlyAndTheLocaleComesBack)
{
    kel::test::UnderPolishLocale polish;
    ASSERT_TRUE(polish.Installed()) << "pl_PL.UTF-8 is not installed (scripts/deps generates it)";
    ASSERT_EQ(printedNumber(), "133,4");
    {
        const kel::CNumericScope numbers;
        EXPECT_EQ(printedNumber(), "133.4");
        std::string other;
        std::thread([&] { other = printedNumber(); }).join();
        EXPECT_EQ(other, "133,4") << "another thread keeps the process's locale";
        {
            const kel::CNumericScope nested;
            EXPECT_EQ(printedNumber(), "133.4");
        }
        EXPECT_EQ(printedNumber(), "133.4");
    }
    EXPECT_EQ(printedNumber(), "133,4");
}
