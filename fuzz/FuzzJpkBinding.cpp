// A VAT register file bound as the program's JPK binding and read through
// every accessor of its header, subject, rows and control sums.

#include "FuzzSupport.h"

#include "exchange/jpk/SchematJPKVat3.h"

namespace {

void readChildren(const kel::xml::XmlNode& Node)
{
    // A snapshot: reading a child of another namespace adds one in the
    // row's own namespace, which is not to be read again.
    QStringList names;
    for (QDomElement child = Node.Element().firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names.append(child.localName().isEmpty() ? child.tagName() : child.localName());
    for (const QString& name : names)
        Node.GetText(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    try {
        kel::xml::XmlDocument document = kel::xml::XmlDocument::Parse(kel::fuzz::Bytes(Data, Size));
        const TXMLJPK jpk = document.BindRoot<TXMLJPK>(JpkVat3RootTag, JpkVat3Namespace);
        const TXMLTNaglowek header = jpk.Naglowek();
        header.KodFormularza().KodSystemowy();
        header.KodFormularza().WersjaSchemy();
        header.KodFormularza().GetOwnText();
        header.CelZlozenia();
        header.DataOd();
        header.DataDo();
        header.DataWytworzeniaJPK();
        header.NazwaSystemu();
        try { header.WariantFormularza(); } catch (const kel::xml::XmlError&) {}
        jpk.Podmiot1().NIP();
        jpk.Podmiot1().PelnaNazwa();
        jpk.Podmiot1().Email();
        const TXMLSprzedazWierszList sales = jpk.SprzedazWiersz();
        for (int i = 0; i < sales.Count(); ++i)
            readChildren(sales.Item(i));
        const TXMLZakupWierszList purchases = jpk.ZakupWiersz();
        for (int i = 0; i < purchases.Count(); ++i)
            readChildren(purchases.Item(i));
        readChildren(jpk.SprzedazCtrl());
        readChildren(jpk.ZakupCtrl());
        document.ToBytes();
    } catch (const kel::xml::XmlError&) {
    }
    return 0;
}
