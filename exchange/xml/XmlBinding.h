#pragma once

// The typed XML binding core under every XML file of fixed structure that
// the program writes or reads (tax files, the bank's rate table, the work
// document, the exchange files, EDI orders). See README.md in this folder.
//
// A binding is a set of thin classes, one per complex element type, each
// deriving from XmlNode and offering one-line accessors that name the
// child element (or attribute) and its kind. The rules all bindings share:
// - a child is looked up by local name in the parent's namespace;
// - reading or writing a child that does not exist creates it, appended at
//   the end of the parent: the order in a written file is the order in
//   which the writer first touched the elements;
// - a new child takes its parent's namespace and prefix, unless the
//   parent's binding class names a namespace of its own for its children
//   (the type of another schema, XmlNamespace); attributes never have a
//   namespace;
// - empty text reads as 0, false or "" (a lenient null); text that is no
//   number fails with XmlConversionError.

#include "core/KelException.h"
#include "platform/base/Decimal.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include <cstdint>

namespace kel::xml {

// Every failure of the binding core: a load or save, a root of another
// tag, a list index, an uninitialised item tag.
class XmlError : public KelException {
public:
    using KelException::KelException;
};

// Element text that the getter's kind cannot hold: "Could not convert
// variant of type (String) into type (Integer)".
class XmlConversionError : public XmlError {
public:
    using XmlError::XmlError;
};

enum class XmlLayout {
    Compact,   // no whitespace between elements
    Indented,  // each element on its own line, CR LF, two blanks per depth
};

class XmlNode;

// A namespace the children of a node are in when it is not the node's own:
// the children of an element whose type another schema defines (the
// ministry's shared types under a tax file's IdentyfikatorPodmiotu). The
// prefix is declared once, on the document's root, when the first such
// child is created; it may not be empty.
struct XmlNamespace {
    QString Prefix;
    QString Uri;
};

// A document held in memory. Copies share one document; the document lives
// as long as any copy of it or any node taken from it.
class XmlDocument {
public:
    // An empty document without declaration (see New).
    XmlDocument();

    // A new, empty document whose declaration carries version "1.0" and no
    // encoding; it is saved in UTF-8.
    static XmlDocument New();
    // Parses a file: XmlError with a Polish message when the file is
    // missing, cannot be read or is not well-formed.
    static XmlDocument Load(const QString& FileName);
    // Parses text held in memory (a download); the encoding comes from the
    // declaration as usual.
    static XmlDocument Parse(const QByteArray& Xml, const QString& SourceName = QString());

    QDomDocument& Dom() { return m_dom; }
    const QDomDocument& Dom() const { return m_dom; }
    bool HasRoot() const;

    // Binds the root element. Without a root one is created with Tag (which
    // may carry a prefix, "tns:JPK") in NamespaceUri (empty for none), and
    // the namespace is declared on it: with the prefix, or as the default
    // namespace. An existing root of another local name or namespace is
    // refused with XmlError and nothing is bound.
    template <class TRoot>
    TRoot BindRoot(const QString& Tag, const QString& NamespaceUri = QString())
    {
        return TRoot(*this, bindRootElement(Tag, NamespaceUri));
    }

    // The document's text: the declaration it holds (version, encoding and
    // standalone kept), then the elements. The bytes are in the declared
    // encoding, UTF-8 when none is declared. The same bytes under any
    // locale. XmlError when an element or text cannot be written as XML.
    QByteArray ToBytes(XmlLayout Layout = XmlLayout::Compact) const;
    // Writes ToBytes(Layout) to the file, replacing it; XmlError on failure.
    void Save(const QString& FileName, XmlLayout Layout = XmlLayout::Compact) const;

private:
    explicit XmlDocument(const QDomDocument& Dom);
    QDomElement bindRootElement(const QString& Tag, const QString& NamespaceUri);

    QDomDocument m_dom;
};

// Re-indents XML text: parses it and writes it again with XmlLayout::Indented
// (the declaration's version, encoding and standalone kept). XmlError when
// the text is not well-formed.
QByteArray FormatXmlData(const QByteArray& Xml);

// One element of a document: the base of every binding class, which
// inherits its constructor (using XmlNode::XmlNode) and writes its typed
// one-liners with the accessors below. Any node is rebound as a binding
// class with TClass(Node.Document(), Node.Element()).
//
// A binding class whose children are in a namespace of their own passes it
// to the third constructor, so that every accessor of the class (and a
// collection it hosts) looks its children up and creates them there:
//   TXMLTAdresPolski(const XmlDocument& D, const QDomElement& E)
//       : XmlNode(D, E, EtdNamespace) {}
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(const XmlDocument& Document, const QDomElement& Element);
    XmlNode(const XmlDocument& Document, const QDomElement& Element, const XmlNamespace& Children);

    bool IsNull() const { return m_element.isNull(); }
    QString LocalName() const;
    QString NamespaceUri() const;
    QString Prefix() const { return m_element.prefix(); }
    XmlDocument Document() const { return m_document; }
    QDomElement Element() const { return m_element; }
    // The namespace and prefix of this node's children: its own, or the
    // one its binding class names.
    QString ChildNamespaceUri() const;
    QString ChildPrefix() const;

    // Declares a namespace on this element (a root that names namespaces
    // its file uses in attribute values or elements of other bindings).
    void DeclareNamespace(const QString& Prefix, const QString& Uri);

    // Whether a child exists, without creating it.
    bool HasChild(const QString& Name) const;
    // The number of child elements of any name.
    int ChildElementCount() const;

    // The child element of that local name in the children's namespace,
    // created (empty, at the end) when there is none.
    QDomElement Child(const QString& Name) const;
    // A new element of that local name in the children's namespace, not yet
    // placed in the document (the children's namespace declared on the
    // root when it is one of its own).
    QDomElement NewChildElement(const QString& Name) const;
    // A complex child as its binding class.
    template <class TChild>
    TChild ChildNode(const QString& Name) const
    {
        return TChild(m_document, Child(Name));
    }

    // Text: the child's text content; the setter replaces its content.
    QString GetText(const QString& Name) const;
    void SetText(const QString& Name, const QString& Value);
    // Text kinds. The 8-bit text of older bindings is the same kind: the
    // program works in Unicode throughout.
    // 32-bit integer: decimal text, blanks around it ignored.
    qint32 GetInt32(const QString& Name) const;
    void SetInt32(const QString& Name, qint32 Value);
    // The 32-bit value kept in a signed or unsigned byte (259 reads as 3).
    qint8 GetInt8(const QString& Name) const;
    void SetInt8(const QString& Name, qint8 Value);
    quint8 GetUInt8(const QString& Name) const;
    void SetUInt8(const QString& Name, quint8 Value);
    // "true" or "false" in any letter case, or an integer (0 is false);
    // written as "true" or "false".
    bool GetBool(const QString& Name) const;
    void SetBool(const QString& Name, bool Value);
    // A floating-point value of a peer's file, for display only: read with
    // "." or "," as the decimal separator, written with "." and up to 15
    // significant digits, whatever the workstation's regional settings.
    double GetDouble(const QString& Name) const;
    void SetDouble(const QString& Name, double Value);
    // An exact decimal: read with "." or ","; written as FormatXmlNumber.
    Decimal GetDecimal(const QString& Name) const;
    void SetDecimal(const QString& Name, const Decimal& Value);

    // An attribute without namespace; reading a missing one adds it empty.
    QString GetAttribute(const QString& Name) const;
    void SetAttribute(const QString& Name, const QString& Value);
    // The element's own text (an element with attributes and text).
    QString GetOwnText() const;
    void SetOwnText(const QString& Value);

private:
    void replaceText(QDomElement Element, const QString& Value) const;

    XmlDocument m_document;
    QDomElement m_element;
    // Set when the children are in a namespace other than the element's.
    bool m_ownChildNamespace = false;
    XmlNamespace m_children;
};

// The items of one repeated element. Two kinds share this class:
// - a hosted collection sees the child elements of its parent whose local
//   name is the item tag (in the parent's children's namespace): the parent's getter
//   returns XmlCollection<TItem>(*this, "SprzedazWiersz");
// - a container collection is an element of its own holding the items
//   (DOCUMENT_FIELDS, Order-Lines): the parent's getter returns
//   XmlCollection<TItem>(ChildNode<XmlNode>("Order-Lines"), "Order-Line"),
//   which creates the container on first access like any complex child.
// Indexes count the items only. An index outside the items raises
// XmlError "List index out of bounds (%d)".
template <class TItem>
class XmlCollection {
public:
    XmlCollection(const XmlNode& Host, const QString& ItemTag) : m_host(Host), m_itemTag(ItemTag) {}

    int Count() const { return int(items().size()); }
    XmlNode Node(int Index) const { return XmlNode(m_host.Document(), itemAt(Index)); }
    TItem Item(int Index) const { return TItem(m_host.Document(), itemAt(Index)); }
    TItem operator[](int Index) const { return Item(Index); }
    // A new item at the end of the host's child elements (after any other
    // child the host already has).
    TItem Add() { return TItem(m_host.Document(), insertItem(-1)); }
    // A new item before the item now at Index; Index = Count appends it
    // right after the last item.
    TItem Insert(int Index) { return TItem(m_host.Document(), insertItem(Index)); }
    void Delete(int Index) { m_host.Element().removeChild(itemAt(Index)); }
    // Removes the item and returns the index it had, -1 when it is none of
    // this collection's items.
    int Remove(const XmlNode& Item);
    void Clear();
    XmlNode Host() const { return m_host; }

private:
    QList<QDomElement> items() const;
    QDomElement itemAt(int Index) const;
    QDomElement insertItem(int Index);
    void checkTag() const;

    XmlNode m_host;
    QString m_itemTag;
};

// ---- implementation details of the collection ----

namespace detail {
QList<QDomElement> collectionItems(const XmlNode& Host, const QString& ItemTag);
QDomElement collectionInsert(const XmlNode& Host, const QString& ItemTag, int Index);
[[noreturn]] void listIndexError(int Index);
void checkItemTag(const QString& ItemTag);
} // namespace detail

template <class TItem>
QList<QDomElement> XmlCollection<TItem>::items() const
{
    checkTag();
    return detail::collectionItems(m_host, m_itemTag);
}

template <class TItem>
QDomElement XmlCollection<TItem>::itemAt(int Index) const
{
    const QList<QDomElement> all = items();
    if (Index < 0 || Index >= all.size())
        detail::listIndexError(Index);
    return all.at(Index);
}

template <class TItem>
QDomElement XmlCollection<TItem>::insertItem(int Index)
{
    checkTag();
    return detail::collectionInsert(m_host, m_itemTag, Index);
}

template <class TItem>
int XmlCollection<TItem>::Remove(const XmlNode& Item)
{
    const QList<QDomElement> all = items();
    const int index = int(all.indexOf(Item.Element()));
    if (index >= 0)
        m_host.Element().removeChild(all.at(index));
    return index;
}

template <class TItem>
void XmlCollection<TItem>::Clear()
{
    for (const QDomElement& e : items())
        m_host.Element().removeChild(e);
}

template <class TItem>
void XmlCollection<TItem>::checkTag() const
{
    detail::checkItemTag(m_itemTag);
}

} // namespace kel::xml
