#pragma once

// One settling operation of a group settlement window: the compensations
// of the ticked items, then, as the action asks, one new cash or bank
// document for the rests. Everything runs on one transaction: when a
// payment document is made, its window takes the connection over (saving
// it commits the whole operation, closing it unsaved rolls everything
// back); a compensation without a document commits at once.
//
// Lock order: all receivables of the operation by id, then all its
// payables by id, before the first settlement; the new payment documents
// are numbered at their window's save.

#include "core/Rights.h"
#include "documents/settlements/SettlementModel.h"
#include "platform/db/Connection.h"

#include <functional>
#include <memory>

class QWidget;

enum class TSettlementAction {
    Cash,        // "Gotówka": KW (payables) or KP (receivables)
    Transfer,    // "Przelew": BW or BP
    Compensate,  // "Kompensuj", with the rest on a KP/BP (KW/BW) when asked
};

struct TSettlementOutcome {
    enum TKind {
        Refused,         // no right, or nothing may be settled together; nothing written
        Failed,          // a statement failed or the items changed; rolled back, one error shown
        Committed,       // compensations committed, no document
        DocumentOpened,  // a payment document was handed to its window with the connection
    };
    TKind Kind = Refused;
    int TransactionId = 0;
    int DocumentId = 0;
    int WindowType = 0;
};

// The right every settling action needs.
constexpr Right SettlementRight = Right::SettleReceivablesAndPayables;

// The texts the operation shows.
QString MixedCurrenciesMessage();
QString ItemsChangedMessage();

class TSettlementOperation {
public:
    TSettlementOperation(TSettlementModel& Model, QWidget* Owner);
    ~TSettlementOperation();

    // Titles of new documents and the compensation note carry each item's
    // amount.
    bool AmountsInTitle = true;
    // Where the operation's transaction connection comes from (a started
    // transaction, owned by the operation); by default a clone of the main
    // connection.
    std::function<kel::db::Connection*()> ConnectionSource;

    TSettlementOutcome Run(TSettlementAction Action);

    // A kind of payment document the operation makes (KP, BP, KW, BW).
    struct TDocumentKind;

private:
    bool LockItems();
    bool CheckSettled(int TransactionId);
    int PayRests(const TDocumentKind& Kind, QList<TCompensationItem>& Items, int TransactionId, QString* Titles);
    void Abandon();

    TSettlementModel& m_model;
    QWidget* m_owner;
    std::unique_ptr<kel::db::Connection> m_connection;
};
