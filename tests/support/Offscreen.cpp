/*
 * Helpers for tests that drive real widgets without a user: they run the event loop for a while,
 * tell when a window can take input, and report on its picture, tab order and layout. The layout
 * check measures text with each widget's own font and style, so its findings depend on the
 * platform the test runs on. Nothing here keeps state between calls.
 */
#include "Offscreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace kel::test {

// The body runs before the time is checked, so the default of 0 still gives one full pass.
void processEvents(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    do {
        // processEvents() by itself can leave objects given to deleteLater() waiting when no outer
        // event loop runs, so their deletion is sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < milliseconds);
}

bool readyForInput(const QWidget* window)
{
    return window && window->isVisible() && window->isActiveWindow();
}

bool readyForInput(const QWidget* window, const QElapsedTimer& waited)
{
    // Waiting makes up only for the missing activation: after 5000 ms a visible, inactive window
    // passes, while a null or hidden one still gives false.
    return readyForInput(window) || (window && window->isVisible() && waited.elapsed() >= kActivationWaitMs);
}

QString grabToPng(QWidget* widget, const QString& baseName)
{
    QString dir = qEnvironmentVariable("KEL_TEST_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(dir);
    QString path = QDir(dir).filePath(baseName + QStringLiteral(".png"));
    widget->grab().save(path);
    return path;
}

QString tabChain(QWidget* Window)
{
    QStringList names;
    // The focus chain is a ring, so the walk ends when it comes back to Window, which is itself
    // left out.
    for (QWidget* w = Window->nextInFocusChain(); w && w != Window; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        names << (w->objectName().isEmpty() ? QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()))
                                            : w->objectName());
    }
    return names.join(QLatin1Char(' '));
}

QStringList untidyPlaces(QWidget* window)
{
    QStringList out;
    const QRect inside(QPoint(0, 0), window->size());
    auto check = [&](QWidget* w, const QString& text, int room) {
        // isVisibleTo() asks whether the widget would show if the window did, so pages hidden
        // inside it are passed over.
        if (!w->isVisibleTo(window) || text.isEmpty())
            return;
        const QString name = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
        // A nested widget's position is relative to its parent, so it is mapped to the window's
        // coordinates before the comparison.
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(r))
            out << name + QStringLiteral(" lies outside the window");
        QString plain = text;
        // The mnemonic marker takes no room of its own: "&Save" is measured as "Save".
        plain.remove(u'&');
        // The widest line of the text against the room the widget gives it.
        int widest = 0;
        for (const QString& line : plain.split(u'\n'))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        if (widest > room)
            out << name + QStringLiteral(" is cut (%1 px of text in %2 px)").arg(widest).arg(room);
    };
    // Wrapped and rich text do not fit a line-by-line width measure and are skipped. A negative
    // indent means Qt picks one, so it counts as 0: with contents 100 px wide and margin 2, indent
    // 5 leaves 91 px and indent -1 leaves 96.
    for (QLabel* l : window->findChildren<QLabel*>())
        if (!l->wordWrap() && l->textFormat() != Qt::RichText && l->pixmap().isNull())
            check(l, l->text(), l->contentsRect().width() - 2 * l->margin() - l->indent() * (l->indent() > 0));
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        QStyleOptionButton o;
        o.initFrom(b);
        // Starts from the full width and takes off what the style draws beside the text. A push
        // button 100 px wide with a style margin of 6 and a 16 px icon keeps 100 - 12 - 20 = 68
        // px. Other button kinds, such as tool buttons, are not measured.
        int room = b->width();
        if (qobject_cast<QPushButton*>(b))
            room -= 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, &o, b);
        else if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            room -= b->style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, b)
                + b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, b);
        else
            continue;
        if (!b->icon().isNull())
            room -= b->iconSize().width() + 4;
        check(b, b->text(), room);
    }
    // frameGeometry() includes the title bar and borders, so a frame that sticks out is reported
    // even when the contents fit.
    if (window->isWindow() && window->screen()) {
        const QRect area = window->screen()->availableGeometry();
        if (!area.contains(window->frameGeometry()))
            out << QStringLiteral("the window (%1,%2 %3x%4) is partly off the screen")
                       .arg(window->frameGeometry().x())
                       .arg(window->frameGeometry().y())
                       .arg(window->frameGeometry().width())
                       .arg(window->frameGeometry().height());
    }
    return out;
}

} // namespace kel::test
