#pragma once

// What the grids of the turnover and profitability reports share: the
// markup and margin columns, the removal of every column derived from the
// cost of sales for a user without the right to see it, the rows whose cost
// is incomplete drawn in red, the report's heading and the caption strip
// above a grid.

#include "reports/base/ReportGrid.h"

#include <functional>

class QLabel;

// "Narzut" (ZYSK) and the margin (MARZA), with two decimals and " %".
TReportColumn MarkupColumn();
TReportColumn MarginColumn(const QString& Caption = QStringLiteral("Marża"));

// The documents of a sales period with their cost: "Dokument", "Data",
// "Kontrahent", "Wartość netto", "Koszt netto", "Narzut", "Zysk" and the
// margin.
QVector<TReportColumn> DocumentProfitColumns(const QString& MarginCaption = QStringLiteral("Marża"));

// Takes the cost, markup, profit, margin and zero-cost columns out of the
// grid.
void RemoveCostColumns(TReportGrid& Grid);

// Draws in red the rows whose KOSZTZERO is not 0, but for the selected
// one, while Shown says so.
void ShowIncompleteCostsInRed(TReportGrid& Grid, std::function<bool()> Shown);

// The report's heading above its grids, in bold ("lblHeading").
QLabel* ReportHeadingLabel(QWidget* Parent);

// The strip above a grid that carries its caption (the grid's level).
QLabel* ReportLevelLabel(QWidget* Parent, const QString& Name);
