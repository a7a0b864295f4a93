/*
 * Finds the rate date, reads the currencies with their rates on that date and divides two of them.
 * UpdateRates comes first, because Currencies needs the date it returns; Compute works on two
 * entries of that list and touches no database. A missing rate travels as 0 from the query to
 * Compute, which turns it into a message.
 */
#include "KalkulatorWalutLogic.h"

#include "core/KelException.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

using kel::Decimal;
using kel::db::Query;

TKalkulatorWalutLogic::TKalkulatorWalutLogic(kel::db::Connection& Connection) : m_connection(Connection) {}

// A finished update returns its own date. An update that reports false, or one that throws, goes
// on to the date of the rule; only the thrown one fills Error.
QDate TKalkulatorWalutLogic::UpdateRates(int Rule, const QDate& DocumentDate, QString& Error)
{
    QDate rateDate;
    try {
        if (UpdateCurrencyRates(Rule, false, rateDate, DocumentDate))
            return rateDate;
    } catch (const kel::KelException& e) {
        Error = e.message();
    } catch (const kel::db::DbError& e) {
        Error = e.message();
    }
    // The last resort is the document date itself, when the rule gives no valid date.
    const QDate ruled = GetNbpRateDate(Rule, DocumentDate);
    return ruled.isValid() ? ruled : DocumentDate;
}

QList<TKalkulatorWaluta> TKalkulatorWalutLogic::Currencies(const QDate& RateDate) const
{
    // The currency with ID -1 has the fixed rate 1 and needs no stored row. Of several rates on
    // one day the one with the highest ID counts.
    Query q(m_connection,
            QStringLiteral("SELECT W.ID, W.SYMBOL, CASE WHEN W.ID = -1 THEN CAST(1 AS numeric) ELSE COALESCE(( "
                           "SELECT K.KURS FROM WALUTA_KURS K WHERE K.X_WALUTA = W.ID AND K.DATA_KURSU = :DATA_KURSU "
                           "AND K.KURS IS NOT NULL ORDER BY K.ID DESC LIMIT 1 ), 0) END AS KURS "
                           "FROM WALUTA W ORDER BY W.ID"));
    q.setParam(QStringLiteral("DATA_KURSU"), RateDate);
    q.open();
    QList<TKalkulatorWaluta> list;
    for (bool more = q.first(); more; more = q.next())
        list << TKalkulatorWaluta{q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("SYMBOL")).asString(),
                                  q.field(QStringLiteral("KURS")).asDecimal()};
    return list;
}

QString TKalkulatorWalutLogic::NumberText(const Decimal& Value)
{
    return Value.normalized().toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

TKalkulatorWynik TKalkulatorWalutLogic::Compute(const TKalkulatorWaluta& From, const TKalkulatorWaluta& To,
                                                const QDate& RateDate)
{
    TKalkulatorWynik r;
    // This also keeps the division below from a zero divisor. Only the target is tested: a source
    // without a rate gives a cross rate of 0.
    if (To.Kurs.sign() <= 0) {
        r.Label = QStringLiteral("Brak kursu waluty %1 na dzień %2.").arg(To.Symbol, RateDate.toString(Qt::ISODate));
        return r;
    }
    r.HasRate = true;
    // A source at 4.3 and a target at 4 give 1.075.
    r.CrossRate = From.Kurs.divided(To.Kurs, 4);
    const QString cross = NumberText(r.CrossRate);
    // One call with all the texts replaces the markers in a single pass, so a percent sign inside
    // a symbol is not taken for a marker.
    r.Label = QStringLiteral("%1 / %2 = %3;  1 %4 = %5 %6").arg(From.Symbol, To.Symbol, cross, From.Symbol, cross, To.Symbol);
    return r;
}
