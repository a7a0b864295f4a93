// The warehouse file's binding: where the sections, their documents, lines
// and control elements land, and the shared types' children under their own
// prefix with one declaration of each namespace.
#include "exchange/jpk/SchematJPKMag1.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kel::xml;
using kel::test::ChildNames;

// Inside the binding's namespace its classes come before the VAT
// register file's of the same names, which a file compiled beside
// this one may bring in.
namespace SchematJPKMag1 {

// Each accessor of a single section adds its element on the first call, so the order of these
// calls is the order in the file. The row lists add nothing until Add is called.
TEST(JpkMag1Binding, RowsAndControlElementsComeInTheOrderOfWriting)
{
    // The document is declared first because the binding objects below work on elements held in
    // it.
    XmlDocument document;
    TXMLJPK jpk = NewJpkMag1(document);
    jpk.Naglowek();
    jpk.Podmiot1();
    jpk.set_Magazyn(QStringLiteral("-wszystkie-"));
    // The section is kept in a variable so that rows and the control element can be added to the
    // same PZ.
    TXMLPZ pz = jpk.PZ();
    pz.PZWartosc().Add().set_NumerPZ(QStringLiteral("PZ 1"));
    pz.PZWartosc().Add().set_NumerPZ(QStringLiteral("PZ 2"));
    pz.PZWiersz().Add().set_Numer2PZ(QStringLiteral("PZ 1"));
    pz.PZCtrl().set_LiczbaPZ(QStringLiteral("2"));
    TXMLMM mm = jpk.MM();
    // Rows added without setting a field are still elements of their own, so MM ends up with three
    // children.
    mm.MMWartosc().Add();
    mm.MMWiersz().Add();
    mm.MMCtrl();
    EXPECT_EQ(ChildNames(jpk), QStringList({"Naglowek", "Podmiot1", "Magazyn", "PZ", "MM"}));
    EXPECT_EQ(ChildNames(pz), QStringList({"PZWartosc", "PZWartosc", "PZWiersz", "PZCtrl"}));
    EXPECT_EQ(ChildNames(mm), QStringList({"MMWartosc", "MMWiersz", "MMCtrl"}));
    EXPECT_EQ(pz.PZWartosc().Count(), 2);
    // Indexing starts at 0 and counts only the PZWartosc elements, so [1] is the second document.
    EXPECT_EQ(pz.PZWartosc()[1].NumerPZ(), QStringLiteral("PZ 2"));
    // A row added after the control element lands after it: the writer adds
    // every document and line first.
    pz.PZWartosc().Add().set_NumerPZ(QStringLiteral("PZ 3"));
    // The new document goes to the end of PZ, behind PZCtrl, and is not grouped with the first
    // two. The list still finds it as [2], because it selects children by name and not by
    // adjacency.
    EXPECT_EQ(ChildNames(pz), QStringList({"PZWartosc", "PZWartosc", "PZWiersz", "PZCtrl", "PZWartosc"}));
    EXPECT_EQ(pz.PZWartosc()[2].NumerPZ(), QStringLiteral("PZ 3"));
    EXPECT_EQ(jpk.Magazyn(), QStringLiteral("-wszystkie-"));
}

// The binding does not sort fields into a schema sequence, so code that fills a row must call the
// setters in the order the file needs.
TEST(JpkMag1Binding, ElementsOfADocumentComeInTheOrderOfFirstTouch)
{
    XmlDocument document;
    // The root and section objects are temporaries here. The row stays usable after they are gone,
    // because the elements belong to the document.
    TXMLRWWartosc rw = NewJpkMag1(document).RW().RWWartosc().Add();
    rw.set_WartoscRW(QStringLiteral("4.26"));
    rw.set_NumerRW(QStringLiteral("WW 1"));
    rw.set_DokadRW(QStringLiteral("Produkcja"));
    EXPECT_EQ(ChildNames(rw), QStringList({"WartoscRW", "NumerRW", "DokadRW"}));
    // A read of an element never written adds it empty.
    EXPECT_EQ(rw.SkadRW(), QString());
    // This check has to follow the read of SkadRW above: before it the row had three children, and
    // the getter itself appended the fourth. Reading an optional field therefore changes what is
    // written out.
    EXPECT_EQ(ChildNames(rw).last(), QStringLiteral("SkadRW"));
    XmlDocument other;
    // A second document gives the WZ line a root of its own, apart from the RW section above.
    TXMLWZWiersz line = NewJpkMag1(other).WZ().WZWiersz().Add();
    line.set_IloscWydanaWZ(QStringLiteral("12.5"));
    EXPECT_EQ(line.IloscWydanaWZ(), QStringLiteral("12.5"));
}

// The whole output is compared as text, so a change in order, prefixes, escaping or line ends
// fails here.
TEST(JpkMag1Binding, OnlyTheCompanysIdentificationAndAddressArePrefixedEtdDeclaredOnce)
{
    XmlDocument document;
    TXMLJPK jpk = NewJpkMag1(document);
    // The form code carries two attributes and its own text, which is why it has an object of its
    // own instead of a plain text setter on the header.
    TXMLKodFormularza kod = jpk.Naglowek().KodFormularza();
    kod.set_KodSystemowy(QStringLiteral("JPK_MAG (1)"));
    kod.set_WersjaSchemy(QStringLiteral("1-0"));
    kod.set_Text(QStringLiteral("JPK_MAG"));
    jpk.Naglowek().set_WariantFormularza(1);
    TXMLTIdentyfikatorOsobyNiefizycznej id = jpk.Podmiot1().IdentyfikatorPodmiotu();
    id.set_NIP(QStringLiteral("1234563218"));
    // AdresPodmiotu() is called twice in a row and must return the same element: the expected text
    // has one AdresPodmiotu holding both KodKraju and Gmina.
    jpk.Podmiot1().AdresPodmiotu().set_KodKraju(QStringLiteral("PL"));
    jpk.Podmiot1().AdresPodmiotu().set_Gmina(QStringLiteral("Łódź"));
    jpk.set_Magazyn(QStringLiteral("Główny"));
    TXMLWZ wz = jpk.WZ();
    // The ampersand and angle brackets must come out as entities, while the Polish letters and
    // typographic quotes stay as they are in UTF-8.
    wz.WZWartosc().Add().set_OdbiorcaWZ(QStringLiteral("Zakład „Ćma” & <Syn>"));
    wz.WZWiersz().Add().set_Numer2WZ(QStringLiteral("WZ 1"));
    wz.WZCtrl().set_SumaWZ(QStringLiteral("0.00"));

    const QString text = QString::fromUtf8(document.ToBytes());
    EXPECT_EQ(text,
              QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                             "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03093/\" "
                             "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/\">"
                             "<Naglowek><KodFormularza kodSystemowy=\"JPK_MAG (1)\" wersjaSchemy=\"1-0\">JPK_MAG"
                             "</KodFormularza><WariantFormularza>1</WariantFormularza></Naglowek>"
                             "<Podmiot1><IdentyfikatorPodmiotu><etd:NIP>1234563218</etd:NIP></IdentyfikatorPodmiotu>"
                             "<AdresPodmiotu><etd:KodKraju>PL</etd:KodKraju><etd:Gmina>Łódź</etd:Gmina></AdresPodmiotu>"
                             "</Podmiot1><Magazyn>Główny</Magazyn>"
                             "<WZ><WZWartosc><OdbiorcaWZ>Zakład „Ćma” &amp; &lt;Syn&gt;</OdbiorcaWZ></WZWartosc>"
                             "<WZWiersz><Numer2WZ>WZ 1</Numer2WZ></WZWiersz><WZCtrl><SumaWZ>0.00</SumaWZ></WZCtrl></WZ>"
                             "</JPK>\r\n"));
    // The two are the default namespace and etd, both on the root. A declaration repeated on NIP,
    // KodKraju or Gmina would raise the count.
    EXPECT_EQ(text.count(QStringLiteral("xmlns")), 2);
    EXPECT_EQ(wz.NamespaceUri(), JpkMag1Namespace);
    // The identification element itself belongs to the file's namespace and has no prefix. Only
    // what is created below it uses the etd namespace, which the next check reads through
    // ChildNamespaceUri.
    EXPECT_EQ(id.NamespaceUri(), JpkMag1Namespace);
    EXPECT_EQ(id.ChildNamespaceUri(), EtdNamespace.Uri);
}

} // namespace SchematJPKMag1
