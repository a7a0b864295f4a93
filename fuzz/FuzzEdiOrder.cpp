// An EDI order file read into what the goods-issue import takes from it.

#include "FuzzSupport.h"

#include "exchange/edi/DocumentOrderXML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    try {
        const TEdiOrder order = ReadDocumentOrder(ParseDocumentOrder(kel::fuzz::Bytes(Data, Size), QStringLiteral("fuzz")));
        for (const TEdiOrderLine& line : order.Lines)
            EdiUnknownCodeText(line.Ean);
    } catch (const kel::xml::XmlError&) {
    }
    return 0;
}
