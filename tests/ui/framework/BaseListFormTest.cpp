/*
 * Runs a list window against the server in its browsing and picking modes, with keys, clicks and
 * direct calls. Typed text goes to the search box, waits for a pause, becomes a LIKE pattern and
 * reruns the query, which resets the model. The query draws a sequence value on each run, so tests
 * can count runs and not just rows. The fixture inserts five goods in a fixed order, and their
 * ids, kept in that order, are what selections and positions are compared with.
 */
#include "FormsFixture.h"
#include "core/MirtSettings.h"
#include "platform/db/QueryModel.h"
#include "ui/BaseListForm.h"
#include "ui/GridLook.h"

#include <QCloseEvent>
#include <QImage>
#include <QPointer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using kel::test::recorder;

namespace {

// Every run of the list's query takes one value of H9_LIST_RUNS.
const QString kListSql = QStringLiteral(
    "SELECT ID, NAZWA, SYMBOL, CENA, CAST(:FILTER AS varchar) AS FILTR FROM T_TOWAR "
    "WHERE (SELECT nextval('h9_list_runs')) > 0 AND UPPER(NAZWA) LIKE UPPER('%' || :FILTER || '%') ORDER BY ID");

// A list of goods on top of the base, adding a query, column captions and a switch for CanAdd.
class TTowarListForm : public TBaseListForm {
public:
    // The query can be replaced, which one test uses to pass a statement without the FILTER
    // parameter.
    TTowarListForm(kel::db::Connection* c, TBaseListMode mode, const QString& sql = kListSql)
        : TBaseListForm(nullptr, c, mode)
    {
        setWindowTitle(QStringLiteral("Towary"));
        SetListSql(sql);
        // Columns are set up on each reset of the model, because a run of the query resets it and
        // the column positions are known only from its result. Passing this as context ends the
        // connection together with the form.
        connect(QList, &QAbstractItemModel::modelReset, this, [this] {
            QList->setHeader(QStringLiteral("nazwa"), QStringLiteral("Nazwa towaru"));
            QList->setHeader(QStringLiteral("symbol"), QStringLiteral("Symbol"));
            QList->setHeader(QStringLiteral("cena"), QStringLiteral("Cena netto"));
            // A replaced query may lack this column; the index is then negative and must not reach
            // the delegate.
            if (QList->fieldIndex(QStringLiteral("cena")) >= 0)
                GridDelegate(GridListaViewTable)->setNumericColumn(QList->fieldIndex(QStringLiteral("cena")), 2);
            // Both queries used here select ID first, so column 0 can be hidden without looking it
            // up.
            GridListaViewTable->setColumnHidden(0, true);
            const int filtr = QList->fieldIndex(QStringLiteral("filtr"));
            if (filtr >= 0)
                GridListaViewTable->setColumnHidden(filtr, true);
        });
    }
    // Asked by the base when it decides whether adding is offered; a test flips the field and then
    // has the actions updated.
    bool CanAdd() override { return canAdd; }
    bool canAdd = true;
};

class BaseListForm : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // A skip in the base set-up leaves just that function, so without this return the code
        // below would go on without a usable database.
        if (IsSkipped())
            return;
        // Remembered list sizes are kept between runs and would otherwise decide the width in the
        // tests below.
        DeleteRegKey(TBaseListForm::ListsKey());
        // The order matters: ids[1] is Klamka and ids[3] is Kran, and with ORDER BY ID the indexes
        // are also the row numbers of the unfiltered list.
        ids << insertTowar(QStringLiteral("Młotek"), QStringLiteral("M1"), QStringLiteral("25.50"))
            << insertTowar(QStringLiteral("Klamka"), QStringLiteral("K1"), QStringLiteral("12345.00"))
            << insertTowar(QStringLiteral("Kabel"), QStringLiteral("K2"))
            << insertTowar(QStringLiteral("Kran"), QStringLiteral("K3"))
            << insertTowar(QStringLiteral("Ława"), QStringLiteral("L1"));
    }
    // The subselect with nextval does not depend on a row, so one run of the query takes one value
    // however many rows it returns. A fresh PostgreSQL sequence shows 1 both before and after its
    // first use, so the tests compare with a reading taken once the list is open.
    int runs() { return value(QStringLiteral("SELECT last_value FROM h9_list_runs")).toInt(); }
    QList<int> ids;
};

} // namespace

TEST_F(BaseListForm, WildcardsReachTheServerAndQuickKeystrokesSendOneQuery)
{
    TTowarListForm f(conn.get(), lmBrowse);
    showActive(&f);
    ASSERT_EQ(f.QList->rowCount(), 5);
    // Read after the window has opened, so the opening query is not counted.
    const int before = runs();

    typeText(f.edtZnajdz, QStringLiteral("*a?"));
    // The two waits enclose the typing delay: nothing may have run after 200, and the query must
    // be done after 650 altogether.
    kel::test::processEvents(200);
    EXPECT_EQ(runs(), before) << "the query waits for the typing to stop";
    kel::test::processEvents(450);
    EXPECT_EQ(runs(), before + 1) << "three keystrokes, one query";
    // Młotek has no "a" at all. The other four have one with a letter after it, as in Kabel or
    // Ława, so they stay.
    ASSERT_GT(f.QList->rowCount(), 0);
    EXPECT_EQ(f.QList->value(0, QStringLiteral("filtr")).toString(), QStringLiteral("%a_"));
    // "a" followed by one more character somewhere in the name.
    EXPECT_EQ(f.QList->rowCount(), 4);
    // Once the results are in, the focus moves from the search box to the grid, ready for choosing
    // a row.
    EXPECT_EQ(QApplication::focusWidget(), f.GridListaViewTable);
}

// A typed "%" or "_" is the character itself, while "*" and "?" stay the
// wildcards of the filter.
TEST_F(BaseListForm, TypedPercentAndUnderscoreMatchThemselves)
{
    // The names come in pairs that differ where a wildcard would hide it: "50%" taken as a pattern
    // would find "Rabat 500" too, and "d_a" would find "KodXA". The path holds a backslash, which
    // LIKE treats as its escape character by default.
    insertTowar(QStringLiteral("Rabat 50%"), QStringLiteral("R1"));
    insertTowar(QStringLiteral("Rabat 500"), QStringLiteral("R2"));
    insertTowar(QStringLiteral("Kod_A"), QStringLiteral("R3"));
    insertTowar(QStringLiteral("KodXA"), QStringLiteral("R4"));
    insertTowar(QStringLiteral("Ścieżka C:\\dane"), QStringLiteral("R5"));
    TTowarListForm f(conn.get(), lmBrowse);
    showActive(&f);
    struct Case {
        const char* typed;
        QStringList names;
    } cases[] = {
        {"50%", {"Rabat 50%"}},
        {"d_a", {"Kod_A"}},
        {"%", {"Rabat 50%"}},
        {"C:\\d", {"Ścieżka C:\\dane"}},
        {"rabat 50?", {"Rabat 50%", "Rabat 500"}},
        {"kod*a", {"Kod_A", "KodXA"}},
    };
    for (const Case& c : cases) {
        // Sets the filter directly and refreshes at once, so there is no typing delay to wait for.
        f.SetFilterParams(QString::fromUtf8(c.typed));
        f.RefreshList();
        QStringList names;
        for (int r = 0; r < f.QList->rowCount(); ++r)
            names << f.QList->value(r, QStringLiteral("nazwa")).toString();
        // Rows come ordered by id, so the expected names stand in the order of insertion.
        EXPECT_EQ(names, c.names) << c.typed;
    }
}

TEST_F(BaseListForm, TypingOnTheGridFiltersAndBackspaceClears)
{
    TTowarListForm f(conn.get(), lmBrowse);
    showActive(&f);
    f.GridListaViewTable->setFocus();
    // The keys go to the grid and their text turns up in the search box, so the user need not
    // click there first.
    typeText(f.GridListaViewTable, QStringLiteral("kab"));
    EXPECT_EQ(f.edtZnajdz->text(), QStringLiteral("kab"));
    kel::test::processEvents(600);
    ASSERT_EQ(f.QList->rowCount(), 1);
    EXPECT_EQ(f.QList->value(0, QStringLiteral("nazwa")).toString(), QStringLiteral("Kabel"));
    // Filtering may have moved the focus, and the Backspace has to reach the grid. A single one
    // drops all three letters, not just the last.
    f.GridListaViewTable->setFocus();
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Backspace);
    EXPECT_TRUE(f.edtZnajdz->text().isEmpty());
    kel::test::processEvents(600);
    EXPECT_EQ(f.QList->rowCount(), 5);
}

TEST_F(BaseListForm, AQueryWithoutFilterParameterIsSimplyReopened)
{
    TTowarListForm f(conn.get(), lmBrowse,
                     QStringLiteral("SELECT ID, NAZWA FROM T_TOWAR WHERE (SELECT nextval('h9_list_runs')) > 0"));
    showActive(&f);
    // This query has no place for the typed text. Typing still reruns it once, and all five rows
    // stay although "zzz" matches none of them.
    const int before = runs();
    typeText(f.edtZnajdz, QStringLiteral("zzz"));
    kel::test::processEvents(600);
    EXPECT_EQ(runs(), before + 1);
    EXPECT_EQ(f.QList->rowCount(), 5);
}

TEST_F(BaseListForm, APickerReturnsTheChosenId)
{
    TTowarListForm f(conn.get(), lmSelect);
    // Has to be arranged before ShowModal, which does not return until the picker is closed; the
    // function runs while it is open.
    whenModal([&] {
        EXPECT_TRUE(f.PanelBottom->isVisible());
        EXPECT_FALSE(f.barStatus()->isVisible()) << "a picker hides the status bar";
        ASSERT_TRUE(LocateRecord(f.GridListaViewTable, QStringLiteral("id"), ids[3]));
        f.GridListaViewTable->setFocus();
        QTest::keyClick(f.GridListaViewTable, Qt::Key_Return);
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
    // The chosen id is read after closing, which works because the picker is a local and still
    // exists.
    EXPECT_EQ(f.CurrentId(), ids[3]);

    TTowarListForm g(conn.get(), lmSelect);
    whenModal([&] {
        LocateRecord(g.GridListaViewTable, QStringLiteral("id"), ids[1]);
        // Sends the view's own signal instead of mouse events, so no click position has to be
        // worked out.
        emit g.GridListaViewTable->doubleClicked(g.GridListaViewTable->currentIndex());
    });
    EXPECT_EQ(g.ShowModal(), mrOk) << "a double-click is the OK button";
    EXPECT_EQ(g.CurrentId(), ids[1]);

    TTowarListForm esc(conn.get(), lmSelect);
    whenModal([&] { QTest::keyClick(esc.GridListaViewTable, Qt::Key_Escape); });
    EXPECT_EQ(esc.ShowModal(), mrCancel);
}

TEST_F(BaseListForm, AKeepOpenPickerStaysOpenOnOk)
{
    TTowarListForm f(conn.get(), lmSelectKeepOpen);
    int accepted = 0;
    QObject::connect(&f, &TBaseListForm::SelectionAccepted, [&accepted] { ++accepted; });
    showActive(&f);
    // In this mode OK announces the selection by a signal and leaves the window open for the next
    // one.
    f.btnOK->click();
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(BaseListForm, ABrowsingListEditsOnEnterAndHasNoBottomPanel)
{
    TTowarListForm f(conn.get(), lmBrowse);
    int edits = 0;
    QObject::connect(f.actEdytuj, &QAction::triggered, [&edits] { ++edits; });
    showActive(&f);
    EXPECT_FALSE(f.PanelBottom->isVisible());
    EXPECT_TRUE(f.barStatus()->isVisible());
    EXPECT_TRUE(f.GridListaViewTable->currentIndex().isValid()) << "the first row has the focus";
    // Enter depends on the mode: here it triggers the edit action, whereas in a picker it accepts
    // the row.
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Return);
    EXPECT_EQ(edits, 1);
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible()) << "Esc does not close a browsing list";
}

// The title bar's close button and Alt+F4 both reach the window as a close
// request from the window manager.
TEST_F(BaseListForm, TheWindowManagersCloseClosesABrowsingListAndAPicker)
{
    // Created with new because a browsing list frees itself after closing; a local would then be
    // destroyed twice.
    QPointer<TTowarListForm> browse = new TTowarListForm(conn.get(), lmBrowse);
    showActive(browse);
    QTest::keyClick(browse->GridListaViewTable, Qt::Key_Escape);
    ASSERT_TRUE(browse->isVisible());
    // Sent directly, so that the event can be asked afterwards whether the window accepted it.
    QCloseEvent request;
    QApplication::sendEvent(browse, &request);
    EXPECT_TRUE(request.isAccepted());
    // The window is still there right after the event and goes when events are processed, so the
    // handler can finish its work.
    ASSERT_TRUE(browse);
    EXPECT_FALSE(browse->isVisible());
    kel::test::processEvents(20);
    EXPECT_TRUE(browse.isNull()) << "a closed list window is freed";

    // A picker is a local that its caller reads after closing, so closing has to leave the object
    // alive. The result is the same as for Cancel.
    TTowarListForm picker(conn.get(), lmSelect);
    whenModal([&] { EXPECT_TRUE(picker.close()); });
    EXPECT_EQ(picker.ShowModal(), mrCancel);
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(BaseListForm, InsertRunsAddOnlyWhenThePickerAllowsIt)
{
    TTowarListForm f(conn.get(), lmSelect);
    int adds = 0;
    QObject::connect(f.actDodaj, &QAction::triggered, [&adds] { ++adds; });
    f.canAdd = false;
    showActive(&f);
    f.GridListaViewTable->setFocus();
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Insert);
    // The keypad's plus is a second key for adding; the modifier is what marks it as coming from
    // the keypad.
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(adds, 0);
    f.canAdd = true;
    // Has the form ask CanAdd again; changing the field alone does not tell the actions.
    f.UpdateActions();
    f.actDodaj->setVisible(true);
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Insert);
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(adds, 2);

    int deletes = 0;
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(deletes, 0) << "delete without a handler does nothing";
    // Counting starts here, and the next two key presses differ just in Ctrl: one must do nothing
    // and the other delete once.
    QObject::connect(f.actUsun, &QAction::triggered, [&deletes] { ++deletes; });
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Delete);
    EXPECT_EQ(deletes, 0) << "Delete alone does not delete";
    QTest::keyClick(f.GridListaViewTable, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(deletes, 1);
}

TEST_F(BaseListForm, RefreshRunsWithTheCurrentParametersAndKeepsTheRow)
{
    TTowarListForm f(conn.get(), lmBrowse);
    showActive(&f);
    LocateRecord(f.GridListaViewTable, QStringLiteral("id"), ids[3]);
    // Becomes "K", one character, "a". Kabel drops out because its "a" follows the K directly.
    // Kran moves from row 3 to row 1, and the current record must move with it.
    f.SetFilterParams(QStringLiteral("K?a"));
    f.RefreshList();
    EXPECT_EQ(f.QList->rowCount(), 2) << "Klamka and Kran";
    EXPECT_EQ(f.CurrentId(), ids[3]);
    // Changed behind the list's back. "Kraniec" still fits the filter, so a refresh that keeps the
    // parameters finds it in row 1 again.
    conn->exec(QStringLiteral("UPDATE T_TOWAR SET NAZWA = 'Kraniec' WHERE NAZWA = 'Kran'"));
    f.actRefreshList->trigger();
    EXPECT_EQ(f.QList->value(1, QStringLiteral("nazwa")).toString(), QStringLiteral("Kraniec"));
}

TEST_F(BaseListForm, TheListRepositionsOnTheInsertedRow)
{
    TTowarListForm f(conn.get(), lmBrowse);
    showActive(&f);
    const int id = insertTowar(QStringLiteral("Dłuto"), QStringLiteral("D1"));
    // Gets the table's name, not the id, and has to reread the list first, because the new row is
    // not in the model yet.
    f.LocateAfterInsert(QStringLiteral("T_TOWAR"));
    EXPECT_EQ(f.CurrentId(), id);
    EXPECT_EQ(f.QList->rowCount(), 6);
}

TEST_F(BaseListForm, SelectedIdsAndTheRememberedWidth)
{
    {
        TTowarListForm f(conn.get(), lmSelect);
        f.SetMultiSelect(true);
        showActive(&f);
        kel::test::processEvents(50);
        // Clears whatever opening the list has selected, so that just the two rows chosen below
        // are reported.
        f.GridListaViewTable->clearSelection();
        // Select adds to the selection without dropping the other row, and Rows widens the single
        // cell to its whole row.
        f.GridListaViewTable->selectionModel()->select(f.QList->index(1, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.GridListaViewTable->selectionModel()->select(f.QList->index(3, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        TIntegerDynArray sel;
        f.GetSelectedIds(sel);
        EXPECT_EQ(sel, (TIntegerDynArray{ids[1], ids[3]}));
        f.resize(777, f.height());
        // The width is remembered on Cancel too, so it does not depend on a choice being made.
        f.btnCancel->click();
    }
    // A second picker made after the first is gone takes its width from the stored settings, which
    // SetUp had emptied.
    TTowarListForm g(conn.get(), lmSelect);
    showActive(&g);
    EXPECT_EQ(g.width(), 777);
}

TEST_F(BaseListForm, LooksTidy)
{
    TTowarListForm f(conn.get(), lmSelect);
    f.resize(520, 300);
    showActive(&f);
    // Column 1 holds the names, as the id in column 0 is hidden; at this width they are not cut
    // off.
    f.GridListaViewTable->setColumnWidth(1, 200);
    kel::test::processEvents(30);
    EXPECT_EQ(kel::test::untidyPlaces(&f), QStringList());
    const QImage picture(kel::test::grabToPng(&f, QStringLiteral("TowarListForm")));
    EXPECT_EQ(picture.size(), f.size() * f.devicePixelRatio());
}
