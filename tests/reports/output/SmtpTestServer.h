/*
 * The constructor binds and listens before it starts the thread, so port() is valid and a client
 * can connect as soon as the object exists. run() serves one connection at a time through
 * session(), which logs each command and builds a Message from MAIL, RCPT and DATA. The two lists
 * are shared with the test's thread under m_mutex, and the getters hand out copies. A session
 * lasts until QUIT or the end of the connection, so the client must be done before the server is
 * destroyed, or the join waits for it.
 */
#pragma once

// A small SMTP server on 127.0.0.1 for the mail tests: it runs on a thread
// of its own (the sender blocks the test's thread), answers one command at
// a time and keeps what arrived: the commands, the envelope and the
// message text. It may offer STARTTLS (and then refuse to start TLS) and
// may refuse the recipients.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace kel::test {

struct SmtpServerOptions {
    bool offerStartTls = false;
    bool refuseRecipients = false;
};

class SmtpTestServer {
public:
    using Options = SmtpServerOptions;
    SmtpTestServer()
        : SmtpTestServer(Options{})
    {
    }
    explicit SmtpTestServer(Options options)
        : m_options(options)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // Started last, when the socket is listening and the mutex and lists, declared after
        // m_thread, are already constructed.
        m_thread = std::thread([this] { run(); });
    }
    ~SmtpTestServer()
    {
        // Set before the socket is shut down, so a loop just leaving a session stops instead of
        // accepting again. The shutdown wakes a thread blocked in accept.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int port() const { return m_port; }

    struct Message {
        QString from;
        QStringList recipients;
        QByteArray data;
    };
    QStringList commands() const
    {
        std::lock_guard l(m_mutex);
        return m_commands;
    }
    QList<Message> messages() const
    {
        std::lock_guard l(m_mutex);
        return m_messages;
    }
    bool sawCommand(const QString& verb) const
    {
        // Compares prefixes, so "mail" finds "MAIL FROM:<x>". Message text is not searched, since
        // the DATA loop doesn't log its lines as commands.
        for (const QString& c : commands())
            if (c.startsWith(verb, Qt::CaseInsensitive))
                return true;
        return false;
    }

private:
    void run()
    {
        while (!m_stop) {
            const int s = ::accept(m_listen, nullptr, nullptr);
            if (s < 0)
                return;
            session(s);
            ::close(s);
        }
    }
    // The negation is needed because GCC still warns about an unused result after a plain cast to
    // void.
    static void send(int s, const QByteArray& text) { (void)!::write(s, text.constData(), size_t(text.size())); }
    bool readLine(int s, QByteArray& buffer, QByteArray& line)
    {
        // One read may bring several lines or part of one. From "A\r\nB" the caller gets "A", and
        // "B" stays in buffer until its own line end arrives.
        for (;;) {
            const int i = buffer.indexOf("\r\n");
            if (i >= 0) {
                line = buffer.left(i);
                buffer.remove(0, i + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::read(s, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            buffer.append(chunk, int(n));
        }
    }
    void session(int s)
    {
        send(s, "220 kel-test ESMTP\r\n");
        // Shared by the command loop and the DATA loop, so text that arrives in the same read as a
        // command isn't lost.
        QByteArray buffer, line;
        Message current;
        while (readLine(s, buffer, line)) {
            const QString cmd = QString::fromUtf8(line);
            {
                std::lock_guard l(m_mutex);
                m_commands << cmd;
            }
            const QString verb = cmd.section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == u"EHLO") {
                // A hyphen after the code means more lines follow; "250 8BITMIME" with its space
                // ends the reply, so STARTTLS has to be sent in between.
                send(s, "250-kel-test\r\n");
                if (m_options.offerStartTls)
                    send(s, "250-STARTTLS\r\n");
                send(s, "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
            } else if (verb == u"HELO") {
                send(s, "250 kel-test\r\n");
            } else if (verb == u"STARTTLS") {
                send(s, "454 TLS not available\r\n");
            } else if (verb == u"AUTH") {
                send(s, "535 Authentication refused\r\n");
            } else if (verb == u"MAIL") {
                // Starts a fresh envelope, so a second message on the same connection doesn't
                // inherit the first one's recipients.
                current = {};
                current.from = addressOf(cmd);
                send(s, "250 OK\r\n");
            } else if (verb == u"RCPT") {
                if (m_options.refuseRecipients) {
                    send(s, "550 Mailbox unavailable\r\n");
                } else {
                    current.recipients << addressOf(cmd);
                    send(s, "250 OK\r\n");
                }
            } else if (verb == u"DATA") {
                send(s, "354 End data with <CR><LF>.<CR><LF>\r\n");
                QByteArray data;
                while (readLine(s, buffer, line)) {
                    // Tested before the doubled dot is reduced: ".." is a text line holding one
                    // dot, while "." alone ends the message.
                    if (line == ".")
                        break;
                    if (line.startsWith(".."))
                        line.remove(0, 1);
                    data += line + "\r\n";
                }
                current.data = data;
                {
                    // Stored before the reply goes out, so a client that has read "250 Queued"
                    // will find its message in messages().
                    std::lock_guard l(m_mutex);
                    m_messages << current;
                }
                send(s, "250 Queued\r\n");
            } else if (verb == u"QUIT") {
                send(s, "221 Bye\r\n");
                return;
            } else if (verb == u"RSET" || verb == u"NOOP") {
                send(s, "250 OK\r\n");
            } else {
                send(s, "502 Not implemented\r\n");
            }
        }
    }
    static QString addressOf(const QString& cmd)
    {
        // "RCPT TO:<x>" gives "x"; the empty sender "<>" and a command without brackets both give
        // an empty string.
        const int a = cmd.indexOf(QLatin1Char('<'));
        const int b = cmd.indexOf(QLatin1Char('>'), a + 1);
        return a >= 0 && b > a ? cmd.mid(a + 1, b - a - 1) : QString();
    }

    Options m_options;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QStringList m_commands;
    QList<Message> m_messages;
};

} // namespace kel::test
