#pragma once

// The period of a report as the database compares it: from midnight of the
// first day (inclusive) to midnight after the last day (exclusive). A
// document stamped at any moment of the last day, up to its last
// millisecond, is inside; one stamped at midnight after it, or in the last
// moment of the day before the first, is outside. Every report query reads
// its period through these bounds:
//
//     DATA >= :OD AND DATA < :DO
//
// with :OD = From and :DO = Until, never an end bound shifted by a fraction
// of a second and never BETWEEN with a bare end date.

#include <QDate>
#include <QDateTime>
#include <QString>

struct TReportPeriod {
    QDateTime From;   // midnight of the first day
    QDateTime Until;  // midnight after the last day (not part of the period)
};

// The bounds of the days From..To (only the dates count; a time of day in
// either is dropped).
TReportPeriod HalfOpenPeriod(const QDate& From, const QDate& To);
TReportPeriod HalfOpenPeriod(const QDateTime& From, const QDateTime& To);
// The bounds of what the dialog chose: the days From..To, or with
// WholePeriod every day the program can hold (1900-01-01 to 2999-12-31).
TReportPeriod ReportPeriodOf(bool WholePeriod, const QDate& From, const QDate& To);

// "<Column> >= :<FromParam> AND <Column> < :<UntilParam>", for the column
// and parameter names a report writes in its own SQL (program text, never
// user input).
QString PeriodCondition(const QString& Column, const QString& FromParam = QStringLiteral("OD"),
                        const QString& UntilParam = QStringLiteral("DO"));
