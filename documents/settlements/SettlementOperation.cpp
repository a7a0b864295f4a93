/*
 * Settles the ticked rows of a group settlement window inside one database transaction. Run asks
 * its questions first, then opens a connection, has the model build its two working lists and
 * locks those items. The model's pairs are written as compensations, and PayRests puts what is
 * left of one side on a single new payment document. Items, pairs and document share one
 * transaction number, by which CheckSettled compares the written rows with the Used amounts kept
 * in the model's lists. The operation ends in a commit, in a rollback through Abandon, or with the
 * still open connection handed to the document's window.
 */
#include "documents/settlements/SettlementOperation.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QStringList>

#include <optional>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

QString MixedCurrenciesMessage()
{
    return QStringLiteral("Nie można rozliczyć razem pozycji w różnych walutach.");
}

// Shown when an item is gone or has less open than wanted at locking, when a compensation settles
// a different amount than its pair, and when the final check finds a mismatch.
QString ItemsChangedMessage()
{
    return QStringLiteral("Pozycje zostały w międzyczasie zmienione przez innego użytkownika. "
                          "Odśwież listę i spróbuj ponownie.");
}

// A payment document made for items of one side.
struct TSettlementOperation::TDocumentKind {
    // Table name put straight into the UPDATE texts, since a table cannot be a bound parameter;
    // the values are the fixed literals below.
    const char* Table;
    int WindowType;
    bool ForReceivables;
    // Makes the document for its first item and returns its id; PayRests takes 0 or less as
    // failure.
    std::function<int(int, Connection&, int&, bool, const Decimal&)> Create;
    // Settles a further item with a document that already exists, the document id coming first; 0
    // or less is failure here too.
    std::function<int(int, int, Connection&, int, bool, const Decimal&)> Settle;
};

namespace {

using TDocumentKind = TSettlementOperation::TDocumentKind;

// Each of these four functions holds one static instance, so its address identifies the kind: Run
// keeps pointers to them and compares those to choose a title. A copy would break that comparison.
const TDocumentKind& KP()
{
    static const TDocumentKind kind{"KP", 7, true,
                                    [](int Item, Connection& C, int& T, bool InTitle, const Decimal& Amount) {
                                        // The server time is read when the document is made, not
                                        // when the static is first built.
                                        return CreateKPForReceivable(Item, C, true, T, InTitle, ServerNow(*DM), Amount);
                                    },
                                    &SettleReceivableWithKP};
    return kind;
}

const TDocumentKind& BP()
{
    static const TDocumentKind kind{"BP", 1, true,
                                    [](int Item, Connection& C, int& T, bool InTitle, const Decimal& Amount) {
                                        return CreateBPForReceivable(Item, C, true, T, InTitle, Amount);
                                    },
                                    &SettleReceivableWithBP};
    return kind;
}

const TDocumentKind& KW()
{
    static const TDocumentKind kind{"KW", 8, false,
                                    [](int Item, Connection& C, int& T, bool InTitle, const Decimal& Amount) {
                                        return CreateKWForPayable(Item, C, true, T, InTitle, Amount);
                                    },
                                    &SettlePayableWithKW};
    return kind;
}

const TDocumentKind& BW()
{
    static const TDocumentKind kind{"BW", 2, false,
                                    [](int Item, Connection& C, int& T, bool InTitle, const Decimal& Amount) {
                                        return CreateBWForPayable(Item, C, true, T, InTitle, Amount);
                                    },
                                    &SettlePayableWithBW};
    return kind;
}

// The order of the ids must match that of amountArray, because unnest pairs the two arrays by
// position.
QVariant idArray(const QList<TCompensationItem>& Items)
{
    QList<int> ids;
    for (const TCompensationItem& item : Items)
        ids.append(item.Id);
    return QVariant::fromValue(ids);
}

// Amounts go as the text of a numeric array: digits and points only.
QVariant amountArray(const QList<TCompensationItem>& Items, bool Used)
{
    QStringList amounts;
    for (const TCompensationItem& item : Items)
        amounts << (Used ? item.Used : item.Amount).toString();
    // Amounts of 10 and 20 give "{10,20}", which the query casts to numeric[].
    return QStringLiteral("{%1}").arg(amounts.join(QLatin1Char(',')));
}

} // namespace

TSettlementOperation::TSettlementOperation(TSettlementModel& Model, QWidget* Owner)
    : m_model(Model)
    , m_owner(Owner)
{
}

TSettlementOperation::~TSettlementOperation()
{
    // Covers an operation dropped halfway. After a commit or a handover the pointer is already
    // null and nothing is rolled back.
    Abandon();
}

void TSettlementOperation::Abandon()
{
    if (!m_connection)
        return;
    // A failed rollback matters not: the connection is dropped below and
    // the server ends the transaction with it.
    kel::db::RollbackQuietly(*m_connection);
    m_connection.reset();
}

// Has to run after the tables are built and before the first settlement. It compares the full
// Amount of each item, even where a compensation will use only part of it.
bool TSettlementOperation::LockItems()
{
    const bool payablesMain = m_model.Side() == TSettlementSide::Payables;
    const QList<TCompensationItem>& receivables = payablesMain ? m_model.CounterItems() : m_model.MainItems();
    const QList<TCompensationItem>& payables = payablesMain ? m_model.MainItems() : m_model.CounterItems();
    // Receivables first, then payables, each by id: the order every
    // settlement of the program locks in. An item gone or settled by
    // someone else since the window read it stops the operation before
    // anything is written.
    for (const auto& [table, items] : {std::pair{"NALEZNOSC", &receivables}, std::pair{"ZOBOWIAZANIE", &payables}}) {
        if (items->isEmpty())
            continue;
        // The inner select locks the rows in id order; the join then drops each row with less open
        // than wanted. With three items, one of them having 40 open where 50 is wanted, the count
        // is 2 instead of 3 and the operation stops, just as for a deleted row.
        Query q(*m_connection,
                QStringLiteral("SELECT count(*) FROM (SELECT ID, KWOTA FROM %1 WHERE ID = ANY(CAST(:IDS AS integer[])) "
                               "ORDER BY ID FOR UPDATE) L "
                               "JOIN unnest(CAST(:IDS2 AS integer[]), CAST(:AMOUNTS AS numeric[])) AS I(ID, K) "
                               "ON I.ID = L.ID WHERE L.KWOTA >= I.K")
                    .arg(QLatin1String(table)));
        q.setParams({idArray(*items), idArray(*items), amountArray(*items, false)});
        q.open();
        if (q.field(0).asInteger() != items->size()) {
            ShowError(ItemsChangedMessage(), m_owner, QStringLiteral("Rozliczenie"));
            return false;
        }
    }
    return true;
}

// Compares against Used, not Amount, because a compensation without a remainder document leaves
// rests open on purpose. An item of 150 paired for 100 must show exactly 100 under this
// transaction number. It therefore has to run after the last settlement is written.
bool TSettlementOperation::CheckSettled(int TransactionId)
{
    const bool payablesMain = m_model.Side() == TSettlementSide::Payables;
    const QList<TCompensationItem>& receivables = payablesMain ? m_model.CounterItems() : m_model.MainItems();
    const QList<TCompensationItem>& payables = payablesMain ? m_model.MainItems() : m_model.CounterItems();
    // What the operation settled of each item is exactly what it meant to:
    // the database settles no more than is open, so less means that the
    // items changed under the operation.
    for (const auto& [table, column, items] :
         {std::tuple{"ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", &receivables},
          std::tuple{"ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE", &payables}}) {
        if (items->isEmpty())
            continue;
        // Counts the items that differ in either direction, so only 0 passes. COALESCE makes an
        // item without settlement rows count as 0, which is right for one whose Used is still 0.
        Query q(*m_connection,
                QStringLiteral("SELECT count(*) FROM unnest(CAST(:IDS AS integer[]), CAST(:AMOUNTS AS numeric[])) "
                               "AS I(ID, K) WHERE COALESCE((SELECT sum(R.KWOTA) FROM %1 R WHERE R.TRANSAKCJA = :T "
                               "AND R.%2 = I.ID), 0) <> I.K")
                    .arg(QLatin1String(table), QLatin1String(column)));
        q.setParams({idArray(*items), amountArray(*items, true), TransactionId});
        q.open();
        if (q.field(0).asInteger() != 0) {
            ShowError(ItemsChangedMessage(), m_owner, QStringLiteral("Rozliczenie"));
            return false;
        }
    }
    return true;
}

// Puts the rests of all given items on one document. Returns its id, 0 when no item has a rest, or
// -1 on failure, after which the caller must roll back. With rests of 70 and 50, the document is
// created for 70, raised to 120, and then settles the second item with 50.
int TSettlementOperation::PayRests(const TDocumentKind& Kind, QList<TCompensationItem>& Items, int TransactionId,
                                   QString* Titles)
{
    int document = 0;
    QStringList titles;
    for (TCompensationItem& item : Items) {
        const Decimal rest = item.Rest();
        // Items used up by the pairing are left out, so they neither create a document nor appear
        // in its title.
        if (rest <= Decimal())
            continue;
        titles << item.Title;
        if (document == 0) {
            // Create takes the number by reference; the copy keeps TransactionId unchanged for the
            // later settlements.
            int t = TransactionId;
            document = Kind.Create(item.Id, *m_connection, t, AmountsInTitle, rest);
            if (document <= 0)
                return -1;
        } else {
            // The document's counter item can settle only what is open of
            // it: the amount grows before each further settlement.
            if (!DM->ExecSQLParamsOn(QStringLiteral("UPDATE %1 SET KWOTA = KWOTA + :KWOTA WHERE ID = :ID")
                                         .arg(QLatin1String(Kind.Table)),
                                     {QVariant::fromValue(rest), document}, *m_connection, {}, true, m_owner))
                return -1;
            if (Kind.Settle(document, item.Id, *m_connection, TransactionId, AmountsInTitle, rest) <= 0)
                return -1;
        }
        // Marks the item as fully settled, which is the amount CheckSettled will then look for.
        item.Used = item.Amount;
    }
    if (Titles)
        *Titles = titles.join(QLatin1Char(','));
    return document;
}

TSettlementOutcome TSettlementOperation::Run(TSettlementAction Action)
{
    TSettlementOutcome out;
    if (!HasRight(CurrentUserId, SettlementRight, true))
        return out;
    if (m_model.SelectionInSeveralCurrencies()) {
        ShowError(MixedCurrenciesMessage(), m_owner, QStringLiteral("Rozliczenie"));
        return out;
    }
    const bool payablesMain = m_model.Side() == TSettlementSide::Payables;

    // The remainder of a compensation is paid on a document of the counter
    // side; the question comes before anything is locked, so that no other
    // workstation waits on this one's answer.
    const TDocumentKind* remainder = nullptr;
    // A negative sum means the counter side outweighs the main side. Payables of 100 against
    // receivables of 150 give -50, and that 50 is offered on a KP, then on a BP. Declining both
    // leaves remainder null: the compensations go ahead and the 50 stays open.
    if (Action == TSettlementAction::Compensate && m_model.SettlementSum() < Decimal()) {
        if (AskQuestion(payablesMain ? QStringLiteral("Czy rozliczyć pozostałą kwotę wystawiając dokument KP?")
                                     : QStringLiteral("Czy rozliczyć pozostałą kwotę wystawiając dokument KW?"),
                        m_owner))
            remainder = payablesMain ? &KP() : &KW();
        else if (AskQuestion(payablesMain ? QStringLiteral("Czy rozliczyć pozostałą kwotę wystawiając dokument BP?")
                                          : QStringLiteral("Czy rozliczyć pozostałą kwotę wystawiając dokument BW?"),
                             m_owner))
            remainder = payablesMain ? &BP() : &BW();
    }

    // The hourglass while the operation writes, not over the document
    // window it opens at the end.
    std::optional<TWaitCursor> wait(std::in_place);
    // From here on each early return reports a failure unless a later step sets another kind.
    out.Kind = TSettlementOutcome::Failed;
    try {
        // A connection is still held here only if an earlier run could not start its transaction;
        // it is then used again.
        if (!m_connection)
            m_connection.reset(ConnectionSource ? ConnectionSource() : OpenTransactionConnection(nullptr, true));
        if (!m_connection)
            return out;
        if (!m_connection->inTransaction() && !StartTransaction(*m_connection))
            return out;

        // Rebuilds both lists from the ticked rows, which also clears the Used marks of an earlier
        // failed run.
        m_model.BuildCompensationTables(AmountsInTitle);
        if (!LockItems()) {
            Abandon();
            return out;
        }
        const int transaction = DM->NextVal(QStringLiteral("TRANSAKCJA_SEQ"));
        out.TransactionId = transaction;
        // The pairing is complete before the first pair is written, so Used already covers all
        // pairs and Rest gives what PayRests has to pay.
        for (const TCompensationPair& pair : m_model.PairCompensations()) {
            Decimal settled;
            if (!CompensateDocuments(*DM, pair.ReceivableId, pair.PayableId, pair.Amount, *m_connection, transaction,
                                     &settled)) {
                Abandon();
                return out;
            }
            if (settled != pair.Amount) {
                ShowError(ItemsChangedMessage(), m_owner, QStringLiteral("Rozliczenie"));
                Abandon();
                return out;
            }
        }

        const TDocumentKind* kind = nullptr;
        int document = 0;
        QString title;
        if (Action == TSettlementAction::Compensate) {
            if (remainder) {
                kind = remainder;
                QString titles;
                document = PayRests(*kind, m_model.CounterItems(), transaction, &titles);
                const char* format = kind == &KP() || kind == &BP() ? "Rozliczenie należności za: %1"
                                     : kind == &KW()                ? "Rozliczenie zobowiązania za: %1"
                                                                    : "Rozliczenie zobowiązannia za: %1";
                // Only items with a rest are named, so a document for two of them reads "...: A,B"
                // and leaves out those settled by compensation alone.
                title = QString::fromUtf8(format).arg(titles);
            }
        } else {
            const bool cash = Action == TSettlementAction::Cash;
            kind = payablesMain ? (cash ? &KW() : &BW()) : (cash ? &KP() : &BP());
            document = PayRests(*kind, m_model.MainItems(), transaction, nullptr);
        }
        if (document < 0) {
            Abandon();
            return out;
        }
        if (document > 0) {
            const bool replace = Action == TSettlementAction::Compensate;
            // A remainder document gets a new title, while a cash or transfer document keeps its
            // own and has the compensation note appended. COALESCE is needed because joining text
            // to NULL gives NULL in SQL.
            const QString sql = replace ? QStringLiteral("UPDATE %1 SET TYTULEM = :TYTULEM WHERE ID = :ID")
                                        : QStringLiteral("UPDATE %1 SET TYTULEM = COALESCE(TYTULEM, '') || :TYTULEM "
                                                         "WHERE ID = :ID");
            const QString text = replace ? title : m_model.CompensationNote();
            if ((replace || !text.isEmpty())
                && !DM->ExecSQLParamsOn(sql.arg(QLatin1String(kind->Table)), {text, document}, *m_connection, {},
                                        true, m_owner)) {
                Abandon();
                return out;
            }
        }
        if (!CheckSettled(transaction)) {
            Abandon();
            return out;
        }
        if (document == 0) {
            // Nothing left to pay: the compensations are the whole operation.
            const bool committed = CommitTransaction(*m_connection);
            // The connection is dropped whether or not the commit worked; after a failed one the
            // outcome stays Failed.
            m_connection.reset();
            if (!committed)
                return out;
            out.Kind = TSettlementOutcome::Committed;
            return out;
        }

        out.Kind = TSettlementOutcome::DocumentOpened;
        out.DocumentId = document;
        out.WindowType = kind->WindowType;
        TOpenDocumentRequest request;
        request.Owner = m_owner;
        request.WindowType = kind->WindowType;
        request.OwnsConnection = true;
        request.Modal = true;
        request.NewDocument = true;
        // The document's amount is what the operation settles: read-only.
        request.Params = {true};
        request.DocumentId = document;
        // Ownership passes to the window together with the open transaction. The pointer is null
        // afterwards, so neither Abandon nor the destructor can roll back what the window now
        // decides on.
        request.Connection = m_connection.release();
        wait.reset();
        OpenDocumentWindow(request);
        return out;
    } catch (const DbError& e) {
        DM->ShowExecError(e, {}, true, m_owner);
        Abandon();
        // Needed because the kind may already be DocumentOpened when opening the window throws.
        out.Kind = TSettlementOutcome::Failed;
        return out;
    }
}
