#pragma once

// What the sales invoice list and the receipt list do to the row under the
// cursor beyond opening, printing and deleting it: a fiscal receipt for an
// invoice, the pro forma conversions, the documents made from an invoice
// of an advance chain, and marking a receipt as registered. The reads and
// writes take a connection and know no widget; the routines that ask and
// open windows take the owner of their messages.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariantList>

class QTableView;
class QWidget;

// Opens a document just made or changed on Tx as a new document in its
// window, which takes Tx over (through the program's document opener).
// The opener's answer.
int OpenNewDocumentOn(QWidget* Owner, int WindowType, kel::db::Connection* Tx, int Id, const QVariantList& Params,
                      const QList<QTableView*>& Queries, bool Modal, bool Print = false);

// A receipt holds at most this many lines on a fiscal printer.
constexpr int MaxReceiptLines = 48;

// What the receipt for an invoice reads of the invoice.
struct TInvoiceReceiptRow {
    bool Found = false;
    int Id = 0;
    QString Nr;
    QString Numer;          // the displayed number
    bool HasReceipt = false;  // B_PF
    bool ProForma = false;
    // A foreign-currency invoice: a currency other than the base one, or a
    // rate that rounds to more than 1.
    bool Foreign = false;
    QString CurrencyName;
    kel::Decimal Rate;
    int Lines = 0;          // FS_X_POZYCJA rows
};
TInvoiceReceiptRow ReadInvoiceReceiptRow(kel::db::Connection& C, int Id);

// The question before the receipt is issued: the plain one, or for a
// foreign-currency invoice the one that names the rate of the conversion.
QString ReceiptForInvoiceQuestion(const TInvoiceReceiptRow& Row, bool NameTheRate);

// "Wystaw paragon do faktury": the refusals, the fiscal checks when the
// database knows a fiscal printer or a registered receipt (this computer's
// printer settings, the link to the printer, the number of lines), the
// question; on Yes the invoice gets its receipt flag and the audit entry on
// a new transaction connection, and opens in the receipt window as a new
// document with the print action, which takes the connection over and
// commits or rolls back all of it. True when the receipt window was opened.
bool IssueReceiptForInvoice(QWidget* Owner, int Id, const QList<QTableView*>& Queries);

// The pro forma becomes an advance invoice on Tx (not committed): dated
// now (whole seconds), each line its own advance line, with the audit entry
// in the same transaction. False when the row is no pro forma (any more).
bool ConvertProFormaToAdvanceOn(kel::db::Connection& Tx, int Id, const QString& Numer);
// Asks, converts on a new transaction connection and opens the advance
// invoice modally as a new document on it; the window's save commits the
// conversion, its cancel rolls it back. The opener's answer.
int ConvertProFormaToAdvance(QWidget* Owner, int Id, const QString& Numer, const QList<QTableView*>& Queries);

// An advance chain as the final invoice and the next advance see it from
// one of its advance invoices.
struct TAdvanceChain {
    int Head = 0;     // the first advance invoice
    int Latest = 0;   // the chain's latest advance invoice (by date)
    QString LatestNr;
};
// ChainHead is the row's X_FS_ZALICZKA_DODATKOWA (0 or below: the row is
// the chain's first advance and its only one).
TAdvanceChain ReadAdvanceChain(kel::db::Connection& C, int RowId, const QString& RowNr, int ChainHead);

// "Paragon został zarejestrowany na drukarce fiskalnej": the receipt is
// marked registered and printed, with an audit entry, in one transaction.
// False when nothing was stored (the error has been shown).
bool MarkReceiptRegistered(QWidget* Owner, int Id, const QString& NrPar);
