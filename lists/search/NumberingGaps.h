#pragma once

// The numbers missing from the numbering of the documents of one year:
// for every series, each IDX from 1 to the largest one the series holds in
// the year that no document of it carries. Numbers above the largest are
// never reported, and a series without documents in the year reports
// nothing.
//
// A series is a kind (with its subtype where the kind numbers per subtype)
// as documents are numbered: cash receipts and payouts per cash desk, sales
// invoices before and after the company's numbering-change date apart when
// that date falls within the year. Every series is read by a query of its
// own that writes nothing, so searches of several workstations at once
// never meet.

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kel::gaps {

// One numbering series searched.
struct TNumberingSeries {
    int Kind = 0;
    int Subtype = 0;
    QString Table;          // the numbered table (a fixed name)
    QString Condition;      // a fixed condition of the series' rows ("" for all)
    QVariantList Params;    // its values, bound in order
    QString Suffix;         // what tells the series apart beyond its kind: the desk, the change date
};

// One missing number.
struct TGap {
    QString Document;       // the group: the kind's abbreviation and the series' suffix
    int Index = 0;
    QString Number;         // "<index>/<year>"
};

struct TGapSearch {
    QList<TGap> Gaps;       // in the order of the series, each series by number
    QStringList Errors;     // the server's text of each series that failed, the others still searched
};

// The series of the year in the order they are searched: BP, BW, VAT
// invoices (twice across a change date in the year), pro forma invoices,
// FZ, KFS, KFZ, KP and KW of each cash desk, MM, PZ, PW and ZZ, WZ to WZD,
// FSE, FZW, IW, DZ, DD, UZ, ZO. Throws DbError when the cash desks or the
// change date cannot be read.
QList<TNumberingSeries> NumberingSeries(db::Connection& C, int Year);

// The gaps of every series of the year, read in one read-only transaction
// of C (when C is inside one already, that one is joined and left open
// with what it holds); a series that fails is recorded in Errors and the
// next is searched. Throws DbError only when the series themselves cannot
// be read.
TGapSearch FindNumberingGaps(db::Connection& C, int Year);

} // namespace kel::gaps
