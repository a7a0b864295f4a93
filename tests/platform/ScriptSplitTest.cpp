/*
 * Checks how a script is cut into the statements to be sent. Only a line holding the current
 * delimiter ends a chunk; semicolons do not, so one chunk may carry several statements.
 */
#include "platform/db/ScriptProcessor.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kel::db::ScriptProcessor;

TEST(ScriptSplit, DelimiterAloneOnALineWithTrailingBlanks)
{
    // The second delimiter line has trailing blanks and still counts. The comment before the first
    // INSERT stays with its statement.
    QString script = QStringLiteral("CREATE TABLE A (ID int);\n##\n-- keep me\nINSERT INTO A VALUES (1);\n##   \n"
                                    "INSERT INTO A VALUES (2); INSERT INTO A VALUES (3);\n##\n");
    QStringList s = ScriptProcessor::split(script);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0], QStringLiteral("CREATE TABLE A (ID int);"));
    EXPECT_EQ(s[1], QStringLiteral("-- keep me\nINSERT INTO A VALUES (1);"));
    EXPECT_EQ(s[2], QStringLiteral("INSERT INTO A VALUES (2); INSERT INTO A VALUES (3);"));
}

TEST(ScriptSplit, ScriptWithoutDelimiterIsOneStatement)
{
    QString script = QStringLiteral("ALTER TABLE X ADD COLUMN Y int;\nUPDATE MIRT SET WERSJABAZY = 20070516;\n");
    QStringList s = ScriptProcessor::split(script);
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].contains(QLatin1String("WERSJABAZY")));
}

TEST(ScriptSplit, DelimiterInsideALineOrIndentedIsText)
{
    // Three near misses: inside a literal, after a statement on the same line, and indented.
    // Blanks are allowed after the delimiter but not before it.
    QString script = QStringLiteral("SELECT '##';\nSELECT 1; ##\n  ##\nSELECT 2;");
    QStringList s = ScriptProcessor::split(script);
    ASSERT_EQ(s.size(), 1);
}

TEST(ScriptSplit, CommentOnlyAndEmptyChunksAreNotSent)
{
    QString script = QStringLiteral("##\n-- only a comment\n##\n\n\n##\nSELECT 1;\r\n##\r\n");
    QStringList s = ScriptProcessor::split(script);
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0], QStringLiteral("SELECT 1;"));
}

TEST(ScriptSplit, SetTermChangesTheDelimiter)
{
    // SET TERM takes effect for the chunks after it and is not returned itself. From then on "##"
    // is ordinary text, so it stays inside the second statement until "^" ends it.
    QString script = QStringLiteral("SELECT 1;\n##\nSET TERM ^\n##\nSELECT 2;\n##\nSELECT 3;\n^\nSELECT 4;\n");
    QStringList s = ScriptProcessor::split(script);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0], QStringLiteral("SELECT 1;"));
    EXPECT_EQ(s[1], QStringLiteral("SELECT 2;\n##\nSELECT 3;"));
    EXPECT_EQ(s[2], QStringLiteral("SELECT 4;"));
}

TEST(ScriptSplit, FunctionBodiesStayWhole)
{
    // The body has semicolons after RETURN 1 and END, which would break the function apart if they
    // ended statements.
    QString script = QStringLiteral(
        "CREATE FUNCTION F() RETURNS int AS $$\nBEGIN\n  RETURN 1;\nEND;\n$$ LANGUAGE plpgsql;\n##\nSELECT F();\n");
    QStringList s = ScriptProcessor::split(script);
    ASSERT_EQ(s.size(), 2);
    EXPECT_TRUE(s[0].endsWith(QLatin1String("LANGUAGE plpgsql;")));
}
