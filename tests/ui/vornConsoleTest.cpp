/*
 * Runs real programs, many of them small shell scripts, through RunConsoleProcess and checks the
 * four places where a run shows: the return value, the memo text, the progress bar and the
 * recorded messages. Scripts go through runShell, while tests that must avoid shell parsing call
 * RunConsoleProcess directly. The fixture supplies a memo and a bar for each test and empties the
 * shared recorder first. Two helpers ask the system whether a process still exists, which the kill
 * test needs after its run has returned.
 */
#include "ui/vornConsole.h"

#include "tests/support/MessageRecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

using kel::test::recorder;

bool runShell(const QString& script, QPlainTextEdit* memo, QProgressBar* bar = nullptr,
              const QProcessEnvironment& env = QProcessEnvironment(),
              TConsoleEncoding encoding = TConsoleEncoding::Local8Bit)
{
    return RunConsoleProcess("/bin/sh", {"-c", script}, memo, bar, env, encoding);
}

// True when the process is gone: reaped, or left only as a zombie of a
// parent that is not us.
bool processGoneNow(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the pid exists. ESRCH means there is no
    // such process; another error, such as EPERM, means it exists but may not be signalled, so it
    // counts as alive.
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process may vanish between the kill call and this open, so a missing stat file also
    // means gone.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or ')', so the search runs
    // from the end. In "123 (sleep) Z 1" the last ')' is at 10 and the state letter at 12.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

// A killed process of another parent takes a moment to be gone.
bool processGone(qint64 pid)
{
    QElapsedTimer t;
    t.start();
    while (!processGoneNow(pid)) {
        if (t.elapsed() > 1000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

class vornConsole : public ::testing::Test {
protected:
    void SetUp() override { recorder().clear(); }
    QPlainTextEdit memo;
    QProgressBar bar;
};

TEST_F(vornConsole, SilentSuccessGivesTrueAndAnEmptyMemo)
{
    memo.setPlainText("left over from the last run");
    EXPECT_TRUE(RunConsoleProcess("true", {}, &memo, &bar));
    EXPECT_EQ(memo.toPlainText(), "");
    // A new QProgressBar reports -1, so 0 shows that the run itself set the value.
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(vornConsole, NonZeroExitCodeGivesFalseAndKeepsTheOutput)
{
    // Both output streams land in the one memo in the order written. A non-zero exit is told by
    // the return value alone, with no message box.
    EXPECT_FALSE(runShell("echo przed błędem; echo 'na stderr' >&2; exit 3", &memo));
    EXPECT_EQ(memo.toPlainText(), "przed błędem\nna stderr\n");
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(vornConsole, ProgramThatClosesItsOutputButGoesOnIsKilledAfterFiveSeconds)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    const QString grandchildFile = dir.filePath("grandchild");
    QElapsedTimer t;
    t.start();
    // The background sleep has its own output redirected, so it does not hold the memo's pipes
    // open. $! is its pid and $$ the shell's. After exec closes both streams, the last sleep keeps
    // the shell alive past the limit.
    EXPECT_FALSE(runShell(QStringLiteral("sleep 60 >/dev/null 2>&1 & echo $! > '%1'; echo $$ > '%2'; "
                                         "echo koniec wyjścia; exec >&- 2>&-; sleep 10")
                              .arg(grandchildFile, pidFile),
                          &memo));
    const qint64 elapsed = t.elapsed();
    EXPECT_GE(elapsed, 4900);
    // The bound lies below the script's own 10 seconds, so a run that merely waited for it to end
    // would fail here.
    EXPECT_LT(elapsed, 8000);
    EXPECT_EQ(memo.toPlainText(), "koniec wyjścia\n");

    QFile f(pidFile), g(grandchildFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const qint64 child = f.readAll().trimmed().toLongLong();
    const qint64 grandchild = g.readAll().trimmed().toLongLong();
    // Unreadable text converts to 0, and kill with pid 0 addresses our own process group, so the
    // check below needs a positive pid.
    ASSERT_GT(child, 0);
    EXPECT_TRUE(processGoneNow(child));     // killed and reaped at once
    EXPECT_TRUE(processGone(grandchild));   // what it started goes too
}

TEST_F(vornConsole, PolishTextAppearsCorrectly)
{
    // Longer than any one read, so characters split between reads are met.
    const QString line = QStringLiteral("Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻ\n");
    // A line is 27 characters, 17 of them two bytes long in UTF-8, so it takes 44 bytes and the
    // whole output 8800.
    EXPECT_TRUE(runShell("for i in $(seq 1 200); do printf 'Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻ\\n'; done", &memo, &bar));
    EXPECT_EQ(memo.toPlainText(), line.repeated(200));
    EXPECT_EQ(bar.value(), 100);   // 200 lines, held at the bar's maximum
}

TEST_F(vornConsole, OemCodePageOutputIsDecodedOnRequest)
{
    // "Zażółć gęślą jaźń" in code page 852.
    const QString bytes = "\\132\\141\\276\\242\\210\\206 \\147\\251\\230\\154\\245 \\152\\141\\253\\344\\n";
    // The shell's printf turns the octal escapes into raw bytes, so the input does not depend on
    // the encoding of the source.
    EXPECT_TRUE(runShell("printf '" + bytes + "'", &memo, nullptr, {}, TConsoleEncoding::Oem852));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Zażółć gęślą jaźń\n"));
}

TEST_F(vornConsole, ProgressFollowsTheLineCount)
{
    bar.setRange(0, 100);
    EXPECT_TRUE(runShell("printf 'a\\nb\\nc\\n'", &memo, &bar));
    EXPECT_EQ(bar.value(), 3);
    // The same bar drops from 3 to 2, so counting restarts with each run, and the final "b" counts
    // although no newline ends it.
    EXPECT_TRUE(runShell("printf 'a\\nb'", &memo, &bar));
    EXPECT_EQ(bar.value(), 2);
}

TEST_F(vornConsole, MissingProgramShowsTheErrorAndGivesFalse)
{
    EXPECT_FALSE(RunConsoleProcess("/nonexistent/pg_dump", {"--version"}, &memo, &bar));
    ASSERT_EQ(recorder().count(), 1u);
    const auto& m = recorder().last();
    EXPECT_EQ(m.kind(), kel::ui::DialogKind::SystemBox);
    EXPECT_EQ(m.caption(), "Błąd");
    EXPECT_FALSE(m.text().isEmpty());
    EXPECT_EQ(LastErrorText(), m.text());
}

TEST_F(vornConsole, ArgumentsReachTheProgramUnchanged)
{
    // No shell takes part here, so quotes and $HOME must arrive literally. printf reuses its
    // format for each argument, and the '|' marks where one ends.
    EXPECT_TRUE(RunConsoleProcess("printf", {"%s|", "it's", "a b", "\"q\"", "$HOME", "ą;ę"}, &memo));
    EXPECT_EQ(memo.toPlainText(), "it's|a b|\"q\"|$HOME|ą;ę|");
}

TEST_F(vornConsole, EnvironmentGoesToTheChildOnly)
{
    // A machine with a PostgreSQL client set up may have it in ours: the
    // check is about what this call adds, so it starts from none.
    const QByteArray callers = qgetenv("PGPASSWORD");
    const bool hadOne = qEnvironmentVariableIsSet("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", "tajne'hasło");
    EXPECT_TRUE(runShell("printf '%s' \"$PGPASSWORD\"", &memo, nullptr, env));
    EXPECT_EQ(memo.toPlainText(), "tajne'hasło");
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("PGPASSWORD"));
    // Restored only if it was set before; otherwise qputenv would leave an empty variable where
    // there was none.
    if (hadOne)
        qputenv("PGPASSWORD", callers);
}

TEST_F(vornConsole, ProgramReadingInputGetsEndOfFileAtOnce)
{
    QElapsedTimer t;
    t.start();
    // read fails at end of file, so the script takes the second branch and exits with 4; false is
    // the expected result.
    EXPECT_FALSE(runShell("if read x; then echo wejście; exit 0; fi; echo brak wejścia; exit 4", &memo));
    EXPECT_EQ(memo.toPlainText(), "brak wejścia\n");
    EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(vornConsole, ProgramHasNoTerminalToPromptOn)
{
    // Opening /dev/tty fails without a controlling terminal. The subshell confines that failure,
    // which could otherwise end the script before the else branch.
    EXPECT_TRUE(runShell("if (: </dev/tty) 2>/dev/null; then echo terminal; else echo none; fi", &memo));
    EXPECT_EQ(memo.toPlainText(), "none\n");
}

TEST_F(vornConsole, WindowClosedWhileTheProgramRunsIsNoHarm)
{
    auto* ownMemo = new QPlainTextEdit;
    auto* ownBar = new QProgressBar;
    // Fires inside the run, before "po" is printed at about 300 ms, so later output arrives when
    // both widgets are gone. They are on the heap because the fixture's own members must not be
    // deleted.
    QTimer::singleShot(50, [&] {
        delete ownMemo;
        delete ownBar;
    });
    EXPECT_TRUE(runShell("echo przed; sleep 0.3; echo po", ownMemo, ownBar));
}

TEST_F(vornConsole, EventsAreProcessedWhileTheProgramRuns)
{
    bool timerRan = false;
    // Nothing else in this test runs an event loop, so the flag can only be set from within the
    // run.
    QTimer::singleShot(50, [&] { timerRan = true; });
    EXPECT_TRUE(runShell("sleep 0.5", &memo));
    EXPECT_TRUE(timerRan);
}

} // namespace
