#pragma once

// A pair of connected pseudo-terminals made by socat, reachable under two
// paths of the test's choosing (for instance "<folder>/ttyS2" standing for
// COM3): what one end writes the other reads, as over a null-modem cable.

#include <QProcess>
#include <QString>

namespace kel::test {

class PseudoTerminalPair {
public:
    // Starts socat and waits until both paths exist; started() tells
    // whether they did.
    PseudoTerminalPair(const QString& PathA, const QString& PathB);
    ~PseudoTerminalPair();
    PseudoTerminalPair(const PseudoTerminalPair&) = delete;
    PseudoTerminalPair& operator=(const PseudoTerminalPair&) = delete;

    bool started() const { return m_started; }
    const QString& pathA() const { return m_a; }
    const QString& pathB() const { return m_b; }
    // socat's own messages, for a failure report.
    QString diagnostics();

private:
    QString m_a;
    QString m_b;
    QProcess m_socat;
    bool m_started = false;
};

} // namespace kel::test
