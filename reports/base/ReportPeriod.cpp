/*
 * Turns inclusive calendar days into half-open midnight bounds and writes the SQL condition that
 * compares a column with them.
 */
#include "reports/base/ReportPeriod.h"

TReportPeriod HalfOpenPeriod(const QDate& From, const QDate& To)
{
    // The days 1 to 31 March give 1 March 00:00 up to 1 April 00:00.
    return {QDateTime(From, QTime(0, 0)), QDateTime(To.addDays(1), QTime(0, 0))};
}

TReportPeriod HalfOpenPeriod(const QDateTime& From, const QDateTime& To)
{
    return HalfOpenPeriod(From.date(), To.date());
}

TReportPeriod ReportPeriodOf(bool WholePeriod, const QDate& From, const QDate& To)
{
    if (WholePeriod)
        return HalfOpenPeriod(QDate(1900, 1, 1), QDate(2999, 12, 31));
    return HalfOpenPeriod(From, To);
}

QString PeriodCondition(const QString& Column, const QString& FromParam, const QString& UntilParam)
{
    return QStringLiteral("%1 >= :%2 AND %1 < :%3").arg(Column, FromParam, UntilParam);
}
