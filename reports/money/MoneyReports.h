#pragma once

// The printouts of money and customer documents: cash receipts and
// payments (KP, KW, one or two on a sheet), bank transfer confirmations
// (BP, BW), a payable, a payment demand, interest notes, the balance
// confirmation, business cards, a customer's receivables and payables and
// the settlement statements of chosen receivables or payables.
//
// Each Get...Template names the template file; each Print... opens the
// kind's queries on the connection given, fills the template's variables
// and memos and hands the document to the window's output engine, which
// prints, previews, writes a PDF or mails it by its current mode. The
// answer is the engine's result (0 printed, 1 mailed, 2 PDF saved,
// 3 failed, cancelled or previewed). A routine without mail answers 3 in
// mail mode and outputs nothing. Query errors reach the caller.

#include "platform/base/Decimal.h"
#include "reports/output/MirtReports.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace kel::db {
class Connection;
}

namespace kel::reports::money {

// ---- Templates ----
QString GetKPTemplate(bool TwoOnPage);  // "KP.fr3" / "KP_JEDNA.fr3"
QString GetKWTemplate(bool TwoOnPage);  // "KW.fr3" / "KW_JEDNA.fr3"
QString GetBPTemplate();
QString GetBWTemplate();
QString GetZobowiazanieTemplate();
QString GetWezwanieTemplate();
QString GetRaportNotaTemplate();
QString GetNotaOdsetkowaTemplate();
QString GetSaldoTemplate();
QString GetWizytowkiTemplate();
QString GetNaleznosciKlientaTemplate();
QString GetZobowiazaniaKlientaTemplate();
QString GetRozliczenieNaleznosciTemplate();
QString GetRozliczenieZobowiazanTemplate();

// ---- Cash and bank documents ----
// Two on a page prints the document twice on one sheet (for the payer and
// the cash desk).
int PrintKP(TMirtReports& Out, int KpId, db::Connection& Connection, int ProfileId, bool TwoOnPage, bool LogoFlag,
            int Copies);
int PrintKW(TMirtReports& Out, int KwId, db::Connection& Connection, int ProfileId, bool TwoOnPage, bool LogoFlag,
            int Copies);
int PrintBP(TMirtReports& Out, int BpId, db::Connection& Connection, int ProfileId, bool LogoFlag, int Copies);
int PrintBW(TMirtReports& Out, int BwId, db::Connection& Connection, int ProfileId, bool LogoFlag, int Copies);

// The raw text printouts of cash documents (workstations that print raw
// text): filled in by the raw-text printing family, given the document and
// its amount in words. True when the document reached the printer.
using CashTextPrinter = std::function<bool(int DocumentId, db::Connection& Connection, const QString& AmountInWords,
                                           QWidget* Parent)>;
void SetKPTextPrinter(CashTextPrinter Printer);
void SetKWTextPrinter(CashTextPrinter Printer);

// ---- Payables, demands and interest ----
int PrintZobowiazanie(TMirtReports& Out, int ZobowiazanieId, db::Connection& Connection, bool LogoFlag, int Copies);
int PrintWezwanie(TMirtReports& Out, int WezwanieId, db::Connection& Connection, int Copies);
// The interest report of the settlement window: no document behind it,
// the amount and texts come from the caller.
int PrintRaportNota(TMirtReports& Out, int CustomerId, const QString& Description, int Copies, const Decimal& Amount,
                    const QString& DocumentText);
// From the note's own window (a transaction connection) only the rows with
// interest are listed; from a list (the main connection) every row.
int PrintNotaOdsetkowa(TMirtReports& Out, int NotaId, int Copies, int ProfileId, db::Connection& Connection);

// ---- Customer statements ----
int PrintSaldo(TMirtReports& Out, int CustomerId, db::Connection& Connection, const QDate& Date);
// The customers whose ids are in TEMP_ID on that connection.
int PrintWizytowki(TMirtReports& Out, db::Connection& Connection, int Copies);
int PrintNaleznosciKlienta(TMirtReports& Out, int CustomerId, db::Connection& Connection);
int PrintZobowiazaniaKlienta(TMirtReports& Out, int CustomerId, db::Connection& Connection);
int PrintRozliczenieNaleznosci(TMirtReports& Out, const QList<int>& NaleznoscIds, db::Connection& Connection);
int PrintRozliczenieNaleznosciOne(TMirtReports& Out, int NaleznoscId, db::Connection& Connection);
int PrintRozliczenieZobowiazan(TMirtReports& Out, const QList<int>& ZobowiazanieIds, db::Connection& Connection);
int PrintRozliczenieZobowiazanOne(TMirtReports& Out, int ZobowiazanieId, db::Connection& Connection);

// The display format of an amount memo, "Kwota: 1 234,50 EUR": the
// currency is quoted when it holds a character of the number mask.
QString AmountFormat(const QString& Currency);

} // namespace kel::reports::money
