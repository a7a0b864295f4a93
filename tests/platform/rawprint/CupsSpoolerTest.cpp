// The raw printer on the system's spooler: the test run's own CUPS
// scheduler (scripts/cupstest.sh) with raw queues whose device is a file.
#include "platform/rawprint/RAWPrinter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs jobs through a real scheduler and compares the bytes that reached the queue's file. The
// environment names the server and the directory of those files.
class Cups : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before the first call into CUPS: it reads the server once.
        if (!qEnvironmentVariableIsEmpty("KEL_TEST_CUPS_SERVER"))
            qputenv("CUPS_SERVER", qgetenv("KEL_TEST_CUPS_SERVER"));
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no job goes to some other
        // print server.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("KEL_TEST_CUPS_SERVER"))
            << "run through scripts/test, which starts the test print scheduler";
        out = QString::fromLocal8Bit(qgetenv("KEL_TEST_CUPS_OUT"));
    }
    QString file(const QString& Queue) const { return out + QLatin1Char('/') + Queue + QStringLiteral(".prn"); }
    // What the queue's device got once it holds at least Size bytes (the
    // scheduler prints in the background).
    QByteArray printed(const QString& Queue, qsizetype Size) const
    {
        // Reads the file again every 50 ms for up to ten seconds. On timeout it returns what it
        // has, and the caller's comparison then shows the difference. A Size of 0 returns after
        // the first look.
        QElapsedTimer t;
        t.start();
        QByteArray bytes;
        while (t.elapsed() < 10000) {
            QFile f(file(Queue));
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
            if (bytes.size() >= Size)
                break;
            QThread::msleep(50);
        }
        return bytes;
    }
    QString out;
};

} // namespace

TEST_F(Cups, ARawJobReachesTheDefaultQueueByteForByte)
{
    TRAWPrinter raw;
    EXPECT_TRUE(raw.SelectDefaultPrinter());
    EXPECT_EQ(raw.PrinterName, QStringLiteral("igla"));
    // The file may already hold earlier output, so its size is noted and the comparison starts
    // from there.
    const qsizetype before = printed(QStringLiteral("igla"), 0).size();
    raw.DocumentTitle = QStringLiteral("KP");
    ASSERT_TRUE(raw.BeginDoc());
    // The length is given because the data contains a zero byte, which must arrive like the rest.
    const QByteArray line("\x1B\x21\x04\xB3\x00\xFF", 6);
    EXPECT_TRUE(raw.WriteLine(line));
    EXPECT_TRUE(raw.NewPage());
    ASSERT_TRUE(raw.EndDoc());
    // WriteLine adds 0A 0D after the data and NewPage adds 0C, so nine bytes are expected for the
    // six written.
    const QByteArray want = line + QByteArray("\x0A\x0D\x0C");
    EXPECT_EQ(printed(QStringLiteral("igla"), before + want.size()).mid(before), want);
}

TEST_F(Cups, ANamedQueueGetsTheJobAndAnUnknownOneCannotBeOpened)
{
    TRAWPrinter raw;
    raw.PrinterName = QStringLiteral("wybrana");
    ASSERT_TRUE(raw.BeginDoc());
    EXPECT_TRUE(raw.WriteLine("wybrana"));
    ASSERT_TRUE(raw.EndDoc());
    // Seven letters and the two bytes of the line end make 9. The whole file is compared, so no
    // other test may print to this queue.
    EXPECT_EQ(printed(QStringLiteral("wybrana"), 9), QByteArray("wybrana\n\r"));

    TRAWPrinter none;
    none.PrinterName = QStringLiteral("nie-ma-takiej");
    EXPECT_FALSE(none.BeginDoc());
    EXPECT_EQ(none.State(), 0);
}

TEST_F(Cups, AQueueThatRejectsJobsStopsTheJobBeforeItsDocument)
{
    TRAWPrinter raw;
    raw.PrinterName = QStringLiteral("odmowa");
    EXPECT_FALSE(raw.BeginDoc());
    // State 1 means the printer was opened but no document began, unlike the unknown queue above,
    // which leaves 0. Abort is what brings it back to 0.
    EXPECT_EQ(raw.State(), 1);
    EXPECT_FALSE(raw.WriteLine("x"));
    EXPECT_TRUE(raw.Abort());
    EXPECT_EQ(raw.State(), 0);
}

TEST_F(Cups, AnAbortedJobPrintsNothing)
{
    {
        TRAWPrinter raw;
        raw.PrinterName = QStringLiteral("przerwana");
        ASSERT_TRUE(raw.BeginDoc());
        EXPECT_TRUE(raw.WriteLine("half"));
        EXPECT_TRUE(raw.Abort());
    }
    // A new printer object on the same queue: its job must get through after the aborted one, and
    // its seven bytes must be the whole file.
    TRAWPrinter raw;
    raw.PrinterName = QStringLiteral("przerwana");
    ASSERT_TRUE(raw.BeginDoc());
    EXPECT_TRUE(raw.WriteLine("whole"));
    ASSERT_TRUE(raw.EndDoc());
    // The queue's file holds the second job alone.
    EXPECT_EQ(printed(QStringLiteral("przerwana"), 7), QByteArray("whole\n\r"));
}
