#pragma once

// The binding of the national bank's average-rate table file (table A):
// root tabela_kursow without namespace, one pozycja per currency in file
// order. The program only reads these files.

#include "exchange/xml/XmlBinding.h"

class TXMLPozycja : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString nazwa_waluty() const { return GetText(QStringLiteral("nazwa_waluty")); }
    // Units the rate is quoted for (1 or 100).
    qint32 przelicznik() const { return GetInt32(QStringLiteral("przelicznik")); }
    QString kod_waluty() const { return GetText(QStringLiteral("kod_waluty")); }
    // A decimal number with "." or "," as separator, as published.
    QString kurs_sredni() const { return GetText(QStringLiteral("kurs_sredni")); }
    void set_nazwa_waluty(const QString& Value) { SetText(QStringLiteral("nazwa_waluty"), Value); }
    void set_przelicznik(qint32 Value) { SetInt32(QStringLiteral("przelicznik"), Value); }
    void set_kod_waluty(const QString& Value) { SetText(QStringLiteral("kod_waluty"), Value); }
    void set_kurs_sredni(const QString& Value) { SetText(QStringLiteral("kurs_sredni"), Value); }
};

using TXMLPozycjaList = kel::xml::XmlCollection<TXMLPozycja>;

class TXMLTabelaKursow : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString Typ() const { return GetAttribute(QStringLiteral("typ")); }
    QString numer_tabeli() const { return GetText(QStringLiteral("numer_tabeli")); }
    // yyyy-MM-dd
    QString data_publikacji() const { return GetText(QStringLiteral("data_publikacji")); }
    TXMLPozycjaList pozycja() const { return TXMLPozycjaList(*this, QStringLiteral("pozycja")); }
    void set_Typ(const QString& Value) { SetAttribute(QStringLiteral("typ"), Value); }
    void set_numer_tabeli(const QString& Value) { SetText(QStringLiteral("numer_tabeli"), Value); }
    void set_data_publikacji(const QString& Value) { SetText(QStringLiteral("data_publikacji"), Value); }
};

// Loads a rate-table file and binds its root; XmlError when the file is
// missing, not well-formed or its root is not tabela_kursow.
TXMLTabelaKursow GetTabelaKursow(const QString& FileName);
// The same for a table held in memory (a download); SourceName names it in
// the error.
TXMLTabelaKursow ParseTabelaKursow(const QByteArray& Xml, const QString& SourceName = QString());
