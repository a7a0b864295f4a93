// The report, settings and status sections of the built fiskgate against
// the printer library stand-in: what each checks, what the printer
// receives and what the result file says.
#include "tests/fiscal/fiskgate/ReceiptText.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/fprnuser/FiskgateRig.h"

#include <gtest/gtest.h>

using kel::test::CallsOf;
using kel::test::FiskgateRig;
using kel::test::Head;
using kel::test::Shown;

namespace {

const QString SectionsInstruction = QStringLiteral("instrukcja.df");

// Puts the head ahead of the section's own keys. The default head is built anew on each call with
// the rig's date for today, which lets the common date check pass.
QString Section(const char* name, const QString& own, const QString& head = Head(FiskgateRig::Today()))
{
    const QString n = QString::fromLatin1(name);
    // Only the tag texts go through arg(); head and keys are appended afterwards, so a percent
    // sign in them is not taken for a placeholder.
    return QStringLiteral("[#%1]\r\n").arg(n) + head + QStringLiteral("\r\n") + own + QStringLiteral("[%1#]\r\n").arg(n);
}

// The calls that carry an order to the printer: no port, readiness or
// size traffic.
QStringList Orders(const QStringList& calls)
{
    // The input order is kept, so a table entry also fixes the sequence of orders. A
    // cmReceiptCancel sent by the readiness check stays in the list, since it does change
    // something on the printer.
    QStringList picked;
    for (const QString& call : calls) {
        // The recorded line reads like a call, so the text before the bracket is the function
        // name.
        const QString name = call.left(call.indexOf(QLatin1Char('(')));
        if (call.contains(QStringLiteral("[size?]"))
            || QStringList{QStringLiteral("OpenFPrn"), QStringLiteral("CloseFPrn"), QStringLiteral("cmSoftwareStatus"),
                           QStringLiteral("cmPrinterStatus")}
                   .contains(name))
            continue;
        picked.append(call);
    }
    return picked;
}

struct Case {
    const char* Name;
    QString File;
    QByteArray Script;
    // The exact bytes of the result file. Left empty in a status case, it makes the test compare
    // only the first lines.
    QByteArray Result;
    QStringList Orders;  // empty with NothingSent: no call reached the library at all
    // Stricter than an empty Orders list. A bad key is found before the port is opened, so the
    // library must see no call, whereas a printer with yesterday's date is still opened and read.
    bool NothingSent = false;
};

// GoogleTest finds this overload through the namespace of Case and prints the case name instead of
// the raw bytes of the object.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.Name;
}

// A successful command leaves this one line; status sections put their own lines after it.
const QByteArray Ok = "0\r\n";

// Builds the failure form: a line with 1, the messages in the order given, then an empty line. A
// section may report several messages at once, so the order of the arguments matters.
QByteArray Failed(std::initializer_list<const char*> messages)
{
    QByteArray bytes = "1\r\n";
    for (const char* m : messages)
        bytes += QByteArray(m) + "\r\n";
    return bytes + "\r\n";
}

const char* const ClerkMsg = "NIEPRAWDILOWA WARTOSC W ZNACZNIKU KASJER,MUSI BYC LICZBA CALKOWITA OD 1 do 9";
const char* const PasswordMsg = "NIEPRAWDILOWA WARTOSC W ZNACZNIKU HASLO,MUSI BYC LICZBA TRZY CYFROWA";
const char* const ShortMsg = "NIEPRAWDILOWA WARTOSC W ZNACZNIKU SKROCONY,MUSI BYC CYFRA 0 lub 1";
const char* const SpeedMsg = "NIEPRAWDILOWA WARTOSC W ZNACZNIKU SZYBKOSCI,MUSI BYC LICZBA CALKOWITA OD 1 do 9";
// With both dates bad this text is expected twice, and DatesMsg follows it.
const char* const DateFromMsg = "NIEPRAWDILOWY FORMAT DATY OD, MUSI BYC YYYY-MM-DD (Y-rok,M-miesiac,D-dzien)";
const char* const DatesMsg = "NIEPRAWDILOWY FORMAT DAT, MUSI BYC YYYY-MM-DD (Y-rok,M-miesiac,D-dzien)";

// Keeps the order of the list and does not check the keys, so a case can leave one out, as the
// report by numbers does with NUMER_DO.
QString Keys(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    QString text;
    // Values are read as UTF-8 because names such as Łęcka occur in them. Key and value go in
    // through a single arg() call, so a value that contains %1 would not be filled in a second
    // time.
    for (const auto& [k, v] : keys)
        text += QStringLiteral("[#%1]%2[%1#]\r\n").arg(QString::fromLatin1(k), QString::fromUtf8(v));
    return text;
}

std::vector<Case> CommandCases()
{
    // Results hold the raw bytes of the file, in which Polish letters take one byte, such as B9
    // for ą. The literal after BF is split because the e that follows would be read as one more
    // hex digit. Passwords go out as text, so 012 keeps its zero, while -12 is refused although it
    // has three characters and is a number. Years go out with two digits: 2016-03-01 becomes 1, 3,
    // 16.
    return {
        {"cash report", Section("RAPORT_KASOWY", {}), {}, Ok, {QStringLiteral("cmCashInDrawer() [9999] -> 0 0")}},
        {"daily report", Section("RAPORT_FISKALNY_DOBOWY", {}), {}, Ok, {QStringLiteral("cmZReport() [9999] -> 0 0")}},
        {"daily report on an open receipt cancels it and sends no report", Section("RAPORT_FISKALNY_DOBOWY", {}),
         "cmSoftwareStatus open=1\n", Failed({"blad z drukarki: niezamkniety paragon"}),
         {QStringLiteral("cmReceiptCancel(\"niezamkniety paragon\") [9999] -> 0 0")}},
        {"daily report on a printer of yesterday", Section("RAPORT_FISKALNY_DOBOWY", {}),
         "cmSoftwareStatus date=2001-01-01\n",
         "1\r\nData drukarki nie zgodna z dat\xB9 na komputerze !!! Ustaw prawid\xB3owo dat\xEA na komputerze lub "
         "drukarce fiskalnej. Praca z nieprawid\xB3ow\xB9 dat\xB9 mo\xBF" "e prowadzi\xE6 do uszkodzenia modu\xB3u "
         "fiskalnego\r\n\r\n",
         {}},
        {"a refused command gives its error line", Section("RAPORT_KASOWY", {}), "cmCashInDrawer code=-4 index=8\n",
         Failed({"BLAD Z DRUKARKI FISKALNEJ: KOD - 8, TRESC: printer buffer is full"}),
         {QStringLiteral("cmCashInDrawer() [9999] -> -4 8")}},
        {"a port that never opens", Section("RAPORT_KASOWY", {}), "OpenFPrn code=1\n",
         Failed({"blad z drukarki: nie mozna otworzyc portu"}), {}},
        {"speed 5", Section("SZYBKOSC_DRUKU", Keys({{"SZYBKOSC", "5"}})), {}, Ok,
         {QStringLiteral("cmSetPrinterSpeed(5) [9999] -> 0 0")}},
        {"speed 10", Section("SZYBKOSC_DRUKU", Keys({{"SZYBKOSC", "10"}})), {}, Failed({SpeedMsg}), {}, true},
        {"speed a letter", Section("SZYBKOSC_DRUKU", Keys({{"SZYBKOSC", "x"}})), {}, Failed({SpeedMsg}), {}, true},
        {"preview report", Section("RAPORT_PODGLADOWY", {}), {}, Ok, {QStringLiteral("cmXReport(1) [9999] -> 0 0")}},
        {"clerk password 012 sent as written",
         Section("USTAWIENIE_HASLA_KASJERA", Keys({{"KASJER", "2"}, {"HASLO", "012"}, {"NAZWA", "Anna Łęcka"}})), {},
         Ok, {QStringLiteral("cmSetClerkPwd(2, \"012\", \"Anna Łęcka\") [9999] -> 0 0")}},
        {"clerk 0, a two-digit password and a long name",
         Section("USTAWIENIE_HASLA_KASJERA", Keys({{"KASJER", "0"}, {"HASLO", "12"}, {"NAZWA", "Anna Kowalska-Nowak"}})),
         {}, Failed({ClerkMsg, PasswordMsg, "NAZWA KASJERA NIE MOZE PRZEKROCZYC 14 ZNAKOW"}), {}, true},
        {"a password that is no number", Section("LOGOWANIE_KASJERA", Keys({{"KASJER", "10"}, {"HASLO", "-12"}})), {},
         Failed({ClerkMsg, PasswordMsg}), {}, true},
        {"clerk logon 007", Section("LOGOWANIE_KASJERA", Keys({{"KASJER", "9"}, {"HASLO", "007"}})), {}, Ok,
         {QStringLiteral("cmClerkLogon(9, \"007\") [9999] -> 0 0")}},
        {"report by dates sends two-digit years",
         Section("RAPORT_OKRESOWY_PO_DATACH",
                 Keys({{"DATA_OD", "2016-03-01"}, {"DATA_DO", "2017-02-28"}, {"SKROCONY", "1"}})),
         {}, Ok, {QStringLiteral("cmMemReportByDate(1, 1, 3, 16, 28, 2, 17) [9999] -> 0 0")}},
        {"report by dates with bad dates",
         Section("RAPORT_OKRESOWY_PO_DATACH",
                 Keys({{"DATA_OD", "20x6-03-01"}, {"DATA_DO", "2016-02-30"}, {"SKROCONY", "2"}})),
         {}, Failed({DateFromMsg, DateFromMsg, DatesMsg, ShortMsg}), {}, true},
        {"report by numbers",
         Section("RAPORT_OKRESOWY_PO_NUMERACH", Keys({{"NUMER_OD", "10"}, {"NUMER_DO", "20"}, {"SKROCONY", "0"}})), {},
         Ok, {QStringLiteral("cmMemReportByZNo(0, 10, 20) [9999] -> 0 0")}},
        {"report by numbers that are none",
         Section("RAPORT_OKRESOWY_PO_NUMERACH", Keys({{"NUMER_OD", "1a"}, {"SKROCONY", "0"}})), {},
         Failed({"NIEPRAWDILOWY FORMAT NUMERU OD, MUSI BYC LICZBA", "NIEPRAWDILOWY FORMAT NUMERU DO, MUSI BYC LICZBA"}),
         {}, true},
        {"monthly report of 2016 sends 16",
         Section("RAPORT_OKRESOWY_MIESIECZNY", Keys({{"MIESIAC", "3"}, {"ROK", "2016"}, {"SKROCONY", "0"}})), {}, Ok,
         {QStringLiteral("cmMemReportMonthly(0, 3, 16) [9999] -> 0 0")}},
        {"monthly report out of range",
         Section("RAPORT_OKRESOWY_MIESIECZNY", Keys({{"MIESIAC", "13"}, {"ROK", "1999"}, {"SKROCONY", "1"}})), {},
         Failed({"NIEPRAWDILOWY FORMAT MIESIACA, MUSI BYC LICZBA od 1 do 12",
                 "NIEPRAWDILOWY FORMAT ROKU, MUSI BYC LICZBA OD 2000 do 2099"}),
         {}, true},
        {"own checks come after the common ones", Section("SZYBKOSC_DRUKU", Keys({{"SZYBKOSC", "0"}}),
                                                          Head(FiskgateRig::Today(), QStringLiteral("LPT1"))),
         {}, Failed({"ZLY PORT, MUSI BYC W FORMACIE COMX GDZIE X TO LICZBA NATURALNA", SpeedMsg}), {}, true},
    };
}

// Status answers, as the printer's bytes, and the lines they give.
const QByteArray SoftwareAnswer = "O0" "05032016" "143005" "000123" "000000012345" "101001" "007" "0215" "1";
const QByteArray HardwareAnswer = "O0" "\\xFF\\xFF\\xFF" "ABC12345" "5250001090" "\\x0A\\xF3" "0110101" "0012" "1788"
                                  "0000000000000000" "1011" "36";

std::vector<Case> StatusCases()
{
    // Fields are formatted one by one: the amount due 000000012345 loses its zeros, 007 becomes 7,
    // but receipt number 000123 and version 0215 stay as sent. A full tax-rate record has 2 + 9 x
    // 4 + 1 = 39 bytes, so length 38 is one short and is refused. For the printer state, P0X has
    // the right length and gives an unknown state with result 0, while P0 is too short and fails.
    return {
        {"tax rates", Section("STAWKI_VAT", {}),
         "cmUploadTaxRate answer=O0" "2300" "0800" "0500" "0000" "----" "----" "----" "----" "0001" "1\n",
         "0\r\nA:2300\r\nB:0800\r\nC:0500\r\nD:0000\r\nE:----\r\nF:----\r\nG:----\r\nH:----\r\nI:0001\r\n"
         "ZWOLNIONA:1\r\n",
         {}},
        {"software", Section("SOFTWARE", {}), "cmSoftwareStatus answer=" + SoftwareAnswer + "\n",
         "0\r\nAKTUALNA DATA: 05-03-2016\r\nAKTUALNY CZAS: 14:30:05\r\nAKTUALNY NUMER PARAGONU: 000123\r\n"
         "NALEZNOSCI: 12345\r\nBUFOR DRUKARKI: 7\r\nWERSJA OPROGRAMOWANIA:0215\r\nNIEZAMKNIETY PARAGON:TAK\r\n"
         "ROZLICZENIE ROZPOCZETE:NIE\r\nTRYB SERWISOWY:TAK\r\nTRYB FABRYCZNY:NIE\r\n"
         "PROGRAMOWANIE ZABLOKOWANE - RAPORT Z:TAK\r\nBLAD SUMY KONTROLNEJ RAM:TAK\r\n",
         {}},
        {"hardware of a printer without its code", Section("HARDWARE", {}),
         "cmHardwareStatus answer=" + HardwareAnswer + "\n",
         "0\r\nKOD UNIKATOWY: \r\nNUMER UNIKATOWY: ABC12345\r\nID FORMAT: 0AF3\r\nNUMER NIP: 5250001090\r\n"
         "RAPORTY WYKONANE: 12\r\nRAPORTY POZOSTALE: 1788\r\nNAPIECIE BATERII: 3.6V\r\nTRYB FISKALNY:TAK\r\n"
         "BATERIA NISKI STAN:NIE\r\nRESET ROZWARTY:TAK\r\nPAMIEC RAM OK:TAK\r\nPAMIEC FLASH OK:TAK\r\n"
         "PAMIEC FISKALNA OK:NIE\r\nSEGMENTY PAMIECI FISKALNEJ MOGA BYC USZKODZONE:TAK\r\n"
         "PAMIEC FISKALNA PELNA:TAK\r\nPARAGON FISKALNY OTWARTY:TAK\r\nTEST PAMIECI:NIE\r\n"
         "WYKONANIE RAPORTU Z ZABLOKOWANE:TAK\r\n",
         {}},
        {"hardware with its code", Section("HARDWARE", {}), {}, {}, {}},
        {"printer busy", Section("STAN_DRUKARKI", {}), "cmPrinterStatus answer=P01\n", "0\r\nDRUKARKA ZAJETA\r\n", {}},
        {"printer offline", Section("STAN_DRUKARKI", {}), "cmPrinterStatus answer=P06\n", "0\r\nDRUKARKA OFFLINE\r\n",
         {}},
        {"printer state unknown", Section("STAN_DRUKARKI", {}), "cmPrinterStatus answer=P0X\n",
         "0\r\nNIEZNANY STAN\r\n", {}},
        {"a short tax-rate answer", Section("STAWKI_VAT", {}), "cmUploadTaxRate length=38\n",
         Failed({"BLAD DRUKARKI: DRUKARKA ZWROCILA NIEWLASCIWE DANE, SPROBOJ PONOWNIE"}), {}},
        {"a software answer without its marker", Section("SOFTWARE", {}), "cmSoftwareStatus marker=P0\n",
         Failed({"BLAD DRUKARKI: DRUKARKA ZWROCILA NIEWLASCIWE DANE, SPROBOJ PONOWNIE"}), {}},
        {"a printer state of two bytes", Section("STAN_DRUKARKI", {}), "cmPrinterStatus answer=P0\n",
         Failed({"BLAD DRUKARKI: DRUKARKA ZWROCILA NIEWLASCIWE DANE, SPROBOJ PONOWNIE"}), {}},
        {"a printer that gives no length", Section("STAWKI_VAT", {}), "cmUploadTaxRate answer=\n",
         Failed({"BLAD DRUKARKI: DRUKARKA ZWROCILA NIEWLASCIWE DANE, SPROBOJ PONOWNIE"}), {}},
        {"a refused status read", Section("STAN_DRUKARKI", {}), "cmPrinterStatus code=-3\n",
         Failed({"BLAD Z DRUKARKI FISKALNEJ: KOD - 0, TRESC: Time Out"}), {}},
    };
}

// Script and instruction have to be in place before Execute starts the program. The file name
// given to Execute must be the one just written.
FiskgateRig::Run RunCase(FiskgateRig& rig, const Case& c)
{
    if (!c.Script.isEmpty())
        rig.SetScript(c.Script);
    rig.WriteInstruction(SectionsInstruction, c.File);
    return rig.Execute({SectionsInstruction});
}

// A suite of its own, because command sections also check readiness, and their tables list only
// the orders.
class CommandSections : public ::testing::TestWithParam<Case> {};

TEST_P(CommandSections, ChecksOrdersAndResult)
{
    const Case& c = GetParam();
    // Every case gets its own rig, so a script or log from one case cannot reach the next.
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    const auto run = RunCase(rig, c);
    // Without a finished run the result and the calls say nothing, so the test stops here and
    // shows the error output.
    ASSERT_TRUE(run.Finished) << run.Stderr.toStdString();
    EXPECT_EQ(Shown(run.Result), Shown(c.Result));
    // The log may hold more ahead of it, but its end must match the result file byte for byte.
    EXPECT_TRUE(run.Log.endsWith(run.Result));
    if (c.NothingSent) {
        EXPECT_TRUE(run.Calls.isEmpty()) << run.Calls.join(QLatin1Char('\n')).toStdString();
    } else {
        // An empty Orders list passes here even with port and status traffic, as for the port that
        // does not open. Joining the lists makes a difference readable as text.
        EXPECT_EQ(Orders(run.Calls).join(QLatin1Char('\n')).toStdString(), c.Orders.join(QLatin1Char('\n')).toStdString());
    }
    // An opened port is closed again.
    if (!run.Calls.isEmpty() && !c.Script.startsWith("OpenFPrn")) {
        // This holds for failed orders too: after the refused cmCashInDrawer the close still has
        // to come last, and it has to succeed.
        EXPECT_EQ(run.Calls.last(), QStringLiteral("CloseFPrn() -> 0"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandSections, ::testing::ValuesIn(CommandCases()));

// Status sections do no readiness check, so their complete call sequence is short enough to be
// fixed.
class StatusSections : public ::testing::TestWithParam<Case> {};

TEST_P(StatusSections, AnswerToLines)
{
    const Case& c = GetParam();
    FiskgateRig rig;
    ASSERT_TRUE(rig.IsValid());
    const auto run = RunCase(rig, c);
    ASSERT_TRUE(run.Finished) << run.Stderr.toStdString();
    // Just the case of hardware with its code has no expected bytes. Its first lines show the
    // code, which the other hardware case leaves blank.
    if (c.Result.isEmpty()) {
        // The stand-in's own record: only that the code is shown.
        EXPECT_TRUE(run.Result.startsWith("0\r\nKOD UNIKATOWY: ABC\r\nNUMER UNIKATOWY: 12345678\r\nID FORMAT: 012A\r\n"))
            << Shown(run.Result);
    } else {
        EXPECT_EQ(Shown(run.Result), Shown(c.Result));
    }
    EXPECT_TRUE(run.Log.endsWith(run.Result));
    // No readiness check: the port, one status read asked for its length, the port closed.
    const QStringList reads = CallsOf(run.Calls, {QStringLiteral("cmSoftwareStatus"), QStringLiteral("cmReceiptCancel")});
    // The SOFTWARE section is left out because cmSoftwareStatus is the very record it shows.
    // Elsewhere that call or a cancel would mean that a readiness check had been run.
    if (!c.File.startsWith(QStringLiteral("[#SOFTWARE]"))) {
        EXPECT_TRUE(reads.isEmpty()) << reads.join(QLatin1Char('\n')).toStdString();
    }
    // A record of no length is not read at all.
    const bool sized = !c.Script.endsWith("answer=\n");
    // The four calls are open, size query, read and close. When the size query gives no length the
    // read is dropped, which leaves three. It is an ASSERT because the lines below index into the
    // list.
    ASSERT_EQ(run.Calls.size(), sized ? 4 : 3) << run.Calls.join(QLatin1Char('\n')).toStdString();
    // COM1 comes from the default head, so this also shows that the port named in the instruction
    // is the one opened.
    EXPECT_TRUE(run.Calls[0].startsWith(QStringLiteral("OpenFPrn(\"COM1\", 9600)")));
    EXPECT_TRUE(run.Calls[1].contains(QStringLiteral("[size?]")));
    // The close is required after a refused or unreadable record as well, since those cases run
    // through here too.
    EXPECT_EQ(run.Calls.last(), QStringLiteral("CloseFPrn() -> 0"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusSections, ::testing::ValuesIn(StatusCases()));

} // namespace
