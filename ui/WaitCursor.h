#pragma once

// The hourglass while an operation of the main thread runs: set on
// construction, put back on every way out of the scope, an exception
// included. Guards nest. Without a GUI application it does nothing.

#include <QGuiApplication>

class TWaitCursor {
public:
    // Shape: the hourglass, or the busy cursor of a report's query.
    explicit TWaitCursor(Qt::CursorShape Shape = Qt::WaitCursor)
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Shape);
    }
    ~TWaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool m_active;
};
