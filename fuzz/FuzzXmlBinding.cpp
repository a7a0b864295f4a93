// Any XML file read through the binding: parsed, then every element's
// children read with each typed accessor, the attributes too, and the text
// re-indented.

#include "FuzzSupport.h"

#include "exchange/xml/XmlBinding.h"
#include "exchange/xml/XmlFormat.h"

namespace {

void readTree(const kel::xml::XmlDocument& Document, const QDomElement& Element, int Depth)
{
    if (Depth > 64)
        return;
    const kel::xml::XmlNode node(Document, Element);
    node.LocalName();
    node.NamespaceUri();
    node.GetOwnText();
    // The children as the file has them: an accessor creates the child it
    // looks for when the element has none in its own namespace, and those
    // new children are not to be walked again.
    QList<QDomElement> children;
    for (QDomElement child = Element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children.append(child);
    for (const QDomElement& child : children) {
        const QString name = child.localName().isEmpty() ? child.tagName() : child.localName();
        try { node.GetText(name); } catch (const kel::xml::XmlError&) {}
        try { node.GetInt32(name); } catch (const kel::xml::XmlError&) {}
        try { node.GetInt8(name); } catch (const kel::xml::XmlError&) {}
        try { node.GetUInt8(name); } catch (const kel::xml::XmlError&) {}
        try { node.GetBool(name); } catch (const kel::xml::XmlError&) {}
        try { node.GetDouble(name); } catch (const kel::xml::XmlError&) {}
        try { node.GetDecimal(name); } catch (const kel::xml::XmlError&) {}
        const QString text = child.text();
        kel::xml::ParseXmlDecimal(text);
        kel::xml::ParseXmlDate(text);
        readTree(Document, child, Depth + 1);
    }
    // Again a snapshot: reading an attribute the element lacks in no
    // namespace (a namespace declaration) adds it.
    QStringList attributeNames;
    const QDomNamedNodeMap attributes = Element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        attributeNames.append(attributes.item(i).nodeName());
    for (const QString& name : attributeNames)
        node.GetAttribute(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    kel::fuzz::InitQt();
    const QByteArray xml = kel::fuzz::Bytes(Data, Size);
    try {
        kel::xml::XmlDocument document = kel::xml::XmlDocument::Parse(xml, QStringLiteral("fuzz"));
        if (document.HasRoot())
            readTree(document, document.Dom().documentElement(), 0);
        try { document.ToBytes(kel::xml::XmlLayout::Indented); } catch (const kel::xml::XmlError&) {}
    } catch (const kel::xml::XmlError&) {
    }
    try {
        kel::xml::FormatXmlData(xml);
    } catch (const kel::xml::XmlError&) {
    }
    return 0;
}
