/*
 * Turns an order document into a plain TEdiOrder in two steps: a file or text is first bound to
 * its typed root, then ReadDocumentOrder copies out the few values needed.
 */
#include "exchange/edi/DocumentOrderXML.h"

namespace {
// Shared by loading, parsing and creating, so a document made by NewDocumentOrder has the root
// name the other two ask for.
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

TEdiOrder ReadDocumentOrder(const TXMLDocumentOrderType& Root)
{
    TEdiOrder order;
    // Only outer spaces go: " 00417 " becomes "00417", leading zeros intact. The tax id and EAN
    // are copied untrimmed.
    order.OrderNumber = Root.OrderHeader().OrderNumber().trimmed();
    order.BuyerTaxId = Root.OrderParties().Buyer().TaxID();
    const TXMLOrderLinesType lines = Root.OrderLines();
    const int count = lines.Count();
    order.Lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TXMLLineItemType item = lines.Item(i).LineItem();
        TEdiOrderLine line;
        line.LineNumber = item.LineNumber();
        line.Ean = item.EAN();
        line.Quantity = item.OrderedQuantity();
        line.PackSize = item.OrderedUnitPacksize();
        // Lines collect in a local order, so an exception midway leaves the caller no partial
        // result.
        order.Lines << line;
    }
    return order;
}

QString EdiUnknownCodeText(const QString& Ean)
{
    return QStringLiteral("Towar o kodzie kreskowym %1 nie figuruje w bazie danych.").arg(Ean);
}
