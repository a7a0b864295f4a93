#include "reports/base/ReportPeriod.h"

TReportPeriod HalfOpenPeriod(const QDate& From, const QDate& To)
{
    return {QDateTime(From, QTime(0, 0)), QDateTime(To.addDays(1), QTime(0, 0))};
}

TReportPeriod HalfOpenPeriod(const QDateTime& From, const QDateTime& To)
{
    return HalfOpenPeriod(From.date(), To.date());
}

QString PeriodCondition(const QString& Column, const QString& FromParam, const QString& UntilParam)
{
    return QStringLiteral("%1 >= :%2 AND %1 < :%3").arg(Column, FromParam, UntilParam);
}
