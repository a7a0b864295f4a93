/*
 * Exercises the wait window and the modal input dialogs through their public functions, looking at
 * the open window through the Current...Form accessors. A modal call does not return until its
 * window closes, so the checks and clicks are handed to whenModal first and the Show function is
 * called after that. The wait window is reached through free functions rather than a handle, so a
 * test that leaves one open would affect the next; the tests close what they show.
 */
#include "core/KelException.h"
#include "core/MirtSettings.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/DecimalEdit.h"
#include "ui/InputDialogs.h"
#include "ui/OkresPanel.h"
#include "ui/RoundButton.h"
#include "ui/vornWait.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

TEST(vornWait, SteppingWithoutAWindowRaisesTheMessage)
{
    // Starts from a known state: a wait window left open by an earlier test would let WaitStep
    // succeed.
    CloseWait();
    kel::test::processEvents();
    try {
        WaitStep(1);
        // FAIL returns from the test, so the catch block is reached only by a throw from WaitStep.
        FAIL() << "no exception";
    } catch (const kel::KelException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Okno oczekiwania TWaitForm nie zostało utworzone!"));
    }
    EXPECT_THROW(WaitSetPosition(3), kel::KelException);
}

TEST(vornWait, ProgressPanelShowsOnlyForAUsableMaximum)
{
    const struct {
        int max;
        bool shown;
    } cases[] = {{0, false}, {2147483647, false}, {10, true}, {1, true}};
    for (const auto& c : cases) {
        ShowWait(QStringLiteral("Liczenie"), c.max);
        TvornWaitForm* w = CurrentWaitForm();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pnl1->isVisible(), c.shown) << c.max;
        CloseWait();
    }
    kel::test::processEvents();
}

TEST(vornWait, StepsAdvanceAndAnEmptyMessageShowsTheDefault)
{
    ShowWait(QString(), 10);
    TvornWaitForm* w = CurrentWaitForm();
    EXPECT_EQ(w->lblMessage->text(), QStringLiteral("Czekaj na zakończenie operacji"));
    EXPECT_FALSE(w->btnPrzerwij->isVisible()) << "no abort handler, no abort button";
    // A step adds to the position and counts as one when no number is given: 0 + 3 + 1 = 4.
    WaitStep(3);
    WaitStep();
    EXPECT_EQ(w->ProgressBar->value(), 4);
    // An absolute position, not a step: the bar goes from 4 to 9, not to 13.
    WaitSetPosition(9);
    EXPECT_EQ(w->ProgressBar->value(), 9);
    kel::test::grabToPng(w, QStringLiteral("vornWait"));
    CloseWait();
    EXPECT_EQ(CurrentWaitForm(), nullptr);
}

TEST(vornWait, ASecondShowReplacesTheFirstWindow)
{
    ShowWait(QStringLiteral("pierwsze"));
    // QPointer turns null when its object is destroyed, so the check below tells a deleted window
    // from one that is merely hidden.
    QPointer<TvornWaitForm> first = CurrentWaitForm();
    ShowWait(QStringLiteral("drugie"));
    kel::test::processEvents();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(CurrentWaitForm(), nullptr);
    EXPECT_EQ(CurrentWaitForm()->lblMessage->text(), QStringLiteral("drugie"));
    CloseWait();
}

TEST(vornWait, ModalWaitEndsByCloseWaitOrByTheAbortButton)
{
    // Must be queued before ShowWait, which blocks here because its third argument makes the
    // window modal.
    whenModal([] { CloseWait(); });
    ShowWait(QStringLiteral("modalne"), 0, true);
    EXPECT_EQ(CurrentWaitForm(), nullptr);

    bool aborted = false;
    whenModal([] {
        ASSERT_NE(CurrentWaitForm(), nullptr);
        EXPECT_TRUE(CurrentWaitForm()->btnPrzerwij->isVisible());
        CurrentWaitForm()->btnPrzerwij->click();
    });
    // Capturing the local by reference works because the modal call returns only after the window
    // has gone.
    ShowWait(QStringLiteral("z przerwaniem"), 5, true, [&aborted] { aborted = true; });
    EXPECT_TRUE(aborted);
    EXPECT_EQ(CurrentWaitForm(), nullptr);
}

TEST(InputDialogs, NumberDialogReturnsTheEntryOnOkAndTheStartValueOnCancel)
{
    whenModal([] {
        TInputIntForm* f = CurrentInputIntForm();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Ilość towaru"));
        EXPECT_EQ(f->lblPrompt->text(), QStringLiteral("Podaj ilość:"));
        // 12345.5 is padded to 12345,500 and grouped with a no-break space (U+00A0), so an
        // ordinary space would not match.
        EXPECT_EQ(f->edtNumber->text(), QStringLiteral("12\u00a0345,500")) << "three decimals, grouped";
        f->edtNumber->setValue(kel::Decimal::parse(u"12.125"));
        f->btnOK->click();
    });
    EXPECT_DOUBLE_EQ(ShowInputInt(nullptr, QStringLiteral("Ilość towaru"), QStringLiteral("Podaj ilość:"), 12345.5),
                     12.125);

    whenModal([] {
        // The entry is changed before Cancel, so a dialog that returned its edit field would give
        // 99 instead of 7.5.
        CurrentInputIntForm()->edtNumber->setValue(kel::Decimal(99));
        CurrentInputIntForm()->btnCancel->click();
    });
    EXPECT_DOUBLE_EQ(ShowInputInt(nullptr, QStringLiteral("x"), QStringLiteral("y"), 7.5), 7.5);
}

TEST(InputDialogs, TextDialogReturnsEmptyOnCancel)
{
    QString text = QStringLiteral("stare");
    whenModal([] {
        EXPECT_EQ(CurrentInputStringForm()->edtText->text(), QStringLiteral("domyślny"));
        CurrentInputStringForm()->edtText->setText(QStringLiteral("Zażółć"));
        CurrentInputStringForm()->btnOK->click();
    });
    ShowInputString(nullptr, QStringLiteral("Nazwa"), QStringLiteral("Podaj nazwę:"), QStringLiteral("domyślny"), text);
    EXPECT_EQ(text, QStringLiteral("Zażółć"));

    // The variable still holds the first answer, so an empty result proves that Cancel clears it
    // and returns neither the old text nor the default.
    whenModal([] { CurrentInputStringForm()->btnCancel->click(); });
    ShowInputString(nullptr, QStringLiteral("Nazwa"), QStringLiteral("Podaj nazwę:"), QStringLiteral("domyślny"), text);
    EXPECT_TRUE(text.isEmpty());
}

TEST(InputDialogs, TheOptionalFormTellsCancelFromAnEmptyAnswer)
{
    whenModal([] {
        CurrentInputStringForm()->edtText->clear();
        CurrentInputStringForm()->btnOK->click();
    });
    const std::optional<QString> empty =
        ShowInputStringEx(nullptr, QStringLiteral("Nazwa"), QStringLiteral("Podaj nazwę:"), QStringLiteral("x"));
    // OK on a cleared field gives an optional holding an empty string; Cancel, below, gives no
    // value at all.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());

    whenModal([] { CurrentInputStringForm()->btnCancel->click(); });
    EXPECT_FALSE(ShowInputStringEx(nullptr, QStringLiteral("Nazwa"), QStringLiteral("Podaj nazwę:"), QStringLiteral("x")));
}

TEST(InputDialogs, AHiddenCallerDoesNotOwnTheDialog)
{
    QWidget owner;
    owner.show();
    // A window of its own that is never shown. The dialog is expected to take its visible parent,
    // owner, instead.
    QWidget hidden(&owner, Qt::Window);
    whenModal([&owner] {
        EXPECT_EQ(CurrentInputStringForm()->parentWidget(), &owner);
        CurrentInputStringForm()->btnCancel->click();
    });
    QString text;
    ShowInputString(&hidden, QStringLiteral("a"), QStringLiteral("b"), QString(), text);
}

TEST(InputDialogs, DayDialogReturnsTheDayOrTheSentinel)
{
    // Clears remembered settings, so the value read at the end can only come from this run.
    DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
    whenModal([] {
        TInputOkresForm* f = CurrentInputOkresForm();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Kel"));
        EXPECT_EQ(f->OkresPanel1->lblOkres->text(), QStringLiteral("Data wystawienia:"));
        EXPECT_EQ(f->OkresPanel1->CDataOdValue(), QDate(2017, 10, 26));
        EXPECT_FALSE(f->OkresPanel1->edtDataDo->isVisibleTo(f));
        kel::test::grabToPng(f, QStringLiteral("InputOkres"));
        f->OkresPanel1->SetCDataOdValue(QDate(2017, 11, 2));
        f->btnOK->click();
    });
    const double day = ShowInputOkres(nullptr, QStringLiteral("Data wystawienia:"), QDate(2017, 10, 26));
    EXPECT_EQ(TDateTimeToDateTime(day), QDateTime(QDate(2017, 11, 2), QTime(0, 0)));
    // The chosen day is remembered under the common key.
    EXPECT_EQ(ReadRegInt(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"), QStringLiteral("ROK_LUB_OKRES"), 9), 1);

    whenModal([] { CurrentInputOkresForm()->btnCancel->click(); });
    EXPECT_EQ(ShowInputOkres(nullptr, QStringLiteral("Dzień:"), QDate(2017, 10, 26)), -657434.0);
}
