#pragma once

// The work-document file: an unfinished document's header and lines kept
// as an XML file in the workstation's work-document folder, to be loaded
// into a new document of the same kind later.
//
//   WORK_DOCUMENT
//     DOCUMENT_NAME      the file's own name ("Oferta.FS")
//     DOCUMENT_TYPE      the document kind (0..255, the low byte is kept)
//     DOCUMENT_SUBTYPE   the kind's subtype (receipt or issue type, else 0)
//     DOCUMENT_FIELDS    DOCUMENT_FIELD NAME= VALUE= TYPE=, one per header column
//     LISTS              LIST, each with ITEMS of ITEM with ITEM_FIELDS of ITEM_FIELD
//
// Each repeated element sits alone in a container element; the container's
// getter creates it on first access like any complex child. The root has
// no namespace. TYPE is the column's data-type name and is only
// informative: reading converts each VALUE by the type of the column it is
// assigned to (WorkDocumentValues.h).

#include "exchange/xml/XmlBinding.h"

#include <QString>
#include <QVector>

// DOCUMENT_FIELD and ITEM_FIELD: three attributes, written in the order
// NAME, VALUE, TYPE (the XML layer stores attributes sorted by name).
class TXMLDOCUMENT_FIELD : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString NAME() const { return GetAttribute(QStringLiteral("NAME")); }
    QString VALUE() const { return GetAttribute(QStringLiteral("VALUE")); }
    QString TYPE() const { return GetAttribute(QStringLiteral("TYPE")); }
    void set_NAME(const QString& Value) { SetAttribute(QStringLiteral("NAME"), Value); }
    void set_VALUE(const QString& Value) { SetAttribute(QStringLiteral("VALUE"), Value); }
    void set_TYPE(const QString& Value) { SetAttribute(QStringLiteral("TYPE"), Value); }
};
using TXMLDOCUMENT_FIELDS = kel::xml::XmlCollection<TXMLDOCUMENT_FIELD>;

class TXMLITEM_FIELD : public TXMLDOCUMENT_FIELD {
public:
    using TXMLDOCUMENT_FIELD::TXMLDOCUMENT_FIELD;
};
using TXMLITEM_FIELDS = kel::xml::XmlCollection<TXMLITEM_FIELD>;

class TXMLITEM : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLITEM_FIELDS ITEM_FIELDS() const
    {
        return TXMLITEM_FIELDS(ChildNode<XmlNode>(QStringLiteral("ITEM_FIELDS")), QStringLiteral("ITEM_FIELD"));
    }
};
using TXMLITEMS = kel::xml::XmlCollection<TXMLITEM>;

class TXMLLIST : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // Never written, ignored on reading.
    QString NAME() const { return GetAttribute(QStringLiteral("NAME")); }
    TXMLITEMS ITEMS() const { return TXMLITEMS(ChildNode<XmlNode>(QStringLiteral("ITEMS")), QStringLiteral("ITEM")); }
    void set_NAME(const QString& Value) { SetAttribute(QStringLiteral("NAME"), Value); }
};
using TXMLLISTS = kel::xml::XmlCollection<TXMLLIST>;

class TXMLWORK_DOCUMENT : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString DOCUMENT_NAME() const { return GetText(QStringLiteral("DOCUMENT_NAME")); }
    // Empty reads as 0; text that is no number throws XmlConversionError.
    quint8 DOCUMENT_TYPE() const { return GetUInt8(QStringLiteral("DOCUMENT_TYPE")); }
    quint8 DOCUMENT_SUBTYPE() const { return GetUInt8(QStringLiteral("DOCUMENT_SUBTYPE")); }
    TXMLDOCUMENT_FIELDS DOCUMENT_FIELDS() const
    {
        return TXMLDOCUMENT_FIELDS(ChildNode<XmlNode>(QStringLiteral("DOCUMENT_FIELDS")),
                                   QStringLiteral("DOCUMENT_FIELD"));
    }
    TXMLLISTS LISTS() const { return TXMLLISTS(ChildNode<XmlNode>(QStringLiteral("LISTS")), QStringLiteral("LIST")); }
    void set_DOCUMENT_NAME(const QString& Value) { SetText(QStringLiteral("DOCUMENT_NAME"), Value); }
    void set_DOCUMENT_TYPE(quint8 Value) { SetUInt8(QStringLiteral("DOCUMENT_TYPE"), Value); }
    void set_DOCUMENT_SUBTYPE(quint8 Value) { SetUInt8(QStringLiteral("DOCUMENT_SUBTYPE"), Value); }
};

// Loads a work-document file and binds its root; XmlError (with a Polish
// message) when the file is missing, unreadable, not well-formed or its root
// is not WORK_DOCUMENT.
TXMLWORK_DOCUMENT GetWORK_DOCUMENT(const QString& FileName);
// The same for text held in memory.
TXMLWORK_DOCUMENT ParseWORK_DOCUMENT(const QByteArray& Xml, const QString& SourceName = QString());
// A new document (declaration version "1.0", no encoding) with its root.
TXMLWORK_DOCUMENT NewWORK_DOCUMENT();

// ---- The content of a work document, as the document window uses it ----

struct TWorkDocumentField {
    QString Name;
    QString Value;
    QString Type;
};
using TWorkDocumentRecord = QVector<TWorkDocumentField>;

struct TWorkDocumentContent {
    QString Name;       // DOCUMENT_NAME
    int Kind = 0;       // DOCUMENT_TYPE
    int Subtype = 0;    // DOCUMENT_SUBTYPE
    TWorkDocumentRecord Header;
    // The items of every LIST, in file order.
    QVector<TWorkDocumentRecord> Items;
};

// Builds the file in the writer's order: name, kind, subtype, the header
// fields, then exactly one LIST with an ITEM per record (no ITEMS when
// there are none; no DOCUMENT_FIELDS without header fields).
TXMLWORK_DOCUMENT BuildWORK_DOCUMENT(const TWorkDocumentContent& Content);
// Reads a bound file. A missing DOCUMENT_TYPE or DOCUMENT_SUBTYPE reads as
// 0; text in them that is no number throws XmlConversionError. The file in
// memory is left as it was loaded (nothing is added by reading).
TWorkDocumentContent ReadWORK_DOCUMENT(const TXMLWORK_DOCUMENT& Root);
