#pragma once

// The save of a sales invoice, without the window: the checks and the
// questions of a sale, then the writes that go with it (the goods issue,
// the lease documents, the receivable, the cash receipt, the issue kept in
// step with changed lines).
//
// A save runs in two halves. Prepare checks the header and the lines and
// asks every question the save will need, including the ones the issue,
// lease and cash routines would ask, before anything is numbered; Write
// then runs inside the save's savepoint, after the invoice got its number,
// and asks nothing. So no question ever waits while the numbering locks of
// the save are held, and a refusal at any point leaves no number used.
//
// Write shows nothing: it throws (kel::KelException with the Polish text,
// kel::db::DbError) at the first thing that fails, the routines it calls
// included, and the window rolls the savepoint back and shows the error
// once.

#include "documents/base/DocumentNumbering.h"
#include "documents/generators/IssueGenerators.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QWidget;

namespace kel::sales {

// What the window knows of the document when the save starts.
struct TInvoiceSaveContext {
    int FsId = 0;
    bool WasNew = false;
    bool WasModified = false;
    bool ViewMode = false;
    bool IsProForma = false;
    bool IsAdvance = false;
    // A line was changed since the last save.
    bool LinesChanged = false;
    // The amounts or the issuer of a saved document changed in this window.
    bool AmountsChanged = false;
    bool IssuerChanged = false;
    // The linked warehouse documents were edited from the window: the save
    // leaves issuing to the user.
    bool StockDocsEdited = false;
    // The payment days the header shows.
    int PaymentDays = 0;
    // Posts what the window holds unposted (header, extra items, lines);
    // false when the server refused (the user was told).
    std::function<bool()> PostPending;
};

// The editor a refusal points at.
enum class TSaveFocus { None, Advance, Rate, RateDate };

// What Prepare decided, for Write and for the tests.
struct TInvoiceSavePlan {
    bool HasIssue = false;
    bool WasSettled = false;
    bool FormSettles = false;
    bool SettlesNow = false;
    // The goods issue and the answers that stand for its questions.
    bool Issue = false;
    TIssueAnswers IssueAnswers;
    // The lease documents.
    bool CreateLease = false;
    bool DeliverToLease = false;
    int LeaseIssueId = 0;
    // The cash receipt of a cash sale, or the update of the one receipt
    // that settled a changed cash sale (its settlement row).
    bool CreateKP = false;
    int UpdateSettlementId = 0;
    // The linked issue rebuilt from the changed lines.
    bool RebuildIssue = false;
};

class TInvoiceSave {
public:
    TInvoiceSave(kel::db::Connection& Connection, kel::db::Query& Header, QWidget* Owner,
                 const TInvoiceSaveContext& Context);

    // The checks and questions before numbering (Check: the checks and
    // questions of a sale; Ask: the overdue question). False when the save
    // must stop: the user has been told or has said no, nothing of the
    // save was written.
    bool Prepare(bool CheckFlag, bool AskFlag);
    TSaveFocus Focus() const { return m_focus; }
    const TInvoiceSavePlan& Plan() const { return m_plan; }

    // The numbering series the writes will number in besides the invoice's
    // own, so the save can lock them all at once, in the global order.
    QVector<TNumberingScope> NumberingScopes() const;

    // The writes, inside the caller's savepoint, after numbering. Caption
    // is the window caption (with the number) for the audit texts.
    void Write(const QString& Caption);

    // What the writes made (0 / -1: nothing).
    int IssueId = 0;
    int CreatedKPId = -1;
    int CreatedDDId = 0;
    // "Dowód dostawy" is to be printed with the invoice.
    bool DeliveryProofChecked = false;

private:
    bool refuse(const QString& Text, bool Error, TSaveFocus Focus = TSaveFocus::None);
    bool prepareIssue();
    bool prepareCash();
    bool prepareIssueRebuild();
    kel::Decimal cashAmount(bool FinalRule) const;
    kel::Decimal decimalValue(const QString& Sql) const;
    void refreshReceivable();
    void updateSettledReceipt(const QString& Caption);

    kel::db::Connection& m_c;
    kel::db::Query& m_header;
    QWidget* m_owner;
    TInvoiceSaveContext m_ctx;
    TInvoiceSavePlan m_plan;
    TSaveFocus m_focus = TSaveFocus::None;
    bool m_check = false;
    bool m_hasLines = false;
};

// The texts of the save that other places show too.
QString OverdueQuestionText(const kel::Decimal& Sum);

} // namespace kel::sales
