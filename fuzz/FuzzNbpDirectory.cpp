// The bank's directory of table files, searched for the table A of a date.
// The first three bytes choose the date, the rest is the directory.

#include "FuzzSupport.h"

#include "exchange/nbp/KursyNBPTable.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 3)
        return 0;
    kel::fuzz::InitQt();
    const QDate date = QDate(2000, 1, 1).addDays((Data[0] << 16 | Data[1] << 8 | Data[2]) % 20000);
    const QString name = FindNbpTableNameInDirectory(kel::fuzz::Bytes(Data + 3, Size - 3), date);
    if (!name.isEmpty() && (name.at(0) != QLatin1Char('a') || !name.contains(date.toString(QStringLiteral("yyMMdd")))))
        std::abort();
    return 0;
}
