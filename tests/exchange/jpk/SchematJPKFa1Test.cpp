// The sales invoice file's binding: where elements land, Booleans as the
// schema writes them, the shared types' children under their own prefix
// with one declaration of each namespace.
#include "exchange/jpk/SchematJPKFa1.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QDomElement>

#include <gtest/gtest.h>

using namespace kel::xml;
using kel::test::ChildNames;

// Inside the binding's namespace its classes come before the VAT
// register file's of the same names, which a file compiled beside
// this one may bring in.
namespace SchematJPKFa1 {

TEST(JpkFa1Binding, ChildrenOfTheRootComeInTheOrderOfFirstTouch)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkFa1(document);
    jpk.Naglowek();
    jpk.Podmiot1();
    // The first invoice goes after the children the root already has.
    jpk.Faktura().Add();
    jpk.Faktura().Add();
    jpk.FakturaCtrl();
    jpk.StawkiPodatku();
    jpk.FakturaWiersz().Add();
    jpk.FakturaWierszCtrl();
    EXPECT_EQ(ChildNames(jpk), QStringList({"Naglowek", "Podmiot1", "Faktura", "Faktura", "FakturaCtrl", "StawkiPodatku",
                                            "FakturaWiersz", "FakturaWierszCtrl"}));
    EXPECT_EQ(jpk.Faktura().Count(), 2);
    EXPECT_EQ(jpk.FakturaWiersz().Count(), 1);
    // An invoice added after its control element lands after it: the writer
    // adds every invoice first.
    jpk.Faktura().Add().set_P_2A(QStringLiteral("FS 3"));
    EXPECT_EQ(ChildNames(jpk).last(), QStringLiteral("Faktura"));
    EXPECT_EQ(jpk.Faktura()[2].P_2A(), QStringLiteral("FS 3"));
}

TEST(JpkFa1Binding, ElementsOfAnInvoiceComeInTheOrderOfFirstTouchAndFalseIsWrittenFalse)
{
    XmlDocument document;
    TXMLFaktura f = NewJpkFa1(document).Faktura().Add();
    f.set_Typ(QStringLiteral("G"));
    f.set_P_15(QStringLiteral("12.30"));
    f.set_P_1(QStringLiteral("2017-01-10"));
    f.set_P_16(false);
    f.set_P_19(true);
    EXPECT_EQ(ChildNames(f), QStringList({"P_15", "P_1", "P_16", "P_19"}));
    EXPECT_EQ(f.GetText(QStringLiteral("P_16")), QStringLiteral("false"));
    EXPECT_EQ(f.GetText(QStringLiteral("P_19")), QStringLiteral("true"));
    EXPECT_FALSE(f.P_16());
    EXPECT_TRUE(f.P_19());
    // A read of a flag never written adds it empty, read as false.
    EXPECT_FALSE(f.P_23());
    EXPECT_EQ(ChildNames(f).last(), QStringLiteral("P_23"));
    EXPECT_EQ(f.Typ(), QStringLiteral("G"));
}

TEST(JpkFa1Binding, TheVariantAndThePurposeAreSignedBytes)
{
    XmlDocument document;
    TXMLNaglowek naglowek = NewJpkFa1(document).Naglowek();
    EXPECT_EQ(naglowek.CelZlozenia(), 0);  // the empty element, made by the read
    naglowek.set_WariantFormularza(1);
    naglowek.SetText(QStringLiteral("CelZlozenia"), QStringLiteral("258"));
    EXPECT_EQ(naglowek.CelZlozenia(), 2);
    EXPECT_EQ(naglowek.GetText(QStringLiteral("WariantFormularza")), QStringLiteral("1"));
    naglowek.SetText(QStringLiteral("WariantFormularza"), QStringLiteral("jeden"));
    EXPECT_THROW(naglowek.WariantFormularza(), XmlConversionError);
}

TEST(JpkFa1Binding, OnlyTheCompanysIdentificationAndAddressArePrefixedEtdDeclaredOnce)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkFa1(document);
    TXMLKodFormularza kod = jpk.Naglowek().KodFormularza();
    kod.set_KodSystemowy(QStringLiteral("JPK_FA (1)"));
    kod.set_WersjaSchemy(QStringLiteral("1-0"));
    kod.set_Text(QStringLiteral("JPK_FA"));
    TXMLTIdentyfikatorOsobyNiefizycznej id = jpk.Podmiot1().IdentyfikatorPodmiotu();
    id.set_NIP(QStringLiteral("1234563218"));
    id.set_PelnaNazwa(QStringLiteral("Zażółć & <gęślą>"));
    jpk.Podmiot1().AdresPodmiotu().set_KodKraju(QStringLiteral("PL"));
    jpk.Faktura().Add().set_P_2A(QStringLiteral("FS 1"));
    jpk.FakturaWiersz().Add().set_P_2B(QStringLiteral("FS 1"));

    const QString text = QString::fromUtf8(document.ToBytes());
    EXPECT_EQ(text,
              QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                             "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03095/\" "
                             "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/\">"
                             "<Naglowek><KodFormularza kodSystemowy=\"JPK_FA (1)\" wersjaSchemy=\"1-0\">JPK_FA"
                             "</KodFormularza></Naglowek>"
                             "<Podmiot1><IdentyfikatorPodmiotu><etd:NIP>1234563218</etd:NIP>"
                             "<etd:PelnaNazwa>Zażółć &amp; &lt;gęślą&gt;</etd:PelnaNazwa></IdentyfikatorPodmiotu>"
                             "<AdresPodmiotu><etd:KodKraju>PL</etd:KodKraju></AdresPodmiotu></Podmiot1>"
                             "<Faktura><P_2A>FS 1</P_2A></Faktura><FakturaWiersz><P_2B>FS 1</P_2B></FakturaWiersz>"
                             "</JPK>\r\n"));
    EXPECT_EQ(text.count(QStringLiteral("xmlns")), 2);
    EXPECT_EQ(id.NamespaceUri(), JpkFa1Namespace);
    EXPECT_EQ(id.ChildNamespaceUri(), EtdNamespace.Uri);
    EXPECT_TRUE(kod.Element().attributeNode(QStringLiteral("kodSystemowy")).namespaceURI().isEmpty());
}

} // namespace SchematJPKFa1
