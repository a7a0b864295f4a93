#pragma once

// The simple types of the published JPK schemas that a tax file's writer
// checks before it writes a value: the tax office, currency, country and EU
// country codes, tokens, NIPs and dates. A value outside its type would make the
// tax office refuse the whole file, so the writers refuse it first, naming
// it. The code lists are those of the ministry's shared sets (etd of
// 2016-01-25, kck of 2013-05-23), the same as in the published schemas
// kept in schemas/.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The four-digit codes of the tax offices (etd:TKodUS).
const QStringList& JpkTaxOfficeCodes();
bool IsJpkTaxOfficeCode(const QString& Code);
// The ISO 4217 currency codes (kck:currCode_Type).
const QStringList& JpkCurrencyCodes();
bool IsJpkCurrencyCode(const QString& Code);
// The EU member states' VAT prefixes (kck:MSCountryCode_Type; Greece EL).
const QStringList& JpkEuCountryCodes();
bool IsJpkEuCountryCode(const QString& Code);
// The countries of the ministry's list (etd:TKodKraju).
const QStringList& JpkCountryCodes();
bool IsJpkCountryCode(const QString& Code);

// The text as an element of a token type holds it: no white space at either
// end, each run of white space inside one blank.
QString JpkToken(const QString& Text);
// Its length as the schemas count it: characters, not UTF-16 units.
int JpkLength(const QString& Text);

// A Polish NIP as the files take it (core/NipCheck.h's taxpayer NIP: ten
// digits in the published form of etd:TNrNIP with a right check digit),
// from a text that may hold blanks, dashes and the prefix "PL": its ten
// digits, or nothing when the text is no such number (a foreign VAT number
// among them).
std::optional<QString> JpkNip(const QString& Text);

// The dates the files can hold (etd:TData).
inline const QDate JpkFirstDate{1900, 1, 1};
inline const QDate JpkLastDate{2030, 12, 31};
bool IsJpkDate(const QDate& Date);
