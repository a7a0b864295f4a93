#pragma once

// The goods a sales correction takes back: the automatic return receipt
// (PZ of subtype 2, "ZZ") of the invoice lines whose quantity the
// correction lowers, one receipt line per part of a cost batch the issue
// gave out, the cost row tying each receipt line to the issue line it
// reverses and the serial numbers of the returned pieces.
//
// The work is split as the save is: PlanCorrectionReturn asks everything
// (the warehouse, the split of a line several issue lines gave out) and
// writes nothing that stays, WriteCorrectionReturn writes the plan inside
// the save's savepoint, asks nothing and throws at the first failure.
// Both run on the correction window's transaction connection; the
// candidate batches live in temporary objects of that session
// (TMP_LP_SEQ, TMP_TOWARY_DO_ZZ), rebuilt at every plan.
//
// What a return takes back is never more than the invoice's issues gave
// out and earlier returns left: a goods line lowered by more than that
// (an invoice issued in part, a line never issued) asks before the write
// whether to take back only what is there. Another correction of the same
// invoice may save its return between the plan and the write: the write
// holds the invoice and reads the batches again, and a return that no
// longer fits is refused, never written twice from one batch.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>

namespace kel::corrections {

// One cost batch of an issue line that gave out a corrected invoice line.
struct TReturnCandidate {
    int Lp = 0;                 // its row in TMP_TOWARY_DO_ZZ
    QString CorrectedGoods;     // the correction line's text or goods name
    int LineId = 0;             // the correction line
    int InvoiceLineId = 0;
    int GoodsId = 0;
    QString GoodsName;
    kel::Decimal Returned;      // what the correction line gives back (positive)
    kel::Decimal Declared;      // the correction line's change (negative)
    int UnitId = 0;
    kel::Decimal PurchasePrice; // the batch's
    int IssueLineId = 0;
    int IssueId = 0;
    kel::Decimal BatchQuantity;
    kel::Decimal Left;          // the batch less what earlier returns took back
    int SourceKind = 0;         // where the batch came from
    int SourceLine = 0;
};

// A part of a batch the receipt takes back.
struct TReturnPart {
    TReturnCandidate Row;
    kel::Decimal Quantity;
};

// The split of one correction line that several issue lines gave out.
struct TReturnSplitRequest {
    int LineId = 0;
    QString GoodsName;
    kel::Decimal Declared;
};

// What the plan asks; the window shows its dialogs, tests answer.
class TReturnDialogs {
public:
    virtual ~TReturnDialogs() = default;
    // "Przyjmij towar na magazyn:"; the warehouse, or -1 when cancelled.
    virtual int SelectReturnWarehouse() = 0;
    // The split dialog "Zwrot towaru" over the line's rows of
    // TMP_TOWARY_DO_ZZ (their KOREKTA_ILOSCI written by SetSplitQuantity);
    // true for OK.
    virtual bool SplitReturn(const TReturnSplitRequest& Request) = 0;
    virtual bool AskReturn(const QString& Text) = 0;
    virtual void InformReturn(const QString& Text) = 0;
};

struct TReturnPlan {
    bool Run = false;            // a receipt is written or renewed
    bool Renew = false;          // the automatic receipt's lines are rewritten
    int RenewedReceipt = 0;
    int Warehouse = 0;           // of a new receipt
    QVector<TReturnPart> Parts;  // in the order the receipt lines get
    // Split lines: the line and its change as the user split it.
    QVector<QPair<int, kel::Decimal>> LineChanges;
    // The lines split by hand (their parts are the user's), whatever the
    // answer.
    QVector<int> SplitLines;
    // A new receipt is numbered (its series is locked by the save).
    bool CreatesReceipt() const { return Run && RenewedReceipt <= 0 && !Parts.isEmpty(); }
};

struct TReturnPlanInput {
    int KfsId = 0;
    bool WasNew = false;           // new when the save began
    bool QuantityChanged = false;  // a quantity changed after the first save
};

// Whether the final save takes goods back, and how: the warehouse asked,
// the candidate batches read, automatic lines taken in the query's order
// up to what each batch still holds, split lines asked (a split that
// takes more from a batch than it holds is told and asked again), a goods
// line whose batches hold less than it gives back asked about. A renewal
// refused by a receipt linked by hand is told here and plans nothing. A
// "no" to the question about a line given back only in part throws an
// empty kel::KelException: the save stops, nothing is written.
TReturnPlan PlanCorrectionReturn(kel::db::Connection& Connection, const TReturnPlanInput& In, TReturnDialogs& Dialogs);

// Rebuilds TMP_LP_SEQ and TMP_TOWARY_DO_ZZ for the correction and reads
// them by correction line and goods. The batches of the automatic receipt
// RenewedReceipt (0: none) count as not yet returned.
QVector<TReturnCandidate> ReturnCandidates(kel::db::Connection& Connection, int KfsId, int RenewedReceipt);
// The user's split of one candidate row (its LP), a negative quantity.
void SetSplitQuantity(kel::db::Connection& Connection, int Lp, const kel::Decimal& Quantity);
// The sum of the split of a line, compared with its declared change.
kel::Decimal SplitSum(kel::db::Connection& Connection, int LineId);
QString SplitMismatchQuestion();
QString HandLinkedReceiptMessage();
// A goods line lowered by Returned whose batches hold only Left.
QString ReturnShortfallQuestion(const QString& Goods, const kel::Decimal& Returned, const kel::Decimal& Left);
// A split that takes Taken from a batch that holds only Left.
QString SplitOverdrawText(const QString& Goods, const kel::Decimal& Taken, const kel::Decimal& Left);
// The refusal of a write whose plan another workstation's return of the
// same invoice made too large: Left is there now, the plan takes Planned.
QString ReturnTakenElsewhereText(const QString& Goods, const kel::Decimal& Left, const kel::Decimal& Planned);

// Writes the plan: the receipt (new, numbered in the correction date's
// year, or the automatic one renewed), its lines, cost rows, serial
// numbers, the correction lines' cost and the split lines' changes, and
// the audit entry. First the invoice is held and the batches read again
// (an automatic line takes again, batch after batch, as much as the plan
// took for it; a split line's parts must each still fit their batch,
// else kel::KelException with ReturnTakenElsewhereText), then the goods
// items of the parts and of a renewed receipt are locked at once, before
// the first cost row is written. The receipt's id; -1 when nothing was
// written.
int WriteCorrectionReturn(kel::db::Connection& Connection, int KfsId, const TReturnPlan& Plan, int UserId,
                          const QString& Caption);

// The receipt lines of the parts (numbered from FirstLp on), one cost row
// each dated as the receipt, the returned serial pieces moved into the warehouse, and (WriteCost)
// the correction lines' cost: the sum of part x batch price, its purchase
// price that cost per piece.
void AddReturnedLotLines(kel::db::Connection& Connection, int ReceiptId, const QVector<TReturnPart>& Parts, int FirstLp,
                         int WarehouseId, bool WriteCost);

}  // namespace kel::corrections
