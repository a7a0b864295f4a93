// The raw printer's job states and bytes, on the file target and on a
// spooler that fails one chosen call.
#include "platform/rawprint/RAWPrinter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using kel::rawprint::FileSpooler;
using kel::rawprint::Spooler;

namespace {

enum class Step { None, Open, StartDoc, StartPage, Write, EndPage, EndDoc, Abort, Close };

// Records every call; the chosen step fails once, then works again. A
// partial write takes one byte less than asked.
class FailingSpooler : public Spooler {
public:
    // The default name "lp" gives BeginDoc a queue to open when a test sets no PrinterName. A test
    // passes its own text to choose the default entry, or a null one for a system without a queue.
    explicit FailingSpooler(Step Fails, QString Default = QStringLiteral("lp"))
        : fails(Fails)
        , defaultName(std::move(Default))
    {
    }
    Step fails;
    QString defaultName;
    QStringList calls;
    QByteArray bytes;

    // The name is recorded before the outcome is decided, so a failed call also shows up in calls.
    // Resetting fails makes the failure one-shot, which lets a later Abort or a second write go
    // through the same step successfully.
    bool ok(Step s, const QString& name)
    {
        calls << name;
        if (s == fails) {
            fails = Step::None;
            return false;
        }
        return true;
    }
    QString DefaultPrinter() override { return defaultName; }
    bool OpenPrinter(const QString& Name) override { return ok(Step::Open, QStringLiteral("open ") + Name); }
    bool StartDocument(const QString& Title) override { return ok(Step::StartDoc, QStringLiteral("doc ") + Title); }
    bool StartPage() override { return ok(Step::StartPage, QStringLiteral("page")); }
    qint64 Write(const char* Data, qint64 Size) override
    {
        // A failing write still keeps what it accepted: of the 5 bytes "ABC\n\r" it stores "ABC\n"
        // and returns 4, so the caller can notice the loss only from the returned count.
        const qint64 n = ok(Step::Write, QStringLiteral("write")) ? Size : Size - 1;
        bytes.append(Data, n);
        return n;
    }
    bool EndPage() override { return ok(Step::EndPage, QStringLiteral("endpage")); }
    bool EndDocument() override { return ok(Step::EndDoc, QStringLiteral("enddoc")); }
    bool AbortDocument() override { return ok(Step::Abort, QStringLiteral("abort")); }
    bool ClosePrinter() override { return ok(Step::Close, QStringLiteral("close")); }
};

// The member order matters. dir comes before raw because raw's initialiser builds the output path
// from it, and because members are destroyed in reverse, so the printer is gone before the
// directory is removed.
struct Printer {
    QTemporaryDir dir;
    // Not owned: raw holds the spooler through its unique_ptr. The pointer is valid until raw is
    // destroyed or gets another spooler.
    FileSpooler* file = nullptr;
    TRAWPrinter raw;
    Printer()
        : raw(nullptr, std::make_unique<FileSpooler>(dir.filePath(QStringLiteral("out.prn")), QStringLiteral("Epson")))
    {
        // The cast is unchecked and holds because the initialiser above handed raw a FileSpooler.
        file = static_cast<FileSpooler*>(raw.CurrentSpooler());
    }
};

} // namespace

TEST(RawPrinter, LinesEndInLineFeedThenCarriageReturnAndAPageInOneFormFeed)
{
    Printer p;
    p.raw.DocumentTitle = QStringLiteral("KP");
    ASSERT_TRUE(p.raw.BeginDoc());
    EXPECT_TRUE(p.raw.WriteLine("ABC"));
    EXPECT_TRUE(p.raw.WriteLine(""));
    EXPECT_TRUE(p.raw.NewPage());
    // An empty string succeeds and adds nothing, unlike the empty line above, which still sends
    // its two line-end bytes.
    EXPECT_TRUE(p.raw.WriteString(""));
    ASSERT_TRUE(p.raw.EndDoc());
    EXPECT_EQ(p.raw.State(), 0);

    ASSERT_EQ(p.file->Jobs().size(), 1u);
    EXPECT_EQ(p.file->Jobs()[0].Bytes, QByteArray("\x41\x42\x43\x0A\x0D\x0A\x0D\x0C"));
    EXPECT_EQ(p.file->Jobs()[0].Printer, QStringLiteral("Epson"));
    EXPECT_EQ(p.file->Jobs()[0].Title, QStringLiteral("KP"));
    QFile f(p.file->Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), p.file->Jobs()[0].Bytes);
}

TEST(RawPrinter, NothingIsWrittenOutsideAnOpenJob)
{
    Printer p;
    EXPECT_FALSE(p.raw.WriteLine("ABC"));
    EXPECT_FALSE(p.raw.NewPage());
    // WriteBuffer answers with a byte count rather than a bool, so a refused write is 0 here.
    EXPECT_EQ(p.raw.WriteBuffer("AB", 2), 0);
    ASSERT_TRUE(p.raw.BeginDoc());
    ASSERT_TRUE(p.raw.EndDoc());
    EXPECT_FALSE(p.raw.WriteLine("late"));
    // A job without any bytes is still recorded as a job. Its empty content also proves that
    // neither the writes before BeginDoc nor the late one reached it.
    ASSERT_EQ(p.file->Jobs().size(), 1u);
    EXPECT_TRUE(p.file->Jobs()[0].Bytes.isEmpty());
}

TEST(RawPrinter, ASecondBeginDocJoinsTheOpenJobWhichOneEndDocCloses)
{
    Printer p;
    ASSERT_TRUE(p.raw.BeginDoc());
    p.raw.WriteLine("one");
    // BeginDoc on an open job reports success without starting another one. The calls are not
    // counted, so a single EndDoc is enough to bring the state back to 0.
    ASSERT_TRUE(p.raw.BeginDoc());
    p.raw.WriteLine("two");
    ASSERT_TRUE(p.raw.EndDoc());
    EXPECT_EQ(p.raw.State(), 0);
    ASSERT_EQ(p.file->Jobs().size(), 1u);
    EXPECT_EQ(p.file->Jobs()[0].Bytes, QByteArray("one\n\rtwo\n\r"));
}

TEST(RawPrinter, TheDefaultQueueIsTheTextBetweenLeadingBlanksAndTheFirstComma)
{
    // For the first entry the three leading blanks are skipped and the name ends before the first
    // comma, giving "Epson LQ" with its inner blank kept. In the last entry nothing remains
    // between the blanks and the comma, so it counts as no printer.
    struct Case {
        const char* entry;
        const char* name;
        bool found;
    } cases[] = {
        {"   Epson LQ,winspool,LPT1:", "Epson LQ", true},
        {"Okidata", "Okidata", true},
        {"", "", false},
        {"  ,driver", "", false},
    };
    for (const auto& c : cases) {
        TRAWPrinter raw(nullptr, std::make_unique<FailingSpooler>(Step::None, QString::fromUtf8(c.entry)));
        EXPECT_EQ(raw.SelectDefaultPrinter(), c.found) << c.entry;
        EXPECT_EQ(raw.PrinterName, QString::fromUtf8(c.name)) << c.entry;
    }
}

TEST(RawPrinter, WithoutAnyQueueTheJobStaysClosed)
{
    auto owned = std::make_unique<FailingSpooler>(Step::None, QString());
    FailingSpooler* s = owned.get();
    TRAWPrinter raw(nullptr, std::move(owned));
    EXPECT_FALSE(raw.BeginDoc());
    EXPECT_EQ(raw.State(), 0);
    // The fake does not record DefaultPrinter, so an empty list means that the job was given up
    // before OpenPrinter was tried.
    EXPECT_TRUE(s->calls.isEmpty());
}

// The state counts the levels reached: 1 after the printer is opened, 2 after the document is
// started, 3 after the page is started. EndDoc goes back down through the same levels, so a
// failure at EndPage leaves 3, at EndDocument 2 and at ClosePrinter 1.
TEST(RawPrinter, AFailingStepLeavesTheStateWhereItStoppedAndAbortClosesTheJob)
{
    struct Case {
        Step fails;
        bool begins;   // BeginDoc's result
        int afterBegin;
        // Read only where begins is true. The value in the first three rows is a filler that no
        // check uses.
        bool ends;     // EndDoc's result (when the job began)
        int afterEnd;
    } cases[] = {
        {Step::Open, false, 0, true, 0},
        {Step::StartDoc, false, 1, true, 0},
        {Step::StartPage, false, 2, true, 0},
        {Step::EndPage, true, 3, false, 3},
        {Step::EndDoc, true, 3, false, 2},
        {Step::Close, true, 3, false, 1},
    };
    for (const auto& c : cases) {
        // A scoped enum has no stream output of its own, so the number is what identifies the case
        // in a failure message.
        const int step = int(c.fails);
        auto owned = std::make_unique<FailingSpooler>(c.fails);
        FailingSpooler* s = owned.get();
        TRAWPrinter raw(nullptr, std::move(owned));
        EXPECT_EQ(raw.BeginDoc(), c.begins) << step;
        EXPECT_EQ(raw.State(), c.afterBegin) << step;
        if (c.begins) {
            EXPECT_EQ(raw.EndDoc(), c.ends) << step;
            EXPECT_EQ(raw.State(), c.afterEnd) << step;
        }
        // Abort must succeed from each of the states 0 to 3 that the cases leave behind, including
        // 0, where no job is open. The spooler's one failure has been used up by then, so Abort
        // meets working calls.
        EXPECT_TRUE(raw.Abort()) << step;
        EXPECT_EQ(raw.State(), 0) << step;
        // The descent stops at the failing call: nothing after it ran.
        if (c.fails == Step::EndPage) {
            EXPECT_FALSE(s->calls.contains(QStringLiteral("enddoc")));
        }
    }
}

TEST(RawPrinter, AWriteTheSpoolerTakesOnlyInPartIsAFailure)
{
    auto owned = std::make_unique<FailingSpooler>(Step::Write);
    FailingSpooler* s = owned.get();
    TRAWPrinter raw(nullptr, std::move(owned));
    ASSERT_TRUE(raw.BeginDoc());
    // The line and its line end go out in one write of 5 bytes, of which 4 are taken. The short
    // count makes WriteLine fail but does not close the job, so the next line is still accepted.
    EXPECT_FALSE(raw.WriteLine("ABC"));
    EXPECT_TRUE(raw.WriteLine("D"));
    EXPECT_EQ(s->bytes, QByteArray("ABC\nD\n\r"));
}

TEST(RawPrinter, DestroyingThePrinterOrItsSpoolerWithAnOpenJobAbortsIt)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.prn"));
    const QString second = dir.filePath(QStringLiteral("second.prn"));
    {
        TRAWPrinter raw(nullptr, std::make_unique<FileSpooler>(first));
        raw.DocumentTitle = QStringLiteral("WZ");
        ASSERT_TRUE(raw.BeginDoc());
        raw.WriteLine("half");
        // Replacing the spooler in the middle of a job aborts that job on the old spooler and
        // resets the state to 0, so the BeginDoc below opens a new job on the second file instead
        // of joining the first.
        raw.SetSpooler(std::make_unique<FileSpooler>(second));
        EXPECT_EQ(raw.State(), 0);
        ASSERT_TRUE(raw.BeginDoc());
        raw.WriteLine("never");
    }
    // Both checks come after the inner scope because the second job is aborted by raw's
    // destructor. The directory object lives in the outer scope, so a missing file is due to the
    // abort and not to the directory's removal.
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
}
