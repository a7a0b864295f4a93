/*
 * Checks the XML binding by creating, parsing or loading a document, binding its root to small
 * node classes, working through them and comparing the result with the exact bytes of ToBytes. The
 * node objects act on the document they were bound from, so a change made through one shows in the
 * document and in every later wrapper. Reading counts as a change too: getters add what is
 * missing, and the first access fixes an element's place, so the order of calls in a test matters.
 * Tests that switch the process-wide locale put it back. The last test covers the number and date
 * formats without any document.
 */
#include "exchange/xml/XmlBinding.h"
#include "exchange/xml/XmlFormat.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

using kel::Decimal;
using namespace kel::xml;

namespace {

// A small binding in the shape of the tax files: a root with a header, a
// repeated row and a control element after the rows.
class TRow : public XmlNode {
public:
    using XmlNode::XmlNode;
    // The const covers only this wrapper: GetText adds a missing K_10 to the document, so even a
    // getter can change the output.
    QString K_10() const { return GetText(QStringLiteral("K_10")); }
    QString K_12() const { return GetText(QStringLiteral("K_12")); }
    void set_K_10(const QString& v) { SetText(QStringLiteral("K_10"), v); }
    void set_K_12(const QString& v) { SetText(QStringLiteral("K_12"), v); }
    QString Typ() const { return GetAttribute(QStringLiteral("typ")); }
    void set_Typ(const QString& v) { SetAttribute(QStringLiteral("typ"), v); }
};

class THeader : public XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 Wariant() const { return GetInt32(QStringLiteral("WariantFormularza")); }
    void set_Wariant(qint32 v) { SetInt32(QStringLiteral("WariantFormularza"), v); }
};

class TRoot : public XmlNode {
public:
    using XmlNode::XmlNode;
    // ChildNode creates the element when it is not there, so merely calling this leaves a Naglowek
    // in the file.
    THeader Naglowek() const { return ChildNode<THeader>(QStringLiteral("Naglowek")); }
    // The rows are direct children of this node and may have other elements between them. Each
    // call builds a new collection object, but all of them work on the same elements.
    XmlCollection<TRow> Wiersz() const { return XmlCollection<TRow>(*this, QStringLiteral("Wiersz")); }
    // A container collection: the items sit in an element of their own.
    XmlCollection<TRow> Lines() const
    {
        // The container is fetched with ChildNode, so asking for the lines, even just for their
        // count, puts an empty Lines element into the document.
        return XmlCollection<TRow>(ChildNode<XmlNode>(QStringLiteral("Lines")), QStringLiteral("Line"));
    }
};

QString text(const XmlDocument& d)
{
    return QString::fromUtf8(d.ToBytes());
}

// The first line of a document made with New. A document parsed from text without a declaration is
// written without one, so the tests on parsed text do not add it.
const QByteArray Declaration = "<?xml version=\"1.0\"?>\r\n";

} // namespace

TEST(XmlBinding, ReadingAMissingElementAddsItEmpty)
{
    XmlDocument d = XmlDocument::New();
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("Plik"));
    TRow row = root.Wiersz().Add();
    // This read is what creates K_10; the two checks below depend on it having run first.
    EXPECT_EQ(row.K_10(), QString());
    EXPECT_TRUE(row.HasChild(QStringLiteral("K_10")));
    EXPECT_EQ(d.ToBytes(), Declaration + "<Plik><Wiersz><K_10/></Wiersz></Plik>\r\n");
}

// The binding does not sort. K_12 is set first and stands before K_10, so code that fills a file
// whose schema prescribes a sequence has to touch the elements in that sequence.
TEST(XmlBinding, FirstAccessDecidesTheOrderOfElements)
{
    XmlDocument d = XmlDocument::New();
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("Plik"));
    TRow row = root.Wiersz().Add();
    row.set_K_12(QStringLiteral("12.00"));
    row.set_K_10(QStringLiteral("10.00"));
    row.set_K_12(QStringLiteral("12.50"));  // a second write keeps the place
    EXPECT_EQ(d.ToBytes(), Declaration + "<Plik><Wiersz><K_12>12.50</K_12><K_10>10.00</K_10></Wiersz></Plik>\r\n");
    // An item added later goes to the end of its parent, after elements
    // touched in between.
    root.Naglowek().set_Wariant(3);
    root.Wiersz().Add().set_K_10(QStringLiteral("1"));
    EXPECT_EQ(text(d), QStringLiteral("<?xml version=\"1.0\"?>\r\n<Plik><Wiersz><K_12>12.50</K_12><K_10>10.00</K_10>"
                                      "</Wiersz><Naglowek><WariantFormularza>3</WariantFormularza></Naglowek>"
                                      "<Wiersz><K_10>1</K_10></Wiersz></Plik>\r\n"));
}

// Each getter kind on one element text: the value it gives, or the
// conversion error's text.
TEST(XmlBinding, ConversionsOfElementText)
{
    struct Case {
        const char* text;
        // Each reader takes the element "v" and turns its result into text, which lets one table
        // hold integers, booleans and decimals as well as error messages.
        std::function<QString(XmlNode&)> read;
        const char* expected;
    };
    auto int32 = [](XmlNode& n) { return QString::number(n.GetInt32(QStringLiteral("v"))); };
    auto int8 = [](XmlNode& n) { return QString::number(int(n.GetInt8(QStringLiteral("v")))); };
    auto uint8 = [](XmlNode& n) { return QString::number(uint(n.GetUInt8(QStringLiteral("v")))); };
    auto boolean = [](XmlNode& n) { return FormatXmlBool(n.GetBool(QStringLiteral("v"))); };
    // QString::number writes a point under any locale, so the expected "1.5" for "1,5" comes from
    // the reading and not from the printing.
    auto real = [](XmlNode& n) { return QString::number(n.GetDouble(QStringLiteral("v"))); };
    auto decimal = [](XmlNode& n) { return n.GetDecimal(QStringLiteral("v")).toString(); };
    auto plain = [](XmlNode& n) { return n.GetText(QStringLiteral("v")); };
    // Empty text gives zero or false, not an error. The 8-bit getters wrap around, 259 - 256 = 3
    // and 200 - 256 = -56, whereas a number too large for 32 bits is an error. Leading zeros do
    // not mean octal: 00417 is 417. Decimals take a comma or a point but no grouping space.
    const Case cases[] = {
        {"", int32, "0"},
        {"", plain, ""},
        {"", boolean, "false"},
        {"", real, "0"},
        {"", decimal, "0"},
        {"00417", int32, "417"},
        {" -12 ", int32, "-12"},
        {"abc", int32, "Could not convert variant of type (String) into type (Integer)"},
        {"abc", plain, "abc"},
        {"12.5", int32, "Could not convert variant of type (String) into type (Integer)"},
        {"99999999999", int32, "Could not convert variant of type (String) into type (Integer)"},
        {"259", uint8, "3"},
        {"200", int8, "-56"},
        {"x", int8, "Could not convert variant of type (String) into type (ShortInt)"},
        {"true", boolean, "true"},
        {"False", boolean, "false"},
        {"1", boolean, "true"},
        {"0", boolean, "false"},
        {"tak", boolean, "Could not convert variant of type (String) into type (Boolean)"},
        {"1,5", real, "1.5"},
        {"1.5", real, "1.5"},
        {"1,5x", real, "Could not convert variant of type (String) into type (Double)"},
        {"4,3123", decimal, "4.3123"},
        {"4.3123", decimal, "4.3123"},
        {"4 312,3", decimal, "Could not convert variant of type (String) into type (Decimal)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // The text goes into the markup unescaped, so a case must not contain an ampersand or an
        // opening angle bracket.
        XmlDocument d = XmlDocument::Parse("<r><v>" + QByteArray(c.text) + "</v></r>");
        XmlNode root = d.BindRoot<XmlNode>(QStringLiteral("r"));
        QString got;
        try {
            got = c.read(root);
        } catch (const XmlConversionError& e) {
            // A conversion error takes the place of the value, so both outcomes are compared in
            // the same way below.
            got = e.message();
        }
        EXPECT_EQ(got, QString::fromUtf8(c.expected));
    }
}

TEST(XmlBinding, SettersWriteLocaleIndependentText)
{
    // A default-constructed QLocale copies the current default, so this has to be taken before the
    // next line changes it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    XmlDocument d = XmlDocument::New();
    XmlNode root = d.BindRoot<XmlNode>(QStringLiteral("r"));
    root.SetBool(QStringLiteral("a"), true);
    root.SetBool(QStringLiteral("b"), false);
    // The Polish locale would write this with a decimal comma; the file must have 1234.5.
    root.SetDouble(QStringLiteral("c"), 1234.5);
    // The trailing zero of 587.50 is dropped. An element that needs two fixed places has to be set
    // as ready text, for example from FormatXmlAmount.
    root.SetDecimal(QStringLiteral("d"), *Decimal::parse(u"587.50"));
    root.SetInt8(QStringLiteral("e"), -3);
    root.SetUInt8(QStringLiteral("f"), 250);
    // Restored before the comparison, which looks at texts the setters made while the Polish
    // locale was in force.
    QLocale::setDefault(previous);
    EXPECT_EQ(d.ToBytes(), Declaration + "<r><a>true</a><b>false</b><c>1234.5</c><d>587.5</d><e>-3</e><f>250</f></r>\r\n");
}

TEST(XmlBinding, PrefixedRootGivesItsPrefixAndNamespaceToNewElements)
{
    const QString ns = QStringLiteral("http://jpk.mf.gov.pl/wzor/2017/11/13/1113/");
    XmlDocument d = XmlDocument::New();
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("tns:JPK"), ns);
    // Puts a second declaration on the root although no element here uses that prefix.
    root.DeclareNamespace(QStringLiteral("etd"), QStringLiteral("urn:etd"));
    root.Naglowek().set_Wariant(3);
    TRow row = root.Wiersz().Add();
    row.set_Typ(QStringLiteral("G"));
    row.set_K_10(QStringLiteral("1.00"));
    // The row was added by its plain tag "Wiersz"; prefix and namespace came from its parent.
    EXPECT_EQ(row.Prefix(), QStringLiteral("tns"));
    EXPECT_EQ(row.NamespaceUri(), ns);
    // One declaration on the root; attributes without namespace or prefix.
    EXPECT_EQ(text(d), QStringLiteral("<?xml version=\"1.0\"?>\r\n<tns:JPK xmlns:tns=\"%1\" xmlns:etd=\"urn:etd\">"
                                      "<tns:Naglowek>"
                                      "<tns:WariantFormularza>3</tns:WariantFormularza></tns:Naglowek>"
                                      "<tns:Wiersz typ=\"G\"><tns:K_10>1.00</tns:K_10></tns:Wiersz></tns:JPK>\r\n")
                           .arg(ns));
    // Read back, the same elements are found by local name in the namespace.
    XmlDocument loaded = XmlDocument::Parse(d.ToBytes());
    // The attribute typ and the nested elements have to be found again from parsed text, where the
    // tree comes from the parser and not from the binding.
    TRoot again = loaded.BindRoot<TRoot>(QStringLiteral("tns:JPK"), ns);
    EXPECT_EQ(again.Wiersz().Count(), 1);
    EXPECT_EQ(again.Wiersz()[0].K_10(), QStringLiteral("1.00"));
    EXPECT_EQ(again.Naglowek().Wariant(), 3);
    // A getter that missed its element would have added an empty one, so equal bytes also show
    // that the reads above hit the existing elements.
    EXPECT_EQ(loaded.ToBytes(), d.ToBytes());
}

TEST(XmlBinding, DefaultNamespaceRootGivesUnprefixedElementsInItsNamespace)
{
    const QString ns = QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03095/");
    XmlDocument d = XmlDocument::New();
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("JPK"), ns);
    root.Wiersz().Add().set_K_10(QStringLiteral("5"));
    EXPECT_EQ(text(d), QStringLiteral("<?xml version=\"1.0\"?>\r\n<JPK xmlns=\"%1\"><Wiersz><K_10>5</K_10></Wiersz>"
                                      "</JPK>\r\n")
                           .arg(ns));
    // An element of another namespace (or none) is not one of the root's.
    XmlDocument mixed = XmlDocument::Parse("<JPK xmlns=\"" + ns.toUtf8() + "\"><Wiersz xmlns=\"urn:other\"/>"
                                           "<Wiersz xmlns=\"\"/><Wiersz/></JPK>");
    // Of the three rows only the last inherits the default namespace. The first declares another
    // one, and xmlns="" takes the second out of any namespace.
    EXPECT_EQ(mixed.BindRoot<TRoot>(QStringLiteral("JPK"), ns).Wiersz().Count(), 1);
}

TEST(XmlBinding, RootWithoutNamespaceGivesNone)
{
    XmlDocument d = XmlDocument::New();
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("DokumentWZ"));
    // The result is not needed: fetching the child is enough to create it, and it must come out
    // without an xmlns attribute.
    root.Naglowek();
    EXPECT_EQ(d.ToBytes(), Declaration + "<DokumentWZ><Naglowek/></DokumentWZ>\r\n");
}

TEST(XmlBinding, ARootOfAnotherTagIsRefused)
{
    XmlDocument d = XmlDocument::Parse("<inny><a/></inny>");
    try {
        d.BindRoot<TRoot>(QStringLiteral("tabela_kursow"));
        FAIL() << "bound";
    } catch (const XmlError& e) {
        // The message names the element found first and the expected one second.
        EXPECT_EQ(e.message(), QStringLiteral("Dokument XML ma element główny „inny” zamiast „tabela_kursow”."));
    }
    // The namespace is part of the check.
    XmlDocument other = XmlDocument::Parse("<tns:JPK xmlns:tns=\"urn:a\"/>");
    // The local name and even the prefix agree here; the namespace alone makes the root a foreign
    // one.
    EXPECT_THROW(other.BindRoot<TRoot>(QStringLiteral("tns:JPK"), QStringLiteral("urn:b")), XmlError);
    // Prefixes are not compared. The document's tns:JPK binds as x:JPK because the local name and
    // the namespace match.
    EXPECT_NO_THROW(other.BindRoot<TRoot>(QStringLiteral("x:JPK"), QStringLiteral("urn:a")));
}

// The rows share their parent with Naglowek, Inny and Ctrl. Indexes count the rows only, and no
// operation on the collection may move or remove the other elements.
TEST(XmlBinding, HostedCollectionSeesOnlyItsItems)
{
    XmlDocument d = XmlDocument::Parse("<Plik><Naglowek/><Wiersz><K_10>1</K_10></Wiersz><Inny/>"
                                       "<Wiersz><K_10>2</K_10></Wiersz><Ctrl/></Plik>");
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("Plik"));
    XmlCollection<TRow> rows = root.Wiersz();
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows[1].K_10(), QStringLiteral("2"));
    // Insert places the item before the one at the index; at Count, right
    // after the last item (not after the control element).
    rows.Insert(1).set_K_10(QStringLiteral("1a"));
    // The collection has three rows by now, so this one lands behind the row "2" and in front of
    // Ctrl.
    rows.Insert(rows.Count()).set_K_10(QStringLiteral("3"));
    // Index 0 means before the first row, not before the first child: Naglowek stays in front.
    rows.Insert(0).set_K_10(QStringLiteral("0"));
    // The row "1a" stands behind Inny, because an insertion goes directly before the row that held
    // the index and not directly after the previous row.
    EXPECT_EQ(d.ToBytes(), "<Plik><Naglowek/><Wiersz><K_10>0</K_10></Wiersz><Wiersz><K_10>1</K_10></Wiersz><Inny/>"
                           "<Wiersz><K_10>1a</K_10></Wiersz><Wiersz><K_10>2</K_10></Wiersz>"
                           "<Wiersz><K_10>3</K_10></Wiersz><Ctrl/></Plik>\r\n");
    // Leaves the rows 1, 1a, 2 and 3, so the row fetched as rows[3] on the next line is "3", and
    // Remove answers with the index it had.
    rows.Delete(0);
    EXPECT_EQ(rows.Remove(rows[3]), 3);
    // A node that is not an item of the collection gives -1 and stays in the document; Naglowek is
    // still there in the last comparison.
    EXPECT_EQ(rows.Remove(root.Naglowek()), -1);
    EXPECT_EQ(rows.Count(), 3);
    // Three rows are left, so 3 is the first index past the end.
    for (int bad : {3, -1}) {
        try {
            rows.Item(bad);
            FAIL() << bad;
        } catch (const XmlError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
    // Insert allows one index more than Item: 3 would append, and 4 is the first value refused.
    EXPECT_THROW(rows.Insert(4), XmlError);
    // Removes the rows wherever they stand among the other children, not the whole content of the
    // parent.
    rows.Clear();
    EXPECT_EQ(d.ToBytes(), "<Plik><Naglowek/><Inny/><Ctrl/></Plik>\r\n");

    // A collection can be constructed without an item tag. The lack shows only when an item is to
    // be created, since there is no name to give it.
    XmlCollection<TRow> untagged(root, QString());
    try {
        untagged.Add();
        FAIL() << "added";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ItemTag property is not initialized"));
    }
}

TEST(XmlBinding, ContainerCollectionIsCreatedOnFirstAccess)
{
    XmlDocument d = XmlDocument::New();
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("Document-Order"));
    // Nothing has been added yet, but this call already creates the container.
    EXPECT_EQ(root.Lines().Count(), 0);
    root.Lines().Add().set_K_10(QStringLiteral("a"));
    // Each call to Lines() has to find the container made by the first one; otherwise the two
    // lines would end up in separate Lines elements.
    root.Lines().Insert(0).set_K_10(QStringLiteral("b"));
    EXPECT_EQ(d.ToBytes(), Declaration + "<Document-Order><Lines><Line><K_10>b</K_10></Line><Line><K_10>a</K_10>"
                                         "</Line></Lines></Document-Order>\r\n");
    EXPECT_EQ(root.Lines().Item(1).K_10(), QStringLiteral("a"));
}

namespace {

// A node whose children a type of another schema defines (the shared
// types under a tax file's company block).
const XmlNamespace Shared{QStringLiteral("etd"), QStringLiteral("urn:shared")};

// The namespace passed to the base class applies to the children only. The element itself keeps
// the namespace it was created in, which is why NamespaceUri and ChildNamespaceUri differ for this
// type.
class TShared : public XmlNode {
public:
    TShared(const XmlDocument& D, const QDomElement& E) : XmlNode(D, E, Shared) {}
    QString NIP() const { return GetText(QStringLiteral("NIP")); }
    void set_NIP(const QString& v) { SetText(QStringLiteral("NIP"), v); }
    bool Flag() const { return GetBool(QStringLiteral("Flag")); }
    void set_Flag(bool v) { SetBool(QStringLiteral("Flag"), v); }
    // TRow knows nothing of the shared namespace. Its element is created in it as a child of this
    // node, and the row's own children then follow their parent.
    XmlCollection<TRow> Wiersz() const { return XmlCollection<TRow>(*this, QStringLiteral("Wiersz")); }
};

} // namespace

TEST(XmlBinding, ChildrenInANamespaceOfTheirOwnArePrefixedAndDeclaredOnceOnTheRoot)
{
    const QString ns = QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03095/");
    XmlDocument d = XmlDocument::New();
    TRoot root = d.BindRoot<TRoot>(QStringLiteral("JPK"), ns);
    root.Naglowek().set_Wariant(1);
    // The element Identyfikator itself goes into the file's namespace without a prefix, since the
    // root creates it; only what is written through TShared gets the prefix etd.
    TShared first = root.ChildNode<TShared>(QStringLiteral("Identyfikator"));
    first.set_NIP(QStringLiteral("1234563218"));
    first.set_Flag(false);
    first.Wiersz().Add().set_K_10(QStringLiteral("1"));
    // A second holder of the same kind must reuse the declaration that the first one caused on the
    // root, not add another.
    root.ChildNode<TShared>(QStringLiteral("Adres")).set_NIP(QStringLiteral("x"));
    // The holder is in the file's namespace, its children in the other one,
    // their own children in theirs again: the prefix only where it belongs,
    // one declaration of each namespace.
    EXPECT_EQ(text(d), QStringLiteral("<?xml version=\"1.0\"?>\r\n<JPK xmlns=\"%1\" xmlns:etd=\"urn:shared\">"
                                      "<Naglowek><WariantFormularza>1</WariantFormularza></Naglowek>"
                                      "<Identyfikator><etd:NIP>1234563218</etd:NIP><etd:Flag>false</etd:Flag>"
                                      "<etd:Wiersz><etd:K_10>1</etd:K_10></etd:Wiersz></Identyfikator>"
                                      "<Adres><etd:NIP>x</etd:NIP></Adres></JPK>\r\n")
                           .arg(ns));
    EXPECT_EQ(first.ChildNamespaceUri(), QStringLiteral("urn:shared"));
    EXPECT_EQ(first.NamespaceUri(), ns);
    EXPECT_EQ(first.Wiersz()[0].NamespaceUri(), QStringLiteral("urn:shared"));

    // Read back, the children are found in their namespace; an element of
    // the same name in the holder's namespace is not one of them.
    XmlDocument loaded = XmlDocument::Parse(d.ToBytes());
    TRoot again = loaded.BindRoot<TRoot>(QStringLiteral("JPK"), ns);
    EXPECT_EQ(again.ChildNode<TShared>(QStringLiteral("Identyfikator")).NIP(), QStringLiteral("1234563218"));
    EXPECT_EQ(again.ChildNode<TShared>(QStringLiteral("Identyfikator")).Wiersz().Count(), 1);
    // The reads above went through the same typed nodes, so equal bytes mean that none of them
    // failed to find its element and added an empty one.
    EXPECT_EQ(loaded.ToBytes(), d.ToBytes());
    XmlDocument mixed = XmlDocument::Parse("<JPK xmlns=\"" + ns.toUtf8() + "\" xmlns:etd=\"urn:shared\">"
                                           "<Identyfikator><NIP>zly</NIP><etd:NIP>dobry</etd:NIP></Identyfikator></JPK>");
    // Both children are called NIP. The first is in the holder's default namespace and is passed
    // over, although it comes earlier.
    EXPECT_EQ(mixed.BindRoot<TRoot>(QStringLiteral("JPK"), ns).ChildNode<TShared>(QStringLiteral("Identyfikator")).NIP(),
              QStringLiteral("dobry"));
}

// Writing etd:NIP here would silently put the element into urn:other, because the document has
// already bound the prefix to that namespace. The binding refuses instead of choosing another
// prefix.
TEST(XmlBinding, APrefixTheDocumentGivesAnotherNamespaceIsRefused)
{
    XmlDocument d = XmlDocument::Parse("<JPK xmlns=\"urn:a\" xmlns:etd=\"urn:other\"><Identyfikator/></JPK>");
    // Binding and fetching the child succeed despite the conflict; it matters only once a child in
    // the shared namespace has to be created.
    TShared shared = d.BindRoot<TRoot>(QStringLiteral("JPK"), QStringLiteral("urn:a"))
                         .ChildNode<TShared>(QStringLiteral("Identyfikator"));
    try {
        shared.set_NIP(QStringLiteral("1"));
        FAIL() << "written";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Przedrostek „etd” oznacza już w dokumencie przestrzeń nazw „urn:other”, "
                                              "nie „urn:shared”."));
    }
    // The refusal comes before anything is added, so the document is the same as before the
    // attempt.
    EXPECT_EQ(d.ToBytes(), "<JPK xmlns=\"urn:a\" xmlns:etd=\"urn:other\"><Identyfikator/></JPK>\r\n");
    // The root's own prefix is taken too.
    XmlDocument prefixed = XmlDocument::New();
    // Here the conflict comes from the root's own tag: etd already stands for urn:a.
    TRoot root = prefixed.BindRoot<TRoot>(QStringLiteral("etd:JPK"), QStringLiteral("urn:a"));
    EXPECT_THROW(root.ChildNode<TShared>(QStringLiteral("Identyfikator")).set_NIP(QStringLiteral("1")), XmlError);
    // A namespace of its own needs a prefix.
    EXPECT_THROW(XmlNode(prefixed, root.Element(), XmlNamespace{QString(), QStringLiteral("urn:b")}), XmlError);
}

TEST(XmlBinding, AttributesAndOwnText)
{
    XmlDocument d = XmlDocument::Parse("<r typ=\"A\">tekst<a/></r>");
    XmlNode root = d.BindRoot<XmlNode>(QStringLiteral("r"));
    EXPECT_EQ(root.GetAttribute(QStringLiteral("typ")), QStringLiteral("A"));
    EXPECT_EQ(root.GetAttribute(QStringLiteral("uid")), QString());  // added empty
    root.SetAttribute(QStringLiteral("typ"), QStringLiteral("B & \"C\""));
    // Own text means the text directly inside the element, without its children. Setting it
    // replaces that text and leaves the child element in place.
    EXPECT_EQ(root.GetOwnText(), QStringLiteral("tekst"));
    root.SetOwnText(QStringLiteral("nowy <tekst>"));
    // The empty uid comes from the read above. Quotes are escaped in the attribute, and angle
    // brackets in the text.
    EXPECT_EQ(d.ToBytes(), "<r typ=\"B &amp; &quot;C&quot;\" uid=\"\">nowy &lt;tekst&gt;<a/></r>\r\n");
}

TEST(XmlBinding, LoadErrorsNameTheFile)
{
    QTemporaryDir dir;
    // Only the path is made; no file is created there.
    const QString missing = dir.filePath(QStringLiteral("brak.xml"));
    try {
        XmlDocument::Load(missing);
        FAIL();
    } catch (const XmlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Plik „%1” nie istnieje.").arg(missing));
    }
    const QString broken = dir.filePath(QStringLiteral("zly.xml"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The element b is never closed, so the parser stops at the closing tag of a, which is on the
    // second line. That is the 2 expected in the message.
    f.write("<a>\n<b></a>");
    // Closing writes out what is still buffered; without it Load could see an empty file.
    f.close();
    try {
        XmlDocument::Load(broken);
        FAIL();
    } catch (const XmlError& e) {
        // Only the beginning is compared. It ends before the column and the parser's own
        // explanation, neither of which the test fixes.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Plik „%1” nie jest poprawnym dokumentem XML (wiersz 2, ")
                                               .arg(broken)))
            << e.message().toStdString();
    }
}

TEST(XmlBinding, SaveWritesUtf8AndLoadReadsItBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plik.xml"));
    XmlDocument d = XmlDocument::New();
    d.BindRoot<XmlNode>(QStringLiteral("r")).SetText(QStringLiteral("n"), QStringLiteral("Zażółć gęślą jaźń €"));
    // The indented layout adds line breaks and two spaces per level around elements, but none
    // inside the element that holds text.
    d.Save(file, XmlLayout::Indented);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected bytes are spelled out, so the check shows real UTF-8 in the file and not merely
    // text that survives a round trip.
    EXPECT_EQ(f.readAll(), QByteArray("<?xml version=\"1.0\"?>\r\n<r>\r\n  <n>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99"
                                      "\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 \xE2\x82\xAC</n>\r\n</r>\r\n"));
    EXPECT_EQ(XmlDocument::Load(file).BindRoot<XmlNode>(QStringLiteral("r")).GetText(QStringLiteral("n")),
              QStringLiteral("Zażółć gęślą jaźń €"));
    // A character XML cannot hold stops the save instead of writing a file
    // nobody can read.
    d.BindRoot<XmlNode>(QStringLiteral("r")).SetText(QStringLiteral("n"), QStringLiteral("a\x01"));
    // The setter accepted the character; the check is made when the document is turned into bytes,
    // and the message gives the code point and the element to look for.
    try {
        d.ToBytes();
        FAIL();
    } catch (const XmlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Znak U+0001 nie może być zapisany w pliku XML (element „n”)."));
    }
}

TEST(XmlBinding, DocumentOfAnotherEncodingIsWrittenInIt)
{
    // In ISO-8859-2 the byte B3 is the letter ł and A4 is the currency sign ¤, so a parser that
    // ignored the declared encoding would give other characters.
    XmlDocument d = XmlDocument::Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r>z\xB3oty \xA4</r>");
    EXPECT_EQ(d.BindRoot<XmlNode>(QStringLiteral("r")).GetOwnText(), QStringLiteral("złoty ¤"));
    d.BindRoot<XmlNode>(QStringLiteral("r")).SetOwnText(QStringLiteral("złoty €"));
    const QByteArray bytes = d.ToBytes();
    // The declaration keeps its encoding, and the two characters outside ASCII are written as
    // references: ł as 322, although the encoding has that letter, and the euro sign, which it
    // lacks, as 8364.
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<r>z&#322;oty &#8364;</r>\r\n");
    EXPECT_EQ(XmlDocument::Parse(bytes).BindRoot<XmlNode>(QStringLiteral("r")).GetOwnText(), QStringLiteral("złoty €"));
}

// The re-indented form of a file with a declaration, namespaces, Polish
// letters, the euro sign, mixed content and comments is fixed byte for
// byte, and it does not depend on the workstation's locale.
TEST(XmlBinding, ReindentMatchesTheGoldenFileUnderAnyLocale)
{
    QFile input(QStringLiteral(KEL_XML_GOLDEN_DIR "/reindent-input.xml"));
    QFile golden(QStringLiteral(KEL_XML_GOLDEN_DIR "/reindent-expected.xml"));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray source = input.readAll();
    const QByteArray expected = golden.readAll();

    const QLocale previous;
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a string before the locale changes.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    QByteArray underPolish, underC;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    std::setlocale(LC_ALL, "pl_PL.UTF-8");  // when the system has it
    // Qt's default locale and the C library's are separate settings, and both are switched for
    // each run. The results are kept and compared only after the old settings are back.
    underPolish = FormatXmlData(source);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
    underC = FormatXmlData(source);
    QLocale::setDefault(previous);
    std::setlocale(LC_ALL, previousC.c_str());

    EXPECT_EQ(underPolish, expected);
    EXPECT_EQ(underC, expected);
    // Guards the golden file itself: if the euro sign had been stored there as a reference, the
    // comparisons above would no longer show that it is written as UTF-8.
    EXPECT_TRUE(expected.contains("\xE2\x82\xAC"));  // the golden file holds "€" itself
    // Re-indenting the indented text changes nothing.
    EXPECT_EQ(FormatXmlData(expected), expected);
}

TEST(XmlFormat, ValuesForTaxFiles)
{
    struct Case {
        const char* value;
        // An amount has exactly two places and rounds halves away from zero: 0.005 gives 0.01 and
        // -0.005 gives -0.01. A value that rounds to zero loses its minus sign, so -0.004 gives
        // 0.00.
        const char* amount;
        // A number keeps all its significant digits and only drops trailing zeros, so -0.004 stays
        // as it is.
        const char* number;
    };
    const Case cases[] = {
        {"1234.5", "1234.50", "1234.5"},
        {"-12", "-12.00", "-12"},
        {"-1234.5", "-1234.50", "-1234.5"},
        {"0.005", "0.01", "0.005"},
        {"-0.005", "-0.01", "-0.005"},
        {"-0.004", "0.00", "-0.004"},
        {"0", "0.00", "0"},
        {"587.500", "587.50", "587.5"},
        {"12345678901234.99", "12345678901234.99", "12345678901234.99"},
    };
    const QLocale previous;
    // Neither a decimal comma nor grouping spaces may reach a tax file, even with the Polish
    // locale as default.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Decimal v = *Decimal::parse(QString::fromLatin1(c.value));
        EXPECT_EQ(FormatXmlAmount(v), QString::fromLatin1(c.amount));
        EXPECT_EQ(FormatXmlNumber(v), QString::fromLatin1(c.number));
    }
    EXPECT_EQ(FormatXmlDate(QDate(2017, 1, 2)), QStringLiteral("2017-01-02"));
    // An invalid date becomes empty text, not an error.
    EXPECT_EQ(FormatXmlDate(QDate()), QString());
    // The 120 milliseconds are left out and no time zone is added.
    EXPECT_EQ(FormatXmlDateTime(QDateTime(QDate(2017, 1, 2), QTime(7, 5, 9, 120))), QStringLiteral("2017-01-02T07:05:09"));
    QLocale::setDefault(previous);

    struct Parse {
        const char* text;
        const char* value;  // nullptr: not a number
    };
    // A single comma or point is the decimal sign, outer spaces are ignored, and the leading zero
    // may be missing. Grouping, exponents, a second separator, empty text and a run of digits too
    // long for the type all give no value.
    const Parse parses[] = {
        {"4,3123", "4.3123"}, {"4.3123", "4.3123"}, {" 1,5 ", "1.5"}, {"-0,5", "-0.5"}, {",5", "0.5"},
        {"1.234,5", nullptr}, {"1 234,5", nullptr}, {"abc", nullptr}, {"", nullptr},     {"1e3", nullptr},
        {"1,2,3", nullptr},   {"99999999999999999999999999999999999999999", nullptr},
    };
    for (const Parse& p : parses) {
        SCOPED_TRACE(p.text);
        const std::optional<Decimal> v = ParseXmlDecimal(QString::fromLatin1(p.text));
        // A failed parse is replaced by -999, which is no expected value in the table, so it shows
        // as a failed comparison and the empty optional is never dereferenced.
        if (p.value)
            EXPECT_EQ(v.value_or(Decimal(-999)), *Decimal::parse(QString::fromLatin1(p.value)));
        else
            EXPECT_FALSE(v.has_value());
    }
    // Quantities: up to six places, trailing zeros dropped, no exponent and
    // no "-0" for a cancelling or tiny value.
    struct Quantity {
        const char* value;
        const char* text;
    };
    // Rounding is to six places: -0.0000004 becomes 0 without a sign, and 0.0000005 goes up to
    // 0.000001. The long value has 22 digits, more than a double can hold, so it would come out
    // changed if the formatter went through one.
    const Quantity quantities[] = {
        {"2.500000", "2.5"},   {"3.000000", "3"},     {"-0.0000004", "0"}, {"0.0000005", "0.000001"},
        {"1234567890123456.123456", "1234567890123456.123456"}, {"-1.25", "-1.25"}, {"0.00", "0"},
    };
    for (const Quantity& q : quantities) {
        SCOPED_TRACE(q.value);
        EXPECT_EQ(FormatXmlQuantity(*Decimal::parse(QString::fromLatin1(q.value))), QString::fromLatin1(q.text));
    }
    // A sum that cancels exactly is "0.00" as an amount.
    EXPECT_EQ(FormatXmlAmount(*Decimal::parse(QStringLiteral("587.50")) - *Decimal::parse(QStringLiteral("587.5"))),
              QStringLiteral("0.00"));
    EXPECT_EQ(ParseXmlDate(QStringLiteral("2017-01-02")), QDate(2017, 1, 2));
    // Month and day need two digits each; the short form is not accepted as a convenience.
    EXPECT_FALSE(ParseXmlDate(QStringLiteral("2017-1-2")).isValid());
    // The form is right but the day does not exist; the result is an invalid date and does not
    // roll over into March.
    EXPECT_FALSE(ParseXmlDate(QStringLiteral("2017-02-30")).isValid());
}
