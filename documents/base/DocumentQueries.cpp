/*
 * SQL helpers shared by the document windows, for inserting header rows, counting saves, setting
 * marks and reading or filling customer defaults. Each runs on the caller's connection and neither
 * begins nor commits a transaction, so its writes stand or fall with the caller's. Table and
 * column names cannot be bound as parameters and are quoted as identifiers instead, while nearly
 * every value is bound.
 */
#include "documents/base/DocumentQueries.h"

#include "platform/db/Query.h"

#include <QStringList>

using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;

namespace kel::documents {

namespace {

// PostgreSQL folds unquoted names to lower case but matches quoted ones exactly, so "FS" has to
// become "fs" before it is quoted.
QString quotedTable(const QString& Table)
{
    return Connection::quoteIdentifier(Table.trimmed().toLower());
}

} // namespace

int InsertDocumentRow(Connection& C, const QString& Table, const QVariantMap& Values)
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (auto it = Values.cbegin(); it != Values.cend(); ++it) {
        columns << Connection::quoteIdentifier(it.key().toLower());
        // The mark takes its number from the size before the value is appended, which keeps
        // columns, marks and values in step: IDX and NR give ("idx", "nr") VALUES (:P0, :P1).
        marks << QStringLiteral(":P%1").arg(values.size());
        values << it.value();
    }
    const QString table = quotedTable(Table);
    // An empty column list is not valid SQL, so a row without values needs the DEFAULT VALUES
    // form.
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING ID").arg(table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ID")
                                  .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Query q(C, sql);
    q.setParams(values);
    q.open();
    return q.field(0).asInteger();
}

// This recalculation takes the stock locks, so a save calls it at its end, after the numbering
// locks and before COMMIT.
void SettleStockBuffer(Connection& C)
{
    Query settle(C, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    settle.open();
}

// The false makes the limit last for the session, beyond the current transaction, unlike the one
// in WithNumberingWait. Zero seconds switches the limit off.
void SetLockTimeout(Connection& C, int Seconds)
{
    Query limit(C, QStringLiteral("SELECT set_config('lock_timeout', :V, false)"));
    limit.setParam(0, QStringLiteral("%1s").arg(Seconds));
    limit.open();
}

int DocumentSaveCount(Connection& C, const QString& Table, int DocumentId)
{
    Query q(C, QStringLiteral("SELECT WERSJA FROM DOKUMENT_WERSJA WHERE TABELA = :T AND X_DOKUMENT = :D"));
    q.setParams({Table.trimmed().toUpper(), DocumentId});
    q.open();
    // No row means that no save has been counted yet, hence 0.
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// Inserting and counting up are one statement, so the first claim gives 1 and later ones 2, 3 and
// so on. The row stays locked until the transaction ends: a second save of the same document waits
// here and then gets the next count.
int ClaimDocumentSaveCount(Connection& C, const QString& Table, int DocumentId)
{
    Query q(C, QStringLiteral("INSERT INTO DOKUMENT_WERSJA (TABELA, X_DOKUMENT, WERSJA) VALUES (:T, :D, 1) "
                              "ON CONFLICT (TABELA, X_DOKUMENT) DO UPDATE "
                              "SET WERSJA = DOKUMENT_WERSJA.WERSJA + 1 RETURNING WERSJA"));
    q.setParams({Table.trimmed().toUpper(), DocumentId});
    q.open();
    return q.field(0).asInteger();
}

void SetDocumentMark(Connection& C, const QString& Table, const QString& Field, int DocumentId, bool Value)
{
    execStatement(C,
                  QStringLiteral("UPDATE %1 SET %2 = %3 WHERE ID = :ID")
                      .arg(quotedTable(Table), Connection::quoteIdentifier(Field.trimmed().toLower()),
                           Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")),
                  {DocumentId});
}

void MarkDocumentDuplicate(Connection& C, const QString& Table, int DocumentId, int UserId, const QDate& Date)
{
    Query q(C, QStringLiteral("UPDATE %1 SET IMIENAZWISKO_DUPLIKAT = IMIENAZWISKOUZYTKOWNIKA(:U), "
                              "X_UZYTKOWNIK_DUPLIKAT = :U, DATA_DUPLIKAT = :D WHERE ID = :ID")
                   .arg(quotedTable(Table)));
    // Bound by name because :U occurs twice in the statement and both places take the same user.
    q.setParam(QStringLiteral("U"), UserId);
    q.setParam(QStringLiteral("D"), Date);
    q.setParam(QStringLiteral("ID"), DocumentId);
    q.exec();
}

bool GrossFollowsCustomer(Connection& C)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT B_VATKLIENT FROM MIRT")).toBool();
}

bool CompanyGrossDefault(Connection& C)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT B_VATBRUTTO FROM MIRT")).toBool();
}

QVariant CustomerProfile(Connection& C, int CustomerId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT X_PROFIL FROM FIRMA WHERE ID = :ID"), {CustomerId});
}

// A QVariant rather than a bool leaves room for NULL, which FillCustomerGross takes as not yet
// chosen.
QVariant CustomerGross(Connection& C, int CustomerId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT B_BRUTTO FROM FIRMA WHERE ID = :ID"), {CustomerId});
}

// The IS NULL test sits in the UPDATE itself, so a profile already set is kept, even when another
// workstation has stored it since CustomerProfile was read.
void FillCustomerProfile(Connection& C, int CustomerId, int ProfileId)
{
    execStatement(C, QStringLiteral("UPDATE FIRMA SET X_PROFIL = :P WHERE X_PROFIL IS NULL AND ID = :F"), {ProfileId, CustomerId});
}

// A stored false counts as a choice and is kept; only NULL is filled.
void FillCustomerGross(Connection& C, int CustomerId, bool Gross)
{
    execStatement(C, QStringLiteral("UPDATE FIRMA SET B_BRUTTO = :B WHERE B_BRUTTO IS NULL AND ID = :F"), {Gross, CustomerId});
}

bool InvoiceIsProForma(Connection& C, int InvoiceId)
{
    Query q(C, QStringLiteral("SELECT B_PROFORMA FROM FS WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), InvoiceId);
    q.open();
    return q.field(0).asBoolean();
}

} // namespace kel::documents
