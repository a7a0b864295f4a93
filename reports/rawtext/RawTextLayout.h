#pragma once

// The layout of the dot-matrix text printouts: lines are composed as text
// with the printer's ESC/P control sequences in them, and leave for the
// printer as bytes of code page 1250, whatever the machine's locale.
//
// Columns count from 1. A positioned line starts as 145 blanks; each item
// is inserted (not written over) at its column, left to right, so every
// item starts at its column as long as the items before it fit their
// room; the line is then cut to its width and the control sequence put in
// front. An item that outgrows its room pushes the next one to the right:
// a printout keeps values inside their cells (Cell, RightCell).
//
// Numbers use the Polish separators: "," before the decimals and a plain
// blank between thousands, which every dot-matrix printer prints.
//
// Printing goes through TRawTextJob: it opens the job, writes the lines,
// and on any failure (or when it is left without Finish) aborts the job so
// that nothing half-written joins the next printout.

#include "platform/base/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

class QWidget;
namespace kel::rawprint {
class TRAWPrinter;
}

namespace kel::rawtext {

// ESC/P sequences; each stays in force until another one changes it.
extern const QString BoldOn;    // ESC E
extern const QString BoldOff;   // ESC F
extern const QString Master0;   // ESC ! 00: normal pitch
extern const QString Master4;   // ESC ! 04: condensed, ordinary lines
extern const QString Master5;   // ESC ! 05: condensed elite, tables
extern const QString Master8;   // ESC ! 08: emphasized
// A line that is only this goes to the printer as a form feed alone, with
// no line end after it: a printout of several pages breaks its pages so.
extern const QString FormFeed;

// The room a positioned line starts from.
constexpr int LineRoom = 145;
// Width of the wrapped party texts.
constexpr int PartyWidth = 59;

struct Item {
    int Column;
    QString Text;
};

// A positioned line: the items inserted at their columns into 145 blanks,
// cut to Width, with Control in front.
QString PlaceItems(const QString& Control, int Width, std::initializer_list<Item> Items);
QString PlaceItems(const QString& Control, int Width, const QList<Item>& Items);

// A cell: a bar and the value's first Width characters.
QString Cell(const QString& Value, int Width);
// A cell: a bar and the value right-aligned in Width (a longer value keeps
// its rightmost characters).
QString RightCell(const QString& Value, int Width);

// The text word-wrapped to Width columns, breaking after blanks, hyphens
// and tabs (a single word longer than Width stays whole), and split into
// lines at its own line breaks too.
QStringList WrapLines(const QString& Text, int Width = PartyWidth);

// Upper case of the ASCII letters a to z only; other letters stay as they
// are (a dot-matrix printer's upper-case Polish letters are not to be
// relied on).
QString AsciiUpper(const QString& Text);

// Two texts side by side: line i holds the i-th left line at column 1 and
// the i-th right line at RightColumn; as many lines as the longer text.
QStringList SideBySide(const QString& Control, int Width, const QStringList& Left, const QStringList& Right,
                       int RightColumn = 61);

// Number forms.
// The value's shortest decimal text ("2,5", "12", "-0,75").
QString PlainNumber(const Decimal& Value);
// Two decimals, no groups ("1234,50").
QString Fixed2(const Decimal& Value);
// Two decimals, thousands in groups ("1 234,50").
QString Grouped2(const Decimal& Value);
// Three decimals, no groups ("2,500").
QString Fixed3(const Decimal& Value);
// A field's value as a Decimal (null and unreadable values are 0).
Decimal ToDecimal(const QVariant& Value);
// A date as the workstation's short form (yyyy-MM-dd); empty for none.
QString ShortDate(const QVariant& Value);
// A date as yyyy-mm-dd whatever the workstation's form; empty for none.
QString IsoDate(const QVariant& Value);

// The bytes of a line for the printer: code page 1250, every character
// outside it as "?".
QByteArray PrinterBytes(const QString& Line);

// The queue a raw printout goes to: the printer chosen in the print dialog
// (the report engine's printer), or empty for the default queue, which
// the printer then looks up anew for this job.
QString ChosenPrinterName();

// One raw printout on the data module's printer (or the one given).
class TRawTextJob {
public:
    TRawTextJob(const QString& Title, QWidget* Parent = nullptr, kel::rawprint::TRAWPrinter* Printer = nullptr);
    // A job left without Finish (an exception, an early return) is aborted.
    ~TRawTextJob();
    TRawTextJob(const TRawTextJob&) = delete;
    TRawTextJob& operator=(const TRawTextJob&) = delete;

    void Line(const QString& Text = QString());
    void Lines(const QStringList& Texts);
    // The form feed and the end of the job. False, after the error box,
    // when anything did not reach the queue: the job is then aborted.
    bool Finish();
    bool Ok() const { return m_ok; }

private:
    kel::rawprint::TRAWPrinter* m_printer = nullptr;
    QWidget* m_parent = nullptr;
    bool m_ok = false;
    bool m_done = false;
};

} // namespace kel::rawtext
