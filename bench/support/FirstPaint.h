#pragma once
// Time from now to the first paint of a list window's grid: what a user
// waits for between asking for the window and seeing rows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace kel::bench {

// Notes the first paint of the widget it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows the window and returns the milliseconds since Started until the
// viewport has painted once. Started runs from before the window was made,
// so that the query of its constructor counts.
inline qint64 ShowUntilFirstPaint(QWidget& Window, QWidget& Viewport, const QElapsedTimer& Started)
{
    PaintWatch watch;
    Viewport.installEventFilter(&watch);
    Window.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Viewport.removeEventFilter(&watch);
    return Started.elapsed();
}

} // namespace kel::bench
