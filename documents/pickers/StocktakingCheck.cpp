#include "documents/pickers/StocktakingCheck.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::pickers {

bool CheckCanAddTowar(int TowarId, int MagazynId, kel::db::Connection& Connection, const QDateTime& Date)
{
    // The answer is read as text, the way every caller compares it.
    auto ask = [&] {
        kel::db::Query q(Connection, QStringLiteral("SELECT CAST(canAddTowar(CAST(:TOWARID AS integer), "
                                                    "CAST(:MAGAZYNID AS integer), CAST(:DATA AS timestamp)) AS text)"));
        q.setParams({TowarId, MagazynId, Date});
        q.open();
        return q.field(0).asString();
    };
    QString answer;
    if (Connection.inTransaction()) {
        kel::db::Savepoint sp(Connection);
        answer = ask();
        sp.release();
    } else {
        answer = ask();
    }
    return answer.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString StocktakingRefusalText(const QString& Name)
{
    return QStringLiteral("Towar „%1” nie może zostać dołączony do dokumentu, ponieważ jest on elementem "
                          "inwentaryzacji z poźniejszą datą niż bieżący dokument")
        .arg(Name);
}

} // namespace kel::pickers
