#pragma once

// What the second variant of the VAT register file (JPK_VAT, variant 2)
// is made of, without windows: its sales query and the writing of the file
// from the two registers and the company header. The purchase query and the
// reading of the rows are the third variant's (JpkVatRegister.h); the sales
// rows keep the function's own numbers and order. The window shows the
// same queries in its grids and hands their rows to BuildJpkVat2.

#include "exchange/jpk/JpkCompanyHeader.h"
#include "exchange/jpk/JpkRows.h"
#include "exchange/jpk/JpkVatRegister.h"
#include "exchange/jpk/SchematJPKVat2.h"

// The sales register: every column of jpk_vat_sprzedaz, ordered by its
// lpsprzedazy. Parameters :OD, :DO (dates), :FAKTURA, :PARAGON, :KOREKTA,
// :ZAKUP_FAKTURA, :ZAKUP_KOREKTA.
QString JpkVat2SprzedazSql();

// The file's form code and its attributes.
inline const TJpkForm JpkVat2Form{QStringLiteral("JPK_VAT"), QStringLiteral("JPK_VAT(2)"),
                                  QStringLiteral("JPK_VAT (2)"), QStringLiteral("1-0"), 2, true};

// Builds the document from the header and the two registers in schema
// order, its time stamp from JpkNow(): the header with the purpose 1 or 2,
// the company's identification and address, every row with typ="G", its
// dates (DataSprzedazy and DataWplywu left out when null) and the K fields
// that are not null, amounts with "." and two places; each register's
// control element (its count and published tax total) after its rows, none
// for a register without rows. TJpkBuildError, before anything is
// written, for a header value outside its type (CheckJpkCompanyHeader), a
// row lacking its number, party, document or date, a Polish party whose
// NIP fails the check digit, or one field of a net/tax pair without the
// other.
kel::xml::XmlDocument BuildJpkVat2(const TJpkCompanyHeader& Header, const TJpkRows& Sales, const TJpkRows& Purchases);

// Both registers of a period read into memory on Connection (what the
// window's grids show), for the tests and any caller without a window.
TJpkVatRegisters ReadJpkVat2Registers(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                      const TJpkVatFlags& Flags);
