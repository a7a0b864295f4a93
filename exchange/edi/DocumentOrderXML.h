#pragma once

// The EDI order file: a customer's purchase order ("Document-Order", no
// namespace, no attributes) as the outside EDI service delivers it. The
// program only reads such files; the setters serve tests and tools.
//
//   Document-Order
//     Order-Header      OrderNumber, OrderDate, ExpectedDeliveryDate, ...
//     Order-Parties     Buyer (TaxID, ...), BuyerHeadquarters, Seller, DeliveryPoint
//     Order-Lines       Line*, each with one Line-Item (LineNumber, EAN,
//                       OrderedQuantity, OrderedUnitPacksize, ...)
//     Order-Summary     TotalLines, TotalOrderedAmount
//
// OrderNumber is text: customers number their orders "00417" or
// "ZAM/17/3", and the issue keeps the number as the customer wrote it.
// OrderedQuantity reads with "." or "," as the decimal separator, whatever
// the workstation's regional settings, and is written with ".".

#include "exchange/xml/XmlBinding.h"

#include "platform/base/Decimal.h"

#include <QString>
#include <QVector>

class TXMLOrderHeaderType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString OrderNumber() const { return GetText(QStringLiteral("OrderNumber")); }
    QString OrderDate() const { return GetText(QStringLiteral("OrderDate")); }
    QString ExpectedDeliveryDate() const { return GetText(QStringLiteral("ExpectedDeliveryDate")); }
    QString ExpectedDeliveryTime() const { return GetText(QStringLiteral("ExpectedDeliveryTime")); }
    QString DocumentFunctionCode() const { return GetText(QStringLiteral("DocumentFunctionCode")); }
    QString Remarks() const { return GetText(QStringLiteral("Remarks")); }
    void set_OrderNumber(const QString& Value) { SetText(QStringLiteral("OrderNumber"), Value); }
    void set_OrderDate(const QString& Value) { SetText(QStringLiteral("OrderDate"), Value); }
    void set_ExpectedDeliveryDate(const QString& Value) { SetText(QStringLiteral("ExpectedDeliveryDate"), Value); }
    void set_ExpectedDeliveryTime(const QString& Value) { SetText(QStringLiteral("ExpectedDeliveryTime"), Value); }
    void set_DocumentFunctionCode(const QString& Value) { SetText(QStringLiteral("DocumentFunctionCode"), Value); }
    void set_Remarks(const QString& Value) { SetText(QStringLiteral("Remarks"), Value); }
};

class TXMLBuyerType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 ILN() const { return GetInt32(QStringLiteral("ILN")); }
    QString TaxID() const { return GetText(QStringLiteral("TaxID")); }
    QString Name() const { return GetText(QStringLiteral("Name")); }
    QString StreetAndNumber() const { return GetText(QStringLiteral("StreetAndNumber")); }
    QString CityName() const { return GetText(QStringLiteral("CityName")); }
    QString PostalCode() const { return GetText(QStringLiteral("PostalCode")); }
    QString Country() const { return GetText(QStringLiteral("Country")); }
    QString CourtAndCapitalInformation() const { return GetText(QStringLiteral("CourtAndCapitalInformation")); }
    void set_ILN(qint32 Value) { SetInt32(QStringLiteral("ILN"), Value); }
    void set_TaxID(const QString& Value) { SetText(QStringLiteral("TaxID"), Value); }
    void set_Name(const QString& Value) { SetText(QStringLiteral("Name"), Value); }
    void set_StreetAndNumber(const QString& Value) { SetText(QStringLiteral("StreetAndNumber"), Value); }
    void set_CityName(const QString& Value) { SetText(QStringLiteral("CityName"), Value); }
    void set_PostalCode(const QString& Value) { SetText(QStringLiteral("PostalCode"), Value); }
    void set_Country(const QString& Value) { SetText(QStringLiteral("Country"), Value); }
    void set_CourtAndCapitalInformation(const QString& Value) { SetText(QStringLiteral("CourtAndCapitalInformation"), Value); }
};

class TXMLBuyerHeadquartersType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 ILN() const { return GetInt32(QStringLiteral("ILN")); }
    QString Name() const { return GetText(QStringLiteral("Name")); }
    QString StreetAndNumber() const { return GetText(QStringLiteral("StreetAndNumber")); }
    QString CityName() const { return GetText(QStringLiteral("CityName")); }
    QString PostalCode() const { return GetText(QStringLiteral("PostalCode")); }
    QString Country() const { return GetText(QStringLiteral("Country")); }
    void set_ILN(qint32 Value) { SetInt32(QStringLiteral("ILN"), Value); }
    void set_Name(const QString& Value) { SetText(QStringLiteral("Name"), Value); }
    void set_StreetAndNumber(const QString& Value) { SetText(QStringLiteral("StreetAndNumber"), Value); }
    void set_CityName(const QString& Value) { SetText(QStringLiteral("CityName"), Value); }
    void set_PostalCode(const QString& Value) { SetText(QStringLiteral("PostalCode"), Value); }
    void set_Country(const QString& Value) { SetText(QStringLiteral("Country"), Value); }
};

class TXMLSellerType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 ILN() const { return GetInt32(QStringLiteral("ILN")); }
    void set_ILN(qint32 Value) { SetInt32(QStringLiteral("ILN"), Value); }
};

class TXMLDeliveryPointType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 ILN() const { return GetInt32(QStringLiteral("ILN")); }
    void set_ILN(qint32 Value) { SetInt32(QStringLiteral("ILN"), Value); }
};

class TXMLOrderPartiesType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLBuyerType Buyer() const { return ChildNode<TXMLBuyerType>(QStringLiteral("Buyer")); }
    TXMLBuyerHeadquartersType BuyerHeadquarters() const
    {
        return ChildNode<TXMLBuyerHeadquartersType>(QStringLiteral("BuyerHeadquarters"));
    }
    TXMLSellerType Seller() const { return ChildNode<TXMLSellerType>(QStringLiteral("Seller")); }
    TXMLDeliveryPointType DeliveryPoint() const { return ChildNode<TXMLDeliveryPointType>(QStringLiteral("DeliveryPoint")); }
};

class TXMLLineItemType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 LineNumber() const { return GetInt32(QStringLiteral("LineNumber")); }
    QString EAN() const { return GetText(QStringLiteral("EAN")); }
    qint32 BuyerItemCode() const { return GetInt32(QStringLiteral("BuyerItemCode")); }
    QString ItemDescription() const { return GetText(QStringLiteral("ItemDescription")); }
    QString ItemType() const { return GetText(QStringLiteral("ItemType")); }
    kel::Decimal OrderedQuantity() const { return GetDecimal(QStringLiteral("OrderedQuantity")); }
    qint32 OrderedUnitPacksize() const { return GetInt32(QStringLiteral("OrderedUnitPacksize")); }
    QString UnitOfMeasure() const { return GetText(QStringLiteral("UnitOfMeasure")); }
    QString OrderedUnitNetPrice() const { return GetText(QStringLiteral("OrderedUnitNetPrice")); }
    QString OrderedUnitListPrice() const { return GetText(QStringLiteral("OrderedUnitListPrice")); }
    QString FlowType() const { return GetText(QStringLiteral("FlowType")); }
    void set_LineNumber(qint32 Value) { SetInt32(QStringLiteral("LineNumber"), Value); }
    void set_EAN(const QString& Value) { SetText(QStringLiteral("EAN"), Value); }
    void set_BuyerItemCode(qint32 Value) { SetInt32(QStringLiteral("BuyerItemCode"), Value); }
    void set_ItemDescription(const QString& Value) { SetText(QStringLiteral("ItemDescription"), Value); }
    void set_ItemType(const QString& Value) { SetText(QStringLiteral("ItemType"), Value); }
    void set_OrderedQuantity(const kel::Decimal& Value) { SetDecimal(QStringLiteral("OrderedQuantity"), Value); }
    void set_OrderedUnitPacksize(qint32 Value) { SetInt32(QStringLiteral("OrderedUnitPacksize"), Value); }
    void set_UnitOfMeasure(const QString& Value) { SetText(QStringLiteral("UnitOfMeasure"), Value); }
    void set_OrderedUnitNetPrice(const QString& Value) { SetText(QStringLiteral("OrderedUnitNetPrice"), Value); }
    void set_OrderedUnitListPrice(const QString& Value) { SetText(QStringLiteral("OrderedUnitListPrice"), Value); }
    void set_FlowType(const QString& Value) { SetText(QStringLiteral("FlowType"), Value); }
};

class TXMLLineType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // The first Line-Item of the line.
    TXMLLineItemType LineItem() const { return ChildNode<TXMLLineItemType>(QStringLiteral("Line-Item")); }
};
// The Line elements of Order-Lines; other children of Order-Lines are none
// of its items.
using TXMLOrderLinesType = kel::xml::XmlCollection<TXMLLineType>;

class TXMLOrderSummaryType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 TotalLines() const { return GetInt32(QStringLiteral("TotalLines")); }
    qint32 TotalOrderedAmount() const { return GetInt32(QStringLiteral("TotalOrderedAmount")); }
    void set_TotalLines(qint32 Value) { SetInt32(QStringLiteral("TotalLines"), Value); }
    void set_TotalOrderedAmount(qint32 Value) { SetInt32(QStringLiteral("TotalOrderedAmount"), Value); }
};

class TXMLDocumentOrderType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLOrderHeaderType OrderHeader() const { return ChildNode<TXMLOrderHeaderType>(QStringLiteral("Order-Header")); }
    TXMLOrderPartiesType OrderParties() const { return ChildNode<TXMLOrderPartiesType>(QStringLiteral("Order-Parties")); }
    TXMLOrderLinesType OrderLines() const
    {
        return TXMLOrderLinesType(ChildNode<XmlNode>(QStringLiteral("Order-Lines")), QStringLiteral("Line"));
    }
    TXMLOrderSummaryType OrderSummary() const { return ChildNode<TXMLOrderSummaryType>(QStringLiteral("Order-Summary")); }
};

// The file loaded and its root bound: kel::xml::XmlError with a Polish
// message when the file is missing or not well-formed, or its root is
// another element.
TXMLDocumentOrderType GetDocumentOrder(const QString& FileName);
// The same for text held in memory.
TXMLDocumentOrderType ParseDocumentOrder(const QByteArray& Xml, const QString& SourceName = QString());
// A new document (version "1.0") with its root created.
TXMLDocumentOrderType NewDocumentOrder();

// What the goods-issue import takes from an order.
struct TEdiOrderLine {
    int LineNumber = 0;
    QString Ean;
    kel::Decimal Quantity;
    int PackSize = 0;
};

struct TEdiOrder {
    QString OrderNumber;
    QString BuyerTaxId;
    QVector<TEdiOrderLine> Lines;
};

// What the import takes from the file. Every value is read before anything
// is written, so a value that does not convert (kel::xml::XmlConversionError)
// changes nothing.
TEdiOrder ReadDocumentOrder(const TXMLDocumentOrderType& Root);

// "Towar o kodzie kreskowym %1 nie figuruje w bazie danych."
QString EdiUnknownCodeText(const QString& Ean);

