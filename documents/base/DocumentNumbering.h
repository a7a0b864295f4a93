#pragma once

// The numbers of documents: the running index IDX within a series and a
// year, and the printed number NR made from it by the company's pattern.
//
// Every save that numbers a document reads "the largest IDX of the series
// in the year of the document's date, plus one" on the connection of the
// save, after it has taken the numbering lock of the series
// (KEL_LOCK_DOC_IDX: kind, subtype, year), and keeps that lock until the
// save commits or rolls back. Two workstations saving in one series
// therefore get consecutive numbers: the second waits for the first to
// end its transaction and then reads the number the first committed.
//
// Lock order: a save takes the numbering locks first (all it needs, in
// ascending kind, subtype and year, through LockDocumentNumbering), and the
// stock and cost-layer locks of the goods items only after them, at the
// end of the save (the stock buffer recalculation before COMMIT takes
// those per goods item in ascending id).

#include "core/KelException.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

// One series of numbers: the document kind, its subtype where the kind
// numbers per subtype (receipts PZ, issues WZ) and the year.
struct TNumberingScope {
    int Kind = 0;
    int Subtype = 0;
    int Year = 0;
    bool operator<(const TNumberingScope& o) const
    {
        return Kind != o.Kind ? Kind < o.Kind : (Subtype != o.Subtype ? Subtype < o.Subtype : Year < o.Year);
    }
    bool operator==(const TNumberingScope& o) const
    {
        return Kind == o.Kind && Subtype == o.Subtype && Year == o.Year;
    }
};

// Another workstation kept the series locked longer than the wait allows.
class ENumberingBusy : public kel::KelException {
public:
    ENumberingBusy();
};

// How long a save waits for the numbering lock of a series (workstation
// setting NUMERACJA_CZEKAJ, seconds, default 30).
int NumberingLockTimeoutSeconds();

// Runs Step with the statements' wait for a lock limited to
// NumberingLockTimeoutSeconds(), the session's own limit back afterwards.
// The connection must be inside a transaction.
void WithNumberingWait(kel::db::Connection& Connection, const std::function<void()>& Step);

// Takes the numbering locks of the scopes in ascending order, each held
// until the connection's transaction ends. The connection must be inside
// a transaction. Throws ENumberingBusy when a lock is not free in time and
// kel::db::DbError for other failures (the statement then aborted the
// transaction or the savepoint the caller set).
void LockDocumentNumbering(kel::db::Connection& Connection, QVector<TNumberingScope> Scopes);

// What a numbering table (the window's NumberingTable) numbers.
struct TNumberingRequest {
    // "FS" (VAT invoices), "WZ" and "PZ" (per Subtype), "KP" and "KW" (per
    // cash desk, the desk's symbol behind the number), "PF" (the receipt
    // series IDXPAR/NRPAR), "PRO FORMA" (not numbered here) or the name of
    // another numbered table (TableForNumbering lists them).
    QString NumberingTable;
    int Subtype = 0;
    int CashDeskId = 0;
    // The document's date: the year of the series and the month of NR.
    QDateTime Date;
};

struct TAssignedNumber {
    bool Assigned = false;  // false for "PRO FORMA"
    int Idx = 0;
    QString Number;
    // The scope whose lock the number was read under.
    TNumberingScope Scope;
};

// The kind a numbering table numbers, 0 when the name is none of the known
// tables (such a name never reaches SQL).
int NumberingTableKind(const QString& NumberingTable);
// The numbered tables by kind (BP, BW, FS, FZ, KFS, ...): the identifiers
// the "other table" rule may read.
const QVector<QPair<QString, int>>& NumberedTables();

// Locks the request's scope and computes the next number of it on the
// connection, inside its transaction: nothing is written. A receipt series
// (PF) counts receipts not yet registered on a fiscal printer. An invoice
// series counts only VAT invoices (B_FS) dated after the company's
// numbering-change date MIRT.ZMIANANR_DATA (every one of the year when it
// is not set). Throws kel::KelException for an unknown table or a missing
// date, ENumberingBusy and kel::db::DbError as LockDocumentNumbering.
TAssignedNumber NextDocumentNumber(kel::db::Connection& Connection, const TNumberingRequest& Request);
