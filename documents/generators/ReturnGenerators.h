#pragma once

// Goods returned to a supplier: the return issue (ZEZ, issue subtype 2) of
// a purchase correction that takes goods off, and the purchase correction
// (KFZ) of a return issue. Written on the caller's transaction, never
// committed, under a savepoint of their own (see IssueGenerators.h).

#include "documents/generators/IssueGenerators.h"
#include "platform/db/Connection.h"

class QWidget;

// The return issue of the correction's negative goods lines, in the
// warehouse of the first of them. Asks first (Answers.IssueGoods answers
// in advance), runs the warehouse-per-line dialog (Answers.WarehousesChosen)
// and the stock check. The id, or 0 when nothing was made.
int CreateZEZFromKFZ(QWidget* CorrectionWindow, int KfzId, kel::db::Connection& Connection,
                     const TIssueAnswers& Answers = {});

// Everything CreateZEZFromKFZ would ask, in its order, without creating
// anything, for a save that asks first and writes later: nothing when the
// correction returns no goods or has its return issue already; otherwise
// the question, the warehouse-per-line dialog (which writes the lines'
// warehouses on the connection) and the stock check, whose refusal is told
// with its text. Answers.IssueGoods is true only when the issue is to be
// written; a failed read is shown and answers no.
TIssueAnswers AskZEZFromKFZ(QWidget* CorrectionWindow, int KfzId, kel::db::Connection& Connection,
                            const TIssueAnswers& Given = {});

// Writes the return issue with its cost batches, asking and showing
// nothing: the stock is checked again with the answers given (a shortage
// that arose since is refused with ERefused). Throws kel::db::DbError on a
// failed statement. The id.
int WriteZEZFromKFZ(int KfzId, kel::db::Connection& Connection, const TIssueAnswers& Answers);
// The refusal of a return whose warehouse cannot give the goods.
QString ReturnShortageText();

// The returned quantities against the stock of the lines' warehouses; the
// shortage dialog when something is short. True when the goods may leave.
bool ConfirmStockShortageKFZ(QWidget* CorrectionWindow, kel::db::Connection& Connection, int KfzId,
                             const TIssueAnswers& Answers = {});

// A new purchase correction for the goods of a return issue, linked to it,
// for the caller to open as a new document. Its id; 0 when one is linked
// already (said) or a statement failed (shown).
int CreateKFZFromZEZ(QWidget* Owner, int WzId, kel::db::Connection& Connection);
