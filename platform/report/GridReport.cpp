/*
 * Turns a grid's columns, rows, title and footer into a report template and has it prepared.
 * Column positions are worked out once and shared by the header, row and footer bands, so their
 * cells line up. Row values go into a dataset named "Grid" with generated field names, which the
 * row band's memos refer to. Text taken from the spec is set with setLiteral, while bracketed
 * expressions go through setText.
 */
#include "platform/report/GridReport.h"

#include <algorithm>

namespace kel::report {

std::unique_ptr<Report> BuildGridReport(const GridReportSpec& spec)
{
    auto report = std::make_unique<Report>();
    Page* page = report->addPage(QStringLiteral("Strona"));
    // A4 in millimetres, with the sides swapped for landscape.
    page->setSize(spec.landscape ? QSizeF(297, 210) : QSizeF(210, 297));
    page->setMargins({10, 10, 10, 10});
    // Read once size and margins are set, since the horizontal positions below derive from it.
    const double width = page->contentWidth();

    Font mono;
    mono.family = QStringLiteral("Courier New");
    mono.size = 9;
    Font cell;
    cell.family = QStringLiteral("Arial");
    cell.size = 8;
    Font caption = cell;
    caption.bold = true;
    const double rowHeight = LineHeightMm(cell) * 1.35;
    Frame frame;
    frame.setAll(true);
    frame.width = 0.2;

    // Title: as tall as its lines, then half a row of space.
    QString title = spec.title;
    title.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Band* titleBand = page->addBand(BandKind::Title, QStringLiteral("GridTitle"));
    Memo* titleMemo = titleBand->addMemo(QStringLiteral("GridTitleText"));
    titleMemo->setFont(mono);
    titleMemo->setLiteral(title);
    titleMemo->setStretch(StretchMode::Grow);
    titleMemo->setPadding(0, 0);
    // One line more than there are breaks: two breaks give three lines, and an empty title still
    // takes one.
    const double titleHeight = (title.count(QLatin1Char('\n')) + 1) * LineHeightMm(mono);
    titleMemo->setGeometry(0, 0, width, titleHeight);
    titleBand->setHeight(titleHeight + rowHeight * 0.5);

    // Column widths are weights, not millimetres. The floor of 0.001 gives a zero or negative
    // width a sliver, and both loops must apply the same floor for the columns to fill the page
    // width exactly.
    double total = 0;
    for (const GridReportColumn& c : spec.columns)
        total += std::max(0.001, c.width);
    QList<double> lefts, widths;
    double x = 0;
    for (const GridReportColumn& c : spec.columns) {
        // With a width of 190 and weights 1 and 3, the columns are 47.5 and 142.5 wide and start
        // at 0 and 47.5.
        const double w = total > 0 ? width * std::max(0.001, c.width) / total : 0;
        lefts << x;
        widths << w;
        x += w;
    }
    // Places a framed cell one row high at the top of its band; the header code below moves or
    // resizes its cells afterwards.
    auto cellMemo = [&](Band* band, int column, const Font& font, HAlign align) {
        Memo* m = band->addMemo();
        m->setGeometry(lefts[column], 0, widths[column], rowHeight);
        m->setFont(font);
        m->setFrame(frame);
        m->setHAlign(align);
        m->setVAlign(VAlign::Center);
        // Rows have a fixed height of one line, so a wrapped second line would have no room.
        m->setWordWrap(false);
        return m;
    };

    // A single column with a band is enough to make the whole header two rows high.
    bool banded = false;
    for (const GridReportColumn& c : spec.columns)
        banded = banded || !c.band.isEmpty();
    Band* header = page->addBand(BandKind::ColumnHeader, QStringLiteral("GridColumnHeader"));
    header->setHeight(banded ? rowHeight * 2 : rowHeight);
    for (int c = 0; c < spec.columns.size(); ++c) {
        const QString& band = spec.columns[c].band;
        Memo* m = cellMemo(header, c, caption, HAlign::Left);
        m->setLiteral(spec.columns[c].caption);
        if (!banded)
            continue;
        // A column outside any band has nothing above it, so its caption takes both rows.
        if (band.isEmpty()) {
            m->setGeometry(lefts[c], 0, widths[c], rowHeight * 2);
            continue;
        }
        m->setGeometry(lefts[c], rowHeight, widths[c], rowHeight);
        // The band's caption once, over its run of columns.
        if (c > 0 && spec.columns[c - 1].band == band)
            continue;
        // Only neighbours with the same band are merged. For bands A, A, none, A the first caption
        // spans columns 0 and 1, and column 3 gets a caption of its own.
        int last = c;
        while (last + 1 < spec.columns.size() && spec.columns[last + 1].band == band)
            ++last;
        Memo* b = cellMemo(header, c, caption, HAlign::Center);
        b->setGeometry(lefts[c], 0, lefts[last] + widths[last] - lefts[c], rowHeight);
        b->setLiteral(band);
    }

    // Fields are named by position (c0, c1, ...), so repeated or empty captions cannot clash.
    QStringList fields;
    for (int c = 0; c < spec.columns.size(); ++c)
        fields << QStringLiteral("c%1").arg(c);
    auto data = std::make_shared<TableDataset>(fields);
    for (const QStringList& row : spec.rows) {
        QVariantList values;
        // value() gives an empty string past the end, so a short row is padded; cells beyond the
        // last column are dropped.
        for (int c = 0; c < spec.columns.size(); ++c)
            values << row.value(c);
        data->addRow(values);
    }
    // This name must match both the row band's dataset and the prefix in the cell expressions,
    // such as [Grid."c0"].
    report->setDataset(QStringLiteral("Grid"), data);
    Band* rows = page->addBand(BandKind::MasterData, QStringLiteral("GridRows"));
    rows->setDataset(QStringLiteral("Grid"));
    rows->setHeight(rowHeight);
    for (int c = 0; c < spec.columns.size(); ++c)
        cellMemo(rows, c, cell, spec.columns[c].align)->setText(QStringLiteral("[Grid.\"c%1\"]").arg(c));

    // A footer shorter than the columns still gets a framed cell under each one, the rest left
    // empty.
    if (!spec.footer.isEmpty()) {
        Band* footer = page->addBand(BandKind::Footer, QStringLiteral("GridFooter"));
        footer->setHeight(rowHeight);
        for (int c = 0; c < spec.columns.size(); ++c)
            cellMemo(footer, c, caption, spec.columns[c].align)->setLiteral(spec.footer.value(c));
    }

    // Two lines high, with both memos in the lower half, which leaves a blank line above them.
    const double footerHeight = LineHeightMm(mono) * 2;
    Band* pageFooter = page->addBand(BandKind::PageFooter, QStringLiteral("GridPageFooter"));
    pageFooter->setHeight(footerHeight);
    Memo* date = pageFooter->addMemo(QStringLiteral("GridDate"));
    date->setGeometry(0, footerHeight / 2, width / 2, footerHeight / 2);
    date->setFont(mono);
    date->setPadding(0, 0);
    date->setLiteral(QStringLiteral("Data wykonania: %1").arg(spec.printDate.toString(QStringLiteral("yyyy-MM-dd"))));
    Memo* pageNo = pageFooter->addMemo(QStringLiteral("GridPage"));
    pageNo->setGeometry(width / 2, footerHeight / 2, width / 2, footerHeight / 2);
    pageNo->setFont(mono);
    pageNo->setPadding(0, 0);
    pageNo->setHAlign(HAlign::Right);
    pageNo->setText(QStringLiteral("str. [Page#]/[TotalPages#]"));
    return report;
}

bool PrepareGridReport(const GridReportSpec& spec, PreparedReport& out, ReportError* error)
{
    auto report = BuildGridReport(spec);
    return PrepareReport(*report, out, error);
}

} // namespace kel::report
