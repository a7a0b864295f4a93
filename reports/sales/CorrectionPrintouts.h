#pragma once

// Printouts of the sales corrections (of an invoice or of an advance
// invoice), of the correction notes and of the goods schedule of an export
// invoice. Corrections and notes leave the program in the copy passes of
// the document marking (SalesReports.h); each routine answers the last
// pass's output result (0 printed, 1 mailed, 2 PDF saved or collected,
// 3 failed, cancelled or previewed).

#include "platform/base/Decimal.h"

#include <QString>

#include <functional>

class QWidget;
class TMirtReports;

namespace kel::db {
class Connection;
}

namespace kel::reports {

QString GetFSSpecyfikacjaTemplate();
// The goods schedule of the invoice FsId (export invoices), one
// copy in Polish or a printout language.
int PrintFSSpecyfikacja(TMirtReports& Reports, int FsId, int ProfileId, int Language, bool LogoFlag,
                        kel::db::Connection& Connection);

// Gross: the correction's prices are gross prices.
QString GetKFSTemplate(bool Gross);
// Prints the correction KfsId: its lines before, after and the
// difference, the rate summary of the differences, the corrections of the
// same invoice it takes into account. AllLines also prints the lines it
// leaves unchanged. Duplicate marks every pass as a duplicate of the
// engine's duplicate date.
int PrintKFS(TMirtReports& Reports, int KfsId, int Marking, int ProfileId, bool AllLines, bool LogoFlag, int Copies,
             kel::db::Connection& Connection, bool Duplicate);

// The raw text printout of a correction (workstations that print raw
// text, DIGLA, in print mode): filled in by the raw-text printing family,
// called once per copy pass instead of the template. True when the
// correction reached the printer.
struct TKFSTextArguments {
    int KfsId = 0;
    bool AllLines = false;  // the lines the correction leaves unchanged too
    QString Currency;       // the correction's currency code
    QString AmountInWords;  // of the gross value's amount
    kel::Decimal Gross;     // the gross value of the correction, signed
};
using KFSTextPrinter =
    std::function<bool(const TKFSTextArguments& Arguments, kel::db::Connection& Connection, QWidget* Parent)>;
void SetKFSTextPrinter(KFSTextPrinter Printer);

QString GetKFSZaliczkaTemplate();
// Prints the correction KfsId of the advance invoice AdvanceFsId: the
// advance, the correction and their sum (amounts in CurrencySymbol).
int PrintKFSZaliczka(TMirtReports& Reports, int KfsId, int AdvanceFsId, int ProfileId, bool LogoFlag, int Copies,
                     kel::db::Connection& Connection, bool Duplicate, int Marking, const QString& CurrencySymbol,
                     const kel::Decimal& AdvanceAmount, const kel::Decimal& CorrectionAmount);

QString GetNKTemplate();
// Prints the correction note NkId (no duplicates, no mail).
int PrintNK(TMirtReports& Reports, int NkId, kel::db::Connection& Connection, int ProfileId, bool LogoFlag, int Marking,
            int Copies);

} // namespace kel::reports
