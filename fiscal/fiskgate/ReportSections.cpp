/*
 * Runs the report, settings and status sections of an instruction, each as one library call.
 * Command sections give RunCommandSection the exports they need, an optional check that reads keys
 * and collects messages, and the call itself. Check and call share local variables captured by
 * reference, so the check has to run before the call. Status sections go through runStatus, which
 * checks the common keys, opens the port, reads a record and has a parser turn it into output
 * lines. In both kinds a failed key adds a message to a list instead of stopping at once, so
 * several can be reported together.
 */
#include "fiscal/fiskgate/ReportSections.h"

#include "fiscal/fiskgate/InstructionFile.h"
#include "fiscal/fiskgate/StatusAnswers.h"
#include "platform/base/CodePage.h"

#include <limits>
#include <optional>

namespace kel::fiscal {

namespace {

// The name must be plain Latin-1 text, as the literals in this file are.
QString key(const TSectionContext& context, const char* name)
{
    return ReadKey(context.Text, QString::fromLatin1(name));
}

// An integer key within [low, high]; the message when it is not.
std::optional<int> checkedInteger(const QString& value, int low, int high, const QString& message,
                                  QStringList& messages)
{
    // A missing or unreadable number and one out of range get the same message. That message marks
    // the failure; the value callers put in place of the empty result only keeps their variable
    // defined.
    const auto number = ParseInteger(value);
    if (!number || *number < low || *number > high) {
        messages << message;
        return std::nullopt;
    }
    return number;
}

// With the full range of int as limits, only the parsing can fail; zero and negative numbers pass.
std::optional<int> checkedInteger(const QString& value, const QString& message, QStringList& messages)
{
    return checkedInteger(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), message, messages);
}

// The clerk and password texts are shared by the logon and password sections through checkClerk,
// so both word the same mistake alike.
const QString ClerkMessage =
    QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU KASJER,MUSI BYC LICZBA CALKOWITA OD 1 do 9");
const QString PasswordMessage =
    QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU HASLO,MUSI BYC LICZBA TRZY CYFROWA");
const QString ShortFormMessage = QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU SKROCONY,MUSI BYC CYFRA 0 lub 1");

// The clerk and the password of the two clerk sections. The password goes
// to the printer as the three digits written: as a number "012" would lose
// its zero and the printer would hold another password than the one asked.
struct TClerk {
    // 0 lies outside the accepted 1 to 9 and is found here only before the check or beside a
    // message.
    int Number = 0;
    QByteArray Password;
};
TClerk checkClerk(const TSectionContext& context, QStringList& messages)
{
    TClerk clerk;
    // A bad clerk number does not end the check: the password is tested as well, and both messages
    // can appear together.
    clerk.Number = checkedInteger(key(context, "KASJER"), 1, 9, ClerkMessage, messages).value_or(0);
    const QString password = key(context, "HASLO");
    // The size test rejects an empty or longer text, then each character must lie between '0' and
    // '9'. QChar::isDigit would also accept digits of other scripts, which Latin-1 cannot hold.
    bool digits = password.size() == 3;
    for (QChar c : password)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        messages << PasswordMessage;
    // The clerk owns these bytes. The pointer later passed to the library stays valid because the
    // section keeps its clerk until the command has returned.
    clerk.Password = password.toLatin1();
    return clerk;
}

int checkShortForm(const TSectionContext& context, QStringList& messages)
{
    // 0 and 1 are passed on unchanged as the first argument of the period reports; an absent key
    // is an error, not a default.
    return checkedInteger(key(context, "SKROCONY"), 0, 1, ShortFormMessage, messages).value_or(0);
}

// A command without arguments of its own.
void runPlain(TSectionContext& context, TFprnExport command, FPrnResult (*TFprnLibrary::*call)(char*, int32_t*))
{
    // The null argument means there are no keys of the section's own to check. The command is
    // named twice, as the export that must be present and as the member to call, and both have to
    // mean the same function. The inner lambda may capture by reference because Command calls it
    // before returning.
    RunCommandSection(context, {command}, nullptr, [call](TPrinter& printer) {
        return printer.Command([&](char* buffer, int32_t* size) { return (printer.Library().*call)(buffer, size); });
    });
}

// A status section: no readiness check, the record asked for its length and
// read, then its lines or the message of a bad answer.
void runStatus(TSectionContext& context, TFprnExport command, FPrnResult (*TFprnLibrary::*call)(char*, int32_t*),
               std::optional<QStringList> (*lines)(const QByteArray&))
{
    QStringList messages;
    // The keys are checked before the library and the port are used, so a faulty instruction is
    // answered without any contact with the printer.
    const TCommonKeys keys = CheckCommonKeys(context.Text, context.Today, messages);
    if (!messages.isEmpty()) {
        context.Output.WriteFailure(messages);
        return;
    }
    TPrinter& printer = context.Printer;
    // Opening and closing are listed beside the command because all three are called below.
    if (!printer.Library().Has({TFprnExport::OpenFPrn, TFprnExport::CloseFPrn, command})) {
        context.Output.WriteFailure({NoLibraryMessage});
        return;
    }
    printer.BeginSection(keys.Port, keys.Date);
    // BeginSection keeps the open flag, and OpenPrinterPort does nothing while it is set. Without
    // this close, a port left open by an earlier section would be used in place of the one just
    // named.
    printer.ClosePrinterPort();
    if (!printer.OpenPrinterPort()) {
        context.Output.WriteFailure({PortNotOpenMessage});
        return;
    }
    const TStatusAnswer answer = printer.ReadStatus(printer.Library().*call);
    // The port is closed before the answer is judged, so each way out below comes after the
    // attempt to close it. The record is already copied into the answer.
    printer.ClosePrinterPort();
    // One answer per section: a refused command is reported by its error
    // line alone, not followed by the bad-answer message of its empty record.
    if (answer.Read && answer.Result.Code < 0) {
        context.Output.WriteFailure({PrinterErrorLine(answer.Result)});
        return;
    }
    // A record with no usable length also has code -1, but no error line, since the printer
    // refused nothing. Its empty data goes to the parser like any other, and a parser that returns
    // no lines leads to the bad-answer message.
    const auto text = lines(answer.Data);
    if (!text)
        context.Output.WriteFailure({InvalidAnswerMessage});
    else
        context.Output.WriteSuccess(*text);
}

} // namespace

void RunRaportKasowy(TSectionContext& context)
{
    runPlain(context, TFprnExport::cmCashInDrawer, &TFprnLibrary::cmCashInDrawer);
}

void RunRaportFiskalnyDobowy(TSectionContext& context)
{
    runPlain(context, TFprnExport::cmZReport, &TFprnLibrary::cmZReport);
}

void RunSzybkoscDruku(TSectionContext& context)
{
    // Declared outside both lambdas because the check writes it and the command reads it.
    int speed = 0;
    RunCommandSection(
        context, {TFprnExport::cmSetPrinterSpeed},
        [&](QStringList& messages) {
            speed = checkedInteger(key(context, "SZYBKOSC"), 1, 9,
                                   QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU SZYBKOSCI,MUSI BYC LICZBA CALKOWITA "
                                                  "OD 1 do 9"),
                                   messages)
                        .value_or(0);
        },
        [&](TPrinter& printer) {
            return printer.Command([&](char* buffer, int32_t* size) {
                return printer.Library().cmSetPrinterSpeed(speed, buffer, size);
            });
        });
}

void RunRaportPodgladowy(TSectionContext& context)
{
    RunCommandSection(context, {TFprnExport::cmXReport}, nullptr, [](TPrinter& printer) {
        // The X report takes an argument ahead of the buffer, so its signature does not fit
        // runPlain.
        return printer.Command([&](char* buffer, int32_t* size) { return printer.Library().cmXReport(1, buffer, size); });
    });
}

void RunUstawienieHaslaKasjera(TSectionContext& context)
{
    TClerk clerk;
    QByteArray name;
    RunCommandSection(
        context, {TFprnExport::cmSetClerkPwd},
        [&](QStringList& messages) {
            clerk = checkClerk(context, messages);
            const QString text = key(context, "NAZWA");
            // The length is counted on the text as written, before the code page conversion.
            // Exactly 14 characters pass, and so does an empty name.
            if (text.size() > 14)
                messages << QStringLiteral("NAZWA KASJERA NIE MOZE PRZEKROCZYC 14 ZNAKOW");
            // Converted into a variable of the section, not of the check, because the command
            // needs the bytes after the check has ended.
            name = ToCp1250Lossy(text);
        },
        [&](TPrinter& printer) {
            return printer.Command([&](char* buffer, int32_t* size) {
                return printer.Library().cmSetClerkPwd(clerk.Number, clerk.Password.constData(), name.constData(),
                                                       buffer, size);
            });
        });
}

void RunLogowanieKasjera(TSectionContext& context)
{
    TClerk clerk;
    RunCommandSection(
        context, {TFprnExport::cmClerkLogon}, [&](QStringList& messages) { clerk = checkClerk(context, messages); },
        [&](TPrinter& printer) {
            return printer.Command([&](char* buffer, int32_t* size) {
                // The password goes in as text and the number as an integer, which keeps leading
                // zeros: "012" arrives as three characters.
                return printer.Library().cmClerkLogon(clerk.Number, clerk.Password.constData(), buffer, size);
            });
        });
}

void RunRaportOkresowyPoDatach(TSectionContext& context)
{
    QDate from;
    QDate to;
    int yearFrom = 0;
    int yearTo = 0;
    int shortForm = 0;
    RunCommandSection(
        context, {TFprnExport::cmMemReportByDate},
        [&](QStringList& messages) {
            const QString fromText = key(context, "DATA_OD");
            const QString toText = key(context, "DATA_DO");
            const QString dateMessage =
                QStringLiteral("NIEPRAWDILOWY FORMAT DATY OD, MUSI BYC YYYY-MM-DD (Y-rok,M-miesiac,D-dzien)");
            // An unreadable date becomes an invalid QDate, so the one test below covers both a
            // wrong format and an impossible day.
            from = ParseInstructionDate(fromText).value_or(QDate());
            if (!from.isValid())
                messages << dateMessage;
            to = ParseInstructionDate(toText).value_or(QDate());
            if (!to.isValid())
                messages << dateMessage;
            // The printer takes the years as their last two digits, the
            // third and fourth character of the year as written.
            const auto twoDigits = [](const QString& text) {
                // The size is tested first, so positions 2 and 3 exist when they are read.
                // "2024-03-05" gives 24 and "2005-03-05" gives 5.
                return text.size() >= 4 && text[2].isDigit() && text[3].isDigit() ? ParseInteger(text.mid(2, 2))
                                                                                   : std::nullopt;
            };
            const auto yf = twoDigits(fromText);
            const auto yt = twoDigits(toText);
            // This test works on the text, apart from the date check above. A text too short to
            // hold a year fails both, and both messages are listed.
            if (!yf || !yt)
                messages << QStringLiteral("NIEPRAWDILOWY FORMAT DAT, MUSI BYC YYYY-MM-DD (Y-rok,M-miesiac,D-dzien)");
            yearFrom = yf.value_or(0);
            yearTo = yt.value_or(0);
            shortForm = checkShortForm(context, messages);
        },
        [&](TPrinter& printer) {
            return printer.Command([&](char* buffer, int32_t* size) {
                // Day, month and two-digit year of the start come before those of the end. All
                // seven leading arguments are integers, so the compiler would not notice two of
                // them swapped.
                return printer.Library().cmMemReportByDate(shortForm, from.day(), from.month(), yearFrom, to.day(),
                                                           to.month(), yearTo, buffer, size);
            });
        });
}

void RunRaportOkresowyPoNumerach(TSectionContext& context)
{
    int from = 0;
    int to = 0;
    int shortForm = 0;
    RunCommandSection(
        context, {TFprnExport::cmMemReportByZNo},
        [&](QStringList& messages) {
            // Both numbers are read even when the first is wrong, so one run reports every bad key
            // of the section.
            from = checkedInteger(key(context, "NUMER_OD"), QStringLiteral("NIEPRAWDILOWY FORMAT NUMERU OD, MUSI BYC LICZBA"),
                                  messages)
                       .value_or(0);
            to = checkedInteger(key(context, "NUMER_DO"), QStringLiteral("NIEPRAWDILOWY FORMAT NUMERU DO, MUSI BYC LICZBA"),
                                messages)
                     .value_or(0);
            shortForm = checkShortForm(context, messages);
        },
        [&](TPrinter& printer) {
            return printer.Command([&](char* buffer, int32_t* size) {
                // The short form flag comes before the two numbers, as in the report by dates.
                return printer.Library().cmMemReportByZNo(shortForm, from, to, buffer, size);
            });
        });
}

void RunRaportOkresowyMiesieczny(TSectionContext& context)
{
    int month = 0;
    int year = 0;
    int shortForm = 0;
    RunCommandSection(
        context, {TFprnExport::cmMemReportMonthly},
        [&](QStringList& messages) {
            month = checkedInteger(key(context, "MIESIAC"), 1, 12,
                                   QStringLiteral("NIEPRAWDILOWY FORMAT MIESIACA, MUSI BYC LICZBA od 1 do 12"), messages)
                        .value_or(0);
            // The fallback is 2000 rather than 0, so the subtraction in the command gives 0 and
            // not a negative year.
            year = checkedInteger(key(context, "ROK"), 2000, 2099,
                                  QStringLiteral("NIEPRAWDILOWY FORMAT ROKU, MUSI BYC LICZBA OD 2000 do 2099"), messages)
                       .value_or(2000);
            shortForm = checkShortForm(context, messages);
        },
        [&](TPrinter& printer) {
            return printer.Command([&](char* buffer, int32_t* size) {
                // The library gets the year as an offset from 2000: 2024 is sent as 24, and the
                // checked range gives 0 to 99.
                return printer.Library().cmMemReportMonthly(shortForm, month, year - 2000, buffer, size);
            });
        });
}

// In this and the next three sections the export, the member and the parser belong together: the
// first is looked up, the second reads the record, and the third must understand that record's
// layout.
void RunStawkiVat(TSectionContext& context)
{
    runStatus(context, TFprnExport::cmUploadTaxRate, &TFprnLibrary::cmUploadTaxRate, &TaxRateLines);
}

void RunSoftware(TSectionContext& context)
{
    runStatus(context, TFprnExport::cmSoftwareStatus, &TFprnLibrary::cmSoftwareStatus, &SoftwareStatusLines);
}

void RunHardware(TSectionContext& context)
{
    runStatus(context, TFprnExport::cmHardwareStatus, &TFprnLibrary::cmHardwareStatus, &HardwareStatusLines);
}

// As runStatus makes no readiness check, the state can be asked for while a receipt is open or the
// dates differ.
void RunStanDrukarki(TSectionContext& context)
{
    runStatus(context, TFprnExport::cmPrinterStatus, &TFprnLibrary::cmPrinterStatus, &PrinterStateLines);
}

} // namespace kel::fiscal
