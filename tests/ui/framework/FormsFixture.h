#pragma once

#include "platform/db/Query.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A goods table of the test's own and a connection to the company database.
class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        conn = kel::test::openCompany();
        conn->exec(QStringLiteral(
            "DROP TABLE IF EXISTS T_TOWAR; DROP SEQUENCE IF EXISTS H9_LIST_RUNS; "
            "CREATE SEQUENCE H9_LIST_RUNS; "
            "CREATE TABLE T_TOWAR (ID serial PRIMARY KEY, NAZWA varchar(100), SYMBOL varchar(30) UNIQUE, "
            "KOD varchar(30), CENA numeric(16,2), UWAGI text)"));
    }

    int insertTowar(const QString& nazwa, const QString& symbol, const QString& cena = QStringLiteral("10.00"))
    {
        kel::db::Query q(*conn, QStringLiteral("INSERT INTO T_TOWAR (NAZWA, SYMBOL, KOD, CENA) "
                                               "VALUES (:N, :S, :K, CAST(:C AS numeric)) RETURNING ID"));
        q.setParam(QStringLiteral("N"), nazwa);
        q.setParam(QStringLiteral("S"), symbol);
        q.setParam(QStringLiteral("K"), QStringLiteral("590") + symbol);
        q.setParam(QStringLiteral("C"), cena);
        q.open();
        return q.field(0).asInteger();
    }

    QVariant value(const QString& sql) { return kel::test::value(*conn, sql); }

    std::unique_ptr<kel::db::Connection> conn;
};

// Runs Action once a modal window is running and ready for input.
inline void whenModal(std::function<void()> Action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, Action, waited] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!kel::test::readyForInput(modal) && waited.elapsed() < kel::test::kActivationWaitMs)
            return;
        timer->stop();
        timer->deleteLater();
        Action();
        // A window the action failed to end fails the test instead of hanging it.
        QPointer<QWidget> guard = modal;
        QTimer::singleShot(3000, qApp, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the modal window is still open";
                guard->close();
                if (auto* d = qobject_cast<QDialog*>(guard.data()))
                    d->done(0);
            }
        });
    });
    timer->start();
}

// While it lives, a modal window that opens (other than Allowed, the
// test's own) fails the test and is closed: an action that should be
// refused cannot hang the test by opening one.
class NoModalWindow {
public:
    explicit NoModalWindow(QWidget* Allowed = nullptr)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [allowed = QPointer<QWidget>(Allowed)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == allowed.data())
                return;
            ADD_FAILURE() << "a modal window opened: " << modal->windowTitle().toStdString();
            modal->close();
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(0);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Shows a window and returns once it is active, as a user's window is
// before he types into it.
inline void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    kel::test::processEvents(30);
    QElapsedTimer waited;
    waited.start();
    while (!kel::test::readyForInput(w) && waited.elapsed() < kel::test::kActivationWaitMs)
        kel::test::processEvents(10);
}

// Types Text into Target as key presses (Polish letters included).
inline void typeText(QWidget* Target, const QString& Text)
{
    for (QChar ch : Text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(Target, &release);
    }
}
