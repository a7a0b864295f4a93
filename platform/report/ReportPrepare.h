#pragma once

// Preparing a report: the template's bands are filled from its variables
// and datasets and laid out into pages of positioned items (texts, lines,
// boxes, images). The prepared pages are what every output draws: the
// printer, the preview and the PDF file (ReportRender.h), and what tests
// read (DumpReport).

#include "platform/report/ReportTemplate.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <vector>

namespace kel::report {

// One thing drawn on a page. Geometry in mm from the paper's top left.
struct PreparedItem {
    enum class Kind { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QString name;   // the template object's name (may be empty)
    QRectF rect;    // Text, Box, Image: the box; Line: the bounding box

    // Text: the lines as laid out (wrapped already); Ends marks the lines
    // that end a paragraph (a justified line is spread unless it ends one).
    QStringList lines;
    std::vector<bool> ends;
    Font font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    double paddingX = 0;
    double paddingY = 0;
    double lineHeight = 0;  // mm
    bool clip = false;      // the text is larger than its box
    // Text and Box
    Frame frame;
    QColor fill;
    // Line
    QPointF from;
    QPointF to;
    QColor color;
    double lineWidth = 0;
    Qt::PenStyle style = Qt::SolidLine;
    // Image: drawn into rect
    QImage image;
};

struct PreparedPage {
    QSizeF size;  // mm
    QImage background;
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    QString title;
    std::vector<PreparedPage> pages;
};

// Fills and lays out the report. False with Error set when a name is
// unknown (naming the memo or band and its place in the template), an
// expression fails (division by zero, a text where a number belongs) or a
// band names a dataset that is not there. Errors of the database layer
// (a query that cannot open) are thrown as they come.
//
// TotalPages# makes the run lay out twice: the second pass knows the
// number of pages.
bool PrepareReport(Report& report, PreparedReport& out, ReportError* error = nullptr);

// Width of Text in mm in the font, as the engine measures it for layout.
double TextWidthMm(const QString& text, const Font& font);
// Height of one line of the font in mm, and the part above the baseline.
double LineHeightMm(const Font& font);
double AscentMm(const Font& font);

} // namespace kel::report
