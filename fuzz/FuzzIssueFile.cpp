// A goods-issue exchange file read into what the goods receipt takes from
// it.

#include "FuzzSupport.h"

#include "exchange/issuefile/IssueExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    try {
        const TIssueFileContent content =
            ReadDokumentWZ(ParseDokumentWZ(kel::fuzz::Bytes(Data, Size), QStringLiteral("fuzz")));
        for (const TIssueFileLine& line : content.Lines)
            IssueFileUnknownGoodsText(line.Symbol);
    } catch (const kel::xml::XmlError&) {
    }
    return 0;
}
