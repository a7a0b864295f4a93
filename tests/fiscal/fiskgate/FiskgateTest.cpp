// The built fiskgate run in a temporary folder against the printer library
// stand-in: the files it leaves and the calls the printer receives.
#include "tests/fiscal/fiskgate/ReceiptText.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/fprnuser/FiskgateRig.h"

#include "platform/base/CodePage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using kel::FromCp1250;
using kel::ToCp1250Lossy;
using kel::test::CallsOf;
using kel::test::FiskgateRig;
using kel::test::Head;
using kel::test::Item;
using kel::test::Receipt;
using kel::test::Shown;

namespace {

// The name is both the file the rig writes into the run's folder and the program's only argument.
// Args is built from it, so it has to stay defined above Args.
const QString Instruction = QStringLiteral("kelelemis.df");
const QStringList Args = {Instruction};

// Cuts blanks and control bytes off both ends, the form in which a run is expected to copy its
// instruction into the log. For the row with every byte value, 0x00 to 0x20 go and the 223 bytes
// from 0x21 to 0xFF stay.
QByteArray Trimmed(const QByteArray& bytes)
{
    qsizetype start = 0;
    qsizetype end = bytes.size();
    // The cast matters where char is signed: 0xAF, the code page 1250 byte for Ż, would compare as
    // a negative number and be cut off as a blank.
    while (start < end && static_cast<unsigned char>(bytes[start]) <= 0x20)
        ++start;
    // Stopping at start rather than at 0 lets empty or all-blank input end with both positions
    // equal, which gives an empty result instead of a negative length.
    while (end > start && static_cast<unsigned char>(bytes[end - 1]) <= 0x20)
        --end;
    return bytes.mid(start, end - start);
}

// The log lines a run writes before its sections, the time stamp as "<STAMP>".
QByteArray LogHeader(const QByteArray& instruction)
{
    // The instruction must come in already trimmed, since it is placed between the line breaks as
    // it is. An empty one still gives the full header, with just the line breaks between the two
    // banners.
    return "---------------|||| <STAMP> ||||------------------------\r\n"
           "---------------<><> WEJSCIE <><>------------------------\r\n"
           "\r\n"
           + instruction
           + "\r\n"
             "\r\n"
             "---------------<><> WYJSCIE <><>------------------------\r\n"
             "\r\n";
}

// Puts a fixed mark in place of each time stamp, so that logs can be compared whole. Only a stamp
// between its two groups of four bars matches; a date inside the copied instruction stays and is
// still compared.
QByteArray WithoutStamps(const QByteArray& log)
{
    static const QRegularExpression stamp(
        QStringLiteral("\\|\\|\\|\\| \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\|\\|\\|\\|"));
    // Latin-1 maps each byte to one character and back, so the code page 1250 bytes of the log
    // come through unchanged. Decoding as UTF-8 here would damage them.
    QString text = QString::fromLatin1(log);
    text.replace(stamp, QStringLiteral("|||| <STAMP> ||||"));
    return text.toLatin1();
}

QString Today()
{
    return FiskgateRig::Today();
}

// Gives the scripted printer a date that disagrees with the computer's, which a run must answer
// with the date message.
QString Yesterday()
{
    return QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
}

// Wraps a head in a drawer section, the shortest instruction that makes the printer do something:
// one port opening and one cmOpenDrawer.
QString Drawer(const QString& head)
{
    return QStringLiteral("[#SZUFLADA]\r\n") + head + QStringLiteral("\r\n[SZUFLADA#]\r\n");
}

// A valid two-line receipt: 2 x 2.50 and 1 x 3.00 with a 0.50 deposit.
QString SimpleReceipt(const QString& extra = {}, const QString& amount = QStringLiteral("8.50"))
{
    // The default amount includes the deposit: 2 x 2.50 + 3.00 + 0.50 = 8.50. Tests that need a
    // refused receipt pass another amount, and those that need more tags pass them in extra.
    return Receipt(Head(Today()),
                   {Item("Mleko", "2.50", "2", QStringLiteral("[#JM]szt[JM#]")),
                    Item("Piwo", "3.00", "1", QStringLiteral("[#OPAKOWANIE_ZWROTNE]0.50[OPAKOWANIE_ZWROTNE#]"))},
                   amount, extra);
}

// Status reads and CloseFPrn are left out on purpose of the comparisons made through Commands; the
// tests that care about them count them or compare the complete call list. A new printer command
// has to be added here, or an unexpected call of it would go unnoticed by Commands.
const QStringList CommandNames = {
    QStringLiteral("OpenFPrn"),    QStringLiteral("cmSaleItem"),      QStringLiteral("cmDiscount"),
    QStringLiteral("cmSetSysNum"), QStringLiteral("cmPayment"),       QStringLiteral("cmReceiptCancel"),
    QStringLiteral("cmOpenDrawer"),
};

// The printer's commands of a run: no status reads, no size queries.
QStringList Commands(const QStringList& calls)
{
    QStringList picked;
    for (const QString& call : CallsOf(calls, CommandNames))
        if (!call.contains(QStringLiteral("[size?]")))
            picked.append(call);
    return picked;
}

// Counts by the start of the recorded line, so a prefix may include arguments, as in
// cmReceiptCancel("blad"). Size queries are skipped, otherwise one status read could count twice.
int CountOf(const QStringList& calls, const QString& prefix)
{
    int n = 0;
    for (const QString& call : calls)
        n += call.startsWith(prefix) && !call.contains(QStringLiteral("[size?]"));
    return n;
}

// One text with a call on each line lets a failed comparison show both sequences in full, in a
// type that gtest prints readably.
std::string Joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------------------
// Files and grammar, one case a row.

struct FileCase {
    // Printed by PrintTo when a row fails, so it should say what is special about the row.
    const char* Name;
    std::optional<QByteArray> File;  // the instruction file's bytes (none: not written)
    QStringList Arguments;
    // The expected result file, byte for byte. The same bytes are expected at the end of the log,
    // so this one field serves both checks.
    QByteArray Result;
    bool WritesHeader;                // the log starts with the run's header
    // Compared with what Commands picks, in order. An empty list means that not even the port may
    // be opened.
    QStringList PrinterCommands;
    QString LogHolds = {};            // with LogLacks: checked instead of the whole log
    QString LogLacks = {};
    // Whether the instruction file is still there after the run; looked at only for rows that
    // write one.
    bool FileKept = true;
};

// gtest finds this by argument lookup and prints the name instead of the raw bytes of the
// structure, so it has to stay in the namespace of FileCase.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.Name;
}

QByteArray Cp(const QString& text)
{
    return ToCp1250Lossy(text);
}

// Builds the rows at run time because many hold today's date. The expected results show two kinds
// of refusal: a wrong value gives "1" with one or more messages, while a section that never closes
// gives an empty result file and a log with just the header.
std::vector<FileCase> FileCases()
{
    const QString today = Today();
    QByteArray everyByte;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        everyByte.append(static_cast<char>(b));
    const QString drawerOk = QStringLiteral("cmOpenDrawer() [9999] -> 0 0");
    // Some rows pin behaviour that may surprise. A tag missing from its section is found elsewhere
    // in the file, so the drawer opens COM4 from the note. A port is passed on as written once it
    // holds COM and a number, even as xCOM7. An unreadable date yields two messages, the format
    // and the mismatch. The discount after the last item leaves the payment at 2 x 5.00 = 10, with
    // no cmDiscount. Only the row with a password expects its file to be gone.
    return {
        {"no parameter", std::nullopt, {}, "1\r\nnie podano jako parametr pliku z instrukcjami\r\n\r\n", false, {}},
        {"a file that does not exist", std::nullopt, Args, "1\r\npodany jako parametr plik nie istnieje\r\n\r\n", false,
         {}},
        {"a folder as the parameter", std::nullopt, {QStringLiteral(".")},
         "1\r\npodany jako parametr plik nie istnieje\r\n\r\n", false, {}},
        {"a section without its closing tag", Cp(QStringLiteral("[#SZUFLADA]\r\n") + Head(today)), Args, "", true, {}},
        {"a key read from another section",
         Cp(QStringLiteral("[#NOTATKA][#PORT]COM4[PORT#][NOTATKA#]\r\n[#SZUFLADA][#DATA_SYSTEMOWA]") + today
            + QStringLiteral("[DATA_SYSTEMOWA#][SZUFLADA#]")),
         Args, "0\r\n", true, {QStringLiteral("OpenFPrn(\"COM4\", 9600) -> 0"), drawerOk}},
        {"port lpt1", Cp(Drawer(Head(today, QStringLiteral("lpt1")))), Args,
         "1\r\nZLY PORT, MUSI BYC W FORMACIE COMX GDZIE X TO LICZBA NATURALNA\r\n\r\n", true, {}},
        {"port xCOM7 passed on as written", Cp(Drawer(Head(today, QStringLiteral("xCOM7")))), Args, "0\r\n", true,
         {QStringLiteral("OpenFPrn(\"xCOM7\", 9600) -> 0"), drawerOk}},
        {"2016/03/05 is a date, not today's", Cp(Drawer(Head(QStringLiteral("2016/03/05")))), Args,
         "1\r\nDATA NIE ZGADZA SIE Z DATA SYSTEMOWA\r\n\r\n", true, {}},
        {"today with slashes", Cp(Drawer(Head(QString(today).replace(QLatin1Char('-'), QLatin1Char('/'))))), Args,
         "0\r\n", true, {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0"), drawerOk}},
        {"a date that does not parse", Cp(Drawer(Head(QStringLiteral("5.3.2016")))), Args,
         "1\r\nNIEPRAWDILOWY FORMAT DATY, MUSI BYC YYYY-MM-DD (Y-rok,M-miesiac,D-dzien)\r\n"
         "DATA NIE ZGADZA SIE Z DATA SYSTEMOWA\r\n\r\n",
         true, {}},
        {"a receipt-wide discount after the last item never reaches the printer",
         Cp(Receipt(Head(today), {Item("Chleb", "5.00", "2")}, QStringLiteral("10.00"))
                .replace(QStringLiteral("[POZYCJE#]"),
                         QStringLiteral("[#AKCJA]2[AKCJA#]\r\n[#AKCJA_PROCENT]10[AKCJA_PROCENT#]\r\n[POZYCJE#]"))),
         Args, "0\r\n", true,
         {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0"),
          QStringLiteral("cmSaleItem(2, \"\", 5, \"01\", \"Chleb\", 0, 0) [9999] -> 0 0"),
          QStringLiteral("cmSetSysNum(\"                \") [9999] -> 0 0"),
          QStringLiteral("cmPayment(0, \"\", 10) [9999] -> 0 0")}},
        {"a clerk password is masked in the log and its file removed",
         Cp(QStringLiteral("[#NOTATKA][#KASJER]2[KASJER#][#HASLO]482[HASLO#][NOTATKA#]\r\n") + Drawer(Head(today))),
         Args, "0\r\n", true, {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0"), drawerOk},
         QStringLiteral("[#HASLO]***[HASLO#]"), QStringLiteral("482"), false},
        {"a receipt cut off before its closing tag", Cp(SimpleReceipt().left(150)), Args, "", true, {}},
        {"a receipt whose items are cut off",
         Cp(QStringLiteral("[#PARAGON]") + Head(today) + QStringLiteral("[#POZYCJE][#POZYCJA][#NAZWA]Mle[PARAGON#]")),
         Args,
         "1\r\nNIEPRAWDILOWY FORMAT KWOTY, MUSI BYC mmmmm.mm \r\n"
         "NIEPRAWDILOWA WARTOSC W ZNACZNIKU POZYCJI,MUSI BYC LICZBA NATURALNA\r\n\r\n",
         true, {}},
        {"an empty file", QByteArray(), Args, "", true, {}},
        {"every byte value", everyByte, Args, "", true, {}},
    };
}

class FiskgateFiles : public ::testing::TestWithParam<FileCase> {};

// Runs the program once for each row in a rig of its own, so no log or result is carried over from
// another row.
TEST_P(FiskgateFiles, ResultLogAndPrinter)
{
    const FileCase& c = GetParam();
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    // A row without bytes writes no file at all, which differs from the row with an empty file:
    // the first is told that the file is missing, the second gets a header and an empty result.
    if (c.File)
        rig.WriteInstructionBytes(Instruction, *c.File);
    const auto run = rig.Execute(c.Arguments);
    ASSERT_TRUE(run.Finished) << run.Stderr.toStdString();
    // A refused instruction still exits with 0; the refusal is told through the result file. Exit
    // code 2 belongs to failed output, which OutputErrorsEndTheRun covers.
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr.toStdString();
    EXPECT_TRUE(run.ResultExists);
    EXPECT_EQ(Shown(run.Result), Shown(c.Result));
    // A row has to fill in both log fields or neither. With only LogHolds set, the check below
    // would look for an empty text, which contains() finds in any string.
    if (c.LogHolds.isEmpty() && c.LogLacks.isEmpty()) {
        // When the program stops before reading an instruction, no header is written and the log
        // is expected to equal the result alone.
        const QByteArray header = c.WritesHeader ? LogHeader(Trimmed(c.File.value_or(QByteArray()))) : QByteArray();
        EXPECT_EQ(Shown(WithoutStamps(run.Log)), Shown(header + c.Result));
    } else {
        EXPECT_TRUE(FromCp1250(run.Log).contains(c.LogHolds)) << Shown(run.Log);
        EXPECT_FALSE(FromCp1250(run.Log).contains(c.LogLacks)) << Shown(run.Log);
    }
    EXPECT_EQ(Joined(Commands(run.Calls)), Joined(c.PrinterCommands));
    if (c.File) {
        EXPECT_EQ(QFile::exists(rig.WorkFile(Instruction)), c.FileKept);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FiskgateFiles, ::testing::ValuesIn(FileCases()));

// ---------------------------------------------------------------------------
// The files byte for byte.

TEST(Fiskgate, ResultAndLogInCodePage1250WithCrLf)
{
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    // The printer's clock is set a day back, so the run has to stop after opening the port and
    // before any sale.
    rig.SetScript("cmSoftwareStatus date=" + Yesterday().toLatin1() + "\n");
    const QString text =
        Receipt(Head(Today()), {Item("Żółw pluszowy", "10.00", "1")}, QStringLiteral("10.00"));
    rig.WriteInstruction(Instruction, text);
    const auto first = rig.Execute(Args);
    ASSERT_TRUE(first.Finished);

    // The message is spelled in code page 1250 bytes to check the encoding itself. The literal is
    // split after \xBF because the following "e" is a hex digit and would be read as part of the
    // escape.
    const QByteArray dateMessage =
        "1\r\n"
        "Data drukarki nie zgodna z dat\xB9 na komputerze !!! Ustaw prawid\xB3owo dat\xEA na komputerze lub drukarce "
        "fiskalnej. Praca z nieprawid\xB3ow\xB9 dat\xB9 mo\xBF" "e prowadzi\xE6 do uszkodzenia modu\xB3u fiskalnego\r\n"
        "\r\n";
    EXPECT_EQ(Shown(first.Result), Shown(dateMessage));
    const QByteArray instruction = Trimmed(ToCp1250Lossy(text));
    // Checks the expectation itself: Ż, ó and ł must have become AF F3 B3. Without it, a
    // conversion that dropped the letters on both sides could still compare as equal.
    ASSERT_TRUE(instruction.contains("\xAF\xF3\xB3w pluszowy"));
    EXPECT_EQ(Shown(WithoutStamps(first.Log)), Shown(LogHeader(instruction) + dateMessage));
    // The stamp follows 15 dashes, four bars and a space, hence offset 20, and is 19 characters
    // long. WithoutStamps hides it in the comparison above, so its date is checked here.
    const QByteArray stamp = first.Log.mid(20, 19);
    EXPECT_EQ(QDateTime::fromString(QString::fromLatin1(stamp), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date(),
              QDate::currentDate())
        << stamp.constData();
    EXPECT_EQ(Commands(first.Calls), QStringList{QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0")});
    EXPECT_EQ(CountOf(first.Calls, QStringLiteral("cmPrinterStatus")), 1);

    // The next run empties the result file and appends to the log.
    rig.SetScript({});
    rig.WriteInstruction(Instruction, Receipt(Head(Today()), {Item("Żółw", "10.00", "1")}, QStringLiteral("9.99")));
    const auto second = rig.Execute(Args);
    // The declared amount is repeated as the file wrote it, 9.99 with a point, while the computed
    // one is printed with a comma, 10,00.
    const QByteArray amountMessage =
        "1\r\nZADEKLAROWANA KWOTA NIE ZGADZA SIE Z WARTOSCIA SPRZEDAZY, KWOTA ZADEKLAROWANA = 9.99 "
        "KWOTA SPRZEDAZY = 10,00 z\xB3\r\n\r\n";
    EXPECT_EQ(Shown(second.Result), Shown(amountMessage));
    EXPECT_TRUE(second.Log.endsWith(amountMessage));
    QFile log(rig.WorkFile(FiskgateRig::LogFileName()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each run's Log holds just what that run added, so the file on disk must be both parts in
    // order.
    EXPECT_EQ(log.readAll(), first.Log + second.Log);

    for (const QString& name : {QStringLiteral("fiskgate_wynik.txt"), FiskgateRig::LogFileName()}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(rig.WorkFile(name)).constData(), &st), 0);
        // The mask drops the file type bits. Both files must be readable and writable by their
        // owner alone, as they repeat the contents of receipts.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Receipts on the printer.

// Three items, a deposit on the second, a 10 % discount on the third and a
// system number with Polish letters: every call the printer receives.
TEST(Fiskgate, ThreeItemReceiptCommandSequence)
{
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    // The declared 12.10 is 2 x 2.50 + 3.00 + 0.50 deposit + 4.00 less 10 %, that is 5.00 + 3.50 +
    // 3.60. Any other amount would be refused before the printer is used.
    rig.WriteInstruction(
        Instruction,
        Receipt(Head(Today(), QStringLiteral("COM2")),
                {Item("Mleko", "2.50", "2", QStringLiteral("[#JM]szt[JM#]")),
                 Item("Piwo Żywiec", "3.00", "1",
                      QStringLiteral("[#JM]szt[JM#][#OPAKOWANIE_ZWROTNE]0.50[OPAKOWANIE_ZWROTNE#]"), "02"),
                 Item("Chleb", "4.00", "1", QStringLiteral("[#AKCJA]1[AKCJA#][#AKCJA_PROCENT]10[AKCJA_PROCENT#]"))},
                QStringLiteral("12.10"), QStringLiteral("[#NR_SYSTEMOWY]PA Żółć/7[NR_SYSTEMOWY#]\r\n")));
    const auto run = rig.Execute(Args);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(Shown(run.Result), Shown("0\r\n"));
    // The third item is sold at its full price of 4 and reduced by a cmDiscount of its own, where
    // 10 % appears as 1000. The system number arrives without Polish accents and padded with
    // spaces. The payment is 12.10 less the 0.50 deposit, 11.6. The status is read before the
    // first item and again after the payment, and the port is closed last.
    const QStringList expected = {
        QStringLiteral("OpenFPrn(\"COM2\", 9600) -> 0"),
        QStringLiteral("cmSoftwareStatus() [size?] -> 48"),
        QStringLiteral("cmSoftwareStatus() [48] -> 0 0"),
        QStringLiteral("cmSaleItem(2, \"szt\", 2.5, \"01\", \"Mleko\", 0, 0) [9999] -> 0 0"),
        QStringLiteral("cmSaleItem(1, \"szt\", 3, \"02\", \"Piwo Żywiec\", 1, 0.5) [9999] -> 0 0"),
        QStringLiteral("cmSaleItem(1, \"\", 4, \"01\", \"Chleb\", 0, 0) [9999] -> 0 0"),
        QStringLiteral("cmDiscount(0, 1000, 1, 1) [9999] -> 0 0"),
        QStringLiteral("cmSetSysNum(\"PA Zolc/7       \") [9999] -> 0 0"),
        QStringLiteral("cmPayment(0, \"\", 11.6) [9999] -> 0 0"),
        QStringLiteral("cmSoftwareStatus() [size?] -> 48"),
        QStringLiteral("cmSoftwareStatus() [48] -> 0 0"),
        QStringLiteral("CloseFPrn() -> 0"),
    };
    EXPECT_EQ(Joined(run.Calls), Joined(expected));
    // Has to stop the test on a mismatch, because the loop below indexes up to entry 7. Entries 3
    // to 5 are the items and 6 is the discount; the limit of 299 leaves one millisecond under the
    // 300.
    ASSERT_EQ(run.CallTimes.size(), expected.size());
    // The printer gets 300 ms after each item and each discount.
    for (int i = 3; i <= 6; ++i)
        EXPECT_GE(run.CallTimes[i + 1] - run.CallTimes[i], 299) << Joined({run.Calls[i], run.Calls[i + 1]});
}

TEST(Fiskgate, FailedSecondItemCancelsOnceAndSendsNothingMore)
{
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    // The second cmSaleItem is refused with index 20, which comes back in the result as KOD - 20.
    // The declared 5.90 is right, 1.00 + 1.90 + 3.00, so the failure can come from the printer
    // alone.
    rig.SetScript("cmSaleItem#2 code=-4 index=20\n");
    rig.WriteInstruction(Instruction,
                         Receipt(Head(Today()),
                                 {Item("A", "1.00", "1"), Item("B", "2.00", "1", QStringLiteral("[#AKCJA]1[AKCJA#]"
                                                                                                "[#AKCJA_PROCENT]5[AKCJA_PROCENT#]")),
                                  Item("C", "3.00", "1")},
                                 QStringLiteral("5.90")));
    const auto run = rig.Execute(Args);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(Shown(run.Result),
              Shown("1\r\nBLAD Z DRUKARKI FISKALNEJ: KOD - 20, TRESC: tax rate which is expected to sale is not "
                    "programmed\r\n\r\n"));
    // After the refusal there is no discount for B, no item C and no payment, just one cancel.
    EXPECT_EQ(Joined(Commands(run.Calls)),
              Joined({QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0"),
                      QStringLiteral("cmSaleItem(1, \"\", 1, \"01\", \"A\", 0, 0) [9999] -> 0 0"),
                      QStringLiteral("cmSaleItem(1, \"\", 2, \"01\", \"B\", 0, 0) [9999] -> -4 20"),
                      QStringLiteral("cmReceiptCancel(\"blad\") [9999] -> 0 0")}));
    // The printer status is read after the error, before the cancel.
    const QStringList calls = run.Calls;
    const auto failed = calls.indexOf(QStringLiteral("cmSaleItem(1, \"\", 2, \"01\", \"B\", 0, 0) [9999] -> -4 20"));
    ASSERT_GE(failed, 0);
    // The read stands two entries after the failed item. value() yields an empty string when the
    // list is too short, so the check fails without reading past the end.
    EXPECT_EQ(calls.value(failed + 2), QStringLiteral("cmPrinterStatus() [3] -> 0 0"));
}

TEST(Fiskgate, FailedFirstItemCancelsOnlyAReceiptThePrinterReportsOpen)
{
    // When the very first item fails, the printer may or may not have opened a receipt. The second
    // cmSoftwareStatus, the one after the failure, decides: a cancel is sent only if it reports a
    // receipt open.
    struct Case {
        const char* what;
        QByteArray script;
        int cancels;
    };
    for (const Case& c : {Case{"printer reports no receipt", "cmSaleItem#1 code=-3\n", 0},
                          Case{"printer reports a receipt open", "cmSaleItem#1 code=-3\ncmSoftwareStatus#2 open=1\n", 1}}) {
        FiskgateRig rig;
        ASSERT_TRUE(rig.IsValid());
        rig.SetScript(c.script);
        rig.WriteInstruction(Instruction, SimpleReceipt());
        const auto run = rig.Execute(Args);
        ASSERT_TRUE(run.Finished);
        // This script gives a code but no index, so the message shows KOD - 0 and the text for the
        // timeout.
        EXPECT_EQ(Shown(run.Result), Shown("1\r\nBLAD Z DRUKARKI FISKALNEJ: KOD - 0, TRESC: Time Out\r\n\r\n")) << c.what;
        EXPECT_EQ(CountOf(run.Calls, QStringLiteral("cmSaleItem")), 1) << c.what;
        EXPECT_EQ(CountOf(run.Calls, QStringLiteral("cmReceiptCancel(\"blad\")")), c.cancels) << c.what;
        EXPECT_EQ(CountOf(run.Calls, QStringLiteral("cmPayment")) + CountOf(run.Calls, QStringLiteral("cmSetSysNum")), 0);
    }
}

// The printer's state before the first item, one case a row.
TEST(Fiskgate, PrinterNotReadySellsNothing)
{
    struct Case {
        const char* what;
        QByteArray script;
        QByteArray result;
        QStringList commands;
        // Expected number of cmPrinterStatus reads, which Commands leaves out and which are
        // therefore counted separately.
        int statusReads;
    };
    // The rows follow the start of a sale: opening the port, with one more attempt if it fails,
    // then reading the status. A status of 47 bytes instead of 48 counts as unreadable. A receipt
    // left open is cancelled and the new one is refused all the same, not sold afterwards.
    const Case cases[] = {
        {"an open receipt is cancelled", "cmSoftwareStatus#1 open=1\n",
         "1\r\nblad z drukarki: niezamkniety paragon\r\n\r\n",
         {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0"),
          QStringLiteral("cmReceiptCancel(\"niezamkniety paragon\") [9999] -> 0 0")},
         0},
        {"an amount due counts as an open receipt", "cmSoftwareStatus#1 due=150\n",
         "1\r\nblad z drukarki: niezamkniety paragon\r\n\r\n",
         {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0"),
          QStringLiteral("cmReceiptCancel(\"niezamkniety paragon\") [9999] -> 0 0")},
         0},
        {"an unreadable status", "cmSoftwareStatus length=47\n", "1\r\nblad z drukarki: nieznany blad\r\n\r\n",
         {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0")}, 1},
        {"a status read that fails", "cmSoftwareStatus code=-2\ncmPrinterStatus code=-2\n",
         "1\r\nblad z drukarki: nieznany blad\r\n\r\n", {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 0")}, 2},
        {"the port does not open, twice", "OpenFPrn code=1\n", "1\r\nblad z drukarki: nie mozna otworzyc portu\r\n\r\n",
         {QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 1"), QStringLiteral("OpenFPrn(\"COM1\", 9600) -> 1")}, 0},
        {"the port opens at the second attempt", "OpenFPrn#1 code=1\n", "0\r\n", {}, 0},
    };
    for (const Case& c : cases) {
        FiskgateRig rig;
        ASSERT_TRUE(rig.IsValid());
        rig.SetScript(c.script);
        rig.WriteInstruction(Instruction, SimpleReceipt());
        const auto run = rig.Execute(Args);
        ASSERT_TRUE(run.Finished) << c.what;
        EXPECT_EQ(Shown(run.Result), Shown(c.result)) << c.what;
        // An empty list marks the row in which the second attempt succeeds; there one payment
        // proves that the sale went through.
        if (!c.commands.isEmpty()) {
            EXPECT_EQ(Joined(Commands(run.Calls)), Joined(c.commands)) << c.what;
        } else {
            EXPECT_EQ(CountOf(run.Calls, QStringLiteral("cmPayment")), 1) << c.what;
        }
        EXPECT_EQ(CountOf(run.Calls, QStringLiteral("cmPrinterStatus")), c.statusReads) << c.what;
        // The port must be closed at the end of each run that opened it. Only the row where both
        // attempts fail has "otworzyc" in its result, and there no CloseFPrn may be the last call.
        EXPECT_EQ(run.Calls.isEmpty() || run.Calls.last().startsWith(QStringLiteral("CloseFPrn")),
                  !c.result.contains("otworzyc"))
            << c.what;
    }
}

TEST(Fiskgate, PaymentOfTheAmountGivenAndAFailedPayment)
{
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    // With WPLATA the printer gets the amount handed over, 20, and a first argument of 1; without
    // it, that argument is 0 and the amount is 8.50 less the 0.50 deposit.
    rig.WriteInstruction(Instruction, SimpleReceipt(QStringLiteral("[#WPLATA]20[WPLATA#]\r\n")));
    auto run = rig.Execute(Args);
    EXPECT_EQ(Shown(run.Result), Shown("0\r\n"));
    EXPECT_EQ(CallsOf(run.Calls, {QStringLiteral("cmPayment")}),
              QStringList{QStringLiteral("cmPayment(1, \"\", 20) [9999] -> 0 0")});

    // Without WPLATA the sale is paid without its deposits.
    rig.WriteInstruction(Instruction, SimpleReceipt());
    run = rig.Execute(Args);
    EXPECT_EQ(CallsOf(run.Calls, {QStringLiteral("cmPayment")}),
              QStringList{QStringLiteral("cmPayment(0, \"\", 8) [9999] -> 0 0")});

    // A refused payment does not leave the receipt open on the printer.
    rig.SetScript("cmPayment code=-4 index=28\n");
    run = rig.Execute(Args);
    EXPECT_EQ(Shown(run.Result), Shown("1\r\nBLAD Z DRUKARKI FISKALNEJ: KOD - 28, TRESC: there is no money in the "
                                       "drawer, payment is not permitted anymore\r\n\r\n"));
    EXPECT_EQ(CountOf(run.Calls, QStringLiteral("cmReceiptCancel(\"blad\")")), 1);
    const QStringList calls = run.Calls;
    // The pattern with [9999] picks the real calls and passes over size queries, so this compares
    // when payment and cancel were actually sent.
    EXPECT_LT(calls.indexOf(QRegularExpression(QStringLiteral("cmPayment.*\\[9999\\].*"))),
              calls.indexOf(QRegularExpression(QStringLiteral("cmReceiptCancel.*\\[9999\\].*"))));
}

TEST(Fiskgate, TwoSectionsAreJudgedEachOnItsOwn)
{
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    // The drawer section comes first in the file but is handled after the receipt.
    rig.WriteInstruction(Instruction, Drawer(Head(Today(), QStringLiteral("COM3")))
                                          + SimpleReceipt({}, QStringLiteral("8.00")).replace(
                                              QStringLiteral("[#PORT]COM1[PORT#]"), QString()));
    const auto run = rig.Execute(Args);
    ASSERT_TRUE(run.Finished);
    // The receipt declares 8.00 and forgets the 0.50 deposit, so it is refused, yet the drawer
    // after it still opens. Results stand in the order of handling, not of the file. Nothing is
    // said about the receipt's removed port tag, since COM3 is found in the other section.
    EXPECT_EQ(Shown(run.Result),
              Shown("1\r\nZADEKLAROWANA KWOTA NIE ZGADZA SIE Z WARTOSCIA SPRZEDAZY, KWOTA ZADEKLAROWANA = 8.00 "
                    "KWOTA SPRZEDAZY = 8,50 z\xB3\r\n\r\n"
                    "0\r\n"));
    EXPECT_EQ(Joined(Commands(run.Calls)),
              Joined({QStringLiteral("OpenFPrn(\"COM3\", 9600) -> 0"), QStringLiteral("cmOpenDrawer() [9999] -> 0 0")}));
}

TEST(Fiskgate, LibraryIsLoadedFromTheProgramFolderOnly)
{
    FiskgateRig rig(FiskgateRig::Library::Missing);
    ASSERT_TRUE(rig.IsValid());
    // A library in the working folder is never loaded.
    FiskgateRig donor;
    // The copy must succeed, or the test would pass without a library to be tempted by.
    ASSERT_TRUE(QFile::copy(donor.ProgramFolder() + QStringLiteral("/libfprnuser.so"),
                            rig.WorkFile(QStringLiteral("libfprnuser.so"))));
    rig.WriteInstruction(Instruction, SimpleReceipt() + Drawer(Head(Today())));
    const auto run = rig.Execute(Args);
    ASSERT_TRUE(run.Finished);
    // The error comes twice because each section tries the printer and reports for itself.
    EXPECT_EQ(Shown(run.Result), Shown("1\r\nblad z drukarki: brak biblioteki drukarki (libfprnuser.so)\r\n\r\n"
                                       "1\r\nblad z drukarki: brak biblioteki drukarki (libfprnuser.so)\r\n\r\n"));
    EXPECT_TRUE(run.Calls.isEmpty());
}

// A failed write to either file ends the run at once: nothing more reaches
// the printer.
TEST(Fiskgate, OutputErrorsEndTheRun)
{
    struct Case {
        const char* what;
        // Puts an obstacle in the way of one output file. It has to run after the rig is ready and
        // before the program starts.
        std::function<void(const FiskgateRig&)> spoil;
        bool resultLeftEmpty;
    };
    // A folder under the file's name makes opening it fail, while a link to /dev/full opens
    // normally and fails on writing, so both kinds of error are covered.
    const Case cases[] = {
        {"the result file is a folder",
         [](const FiskgateRig& r) { QDir(r.WorkFolder()).mkdir(QStringLiteral("fiskgate_wynik.txt")); }, false},
        {"the log is a folder", [](const FiskgateRig& r) { QDir(r.WorkFolder()).mkdir(FiskgateRig::LogFileName()); },
         true},
        {"the result file's disk is full",
         [](const FiskgateRig& r) { QFile::link(QStringLiteral("/dev/full"), r.WorkFile(QStringLiteral("fiskgate_wynik.txt"))); },
         false},
    };
    for (const Case& c : cases) {
        FiskgateRig rig;
        ASSERT_TRUE(rig.IsValid());
        c.spoil(rig);
        // The receipt fails its checks (the first write); the drawer would follow.
        rig.WriteInstruction(Instruction, SimpleReceipt({}, QStringLiteral("1.00")) + Drawer(Head(Today())));
        const auto run = rig.Execute(Args);
        ASSERT_TRUE(run.Finished) << c.what;
        EXPECT_EQ(run.ExitCode, 2) << c.what;
        // The drawer section is valid and would open the port, so an empty call list shows that
        // the run ended at the failed write of the receipt's refusal.
        EXPECT_TRUE(run.Calls.isEmpty()) << c.what << ": " << Joined(run.Calls);
        // Checked only when the log is the obstacle: the result file was created by then, but the
        // refusal must not have reached it. In the other rows its own path is a folder or a
        // device.
        if (c.resultLeftEmpty) {
            EXPECT_TRUE(run.ResultExists) << c.what;
            EXPECT_TRUE(run.Result.isEmpty()) << c.what;
        }
    }
}

} // namespace
