#pragma once

// Printouts of the sales invoices (invoice, advance invoice, final invoice
// after advances; printed as an invoice or as a receipt). An invoice
// leaves the program in one or two copy passes chosen by the document
// marking: pass 0 is the original, pass 1 the copy. Each pass reloads the
// template, fills it again and outputs it through the window's engine in
// its current output mode; the routine answers the last pass's output
// result (0 printed, 1 mailed, 2 PDF saved or collected, 3 failed,
// cancelled or previewed).

#include "platform/base/Decimal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class QWidget;
class TMirtReports;

namespace kel::db {
class Connection;
}

namespace kel::reports {

enum TFSPrintKind : int {
    fsInvoice = 0,
    fsAdvance = 1,  // advance invoice
    fsFinal = 2,    // final invoice after advances
};

// The document markings of the print dialog.
enum TDocumentMarking : int {
    dmOriginalCopyDuplicate = 0,  // "Oryginał/Kopia": one output carrying all three words
    dmOriginalAndCopy = 1,        // two outputs
    dmNone = 2,                   // "Bez napisu"
    dmOriginal = 3,
    dmCopy = 4,
};

// The template of an invoice printout by kind and gross flag, by print
// parameters 3/9 (gross with net values) and 3/6 (discounts shown); empty
// for a kind without one.
QString GetFSTemplate(int Kind, bool Gross);

// The copy passes of a marking, in output order; none for an unknown
// marking.
std::vector<int> CopyPasses(int Marking);

// The marking text of one pass (report variable PrintType). Language -1
// is Polish; Translated tells the invoice wording in another language
// (the corrections keep their own Polish words). DuplicateDate is used
// only for a duplicate.
QString PrintTypeText(int Marking, int Pass, bool Duplicate, const QDate& DuplicateDate, int Language,
                      kel::db::Connection& Connection, bool InvoiceWording = true);

// Prints the invoice FsId of the kind. Receipt prints it as a receipt;
// Language -1 Polish; Duplicate marks every pass as a duplicate of the
// engine's duplicate date; Amount is what is to be paid (for an advance
// invoice the advance, for a final invoice what is left after the
// advances); Gross: VAT counted from gross prices.
int PrintFS(TMirtReports& Reports, int Kind, int FsId, int ProfileId, bool Receipt, int Language, bool LogoFlag,
            bool Duplicate, int Marking, kel::db::Connection& Connection, int Copies, const QString& CurrencySymbol,
            const kel::Decimal& Amount, bool Gross);

// The raw text printout of an invoice (workstations that print raw text,
// DIGLA, in print mode): filled in by the raw-text printing family, called
// once per copy pass instead of the template, with what the pass made of
// the invoice. True when the invoice reached the printer.
struct TFSTextArguments {
    int FsId = 0;
    int Kind = fsInvoice;
    QString Amount;         // the amount to pay, ",#0.00"
    QString Currency;       // the invoice's currency code
    QString Declaration;    // empty when none is printed
    QString AmountInWords;  // in the printout language
    QString PrintType;      // the pass's marking text
};
using FSTextPrinter =
    std::function<bool(const TFSTextArguments& Arguments, kel::db::Connection& Connection, QWidget* Parent)>;
void SetFSTextPrinter(FSTextPrinter Printer);

} // namespace kel::reports
