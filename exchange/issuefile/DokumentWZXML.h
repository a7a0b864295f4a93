#pragma once

// The goods-issue exchange file: one goods issue of a supplying company, to
// be read into a new goods receipt by a receiving company that runs the
// same program. No namespace, no attributes; the root is "DokumentWZ".
//
//   DokumentWZ
//     nr, data, kontrahent_nazwa, kontrahent_kod, kontrahent_nip, magazyn,
//     zamowienie, sprzedawca_nazwa, sprzedawca_kod, sprzedawca_nip, uwagi
//     PozycjaWZ*   lp, towar_nazwa, towar_symbol, ilosc, jm, cenanetto
//
// ilosc and cenanetto are number texts written with "." and no grouping,
// so that the file reads the same under any regional settings; a reader
// takes "." or "," as the decimal separator.

#include "exchange/xml/XmlBinding.h"

#include "platform/base/Decimal.h"

#include <QString>
#include <QVector>

class TXMLPozycjaWZType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    qint32 lp() const { return GetInt32(QStringLiteral("lp")); }
    QString towar_nazwa() const { return GetText(QStringLiteral("towar_nazwa")); }
    QString towar_symbol() const { return GetText(QStringLiteral("towar_symbol")); }
    QString ilosc() const { return GetText(QStringLiteral("ilosc")); }
    QString jm() const { return GetText(QStringLiteral("jm")); }
    QString cenanetto() const { return GetText(QStringLiteral("cenanetto")); }
    void set_lp(qint32 Value) { SetInt32(QStringLiteral("lp"), Value); }
    void set_towar_nazwa(const QString& Value) { SetText(QStringLiteral("towar_nazwa"), Value); }
    void set_towar_symbol(const QString& Value) { SetText(QStringLiteral("towar_symbol"), Value); }
    void set_ilosc(const QString& Value) { SetText(QStringLiteral("ilosc"), Value); }
    void set_jm(const QString& Value) { SetText(QStringLiteral("jm"), Value); }
    void set_cenanetto(const QString& Value) { SetText(QStringLiteral("cenanetto"), Value); }
};
using TXMLPozycjaWZTypeList = kel::xml::XmlCollection<TXMLPozycjaWZType>;

class TXMLDokumentWZType : public kel::xml::XmlNode {
public:
    using XmlNode::XmlNode;
    QString nr() const { return GetText(QStringLiteral("nr")); }
    QString data() const { return GetText(QStringLiteral("data")); }
    QString kontrahent_nazwa() const { return GetText(QStringLiteral("kontrahent_nazwa")); }
    QString kontrahent_kod() const { return GetText(QStringLiteral("kontrahent_kod")); }
    QString kontrahent_nip() const { return GetText(QStringLiteral("kontrahent_nip")); }
    QString magazyn() const { return GetText(QStringLiteral("magazyn")); }
    QString zamowienie() const { return GetText(QStringLiteral("zamowienie")); }
    QString sprzedawca_nazwa() const { return GetText(QStringLiteral("sprzedawca_nazwa")); }
    QString sprzedawca_kod() const { return GetText(QStringLiteral("sprzedawca_kod")); }
    QString sprzedawca_nip() const { return GetText(QStringLiteral("sprzedawca_nip")); }
    QString uwagi() const { return GetText(QStringLiteral("uwagi")); }
    TXMLPozycjaWZTypeList PozycjaWZ() const { return TXMLPozycjaWZTypeList(*this, QStringLiteral("PozycjaWZ")); }
    void set_nr(const QString& Value) { SetText(QStringLiteral("nr"), Value); }
    void set_data(const QString& Value) { SetText(QStringLiteral("data"), Value); }
    void set_kontrahent_nazwa(const QString& Value) { SetText(QStringLiteral("kontrahent_nazwa"), Value); }
    void set_kontrahent_kod(const QString& Value) { SetText(QStringLiteral("kontrahent_kod"), Value); }
    void set_kontrahent_nip(const QString& Value) { SetText(QStringLiteral("kontrahent_nip"), Value); }
    void set_magazyn(const QString& Value) { SetText(QStringLiteral("magazyn"), Value); }
    void set_zamowienie(const QString& Value) { SetText(QStringLiteral("zamowienie"), Value); }
    void set_sprzedawca_nazwa(const QString& Value) { SetText(QStringLiteral("sprzedawca_nazwa"), Value); }
    void set_sprzedawca_kod(const QString& Value) { SetText(QStringLiteral("sprzedawca_kod"), Value); }
    void set_sprzedawca_nip(const QString& Value) { SetText(QStringLiteral("sprzedawca_nip"), Value); }
    void set_uwagi(const QString& Value) { SetText(QStringLiteral("uwagi"), Value); }
};

// The file loaded and its root bound: kel::xml::XmlError with a Polish
// message when the file is missing or not well-formed, or its root is
// another element.
TXMLDokumentWZType GetDokumentWZ(const QString& FileName);
TXMLDokumentWZType ParseDokumentWZ(const QByteArray& Xml, const QString& SourceName = QString());
// A new document (version "1.0") with its root created.
TXMLDokumentWZType NewDokumentWZ();

// What the goods receipt takes from an exchange file.
struct TIssueFileLine {
    int Lp = 0;
    QString Symbol;
    kel::Decimal Quantity;  // 0 when the text is no number
    QString Unit;
    kel::Decimal NetPrice;  // 0 when the text is no number
};

struct TIssueFileContent {
    QString SupplierTaxId;
    QVector<TIssueFileLine> Lines;
};

// What the receipt takes from the file; the other header values are not
// read. kel::xml::XmlConversionError for an lp that is no integer.
TIssueFileContent ReadDokumentWZ(const TXMLDokumentWZType& Root);
