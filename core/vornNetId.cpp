#include "vornNetId.h"

#include <QHostInfo>
#include <QSysInfo>

#include <netdb.h>
#include <sys/socket.h>

namespace {

QString systemComputerName()
{
    return QSysInfo::machineHostName().trimmed();
}

// The host lookup: the canonical name of the local host name.
QString lookedUpHostName()
{
    const QString local = QHostInfo::localHostName().trimmed();
    if (local.isEmpty())
        return QString();
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const QByteArray name = local.toLocal8Bit();
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return QString();
    QString canonical;
    for (addrinfo* a = found; a && canonical.isEmpty(); a = a->ai_next) {
        if (a->ai_canonname && *a->ai_canonname)
            canonical = QString::fromLocal8Bit(a->ai_canonname);
    }
    freeaddrinfo(found);
    return canonical;
}

QString& givenComputerName()
{
    static QString name;
    return name;
}

} // namespace

ENetIDException::ENetIDException(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString ENetIDException::message() const
{
    return QString::fromUtf8(what());
}

QString NetIDErrorText()
{
    return QStringLiteral("Błąd pobierania HOSTNAME: nie mogę znnaleźć odpowiedniej wersji WINSOCK.");
}

// Each routine falls back on the other's own source once, never on the other
// routine itself, so the two cannot keep calling each other.
QString GetLocalComputerName()
{
    if (!givenComputerName().isEmpty())
        return givenComputerName();
    QString name = systemComputerName();
    if (name.isEmpty())
        name = lookedUpHostName();
    return name;
}

void SetLocalComputerName(const QString& Name)
{
    givenComputerName() = Name.trimmed();
}

QString GetNetHostName()
{
    QString name = lookedUpHostName();
    if (name.isEmpty())
        name = systemComputerName();
    return name;
}
