// The expression language and memo texts, evaluated the way a prepare run
// does: each case is one memo of a small report over a variable set and a
// one-row dataset.

#include "tests/platform/report/ReportTestSupport.h"

#include <QDate>

using namespace kel;
using namespace kel::report;
using namespace kel::report::test;

namespace {

// Builds a report with a single memo in a title band, so that one run yields one text. The
// variables and the row are the same for each expression: amount 1234.50, a null field, a date and
// a false flag.
std::unique_ptr<Report> reportWith(const QString& memoText, const QString& format = {})
{
    auto report = std::make_unique<Report>();
    Band* band = report->addPage(QStringLiteral("Strona"))->addBand(BandKind::Title, QStringLiteral("Tytul"));
    Memo* memo = band->addMemo(QStringLiteral("Memo1"));
    memo->setGeometry(0, 0, 190, 5);
    QString error;
    // A text that does not parse is reported here with its own message, before the run could fail
    // for a less obvious reason.
    EXPECT_TRUE(memo->setText(memoText, &error)) << error.toStdString();
    DisplayFormat f;
    EXPECT_TRUE(DisplayFormat::parse(format, f));
    memo->setFormat(f);
    report->setVariable(QStringLiteral("MIASTO"), QStringLiteral("Łódź"));
    // The value holds a line break and something that looks like an expression, to show that the
    // content of a variable is printed and not evaluated.
    report->setVariable(QStringLiteral("ZMIENNA"), QStringLiteral("a\r\n[b]"));
    report->setVariable(QStringLiteral("Zmienna ze spacją"), QStringLiteral("tak"));
    report->setVariable(QStringLiteral("ILE"), 5);
    auto ds = std::make_shared<TableDataset>(
        QStringList{QStringLiteral("kwota"), QStringLiteral("pusty"), QStringLiteral("data"), QStringLiteral("b_x")});
    ds->addRow({QVariant::fromValue(*Decimal::parse(u"1234.50")), QVariant(), QDate(2017, 10, 26), false});
    report->setDataset(QStringLiteral("ds"), ds);
    return report;
}

// The texts are UTF-8. An empty format means default formatting, and a non-empty one applies to
// the bracketed numbers of the memo.
struct Case {
    const char* text;
    const char* expected;
    const char* format;
};

class Expressions : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(Expressions, EvaluateInAMemo)
{
    const Case& c = GetParam();
    auto report = reportWith(QString::fromUtf8(c.text), QString::fromUtf8(c.format));
    const PreparedReport r = prepared(*report);
    // Must be an ASSERT: front() on an empty list in the next check would be undefined.
    ASSERT_EQ(textsOf(r, QStringLiteral("Memo1")).size(), 1);
    EXPECT_EQ(textsOf(r, QStringLiteral("Memo1")).front(), QString::fromUtf8(c.expected)) << c.text;
}

// Some results worth tracing: div truncates towards zero and mod takes the sign of the dividend,
// so -7 gives -3 and -1, as -3 * 2 - 1 = -7. Round takes halves away from zero, so 2.345 becomes
// 2,35 and -2.5 becomes -3. Doubling 1234.50 keeps its two places, 2469,00. In literal text "[["
// stands for one bracket, so "[[[ILE]]" reads as a bracket, the value 5 and a closing bracket.
INSTANTIATE_TEST_SUITE_P(
    Table, Expressions,
    ::testing::Values(
        Case{"[1 + 2 * 3] [(1 + 2) * 3] [10 / 4] [-2 - -3]", "7 9 2,5 1", ""},
        Case{"[10 div 4] [10 mod 4] [-7 div 2] [-7 mod 2]", "2 2 -3 -1", ""},
        Case{"[0.1 + 0.2 = 0.3] [1 / 3 * 3 = 1]", "True False", ""},  // exact decimals, not binary floats
        Case{"['a' + 'b' + 1] ['O''Brien']", "ab1 O'Brien", ""},
        Case{"[not (1 > 2) and (2 >= 2)] [1 <> 1 or 2 < 1] [3 <= 3]", "True False True", ""},
        // An empty field: equal to the empty text and false.
        Case{"[IIF(ds.\"pusty\" = '', 'brak', 'jest')] [IIF(<ds.\"pusty\">, 'jest', 'brak')]", "brak brak", ""},
        Case{"[IIF(ds.\"b_x\", 1 / 0, 'nie')]", "nie", ""},  // the branch not taken is not evaluated
        Case{"[ds.\"kwota\"] [<ds.\"kwota\"> * 2]", "1234,50 2469,00", ""},
        Case{"[<ds.\"kwota\">]", "1\u00a0234,50", "number:,#0.00"},
        Case{"Kwota: [ds.\"kwota\"] zł, [ILE]", "Kwota: 1\u00a0234,50 zł, 5,00", "number:,#0.00"},
        Case{"[ds.\"data\"] [ds.\"data\" + 7] [ds.\"data\" - ds.\"data\"]", "2017-10-26 2017-11-02 0", ""},
        Case{"[ds.\"data\"]", "26.10.2017", "date:dd.MM.yyyy"},
        Case{"[FormatDate(ds.\"data\", 'dd.MM.yyyy')] [FormatFloat(',#0.00', 1234.5)]", "26.10.2017 1\u00a0234,50", ""},
        Case{"['a'#13#10'b'] [#65 + #66]", "a\nb AB", ""},  // a line break as a literal
        Case{"[[tekst] ] [[[ILE]]", "[tekst] ] [5]", ""},
        Case{"[UpperCase('żółw')] [LowerCase('ĄB')] [Length('abc')] [Copy('Kraków', 4, 3)] [Trim('  x ')]",
             "ŻÓŁW ąb 3 ków x", ""},
        Case{"[Round(2.345, 2)] [Round(-2.5)] [Abs(-3)]", "2,35 -3 3", ""},
        Case{"[MIASTO]/[miasto]/[<Zmienna ze spacją>]", "Łódź/Łódź/tak", ""},
        // A variable is a value: its brackets and line break print as they stand.
        Case{"[ZMIENNA]", "a\n[b]", ""}, Case{"[ZMIENNA + '[ILE]']", "a\n[b][ILE]", ""}));

TEST(ExpressionErrors, NameTheMemoAndItsPlace)
{
    // The fragment is the part of the message that identifies the kind of error. The rest, the
    // memo's name and its place, is checked in the same way for each case.
    struct Bad {
        const char* text;
        const char* fragment;
    };
    const Bad cases[] = {
        {"[NIEZNANA]", "nieznana nazwa „NIEZNANA”"},
        {"[ds.\"brak\"]", "nieznane pole „ds.\"brak\"”"},
        {"[inny.\"kwota\"]", "nieznane pole"},
        {"[1 / 0]", "dzielenie przez zero"},
        {"['a' * 2]", "operator „*”"},
        {"[SUM(1, Tytul)]", "nie jest pasmem danych"},
        {"[IIF(ds.\"b_x\", NIEZNANA, 1)]", "nieznana nazwa"},  // found although never evaluated
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.text);
        const QString xml = QStringLiteral(
                                "<report>\n<page name=\"Strona\">\n<title name=\"Tytul\">\n"
                                "<memo name=\"Memo1\" width=\"100\" height=\"5\">%1</memo>\n</title>\n</page>\n</report>\n")
                                .arg(QString::fromUtf8(b.text).toHtmlEscaped());
        auto report = templateOf(xml);
        ASSERT_TRUE(report);
        auto ds = std::make_shared<TableDataset>(QStringList{QStringLiteral("kwota"), QStringLiteral("b_x")});
        // b_x is false, so the IIF case would choose its last argument. Its unknown name is
        // reported all the same, which means that names are resolved before evaluation, while a
        // division by zero depends on the values.
        ds->addRow({1, false});
        report->setDataset(QStringLiteral("ds"), ds);
        PreparedReport out;
        ReportError error;
        EXPECT_FALSE(PrepareReport(*report, out, &error));
        // A failed run must hand back no pages, so a caller cannot print half a report.
        EXPECT_TRUE(out.pages.empty());
        EXPECT_TRUE(error.message.contains(QStringLiteral("notatka „Memo1”"))) << error.text().toStdString();
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(b.fragment))) << error.text().toStdString();
        EXPECT_EQ(error.file, QStringLiteral("test.xml"));
        EXPECT_EQ(error.line, 4);
    }
}

TEST(MemoText, LiteralSegmentsAreNeverParsed)
{
    auto report = reportWith(QString());
    Memo* memo = report->findMemo(report->findPage(QStringLiteral("Strona")), QStringLiteral("Memo1"));
    ASSERT_TRUE(memo);
    // A translation typed by an administrator, then the field after it.
    memo->setLiteral(QStringLiteral("Razem [netto]: "));
    // Only this middle segment is parsed. The literal before it keeps "[netto]" as text, and the
    // one after it may even contain a bracket that is never closed.
    ASSERT_TRUE(memo->appendText(QStringLiteral("[<ds.\"kwota\">] [ILE]")));
    memo->appendLiteral(QStringLiteral(" zł ['x'"));
    memo->setFormat(DisplayFormat::number(QStringLiteral(",#0.00")));
    EXPECT_EQ(textsOf(prepared(*report), QStringLiteral("Memo1")).front(),
              QStringLiteral("Razem [netto]: 1\u00a0234,50 5,00 zł ['x'"));
    // The template form of the same text reads back to the same segments.
    EXPECT_EQ(memo->text(), QStringLiteral("Razem [[netto]: [<ds.\"kwota\">] [ILE] zł [['x'"));

    QString error;
    // setText is all or nothing: each of the three rejected texts, an unclosed bracket, a missing
    // operand and an unknown function, must leave the earlier segments in place. The last check of
    // the test relies on that.
    EXPECT_FALSE(memo->setText(QStringLiteral("[1 +"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("niezamknięty"))) << error.toStdString();
    EXPECT_FALSE(memo->setText(QStringLiteral("[1 + ]"), &error));
    EXPECT_FALSE(memo->setText(QStringLiteral("[Nieznana(1)]"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nieznana funkcja"))) << error.toStdString();
    EXPECT_EQ(memo->text(), QStringLiteral("Razem [[netto]: [<ds.\"kwota\">] [ILE] zł [['x'"));  // unchanged
}

TEST(MemoText, HideZerosAndVisibility)
{
    auto report = reportWith(QStringLiteral("[ILE - 5]"));
    Page* page = report->findPage(QStringLiteral("Strona"));
    // ILE is 5, so the expression gives 0 and is suppressed.
    report->findMemo(page, QStringLiteral("Memo1"))->setHideZeros(true);
    Memo* hidden = page->bands().front()->addMemo(QStringLiteral("Ukryta"));
    hidden->setText(QStringLiteral("widać"));
    // With b_x false and ILE at 5, both sides of the "or" are false and the memo is left out.
    // Setting ILE to 10 later makes the second side true.
    ASSERT_TRUE(hidden->setVisibleExpression(QStringLiteral("ds.\"b_x\" or ILE > 9")));
    const PreparedReport r = prepared(*report);
    // A hidden zero and an invisible memo differ: the first still produces an item with empty
    // text, the second produces no item.
    EXPECT_EQ(textsOf(r, QStringLiteral("Memo1")), QStringList{QString()});
    EXPECT_TRUE(textsOf(r, QStringLiteral("Ukryta")).isEmpty());
    report->setVariable(QStringLiteral("ILE"), 10);
    // The same report is prepared a second time and must pick up the new variable, so a run may
    // not leave its earlier decision behind in the template.
    EXPECT_EQ(textsOf(prepared(*report), QStringLiteral("Ukryta")), QStringList{QStringLiteral("widać")});
}
