// A work-document file read into the content the document window shows.

#include "FuzzSupport.h"

#include "exchange/workdoc/DokumentRoboczyXML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    try {
        const TXMLWORK_DOCUMENT root = ParseWORK_DOCUMENT(kel::fuzz::Bytes(Data, Size), QStringLiteral("fuzz"));
        const TWorkDocumentContent content = ReadWORK_DOCUMENT(root);
        // What was read is written again as a file of its own.
        BuildWORK_DOCUMENT(content).Document().ToBytes();
    } catch (const kel::xml::XmlError&) {
    }
    return 0;
}
