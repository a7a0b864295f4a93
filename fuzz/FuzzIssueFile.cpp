// A goods-issue exchange file read into what the goods receipt takes from
// it.

#include "FuzzSupport.h"

#include "exchange/issuefile/DokumentWZXML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    try {
        const TIssueFileContent content =
            ReadDokumentWZ(ParseDokumentWZ(kel::fuzz::Bytes(Data, Size), QStringLiteral("fuzz")));
        // What was read is written again as a file of its own.
        TXMLDokumentWZType copy = NewDokumentWZ();
        copy.set_sprzedawca_nip(content.SupplierTaxId);
        for (const TIssueFileLine& line : content.Lines) {
            TXMLPozycjaWZType p = copy.PozycjaWZ().Add();
            p.set_lp(line.Lp);
            p.set_towar_symbol(line.Symbol);
            p.set_jm(line.Unit);
        }
        copy.Document().ToBytes();
    } catch (const kel::xml::XmlError&) {
    }
    return 0;
}
