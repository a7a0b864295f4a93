#pragma once

// The binding of the VAT register file in its second variant (JPK_VAT,
// variant 2, schema version 1-0). The root JPK is in the file's namespace,
// declared as the default namespace: its elements are unprefixed. The
// children of the company's IdentyfikatorPodmiotu are the shared etd type
// (SchematEtd2016.h), prefixed etd and declared once on the root; those of
// AdresPodmiotu are the file's own address type, unprefixed. Every register
// row carries the attribute typ. Elements appear in the order the writer
// first touches them, so the writer goes through the tree in schema order
// and adds every row of a register before its control element. The program
// only writes these files; the ministry's schema in
// exchange/jpk/schemas/JPK_VAT2/ is the structure every written file is
// checked against.
//
// The header is the one of the 2016 structures (SchematJPK2016.h) and a
// register row holds the same elements as a row of the third variant
// (SchematJPKVat3.h): a node finds and creates its children in its own
// element's namespace, so those classes serve this file too; the rows add
// the attribute.

#include "exchange/jpk/SchematEtd2016.h"
#include "exchange/jpk/SchematJPK2016.h"
#include "exchange/jpk/SchematJPKVat3.h"
#include "exchange/xml/XmlBinding.h"

namespace SchematJPKVat2 {

// The namespace of the schema's elements.
inline const QString JpkVat2Namespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2016/10/26/10261/");
// The root's tag as written: unprefixed, in the default namespace.
inline const QString JpkVat2RootTag = QStringLiteral("JPK");

using ::TXMLTIdentyfikatorOsobyNiefizycznej;
using SchematJPK2016::TXMLKodFormularza;
using SchematJPK2016::TXMLTNaglowek;

// The file's own address: the country, then the parts of the address, all
// in the file's namespace.
class TXMLTAdresJPK : public TXMLAdresNode {
public:
    using TXMLAdresNode::TXMLAdresNode;
};

// The company that files: its identification (etd) and its address (the
// file's own type).
class TXMLPodmiot1 : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLTIdentyfikatorOsobyNiefizycznej IdentyfikatorPodmiotu() const
    {
        return ChildNode<TXMLTIdentyfikatorOsobyNiefizycznej>(QStringLiteral("IdentyfikatorPodmiotu"));
    }
    TXMLTAdresJPK AdresPodmiotu() const { return ChildNode<TXMLTAdresJPK>(QStringLiteral("AdresPodmiotu")); }
};

// One row of the sales register: the elements of the third variant's row
// and the attribute typ.
class TXMLSprzedazWiersz : public ::TXMLSprzedazWiersz {
public:
    using ::TXMLSprzedazWiersz::TXMLSprzedazWiersz;
    QString Typ() const { return GetAttribute(QStringLiteral("typ")); }
    void set_Typ(const QString& Value) { SetAttribute(QStringLiteral("typ"), Value); }
};

// One row of the purchase register, likewise.
class TXMLZakupWiersz : public ::TXMLZakupWiersz {
public:
    using ::TXMLZakupWiersz::TXMLZakupWiersz;
    QString Typ() const { return GetAttribute(QStringLiteral("typ")); }
    void set_Typ(const QString& Value) { SetAttribute(QStringLiteral("typ"), Value); }
};

using ::TXMLSprzedazCtrl;
using ::TXMLZakupCtrl;
using TXMLSprzedazWierszList = kel::xml::XmlCollection<TXMLSprzedazWiersz>;
using TXMLZakupWierszList = kel::xml::XmlCollection<TXMLZakupWiersz>;

// The root. Both collections are hosted by the root itself: Add appends a
// row at the end of the root.
class TXMLJPK : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLTNaglowek Naglowek() const { return ChildNode<TXMLTNaglowek>(QStringLiteral("Naglowek")); }
    TXMLPodmiot1 Podmiot1() const { return ChildNode<TXMLPodmiot1>(QStringLiteral("Podmiot1")); }
    TXMLSprzedazWierszList SprzedazWiersz() const { return TXMLSprzedazWierszList(*this, QStringLiteral("SprzedazWiersz")); }
    TXMLSprzedazCtrl SprzedazCtrl() const { return ChildNode<TXMLSprzedazCtrl>(QStringLiteral("SprzedazCtrl")); }
    TXMLZakupWierszList ZakupWiersz() const { return TXMLZakupWierszList(*this, QStringLiteral("ZakupWiersz")); }
    TXMLZakupCtrl ZakupCtrl() const { return ChildNode<TXMLZakupCtrl>(QStringLiteral("ZakupCtrl")); }
};

// A new document (declaration version "1.0") with its root bound.
inline TXMLJPK NewJpkVat2(kel::xml::XmlDocument& Document)
{
    Document = kel::xml::XmlDocument::New();
    return Document.BindRoot<TXMLJPK>(JpkVat2RootTag, JpkVat2Namespace);
}

} // namespace SchematJPKVat2
