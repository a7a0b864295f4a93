// The printer routines on their own: error texts, text and number helpers,
// and the readiness check against a printer library made of plain functions.
#include "fiscal/fiskgate/FprnLibrary.h"
#include "fiscal/fiskgate/InstructionFile.h"
#include "fiscal/fiskgate/PrinterRoutines.h"
#include "fiscal/fiskgate/ResultFiles.h"
#include "fiscal/fiskgate/Sections.h"
#include "tests/support/Amounts.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace kel::fiscal;
using kel::Decimal;

namespace {

using kel::test::dec;

// Tests the printer routines from the bottom up: error texts, text and number helpers, the tag
// reader, then TPrinter on a scripted library. That library is a TFprnLibrary whose pointers lead
// to plain functions, which take their answers from the global fake and count their calls in it.
// The fixture resets fake and sets the pointers, so a test scripts fake, builds a TPrinter, calls
// BeginSection where the printer is used directly, and then reads the counters. The last test runs
// a whole instruction through RunSections into a result file.
TEST(FiskgateRoutines, PrinterErrorTextByCodeAndIndex)
{
    struct Case { int code; int index; const char* text; };
    // For -4 the index picks the text: 89 still has one, 0 and 90 give an empty string, and 48 and
    // 85 give the number itself. The index makes no difference for -1, -2 and -3 here, while -5
    // and -6 have texts for certain indexes only. Codes of zero or above give no text.
    for (const Case& c : {
             Case{-4, 90, ""}, Case{-7, 1, ""}, Case{-5, 2, ""}, Case{-1, 0, "Comm Port not Opened "},
             Case{-2, 77, "Comm Port not Opened "}, Case{-3, 12, "Time Out"},
             Case{-5, 1, "Printer error, printer is busy."},
             Case{-4, 1, "operation code is wrong"}, Case{-4, 20, "tax rate which is expected to sale is not programmed"},
             Case{-4, 89, "plu in nand flash full"}, Case{-4, 48, "48"}, Case{-4, 85, "85"},
             Case{-4, 0, ""}, Case{-6, 7, "microprocessor ROM checksum error (software is damaged)"},
             Case{-6, 8, ""}, Case{0, 1, ""}, Case{5, 1, ""}})
        EXPECT_EQ(PrinterErrorText(c.code, c.index), QString::fromLatin1(c.text)) << c.code << "/" << c.index;
    // The number after KOD is the index, 8, and not the code -4.
    EXPECT_EQ(PrinterErrorLine(FPrnResult{-4, 8}),
              QStringLiteral("BLAD Z DRUKARKI FISKALNEJ: KOD - 8, TRESC: printer buffer is full"));
}

TEST(FiskgateRoutines, TextAndNumberHelpers)
{
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("000120")), QStringLiteral("120"));
    // The last zero is kept, so a number made up of zeros does not turn into an empty text.
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("0000")), QStringLiteral("0"));
    EXPECT_EQ(StripLeadingZeros(QString()), QString());
    EXPECT_EQ(StripLeadingZeros(QStringLiteral("1020")), QStringLiteral("1020"));
    EXPECT_EQ(YesNoText(1), QStringLiteral("TAK"));
    EXPECT_EQ(YesNoText(0), QStringLiteral("NIE"));
    // Only 1 counts as yes; another non-zero value does not.
    EXPECT_EQ(YesNoText(2), QStringLiteral("NIE"));

    EXPECT_EQ(FoldPolishLetters(QStringLiteral("Żółć")), QStringLiteral("Zolc"));
    // Case is kept and one letter becomes one letter, with both ż and ź going to z.
    EXPECT_EQ(FoldPolishLetters(QStringLiteral("ZAŻÓŁĆ gęślą jaźń Ś")), QStringLiteral("ZAZOLC gesla jazn S"));

    struct Round { const char* in; int places; const char* out; };
    // Halves move away from zero on both sides, so -2.345 gives -2.35. The last row shows the two
    // steps: 0.004951 becomes 0.0050 and then 0.01, where a single rounding to two places would
    // give 0.00.
    for (const Round& r : {Round{"2.345", 2, "2.35"}, Round{"-2.345", 2, "-2.35"}, Round{"2.3449", 2, "2.34"},
                           Round{"0.999", 2, "1.00"},
                           // the value is first held on four decimals, as the currency type holds it
                           Round{"0.004951", 2, "0.01"}})
        EXPECT_EQ(RoundCurrency(r.places, dec(r.in)).toString(r.places), QString::fromLatin1(r.out)) << r.in;

    EXPECT_EQ(FormatCurrency(dec("10")), QStringLiteral("10,00 zł"));
    EXPECT_EQ(FormatCurrency(dec("1234567.891")), QStringLiteral("1\u00A0234\u00A0567,89 zł"));
    EXPECT_EQ(FormatCurrency(dec("-0.5")), QStringLiteral("-0,50 zł"));
    // Rounding comes before grouping: 999.995 carries over to 1000.00, and only then is the
    // thousands separator put in.
    EXPECT_EQ(FormatCurrency(dec("999.995")), QStringLiteral("1\u00A0000,00 zł"));
}

TEST(FiskgateRoutines, InstructionNumbersAndDates)
{
    EXPECT_EQ(ParseInstructionDate(QStringLiteral("2016/03/05")), QDate(2016, 3, 5));
    EXPECT_EQ(ParseInstructionDate(QStringLiteral("2016-03-05")), QDate(2016, 3, 5));
    // The format is strict as well as the calendar: four digits for the year, two for month and
    // day, and a day that exists, which 30 February does not.
    for (const char* bad : {"2016-02-30", "16-03-05", "2016-3-5", "05.03.2016", "", "2016-03-0x"})
        EXPECT_FALSE(ParseInstructionDate(QString::fromLatin1(bad))) << bad;

    EXPECT_EQ(ParseAmount(QStringLiteral("12.50")), dec("12.5"));
    // A comma works as the decimal sign too, and outer blanks are ignored.
    EXPECT_EQ(ParseAmount(QStringLiteral(" 12,5 ")), dec("12.5"));
    EXPECT_EQ(ParseAmount(QStringLiteral("0.12345")), dec("0.1235"));  // four decimals, half away
    // Quantities keep the fifth decimal because it can move the value by a grosz: 10.00 x 0.12345
    // = 1.2345 gives 1.23, while a quantity cut to 0.1235 would give 1.24.
    EXPECT_EQ(ParseQuantity(QStringLiteral("0.12345")), dec("0.12345"));
    // Refused are a second separator of either kind, a blank between digits, an exponent and a
    // number of sixteen digits.
    for (const char* bad : {"", "abc", "1.2.3", "1,2.3", "1 000", "1e400", "1000000000000000"})
        EXPECT_FALSE(ParseAmount(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(ParseInteger(QStringLiteral("-3")), -3);
    EXPECT_FALSE(ParseInteger(QStringLiteral("3.0")));
    // A number beyond 32 bits gives no value instead of wrapping round to another one.
    EXPECT_FALSE(ParseInteger(QStringLiteral("99999999999")));
}

TEST(FiskgateRoutines, TagGrammar)
{
    // PORT stands in both sections and KWOTA has no closing tag, so this one text covers the first
    // match and the unfinished key.
    const QString text = QStringLiteral("[#A][#PORT] COM1 [PORT#][A#][#B][#PORT]COM2[PORT#][#KWOTA]5[B#]");
    EXPECT_TRUE(HasSection(text, QStringLiteral("A")));
    // The tag has to match by its full name; PORT being there does not make PORT2 a section.
    EXPECT_FALSE(HasSection(text, QStringLiteral("PORT2")));
    EXPECT_EQ(ReadKey(text, QStringLiteral("PORT")), QStringLiteral("COM1"));  // the first anywhere
    EXPECT_EQ(ReadKey(text, QStringLiteral("KWOTA")), QString());             // no closing tag
    EXPECT_EQ(ReadKey(QStringLiteral("x[KWOTA#]"), QStringLiteral("KWOTA")), QString());  // no opening tag

    // Items count only between the POZYCJE tags, so "outside" and "after" are dropped, as is the
    // loose text between items. The third item is opened but not closed before the section ends.
    // It comes back empty and not as "c", which keeps the number of items at three.
    const QString items = QStringLiteral(
        "[#POZYCJA]outside[POZYCJA#][#POZYCJE]junk[#POZYCJA]a[POZYCJA#] between [#POZYCJA]b[POZYCJA#]"
        "[#POZYCJA]c[POZYCJE#][#POZYCJA]after[POZYCJA#]");
    EXPECT_EQ(ReadItems(items), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));

    // The mask is three stars whatever the password's length, so 012 and a 9 with blanks look
    // alike.
    EXPECT_EQ(MaskPasswords(QStringLiteral("[#HASLO]012[HASLO#]x[#HASLO] 9 [HASLO#]")),
              QStringLiteral("[#HASLO]***[HASLO#]x[#HASLO]***[HASLO#]"));
    // Without a closing tag the mask reaches to the next tag, and in the case below to the end of
    // the text, so an unfinished key shows nothing of the password.
    EXPECT_EQ(MaskPasswords(QStringLiteral("[#HASLO]123[#KASJER]1[KASJER#]")),
              QStringLiteral("[#HASLO]***[#KASJER]1[KASJER#]"));
    EXPECT_EQ(MaskPasswords(QStringLiteral("[#HASLO]123")), QStringLiteral("[#HASLO]***"));
}

// A printer library of plain functions, scripted by the test.
struct FakePrinter {
    QByteArray Software;
    // Returned by the read that passes a buffer, not by the size query.
    int32_t SoftwareCode = 0;
    // How many opens fail, counted from the first one.
    int OpenFailures = 0;
    int32_t CloseResult = 0;
    int32_t PrinterStatusCode = 0;
    // Reads and cancels are counted only when a buffer is passed, so a size query followed by a
    // read counts once.
    int Opens = 0, Closes = 0, PrinterStatusReads = 0, Cancels = 0, Sales = 0;
};
// Plain function pointers carry no state of their own, so the fakes have to share this object.
FakePrinter fake;

int32_t fakeOpen(const char*, int32_t)
{
    ++fake.Opens;
    // Non-zero means failure. With OpenFailures at 1 the first call gives 1 and the second gives
    // 0.
    return fake.Opens <= fake.OpenFailures ? 1 : 0;
}
int32_t fakeClose()
{
    ++fake.Closes;
    return fake.CloseResult;
}
FPrnResult answer(const QByteArray& data, int32_t code, char* buffer, int32_t* size)
{
    // Library functions are called twice: with no buffer to learn the length, then with a buffer
    // to get the data. The size query succeeds even when an error code is scripted, so the error
    // shows up on the read.
    if (!buffer) {
        *size = static_cast<int32_t>(data.size());
        return {0, 0};
    }
    // On entry size is the room in the caller's buffer and on return the number of bytes copied.
    // No terminating zero is added.
    const int32_t n = std::min<int32_t>(*size, static_cast<int32_t>(data.size()));
    std::memcpy(buffer, data.constData(), static_cast<size_t>(n));
    *size = n;
    return {code, 0};
}
FPrnResult fakeSoftware(char* buffer, int32_t* size)
{
    return answer(fake.Software, fake.SoftwareCode, buffer, size);
}
FPrnResult fakePrinterStatus(char* buffer, int32_t* size)
{
    if (buffer)
        ++fake.PrinterStatusReads;
    return answer("P00", fake.PrinterStatusCode, buffer, size);
}
FPrnResult fakeCancel(const char*, char* buffer, int32_t* size)
{
    if (buffer)
        ++fake.Cancels;
    return answer("", 0, buffer, size);
}
FPrnResult fakeSale(double, const char*, double, const char*, const char*, int32_t, double, char*, int32_t*)
{
    // Counts every call, size queries included, because the test that uses it expects none at all.
    ++fake.Sales;
    return {0, 0};
}

// A software status record of the given date, amount due and open flag.
QByteArray softwareRecord(const QDate& date, const char* due = "000000000000", char open = '0')
{
    // The fields before the amount due take 2 + 8 + 6 + 6 = 22 bytes. The amount fills bytes 22 to
    // 33 and the open flag is byte 34, counted from 0.
    QByteArray r = "O0" + date.toString(QStringLiteral("ddMMyyyy")).toLatin1() + "120000" + "000042" + due;
    r += open;
    r += "00000" "000" "0100" "0";
    // Catches an amount due that is not twelve characters long, which would shift the flags behind
    // it.
    EXPECT_EQ(r.size(), 48);
    return r;
}

class FiskgatePrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // fake is global, so scripts and counters of the test before would otherwise carry over.
        fake = FakePrinter{};
        library.OpenFPrn = &fakeOpen;
        library.CloseFPrn = &fakeClose;
        library.cmSoftwareStatus = &fakeSoftware;
        library.cmPrinterStatus = &fakePrinterStatus;
        library.cmReceiptCancel = &fakeCancel;
    }
    TFprnLibrary library;
};

TEST_F(FiskgatePrinter, ReadinessFromTheSoftwareStatus)
{
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    struct Case {
        const char* what;
        QByteArray record;
        int32_t code;
        QDate instruction;
        int expected;
    };
    const QByteArray ready = softwareRecord(today);
    // The rows fix which finding wins. A record that cannot be read comes before a wrong date, and
    // an amount due changes the answer for an open receipt. With instruction and printer both on
    // yesterday the result is still a date mismatch, so agreeing with each other is not enough.
    // The row with a bad amount swaps bytes 22 to 33 and keeps the length.
    const Case cases[] = {
        {"ready", ready, 0, today, PrinterReady},
        {"receipt open, nothing due", softwareRecord(today, "000000000000", '1'), 0, today, PrinterReceiptOpen},
        {"amount due", softwareRecord(today, "000000001250"), 0, today, PrinterUnsettled},
        {"amount due, receipt open", softwareRecord(today, "000000001250", '1'), 0, today, PrinterUnsettledReceiptOpen},
        {"printer date yesterday", softwareRecord(yesterday), 0, today, PrinterDateMismatch},
        {"instruction and printer yesterday", softwareRecord(yesterday), 0, yesterday, PrinterDateMismatch},
        {"47 bytes, even with other dates", softwareRecord(yesterday).left(47), 0, today, PrinterStatusUnreadable},
        {"wrong marker", "X1" + ready.mid(2), 0, today, PrinterStatusUnreadable},
        {"error code", ready, -3, today, PrinterStatusUnreadable},
        {"amount due not a number", ready.left(22) + "0000000000x0" + ready.mid(34), 0, today, PrinterStatusUnreadable},
    };
    for (const Case& c : cases) {
        fake.Software = c.record;
        fake.SoftwareCode = c.code;
        // A new printer for every row, so no port state passes from one to the next.
        TPrinter printer(library);
        printer.BeginSection(QStringLiteral("COM1"), c.instruction);
        EXPECT_EQ(printer.CheckPrinterReady(0), c.expected) << c.what;
    }
}

TEST_F(FiskgatePrinter, PortOpensWithOneRetryAndStaysOpenWhileCloseRefuses)
{
    TPrinter printer(library);
    printer.BeginSection(QStringLiteral("COM3"), QDate::currentDate());
    fake.OpenFailures = 1;
    EXPECT_TRUE(printer.OpenPrinterPort());
    // The first open failed and the retry succeeded, which makes two calls.
    EXPECT_EQ(fake.Opens, 2);
    EXPECT_TRUE(printer.OpenPrinterPort());  // already open: no call
    EXPECT_EQ(fake.Opens, 2);

    fake.CloseResult = 1;
    printer.ClosePrinterPort();
    // A refused close leaves the port marked as open, so the next ClosePrinterPort tries again.
    EXPECT_TRUE(printer.PortOpen());
    fake.CloseResult = 0;
    printer.ClosePrinterPort();
    EXPECT_FALSE(printer.PortOpen());
    printer.ClosePrinterPort();  // closed: no call
    // One refused and one accepted close; the third request made no call.
    EXPECT_EQ(fake.Closes, 2);

    // Sets the counters back to zero. The port is closed at this point, so the next open really
    // calls the library.
    fake = FakePrinter{};
    fake.OpenFailures = 5;
    EXPECT_FALSE(printer.OpenPrinterPort());
    // Five failures are scripted but only two opens are made: there is one retry and no more.
    EXPECT_EQ(fake.Opens, 2);
}

TEST_F(FiskgatePrinter, PrinterStatusIsReadOnceMoreAfterAnError)
{
    TPrinter printer(library);
    printer.BeginSection(QStringLiteral("COM1"), QDate::currentDate());
    printer.ReadPrinterStatus();
    EXPECT_EQ(fake.PrinterStatusReads, 1);
    fake.PrinterStatusCode = -2;
    printer.ReadPrinterStatus();
    // One read from the first call plus two from the second. The repeated read fails too and is
    // not followed by a third.
    EXPECT_EQ(fake.PrinterStatusReads, 3);
}

// A library that lacks one function the receipt needs: the section says so
// and the printer is never touched.
TEST_F(FiskgatePrinter, ReceiptWithoutAFunctionOfTheLibraryTouchesNothing)
{
    library.cmSaleItem = &fakeSale;  // cmDiscount, cmSetSysNum, cmPayment missing
    // A record of a ready printer, so a poor status cannot be what stops the receipt.
    fake.Software = softwareRecord(QDate::currentDate());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Today's date and a KWOTA equal to the single item let the receipt pass its own checks, so
    // the missing functions are the only thing left to report.
    const QString text = QStringLiteral(
                             "[#PARAGON][#PORT]COM1[PORT#][#DATA_SYSTEMOWA]%1[DATA_SYSTEMOWA#][#POZYCJE][#POZYCJA]"
                             "[#NAZWA]A[NAZWA#][#VAT]01[VAT#][#CENA]1.00[CENA#][#ILOSC]1[ILOSC#][POZYCJA#][POZYCJE#]"
                             "[#POZYCJI]1[POZYCJI#][#KWOTA]1.00[KWOTA#][PARAGON#]")
                             .arg(QDate::currentDate().toString(Qt::ISODate));
    {
        // The block ends the lifetime of printer and output before the result file is read back.
        TResultFiles output;
        output.Open(dir.path(), QDate::currentDate());
        TPrinter printer(library);
        TSectionContext context{text, output, printer, QDate::currentDate()};
        RunSections(context);
        output.Close();
    }
    QFile result(QDir(dir.path()).filePath(QStringLiteral("fiskgate_wynik.txt")));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // A failed section is written as a line with 1, its message and an empty line, with CR LF line
    // ends.
    EXPECT_EQ(result.readAll(), QByteArray("1\r\nblad z drukarki: brak biblioteki drukarki (libfprnuser.so)\r\n\r\n"));
    EXPECT_EQ(fake.Opens + fake.Sales, 0);
}

} // namespace
