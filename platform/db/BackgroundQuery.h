#pragma once
// One statement run on a server session of its own while the event loop
// goes on, for a value a window shows beside a large list (the footer's
// sums of the whole list) that the server takes a while to compute: the
// list's first rows and the window do not wait for it, and the server
// computes it while the window paints them. The session is opened on a
// thread of its own, so that neither the window waits for the server's
// sign-in nor the sign-in for the window.
#include "Connection.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QSocketNotifier;
struct pg_conn;

namespace kel::db {

class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    // The session is opened with the settings of Like, at connectAhead()
    // or at the first start.
    explicit BackgroundQuery(const Connection& Like, QObject* parent = nullptr);
    ~BackgroundQuery() override;

    // Starts opening the session now, so that a statement started later
    // finds it open. Does nothing when it is open or on its way.
    void connectAhead();
    // Sends Sql with its :NAME parameters bound from Values (by name, in
    // any case), after cancelling a statement still running; while the
    // session is being opened, the statement is sent once it is. Throws
    // DbError when the statement cannot be sent; a session that cannot be
    // opened is reported by failed().
    void start(const QString& Sql, const QHash<QString, QVariant>& Values);
    // Takes over a session that has been opened and sends the statement
    // waiting for it, without waiting for the event loop: for a window that
    // runs a long statement of its own meanwhile. start() does so itself.
    void takeArrivedSession();
    // Stops the running statement; neither signal follows for it.
    void cancel();
    bool running() const { return m_running; }

signals:
    // The first row of the answer, each value as its text (Null as a null
    // QString); an answer without rows gives an empty list.
    void finished(const QStringList& Row);
    void failed(const QString& Message);

private:
    struct TStatement {
        QString Sql;
        QByteArray Text;
        std::vector<std::optional<QByteArray>> Values;
    };
    // What the thread that opens the session shares with this object: the
    // session it opened, until the event loop takes it over, and whether
    // this object is gone (the thread then closes the session itself, so
    // that closing a window never waits for a server slow to answer).
    struct TConnectAttempt {
        std::mutex Lock;
        pg_conn* Arrived = nullptr;
        bool OwnerGone = false;
    };
    void beginConnect();
    void adoptSession(const std::shared_ptr<TConnectAttempt>& Attempt);
    void closeSession();
    void send(const TStatement& Statement);
    void sessionFailed(const QString& Message);
    void readable();
    // Whether the running statement answers within the time; reads what came.
    bool answerWithin(int Milliseconds);

    ConnectionSettings m_settings;
    pg_conn* m_session = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<TStatement> m_pending;  // waits for the session to open
    std::shared_ptr<TConnectAttempt> m_attempt;  // the opening on its way
    bool m_connecting = false;
    bool m_running = false;
};

} // namespace kel::db
