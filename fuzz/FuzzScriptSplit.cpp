// An update script cut into statements at "##" lines, with SET TERM
// changing the delimiter on the way.

#include "FuzzSupport.h"

#include "platform/db/ScriptProcessor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::db::ScriptProcessor processor;
    processor.setScript(kel::fuzz::Text(Data, Size));
    const QStringList statements = processor.statements();
    // Cutting may only drop delimiter lines: no statement can be longer
    // than the script it came from.
    for (const QString& s : statements)
        if (s.size() > processor.script().size())
            std::abort();
    return 0;
}
