// The Posnet printer's reply to the receipt-number query, as it arrives on
// the serial port: whatever the printer (or the line) sends, the number is
// either empty or a positive integer written plainly.

#include "FuzzSupport.h"

#include "fiscal/driver/Thermal.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray reply(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    const QString number = kel::fiscal::ThermalReceiptNumber(reply);
    if (number.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong n = number.toLongLong(&ok);
    if (!ok || n <= 0 || QString::number(n) != number)
        std::abort();
    return 0;
}
