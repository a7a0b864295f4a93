/*
 * Parses XML into a QDomDocument, gives typed access to its elements and attributes, and writes
 * the tree back with a serializer of its own. Nodes are handles on one shared tree, so a change
 * made through one of them is seen by the others and by ToBytes. The reading getters add a missing
 * child or attribute to the tree, so HasChild has to be asked first where a document must stay as
 * it was loaded. Parse puts the namespace declarations back as attributes, and the writer uses
 * them to decide which declarations an element still needs.
 */
#include "XmlBinding.h"

#include "XmlFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace kel::xml {

namespace {

// Nodes made without namespace processing have no local name in the DOM; theirs is cut out of the
// full name, so "ns:a" gives "a".
QString localNameOf(const QDomNode& node)
{
    const QString local = node.localName();
    if (!local.isEmpty())
        return local;
    const QString name = node.nodeName();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Null and empty both mean "no namespace".
QString namespaceOf(const QDomNode& node)
{
    const QString uri = node.namespaceURI();
    return uri.isNull() ? QString(QLatin1String("")) : uri;
}

// Makes the same distinction as localNameOf, so that prefix and local name come from the same
// source and fit together again when written.
QString prefixOf(const QDomNode& node)
{
    if (!node.localName().isEmpty())
        return node.prefix();
    const QString name = node.nodeName();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : name.left(colon);
}

// Declarations are recognised by name as well as by namespace, since an attribute set without a
// namespace may carry the name alone. They must not be mistaken for data by the attribute getters
// or written twice by the writer.
bool isXmlnsAttribute(const QDomAttr& a)
{
    return a.name() == QLatin1String("xmlns") || prefixOf(a) == QLatin1String("xmlns")
        || a.namespaceURI() == QLatin1String("http://www.w3.org/2000/xmlns/");
}

[[noreturn]] void conversionError(const char* target)
{
    throw XmlConversionError(
        QStringLiteral("Could not convert variant of type (String) into type (%1)").arg(QLatin1String(target)));
}

// Blank text counts as 0, which is also what a getter finds in a child it has just created. The
// text is parsed in 64 bits and then held to the 32-bit range; the 8-bit getters narrow the result
// themselves. The target only names the type in the error.
qint32 toInt32(const QString& text, const char* target)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        conversionError(target);
    return qint32(v);
}

// ---- writing ----

struct Writer {
    XmlLayout layout;
    bool asciiOnly;  // characters outside ASCII as character references
    // Gathers the text as UTF-16; ToBytes encodes the whole of it at the end.
    QString out;

    // The character range of XML 1.0: it leaves out most control characters, the surrogates,
    // U+FFFE and U+FFFF. Such characters may not appear even as references, so escaped has to
    // refuse them rather than encode them.
    static bool validChar(char32_t c)
    {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
            || (c >= 0x10000 && c <= 0x10FFFF);
    }

    // Appends the text to out with everything replaced that would not survive being read back. The
    // attribute flag selects the stricter rules for quoted values; where names the element in the
    // error message only.
    void escaped(const QString& text, bool attribute, const QString& where)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            char32_t code = ch.unicode();
            // The character's text: one unit, or the two of a surrogate
            // pair (a view, so that no character costs an allocation).
            QStringView piece = QStringView(text).mid(i, 1);
            // A surrogate pair has to be judged and written as one character: D83D DE00 is
            // U+1F600, written as &#128512; in ASCII output. The extra step of i passes over the
            // second half.
            if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(ch, text.at(i + 1));
                piece = QStringView(text).mid(i, 2);
                ++i;
            } else if (ch.isSurrogate()) {
                // Half a pair on its own gets a value that validChar is bound to reject; the
                // message then shows the unit itself, such as U+D83D.
                code = 0xFFFFFFFF;
            }
            if (!validChar(code)) {
                const uint shown = code == 0xFFFFFFFF ? uint(ch.unicode()) : uint(code);
                throw XmlError(QStringLiteral("Znak U+%1 nie może być zapisany w pliku XML (element „%2”).")
                                   .arg(QString::number(shown, 16).toUpper().rightJustified(4, QLatin1Char('0')), where));
            }
            switch (code) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '"':
                out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
                break;
            // A parser turns a bare CR or a CRLF into LF, so a CR that belongs to the value
            // survives only as a reference.
            case '\r': out += QLatin1String("&#13;"); break;
            // Inside an attribute a parser replaces line breaks and tabs with blanks, so there
            // they need references; in element text they can stand as they are.
            case '\n':
                out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
                break;
            case '\t':
                out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
                break;
            default:
                // In ASCII output "ł" (U+0142) becomes &#322;, which does not depend on the code
                // page.
                if (asciiOnly && code > 0x7F)
                    out += QStringLiteral("&#%1;").arg(uint(code));
                else
                    out += piece;
            }
        }
    }

    void newLine(int depth)
    {
        out += QLatin1String("\r\n");
        out += QString(depth * 2, QLatin1Char(' '));
    }

    static bool isText(const QDomNode& n) { return n.isText() || n.isCDATASection(); }

    void node(const QDomNode& n, int depth, bool inlineOnly, const QHash<QString, QString>& scope)
    {
        if (n.isElement()) {
            element(n.toElement(), depth, inlineOnly, scope);
        } else if (n.isCDATASection()) {
            QString data = n.toCDATASection().data();
            // A section cannot contain its own end mark, so the mark is split over two sections:
            // "a]]>b" is written as <![CDATA[a]]]]><![CDATA[>b]]>.
            data.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
            out += QLatin1String("<![CDATA[") + data + QLatin1String("]]>");
        } else if (n.isText()) {
            escaped(n.toText().data(), false, localNameOf(n.parentNode()));
        } else if (n.isComment()) {
            out += QLatin1String("<!--") + n.toComment().data() + QLatin1String("-->");
        } else if (n.isProcessingInstruction()) {
            const QDomProcessingInstruction pi = n.toProcessingInstruction();
            out += QLatin1String("<?") + pi.target() + QLatin1Char(' ') + pi.data() + QLatin1String("?>");
        }
        // Entity references are expanded by the parser; other node kinds
        // do not occur inside elements.
    }

    // scope maps each prefix to the namespace it stands for at this point. It is taken by value on
    // purpose: what this element declares reaches its descendants but not its siblings.
    void element(const QDomElement& e, int depth, bool inlineOnly, QHash<QString, QString> scope)
    {
        const QString local = localNameOf(e);
        const QString uri = namespaceOf(e);
        const QString prefix = uri.isEmpty() ? QString() : prefixOf(e);
        const QString qname = prefix.isEmpty() ? local : prefix + QLatin1Char(':') + local;

        QString declarations;
        // Writes a declaration only when the prefix does not already have this meaning. An unknown
        // prefix with an empty namespace needs none, but an element without a namespace below a
        // default one does get xmlns="", or it would inherit the default.
        auto declare = [&](const QString& p, const QString& u) {
            const auto found = scope.constFind(p);
            if (found != scope.constEnd() ? *found == u : u.isEmpty())
                return;
            scope.insert(p, u);
            declarations += p.isEmpty() ? QStringLiteral(" xmlns=\"") : QStringLiteral(" xmlns:") + p + QLatin1String("=\"");
            // The value is escaped in a separate Writer because out must not receive anything
            // before the start tag is put together.
            Writer w{layout, asciiOnly, {}};
            w.escaped(u, true, local);
            declarations += w.out + QLatin1Char('"');
        };
        // The element's own namespace comes first. A declaration attribute met later with the same
        // binding is then found in scope and not written a second time, which would make the tag
        // malformed.
        declare(prefix, uri);

        QString attributes;
        // The DOM keeps attributes unordered: they are written sorted by
        // name, so that one document always gives the same bytes.
        const QDomNamedNodeMap map = e.attributes();
        QList<QDomAttr> sorted;
        for (int i = 0; i < map.count(); ++i)
            sorted << map.item(i).toAttr();
        std::sort(sorted.begin(), sorted.end(),
                  [](const QDomAttr& x, const QDomAttr& y) { return x.name() < y.name(); });
        int generated = 0;
        for (const QDomAttr& a : sorted) {
            if (isXmlnsAttribute(a)) {
                const QString p = a.name() == QLatin1String("xmlns") ? QString() : localNameOf(a);
                declare(p, a.value());
                continue;
            }
            const QString aUri = namespaceOf(a);
            QString aPrefix = aUri.isEmpty() ? QString() : prefixOf(a);
            if (!aUri.isEmpty()) {
                // The default namespace does not apply to attributes, so the empty prefix is
                // passed over in the search. If no prefix in scope stands for the namespace, one
                // is made up: ns1, ns2 and so on within this element.
                if (aPrefix.isEmpty()) {
                    // An attribute in a namespace needs a prefix of its own.
                    for (auto it = scope.constBegin(); it != scope.constEnd(); ++it)
                        if (!it.key().isEmpty() && *it == aUri)
                            aPrefix = it.key();
                    if (aPrefix.isEmpty())
                        aPrefix = QStringLiteral("ns%1").arg(++generated);
                }
                declare(aPrefix, aUri);
            }
            attributes += QLatin1Char(' ');
            attributes += aPrefix.isEmpty() ? localNameOf(a) : aPrefix + QLatin1Char(':') + localNameOf(a);
            attributes += QLatin1String("=\"");
            Writer w{layout, asciiOnly, {}};
            w.escaped(a.value(), true, local);
            attributes += w.out + QLatin1Char('"');
        }

        out += QLatin1Char('<') + qname + declarations + attributes;
        const QDomNodeList children = e.childNodes();
        // An element whose text was set to the empty string has no child nodes and is therefore
        // written in the short form.
        if (children.isEmpty()) {
            out += QLatin1String("/>");
            return;
        }
        out += QLatin1Char('>');
        // Blank text nodes do not count, so an element laid out with line breaks between its
        // children is still treated as structure and not as mixed content.
        bool textInside = false;
        for (int i = 0; i < children.count(); ++i)
            if (isText(children.at(i)) && !children.at(i).nodeValue().trimmed().isEmpty())
                textInside = true;
        // An element holding only text must stay on one line, since an added line break would
        // become part of its value.
        bool structured = false;
        for (int i = 0; i < children.count(); ++i)
            if (!isText(children.at(i)))
                structured = true;
        // Mixed content keeps its text exactly: no line breaks are added
        // inside an element that holds text beside elements.
        const bool indent = layout == XmlLayout::Indented && !inlineOnly && structured && !textInside;
        for (int i = 0; i < children.count(); ++i) {
            const QDomNode child = children.at(i);
            if (indent && isText(child))
                continue;  // blanks between elements
            if (indent)
                newLine(depth + 1);
            // Once an element is written without indentation, nothing below it is indented either;
            // otherwise blanks would slip into mixed content through a nested element.
            node(child, depth + 1, inlineOnly || !indent, scope);
        }
        if (indent)
            newLine(depth);
        out += QLatin1String("</") + qname + QLatin1Char('>');
    }
};

// The parts of the XML declaration; present tells a document without one from a declaration whose
// parts are empty.
struct Declaration {
    bool present = false;
    QString version, encoding, standalone;
};

// The DOM keeps the XML declaration as a processing instruction named "xml" whose data is one
// string, so its parts are picked out by pattern. The closing quote has to match the opening one,
// and parts that are absent stay empty.
Declaration declarationOf(const QDomDocument& dom)
{
    Declaration d;
    for (QDomNode n = dom.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isProcessingInstruction() || n.toProcessingInstruction().target() != QLatin1String("xml"))
            continue;
        d.present = true;
        static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*(['\"])(.*?)\\2"));
        for (auto it = pair.globalMatch(n.toProcessingInstruction().data()); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1) == QLatin1String("version"))
                d.version = m.captured(3);
            else if (m.captured(1) == QLatin1String("encoding"))
                d.encoding = m.captured(3);
            else if (m.captured(1) == QLatin1String("standalone"))
                d.standalone = m.captured(3);
        }
        break;
    }
    return d;
}

// No encoding at all means UTF-8, the default of XML. Case, hyphens and underscores are ignored,
// so "UTF-8" and "utf8" are the same.
bool isUtf8(const QString& encoding)
{
    const QString e = encoding.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    return e.isEmpty() || e == QLatin1String("utf8");
}

bool isUtf16(const QString& encoding)
{
    return encoding.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_')).startsWith(QLatin1String("utf16"));
}

const QString XmlnsNamespace = QStringLiteral("http://www.w3.org/2000/xmlns/");

// The DOM drops the namespace declarations of a parsed text and keeps only
// each node's namespace, so a declaration would move from the root down to
// every element that uses it. The declarations are read again with the
// stream reader and put back as declaration attributes of their elements,
// which the writer keeps where they were. Both readers see the elements in
// the same document order.
void keepNamespaceDeclarations(const QByteArray& xml, QDomDocument& dom)
{
    QXmlStreamReader reader(xml);
    QDomElement current = dom.documentElement();
    // The next element in document order: the first child, else the next sibling, else the next
    // sibling of the nearest ancestor that has one. For a(b(c), d) this gives a, b, c, d.
    auto nextInOrder = [](QDomElement e) {
        if (!e.firstChildElement().isNull())
            return e.firstChildElement();
        while (!e.isNull()) {
            if (!e.nextSiblingElement().isNull())
                return e.nextSiblingElement();
            const QDomNode parent = e.parentNode();
            e = parent.isElement() ? parent.toElement() : QDomElement();
        }
        return QDomElement();
    };
    while (!reader.atEnd() && !current.isNull()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations()) {
            const QString prefix = d.prefix().toString();
            current.setAttributeNS(XmlnsNamespace,
                                   prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                   d.namespaceUri().toString());
        }
        // Exactly one step for each start element, whether or not it declares anything; this keeps
        // the tree in step with the reader, and a step missed would put later declarations on the
        // wrong elements.
        current = nextInOrder(current);
    }
}

// Declares the prefix of a namespace of its own on the root, once: the
// writer then names every element of it with the prefix and repeats no
// declaration below. A prefix the root already gives another namespace
// would put the children in the wrong one: refused.
void declareOnRoot(QDomDocument& dom, const XmlNamespace& Ns)
{
    QDomElement root = dom.documentElement();
    if (root.isNull())
        throw XmlError(QStringLiteral("Dokument XML nie ma elementu głównego."));
    auto clash = [&](const QString& Bound) {
        throw XmlError(QStringLiteral("Przedrostek „%1” oznacza już w dokumencie przestrzeń nazw „%2”, nie „%3”.")
                           .arg(Ns.Prefix, Bound, Ns.Uri));
    };
    // A root that uses the prefix itself gets its declaration from the writer, so an additional
    // attribute is not needed.
    if (prefixOf(root) == Ns.Prefix && !namespaceOf(root).isEmpty()) {
        if (namespaceOf(root) != Ns.Uri)
            clash(namespaceOf(root));
        return;
    }
    const QDomNamedNodeMap map = root.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        if (isXmlnsAttribute(a) && a.name() != QLatin1String("xmlns") && localNameOf(a) == Ns.Prefix) {
            if (a.value() != Ns.Uri)
                clash(a.value());
            return;
        }
    }
    root.setAttributeNS(XmlnsNamespace, QStringLiteral("xmlns:") + Ns.Prefix, Ns.Uri);
}

} // namespace

// ---- XmlDocument ----

XmlDocument::XmlDocument() = default;

// Copying a QDomDocument shares its tree, so the new object works on the same nodes as Dom.
XmlDocument::XmlDocument(const QDomDocument& Dom) : m_dom(Dom) {}

// Holds only the declaration and no root yet; bindRootElement creates the root when the document
// is first bound. As no encoding is named, ToBytes writes UTF-8.
XmlDocument XmlDocument::New()
{
    XmlDocument d;
    d.m_dom.appendChild(d.m_dom.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    return d;
}

XmlDocument XmlDocument::Load(const QString& FileName)
{
    QFile file(FileName);
    // Tested before opening so that a missing file gets a message of its own, apart from one that
    // exists but cannot be read.
    if (!QFileInfo::exists(FileName))
        throw XmlError(QStringLiteral("Plik „%1” nie istnieje.").arg(FileName));
    if (!file.open(QIODevice::ReadOnly))
        throw XmlError(QStringLiteral("Nie można odczytać pliku „%1”: %2.").arg(FileName, file.errorString()));
    return Parse(file.readAll(), FileName);
}

XmlDocument XmlDocument::Parse(const QByteArray& Xml, const QString& SourceName)
{
    QDomDocument dom;
    QString message;
    int line = 0, column = 0;
    // The true switches namespace processing on; the comparisons of local names and namespaces
    // made by the node methods depend on it.
    if (!dom.setContent(Xml, true, &message, &line, &column)) {
        const QString what = SourceName.isEmpty() ? QStringLiteral("Tekst") : QStringLiteral("Plik „%1”").arg(SourceName);
        throw XmlError(QStringLiteral("%1 nie jest poprawnym dokumentem XML (wiersz %2, kolumna %3): %4")
                           .arg(what)
                           .arg(line)
                           .arg(column)
                           .arg(message));
    }
    // Has to run while the tree still matches the text element for element, before anyone can add
    // to it.
    keepNamespaceDeclarations(Xml, dom);
    return XmlDocument(dom);
}

bool XmlDocument::HasRoot() const
{
    return !m_dom.documentElement().isNull();
}

// In a document without a root it creates one; otherwise it only checks that the root is the
// expected one. The comparison uses local name and namespace, so a root with another prefix for
// the same namespace is accepted, and the prefix in Tag matters only for creation.
QDomElement XmlDocument::bindRootElement(const QString& Tag, const QString& NamespaceUri)
{
    const qsizetype colon = Tag.indexOf(QLatin1Char(':'));
    const QString local = colon < 0 ? Tag : Tag.mid(colon + 1);
    QDomElement root = m_dom.documentElement();
    if (root.isNull()) {
        root = m_dom.createElementNS(NamespaceUri.isEmpty() ? QString() : NamespaceUri, Tag);
        m_dom.appendChild(root);
        return root;
    }
    if (localNameOf(root) != local || namespaceOf(root) != (NamespaceUri.isNull() ? QString(QLatin1String("")) : NamespaceUri))
        throw XmlError(QStringLiteral("Dokument XML ma element główny „%1” zamiast „%2”.").arg(root.tagName(), Tag));
    return root;
}

QByteArray XmlDocument::ToBytes(XmlLayout Layout) const
{
    const Declaration decl = declarationOf(m_dom);
    const bool utf8 = isUtf8(decl.encoding);
    const bool utf16 = isUtf16(decl.encoding);
    // UTF-8 and UTF-16 can hold any character, so only the remaining encodings need character
    // references.
    Writer w{Layout, !utf8 && !utf16, {}};
    if (decl.present) {
        w.out += QStringLiteral("<?xml version=\"%1\"").arg(decl.version.isEmpty() ? QStringLiteral("1.0") : decl.version);
        if (!decl.encoding.isEmpty())
            w.out += QStringLiteral(" encoding=\"%1\"").arg(decl.encoding);
        if (!decl.standalone.isEmpty())
            w.out += QStringLiteral(" standalone=\"%1\"").arg(decl.standalone);
        w.out += QLatin1String("?>\r\n");
    }
    for (QDomNode n = m_dom.firstChild(); !n.isNull(); n = n.nextSibling()) {
        // Already written above from its parts; writing it again here would place a second
        // declaration inside the document.
        if (n.isProcessingInstruction() && n.toProcessingInstruction().target() == QLatin1String("xml"))
            continue;
        if (n.isDocumentType()) {
            const QDomDocumentType t = n.toDocumentType();
            w.out += QLatin1String("<!DOCTYPE ") + t.name();
            if (!t.publicId().isEmpty())
                w.out += QStringLiteral(" PUBLIC \"%1\" \"%2\"").arg(t.publicId(), t.systemId());
            else if (!t.systemId().isEmpty())
                w.out += QStringLiteral(" SYSTEM \"%1\"").arg(t.systemId());
            w.out += QLatin1Char('>');
        } else {
            // Each top-level node starts with an empty scope: nothing is declared outside the
            // root.
            w.node(n, 0, false, {});
        }
        w.out += QLatin1String("\r\n");
    }
    if (utf8)
        return w.out.toUtf8();
    // Other encodings get ASCII text with character references, which
    // every ASCII-based code page reads unchanged.
    QStringEncoder encoder(decl.encoding.toLatin1().constData(),
                           utf16 ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // The name comes from the document's own declaration, so it may be one for which Qt has no
    // converter.
    if (!encoder.isValid())
        throw XmlError(QStringLiteral("Nieznane kodowanie dokumentu XML: „%1”.").arg(decl.encoding));
    return encoder.encode(w.out);
}

void XmlDocument::Save(const QString& FileName, XmlLayout Layout) const
{
    // The bytes are made before the file is touched, so a character that cannot be written leaves
    // the old file alone. QSaveFile writes to a temporary file and replaces the target only in
    // commit, so a failed write does not destroy it either.
    const QByteArray bytes = ToBytes(Layout);
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw XmlError(QStringLiteral("Nie można zapisać pliku „%1”: %2.").arg(FileName, file.errorString()));
}

QByteArray FormatXmlData(const QByteArray& Xml)
{
    return XmlDocument::Parse(Xml).ToBytes(XmlLayout::Indented);
}

// ---- XmlNode ----

XmlNode::XmlNode(const XmlDocument& Document, const QDomElement& Element)
    : m_document(Document), m_element(Element)
{
}

// Gives the children a namespace other than that of the element itself. From then on both
// searching for children and creating them use Children.
XmlNode::XmlNode(const XmlDocument& Document, const QDomElement& Element, const XmlNamespace& Children)
    : m_document(Document), m_element(Element), m_ownChildNamespace(true), m_children(Children)
{
    // A default namespace for the children would have to be declared on
    // every child; the bindings name a prefix.
    if (Children.Prefix.isEmpty() || Children.Uri.isEmpty())
        throw XmlError(QStringLiteral("Przestrzeń nazw elementów podrzędnych „%1” nie ma przedrostka.").arg(Children.Uri));
}

// Children belong to the element's own namespace unless another was given. Lookup and creation
// both ask here, which is what makes a child that was created be found again.
QString XmlNode::ChildNamespaceUri() const
{
    return m_ownChildNamespace ? m_children.Uri : namespaceOf(m_element);
}

QString XmlNode::ChildPrefix() const
{
    if (m_ownChildNamespace)
        return m_children.Prefix;
    return namespaceOf(m_element).isEmpty() ? QString() : prefixOf(m_element);
}

QString XmlNode::LocalName() const
{
    return localNameOf(m_element);
}

QString XmlNode::NamespaceUri() const
{
    return namespaceOf(m_element);
}

// Only binds the prefix for this element and those below it; the namespace the element itself
// belongs to does not change.
void XmlNode::DeclareNamespace(const QString& Prefix, const QString& Uri)
{
    QDomElement e = m_element;
    e.setAttributeNS(XmlnsNamespace, Prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + Prefix, Uri);
}

// Looks without adding anything, unlike Child and the getters built on it.
bool XmlNode::HasChild(const QString& Name) const
{
    const QString uri = ChildNamespaceUri();
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localNameOf(e) == Name && namespaceOf(e) == uri)
            return true;
    return false;
}

int XmlNode::ChildElementCount() const
{
    int count = 0;
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    return count;
}

// Creates the element but does not attach it; the caller decides on its place. With a child
// namespace of its own the prefix is first declared on the root, so the document must already have
// one, and a prefix taken by another namespace throws.
QDomElement XmlNode::NewChildElement(const QString& Name) const
{
    const QString uri = ChildNamespaceUri();
    const QString prefix = uri.isEmpty() ? QString() : ChildPrefix();
    QDomDocument dom = m_document.Dom();
    if (m_ownChildNamespace)
        declareOnRoot(dom, m_children);
    return dom.createElementNS(uri.isEmpty() ? QString() : uri,
                               prefix.isEmpty() ? Name : prefix + QLatin1Char(':') + Name);
}

// Returns the first child of that name, or appends a new one, even though the method is const. In
// a new document the order of first access therefore becomes the order of the elements in the
// file.
QDomElement XmlNode::Child(const QString& Name) const
{
    const QString uri = ChildNamespaceUri();
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localNameOf(e) == Name && namespaceOf(e) == uri)
            return e;
    QDomElement parent = m_element;
    QDomElement child = NewChildElement(Name);
    parent.appendChild(child);
    return child;
}

void XmlNode::replaceText(QDomElement Element, const QString& Value) const
{
    // Removes child elements as well as text. The element is passed by value, but the copy refers
    // to the same node, so the change reaches the tree.
    while (!Element.firstChild().isNull())
        Element.removeChild(Element.firstChild());
    if (!Value.isEmpty()) {
        QDomDocument dom = m_document.Dom();
        Element.appendChild(dom.createTextNode(Value));
    }
}

// text() joins the text of all descendants; GetOwnText is the one that stops at the element's own
// text. A missing child is created and gives the empty string.
QString XmlNode::GetText(const QString& Name) const
{
    return Child(Name).text();
}

void XmlNode::SetText(const QString& Name, const QString& Value)
{
    replaceText(Child(Name), Value);
}

qint32 XmlNode::GetInt32(const QString& Name) const
{
    return toInt32(GetText(Name), "Integer");
}

void XmlNode::SetInt32(const QString& Name, qint32 Value)
{
    SetText(Name, QString::number(Value));
}

// The range check is the 32-bit one; the cast then keeps the low byte, so 200 reads as -56.
qint8 XmlNode::GetInt8(const QString& Name) const
{
    return static_cast<qint8>(toInt32(GetText(Name), "ShortInt"));
}

void XmlNode::SetInt8(const QString& Name, qint8 Value)
{
    SetText(Name, QString::number(int(Value)));
}

// As with GetInt8, values outside the type are reduced to their low byte: 300 reads as 44 and -1
// as 255.
quint8 XmlNode::GetUInt8(const QString& Name) const
{
    return static_cast<quint8>(toInt32(GetText(Name), "Byte"));
}

void XmlNode::SetUInt8(const QString& Name, quint8 Value)
{
    SetText(Name, QString::number(uint(Value)));
}

// Takes the words in any letter case and otherwise any integer, where everything but 0 is true, so
// "-1" is true. Blank text is false; other text, such as "yes", throws.
bool XmlNode::GetBool(const QString& Name) const
{
    const QString t = GetText(Name).trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        conversionError("Boolean");
    return v != 0;
}

void XmlNode::SetBool(const QString& Name, bool Value)
{
    SetText(Name, FormatXmlBool(Value));
}

double XmlNode::GetDouble(const QString& Name) const
{
    QString t = GetText(Name).trimmed();
    if (t.isEmpty())
        return 0.0;
    // A decimal comma is accepted, so "12,5" gives 12.5. Thousands separators are not: "1.234,5"
    // turns into "1.234.5" and throws.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        conversionError("Double");
    return v;
}

void XmlNode::SetDouble(const QString& Name, double Value)
{
    // Fifteen significant digits leave out the binary rounding tail: 0.1 + 0.2 is written as 0.3.
    SetText(Name, QString::number(Value, 'g', 15));
}

Decimal XmlNode::GetDecimal(const QString& Name) const
{
    const QString t = GetText(Name).trimmed();
    // Blank text is zero, as in the other number getters; only text that is there and cannot be
    // read throws.
    if (t.isEmpty())
        return Decimal();
    const std::optional<Decimal> v = ParseXmlDecimal(t);
    if (!v)
        conversionError("Decimal");
    return *v;
}

void XmlNode::SetDecimal(const QString& Name, const Decimal& Value)
{
    SetText(Name, FormatXmlNumber(Value));
}

// Considers only attributes without a namespace and passes over declarations. A missing attribute
// is added with an empty value, so the mere reading of it shows up when the document is written.
QString XmlNode::GetAttribute(const QString& Name) const
{
    const QDomNamedNodeMap map = m_element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        if (localNameOf(a) == Name && namespaceOf(a).isEmpty() && !isXmlnsAttribute(a))
            return a.value();
    }
    QDomElement e = m_element;
    e.setAttributeNS(QString(), Name, QString());
    return QString();
}

// Searches by the same rule as GetAttribute, so an attribute of the same local name in a namespace
// is left alone and a new one is added beside it.
void XmlNode::SetAttribute(const QString& Name, const QString& Value)
{
    QDomElement e = m_element;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i) {
        QDomAttr a = map.item(i).toAttr();
        if (localNameOf(a) == Name && namespaceOf(a).isEmpty() && !isXmlnsAttribute(a)) {
            a.setValue(Value);
            return;
        }
    }
    e.setAttributeNS(QString(), Name, Value);
}

// Joins the text and CDATA directly inside the element and leaves out what its child elements
// hold.
QString XmlNode::GetOwnText() const
{
    QString text;
    for (QDomNode n = m_element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isText() || n.isCDATASection())
            text += n.nodeValue();
    return text;
}

void XmlNode::SetOwnText(const QString& Value)
{
    QDomElement e = m_element;
    for (QDomNode n = e.firstChild(); !n.isNull();) {
        // Fetched before the removal, because a removed node no longer has a next sibling.
        const QDomNode next = n.nextSibling();
        if (n.isText() || n.isCDATASection())
            e.removeChild(n);
        n = next;
    }
    if (!Value.isEmpty()) {
        QDomDocument dom = m_document.Dom();
        // Child elements stay and the new text goes in front of them. With no children left the
        // reference node is null, and the DOM then inserts the text as the first child.
        e.insertBefore(dom.createTextNode(Value), e.firstChild());
    }
}

// ---- collections ----

namespace detail {

// Takes only direct children with the tag in the host's child namespace. The list is a snapshot:
// items added afterwards are not in it.
QList<QDomElement> collectionItems(const XmlNode& Host, const QString& ItemTag)
{
    QList<QDomElement> items;
    const QDomElement host = Host.Element();
    const QString uri = Host.ChildNamespaceUri();
    for (QDomElement e = host.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localNameOf(e) == ItemTag && namespaceOf(e) == uri)
            items << e;
    return items;
}

// Index counts the items of this tag, not all child nodes. -1 appends to the host, 0 to the number
// of items inserts at that position, and anything else throws.
QDomElement collectionInsert(const XmlNode& Host, const QString& ItemTag, int Index)
{
    if (Index < -1)
        listIndexError(Index);
    QDomElement host = Host.Element();
    // Add appends without listing the items, so that writing a file of many
    // rows does not walk the rows already written at every row.
    if (Index == -1) {
        QDomElement item = Host.NewChildElement(ItemTag);
        host.appendChild(item);
        return item;
    }
    const QList<QDomElement> items = collectionItems(Host, ItemTag);
    // Checked before the element is created, since creating it may already declare a namespace on
    // the root.
    if (Index > items.size())
        listIndexError(Index);
    QDomElement item = Host.NewChildElement(ItemTag);
    // Next to existing items the new one is placed relative to them, so that other children of the
    // host keep their place: with items A and B, index 1 goes before B and index 2 directly after
    // B.
    if (items.isEmpty())
        host.appendChild(item);
    else if (Index < items.size())
        host.insertBefore(item, items.at(Index));
    else
        host.insertAfter(item, items.last());
    return item;
}

void listIndexError(int Index)
{
    throw XmlError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void checkItemTag(const QString& ItemTag)
{
    if (ItemTag.isEmpty())
        throw XmlError(QStringLiteral("ItemTag property is not initialized"));
}

} // namespace detail

} // namespace kel::xml
