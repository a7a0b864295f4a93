/*
 * Pairs a bar menu with a plain companion that borrows its actions afresh on each aboutToShow,
 * with guarded pointers both ways so that either may be destroyed first.
 */
#include "vorndxBarManager.h"

namespace {

QString companionName(const QString& menuName)
{
    return menuName.isEmpty() ? QString() : menuName + QLatin1Char('_');
}

} // namespace

TPopupMenu2dxBar::TPopupMenu2dxBar(TvorndxBarPopupMenu* BarMenu, QWidget* Owner)
    : QMenu(Owner)
    , m_barMenu(BarMenu)
{
    connect(this, &QMenu::aboutToShow, this, &TPopupMenu2dxBar::takeOverActions);
}

void TPopupMenu2dxBar::Popup(const QPoint& Pos)
{
    if (m_barMenu)
        m_barMenu->popup(Pos);
}

void TPopupMenu2dxBar::takeOverActions()
{
    // The last opening's actions go first, so changes in the bar menu are followed; removal does
    // not delete the QAction objects.
    const QList<QAction*> own = actions();
    for (QAction* a : own)
        removeAction(a);
    if (m_barMenu)
        addActions(m_barMenu->actions());
}

TvorndxBarPopupMenu::TvorndxBarPopupMenu(QWidget* Owner)
    : QMenu(Owner)
{
    m_companion = new TPopupMenu2dxBar(this, Owner);
    m_companion->setObjectName(companionName(objectName()));
    connect(this, &QObject::objectNameChanged, m_companion.data(),
            [c = m_companion.data()](const QString& name) { c->setObjectName(companionName(name)); });
}

TvorndxBarPopupMenu::~TvorndxBarPopupMenu()
{
    // The companion is parented to the owner, not to this menu, so it would otherwise outlive the
    // menu.
    delete m_companion.data();
}
