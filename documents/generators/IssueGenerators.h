#pragma once

// Goods issues that documents create for themselves: the issue (WZ) of a
// sales invoice and of a lease, and the stock checks that guard issues,
// invoices and moves.
//
// Every generator writes on the caller's transaction connection and never
// commits: the caller's save commits or abandons what was written. Each
// runs under a savepoint of its own, so a failing statement undoes only
// the generator's work. The writes an invoice's save runs (IssueGoodsForFS
// with its answers, CreateWZFromFS, WriteWZFromDZ) show nothing: a failure
// is thrown on (kel::db::DbError, or kel::generators::ERefused with its
// text) for the window to show once. The others show the error once and
// answer 0 (nothing made), leaving the caller's transaction usable.
//
// The questions and dialogs a generator would show can be answered by the
// caller beforehand (TIssueAnswers), so that a save can ask everything
// before it starts numbering and writing.

#include "platform/db/Connection.h"

#include <QDateTime>

#include <optional>

class QWidget;

// Answers given in advance; an unset answer is asked when it is needed.
struct TIssueAnswers {
    // "Czy wydać towar z magazynu?"
    std::optional<bool> IssueGoods;
    // The warehouse-per-line dialog: true when the caller has already given
    // every goods line its warehouse, false when the user refused.
    std::optional<bool> WarehousesChosen;
    // The shortage dialog: true for "Zdejmij wszystko".
    std::optional<bool> ShortageAccepted;
    // The warehouse for lines still without one after "Zdejmij wszystko".
    std::optional<int> ShortageWarehouse;
};

// Asks everything IssueGoodsForFS would ask, in its order, and runs the
// warehouse-per-line dialog (which writes the lines' warehouses on the
// connection) without creating anything. The answers passed to
// IssueGoodsForFS afterwards make it ask nothing. Answers.IssueGoods is
// false when there is nothing to issue or the user said no.
TIssueAnswers AskIssueGoodsForFS(QWidget* InvoiceWindow, int FsId, kel::db::Connection& Connection,
                                 const TIssueAnswers& Given = {});

// The issue of a sales invoice when it is saved: nothing for an invoice of
// services only; otherwise CreateWZFromFS. With every answer given
// (AskIssueGoodsForFS beforehand) it asks and shows nothing: the stock is
// checked again, and a shortage that negative stock does not allow is
// refused (ERefused, IssueShortageArisenText). Without them it first asks
// as AskIssueGoodsForFS does (the question remembered under WZDFS, the
// warehouses of the lines, the shortage dialog). The id of the last issue
// created, or 0 when nothing was to be issued or the user said no. Throws
// as CreateWZFromFS.
int IssueGoodsForFS(QWidget* InvoiceWindow, int FsId, kel::db::Connection& Connection,
                    const TIssueAnswers& Answers = {});
// The refusal of an issue whose goods ran short after the questions.
QString IssueShortageArisenText();

// The invoice's goods lines against the stock of their warehouses; the
// shortage dialog when something is short. True when the goods may be
// issued. After "Zdejmij wszystko" the lines still without a warehouse get
// the one chosen (or the current one when there is only one warehouse).
bool ConfirmStockShortageFS(QWidget* InvoiceWindow, kel::db::Connection& Connection, int FsId,
                            const TIssueAnswers& Answers = {});

// Writes the invoice's issues: one per warehouse of its goods lines, dated
// with the invoice. Rebuild replaces the lines of the one linked issue
// (keeping its id, number and date); with more than one linked issue
// nothing is done. Refused (ERefused with StocktakingAfterSourceText,
// nothing written) when a later stocktaking counts goods of the invoice;
// a failed statement throws kel::db::DbError with nothing written. The id
// of the last issue written, or 0.
int CreateWZFromFS(int FsId, kel::db::Connection& Connection, bool Rebuild);

// The error text of a refused date check.
QString StocktakingAfterSourceText();

// The issue of a lease, in WarehouseId (with its proof document DD when
// WithDD). Rebuild replaces the lines of the lease's linked issue. The
// issue's id; -1 when the lease does not exist; 0 when a statement failed
// (the error shown).
int CreateWZFromDZ(int DzId, kel::db::Connection& Connection, int WarehouseId, bool WithDD, bool Rebuild,
                   QWidget* Owner = nullptr);
// The same writes, showing nothing: a failed statement throws
// kel::db::DbError with nothing written; -1 when the lease does not exist.
int WriteWZFromDZ(int DzId, kel::db::Connection& Connection, int WarehouseId, bool WithDD, bool Rebuild);

// An issue's goods lines against the stock of WarehouseId after they were
// stored: a row for every goods item whose stock is below zero. True when
// nothing is short or the user chose "Zdejmij wszystko".
bool ConfirmStockShortageWZ(QWidget* IssueWindow, kel::db::Connection& Connection, int WzId, int WarehouseId,
                            const TIssueAnswers& Answers = {});
// The same for a move, against its source warehouse.
bool ConfirmStockShortageMM(QWidget* MoveWindow, kel::db::Connection& Connection, int MmId,
                            const TIssueAnswers& Answers = {});

// The stocktaking date check of documents (CheckCanModifyDocDate) is
// kel::pickers::CheckCanModifyDocDate, beside the check of single goods
// lines (documents/pickers/StocktakingCheck.h).
