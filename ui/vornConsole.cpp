#include "vornConsole.h"

#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <iconv.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// How long a program may go on after it closed its output.
constexpr int kFinishTimeoutMs = 5000;

thread_local QString t_lastError;

// Decodes the program's output chunk by chunk; a character split between two
// chunks is completed by the next one.
class OutputDecoder {
public:
    explicit OutputDecoder(TConsoleEncoding encoding)
        : m_encoding(encoding)
        , m_local(QStringDecoder::System)
    {
        if (m_encoding == TConsoleEncoding::Oem852)
            m_iconv = iconv_open("UTF-8", "CP852");
    }
    ~OutputDecoder()
    {
        if (m_iconv != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_iconv);
    }
    OutputDecoder(const OutputDecoder&) = delete;
    OutputDecoder& operator=(const OutputDecoder&) = delete;

    QString decode(const QByteArray& bytes)
    {
        if (m_encoding == TConsoleEncoding::Oem852 && m_iconv != reinterpret_cast<iconv_t>(-1))
            return fromCp852(bytes);
        return m_local.decode(bytes);
    }

private:
    // CP852 is one byte per character, so chunks convert independently.
    QString fromCp852(const QByteArray& bytes)
    {
        QByteArray out(bytes.size() * 3 + 4, Qt::Uninitialized);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = static_cast<size_t>(bytes.size());
        char* dst = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        while (inLeft > 0) {
            if (iconv(m_iconv, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
                if (errno == EILSEQ || errno == EINVAL) {
                    // A byte the table does not know: keep going without it.
                    ++in;
                    --inLeft;
                    continue;
                }
                break;
            }
        }
        return QString::fromUtf8(out.constData(), out.size() - static_cast<qsizetype>(outLeft));
    }

    TConsoleEncoding m_encoding;
    QStringDecoder m_local;
    iconv_t m_iconv = reinterpret_cast<iconv_t>(-1);
};

// The memo's line count as a list of lines counts it: a final line break
// opens no new line.
int memoLineCount(QPlainTextEdit* memo)
{
    QTextDocument* doc = memo->document();
    int count = doc->blockCount();
    if (count > 0 && doc->lastBlock().text().isEmpty())
        --count;
    return count;
}

void appendToMemo(QPlainTextEdit* memo, QProgressBar* bar, const QString& text)
{
    if (!memo || text.isEmpty())
        return;
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    memo->moveCursor(QTextCursor::End);
    if (bar) {
        const int lines = memoLineCount(memo);
        bar->setValue(qBound(bar->minimum(), lines, bar->maximum()));
    }
}

void reportStartFailure(const QString& text)
{
    t_lastError = text;
    kel::ui::DialogRequest r;
    r.kind = kel::ui::DialogKind::SystemBox;
    r.caption = QStringLiteral("Błąd");
    r.text = text;
    r.showOk = true;
    RegisterMirtDialogSink();
    kel::ui::messageSink().show(r);
}

} // namespace

bool RunConsoleProcess(const QString& Program, const QStringList& Arguments, QPlainTextEdit* Memo,
                       QProgressBar* ProgressBar, const QProcessEnvironment& Environment,
                       TConsoleEncoding Encoding, const QString& WorkingDirectory)
{
    t_lastError.clear();
    if (Memo)
        Memo->clear();
    if (ProgressBar)
        ProgressBar->setValue(ProgressBar->minimum());

    // One pipe of our own for standard output and error: its end of file
    // tells that the program and everything it started closed the output,
    // whether or not the program is still running.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        reportStartFailure(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const int readEnd = fds[0];
    const int writeEnd = fds[1];
    ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program gets no input, as a program without a console has none: a
    // program that waits for input ends at once instead of hanging.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!Environment.isEmpty())
        process.setProcessEnvironment(Environment);
    if (!WorkingDirectory.isEmpty())
        process.setWorkingDirectory(WorkingDirectory);
    // In the child: the pipe becomes standard output and error, and the
    // child starts a session of its own, without a terminal (a password
    // prompt fails at once instead of waiting for a terminal nobody sees),
    // whose process group a timed-out run is ended with.
    process.setChildProcessModifier([writeEnd] {
        ::dup2(writeEnd, STDOUT_FILENO);
        ::dup2(writeEnd, STDERR_FILENO);
        ::setsid();
    });

    process.start(Program, Arguments, QIODevice::ReadOnly);
    const bool started = process.waitForStarted();
    ::close(writeEnd);
    if (!started) {
        ::close(readEnd);
        reportStartFailure(process.errorString());
        return false;
    }
    const qint64 pid = process.processId();

    // The window may be closed while events run; then the output has
    // nowhere to go but the run goes on.
    QPointer<QPlainTextEdit> memo(Memo);
    QPointer<QProgressBar> bar(ProgressBar);
    OutputDecoder decoder(Encoding);
    QEventLoop loop;
    bool outputClosed = false;
    // One read per wake-up, so that events keep running under a flood of
    // output.
    auto readChunk = [&] {
        char buffer[4096];
        ssize_t n;
        do {
            n = ::read(readEnd, buffer, sizeof buffer);
        } while (n < 0 && errno == EINTR);
        if (n > 0)
            appendToMemo(memo, bar, decoder.decode(QByteArray(buffer, n)));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            outputClosed = true;
    };
    QSocketNotifier notifier(readEnd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        readChunk();
        if (outputClosed) {
            notifier.setEnabled(false);
            loop.quit();
        }
    });
    while (!outputClosed)
        loop.exec();
    notifier.setEnabled(false);
    ::close(readEnd);

    if (process.state() != QProcess::NotRunning) {
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { loop.quit(); });
        QObject::connect(&process, &QProcess::finished, &loop, [&] { loop.quit(); });
        deadline.start(kFinishTimeoutMs);
        while (deadline.isActive() && process.state() != QProcess::NotRunning)
            loop.exec();
    }

    if (process.state() != QProcess::NotRunning) {
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process.kill();
        process.waitForFinished(-1);
        t_lastError = QStringLiteral("Program %1 nie zakończył się w ciągu %2 ms i został przerwany.")
                          .arg(Program)
                          .arg(kFinishTimeoutMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString LastErrorText()
{
    if (!t_lastError.isEmpty())
        return t_lastError;
    if (errno != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}
