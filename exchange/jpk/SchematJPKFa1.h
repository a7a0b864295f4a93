/*
 * Gives typed access to the XML tree of one JPK_FA file. NewJpkFa1 replaces the caller's document
 * and returns its root as a TXMLJPK; the root hands out the header, the company, the invoices, the
 * lines and the two control elements. The classes declare no fields: each accessor passes its
 * value to or from the element or attribute it names, so the document is the one shared state.
 * Nothing here formats, counts or adds up, and the order of the calls decides the order of the
 * elements, so both are left to the writer.
 */
#pragma once

// The binding of the sales invoice file (JPK_FA, variant 1, schema version
// 1-0). The root JPK is in the file's namespace, declared as the default
// namespace: its elements are unprefixed. The children of the company's
// IdentyfikatorPodmiotu and AdresPodmiotu are the shared etd types
// (SchematEtd2016.h), prefixed etd and declared once on the root. Elements
// appear in the order the writer first touches them, so the writer goes
// through the tree in schema order, adds every invoice before FakturaCtrl
// and every line before FakturaWierszCtrl. The program only writes these
// files; the ministry's schema in exchange/jpk/schemas/JPK_FA1/ is the
// structure every written file is checked against.
//
// The classes carry the names of the schema's types, as the other files'
// bindings do; they live in a namespace of their own so that several files'
// bindings meet in one program.

#include "exchange/jpk/SchematEtd2016.h"
#include "exchange/jpk/SchematJPK2016.h"
#include "exchange/xml/XmlBinding.h"

namespace SchematJPKFa1 {

// The namespace of the schema's elements.
inline const QString JpkFa1Namespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03095/");
// The root's tag as written: unprefixed, in the default namespace.
inline const QString JpkFa1RootTag = QStringLiteral("JPK");

using ::TXMLTAdresPolski;
using ::TXMLTIdentyfikatorOsobyNiefizycznej;
// The form code ("JPK_FA"), the header type and the company block of the
// structures of 2016-03-09.
using SchematJPK2016::TXMLKodFormularza;
using SchematJPK2016::TXMLPodmiot1;
using SchematJPK2016::TXMLTNaglowek;

// The file's header: the header type, extended by nothing.
class TXMLNaglowek : public TXMLTNaglowek {
public:
    using TXMLTNaglowek::TXMLTNaglowek;
};

// One invoice: amounts and dates are text the writer formats; the flags
// are Booleans ("true" / "false").
class TXMLFaktura : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // An attribute of the Faktura element itself, not a child, so it has no part in the order of
    // the elements.
    QString Typ() const { return GetAttribute(QStringLiteral("typ")); }
    // From here on each getter reads the child of the same name. The name is spelt out again in
    // the matching setter, and the two literals must stay equal: with a typing slip in one of them
    // the program still compiles, but it writes one element and reads another.
    QString P_1() const { return GetText(QStringLiteral("P_1")); }
    QString P_2A() const { return GetText(QStringLiteral("P_2A")); }
    QString P_3A() const { return GetText(QStringLiteral("P_3A")); }
    QString P_3B() const { return GetText(QStringLiteral("P_3B")); }
    QString P_3C() const { return GetText(QStringLiteral("P_3C")); }
    QString P_3D() const { return GetText(QStringLiteral("P_3D")); }
    QString P_4A() const { return GetText(QStringLiteral("P_4A")); }
    QString P_4B() const { return GetText(QStringLiteral("P_4B")); }
    QString P_5A() const { return GetText(QStringLiteral("P_5A")); }
    QString P_5B() const { return GetText(QStringLiteral("P_5B")); }
    QString P_6() const { return GetText(QStringLiteral("P_6")); }
    // P_13_n and P_14_n alternate by number, for the numbers 1 to 5, instead of forming two runs.
    QString P_13_1() const { return GetText(QStringLiteral("P_13_1")); }
    QString P_14_1() const { return GetText(QStringLiteral("P_14_1")); }
    QString P_13_2() const { return GetText(QStringLiteral("P_13_2")); }
    QString P_14_2() const { return GetText(QStringLiteral("P_14_2")); }
    QString P_13_3() const { return GetText(QStringLiteral("P_13_3")); }
    QString P_14_3() const { return GetText(QStringLiteral("P_14_3")); }
    QString P_13_4() const { return GetText(QStringLiteral("P_13_4")); }
    QString P_14_4() const { return GetText(QStringLiteral("P_14_4")); }
    QString P_13_5() const { return GetText(QStringLiteral("P_13_5")); }
    QString P_14_5() const { return GetText(QStringLiteral("P_14_5")); }
    // P_13_6 and P_13_7 stand alone: there is no P_14_6 or P_14_7 to go with them.
    QString P_13_6() const { return GetText(QStringLiteral("P_13_6")); }
    QString P_13_7() const { return GetText(QStringLiteral("P_13_7")); }
    QString P_15() const { return GetText(QStringLiteral("P_15")); }
    // A bool has only two values, so the result alone does not tell a caller whether the element
    // was there at all.
    bool P_16() const { return GetBool(QStringLiteral("P_16")); }
    bool P_17() const { return GetBool(QStringLiteral("P_17")); }
    bool P_18() const { return GetBool(QStringLiteral("P_18")); }
    bool P_19() const { return GetBool(QStringLiteral("P_19")); }
    QString P_19A() const { return GetText(QStringLiteral("P_19A")); }
    QString P_19B() const { return GetText(QStringLiteral("P_19B")); }
    QString P_19C() const { return GetText(QStringLiteral("P_19C")); }
    bool P_20() const { return GetBool(QStringLiteral("P_20")); }
    QString P_20A() const { return GetText(QStringLiteral("P_20A")); }
    QString P_20B() const { return GetText(QStringLiteral("P_20B")); }
    bool P_21() const { return GetBool(QStringLiteral("P_21")); }
    QString P_21A() const { return GetText(QStringLiteral("P_21A")); }
    QString P_21B() const { return GetText(QStringLiteral("P_21B")); }
    QString P_21C() const { return GetText(QStringLiteral("P_21C")); }
    // Unlike the groups 19, 20 and 21, this one has no flag of its own: there is no P_22, only the
    // three texts.
    QString P_22A() const { return GetText(QStringLiteral("P_22A")); }
    QString P_22B() const { return GetText(QStringLiteral("P_22B")); }
    QString P_22C() const { return GetText(QStringLiteral("P_22C")); }
    bool P_23() const { return GetBool(QStringLiteral("P_23")); }
    bool P_106E_2() const { return GetBool(QStringLiteral("P_106E_2")); }
    bool P_106E_3() const { return GetBool(QStringLiteral("P_106E_3")); }
    QString P_106E_3A() const { return GetText(QStringLiteral("P_106E_3A")); }
    QString RodzajFaktury() const { return GetText(QStringLiteral("RodzajFaktury")); }
    QString PrzyczynaKorekty() const { return GetText(QStringLiteral("PrzyczynaKorekty")); }
    QString NrFaKorygowanej() const { return GetText(QStringLiteral("NrFaKorygowanej")); }
    QString OkresFaKorygowanej() const { return GetText(QStringLiteral("OkresFaKorygowanej")); }
    QString ZALZaplata() const { return GetText(QStringLiteral("ZALZaplata")); }
    QString ZALPodatek() const { return GetText(QStringLiteral("ZALPodatek")); }
    // Can be called at any point while the invoice is filled in, since XML gives the order of
    // attributes no meaning; the element setters below do not have this freedom.
    void set_Typ(const QString& Value) { SetAttribute(QStringLiteral("typ"), Value); }
    // The setters are declared in the order the writer is to call them. The first call for a name
    // fixes the element's place among its siblings; a later call for the same name cannot be used
    // to move it.
    void set_P_1(const QString& Value) { SetText(QStringLiteral("P_1"), Value); }
    void set_P_2A(const QString& Value) { SetText(QStringLiteral("P_2A"), Value); }
    void set_P_3A(const QString& Value) { SetText(QStringLiteral("P_3A"), Value); }
    void set_P_3B(const QString& Value) { SetText(QStringLiteral("P_3B"), Value); }
    void set_P_3C(const QString& Value) { SetText(QStringLiteral("P_3C"), Value); }
    void set_P_3D(const QString& Value) { SetText(QStringLiteral("P_3D"), Value); }
    void set_P_4A(const QString& Value) { SetText(QStringLiteral("P_4A"), Value); }
    void set_P_4B(const QString& Value) { SetText(QStringLiteral("P_4B"), Value); }
    void set_P_5A(const QString& Value) { SetText(QStringLiteral("P_5A"), Value); }
    void set_P_5B(const QString& Value) { SetText(QStringLiteral("P_5B"), Value); }
    void set_P_6(const QString& Value) { SetText(QStringLiteral("P_6"), Value); }
    // Go up by number, each P_13_n followed by its P_14_n. Setting P_13_1, P_13_2, P_14_1 on a new
    // invoice leaves the elements in just that order, with P_14_1 too late for the schema.
    void set_P_13_1(const QString& Value) { SetText(QStringLiteral("P_13_1"), Value); }
    void set_P_14_1(const QString& Value) { SetText(QStringLiteral("P_14_1"), Value); }
    void set_P_13_2(const QString& Value) { SetText(QStringLiteral("P_13_2"), Value); }
    void set_P_14_2(const QString& Value) { SetText(QStringLiteral("P_14_2"), Value); }
    void set_P_13_3(const QString& Value) { SetText(QStringLiteral("P_13_3"), Value); }
    void set_P_14_3(const QString& Value) { SetText(QStringLiteral("P_14_3"), Value); }
    void set_P_13_4(const QString& Value) { SetText(QStringLiteral("P_13_4"), Value); }
    void set_P_14_4(const QString& Value) { SetText(QStringLiteral("P_14_4"), Value); }
    void set_P_13_5(const QString& Value) { SetText(QStringLiteral("P_13_5"), Value); }
    void set_P_14_5(const QString& Value) { SetText(QStringLiteral("P_14_5"), Value); }
    void set_P_13_6(const QString& Value) { SetText(QStringLiteral("P_13_6"), Value); }
    void set_P_13_7(const QString& Value) { SetText(QStringLiteral("P_13_7"), Value); }
    void set_P_15(const QString& Value) { SetText(QStringLiteral("P_15"), Value); }
    // Takes a bool so that the caller need not know the spelling of the XML text. False is a value
    // to be stated too, written as "false", so a flag that does not apply is set to false and not
    // passed over.
    void set_P_16(bool Value) { SetBool(QStringLiteral("P_16"), Value); }
    void set_P_17(bool Value) { SetBool(QStringLiteral("P_17"), Value); }
    void set_P_18(bool Value) { SetBool(QStringLiteral("P_18"), Value); }
    // Writes the flag and nothing else. P_19A to P_19C are neither filled nor removed by it, so
    // the writer must keep the flag and the texts in agreement; the same holds for P_20 and P_21
    // with their texts.
    void set_P_19(bool Value) { SetBool(QStringLiteral("P_19"), Value); }
    void set_P_19A(const QString& Value) { SetText(QStringLiteral("P_19A"), Value); }
    void set_P_19B(const QString& Value) { SetText(QStringLiteral("P_19B"), Value); }
    void set_P_19C(const QString& Value) { SetText(QStringLiteral("P_19C"), Value); }
    void set_P_20(bool Value) { SetBool(QStringLiteral("P_20"), Value); }
    void set_P_20A(const QString& Value) { SetText(QStringLiteral("P_20A"), Value); }
    void set_P_20B(const QString& Value) { SetText(QStringLiteral("P_20B"), Value); }
    void set_P_21(bool Value) { SetBool(QStringLiteral("P_21"), Value); }
    void set_P_21A(const QString& Value) { SetText(QStringLiteral("P_21A"), Value); }
    void set_P_21B(const QString& Value) { SetText(QStringLiteral("P_21B"), Value); }
    void set_P_21C(const QString& Value) { SetText(QStringLiteral("P_21C"), Value); }
    void set_P_22A(const QString& Value) { SetText(QStringLiteral("P_22A"), Value); }
    void set_P_22B(const QString& Value) { SetText(QStringLiteral("P_22B"), Value); }
    void set_P_22C(const QString& Value) { SetText(QStringLiteral("P_22C"), Value); }
    void set_P_23(bool Value) { SetBool(QStringLiteral("P_23"), Value); }
    void set_P_106E_2(bool Value) { SetBool(QStringLiteral("P_106E_2"), Value); }
    void set_P_106E_3(bool Value) { SetBool(QStringLiteral("P_106E_3"), Value); }
    // Text that goes with the flag P_106E_3 set just before it; this setter does not look at the
    // flag.
    void set_P_106E_3A(const QString& Value) { SetText(QStringLiteral("P_106E_3A"), Value); }
    // The kind of invoice is plain text here, not an enumeration, so the compiler catches no wrong
    // value; it comes to light when the file is checked against the schema.
    void set_RodzajFaktury(const QString& Value) { SetText(QStringLiteral("RodzajFaktury"), Value); }
    // This and the next two setters concern a correcting invoice. For other invoices leave them
    // uncalled, since a call touches the element and so gives it a place in the file.
    void set_PrzyczynaKorekty(const QString& Value) { SetText(QStringLiteral("PrzyczynaKorekty"), Value); }
    void set_NrFaKorygowanej(const QString& Value) { SetText(QStringLiteral("NrFaKorygowanej"), Value); }
    void set_OkresFaKorygowanej(const QString& Value) { SetText(QStringLiteral("OkresFaKorygowanej"), Value); }
    void set_ZALZaplata(const QString& Value) { SetText(QStringLiteral("ZALZaplata"), Value); }
    void set_ZALPodatek(const QString& Value) { SetText(QStringLiteral("ZALPodatek"), Value); }
};

// The count and the gross total of the invoices.
class TXMLFakturaCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaFaktur() const { return GetText(QStringLiteral("LiczbaFaktur")); }
    QString WartoscFaktur() const { return GetText(QStringLiteral("WartoscFaktur")); }
    // The number of Faktura elements, worked out by the writer; the collection is not consulted.
    // With three invoices of 100.00, 50.00 and -20.00 gross the count is "3".
    void set_LiczbaFaktur(const QString& Value) { SetText(QStringLiteral("LiczbaFaktur"), Value); }
    // The signed sum, so a negative correction lowers it: the same three invoices give "130.00".
    // It should be added up from the amounts as written, or rounding can make it differ from the
    // invoices in the file.
    void set_WartoscFaktur(const QString& Value) { SetText(QStringLiteral("WartoscFaktur"), Value); }
};

// The VAT rates of the period, as fractions.
class TXMLStawkiPodatku : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString Stawka1() const { return GetText(QStringLiteral("Stawka1")); }
    QString Stawka2() const { return GetText(QStringLiteral("Stawka2")); }
    QString Stawka3() const { return GetText(QStringLiteral("Stawka3")); }
    QString Stawka4() const { return GetText(QStringLiteral("Stawka4")); }
    QString Stawka5() const { return GetText(QStringLiteral("Stawka5")); }
    // A fraction, not a percentage: a rate of 23 percent is "0.23", not "23".
    void set_Stawka1(const QString& Value) { SetText(QStringLiteral("Stawka1"), Value); }
    void set_Stawka2(const QString& Value) { SetText(QStringLiteral("Stawka2"), Value); }
    void set_Stawka3(const QString& Value) { SetText(QStringLiteral("Stawka3"), Value); }
    void set_Stawka4(const QString& Value) { SetText(QStringLiteral("Stawka4"), Value); }
    void set_Stawka5(const QString& Value) { SetText(QStringLiteral("Stawka5"), Value); }
};

// One line of an invoice (all lines come after all invoices).
class TXMLFakturaWiersz : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString Typ() const { return GetAttribute(QStringLiteral("typ")); }
    // Lines are children of the root, beside the invoices and not inside them, so a line's place
    // does not tell which invoice it belongs to. This value does, by repeating the invoice's P_2A.
    QString P_2B() const { return GetText(QStringLiteral("P_2B")); }
    QString P_7() const { return GetText(QStringLiteral("P_7")); }
    QString P_8A() const { return GetText(QStringLiteral("P_8A")); }
    QString P_8B() const { return GetText(QStringLiteral("P_8B")); }
    QString P_9A() const { return GetText(QStringLiteral("P_9A")); }
    QString P_9B() const { return GetText(QStringLiteral("P_9B")); }
    QString P_10() const { return GetText(QStringLiteral("P_10")); }
    QString P_11() const { return GetText(QStringLiteral("P_11")); }
    QString P_11A() const { return GetText(QStringLiteral("P_11A")); }
    QString P_12() const { return GetText(QStringLiteral("P_12")); }
    void set_Typ(const QString& Value) { SetAttribute(QStringLiteral("typ"), Value); }
    // Must be the same text as was given to set_P_2A of the invoice; a difference in spacing or
    // case would leave the line without its invoice, and nothing here compares the two.
    void set_P_2B(const QString& Value) { SetText(QStringLiteral("P_2B"), Value); }
    void set_P_7(const QString& Value) { SetText(QStringLiteral("P_7"), Value); }
    void set_P_8A(const QString& Value) { SetText(QStringLiteral("P_8A"), Value); }
    void set_P_8B(const QString& Value) { SetText(QStringLiteral("P_8B"), Value); }
    void set_P_9A(const QString& Value) { SetText(QStringLiteral("P_9A"), Value); }
    void set_P_9B(const QString& Value) { SetText(QStringLiteral("P_9B"), Value); }
    void set_P_10(const QString& Value) { SetText(QStringLiteral("P_10"), Value); }
    void set_P_11(const QString& Value) { SetText(QStringLiteral("P_11"), Value); }
    // P_11A comes between P_11 and P_12, so when a line has it, set it before P_12.
    void set_P_11A(const QString& Value) { SetText(QStringLiteral("P_11A"), Value); }
    void set_P_12(const QString& Value) { SetText(QStringLiteral("P_12"), Value); }
};

// The count and the net total of the lines.
class TXMLFakturaWierszCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaWierszyFaktur() const { return GetText(QStringLiteral("LiczbaWierszyFaktur")); }
    QString WartoscWierszyFaktur() const { return GetText(QStringLiteral("WartoscWierszyFaktur")); }
    // Counts the lines of all invoices together: two invoices with 2 and 3 lines give "5".
    void set_LiczbaWierszyFaktur(const QString& Value) { SetText(QStringLiteral("LiczbaWierszyFaktur"), Value); }
    // Built from the net line values, so it is not expected to match WartoscFaktur, which is
    // gross.
    void set_WartoscWierszyFaktur(const QString& Value) { SetText(QStringLiteral("WartoscWierszyFaktur"), Value); }
};

using TXMLFakturaList = kel::xml::XmlCollection<TXMLFaktura>;
using TXMLFakturaWierszList = kel::xml::XmlCollection<TXMLFakturaWiersz>;

// The root. Both collections are hosted by the root itself: Add appends an
// item at the end of the root.
class TXMLJPK : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // The first child to touch on a new root, so that it stands ahead of everything else.
    TXMLNaglowek Naglowek() const { return ChildNode<TXMLNaglowek>(QStringLiteral("Naglowek")); }
    TXMLPodmiot1 Podmiot1() const { return ChildNode<TXMLPodmiot1>(QStringLiteral("Podmiot1")); }
    // A list object is made on each call from the root and the tag. The invoices lie directly
    // under the root, with no element wrapped around them.
    TXMLFakturaList Faktura() const { return TXMLFakturaList(*this, QStringLiteral("Faktura")); }
    // Touch this only after the last invoice. Adding an invoice, touching FakturaCtrl and adding
    // another gives Faktura, FakturaCtrl, Faktura, because Add goes to the end of the root and
    // does not look for the earlier invoices.
    TXMLFakturaCtrl FakturaCtrl() const { return ChildNode<TXMLFakturaCtrl>(QStringLiteral("FakturaCtrl")); }
    // Belongs between FakturaCtrl and the first line, so fill it in before anything is added to
    // FakturaWiersz.
    TXMLStawkiPodatku StawkiPodatku() const { return ChildNode<TXMLStawkiPodatku>(QStringLiteral("StawkiPodatku")); }
    // Hosted by the root like Faktura, and told apart from it by the tag alone. Once the first
    // line is added, no invoice can be added in its proper place.
    TXMLFakturaWierszList FakturaWiersz() const { return TXMLFakturaWierszList(*this, QStringLiteral("FakturaWiersz")); }
    // Closes the file: it comes after the last line, when the count and the net total are known.
    TXMLFakturaWierszCtrl FakturaWierszCtrl() const
    {
        return ChildNode<TXMLFakturaWierszCtrl>(QStringLiteral("FakturaWierszCtrl"));
    }
};

// A new document (declaration version "1.0") with its root bound.
inline TXMLJPK NewJpkFa1(kel::xml::XmlDocument& Document)
{
    // Has to come before BindRoot, so that the root is bound in the new document. The parameter is
    // a reference: whatever the caller's object held before is replaced.
    Document = kel::xml::XmlDocument::New();
    // The tag has no prefix, so the namespace must be passed along with it; the unprefixed
    // children are then found and created in the root's namespace. The caller gets the root to
    // fill in, starting with Naglowek.
    return Document.BindRoot<TXMLJPK>(JpkFa1RootTag, JpkFa1Namespace);
}

} // namespace SchematJPKFa1
