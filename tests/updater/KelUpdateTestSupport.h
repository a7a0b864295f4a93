#pragma once

// Shared by the update library's tests: a small company database with the
// MIRT columns the updater reads, and a watcher that closes the update's
// result window the moment it is shown.

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kel::test {

enum class MirtColumns { VersionOnly, WithName, WithLock };

// An empty database with a one-row MIRT at the given version.
inline void createMirt(db::Connection& c, int version, MirtColumns columns = MirtColumns::WithLock)
{
    QString ddl = QStringLiteral("CREATE TABLE MIRT (WERSJABAZY integer");
    if (columns != MirtColumns::VersionOnly)
        ddl += QStringLiteral(", AKTUALIZACJA varchar(100) DEFAULT ''");
    if (columns == MirtColumns::WithLock)
        ddl += QStringLiteral(", AKTUALIZACJA_SID integer");
    ddl += QStringLiteral(")");
    c.exec(ddl);
    c.exec(QStringLiteral("INSERT INTO MIRT (WERSJABAZY) VALUES (%1)").arg(version));
    c.exec(QStringLiteral("CREATE TABLE RUNLOG (ID serial PRIMARY KEY, NAME text, SID integer, HOLDER text)"));
}

inline QVariant scalar(db::Connection& c, const QString& sql)
{
    return value(c, sql);
}

// Watches for a visible top-level window of the given object name and
// hands it to a callback once; the default callback presses its button.
class WindowWatcher : public QObject {
public:
    WindowWatcher(const QString& objectName, std::function<void(QWidget*)> onShown = {})
        : m_name(objectName), m_onShown(std::move(onShown))
    {
        connect(&m_timer, &QTimer::timeout, this, &WindowWatcher::poll);
        m_timer.start(10);
    }
    int seen() const { return m_seen; }
    QString memoText() const { return m_memo; }
    int caretPosition() const { return m_caret; }

private:
    void poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != m_name || !w->isVisible() || w == m_last)
                continue;
            m_last = w;
            ++m_seen;
            if (auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("memoUpdate"))) {
                m_memo = memo->toPlainText();
                m_caret = memo->textCursor().position();
            }
            if (m_onShown)
                m_onShown(w);
            else if (auto* d = qobject_cast<QDialog*>(w))
                d->accept();
        }
    }
    QString m_name;
    std::function<void(QWidget*)> m_onShown;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_seen = 0;
    QString m_memo;
    int m_caret = -1;
};

} // namespace kel::test
