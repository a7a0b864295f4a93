/*
 * Tests the message functions and the dialog behind them at three levels. The first group calls
 * the functions against a recorder: answers are queued before a call, and the DialogRequest the
 * call computed is read back afterwards. The second group builds the dialog from hand-filled
 * requests and checks its looks, button places, keys and result. The last group joins both, with
 * the real dialogs as the message sink and the user's part played by a timer that fires inside the
 * modal loop. Remembered answers are shared state in QSettings, so the fixtures that use them
 * clear the settings first.
 */
#include "ui/MirtDialog.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::DialogRequest;
using kel::ui::ModalResult;

// Empties the whole store, not just the Settings group, so an answer remembered by one test cannot
// keep the next from asking. sync() writes the change out before other QSettings objects look.
void clearSettings()
{
    QSettings s("VORN", "KEL");
    s.clear();
    s.sync();
}

// The raw stored value, to see what was written and whether a key exists.
QVariant storedSetting(const QString& name)
{
    QSettings s("VORN", "KEL");
    s.beginGroup("Settings");
    // A missing key gives an invalid QVariant, which sets it apart from a stored false, kept as
    // the integer 0.
    return s.contains(name) ? s.value(name) : QVariant();
}

// Goes past WriteRememberedAnswer to plant raw values such as 5 or the text true, so that the
// reading side is tested apart from the writing side.
void storeSetting(const QString& name, const QVariant& value)
{
    QSettings s("VORN", "KEL");
    s.beginGroup("Settings");
    s.setValue(name, value);
    s.sync();
}

class MessageFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops the requests and answers of earlier tests; checks of count() rely on starting from
        // zero.
        recorder().clear();
        clearSettings();
    }
    // An answer left over means that a function returned without asking where the test expected a
    // dialog, which its return value alone may not show.
    void TearDown() override { EXPECT_EQ(recorder().pendingAnswers(), 0u) << "answer queued but never asked"; }
};

// ---------------------------------------------------------------------------
// The requests the functions compute

TEST_F(MessageFunctions, EmptyOrBlankCaptionsGetTheFunctionsDefault)
{
    struct Case {
        QString given;
        QString info, error, question;
    };
    // The given caption is trimmed first and replaced by the function's default if nothing
    // remains: a lone tab gives Informacja, Błąd or Pytanie, while Faktura with blanks around it
    // just loses them.
    const std::vector<Case> cases = {
        {"", "Informacja", "Błąd", "Pytanie"},
        {"   ", "Informacja", "Błąd", "Pytanie"},
        {"\t", "Informacja", "Błąd", "Pytanie"},
        {"Kel", "Kel", "Kel", "Kel"},
        {"  Faktura  ", "Faktura", "Faktura", "Faktura"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        ShowInfo("i", nullptr, c.given);
        EXPECT_EQ(recorder().last().caption(), c.info);
        ShowError("e", nullptr, c.given);
        EXPECT_EQ(recorder().last().caption(), c.error);
        recorder().answer(ModalResult::Yes);
        AskQuestion("q", nullptr, true, c.given);
        EXPECT_EQ(recorder().last().caption(), c.question);
    }
}

TEST_F(MessageFunctions, DefaultsAreTheProgramsConvention)
{
    ShowInfo("Zapisano.");
    const DialogRequest& r = recorder().last().request;
    EXPECT_EQ(r.kind, DialogKind::Info);
    // Leaving the caption out gives Kel, unlike a blank caption, which gives Informacja.
    EXPECT_EQ(r.caption, "Kel");
    EXPECT_EQ(r.width, 400);
    EXPECT_EQ(r.height, 180);
    EXPECT_TRUE(r.centred);
    EXPECT_TRUE(r.showOk);
    EXPECT_FALSE(r.showCancel || r.showYes || r.showNo || r.showRemember);
}

// The return value tells whether the second button was chosen: true for Cancel and for a window
// closed without a button, false for OK. Esc is not tied to that button.
TEST_F(MessageFunctions, ShowInfoWithCancelCaptionOffersASecondButtonWithoutEsc)
{
    QWidget owner;
    recorder().answer(ModalResult::Cancel);
    EXPECT_TRUE(ShowInfo("Drukować?", &owner, "Kel", 350, 150, "Pomiń", false));
    const DialogRequest& r = recorder().last().request;
    EXPECT_EQ(r.owner, &owner);
    EXPECT_TRUE(r.showOk);
    EXPECT_TRUE(r.showCancel);
    EXPECT_EQ(r.cancelCaption, "Pomiń");
    EXPECT_FALSE(r.cancelOnEscape);
    EXPECT_FALSE(r.centred);
    EXPECT_EQ(r.width, 350);
    EXPECT_EQ(r.height, 150);

    recorder().answer(ModalResult::OK);
    EXPECT_FALSE(ShowInfo("Drukować?", &owner, "Kel", 400, 180, "Pomiń"));
    // A closed window (no button) counts as Cancel.
    recorder().answer(ModalResult::None);
    EXPECT_TRUE(ShowInfo("Drukować?", &owner, "Kel", 400, 180, "Pomiń"));
}

TEST_F(MessageFunctions, ShowErrorShowsOnlyOk)
{
    ShowError("Nie można zapisać.", nullptr, "Kel", 420, 200);
    const DialogRequest& r = recorder().last().request;
    EXPECT_EQ(r.kind, DialogKind::Error);
    EXPECT_TRUE(r.showOk);
    EXPECT_FALSE(r.showCancel || r.showYes || r.showNo);
    EXPECT_TRUE(r.centred);
    EXPECT_EQ(r.width, 420);
}

// Without a Cancel button only Yes gives true; a cancelled or closed question is the same as No
// and raises nothing.
TEST_F(MessageFunctions, AskQuestionAnswers)
{
    struct Case {
        ModalResult answer;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{{ModalResult::Yes, true},
                                           {ModalResult::No, false},
                                           {ModalResult::Cancel, false},   // closed window without Cancel button
                                           {ModalResult::None, false}}) {
        recorder().answer(c.answer);
        EXPECT_EQ(AskQuestion("Usunąć?"), c.expected) << static_cast<int>(c.answer);
    }
    const DialogRequest& r = recorder().last().request;
    EXPECT_EQ(r.kind, DialogKind::Question);
    EXPECT_TRUE(r.showYes && r.showNo);
    EXPECT_FALSE(r.showOk || r.showCancel || r.showRemember);
}

TEST_F(MessageFunctions, AskQuestionPassesFocusTopmostAndBeep)
{
    recorder().answer(ModalResult::No);
    // After the caption and size come the switches for Cancel and Remember, the box's caption, the
    // setting's name and the caller's remembered answer; the last two arguments turn on
    // stay-on-top and beep.
    AskQuestion("q", nullptr, false, "Kel", 400, 180, false, false, "", "", false, true, true);
    const DialogRequest& r = recorder().last().request;
    EXPECT_FALSE(r.focusYes);
    EXPECT_TRUE(r.stayOnTop);
    EXPECT_TRUE(r.beep);
    recorder().answer(ModalResult::No);
    AskQuestion("q", nullptr, true);
    EXPECT_TRUE(recorder().last().request.focusYes);
    EXPECT_FALSE(recorder().last().request.stayOnTop);
    EXPECT_FALSE(recorder().last().request.beep);
}

TEST_F(MessageFunctions, CancelOfAQuestionWithCancelRaises)
{
    recorder().answer(ModalResult::Cancel);
    // Caught by hand instead of with EXPECT_THROW, because the text is compared too. The failure
    // line is reached only if the call returns normally.
    try {
        AskQuestion("Zapisać zmiany?", nullptr, true, "Kel", 400, 180, true);
        ADD_FAILURE() << "no exception";
    } catch (const ECancelDocument& e) {
        EXPECT_EQ(e.message(), "Cancel document exeption");
        EXPECT_STREQ(e.what(), "Cancel document exeption");
    }
    // The request was recorded before the exception left the function, so it can still be
    // examined.
    const DialogRequest& r = recorder().last().request;
    EXPECT_TRUE(r.showCancel);
    EXPECT_EQ(r.cancelCaption, "Anuluj");
    EXPECT_FALSE(r.cancelOnEscape);   // Esc answers No, not Cancel

    // Closing the window with its system button ends with Cancel too.
    recorder().answer(ModalResult::None);
    EXPECT_THROW(AskQuestion("Zapisać zmiany?", nullptr, true, "Kel", 400, 180, true), ECancelDocument);

    recorder().answer(ModalResult::No);
    EXPECT_FALSE(AskQuestion("Zapisać zmiany?", nullptr, true, "Kel", 400, 180, true));
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(AskQuestion("Zapisać zmiany?", nullptr, true, "Kel", 400, 180, true));
}

TEST_F(MessageFunctions, RememberedTrueReturnsTheCallersAnswerWithoutAsking)
{
    // A stored true means do not ask again; it does not say which answer was given. The result
    // comes from the caller's last argument, hence the loop over both values.
    WriteRememberedAnswer("NEWND", true);
    for (bool callers : {false, true}) {
        EXPECT_EQ(AskQuestion("Przywrócić okno?", nullptr, true, "Kel", 350, 150, false, true,
                              "Zawsze przywracja okno jeśli jest już otwarte", "NEWND", callers),
                  callers);
    }
    EXPECT_EQ(recorder().count(), 0u);
    // Without Remember the stored value is not consulted.
    recorder().answer(ModalResult::No);
    // The queued No decides, though NEWND is stored as true and the caller passes true: a result
    // of false proves that the dialog was asked.
    EXPECT_FALSE(AskQuestion("Przywrócić okno?", nullptr, true, "Kel", 350, 150, false, false, "", "NEWND", true));
}

TEST_F(MessageFunctions, TickingTheBoxStoresTrueWhateverTheButton)
{
    // The box is ticked together with No, to show that the stored 1 stands for the tick and not
    // for the button.
    recorder().answer(ModalResult::No, /*tickRemember=*/true);
    EXPECT_FALSE(AskQuestion("Zrobić kopię?", nullptr, true, "Kel", 400, 180, false, true, "Nie pytaj więcej",
                             "WARCH", true));
    const DialogRequest& r = recorder().last().request;
    EXPECT_TRUE(r.showRemember);
    EXPECT_EQ(r.rememberCaption, "Nie pytaj więcej");
    EXPECT_EQ(storedSetting("WARCH"), QVariant(1));   // a Boolean is the integer 1
    EXPECT_TRUE(ReadRememberedAnswer("WARCH"));

    // From now on the caller's remembered answer, not the No clicked above.
    EXPECT_TRUE(AskQuestion("Zrobić kopię?", nullptr, true, "Kel", 400, 180, false, true, "Nie pytaj więcej",
                            "WARCH", true));
    EXPECT_EQ(recorder().count(), 1u);
}

TEST_F(MessageFunctions, AnUntickedBoxStoresFalse)
{
    recorder().answer(ModalResult::Yes, /*tickRemember=*/false);
    EXPECT_TRUE(AskQuestion("q", nullptr, true, "Kel", 400, 180, false, true, "Zapamiętaj odpowiedź", "ROKPG", false));
    EXPECT_EQ(storedSetting("ROKPG"), QVariant(0));
    EXPECT_FALSE(ReadRememberedAnswer("ROKPG"));
    // The stored 0 keeps the dialog coming, so this second call needs an answer of its own.
    recorder().answer(ModalResult::No);
    AskQuestion("q", nullptr, true, "Kel", 400, 180, false, true, "Zapamiętaj odpowiedź", "ROKPG", true);
    EXPECT_EQ(recorder().count(), 2u);   // asked again
}

TEST_F(MessageFunctions, RememberIsWrittenBeforeCancelRaises)
{
    recorder().answer(ModalResult::Cancel, true);
    // The setting has to be stored before the exception is thrown; in the other order the tick
    // would be lost whenever the user cancels.
    EXPECT_THROW(AskQuestion("q", nullptr, true, "Kel", 400, 180, true, true, "Zapamiętaj odpowiedź", "WYPZA", false),
                 ECancelDocument);
    EXPECT_TRUE(ReadRememberedAnswer("WYPZA"));
}

TEST_F(MessageFunctions, ReadingAMissingAnswerCreatesNothing)
{
    const QString file = QSettings("VORN", "KEL").fileName();
    // The file goes away altogether, since a cleared store may still leave one behind, and then
    // its existence would prove nothing.
    QFile::remove(file);
    EXPECT_FALSE(ReadRememberedAnswer("NEWND"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(storedSetting("NEWND").isValid());
    EXPECT_FALSE(ReadRememberedAnswer(""));
}

TEST_F(MessageFunctions, StoredValuesReadAsBooleans)
{
    struct Case {
        QVariant stored;
        bool expected;
    };
    // Numbers count as true when they are not zero, negative ones included; the texts true and
    // false are read by their meaning.
    for (const Case& c : std::vector<Case>{{0, false}, {1, true}, {5, true}, {-1, true}, {"true", true},
                                           {"false", false}}) {
        storeSetting("FVIEW", c.stored);
        EXPECT_EQ(ReadRememberedAnswer("FVIEW"), c.expected) << c.stored.toString().toStdString();
    }
    WriteRememberedAnswer("FVIEW", false);
    // Writing false keeps the key with the value 0 instead of removing it.
    EXPECT_EQ(storedSetting("FVIEW"), QVariant(0));
}

TEST_F(MessageFunctions, AskThreeWayResults)
{
    struct Case {
        ModalResult answer;
        int expected;
    };
    // The results are 6 for Yes, 7 for No and 2 for Cancel; a window closed without a button also
    // gives 2, so callers can't tell it from the third button.
    for (const Case& c : std::vector<Case>{
             {ModalResult::Yes, 6}, {ModalResult::No, 7}, {ModalResult::Cancel, 2}, {ModalResult::None, 2}}) {
        recorder().answer(c.answer);
        EXPECT_EQ(AskThreeWay("Wydrukować fakturę?", nullptr, "Zapisz do PDF"), c.expected);
    }
    const DialogRequest& r = recorder().last().request;
    EXPECT_EQ(r.kind, DialogKind::ThreeWay);
    EXPECT_EQ(r.caption, "Kel");
    EXPECT_EQ(r.width, 400);
    EXPECT_EQ(r.height, 180);
    EXPECT_TRUE(r.showYes && r.showNo && r.showCancel);
    EXPECT_EQ(r.cancelCaption, "Zapisz do PDF");
    // Here Esc does press the third button, unlike in ShowInfo and in AskQuestion with Cancel.
    EXPECT_TRUE(r.cancelOnEscape);
    EXPECT_TRUE(r.focusYes);
}

TEST_F(MessageFunctions, ProgressMessageIsHandedOverNonModal)
{
    QWidget owner;
    // The caller owns the returned window. Declared after owner, the pointer is destroyed before
    // it, so the window is gone by the time its owner is.
    std::unique_ptr<QWidget> w(ShowProgressMessage(&owner, "Kopia bazy danych"));
    ASSERT_NE(w, nullptr);
    const DialogRequest& r = recorder().last().request;
    EXPECT_EQ(r.kind, DialogKind::Progress);
    EXPECT_EQ(r.caption, "Kopia bazy danych");
    EXPECT_EQ(r.owner, &owner);
    EXPECT_TRUE(r.stayOnTop);
    // The recorder hands back a plain window here, and setting its text must simply have no
    // effect.
    SetProgressMessageText(w.get(), "ignored by a plain window");
}

// ---------------------------------------------------------------------------
// The real dialog

DialogRequest request(DialogKind kind)
{
    DialogRequest r;
    r.kind = kind;
    r.caption = "Kel";
    r.text = "Czy na pewno usunąć zaznaczony dokument?";
    return r;
}

class MirtDialog : public ::testing::Test {
protected:
    // open() shows the dialog and returns at once, so the test itself can press keys and look at
    // the result. The window is then activated and events are handled, so that focus and layout
    // have settled before anything is checked.
    std::unique_ptr<TMirtDialogForm> open(const DialogRequest& r)
    {
        std::unique_ptr<TMirtDialogForm> form(CreateMirtDialog(r));
        form->open();
        QApplication::setActiveWindow(form.get());
        kel::test::processEvents(20);
        return form;
    }
    // The key goes where the user's key would: to the focused control.
    static void press(TMirtDialogForm* form, Qt::Key key)
    {
        QWidget* target = form->focusWidget() ? form->focusWidget() : form;
        QTest::keyClick(target, key);
        kel::test::processEvents();
    }
    static QStringList visibleButtons(TMirtDialogForm* f)
    {
        QStringList names;
        // Fixed order of Yes, No, OK, Cancel, whatever the places on screen; expected lists have
        // to follow it.
        for (QPushButton* b : {f->btnYes, f->btnNo, f->btnOK, f->btnCancel})
            if (b->isVisible())
                names << b->objectName();
        return names;
    }
};

TEST_F(MirtDialog, InfoShowsOkCentredAndEscDoesNothing)
{
    DialogRequest r = request(DialogKind::Info);
    r.showOk = true;
    auto f = open(r);
    EXPECT_EQ(f->windowTitle(), "Kel");
    EXPECT_EQ(f->size(), QSize(400, 180));
    EXPECT_EQ(f->lblMessage->text(), r.text);
    EXPECT_TRUE(f->lblMessage->wordWrap());
    EXPECT_EQ(f->lblMessage->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(f->cxImage->pixmap().isNull());
    EXPECT_EQ(f->cxImage->width(), 57);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(visibleButtons(f.get()), QStringList{"btnOK"});
    EXPECT_EQ(f->btnOK->size(), QSize(75, 25));
    EXPECT_EQ(f->pnlBottom->height(), 38);
    EXPECT_EQ(f->btnOK->x(), (f->pnlBottom->width() - 75) / 2);
    EXPECT_FALSE(f->chkZapamietaj->isVisible());

    // Esc must leave the box open, since OK is its one button; Return then ends it through OK.
    press(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    press(f.get(), Qt::Key_Return);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), static_cast<int>(ModalResult::OK));
}

TEST_F(MirtDialog, InfoWithSecondButtonSideBySideAndEscDoesNotPressIt)
{
    DialogRequest r = request(DialogKind::Info);
    r.showOk = true;
    r.showCancel = true;
    r.cancelCaption = "Pomiń";
    r.cancelOnEscape = false;
    r.centred = false;
    r.text = "Dokument został zapisany, ale wydruk nie powiódł się, ponieważ drukarka nie odpowiada. "
             "Sprawdź połączenie z drukarką i spróbuj ponownie albo pomiń wydruk.";
    auto f = open(r);
    kel::test::grabToPng(f.get(), "MirtDialog-info-second-button");
    const int W = f->pnlBottom->width();
    EXPECT_EQ(visibleButtons(f.get()), (QStringList{"btnOK", "btnCancel"}));
    // The pair stands around the middle with three pixels between: in a panel 400 wide OK covers
    // 125 to 199 and Cancel starts at 203.
    EXPECT_EQ(f->btnOK->x(), W / 2 - 75);
    EXPECT_EQ(f->btnCancel->x(), W / 2 + 3);
    EXPECT_EQ(f->btnCancel->text(), "Pomiń");
    EXPECT_EQ(f->lblMessage->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    press(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    f->btnCancel->click();
    EXPECT_EQ(f->result(), static_cast<int>(ModalResult::Cancel));
}

TEST_F(MirtDialog, QuestionButtonsFocusAndKeys)
{
    struct Case {
        bool focusYes;
        Qt::Key key;
        ModalResult expected;
    };
    // Return presses the focused button, while Esc answers No wherever the focus is.
    const std::vector<Case> cases = {
        {true, Qt::Key_Return, ModalResult::Yes},
        {false, Qt::Key_Return, ModalResult::No},
        {true, Qt::Key_Escape, ModalResult::No},
        {false, Qt::Key_Escape, ModalResult::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.focusYes << " key " << c.key);
        DialogRequest r = request(DialogKind::Question);
        r.showYes = r.showNo = true;
        r.focusYes = c.focusYes;
        auto f = open(r);
        const int W = f->pnlBottom->width();
        EXPECT_EQ(visibleButtons(f.get()), (QStringList{"btnYes", "btnNo"}));
        EXPECT_EQ(f->btnYes->x(), W / 2 - 75);
        EXPECT_EQ(f->btnNo->x(), W / 2 + 3);
        EXPECT_EQ(f->btnNo->size(), QSize(74, 25));
        EXPECT_EQ(f->btnYes->text(), "&Tak");
        EXPECT_EQ(f->btnNo->text(), "&Nie");
        EXPECT_EQ(f->focusWidget(), c.focusYes ? f->btnYes : f->btnNo);
        press(f.get(), c.key);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->result(), static_cast<int>(c.expected));
    }
}

TEST_F(MirtDialog, QuestionWithCancelPlacesThreeButtonsAndClosingGivesCancel)
{
    DialogRequest r = request(DialogKind::Question);
    r.showYes = r.showNo = r.showCancel = true;
    r.cancelCaption = "Anuluj";
    r.cancelOnEscape = false;
    r.focusYes = true;
    r.showRemember = true;
    r.rememberCaption = "Zapamiętaj odpowiedź";
    auto f = open(r);
    const int W = f->pnlBottom->width();
    // Integer halves count here: w / 2 is 37. In a panel 400 wide Yes starts at 89, No at 167 and
    // Cancel at 244, which leaves three pixels after Yes, as 89 + 75 is 164.
    const int w = 75;
    EXPECT_EQ(f->btnYes->x(), W / 2 - w - w / 2 + 1);
    EXPECT_EQ(f->btnNo->x(), W / 2 - w / 2 + 4);
    EXPECT_EQ(f->btnCancel->x(), W / 2 + w / 2 + 7);
    EXPECT_TRUE(f->chkZapamietaj->isVisible());
    EXPECT_FALSE(f->chkZapamietaj->isChecked());
    EXPECT_LT(f->chkZapamietaj->geometry().bottom(), f->pnlBottom->geometry().top());
    // The buttons do not overlap and stay inside the window.
    EXPECT_LT(f->btnYes->geometry().right(), f->btnNo->geometry().left());
    EXPECT_LT(f->btnNo->geometry().right(), f->btnCancel->geometry().left());
    EXPECT_LE(f->btnCancel->geometry().right(), W);
    kel::test::grabToPng(f.get(), "MirtDialog-question-cancel-remember");

    // Esc is kept off Cancel by the request, but closing the window still has to end with it;
    // AskQuestion turns that into its exception.
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), static_cast<int>(ModalResult::Cancel));
}

TEST_F(MirtDialog, ThreeWayEscPressesTheThirdButton)
{
    DialogRequest r = request(DialogKind::ThreeWay);
    r.text = "Czy wydrukować dokument?";
    r.showYes = r.showNo = r.showCancel = true;
    r.cancelCaption = "Zapisz do PDF";
    r.cancelOnEscape = true;
    r.focusYes = true;
    auto f = open(r);
    EXPECT_EQ(f->btnCancel->text(), "Zapisz do PDF");
    // A long caption may widen the button beyond 75, and the next check requires it to stay inside
    // the panel even so.
    EXPECT_GE(f->btnCancel->width(), f->btnCancel->sizeHint().width());   // the caption is not cut off
    EXPECT_LE(f->btnCancel->geometry().right(), f->pnlBottom->width());
    EXPECT_EQ(f->focusWidget(), f->btnYes);
    kel::test::grabToPng(f.get(), "MirtDialog-three-way");
    press(f.get(), Qt::Key_Escape);
    EXPECT_EQ(f->result(), static_cast<int>(ModalResult::Cancel));
}

TEST_F(MirtDialog, ErrorAndProgressLooks)
{
    DialogRequest e = request(DialogKind::Error);
    e.caption = "Błąd";
    e.text = "Nie można połączyć się z bazą danych.\r\nSprawdź ustawienia połączenia.";
    e.showOk = true;
    auto f = open(e);
    EXPECT_FALSE(f->cxImage->pixmap().isNull());
    kel::test::grabToPng(f.get(), "MirtDialog-error");

    QWidget owner;
    DialogRequest p = request(DialogKind::Progress);
    p.owner = &owner;
    p.caption = "Kopia bazy danych";
    p.stayOnTop = true;
    // The dialog comes back already shown, and the test owns it from here; the cast then proves
    // that it is the real form and not a plain window.
    std::unique_ptr<QWidget> w(MirtDialogSink().showNonModal(p));
    auto* form = qobject_cast<TMirtDialogForm*>(w.get());
    ASSERT_NE(form, nullptr);
    kel::test::processEvents(20);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->stayOnTop());
    EXPECT_TRUE(visibleButtons(form).isEmpty());
    EXPECT_FALSE(form->cxImage->isVisible());
    SetProgressMessageText(form, "Trwa wykonywanie kopii...");
    EXPECT_EQ(form->lblMessage->text(), "Trwa wykonywanie kopii...");
}

TEST_F(MirtDialog, BeepRunsUntilTheDialogEnds)
{
    DialogRequest r = request(DialogKind::Question);
    r.showYes = r.showNo = true;
    auto quiet = open(r);
    EXPECT_FALSE(quiet->tmrBeep->isActive());
    r.beep = true;
    auto f = open(r);
    EXPECT_TRUE(f->tmrBeep->isActive());
    EXPECT_EQ(f->tmrBeep->interval(), 500);
    // The timer would go on beeping every 500 ms if ending the dialog did not stop it.
    f->btnYes->click();
    EXPECT_FALSE(f->tmrBeep->isActive());
}

TEST_F(MirtDialog, CentredOnTheOwnerOrOnTheScreenWhenOnTop)
{
    QWidget owner;
    owner.setGeometry(20, 30, 600, 400);
    owner.show();
    kel::test::processEvents(20);
    DialogRequest r = request(DialogKind::Question);
    r.showYes = r.showNo = true;
    r.owner = &owner;
    auto f = open(r);
    EXPECT_LE((f->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4);

    // The owner stays set, yet staying on top takes precedence and moves the dialog to the middle
    // of the screen's free area.
    r.stayOnTop = true;
    auto top = open(r);
    EXPECT_TRUE(top->stayOnTop());
    const QPoint screenCentre = top->screen()->availableGeometry().center();
    EXPECT_LE((top->frameGeometry().center() - screenCentre).manhattanLength(), 4);
}

TEST(MirtDialogSinkRegistration, RealDialogsAreTheDefaultSink)
{
    // A null sink selects the default. The previous sink is put back afterwards, as it is shared
    // by the whole program and later tests would otherwise meet real dialogs.
    kel::ui::MessageSink* previous = kel::ui::setMessageSink(nullptr);
    EXPECT_EQ(&kel::ui::messageSink(), &MirtDialogSink());
    kel::ui::setMessageSink(previous);
}

// The sink end to end: the functions with the real dialog, driven by keys
// queued before the modal loop starts.
class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearSettings();
        m_previous = kel::ui::setMessageSink(&MirtDialogSink());
    }
    void TearDown() override { kel::ui::setMessageSink(m_previous); }

    // Runs action on the modal dialog once it is up.
    static void whenShown(std::function<void(TMirtDialogForm*)> action)
    {
        // Has to be set up before the function under test, which blocks in the modal loop; the
        // timer fires inside that loop. The action is captured by value because whenShown has
        // returned by then. It must also end the dialog, or the blocked call never comes back.
        QTimer::singleShot(50, [action] {
            auto* form = qobject_cast<TMirtDialogForm*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no dialog shown";
                return;
            }
            action(form);
        });
    }

    kel::ui::MessageSink* m_previous = nullptr;
};

TEST_F(RealDialogs, TickedBoxAndNoThroughTheDialog)
{
    QWidget owner;
    owner.show();
    whenShown([](TMirtDialogForm* f) {
        EXPECT_EQ(f->windowTitle(), "Pytanie");
        EXPECT_EQ(f->chkZapamietaj->text(), "Nie pytaj więcej");
        // The tick has to come before Esc, which ends the dialog and with it the chance to change
        // the box.
        f->chkZapamietaj->setChecked(true);
        QTest::keyClick(f->focusWidget(), Qt::Key_Escape);   // Esc answers No
    });
    EXPECT_FALSE(AskQuestion("Zrobić kopię bazy?", &owner, true, "", 400, 180, false, true, "Nie pytaj więcej",
                             "WARCH", true));
    EXPECT_TRUE(ReadRememberedAnswer("WARCH"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);   // cursor given back
}

TEST_F(RealDialogs, ClosingACancelQuestionRaises)
{
    whenShown([](TMirtDialogForm* f) { f->close(); });
    EXPECT_THROW(AskQuestion("Zapisać zmiany?", nullptr, true, "Kel", 400, 180, true), ECancelDocument);
}

TEST_F(RealDialogs, ShowInfoCancelButtonAndThreeWayButtons)
{
    whenShown([](TMirtDialogForm* f) {
        QTest::keyClick(f->focusWidget(), Qt::Key_Escape);   // ignored
        EXPECT_TRUE(f->isVisible());
        // The click is needed because the ignored Esc leaves ShowInfo waiting.
        f->btnCancel->click();
    });
    EXPECT_TRUE(ShowInfo("Wydruk gotowy.", nullptr, "Kel", 400, 180, "Pokaż"));

    // The timer is single-shot, so each dialog needs its own whenShown.
    whenShown([](TMirtDialogForm* f) { f->btnNo->click(); });
    EXPECT_EQ(AskThreeWay("Wydrukować?", nullptr, "Zapisz do PDF"), 7);
    whenShown([](TMirtDialogForm* f) { QTest::keyClick(f->focusWidget(), Qt::Key_Return); });
    EXPECT_EQ(AskThreeWay("Wydrukować?", nullptr, "Zapisz do PDF"), 6);
}

} // namespace
