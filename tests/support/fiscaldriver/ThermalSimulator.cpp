/*
 * Plays a receipt printer on a serial device so that driver tests can script its answers and
 * inspect what it was sent. A thread runs a poll loop that passes bytes one at a time to a small
 * state machine, which collects frames, tracks the current receipt and picks an answer. The
 * setters and getters run on the test's thread, so the state they share with the loop is guarded
 * by one mutex. The destructor stops and joins the thread before it closes the descriptor.
 */
#include "tests/support/fiscaldriver/ThermalSimulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kel::test {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kEnq = 0x05;

// These bodies are compared whole because they carry no checksum. For other frames the last two
// characters are taken as one.
bool fixedBody(const QByteArray& body)
{
    return body == "4$d" || body == "1$d" || body == "3$d" || body == "#s";
}

// XOR of all bytes, seeded with 0xFF. For "0$e" that is 0xFF ^ 0x30 ^ 0x24 ^ 0x65 = 0x8E, so the
// frame carries "8E" after the body.
uint8_t checksum(const QByteArray& body)
{
    uint8_t sum = 0xFF;
    for (char c : body)
        sum ^= uint8_t(c);
    return sum;
}

} // namespace

ThermalSimulator::ThermalSimulator(const QString& Device, int LastReceiptNumber) : m_number(LastReceiptNumber)
{
    m_fd = ::open(QFile::encodeName(Device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return;
    termios t{};
    if (tcgetattr(m_fd, &t) == 0) {
        // Raw mode stops the terminal layer from echoing input, translating line ends or holding
        // bytes back until a newline.
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    // Started last, once the descriptor is ready. If the open failed there is no thread, which is
    // why the destructor tests joinable().
    m_thread = std::thread([this] { run(); });
}

ThermalSimulator::~ThermalSimulator()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void ThermalSimulator::SetBusyAnswers(int Count)
{
    std::lock_guard lock(m_mutex);
    m_busy = Count;
}

void ThermalSimulator::SetSilent(bool Silent)
{
    std::lock_guard lock(m_mutex);
    m_silent = Silent;
}

void ThermalSimulator::SetNumberReplyDelayMs(int Ms)
{
    std::lock_guard lock(m_mutex);
    m_numberDelay = Ms;
}

void ThermalSimulator::run()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 5 ms timeout bounds how long the destructor waits for the loop to notice m_stop.
        if (::poll(&p, 1, 5) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            // The near end closed: a pty reports a hang-up until it is
            // opened again.
            QThread::msleep(2);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i)
            handleByte(buffer[i]);
    }
}

void ThermalSimulator::reply(const QByteArray& bytes)
{
    ssize_t written = 0;
    // A write may take only part of the bytes, so the loop resumes at the first unsent one.
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

void ThermalSimulator::handleByte(char c)
{
    QByteArray answer;
    int delay = 0;
    {
        std::lock_guard lock(m_mutex);
        m_received += c;
        if (m_inFrame) {
            m_frame += c;
            if (m_frame.endsWith(QByteArray(1, kEsc) + '\\')) {
                m_inFrame = false;
                const QByteArray frame = m_frame;
                m_frame.clear();
                m_frames << frame;
                // Drops the two-byte opening and the two-byte terminator.
                const QByteArray inner = frame.mid(2, frame.size() - 4);
                QByteArray body = inner;
                if (!fixedBody(inner)) {
                    body = inner.left(inner.size() - 2);
                    const QByteArray sum = inner.right(2);
                    // A mismatch is recorded, but the frame is still interpreted below.
                    if (inner.size() < 2
                        || sum != QByteArray::number(checksum(body), 16).rightJustified(2, '0').toUpper())
                        m_faults << frame;
                }
                if (body.endsWith("$h")) {
                    m_open = true;
                    m_current = Receipt();
                } else if (body.contains("$l")) {
                    m_current.Lines << body;
                } else if (body == "0$e") {
                    m_open = false;
                    ++m_cancels;
                } else if (body.startsWith("1;0$e") || body.startsWith("1;0;3;8;1;0$e")) {
                    // A closing without an open receipt uses up no number. Starting from 7, the
                    // first closed receipt becomes 8, and so does the number reported next.
                    if (m_open) {
                        m_current.Closing = body;
                        m_current.Number = ++m_number;
                        m_receipts << m_current;
                    }
                    m_open = false;
                } else if (body == "#s" && !m_silent) {
                    answer = QByteArray(1, kEsc) + "P1#X/0/" + QByteArray::number(m_number) + "/AB" + kEsc + '\\';
                    delay = m_numberDelay;
                }
            }
        } else if (c == kEsc) {
            m_inFrame = true;
            m_frame = QByteArray(1, c);
        } else if (c == kEnq) {
            ++m_enq;
            if (!m_silent) {
                // The busy count falls only when an answer is sent. With a count of 2, three ENQs
                // get 0x60, 0x60 and 0x61, and ENQs met while silent leave it alone.
                if (m_busy > 0) {
                    --m_busy;
                    answer = QByteArray(1, char(0x60));
                } else {
                    answer = QByteArray(1, char(0x61));
                }
            }
        } else {
            m_faults << QByteArray(1, c);
        }
        // A frame that does not start with "P" is no frame.
        if (m_inFrame && m_frame.size() == 2 && m_frame[1] != 'P') {
            m_faults << m_frame;
            m_inFrame = false;
            m_frame.clear();
        }
    }
    // Sleeping and writing happen after the lock is released, so a long delay does not block the
    // test's getters.
    if (!answer.isEmpty()) {
        if (delay)
            QThread::msleep(delay);
        reply(answer);
    }
}

QByteArray ThermalSimulator::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QList<QByteArray> ThermalSimulator::Frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

QList<QByteArray> ThermalSimulator::Faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

int ThermalSimulator::EnqCount() const
{
    std::lock_guard lock(m_mutex);
    return m_enq;
}

// Holds closed receipts only; one still open or cancelled does not appear.
QList<ThermalSimulator::Receipt> ThermalSimulator::Receipts() const
{
    std::lock_guard lock(m_mutex);
    return m_receipts;
}

bool ThermalSimulator::ReceiptOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

int ThermalSimulator::LastNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_number;
}

int ThermalSimulator::Cancels() const
{
    std::lock_guard lock(m_mutex);
    return m_cancels;
}

bool ThermalSimulator::WaitForBytes(qsizetype Bytes, int Ms) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Ms) {
        if (Received().size() >= Bytes)
            return true;
        QThread::msleep(5);
    }
    // One last look catches bytes that came during the final sleep, and makes a wait of 0 ms a
    // plain test.
    return Received().size() >= Bytes;
}

} // namespace kel::test
