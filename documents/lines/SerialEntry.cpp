/*
 * Reads and writes the serial numbers of one document line, and supplies some texts and a default
 * VAT rate for document windows. rows() gives the line's pieces in natural order; clear() and
 * generate() each build a list of rows and hand it to setNumbers(), the one place that writes.
 * generate() works on the list its caller passes, not on a fresh reading. The free functions at
 * the end share no state with the class.
 */
#include "documents/lines/SerialEntry.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using kel::db::Connection;
using kel::db::Query;

namespace kel::lines {

TSerialEntry::TSerialEntry(Connection& Connection, int Kind, int LineId, int WarehouseId, bool OneWarehouseOnly)
    : m_c(Connection), m_kind(Kind), m_line(LineId), m_warehouse(WarehouseId), m_oneWarehouse(OneWarehouseOnly)
{
}

// EXISTS lists a piece once even when it has several history rows for the line. With
// m_oneWarehouse false the last condition holds for every piece; with it true a piece in no
// warehouse drops out, since NULL equals nothing.
QList<TSerialRow> TSerialEntry::rows() const
{
    Query q(m_c, QStringLiteral("SELECT N.ID, N.NUMER FROM NUMERSERYJNY N "
                                "WHERE EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H WHERE H.X_NUMERSERYJNY = N.ID "
                                "              AND H.TYPDOKUMENTU = :K AND H.X_POZYCJA = :L) "
                                "AND (NOT CAST(:ONE AS boolean) OR N.X_MAGAZYN = :M)"));
    q.setParam(QStringLiteral("K"), m_kind);
    q.setParam(QStringLiteral("L"), m_line);
    q.setParam(QStringLiteral("ONE"), m_oneWarehouse);
    q.setParam(QStringLiteral("M"), m_warehouse);
    q.open();
    QList<TSerialRow> rows;
    for (bool ok = q.first(); ok; ok = q.next())
        rows.append({q.field(0).asInteger(), q.field(1).asString()});
    // The natural order needs the digits as numbers of any length: sorted
    // here rather than by a pattern in SQL.
    std::stable_sort(rows.begin(), rows.end(), [](const TSerialRow& A, const TSerialRow& B) {
        if (SerialNumberLess(A.Number, B.Number))
            return true;
        if (SerialNumberLess(B.Number, A.Number))
            return false;
        // Equal numbers, such as several blank ones, fall back to the id, so that each reading
        // gives the same order.
        return A.Id < B.Id;
    });
    return rows;
}

void TSerialEntry::setNumbers(const QList<TSerialRow>& Rows)
{
    if (Rows.isEmpty())
        return;
    // One statement for every row; the numbers travel as a JSON value, never
    // as SQL text.
    QJsonArray list;
    // The keys must match the lower-case column names that the statement gives to V. Only a number
    // made of blanks is replaced; any other is stored as typed, outer blanks included.
    for (const TSerialRow& r : Rows)
        list.append(QJsonObject{{QStringLiteral("id"), r.Id},
                                {QStringLiteral("numer"), r.Number.trimmed().isEmpty() ? BlankSerialNumber : r.Number}});
    auto write = [&] {
        Query q(m_c, QStringLiteral("UPDATE NUMERSERYJNY N SET NUMER = V.numer "
                                    "FROM json_to_recordset(CAST(:J AS json)) AS V(id integer, numer text) "
                                    "WHERE N.ID = V.id"));
        q.setParam(QStringLiteral("J"), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        q.exec();
    };
    // After an error PostgreSQL refuses further statements in a transaction until a rollback. The
    // savepoint confines that to this update, so the document's earlier work survives. Outside a
    // transaction the single statement is atomic by itself.
    if (m_c.inTransaction()) {
        kel::db::DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(m_c, write, &error))
            throw error;
    } else {
        write();
    }
}

void TSerialEntry::clear(const QList<int>& Ids)
{
    QList<TSerialRow> rows;
    for (int id : Ids)
        rows.append({id, BlankSerialNumber});
    setNumbers(rows);
}

QList<TSerialRow> TSerialEntry::generate(const QList<TSerialRow>& Rows, int Current, const QString& Number, int Count)
{
    // An empty plan writes nothing and is returned as it is; when the write fails, the exception
    // leaves and no plan is returned.
    const QList<TSerialRow> plan = PlanGeneration(Rows, Current, Number, Count);
    setNumbers(plan);
    return plan;
}

int ProposedInternalInvoiceVat(Connection& Connection, const QDateTime& DocumentDate)
{
    // The server's fallback row (the old fixed rate) is taken only when it
    // really is the basic rate of that date.
    Query q(Connection, QStringLiteral("SELECT COALESCE((SELECT V.ID FROM VAT V WHERE V.ID = KEL_VAT_PODSTAWOWA(CAST(:D AS timestamp)) "
                                       "AND V.B_PODSTAWOWA), "
                                       "(SELECT V.ID FROM VAT V ORDER BY V.NAZWA, V.ID LIMIT 1), 0)"));
    q.setParam(QStringLiteral("D"), DocumentDate.isValid() ? QVariant(DocumentDate) : QVariant(QMetaType(QMetaType::QDateTime)));
    q.open();
    // The outer SELECT has no FROM and COALESCE ends in 0, so there is exactly one row to read.
    return q.field(0).asInteger();
}

QString AdditionalLineText(const QString& Name, const QString& Extra)
{
    // Both placeholders are filled in one pass, so a "%2" inside the name stays plain text.
    return QStringLiteral("%1 %2").arg(Name, Extra);
}

QString SerialDocumentHeader(kel::db::Connection& Connection, int Kind, int DocumentId)
{
    // A move shows twice in the view (source and target); the source first.
    kel::db::Query q(Connection, QStringLiteral("SELECT D.NUMER, D.DATA, F.NAZWA FROM V_DOKMAGAZYN D "
                                                "LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA "
                                                "WHERE D.ID = :ID AND D.TYP = :TYP ORDER BY D.PRIORYTET LIMIT 1"));
    q.setParam(QStringLiteral("ID"), DocumentId);
    q.setParam(QStringLiteral("TYP"), Kind);
    q.open();
    if (q.isEmpty())
        return {};
    return QStringLiteral("Dokument: %1\r\nData: %2\r\nKontrahent: %3")
        .arg(q.field(0).asString(), q.field(1).asDateTime().date().toString(QStringLiteral("yyyy-MM-dd")),
             q.field(2).asString());
}

}  // namespace kel::lines
