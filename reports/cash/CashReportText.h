#pragma once

// The cash report as plain text for a dot-matrix printer (ESC/P): the
// title, the table of receipts and payouts, the totals and both balances.
// Composed whole before the job opens, so a failure never leaves half a
// report in the printer.

#include "platform/base/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace kel::cash {

struct TCashTextRow {
    int Lp = 0;
    QString Data;  // as shown (short date format)
    QString Numer;
    QString Tytulem;
    QString Nazwa;
    kel::Decimal Przychod;
    kel::Decimal Rozchod;
};

struct TCashText {
    QString Title;  // the report variable TITLE (three lines)
    QVector<TCashTextRow> Rows;
    kel::Decimal Przychod;
    kel::Decimal Rozchod;
    kel::Decimal Opening;
    QString Closing;  // the closing balance text (report variable KASA)
};

QStringList ComposeCashReportText(const TCashText& Report);

} // namespace kel::cash
