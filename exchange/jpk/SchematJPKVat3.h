/*
 * Gives the writer typed access to a single XML document. Each class is a thin view of one element
 * and declares no data members: getters read a text or attribute, setters write it, and accessors
 * that return a node lead one level down. Work starts at NewJpkVat3, which hands back the root,
 * and goes on to the header, the company, the rows and the control elements. Apart from one small
 * integer, values pass through as the caller's strings, so formatting, numbering and totals are
 * the writer's job. SchematJPKVat2 builds on the row and control classes, so a change to them
 * reaches both variants.
 */
#pragma once

// The binding of the VAT register file (JPK_VAT, variant 3, schema version
// 1-1). The root is tns:JPK in the file's namespace, declared once on the
// root under the prefix tns; every element below takes the same prefix and
// namespace, the two attributes of KodFormularza have none. Elements appear
// in the order the writer first touches them, so the writer goes through
// the tree in schema order and adds every row of a register before its
// control element (a row added later lands after it). The program only
// writes these files; the ministry's schema in exchange/jpk/schemas/JPK_VAT3/
// is the structure every written file is checked against.

#include "exchange/xml/XmlBinding.h"

// The namespace of the schema's elements.
inline const QString JpkVat3Namespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2017/11/13/1113/");
// The root's tag as written.
inline const QString JpkVat3RootTag = QStringLiteral("tns:JPK");

// The form code: own text "JPK_VAT" and two attributes.
class TXMLKodFormularza : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString KodSystemowy() const { return GetAttribute(QStringLiteral("kodSystemowy")); }
    QString WersjaSchemy() const { return GetAttribute(QStringLiteral("wersjaSchemy")); }
    // XML names are case-sensitive: the attribute starts with a small k although the method has a
    // capital one. A slip in the literal still compiles and would write a different attribute.
    void set_KodSystemowy(const QString& Value) { SetAttribute(QStringLiteral("kodSystemowy"), Value); }
    void set_WersjaSchemy(const QString& Value) { SetAttribute(QStringLiteral("wersjaSchemy"), Value); }
};

// The file's header. KodFormularza is a node with attributes; the other children are plain values
// read and written by element name. The compiler accepts the setters in any order, but the order
// of the first calls becomes the order in the file, so call them in the sequence declared here,
// from KodFormularza to NazwaSystemu.
class TXMLTNaglowek : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // Returned as a node because its text and its attributes are set separately. The writer has to
    // touch it before the first setter below, or it lands behind the element that setter creates.
    TXMLKodFormularza KodFormularza() const { return ChildNode<TXMLKodFormularza>(QStringLiteral("KodFormularza")); }
    // A signed byte: empty text reads 0.
    qint8 WariantFormularza() const { return GetInt8(QStringLiteral("WariantFormularza")); }
    QString CelZlozenia() const { return GetText(QStringLiteral("CelZlozenia")); }
    // The dates are strings, not QDate or QDateTime: nothing here converts or checks them, so the
    // caller supplies the text exactly as it should stand in the file.
    QString DataWytworzeniaJPK() const { return GetText(QStringLiteral("DataWytworzeniaJPK")); }
    QString DataOd() const { return GetText(QStringLiteral("DataOd")); }
    QString DataDo() const { return GetText(QStringLiteral("DataDo")); }
    QString NazwaSystemu() const { return GetText(QStringLiteral("NazwaSystemu")); }
    // The parameter is a signed byte, from -128 to 127. A wider integer is narrowed before the
    // call without an error: 300 would arrive as 44 (300 - 256).
    void set_WariantFormularza(qint8 Value) { SetInt8(QStringLiteral("WariantFormularza"), Value); }
    void set_CelZlozenia(const QString& Value) { SetText(QStringLiteral("CelZlozenia"), Value); }
    void set_DataWytworzeniaJPK(const QString& Value) { SetText(QStringLiteral("DataWytworzeniaJPK"), Value); }
    void set_DataOd(const QString& Value) { SetText(QStringLiteral("DataOd"), Value); }
    void set_DataDo(const QString& Value) { SetText(QStringLiteral("DataDo"), Value); }
    void set_NazwaSystemu(const QString& Value) { SetText(QStringLiteral("NazwaSystemu"), Value); }
};

// The company that files, with its data as direct text children. Variant 2 splits the company into
// IdentyfikatorPodmiotu and AdresPodmiotu instead, so SchematJPKVat2 declares its own class of
// this name and does not reuse this one.
class TXMLPodmiot1 : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString NIP() const { return GetText(QStringLiteral("NIP")); }
    QString PelnaNazwa() const { return GetText(QStringLiteral("PelnaNazwa")); }
    QString Email() const { return GetText(QStringLiteral("Email")); }
    void set_NIP(const QString& Value) { SetText(QStringLiteral("NIP"), Value); }
    void set_PelnaNazwa(const QString& Value) { SetText(QStringLiteral("PelnaNazwa"), Value); }
    void set_Email(const QString& Value) { SetText(QStringLiteral("Email"), Value); }
};

// One row of the sales register; amounts are text the writer formats.
class TXMLSprzedazWiersz : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // The row's number is text the caller supplies; the row does not work out its own place in the
    // register.
    QString LpSprzedazy() const { return GetText(QStringLiteral("LpSprzedazy")); }
    QString NrKontrahenta() const { return GetText(QStringLiteral("NrKontrahenta")); }
    QString NazwaKontrahenta() const { return GetText(QStringLiteral("NazwaKontrahenta")); }
    QString AdresKontrahenta() const { return GetText(QStringLiteral("AdresKontrahenta")); }
    QString DowodSprzedazy() const { return GetText(QStringLiteral("DowodSprzedazy")); }
    QString DataWystawienia() const { return GetText(QStringLiteral("DataWystawienia")); }
    QString DataSprzedazy() const { return GetText(QStringLiteral("DataSprzedazy")); }
    // K_10 to K_39 are thirty separate texts without gaps. Since they are strings, the total for
    // the control element needs either a conversion by the caller or sums kept as numbers while
    // the rows are written.
    QString K_10() const { return GetText(QStringLiteral("K_10")); }
    QString K_11() const { return GetText(QStringLiteral("K_11")); }
    QString K_12() const { return GetText(QStringLiteral("K_12")); }
    QString K_13() const { return GetText(QStringLiteral("K_13")); }
    QString K_14() const { return GetText(QStringLiteral("K_14")); }
    QString K_15() const { return GetText(QStringLiteral("K_15")); }
    QString K_16() const { return GetText(QStringLiteral("K_16")); }
    QString K_17() const { return GetText(QStringLiteral("K_17")); }
    QString K_18() const { return GetText(QStringLiteral("K_18")); }
    QString K_19() const { return GetText(QStringLiteral("K_19")); }
    QString K_20() const { return GetText(QStringLiteral("K_20")); }
    QString K_21() const { return GetText(QStringLiteral("K_21")); }
    QString K_22() const { return GetText(QStringLiteral("K_22")); }
    QString K_23() const { return GetText(QStringLiteral("K_23")); }
    QString K_24() const { return GetText(QStringLiteral("K_24")); }
    QString K_25() const { return GetText(QStringLiteral("K_25")); }
    QString K_26() const { return GetText(QStringLiteral("K_26")); }
    QString K_27() const { return GetText(QStringLiteral("K_27")); }
    QString K_28() const { return GetText(QStringLiteral("K_28")); }
    QString K_29() const { return GetText(QStringLiteral("K_29")); }
    QString K_30() const { return GetText(QStringLiteral("K_30")); }
    QString K_31() const { return GetText(QStringLiteral("K_31")); }
    QString K_32() const { return GetText(QStringLiteral("K_32")); }
    QString K_33() const { return GetText(QStringLiteral("K_33")); }
    QString K_34() const { return GetText(QStringLiteral("K_34")); }
    QString K_35() const { return GetText(QStringLiteral("K_35")); }
    QString K_36() const { return GetText(QStringLiteral("K_36")); }
    QString K_37() const { return GetText(QStringLiteral("K_37")); }
    QString K_38() const { return GetText(QStringLiteral("K_38")); }
    QString K_39() const { return GetText(QStringLiteral("K_39")); }
    // The row of variant 2 inherits these setters and adds only the attribute typ, so renaming an
    // element here changes the files of both variants.
    void set_LpSprzedazy(const QString& Value) { SetText(QStringLiteral("LpSprzedazy"), Value); }
    void set_NrKontrahenta(const QString& Value) { SetText(QStringLiteral("NrKontrahenta"), Value); }
    void set_NazwaKontrahenta(const QString& Value) { SetText(QStringLiteral("NazwaKontrahenta"), Value); }
    void set_AdresKontrahenta(const QString& Value) { SetText(QStringLiteral("AdresKontrahenta"), Value); }
    void set_DowodSprzedazy(const QString& Value) { SetText(QStringLiteral("DowodSprzedazy"), Value); }
    void set_DataWystawienia(const QString& Value) { SetText(QStringLiteral("DataWystawienia"), Value); }
    void set_DataSprzedazy(const QString& Value) { SetText(QStringLiteral("DataSprzedazy"), Value); }
    // The first call for a field decides its place: K_20 set before K_19 would stand before it in
    // the row. Setting a field again finds the existing element and leaves it where it is.
    void set_K_10(const QString& Value) { SetText(QStringLiteral("K_10"), Value); }
    void set_K_11(const QString& Value) { SetText(QStringLiteral("K_11"), Value); }
    void set_K_12(const QString& Value) { SetText(QStringLiteral("K_12"), Value); }
    void set_K_13(const QString& Value) { SetText(QStringLiteral("K_13"), Value); }
    void set_K_14(const QString& Value) { SetText(QStringLiteral("K_14"), Value); }
    void set_K_15(const QString& Value) { SetText(QStringLiteral("K_15"), Value); }
    void set_K_16(const QString& Value) { SetText(QStringLiteral("K_16"), Value); }
    void set_K_17(const QString& Value) { SetText(QStringLiteral("K_17"), Value); }
    void set_K_18(const QString& Value) { SetText(QStringLiteral("K_18"), Value); }
    void set_K_19(const QString& Value) { SetText(QStringLiteral("K_19"), Value); }
    void set_K_20(const QString& Value) { SetText(QStringLiteral("K_20"), Value); }
    void set_K_21(const QString& Value) { SetText(QStringLiteral("K_21"), Value); }
    void set_K_22(const QString& Value) { SetText(QStringLiteral("K_22"), Value); }
    void set_K_23(const QString& Value) { SetText(QStringLiteral("K_23"), Value); }
    void set_K_24(const QString& Value) { SetText(QStringLiteral("K_24"), Value); }
    void set_K_25(const QString& Value) { SetText(QStringLiteral("K_25"), Value); }
    void set_K_26(const QString& Value) { SetText(QStringLiteral("K_26"), Value); }
    void set_K_27(const QString& Value) { SetText(QStringLiteral("K_27"), Value); }
    void set_K_28(const QString& Value) { SetText(QStringLiteral("K_28"), Value); }
    void set_K_29(const QString& Value) { SetText(QStringLiteral("K_29"), Value); }
    void set_K_30(const QString& Value) { SetText(QStringLiteral("K_30"), Value); }
    void set_K_31(const QString& Value) { SetText(QStringLiteral("K_31"), Value); }
    void set_K_32(const QString& Value) { SetText(QStringLiteral("K_32"), Value); }
    void set_K_33(const QString& Value) { SetText(QStringLiteral("K_33"), Value); }
    void set_K_34(const QString& Value) { SetText(QStringLiteral("K_34"), Value); }
    void set_K_35(const QString& Value) { SetText(QStringLiteral("K_35"), Value); }
    void set_K_36(const QString& Value) { SetText(QStringLiteral("K_36"), Value); }
    void set_K_37(const QString& Value) { SetText(QStringLiteral("K_37"), Value); }
    void set_K_38(const QString& Value) { SetText(QStringLiteral("K_38"), Value); }
    // The compiler cannot compare a method's name with its literal. The number 39 has to agree in
    // four places, the names and the literals of both getter and setter, and the same goes for the
    // other fields.
    void set_K_39(const QString& Value) { SetText(QStringLiteral("K_39"), Value); }
};

// Closes the sales register with its row count and its tax total. Both come from the caller and
// nothing here compares them with the rows, so a row added or dropped after they were worked out
// leaves them stale. SchematJPKVat2 uses this class unchanged.
class TXMLSprzedazCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaWierszySprzedazy() const { return GetText(QStringLiteral("LiczbaWierszySprzedazy")); }
    QString PodatekNalezny() const { return GetText(QStringLiteral("PodatekNalezny")); }
    void set_LiczbaWierszySprzedazy(const QString& Value) { SetText(QStringLiteral("LiczbaWierszySprzedazy"), Value); }
    void set_PodatekNalezny(const QString& Value) { SetText(QStringLiteral("PodatekNalezny"), Value); }
};

// One row of the purchase register.
class TXMLZakupWiersz : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // As in the sales row, the caller does the numbering. The two registers are separate
    // collections, so this number is independent of LpSprzedazy.
    QString LpZakupu() const { return GetText(QStringLiteral("LpZakupu")); }
    QString NrDostawcy() const { return GetText(QStringLiteral("NrDostawcy")); }
    QString NazwaDostawcy() const { return GetText(QStringLiteral("NazwaDostawcy")); }
    QString AdresDostawcy() const { return GetText(QStringLiteral("AdresDostawcy")); }
    QString DowodZakupu() const { return GetText(QStringLiteral("DowodZakupu")); }
    QString DataZakupu() const { return GetText(QStringLiteral("DataZakupu")); }
    QString DataWplywu() const { return GetText(QStringLiteral("DataWplywu")); }
    // Eight texts, K_43 to K_50. The numbers 40 to 42 belong to neither row class, so a loop over
    // field numbers cannot run straight on from the sales fields.
    QString K_43() const { return GetText(QStringLiteral("K_43")); }
    QString K_44() const { return GetText(QStringLiteral("K_44")); }
    QString K_45() const { return GetText(QStringLiteral("K_45")); }
    QString K_46() const { return GetText(QStringLiteral("K_46")); }
    QString K_47() const { return GetText(QStringLiteral("K_47")); }
    QString K_48() const { return GetText(QStringLiteral("K_48")); }
    QString K_49() const { return GetText(QStringLiteral("K_49")); }
    QString K_50() const { return GetText(QStringLiteral("K_50")); }
    void set_LpZakupu(const QString& Value) { SetText(QStringLiteral("LpZakupu"), Value); }
    void set_NrDostawcy(const QString& Value) { SetText(QStringLiteral("NrDostawcy"), Value); }
    void set_NazwaDostawcy(const QString& Value) { SetText(QStringLiteral("NazwaDostawcy"), Value); }
    void set_AdresDostawcy(const QString& Value) { SetText(QStringLiteral("AdresDostawcy"), Value); }
    void set_DowodZakupu(const QString& Value) { SetText(QStringLiteral("DowodZakupu"), Value); }
    void set_DataZakupu(const QString& Value) { SetText(QStringLiteral("DataZakupu"), Value); }
    void set_DataWplywu(const QString& Value) { SetText(QStringLiteral("DataWplywu"), Value); }
    void set_K_43(const QString& Value) { SetText(QStringLiteral("K_43"), Value); }
    void set_K_44(const QString& Value) { SetText(QStringLiteral("K_44"), Value); }
    void set_K_45(const QString& Value) { SetText(QStringLiteral("K_45"), Value); }
    void set_K_46(const QString& Value) { SetText(QStringLiteral("K_46"), Value); }
    void set_K_47(const QString& Value) { SetText(QStringLiteral("K_47"), Value); }
    void set_K_48(const QString& Value) { SetText(QStringLiteral("K_48"), Value); }
    void set_K_49(const QString& Value) { SetText(QStringLiteral("K_49"), Value); }
    void set_K_50(const QString& Value) { SetText(QStringLiteral("K_50"), Value); }
};

// Closes the purchase register as TXMLSprzedazCtrl closes the sales one, but under its own element
// names. The two classes are not interchangeable, and its values cover the purchase rows alone.
class TXMLZakupCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaWierszyZakupow() const { return GetText(QStringLiteral("LiczbaWierszyZakupow")); }
    QString PodatekNaliczony() const { return GetText(QStringLiteral("PodatekNaliczony")); }
    void set_LiczbaWierszyZakupow(const QString& Value) { SetText(QStringLiteral("LiczbaWierszyZakupow"), Value); }
    void set_PodatekNaliczony(const QString& Value) { SetText(QStringLiteral("PodatekNaliczony"), Value); }
};

using TXMLSprzedazWierszList = kel::xml::XmlCollection<TXMLSprzedazWiersz>;
using TXMLZakupWierszList = kel::xml::XmlCollection<TXMLZakupWiersz>;

// The root. The row collections are hosted by the root itself: Add appends
// a row at the end of the root.
class TXMLJPK : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    // The first use of each accessor on the root fixes the order of the file: Naglowek, Podmiot1,
    // the sales rows, SprzedazCtrl, the purchase rows, ZakupCtrl.
    TXMLTNaglowek Naglowek() const { return ChildNode<TXMLTNaglowek>(QStringLiteral("Naglowek")); }
    TXMLPodmiot1 Podmiot1() const { return ChildNode<TXMLPodmiot1>(QStringLiteral("Podmiot1")); }
    // No element encloses the rows: each SprzedazWiersz is a direct child of the root. Every call
    // makes a new list object from the root and the tag, and the tag is what keeps sales rows
    // apart from purchase rows.
    TXMLSprzedazWierszList SprzedazWiersz() const { return TXMLSprzedazWierszList(*this, QStringLiteral("SprzedazWiersz")); }
    // Ask for it after the last sales row and before the first purchase row. Two sales rows and
    // one purchase row then give SprzedazWiersz, SprzedazWiersz, SprzedazCtrl, ZakupWiersz,
    // ZakupCtrl.
    TXMLSprzedazCtrl SprzedazCtrl() const { return ChildNode<TXMLSprzedazCtrl>(QStringLiteral("SprzedazCtrl")); }
    TXMLZakupWierszList ZakupWiersz() const { return TXMLZakupWierszList(*this, QStringLiteral("ZakupWiersz")); }
    TXMLZakupCtrl ZakupCtrl() const { return ChildNode<TXMLZakupCtrl>(QStringLiteral("ZakupCtrl")); }
};

// A new document (declaration version "1.0") with its root bound.
inline TXMLJPK NewJpkVat3(kel::xml::XmlDocument& Document)
{
    // The document belongs to the caller. Whatever the reference held before is replaced, so pass
    // one whose content is no longer needed.
    Document = kel::xml::XmlDocument::New();
    // The prefix comes with the tag and the namespace with the second argument; together they
    // declare tns on the root. Variant 2 passes an unprefixed tag in the same place and so gets a
    // default namespace.
    return Document.BindRoot<TXMLJPK>(JpkVat3RootTag, JpkVat3Namespace);
}
