// The second variant of the VAT register file's binding: a new root with
// its default namespace alone, the rows in the order of the calls with
// their attribute, one element per child however often it is read, and
// the etd prefix only on the company's identification.
#include "exchange/jpk/SchematJPKVat2.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QDomElement>

#include <gtest/gtest.h>

using namespace kel::xml;
using kel::test::ChildNames;

// Inside the binding's namespace its classes come before the third
// variant's of the same names.
namespace SchematJPKVat2 {

// The etd namespace is not declared on a root that has no child using it, so the expected bytes
// hold one declaration and a self-closed JPK.
TEST(JpkVat2Binding, ANewRootIsAnEmptyJpkWithOnlyTheDefaultNamespace)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkVat2(document);
    EXPECT_EQ(QString::fromUtf8(document.ToBytes()),
              QStringLiteral("<?xml version=\"1.0\"?>\r\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/10/26/10261/\"/>\r\n"));
    // An empty prefix with a namespace URI means the root relies on the default declaration,
    // unlike the third variant, whose elements carry tns.
    EXPECT_EQ(jpk.Element().prefix(), QString());
    EXPECT_EQ(jpk.NamespaceUri(), JpkVat2Namespace);
}

// The numeric fields are checked both as stored text and as numbers, since the setter and the
// getter each convert.
TEST(JpkVat2Binding, TheVariantIsWrittenAsItsNumberAndTheRowTypeAsAnAttribute)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkVat2(document);
    TXMLTNaglowek naglowek = jpk.Naglowek();
    naglowek.set_WariantFormularza(2);
    naglowek.set_CelZlozenia(2);
    // GetText reads the element's raw text by name, which shows that the setter wrote the plain
    // digit and not some other form of the number.
    EXPECT_EQ(naglowek.GetText(QStringLiteral("WariantFormularza")), QStringLiteral("2"));
    EXPECT_EQ(naglowek.WariantFormularza(), 2);
    EXPECT_EQ(naglowek.CelZlozenia(), 2);
    TXMLSprzedazWiersz sale = jpk.SprzedazWiersz().Add();
    sale.set_Typ(QStringLiteral("G"));
    sale.set_LpSprzedazy(QStringLiteral("1"));
    // This row gets its attribute and no child, so it must be written as a self-closed element
    // that still carries typ.
    TXMLZakupWiersz purchase = jpk.ZakupWiersz().Add();
    purchase.set_Typ(QStringLiteral("G"));
    const QString text = QString::fromUtf8(document.ToBytes());
    EXPECT_TRUE(text.contains(QStringLiteral("<SprzedazWiersz typ=\"G\"><LpSprzedazy>1</LpSprzedazy></SprzedazWiersz>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<ZakupWiersz typ=\"G\"/>"))) << text.toStdString();
    EXPECT_EQ(sale.Typ(), QStringLiteral("G"));
    // The attribute is no child and takes no namespace.
    EXPECT_EQ(ChildNames(sale), QStringList({"LpSprzedazy"}));
    EXPECT_TRUE(sale.Element().attributeNode(QStringLiteral("typ")).namespaceURI().isEmpty());
}

// Insert works on positions among the rows of one name, not among the children of the root.
TEST(JpkVat2Binding, RowsComeInTheOrderOfTheCallsAndAnInsertAtZeroComesFirst)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkVat2(document);
    jpk.Naglowek();
    jpk.Podmiot1();
    // The list object is kept across the calls and follows the rows added through it, so Insert(0)
    // sees the three that exist by then.
    TXMLSprzedazWierszList sales = jpk.SprzedazWiersz();
    for (const char* lp : {"1", "2", "3"})
        sales.Add().set_LpSprzedazy(QString::fromLatin1(lp));
    // The row goes before the row numbered 1 but stays behind Naglowek and Podmiot1. An insert at
    // the front of the root would put it ahead of the header and fail the check of names below.
    sales.Insert(0).set_LpSprzedazy(QStringLiteral("0"));
    // The control element is first touched after the last sales row, which keeps it behind all
    // four of them. The purchase rows follow the same pattern.
    jpk.SprzedazCtrl().set_LiczbaWierszySprzedazy(QStringLiteral("4"));
    jpk.ZakupWiersz().Add().set_LpZakupu(QStringLiteral("1"));
    jpk.ZakupCtrl();
    EXPECT_EQ(ChildNames(jpk), QStringList({"Naglowek", "Podmiot1", "SprzedazWiersz", "SprzedazWiersz", "SprzedazWiersz",
                                            "SprzedazWiersz", "SprzedazCtrl", "ZakupWiersz", "ZakupCtrl"}));
    // An assertion, not an expectation, because the loop below indexes four rows and must not run
    // on a shorter list.
    ASSERT_EQ(jpk.SprzedazWiersz().Count(), 4);
    QStringList lp;
    // A fresh list is taken from the root for each index, so the order is read from the document
    // and not from the object that did the inserting.
    for (int i = 0; i < 4; ++i)
        lp << jpk.SprzedazWiersz()[i].LpSprzedazy();
    EXPECT_EQ(lp, QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(jpk.ZakupWiersz().Count(), 1);
}

// A getter for a single child finds the existing element before it would create one, so code may
// call it repeatedly without holding on to the result.
TEST(JpkVat2Binding, ReadingTheFormCodeTwiceGivesOneElement)
{
    XmlDocument document;
    TXMLTNaglowek naglowek = NewJpkVat2(document).Naglowek();
    // Each of the two objects sets a different attribute, and each is later asked for the one the
    // other set.
    TXMLKodFormularza first = naglowek.KodFormularza();
    first.set_KodSystemowy(QStringLiteral("JPK_VAT (2)"));
    TXMLKodFormularza second = naglowek.KodFormularza();
    second.set_WersjaSchemy(QStringLiteral("1-0"));
    EXPECT_EQ(ChildNames(naglowek), QStringList({"KodFormularza"}));
    // QDomElement compares by node identity, not by content, so equality here means that both
    // objects refer to one element.
    EXPECT_EQ(first.Element(), second.Element());
    EXPECT_EQ(first.WersjaSchemy(), QStringLiteral("1-0"));
    EXPECT_EQ(second.KodSystemowy(), QStringLiteral("JPK_VAT (2)"));
}

// Here the address keeps the file's own namespace for its children, whereas the warehouse file
// prefixes them with etd.
TEST(JpkVat2Binding, OnlyTheCompanysIdentificationIsPrefixedEtdDeclaredOnce)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkVat2(document);
    TXMLKodFormularza kod = jpk.Naglowek().KodFormularza();
    kod.set_KodSystemowy(QStringLiteral("JPK_VAT (2)"));
    kod.set_WersjaSchemy(QStringLiteral("1-0"));
    kod.set_Text(QStringLiteral("JPK_VAT"));
    TXMLPodmiot1 podmiot = jpk.Podmiot1();
    // The identification element is written without a prefix; its children NIP, PelnaNazwa and
    // REGON get etd.
    TXMLTIdentyfikatorOsobyNiefizycznej id = podmiot.IdentyfikatorPodmiotu();
    id.set_NIP(QStringLiteral("1234563218"));
    // The name mixes Polish letters with markup characters, so encoding and escaping are checked
    // through a prefixed element as well.
    id.set_PelnaNazwa(QStringLiteral("Zażółć & <gęślą>"));
    id.set_REGON(QStringLiteral("123456785"));
    TXMLTAdresJPK adres = podmiot.AdresPodmiotu();
    adres.set_KodKraju(QStringLiteral("PL"));
    adres.set_Miejscowosc(QStringLiteral("Łódź"));
    // The row is given no type, so the expected text shows that an unset typ attribute is left out
    // and not written empty.
    jpk.SprzedazWiersz().Add().set_LpSprzedazy(QStringLiteral("1"));

    const QString text = QString::fromUtf8(document.ToBytes());
    EXPECT_EQ(text,
              QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                             "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/10/26/10261/\" "
                             "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/\">"
                             "<Naglowek><KodFormularza kodSystemowy=\"JPK_VAT (2)\" wersjaSchemy=\"1-0\">JPK_VAT"
                             "</KodFormularza></Naglowek>"
                             "<Podmiot1><IdentyfikatorPodmiotu><etd:NIP>1234563218</etd:NIP>"
                             "<etd:PelnaNazwa>Zażółć &amp; &lt;gęślą&gt;</etd:PelnaNazwa>"
                             "<etd:REGON>123456785</etd:REGON></IdentyfikatorPodmiotu>"
                             "<AdresPodmiotu><KodKraju>PL</KodKraju><Miejscowosc>Łódź</Miejscowosc></AdresPodmiotu>"
                             "</Podmiot1>"
                             "<SprzedazWiersz><LpSprzedazy>1</LpSprzedazy></SprzedazWiersz>"
                             "</JPK>\r\n"));
    // One default declaration and one for etd. The three prefixed children share the latter, so
    // the count does not grow with them.
    EXPECT_EQ(text.count(QStringLiteral("xmlns")), 2);
    EXPECT_EQ(id.ChildNamespaceUri(), EtdNamespace.Uri);
    // The namespace for new children is set per type: etd below the identification, the file's own
    // below the address. This is what decides the prefixes in the text above.
    EXPECT_EQ(adres.ChildNamespaceUri(), JpkVat2Namespace);
    EXPECT_EQ(adres.Miejscowosc(), QStringLiteral("Łódź"));
}

} // namespace SchematJPKVat2
