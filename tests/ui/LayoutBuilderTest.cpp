// The layout builder: the widget tree it makes (types and names from the
// fields), where each widget lands in its layout, the stretch and spacing
// it sets, label buddies, and the tab order that follows the written order.
#include "ui/LayoutBuilder.h"

#include "tests/support/Offscreen.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kel::layout;

std::string tabChain(QWidget* Window)
{
    return kel::test::tabChain(Window).toStdString();
}

// Members stand in the order getItemPosition reports them: {0, 4, 2, 1} is row 0, column 4, two
// rows high, one column wide. Span in the builder counts the other way round, columns before rows,
// so Span(1, 2, x) comes out here as RowSpan 2, ColumnSpan 1.
struct Cell {
    int Row, Column, RowSpan, ColumnSpan;
    bool operator==(const Cell&) const = default;
};

// Finds the grid item that holds the given widget or nested layout and reads back its cell. Thing
// must not be null: an item is never a widget and a layout at once, so one of the two calls yields
// null and a null Thing would match the first item.
Cell cellOf(QGridLayout* Grid, QObject* Thing)
{
    for (int i = 0; i < Grid->count(); ++i) {
        QLayoutItem* item = Grid->itemAt(i);
        if (item->widget() == Thing || item->layout() == Thing) {
            Cell c{};
            Grid->getItemPosition(i, &c.Row, &c.Column, &c.RowSpan, &c.ColumnSpan);
            return c;
        }
    }
    return {-1, -1, 0, 0};
}

// A header like a document window's: a counterparty over a wide field with
// two buttons beside it over two rows, then pairs of label and editor.
class Header : public QWidget {
public:
    // Items fill a row from the left until br. Row 0 gets the label in column 0, the editor in
    // columns 1 to 3 and the button row in column 4, which reaches down into row 1. Rows 1 and 2
    // hold label, editor, label, editor, and the last row has one label over columns 0 and 1.
    Header()
    {
        Form{
            KEL_FIELD(lblKontrahent).text(QStringLiteral("Kontrahent:")), Span(3, KEL_FIELD(edtKontrahent)),
            Span(1, 2, Row{KEL_FIELD(btnWybierz).text(QStringLiteral("Wybierz")), KEL_FIELD(btnNowy)}), br,
            "Magazyn:", KEL_FIELD(cmbMagazyn), "Data:", KEL_FIELD(edtData), br,
            "Odebrał:", KEL_FIELD(edtOdebral).with([](QLineEdit* E) { E->setMaxLength(80); }), "Kurs:", KEL_FIELD(edtKurs), br,
            Span(2, KEL_FIELD(lblWystawil)),
        }
            .margins(0)
            .attachTo(this);
    }

    // The members start out null, which makes the builder create their widgets; a field that
    // already points to one is placed as it is. These initialisers run before the constructor
    // body, so they don't wipe what the form stores.
    QLabel* lblKontrahent = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnWybierz = nullptr;
    QToolButton* btnNowy = nullptr;
    QComboBox* cmbMagazyn = nullptr;
    QDateTimeEdit* edtData = nullptr;
    QLineEdit* edtOdebral = nullptr;
    QLineEdit* edtKurs = nullptr;
    QLabel* lblWystawil = nullptr;
};

TEST(LayoutBuilder, AFormMakesItsFieldsNamedAfterThemInTheirCells)
{
    Header h;
    auto* grid = qobject_cast<QGridLayout*>(h.layout());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));

    struct Case {
        QWidget* Widget;
        const char* Name;
        Cell Where;
    };
    const Case cases[] = {
        {h.lblKontrahent, "lblKontrahent", {0, 0, 1, 1}}, {h.edtKontrahent, "edtKontrahent", {0, 1, 1, 3}},
        {h.cmbMagazyn, "cmbMagazyn", {1, 1, 1, 1}},       {h.edtData, "edtData", {1, 3, 1, 1}},
        {h.edtOdebral, "edtOdebral", {2, 1, 1, 1}},       {h.edtKurs, "edtKurs", {2, 3, 1, 1}},
        {h.lblWystawil, "lblWystawil", {3, 0, 1, 2}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        ASSERT_TRUE(t.Widget);
        EXPECT_EQ(t.Widget->objectName(), QString::fromLatin1(t.Name));
        EXPECT_EQ(t.Widget->parentWidget(), &h);
        EXPECT_EQ(cellOf(grid, t.Widget), t.Where);
    }
    // The buttons' row stands beside the first two rows.
    ASSERT_TRUE(h.btnWybierz && h.btnNowy);
    // The buttons belong to the window, not to the row, so the way to the row leads through the
    // window's layout: a nested layout is a child object of the layout it was added to, and
    // findChild picks it up by type.
    auto* buttons = h.btnWybierz->parentWidget()->layout()->findChild<QBoxLayout*>();
    ASSERT_TRUE(buttons);
    EXPECT_EQ(cellOf(grid, buttons), (Cell{0, 4, 2, 1}));
    EXPECT_EQ(buttons->indexOf(h.btnWybierz), 0);
    EXPECT_EQ(buttons->indexOf(h.btnNowy), 1);
    EXPECT_EQ(h.btnWybierz->text(), QStringLiteral("Wybierz"));
    EXPECT_EQ(h.lblKontrahent->text(), QStringLiteral("Kontrahent:"));
    EXPECT_EQ(h.edtOdebral->maxLength(), 80);

    // The texts became labels in front of their editors, and name them.
    auto* magazyn = qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget());
    ASSERT_TRUE(magazyn);
    EXPECT_EQ(magazyn->text(), QStringLiteral("Magazyn:"));
    // Both kinds of label get a buddy: one made from a bare text and one that is a field of its
    // own.
    EXPECT_EQ(magazyn->buddy(), h.cmbMagazyn);
    EXPECT_EQ(h.lblKontrahent->buddy(), h.edtKontrahent);
    EXPECT_EQ(grid->itemAtPosition(2, 2)->widget()->property("text").toString(), QStringLiteral("Kurs:"));

    // The editor columns share the spare width; labels and buttons keep theirs.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid->columnStretch(c), c % 2) << c;
}

TEST(LayoutBuilder, TheTabOrderIsTheWrittenOrderUnlessSetOtherwise)
{
    Header h;
    // Labels take no part in the chain. The two buttons come second and third though they stand in
    // the last column, because they were written before the combo box.
    EXPECT_EQ(tabChain(&h), "edtKontrahent btnWybierz btnNowy cmbMagazyn edtData edtOdebral edtKurs");
    // Down the first column first, then the second.
    tabOrder({h.cmbMagazyn, h.edtOdebral, h.edtData, h.edtKurs});
    // Only the four listed fields change places; the editor and buttons ahead of them stay in
    // front.
    EXPECT_EQ(tabChain(&h), "edtKontrahent btnWybierz btnNowy cmbMagazyn edtOdebral edtData edtKurs");
}

TEST(LayoutBuilder, RowsAndColumnsTakeStretchSpacingAndNestedLayouts)
{
    QWidget w;
    QLabel* lblWartosc = nullptr;
    QLabel* lblClo = nullptr;
    QLineEdit* edtUwagi = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnAnuluj = nullptr;
    Column{
        Stretch(1, KEL_FIELD(edtUwagi)),
        Row{Stretch(2), KEL_FIELD(lblWartosc), Space(24), KEL_FIELD(lblClo)},
        ButtonRow{KEL_FIELD(btnOK).text(QStringLiteral("OK")), KEL_FIELD(btnAnuluj)},
    }
        .spacing(3)
        .attachTo(&w);

    auto* column = qobject_cast<QBoxLayout*>(w.layout());
    ASSERT_TRUE(column);
    EXPECT_EQ(column->direction(), QBoxLayout::TopToBottom);
    EXPECT_EQ(column->spacing(), 3);
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(0)->widget(), edtUwagi);
    EXPECT_EQ(column->stretch(0), 1);

    auto* totals = qobject_cast<QBoxLayout*>(column->itemAt(1)->layout());
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->direction(), QBoxLayout::LeftToRight);
    // Stretch(2) without a widget and Space(24) become spacer items of their own, so two labels
    // make four entries.
    ASSERT_EQ(totals->count(), 4);
    ASSERT_TRUE(totals->itemAt(0)->spacerItem());
    EXPECT_EQ(totals->stretch(0), 2);
    EXPECT_EQ(totals->itemAt(1)->widget(), lblWartosc);
    ASSERT_TRUE(totals->itemAt(2)->spacerItem());
    EXPECT_EQ(totals->itemAt(2)->spacerItem()->sizeHint().width(), 24);
    EXPECT_EQ(totals->itemAt(3)->widget(), lblClo);
    EXPECT_EQ(lblClo->objectName(), QStringLiteral("lblClo"));

    // A row of buttons keeps to the right.
    auto* buttons = qobject_cast<QBoxLayout*>(column->itemAt(2)->layout());
    ASSERT_TRUE(buttons);
    // Two buttons give three items: ButtonRow puts a spacer in front, which pushes them to the
    // right.
    ASSERT_EQ(buttons->count(), 3);
    EXPECT_TRUE(buttons->itemAt(0)->spacerItem());
    EXPECT_EQ(buttons->itemAt(1)->widget(), btnOK);
    EXPECT_EQ(buttons->itemAt(2)->widget(), btnAnuluj);
    EXPECT_EQ(btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(btnOK->parentWidget(), &w);
}

TEST(LayoutBuilder, AFieldThatAlreadyHoldsAWidgetIsPlacedAsItIs)
{
    QWidget w;
    QLineEdit* edtKurs = new QLineEdit(&w);
    edtKurs->setObjectName(QStringLiteral("kursWalutowy"));
    QLineEdit* const before = edtKurs;
    QLabel* external = new QLabel(QStringLiteral("z zewnątrz"));
    // Row 0 holds the editor in column 0 and the external label in column 1, one column wide and
    // two rows high. After br the made label takes (1, 0); (1, 1) is covered by that span, so the
    // last editor moves on to (1, 2).
    Grid{KEL_FIELD(edtKurs).with([](QLineEdit* E) { E->setMaxLength(5); }), Span(1, 2, external), br,
         Make<QLabel>(QStringLiteral("lblBezPola")).text(QStringLiteral("bez pola")), Make<QLineEdit>()}
        .attachTo(&w);
    auto* grid = qobject_cast<QGridLayout*>(w.layout());
    ASSERT_TRUE(grid);
    EXPECT_EQ(edtKurs, before);
    // Neither the field's name nor the with() callback is applied to a widget that was there
    // before; 5 would show up below had the callback run.
    EXPECT_EQ(edtKurs->objectName(), QStringLiteral("kursWalutowy"));
    EXPECT_NE(edtKurs->maxLength(), 5);
    EXPECT_EQ(cellOf(grid, edtKurs), (Cell{0, 0, 1, 1}));
    EXPECT_EQ(cellOf(grid, external), (Cell{0, 1, 2, 1}));
    EXPECT_EQ(external->parentWidget(), &w);
    auto* made = w.findChild<QLabel*>(QStringLiteral("lblBezPola"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text(), QStringLiteral("bez pola"));
    EXPECT_EQ(cellOf(grid, made), (Cell{1, 0, 1, 1}));
    // The cell under the two-row span is skipped.
    ASSERT_TRUE(grid->itemAtPosition(1, 2));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(grid->itemAtPosition(1, 2)->widget()));
    // A plain grid sets no stretch of its own.
    EXPECT_EQ(grid->columnStretch(1), 0);
}

TEST(LayoutBuilder, AFormPutTogetherInCodeIsLaidOutAsAWrittenOne)
{
    QWidget w;
    QLineEdit* edtA = nullptr;
    QLineEdit* edtB = nullptr;
    // br is an Item like the rest, so rows can be added in a loop or under a condition; the vector
    // is moved into Form at the end.
    std::vector<Item> items{"A:", KEL_FIELD(edtA)};
    items.push_back(br);
    items.push_back("B:");
    items.push_back(KEL_FIELD(edtB));
    Form(std::move(items)).attachTo(&w);
    auto* grid = qobject_cast<QGridLayout*>(w.layout());
    ASSERT_TRUE(grid && edtA && edtB);
    EXPECT_EQ(cellOf(grid, edtB), (Cell{1, 1, 1, 1}));
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget())->buddy(), edtB);
    EXPECT_EQ(grid->columnStretch(1), 1);
    EXPECT_EQ(tabChain(&w), "edtA edtB");
}

TEST(LayoutBuilder, TheObjectNameIsTheMembersOwnName)
{
    // The name is what follows the last dot or arrow: a->b.cmbMagazyn gives cmbMagazyn.
    const std::pair<const char*, const char*> cases[] = {
        {"edtKurs", "edtKurs"}, {"this->edtKurs", "edtKurs"}, {"f.edtKurs", "edtKurs"}, {"a->b.cmbMagazyn", "cmbMagazyn"}};
    for (const auto& [written, name] : cases)
        EXPECT_EQ(kel::layout::detail::fieldName(written), QString::fromLatin1(name)) << written;
}

}  // namespace
