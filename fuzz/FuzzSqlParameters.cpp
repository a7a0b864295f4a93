// SQL text with ":NAME" parameters rewritten for the server, and the same
// text split into its commands.

#include "FuzzSupport.h"

#include "platform/db/SqlText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString sql = kel::fuzz::Text(Data, Size);
    const kel::db::ParsedSql parsed = kel::db::parseParameters(sql);
    for (const QString& name : parsed.names)
        if (name.isEmpty())
            std::abort();
    // A text with nothing to rewrite is passed on as it stands.
    if (!parsed.hasParameters() && parsed.text != sql)
        std::abort();
    kel::db::splitStatements(sql);
    return 0;
}
