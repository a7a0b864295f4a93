#pragma once

// What the sales invoice file (JPK_FA, variant 1) is made of, without
// windows: the invoice and line queries, the export's parameters and the
// writing of the file from their rows and the company header. The window
// shows the same queries in its grids and hands their rows to BuildJpkFa.

#include "exchange/jpk/JpkCompanyHeader.h"
#include "exchange/jpk/JpkRows.h"
#include "exchange/jpk/SchematJPKFa1.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

// The export's choices, as the parameter dialog hands them back and the
// workstation remembers them (the currency symbol only for the run).
struct TJpkFaParams {
    bool Wszystkie = true;  // documents in every currency
    int WalutaID = -1;      // WALUTA.ID of the one currency otherwise
    QString Waluta;         // WALUTA.SYMBOL of that currency
    bool PLN = true;        // amounts converted to PLN by each document's rate
    bool VatPLN = true;     // VAT amounts converted the same way
    bool Faktura = true;    // sales invoices
    bool Korekta = true;    // sales corrections

    bool operator==(const TJpkFaParams&) const = default;
};

// The workstation settings of the remembered choices and their defaults.
inline const QString JpkFaSettingWszystkie = QStringLiteral("JPK_FA_WSZYSTKIE");
inline const QString JpkFaSettingWalutaId = QStringLiteral("JPK_FA_WALUTA_ID");
inline const QString JpkFaSettingPln = QStringLiteral("JPK_FA_PLN");
inline const QString JpkFaSettingVatPln = QStringLiteral("JPK_FA_VAT_PLN");
inline const QString JpkFaSettingFaktura = QStringLiteral("JPK_FA_FAKTURA");
inline const QString JpkFaSettingKorekta = QStringLiteral("JPK_FA_KOREKTA");

// The invoice rows: every column of jpk_fa, one row per sales invoice and
// correction of the period. Parameters :OD, :DO (dates), :WSZYSTKIE,
// :WALUTA (integer), :PLN, :VAT_PLN, :FAKTURA, :KOREKTA.
QString JpkFaSql();
// The line rows of the same documents: every column of jpk_pozycje_fa.
// The same parameters without :VAT_PLN.
QString JpkPozycjeFaSql();

// The parameters of the invoice query (Invoices true) or of the line
// query: the period and the export's choices, the conversion of the VAT
// only to the invoice query, which alone holds VAT amounts.
void BindJpkFa(const TJpkParamSetter& Set, const QDate& From, const QDate& To, const TJpkFaParams& Params,
               bool Invoices);

// The company block and the header values of the file, as the window's
// header edits hold them, and the currencies and conversions the rows were
// read with.
struct TJpkFaHeader : TJpkCompanyHeader {
    bool Wszystkie = true;
    bool PLN = true;
    bool VatPLN = true;
};

// The VAT rates a line may carry (P_12).
inline const QStringList JpkFaLineRates = {QStringLiteral("23"), QStringLiteral("22"), QStringLiteral("8"),
                                           QStringLiteral("7"),  QStringLiteral("5"),  QStringLiteral("3"),
                                           QStringLiteral("0"),  QStringLiteral("zw")};

// Builds the document from the header, the invoice rows and the line rows,
// in schema order, its time stamp from JpkNow(): every invoice and every
// line with typ="G"; optional elements left out when null or empty; the
// amount pairs, the exemption, bailiff, representative, transport,
// correction and advance groups whole or absent (a null amount of a pair
// written 0.00); the buyer's and the seller's tax numbers only as Polish
// NIPs; amounts with "." and two places, quantities with up to six. The
// control totals are the count and P_15 sum of the invoices, the count and
// P_11 sum of the lines. TJpkBuildError, before the file is saved, for the
// purpose "złożenie korekty" (the structure has only the first
// submission), no invoice or no line, a header value outside its type, all
// currencies read without both conversions, or one currency read with
// only one of them, while a document is not in PLN, a row lacking a required value or holding one outside its type (a
// line's rate not among JpkFaLineRates, a Polish buyer's NIP that is no
// NIP), or a group of which a text is missing.
kel::xml::XmlDocument BuildJpkFa(const TJpkFaHeader& Header, const TJpkRows& Invoices, const TJpkRows& Lines);

// The code DomyslnyKodWaluty gets for the documents in one currency: the
// dialog's symbol when it is an ISO 4217 code, else the currency's name
// when that is one (the dictionary keeps "EUR" as the name of "€" and
// "PLN" as that of "zł"), else the symbol as it stands, which BuildJpkFa
// refuses naming it.
QString JpkFaCurrencyCode(kel::db::Connection& Connection, int WalutaID, const QString& Symbol);

// Both row sets of a period read into memory on Connection (what the
// window's grids show), for the tests and any caller without a window.
struct TJpkFaRegisters {
    QList<QVariantMap> Invoices;
    QList<QVariantMap> Lines;
};
TJpkFaRegisters ReadJpkFaRegisters(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                   const TJpkFaParams& Params);
