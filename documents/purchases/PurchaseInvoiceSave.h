#pragma once

// The save of a purchase invoice, without the window: the checks of the
// lines and the header, then the goods receipt, the payable, its cash
// settlement, the linked receipt kept in step with changed lines and the
// saved mark.
//
// A save runs in two halves, as the sales invoice's does. Prepare checks
// everything and asks every question the save will need (the receipt's
// warehouse and rate, the cash settlement, the receipt rewrite included)
// before anything is numbered, through the window's dialogs; Write then
// runs inside the save's savepoint, after the invoice got its number, and
// asks nothing. So no question waits while the numbering locks of the save
// are held, and a refusal at any point leaves no number used.
//
// Write shows nothing: it throws (kel::KelException with the Polish text,
// kel::db::DbError) at the first thing that fails, the routines it calls
// included; the window rolls the savepoint back and shows the error once.
//
// The save works on the invoice as the database holds it in the window's
// transaction: the window posts what it holds (PostPending) when Prepare
// starts.

#include "documents/base/DocumentNumbering.h"
#include "documents/purchases/PurchaseSaveQueries.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace kel::purchases {

// The editor the cursor goes to after an error of the save.
enum class TPurchaseSaveFocus { None, Supplier, PaymentForm, OriginalNumber, Rate, RateDate };

// What the save shows and asks, which the window implements (boxes and
// questions captioned "Kel").
class TPurchaseInvoiceSaveDialogs {
public:
    virtual ~TPurchaseInvoiceSaveDialogs() = default;
    // Posts what the window holds unposted (header, lines) on its
    // connection; throws kel::db::DbError when the server refuses it.
    virtual void PostPending() = 0;
    // An information box Width wide.
    virtual void Information(const QString& Text, int Width) = 0;
    // An error box; the cursor then goes to Focus.
    virtual void Error(const QString& Text, TPurchaseSaveFocus Focus) = 0;
    // A question: true for Yes.
    virtual bool Question(const QString& Text, bool YesPreselected, int Width) = 0;
    // The warehouse the goods are received into (below 1: cancelled) and,
    // with ShowRate (a foreign currency), the rate, which the user may
    // change for the receipt.
    virtual int ReceiptWarehouse(const QString& Message, kel::Decimal& Rate, bool ShowRate) = 0;
    // Opens a receipt in its window for the user to change by hand.
    virtual void OpenReceipt(int ReceiptId) = 0;
};

// What the window knows when the save starts.
struct TPurchaseInvoiceSaveInput {
    int FzId = 0;
    // False for "Odłóż dokument": validated, numbered, marked and committed,
    // without a receipt, a cash settlement or a receipt rewrite.
    bool Complete = true;
    // The window numbers a new invoice in this save (its number series is
    // then among NumberingScopes).
    bool NumbersInvoice = false;
    // The header can be edited (the entry date is put back when the save
    // changed it).
    bool HeaderEditable = true;
    // The window's change flags since the invoice was loaded or last saved.
    bool LinesChanged = false;
    bool CustomsChanged = false;
    bool QuantityChanged = false;
    bool PriceChanged = false;
};

// What Prepare decided, for Write and for the tests.
struct TPurchaseInvoiceSavePlan {
    QDateTime StartDate;
    bool SetPayableDate = false;
    bool HasLines = false;
    bool HasReceipt = false;
    bool NoGoods = false;
    // The automatic receipt: its warehouse, currency and rate.
    bool CreateReceipt = false;
    int ReceiptWarehouseId = 0;
    int ReceiptCurrencyId = -1;
    kel::Decimal ReceiptRate;
    // The cash settlement of the payable by a KW, numbered in CashYear.
    bool CreateKW = false;
    int CashYear = 0;
    // The rewrite of the linked receipt was offered; the receipt it
    // rewrites (0: none).
    bool RewriteOffered = false;
    int RewriteReceiptId = 0;
};

class TPurchaseInvoiceSave {
public:
    // Main: the connection outside the window's transaction (what other
    // workstations committed).
    TPurchaseInvoiceSave(kel::db::Connection& Connection, kel::db::Connection& Main,
                         TPurchaseInvoiceSaveDialogs& Dialogs, const TPurchaseInvoiceSaveInput& Input);

    // The checks and questions before numbering. False when the save must
    // stop: the user has been told or has said no, nothing of the save was
    // written.
    bool Prepare();
    TPurchaseSaveFocus Focus() const { return m_focus; }
    const TPurchaseInvoiceSavePlan& Plan() const { return m_plan; }

    // Every numbering series the save numbers in (the invoice's own with
    // NumbersInvoice, the receipt's, the KW's), for the window to lock at
    // once before the first number is read.
    QVector<TNumberingScope> NumberingScopes() const;

    // The writes, inside the caller's savepoint, after numbering. Caption
    // is the window caption (with the number) for the audit texts.
    void Write(const QString& Caption);

    // What the writes made: the receipt created (0: none), the KW (-1:
    // none), whether the linked receipt was rewritten, and the receipt whose
    // prices were refreshed (0: none).
    int CreatedReceiptId = 0;
    int CreatedKWId = -1;
    bool ReceiptRewritten = false;
    int RefreshedReceiptId = 0;

private:
    bool refuse(const QString& Text, TPurchaseSaveFocus Focus);
    bool info(const QString& Text, int Width = 400);
    bool postPending();
    bool checkLines(const TPurchaseInvoiceHeader& Header);
    void prepareReceipt(const TPurchaseInvoiceHeader& Header);
    void prepareCash(const TPurchaseInvoiceHeader& Header);
    void prepareRewrite();

    kel::db::Connection& m_c;
    kel::db::Connection& m_main;
    TPurchaseInvoiceSaveDialogs& m_dialogs;
    TPurchaseInvoiceSaveInput m_in;
    TPurchaseInvoiceSavePlan m_plan;
    TPurchaseSaveFocus m_focus = TPurchaseSaveFocus::None;
};

// The texts of the save that the window or the tests name.
QString ReceiptWarehouseMessage();
QString CashSettlementQuestion();
QString ReceiptRewriteQuestion();

} // namespace kel::purchases
