/*
 * Checks the text functions that prepare SQL before it is sent: named parameters turned into
 * numbered ones, a script cut into commands, a typed filter turned into a LIKE pattern, and a
 * SELECT parted from its ORDER BY. Each test walks a table of inputs with their exact expected
 * output, so no database connection is needed. The inputs are UTF-8 literals converted to QString
 * on the way in, which lets Polish letters take part in the cases.
 */
#include "platform/db/SqlText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using kel::db::parseParameters;
using kel::db::splitStatements;
using kel::db::likePattern;
using kel::db::splitOrderBy;
using kel::db::SplitOrder;

// The names stand in the order of their numbers, so names[0] belongs to $1, and in the upper case
// the parser reports.
struct ParamCase {
    const char* sql;
    const char* text;
    std::vector<const char*> names;
};

class SqlTextCases : public ::testing::TestWithParam<ParamCase> {};

TEST_P(SqlTextCases, RewritesOnlyRealParameters)
{
    const ParamCase& c = GetParam();
    auto p = parseParameters(QString::fromUtf8(c.sql));
    EXPECT_EQ(p.text.toStdString(), c.text);
    // A fatal check, because the loop below indexes p.names by the expected count and would run
    // past a shorter list.
    ASSERT_EQ(p.names.size(), qsizetype(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i)
        EXPECT_EQ(p.names[qsizetype(i)].toStdString(), c.names[i]);
}

// For ":a, :B, :A" the first name becomes A and takes $1, B takes $2, and the last is A again, so
// it reuses $1 and two names remain. A double colon is a cast and stays as it is, as does a colon
// between digits in an array slice.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlTextCases,
    ::testing::Values(
        ParamCase{"SELECT * FROM NALEZNOSC WHERE ID = :NAL_ID", "SELECT * FROM NALEZNOSC WHERE ID = $1", {"NAL_ID"}},
        // one name twice is one server parameter; names are case-insensitive
        ParamCase{"SELECT :a, :B, :A", "SELECT $1, $2, $1", {"A", "B"}},
        ParamCase{"SELECT x::integer, :v::numeric", "SELECT x::integer, $1::numeric", {"V"}},
        ParamCase{"SELECT ':notparam', \"col:x\" FROM t WHERE a = :p", "SELECT ':notparam', \"col:x\" FROM t WHERE a = $1", {"P"}},
        ParamCase{"SELECT 'it''s :x' || :y", "SELECT 'it''s :x' || $1", {"Y"}},
        ParamCase{"SELECT E'a\\' :x' , :z", "SELECT E'a\\' :x' , $1", {"Z"}},
        ParamCase{"-- :comment\nSELECT :q /* :c /* nested :d */ */", "-- :comment\nSELECT $1 /* :c /* nested :d */ */", {"Q"}},
        // the comment goes on after its nested one ends
        ParamCase{"/* :c /* nested */ :d */ :e", "/* :c /* nested */ :d */ $1", {"E"}},
        ParamCase{"DO $$ BEGIN v := :x; END $$", "DO $$ BEGIN v := :x; END $$", {}},
        ParamCase{"SELECT $body$ :x $body$, :y", "SELECT $body$ :x $body$, $1", {"Y"}},
        ParamCase{"SELECT arr[1:2] FROM t", "SELECT arr[1:2] FROM t", {}},
        ParamCase{"SELECT :zażółć", "SELECT $1", {"ZAŻÓŁĆ"}}));

// Commands split where the server splits them, never inside a literal, a
// quoted name, a comment or a function body.
TEST(SqlText, SplitsCommandsAtTheirSemicolons)
{
    // Commands come back without their semicolon and surrounding blanks. A piece holding nothing
    // but blanks or comments is dropped, while a comment in front of a command stays part of it.
    struct Case {
        const char* sql;
        QStringList commands;
    } cases[] = {
        {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"SELECT 'a;b'; SELECT \"x;y\" FROM t", {"SELECT 'a;b'", "SELECT \"x;y\" FROM t"}},
        {"SELECT E'\\';'; SELECT 3", {"SELECT E'\\';'", "SELECT 3"}},
        {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql; SELECT f()",
         {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql", "SELECT f()"}},
        {"SELECT $q$;$q$; /* a; /* b; */ c; */ SELECT 4", {"SELECT $q$;$q$", "/* a; /* b; */ c; */ SELECT 4"}},
        {"SELECT 5 -- no; split\n; -- only a comment;\n", {"SELECT 5 -- no; split"}},
        {";;  ; ", {}},
        {"SELECT 6", {"SELECT 6"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitStatements(QString::fromUtf8(c.sql)), c.commands) << c.sql;
}

// The filter a user typed: "*" and "?" are its wildcards, every other
// character (the wildcards and the escape of LIKE included) is itself.
TEST(SqlText, TypedFilterBecomesALikePatternOfLiteralCharacters)
{
    // Backslashes are doubled once more by C++: the pattern written "50\\%" is the four characters
    // 50\%, where the backslash makes the percent sign literal.
    struct Case {
        const char* typed;
        const char* pattern;
    } cases[] = {
        {"a*b?c", "a%b_c"}, {"50%", "50\\%"}, {"x_y", "x\\_y"}, {"C:\\dane", "C:\\\\dane"}, {"", ""}, {"zażółć", "zażółć"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(likePattern(QString::fromUtf8(c.typed)), QString::fromUtf8(c.pattern)) << c.typed;
}

// The order of the whole statement is found, never one of a subquery, a
// window, a literal or a comment.
TEST(SqlText, SplitsASelectAtItsOwnOrder)
{
    // The words ORDER BY belong to neither part, and an empty order means the statement has none
    // of its own. Whatever follows the sort keys stays with them, so a LIMIT ends up in order, not
    // in body.
    struct Case {
        const char* sql;
        const char* body;
        const char* order;
    } cases[] = {
        {"SELECT A FROM T ORDER BY A DESC, B", "SELECT A FROM T", "A DESC, B"},
        {"SELECT (SELECT X FROM U ORDER BY X LIMIT 1) FROM T", "SELECT (SELECT X FROM U ORDER BY X LIMIT 1) FROM T", ""},
        {"SELECT string_agg(A, ',' ORDER BY A) FROM T order\n by 1", "SELECT string_agg(A, ',' ORDER BY A) FROM T", "1"},
        {"SELECT 'ORDER BY x' -- ORDER BY y\nFROM T", "SELECT 'ORDER BY x' -- ORDER BY y\nFROM T", ""},
        {"SELECT A AS BORDER BY_A FROM T", "SELECT A AS BORDER BY_A FROM T", ""},
        {"SELECT A FROM T ORDER BY A LIMIT 5", "SELECT A FROM T", "A LIMIT 5"},
    };
    for (const Case& c : cases) {
        const SplitOrder s = splitOrderBy(QString::fromUtf8(c.sql));
        EXPECT_EQ(s.body, QString::fromUtf8(c.body)) << c.sql;
        EXPECT_EQ(s.order, QString::fromUtf8(c.order)) << c.sql;
    }
}
