/*
 * Turns layout descriptions, which are plain values, into real Qt layouts and widgets. An Item
 * keeps either a label text, a filler value or a function that yields a widget or layout, so
 * nothing is placed until Layout::build runs. build picks a box or a grid by kind, walks the items
 * in written order and returns a layout that attachTo installs on its widget. Nested descriptions
 * go through the same build with the same parent widget, so their widgets land on that widget too.
 */
#include "ui/LayoutBuilder.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <set>

namespace kel::layout {

Item::Item(const QString& Text) : m_kind(Kind::Label), m_text(Text) {}

Item::Item(const char* Text) : Item(QString::fromUtf8(Text)) {}

// The QPointer turns null if the widget is destroyed before the layout is built; makeWidget then
// returns null and the builders add nothing for it.
Item::Item(QWidget* Widget) : m_kind(Kind::Widget)
{
    QPointer<QWidget> w(Widget);
    m_widget = [w](QWidget*) -> QWidget* { return w.data(); };
}

// Only the pointer is kept, so the layout has to exist still when build runs.
Item::Item(QLayout* Layout) : m_kind(Kind::Layout)
{
    m_layout = [Layout](QWidget*) { return Layout; };
}

// Nested is copied into the function, so a temporary written inside another layout's braces stays
// usable until the build.
Item::Item(const Layout& Nested) : m_kind(Kind::Layout)
{
    m_layout = [Nested](QWidget* Parent) { return Nested.build(Parent); };
}

QWidget* Item::makeWidget(QWidget* Parent) const
{
    if (m_kind == Kind::Label) {
        auto* label = new QLabel(m_text, Parent);
        return label;
    }
    // A default-made filler has no function, hence the test before the call.
    return m_widget ? m_widget(Parent) : nullptr;
}

QLayout* Item::makeLayout(QWidget* Parent) const
{
    return m_layout ? m_layout(Parent) : nullptr;
}

Item Item::filler(Kind K, int Value)
{
    Item i;
    i.m_kind = K;
    i.m_value = Value;
    return i;
}

BreakTag::operator Item() const
{
    return Item::filler(Item::Kind::Break, 0);
}

Item Stretch(int Factor)
{
    return Item::filler(Item::Kind::Stretch, Factor);
}

// Inner arrives by value and is handed back changed, so wrappers combine: Align(a, Span(2, x))
// keeps both the span and the alignment.
Item Stretch(int Factor, Item Inner)
{
    Inner.m_stretch = Factor;
    return Inner;
}

Item Space(int Pixels)
{
    return Item::filler(Item::Kind::Space, Pixels);
}

Item Span(int Columns, Item Inner)
{
    return Span(Columns, 1, std::move(Inner));
}

Item Span(int Columns, int Rows, Item Inner)
{
    // At least one cell each way: with a span of 0 buildGrid would mark no cell as taken and would
    // not move on to the next column.
    Inner.m_columnSpan = qMax(1, Columns);
    Inner.m_rowSpan = qMax(1, Rows);
    return Inner;
}

Item Align(Qt::Alignment Alignment, Item Inner)
{
    Inner.m_alignment = Alignment;
    return Inner;
}

namespace detail {

QString fieldName(const char* Written)
{
    QString name = QString::fromUtf8(Written).trimmed();
    const qsizetype arrow = name.lastIndexOf(QLatin1String("->"));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts after whichever separator comes last. For "this->form.edtKurs" the arrow gives 6 and
    // the dot 11, so the name starts at 11: "edtKurs". With neither separator the cut is 0 and the
    // whole text stays.
    const qsizetype cut = qMax(arrow >= 0 ? arrow + 2 : 0, dot >= 0 ? dot + 1 : 0);
    return name.mid(cut).trimmed();
}

}  // namespace detail

Layout Layout::margins(int Left, int Top, int Right, int Bottom) const
{
    Layout l = *this;
    l.m_margins = QMargins(Left, Top, Right, Bottom);
    return l;
}

Layout Layout::spacing(int Pixels) const
{
    Layout l = *this;
    l.m_spacing = Pixels;
    return l;
}

Layout Layout::columnStretch(int Column, int Factor) const
{
    Layout l = *this;
    l.m_columnStretch[Column] = Factor;
    return l;
}

Layout Layout::rowStretch(int Row, int Factor) const
{
    Layout l = *this;
    l.m_rowStretch[Row] = Factor;
    return l;
}

QLayout* Layout::build(QWidget* Parent) const
{
    QLayout* layout = nullptr;
    switch (m_kind) {
    case Kind::Column:
    case Kind::Row: {
        auto* box = new QBoxLayout(m_kind == Kind::Column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        layout = box;
        buildBox(box, Parent);
        break;
    }
    case Kind::Grid:
    case Kind::Form: {
        auto* grid = new QGridLayout;
        layout = grid;
        buildGrid(grid, Parent);
        break;
    }
    }
    // Margins and spacing are applied only when set; otherwise the layout keeps Qt's defaults.
    if (m_margins)
        layout->setContentsMargins(*m_margins);
    if (m_spacing)
        layout->setSpacing(*m_spacing);
    return layout;
}

void Layout::attachTo(QWidget* Widget) const
{
    // A QWidget holds one layout at a time, and setLayout does not replace one already there.
    Q_ASSERT(!Widget->layout());
    Widget->setLayout(build(Widget));
}

void Layout::buildBox(QBoxLayout* Box, QWidget* Parent) const
{
    for (const Item& i : m_items) {
        switch (i.kind()) {
        case Item::Kind::Label:
        case Item::Kind::Widget:
            if (QWidget* w = i.makeWidget(Parent))
                Box->addWidget(w, i.stretch(), i.alignment());
            break;
        case Item::Kind::Layout:
            if (QLayout* l = i.makeLayout(Parent)) {
                // QBoxLayout::addLayout takes no alignment, unlike addWidget, so it is set on the
                // nested layout itself.
                if (i.alignment())
                    l->setAlignment(i.alignment());
                Box->addLayout(l, i.stretch());
            }
            break;
        case Item::Kind::Stretch:
            Box->addStretch(i.value());
            break;
        case Item::Kind::Space:
            Box->addSpacing(i.value());
            break;
        case Item::Kind::Break:
            break;
        }
    }
}

// Moves a row and column cursor over the items and records each occupied cell, so that later rows
// flow around cells spanned from above.
void Layout::buildGrid(QGridLayout* Grid, QWidget* Parent) const
{
    const bool form = m_kind == Kind::Form;
    std::set<std::pair<int, int>> taken;
    int row = 0;
    int column = 0;
    int columns = 0;
    QLabel* pendingLabel = nullptr;
    for (const Item& i : m_items) {
        if (i.kind() == Item::Kind::Break) {
            ++row;
            column = 0;
            pendingLabel = nullptr;
            continue;
        }
        // With Span(1, 2, A), B, br, C the first item takes (0,0) and (1,0), B takes (0,1), and C,
        // starting at (1,0), moves on to (1,1).
        while (taken.count({row, column}))
            ++column;
        const int rows = i.rowSpan();
        const int cols = i.columnSpan();
        switch (i.kind()) {
        case Item::Kind::Label:
        case Item::Kind::Widget: {
            QWidget* w = i.makeWidget(Parent);
            // This leaves only the switch: the cells are still reserved below, so the items after
            // a missing widget keep their columns.
            if (!w)
                break;
            Grid->addWidget(w, row, column, rows, cols, i.alignment());
            if (!form)
                break;
            // A label names the next widget of its row that is not one.
            if (auto* label = qobject_cast<QLabel*>(w)) {
                pendingLabel = label;
            } else if (pendingLabel) {
                // Cleared once used, so a second editor in the same row does not take the label
                // over from the first.
                pendingLabel->setBuddy(w);
                pendingLabel = nullptr;
            }
            break;
        }
        case Item::Kind::Layout:
            if (QLayout* l = i.makeLayout(Parent))
                Grid->addLayout(l, row, column, rows, cols, i.alignment());
            break;
        // The factor is not used in a grid; the expanding spacer alone claims the room.
        case Item::Kind::Stretch:
            Grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), row, column, rows, cols);
            break;
        case Item::Kind::Space:
            Grid->addItem(new QSpacerItem(i.value(), i.value(), QSizePolicy::Fixed, QSizePolicy::Fixed), row, column, rows,
                          cols);
            break;
        case Item::Kind::Break:
            break;
        }
        for (int r = row; r < row + rows; ++r)
            for (int c = column; c < column + cols; ++c)
                taken.insert({r, c});
        column += cols;
        columns = qMax(columns, column);
    }
    // With four columns in use, columns 1 and 3 get stretch 1 and the label columns 0 and 2 stay
    // narrow. A single explicit columnStretch switches these defaults off for the whole form.
    if (form && m_columnStretch.empty()) {
        for (int c = 1; c < columns; c += 2)
            Grid->setColumnStretch(c, 1);
    }
    for (const auto& [c, s] : m_columnStretch)
        Grid->setColumnStretch(c, s);
    for (const auto& [r, s] : m_rowStretch)
        Grid->setRowStretch(r, s);
}

// The list is put together inside the base-class initializer because Layout takes its items at
// construction.
ButtonRow::ButtonRow(std::initializer_list<Item> Items) : Layout(Kind::Row, [&] {
    std::vector<Item> all;
    all.push_back(Stretch(1));
    all.insert(all.end(), Items.begin(), Items.end());
    return all;
}())
{
}

void tabOrder(std::initializer_list<QWidget*> Widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : Widgets) {
        if (!w)
            continue;
        // Links each widget to the last one that was not null, so (a, nullptr, b) still gives a
        // then b.
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace kel::layout
