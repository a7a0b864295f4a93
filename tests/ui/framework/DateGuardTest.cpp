// Date editors of the program's windows refuse a date that does not exist.
#include "tests/support/Offscreen.h"
#include "ui/BaseForm.h"
#include "ui/DateGuard.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The using-declaration makes ClientArea public here, so DateWindow can put its editors inside the
// form from outside the class.
class TDateForm : public TBaseForm {
public:
    using TBaseForm::ClientArea;
};

// A window of the program with both kinds of date editor, shown, with the
// editor focused and its day section selected for typing.
struct DateWindow {
    DateWindow()
    {
        auto* layout = new QVBoxLayout(form.ClientArea());
        dateTime = new QDateTimeEdit(form.ClientArea());
        dateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date = new QDateEdit(form.ClientArea());
        layout->addWidget(dateTime);
        layout->addWidget(date);
        form.show();
        form.activateWindow();
        // The editors take key presses after the form's show and activation events have been
        // handled, so these run before the first typeDay.
        kel::test::processEvents(20);
    }
    void typeDay(QDateTimeEdit* edit, const QDate& start, const char* digits)
    {
        // The date is set first, so the typed digits start from a known day. The day section is
        // selected last, once the focus events have run, so that the digits replace the day and
        // not another section.
        edit->setDate(start);
        edit->setFocus();
        kel::test::processEvents(10);
        edit->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(edit, QString::fromLatin1(digits));
    }
    TDateForm form;
    QDateTimeEdit* dateTime = nullptr;
    QDateEdit* date = nullptr;
};

} // namespace

TEST(DateGuard, AnImpossibleDayKeepsThePreviousDateWithAPolishHint)
{
    DateWindow w;
    for (QDateTimeEdit* edit : {w.dateTime, static_cast<QDateTimeEdit*>(w.date)}) {
        SCOPED_TRACE(edit->metaObject()->className());
        edit->setProperty("kelDateHint", QVariant());
        // February 2026 has 28 days. The "3" typed first could pass as the 3rd, so the check
        // demands the 1st back after the "0" makes it 30.
        w.typeDay(edit, QDate(2026, 2, 1), "30");
        EXPECT_EQ(edit->date(), QDate(2026, 2, 1)) << "not 2026-02-03";
        EXPECT_EQ(edit->property("kelDateHint").toString(), ImpossibleDateHint(QStringLiteral("2026-02-01")));
    }
}

TEST(DateGuard, PossibleDatesAreTakenAsTyped)
{
    DateWindow w;
    struct Case {
        QDate start;
        const char* digits;
        QDate expected;
    };
    const Case cases[] = {
        {QDate(2026, 2, 1), "28", QDate(2026, 2, 28)},
        {QDate(2028, 2, 1), "29", QDate(2028, 2, 29)},  // a leap year
        {QDate(2026, 1, 1), "31", QDate(2026, 1, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        w.dateTime->setProperty("kelDateHint", QVariant());
        w.typeDay(w.dateTime, c.start, c.digits);
        EXPECT_EQ(w.dateTime->date(), c.expected);
        // An invalid property means that no hint was set since it was cleared before typing.
        EXPECT_FALSE(w.dateTime->property("kelDateHint").isValid());
    }
}
