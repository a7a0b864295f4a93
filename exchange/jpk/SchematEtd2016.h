#pragma once

// The ministry's shared types of 2016-01-25 (namespace etd) that the
// company block of the invoice, warehouse and VAT register files (variants
// 1 and 2) takes: its identification and its Polish address. The element
// holding such a type (IdentyfikatorPodmiotu, AdresPodmiotu) is in its
// file's namespace; its children are in the etd namespace, written with the
// prefix etd, which the file declares once on its root.

#include "exchange/xml/XmlBinding.h"

// The etd namespace and the prefix the files write it with.
inline const kel::xml::XmlNamespace EtdNamespace{
    QStringLiteral("etd"), QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/")};

// The identification of a company (a person that is not natural): its NIP,
// full name and, optionally, REGON.
class TXMLTIdentyfikatorOsobyNiefizycznej : public kel::xml::XmlNode {
public:
    TXMLTIdentyfikatorOsobyNiefizycznej(const kel::xml::XmlDocument& Document, const QDomElement& Element)
        : XmlNode(Document, Element, EtdNamespace)
    {
    }
    QString NIP() const { return GetText(QStringLiteral("NIP")); }
    QString PelnaNazwa() const { return GetText(QStringLiteral("PelnaNazwa")); }
    QString REGON() const { return GetText(QStringLiteral("REGON")); }
    void set_NIP(const QString& Value) { SetText(QStringLiteral("NIP"), Value); }
    void set_PelnaNazwa(const QString& Value) { SetText(QStringLiteral("PelnaNazwa"), Value); }
    void set_REGON(const QString& Value) { SetText(QStringLiteral("REGON"), Value); }
};

// The ten parts of an address in the order of the published address
// types, their children in the namespace the node is made with.
class TXMLAdresNode : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString KodKraju() const { return GetText(QStringLiteral("KodKraju")); }
    QString Wojewodztwo() const { return GetText(QStringLiteral("Wojewodztwo")); }
    QString Powiat() const { return GetText(QStringLiteral("Powiat")); }
    QString Gmina() const { return GetText(QStringLiteral("Gmina")); }
    QString Ulica() const { return GetText(QStringLiteral("Ulica")); }
    QString NrDomu() const { return GetText(QStringLiteral("NrDomu")); }
    QString NrLokalu() const { return GetText(QStringLiteral("NrLokalu")); }
    QString Miejscowosc() const { return GetText(QStringLiteral("Miejscowosc")); }
    QString KodPocztowy() const { return GetText(QStringLiteral("KodPocztowy")); }
    QString Poczta() const { return GetText(QStringLiteral("Poczta")); }
    void set_KodKraju(const QString& Value) { SetText(QStringLiteral("KodKraju"), Value); }
    void set_Wojewodztwo(const QString& Value) { SetText(QStringLiteral("Wojewodztwo"), Value); }
    void set_Powiat(const QString& Value) { SetText(QStringLiteral("Powiat"), Value); }
    void set_Gmina(const QString& Value) { SetText(QStringLiteral("Gmina"), Value); }
    void set_Ulica(const QString& Value) { SetText(QStringLiteral("Ulica"), Value); }
    void set_NrDomu(const QString& Value) { SetText(QStringLiteral("NrDomu"), Value); }
    void set_NrLokalu(const QString& Value) { SetText(QStringLiteral("NrLokalu"), Value); }
    void set_Miejscowosc(const QString& Value) { SetText(QStringLiteral("Miejscowosc"), Value); }
    void set_KodPocztowy(const QString& Value) { SetText(QStringLiteral("KodPocztowy"), Value); }
    void set_Poczta(const QString& Value) { SetText(QStringLiteral("Poczta"), Value); }
};

// A Polish address: country PL, the administrative units, street (optional),
// house and flat (optional) number, town, postal code and post office.
class TXMLTAdresPolski : public TXMLAdresNode {
public:
    TXMLTAdresPolski(const kel::xml::XmlDocument& Document, const QDomElement& Element)
        : TXMLAdresNode(Document, Element, EtdNamespace)
    {
    }
};
