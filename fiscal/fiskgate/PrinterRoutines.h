#pragma once

#include "fiscal/fiskgate/FprnLibrary.h"
#include "platform/base/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace kel::fiscal {

// Results of CheckPrinterReady.
enum : int {
    PrinterStatusUnreadable = -1,
    PrinterReceiptOpen = 1,         // no amount due, but a receipt is open
    PrinterUnsettled = 2,           // an amount is due
    PrinterUnsettledReceiptOpen = 3,
    PrinterReady = 4,
    PrinterDateMismatch = 8,
};

// A status record read from the printer: the command's result and the
// answer bytes.
struct TStatusAnswer {
    FPrnResult Result{0, 0};
    QByteArray Data;
    // False when the length query gave no usable length: nothing was read
    // (Result is then -1).
    bool Read = true;
};

// The printer as the sections of one run talk to it: the library, the port
// of the section being handled, whether it is open, and the dates the
// readiness check compares.
class TPrinter {
public:
    explicit TPrinter(const TFprnLibrary& library) : m_library(library) {}

    // Starts a section: its port name (the trimmed PORT value) and its
    // instruction date. The open flag stays: the port may still be open.
    void BeginSection(const QString& portName, const QDate& instructionDate);

    // OpenFPrn when not open; one more attempt when the first fails.
    bool OpenPrinterPort();
    // CloseFPrn when open; the port counts as open only while it refuses.
    void ClosePrinterPort();
    bool PortOpen() const { return m_portOpen; }

    // 4 ready, 1/2/3 a receipt open or an amount due, 8 dates differ,
    // -1 no readable software status.
    int CheckPrinterReady(int expected);
    // Cancels the open receipt; the printer's answer is not judged.
    void CancelOpenReceipt(const QString& reason);
    // Reads the printer status (once more when that fails); the answer is
    // not used: reading it lets the printer report its state again.
    void ReadPrinterStatus();
    QDate PrinterDate() const { return m_printerDate; }

    // A command with an answer buffer of 9999 bytes.
    FPrnResult Command(const std::function<FPrnResult(char*, int32_t*)>& call);
    // A status record: the length asked first, then read into a zeroed
    // buffer of that length.
    TStatusAnswer ReadStatus(FPrnResult (*call)(char*, int32_t*));

    const TFprnLibrary& Library() const { return m_library; }

private:
    const TFprnLibrary& m_library;
    QString m_portName;
    bool m_portOpen = false;
    QDate m_instructionDate;
    QDate m_printerDate;
};

// The text of a library error (code, index); empty when no table holds it.
QString PrinterErrorText(int code, int index);
// "BLAD Z DRUKARKI FISKALNEJ: KOD - <index>, TRESC: <text>"
QString PrinterErrorLine(const FPrnResult& result);

QString YesNoText(int flag);
// "000120" gives "120", "0000" gives "0", "" stays "".
QString StripLeadingZeros(const QString& text);
// Rounded half away from zero on the four-decimal currency scale: the value
// is first taken to four decimals, then to the given places.
Decimal RoundCurrency(int decimals, const Decimal& value);
// Polish letters replaced by their plain Latin letters.
QString FoldPolishLetters(const QString& text);
// An amount as a Polish workstation shows currency: "1 234,50 zł", the
// thousands apart by a no-break space.
QString FormatCurrency(const Decimal& amount);

} // namespace kel::fiscal
