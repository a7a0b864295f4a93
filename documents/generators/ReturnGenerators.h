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

// The returned quantities against the stock of the lines' warehouses; the
// shortage dialog when something is short. True when the goods may leave.
bool ConfirmStockShortageKFZ(QWidget* CorrectionWindow, kel::db::Connection& Connection, int KfzId,
                             const TIssueAnswers& Answers = {});

// A new purchase correction for the goods of a return issue, linked to it,
// for the caller to open as a new document. Its id; 0 when one is linked
// already (said) or a statement failed (shown).
int CreateKFZFromZEZ(QWidget* Owner, int WzId, kel::db::Connection& Connection);
