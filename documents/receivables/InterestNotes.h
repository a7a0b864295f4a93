#pragma once

// Interest notes: the late payments of one customer that no note charges
// yet (and, on request, the customer's open receivables as if paid today),
// the interest of each ticked payment by the statutory rates, the note's
// text table, and the note written with its rows and its receivable in one
// transaction. The statutory rate table's own statements are here too. No
// widget: the note windows bind to it, the tests drive it.

#include "documents/base/DocumentKinds.h"
#include "platform/base/Decimal.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace kel::db {
class Connection;
}

namespace kel::interest {

// The receivable of an issued note: kind 16, due 14 days after the note.
constexpr int kNoteKind = dkNT;
constexpr int kNoteDueDays = 14;

// One late payment on a note (or a candidate for one).
struct TNoteRow {
    int Id = 0;              // the settlement row; minus the receivable's id for an open receivable
    QDate PaymentDate;       // the settlement's date (today for an open receivable)
    kel::Decimal Amount;     // what was paid (the open amount)
    QString Document;        // the receivable's document
    int ReceivableId = 0;
    QString PayingDocument;  // the settling document's text (empty for an open receivable)
    QDate DueDate;
    int Days = 0;            // days past the due date
    QString Lateness;        // "w terminie", or the days and " dni" ("spóźnione ..." for a shown note)
    bool Checked = false;
    kel::Decimal Interest;   // by the statutory rates, to the grosz; 0 when not ticked
    QString Details;         // the calculation lines of the interest
};

// The candidates of a new note; :FIRMA_ID and :NIEROZLICZONE. Only rows
// past their due date; a settlement any note covers is not offered.
QString CandidatesSql();
// The rows of an issued note; :FIRMA_ID and :NOTA_ID.
QString IssuedRowsSql();

QVector<TNoteRow> LoadCandidates(db::Connection& Connection, int CustomerId, bool WithOpen);
QVector<TNoteRow> LoadIssuedRows(db::Connection& Connection, int CustomerId, int NoteId);
QString CustomerName(db::Connection& Connection, int CustomerId);

// Ticks a row, which computes its interest by the statutory table from the
// due date to the payment date, or clears it with its interest.
void SetChecked(TNoteRow& Row, bool Checked);

// The note's text: the header line, a rule of 79 "-" and one line per
// ticked row, each ended by CR LF (the layout of the printed note).
QString NoteText(const QVector<TNoteRow>& Rows);
// One line of the note's text without its CR LF: the texts inserted into
// 79 blanks at their columns, each insert shifting what follows it; a text
// longer than its column moves the later columns right.
QString NoteLine(const TNoteRow& Row);
// The ticked rows' interest.
kel::Decimal NoteTotal(const QVector<TNoteRow>& Rows);
bool AnyChecked(const QVector<TNoteRow>& Rows);

// The message of a note refused because another note took a payment first.
QString AlreadyChargedMessage();

struct TIssuedNote {
    int NoteId = 0;
    int ReceivableId = 0;
    kel::Decimal Total;
};
// Writes the note of the ticked rows dated Date for the customer: NOTA,
// one NOTAZROZLICZEN row per ticked row and the note's receivable, all on
// Connection inside the transaction the caller holds. Holds the customer's
// notes for the rest of that transaction (another workstation issuing for
// the same customer waits, then finds its payments taken) and checks again
// that no note covers a ticked payment. Throws kel::db::DbError, or
// kel::KelException when a payment is taken, the wait runs out or nothing
// is ticked.
TIssuedNote WriteNote(db::Connection& Connection, int CustomerId, const QDate& Date, const QVector<TNoteRow>& Rows);

// The customer's settlements made after the due date that no note covers.
int ChargeableCount(db::Connection& Connection, int CustomerId);
// The customers with such settlements (id, name), by name.
struct TChargeableCustomer {
    int Id = 0;
    QString Name;
};
QVector<TChargeableCustomer> ChargeableCustomers(db::Connection& Connection);

// The note a single payment was charged on: its receivable's document and
// amount, customer, the days late, rate and interest.
struct TSingleNote {
    int NoteId = 0;
    int ReceivableId = 0;
    int CustomerId = 0;
    QString CustomerName;
    QString Document;         // the receivable's
    QDate DocumentDate;
    QDate DueDate;
    QDate NoteDate;
    int Days = 0;
    kel::Decimal Amount;      // the receivable's amount
    kel::Decimal Rate;
    bool Statutory = true;
    kel::Decimal Interest;    // as stored
    QString Description;      // NOTA.OPIS
    QString NoteDocument;     // NOTA.DOKUMENT
};
// Throws DbError; a note that no longer exists gives NoteId 0.
TSingleNote LoadSingleNote(db::Connection& Connection, int NoteId);
// How many charged payments the note has (0: a single-payment note).
int NoteRowCount(db::Connection& Connection, int NoteId);
// The note behind a receivable of kind 16: its document is the note.
struct TNoteHeader {
    int NoteId = 0;
    int CustomerId = 0;
    QDate Date;
    kel::Decimal Total;
    QString Description;
};
TNoteHeader LoadNoteHeader(db::Connection& Connection, int NoteId);

// The statutory rate table.
QString RatesSql();
// The new rate's id.
int InsertRate(db::Connection& Connection, const QDate& From, const kel::Decimal& Rate);
void UpdateRate(db::Connection& Connection, int Id, const QDate& From, const kel::Decimal& Rate);
void DeleteRate(db::Connection& Connection, int Id);

} // namespace kel::interest
