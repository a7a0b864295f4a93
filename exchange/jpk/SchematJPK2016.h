#pragma once

// What the files of the ministry's structures of 2016-03-09 (the sales
// invoice file JPK_FA(1) and the warehouse file JPK_MAG(1)) share in form:
// the form code with its two attributes, the header type and the company
// block. Each schema declares these types in its own namespace; a binding
// class finds and creates its children in its element's namespace, so one
// class serves every such file, and each file's binding names them under
// its own namespace (SchematJPKFa1::TXMLTNaglowek, ...).

#include "exchange/jpk/SchematEtd2016.h"
#include "exchange/xml/XmlBinding.h"

namespace SchematJPK2016 {

// The form code: its own text (the form, "JPK_FA") and two attributes.
class TXMLKodFormularza : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString KodSystemowy() const { return GetAttribute(QStringLiteral("kodSystemowy")); }
    QString WersjaSchemy() const { return GetAttribute(QStringLiteral("wersjaSchemy")); }
    QString Text() const { return GetOwnText(); }
    void set_KodSystemowy(const QString& Value) { SetAttribute(QStringLiteral("kodSystemowy"), Value); }
    void set_WersjaSchemy(const QString& Value) { SetAttribute(QStringLiteral("wersjaSchemy"), Value); }
    void set_Text(const QString& Value) { SetOwnText(Value); }
};

// The header type; the form variant and the purpose are signed bytes
// (empty text reads 0).
class TXMLTNaglowek : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLKodFormularza KodFormularza() const { return ChildNode<TXMLKodFormularza>(QStringLiteral("KodFormularza")); }
    qint8 WariantFormularza() const { return GetInt8(QStringLiteral("WariantFormularza")); }
    qint8 CelZlozenia() const { return GetInt8(QStringLiteral("CelZlozenia")); }
    QString DataWytworzeniaJPK() const { return GetText(QStringLiteral("DataWytworzeniaJPK")); }
    QString DataOd() const { return GetText(QStringLiteral("DataOd")); }
    QString DataDo() const { return GetText(QStringLiteral("DataDo")); }
    QString DomyslnyKodWaluty() const { return GetText(QStringLiteral("DomyslnyKodWaluty")); }
    QString KodUrzedu() const { return GetText(QStringLiteral("KodUrzedu")); }
    void set_WariantFormularza(qint8 Value) { SetInt8(QStringLiteral("WariantFormularza"), Value); }
    void set_CelZlozenia(qint8 Value) { SetInt8(QStringLiteral("CelZlozenia"), Value); }
    void set_DataWytworzeniaJPK(const QString& Value) { SetText(QStringLiteral("DataWytworzeniaJPK"), Value); }
    void set_DataOd(const QString& Value) { SetText(QStringLiteral("DataOd"), Value); }
    void set_DataDo(const QString& Value) { SetText(QStringLiteral("DataDo"), Value); }
    void set_DomyslnyKodWaluty(const QString& Value) { SetText(QStringLiteral("DomyslnyKodWaluty"), Value); }
    void set_KodUrzedu(const QString& Value) { SetText(QStringLiteral("KodUrzedu"), Value); }
};

// The company that files: its identification and its address, both of the
// shared etd types.
class TXMLPodmiot1 : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    TXMLTIdentyfikatorOsobyNiefizycznej IdentyfikatorPodmiotu() const
    {
        return ChildNode<TXMLTIdentyfikatorOsobyNiefizycznej>(QStringLiteral("IdentyfikatorPodmiotu"));
    }
    TXMLTAdresPolski AdresPodmiotu() const { return ChildNode<TXMLTAdresPolski>(QStringLiteral("AdresPodmiotu")); }
};

} // namespace SchematJPK2016
