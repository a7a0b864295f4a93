/*
 * Turns a TWorkDocumentContent into the XML tree of a work document and back. Building starts from
 * a new document and appends elements in the order of the calls, so that order is the order in the
 * file. Reading asks HasChild before it uses a getter, because the getters add what they do not
 * find. Field values pass through as plain text in both directions; nothing is converted here.
 */
#include "exchange/workdoc/DokumentRoboczyXML.h"

using kel::xml::XmlDocument;
using kel::xml::XmlNode;

namespace {

const QString RootTag = QStringLiteral("WORK_DOCUMENT");

template <class TField>
void addField(kel::xml::XmlCollection<TField>& Fields, const TWorkDocumentField& Field)
{
    TField f = Fields.Add();
    f.set_NAME(Field.Name);
    f.set_VALUE(Field.Value);
    f.set_TYPE(Field.Type);
}

// Reads the fields of a container without adding anything to the file.
template <class TField>
TWorkDocumentRecord readFields(const XmlNode& Parent, const QString& Container, const QString& ItemTag)
{
    // The attributes are read from the DOM element itself: the NAME, VALUE and TYPE getters would
    // add an empty attribute wherever one is missing.
    TWorkDocumentRecord record;
    if (!Parent.HasChild(Container))
        return record;
    const kel::xml::XmlCollection<TField> fields(Parent.ChildNode<XmlNode>(Container), ItemTag);
    const int n = fields.Count();
    record.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QDomElement e = fields.Node(i).Element();
        record.append({e.attribute(QStringLiteral("NAME")), e.attribute(QStringLiteral("VALUE")),
                       e.attribute(QStringLiteral("TYPE"))});
    }
    return record;
}

} // namespace

TXMLWORK_DOCUMENT GetWORK_DOCUMENT(const QString& FileName)
{
    return XmlDocument::Load(FileName).BindRoot<TXMLWORK_DOCUMENT>(RootTag);
}

TXMLWORK_DOCUMENT ParseWORK_DOCUMENT(const QByteArray& Xml, const QString& SourceName)
{
    return XmlDocument::Parse(Xml, SourceName).BindRoot<TXMLWORK_DOCUMENT>(RootTag);
}

TXMLWORK_DOCUMENT NewWORK_DOCUMENT()
{
    XmlDocument document = XmlDocument::New();
    return document.BindRoot<TXMLWORK_DOCUMENT>(RootTag);
}

TXMLWORK_DOCUMENT BuildWORK_DOCUMENT(const TWorkDocumentContent& Content)
{
    TXMLWORK_DOCUMENT root = NewWORK_DOCUMENT();
    root.set_DOCUMENT_NAME(Content.Name);
    // The cast keeps the low byte, so a kind of 300 is written as 44.
    root.set_DOCUMENT_TYPE(quint8(Content.Kind));
    root.set_DOCUMENT_SUBTYPE(quint8(Content.Subtype));
    if (!Content.Header.isEmpty()) {
        TXMLDOCUMENT_FIELDS fields = root.DOCUMENT_FIELDS();
        for (const TWorkDocumentField& f : Content.Header)
            addField(fields, f);
    }
    TXMLLISTS lists = root.LISTS();
    TXMLLIST list = lists.Add();
    if (!Content.Items.isEmpty()) {
        TXMLITEMS items = list.ITEMS();
        for (const TWorkDocumentRecord& record : Content.Items) {
            TXMLITEM item = items.Add();
            // A record without fields still leaves its bare ITEM, which reads back as an empty
            // record, so the number and positions of the records survive.
            if (record.isEmpty())
                continue;
            TXMLITEM_FIELDS fields = item.ITEM_FIELDS();
            for (const TWorkDocumentField& f : record)
                addField(fields, f);
        }
    }
    return root;
}

TWorkDocumentContent ReadWORK_DOCUMENT(const TXMLWORK_DOCUMENT& Root)
{
    TWorkDocumentContent content;
    // Without the check the getter would append an empty element to the tree; with it the member
    // simply keeps its default.
    if (Root.HasChild(QStringLiteral("DOCUMENT_NAME")))
        content.Name = Root.DOCUMENT_NAME();
    if (Root.HasChild(QStringLiteral("DOCUMENT_TYPE")))
        content.Kind = Root.DOCUMENT_TYPE();
    if (Root.HasChild(QStringLiteral("DOCUMENT_SUBTYPE")))
        content.Subtype = Root.DOCUMENT_SUBTYPE();
    content.Header = readFields<TXMLDOCUMENT_FIELD>(Root, QStringLiteral("DOCUMENT_FIELDS"),
                                                    QStringLiteral("DOCUMENT_FIELD"));
    if (!Root.HasChild(QStringLiteral("LISTS")))
        return content;
    const TXMLLISTS lists = Root.LISTS();
    for (int l = 0; l < lists.Count(); ++l) {
        const TXMLLIST list = lists.Item(l);
        if (!list.HasChild(QStringLiteral("ITEMS")))
            continue;
        const TXMLITEMS items = list.ITEMS();
        // The records of all lists go into one sequence, so which LIST a record came from is not
        // kept.
        for (int i = 0; i < items.Count(); ++i)
            content.Items.append(
                readFields<TXMLITEM_FIELD>(items.Item(i), QStringLiteral("ITEM_FIELDS"), QStringLiteral("ITEM_FIELD")));
    }
    return content;
}
