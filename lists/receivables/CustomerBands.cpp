/*
 * Splits the model's rows into runs with an equal key, and makes room in the grid for a name band
 * above and a sum band below each run. Rebuild reads the runs and their sums after a model reset
 * and sets the row heights; Toggle changes the set of closed keys and sets the heights again.
 * Painting, hit testing and cell margins all work from the groups last read, so they are right
 * until the rows change, and then need another Rebuild.
 */
#include "lists/receivables/CustomerBands.h"

#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/GridOverlay.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>

TCustomerBands::TCustomerBands(QTableView* View, kel::db::QueryModel* Model, const QString& GroupField,
                               const QString& CaptionField, const QString& SumField, const QString& SumFormat,
                               QObject* Parent)
    : QObject(Parent)
    , m_view(View)
    , m_model(Model)
    , m_groupField(GroupField)
    , m_captionField(CaptionField)
{
    AddSum(SumField, SumFormat);
    m_overlay = new TGridOverlay(View, [this](QPainter& P, int First, int Last) { paintBands(P, First, Last); });
}

// Rebuild sizes each group's sums by this list, so a sum added later reads as zero in SumText
// until the next Rebuild. An empty field is ignored, which lets a grid have bands without sums.
void TCustomerBands::AddSum(const QString& Field, const QString& Format)
{
    if (!Field.isEmpty())
        m_sums.append({Field, Format});
}

// First and Last are the rows to be painted. The loop starts with the group that holds First, even
// when that group begins above it, and stops at the first group that begins after Last.
void TCustomerBands::paintBands(QPainter& P, int First, int Last) const
{
    if (m_groups.isEmpty())
        return;
    QTableView* v = m_view;
    const QPalette palette = m_overlay->palette();
    const QFont font = m_overlay->font();
    const int width = m_overlay->width();
    const int h = BandHeight();
    const QColor band = palette.color(QPalette::AlternateBase).darker(106);
    // The sums whose columns are shown.
    QVector<QPair<int, int>> shown;  // sum, column
    for (int s = 0; s < m_sums.size(); ++s) {
        const int column = m_model->fieldIndex(m_sums[s].Field);
        if (column >= 0 && !v->isColumnHidden(column))
            shown.append({s, column});
    }
    for (int g = GroupOf(First); g >= 0 && g < m_groups.size() && m_groups[g].First <= Last; ++g) {
        const auto& group = m_groups[g];
        const int y = v->rowViewportPosition(group.First);
        QRect head(0, y, width, h);
        P.fillRect(head, band);
        P.setPen(palette.color(QPalette::Mid));
        P.drawLine(head.bottomLeft(), head.bottomRight());
        P.setPen(palette.color(QPalette::Text));
        QFont bold = font;
        bold.setBold(true);
        P.setFont(bold);
        P.drawText(head.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, CaptionText(g));
        P.setFont(font);
        // A closed group has its last row hidden, so there is no place for a sum band.
        if (Collapsed(group.First) || shown.isEmpty())
            continue;
        // The sum band takes the lowest BandHeight pixels of the last row, the part Margins keeps
        // free.
        const int ly = v->rowViewportPosition(group.Last) + v->rowHeight(group.Last) - h;
        QRect foot(0, ly, width, h);
        P.fillRect(foot, palette.color(QPalette::Base).darker(103));
        P.setPen(palette.color(QPalette::Text));
        for (const auto& [sum, column] : shown) {
            QRect cell(v->columnViewportPosition(column), ly, v->columnWidth(column), h);
            // A sum wider than its column reaches left, over the cells before it.
            const QString text = SumText(g, sum);
            // The 7 pixels are the 3 and 4 taken off the sides when the text is drawn. A text of
            // 80 needs 87, so in a column 60 wide the left edge moves out and the right edge stays
            // in line with the column.
            const int need = P.fontMetrics().horizontalAdvance(text) + 7;
            if (need > cell.width())
                cell.setLeft(cell.right() - need);
            P.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, text);
        }
    }
}

int TCustomerBands::rowHeight() const { return m_view->verticalHeader()->defaultSectionSize(); }

int TCustomerBands::BandHeight() const { return rowHeight(); }

// A group ends where the key changes, so the rows must arrive ordered by it: keys 5, 5, 9 give
// rows 0-1 and row 2, and m_groupOfRow becomes 0, 0, 1. Equal keys apart from each other would
// make two groups. The closed keys are kept, so a group stays closed through a refresh.
void TCustomerBands::Rebuild()
{
    m_groups.clear();
    m_groupOfRow.clear();
    const int rows = m_model->rowCount();
    const int groupColumn = m_model->fieldIndex(m_groupField);
    const int captionColumn = m_model->fieldIndex(m_captionField);
    QVector<int> sumColumns;
    for (const TSum& s : m_sums)
        sumColumns.append(m_model->fieldIndex(s.Field));
    // Without the group column there are no groups, and GroupOf answers -1 for every row.
    if (groupColumn >= 0) {
        m_groupOfRow.resize(rows);
        for (int r = 0; r < rows; ++r) {
            const QString key = m_model->value(r, groupColumn).toString();
            if (m_groups.isEmpty() || m_groups.last().Key != key) {
                TGroup g;
                g.First = r;
                g.Key = key;
                g.Name = captionColumn >= 0 ? m_model->value(r, captionColumn).toString() : QString();
                g.Sums.resize(sumColumns.size());
                m_groups.append(g);
            }
            TGroup& g = m_groups.last();
            g.Last = r;
            // A sum whose column is missing stays zero, and a value that does not parse as a
            // number is left out.
            for (int s = 0; s < sumColumns.size(); ++s)
                if (sumColumns[s] >= 0)
                    if (const auto v = kel::Decimal::parse(m_model->value(r, sumColumns[s]).toString()))
                        g.Sums[s] = g.Sums[s] + *v;
            if (!g.Sums.isEmpty())
                g.Sum = g.Sums.first();
            m_groupOfRow[r] = int(m_groups.size()) - 1;
        }
    }
    applyHeights();
}

// With a base height of 20 the band is 20 too: a one-row group gets 60, the first and last rows of
// a longer one 40, the rows between 20, and a closed group's first row 20, just its name band.
// Margins must keep to the same division.
void TCustomerBands::applyHeights()
{
    QHeaderView* vh = m_view->verticalHeader();
    const int base = rowHeight();
    const int band = BandHeight();
    for (const TGroup& g : m_groups) {
        const bool closed = m_collapsed.contains(g.Key);
        // Rows of an opened group are shown again before their sections are resized below.
        for (int r = g.First + 1; r <= g.Last; ++r)
            if (m_view->isRowHidden(r) != closed)
                m_view->setRowHidden(r, closed);
        if (closed) {
            vh->resizeSection(g.First, band);
            continue;
        }
        if (g.First == g.Last) {
            vh->resizeSection(g.First, base + 2 * band);
        } else {
            vh->resizeSection(g.First, base + band);
            for (int r = g.First + 1; r < g.Last; ++r)
                if (vh->sectionSize(r) != base)
                    vh->resizeSection(r, base);
            vh->resizeSection(g.Last, base + band);
        }
    }
    m_overlay->update();
}

bool TCustomerBands::Collapsed(int Row) const
{
    const int g = GroupOf(Row);
    return g >= 0 && m_collapsed.contains(m_groups[g].Key);
}

void TCustomerBands::Toggle(int Row)
{
    const int g = GroupOf(Row);
    if (g < 0)
        return;
    const QString key = m_groups[g].Key;
    // remove answers false for a key that was not in the set, which means the group was open and
    // is closed now.
    if (!m_collapsed.remove(key))
        m_collapsed.insert(key);
    applyHeights();
}

// Below the last row rowAt gives -1, for which GroupOf gives -1 as well. In a group's first row
// just the top BandHeight pixels count; lower down lie the cells.
int TCustomerBands::HeaderRowAt(const QPoint& Pos) const
{
    const int row = m_view->rowAt(Pos.y());
    const int g = GroupOf(row);
    if (g < 0 || m_groups[g].First != row)
        return -1;
    return Pos.y() - m_view->rowViewportPosition(row) < BandHeight() ? row : -1;
}

QMargins TCustomerBands::Margins(const QModelIndex& Index) const
{
    const int g = GroupOf(Index.row());
    if (g < 0)
        return {};
    const TGroup& group = m_groups[g];
    const int band = BandHeight();
    const int top = Index.row() == group.First ? band : 0;
    const int bottom = Index.row() == group.Last && !m_collapsed.contains(group.Key) ? band : 0;
    return QMargins(0, top, 0, bottom);
}

QString TCustomerBands::SumText(int Group, int Sum) const
{
    if (Sum < 0 || Sum >= m_sums.size())
        return QString();
    return FormatDisplayValue(m_groups.value(Group).Sums.value(Sum), m_sums[Sum].Format);
}

QString TCustomerBands::CaptionText(int Group) const
{
    const TGroup& g = m_groups[Group];
    const int count = g.Last - g.First + 1;
    return QStringLiteral("%1 %2 %3 (%4)")
        .arg(m_collapsed.contains(g.Key) ? QStringLiteral("\u25B8") : QStringLiteral("\u25BE"), m_caption, g.Name)
        .arg(count);
}
