#pragma once

// A popup menu that can also be handed to controls which take only a plain
// menu (a drop-down button's menu, QToolButton::setMenu).

#include <QMenu>
#include <QPointer>

class TvorndxBarPopupMenu;

// The plain-menu face of a TvorndxBarPopupMenu. It holds no items of its own:
// whenever it is about to show, it shows the bar menu's current actions (the
// same QAction objects, so a choice triggers the bar menu's handlers), and
// Popup opens the bar menu itself.
class TPopupMenu2dxBar : public QMenu {
    Q_OBJECT
public:
    TPopupMenu2dxBar(TvorndxBarPopupMenu* BarMenu, QWidget* Owner);

    TvorndxBarPopupMenu* barMenu() const { return m_barMenu; }
    // Pops up the bar menu at the point instead of this one.
    void Popup(const QPoint& Pos);

private:
    void takeOverActions();

    QPointer<TvorndxBarPopupMenu> m_barMenu;
};

class TvorndxBarPopupMenu : public QMenu {
    Q_OBJECT
public:
    // The companion is created with the same owner and is named after this
    // menu with "_" appended; renaming the menu renames the companion.
    explicit TvorndxBarPopupMenu(QWidget* Owner = nullptr);
    ~TvorndxBarPopupMenu() override;

    TPopupMenu2dxBar* companion() const { return m_companion; }

private:
    QPointer<TPopupMenu2dxBar> m_companion;
};
