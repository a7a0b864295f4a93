#pragma once

// Output of prepared pages: drawn with QPainter on any device, printed on
// the engine's printer, written to a PDF file, or dumped as text for
// tests and the command-line renderer.

#include "platform/report/ReportPrepare.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

namespace kel::report {

// Draws a page with the painter's origin at the paper's top left, at Dpi
// pixels per inch of the painter's coordinates.
void RenderPage(QPainter& painter, const PreparedPage& page, double dpi);
// The page as an image of the given resolution (preview, tests).
QImage RenderPageImage(const PreparedPage& page, double dpi);

// The printer every print of the engine goes to; the print dialog sets
// its printer, the engine sets copies, paper and job name per print.
QPrinter& ReportPrinter();

// A PDF file picked in a print dialog serves the one print it was picked
// for: a later print must not write over it without asking again.
// NoteDialogPrintChoice after the dialog's OK remembers what was picked;
// ForgetDialogPrintFile once that print is done (or the print it was
// picked for is called off) takes the file off the printer again. A file
// set on the printer in any other way stays.
void NoteDialogPrintChoice(QPrinter& printer);
void ForgetDialogPrintFile(QPrinter& printer);

// Prints every page on Printer (the page sizes of the report, no margins
// of the printer's own): Copies copies, JobName as the spooler's name of
// the job. False with Error when the printer cannot be started.
bool PrintReport(const PreparedReport& report, QPrinter& printer, int copies, const QString& jobName,
                 QString* error = nullptr);

struct PdfInfo {
    QString title;
    QString author;
    QString creator;
    QString subject;
};
// Writes the pages to a PDF file with the document information filled in
// (title, author, creator, subject). The file appears whole or not at all:
// False with Error and no file when it cannot be written.
bool ExportPdf(const PreparedReport& report, const QString& fileName, const PdfInfo& info, QString* error = nullptr);

// The pages as stable text, one line per page and per item:
//   page <n> <width>x<height>[ background]
//   <kind> <name or -> <left>,<top> <width>x<height> "<text>"
// lengths in tenths of a millimetre, texts with \n between lines (and \\,
// \" escaped); lines give from and to, images their size in pixels.
QString DumpReport(const PreparedReport& report);

} // namespace kel::report
