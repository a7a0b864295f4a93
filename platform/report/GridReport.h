#pragma once

// The printout of a list grid, built on the engine at run time: on A4 the
// title block (the company's header, an empty line and the list's title)
// on the first page, the column captions (under their bands, when the
// columns have any) on every page, one row per grid
// row, an optional footer row, and the page footer "Data wykonania: …"
// and "str. N/M" in a fixed-pitch font.

#include "platform/report/ReportPrepare.h"

#include <QDate>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace kel::report {

struct GridReportColumn {
    QString caption;
    double width = 1;  // relative: the columns share the page's width
    HAlign align = HAlign::Left;
    // The band over the column: adjacent columns of one band text share a
    // caption above their own; empty: the column's caption fills both rows.
    QString band;
};

struct GridReportSpec {
    QString title;  // printed as it stands; line breaks start new lines
    QList<GridReportColumn> columns;
    std::vector<QStringList> rows;  // the texts of the cells, column by column
    QStringList footer;             // the footer row's texts; empty: none
    QDate printDate;
    bool landscape = false;         // A4 across
};

// The report with its dataset "Grid" (fields c0, c1, ...) bound.
std::unique_ptr<Report> BuildGridReport(const GridReportSpec& spec);
bool PrepareGridReport(const GridReportSpec& spec, PreparedReport& out, ReportError* error = nullptr);

} // namespace kel::report
