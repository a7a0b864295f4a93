#pragma once

// The statements of the internal issues report: the goods given out on
// internal goods issues (issues of type 1) in a half-open period, summed
// per goods item, issue type and customer and valued at the goods' list
// purchase price, and the issue lines behind one of its rows. Program text
// with ":NAME" parameters only.

#include "reports/base/ReportPeriod.h"

#include <QString>
#include <QVariantMap>

namespace kel::internal_issues {

// What the report counts: the period, the issue type (0 all) and the
// customer (0 all).
struct TInternalIssuesFilter {
    TReportPeriod Period;
    int IssueTypeId = 0;
    int CustomerId = 0;
};

// One row per goods item, issue type and customer of the lines: X_TOWAR,
// TOWAR, SYMBOL, TYP_ROZCHODU, X_TYPROZCHODU, KONTRAHENT (short name),
// X_FIRMA (both Null for an issue without a customer, the type's for a
// line without one), ILOSC (three decimals), CENA (the goods' CENA_ZAKUPU,
// 0 when it has none), WARTOSC (ILOSC × CENA, two decimals); by goods name,
// then symbol. Parameters :OD, :DO, :TYP, :FIRMA_ID.
QString ReportSql();
QVariantMap ReportParams(const TInternalIssuesFilter& Filter);

// The lines of one goods item behind a row: ID (the issue), DOKUMENT, DATA,
// ILOSC, KONTRAHENT; by the issue's index. Parameters :TOWAR_ID, :DATAOD,
// :DATADO, :TYP_R (0 all types), :FIRMA_ID (0 all customers).
QString DetailSql();
QVariantMap DetailParams(int GoodsId, const TInternalIssuesFilter& Filter);

// The issue type's name (parameter :ID); no row for type 0.
QString IssueTypeNameSql();

} // namespace kel::internal_issues
