#pragma once

// The binding of the warehouse file (JPK_MAG, variant 1, schema version
// 1-0). The root JPK is in the file's namespace, declared as the default
// namespace: its elements are unprefixed. The children of the company's
// IdentyfikatorPodmiotu and AdresPodmiotu are the shared etd types
// (SchematEtd2016.h), prefixed etd and declared once on the root. After the
// header, the company and the warehouse come the four sections, receipts
// (PZ), issues (WZ), internal issues (RW) and moves (MM), each holding its
// documents, then their lines, then its control element. Elements appear
// in the order the writer first touches them, so the writer goes through
// the tree in schema order and adds every document and line of a section
// before its control element. Every value but the form variant and the
// purpose is text the writer formats. The program only writes these
// files; the ministry's schema in exchange/jpk/schemas/JPK_MAG1/ is the
// structure every written file is checked against.

#include "exchange/jpk/SchematEtd2016.h"
#include "exchange/jpk/SchematJPK2016.h"
#include "exchange/xml/XmlBinding.h"

namespace SchematJPKMag1 {

// The namespace of the schema's elements.
inline const QString JpkMag1Namespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/03/09/03093/");
// The root's tag as written: unprefixed, in the default namespace.
inline const QString JpkMag1RootTag = QStringLiteral("JPK");

using ::TXMLTAdresPolski;
using ::TXMLTIdentyfikatorOsobyNiefizycznej;
// The form code ("JPK_MAG"), the header type and the company block of the
// structures of 2016-03-09.
using SchematJPK2016::TXMLKodFormularza;
using SchematJPK2016::TXMLPodmiot1;
using SchematJPK2016::TXMLTNaglowek;

// ---- PZ: goods receipts ----

// One receipt: its number, date, value, date of receipt, supplier and the
// invoice it came with (both optional).
class TXMLPZWartosc : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString NumerPZ() const { return GetText(QStringLiteral("NumerPZ")); }
    QString DataPZ() const { return GetText(QStringLiteral("DataPZ")); }
    QString WartoscPZ() const { return GetText(QStringLiteral("WartoscPZ")); }
    QString DataOtrzymaniaPZ() const { return GetText(QStringLiteral("DataOtrzymaniaPZ")); }
    QString Dostawca() const { return GetText(QStringLiteral("Dostawca")); }
    QString NumerFaPZ() const { return GetText(QStringLiteral("NumerFaPZ")); }
    QString DataFaPZ() const { return GetText(QStringLiteral("DataFaPZ")); }
    void set_NumerPZ(const QString& Value) { SetText(QStringLiteral("NumerPZ"), Value); }
    void set_DataPZ(const QString& Value) { SetText(QStringLiteral("DataPZ"), Value); }
    void set_WartoscPZ(const QString& Value) { SetText(QStringLiteral("WartoscPZ"), Value); }
    void set_DataOtrzymaniaPZ(const QString& Value) { SetText(QStringLiteral("DataOtrzymaniaPZ"), Value); }
    void set_Dostawca(const QString& Value) { SetText(QStringLiteral("Dostawca"), Value); }
    void set_NumerFaPZ(const QString& Value) { SetText(QStringLiteral("NumerFaPZ"), Value); }
    void set_DataFaPZ(const QString& Value) { SetText(QStringLiteral("DataFaPZ"), Value); }
};

// One line of a document, tied to it by its number; all lines of a section
// come after all its documents.
class TXMLPZWiersz : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString Numer2PZ() const { return GetText(QStringLiteral("Numer2PZ")); }
    QString KodTowaruPZ() const { return GetText(QStringLiteral("KodTowaruPZ")); }
    QString NazwaTowaruPZ() const { return GetText(QStringLiteral("NazwaTowaruPZ")); }
    QString IloscPrzyjetaPZ() const { return GetText(QStringLiteral("IloscPrzyjetaPZ")); }
    QString JednostkaMiaryPZ() const { return GetText(QStringLiteral("JednostkaMiaryPZ")); }
    QString CenaJednPZ() const { return GetText(QStringLiteral("CenaJednPZ")); }
    QString WartoscPozycjiPZ() const { return GetText(QStringLiteral("WartoscPozycjiPZ")); }
    void set_Numer2PZ(const QString& Value) { SetText(QStringLiteral("Numer2PZ"), Value); }
    void set_KodTowaruPZ(const QString& Value) { SetText(QStringLiteral("KodTowaruPZ"), Value); }
    void set_NazwaTowaruPZ(const QString& Value) { SetText(QStringLiteral("NazwaTowaruPZ"), Value); }
    void set_IloscPrzyjetaPZ(const QString& Value) { SetText(QStringLiteral("IloscPrzyjetaPZ"), Value); }
    void set_JednostkaMiaryPZ(const QString& Value) { SetText(QStringLiteral("JednostkaMiaryPZ"), Value); }
    void set_CenaJednPZ(const QString& Value) { SetText(QStringLiteral("CenaJednPZ"), Value); }
    void set_WartoscPozycjiPZ(const QString& Value) { SetText(QStringLiteral("WartoscPozycjiPZ"), Value); }
};

// The count of the documents and the sum of their values.
class TXMLPZCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaPZ() const { return GetText(QStringLiteral("LiczbaPZ")); }
    QString SumaPZ() const { return GetText(QStringLiteral("SumaPZ")); }
    void set_LiczbaPZ(const QString& Value) { SetText(QStringLiteral("LiczbaPZ"), Value); }
    void set_SumaPZ(const QString& Value) { SetText(QStringLiteral("SumaPZ"), Value); }
};

using TXMLPZWartoscList = kel::xml::XmlCollection<TXMLPZWartosc>;
using TXMLPZWierszList = kel::xml::XmlCollection<TXMLPZWiersz>;

// The section: both collections are hosted by the section itself, so Add
// appends an item at the end of the section.
class TXMLPZ : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLPZWartoscList PZWartosc() const { return TXMLPZWartoscList(*this, QStringLiteral("PZWartosc")); }
    TXMLPZWierszList PZWiersz() const { return TXMLPZWierszList(*this, QStringLiteral("PZWiersz")); }
    TXMLPZCtrl PZCtrl() const { return ChildNode<TXMLPZCtrl>(QStringLiteral("PZCtrl")); }
};

// ---- WZ: goods issues ----

// One issue: its number, date, value, date of issue, recipient and the
// invoice it went with (both optional).
class TXMLWZWartosc : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString NumerWZ() const { return GetText(QStringLiteral("NumerWZ")); }
    QString DataWZ() const { return GetText(QStringLiteral("DataWZ")); }
    QString WartoscWZ() const { return GetText(QStringLiteral("WartoscWZ")); }
    QString DataWydaniaWZ() const { return GetText(QStringLiteral("DataWydaniaWZ")); }
    QString OdbiorcaWZ() const { return GetText(QStringLiteral("OdbiorcaWZ")); }
    QString NumerFaWZ() const { return GetText(QStringLiteral("NumerFaWZ")); }
    QString DataFaWZ() const { return GetText(QStringLiteral("DataFaWZ")); }
    void set_NumerWZ(const QString& Value) { SetText(QStringLiteral("NumerWZ"), Value); }
    void set_DataWZ(const QString& Value) { SetText(QStringLiteral("DataWZ"), Value); }
    void set_WartoscWZ(const QString& Value) { SetText(QStringLiteral("WartoscWZ"), Value); }
    void set_DataWydaniaWZ(const QString& Value) { SetText(QStringLiteral("DataWydaniaWZ"), Value); }
    void set_OdbiorcaWZ(const QString& Value) { SetText(QStringLiteral("OdbiorcaWZ"), Value); }
    void set_NumerFaWZ(const QString& Value) { SetText(QStringLiteral("NumerFaWZ"), Value); }
    void set_DataFaWZ(const QString& Value) { SetText(QStringLiteral("DataFaWZ"), Value); }
};

// One line of a document, tied to it by its number; all lines of a section
// come after all its documents.
class TXMLWZWiersz : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString Numer2WZ() const { return GetText(QStringLiteral("Numer2WZ")); }
    QString KodTowaruWZ() const { return GetText(QStringLiteral("KodTowaruWZ")); }
    QString NazwaTowaruWZ() const { return GetText(QStringLiteral("NazwaTowaruWZ")); }
    QString IloscWydanaWZ() const { return GetText(QStringLiteral("IloscWydanaWZ")); }
    QString JednostkaMiaryWZ() const { return GetText(QStringLiteral("JednostkaMiaryWZ")); }
    QString CenaJednWZ() const { return GetText(QStringLiteral("CenaJednWZ")); }
    QString WartoscPozycjiWZ() const { return GetText(QStringLiteral("WartoscPozycjiWZ")); }
    void set_Numer2WZ(const QString& Value) { SetText(QStringLiteral("Numer2WZ"), Value); }
    void set_KodTowaruWZ(const QString& Value) { SetText(QStringLiteral("KodTowaruWZ"), Value); }
    void set_NazwaTowaruWZ(const QString& Value) { SetText(QStringLiteral("NazwaTowaruWZ"), Value); }
    void set_IloscWydanaWZ(const QString& Value) { SetText(QStringLiteral("IloscWydanaWZ"), Value); }
    void set_JednostkaMiaryWZ(const QString& Value) { SetText(QStringLiteral("JednostkaMiaryWZ"), Value); }
    void set_CenaJednWZ(const QString& Value) { SetText(QStringLiteral("CenaJednWZ"), Value); }
    void set_WartoscPozycjiWZ(const QString& Value) { SetText(QStringLiteral("WartoscPozycjiWZ"), Value); }
};

// The count of the documents and the sum of their values.
class TXMLWZCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaWZ() const { return GetText(QStringLiteral("LiczbaWZ")); }
    QString SumaWZ() const { return GetText(QStringLiteral("SumaWZ")); }
    void set_LiczbaWZ(const QString& Value) { SetText(QStringLiteral("LiczbaWZ"), Value); }
    void set_SumaWZ(const QString& Value) { SetText(QStringLiteral("SumaWZ"), Value); }
};

using TXMLWZWartoscList = kel::xml::XmlCollection<TXMLWZWartosc>;
using TXMLWZWierszList = kel::xml::XmlCollection<TXMLWZWiersz>;

// The section: both collections are hosted by the section itself, so Add
// appends an item at the end of the section.
class TXMLWZ : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLWZWartoscList WZWartosc() const { return TXMLWZWartoscList(*this, QStringLiteral("WZWartosc")); }
    TXMLWZWierszList WZWiersz() const { return TXMLWZWierszList(*this, QStringLiteral("WZWiersz")); }
    TXMLWZCtrl WZCtrl() const { return ChildNode<TXMLWZCtrl>(QStringLiteral("WZCtrl")); }
};

// ---- RW: internal issues ----

// One internal issue: its number, date, value, date of issue and where the
// goods went from and to (both optional).
class TXMLRWWartosc : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString NumerRW() const { return GetText(QStringLiteral("NumerRW")); }
    QString DataRW() const { return GetText(QStringLiteral("DataRW")); }
    QString WartoscRW() const { return GetText(QStringLiteral("WartoscRW")); }
    QString DataWydaniaRW() const { return GetText(QStringLiteral("DataWydaniaRW")); }
    QString SkadRW() const { return GetText(QStringLiteral("SkadRW")); }
    QString DokadRW() const { return GetText(QStringLiteral("DokadRW")); }
    void set_NumerRW(const QString& Value) { SetText(QStringLiteral("NumerRW"), Value); }
    void set_DataRW(const QString& Value) { SetText(QStringLiteral("DataRW"), Value); }
    void set_WartoscRW(const QString& Value) { SetText(QStringLiteral("WartoscRW"), Value); }
    void set_DataWydaniaRW(const QString& Value) { SetText(QStringLiteral("DataWydaniaRW"), Value); }
    void set_SkadRW(const QString& Value) { SetText(QStringLiteral("SkadRW"), Value); }
    void set_DokadRW(const QString& Value) { SetText(QStringLiteral("DokadRW"), Value); }
};

// One line of a document, tied to it by its number; all lines of a section
// come after all its documents.
class TXMLRWWiersz : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString Numer2RW() const { return GetText(QStringLiteral("Numer2RW")); }
    QString KodTowaruRW() const { return GetText(QStringLiteral("KodTowaruRW")); }
    QString NazwaTowaruRW() const { return GetText(QStringLiteral("NazwaTowaruRW")); }
    QString IloscWydanaRW() const { return GetText(QStringLiteral("IloscWydanaRW")); }
    QString JednostkaMiaryRW() const { return GetText(QStringLiteral("JednostkaMiaryRW")); }
    QString CenaJednRW() const { return GetText(QStringLiteral("CenaJednRW")); }
    QString WartoscPozycjiRW() const { return GetText(QStringLiteral("WartoscPozycjiRW")); }
    void set_Numer2RW(const QString& Value) { SetText(QStringLiteral("Numer2RW"), Value); }
    void set_KodTowaruRW(const QString& Value) { SetText(QStringLiteral("KodTowaruRW"), Value); }
    void set_NazwaTowaruRW(const QString& Value) { SetText(QStringLiteral("NazwaTowaruRW"), Value); }
    void set_IloscWydanaRW(const QString& Value) { SetText(QStringLiteral("IloscWydanaRW"), Value); }
    void set_JednostkaMiaryRW(const QString& Value) { SetText(QStringLiteral("JednostkaMiaryRW"), Value); }
    void set_CenaJednRW(const QString& Value) { SetText(QStringLiteral("CenaJednRW"), Value); }
    void set_WartoscPozycjiRW(const QString& Value) { SetText(QStringLiteral("WartoscPozycjiRW"), Value); }
};

// The count of the documents and the sum of their values.
class TXMLRWCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaRW() const { return GetText(QStringLiteral("LiczbaRW")); }
    QString SumaRW() const { return GetText(QStringLiteral("SumaRW")); }
    void set_LiczbaRW(const QString& Value) { SetText(QStringLiteral("LiczbaRW"), Value); }
    void set_SumaRW(const QString& Value) { SetText(QStringLiteral("SumaRW"), Value); }
};

using TXMLRWWartoscList = kel::xml::XmlCollection<TXMLRWWartosc>;
using TXMLRWWierszList = kel::xml::XmlCollection<TXMLRWWiersz>;

// The section: both collections are hosted by the section itself, so Add
// appends an item at the end of the section.
class TXMLRW : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLRWWartoscList RWWartosc() const { return TXMLRWWartoscList(*this, QStringLiteral("RWWartosc")); }
    TXMLRWWierszList RWWiersz() const { return TXMLRWWierszList(*this, QStringLiteral("RWWiersz")); }
    TXMLRWCtrl RWCtrl() const { return ChildNode<TXMLRWCtrl>(QStringLiteral("RWCtrl")); }
};

// ---- MM: moves between warehouses ----

// One move: its number, date, value, date of issue and its source and
// target warehouse (both optional).
class TXMLMMWartosc : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString NumerMM() const { return GetText(QStringLiteral("NumerMM")); }
    QString DataMM() const { return GetText(QStringLiteral("DataMM")); }
    QString WartoscMM() const { return GetText(QStringLiteral("WartoscMM")); }
    QString DataWydaniaMM() const { return GetText(QStringLiteral("DataWydaniaMM")); }
    QString SkadMM() const { return GetText(QStringLiteral("SkadMM")); }
    QString DokadMM() const { return GetText(QStringLiteral("DokadMM")); }
    void set_NumerMM(const QString& Value) { SetText(QStringLiteral("NumerMM"), Value); }
    void set_DataMM(const QString& Value) { SetText(QStringLiteral("DataMM"), Value); }
    void set_WartoscMM(const QString& Value) { SetText(QStringLiteral("WartoscMM"), Value); }
    void set_DataWydaniaMM(const QString& Value) { SetText(QStringLiteral("DataWydaniaMM"), Value); }
    void set_SkadMM(const QString& Value) { SetText(QStringLiteral("SkadMM"), Value); }
    void set_DokadMM(const QString& Value) { SetText(QStringLiteral("DokadMM"), Value); }
};

// One line of a document, tied to it by its number; all lines of a section
// come after all its documents.
class TXMLMMWiersz : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString Numer2MM() const { return GetText(QStringLiteral("Numer2MM")); }
    QString KodTowaruMM() const { return GetText(QStringLiteral("KodTowaruMM")); }
    QString NazwaTowaruMM() const { return GetText(QStringLiteral("NazwaTowaruMM")); }
    QString IloscWydanaMM() const { return GetText(QStringLiteral("IloscWydanaMM")); }
    QString JednostkaMiaryMM() const { return GetText(QStringLiteral("JednostkaMiaryMM")); }
    QString CenaJednMM() const { return GetText(QStringLiteral("CenaJednMM")); }
    QString WartoscPozycjiMM() const { return GetText(QStringLiteral("WartoscPozycjiMM")); }
    void set_Numer2MM(const QString& Value) { SetText(QStringLiteral("Numer2MM"), Value); }
    void set_KodTowaruMM(const QString& Value) { SetText(QStringLiteral("KodTowaruMM"), Value); }
    void set_NazwaTowaruMM(const QString& Value) { SetText(QStringLiteral("NazwaTowaruMM"), Value); }
    void set_IloscWydanaMM(const QString& Value) { SetText(QStringLiteral("IloscWydanaMM"), Value); }
    void set_JednostkaMiaryMM(const QString& Value) { SetText(QStringLiteral("JednostkaMiaryMM"), Value); }
    void set_CenaJednMM(const QString& Value) { SetText(QStringLiteral("CenaJednMM"), Value); }
    void set_WartoscPozycjiMM(const QString& Value) { SetText(QStringLiteral("WartoscPozycjiMM"), Value); }
};

// The count of the documents and the sum of their values.
class TXMLMMCtrl : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString LiczbaMM() const { return GetText(QStringLiteral("LiczbaMM")); }
    QString SumaMM() const { return GetText(QStringLiteral("SumaMM")); }
    void set_LiczbaMM(const QString& Value) { SetText(QStringLiteral("LiczbaMM"), Value); }
    void set_SumaMM(const QString& Value) { SetText(QStringLiteral("SumaMM"), Value); }
};

using TXMLMMWartoscList = kel::xml::XmlCollection<TXMLMMWartosc>;
using TXMLMMWierszList = kel::xml::XmlCollection<TXMLMMWiersz>;

// The section: both collections are hosted by the section itself, so Add
// appends an item at the end of the section.
class TXMLMM : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLMMWartoscList MMWartosc() const { return TXMLMMWartoscList(*this, QStringLiteral("MMWartosc")); }
    TXMLMMWierszList MMWiersz() const { return TXMLMMWierszList(*this, QStringLiteral("MMWiersz")); }
    TXMLMMCtrl MMCtrl() const { return ChildNode<TXMLMMCtrl>(QStringLiteral("MMCtrl")); }
};

// ---- the root ----

class TXMLJPK : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLTNaglowek Naglowek() const { return ChildNode<TXMLTNaglowek>(QStringLiteral("Naglowek")); }
    TXMLPodmiot1 Podmiot1() const { return ChildNode<TXMLPodmiot1>(QStringLiteral("Podmiot1")); }
    QString Magazyn() const { return GetText(QStringLiteral("Magazyn")); }
    TXMLPZ PZ() const { return ChildNode<TXMLPZ>(QStringLiteral("PZ")); }
    TXMLWZ WZ() const { return ChildNode<TXMLWZ>(QStringLiteral("WZ")); }
    TXMLRW RW() const { return ChildNode<TXMLRW>(QStringLiteral("RW")); }
    TXMLMM MM() const { return ChildNode<TXMLMM>(QStringLiteral("MM")); }
    void set_Magazyn(const QString& Value) { SetText(QStringLiteral("Magazyn"), Value); }
};

// A new document (declaration version "1.0") with its root bound.
inline TXMLJPK NewJpkMag1(kel::xml::XmlDocument& Document)
{
    Document = kel::xml::XmlDocument::New();
    return Document.BindRoot<TXMLJPK>(JpkMag1RootTag, JpkMag1Namespace);
}

} // namespace SchematJPKMag1
