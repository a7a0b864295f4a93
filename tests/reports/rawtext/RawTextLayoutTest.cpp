// The layout machinery of the text printouts: positioned lines, cells,
// wrapping, upper-casing, number forms, code page bytes, and the job that
// never reports a failed print as printed.
#include "reports/rawtext/RawTextLayout.h"

#include "platform/rawprint/RAWPrinter.h"
#include "platform/report/ReportRender.h"
#include "tests/support/Amounts.h"
#include "tests/support/MessageRecorder.h"

#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kel::rawtext;
using kel::Decimal;
using kel::rawprint::FileSpooler;

using kel::test::dec;

// Columns count from 1 and leave out the control sequence, which is put in front and adds to the
// string's length but not to the width. Items are inserted, not written over: "XY" at column 4 of
// "abcdefg" gives "abcXYdefg", padded with one blank to 10.
TEST(RawLayout, ItemsAreInsertedAtTheirColumnsCutToWidthAfterTheControlSequence)
{
    const QString line = PlaceItems(Master4, 20, {{1, QStringLiteral("ab")}, {6, QStringLiteral("cd")}});
    EXPECT_EQ(line, Master4 + QStringLiteral("ab   cd             "));
    EXPECT_EQ(line.size(), Master4.size() + 20);
    // An item that outgrows its room pushes the next one along instead of
    // being written over.
    EXPECT_EQ(PlaceItems(QString(), 10, {{1, QStringLiteral("abcdefg")}, {4, QStringLiteral("XY")}}),
              QStringLiteral("abcXYdefg "));
    // A table row: the closing bar lands right after the last cell.
    EXPECT_EQ(PlaceItems(QString(), 10, {{1, Cell(QStringLiteral("towar długi"), 3)}, {5, RightCell(QStringLiteral("2,5"), 4)},
                                         {10, QStringLiteral("|")}}),
              QStringLiteral("|tow| 2,5|"));
}

// Both kinds of cell put a bar before the text, so a cell of width 3 takes four columns. A number
// too long for its cell loses its leading characters: "12,5" in three places prints as "2,5".
TEST(RawLayout, CellsCutFromTheLeftAndRightCellsKeepTheRightmostCharacters)
{
    EXPECT_EQ(Cell(QString(60, QLatin1Char('x')), 47), QLatin1Char('|') + QString(47, QLatin1Char('x')));
    EXPECT_EQ(RightCell(PlainNumber(dec("12.5")), 3), QStringLiteral("|2,5"));
    EXPECT_EQ(RightCell(PlainNumber(dec("2.5")), 10), QStringLiteral("|       2,5"));
    // Outer blanks go before the text is aligned. The rightmost three characters of the raw text
    // would be " 7 ", with the digit off the right edge.
    EXPECT_EQ(RightCell(QStringLiteral("  7 "), 3), QStringLiteral("|  7"));
}

// The blank, hyphen or tab at a break stays at the end of its line and counts towards the width:
// "ala ma " is exactly 7. A word longer than the width is not split, CR LF breaks are taken out,
// and an empty text gives no lines rather than one empty line.
TEST(RawLayout, TextsWrapAfterBlanksHyphensAndTabsAndALongWordStaysWhole)
{
    struct Case {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("ala ma kota"), 7, {QStringLiteral("ala ma "), QStringLiteral("kota")}},
        {QStringLiteral("Bielsko-Biała"), 10, {QStringLiteral("Bielsko-"), QStringLiteral("Biała")}},
        {QStringLiteral("a\tbcdefgh"), 5, {QStringLiteral("a\t"), QStringLiteral("bcdefgh")}},
        {QStringLiteral("abcdefghij kl"), 5, {QStringLiteral("abcdefghij "), QStringLiteral("kl")}},
        {QStringLiteral("Firma\r\nul. Długa 1\r\n00-001 Łódź"), 59,
         {QStringLiteral("Firma"), QStringLiteral("ul. Długa 1"), QStringLiteral("00-001 Łódź")}},
        {QString(), 59, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapLines(c.text, c.width), c.lines) << c.text.toStdString();
}

// Polish letters keep their case: a full Unicode conversion would turn "żółć" into "ŻÓŁĆ" and
// change the printed bytes.
TEST(RawLayout, OnlyAsciiLettersAreUpperCased)
{
    EXPECT_EQ(AsciiUpper(QStringLiteral("fv 12/a/żółć")), QStringLiteral("FV 12/A/żółć"));
}

TEST(RawLayout, PartyTextsStandSideBySideAsLongAsTheLongerOne)
{
    const QStringList lines = SideBySide(Master4, 120, {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")},
                                         {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"),
                                          QStringLiteral("R4"), QStringLiteral("R5")});
    ASSERT_EQ(lines.size(), 5);
    // The right column starts at half the width: "L1" and 58 blanks fill columns 1 to 60. Once the
    // left text runs out, its half is filled with blanks, so the right one does not slide over.
    EXPECT_EQ(lines[0], Master4 + (QStringLiteral("L1") + QString(58, QLatin1Char(' ')) + QStringLiteral("R1")).leftJustified(120));
    EXPECT_EQ(lines[4], Master4 + (QString(60, QLatin1Char(' ')) + QStringLiteral("R5")).leftJustified(120));
}

TEST(RawLayout, NumbersUseThePolishSeparatorsWhateverTheLocale)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // It must be switched before the table below, because the texts are formatted while the table
    // is built. The checks in the loop do not end the test, so the restore is reached after a
    // mismatch too.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        QString got;
        const char* want;
    } cases[] = {
        {PlainNumber(dec("2.500")), "2,5"},
        {PlainNumber(dec("12.00")), "12"},
        {PlainNumber(dec("-0.75")), "-0,75"},
        {Fixed2(dec("1234.5")), "1234,50"},
        {Grouped2(dec("1234567.5")), "1\u00a0234\u00a0567,50"},
        {Grouped2(dec("0")), "0,00"},
        {Fixed3(dec("2.5")), "2,500"},
        {ShortDate(QDate(2026, 3, 7)), "2026-03-07"},
        {IsoDate(QDateTime(QDate(2026, 3, 7), QTime(10, 5))), "2026-03-07"},
        {ShortDate(QVariant()), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.want));
    QLocale::setDefault(before);
}

TEST(RawLayout, LinesLeaveAsCodePage1250WithTheControlBytesIntact)
{
    // The length is given because Master0 ends in a zero byte, where a plain C string would stop.
    // Each Polish letter and the euro sign becomes one byte: B3, 80 and 8C.
    EXPECT_EQ(PrinterBytes(Master0 + BoldOn + QStringLiteral("ł€Ś")), QByteArray("\x1B\x21\x00\x1B\x45\xB3\x80\x8C", 8));
    EXPECT_EQ(PrinterBytes(BoldOff + Master5 + Master8), QByteArray("\x1B\x46\x1B\x21\x05\x1B\x21\x08", 8));
    // The grouped amounts reach the printer with plain blanks.
    EXPECT_EQ(PrinterBytes(Grouped2(dec("1234567.5"))), QByteArray("1 234 567,50"));
}

namespace {
// The message recorder is shared between tests, so it is emptied before each one. Otherwise the
// message counts would include earlier failures.
struct JobFixture : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override { kel::test::recorder().clear(); }
};
} // namespace

TEST_F(JobFixture, AFinishedJobReachesTheQueueWithAFormFeed)
{
    TRAWPrinter printer(nullptr, std::make_unique<FileSpooler>(dir.filePath(QStringLiteral("a.prn")), QStringLiteral("Oki")));
    // The printer owns the spooler, and this pointer only borrows it to look at the finished jobs.
    // It must not be used after the printer is gone.
    auto* file = static_cast<FileSpooler*>(printer.CurrentSpooler());
    {
        // The job lives in its own block so that its destructor runs before the checks. One entry
        // in the queue then also shows that destroying a finished job adds nothing.
        TRawTextJob job(QStringLiteral("KP"), nullptr, &printer);
        job.Line(QStringLiteral("ł"));
        job.Line();
        EXPECT_TRUE(job.Finish());
    }
    ASSERT_EQ(file->Jobs().size(), 1u);
    // Each line ends with LF and then CR, in that order, an empty line is just that pair, and the
    // form feed comes last.
    EXPECT_EQ(file->Jobs()[0].Bytes, QByteArray("\xB3\n\r\n\r\x0C"));
    EXPECT_EQ(file->Jobs()[0].Title, QStringLiteral("KP"));
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

TEST_F(JobFixture, AJobThatDoesNotReachTheQueueIsAbortedAndReported)
{
    struct Case {
        QString path;
        QString defaultName;
    } cases[] = {
        {QString(), QString()},                                                 // no queue at all
        {dir.filePath(QStringLiteral("missing/folder/b.prn")), QStringLiteral("Oki")},  // the end fails
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the count of one below belongs to this case alone. The
        // count is asserted because last() is read right after it.
        kel::test::recorder().clear();
        TRAWPrinter printer(nullptr, std::make_unique<FileSpooler>(c.path, c.defaultName));
        auto* file = static_cast<FileSpooler*>(printer.CurrentSpooler());
        TRawTextJob job(QStringLiteral("KW"), nullptr, &printer);
        job.Line(QStringLiteral("x"));
        EXPECT_FALSE(job.Finish());
        EXPECT_EQ(printer.State(), 0);
        EXPECT_TRUE(file->Jobs().empty());
        ASSERT_EQ(kel::test::recorder().count(), 1u);
        EXPECT_EQ(kel::test::recorder().last().text(),
                  QStringLiteral("Nie udało się wydrukować dokumentu na drukarce „%1”.").arg(c.defaultName));
    }
}

TEST_F(JobFixture, AnExceptionMidPrintoutAbortsTheJobSoTheNextOneStandsAlone)
{
    TRAWPrinter printer(nullptr, std::make_unique<FileSpooler>(QString(), QStringLiteral("Oki")));
    auto* file = static_cast<FileSpooler*>(printer.CurrentSpooler());
    // The exception leaves the block before Finish(), so cleaning up is left to the job's
    // destructor. If it kept the job open, the state would not be 0 and "first" could end up in
    // the next printout.
    try {
        TRawTextJob job(QStringLiteral("WZ"), nullptr, &printer);
        job.Line(QStringLiteral("first"));
        throw std::runtime_error("dataset not open");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(printer.State(), 0);
    {
        TRawTextJob job(QStringLiteral("PZ"), nullptr, &printer);
        job.Line(QStringLiteral("second"));
        ASSERT_TRUE(job.Finish());
    }
    ASSERT_EQ(file->Jobs().size(), 1u);
    EXPECT_EQ(file->Jobs()[0].Bytes, QByteArray("second\n\r\x0C"));
}

TEST_F(JobFixture, ThePrinterChosenForThePrintBeatsTheDefaultAndTheDefaultIsAskedPerJob)
{
    TRAWPrinter printer(nullptr, std::make_unique<FileSpooler>(QString(), QStringLiteral("Default1")));
    auto* file = static_cast<FileSpooler*>(printer.CurrentSpooler());
    QPrinter& chosen = kel::report::ReportPrinter();
    // The report printer is shared by the process. With PDF output it counts as no printer chosen,
    // and the job falls back to the spooler's default.
    chosen.setOutputFormat(QPrinter::PdfFormat);  // nothing chosen
    {
        TRawTextJob job(QStringLiteral("KP"), nullptr, &printer);
        ASSERT_TRUE(job.Finish());
    }
    // The default changes between two jobs of the same printer object. A name remembered from the
    // first job would send the second to Default1 again. Neither job has a line, and both still
    // reach the queue.
    file->SetDefaultPrinter(QStringLiteral("Default2"));
    {
        TRawTextJob job(QStringLiteral("KP"), nullptr, &printer);
        ASSERT_TRUE(job.Finish());
    }
    ASSERT_EQ(file->Jobs().size(), 2u);
    EXPECT_EQ(file->Jobs()[0].Printer, QStringLiteral("Default1"));
    EXPECT_EQ(file->Jobs()[1].Printer, QStringLiteral("Default2"));
}
