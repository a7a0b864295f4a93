#pragma once

// Sales invoices written afterwards for goods that already left: for one or
// several goods issues (WZ), for export issues (WZE), for a receipt handed
// back (PZ) or a warehouse move (MM); a fiscal receipt turned into an
// invoice, and a pro forma turned into a VAT invoice.
//
// The generators write the invoice header, its lines and its links on the
// caller's transaction connection and never commit; the caller opens the
// invoice through the document opener as a new document with the id
// returned, so the user reviews it and its first save numbers it. Until
// then its number is "- Nowy dokument".
//
// Each routine below runs under a savepoint of its own: a failing
// statement undoes everything the routine wrote (header, lines, links), the
// error is shown once, and the routine answers 0 (or false); the caller's
// transaction stays usable. The writes under them (kel::generators, at the
// end) ask and show nothing: they throw, for callers and tests that decide
// themselves what the user sees.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

class QTableView;
class QWidget;

// How issue lines become invoice lines.
enum TIssueGrouping {
    // One invoice line per issue line.
    igLines = 0,
    // Lines of one goods item, warehouse, price, rate and unit summed.
    igGoods = 1,
    // Lines summed per product name (the goods' feature PRODUKT, else the
    // goods name), with the sizes (feature ROZMIAR) in the line's text.
    igProduct = 2,
};

// The goods record that stands for grouped lines carrying their own text.
constexpr int GroupedLineGoodsId = -100000;

// Issue subtypes that change how an invoice is priced.
constexpr int IssueSubtypeWithValue = 3;  // WZW: invoiced at the issue's prices
constexpr int IssueSubtypeExport = 5;     // WZE: export issue with cartons

// An invoice for the listed issues (in their order; the customer is the
// first one's that has one), with the company's default payment form,
// currency and bank account. With SetWZDate the issues take the invoice's
// date. Refused (0, the user told) when a listed issue is on an invoice
// already. The new invoice's id, or 0.
int CreateFSFromWZ(const QList<int>& WzIds, int IssueSubtype, kel::db::Connection& Connection, int Grouping,
                   bool SetWZDate, QWidget* Owner = nullptr);

// The same for export issues: an export invoice (B_FE); grouped lines are
// priced at the customer's price level only.
int CreateExportFSFromWZE(const QList<int>& WzIds, kel::db::Connection& Connection, QWidget* Owner, int Grouping,
                          bool SetWZDate);

// The invoice header for the issues: the customer of the first listed
// issue that has one, with that customer's payment form, bank account,
// discount, signatures and (for an export invoice or a customer abroad)
// export remarks where set, else PaymentForm and BankAccount (0 for none).
// The id, or 0.
int CreateFSHeaderFromWZ(kel::db::Connection& Connection, const QList<int>& WzIds, bool Export, int PaymentForm,
                         int Currency, int User, int BankAccount, QWidget* Owner = nullptr);

// One invoice line per line of the listed issues, priced at the issue's
// price for an issue with value and at the customer's price otherwise.
// Each issue line is linked to its invoice line.
bool AddWZLinesToFS(kel::db::Connection& Connection, const QList<int>& WzIds, int IssueSubtype, int Currency,
                    int FsId, QWidget* Owner = nullptr);

// Every listed issue takes the invoice's date.
bool SetWZDatesToFS(const QList<int>& WzIds, int FsId, kel::db::Connection& Connection, QWidget* Owner = nullptr);

// The listed issues linked to the invoice.
bool LinkWZToFS(const QList<int>& WzIds, int FsId, kel::db::Connection& Connection, QWidget* Owner = nullptr);

// An invoice for the customer of a receipt (linked to the move MmId when
// above 0), in the base currency. The id, or 0.
int CreateFSHeaderFromPZ(kel::db::Connection& Connection, int PzId, int BankAccount, int MmId, int PaymentForm,
                         int User, QWidget* Owner = nullptr);
// One invoice line per receipt line, at the customer's special price when
// UseSpecialPrice (0.00 when there is none), else at 0.00.
bool CopyPZLinesToFS(kel::db::Connection& Connection, int PzId, int FsId, bool UseSpecialPrice,
                     QWidget* Owner = nullptr);

// An invoice without a customer for a move, linked to it. The id, or 0.
int CreateFSHeaderFromMM(kel::db::Connection& Connection, int MmId, int BankAccount, int User,
                         QWidget* Owner = nullptr);
// One invoice line per move line at 0.00, in the move's target warehouse.
bool CopyMMLinesToFS(kel::db::Connection& Connection, int MmId, int FsId, QWidget* Owner = nullptr);

// The invoice of a move as its list action writes it: from the receipt the
// move has (its customer, the lines at the customer's level prices), else
// from the move itself (no customer, prices 0.00); then the
// audit entry "Wystawienie faktury VAT z "<number of the move>"". The
// invoice's id, or 0; the caller opens it.
int CreateFSForMove(kel::db::Connection& Connection, int MmId, QWidget* Owner = nullptr);

// A fiscal receipt becomes an invoice: refused when it already is one,
// asked, then opened in the invoice window as a new document on a
// transaction connection of its own (which the window owns); its first
// save gives it an invoice number while it keeps its receipt number. True
// when the window was opened.
bool CreateFSForReceipt(int ReceiptId, QWidget* Owner, bool Modal);

// A pro forma becomes a VAT invoice dated now (whole seconds), with the
// audit entry "Przekształcenie "<DocumentText>" na fakturę VAT", opened
// modally in the invoice window as a new document on a transaction
// connection the window owns. The opener's result (the id after a save, 0
// when abandoned or when nothing was opened).
int ConvertProFormaToFS(QWidget* Owner, int FsId, const QString& DocumentText,
                        const QList<QTableView*>& RefreshQueries = {});

namespace kel::generators {

// The writes the routines above run. Each writes on the connection given
// and throws: ERefused with the text for the user when a check refuses,
// kel::db::DbError when a statement fails; whatever it wrote before is the
// caller's to undo (the routines above roll back their savepoint).

// The invoice for the listed issues with the company's default payment
// form, currency and bank account; Export makes it an export invoice.
// Refused when nothing is listed, the grouping is unknown or a listed
// issue is on an invoice already. The new invoice's id.
int WriteFSFromWZ(kel::db::Connection& Connection, const QList<int>& WzIds, int IssueSubtype, bool Export,
                  int Grouping, bool SetWZDate);
// The header, lines, dates and links as CreateFSHeaderFromWZ,
// AddWZLinesToFS, SetWZDatesToFS and LinkWZToFS describe them.
int WriteFSHeaderFromWZ(kel::db::Connection& Connection, const QList<int>& WzIds, bool Export, int PaymentForm,
                        int Currency, int User, int BankAccount);
void WriteWZLinesToFS(kel::db::Connection& Connection, const QList<int>& WzIds, int IssueSubtype, int Currency,
                      int FsId);
void WriteWZDatesToFS(kel::db::Connection& Connection, const QList<int>& WzIds, int FsId);
void WriteWZLinksToFS(kel::db::Connection& Connection, const QList<int>& WzIds, int FsId);
// The header and lines as CreateFSHeaderFromPZ, CopyPZLinesToFS,
// CreateFSHeaderFromMM and CopyMMLinesToFS describe them.
int WriteFSHeaderFromPZ(kel::db::Connection& Connection, int PzId, int BankAccount, int MmId, int PaymentForm,
                        int User);
void WritePZLinesToFS(kel::db::Connection& Connection, int PzId, int FsId, bool UseSpecialPrice);
int WriteFSHeaderFromMM(kel::db::Connection& Connection, int MmId, int BankAccount, int User);
void WriteMMLinesToFS(kel::db::Connection& Connection, int MmId, int FsId);
// The invoice of a move as CreateFSForMove describes it, with its audit
// entry. Refused when the move does not exist. The invoice's id.
int WriteFSForMove(kel::db::Connection& Connection, int MmId);

// Whether the fiscal receipt is an invoice already; refused when it does
// not exist.
bool ReceiptInvoiced(kel::db::Connection& Connection, int ReceiptId);
// Marks the receipt as invoiced; false when it already was (another
// workstation may have done it since the check).
bool MarkReceiptInvoiced(kel::db::Connection& Connection, int ReceiptId);
// The pro forma made a VAT invoice dated now (whole seconds) with its audit
// entry; throws kel::KelException when the document is not a pro forma.
void WriteProFormaConversion(kel::db::Connection& Connection, int FsId, const QString& DocumentText);

} // namespace kel::generators
