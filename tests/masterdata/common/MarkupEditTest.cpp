/*
 * Exercises the input boxes shared by the master data windows, together with the number formatter
 * of their grid. Parsing a markup is checked from a table of texts, while typing, formatting and
 * validation are checked in a shown window with two fields, because the box reformats and checks
 * its text as the focus moves. Events must be processed after such a move before the text is read.
 * Messages to the user land in a shared recorder, which the tests count.
 */
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/MarkupEdit.h"
#include "masterdata/common/MasterGrid.h"
#include "masterdata/common/NullableDateEdit.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using kel::test::recorder;

namespace {

struct MarkupCase {
    const char* text;
    std::optional<int> markup;
};

class MarkupText : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupText, LeadingDigitsAreTheMarkup)
{
    const MarkupCase& c = GetParam();
    EXPECT_EQ(TMarkupEdit::ParseMarkup(QString::fromUtf8(c.text)), c.markup) << c.text;
}

// Reading starts at the first character and skips plain or non-breaking spaces between digits, so
// "1 250 %" gives 1250 and "12abc" gives 12, while " 15" starts with no digit and gives nothing.
// The literal with \xA0 is split in two because the hex escape would otherwise take in the digits
// 250 as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkupText,
    ::testing::Values(MarkupCase{"15 %", 15}, MarkupCase{"1 250 %", 1250}, MarkupCase{"1\xC2\xA0" "250 %", 1250},
                      MarkupCase{"1250", 1250}, MarkupCase{"0 %", 0}, MarkupCase{"12abc", 12},
                      MarkupCase{"", std::nullopt}, MarkupCase{" 15", std::nullopt}, MarkupCase{"abc", std::nullopt},
                      MarkupCase{"% 15", std::nullopt},
                      // too large for the markup column: no number, not a wrapped one
                      MarkupCase{"99999999999 %", std::nullopt}, MarkupCase{"2147483647", 2147483647}));

// Two fields in one window, so that the focus can leave the markup.
class Markup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder outlives a test, so messages left by an earlier one would upset the counts
        // below.
        recorder().clear();
        auto* box = new QVBoxLayout(&window);
        box->addWidget(edit = new TMarkupEdit(&window));
        box->addWidget(other = new QLineEdit(&window));
        showActive(&window);
    }
    void leave()
    {
        // Moving the focus makes the edit check and reformat its text; the events are run so that
        // this is finished before the caller looks at it.
        other->setFocus(Qt::TabFocusReason);
        kel::test::processEvents(10);
    }
    QWidget window;
    TMarkupEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(Markup, ShownGroupedOnLeavingAndCutToDigitsOnEntering)
{
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, QStringLiteral("1250"));
    leave();
    // The group separator is a non-breaking space, which Markup() skips again to read 1250.
    EXPECT_EQ(edit->text(), QStringLiteral("1\u00a0250 %"));
    EXPECT_EQ(edit->Markup(), 1250);
    edit->setFocus(Qt::TabFocusReason);
    kel::test::processEvents(10);
    EXPECT_EQ(edit->text(), QStringLiteral("1250"));
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(Markup, OnlyDigitsAreTyped)
{
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, QStringLiteral("1a5,%"));
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

TEST_F(Markup, ATextThatIsNoNumberKeepsTheFocusAndIsReported)
{
    edit->setFocus(Qt::TabFocusReason);
    // setText passes by the filter on typed keys, so letters can get into the box.
    edit->setText(QStringLiteral("abc"));  // pasted
    leave();
    // Exactly one message: handing the focus back must not report the same text again.
    ASSERT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Błędnie zdefiniowana liczba"));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(edit->HasValidText());
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

TEST_F(Markup, AStoredMarkupOpensAsItIsAndEmptyStaysEmpty)
{
    edit->SetMarkup(1250);
    // Setting a value does not group the digits; that happens on leaving the box.
    EXPECT_EQ(edit->text(), QStringLiteral("1250 %"));
    EXPECT_EQ(edit->Markup(), 1250);
    edit->SetMarkup(std::nullopt);
    edit->setFocus(Qt::TabFocusReason);
    leave();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(edit->HasValidText());
    EXPECT_EQ(recorder().count(), 0u);
}

TEST(MasterGrid, NumbersInThePolishForm)
{
    EXPECT_EQ(FormatPolishNumber(QStringLiteral("2.5000"), 2), QStringLiteral("2,50"));
    EXPECT_EQ(FormatPolishNumber(QStringLiteral("23.00"), 0), QStringLiteral("23"));
    // The third decimal is a tie and rounds away from zero: 1234567.125 becomes 1234567.13.
    EXPECT_EQ(FormatPolishNumber(QStringLiteral("-1234567.125"), 2), QStringLiteral("-1\u00a0234\u00a0567,13"));
    EXPECT_EQ(FormatPolishNumber(QStringLiteral("0.5"), 3), QStringLiteral("0,500"));
    EXPECT_EQ(FormatPolishNumber(QVariant(), 2), QString());
    EXPECT_EQ(FormatPolishNumber(QStringLiteral("n/a"), 2), QStringLiteral("n/a"));
}

TEST(AmountEdit, PolishInputBecomesAnExactDecimal)
{
    TAmountEdit edit(2, 14);
    edit.setText(QStringLiteral("1 234,565"));
    EXPECT_FALSE(edit.hasAcceptableInput()) << "three decimals are not typed in";
    edit.setText(QStringLiteral("1 234,56"));
    ASSERT_TRUE(edit.value().has_value());
    EXPECT_EQ(edit.value()->toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(edit.sqlValue().toString(), QStringLiteral("1234.56"));
    // A point is taken as well as a comma, and the SQL text is padded to the two decimals of the
    // box.
    edit.setText(QStringLiteral("0.5"));
    EXPECT_EQ(edit.sqlValue().toString(), QStringLiteral("0.50"));
    edit.clear();
    EXPECT_FALSE(edit.value().has_value());
    EXPECT_TRUE(edit.sqlValue().isNull());
}

TEST(NullableDateEdit, EmptyIsNoDate)
{
    TNullableDateEdit edit;
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_TRUE(edit.Value().isNull());
    edit.SetDate(QDate(2011, 1, 1));
    EXPECT_EQ(edit.Date(), QDate(2011, 1, 1));
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(edit.text().trimmed(), QString());
}

} // namespace
