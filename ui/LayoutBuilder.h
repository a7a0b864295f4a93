#pragma once

// A small declarative builder for windows laid out in code. A window writes
// down what stands where (columns, rows, grids, a form of label + editor
// rows, a row of buttons) and the builder makes the widgets, names each one
// after the field that holds it and sets up the Qt layouts:
//
//     using namespace kel::layout;
//     Form{
//         "Kontrahent:", Span(3, KEL_FIELD(edtKontrahent)), br,
//         "Magazyn:", KEL_FIELD(cmbMagazyn), "Data:", KEL_FIELD(edtData), br,
//     }.margins(0).attachTo(panel);
//
// Widgets are made in the order they are written, on the widget the layout
// is built for, so that order is also their tab order. A layout description
// is a value: it can be kept, copied and built later, once.

#include <QLayout>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QGridLayout;

namespace kel::layout {

class Item;
class Layout;
template <class T>
class Field;

// In a Row or Column: spare room with this stretch factor. In a grid: an
// empty cell that takes spare room.
Item Stretch(int Factor = 1);
// In a Row or Column: Inner with this stretch factor (the share of spare
// room it grows into).
Item Stretch(int Factor, Item Inner);
// In a Row or Column: a fixed gap of Pixels. In a grid: an empty cell of
// that size.
Item Space(int Pixels);
// In a grid: Inner over Columns columns (and Rows rows).
Item Span(int Columns, Item Inner);
Item Span(int Columns, int Rows, Item Inner);
// Inner aligned within its cell or box slot.
Item Align(Qt::Alignment Alignment, Item Inner);

// One thing a layout holds: a label (from a text), a widget (made by a
// field, or made elsewhere), a nested layout, a stretch, a fixed space or,
// in a grid, the end of a row.
class Item {
public:
    // A label showing Text; in a Form, the buddy of the widget after it.
    Item(const QString& Text);
    Item(const char* Text);
    // A widget or layout made elsewhere, placed as it is.
    Item(QWidget* Widget);
    Item(QLayout* Layout);
    Item(const Layout& Nested);
    template <class T>
    Item(const Field<T>& F) : m_kind(Kind::Widget), m_widget([F](QWidget* Parent) -> QWidget* { return F.make(Parent); })
    {
    }

    enum class Kind { Label, Widget, Layout, Stretch, Space, Break };

    // What the builder reads; the free functions below set the rest.
    Kind kind() const { return m_kind; }
    QWidget* makeWidget(QWidget* Parent) const;
    QLayout* makeLayout(QWidget* Parent) const;
    int value() const { return m_value; }
    int rowSpan() const { return m_rowSpan; }
    int columnSpan() const { return m_columnSpan; }
    int stretch() const { return m_stretch; }
    Qt::Alignment alignment() const { return m_alignment; }

private:
    Item() = default;
    // A stretch, a space or a row's end.
    static Item filler(Kind K, int Value);
    friend Item Stretch(int);
    friend Item Stretch(int, Item);
    friend Item Space(int);
    friend Item Span(int, Item);
    friend Item Span(int, int, Item);
    friend Item Align(Qt::Alignment, Item);
    friend struct BreakTag;

    Kind m_kind = Kind::Widget;
    QString m_text;
    std::function<QWidget*(QWidget*)> m_widget;
    std::function<QLayout*(QWidget*)> m_layout;
    int m_value = 0;
    int m_rowSpan = 1;
    int m_columnSpan = 1;
    int m_stretch = 0;
    Qt::Alignment m_alignment;
};

// The end of a row in a Grid or a Form.
struct BreakTag {
    operator Item() const;
};
inline constexpr BreakTag br{};

// A layout description: Column, Row, Grid, Form or ButtonRow, from a braced
// list or from a vector of items put together in code. The setters return
// a changed copy, so they chain on a temporary.
class Layout {
public:
    enum class Kind { Column, Row, Grid, Form };

    Layout margins(int All) const { return margins(All, All, All, All); }
    Layout margins(int Left, int Top, int Right, int Bottom) const;
    Layout spacing(int Pixels) const;
    // In a grid: the share of spare room Column (Row) takes. A Form given
    // none lets its editor columns (1, 3, ...) share the spare width.
    Layout columnStretch(int Column, int Factor) const;
    Layout rowStretch(int Row, int Factor) const;

    // Makes the widgets on Parent (in the order written) and the layout;
    // the layout is not yet installed anywhere.
    QLayout* build(QWidget* Parent) const;
    // Builds the layout for Widget and installs it (Widget has none yet).
    void attachTo(QWidget* Widget) const;

    Kind kind() const { return m_kind; }
    const std::vector<Item>& items() const { return m_items; }

protected:
    Layout(Kind K, std::initializer_list<Item> Items) : m_kind(K), m_items(Items) {}
    Layout(Kind K, std::vector<Item> Items) : m_kind(K), m_items(std::move(Items)) {}

private:
    void buildBox(QBoxLayout* Box, QWidget* Parent) const;
    void buildGrid(QGridLayout* Grid, QWidget* Parent) const;

    Kind m_kind;
    std::vector<Item> m_items;
    std::optional<QMargins> m_margins;
    std::optional<int> m_spacing;
    std::map<int, int> m_columnStretch;
    std::map<int, int> m_rowStretch;
};

// Items one under the other (QVBoxLayout).
class Column : public Layout {
public:
    Column(std::initializer_list<Item> Items) : Layout(Kind::Column, Items) {}
    explicit Column(std::vector<Item> Items) : Layout(Kind::Column, std::move(Items)) {}
};

// Items side by side (QHBoxLayout).
class Row : public Layout {
public:
    Row(std::initializer_list<Item> Items) : Layout(Kind::Row, Items) {}
    explicit Row(std::vector<Item> Items) : Layout(Kind::Row, std::move(Items)) {}
};

// Items in cells, row by row; br ends a row, Span widens a cell. A cell a
// span from an earlier row covers is skipped.
class Grid : public Layout {
public:
    Grid(std::initializer_list<Item> Items) : Layout(Kind::Grid, Items) {}
    explicit Grid(std::vector<Item> Items) : Layout(Kind::Grid, std::move(Items)) {}
};

// A grid of label + editor pairs, one or more to a row: each text becomes a
// label, a label (from a text or a field) is the buddy of the next widget
// of its row that is not a label, and the editor columns
// share the spare width unless columnStretch says otherwise.
class Form : public Layout {
public:
    Form(std::initializer_list<Item> Items) : Layout(Kind::Form, Items) {}
    explicit Form(std::vector<Item> Items) : Layout(Kind::Form, std::move(Items)) {}
};

// A row of buttons kept to the right, as under a dialog: a stretch, then
// the items.
class ButtonRow : public Layout {
public:
    ButtonRow(std::initializer_list<Item> Items);
};

namespace detail {
// The object name of a field written as "edtKurs", "this->edtKurs" or "f.edtKurs".
QString fieldName(const char* Written);
}  // namespace detail

// A widget of type T held by a field of the window: made when the layout is
// built (on the layout's widget, named after the field) unless the field
// already holds one, which is then placed as it is. Write it with
// KEL_FIELD(member) so the name comes from the member's own name.
template <class T>
class Field {
public:
    Field(T*& Target, const char* Name) : m_target(&Target), m_name(detail::fieldName(Name)) {}
    // A widget no field holds (see Make).
    explicit Field(const QString& Name) : m_name(Name) {}

    // Setup runs on the widget just made (not on one the field already held).
    Field with(std::function<void(T*)> Setup) const
    {
        Field f = *this;
        f.m_setup.push_back(std::move(Setup));
        return f;
    }
    // The text of a label, button, check box or line edit.
    Field text(const QString& Text) const
    {
        return with([Text](T* W) { W->setText(Text); });
    }

    T* make(QWidget* Parent) const
    {
        if (m_target && *m_target)
            return *m_target;
        T* w = new T(Parent);
        if (!m_name.isEmpty())
            w->setObjectName(m_name);
        for (const auto& s : m_setup)
            s(w);
        if (m_target)
            *m_target = w;
        return w;
    }

private:
    T** m_target = nullptr;
    QString m_name;
    std::vector<std::function<void(T*)>> m_setup;
};

// A widget of type T no field holds (named Name when one is given).
template <class T>
Field<T> Make(const QString& Name = QString())
{
    return Field<T>(Name);
}

// The tab order of Widgets, one after the other, where it is not the order
// they were made in.
void tabOrder(std::initializer_list<QWidget*> Widgets);

}  // namespace kel::layout

// A field of the window by its member's name: KEL_FIELD(edtKurs) makes a
// widget of edtKurs's type named "edtKurs" and stores it in edtKurs.
#define KEL_FIELD(Member) ::kel::layout::Field(Member, #Member)
