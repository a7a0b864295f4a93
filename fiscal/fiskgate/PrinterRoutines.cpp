/*
 * Drives the fiscal printer through the functions of a loaded library and turns its answers into
 * result codes, raw records and message texts. BeginSection comes first: OpenPrinterPort takes its
 * port name and CheckPrinterReady its instruction date. Commands run with one fixed answer buffer,
 * while status records are asked for their length before they are read. CheckPrinterReady builds
 * on such a record, keeps the printer's date from it and reduces the rest to one code. The free
 * functions after the class methods hold no state; they only word errors and format text and
 * amounts.
 */
#include "fiscal/fiskgate/PrinterRoutines.h"

#include "platform/base/CodePage.h"
#include "platform/base/NumberFormat.h"

#include <QThread>

#include <vector>

namespace kel::fiscal {

namespace {

constexpr int32_t CommandBufferSize = 9999;
// A status record is a few dozen bytes; a length beyond this is garbage.
constexpr int32_t MaxStatusSize = 65536;
// Shortest software status record the readiness check accepts. It keeps the fixed positions read
// there, the furthest being 34, inside the data.
constexpr int SoftwareStatusSize = 48;

// The protocol errors (code -4) whose descriptions we hold; every other
// index from 1 to 89 shows its own number.
QString protocolErrorText(int index)
{
    switch (index) {
    case 1: return QStringLiteral("operation code is wrong");
    case 4: return QStringLiteral("message checksum is wrong");
    case 5: return QStringLiteral("operation sequence is wrong");
    case 7: return QStringLiteral("fiscal memory is full, sale and Z report printing is prohibited");
    case 8: return QStringLiteral("printer buffer is full");
    case 20: return QStringLiteral("tax rate which is expected to sale is not programmed");
    case 28: return QStringLiteral("there is no money in the drawer, payment is not permitted anymore");
    case 50: return QStringLiteral("over 100 different PLU sale records in one receipt");
    case 82: return QStringLiteral("This operation only can be in service mode");
    case 89: return QStringLiteral("plu in nand flash full");
    default: return QString::number(index);
    }
}

// The hardware errors (code -6).
QString hardwareErrorText(int index)
{
    switch (index) {
    case 1: return QStringLiteral("cannot be reached to the fiscal memory");
    case 2: return QStringLiteral("fiscal memory serial no. is damaged");
    case 3: return QStringLiteral("cannot be written to the fiscal memory");
    case 4: return QStringLiteral("SRAM cannot be deleted(chip problem)");
    case 5: return QStringLiteral("SRAM data loss(battery voltage loss)");
    case 6: return QStringLiteral("SRAM writing and reading error(chip problem)");
    case 7: return QStringLiteral("microprocessor ROM checksum error (software is damaged)");
    default: return QString();
    }
}

// Reads a fixed-width unsigned field, so "07" gives 7, while a blank or a sign gives no value. The
// caller must make sure that from + length lies within data, as nothing is checked here.
std::optional<int> digits(const QByteArray& data, int from, int length)
{
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        const char c = data[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void TPrinter::BeginSection(const QString& portName, const QDate& instructionDate)
{
    m_portName = portName;
    m_instructionDate = instructionDate;
    // Forgets the date of the section before, so that it cannot pass for the printer's date when
    // this section's status stays unreadable.
    m_printerDate = QDate();
}

bool TPrinter::OpenPrinterPort()
{
    if (m_portOpen)
        return true;
    const QByteArray port = ToCp1250Lossy(m_portName);
    // The library reports success as 0. The loop ends at the first success, and after two failures
    // the flag is still false.
    for (int attempt = 0; attempt < 2 && !m_portOpen; ++attempt)
        m_portOpen = m_library.OpenFPrn(port.constData(), 9600) == 0;
    return m_portOpen;
}

void TPrinter::ClosePrinterPort()
{
    // A refused close leaves the flag set, and the next OpenPrinterPort then returns true without
    // calling the library.
    if (m_portOpen)
        m_portOpen = m_library.CloseFPrn() != 0;
}

FPrnResult TPrinter::Command(const std::function<FPrnResult(char*, int32_t*)>& call)
{
    // The buffer lives only for this call: the answer bytes are dropped on return and the caller
    // gets just the result. The size goes in as the capacity and may be changed by the library.
    std::vector<char> buffer(CommandBufferSize, '\0');
    int32_t size = CommandBufferSize;
    return call(buffer.data(), &size);
}

TStatusAnswer TPrinter::ReadStatus(FPrnResult (*call)(char*, int32_t*))
{
    TStatusAnswer answer;
    int32_t size = 0;
    // This call has no buffer and is made only for the length. Its result is not looked at; the
    // length alone decides whether a read follows.
    call(nullptr, &size);
    if (size <= 0 || size > MaxStatusSize) {
        answer.Result = FPrnResult{-1, 0};
        answer.Read = false;
        return answer;
    }
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    int32_t length = size;
    answer.Result = call(buffer.data(), &length);
    // The library may change the length, so it is brought back into 0 to size before the copy.
    // With 48 bytes allotted and 60 reported, 48 are taken, and nothing past the buffer is read.
    if (length < 0)
        length = 0;
    if (length > size)
        length = size;
    answer.Data = QByteArray(buffer.data(), length);
    return answer;
}

int TPrinter::CheckPrinterReady(int expected)
{
    int result = PrinterStatusUnreadable;
    const TStatusAnswer status = ReadStatus(m_library.cmSoftwareStatus);
    const QByteArray& record = status.Data;
    if (status.Result.Code >= 0 && record.size() >= SoftwareStatusSize && record.startsWith("O0")) {
        // The date follows the two leading characters as day, month and year: "O005032024" gives 5
        // March 2024. A field that is not all digits leaves the printer date invalid.
        const auto day = digits(record, 2, 2);
        const auto month = digits(record, 4, 2);
        const auto year = digits(record, 6, 4);
        m_printerDate = day && month && year ? QDate(*year, *month, *day) : QDate();
        // The amount due, as the printer pads it with zeros; anything that
        // is not a number leaves the record unreadable.
        bool ok = false;
        const qlonglong due = StripLeadingZeros(QString::fromLatin1(record.mid(22, 12)).trimmed()).toLongLong(&ok);
        if (ok) {
            // With 0 expected, "000000001250" is read as 1250 and gives 3 when the flag at
            // position 34 is '1', otherwise 2. An amount equal to the expected one gives 1 or 4 by
            // the same flag.
            const bool receiptOpen = record[34] == '1';
            if (due == expected)
                result = receiptOpen ? PrinterReceiptOpen : PrinterReady;
            else
                result = receiptOpen ? PrinterUnsettledReceiptOpen : PrinterUnsettled;
        }
    }
    const QDate today = QDate::currentDate();
    // All three dates must be the same day. The validity test is needed because two invalid dates
    // compare equal.
    const bool datesAgree = m_instructionDate.isValid() && m_instructionDate == m_printerDate
                            && today == m_instructionDate;
    // An unreadable status keeps its own code, since it says nothing about the dates. Any readable
    // result, even ready, gives way to the date mismatch.
    if (datesAgree || result == PrinterStatusUnreadable)
        return result;
    return PrinterDateMismatch;
}

void TPrinter::CancelOpenReceipt(const QString& reason)
{
    // The outcome of opening is not checked; the cancel is sent either way.
    OpenPrinterPort();
    const QByteArray text = ToCp1250Lossy(reason);
    int32_t size = 0;
    m_library.cmReceiptCancel(text.constData(), nullptr, &size);
    // When the library gives no usable size, the cancel still goes out with the buffer size of an
    // ordinary command.
    if (size <= 0 || size > MaxStatusSize)
        size = CommandBufferSize;
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    m_library.cmReceiptCancel(text.constData(), buffer.data(), &size);
}

void TPrinter::ReadPrinterStatus()
{
    OpenPrinterPort();
    // ReadStatus also returns -1 when it gets no usable length, so that case is read again too.
    if (ReadStatus(m_library.cmPrinterStatus).Result.Code < 0)
        ReadStatus(m_library.cmPrinterStatus);
}

QString PrinterErrorText(int code, int index)
{
    // The index matters only for -6, -5 and -4. Zero and positive codes have no text, and neither
    // has a protocol index outside 1 to 89: -4 with 3 gives "3", with 95 an empty text.
    switch (code) {
    case -6:
        return hardwareErrorText(index);
    case -5:
        return index == 1 ? QStringLiteral("Printer error, printer is busy.") : QString();
    case -4:
        return index >= 1 && index <= 89 ? protocolErrorText(index) : QString();
    case -3:
        return QStringLiteral("Time Out");
    case -2:
    case -1:
        return QStringLiteral("Comm Port not Opened ");
    default:
        return QString();
    }
}

QString PrinterErrorLine(const FPrnResult& result)
{
    // The number after KOD is the index, not the code: code -4 with index 7 prints 7 and the text
    // about the full fiscal memory. The code shows only through the text chosen.
    return QStringLiteral("BLAD Z DRUKARKI FISKALNEJ: KOD - ") + QString::number(result.Index)
           + QStringLiteral(", TRESC: ") + PrinterErrorText(result.Code, result.Index);
}

QString YesNoText(int flag)
{
    return flag == 1 ? QStringLiteral("TAK") : QStringLiteral("NIE");
}

QString StripLeadingZeros(const QString& text)
{
    if (text.isEmpty())
        return text;
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    return i == text.size() ? QStringLiteral("0") : text.mid(i);
}

Decimal RoundCurrency(int decimals, const Decimal& value)
{
    return value.rescaled(4).round(decimals);
}

QString FoldPolishLetters(const QString& text)
{
    // Each letter is replaced by exactly one other, so the text keeps its length. Characters
    // outside this table stay as they are.
    static const std::pair<char16_t, char16_t> folds[] = {
        {u'ż', u'z'}, {u'Ż', u'Z'}, {u'ź', u'z'}, {u'Ź', u'Z'}, {u'ć', u'c'}, {u'Ć', u'C'},
        {u'ń', u'n'}, {u'Ń', u'N'}, {u'ą', u'a'}, {u'Ą', u'A'}, {u'ś', u's'}, {u'Ś', u'S'},
        {u'ł', u'l'}, {u'Ł', u'L'}, {u'ę', u'e'}, {u'Ę', u'E'}, {u'ó', u'o'}, {u'Ó', u'O'},
    };
    QString folded = text;
    for (const auto& [from, to] : folds)
        folded.replace(QChar(from), QChar(to));
    return folded;
}

QString FormatCurrency(const Decimal& amount)
{
    return FormatAmount(amount, 2) + QStringLiteral(" zł");
}

} // namespace kel::fiscal
