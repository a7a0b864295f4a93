#pragma once

// Drives a modal dialog that the code under test opens: once a visible
// top-level window of type T appears, the action runs on it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kel::test {

template <typename T>
void whenShown(std::function<void(T*)> action, int attempts = 300)
{
    QTimer::singleShot(10, [action, attempts] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                action(t);
                return;
            }
        }
        if (attempts > 0)
            whenShown<T>(action, attempts - 1);
    });
}

} // namespace kel::test

namespace kel::test {

// The same for a window found by its object name (a class of another
// binary cannot be cast to).
inline void whenShownNamed(const QString& objectName, std::function<void(QWidget*)> action, int attempts = 300)
{
    QTimer::singleShot(10, [objectName, action, attempts] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == objectName && w->isVisible()) {
                action(w);
                return;
            }
        }
        if (attempts > 0)
            whenShownNamed(objectName, action, attempts - 1);
    });
}

} // namespace kel::test
