/*
 * Maps COM numbers to ttyS device paths and lists the ports that really open. The scan works on a
 * temporary folder, so the machine's own serial devices play no part in the result.
 */
#include "platform/serial/ComPorts.h"

#include "tests/support/PseudoTerminals.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel::serial;

TEST(ComPorts, NumbersMapToTtySDevices)
{
    struct Case {
        int com;
        const char* folder;
        // COM numbers count from 1 and ttyS from 0, so COM3 is ttyS2. An empty folder means /dev,
        // a trailing slash is not doubled, and a number below 1 gives an empty path.
        const char* device;
    } const cases[] = {
        {1, "/dev", "/dev/ttyS0"},
        {3, "/dev", "/dev/ttyS2"},
        {50, "/tmp/porty/", "/tmp/porty/ttyS49"},
        {2, "", "/dev/ttyS1"},
        {0, "/dev", ""},
        {-4, "/dev", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComPortDevice(c.com, QString::fromUtf8(c.folder)), QString::fromUtf8(c.device)) << c.com;
}

TEST(ComPorts, ScanListsTheTerminalsThatOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(ScanComPorts(dir.path()).isEmpty());

    // COM3 and COM7 are the two ends of a pseudo-terminal pair; a plain file
    // in the place of COM5 is no port.
    kel::test::PseudoTerminalPair pair(dir.filePath(QStringLiteral("ttyS2")), dir.filePath(QStringLiteral("ttyS6")));
    ASSERT_TRUE(pair.started()) << pair.diagnostics().toStdString();
    QFile plain(dir.filePath(QStringLiteral("ttyS4")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    EXPECT_EQ(ScanComPorts(dir.path()), (QList<int>{3, 7}));
    // The range 4 to 50 leaves COM3 out.
    EXPECT_EQ(ScanComPorts(dir.path(), 4, 50), (QList<int>{7}));
    EXPECT_FALSE(ComPortPresent(dir.filePath(QStringLiteral("ttyS4"))));
    EXPECT_FALSE(ComPortPresent(QString()));
}
