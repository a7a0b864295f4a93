#pragma once

// The VAT registers as plain text for a dot-matrix printer (ESC/P, code
// page 1250): the company, the title, then the documents and the
// corrections, each a table of two lines per document with a rule under
// it, paginated by a line counter (a page holds 54 counted lines) with the
// page's own sums at the foot of every page, the table header again on the
// next, and the list's totals at its end.
//
// The newer register has a net and a VAT cell per rate of its list; four
// rates fill the 145 columns, so rates past the fourth go on further lines
// from column 55, four a line, and every such line counts. The older
// register has its fixed columns of 22, 7, 3 and 0 % and "zw" and ends
// with the sums of both lists.
//
// Composed whole before the job opens, so a refusal or a failure never
// leaves half a register in the printer.

#include "platform/base/Decimal.h"
#include "reports/vatregister/VatRegisterQueries.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace kel::report {
class Dataset;
}

namespace kel::vatregister {

// One document as the printout shows it.
struct TTextRow {
    QString Lp;
    QString Data;           // the edit text of the date (yyyy-MM-dd)
    QString DataSprzedazy;
    QString Nr;
    QString Firma;
    QString Nip;
    kel::Decimal Wartosc;   // gross
    QVector<kel::Decimal> Net;  // by rate, in the list's order
    QVector<kel::Decimal> Vat;
    kel::Decimal VatTotal;
};

// One list (documents or corrections) of the newer register.
struct TTextList {
    TRegisterRates Rates;
    QVector<TTextRow> Rows;
};

struct TRegister2011Text {
    QString Company;  // the company block (several lines)
    QString Title;    // the period and the profile
    TTextList Documents;
    TTextList Corrections;
};

// The rows of a register dataset (fields LP, DATA, DATASPRZEDAZY, NR,
// FIRMA, NIP, WARTOSC, the rate pairs of Rates, VAT); a rate field the
// dataset lacks reads as 0.
TTextList ReadTextList(kel::report::Dataset& Rows, const TRegisterRates& Rates);

QStringList ComposeRegister2011Text(const TRegister2011Text& Register);

// The older register: the rows carry the fixed rates in the order of
// FixedRates() (22, 7, 5, 3, 0, zw).
struct TOldRegisterText {
    QString Company;
    QString Title;
    QVector<TTextRow> Documents;
    QVector<TTextRow> Corrections;
};
QVector<TTextRow> ReadOldTextRows(kel::report::Dataset& Rows);

// The printout has no 5 % columns: the number of the first document (of
// either list) with a 5 % amount, empty when there is none.
QString FirstRowAtFivePercent(const TOldRegisterText& Register);
// What the user is told then (nothing is printed).
QString FivePercentRefusal(const QString& Number);

QStringList ComposeOldRegisterText(const TOldRegisterText& Register);

// The page layout: counted lines per page, and where the counter stands
// when the first table starts.
constexpr int RegisterPageLines = 54;
constexpr int RateCellsPerLine = 4;

} // namespace kel::vatregister
