// The VAT register file's binding: where elements land, the signed byte of
// the form variant, one namespace declaration for the whole file.
#include "exchange/jpk/SchematJPKVat3.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QDomElement>

#include <gtest/gtest.h>

using namespace kel::xml;

using kel::test::ChildNames;

// Unlike the second variant, the names here include the tns prefix, since every element of this
// file is written with it.
TEST(JpkVat3Binding, ChildrenOfTheRootComeInTheOrderOfFirstTouch)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkVat3(document);
    jpk.Naglowek();
    jpk.Podmiot1();
    // Each call makes a new list object, and both rows still land in the document one after the
    // other.
    jpk.SprzedazWiersz().Add();
    jpk.SprzedazWiersz().Add();
    jpk.SprzedazCtrl();
    jpk.ZakupWiersz().Add();
    jpk.ZakupCtrl();
    EXPECT_EQ(ChildNames(jpk), QStringList({"tns:Naglowek", "tns:Podmiot1", "tns:SprzedazWiersz", "tns:SprzedazWiersz",
                                            "tns:SprzedazCtrl", "tns:ZakupWiersz", "tns:ZakupCtrl"}));
    EXPECT_EQ(jpk.SprzedazWiersz().Count(), 2);
    EXPECT_EQ(jpk.ZakupWiersz().Count(), 1);
}

// Add appends to the end of the root and does not look for the last row of the same name, so a
// caller must add all rows before touching the control element.
TEST(JpkVat3Binding, ARowAddedAfterTheControlElementLandsAfterIt)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkVat3(document);
    jpk.SprzedazWiersz().Add().set_LpSprzedazy(QStringLiteral("1"));
    jpk.SprzedazCtrl().set_LiczbaWierszySprzedazy(QStringLiteral("1"));
    jpk.SprzedazWiersz().Add().set_LpSprzedazy(QStringLiteral("2"));
    EXPECT_EQ(ChildNames(jpk), QStringList({"tns:SprzedazWiersz", "tns:SprzedazCtrl", "tns:SprzedazWiersz"}));
    // The rows are found by name on either side of the control element, so index 1 is the row
    // behind it.
    EXPECT_EQ(jpk.SprzedazWiersz()[1].LpSprzedazy(), QStringLiteral("2"));
}

// The element is written and read both as text and as a number, to pin the conversion in each
// direction.
TEST(JpkVat3Binding, TheFormVariantIsASignedByte)
{
    XmlDocument document;
    TXMLTNaglowek naglowek = NewJpkVat3(document).Naglowek();
    EXPECT_EQ(naglowek.WariantFormularza(), 0);  // the empty element, made by the read
    // SetText bypasses the typed setter, standing for a value that came from a file.
    naglowek.SetText(QStringLiteral("WariantFormularza"), QStringLiteral("3"));
    EXPECT_EQ(naglowek.WariantFormularza(), 3);
    // A negative number shows that the value is signed: an unsigned byte would give 251 for -5.
    naglowek.set_WariantFormularza(-5);
    EXPECT_EQ(naglowek.GetText(QStringLiteral("WariantFormularza")), QStringLiteral("-5"));
    // Text that is no number throws, while the empty element above read as 0.
    naglowek.SetText(QStringLiteral("WariantFormularza"), QStringLiteral("x"));
    EXPECT_THROW(naglowek.WariantFormularza(), XmlConversionError);
}

// The root is compared without the XML declaration, which is checked on its own.
TEST(JpkVat3Binding, TheNamespaceIsDeclaredOnceOnThePrefixedRoot)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkVat3(document);
    TXMLKodFormularza kod = jpk.Naglowek().KodFormularza();
    // The element's text is set before its attributes here; the order does not matter to the
    // output, because attributes belong to the start tag.
    kod.SetOwnText(QStringLiteral("JPK_VAT"));
    kod.set_KodSystemowy(QStringLiteral("JPK_VAT (3)"));
    kod.set_WersjaSchemy(QStringLiteral("1-1"));
    // Quotation marks inside element text need no escaping and stay literal, unlike the ampersand
    // and the angle brackets.
    jpk.Podmiot1().set_PelnaNazwa(QStringLiteral("Zażółć & <gęślą> \"jaźń\""));
    jpk.SprzedazWiersz().Add().set_K_10(QStringLiteral("0.00"));

    const QString text = QString::fromUtf8(document.ToBytes());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\"?>"))) << text.toStdString();
    // The text is cut from the start of the root, and trimmed() drops the line end behind it.
    EXPECT_EQ(text.mid(text.indexOf(QStringLiteral("<tns:JPK"))).trimmed(),
              QStringLiteral("<tns:JPK xmlns:tns=\"http://jpk.mf.gov.pl/wzor/2017/11/13/1113/\">"
                             "<tns:Naglowek><tns:KodFormularza kodSystemowy=\"JPK_VAT (3)\" wersjaSchemy=\"1-1\">"
                             "JPK_VAT</tns:KodFormularza></tns:Naglowek>"
                             "<tns:Podmiot1><tns:PelnaNazwa>Zażółć &amp; &lt;gęślą&gt; \"jaźń\"</tns:PelnaNazwa></tns:Podmiot1>"
                             "<tns:SprzedazWiersz><tns:K_10>0.00</tns:K_10></tns:SprzedazWiersz>"
                             "</tns:JPK>"));
    EXPECT_EQ(text.count(QStringLiteral("xmlns")), 1);
    // Every element is in the file's namespace; the attributes in none.
    EXPECT_EQ(kod.NamespaceUri(), JpkVat3Namespace);
    EXPECT_TRUE(kod.Element().attributeNode(QStringLiteral("kodSystemowy")).namespaceURI().isEmpty());
}
