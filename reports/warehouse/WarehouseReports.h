#pragma once

// Printouts of the warehouse documents (goods issue WZ in its kinds, goods
// receipt PZ, move MM, stocktaking IW, customer order ZO, internal
// purchase invoice FZW, delivery note DD) and of the write-off and sales
// cost reports. Each Get…Template names the template file of a document;
// each Print… reads the document on the connection given (the document
// window's own transaction, or the main connection for lists and reports),
// fills the template and outputs it through the window's engine in its
// current output mode, answering the output result (0 printed, 1 mailed,
// 2 PDF saved or collected, 3 failed, cancelled or previewed).

#include <QDate>
#include <QString>

#include <functional>

class QWidget;
class TMirtReports;

namespace kel::db {
class Connection;
}

namespace kel::reports {

// Goods issue kinds of printout.
enum TWZPrintKind : int {
    wzStandard = 0,   // with prices
    wzNoPrices = 1,
    wzGoodsOnly = 2,
    wzInternal = 3,   // internal issue (with or without prices, print parameter 11/3)
    wzCartons = 4,    // packing list of the cartons, in the printout language
    wzExport = 5,     // has no template of its own
    wzTransport = 6,  // transport document, in the printout language
};

// The template of a goods issue printout; empty for a kind without one.
QString GetWZTemplate(int Kind, bool Grouped);
// Language -1 is Polish; it matters for kinds 4 and 6 only.
int PrintWZ(TMirtReports& Reports, int WzId, kel::db::Connection& Connection, int ProfileId, bool Barcode,
            int Language, bool LogoFlag, int Kind, int Copies);

QString GetPZTemplate(int Kind);
int PrintPZ(TMirtReports& Reports, int PzId, kel::db::Connection& Connection, int ProfileId, bool LogoFlag, int Kind,
            int Copies);

QString GetMMTemplate(bool Substitutes);
int PrintMM(TMirtReports& Reports, int MmId, kel::db::Connection& Connection, int ProfileId, bool LogoFlag,
            int Copies);

QString GetIWTemplate();
// AllLines false: only the lines whose counted stock differs from the book.
int PrintIW(TMirtReports& Reports, int IwId, kel::db::Connection& Connection, int ProfileId, bool AllLines,
            int Copies);

QString GetZOTemplate();
int PrintZO(TMirtReports& Reports, int ZoId, kel::db::Connection& Connection, int Copies);

QString GetFZWTemplate();
int PrintFZW(TMirtReports& Reports, int FzwId, kel::db::Connection& Connection, int ProfileId, bool LogoFlag,
             int Copies);

QString GetDDTemplate();
int PrintDD(TMirtReports& Reports, int DdId, kel::db::Connection& Connection, int ProfileId, bool LogoFlag,
            int Copies);

// Write-offs (issues of type 1) in the period, of one issue type (0 all)
// and one customer (0 all); on the main connection.
QString GetRaportStratTemplate();
int PrintRaportStrat(TMirtReports& Reports, int CustomerId, const QString& CustomerName, int Copies,
                     const QDate& DateTo, const QDate& DateFrom, const QString& IssueTypeName, int IssueTypeId);

// Per goods group: sold quantity, net turnover and net cost of the period.
QString GetRaportKosztyTemplate();
int PrintRaportKoszty(TMirtReports& Reports, kel::db::Connection& Connection, int Copies, const QDate& DateTo,
                      const QDate& DateFrom);

// The raw text printouts (workstations that print raw text, DIGLA) of a
// goods issue and a goods receipt: filled in by the raw-text printing
// family. True when the document reached the printer.
using DocumentTextPrinter = std::function<bool(int DocumentId, kel::db::Connection& Connection, QWidget* Parent)>;
void SetWZTextPrinter(DocumentTextPrinter Printer);
void SetPZTextPrinter(DocumentTextPrinter Printer);

} // namespace kel::reports
