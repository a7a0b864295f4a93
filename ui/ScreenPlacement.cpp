#include "ui/ScreenPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>

QPoint PointInsideScreen(const QPoint& topLeft, const QSize& size, QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::screenAt(QRect(topLeft, size).center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return topLeft;
    const QRect area = screen->availableGeometry();
    // Right and bottom first, so that a window larger than the area keeps
    // its title bar and left edge in reach.
    int x = std::min(topLeft.x(), area.right() + 1 - size.width());
    int y = std::min(topLeft.y(), area.bottom() + 1 - size.height());
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    return QPoint(x, y);
}

namespace {

bool frameless(const QWidget* window)
{
    return (window->windowFlags() & Qt::FramelessWindowHint) || !window->isWindow();
}

// True once the window system has told the frame it puts around the window
// (on X11 only after the window manager has framed a shown window).
bool frameKnown(const QWidget* window)
{
    if (frameless(window))
        return true;
    const QWindow* handle = window->windowHandle();
    return handle && !handle->frameMargins().isNull();
}

// The frame around the window's client area: the window system's when
// known; else the frame another window already shown has (the window
// manager frames its windows alike), else the style's title bar and border.
QMargins frameOf(const QWidget* window)
{
    if (frameless(window))
        return {};
    if (frameKnown(window))
        return window->windowHandle()->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !frameless(other) && frameKnown(other))
            return other->windowHandle()->frameMargins();
    const int border = std::max(1, window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(border, title + border, border, border);
}

QSize outerSize(const QWidget* window)
{
    const QMargins m = frameOf(window);
    return window->size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Puts the window's frame at topLeft. A window not made yet, or whose frame
// is known, is moved by its frame (Qt and the window manager put the frame
// there). A window already on the screen whose frame the window manager
// has not told yet would be moved by its client area, title bar off the
// top; it is placed by its client area under the style's frame instead.
void placeFrameAt(QWidget* window, const QPoint& topLeft)
{
    if (!window->testAttribute(Qt::WA_WState_Created) || frameKnown(window)) {
        window->move(topLeft);
        return;
    }
    const QMargins m = frameOf(window);
    window->setGeometry(QRect(topLeft + QPoint(m.left(), m.top()), window->size()));
}

} // namespace

void MoveInsideScreen(QWidget* window, const QPoint& topLeft)
{
    placeFrameAt(window, PointInsideScreen(topLeft, outerSize(window)));
}

void CentreInsideScreen(QWidget* window, const QPoint& centre)
{
    const QSize size = outerSize(window);
    MoveInsideScreen(window, centre - QPoint(size.width() / 2, size.height() / 2));
}

void FitInsideScreen(QWidget* window, const QSize& wanted)
{
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins m = frameOf(window);
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    const QSize room = (area.size() - frame).expandedTo(window->minimumSize());
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);
    const QSize outer = size + frame;
    const QPoint topLeft(area.left() + std::max(0, (area.width() - outer.width()) / 2),
                         area.top() + std::max(0, (area.height() - outer.height()) / 2));
    placeFrameAt(window, topLeft);
}

void KeepInsideScreen(QWidget* window)
{
    if (!window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    // The layout gives the window its least size as the window shows, once
    // its native window is made: a window grown then is placed by its
    // client area, its title bar above where it was put. The size is
    // settled before.
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    const QRect frameNow(window->frameGeometry().topLeft(), outerSize(window));
    QScreen* screen = QGuiApplication::screenAt(frameNow.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins m = frameOf(window);
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    const QSize size = window->size().boundedTo(area.size() - frame).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // A window never placed is left to the window manager, which places it
    // on the screen.
    if (!window->testAttribute(Qt::WA_Moved) && !window->testAttribute(Qt::WA_WState_Created))
        return;
    // While the frame is not known the frame's corner is the client's: the
    // window then goes down by its title bar where it stands at the top.
    const QPoint at = PointInsideScreen(frameNow.topLeft(), size + frame, screen);
    if (at != frameNow.topLeft() || !frameKnown(window))
        placeFrameAt(window, at);
}

void KeepInsideScreenOnceFramed(QWidget* window)
{
    if (!window->isWindow() || frameless(window))
        return;
    // Checked again each moment until the window manager has framed the
    // window (it may also have placed it by then), for a few seconds at
    // most; a window framed at once is checked now.
    auto check = [window] {
        if (!window->isVisible() || window->isMaximized() || window->isFullScreen())
            return true;
        if (!frameKnown(window))
            return false;
        const QRect frame = window->frameGeometry();
        QScreen* screen = QGuiApplication::screenAt(frame.center());
        if (!screen)
            screen = window->screen();
        if (screen && !screen->availableGeometry().contains(frame))
            KeepInsideScreen(window);
        return true;
    };
    if (check())
        return;
    auto* timer = new QTimer(window);
    timer->setInterval(25);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, window, [timer, tries, check] {
        if (check() || ++*tries >= 200)
            timer->deleteLater();
    });
    timer->start();
}
