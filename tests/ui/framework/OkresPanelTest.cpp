/*
 * Checks how the period panel turns a year and month, a date range or a fixed kind into a start
 * and an end that includes the whole last day. Setters feed PeriodStart and PeriodEnd directly,
 * while Apply validates the dates, signals OnChange and writes the choice to the registry. A later
 * panel picks the stored values up once it has both a remember mode and a register path. The tests
 * share one registry key and one message recorder, so both are emptied before each test.
 */
#include "core/MirtSettings.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "ui/OkresPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using kel::test::recorder;

namespace {

// The time defaults to midnight, which is how period starts are written; ends pass 23, 59, 59.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

const QString kKey = QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel");

class OkresPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        DeleteRegKey(kKey);
    }
};

} // namespace

// One year and month choice with the period expected from it; month 0 means the whole year.
struct MonthCase {
    int year;
    int month;
    QDateTime start;
    QDateTime end;
};

TEST_F(OkresPanelTest, YearAndMonthPeriodsEndOnTheLastSecondOfTheLastDay)
{
    // Last year is always below the spin's upper limit, which is the current year.
    const int y = QDate::currentDate().year() - 1;
    // A leap year within the spin's range.
    int leap = 2024;
    // Covers the different month lengths: February with 29 and 28 days, December at the year's
    // end, and a month of 30 days.
    const MonthCase cases[] = {
        {leap, 2, at(leap, 2, 1), at(leap, 2, 29, 23, 59, 59)},
        {2023, 2, at(2023, 2, 1), at(2023, 2, 28, 23, 59, 59)},
        {2023, 12, at(2023, 12, 1), at(2023, 12, 31, 23, 59, 59)},
        {2023, 4, at(2023, 4, 1), at(2023, 4, 30, 23, 59, 59)},
        {y, 0, at(y, 1, 1), at(y, 12, 31, 23, 59, 59)},
    };
    for (const MonthCase& c : cases) {
        TOkresPanel panel;
        panel.SetCRokChecked(true);
        panel.SetCRokValue(c.year);
        panel.SetCMiesiacValue(c.month);
        EXPECT_EQ(panel.PeriodStart(), c.start) << c.year << "/" << c.month;
        EXPECT_EQ(panel.PeriodEnd(), c.end) << c.year << "/" << c.month;
        // No kind is set in this test: the panel derives it from the ticked year and the month, so
        // month 2 gives orMonth and month 0 gives orYear.
        EXPECT_EQ(panel.GetOkresRodzaj(), c.month ? orMonth : orYear);
    }
}

TEST_F(OkresPanelTest, YearKindIgnoresTheMonthAndHidesItsCombo)
{
    TOkresPanel panel;
    // May is chosen first so that a leftover month could show up: the period must still run from 1
    // January to 31 December 2020.
    panel.SetCMiesiacValue(5);
    panel.SetOkresRodzaj(orYear);
    panel.SetCRokValue(2020);
    EXPECT_TRUE(panel.CRokChecked());
    EXPECT_EQ(panel.PeriodStart(), at(2020, 1, 1));
    EXPECT_EQ(panel.PeriodEnd(), at(2020, 12, 31, 23, 59, 59));
    // The panel is never shown, so isVisible() would be false for every child. isVisibleTo tells
    // whether the control would appear along with the panel.
    EXPECT_FALSE(panel.cbMiesiac->isVisibleTo(&panel));
    EXPECT_TRUE(panel.edtRok->isVisibleTo(&panel));
}

TEST_F(OkresPanelTest, RangeDayAndAllPeriods)
{
    TOkresPanel panel;
    panel.SetCDataOdValue(QDate(2017, 3, 5));
    panel.SetCDataDoValue(QDate(2017, 3, 9));
    panel.SetCOkresChecked(true);
    EXPECT_EQ(panel.GetOkresRodzaj(), orInterval);
    EXPECT_EQ(panel.PeriodStart(), at(2017, 3, 5));
    EXPECT_EQ(panel.PeriodEnd(), at(2017, 3, 9, 23, 59, 59));

    // The end date is still 9 March, but a day takes both ends from the start date, giving 5 March
    // 23:59:59.
    panel.SetOkresRodzaj(orDay);
    EXPECT_EQ(panel.PeriodEnd(), at(2017, 3, 5, 23, 59, 59)) << "a day ends with its own last second";
    EXPECT_EQ(panel.lblOkres->text(), QStringLiteral("Dzień:"));

    // This kind ignores the dates entered above and returns fixed bounds.
    panel.SetOkresRodzaj(orAll);
    EXPECT_EQ(panel.GetOkresRodzaj(), orAll);
    EXPECT_EQ(panel.PeriodStart(), at(1980, 1, 1));
    EXPECT_EQ(panel.PeriodEnd(), at(2058, 12, 31, 23, 59, 59));
}

TEST_F(OkresPanelTest, TickingTheRangeUnticksAndGreysTheYear)
{
    TOkresPanel panel;
    panel.SetCRokChecked(true);
    // Colours are compared with the application palette, not with literals, so the test holds
    // under any theme.
    EXPECT_EQ(panel.edtRok->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // Ticks the check box itself instead of calling the setter, so the panel has to react to the
    // widget as it would to a user.
    panel.chkOkres->setChecked(true);
    EXPECT_TRUE(panel.COkresChecked());
    EXPECT_FALSE(panel.CRokChecked());
    EXPECT_FALSE(panel.chkRok->isChecked());
    // Greying is done through the palette: the background takes the Button colour and the text
    // takes Dark.
    EXPECT_EQ(panel.edtRok->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(panel.cbMiesiac->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Dark));
}

TEST_F(OkresPanelTest, TheYearCannotGoBeyondTheCurrentYear)
{
    TOkresPanel panel;
    // Values out of range are clamped to the nearest limit, not refused: three years ahead gives
    // the current year, and 1970 gives 1980.
    panel.SetCRokValue(QDate::currentDate().year() + 3);
    EXPECT_EQ(panel.CRokValue(), QDate::currentDate().year());
    panel.SetCRokValue(1970);
    EXPECT_EQ(panel.CRokValue(), 1980);
}

TEST_F(OkresPanelTest, EndBeforeStartIsRefusedWithTheMessageAndChangesNothing)
{
    TOkresPanel panel;
    panel.SetRememberValues(rvAll);
    panel.SetRegisterPath(kKey);
    panel.SetCDataOdValue(QDate(2017, 1, 1));
    panel.SetCDataDoValue(QDate(2017, 1, 31));
    panel.SetCOkresChecked(true);
    // This valid apply stores 1 January as the baseline that the refused one must not overwrite.
    ASSERT_TRUE(panel.Apply());

    // Created after the good apply, so the count covers only the refused one.
    QSignalSpy changed(&panel, &TOkresPanel::OnChange);
    panel.SetCDataOdValue(QDate(2017, 2, 10));
    panel.SetCDataDoValue(QDate(2017, 2, 1));
    EXPECT_FALSE(panel.Apply());
    EXPECT_EQ(changed.count(), 0);
    // An assertion that stops the test, because last() is read next and needs a recorded message.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::SystemBox);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Data końca nie może być mniejsza od daty początku okresu.\r\n"
                             "Popraw daty i spróbuj ponownie."));
    // The values remembered by the last good apply stay.
    EXPECT_EQ(TDateTimeToDateTime(ReadRegFloat(kKey, QStringLiteral("DATA_OD"), 0)).date(), QDate(2017, 1, 1));
}

TEST_F(OkresPanelTest, RememberedValuesCarryToTheNextPanel)
{
    {
        TOkresPanel first;
        first.SetRememberValues(rvAll);
        first.SetRegisterPath(kKey);
        first.SetCRokChecked(true);
        first.SetCRokValue(2016);
        first.SetCMiesiacValue(2);
        QSignalSpy changed(&first, &TOkresPanel::OnChange);
        ASSERT_TRUE(first.Apply());
        EXPECT_EQ(changed.count(), 1);
    }
    // The fallback 99 differs from the expected 0, so a missing value cannot pass as a stored one.
    // The fallbacks of 0 below work the same way for 2016 and 2.
    EXPECT_EQ(ReadRegInt(kKey, QStringLiteral("ROK_LUB_OKRES"), 99), 0);
    EXPECT_EQ(ReadRegInt(kKey, QStringLiteral("ROK"), 0), 2016);
    EXPECT_EQ(ReadRegInt(kKey, QStringLiteral("MIESIAC"), 0), 2);

    TOkresPanel second;
    second.SetRememberValues(rvAll);
    second.SetRegisterPath(kKey);
    // No year or month was set on this panel, so these values can only come from the registry.
    // February 2016 then ends on the 29th.
    EXPECT_TRUE(second.CRokChecked());
    EXPECT_EQ(second.CRokValue(), 2016);
    EXPECT_EQ(second.PeriodStart(), at(2016, 2, 1));
    EXPECT_EQ(second.PeriodEnd(), at(2016, 2, 29, 23, 59, 59));

    // The range choice replaces it, dates in the registry's date form.
    second.SetCDataOdValue(QDate(2015, 6, 1));
    second.SetCDataDoValue(QDate(2015, 6, 30));
    second.SetCOkresChecked(true);
    ASSERT_TRUE(second.Apply());
    EXPECT_EQ(ReadRegInt(kKey, QStringLiteral("ROK_LUB_OKRES"), 99), 1);
    TOkresPanel third;
    third.SetRememberValues(rvAll);
    third.SetRegisterPath(kKey);
    EXPECT_TRUE(third.COkresChecked());
    EXPECT_EQ(third.PeriodEnd(), at(2015, 6, 30, 23, 59, 59));
}

TEST_F(OkresPanelTest, APanelWithoutRegisterPathRemembersNothing)
{
    // Remembering needs both a mode and a path. This panel has the mode but no path; the next has
    // the path but keeps its default mode.
    TOkresPanel panel;
    panel.SetRememberValues(rvAll);
    panel.SetCRokChecked(true);
    ASSERT_TRUE(panel.Apply());
    EXPECT_FALSE(RegKeyExists(kKey));
    TOkresPanel none;
    none.SetRegisterPath(kKey);
    none.SetCRokChecked(true);
    none.Apply();
    EXPECT_FALSE(RegKeyExists(kKey)) << "rvNone stores nothing";
}

TEST_F(OkresPanelTest, KindsShowTheirControls)
{
    // The flags follow the order of the checks in the loop. The year label has no flag of its own
    // because it shares the spin's.
    struct Row {
        TOkresRodzaj kind;
        bool yearCheck, yearSpin, month, rangeCheck, rangeLabel, start, end;
    };
    const Row rows[] = {
        {orNone, false, false, false, false, false, false, false},
        {orDay, false, false, false, false, true, true, false},
        {orMonth, false, true, true, false, false, false, false},
        {orYear, false, true, false, false, false, false, false},
        {orAll, true, true, true, true, true, true, true},
        {orInterval, false, false, false, false, true, true, true},
    };
    for (const Row& r : rows) {
        // A new panel for each row keeps visibility left by the previous kind from hiding an
        // error.
        TOkresPanel p;
        p.SetOkresRodzaj(r.kind);
        EXPECT_EQ(p.chkRok->isVisibleTo(&p), r.yearCheck) << r.kind;
        EXPECT_EQ(p.edtRok->isVisibleTo(&p), r.yearSpin) << r.kind;
        EXPECT_EQ(p.lblRok->isVisibleTo(&p), r.yearSpin) << r.kind;
        EXPECT_EQ(p.cbMiesiac->isVisibleTo(&p), r.month) << r.kind;
        EXPECT_EQ(p.chkOkres->isVisibleTo(&p), r.rangeCheck) << r.kind;
        EXPECT_EQ(p.lblOkres->isVisibleTo(&p), r.rangeLabel) << r.kind;
        EXPECT_EQ(p.edtDataOd->isVisibleTo(&p), r.start) << r.kind;
        EXPECT_EQ(p.edtDataDo->isVisibleTo(&p), r.end) << r.kind;
    }
}

TEST_F(OkresPanelTest, VerticalArrangementLinesUpTheEdits)
{
    TOkresPanel p;
    p.SetControlAlignment(caVer);
    // This kind shows both the year and the range controls, so there are two rows to compare.
    p.SetOkresRodzaj(orAll);
    EXPECT_EQ(p.edtRok->x(), p.edtDataOd->x());
    EXPECT_GT(p.edtDataOd->y(), p.edtRok->y());
    EXPECT_FALSE(p.btnZastosuj2->isVisibleTo(&p));
    // The minimum width must reach the button's right edge, or a narrow panel would clip it.
    EXPECT_GE(p.minimumWidth(), p.btnZastosuj->x() + p.btnZastosuj->width());
}

TEST_F(OkresPanelTest, RegistryDateFormMatchesThePlatform)
{
    // Dates are stored as days since 30 December 1899, with the time as a fraction: 18:00 is 18/24
    // = 0.75, and .5 is noon. Negative values count back from that day.
    EXPECT_DOUBLE_EQ(DateTimeToTDateTime(at(2000, 1, 1)), 36526.0);
    EXPECT_DOUBLE_EQ(DateTimeToTDateTime(at(1899, 12, 30, 18)), 0.75);
    EXPECT_EQ(TDateTimeToDateTime(36526.5), at(2000, 1, 1, 12));
    EXPECT_EQ(TDateTimeToDateTime(-657434.0).date(), QDate(100, 1, 1));
}
