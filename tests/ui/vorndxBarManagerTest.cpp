/*
 * Checks how a TvorndxBarPopupMenu and its companion work together: the companion takes its name
 * from the menu, dies with it and presents the menu's actions. It can be handed to a tool button
 * as a drop-down, or asked to pop up at a point, in which case the menu itself opens.
 */
#include "ui/vorndxBarManager.h"

#include "tests/support/Offscreen.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(TvorndxBarPopupMenu, CompanionFollowsTheMenuName)
{
    QWidget form;
    auto* menu = new TvorndxBarPopupMenu(&form);
    menu->setObjectName("pmDokumenty");
    TPopupMenu2dxBar* companion = form.findChild<TPopupMenu2dxBar*>("pmDokumenty_");
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion, menu->companion());
    EXPECT_EQ(companion->parent(), &form);   // same owner as the menu

    menu->setObjectName("pmFaktury");
    EXPECT_EQ(companion->objectName(), "pmFaktury_");
    EXPECT_EQ(form.findChild<TPopupMenu2dxBar*>("pmDokumenty_"), nullptr);
}

TEST(TvorndxBarPopupMenu, CompanionGoesWithTheMenu)
{
    QWidget form;
    auto* menu = new TvorndxBarPopupMenu(&form);
    // QPointer turns null when its object is destroyed, so the check after the delete never
    // touches a dangling pointer.
    QPointer<TPopupMenu2dxBar> companion = menu->companion();
    delete menu;
    EXPECT_TRUE(companion.isNull());
}

TEST(TvorndxBarPopupMenu, DropDownButtonPopsTheMenusItems)
{
    QWidget form;
    form.resize(200, 100);
    auto* menu = new TvorndxBarPopupMenu(&form);
    QAction* print = menu->addAction("Drukuj");
    menu->addAction("Podgląd");
    QSignalSpy triggered(print, &QAction::triggered);

    auto* button = new QToolButton(&form);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu->companion());
    form.show();
    kel::test::processEvents();

    // Items added after the hand-over show up too: the companion takes the
    // menu's actions each time it opens.
    menu->addAction("Eksport");

    QStringList shown;
    // Queued beforehand because showMenu blocks; the lambda runs in the menu's own event loop once
    // it has opened.
    QTimer::singleShot(100, [&] {
        TPopupMenu2dxBar* c = menu->companion();
        for (QAction* a : c->actions())
            shown << a->text();
        c->setActiveAction(print);
        // Return triggers the active action and closes the menu, which lets showMenu return.
        QTest::keyClick(c, Qt::Key_Return);
    });
    button->showMenu();   // runs until the menu closes

    EXPECT_EQ(shown, (QStringList{"Drukuj", "Podgląd", "Eksport"}));
    // The companion shows the same QAction objects, so a choice made there reaches the menu's own
    // action once.
    EXPECT_EQ(triggered.count(), 1);
}

TEST(TvorndxBarPopupMenu, PopupAtAPointOpensTheBarMenu)
{
    QWidget form;
    auto* menu = new TvorndxBarPopupMenu(&form);
    menu->addAction("Drukuj");
    menu->companion()->Popup(QPoint(50, 60));
    kel::test::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->companion()->isVisible());
    menu->hide();
}

} // namespace
