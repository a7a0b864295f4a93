// The first sheet of a price-list or import workbook (.xlsx, or .xls by
// its content). Built twice, with .xlsx and with .xls seeds.

#include "FuzzSupport.h"

#include "platform/sheet/Workbook.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    static kel::fuzz::TMemoryFile file;
    if (!file.ok() || !file.set(Data, Size))
        std::abort();
    QString error;
    const std::optional<kel::sheet::TSheet> sheet = kel::sheet::ReadFirstSheet(file.path(), error);
    if (!sheet) {
        // A refusal always says why.
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // Every row is as long as the widest.
    for (const QStringList& row : sheet->Rows)
        if (row.size() != sheet->columnCount())
            std::abort();
    return 0;
}
