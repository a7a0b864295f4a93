/*
 * Writes the outcome of sections to a result file and to a monthly log. Open must come before any
 * write; it empties the result file but appends to the log. Successes and failures are formatted
 * once and the same bytes go to both files, the result first, while the header goes to the log
 * alone. Errors in opening, writing or an explicit Close are thrown as TOutputError, whereas the
 * destructor closes silently what is still open.
 */
#include "fiscal/fiskgate/ResultFiles.h"

#include "platform/base/CodePage.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel::fiscal {

namespace {

const QByteArray LineEnd("\r\n");

int openOwnerOnly(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    // The mode given here counts only when the file is created, so an existing file needs the
    // check below.
    const int fd = ::open(name.constData(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw TOutputError(std::string("cannot open ") + name.constData() + ": " + std::strerror(errno));
    // A file left by an earlier version may be wider open; narrowing it is
    // best effort (the file may belong to someone else).
    struct stat st {};
    // Any permission bit for group or others triggers the change, so 0644 becomes 0600. Devices
    // and pipes are left alone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    return fd;
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // One write may take only part of the bytes: if 60 of 100 are taken, the loop goes on with
        // the last 40. An interrupted call is repeated, and a count of 0 is an error, since it
        // would otherwise loop forever.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw TOutputError(std::string("write failed: ") + std::strerror(errno));
        data += n;
        left -= n;
    }
}

QByteArray lines(const QStringList& texts)
{
    QByteArray bytes;
    for (const QString& text : texts)
        bytes += ToCp1250Lossy(text) + LineEnd;
    return bytes;
}

} // namespace

QString TResultFiles::LogFileName(const QDate& today)
{
    // The month has no leading zero: a day in March 2024 gives "3_2024_logs.txt".
    return QStringLiteral("%1_%2_logs.txt").arg(today.month()).arg(today.year());
}

TResultFiles::~TResultFiles()
{
    if (m_result >= 0)
        ::close(m_result);
    if (m_log >= 0)
        ::close(m_log);
}

void TResultFiles::Open(const QString& folder, const QDate& today)
{
    const QDir dir(folder);
    // Stored at once, so the destructor still closes it when opening the log throws.
    m_result = openOwnerOnly(dir.absoluteFilePath(QString::fromLatin1(ResultFileName)), O_TRUNC);
    m_log = openOwnerOnly(dir.absoluteFilePath(LogFileName(today)), O_APPEND);
}

void TResultFiles::Close()
{
    const int result = m_result;
    const int log = m_log;
    // Cleared before closing, so the destructor does not close the same descriptors again after a
    // throw. Both closes are tried even when the first fails.
    m_result = m_log = -1;
    const bool resultClosed = result < 0 || ::close(result) == 0;
    const bool logClosed = log < 0 || ::close(log) == 0;
    if (!resultClosed || !logClosed)
        throw TOutputError(std::string("close failed: ") + std::strerror(errno));
}

void TResultFiles::WriteLogHeader(const QDateTime& now, const QString& instruction)
{
    QStringList header;
    header << QStringLiteral("---------------|||| ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  + QStringLiteral(" ||||------------------------")
           << QStringLiteral("---------------<><> WEJSCIE <><>------------------------") << QString()
           << instruction << QString()
           << QStringLiteral("---------------<><> WYJSCIE <><>------------------------") << QString();
    writeLog(lines(header));
}

void TResultFiles::WriteSuccess(const QStringList& texts)
{
    // The first line "0" marks success; without texts it is the only line.
    const QByteArray bytes = lines(QStringList{QStringLiteral("0")} + texts);
    writeResult(bytes);
    writeLog(bytes);
}

void TResultFiles::WriteFailure(const QStringList& messages)
{
    // A failure starts with "1" and, unlike a success, ends with an empty line.
    const QByteArray bytes = lines(QStringList{QStringLiteral("1")} + messages) + LineEnd;
    writeResult(bytes);
    writeLog(bytes);
}

void TResultFiles::writeResult(const QByteArray& bytes)
{
    writeAll(m_result, bytes);
}

void TResultFiles::writeLog(const QByteArray& bytes)
{
    writeAll(m_log, bytes);
}

} // namespace kel::fiscal
