#include "exchange/edi/DocumentOrderXML.h"

namespace {
const QString kRoot = QStringLiteral("Document-Order");
}

TXMLDocumentOrderType GetDocumentOrder(const QString& FileName)
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::Load(FileName);
    return doc.BindRoot<TXMLDocumentOrderType>(kRoot);
}

TXMLDocumentOrderType ParseDocumentOrder(const QByteArray& Xml, const QString& SourceName)
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::Parse(Xml, SourceName);
    return doc.BindRoot<TXMLDocumentOrderType>(kRoot);
}

TXMLDocumentOrderType NewDocumentOrder()
{
    kel::xml::XmlDocument doc = kel::xml::XmlDocument::New();
    return doc.BindRoot<TXMLDocumentOrderType>(kRoot);
}
