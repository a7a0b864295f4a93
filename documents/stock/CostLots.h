#pragma once

// Cost batches: which delivery an issued quantity is charged to.
//
// KOSZT holds one row per part of an issuing line drawn from one source
// line. With the FIFO method (MIRT.ZKART off) the database fills it; with
// the delivery-choice method (ZKART on) the user picks the batch of every
// issuing line and the program writes the line's one row itself, through
// WriteChosenCostLot / PostIssueLineWithCostLot only.
//
// TCostLotLogic knows no widgets: it runs the batch requests on the
// caller's connection (the document's transaction, so that what unsaved
// lines of that document hold is seen) and throws kel::db::DbError, as do
// CostLotDeleteRefusal and the writers of the delivery-choice rows
// (CostLots.cpp). The routines that take a QWidget are what windows call
// (CostLotWindows.cpp); they show the errors and keep the caller's
// transaction usable: every request runs under a savepoint.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Kinds of source and issuing lines in KOSZT.
enum TCostLotKind {
    clkNone = 0,      // the part no delivery covers
    clkMove = 9,      // MM_X_TOWAR
    clkReceipt = 10,  // PZ_X_TOWAR
    clkIssue = 11,    // WZ_X_TOWAR
    clkStocktaking = 14,  // IW_X_TOWAR
};

// The batch chosen for an issuing line.
struct TCostLot {
    QString Supplier;       // NAZWAZWYCZAJOWA of the first delivery's PZ customer
    QString DocumentText;   // number of the first delivery, "Brak/nadwyżka mag." for none
    kel::Decimal Available; // what may be drawn (the whole stock in FIFO mode)
    kel::Decimal Price;     // net purchase price per unit
    int SourceLineId = 0;
    int SourceKind = 0;
};

// What decides PickCostLot besides the database: the issue method.
struct TCostLotMethod {
    bool DeliveryChoice = false;   // MIRT.ZKART
    bool NegativeStock = false;    // MIRT.B_BRAKIMAGAZYNOWE: the delete guards never refuse
};
// The method of the logged-in company (read at login).
TCostLotMethod CurrentCostLotMethod();

// The text for an issue without stock at its date in delivery-choice mode.
QString NoStockAtIssueDateText(const QDate& IssueDate);
// The document text of a batch no delivery covers.
QString NoSourceLotText();

class TCostLotLogic {
public:
    explicit TCostLotLogic(kel::db::Connection& Connection);

    kel::db::Connection& connection() const { return m_c; }

    // COUNT_PRZYJECIA over the stock just before the issue date: 0 nothing
    // to draw on, 1 one batch holds it all, n batches, -1 a stock that no
    // source line stands behind.
    int CountLots(int GoodsId, int WarehouseId, const QDateTime& IssueDate);

    // A fresh KOSZT_DETAILS of this connection and the run stamp its rows
    // are tagged with.
    QDateTime NewRun();
    // The batches of the stock of the goods in the warehouse before Date,
    // less what SalesInvoiceId reserves (-1: nothing), written under Run.
    void AddLots(const QDateTime& Run, const kel::Decimal& Quantity, int GoodsId, int WarehouseId,
                 const QDateTime& Date, int SalesInvoiceId);
    // The batches of every warehouse with a positive stock of the goods (of
    // Warehouses only, when given), each warehouse's stock as the quantity,
    // in one statement.
    void AddLotsOfWarehouses(const QDateTime& Run, int GoodsId, const QDateTime& Date,
                             const std::optional<QList<int>>& Warehouses);

    // The list of a run, oldest batch first, in the window's columns; the
    // PZ-only restriction is a bound flag of the statement.
    static QString LotListSql();
    // The first batch of a run (none when the run wrote no row).
    std::optional<TCostLot> FirstLot(const QDateTime& Run);
    // The sums of the run's list: quantity and cost.
    std::pair<kel::Decimal, kel::Decimal> Sums(const QDateTime& Run, bool OnlyReceipts);

    // TOWAR_X_MAGAZYN.ILOSC of the goods in the warehouse (0 when none).
    kel::Decimal WholeStock(int GoodsId, int WarehouseId);

    // The hint of a batch's serial-number cell.
    QString SerialHint(int SourceKind, int SourceLineId, int WarehouseId);

    // The text describing a batch's source for the document windows.
    QString DescribeSource(int SourceKind, int SourceLineId);
    // The first KOSZT row of an issuing line: its source kind and line.
    std::optional<std::pair<int, int>> SourceOf(int IssueLineId, int IssueKind);
    // KEL_DOC_NR with an empty number: the prefix of the kind's numbers.
    QString DocumentPrefix(int Kind, int Subtype);

private:
    kel::db::Connection& m_c;
};

// PickCostLot: the batch of a new issuing line (see the README of this
// folder for the steps). Runs on Connection (the main one when null). In
// delivery-choice mode with several batches the cost-batch window lets the
// user choose. False when the user cancelled, when there is nothing to
// draw on at the issue date in delivery-choice mode, or when a statement
// failed (shown; the caller's transaction is back where it was).
bool PickCostLot(QWidget* Owner, int GoodsId, int WarehouseId, bool TakeSingleSilently, int SalesInvoiceId,
                 kel::db::Connection* Connection, const QDateTime& IssueDate, const kel::Decimal& Quantity,
                 TCostLot& Out);

// The same decision for a given method; PickCostLot passes the company's.
bool PickCostLotWith(const TCostLotMethod& Method, QWidget* Owner, int GoodsId, int WarehouseId,
                     bool TakeSingleSilently, int SalesInvoiceId, kel::db::Connection* Connection,
                     const QDateTime& IssueDate, const kel::Decimal& Quantity, TCostLot& Out);

// The cost-batch window of a browse view, its batches written (one run
// for every warehouse listed); not shown. Null when a statement failed
// (shown). WarehouseId 0: every warehouse with a positive stock, each
// with its stock as the quantity; OnlyReceipts: the batches whose first
// delivery is a PZ, Cancel captioned "Zamknij" and the default button.
class TSelectKosztForm;
TSelectKosztForm* NewCostLotsWindow(QWidget* Owner, kel::db::Connection& Connection, int GoodsId, int WarehouseId,
                                    const QDateTime& Date, const kel::Decimal& Quantity, bool OnlyReceipts,
                                    int SalesInvoiceId);
TSelectKosztForm* NewCostLotsWindowForWarehouses(QWidget* Owner, kel::db::Connection& Connection, int GoodsId,
                                                 const QList<int>& Warehouses, const QDateTime& Date);

// The source of a batch in words ("Brak/nadwyżka" for an unknown one).
void DescribeCostLotSource(int SourceKind, int SourceLineId, kel::db::Connection* Connection, QString& Text);
// The source kind and line of an issuing line's first batch; false with
// both 0 when it has none.
bool GetCostLotSource(int IssueLineId, int IssueKind, kel::db::Connection* Connection, int& SourceLineId,
                      int& SourceKind);
// The prefix of a kind's document numbers, for window captions.
void GetDocumentPrefix(int Kind, int Subtype, QString& Text);

// ---- delete guards: true when the deletion may go on

bool CanDeletePZ(QWidget* ListWindow, int PzId, const QString& NumberText);
bool CanDeletePZLine(QWidget* Window, int LineId);
bool CanDeleteMM(QWidget* ListWindow, int MmId, const QString& NumberText);
bool CanDeleteMMLine(QWidget* Window, int LineId);
bool CanDeleteIW(QWidget* ListWindow, int IwId, const QString& NumberText);
bool CanDeleteIWLine(QWidget* Window, int LineId);
bool CanDeleteWZ(QWidget* ListWindow, int WzId, const QString& NumberText);
bool CanDeleteWZLine(QWidget* Window, int LineId);

// The refusal of a guard, empty when the deletion may go on; the guards
// above show it. Kind is the source kind the guard looks for (10, 9, 14,
// 11); Document tells a whole document from one line.
QString CostLotDeleteRefusal(kel::db::Connection& Connection, int Kind, bool Document, int Id,
                             const QString& NumberText, bool NegativeStock);

// ---- the delivery-choice KOSZT row of an issuing line

// Replaces the KOSZT rows of the issuing line by the one row of its chosen
// batch: the line's quantity and goods, the batch's price, the date of the
// line's document. Nothing in FIFO mode (the database fills KOSZT then).
// The goods item is locked first (kel::stock::LockGoodsItems). Throws
// DbError; the caller holds the savepoint.
void WriteChosenCostLot(kel::db::Connection& Connection, bool DeliveryChoice, int IssueKind, int IssueLineId,
                        int SourceKind, int SourceLineId, const kel::Decimal& Price);

// The chosen batch of one issuing line, for WriteChosenCostLots.
struct TChosenCostLot {
    int IssueLineId = 0;
    int SourceKind = 0;
    int SourceLineId = 0;
    kel::Decimal Price;
};

// WriteChosenCostLot for many lines of one kind in two statements (the
// generators that write whole documents), after the goods items of all the
// lines are locked at once. The number of rows written; nothing in FIFO
// mode. Throws DbError.
int WriteChosenCostLots(kel::db::Connection& Connection, bool DeliveryChoice, int IssueKind,
                        const QList<TChosenCostLot>& Lots);

// Writes one issuing line and its delivery-choice row under one savepoint
// of their own: InsertLine writes the line and returns its id from the
// insert (RETURNING). Either both are written or neither; throws DbError.
// The line's id.
int WriteIssueLineWithCostLot(kel::db::Connection& Connection, bool DeliveryChoice, int IssueKind,
                              const std::function<int(kel::db::Connection&)>& InsertLine, const TCostLot& Lot);

// Posts one issuing line and its delivery-choice row together: InsertLine
// writes the line and returns its id from the insert (RETURNING); both
// run under one savepoint, so either both are written or neither. On a
// failure the error is shown (a lock wait that ran out says that another
// workstation is changing the same goods), the savepoint rolled back and
// false returned. LineId gets the line's id.
bool PostIssueLineWithCostLot(QWidget* Owner, kel::db::Connection& Connection, bool DeliveryChoice, int IssueKind,
                              const std::function<int(kel::db::Connection&)>& InsertLine, const TCostLot& Lot,
                              int* LineId = nullptr);
