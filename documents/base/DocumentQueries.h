#pragma once

// The statements the document window base runs for every kind: the new
// header row, the save count that keeps one workstation's save from
// overwriting another's, the printed and duplicate marks, the customer's
// defaults and the lock limit. Each call throws kel::db::DbError when the
// server refuses it. Table and column names are quoted; the callers pass
// only the document tables and mark columns they have checked.

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kel::documents {

// Inserts a document header row into Table with Values (column -> value)
// and returns its id.
int InsertDocumentRow(kel::db::Connection& Connection, const QString& Table, const QVariantMap& Values);

// Settles the goods stock changes this transaction left in the buffer.
void SettleStockBuffer(kel::db::Connection& Connection);
// How long a statement of this session waits for a lock, in seconds.
void SetLockTimeout(kel::db::Connection& Connection, int Seconds);

// The committed save count of a document (0 when it was never saved);
// Table is the document table.
int DocumentSaveCount(kel::db::Connection& Connection, const QString& Table, int DocumentId);
// Counts a new save of a document, waiting for a save of it running on
// another workstation; returns the count after this save.
int ClaimDocumentSaveCount(kel::db::Connection& Connection, const QString& Table, int DocumentId);

// Sets the mark column Field (B_PRINTED and the like) of a document.
void SetDocumentMark(kel::db::Connection& Connection, const QString& Table, const QString& Field, int DocumentId,
                     bool Value);
// Records a duplicate of a document printed by UserId on Date.
void MarkDocumentDuplicate(kel::db::Connection& Connection, const QString& Table, int DocumentId, int UserId,
                           const QDate& Date);

// Whether gross or net prices follow the customer (the company's setting).
bool GrossFollowsCustomer(kel::db::Connection& Connection);
// The company's gross-prices default.
bool CompanyGrossDefault(kel::db::Connection& Connection);
// The customer's stored profile and gross-prices choice (null when unset).
QVariant CustomerProfile(kel::db::Connection& Connection, int CustomerId);
QVariant CustomerGross(kel::db::Connection& Connection, int CustomerId);
// Fills the customer's profile or gross-prices choice when it has none;
// a stored choice is never overwritten.
void FillCustomerProfile(kel::db::Connection& Connection, int CustomerId, int ProfileId);
void FillCustomerGross(kel::db::Connection& Connection, int CustomerId, bool Gross);

// Whether a sales invoice is a pro forma.
bool InvoiceIsProForma(kel::db::Connection& Connection, int InvoiceId);

} // namespace kel::documents
