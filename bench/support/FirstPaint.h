#pragma once
// Time from now to the first paint of a list window's grid: what a user
// waits for between asking for the window and seeing rows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>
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

// Runs the event loop until the widget has painted once more.
inline void WaitForPaint(QWidget& Viewport)
{
    PaintWatch watch;
    Viewport.installEventFilter(&watch);
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Viewport.removeEventFilter(&watch);
}

// Types Text into a list's filter box and returns the milliseconds from the
// end of the typing pause (the list's filter timer, which then runs the
// query) to the repaint of the grid: what a keystroke costs beyond the
// pause the list waits for on purpose.
inline qint64 FilterToRepaint(QLineEdit& Box, QTimer& Pause, QWidget& Viewport, const QString& Text)
{
    bool ran = false;
    const auto noted = QObject::connect(&Pause, &QTimer::timeout, [&] { ran = true; });
    PaintWatch watch;
    QElapsedTimer t;
    t.start();
    Box.setText(Text);
    while (!ran)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    Viewport.installEventFilter(&watch);
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Viewport.removeEventFilter(&watch);
    QObject::disconnect(noted);
    return t.elapsed() - Pause.interval();
}

// A over B with two decimals, as the benchmarks print their ratios (B
// taken as at least 1 ms).
inline QString Ratio(qint64 A, qint64 B)
{
    return QString::number(double(A) / double(qMax<qint64>(B, 1)), 'f', 2);
}

// One figure against its target, as the list benchmarks print them:
// "name: 123 ms (target under 300 ms)" and "  (over)" when missed.
// True when the target is met.
inline bool Report(QTextStream& Out, const char* Name, qint64 Ms, qint64 TargetMs, const QString& Note = {})
{
    Out << Name << ": " << Ms << " ms (target under " << TargetMs << " ms)" << (Ms < TargetMs ? "" : "  OVER");
    if (!Note.isEmpty())
        Out << " " << Note;
    Out << "\n";
    return Ms < TargetMs;
}

} // namespace kel::bench
