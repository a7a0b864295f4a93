#pragma once

// Posnet printers spoken to directly over a serial port (9600 8N1) in
// Thermal frames: ESC "P", the body, its checksum, ESC "\". The checksum
// starts at 0xFF, is XORed with every byte of the body and is written as two
// upper-case hexadecimal digits.

#include "fiscal/driver/Driver.h"

#include <QByteArray>
#include <QString>

namespace kel::fiscal {

uint8_t ThermalChecksum(const QByteArray& Body);
// A frame with its checksum.
QByteArray ThermalFrame(const QByteArray& Body);
// The frames that carry no checksum: "4$d", "1$d", "3$d" and "#s".
QByteArray ThermalFixedFrame(const char* Body);

// Money times 10000 as "#0.00", halves away from zero.
QString ThermalAmount(int64_t Value10000);
// A line text as the printer takes it: "/" and "\" blank, 40 characters.
QString ThermalLineText(const QString& Name);

// The bodies of a receipt, code page 1250, every "," turned into ".".
QByteArray ThermalHeaderBody(int LineCount);
QByteArray ThermalLineBody(const TPozycjaPF& Item, const QString& Name, const QString& Rate);
QByteArray ThermalClosingBody(const QString& Terminal, const QString& Footer, double Total, double DiscountPct);
inline QByteArray ThermalCancelBody() { return QByteArrayLiteral("0$e"); }
// Every frame of a receipt in the order it is sent, ENQ polling excluded.
QList<QByteArray> ThermalReceiptFrames(const TDriverCall& Call, const TPrintedReceipt& Receipt);

// The receipt number in a reply to "#s": the first part between "/" that
// reads as an integer above 0; empty without one.
QString ThermalReceiptNumber(const QByteArray& Reply);

bool CheckConnectionThermal(const TDriverCall& Call);
bool PrintPFThermal(const TDriverCall& Call, const TPrintedReceipt& Receipt);
QString NrParagonuThermal(const TDriverCall& Call);
// Sends the cancel frame; Route names the caller in the port error box.
void CancelPFThermal(const TDriverCall& Call, const QString& Route);

// The number query waits at most this long for the reply (36 ticks of 55 ms).
inline constexpr int kNumberQueryTimeoutMs = 36 * 55;

} // namespace kel::fiscal
