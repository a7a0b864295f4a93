// The file of codes a data collector's transfer program leaves (kody.txt),
// read as the document windows read it.

#include "FuzzSupport.h"

#include "masterdata/goodstools/CollectorCodes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    const QByteArray bytes = kel::fuzz::Bytes(Data, Size);
    const QList<kel::goodstools::TCollectedCode> records = kel::goodstools::ParseCollectorCodes(bytes);
    // Every record comes from a line of its own that holds a TAB.
    if (records.size() > bytes.count('\t') || records.size() > bytes.count('\n') + 1)
        std::abort();
    for (const kel::goodstools::TCollectedCode& r : records) {
        // A code is never empty and never reaches past its line or its TAB.
        if (r.Code.isEmpty() || r.Code != r.Code.trimmed() || r.Code.contains(QLatin1Char('\t')) ||
            r.Code.contains(QLatin1Char('\n')))
            std::abort();
        (void)r.Quantity.toString();
    }
    return 0;
}
