/*
 * Runs socat as a child process for as long as the object lives. The constructor blocks for up to
 * 5 s for the start and up to 5 s more for the links; the destructor asks socat to end and kills
 * it after 3 s.
 */
#include "tests/support/PseudoTerminals.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace kel::test {

PseudoTerminalPair::PseudoTerminalPair(const QString& PathA, const QString& PathB)
    : m_a(PathA)
    , m_b(PathB)
{
    m_socat.setProcessChannelMode(QProcess::MergedChannels);
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + PathA, QStringLiteral("pty,raw,echo=0,link=") + PathB});
    if (!m_socat.waitForStarted(5000))
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && m_socat.state() == QProcess::Running) {
        // socat creates the links only after it has started, so a running process alone is not
        // enough.
        if (QFileInfo::exists(PathA) && QFileInfo::exists(PathB)) {
            m_started = true;
            return;
        }
        QThread::msleep(10);
    }
}

PseudoTerminalPair::~PseudoTerminalPair()
{
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(3000)) {
            m_socat.kill();
            m_socat.waitForFinished(3000);
        }
    }
}

QString PseudoTerminalPair::diagnostics()
{
    // Reading empties the buffer, so a second call returns only newer output.
    return QString::fromLocal8Bit(m_socat.readAll());
}

} // namespace kel::test
