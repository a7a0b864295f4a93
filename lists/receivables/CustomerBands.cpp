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
    , m_sumField(SumField)
    , m_sumFormat(SumFormat)
{
    m_overlay = new TGridOverlay(View, [this](QPainter& P, int First, int Last) { paintBands(P, First, Last); });
}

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
    const int sumColumn = m_model->fieldIndex(m_sumField);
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
        if (Collapsed(group.First) || sumColumn < 0 || v->isColumnHidden(sumColumn))
            continue;
        const int ly = v->rowViewportPosition(group.Last) + v->rowHeight(group.Last) - h;
        QRect foot(0, ly, width, h);
        P.fillRect(foot, palette.color(QPalette::Base).darker(103));
        QRect cell(v->columnViewportPosition(sumColumn), ly, v->columnWidth(sumColumn), h);
        P.setPen(palette.color(QPalette::Text));
        P.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, SumText(g));
    }
}

int TCustomerBands::rowHeight() const { return m_view->verticalHeader()->defaultSectionSize(); }

int TCustomerBands::BandHeight() const { return rowHeight(); }

void TCustomerBands::Rebuild()
{
    m_groups.clear();
    m_groupOfRow.clear();
    const int rows = m_model->rowCount();
    const int groupColumn = m_model->fieldIndex(m_groupField);
    const int captionColumn = m_model->fieldIndex(m_captionField);
    const int sumColumn = m_model->fieldIndex(m_sumField);
    if (groupColumn >= 0) {
        m_groupOfRow.resize(rows);
        for (int r = 0; r < rows; ++r) {
            const int customer = m_model->value(r, groupColumn).toInt();
            if (m_groups.isEmpty() || m_groups.last().Customer != customer) {
                TGroup g;
                g.First = r;
                g.Customer = customer;
                g.Name = captionColumn >= 0 ? m_model->value(r, captionColumn).toString() : QString();
                m_groups.append(g);
            }
            TGroup& g = m_groups.last();
            g.Last = r;
            if (sumColumn >= 0)
                if (const auto v = kel::Decimal::parse(m_model->value(r, sumColumn).toString()))
                    g.Sum = g.Sum + *v;
            m_groupOfRow[r] = int(m_groups.size()) - 1;
        }
    }
    applyHeights();
}

void TCustomerBands::applyHeights()
{
    QHeaderView* vh = m_view->verticalHeader();
    const int base = rowHeight();
    const int band = BandHeight();
    for (const TGroup& g : m_groups) {
        const bool closed = m_collapsed.contains(g.Customer);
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
    return g >= 0 && m_collapsed.contains(m_groups[g].Customer);
}

void TCustomerBands::Toggle(int Row)
{
    const int g = GroupOf(Row);
    if (g < 0)
        return;
    const int customer = m_groups[g].Customer;
    if (!m_collapsed.remove(customer))
        m_collapsed.insert(customer);
    applyHeights();
}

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
    const int bottom = Index.row() == group.Last && !m_collapsed.contains(group.Customer) ? band : 0;
    return QMargins(0, top, 0, bottom);
}

QString TCustomerBands::SumText(int Group) const
{
    return FormatDisplayValue(m_groups.value(Group).Sum, m_sumFormat);
}

QString TCustomerBands::CaptionText(int Group) const
{
    const TGroup& g = m_groups[Group];
    const int count = g.Last - g.First + 1;
    return QStringLiteral("%1 Kontrahent: %2 (%3)")
        .arg(m_collapsed.contains(g.Customer) ? QStringLiteral("\u25B8") : QStringLiteral("\u25BE"), g.Name)
        .arg(count);
}
