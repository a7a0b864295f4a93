// The amount in words of invoices and cash documents, over every amount a
// Decimal can hold: 16 bytes of units, one of scale, the currency after.

#include "FuzzSupport.h"

#include "core/vornConversion.h"
#include "platform/base/Decimal.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 17)
        return 0;
    kel::Decimal::Units units;
    std::memcpy(&units, Data, sizeof units);
    const int scale = Data[16] % (kel::Decimal::MaxScale + 1);
    const QString currency = kel::fuzz::Text(Data + 17, Size - 17);
    const kel::Decimal amount = kel::Decimal::fromUnits(units, scale);
    try {
        AmountInWords(currency, amount);
    } catch (const kel::DecimalOverflow&) {
        // An amount too large to round to grosze is refused, not misread.
    }
    long long whole;
    std::memcpy(&whole, Data, sizeof whole);
    NumberInWords(whole);
    return 0;
}
