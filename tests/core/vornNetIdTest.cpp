#include "core/vornNetId.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

TEST(vornNetId, ComputerNameIsTheSystemName)
{
    const QString system = QSysInfo::machineHostName();
    ASSERT_FALSE(system.isEmpty());
    EXPECT_EQ(GetLocalComputerName(), system);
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
