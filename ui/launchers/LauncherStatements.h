#pragma once
// The statements the launchers run themselves, apart from any window:
// placeholder rows of new records, the links a new customer or goods item
// gets, the copies of a goods item, a receivable or a payable, the mail
// settings row of a user and the reading of a refused post. Each works on
// the connection it is given, inside the caller's transaction.
#include <QString>
#include <QVariantMap>

namespace kel::db {
class Connection;
class DbError;
class Query;
}

namespace kel::launch {

// Runs an INSERT ... RETURNING ID with its ":NAME" parameters bound from
// Params (a parameter not given is bound as the empty text) and returns
// the id. Throws DbError.
int InsertPlaceholder(kel::db::Connection& Connection, const QString& Sql, const QVariantMap& Params = {});

// The new customer belongs to the user (a user restricted to his own
// customers sees only those). Throws DbError.
void LinkCustomerToUser(kel::db::Connection& Connection, int CustomerId, int UserId);
// The new goods item comes from the supplier. Throws DbError.
void LinkGoodsToSupplier(kel::db::Connection& Connection, int GoodsId, int SupplierId);

// The placeholder statement of an attachment of an owner kind (4 purchase
// invoice, 6 purchase correction, 24 receivable, 25 payable); empty for
// any other kind, which gets no row.
QString AttachmentPlaceholder(int OwnerKind);

// A copy of a goods item with its customer symbols, groups, suppliers and
// features, in this order. The new id, or 0 after the first statement
// that failed (its error already shown); the caller then rolls back.
int CopyGoods(kel::db::Connection& Connection, int SourceId);

// A copy of a payable or receivable: dated and due today, entered by
// UserId, the source's initial amount open. Throws DbError.
int CopyPayable(kel::db::Connection& Connection, int SourceId, int UserId);
int CopyReceivable(kel::db::Connection& Connection, int SourceId, int UserId);

// The mail settings row of a user; 0 when he has none. Throws DbError.
int SmtpRowOfUser(kel::db::Connection& Connection, int UserId);
// The name of a warehouse; empty when there is none. Throws DbError.
QString WarehouseName(kel::db::Connection& Connection, int WarehouseId);

// The text for a customer symbol the server refused: by SQLSTATE, so a
// server speaking another language is read the same.
QString SymbolPostErrorText(const kel::db::DbError& Error);

} // namespace kel::launch
