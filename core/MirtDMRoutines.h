#pragma once

// Business routines of the data module that many windows share: print
// parameters and address blocks read from database functions, dictionary
// rows found or created during imports, documents created from other
// documents, payment demands, compensation and the document marks. Each
// takes the data module it works with (normally *DM) and runs on its main
// connection unless a connection is given.

#include "platform/base/Decimal.h"
#include "core/MirtDM.h"
#include "core/vornIntegerDynArray.h"
#include "platform/db/IdNameList.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

class QTableView;
class QWidget;

// ---- Readers ----
QString PrintParamString(TDM& Dm, int Kind, int Number);
bool PrintParamBoolean(TDM& Dm, int Kind, int Number);
// The own company's header block: name, address, NIP, phone and fax, the
// bank account of MIRT when there is one, and the print parameters (0, 1)
// to (0, 3), one line each, CR LF between them.
void GetCompanyHeaderText(TDM& Dm, kel::db::Connection& Connection, QString& Text);
void GetCompanyData(TDM& Dm, kel::db::Connection& Connection, QString& Text);
void GetCounterpartyData(TDM& Dm, int FirmaId, kel::db::Connection& Connection, QString& Text);
void GetEUCounterpartyData(TDM& Dm, int FirmaId, kel::db::Connection& Connection, QString& Text);
// Kind 0 the counterparty's data, 1 its EU data; other kinds leave Text.
void GetCounterpartyDataByKind(TDM& Dm, int FirmaId, int Kind, kel::db::Connection& Connection, QString& Text);
void GetRecipientPayerData(TDM& Dm, int Id, kel::db::Connection& Connection, QString& Text);
void GetTranslation(TDM& Dm, int A, int B, QString& Text);
void GetDocTypeShortName(TDM& Dm, int Rodzaj, int Dodatek, QString& Skrot);
// The program's notion of today and now: the server's.
QDate ServerDate(TDM& Dm);
QDateTime ServerNow(TDM& Dm);
// The net price of the goods on the newest goods receipt; 0 when none.
kel::Decimal LastReceiptPrice(TDM& Dm, int TowarId);
int ActiveUserCount(TDM& Dm);

// ---- Dictionaries (the price-list import) ----
// Each returns the id found or created; 0 when the new row could not be
// written (the error box has been shown), so that the caller skips the row.
int FindOrCreateVat(TDM& Dm, int Rate);
int FindOrCreateWaluta(TDM& Dm, const QString& Name);
int FindOrCreateTowar(TDM& Dm, const QString& Name, const QString& Symbol, int VatId, int WalutaId);
// The same on a connection (an import's one transaction): a row the
// server refuses throws DbError.
int FindOrCreateVatOn(kel::db::Connection& C, int Rate);
int FindOrCreateWalutaOn(kel::db::Connection& C, const QString& Name);
int FindOrCreateTowarOn(kel::db::Connection& C, const QString& Name, const QString& Symbol, int VatId, int WalutaId);

// ---- Documents created from documents ----
// Each runs the database function on a new transaction and opens the new
// document (not modal) on it; the window takes the connection over. When
// the function reports a failure everything is rolled back and its message
// shown. True when a document window was opened.
bool CreateFSFromFS(TDM& Dm, int SourceId, const QList<QTableView*>& Queries, QWidget* Owner, int A, int B,
                    const QVariantList& Params);
bool CreateFSFromFZ(TDM& Dm, int FzId, const QList<QTableView*>& Queries, QWidget* Owner);
bool CreateFZFromPZ(TDM& Dm, int PzId, const QList<QTableView*>& Queries, QWidget* Owner);
// One purchase invoice for several goods receipts of one counterparty.
// The receipts are locked until the invoice window ends the transaction, so
// that no other workstation invoices them meanwhile.
bool CreateCollectiveFZFromPZ(TDM& Dm, const TIntegerDynArray& PzIds, const QList<QTableView*>& Queries,
                              QWidget* Owner);

// The message of a creator's failure code ("" for codes it does not know).
QString CreateFSFailureMessage(int Code);
QString CreateFZFailureMessage(int Code);

// ---- Payment demands and compensation ----
// A payment demand for the receivables and payables, in one transaction:
// the id of the new WEZWANIE row, or 0 when nothing was stored.
int CreatePaymentDemand(TDM& Dm, int FirmaId, const QString& Remarks, const TIntegerDynArray& NaleznoscIds,
                        const TIntegerDynArray& ZobowiazanieIds, QWidget* Owner);
// Settles the receivable with the payable for at most Amount under the
// operation TransakcjaId. The database settles no more than both items
// still have open: Settled (when given) gets what was settled, 0 when
// nothing was. False when the statement failed (its error has been shown).
bool CompensateDocuments(TDM& Dm, int NaleznoscId, int ZobowiazanieId, const kel::Decimal& Amount,
                         kel::db::Connection& Connection, int TransakcjaId, kel::Decimal* Settled = nullptr);

// ---- Document marks ----
int GetDefaultDocumentMark(TDM& Dm);
bool SetDefaultDocumentMark(TDM& Dm, int Id);
// The marks (ID, OZNACZENIE) in the usual order 0, 1, 3, 4, 2; the mark
// combo of the print panels shows them (SetupDocumentMarkCombo in
// ui/DataCombos.h).
kel::db::IdNameList DocumentMarkChoices(TDM& Dm);
