// The Elemis route end to end: the driver writes its instruction file,
// starts the built fiskgate, and fiskgate drives the printer library
// stand-in. The stand-in is put where each of them looks for it: beside
// fiskgate, which is also the driver's program folder.
#include "fiscal/driver/Elemis.h"

#include "tests/fiscal/driver/DriverFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "ui/MirtDialog.h"
#include "tests/support/fprnuser/FiskgateRig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kel::fiscal;
using kel::test::DriverSetup;
using kel::test::FiskgateRig;

namespace {

// The box the driver asked for, as the program's dialogs show it.
void LookAt(const kel::ui::DialogRequest& request, const QString& name)
{
    // Builds the real form from the recorded request, so that the layout check and the picture
    // show what a user would see.
    std::unique_ptr<TMirtDialogForm> form(CreateMirtDialog(request));
    form->show();
    kel::test::processEvents(20);
    kel::test::grabToPng(form.get(), name);
    EXPECT_TRUE(kel::test::untidyPlaces(form.get()).isEmpty())
        << kel::test::untidyPlaces(form.get()).join(QLatin1Char('\n')).toStdString();
}

double Today()
{
    // Day count from 30 December 1899, with the half day standing for noon. The receipts need the
    // current date because fiskgate refuses one that differs from the system's.
    return double(QDate(1899, 12, 30).daysTo(QDate::currentDate())) + 0.5;
}

// Processes running the given program file.
int RunningCopies(const QString& program)
{
    // Each process has a numbered folder in /proc whose exe link points to its program file.
    // Entries without a readable link give an empty target and are not counted.
    int n = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        n += exe == program;
    }
    return n;
}

class ElemisRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // broken rig.
        ASSERT_TRUE(rig.IsValid());
        qputenv("KEL_FPRN_SCRIPT", QFile::encodeName(rig.ScriptPath()));
        qputenv("KEL_FPRN_LOG", QFile::encodeName(rig.CallLogPath()));
        rig.SetScript({});
        kel::test::recorder().clear();
        receipt.Items = {s.Item(1, QStringLiteral("Mleko"), 2, QStringLiteral("01"), 35000, 70000),
                         s.Item(2, QStringLiteral("Ser żółty"), 1, QStringLiteral("02"), 100000, 90000, 10)};
        // 7 for the milk and 9 for the discounted cheese.
        receipt.Total = 16;
        receipt.Date = Today();
    }
    void TearDown() override
    {
        qunsetenv("KEL_FPRN_SCRIPT");
        qunsetenv("KEL_FPRN_LOG");
        kel::test::recorder().clear();
    }

    // Writes the drawer setting into the shared s.Config, where it stays until the next Call().
    // With 0 the drawer is left alone; with 1 a drawer run follows the receipt.
    TDriverCall Call(int Szuflada = 0)
    {
        s.Config.SZUFLADA = Szuflada;
        TDriverCall call(s.Config, s.Texts.Data(), s.Texts.Size());
        call.ProgramFolder = rig.ProgramFolder();
        call.DataFolder = rig.WorkFolder();
        // Long enough that a normal run is not cut off. The timeout test puts its own shorter
        // limit on the returned call.
        call.FiskgateTimeoutMs = 30000;
        return call;
    }

    // Picks the log lines of one library function. The bracket after the name keeps out functions
    // whose names merely begin the same way. Calls marked [size?] only ask how large a buffer the
    // answer needs and are left out, so one real call counts as one.
    QStringList Sent(const QString& function) const
    {
        QStringList picked;
        for (const QString& c : rig.Calls())
            if (c.startsWith(function + QLatin1Char('(')) && !c.contains(QStringLiteral("[size?]")))
                picked << c;
        return picked;
    }

    // A stand-in for fiskgate: a shell script in its place.
    void ReplaceFiskgate(const QByteArray& script)
    {
        const QString path = rig.ProgramFolder() + QStringLiteral("/fiskgate");
        // Removed first, so that the script becomes a new file instead of being written into
        // whatever the path refers to.
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        // Closed before it is started: Linux refuses to run a file that is still open for writing.
        file.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    FiskgateRig rig;
    DriverSetup s{4, 0, 1, 3};
    TPrintedReceipt receipt;
};

} // namespace

TEST_F(ElemisRoute, APrintedReceiptShowsNothing)
{
    // Kept to show that the driver neither changes this process's working folder nor leaves files
    // in it.
    const QString before = QDir::currentPath();
    EXPECT_EQ(PrintPFOutcome(Call(), receipt), TPrintOutcome::Printed);
    EXPECT_EQ(kel::test::recorder().count(), 0u);
    // Quantity, price, tax rate and name come first to last from the instruction file. The cheese
    // is sold at its full price of 10 in this call, not at 9.
    EXPECT_EQ(Sent(QStringLiteral("cmSaleItem")),
              (QStringList{QStringLiteral("cmSaleItem(2, \"\", 3.5, \"01\", \"Mleko\", 0, 0) [9999] -> 0 0"),
                           QStringLiteral("cmSaleItem(1, \"\", 10, \"02\", \"Ser \u017C\u00F3\u0142ty\", 0, 0) [9999] -> 0 0")}));
    EXPECT_EQ(Sent(QStringLiteral("cmPayment")).size(), 1);
    EXPECT_TRUE(Sent(QStringLiteral("cmOpenDrawer")).isEmpty());
    // The files are exchanged in the data folder, not the working folder.
    EXPECT_TRUE(QFile::exists(rig.WorkFile(QStringLiteral("kelelemis.df"))));
    EXPECT_TRUE(QFile::exists(rig.WorkFile(QStringLiteral("fiskgate_wynik.txt"))));
    EXPECT_TRUE(QFile::exists(rig.WorkFile(FiskgateRig::LogFileName())));
    EXPECT_FALSE(QFile::exists(before + QStringLiteral("/fiskgate_wynik.txt")));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(ElemisRoute, AFailedReceiptShowsItsWholeResultAndTheDrawerStillOpens)
{
    // Only the second sale fails. The code the user sees is the index 20, not the return code -4.
    rig.SetScript("cmSaleItem#2 code=-4 index=20\n");
    EXPECT_EQ(PrintPFOutcome(Call(1), receipt), TPrintOutcome::NotPrinted);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    // The box holds the whole result file: the status line "1" and then the message line.
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("1\nBLAD Z DRUKARKI FISKALNEJ: KOD - 20, TRESC: tax rate which is expected to sale is not "
                             "programmed"));
    EXPECT_EQ(kel::test::recorder().last().request.icon, kel::ui::DialogIcon::Error);
    LookAt(kel::test::recorder().last().request, QStringLiteral("Elemis-failed-receipt"));
    // The drawer has its own instruction file and run, so a failed receipt doesn't hold it back.
    EXPECT_EQ(Sent(QStringLiteral("cmOpenDrawer")).size(), 1);
    EXPECT_TRUE(QFile::exists(rig.WorkFile(QStringLiteral("kelelemis_sz.df"))));
}

TEST_F(ElemisRoute, ThePrintedReceiptOpensTheDrawerInASecondRun)
{
    EXPECT_EQ(PrintPFOutcome(Call(1), receipt), TPrintOutcome::Printed);
    EXPECT_EQ(kel::test::recorder().count(), 0u);
    const QStringList calls = rig.Calls();
    // Each run opens the port once more: the receipt, then the drawer.
    EXPECT_EQ(Sent(QStringLiteral("OpenFPrn")).size(), 2);
    // Position in the log of the first real call with this prefix, or -1 if there is none.
    const auto first = [&](const char* prefix) {
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (calls[i].startsWith(QLatin1String(prefix)) && !calls[i].contains(QStringLiteral("[size?]")))
                return i;
        // Cast to the type of the loop counter, since both returns of a lambda must have the same
        // type.
        return qsizetype(-1);
    };
    // Checked on its own because a missing payment gives -1, and the comparison below would then
    // hold for any drawer call.
    EXPECT_GE(first("cmPayment("), 0);
    EXPECT_GT(first("cmOpenDrawer("), first("cmPayment("));
}

TEST_F(ElemisRoute, OutcomesWhenFiskgateGivesNoAnswer)
{
    // Each case swaps fiskgate for a script, or removes it, and names the one box expected. The
    // script for the empty file uses a relative path, so it also relies on fiskgate being started
    // in the data folder.
    struct Case {
        const char* name;
        QByteArray fiskgate;  // empty: no fiskgate at all
        QString box;
    } cases[] = {
        {"no fiskgate", {},
         QStringLiteral("Nie można uruchomić programu fiskgate (") + rig.ProgramFolder() + QStringLiteral("/fiskgate).")},
        {"no result file", "exit 0\n", QStringLiteral("Elemis - brak pliku wyniku wydruku.")},
        {"an empty result file", ": > fiskgate_wynik.txt\n", QStringLiteral("Elemis - pusty plik wyniku wydruku.")},
        // A result file left by an earlier receipt is never taken for this one's.
        {"a stale result file", "exit 0\n", QStringLiteral("Elemis - brak pliku wyniku wydruku.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fiskgate.isEmpty())
            QFile::remove(rig.ProgramFolder() + QStringLiteral("/fiskgate"));
        else
            ReplaceFiskgate(c.fiskgate);
        // An old answer is planted before every case. If the driver took it for the new one, the
        // box would not be the expected one.
        QFile stale(rig.WorkFile(QStringLiteral("fiskgate_wynik.txt")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("0\r\n");
        stale.close();
        // The previous round ended with a second print after its count was checked, and that
        // print's box must not be counted here.
        kel::test::recorder().clear();
        EXPECT_EQ(PrintPFOutcome(Call(), receipt), TPrintOutcome::NotPrinted);
        ASSERT_EQ(kel::test::recorder().count(), 1u);
        EXPECT_EQ(kel::test::recorder().last().text(), c.box);
        // The yes-or-no form of the call runs the same failing print again and must answer no.
        EXPECT_FALSE(PrintPF(Call(), receipt));
    }
}

TEST_F(ElemisRoute, AHangingPrinterIsKilledAtTheLimitAndTheOutcomeIsUnknown)
{
    // The port takes a minute to open, against a limit of 1.5 seconds, so the limit must end the
    // run.
    rig.SetScript("OpenFPrn delay=60000\n");
    TDriverCall call = Call(1);
    call.FiskgateTimeoutMs = 1500;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(PrintPFOutcome(call, receipt), TPrintOutcome::Unknown);
    // Far below the 60 seconds of the script: the driver did not wait for fiskgate to finish by
    // itself. The lower bound shows that it did not give up early either.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(clock.elapsed(), 1500);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    // The limit is shown in whole seconds, 1500 ms as 2.
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Program fiskgate nie zakończył pracy w ciągu 2 s. Nie wiadomo, czy paragon został "
                             "wydrukowany."));
    LookAt(kel::test::recorder().last().request, QStringLiteral("Elemis-timeout"));
    // A copy left running could still print the receipt after the user has been told that its fate
    // is unknown.
    EXPECT_EQ(RunningCopies(rig.ProgramFolder() + QStringLiteral("/fiskgate")), 0);
    // No drawer run after a receipt whose fate is unknown.
    EXPECT_FALSE(QFile::exists(rig.WorkFile(QStringLiteral("kelelemis_sz.df"))));
}

// The window thread runs while fiskgate works, but the user's clicks do
// not reach the windows: a second print cannot start meanwhile.
TEST_F(ElemisRoute, AClickWhileFiskgateRunsIsNotDelivered)
{
    // Keeps fiskgate busy for 700 ms, so the click timed at 200 ms falls within the print.
    rig.SetScript("OpenFPrn delay=700\n");
    QPushButton button(QStringLiteral("Drukuj paragon"));
    button.resize(160, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    bool timerRan = false;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTimer::singleShot(200, &button, [&] {
        timerRan = true;
        QTest::mouseClick(&button, Qt::LeftButton);
    });
    EXPECT_EQ(PrintPFOutcome(Call(), receipt), TPrintOutcome::Printed);
    // Without this, no clicks could simply mean that no events ran during the print.
    EXPECT_TRUE(timerRan);
    // A click that was only held back until the print ended would arrive now.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    // The same click works after the print, so the button was able to take it and input is open
    // again.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ElemisRoute, AReceiptWideDiscountIsRefusedBeforeAnythingIsWritten)
{
    // The discount on a single line, as on the cheese, is accepted; the refusal is for one on the
    // whole receipt.
    receipt.TotalDiscountPct = 5;
    EXPECT_EQ(PrintPFOutcome(Call(1), receipt), TPrintOutcome::NotPrinted);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Rabat od wartości paragonu nie jest obsługiwany przez drukarkę Elemis."));
    EXPECT_FALSE(QFile::exists(rig.WorkFile(QStringLiteral("kelelemis.df"))));
    // The drawer is switched on in this call, yet not even its run takes place.
    EXPECT_TRUE(rig.Calls().isEmpty());
}

TEST_F(ElemisRoute, ThroughTheDriversRouting)
{
    EXPECT_TRUE(PrintPF(Call(), receipt));
    EXPECT_EQ(Sent(QStringLiteral("cmPayment")).size(), 1);
}

// The connection test loads the same stand-in in this process. A stand-in
// keeps its script for as long as it is loaded, so every case gets a rig
// (and a library file) of its own.
TEST(ElemisConnection, TrueByTheStatusCode)
{
    const struct {
        const char* script;
        bool ok;
    } cases[] = {{"", true}, {"cmPrinterStatus code=-1\n", false}, {"OpenFPrn code=1\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Declared inside the loop so that each case loads a library file from a new folder and
        // reads its own script.
        FiskgateRig rig;
        ASSERT_TRUE(rig.IsValid());
        rig.SetScript(c.script);
        qputenv("KEL_FPRN_SCRIPT", QFile::encodeName(rig.ScriptPath()));
        qputenv("KEL_FPRN_LOG", QFile::encodeName(rig.CallLogPath()));
        DriverSetup s(4, 0, 1, 7);
        TDriverCall call(s.Config, s.Texts.Data(), s.Texts.Size());
        call.ProgramFolder = rig.ProgramFolder();
        kel::test::recorder().clear();
        EXPECT_EQ(CheckConnection(call), c.ok);
        // A bad status or a port that doesn't open is told by the return value alone. Only the
        // missing library, below, brings up a box.
        EXPECT_EQ(kel::test::recorder().count(), 0u);
        const QStringList calls = rig.Calls();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_TRUE(calls.first().startsWith(QStringLiteral("OpenFPrn(\"COM7\", 9600)")));
        // A port that failed to open is neither asked for its status nor closed. Otherwise there
        // are four calls: open, the size query, the status itself with a buffer of that size, and
        // close, which also follows a bad status.
        if (QByteArray(c.script).startsWith("OpenFPrn")) {
            EXPECT_EQ(calls.size(), 1);
        } else {
            ASSERT_EQ(calls.size(), 4) << calls.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(calls[1], QStringLiteral("cmPrinterStatus() [size?] -> 3"));
            EXPECT_TRUE(calls[2].startsWith(QStringLiteral("cmPrinterStatus() [3] -> ")));
            EXPECT_EQ(calls[3], QStringLiteral("CloseFPrn() -> 0"));
        }
        qunsetenv("KEL_FPRN_SCRIPT");
        qunsetenv("KEL_FPRN_LOG");
    }
    FiskgateRig bare(FiskgateRig::Library::Missing);
    DriverSetup s(4, 0, 1, 7);
    TDriverCall call(s.Config, s.Texts.Data(), s.Texts.Size());
    call.ProgramFolder = bare.ProgramFolder();
    kel::test::recorder().clear();
    EXPECT_FALSE(CheckConnection(call));
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Brak biblioteki drukarki libfprnuser.so w folderze programu."));
}
