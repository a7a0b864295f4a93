#include "platform/serial/ComPorts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kel::serial {

QString ComPortDevice(int Com, const QString& DeviceFolder)
{
    if (Com < 1)
        return {};
    const QString folder = DeviceFolder.isEmpty() ? QStringLiteral("/dev") : DeviceFolder;
    return QDir(folder).filePath(QStringLiteral("ttyS%1").arg(Com - 1));
}

bool ComPortPresent(const QString& Device)
{
    if (Device.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(Device);
    // Non-blocking, so that a port waiting for its carrier does not hold
    // the scan; no controlling terminal, so that opening changes nothing.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const bool terminal = ::isatty(fd) == 1;
        ::close(fd);
        return terminal;
    }
    switch (errno) {
    case EBUSY:   // held exclusively by another program
    case EACCES:  // exists, but this user may not open it
    case EPERM:
        return true;
    default:      // ENOENT, ENXIO, ENODEV, EIO (a node without a UART), ...
        return false;
    }
}

QList<int> ScanComPorts(const QString& DeviceFolder, int First, int Last)
{
    QList<int> found;
    for (int n = std::max(First, 1); n <= Last; ++n)
        if (ComPortPresent(ComPortDevice(n, DeviceFolder)))
            found.append(n);
    return found;
}

} // namespace kel::serial
