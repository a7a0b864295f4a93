#pragma once

// A sales correction made from an invoice or a receipt before its window
// opens: the invoice's header, one correction line per invoice line
// starting from what the latest document left of that line (quantity,
// prices, VAT rate), the additional lines and the document profile. The
// correction's number is given by its window's first save.

#include "platform/db/Connection.h"

#include <QVariantList>

class QTableView;
class QWidget;

// Writes the correction on the caller's transaction, never committed here,
// under a savepoint: a failure is shown once and undone alone. The new
// correction's id, or 0.
int CreateKFSFromFS(int FsId, kel::db::Connection& Connection, QWidget* Owner = nullptr);

// "Wystaw korektę do faktury": on a new transaction connection the
// correction is made and opened modally in its window as a new document
// (Params: 37 for the correction of an advance invoice), which owns the
// connection and commits or rolls back the whole of it. The opener's
// answer; 0 when nothing was opened.
int OpenCorrectionOfInvoice(QWidget* Owner, int FsId, const QVariantList& Params);

// A purchase correction made from a purchase invoice: the invoice's
// supplier, currency, rate (no rate date: the save asks for one), payment
// form and gross mode, the payment term's length counted from today, the
// supplier's invoice number as the corrected invoice's text, one line per
// invoice line holding what the latest document left of it with changes
// of 0, and the document profile. On the caller's transaction, never
// committed, under a savepoint: a failure is shown once and undone alone.
// The new correction's id, or 0.
int CreateKFZFromFZ(int FzId, kel::db::Connection& Connection, QWidget* Owner = nullptr);

// "Wystaw korektę do faktury zakupu": the correction made on a new
// transaction connection and opened modally in its window as a new
// document, which owns the connection, with the invoice's id as its
// parameter; the caller's views are refreshed after it. The opener's
// answer; 0 when nothing was opened.
int OpenCorrectionOfPurchaseInvoice(QWidget* Owner, int FzId, const QList<QTableView*>& RefreshQueries = {});
