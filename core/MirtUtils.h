#pragma once

// Routines that windows of every subsystem share: the document number
// pattern, texts for SQL and file names, lookups of last prices and payment
// terms, the current document profile, the exchange-rate update, print
// copy counts, small routines for queries and for opening documents from
// lists, and the interest calculation.

#include "platform/base/Decimal.h"
#include "core/MirtTransactions.h"
#include "core/vornIntegerDynArray.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <QPair>
#include <QVector>

#include <functional>
#include <optional>

class TDM;
class QTableView;
class QWidget;

namespace kel::db {
class Query;
}

// ---- Texts and numbers ----

// The document number of Index by the company's pattern MIRT.DOCNR (read on
// Connection): 0 "7/03/2017", 1 "7/2017", 2 "7/2017/" + the symbol of the
// current warehouse. A non-empty Series is joined with "/" before or after
// the number. Any other pattern raises kel::KelException: a document is
// never stored with an empty number.
QString FormatDocumentNumber(int Index, kel::db::Connection& Connection, const QString& Series, const QDate& Date,
                             bool SeriesFirst);
// The sort key of a displayed document number: year part, then the index
// padded to 20 digits ("FS 12/2017" sorts by 2017, then 12).
QString DocNumberSortKey(const QString& Number);
// -1, 0 or 1 by the sort keys, with the user's locale collation.
int CompareDocNumbers(const QString& A, const QString& B);
// The running index inside a document number typed by the user, read by the
// company's pattern Pattern (MIRT.DOCNR, as FormatDocumentNumber writes it):
// the integer followed by the pattern's month and year ("7/03/2017",
// "7/2017", "7/2017/MG"), with at most one series in front of the number or
// behind it ("A/7/2017" gives 7). A number that does not follow the pattern
// gives the integer before its first "/", as numbers were always read. None
// for a number without "/" or without an integer there.
std::optional<int> DocNumberIndex(const QString& Number, int Pattern);

// ---- Numbers taken by documents ----

// The numbered document tables by document kind (1 BP, 2 BW, 3 FS, 4 FZ,
// 5 KFS, 6 KFZ, 7 KP, 8 KW, 9 MM, 10 PZ, 11 WZ, 12 FSE, 13 FZW, 14 IW,
// 15 WT, 17 DZ, 18 DD, 19 UZ, 20 ZO, 21 NK, 22 ZMW, 23 ZMO, 24 OS, 25 ZP).
const QVector<QPair<QString, int>>& NumberedDocumentTables();
// The table of a kind, empty for a kind without numbered documents.
QString NumberedDocumentTable(int Kind);
// Whether a document of the kind already carries Number (NR): goods
// receipts (10) only among receipts of the subtype (TYP_PRZYJECIA), goods
// issues (11) only among issues of the subtype (TYP_WYDANIA). ExceptId, when
// above 0, is the document itself. Throws kel::KelException for a kind
// without numbered documents and kel::db::DbError when the lookup fails.
bool DocumentNumberTaken(kel::db::Connection& Connection, int Kind, int Subtype, const QString& Number,
                         int ExceptId = 0);
// -1 when A < B, 2 when A > B, 0 when equal or not comparable.
int CompareVariantValues(const QVariant& A, const QVariant& B);

QString FloatToSQLStr(double Value);
QString FloatToSQLStr(const kel::Decimal& Value);
// A text as an SQL literal in the standard form (quotes doubled, a
// backslash kept as it is), valid with standard_conforming_strings on.
// Text values go to statements as bound parameters wherever possible.
QString QuoteSqlText(const QString& Text);
QString RepeatStr(const QString& Text, int Count);
// The trimmed Text right-aligned in Width characters; a longer text keeps
// its rightmost Width characters.
QString PadLeftStr(const QString& Text, int Width);
QString DigitsOnly(const QString& Text);
// Characters of Allowed kept; each other replaced by Replacement (dropped
// when Replacement is empty).
QString FilterChars(const QString& Text, const QString& Allowed, const QString& Replacement);
// / \ * ? : < > | and " and each CR LF pair replaced by "_".
QString MakeFileName(const QString& Text);
// * / : < > ? \ | and " replaced by Replacement.
QString CleanFileName(const QString& Text, const QString& Replacement);
// The short date format of the program ("yyyy-MM-dd").
QString ShortDateText(const QDate& Date);
QString PeriodCaptionByKind(int Kind, const QDate& DateFrom, const QDate& DateTo);
QString PeriodCaption(bool WholePeriod, const QDate& DateFrom, const QDate& DateTo);

// ---- Lookups (FirmaId = counterparty, TowarId = goods) ----

int LastPaymentFormFS(int FirmaId);
int LastPaymentFormFZ(int FirmaId);
int LastPaymentFormZMO(int FirmaId);
int LastPaymentFormZMW(int FirmaId);
int LastPaymentFormOS(int FirmaId);
int LastPaymentDaysFS(int FirmaId);
int LastPaymentDaysFZ(int FirmaId);
int LastPaymentDaysZMO(int FirmaId);
int LastPaymentDaysZMW(int FirmaId);
int LastPaymentDaysOS(int FirmaId);
kel::Decimal LastPurchasePriceNetEx(int TowarId, int FirmaId, int& WalutaId, QString& WalutaSymbol);
kel::Decimal LastPurchasePriceNet(int TowarId, int FirmaId);
kel::Decimal LastPurchasePriceGrossEx(int TowarId, int FirmaId, int& WalutaId, QString& WalutaSymbol);
kel::Decimal LastPurchasePriceGross(int TowarId, int FirmaId);
kel::Decimal LastSalePriceNet(int TowarId, int FirmaId);
kel::Decimal LastSalePriceGross(int TowarId, int FirmaId);
int LastPurchaseCurrency(int FirmaId);
int FindZMOItem(int OrderId, int TowarId, const QString& Tresc);
int FindZMWItem(int OrderId, int TowarId, const QString& Tresc);
int FindFinalInvoiceForAdvance(int FsId);
void GetCounterpartyAddress(int FirmaId, kel::db::Connection& Connection, QString& CommonName,
                            QString& NameAndAddress);
bool IsForeignCounterparty(int FirmaId);
void GetFirmaProfile(int FirmaId, QVariant& Value);
void GetFirmaBrutto(int FirmaId, QVariant& Value);
bool HasFiscalPrinters();
bool HasRegisteredReceipts();
int ServerMajorVersion();

// ---- Document profiles ----

int GetDefaultProfileId();
int GetDefaultProfileWarehouse();
int GetCurrentWarehouse();
// Makes ProfilId the current user's default profile; the previous default
// is cleared in the same transaction. False when it was not stored.
bool SetDefaultProfile(int ProfilId);
bool ClearDefaultProfile();
// Reads CurrentProfileId again and lets the main window show it: the main
// window installs the routine that rebinds its profile combo.
void RefreshProfileCombo();
void SetProfileComboRefresher(std::function<void()> Refresher);
// Without a Connection the change runs and commits on a transaction of its
// own. ProfilId 0 removes the document's profile.
bool SaveDocumentProfile(int DocType, int DocId, int ProfilId, kel::db::Connection* Connection = nullptr);
int GetDocumentProfile(int DocType, int DocId, kel::db::Connection& Connection);

// ---- Exchange rates ----

// Rule 0 Date, 1 the day before, 2 the day after, any other the null date.
QDate GetNbpRateDate(int Rule, const QDate& Date);
// Every currency but ID -1 has a rate for the date.
bool AreRatesComplete(const QDate& Date);
// Makes the rates of the table for the date of Rule in the database (see
// the algorithm in MirtUtils.cpp). True when the rates of a table are in
// the database afterwards; RateDate is then that table's date. All writes
// run in one transaction.
bool UpdateCurrencyRates(int Rule, bool MarkToday, QDate& RateDate, const QDate& Date);
// The login's update: the table that Rule gives for the server's date,
// its rates marked as today's; nothing without an open main connection.
bool UpdateCurrencyRatesAtLogin(TDM& Dm, int Rule);

// ---- Print copies ----

int GetPrintCopies(int Kind, int Default);
void SetPrintCopies(int Kind, int Count);

// ---- Queries and controls ----

// Posts a pending edit or insert.
void PostIfModified(kel::db::Query& DataSet);
// Posts, reopens and puts the cursor back on the row whose KeyField held
// the remembered value (texts compared without regard to case).
void RefreshDataSet(kel::db::Query& DataSet, const QString& KeyField, bool Hourglass);
bool QueryHasParam(const kel::db::Query& Query, const QString& Name);
template <class T>
T* FindParentOfClass(QObject* Control)
{
    for (QObject* p = Control ? Control->parent() : nullptr; p; p = p->parent())
        if (T* hit = qobject_cast<T*>(p))
            return hit;
    return nullptr;
}
void ShowRecordId(int Id, QWidget* Owner, bool ShowMessage);
bool InsertRabat(kel::db::Connection& Connection, int& Id, const kel::Decimal& Percent);
void UpdateWzCartons(int WzId, kel::db::Connection& Connection, bool& Done);

// ---- Opening documents from lists ----

void OpenDocumentByType(QWidget* Owner, int DocType, int DocId, const QList<QTableView*>& RefreshQueries,
                        bool Modal);
void OpenFSModalFromQuery(QWidget* Owner, const kel::db::Query& Query, int FsId);
void OpenFZModalFromQuery(QWidget* Owner, const kel::db::Query& Query, int FzId);
void OpenFZFromQuery(QWidget* Owner, const kel::db::Query& Query, int FzId);

// The editors of hand-entered receivables and payables; the form launchers
// install them.
using TRecordEditorLauncher = std::function<void(QWidget* Owner, int Id)>;
void SetReceivableEditorLauncher(TRecordEditorLauncher Launcher);
void SetPayableEditorLauncher(TRecordEditorLauncher Launcher);
// Opens what a receivable came from: its editor for one entered by hand
// (DocType 0, with right 333), the sales invoice for DocType 3; then
// reloads Query on the same row.
void OpenNaleznoscSource(kel::db::Query& Query, int NaleznoscId, int DocId, int DocType, int UserId, QWidget* Owner);
// The same for a payable: right 353, the purchase invoice for DocType 4.
void OpenZobowiazanieSource(QWidget* Owner, kel::db::Query& Query, int ZobowiazanieId, int DocId, int DocType,
                            int UserId, QWidget* EditorOwner);
// The same for a caller that reloads its own view afterwards.
void OpenNaleznoscSource(QWidget* Owner, int NaleznoscId, int DocId, int DocType, int UserId);
void OpenZobowiazanieSource(QWidget* Owner, int ZobowiazanieId, int DocId, int DocType, int UserId);

// ---- Interest ----

// Late-payment interest on Amount from DateFrom: with UseTable by the rate
// periods of ODSETKI up to DateTo, else Days at the yearly Rate. One detail
// line per period that earns interest; nothing is rounded.
kel::Decimal CalculateInterest(int Days, bool UseTable, QString& Details, const QDate& DateFrom,
                               const kel::Decimal& Amount, const kel::Decimal& Rate, const QDate& DateTo);
// A detail line of the interest note: 87 columns with the amount, days, rate
// and interest inserted at positions 1, 11, 16 and 24, ended by CR LF.
QString InterestDetailLine(const kel::Decimal& Amount, int Days, const kel::Decimal& Rate,
                           const kel::Decimal& Interest);
// ",#0.00": grouped thousands and two decimals in the Polish format.
QString FormatAmount2(const kel::Decimal& Value);
// The same with Decimals decimals (",0.0000" for rates), rounded half away
// from zero.
QString FormatDecimalGrouped(const kel::Decimal& Value, int Decimals);

// ---- Queries of windows ----

// For an editable query (one with a table to write to) that is open and
// neither being edited nor inserted: starts editing its current row.
// Returns whether the query is editable and now in edit or insert state.
bool EnsureEditMode(kel::db::Query& Query);
// With the hourglass: closes the query, sets its date parameters FromParam
// and ToParam to the period's start and end, and opens it when Open.
void ReopenForPeriod(kel::db::Query& Query, const QDateTime& Start, const QDateTime& End, const QString& FromParam,
                     const QString& ToParam, bool Open);
