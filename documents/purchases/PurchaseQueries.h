#pragma once

// The statements of the purchase invoice window's header actions: its
// payables, the internal VAT invoice made from it, the packaging received
// with it and its number. Each runs on the connection it is given (the
// window's transaction, unless said otherwise) and throws kel::db::DbError.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

namespace kel::db {
class Query;
}

namespace kel::purchases {

// The payables (ZOBOWIAZANIE of kind 4) of the invoice, oldest first.
QList<int> InvoicePayables(db::Connection& Connection, int InvoiceId);

// The internal VAT invoice (FZW) made from the invoice; 0 when there is none.
int InternalInvoiceOf(db::Connection& Connection, int InvoiceId);

// Deletes the internal VAT invoice with its lines (FZW_X_POZYCJA names its
// header by X_FZW only, no reference cascades). The header goes first, so
// that two workstations deleting it wait on its row and the second finds
// nothing. False when the header was already gone. For a transaction of
// its own.
bool DeleteInternalInvoice(db::Connection& Connection, int InternalInvoiceId);

// The packaging of the invoice: the rows of DOKUMENT_X_OPAKOWANIE with the
// packaging's name as OPAKOWANIE, by name; parameter X_FZ.
QString InvoicePackagingSql();
// One row of each chosen packaging kind (one piece, no weight); ids that
// name no packaging add nothing.
void AddInvoicePackaging(db::Connection& Connection, int InvoiceId, const QList<int>& PackagingIds);
// The packaging row of the invoice; false when the invoice has no such row.
bool DeleteInvoicePackaging(db::Connection& Connection, int InvoiceId, int RowId);

// Writes the new number into the window's header row (IDX, NR) and posts
// it, with the audit entry of the change, on the window's connection.
void WriteInvoiceNumber(db::Connection& Connection, db::Query& Header, const QString& Before, const QString& Number,
                        int Idx, int UserId);

// The group of the purchase documents' audit entries.
QString PurchaseAuditGroup();

} // namespace kel::purchases
