#include "documents/payments/PaymentDocuments.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentNumbering.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QList>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// How a routine meets a failure: Shown tells the user once and answers
// false; Thrown, for logic inside its caller's transaction that shows
// nothing, throws it on (kel::db::DbError, kel::KelException).
enum class TOnFailure { Shown, Thrown };

// Runs Step on the caller's connection: under a savepoint when the caller
// holds a transaction (a failure undoes the step alone and the caller's
// transaction goes on), otherwise in a transaction of its own. Any failure
// is shown once; true when the step completed. Thrown runs it under a
// savepoint of the caller's transaction, which must be open.
template <class Step>
bool runOnCallersConnection(Connection& C, Step&& Step_, TOnFailure OnFailure = TOnFailure::Shown)
{
    if (OnFailure == TOnFailure::Thrown) {
        kel::db::Savepoint sp(C);
        Step_();
        sp.release();
        return true;
    }
    try {
        if (C.inTransaction()) {
            DbError error{QString{}};
            if (kel::db::RunUnderSavepoint(C, Step_, &error))
                return true;
            DM->ShowExecError(error);
            return false;
        }
        kel::db::TransactionGuard transaction(C);
        Step_();
        transaction.commit();
        return true;
    } catch (const DbError& e) {
        DM->ShowExecError(e);
    } catch (const kel::KelException& e) {
        ShowError(e.message());
    }
    return false;
}

QVariant idList(const QList<int>& Ids)
{
    return QVariant::fromValue(Ids);
}

// ---------------------------------------------------------------- recomputing

// The recompute function of the database for one kind of item: by the
// item's id, or by its document (corrections keep both sides themselves).
struct TRecompute {
    int Kind;
    const char* Function;
    bool ByDocument;
};

struct TItemSide {
    const char* Table;
    const char* SettlementTable;
    const char* SettlementLink;
    QList<TRecompute> Functions;
    // The kind whose document gets its item created when it has none.
    int CreatedKind;
    const char* CreateFunction;
};

const TItemSide& receivables()
{
    static const TItemSide side{"NALEZNOSC",
                                "ROZLICZENIENALEZNOSCI",
                                "X_NALEZNOSC",
                                {{0, "NALEZNOSC_DO_NULL", false},
                                 {3, "NALEZNOSC_DO_FS", false},
                                 {5, "NALZOB_DO_KFS", true},
                                 {6, "NALZOB_DO_KFZ", true}},
                                3,
                                "NALEZNOSC_DO_FS_NOWA"};
    return side;
}

const TItemSide& payables()
{
    static const TItemSide side{"ZOBOWIAZANIE",
                                "ROZLICZENIEZOBOWIAZANIA",
                                "X_ZOBOWIAZANIE",
                                {{0, "ZOBOWIAZANIE_DO_NULL", false},
                                 {4, "ZOBOWIAZANIE_DO_FZ", false},
                                 {5, "NALZOB_DO_KFS", true},
                                 {6, "NALZOB_DO_KFZ", true}},
                                4,
                                "ZOBOWIAZANIE_DO_FZ_NOWE"};
    return side;
}

struct TItemRef {
    int Id = 0;
    int Kind = 0;
    int Document = 0;
};

// One statement per recompute function over all the items of its kind (a
// correction once per document, however many items it has).
void recompute(Connection& C, const TItemSide& Side, const QList<TItemRef>& Items)
{
    for (const TRecompute& f : Side.Functions) {
        QList<int> args;
        for (const TItemRef& item : Items) {
            const int arg = f.ByDocument ? item.Document : item.Id;
            if (item.Kind == f.Kind && arg != 0 && !args.contains(arg))
                args.append(arg);
        }
        if (args.isEmpty())
            continue;
        Query q(C, QStringLiteral("SELECT %1(A) FROM unnest(CAST(:ARGS AS integer[])) AS A")
                       .arg(QLatin1String(f.Function)));
        q.setParam(0, idList(args));
        q.open();
    }
}

QList<TItemRef> readItems(Query& Q)
{
    QList<TItemRef> items;
    Q.open();
    for (bool more = Q.first(); more; more = Q.next())
        items.append({Q.field(0).asInteger(), Q.field(1).asInteger(), Q.field(2).asInteger()});
    return items;
}

// The item by id with the kind the caller names (not the row's own kind).
bool refreshItem(const TItemSide& Side, int Id, int Kind, Connection& C)
{
    return runOnCallersConnection(C, [&] {
        Query q(C, QStringLiteral("SELECT ID, CAST(:K AS integer), X_DOKUMENT FROM %1 WHERE ID = :ID")
                       .arg(QLatin1String(Side.Table)));
        q.setParams({Kind, Id});
        recompute(C, Side, readItems(q));
    });
}

bool refreshItemsOfDocument(const TItemSide& Side, int DocumentId, int Kind, Connection& C,
                            TOnFailure OnFailure = TOnFailure::Shown)
{
    return runOnCallersConnection(C, [&] {
        Query q(C, QStringLiteral("SELECT ID, TYPDOKUMENTU, X_DOKUMENT FROM %1 "
                                  "WHERE X_DOKUMENT = :D AND TYPDOKUMENTU = :K ORDER BY ID")
                       .arg(QLatin1String(Side.Table)));
        q.setParams({DocumentId, Kind});
        const QList<TItemRef> items = readItems(q);
        if (!items.isEmpty()) {
            recompute(C, Side, items);
        } else if (Kind == Side.CreatedKind) {
            Query create(C, QStringLiteral("SELECT %1(:D)").arg(QLatin1String(Side.CreateFunction)));
            create.setParam(0, DocumentId);
            create.open();
        } else {
            // A correction's function makes its item on whichever side the
            // value puts it.
            recompute(C, Side, {{0, Kind, DocumentId}});
        }
    }, OnFailure);
}

bool refreshItemsSettledBy(const TItemSide& Side, int PaymentDocumentId, int PaymentKind, Connection& C,
                           TOnFailure OnFailure = TOnFailure::Shown)
{
    return runOnCallersConnection(C, [&] {
        Query q(C, QStringLiteral("SELECT I.ID, I.TYPDOKUMENTU, I.X_DOKUMENT FROM %1 I WHERE I.ID IN "
                                  "(SELECT R.%3 FROM %2 R WHERE R.X_DOKUMENT = :D AND R.TYPDOKUMENTU = :K) "
                                  "ORDER BY I.ID")
                       .arg(QLatin1String(Side.Table), QLatin1String(Side.SettlementTable),
                            QLatin1String(Side.SettlementLink)));
        q.setParams({PaymentDocumentId, PaymentKind});
        recompute(C, Side, readItems(q));
    }, OnFailure);
}

// ---------------------------------------------------------------- payment documents

struct TPaymentKind {
    int Kind;             // the document's kind, also the kind of its counter item
    const char* Table;
    bool SettlesReceivable;  // KP, BP settle a receivable against their payable
    bool CashDesk;           // KP, KW belong to a cash desk, BP, BW to a bank
    bool Audited;
};

const TPaymentKind kpKind{7, "KP", true, true, true};
const TPaymentKind bpKind{1, "BP", true, false, true};
const TPaymentKind kwKind{8, "KW", false, true, false};
const TPaymentKind bwKind{2, "BW", false, false, false};

const char* itemTable(const TPaymentKind& P)
{
    return P.SettlesReceivable ? "NALEZNOSC" : "ZOBOWIAZANIE";
}

const char* counterTable(const TPaymentKind& P)
{
    return P.SettlesReceivable ? "ZOBOWIAZANIE" : "NALEZNOSC";
}

// The title column holds this many characters.
constexpr int kTitleLength = 1000;

// A title longer than its column ends with "…" at the column's end: a KP
// that settles many items names as many as fit.
QString fittedTitle(const QString& Title)
{
    if (Title.size() <= kTitleLength)
        return Title;
    return Title.left(kTitleLength - 1) + QChar(0x2026);
}

QString titleLine(const QString& Document, bool AmountInTitle, const Decimal& Amount)
{
    if (!AmountInTitle)
        return Document;
    return Document + QStringLiteral(" (") + FormatAmount2(Amount) + QLatin1Char(')');
}

// Settles the item against the document's counter item; answers nothing:
// a settlement of 0 writes no rows and is not an error.
void settle(const TPaymentKind& P, int DocumentId, int ItemId, int TransactionId, const Decimal& Amount, Connection& C)
{
    Query counter(C, QStringLiteral("SELECT ID FROM %1 WHERE X_DOKUMENT = :D AND TYPDOKUMENTU = :K ORDER BY ID LIMIT 1")
                         .arg(QLatin1String(counterTable(P))));
    counter.setParams({DocumentId, P.Kind});
    counter.open();
    const int counterId = counter.isEmpty() ? 0 : counter.field(0).asInteger();
    Query compensate(C, QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:NAL_ID, :ZOB_ID, :KWOTA, :TRANSAKCJA)"));
    if (P.SettlesReceivable)
        compensate.setParams({ItemId, counterId, QVariant::fromValue(Amount), TransactionId});
    else
        compensate.setParams({counterId, ItemId, QVariant::fromValue(Amount), TransactionId});
    compensate.open();
}

void audit(const TPaymentKind& P, const QString& Title, Connection& C)
{
    if (!P.Audited)
        return;
    LogUserAction(Right::SettleReceivablesAndPayables, QStringLiteral("Rozliczenia"), CurrentUserId, Title, C);
}

int createPaymentDocument(const TPaymentKind& P, int ItemId, Connection& C, bool Placeholder, int& TransactionId,
                          bool AmountInTitle, const QDateTime* Date, const Decimal& Amount,
                          TOnFailure OnFailure = TOnFailure::Shown)
{
    int result = -1;
    int transaction = TransactionId;
    const bool done = runOnCallersConnection(C, [&] {
        Query item(C, QStringLiteral("SELECT DOKUMENT, X_FIRMA, X_WALUTA FROM %1 WHERE ID = :ID")
                          .arg(QLatin1String(itemTable(P))));
        item.setParam(0, ItemId);
        item.open();
        if (item.isEmpty())
            return;
        // A document of no amount, or a negative one, would settle nothing.
        if (Amount.sign() <= 0)
            throw kel::KelException(QStringLiteral("Kwota dokumentu %1 musi być większa od zera.")
                                        .arg(QLatin1String(P.Table)));
        const QString title = fittedTitle(QStringLiteral("Rozliczenie:\r\n") +
                                          titleLine(item.field(0).asString(), AmountInTitle, Amount));
        int currency = item.field(2).asInteger();
        if (currency == 0)
            currency = -1;

        int desk = -1;
        QVariant bank;  // no bank of the currency: none (a 0 would name no row)
        if (P.CashDesk) {
            Query q(C, QStringLiteral("SELECT ID FROM KASA WHERE X_WALUTA = :W ORDER BY NAZWA, ID LIMIT 1"));
            q.setParam(0, currency);
            q.open();
            if (!q.isEmpty()) {
                desk = q.field(0).asInteger();
            } else if (currency != -1) {
                // Foreign cash in the home desk would put euros into the
                // złoty balance.
                const QString name = kel::db::queryValue(C, QStringLiteral("SELECT NAZWA FROM WALUTA WHERE ID = :ID"),
                                                         {currency})
                                         .toString();
                throw kel::KelException(QStringLiteral("Brak kasy w walucie %1. Dokument %2 nie może zostać "
                                                       "wystawiony: najpierw dodaj kasę tej waluty.")
                                            .arg(name, QLatin1String(P.Table)));
            }
        } else {
            Query q(C, QStringLiteral("SELECT ID FROM BANK WHERE X_WALUTA = :W ORDER BY ID LIMIT 1"));
            q.setParam(0, currency);
            q.open();
            if (!q.isEmpty())
                bank = q.field(0).asInteger();
        }

        QDateTime date;
        if (Date) {
            date = *Date;
        } else {
            Query now(C, QStringLiteral("SELECT LOCALTIMESTAMP"));
            now.open();
            date = now.field(0).asDateTime();
        }

        // A placeholder takes no index: its window numbers it at the first
        // save, and an index taken now would stay behind as a gap.
        int idx = 0;
        QString number = PaymentPlaceholderNumber();
        if (!Placeholder) {
            TNumberingRequest request;
            request.NumberingTable = QLatin1String(P.Table);
            request.CashDeskId = desk;
            request.Date = date;
            const TAssignedNumber assigned = NextDocumentNumber(C, request);
            idx = assigned.Idx;
            number = assigned.Number;
        }
        if (transaction == 0)
            transaction = DM->NextVal(QStringLiteral("TRANSAKCJA_SEQ"));

        const QString place = P.CashDesk ? QStringLiteral("X_KASA") : QStringLiteral("X_BANK");
        const bool kp = P.Kind == kpKind.Kind;
        Query insert(C, QStringLiteral("INSERT INTO %1 (IDX, NR, DATA, X_FIRMA, X_UZYTKOWNIK, KWOTA, TYTULEM, "
                                       "X_WALUTA, %2%3) VALUES (:IDX, :NR, :DATA, :X_FIRMA, :X_UZYTKOWNIK, "
                                       ":KWOTA, :TYTULEM, :X_WALUTA, :MIEJSCE%4) RETURNING ID")
                            .arg(QLatin1String(P.Table), place,
                                 kp ? QStringLiteral(", NIEROZLICZONE") : QString(),
                                 kp ? QStringLiteral(", false") : QString()));
        insert.setParams({idx, number, date, item.field(1).value(), CurrentUserId, QVariant::fromValue(Amount),
                          title, currency, P.CashDesk ? QVariant(desk) : bank});
        insert.open();
        const int id = insert.field(0).asInteger();

        settle(P, id, ItemId, transaction, Amount, C);
        audit(P, title, C);
        result = id;
    }, OnFailure);
    if (!done)
        return -1;
    if (result > 0)
        TransactionId = transaction;
    return result;
}

int settleWithPaymentDocument(const TPaymentKind& P, int DocumentId, int ItemId, Connection& C, int TransactionId,
                              bool AmountInTitle, const Decimal& Amount)
{
    int result = 0;
    const bool done = runOnCallersConnection(C, [&] {
        Query item(C, QStringLiteral("SELECT DOKUMENT, TYPDOKUMENTU FROM %1 WHERE ID = :ID")
                          .arg(QLatin1String(itemTable(P))));
        item.setParam(0, ItemId);
        item.open();
        if (item.isEmpty())
            return;
        // The line is added in the statement itself, so that two workstations
        // settling against one document at once both keep theirs.
        // Past the column's length the title is cut with "…" (as fittedTitle
        // cuts it), in the statement for the same reason.
        Query update(C, QStringLiteral("UPDATE %1 SET TYTULEM = CASE "
                                       "WHEN char_length(COALESCE(TYTULEM, '') || CAST(:LINIA AS text)) > %2 "
                                       "THEN left(COALESCE(TYTULEM, '') || CAST(:LINIA AS text), %3) || '…' "
                                       "ELSE COALESCE(TYTULEM, '') || CAST(:LINIA AS text) END "
                                       "WHERE ID = :ID RETURNING TYTULEM")
                            .arg(QLatin1String(P.Table))
                            .arg(kTitleLength)
                            .arg(kTitleLength - 1));
        update.setParams({QStringLiteral("\r\n") + titleLine(item.field(0).asString(), AmountInTitle, Amount),
                          DocumentId});
        update.open();
        if (update.isEmpty())
            return;
        // Deleting a payment document deletes every settlement row of its
        // transactions: rows under a shared 0 would take other documents'
        // settlements with them.
        const int transaction = TransactionId != 0 ? TransactionId : DM->NextVal(QStringLiteral("TRANSAKCJA_SEQ"));
        settle(P, DocumentId, ItemId, transaction, Amount, C);
        audit(P, update.field(0).asString(), C);
        result = DocumentId;
    });
    return done ? result : 0;
}

} // namespace

// ---------------------------------------------------------------- recomputing

bool RefreshReceivable(int ReceivableId, int Kind, Connection& Connection)
{
    return refreshItem(receivables(), ReceivableId, Kind, Connection);
}

bool RefreshReceivablesOfDocument(int DocumentId, int Kind, Connection& Connection)
{
    return refreshItemsOfDocument(receivables(), DocumentId, Kind, Connection);
}

void RecomputeReceivablesOfDocument(int DocumentId, int Kind, Connection& Connection)
{
    refreshItemsOfDocument(receivables(), DocumentId, Kind, Connection, TOnFailure::Thrown);
}

bool RefreshReceivablesSettledBy(int PaymentDocumentId, int PaymentKind, Connection& Connection)
{
    return refreshItemsSettledBy(receivables(), PaymentDocumentId, PaymentKind, Connection);
}

void RecomputeReceivablesSettledBy(int PaymentDocumentId, int PaymentKind, Connection& Connection)
{
    refreshItemsSettledBy(receivables(), PaymentDocumentId, PaymentKind, Connection, TOnFailure::Thrown);
}

bool RefreshPayable(int PayableId, Connection& Connection)
{
    return runOnCallersConnection(Connection, [&] {
        Query q(Connection, QStringLiteral("SELECT ID, TYPDOKUMENTU, X_DOKUMENT FROM ZOBOWIAZANIE WHERE ID = :ID"));
        q.setParam(0, PayableId);
        recompute(Connection, payables(), readItems(q));
    });
}

bool RefreshPayableOfKind(int PayableId, int Kind, Connection& Connection)
{
    return refreshItem(payables(), PayableId, Kind, Connection);
}

bool RefreshPayablesOfDocument(int DocumentId, int Kind, Connection& Connection)
{
    return refreshItemsOfDocument(payables(), DocumentId, Kind, Connection);
}

void RecomputePayablesOfDocument(int DocumentId, int Kind, Connection& Connection)
{
    refreshItemsOfDocument(payables(), DocumentId, Kind, Connection, TOnFailure::Thrown);
}

bool RefreshPayablesSettledBy(int PaymentDocumentId, int PaymentKind, Connection& Connection)
{
    return refreshItemsSettledBy(payables(), PaymentDocumentId, PaymentKind, Connection);
}

// ---------------------------------------------------------------- payment documents

QString PaymentPlaceholderNumber()
{
    return QStringLiteral("- Nowy dokument");
}

int CreateKPForReceivable(int ReceivableId, Connection& Connection, bool Placeholder, int& TransactionId,
                          bool AmountInTitle, const QDateTime& Date, const Decimal& Amount)
{
    return createPaymentDocument(kpKind, ReceivableId, Connection, Placeholder, TransactionId, AmountInTitle, &Date,
                                 Amount);
}

int WriteKPForReceivable(int ReceivableId, Connection& Connection, int& TransactionId, const QDateTime& Date,
                         const Decimal& Amount)
{
    return createPaymentDocument(kpKind, ReceivableId, Connection, false, TransactionId, false, &Date, Amount,
                                 TOnFailure::Thrown);
}

int CreateBPForReceivable(int ReceivableId, Connection& Connection, bool Placeholder, int& TransactionId,
                          bool AmountInTitle, const Decimal& Amount)
{
    return createPaymentDocument(bpKind, ReceivableId, Connection, Placeholder, TransactionId, AmountInTitle, nullptr,
                                 Amount);
}

int CreateKWForPayable(int PayableId, Connection& Connection, bool Placeholder, int& TransactionId,
                       bool AmountInTitle, const Decimal& Amount)
{
    return createPaymentDocument(kwKind, PayableId, Connection, Placeholder, TransactionId, AmountInTitle, nullptr,
                                 Amount);
}

int WriteKWForPayable(int PayableId, Connection& Connection, int& TransactionId, const Decimal& Amount)
{
    return createPaymentDocument(kwKind, PayableId, Connection, false, TransactionId, false, nullptr, Amount,
                                 TOnFailure::Thrown);
}

int CreateBWForPayable(int PayableId, Connection& Connection, bool Placeholder, int& TransactionId,
                       bool AmountInTitle, const Decimal& Amount)
{
    return createPaymentDocument(bwKind, PayableId, Connection, Placeholder, TransactionId, AmountInTitle, nullptr,
                                 Amount);
}

int SettleReceivableWithKP(int KPId, int ReceivableId, Connection& Connection, int TransactionId,
                           bool AmountInTitle, const Decimal& Amount)
{
    return settleWithPaymentDocument(kpKind, KPId, ReceivableId, Connection, TransactionId, AmountInTitle, Amount);
}

int SettleReceivableWithBP(int BPId, int ReceivableId, Connection& Connection, int TransactionId,
                           bool AmountInTitle, const Decimal& Amount)
{
    return settleWithPaymentDocument(bpKind, BPId, ReceivableId, Connection, TransactionId, AmountInTitle, Amount);
}

int SettlePayableWithKW(int KWId, int PayableId, Connection& Connection, int TransactionId, bool AmountInTitle,
                        const Decimal& Amount)
{
    return settleWithPaymentDocument(kwKind, KWId, PayableId, Connection, TransactionId, AmountInTitle, Amount);
}

int SettlePayableWithBW(int BWId, int PayableId, Connection& Connection, int TransactionId, bool AmountInTitle,
                        const Decimal& Amount)
{
    return settleWithPaymentDocument(bwKind, BWId, PayableId, Connection, TransactionId, AmountInTitle, Amount);
}
