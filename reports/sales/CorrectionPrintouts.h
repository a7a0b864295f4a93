#pragma once

// Printouts of the sales corrections (of an invoice or of an advance
// invoice), of the correction notes and of the goods schedule of an export
// invoice. Corrections and notes leave the program in the copy passes of
// the document marking (SalesReports.h); each routine answers the last
// pass's output result (0 printed, 1 mailed, 2 PDF saved or collected,
// 3 failed, cancelled or previewed).

#include "platform/base/Decimal.h"

#include <QString>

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
