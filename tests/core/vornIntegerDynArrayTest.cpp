/*
 * Pins down the rules of an integer list in which zero counts as "no value": search doesn't find
 * it, and adding, merging and parsing skip it unless a caller asks for it. Two tests cover the
 * texts made from a list, for SQL and with a separator.
 */
#include "tests/support/QtPrinters.h"
#include "core/vornIntegerDynArray.h"

#include <gtest/gtest.h>

TEST(IntArray, IndexOfNeverFindsZero)
{
    const TIntegerDynArray a{5, 0, 7, 5};
    EXPECT_EQ(IntArrayIndexOf(a, 5), 0);
    EXPECT_EQ(IntArrayIndexOf(a, 7), 2);
    EXPECT_EQ(IntArrayIndexOf(a, 9), -1);
    EXPECT_EQ(IntArrayIndexOf(a, 0), -1);
}

TEST(IntArray, AddKeepsItemsUnique)
{
    TIntegerDynArray a;
    IntArrayAdd(a, 3);
    IntArrayAdd(a, 3);
    IntArrayAdd(a, 0);
    IntArrayAdd(a, -1);
    EXPECT_EQ(a, (TIntegerDynArray{3, -1}));
    IntArrayAdd(a, 0, true);
    EXPECT_EQ(a, (TIntegerDynArray{3, -1, 0}));
    IntArrayClear(a);
    EXPECT_TRUE(a.isEmpty());
}

TEST(IntArray, SqlList)
{
    struct Case {
        TIntegerDynArray items;
        bool emptyAsZero;
        bool keepZeros;
        const char* text;
    };
    // Zeros are dropped before the list is tested for being empty. So {0, 0} gives "( 0 )" with
    // emptyAsZero and empty text without it.
    const Case cases[] = {
        {{0, 3}, false, false, "( 3 )"},
        {{0, 3}, false, true, "( 0, 3 )"},
        {{1, 2, 3}, true, false, "( 1, 2, 3 )"},
        {{-1, 4}, false, false, "( -1, 4 )"},
        {{}, true, false, "( 0 )"},
        {{}, false, false, ""},
        {{0, 0}, true, false, "( 0 )"},
        {{0, 0}, false, false, ""},
        {{0}, false, true, "( 0 )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntArrayToSQLList(c.items, c.emptyAsZero, c.keepZeros), QString::fromLatin1(c.text)) << c.text;
}

TEST(IntArray, JoinAndIsZero)
{
    EXPECT_EQ(IntArrayJoin({1, 0, -2, 30}, u';'), QStringLiteral("1;0;-2;30"));
    EXPECT_EQ(IntArrayJoin({}, u','), QString());
    EXPECT_EQ(IntArrayJoin({7}, u','), QStringLiteral("7"));
    EXPECT_TRUE(IntArrayIsZero({}));
    EXPECT_TRUE(IntArrayIsZero({0, 0}));
    EXPECT_FALSE(IntArrayIsZero({0, -1}));
}

TEST(IntArray, AddArray)
{
    TIntegerDynArray target{1, 2};
    IntArrayAddArray({2, 0, 3, 3}, target, true);
    EXPECT_EQ(target, (TIntegerDynArray{1, 2, 3}));
    // With false, repeats are kept, so 2 comes in again, but zero is still dropped.
    IntArrayAddArray({2, 0, 4}, target, false);
    EXPECT_EQ(target, (TIntegerDynArray{1, 2, 3, 2, 4}));

    TIntegerDynArray self{5, 0, 6};
    // Source and target are the same list here, so items appended during the call must not be read
    // as further input.
    IntArrayAddArray(self, self, false);
    EXPECT_EQ(self, (TIntegerDynArray{5, 0, 6, 5, 6}));
}

TEST(IntArray, ParseAddsToWhatIsThere)
{
    TIntegerDynArray a{7};
    // Skipped are "x", the empty item, zero and the second 3.
    IntArrayParse(QStringLiteral(" 3; 7;x;0;;12 ;3;-4"), u';', a);
    EXPECT_EQ(a, (TIntegerDynArray{7, 3, 12, -4}));
    IntArrayParse(QString(), u',', a);
    EXPECT_EQ(a, (TIntegerDynArray{7, 3, 12, -4}));
}
