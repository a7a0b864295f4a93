/*
 * Swallows mouse, key, shortcut, wheel, context-menu and touch events for the whole application
 * while an object of the class lives: the constructor hangs it on the application object as an
 * event filter and the destructor takes it off.
 */
#include "fiscal/driver/UserInputBlocker.h"

#include <QCoreApplication>
#include <QEvent>

namespace kel::fiscal {

TUserInputBlocker::TUserInputBlocker()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TUserInputBlocker::~TUserInputBlocker()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TUserInputBlocker::eventFilter(QObject*, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    // Timers, paints and the like pass, so the waiting event loop keeps working.
    default:
        return false;
    }
}

} // namespace kel::fiscal
