// The fiscal bridge's instruction file: the code page 1250 text read with
// the tag grammar, every section looked for, a receipt checked as the
// bridge checks it before it prints, and the text masked for the log.

#include "FuzzSupport.h"

#include "fiscal/fiskgate/InstructionFile.h"
#include "fiscal/fiskgate/ParagonSection.h"
#include "fiscal/fiskgate/Sections.h"
#include "platform/base/CodePage.h"

#include <cstdlib>

using namespace kel::fiscal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString text = TrimText(kel::FromCp1250(kel::fuzz::Bytes(Data, Size)));
    for (const TSectionEntry& section : SectionTable())
        HasSection(text, QString::fromLatin1(section.Name));
    for (const char* key : {"PORT", "KWOTA", "WPLATA", "DATA_SYSTEMOWA", "NR_SYSTEMOWY", "POZYCJI"})
        ReadKey(text, QString::fromLatin1(key));
    for (const QString& item : ReadItems(text)) {
        ParseAmount(ReadKey(item, QStringLiteral("CENA")));
        ParseQuantity(ReadKey(item, QStringLiteral("ILOSC")));
        ParseInteger(ReadKey(item, QStringLiteral("AKCJA")));
        ParseInstructionDate(ReadKey(item, QStringLiteral("DATA_SYSTEMOWA")));
    }
    ValidateReceipt(text, QDate(2024, 2, 29));
    // The log never shows a password: what is masked holds none in clear.
    const QString masked = MaskPasswords(text);
    if (HoldsPassword(text) && !masked.contains(QStringLiteral("***")))
        std::abort();
    return 0;
}
