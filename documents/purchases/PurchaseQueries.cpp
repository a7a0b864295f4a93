#include "documents/purchases/PurchaseQueries.h"

#include "core/MirtRights.h"
#include "core/Rights.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;

namespace kel::purchases {

namespace {

void exec(Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.exec();
}

} // namespace

QString PurchaseAuditGroup()
{
    return QStringLiteral("Dokumenty zakupu");
}

QList<int> InvoicePayables(Connection& C, int InvoiceId)
{
    Query q(C, QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :D ORDER BY ID"));
    q.setParams({InvoiceId});
    q.open();
    QList<int> ids;
    for (q.first(); !q.eof(); q.next())
        ids.append(q.field(0).asInteger());
    return ids;
}

int InternalInvoiceOf(Connection& C, int InvoiceId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT ID FROM FZW WHERE X_FZ = :FZ ORDER BY ID LIMIT 1"), {InvoiceId})
        .toInt();
}

bool DeleteInternalInvoice(Connection& C, int InternalInvoiceId)
{
    Query header(C, QStringLiteral("DELETE FROM FZW WHERE ID = :ID RETURNING ID"));
    header.setParams({InternalInvoiceId});
    header.open();
    const bool deleted = header.recordCount() > 0;
    // Lines left by a header deleted before are removed too.
    exec(C, QStringLiteral("DELETE FROM FZW_X_POZYCJA WHERE X_FZW = :ID"), {InternalInvoiceId});
    return deleted;
}

QString InvoicePackagingSql()
{
    return QStringLiteral("SELECT DOKO.*, O.NAZWA AS OPAKOWANIE FROM DOKUMENT_X_OPAKOWANIE DOKO "
                          "LEFT OUTER JOIN OPAKOWANIE O ON O.ID = DOKO.X_OPAKOWANIE "
                          "WHERE DOKO.X_FZ = :X_FZ ORDER BY O.NAZWA, DOKO.ID");
}

void AddInvoicePackaging(Connection& C, int InvoiceId, const QList<int>& PackagingIds)
{
    if (PackagingIds.isEmpty())
        return;
    exec(C,
         QStringLiteral("INSERT INTO DOKUMENT_X_OPAKOWANIE (X_FZ, X_OPAKOWANIE, ILOSC, WAGA) "
                        "SELECT :FZ, ID, 1, 0 FROM OPAKOWANIE WHERE ID = ANY(CAST(:IDS AS integer[])) ORDER BY ID"),
         {InvoiceId, QVariant::fromValue(PackagingIds)});
}

bool DeleteInvoicePackaging(Connection& C, int InvoiceId, int RowId)
{
    Query q(C, QStringLiteral("DELETE FROM DOKUMENT_X_OPAKOWANIE WHERE ID = :ID AND X_FZ = :FZ RETURNING ID"));
    q.setParams({RowId, InvoiceId});
    q.open();
    return q.recordCount() > 0;
}

void WriteInvoiceNumber(Connection& C, Query& Header, const QString& Before, const QString& Number, int Idx,
                        int UserId)
{
    {
        Query::SilentChanges silent(Header);
        Header.setValue(QStringLiteral("IDX"), Idx);
        Header.setValue(QStringLiteral("NR"), Number);
        Header.post();
    }
    LogUserAction(Right::ModifyPurchaseDocuments, PurchaseAuditGroup(), UserId,
                  QStringLiteral("Zmiana numeru dokumentu „%1” na „%2”").arg(Before, Number), C);
}

} // namespace kel::purchases
