/*
 * Talks to a thermal printer directly over a serial port: builds the byte frames of a receipt,
 * sends them and reads status bytes or the receipt number back. The Thermal* functions are pure
 * text and byte builders, nested as amounts and names into bodies and bodies into frames. The
 * routes at the end open a TThermalPort, send frames with pauses between them and close it again.
 * Status is polled in short rounds without an event loop, while the number query runs a nested one
 * and so needs an event dispatcher in the calling thread.
 */
#include "fiscal/driver/Thermal.h"

#include "fiscal/driver/UserInputBlocker.h"
#include "platform/base/CodePage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <termios.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace kel::fiscal {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kEnq = 0x05;
// Polling rounds of the status waits and of closing, 3 ms each.
constexpr int kRounds = 1201;

QString fixed(double Value, int Decimals)
{
    // The test below asks whether everything besides the sign and the point is a zero: "-0.00" has
    // 3 zeros in 5 characters and loses its sign, "-0.05" has 2 and keeps it.
    QString s = QString::number(Value, 'f', Decimals);
    // "-0.00" reads as a negative amount on the printer.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).count(QLatin1Char('0')) == s.size() - 2)
        s.remove(0, 1);
    return s;
}

// Replaces every comma, also those in names, so "0,5 l" goes out as "0.5 l". It has to run before
// framing, because the checksum is taken over the final bytes.
QByteArray body(const QString& Text)
{
    QByteArray bytes = ToCp1250Lossy(Text);
    bytes.replace(',', '.');
    return bytes;
}

// The serial port of one route, opened at the start and closed before the
// route returns.
class TThermalPort {
public:
    explicit TThermalPort(const TDriverCall& Call) : m_call(Call) {}
    // Does nothing when the route has already closed the port, as Close() drops the object.
    ~TThermalPort() { Close(0); }

    // Route serves as the heading in the error box. After a failure m_port is null again, so
    // Port(), Send() and Poll() must not be called.
    bool Open(const QString& Route)
    {
        m_port = std::make_unique<QSerialPort>();
        m_port->setPortName(m_call.ComDevice());
        m_port->setBaudRate(QSerialPort::Baud9600);
        m_port->setDataBits(QSerialPort::Data8);
        m_port->setParity(QSerialPort::NoParity);
        m_port->setStopBits(QSerialPort::OneStop);
        m_port->setFlowControl(QSerialPort::NoFlowControl);
        if (m_port->open(QIODevice::ReadWrite))
            return true;
        DriverBox(QStringLiteral("Błąd przy otwieraniu portu drukarki\n\n%1\n%2").arg(Route, m_port->errorString()));
        m_port.reset();
        return false;
    }

    QSerialPort& Port() { return *m_port; }

    void Send(const QByteArray& Bytes)
    {
        m_port->write(Bytes);
        // Without a running event loop the write has to be pushed out here; it waits at most one
        // second.
        m_port->waitForBytesWritten(1000);
    }

    // One polling round: the next character when one is waiting, then 3 ms
    // in which the port takes in what arrives.
    std::optional<char> Poll()
    {
        std::optional<char> c;
        char ch = 0;
        if (m_port->bytesAvailable() > 0 && m_port->getChar(&ch))
            c = ch;
        // The wait lets the port fill its buffer without an event loop and ends early when data
        // arrives; the character is then picked up in the next round.
        if (!c)
            m_port->waitForReadyRead(3);
        else
            QThread::msleep(3);
        return c;
    }

    // A non-zero WaitFirstMs pauses before each attempt to close; zero pauses 3 ms after it
    // instead.
    void Close(int WaitFirstMs)
    {
        if (!m_port)
            return;
        // Everything written leaves the port before it closes: discarding
        // the output buffer, as closing used to, dropped the last frame (a
        // cancel, the final ENQ) before it reached the printer.
        if (m_port->isOpen()) {
            // flush() hands Qt's buffer to the system, and tcdrain() then waits until the system
            // has transmitted it; either one alone would leave bytes behind.
            m_port->flush();
            ::tcdrain(m_port->handle());
        }
        for (int round = 0; round < kRounds && m_port->isOpen(); ++round) {
            if (WaitFirstMs)
                QThread::msleep(WaitFirstMs);
            m_port->clear(QSerialPort::Input);
            m_port->close();
            if (!WaitFirstMs)
                QThread::msleep(3);
        }
        m_port.reset();
    }

private:
    const TDriverCall& m_call;
    std::unique_ptr<QSerialPort> m_port;
};

} // namespace

uint8_t ThermalChecksum(const QByteArray& Body)
{
    // Starts from FF and XORs in each byte. For the body "1$h" it runs FF, CE, EA, 82.
    uint8_t sum = 0xFF;
    for (char c : Body)
        sum ^= uint8_t(c);
    return sum;
}

QByteArray ThermalFrame(const QByteArray& Body)
{
    // The checksum covers the body alone, not the escape bytes around it, and is two upper-case
    // hex digits with a leading zero where needed. The body "1$h" becomes ESC P 1$h82 ESC \.
    return QByteArray(1, kEsc) + 'P' + Body + QByteArray::number(ThermalChecksum(Body), 16).rightJustified(2, '0').toUpper()
           + kEsc + '\\';
}

// For short commands that are sent without a checksum, such as the number query and the drawer
// frame.
QByteArray ThermalFixedFrame(const char* Body)
{
    return QByteArray(1, kEsc) + 'P' + QByteArray(Body) + kEsc + '\\';
}

QString ThermalAmount(int64_t Value10000)
{
    const int64_t grosz = GroszHalfAwayFromZero(Value10000);
    // The sign is split off first because integer division would lose it for small amounts: -50
    // grosz is 0 whole units and 50, written as "-0.50".
    const int64_t magnitude = grosz < 0 ? -grosz : grosz;
    const QString text = QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return grosz < 0 ? QLatin1Char('-') + text : text;
}

QString ThermalLineText(const QString& Name)
{
    QString text = Name;
    // The slash separates fields in the line body and the backslash ends a frame, so neither may
    // appear in a name. Each becomes one space, which keeps the length for the cut to 40.
    text.replace(QLatin1Char('/'), QLatin1Char(' '));
    text.replace(QLatin1Char('\\'), QLatin1Char(' '));
    return text.left(40);
}

QByteArray ThermalHeaderBody(int LineCount)
{
    return QByteArray::number(LineCount) + "$h";
}

QByteArray ThermalLineBody(const TPozycjaPF& Item, const QString& Name, const QString& Rate)
{
    // Any non-zero percentage counts, negative ones too. It changes both ends of the body: ";2" in
    // the head and one more field at the tail, which have to go together.
    const bool discount = Item.RabatProc != 0;
    QString text = QString::number(Item.Lp) + (discount ? QStringLiteral(";2$l") : QStringLiteral("$l"));
    text += ThermalLineText(Name) + QLatin1Char('\r') + fixed(Item.Ilosc, 3) + QLatin1Char('\r');
    text += Rate + QLatin1Char('/') + ThermalAmount(Item.Cena) + QLatin1Char('/') + ThermalAmount(Item.Wartosc)
            + QLatin1Char('/');
    if (discount)
        text += fixed(Item.RabatProc, 2) + QLatin1Char('/');
    return body(text);
}

QByteArray ThermalClosingBody(const QString& Terminal, const QString& Footer, double Total, double DiscountPct)
{
    const QString total = fixed(Total, 2);
    QString text;
    // A discount of zero or below takes the short form, which leaves the footer out. In the long
    // form the footer is joined straight to the total, with no separator added here.
    if (DiscountPct > 0)
        text = QStringLiteral("1;0;3;8;1;0$e") + Terminal + QLatin1Char('\r') + Footer + total + QLatin1Char('/')
               + total + QLatin1Char('/') + fixed(DiscountPct, 2) + QLatin1Char('/');
    else
        text = QStringLiteral("1;0$e") + Terminal + QLatin1Char('\r') + total + QLatin1Char('/') + total
               + QLatin1Char('/');
    return body(text);
}

QList<QByteArray> ThermalReceiptFrames(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    QList<QByteArray> frames;
    // The header announces the number of lines, so it has to come from the same list as the line
    // frames that follow.
    frames << ThermalFixedFrame("4$d") << ThermalFrame(ThermalHeaderBody(int(Receipt.Items.size())));
    for (const TPozycjaPF& item : Receipt.Items)
        frames << ThermalFrame(ThermalLineBody(item, Call.Text(item.Nazwa), Call.Text(item.Vat)));
    frames << ThermalFrame(ThermalClosingBody(Call.Text(Call.Config().TERMINAL), Receipt.Footer, Receipt.Total,
                                              Receipt.TotalDiscountPct));
    // Kept as the last frame, after the closing one; any drawer setting other than 1 sends "3$d".
    frames << ThermalFixedFrame(Call.Config().SZUFLADA == 1 ? "1$d" : "3$d");
    return frames;
}

QString ThermalReceiptNumber(const QByteArray& Reply)
{
    // Takes the first field that is wholly a positive number: "abc/0/0012/5" skips "abc" and 0 and
    // gives "12". Fields still holding escape bytes fail to parse and are passed over.
    for (const QByteArray& part : Reply.split('/')) {
        bool ok = false;
        const qlonglong n = part.toLongLong(&ok);
        if (ok && n > 0)
            return QString::number(n);
    }
    return QString();
}

bool CheckConnectionThermal(const TDriverCall& Call)
{
    TThermalPort port(Call);
    if (!port.Open(QStringLiteral("CheckConnection:")))
        return false;
    port.Send(QByteArray(1, kEnq));
    bool answered = false;
    // Up to 1201 rounds of about 3 ms, some 3.6 seconds; a zero byte does not count as an answer.
    for (int round = 0; round < kRounds && !answered; ++round) {
        if (const auto c = port.Poll(); c && *c != 0)
            answered = true;
    }
    port.Close(0);
    return answered;
}

bool PrintPFThermal(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    QThread::msleep(200);
    TThermalPort port(Call);
    if (!port.Open(QStringLiteral("PrintPF:")))
        return false;
    // All frames are built before the first is sent, so only the pauses set the pace on the line.
    const QList<QByteArray> frames = ThermalReceiptFrames(Call, Receipt);
    // Every frame but the drawer's waits 100 ms before it; the drawer frame
    // follows the closing frame's own 100 ms wait.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (i > 0)
            QThread::msleep(100);
        port.Send(frames[i]);
    }
    // Wait until the printer reports the receipt done: ENQ, and again after
    // every status byte, until one has its lowest bit set.
    port.Port().clear(QSerialPort::Input);
    QThread::msleep(100);
    port.Send(QByteArray(1, kEnq));
    // An ENQ goes out after each byte received, not in each round, so a silent printer is not
    // flooded. A status of 10 hex keeps the loop going and 11 hex ends it, after one last ENQ.
    for (int round = 0; round < kRounds; ++round) {
        const auto c = port.Poll();
        if (!c)
            continue;
        const bool done = (uint8_t(*c) & 1) != 0;
        port.Send(QByteArray(1, kEnq));
        if (done)
            break;
    }
    port.Close(0);
    // The result does not depend on the status wait: true means the port opened and the frames
    // were written to it.
    return true;
}

QString NrParagonuThermal(const TDriverCall& Call)
{
    QThread::msleep(200);
    TThermalPort port(Call);
    if (!port.Open(QStringLiteral("NrPar:")))
        return QString();
    // The timer and the nested loop below cannot work in a thread without an event dispatcher.
    if (!QAbstractEventDispatcher::instance()) {
        DriverBox(QStringLiteral("Błąd przy ustawianiu timera\n\nBrak pętli zdarzeń w wątku wywołującym."));
        port.Close(3);
        return QString();
    }
    QByteArray buffer;
    bool complete = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&port.Port(), &QSerialPort::readyRead, &loop, [&] {
        // The reply may come in pieces, so the end mark is searched in all that has arrived; ESC
        // and the backslash can fall into different reads.
        buffer += port.Port().readAll();
        if (buffer.contains("\x1B\\")) {
            complete = true;
            loop.quit();
        }
    });
    timer.start(kNumberQueryTimeoutMs);
    QThread::msleep(100);
    // Send() waits on the port and may already deliver the whole reply. A quit() before exec() has
    // no effect, hence the test of the flag before the loop is entered.
    port.Send(ThermalFixedFrame("#s"));
    // The wait lets the port and the timer run but keeps the user's clicks
    // and keys away, so nothing can start a second print meanwhile.
    if (!complete) {
        TUserInputBlocker blocker;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    // The handler refers to local variables, so it is detached before the port is closed.
    QObject::disconnect(&port.Port(), nullptr, &loop, nullptr);
    port.Close(3);
    QThread::msleep(50);
    // On a timeout a partial reply is discarded, since a number cut short could still parse.
    return complete ? ThermalReceiptNumber(buffer) : QString();
}

// Sends one cancel frame and reads no answer; the caller learns nothing about the outcome beyond
// the box for a port that did not open.
void CancelPFThermal(const TDriverCall& Call, const QString& Route)
{
    TThermalPort port(Call);
    if (!port.Open(Route))
        return;
    QThread::msleep(100);
    port.Send(ThermalFrame(ThermalCancelBody()));
    port.Close(0);
}

} // namespace kel::fiscal
