#include "core/vornNetId.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The name keys per-computer data, so it is the kernel's host name as the
// system keeps it, without the blanks and line end of the file it is read
// from here.
TEST(vornNetId, ComputerNameIsTheHostNameTheSystemKeeps)
{
    QFile kernel(QStringLiteral("/proc/sys/kernel/hostname"));
    ASSERT_TRUE(kernel.open(QIODevice::ReadOnly));
    const QString system = QString::fromLocal8Bit(kernel.readAll()).trimmed();
    ASSERT_FALSE(system.isEmpty());
    EXPECT_EQ(GetLocalComputerName(), system);
    EXPECT_EQ(GetLocalComputerName(), GetLocalComputerName().trimmed());
}

TEST(vornNetId, NetHostNameIsNeverEmptyWhenTheComputerHasAName)
{
    // The lookup may fail on a machine without a resolver entry for itself;
    // then the computer's own name stands in.
    const QString name = GetNetHostName();
    EXPECT_FALSE(name.isEmpty());
}

TEST(vornNetId, ExceptionKeepsItsText)
{
    ENetIDException e(NetIDErrorText());
    EXPECT_EQ(e.message(), QStringLiteral("Błąd pobierania HOSTNAME: nie mogę znnaleźć odpowiedniej wersji WINSOCK."));
}

} // namespace
