#pragma once

// What the VAT register file (JPK_VAT, variant 3) is made of, without
// windows: the two register queries and the writing of the file from their
// rows and the header. The window shows the same queries in its grids and
// hands their rows to BuildJpkVat3.

#include "exchange/jpk/JpkRows.h"
#include "exchange/jpk/JpkVatFlags.h"
#include "exchange/jpk/JpkVatRegister.h"
#include "exchange/jpk/SchematJPKVat3.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

// The sales register: every column of jpk_vat_sprzedaz and lp, the row's
// number when the rows are ordered by the first run of digits of the
// document number read as a number (rows without digits last, equal
// numbers in the function's order), ordered by lp. Parameters :OD, :DO
// (dates), :FAKTURA, :PARAGON, :KOREKTA, :ZAKUP_FAKTURA, :ZAKUP_KOREKTA.
QString JpkVatSprzedazSql();
// The purchase register: JpkVatZakupSql() (JpkVatRegister.h).

struct TJpkVat3Header {
    int CelZlozenia = 0;
    QDateTime Created;  // written as DataWytworzeniaJPK
    QString DataOd;     // yyyy-MM-dd
    QString DataDo;
    QString NIP;
    QString PelnaNazwa;
};

// The system name the file carries.
inline const QString JpkSystemName = QStringLiteral("KEL");

// Builds the document from the header and the two registers, in schema
// order: a register's rows and its control element are written only when
// it has rows; optional dates and amounts that are null are left out; the
// control totals are the published sums of the rows' K fields.
// TJpkBuildError, before anything is written, when the company's NIP is
// not a valid Polish NIP, a row lacks a required value or its party's
// address, holds one field of a net/tax pair without the other, or its
// party is Polish (column b_polska true) with a NIP that fails the check
// digit ("brak", no number, passes).
kel::xml::XmlDocument BuildJpkVat3(const TJpkVat3Header& Header, const TJpkRows& Sales, const TJpkRows& Purchases);

// Both registers of a period read into memory on Connection (what the
// window's grids show), for the tests and any caller without a window.
using TJpkVat3Registers = TJpkVatRegisters;
TJpkVat3Registers ReadJpkVat3Registers(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                       const TJpkVatFlags& Flags);
