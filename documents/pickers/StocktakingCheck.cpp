/*
 * Puts yes-or-no questions about later stocktakings to server functions and words the message for
 * a refusal. Both checks go through one helper, which uses a savepoint when a transaction is open
 * and a plain query otherwise. Nothing is cached, so each call sees the current state of the
 * database.
 */
#include "documents/pickers/StocktakingCheck.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::pickers {

namespace {

// A yes-or-no function of the server, its answer read as text the way
// every caller compares it; inside a transaction under a savepoint.
bool askServer(kel::db::Connection& Connection, const QString& Sql, const QVariantList& Params)
{
    auto ask = [&] {
        kel::db::Query q(Connection, Sql);
        q.setParams(Params);
        q.open();
        return q.field(0).asString();
    };
    QString answer;
    if (Connection.inTransaction()) {
        // The release is reached only when the query has succeeded; an error leaves the block by
        // exception, before it.
        kel::db::Savepoint sp(Connection);
        answer = ask();
        sp.release();
    } else {
        answer = ask();
    }
    // Only the word "true", in upper or lower case, counts as a yes. An empty answer is therefore
    // a refusal.
    return answer.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool CheckCanAddTowar(int TowarId, int MagazynId, kel::db::Connection& Connection, const QDateTime& Date)
{
    return askServer(Connection,
                     QStringLiteral("SELECT CAST(canAddTowar(CAST(:TOWARID AS integer), CAST(:MAGAZYNID AS integer), "
                                    "CAST(:DATA AS timestamp)) AS text)"),
                     {TowarId, MagazynId, Date});
}

bool CheckCanModifyDocDate(int Kind, int DocId, int MagazynId, kel::db::Connection& Connection, const QDateTime& Date)
{
    return askServer(Connection,
                     QStringLiteral("SELECT CAST(canModifyDocDate(CAST(:TYPDOKUMENTU AS integer), "
                                    "CAST(:DOKUMENTID AS integer), CAST(:MAGAZYNID AS integer), "
                                    "CAST(:DATA_DOKUMENTU AS timestamp)) AS text)"),
                     {Kind, DocId, MagazynId, Date});
}

QString StocktakingRefusalText(const QString& Name)
{
    return QStringLiteral("Towar „%1” nie może zostać dołączony do dokumentu, ponieważ jest on elementem "
                          "inwentaryzacji z poźniejszą datą niż bieżący dokument")
        .arg(Name);
}

} // namespace kel::pickers
