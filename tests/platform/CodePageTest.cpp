#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

using namespace kel;

TEST(CodePage, PolishLettersAreTheirCp1250Bytes)
{
    const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    const QByteArray bytes("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    EXPECT_EQ(ToCp1250Lossy(polish), bytes);
    EXPECT_EQ(FromCp1250(bytes), polish);
    EXPECT_EQ(FromCp1250("\x80 z\xB3\xA0"), QStringLiteral("€ zł\u00A0"));
}

// Files are read, partly rewritten and written back (the fiscal log keeps
// every instruction): no byte may change on the way.
TEST(CodePage, EveryByteSurvivesAReadAndAWrite)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromCp1250(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1250Lossy(text), all);
    EXPECT_EQ(ToCp1250(text), all);
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(ToCp1250Lossy(QStringLiteral("a中ą")), QByteArray("a?\xB9"));
    EXPECT_FALSE(ToCp1250(QStringLiteral("a中ą")).has_value());
}
