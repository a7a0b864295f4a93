#include "ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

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

// The room the window takes with its frame: before the first show the
// frame is not known yet and the window's own size stands in.
QSize outerSize(const QWidget* window)
{
    const QSize frame = window->frameGeometry().size();
    return frame.isValid() && !frame.isEmpty() ? frame.expandedTo(window->size()) : window->size();
}

} // namespace

void MoveInsideScreen(QWidget* window, const QPoint& topLeft)
{
    window->move(PointInsideScreen(topLeft, outerSize(window)));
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
    QSize frame = window->frameGeometry().size() - window->size();
    if (!window->testAttribute(Qt::WA_WState_Created) || frame.isEmpty()) {
        const int border = 2 * std::max(1, window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        frame = frame.expandedTo(QSize(border, title + border));
    }
    const QSize room = (area.size() - frame).expandedTo(window->minimumSize());
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);
    const QSize outer = size + frame;
    const QPoint topLeft(area.left() + std::max(0, (area.width() - outer.width()) / 2),
                         area.top() + std::max(0, (area.height() - outer.height()) / 2));
    window->move(topLeft);
}
