// The data-collector export against a simulator of the collector program
// that records its arguments, its working folder and the file it was given.
#include "masterdata/goodstools/Collector.h"

#include "core/MirtSettings.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using kel::Decimal;
using kel::test::recorder;
using kel::ui::ModalResult;
using namespace kel::goodstools;

namespace {

// A missing or unreadable file gives an empty array, the same as an empty file. The test for the
// answer No relies on this to show that the program left no record.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Plays the collector with a shell script. The folder is what ELZABKAT points to and holds the
// script and the exchange file; log receives what the script records. Keeping them apart lets a
// test check that the exchange file is gone from the folder while its copy is still there to be
// compared.
class CollectorExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        ASSERT_TRUE(folder.isValid() && log.isValid());
        WriteSettingString(QStringLiteral("ELZABKAT"), folder.path());
        // With an empty program setting, the export runs ciph8000 from the folder. The settings
        // are written anew for each test because some of them change the program, the folder or
        // the limit.
        WriteSettingString(QStringLiteral("ELZABPROG"), QString());
        // Limit in seconds. 300 is long enough not to interfere; the timeout tests lower it to 1.
        WriteSettingInt(QStringLiteral("ELZABCZAS"), 300);
    }
    // The collector program in ELZABKAT: records, then runs Tail.
    void simulator(const QString& Tail = {})
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("ciph8000"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes one argument per line, then its working folder, then copies the file.
        // It names produkty.txt without a path, so the copy works only if it was started in the
        // right folder. Tail comes last so that the records exist even when it hangs.
        f.write(QStringLiteral("#!/bin/sh\n"
                               "printf '%s\\n' \"$@\" > '%1/args'\n"
                               "pwd > '%1/pwd'\n"
                               "cp produkty.txt '%1/file'\n"
                               "%2\n")
                    .arg(log.path(), Tail)
                    .toUtf8());
        // The script has to be closed before it is run: that flushes its text, and Linux refuses
        // to execute a file that is still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QString logged(const char* name) { return QString::fromUtf8(readAll(QDir(log.path()).filePath(QLatin1String(name)))); }
    bool fileLeft() { return QFile::exists(QDir(folder.path()).filePath(QStringLiteral("produkty.txt"))); }

    QTemporaryDir folder, log;
    // Three rows for the edge cases. The first has a name of 60 characters with Polish letters (16
    // characters repeated four times are 64, cut to 60), longer than the 40 the file takes. The
    // second has neither code nor quantity.
    const QList<TCollectorRow> rows{
        {QStringLiteral("5901234123457"), QStringLiteral("Żółć gęślą jaźń ").repeated(4).left(60),
         Decimal::parseUserText(u"12,5")},
        {QString(), QStringLiteral("Usługa"), std::nullopt},
        {QStringLiteral("1"), QStringLiteral("Śruba"), Decimal::parseUserText(u"1000")},
    };
};

}  // namespace

TEST(CollectorFile, LaysOutTheRowsInCodePage1250)
{
    const QList<TCollectorRow> rows{
        {QStringLiteral("590"), QString(60, QLatin1Char('x')), Decimal::parseUserText(u"12,5")},
        {QString(), QStringLiteral("ąę"), std::nullopt},
        {QStringLiteral("7"), QStringLiteral("A"), Decimal::parseUserText(u"3,000")},
        {QStringLiteral("8"), QStringLiteral("B"), Decimal::parseUserText(u"-2")},
    };
    // A line is code, name, quantity and 0, separated by tabs and ended by CR LF. The name of 60
    // characters is cut to 40. "12,5" is written as 12.5 and "3,000" as 3, without trailing zeros.
    // A missing quantity leaves its field empty but keeps the tabs. In code page 1250, ą is the
    // byte B9 and ę is EA.
    const QByteArray expected = QByteArray("590\t") + QByteArray(40, 'x') + "\t12.5\t0\r\n" +
                                "\t\xB9\xEA\t\t0\r\n" + "7\tA\t3\t0\r\n" + "8\tB\t-2\t0\r\n";
    EXPECT_EQ(CollectorFileBytes(rows), expected);
}

TEST_F(CollectorExport, RunsTheProgramInItsFolderAndRemovesTheFile)
{
    simulator();
    // The answer is queued before the call, because the question is asked inside it.
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(ExportGoodsToCollector(nullptr, rows));
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages()[0].text(),
              QStringLiteral("Czy wyeksportować zawartość kartoteki do kolektora danych?"));
    EXPECT_EQ(recorder().messages()[1].text(), QStringLiteral("Uruchom funkcję wczytania towarów w terminalu."));
    EXPECT_EQ(logged("args"), QStringLiteral("/e\n"));
    // Both paths are resolved first, since the temporary folder may be reached through a symbolic
    // link and pwd could then print another spelling of it.
    EXPECT_EQ(QDir(logged("pwd").trimmed()).canonicalPath(), QDir(folder.path()).canonicalPath());
    // The bytes the program saw, copied while it ran. The original is already removed by the time
    // the export returns.
    EXPECT_EQ(readAll(QDir(log.path()).filePath(QStringLiteral("file"))), CollectorFileBytes(rows));
    EXPECT_FALSE(fileLeft());
}

TEST_F(CollectorExport, TheProgramASettingNamesRunsInstead)
{
    simulator();
    // Renaming leaves no ciph8000 behind, so recorded arguments prove that the named program ran.
    // The space in the new name shows that the path is not split into a program and an argument.
    QFile::rename(QDir(folder.path()).filePath(QStringLiteral("ciph8000")),
                  QDir(folder.path()).filePath(QStringLiteral("inny kolektor")));
    WriteSettingString(QStringLiteral("ELZABPROG"), QDir(folder.path()).filePath(QStringLiteral("inny kolektor")));
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(ExportGoodsToCollector(nullptr, rows));
    EXPECT_EQ(logged("args"), QStringLiteral("/e\n"));
}

TEST_F(CollectorExport, AHangingProgramEndsInTheTimeoutMessageWithTheFileGone)
{
    simulator(QStringLiteral("sleep 30"));
    // The script would sleep for 30 seconds, so the limit of 1 second is what ends it, and the
    // message repeats that number.
    WriteSettingInt(QStringLiteral("ELZABCZAS"), 1);
    recorder().answer(ModalResult::Yes);
    EXPECT_FALSE(ExportGoodsToCollector(nullptr, rows));
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Program kolektora danych nie zakończył pracy w ciągu 1 s i został przerwany."));
    EXPECT_FALSE(fileLeft());
}

TEST_F(CollectorExport, CancelStopsTheWaitAndSaysSo)
{
    simulator(QStringLiteral("sleep 30"));
    // Fires once, 300 ms after the event loop starts to run, when the waiting window should be up.
    // The time limit is still 300 seconds here, so the click is what ends the wait early. The
    // window and its button are found by object name; renaming either breaks this test.
    QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("RunAndWaitWindow") && w->isVisible())
                w->findChild<QPushButton*>(QStringLiteral("btnAnuluj"))->click();
    });
    recorder().answer(ModalResult::Yes);
    EXPECT_FALSE(ExportGoodsToCollector(nullptr, rows));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Przesyłanie towarów do kolektora danych zostało przerwane."));
    EXPECT_FALSE(fileLeft());
}

TEST_F(CollectorExport, RefusedBeforeAnythingWithoutAFolderAndEndsAtOnceWithoutTheProgram)
{
    WriteSettingString(QStringLiteral("ELZABKAT"), QString());
    EXPECT_FALSE(ExportGoodsToCollector(nullptr, rows));
    // One message and no question: the folder is checked before the user is asked to confirm.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Nie wskazano folderu programu kolektora danych (ustawienie ELZABKAT)."));

    recorder().clear();
    WriteSettingString(QStringLiteral("ELZABKAT"), folder.path());  // no program in it
    // With a folder set, the question does come first, and starting the program fails after it.
    // The data file must be gone on this path too.
    recorder().answer(ModalResult::Yes);
    EXPECT_FALSE(ExportGoodsToCollector(nullptr, rows));
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Nie można uruchomić programu kolektora")));
    EXPECT_FALSE(fileLeft());
}

TEST_F(CollectorExport, NoChangesNothing)
{
    simulator();
    recorder().answer(ModalResult::No);
    EXPECT_FALSE(ExportGoodsToCollector(nullptr, rows));
    // No recorded arguments means the program wasn't started.
    EXPECT_TRUE(logged("args").isEmpty());
    EXPECT_FALSE(fileLeft());
}

// ---------------------------------------------------------------- the collector's codes

TEST(CollectorCodes, EachLineWithATabIsACodeAndAQuantity)
{
    // A line needs a tab and a code that isn't blank; otherwise it gives no record. The quantity
    // is more lenient: dot or comma is accepted, and an empty or unreadable one becomes 0 while
    // the code is kept. So "K4" with 1.234.5 is a record of 0, and a second tab after the 3 for
    // "K6" also gives 0, not 3.
    struct Case {
        const char* line;
        const char* code;  // nullptr: no record
        const char* quantity;
    };
    const Case cases[] = {
        {"5901234123457\t2.5", "5901234123457", "2.5"},
        {"5901234123457\t2,5", "5901234123457", "2.5"},
        {"  K1  \t  7.000  \r", "K1", "7"},
        {"K2\t", "K2", "0"},
        {"K3\tdwa", "K3", "0"},
        {"K4\t1.234.5", "K4", "0"},
        {"K5\t-4", "K5", "-4"},
        {"K6\t3\t0", "K6", "0"},
        {"bez tabulatora", nullptr, nullptr},
        {"\t3", nullptr, nullptr},
        {"   \t3", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        const QList<TCollectedCode> records = ParseCollectorCodes(QByteArray(k.line));
        if (!k.code) {
            EXPECT_TRUE(records.isEmpty());
            continue;
        }
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].Code, QString::fromLatin1(k.code));
        // Compared as numbers, so 7.000 from the file equals 7 here.
        EXPECT_EQ(records[0].Quantity, *Decimal::parse(QString::fromLatin1(k.quantity)));
    }
    // Several lines in order, CR LF or LF, code page 1250.
    const QList<TCollectedCode> records = ParseCollectorCodes("A\t1\r\nB\t2\n\xB9\xEA\t3");
    // The last line has no line end and still counts.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].Code, QStringLiteral("B"));
    EXPECT_EQ(records[2].Code, QStringLiteral("ąę"));
}

// Uses the folders and settings of the export tests for the opposite direction: the script leaves
// kody.txt in the folder, and the import passes its records one by one to a callback.
class CollectorImport : public CollectorExport {
protected:
    // The collector program in ELZABKAT: records its arguments and folder,
    // writes Codes as kody.txt, then runs Tail.
    void transfer(const QByteArray& Codes, const QString& Tail = {})
    {
        // The codes travel in a file of their own and not in the script text, so tabs, CR LF and
        // bytes of code page 1250 reach kody.txt unchanged.
        QFile data(QDir(log.path()).filePath(QStringLiteral("codes")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(Codes);
        data.close();
        // The copy comes before Tail, so the file is complete even when Tail hangs.
        simulatorWith(QStringLiteral("cp '%1/codes' kody.txt\n%2").arg(log.path(), Tail));
    }
    void simulatorWith(const QString& Body)
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("ciph8000"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Unlike simulator(), this doesn't copy produkty.txt, which an import doesn't provide.
        // Both values are filled in one pass, so a percent sign in Body isn't taken for a
        // placeholder.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\npwd > '%1/pwd'\n%2\n")
                    .arg(log.path(), Body)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    bool codesLeft() { return QFile::exists(QDir(folder.path()).filePath(QStringLiteral("kody.txt"))); }
    // Records what Add is given; Refuse answers false for that code.
    std::function<bool(const TCollectedCode&)> collect(const QString& Refuse = {})
    {
        return [this, Refuse](const TCollectedCode& R) {
            // The record is noted before the answer is given, so a refused code appears in seen as
            // well. With no Refuse the comparison is with an empty text, which no parsed code
            // equals. The callback refers to the fixture and must not outlive the test.
            seen << QStringLiteral("%1=%2").arg(R.Code, R.Quantity.toString());
            return R.Code != Refuse;
        };
    }
    QStringList seen;
};

TEST_F(CollectorImport, RunsTheProgramWithSlashIAndHandsOverEveryRecord)
{
    transfer("A\t2.5\r\nB\t1\r\n");
    EXPECT_TRUE(ReadCodesFromCollector(nullptr, collect()));
    EXPECT_EQ(seen, QStringList({QStringLiteral("A=2.5"), QStringLiteral("B=1")}));
    // One message: the import starts without asking, so no answer is queued.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Uruchom funkcję transmisji dokumentu w terminalu."));
    EXPECT_EQ(logged("args"), QStringLiteral("/i\n"));
    EXPECT_EQ(QDir(logged("pwd").trimmed()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_FALSE(codesLeft());
}

TEST_F(CollectorImport, ARefusalStopsTheRecordsAndTheFileIsRemovedOnEveryWayOut)
{
    transfer("A\t1\nB\t1\nC\t1\n");
    // A refusal ends the hand-over but isn't a failure: the call still returns true. B is the last
    // code seen, and C is not offered.
    EXPECT_TRUE(ReadCodesFromCollector(nullptr, collect(QStringLiteral("B"))));
    EXPECT_EQ(seen, QStringList({QStringLiteral("A=1"), QStringLiteral("B=1")}));
    EXPECT_FALSE(codesLeft());

    // A hang: ended at the limit, the file it wrote is not read.
    seen.clear();
    // kody.txt is already written when the limit of 1 second strikes, so the empty list below
    // shows that a transfer cut short isn't read, even though its file was there.
    transfer("A\t1\n", QStringLiteral("sleep 30"));
    WriteSettingInt(QStringLiteral("ELZABCZAS"), 1);
    EXPECT_FALSE(ReadCodesFromCollector(nullptr, collect()));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Program kolektora danych nie zakończył pracy w ciągu 1 s i został przerwany."));
    EXPECT_FALSE(codesLeft());
}

TEST_F(CollectorImport, CodesAnEarlierTransferLeftAreNotReadAgain)
{
    // The program in this test writes nothing, so a record could only come from this older file.
    // It has to be removed before the program is started, not just after reading.
    QFile stale(QDir(folder.path()).filePath(QStringLiteral("kody.txt")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("STARY\t1\n");
    stale.close();
    simulatorWith(QString());  // writes no file
    EXPECT_TRUE(ReadCodesFromCollector(nullptr, collect()));
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(recorder().count(), 1u) << "a transfer without codes says nothing more";
    EXPECT_FALSE(codesLeft());
}
