#include "core/vornStringDynArray.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase {
    QStringList items;
    QString expected;
};

TEST(JoinStrings, SeparatorOnlyAfterNonEmptyText)
{
    const std::vector<JoinCase> cases = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b", "c"}, "a;b;c"},
        {{"a", "", "b"}, "a;;b"},       // an empty item in the middle: two separators
        {{"", "", "a", "b"}, "a;b"},    // leading empty items add nothing
        {{"a", ""}, "a;"},              // a trailing empty item still gets its separator
        {{"", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinStrings(c.items, QLatin1Char(';')), c.expected) << c.items.join('|').toStdString();
}

TEST(AddUniqueString, IgnoresEmptyAndPresentTexts)
{
    QStringList items;
    AddUniqueString(items, "Kraków");
    AddUniqueString(items, "");
    AddUniqueString(items, "Kraków");
    AddUniqueString(items, "kraków");   // comparison is case-sensitive
    AddUniqueString(items, " Kraków");
    EXPECT_EQ(items, (QStringList{"Kraków", "kraków", " Kraków"}));
}

TEST(IndexOfString, FirstExactMatchOrMinusOne)
{
    const QStringList items{"a", "", "b", "a"};
    EXPECT_EQ(IndexOfString(items, "a"), 0);
    EXPECT_EQ(IndexOfString(items, "b"), 2);
    EXPECT_EQ(IndexOfString(items, "A"), -1);
    EXPECT_EQ(IndexOfString(items, ""), -1);   // empty text is never found, even when an item is empty
    EXPECT_EQ(IndexOfString({}, "a"), -1);
}

} // namespace
