#pragma once

// Any list grid saved as a spreadsheet or copied to the clipboard as a
// table. Both take each cell's displayed text, so the user gets what the
// grid shows.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QDate;
class QPrinter;
class QTableView;
class QWidget;

namespace kel::report {
struct PreparedReport;
}

// Asks where to save (owned by Form, proposing FileName cleaned of
// characters a file name cannot hold); writes every row of the grid to an
// .xlsx file, logs the export and tells the user. Cancel does nothing.
void ExportGridToXls(QTableView* Grid, QWidget* Form, const QString& Title, const QString& FileName);
// Writes the grid to Path: a bold header row of the visible columns in
// view order, then every row. Numbers stay numbers. False with Error set
// when the file cannot be written.
bool WriteGridToXlsx(QTableView* Grid, const QString& Path, const QString& SheetName, QString* Error = nullptr);
// Replaces * / : < > ? \ | and the double quotation mark by "_".
QString CleanExportFileName(const QString& FileName);

// The save dialog of the export; tests and batch runs put their own here.
using GridExportFileChooser = std::function<bool(QString& FileName, QWidget* Parent)>;
void SetGridExportFileChooser(GridExportFileChooser Chooser);

// The grid's visible columns and rows as an HTML table (UTF-8) and as
// tab-separated text, put on the clipboard.
void CopyGridToClipboardHtml(QTableView* Grid);
// The selected rows as tab-separated lines (the grid's own copy).
void CopyGridSelectionToClipboard(QTableView* Grid);
// The table CopyGridToClipboardHtml builds.
void BuildGridClipboardTable(QTableView* Grid, QString& Plain, QByteArray& Html);

// The clipboard's HTML format around a fragment (UTF-8 bytes): the header
// lines with the fragment offsets in bytes.
QByteArray MakeClipboardHtml(const QByteArray& Fragment);
// Puts the HTML format (as "HTML Format" and as text/html) and the plain
// text on the clipboard.
void SetClipboardHtml(const QString& PlainText, const QByteArray& Html);
// The name of the HTML clipboard format.
inline const QString ClipboardHtmlFormat = QStringLiteral("HTML Format");

// The printout of a list grid, on the report engine: on A4 the title (the
// company's header, an empty line and Title), the visible columns in view
// order with their captions repeated on every page, the footer row when
// Footer holds texts (by logical column), and a footer in a fixed-pitch
// font with "Data wykonania: <date>" on the left and "str. N/M" on the
// right. RenderGridPrintout prints it on Printer and returns the number
// of pages (0 when printing failed).
bool PrepareGridPrintout(QTableView* Grid, const QString& Title, const QDate& PrintDate,
                         kel::report::PreparedReport& Out, const QStringList& Footer = {});
int RenderGridPrintout(QTableView* Grid, QPrinter& Printer, const QString& Title, const QDate& PrintDate,
                       const QStringList& Footer = {});
// Prints (Mode 0, through the print dialog) or previews (Mode 1, the
// engine's preview) the grid with the company's header above Title, and
// records the printout in the audit log.
void PrintGrid(QTableView* Grid, const QString& Title, int Mode = 1, const QStringList& Footer = {});
