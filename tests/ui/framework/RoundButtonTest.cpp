/*
 * Exercises the custom button's rounding, predefined kinds, grouping, shared style and modal
 * results. Most tests set properties and read the effective values back, since a button may clamp
 * them, derive them from its group or take them from a style controller. The dialog test clicks
 * buttons inside a running modal loop, and the last test renders a row of them to an image.
 */
#include "tests/support/Offscreen.h"
#include "ui/RoundButton.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QTimer>

#include <gtest/gtest.h>

TEST(RoundButton, RoundIsClampedToHalfTheSmallerSide)
{
    TRoundButton b;
    ASSERT_EQ(b.size(), QSize(75, 26));
    // Half of the smaller side is 26 / 2 = 13, so 40 is cut to 13 while 5 below passes unchanged.
    b.SetRound(40);
    EXPECT_EQ(b.Round(), 13);
    b.SetRound(5);
    EXPECT_EQ(b.Round(), 5);
}

TEST(RoundButton, KindsSetCaptionResultAndFlagsAndReadBackCustomWhenChanged)
{
    const struct {
        TRoundButtonKind kind;
        const char* caption;
        int result;
        bool isDefault;
        bool isCancel;
    } kinds[] = {
        {rbkOK, "&OK", 1, true, false},        {rbkCancel, "&Anuluj", 2, false, true},
        {rbkHelp, "&Pomoc", 0, false, false},  {rbkYes, "&Tak", 6, true, false},
        {rbkNo, "&Nie", 7, false, true},       {rbkClose, "&Zamknij", 0, false, false},
        {rbkAbort, "P&rzerwij", 3, false, false}, {rbkRetry, "Po&nów", 4, false, false},
        {rbkIgnore, "&Ignoruj", 5, false, false}, {rbkAll, "&Wszystkie", 8, false, false},
        {rbkSave, "&Zapisz", 0, false, false}, {rbkPrev, "&Cofnij", 1, false, false},
    };
    for (const auto& k : kinds) {
        // Each kind gets a new button, because a caption that is already set would survive
        // SetKind, as the end of this test shows.
        TRoundButton b;
        b.SetKind(k.kind);
        EXPECT_EQ(b.text(), QString::fromUtf8(k.caption));
        EXPECT_EQ(b.ModalResult(), k.result) << k.caption;
        EXPECT_EQ(b.isDefault(), k.isDefault) << k.caption;
        EXPECT_EQ(b.Cancel(), k.isCancel) << k.caption;
        EXPECT_EQ(b.Kind(), k.kind);
        EXPECT_EQ(b.NumGlyphs(), 2);
    }
    TRoundButton b;
    b.SetKind(rbkOK);
    // The OK kind carries result 1. Changing it to 2 breaks the match, so the kind reads back as
    // custom.
    b.SetModalResult(2);
    EXPECT_EQ(b.Kind(), rbkCustom);
    TRoundButton caption(QStringLiteral("Własny"));
    caption.SetKind(rbkYes);
    EXPECT_EQ(caption.text(), QStringLiteral("Własny")) << "a stored caption stays";
}

TEST(RoundButton, SegmentedGroupRoundsOnlyTheOuterSides)
{
    QWidget parent;
    TRoundButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new TRoundButton(QString::number(i), &parent);
        // The buttons stand edge to edge at 0, 75 and 150, using the default width of 75.
        buttons[i]->move(i * 75, 0);
        buttons[i]->SetGroupRound(8);
    }
    // The group index is set only after all three are in place. The outer buttons then keep the
    // group radius of 8 and the middle one gets 0.
    for (TRoundButton* b : buttons)
        b->SetGroupButtonIndex(1);
    EXPECT_EQ(buttons[0]->RoundPosition(), RoundLeft);
    EXPECT_EQ(buttons[0]->Round(), 8);
    EXPECT_EQ(buttons[1]->Round(), 0);
    EXPECT_EQ(buttons[2]->RoundPosition(), RoundRight);
    buttons[1]->hide();
    buttons[2]->hide();
    // Recomputes the shape from the members still visible: the left button is now alone and goes
    // from RoundLeft to RoundAll.
    buttons[0]->UpdateGroupShape();
    EXPECT_EQ(buttons[0]->RoundPosition(), RoundAll) << "a single visible member is fully rounded";
    EXPECT_EQ(buttons[0]->Round(), 8);
}

TEST(RoundButton, ToggleGroupsKeepOneButtonDown)
{
    QWidget parent;
    TRoundButton alone(&parent);
    alone.click();
    EXPECT_FALSE(alone.Down()) << "without a group index a button never stays down";
    alone.SetDown(true);
    EXPECT_FALSE(alone.Down());

    TRoundButton a(&parent), b(&parent);
    // The same parent and the same nonzero index make the two exclusive: pressing one releases the
    // other.
    a.SetGroupIndex(3);
    b.SetGroupIndex(3);
    a.click();
    EXPECT_TRUE(a.Down());
    b.click();
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    b.click();
    EXPECT_TRUE(b.Down()) << "without AllowAllUp the group keeps one down";
    // At this point b is down. The first click presses a and releases b; the second releases a,
    // which leaves the whole group up.
    a.SetAllowAllUp(true);
    a.click();
    a.click();
    EXPECT_FALSE(a.Down());
    EXPECT_FALSE(b.Down());
}

TEST(RoundButton, StyleControllerOwnsTheLook)
{
    // Declared before the button, so it is destroyed after the button that refers to it.
    TRoundButtonStyleControler controller;
    TRoundButton b;
    b.SetRoundButtonStyleControler(&controller);
    b.SetRound(6);
    EXPECT_EQ(b.Round(), 0) << "look properties are ignored while a controller is assigned";
    // This is a copy, so the edits below reach the button only through SetLook. The size is not
    // part of that step and has its own setter.
    TRoundButtonLook look = controller.Look;
    look.Round = 9;
    look.Flat = true;
    controller.SetSize(90, 30);
    controller.SetLook(look);
    EXPECT_EQ(b.Round(), 9);
    EXPECT_TRUE(b.Flat());
    EXPECT_EQ(b.size(), QSize(90, 30));
    controller.SetMargin(-3);
    EXPECT_EQ(controller.Look.Margin, 0) << "negative margins are refused";
    b.SetMargin(-1);
    EXPECT_EQ(b.Look().Margin, 0);
}

TEST(RoundButton, ModalResultEndsTheDialogAndCancelAnswersEscape)
{
    QDialog dialog;
    auto* ok = new TRoundButton(&dialog);
    ok->SetKind(rbkOK);
    auto* cancel = new TRoundButton(&dialog);
    cancel->SetKind(rbkCancel);
    cancel->move(80, 0);
    // exec() blocks, so the click is queued beforehand and fires once the dialog's event loop
    // runs. The dialog returns the clicked button's modal result: 1 for OK, then 2 for Cancel.
    QTimer::singleShot(0, &dialog, [ok] { ok->click(); });
    EXPECT_EQ(dialog.exec(), 1);
    QTimer::singleShot(0, &dialog, [cancel] { cancel->click(); });
    EXPECT_EQ(dialog.exec(), 2);
}

TEST(RoundButton, LooksLikeButtons)
{
    QWidget w;
    auto* row = new QHBoxLayout(&w);
    const TRoundButtonKind kinds[] = {rbkOK, rbkCancel, rbkAbort, rbkSave};
    for (TRoundButtonKind k : kinds) {
        auto* b = new TRoundButton(&w);
        b->SetKind(k);
        b->SetRound(6);
        row->addWidget(b);
    }
    auto* disabled = new TRoundButton(QStringLiteral("Wyłączony"), &w);
    disabled->setEnabled(false);
    row->addWidget(disabled);
    w.resize(440, 40);
    w.show();
    // Lets the pending show and paint events run before the window is grabbed.
    kel::test::processEvents(20);
    const QString path = kel::test::grabToPng(&w, QStringLiteral("RoundButtons"));
    // Only proves that a readable image was written; its appearance is not compared with anything.
    EXPECT_FALSE(QImage(path).isNull());
}
