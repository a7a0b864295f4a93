#pragma once

// The cash report's data without a window: for one cash desk and one
// period, the cash receipts (KP) and payouts (KW) in date order numbered
// from 1, the period's totals and the desk's balance before the period and
// at its end. Only documents dated after the company's cash start date
// count; the home desk -1 starts with the start amount.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "reports/base/ReportPeriod.h"

#include <QString>
#include <QVariantMap>

namespace kel::cash {

// The listing: LP, ID, RODZAJ (7 KP, 8 KW), NUMER, DATA (the date), TYTULEM,
// NAZWA, NUMER_NIP, PRZYCHOD, ROZCHOD, IDX; parameters KASA_ID, OD, DO (the
// half-open period bounds). LP is the row's place in this result, so every
// run and every workstation numbers from 1.
QString ListingSql();

// The bounds a report of the dialog's values reads: the days From..To, or
// everything when WholePeriod.
TReportPeriod CashReportPeriod(bool WholePeriod, const QDate& From, const QDate& To);

struct TCashTotals {
    kel::Decimal Przychod;
    kel::Decimal Rozchod;
    kel::Decimal Bilans() const { return Przychod - Rozchod; }
};

// The period's totals of the desk (0.00 without documents).
TCashTotals ReadTotals(kel::db::Connection& C, int DeskId, const TReportPeriod& Period);
// The desk's balance just before the moment (KEL_STAN_KASY).
kel::Decimal DeskBalance(kel::db::Connection& C, int DeskId, const QDateTime& Before);

struct TCashReportData {
    TCashTotals Totals;
    kel::Decimal Opening;  // before the period
    kel::Decimal Closing() const { return Opening + Totals.Bilans(); }
};

TCashReportData ReadCashReport(kel::db::Connection& C, int DeskId, const TReportPeriod& Period);

// The bound parameters of the listing and totals.
QVariantMap ListingParams(int DeskId, const TReportPeriod& Period);

} // namespace kel::cash
