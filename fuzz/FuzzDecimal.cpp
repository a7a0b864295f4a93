// Decimal text as the server sends it and as users type it, and the
// number masks of printouts. The input is the number, a line break, the
// mask.

#include "FuzzSupport.h"

#include "platform/base/Decimal.h"
#include "platform/base/NumberFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString input = kel::fuzz::Text(Data, Size);
    const qsizetype eol = input.indexOf(QLatin1Char('\n'));
    const QString number = eol < 0 ? input : input.left(eol);
    const QString mask = eol < 0 ? QString() : input.mid(eol + 1);

    for (const std::optional<kel::Decimal>& value : {kel::Decimal::parse(number), kel::Decimal::parseUserText(number)}) {
        if (!value)
            continue;
        // What a parse accepted is written back as text that reads as the
        // same value.
        const std::optional<kel::Decimal> again = kel::Decimal::parse(value->toString());
        if (!again || *again != *value)
            std::abort();
        if (!mask.isEmpty())
            kel::FormatNumber(*value, mask);
    }
    return 0;
}
