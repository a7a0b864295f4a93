#pragma once
// One statement run on a server session of its own while the event loop
// goes on, for a value a window shows beside a large list (the footer's
// sums of the whole list) that the server takes a while to compute: the
// list's first rows and the window do not wait for it, and the server
// computes it while the window paints them.
#include "Connection.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSocketNotifier;

namespace kel::db {

class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    // The session is opened like Settings's connection, at the first start.
    explicit BackgroundQuery(const Connection& Like, QObject* parent = nullptr);
    ~BackgroundQuery() override;

    // Sends Sql with its :NAME parameters bound from Values (by name, in
    // any case), after cancelling a statement still running. Throws
    // DbError when the session cannot be opened or the statement not sent.
    void start(const QString& Sql, const QHash<QString, QVariant>& Values);
    // Stops the running statement; neither signal follows for it.
    void cancel();
    bool running() const { return m_running; }

signals:
    // The first row of the answer, each value as its text (Null as a null
    // QString); an answer without rows gives an empty list.
    void finished(const QStringList& Row);
    void failed(const QString& Message);

private:
    void readable();

    std::unique_ptr<Connection> m_session;
    QSocketNotifier* m_notifier = nullptr;
    bool m_running = false;
};

} // namespace kel::db
