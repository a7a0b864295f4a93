/*
 * Opens a goods-issue exchange file from disk, from bytes or as a new document, and binds its root
 * each time under the same element name, so that what is written can be read back. ReadDokumentWZ
 * then copies the bound tree into plain structs, which the receipt import works on without
 * touching XML.
 */
#include "exchange/issuefile/DokumentWZXML.h"

#include "exchange/xml/XmlFormat.h"

namespace {
const QString kIssueFileRoot = QStringLiteral("DokumentWZ");

// A number text of the file, "." or "," as the decimal separator; 0 when
// it is no number.
kel::Decimal issueFileNumber(const QString& Text)
{
    // Blanks around the number are cut off first, so " 12.5 " gives 12.5. A text such as "abc"
    // yields no value and ends as 0, which a reader cannot tell from a written 0.
    const std::optional<kel::Decimal> v = kel::xml::ParseXmlDecimal(Text.trimmed());
    return v ? *v : kel::Decimal();
}
} // namespace

TXMLDokumentWZType GetDokumentWZ(const QString& FileName)
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::Load(FileName);
    return doc.BindRoot<TXMLDokumentWZType>(kIssueFileRoot);
}

TXMLDokumentWZType ParseDokumentWZ(const QByteArray& Xml, const QString& SourceName)
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::Parse(Xml, SourceName);
    return doc.BindRoot<TXMLDokumentWZType>(kIssueFileRoot);
}

TXMLDokumentWZType NewDokumentWZ()
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::New();
    return doc.BindRoot<TXMLDokumentWZType>(kIssueFileRoot);
}

TIssueFileContent ReadDokumentWZ(const TXMLDokumentWZType& Root)
{
    TIssueFileContent content;
    content.SupplierTaxId = Root.sprzedawca_nip();
    const TXMLPozycjaWZTypeList lines = Root.PozycjaWZ();
    const int count = lines.Count();
    content.Lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TXMLPozycjaWZType p = lines.Item(i);
        TIssueFileLine line;
        // Unlike the two number texts below, lp has no fallback: a bad value throws and the whole
        // reading fails.
        line.Lp = p.lp();
        line.Symbol = p.towar_symbol();
        line.Quantity = issueFileNumber(p.ilosc());
        line.Unit = p.jm();
        line.NetPrice = issueFileNumber(p.cenanetto());
        content.Lines << line;
    }
    return content;
}
