/*
 * Listens on a free loopback port and answers HTTP requests on a thread the constructor starts.
 * run() accepts one connection at a time; handle() reads the request head, calls the observer,
 * records the request, picks an answer and sends it. Routes, requests, proxy settings and the
 * observer are shared with the test's thread under m_mutex. m_stop ends the accept, read and delay
 * loops, so that the destructor can join the thread.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kel::test {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// send() may take only part of the data, so the loop goes on from what was sent. MSG_NOSIGNAL
// turns a client that has hung up into a failed call, where SIGPIPE would by default end the test
// program.
void sendAll(int socket, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(socket, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname() below reads back which.
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because run() needs the listening socket. m_port is not written after this, so
    // it is read without the lock.
    m_thread = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // An idle thread sees this within one 50 ms poll. It is joined before the listener is closed,
    // so it never polls a closed descriptor.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LocalHttpServer::serve(const QByteArray& path, const HttpReply& reply)
{
    std::lock_guard lock(m_mutex);
    m_routes.insert(path, reply);
}

// Forgets the answers and the recorded requests; proxy mode and the observer stay.
void LocalHttpServer::clear()
{
    std::lock_guard lock(m_mutex);
    m_routes.clear();
    m_requests.clear();
}

void LocalHttpServer::actAsProxy(const QByteArray& user, const QByteArray& password)
{
    std::lock_guard lock(m_mutex);
    m_proxy = true;
    m_proxyCredentials = "Basic " + (user + ':' + password).toBase64();
}

void LocalHttpServer::onRequest(std::function<void(const HttpRequestSeen&)> Observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(Observer);
}

QList<HttpRequestSeen> LocalHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<QByteArray> LocalHttpServer::pathsAsked() const
{
    // requests() takes the lock and returns a copy; holding the lock here as well would deadlock,
    // as the mutex is not recursive.
    QList<QByteArray> paths;
    for (const HttpRequestSeen& r : requests())
        paths << r.Path;
    return paths;
}

void LocalHttpServer::run()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        handle(client);
        ::close(client);
    }
}

void LocalHttpServer::handle(int client)
{
    QByteArray head;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!head.contains("\r\n\r\n") && std::chrono::steady_clock::now() < deadline && !m_stop) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, n);
    }
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    if (lines.isEmpty())
        return;
    HttpRequestSeen seen;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    seen.Method = requestLine.value(0);
    seen.Target = requestLine.value(1);
    seen.Path = seen.Target;
    if (seen.Path.startsWith("http://") || seen.Path.startsWith("https://")) {
        const qsizetype slash = seen.Path.indexOf('/', seen.Path.indexOf("//") + 2);
        seen.Path = slash < 0 ? QByteArray("/") : seen.Path.mid(slash);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            seen.Headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }

    HttpReply reply;
    std::function<void(const HttpRequestSeen&)> observer;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the observer runs without the lock and may itself call serve() or
        // requests(). The route is looked up afterwards, so an answer it sets already counts for
        // this request, which is recorded only once it returns.
        observer = m_observer;
    }
    if (observer)
        observer(seen);
    {
        std::lock_guard lock(m_mutex);
        m_requests << seen;
        const bool absolute = seen.Target != seen.Path;
        if (m_proxy && (!absolute || seen.Headers.value("proxy-authorization") != m_proxyCredentials))
            reply = HttpReply{407, "proxy credentials required"};
        else
            reply = m_routes.value(seen.Path, HttpReply{404, "not found"});
    }
    // Sleeps in 20 ms steps to notice m_stop: a DelayMs of 50 takes three steps, at least 60 ms.
    // The lock is free meanwhile.
    for (int waited = 0; waited < reply.DelayMs && !m_stop; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + reasonOf(reply.Status) + "\r\n";
    answer += "Content-Type: " + reply.ContentType + "\r\n";
    answer += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n";
    if (reply.Status == 407)
        answer += "Proxy-Authenticate: Basic realm=\"test\"\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += reply.Body;
    sendAll(client, answer);
    ::shutdown(client, SHUT_WR);
}

} // namespace kel::test
