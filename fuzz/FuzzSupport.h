#pragma once

// Shared pieces of the fuzz targets: a quiet Qt core application, the
// input as text, and a file that lives only in memory for the readers that
// take a path.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace kel::fuzz {

// One core application for the whole run (settings, codecs and file
// engines want it) and no log output: a parser's warning on every bad
// input would cost more time than the parsing.
inline void InitQt()
{
    static int argc = 1;
    static char name[] = "kel-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        static QCoreApplication app(argc, argv);
    }
}

inline QByteArray Bytes(const uint8_t* Data, size_t Size)
{
    return QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
}

inline QString Text(const uint8_t* Data, size_t Size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
}

// A file without a name on any disk: its path is /proc/self/fd/N, and it
// disappears with the process, so a crash leaves nothing behind.
class TMemoryFile {
public:
    TMemoryFile() : m_fd(memfd_create("kel-fuzz", 0)) {}
    ~TMemoryFile() { close(m_fd); }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    // Replaces the whole content.
    bool set(const uint8_t* Data, size_t Size)
    {
        if (ftruncate(m_fd, 0) != 0 || lseek(m_fd, 0, SEEK_SET) != 0)
            return false;
        size_t done = 0;
        while (done < Size) {
            const ssize_t n = write(m_fd, Data + done, Size - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return lseek(m_fd, 0, SEEK_SET) == 0;
    }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd;
};

} // namespace kel::fuzz
