// Text rules of serial numbers and the OK checks of the line editors.
#include "documents/lines/LineChecks.h"
#include "documents/lines/SerialNumbers.h"

#include "tests/documents/lines/LineInput.h"
#include "tests/support/MessageRecorder.h"
#include "ui/MirtDialog.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kel::lines;
using kel::Decimal;
using kel::test::dec;
using kel::test::recorder;

// Pins the text rules for serial numbers and the check that decides whether a line editor may
// close. The serial tests pass plain strings and rows to free functions and compare what comes
// back. The editor tests fill an input record, run CheckItemOk and compare both its result and the
// messages caught by the shared recorder. The recorder and the remembered answer WYSTA outlive a
// single check, so the tests reset them to keep one case from deciding the next.
TEST(SerialNumberText, DigitsGrowAsDecimalTextKeepingTheirWidth)
{
    // The carry is the hard part: 0009 becomes 0010 at the same width, while 999 has to grow to
    // 1000. The cases of 20 and 23 digits are longer than a 64-bit integer can hold, so going
    // through a number and back would fail them.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"0009", "0010"}, {"999", "1000"}, {"0098", "0099"}, {"0", "1"}, {"9", "10"},
                 {"12345678901234567890123", "12345678901234567890124"}, {"99999999999999999999", "100000000000000000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(IncrementDigits(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(SerialNumberText, SplitTakesOnlyTheTrailingDigits)
{
    auto parts = SplitSerialNumber(QStringLiteral("SN-12/0098"));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->Prefix, QStringLiteral("SN-12/"));
    EXPECT_EQ(parts->Digits, QStringLiteral("0098"));
    // No trailing digit means no result at all, even with a 9 further in, so a caller must test
    // the result before reading its parts.
    EXPECT_FALSE(SplitSerialNumber(QStringLiteral("A9b")));
    EXPECT_FALSE(SplitSerialNumber(QString()));
    // A quote or a backslash is only text: nothing of the number reaches SQL.
    parts = SplitSerialNumber(QStringLiteral("x'); DROP TABLE X;--\\7"));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->Digits, QStringLiteral("7"));
}

TEST(SerialNumberText, NaturalOrderPutsNumbersWithoutDigitsAndBlanksLast)
{
    QStringList numbers{QStringLiteral("<Pusty>"), QStringLiteral("A9b"), QStringLiteral("A10"), QStringLiteral("A2"),
                        QStringLiteral("B1"), QStringLiteral("A02"), QString()};
    std::sort(numbers.begin(), numbers.end(), SerialNumberLess);
    // 2 sorts before 10 by value, and A02 and A2, equal in value, still get a fixed order. A9b has
    // no trailing digits, so it follows B1 in spite of its letter; the empty string and then the
    // <Pusty> text close the list.
    const QStringList expected{QStringLiteral("A02"), QStringLiteral("A2"), QStringLiteral("A10"), QStringLiteral("B1"),
                               QStringLiteral("A9b"), QString(), QStringLiteral("<Pusty>")};
    EXPECT_EQ(numbers, expected);
}

TEST(SerialNumberText, GenerationFillsTheCurrentRowThenBlankRowsFromTheTop)
{
    // Ids run from 1 while the current row is passed as a zero-based index, so index 3 is the row
    // with Id 4. The empty string in row 5 counts as blank just like BlankSerialNumber.
    const QList<TSerialRow> rows{{1, QStringLiteral("X1")}, {2, BlankSerialNumber}, {3, QStringLiteral("Y")},
                                 {4, BlankSerialNumber}, {5, QString()},            {6, BlankSerialNumber},
                                 {7, BlankSerialNumber}, {8, BlankSerialNumber}};
    // Row 4 is current: itself and the other five blank rows.
    EXPECT_EQ(GenerationLimit(rows, 3), 6);
    const QList<TSerialRow> plan = PlanGeneration(rows, 3, QStringLiteral("K-0098"), 5);
    ASSERT_EQ(plan.size(), 5);
    // The current row comes first, then the scan starts at the top: 2, then 5, 6 and 7, stepping
    // over the filled rows 1 and 3. Five numbers were asked for, so blank row 8 is left out.
    const int ids[] = {4, 2, 5, 6, 7};
    const char* numbers[] = {"K-0098", "K-0099", "K-0100", "K-0101", "K-0102"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(plan[i].Id, ids[i]);
        EXPECT_EQ(plan[i].Number, QString::fromLatin1(numbers[i]));
    }
    EXPECT_TRUE(PlanGeneration(rows, 3, QStringLiteral("K-98a"), 5).isEmpty());
    EXPECT_TRUE(PlanGeneration(rows, 3, QString(), 5).isEmpty());
    // A current row that holds a number counts once, beside all six blanks.
    EXPECT_EQ(GenerationLimit(rows, 0), 7);
}

TEST(SerialNumberText, DispatchByDocumentKind)
{
    EXPECT_EQ(SerialChoiceForKind(11), TSerialChoice::Issue);
    EXPECT_EQ(SerialChoiceForKind(15), TSerialChoice::Issue);
    EXPECT_EQ(SerialChoiceForKind(9), TSerialChoice::Move);
    EXPECT_EQ(SerialChoiceForKind(10), TSerialChoice::Return);
    EXPECT_FALSE(SerialChoiceForKind(3));
    EXPECT_FALSE(SerialChoiceForKind(0));
}

// B_BRAKIMAGAZYNOWE on/off × quantity 0, within, above the batch × the
// three editors: the texts, the question and whether the line closes.
TEST(ItemEditorOk, DecisionTable)
{
    // A stored yes would skip the question and break the rows that expect it, so it is cleared
    // first.
    WriteRememberedAnswer(QStringLiteral("WYSTA"), false);
    const QString ask = QStringLiteral("Brak wystarczającej ilości towaru na magazynie.\r\n"
                                       "Czy mimo to wprowadzić towar na dokument?");
    const QString noQty = QStringLiteral("Proszę wprowadzić ilość towaru");
    const QString wz = QStringLiteral("Dostępna ilość towaru na magazynie:    5,000");
    const QString other = QStringLiteral("Uwaga: Dostępna ilość towaru:    5,000\r\n"
                                         "Nie będzie można utworzyć pełnego wydania towaru do faktury.");
    const QString pz = QStringLiteral("Możliwa do zwrotu ilość to   5,000");
    struct Case {
        TItemEditorKind kind;
        bool negative;
        const char* qty;
        int answer;  // 0 none expected, 1 Yes, 2 No
        QString text;
        bool accepted;
    };
    // The stock is 5 in every row. Above that with negative stock off, an invoice only warns and
    // still closes, while an issue and a receipt refuse; with it on, the user's answer decides.
    // Zero is refused only when negative stock is off, and exactly 5 still counts as within.
    const Case cases[] = {
        {TItemEditorKind::Invoice, false, "0", 0, noQty, false},
        {TItemEditorKind::Invoice, true, "0", 0, QString(), true},
        {TItemEditorKind::Invoice, false, "3", 0, QString(), true},
        {TItemEditorKind::Invoice, true, "3", 0, QString(), true},
        {TItemEditorKind::Invoice, false, "7", 0, other, true},
        {TItemEditorKind::Invoice, true, "7", 1, ask, true},
        {TItemEditorKind::Invoice, true, "7", 2, ask, false},
        {TItemEditorKind::Issue, false, "0", 0, noQty, false},
        {TItemEditorKind::Issue, true, "0", 0, QString(), true},
        {TItemEditorKind::Issue, false, "5", 0, QString(), true},
        {TItemEditorKind::Issue, false, "7", 0, wz, false},
        {TItemEditorKind::Issue, true, "7", 2, ask, false},
        {TItemEditorKind::Receipt, false, "0", 0, noQty, false},
        {TItemEditorKind::Receipt, false, "3", 0, QString(), true},
        {TItemEditorKind::Receipt, false, "7", 0, pz, false},
        {TItemEditorKind::Receipt, true, "7", 1, ask, true},
    };
    for (const Case& c : cases) {
        recorder().clear();
        if (c.answer)
            recorder().answer(c.answer == 1 ? kel::ui::ModalResult::Yes : kel::ui::ModalResult::No);
        TItemOkInput in;
        in.Kind = c.kind;
        in.NegativeStock = c.negative;
        in.Quantity = dec(c.qty);
        in.Available = dec("5");
        const TItemOkResult r = CheckItemOk(in, nullptr);
        const QString where = QStringLiteral("kind %1 negative %2 qty %3").arg(int(c.kind)).arg(c.negative).arg(c.qty);
        EXPECT_EQ(r.Accepted, c.accepted) << where.toStdString();
        if (c.text.isEmpty()) {
            EXPECT_EQ(recorder().count(), 0u) << where.toStdString();
        } else {
            ASSERT_EQ(recorder().count(), 1u) << where.toStdString();
            EXPECT_EQ(recorder().last().text(), c.text) << where.toStdString();
        }
        // An answer left in the queue means that the expected question was never asked.
        EXPECT_EQ(recorder().pendingAnswers(), 0u) << where.toStdString();
        if (!r.Accepted)
            EXPECT_EQ(r.Focus, TItemOkFocus::Quantity) << where.toStdString();
    }
}

TEST(ItemEditorOk, MissingRateOrQuantityNamesWhatIsMissing)
{
    recorder().clear();
    TItemOkInput in;
    in.Quantity = dec("1");
    in.VatEmpty = true;
    TItemOkResult r = CheckItemOk(in, nullptr);
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.Focus, TItemOkFocus::Vat);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wprowadzić stawkę VAT dla towaru"));

    // An empty quantity with the rate hidden (an issue without values).
    recorder().clear();
    in = {};
    in.Kind = TItemEditorKind::Issue;
    // Hiding the rate switches its check off, so the empty rate must not be reported ahead of the
    // quantity. Negative stock lets a typed 0 through, as the table shows, but not a quantity that
    // was never set.
    in.VatVisible = false;
    in.VatEmpty = true;
    in.NegativeStock = true;
    r = CheckItemOk(in, nullptr);
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.Focus, TItemOkFocus::Quantity);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wprowadzić ilość towaru"));
}

TEST(ItemEditorOk, RememberedAnswerSkipsTheQuestion)
{
    recorder().clear();
    recorder().answer(kel::ui::ModalResult::Yes, true);
    TItemOkInput in;
    in.NegativeStock = true;
    in.Quantity = dec("9");
    in.Available = dec("1");
    EXPECT_TRUE(CheckItemOk(in, nullptr).Accepted);
    recorder().clear();
    // No answer is queued this time, so acceptance without a message can only come from the stored
    // one.
    EXPECT_TRUE(CheckItemOk(in, nullptr).Accepted);
    EXPECT_EQ(recorder().count(), 0u);
    // The answer is stored outside the recorder, so clearing the recorder does not forget it, and
    // later checks would miss their question.
    WriteRememberedAnswer(QStringLiteral("WYSTA"), false);
}
