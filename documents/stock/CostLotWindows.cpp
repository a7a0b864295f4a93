// Cost batches in the windows: the choice of a new issuing line's batch
// (the cost-batch window when the user chooses), the browse views, the
// source texts, the delete guards and the post of an issuing line with its
// chosen batch. Each request runs under a savepoint of the caller's
// transaction; a failure is shown once here, undone alone, and answers
// false (or nothing).

#include "documents/stock/CostLots.h"

#include "documents/stock/SelectKoszt.h"
#include "documents/stock/StockRequest.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QPushButton>

#include <memory>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;

namespace {

// A null connection means the main one, so requests without a document of their own still have
// somewhere to run.
Connection& connectionOr(Connection* Given)
{
    return Given ? *Given : *DM->MirtConnection;
}

// Answers true only when the check ran and found nothing against the deletion. A failed request
// also answers false, so an unanswered question blocks the deletion just as a refusal does.
bool guard(QWidget* Owner, int Kind, bool Document, int Id, const QString& NumberText)
{
    QString refusal;
    kel::db::Connection& c = *DM->MirtConnection;
    // The refusal is only collected inside the request and shown after it, so no message box stays
    // open while the savepoint is held.
    if (!RunStockRequest(c, Owner, [&] {
            refusal = CostLotDeleteRefusal(c, Kind, Document, Id, NumberText, CurrentCostLotMethod().NegativeStock);
        }))
        return false;
    if (refusal.isEmpty())
        return true;
    ShowInfo(refusal, Owner);
    return false;
}

} // namespace

// ---- PickCostLot

bool PickCostLot(QWidget* Owner, int GoodsId, int WarehouseId, bool TakeSingleSilently, int SalesInvoiceId,
                 Connection* Connection, const QDateTime& IssueDate, const Decimal& Quantity, TCostLot& Out)
{
    return PickCostLotWith(CurrentCostLotMethod(), Owner, GoodsId, WarehouseId, TakeSingleSilently, SalesInvoiceId,
                           Connection, IssueDate, Quantity, Out);
}

// Works in up to three steps: count the batches and write them under a run stamp, take the first
// one without asking where the method or a single batch allows it, otherwise let the user pick in
// the modal window. The steps share the run stamp and must use the same connection, since the
// batch rows belong to it.
bool PickCostLotWith(const TCostLotMethod& Method, QWidget* Owner, int GoodsId, int WarehouseId,
                     bool TakeSingleSilently, int SalesInvoiceId, Connection* Connection, const QDateTime& IssueDate,
                     const Decimal& Quantity, TCostLot& Out)
{
    // Cleared first, so each false answer leaves an empty batch and not the caller's old one.
    Out = TCostLot{};
    kel::db::Connection& c = connectionOr(Connection);
    TCostLotLogic logic(c);
    int count = 0;
    QDateTime run;
    if (!RunStockRequest(c, Owner, [&] {
            count = logic.CountLots(GoodsId, WarehouseId, IssueDate);
            // This return leaves only the lambda, with success, which is why the same condition is
            // tested again after the request. With FIFO a count of 0 does not stop the work.
            if (count == 0 && Method.DeliveryChoice)
                return;
            run = logic.NewRun();
            logic.AddLots(run, Quantity, GoodsId, WarehouseId, IssueDate, SalesInvoiceId);
        }))
        return false;
    if (count == 0 && Method.DeliveryChoice) {
        ShowInfo(NoStockAtIssueDateText(IssueDate.date()), Owner);
        return false;
    }
    // A count of -1 is not a single batch, so in delivery-choice mode it leads to the window. So
    // does a count of 1 when the caller did not ask for silent taking.
    const bool single = count == 1 && TakeSingleSilently;
    if (single || !Method.DeliveryChoice) {
        std::optional<TCostLot> first;
        Decimal stock;
        if (!RunStockRequest(c, Owner, [&] {
                first = logic.FirstLot(run);
                // FIFO may draw on several batches, so the limit is the whole stock: with a first
                // batch of 4 and a stock of 10, Available becomes 10, while price and source stay
                // those of the first batch.
                if (first && !Method.DeliveryChoice)
                    stock = logic.WholeStock(GoodsId, WarehouseId);
            }))
            return false;
        if (first) {
            Out = *first;
            if (!Method.DeliveryChoice)
                Out.Available = stock;
        }
        return true;
    }
    TSelectKosztForm form(Owner, &c, TSelectKosztForm::Mode::Select);
    if (!form.Open(run, false))
        return false;
    if (TSelectKosztForm::RunModal(form) != mrOk)
        return false;
    // Confirming the window without a chosen batch counts as a cancel.
    const std::optional<TCostLot> chosen = form.Chosen();
    if (!chosen)
        return false;
    Out = *chosen;
    return true;
}

// ---- browse views

TSelectKosztForm* NewCostLotsWindow(QWidget* Owner, Connection& C, int GoodsId, int WarehouseId, const QDateTime& Date,
                                    const Decimal& Quantity, bool OnlyReceipts, int SalesInvoiceId)
{
    TCostLotLogic logic(C);
    QDateTime run;
    {
        // The inner block ends the wait cursor before the form is built and opened.
        TWaitCursor wait;
        if (!RunStockRequest(C, Owner, [&] {
                run = logic.NewRun();
                // Without a warehouse each one brings its own stock as the quantity, so Quantity
                // and SalesInvoiceId play no part in that branch.
                if (WarehouseId > 0)
                    logic.AddLots(run, Quantity, GoodsId, WarehouseId, Date, SalesInvoiceId);
                else
                    logic.AddLotsOfWarehouses(run, GoodsId, Date, std::nullopt);
            }))
            return nullptr;
    }
    // Held by a smart pointer until it has opened, so a failed Open destroys the form; after
    // release the caller has the pointer.
    auto form = std::make_unique<TSelectKosztForm>(Owner, &C, TSelectKosztForm::Mode::Browse);
    if (OnlyReceipts) {
        form->btnCancel->setText(QStringLiteral("Zamknij"));
        form->btnCancel->setDefault(true);
    }
    if (!form->Open(run, OnlyReceipts))
        return nullptr;
    return form.release();
}

TSelectKosztForm* NewCostLotsWindowForWarehouses(QWidget* Owner, Connection& C, int GoodsId,
                                                 const QList<int>& Warehouses, const QDateTime& Date)
{
    TCostLotLogic logic(C);
    QDateTime run;
    {
        TWaitCursor wait;
        if (!RunStockRequest(C, Owner, [&] {
                run = logic.NewRun();
                // An empty list writes no batches and the window opens on an empty run. It must
                // not turn into std::nullopt, which would mean every warehouse.
                if (!Warehouses.isEmpty())
                    logic.AddLotsOfWarehouses(run, GoodsId, Date, Warehouses);
            }))
            return nullptr;
    }
    auto form = std::make_unique<TSelectKosztForm>(Owner, &C, TSelectKosztForm::Mode::Browse);
    if (!form->Open(run, false))
        return nullptr;
    return form.release();
}

// ---- sources and prefixes

void DescribeCostLotSource(int SourceKind, int SourceLineId, Connection* Connection, QString& Text)
{
    // The default text is set first and replaced only when the request succeeds, so a failure
    // leaves the caller with a usable text.
    Text = QStringLiteral("Brak/nadwyżka");
    kel::db::Connection& c = connectionOr(Connection);
    QString text = Text;
    if (RunStockRequest(c, nullptr, [&] { text = TCostLotLogic(c).DescribeSource(SourceKind, SourceLineId); }))
        Text = text;
}

bool GetCostLotSource(int IssueLineId, int IssueKind, Connection* Connection, int& SourceLineId, int& SourceKind)
{
    SourceLineId = 0;
    SourceKind = 0;
    kel::db::Connection& c = connectionOr(Connection);
    std::optional<std::pair<int, int>> source;
    // The pair holds kind first and line second, the reverse of this function's output parameters.
    // Both outputs stay 0 on a failed request and on a line without a KOSZT row.
    if (!RunStockRequest(c, nullptr, [&] { source = TCostLotLogic(c).SourceOf(IssueLineId, IssueKind); }) || !source)
        return false;
    SourceKind = source->first;
    SourceLineId = source->second;
    return true;
}

void GetDocumentPrefix(int Kind, int Subtype, QString& Text)
{
    Text.clear();
    kel::db::Connection& c = *DM->MirtConnection;
    // The result is not needed: on a failure the assignment does not happen and Text stays empty.
    RunStockRequest(c, nullptr, [&] { Text = TCostLotLogic(c).DocumentPrefix(Kind, Subtype); });
}

bool CanDeletePZ(QWidget* ListWindow, int PzId, const QString& NumberText)
{
    // The guards from here on differ only in the source kind and in whether a document or a line
    // is checked. The line guards pass no number, as the refusal for a line does not quote one.
    return guard(ListWindow, clkReceipt, true, PzId, NumberText);
}
bool CanDeletePZLine(QWidget* Window, int LineId)
{
    return guard(Window, clkReceipt, false, LineId, QString());
}
bool CanDeleteMM(QWidget* ListWindow, int MmId, const QString& NumberText)
{
    return guard(ListWindow, clkMove, true, MmId, NumberText);
}
bool CanDeleteMMLine(QWidget* Window, int LineId)
{
    return guard(Window, clkMove, false, LineId, QString());
}
bool CanDeleteIW(QWidget* ListWindow, int IwId, const QString& NumberText)
{
    return guard(ListWindow, clkStocktaking, true, IwId, NumberText);
}
bool CanDeleteIWLine(QWidget* Window, int LineId)
{
    return guard(Window, clkStocktaking, false, LineId, QString());
}
bool CanDeleteWZ(QWidget* ListWindow, int WzId, const QString& NumberText)
{
    return guard(ListWindow, clkIssue, true, WzId, NumberText);
}
bool CanDeleteWZLine(QWidget* Window, int LineId)
{
    return guard(Window, clkIssue, false, LineId, QString());
}


bool PostIssueLineWithCostLot(QWidget* Owner, Connection& C, bool DeliveryChoice, int IssueKind,
                              const std::function<int(Connection&)>& InsertLine, const TCostLot& Lot, int* LineId)
{
    int id = 0;
    QString failure;
    try {
        // The insert and its batch row share a savepoint inside this call, so by the time the
        // error is caught no half-written line is left behind.
        id = WriteIssueLineWithCostLot(C, DeliveryChoice, IssueKind, InsertLine, Lot);
    } catch (const DbError& e) {
        // The savepoint undid the line; one that could not be set leaves
        // the transaction unusable, which the save tells.
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        // The id is set back to 0, so a caller that reads LineId after a failure does not get the
        // id of a line that was undone.
        id = 0;
        ShowError(failure, Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    if (LineId)
        *LineId = id;
    return failure.isEmpty();
}
