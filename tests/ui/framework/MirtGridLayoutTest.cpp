/*
 * Takes a grid's column order, widths, hidden columns and sort mark through the settings store,
 * from one window to the next. Tests customise a window, store its layout, then restore into a
 * fresh one and compare it with either the custom or the design state. Inner scopes destroy the
 * first window before the next opens, so only the store can carry the layout across. A tag on the
 * view can suppress storing and restoring, and the fixture clears the recorded messages before
 * each test.
 */
#include "tests/core/settings/SettingsStore.h"

#include "ui/MirtGridLayout.h"
#include "core/MirtSettings.h"
#include "tests/support/MessageRecorder.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using kel::test::recorder;

namespace {

// One list window as it opens: a form, its grid view and the design layout.
struct Window {
    explicit Window(int columns = 4)
    {
        // The form and view names form the last two parts of kGridLayoutKey, so changing either
        // here breaks the key checks.
        form.setObjectName("FListaTowarow");
        model.setColumnCount(columns);
        const QStringList headers = {"Symbol", "Nazwa", "Cena", "Stan", "VAT"};
        model.setHorizontalHeaderLabels(headers.mid(0, columns));
        view = new QTableView(&form);
        view->setObjectName("tvTowary");
        view->setModel(&model);
        // Explicit widths keep expectDesign independent of the style's default section size.
        for (int c = 0; c < columns; ++c)
            view->horizontalHeader()->resizeSection(c, 100);
    }
    QHeaderView* header() const { return view->horizontalHeader(); }
    QWidget form;
    QStandardItemModel model;
    // Owned by the form as its Qt parent, so it lives exactly as long as the Window.
    QTableView* view = nullptr;
};

// The user's own layout: Cena moved first, Nazwa wider, Stan hidden,
// sorted by Nazwa descending.
void customise(Window& w)
{
    // moveSection takes visual positions while the calls below take logical ones, hence the
    // conversion. The visual order becomes 2, 0, 1, 3.
    w.header()->moveSection(w.header()->visualIndex(2), 0);
    w.header()->resizeSection(1, 250);
    w.header()->setSectionHidden(3, true);
    w.header()->setSortIndicator(1, Qt::DescendingOrder);
}

void expectCustom(const Window& w)
{
    EXPECT_EQ(w.header()->visualIndex(2), 0);
    EXPECT_EQ(w.header()->sectionSize(1), 250);
    EXPECT_TRUE(w.header()->isSectionHidden(3));
    EXPECT_EQ(w.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(w.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

void expectDesign(const Window& w)
{
    for (int c = 0; c < w.model.columnCount(); ++c) {
        EXPECT_EQ(w.header()->visualIndex(c), c);
        EXPECT_EQ(w.header()->sectionSize(c), 100);
        EXPECT_FALSE(w.header()->isSectionHidden(c));
    }
}

const QString kGridLayoutKey = KelRegistryKey + "\\Grids\\FListaTowarow\\tvTowary";

class MirtGridLayout : public kel::test::SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        recorder().clear();
    }
};

} // namespace

TEST_F(MirtGridLayout, StoredLayoutComesBackInANewWindow)
{
    EXPECT_EQ(GridLayoutKey(Window().view), kGridLayoutKey);
    {
        Window w;
        RestoreGridLayout(w.view); // nothing stored yet
        expectDesign(w);
        EXPECT_FALSE(QFileInfo::exists(kel::test::kelSettingsFile())) << "restore never creates the key";
        customise(w);
        StoreGridLayout(w.view);
    }
    EXPECT_TRUE(RegValueExists(kGridLayoutKey, "Columns"));
    Window again;
    RestoreGridLayout(again.view);
    expectCustom(again);
}

TEST_F(MirtGridLayout, ColumnsAreMatchedByHeaderWhenTheModelChanged)
{
    {
        Window w(4);
        customise(w);
        StoreGridLayout(w.view);
    }
    Window wider(5); // a column VAT was added since
    RestoreGridLayout(wider.view);
    expectCustom(wider);
    // The stored layout knows nothing of the fifth column, so it must keep its design width and
    // stay visible.
    EXPECT_EQ(wider.header()->sectionSize(4), 100);
    EXPECT_FALSE(wider.header()->isSectionHidden(4));
}

TEST_F(MirtGridLayout, ResetDeletesTheLayoutAndTheWindowReopensInDesign)
{
    {
        Window w;
        customise(w);
        // Storing first gives the reset a key to delete; otherwise the check for its absence would
        // prove nothing.
        StoreGridLayout(w.view);
        ResetGridLayout(&w.form, w.view);
        EXPECT_EQ(GetGridViewTag(w.view), GridTagResetPending);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Info);
        EXPECT_EQ(recorder().last().caption(), "Kel");
        EXPECT_EQ(recorder().last().text(), "Widok listy zostanie przywrócony\r\npo ponownym otworzeniu okna");
        EXPECT_EQ(recorder().last().request.owner, &w.form);
        EXPECT_FALSE(RegKeyExists(kGridLayoutKey));
        // The header still shows the customised columns here. The pending tag must turn this store
        // into a no-op, or the deleted layout would be written straight back.
        StoreGridLayout(w.view); // the window closes with the reset pending
        EXPECT_FALSE(RegKeyExists(kGridLayoutKey));
    }
    Window reopened;
    RestoreGridLayout(reopened.view);
    expectDesign(reopened);
}

TEST_F(MirtGridLayout, ATagOfOneNeitherStoresNorRestores)
{
    {
        Window w;
        SetGridViewTag(w.view, GridTagNoStore);
        customise(w);
        StoreGridLayout(w.view);
        EXPECT_FALSE(RegKeyExists(kGridLayoutKey));
    }
    {
        // An untagged window stores a real layout, so the tagged one below has something to
        // ignore.
        Window w;
        customise(w);
        StoreGridLayout(w.view);
    }
    Window fixed;
    SetGridViewTag(fixed.view, GridTagNoStore);
    RestoreGridLayout(fixed.view);
    expectDesign(fixed);
}

TEST_F(MirtGridLayout, ADamagedLayoutLeavesTheDesign)
{
    // The key exists and claims two columns, but the first index is not a number. The restore must
    // leave all four columns untouched rather than apply part of it.
    WriteRegInt(kGridLayoutKey, "Columns", 2);
    WriteRegString(kGridLayoutKey, "Column0Index", "not a number");
    Window w;
    RestoreGridLayout(w.view);
    expectDesign(w);
}
