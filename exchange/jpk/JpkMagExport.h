#pragma once

// What the warehouse file (JPK_MAG, variant 1) is made of, without
// windows: the eight queries of a period and a warehouse (the documents
// and the lines of receipts, issues, internal issues and moves) and the
// writing of the file from their rows and the company header. The window
// shows the same queries in its grids and hands their rows to BuildJpkMag.

#include "exchange/jpk/JpkCompanyHeader.h"
#include "exchange/jpk/JpkRows.h"
#include "exchange/xml/XmlBinding.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

#include <array>

// The file's four sections, in its order: goods receipts, goods issues,
// internal issues and moves between warehouses.
enum class TJpkMagSection { PZ, WZ, RW, MM };
inline constexpr std::array<TJpkMagSection, 4> JpkMagSections{TJpkMagSection::PZ, TJpkMagSection::WZ,
                                                               TJpkMagSection::RW, TJpkMagSection::MM};
// "PZ", "WZ", "RW", "MM": the section's element and the suffix of its
// elements' names.
QString JpkMagSectionName(TJpkMagSection Section);

// The statements of a section's documents ("select * from jpk_mag_pz( :od,
// :do, :magazyn  )") and of their lines (jpk_mag_pozycje_pz): every column
// of the function, whose names are those of the file's elements in lower
// case. Parameters :OD, :DO (dates) and :MAGAZYN (the warehouse's id, 0 for
// all warehouses).
QString JpkMagDocumentsSql(TJpkMagSection Section);
QString JpkMagLinesSql(TJpkMagSection Section);

// The company block and the header values of the file, as the window's
// header edits hold them, and the warehouse the file covers (its name, or
// "-wszystkie-").
struct TJpkMagHeader : TJpkCompanyHeader {
    QString Magazyn;
};

// The rows of one section: its documents and their lines.
struct TJpkMagSectionRows {
    TJpkRows Documents;
    TJpkRows Lines;
};
struct TJpkMagRows {
    std::array<TJpkMagSectionRows, 4> Sections;  // in the order of JpkMagSections
    const TJpkMagSectionRows& of(TJpkMagSection Section) const { return Sections.at(size_t(Section)); }
};

// Builds the document from the header and the eight row sets, in schema
// order, its time stamp from JpkNow(): the header, the company, the
// warehouse, then each section that has documents (a section without any
// is left out, so a period without documents gives a file of the header,
// the company and the warehouse): all its documents, then all their lines,
// then its control element with the count of the documents and the exact
// sum of their values. Amounts have "." and two places (a missing one is
// 0.00), quantities up to six places; optional elements (the goods code,
// the linked invoice, where from and to) are left out when empty, and so
// is the line row the line queries give a document without lines.
// TJpkBuildError, before the file is saved, for the purpose "złożenie
// korekty" (the structure has only the first submission), a header value
// outside its type, no warehouse, a row lacking a required value (number,
// dates, supplier or recipient, a line's goods name, quantity or unit) or
// holding one outside its type, naming the document, and a section whose
// documents have no line at all.
kel::xml::XmlDocument BuildJpkMag(const TJpkMagHeader& Header, const TJpkMagRows& Rows);

// The eight row sets of a period and a warehouse read into memory on
// Connection (what the window's grids show), for the tests and any caller
// without a window.
struct TJpkMagRegisters {
    std::array<QList<QVariantMap>, 4> Documents;  // in the order of JpkMagSections
    std::array<QList<QVariantMap>, 4> Lines;
    // Rows over these lists: valid while the registers are.
    TJpkMagRows Rows() const;
};
TJpkMagRegisters ReadJpkMagRegisters(kel::db::Connection& Connection, const QDate& From, const QDate& To, int Magazyn);
