// A stand-in for the fiscal printer library libfprnuser.so: the exports of
// fiscal/fiskgate/FprnUser.h, answering from a script and writing every call
// with its arguments to a log. Tests put it beside a copy of fiskgate.
//
// Environment:
//   KEL_FPRN_SCRIPT  the script (optional; without it every call succeeds)
//   KEL_FPRN_LOG     the call log, appended, one call a line:
//                    "<ms since load>\t<call> -> <answer>"
//
// Script: one rule a line, "#" starts a comment line.
//   <function>[#<call>] key=value ...
// A rule without "#<call>" holds for every call of the function, one with it
// for that call only (counted from 1; size queries are not counted), and wins
// over the first kind. Keys:
//   code=, index=     the result record (OpenFPrn, CloseFPrn: the return value)
//   delay=<ms>        wait before answering
//   answer=<bytes>    the whole answer record; \xHH for any byte
//   length=<n>        cut the answer to n bytes, or pad it with "0"
// Fields of the software status record built by default (cmSoftwareStatus):
//   date=yyyy-MM-dd   (today)      due=<digits>  amount due (as the receipt stands)
//   open=0|1          receipt open (as the receipt stands)
//   marker=<2 chars>  ("O0")
// cmPrinterStatus answers "P0" and state=<digit> (0); cmUploadTaxRate and
// cmHardwareStatus answer a valid record of their own.
// The stand-in keeps the receipt: a sold item opens it and adds to the
// amount due, a payment or a cancel closes it.
#include "fiscal/fiskgate/FprnUser.h"

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QThread>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Rule {
    QByteArray Function;
    int Call = 0;  // 0: every call
    QHash<QByteArray, QByteArray> Values;
};

const QList<QByteArray> KnownKeys = {"code", "index", "delay", "answer", "length", "date", "due", "open", "marker", "state"};

[[noreturn]] void scriptError(const QByteArray& what)
{
    std::fprintf(stderr, "fprnuser stand-in: %s\n", what.constData());
    std::abort();
}

QByteArray unescape(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bool ok = false;
            const int byte = text.mid(i + 2, 2).toInt(&ok, 16);
            if (!ok)
                scriptError("bad escape in " + text);
            out.append(static_cast<char>(byte));
            i += 3;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

class StandIn {
public:
    StandIn()
    {
        m_clock.start();
        const QByteArray logPath = qgetenv("KEL_FPRN_LOG");
        if (!logPath.isEmpty()) {
            m_log.setFileName(QFile::decodeName(logPath));
            if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append))
                scriptError("cannot open the log " + logPath);
        }
        const QByteArray scriptPath = qgetenv("KEL_FPRN_SCRIPT");
        if (!scriptPath.isEmpty())
            loadScript(QFile::decodeName(scriptPath));
    }

    // One counted call: its settings, after the delay they ask for.
    QHash<QByteArray, QByteArray> call(const QByteArray& function)
    {
        const int number = ++m_calls[function];
        auto values = settings(function, number);
        if (values.contains("delay"))
            QThread::msleep(values.value("delay").toULong());
        return values;
    }

    QHash<QByteArray, QByteArray> settings(const QByteArray& function, int number) const
    {
        QHash<QByteArray, QByteArray> values;
        for (int pass = 0; pass < 2; ++pass)
            for (const Rule& rule : m_rules)
                if (rule.Function == function && (pass == 0 ? rule.Call == 0 : rule.Call == number))
                    for (auto it = rule.Values.cbegin(); it != rule.Values.cend(); ++it)
                        values.insert(it.key(), it.value());
        return values;
    }

    int nextCall(const QByteArray& function) const { return m_calls.value(function) + 1; }

    QByteArray answer(const QByteArray& function, const QHash<QByteArray, QByteArray>& values) const
    {
        QByteArray data;
        if (values.contains("answer"))
            data = unescape(values.value("answer"));
        else if (function == "cmSoftwareStatus")
            data = softwareStatus(values);
        else if (function == "cmPrinterStatus")
            data = "P0" + values.value("state", "0");
        else if (function == "cmUploadTaxRate")
            data = "O0" "2300" "0800" "0500" "0000" "1000" "1100" "1200" "1300" "1400" "1";  // 39 bytes
        else if (function == "cmHardwareStatus")
            data = hardwareStatus();
        if (values.contains("length")) {
            const int length = values.value("length").toInt();
            data = data.left(length);
            while (data.size() < length)
                data.append('0');
        }
        return data;
    }

    void log(const QByteArray& line)
    {
        if (!m_log.isOpen())
            return;
        m_log.write(QByteArray::number(m_clock.elapsed()) + '\t' + line + '\n');
        m_log.flush();
    }

    bool ReceiptOpen = false;
    qint64 DueGrosze = 0;
    int ReceiptNumber = 1;

private:
    void loadScript(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            scriptError("cannot read the script " + QFile::encodeName(path));
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> words = line.simplified().split(' ');
            Rule rule;
            const qsizetype hash = words[0].indexOf('#');
            rule.Function = hash < 0 ? words[0] : words[0].left(hash);
            if (hash >= 0) {
                bool ok = false;
                rule.Call = words[0].mid(hash + 1).toInt(&ok);
                if (!ok || rule.Call < 1)
                    scriptError("bad call number in " + line);
            }
            for (qsizetype i = 1; i < words.size(); ++i) {
                const qsizetype eq = words[i].indexOf('=');
                const QByteArray key = eq < 0 ? words[i] : words[i].left(eq);
                if (eq < 0 || !KnownKeys.contains(key))
                    scriptError("bad setting in " + line);
                rule.Values.insert(key, words[i].mid(eq + 1));
            }
            m_rules.append(rule);
        }
    }

    QByteArray softwareStatus(const QHash<QByteArray, QByteArray>& values) const
    {
        QDate date = QDate::currentDate();
        if (values.contains("date")) {
            date = QDate::fromString(QString::fromLatin1(values.value("date")), QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid())
                scriptError("bad date " + values.value("date"));
        }
        const QByteArray due = values.value("due", QByteArray::number(DueGrosze)).rightJustified(12, '0');
        const QByteArray open = values.value("open", ReceiptOpen ? "1" : "0");
        QByteArray record = values.value("marker", "O0");
        record += date.toString(QStringLiteral("ddMMyyyy")).toLatin1();
        record += QTime::currentTime().toString(QStringLiteral("HHmmss")).toLatin1();
        record += QByteArray::number(ReceiptNumber).rightJustified(6, '0');
        record += due.right(12);
        record += open.left(1);    // 34 receipt open
        record += "00000";         // 35 settlement, 36 service, 37, 38 factory, 39 locked
        record += "000";           // 40 printer buffer
        record += "0100";          // 43 software version
        record += "0";             // 47 RAM checksum error
        return record;             // 48 bytes
    }

    // A fiscal printer in good order, 62 bytes.
    static QByteArray hardwareStatus()
    {
        QByteArray record = "O0";
        record += "ABC";            // 2 unique code
        record += "12345678";       // 5 unique number
        record += "5250001090";     // 13 tax id
        record += "\x01\x2A";       // 23 id format
        record += "0000000";        // 25 fiscal, full, battery, reset, receipt open, memory test, Z locked
        record += "0012" "1788";    // 32 reports done, 36 reports left
        record += QByteArray(16, '0');  // 40 .. 55
        record += "0010";           // 56 segments, RAM, flash, fiscal memory
        record += "36";             // 60 battery 3.6 V
        return record;
    }

    QList<Rule> m_rules;
    QHash<QByteArray, int> m_calls;
    QFile m_log;
    QElapsedTimer m_clock;
};

StandIn& standIn()
{
    static StandIn s;
    return s;
}

QByteArray text(const char* value)
{
    return value ? '"' + QByteArray(value) + '"' : QByteArray("null");
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 15);
}

int32_t toInt(const QHash<QByteArray, QByteArray>& values, const char* key, int32_t fallback)
{
    return values.contains(key) ? values.value(key).toInt() : fallback;
}

// A command with a buffer: the size query (null buffer) only reports the
// answer's length; a real call answers from the script and is logged.
FPrnResult command(const QByteArray& function, const QByteArray& arguments, char* buffer, int32_t* size)
{
    StandIn& s = standIn();
    const QByteArray call = function + '(' + arguments + ')';
    if (!buffer) {
        const QByteArray data = s.answer(function, s.settings(function, s.nextCall(function)));
        if (size)
            *size = static_cast<int32_t>(data.size());
        s.log(call + " [size?] -> " + QByteArray::number(data.size()));
        return FPrnResult{0, 0};
    }
    const auto values = s.call(function);
    const FPrnResult result{toInt(values, "code", 0), toInt(values, "index", 0)};
    const int32_t capacity = size ? *size : 0;
    int32_t written = 0;
    if (result.Code >= 0) {
        const QByteArray data = s.answer(function, values);
        written = std::min<int32_t>(capacity, static_cast<int32_t>(data.size()));
        std::memcpy(buffer, data.constData(), static_cast<size_t>(written));
    }
    if (size)
        *size = written;
    s.log(call + " [" + QByteArray::number(capacity) + "] -> " + QByteArray::number(result.Code) + ' '
          + QByteArray::number(result.Index));
    return result;
}

} // namespace

extern "C" {

int32_t OpenFPrn(const char* Port, int32_t Baud)
{
    StandIn& s = standIn();
    const int32_t rc = toInt(s.call("OpenFPrn"), "code", 0);
    s.log("OpenFPrn(" + text(Port) + ", " + QByteArray::number(Baud) + ") -> " + QByteArray::number(rc));
    return rc;
}

int32_t CloseFPrn(void)
{
    StandIn& s = standIn();
    const int32_t rc = toInt(s.call("CloseFPrn"), "code", 0);
    s.log("CloseFPrn() -> " + QByteArray::number(rc));
    return rc;
}

FPrnResult cmPrinterStatus(char* Buffer, int32_t* Size)
{
    return command("cmPrinterStatus", {}, Buffer, Size);
}

FPrnResult cmSoftwareStatus(char* Buffer, int32_t* Size)
{
    return command("cmSoftwareStatus", {}, Buffer, Size);
}

FPrnResult cmReceiptCancel(const char* Reason, char* Buffer, int32_t* Size)
{
    const FPrnResult r = command("cmReceiptCancel", text(Reason), Buffer, Size);
    if (Buffer && r.Code >= 0) {
        standIn().ReceiptOpen = false;
        standIn().DueGrosze = 0;
    }
    return r;
}

FPrnResult cmSaleItem(double Quantity, const char* Unit, double Price, const char* Rate, const char* Name,
                      int32_t DepositFlag, double Deposit, char* Buffer, int32_t* Size)
{
    const QByteArray args = number(Quantity) + ", " + text(Unit) + ", " + number(Price) + ", " + text(Rate) + ", "
                            + text(Name) + ", " + QByteArray::number(DepositFlag) + ", " + number(Deposit);
    const FPrnResult r = command("cmSaleItem", args, Buffer, Size);
    if (Buffer && r.Code >= 0) {
        standIn().ReceiptOpen = true;
        standIn().DueGrosze += std::llround(Quantity * Price * 100.0);
    }
    return r;
}

FPrnResult cmDiscount(int32_t Scope, int32_t Percent, int32_t Kind, int32_t Mode, char* Buffer, int32_t* Size)
{
    const QByteArray args = QByteArray::number(Scope) + ", " + QByteArray::number(Percent) + ", "
                            + QByteArray::number(Kind) + ", " + QByteArray::number(Mode);
    return command("cmDiscount", args, Buffer, Size);
}

FPrnResult cmSetSysNum(const char* Text, char* Buffer, int32_t* Size)
{
    return command("cmSetSysNum", text(Text), Buffer, Size);
}

FPrnResult cmPayment(int32_t Mode, const char* Text, double Amount, char* Buffer, int32_t* Size)
{
    const QByteArray args = QByteArray::number(Mode) + ", " + text(Text) + ", " + number(Amount);
    const FPrnResult r = command("cmPayment", args, Buffer, Size);
    if (Buffer && r.Code >= 0) {
        standIn().ReceiptOpen = false;
        standIn().DueGrosze = 0;
        ++standIn().ReceiptNumber;
    }
    return r;
}

FPrnResult cmOpenDrawer(char* Buffer, int32_t* Size)
{
    return command("cmOpenDrawer", {}, Buffer, Size);
}

FPrnResult cmCashInDrawer(char* Buffer, int32_t* Size)
{
    return command("cmCashInDrawer", {}, Buffer, Size);
}

FPrnResult cmZReport(char* Buffer, int32_t* Size)
{
    return command("cmZReport", {}, Buffer, Size);
}

FPrnResult cmXReport(int32_t Mode, char* Buffer, int32_t* Size)
{
    return command("cmXReport", QByteArray::number(Mode), Buffer, Size);
}

FPrnResult cmSetPrinterSpeed(int32_t Speed, char* Buffer, int32_t* Size)
{
    return command("cmSetPrinterSpeed", QByteArray::number(Speed), Buffer, Size);
}

FPrnResult cmSetClerkPwd(int32_t Clerk, const char* Password, const char* Name, char* Buffer, int32_t* Size)
{
    return command("cmSetClerkPwd", QByteArray::number(Clerk) + ", " + text(Password) + ", " + text(Name), Buffer,
                   Size);
}

FPrnResult cmClerkLogon(int32_t Clerk, const char* Password, char* Buffer, int32_t* Size)
{
    return command("cmClerkLogon", QByteArray::number(Clerk) + ", " + text(Password), Buffer, Size);
}

FPrnResult cmMemReportByDate(int32_t Short, int32_t DayFrom, int32_t MonthFrom, int32_t YearFrom, int32_t DayTo,
                             int32_t MonthTo, int32_t YearTo, char* Buffer, int32_t* Size)
{
    QByteArray args;
    for (int32_t v : {Short, DayFrom, MonthFrom, YearFrom, DayTo, MonthTo, YearTo})
        args += (args.isEmpty() ? "" : ", ") + QByteArray::number(v);
    return command("cmMemReportByDate", args, Buffer, Size);
}

FPrnResult cmMemReportByZNo(int32_t Short, int32_t From, int32_t To, char* Buffer, int32_t* Size)
{
    return command("cmMemReportByZNo",
                   QByteArray::number(Short) + ", " + QByteArray::number(From) + ", " + QByteArray::number(To), Buffer,
                   Size);
}

FPrnResult cmMemReportMonthly(int32_t Short, int32_t Month, int32_t Year, char* Buffer, int32_t* Size)
{
    return command("cmMemReportMonthly",
                   QByteArray::number(Short) + ", " + QByteArray::number(Month) + ", " + QByteArray::number(Year),
                   Buffer, Size);
}

FPrnResult cmUploadTaxRate(char* Buffer, int32_t* Size)
{
    return command("cmUploadTaxRate", {}, Buffer, Size);
}

FPrnResult cmHardwareStatus(char* Buffer, int32_t* Size)
{
    return command("cmHardwareStatus", {}, Buffer, Size);
}

} // extern "C"
