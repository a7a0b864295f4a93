#pragma once

// A small HTTP server on 127.0.0.1 for tests of the program's downloads:
// it serves the answers a test gives it by path, records what it was
// asked, can stall before answering, and can act as a proxy that demands
// Proxy-Authorization. It runs on a thread of its own, so a client that
// blocks the test's thread is served; one request at a time, each on a
// connection of its own.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace kel::test {

struct HttpReply {
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "text/plain";
    int DelayMs = 0;  // waits this long before the first byte of the answer
};

struct HttpRequestSeen {
    QByteArray Method;
    QByteArray Target;  // as sent: a path, or an absolute address through a proxy
    QByteArray Path;    // the path alone
    QMap<QByteArray, QByteArray> Headers;  // names in lower case
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // The answer for a path; a path without one gets 404.
    void serve(const QByteArray& path, const HttpReply& reply);
    void serve(const QByteArray& path, const QByteArray& body) { serve(path, HttpReply{200, body}); }
    void clear();
    // From now on every request must name an absolute address (as sent to
    // a proxy) and carry these Basic credentials; others get 407.
    void actAsProxy(const QByteArray& user, const QByteArray& password);

    // Called on the server's thread for each request, before it is answered
    // (while the client waits for the answer).
    void onRequest(std::function<void(const HttpRequestSeen&)> Observer);

    QList<HttpRequestSeen> requests() const;
    QList<QByteArray> pathsAsked() const;

private:
    void run();
    void handle(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QMap<QByteArray, HttpReply> m_routes;
    QList<HttpRequestSeen> m_requests;
    bool m_proxy = false;
    QByteArray m_proxyCredentials;
    std::function<void(const HttpRequestSeen&)> m_observer;
    std::thread m_thread;
};

} // namespace kel::test
