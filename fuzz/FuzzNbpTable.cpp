// A downloaded table of average rates, read as the rate lookup reads it.

#include "FuzzSupport.h"

#include "exchange/nbp/KursyNBPTable.h"
#include "exchange/xml/XmlFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    try {
        const TXMLTabelaKursow table = ParseTabelaKursow(kel::fuzz::Bytes(Data, Size), QStringLiteral("fuzz"));
        kel::xml::ParseXmlDate(table.data_publikacji());
        table.numer_tabeli();
        table.Typ();
        const TXMLPozycjaList items = table.pozycja();
        for (int i = 0; i < items.Count(); ++i) {
            const TXMLPozycja item = items.Item(i);
            item.nazwa_waluty();
            try { item.przelicznik(); } catch (const kel::xml::XmlError&) {}
            NbpTable = table;
            // A rate the lookup hands out is always a positive number.
            const std::optional<kel::Decimal> rate = GetNbpAverageRate(item.kod_waluty());
            if (rate && rate->sign() <= 0)
                std::abort();
        }
    } catch (const kel::xml::XmlError&) {
    }
    NbpTable = TXMLTabelaKursow();
    return 0;
}
