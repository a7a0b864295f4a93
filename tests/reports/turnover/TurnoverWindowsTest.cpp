// The goods turnover report, its dialog, its detail window and the issue
// cost lists as a user meets them: the right to see costs, the views and
// their actions, the group filter, the drill-down into documents.

#include "reports/turnover/ListKosztyWydania.h"
#include "reports/turnover/RaportObrotTowar.h"
#include "reports/turnover/RaportObrotTowarDetail.h"
#include "tests/reports/turnover/TurnoverFixture.h"
#include "tests/support/RecordingOpener.h"

#include "core/MirtSettings.h"
#include "ui/GridLook.h"
#include "ui/InputDialogs.h"
#include "ui/ScreenPlacement.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

using namespace kel::test;

namespace {

// Captions are collected in the order the user sees them: the loop runs over visual positions and
// maps each to its model column through logicalIndex(), because isSectionHidden() and headerData()
// both take the logical number. Hidden columns are left out, so comparing the result with an exact
// list pins both which columns are shown and their order.
QStringList turnoverShownCaptions(const TReportGrid& Grid)
{
    QStringList captions;
    const QHeaderView* header = Grid.View->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            captions << Grid.Model->headerData(logical, Qt::Horizontal).toString();
    }
    return captions;
}

// What the report shows depends on state outside the window: the registry key of its dialog, the
// global user id with the rights loaded for it, and the database rows. SetUp() clears the first
// and TearDown() restores the second. The rows come from fixture(), which each test calls itself,
// so that it can still add documents or change the user before the window is shown.
class TurnoverWindows : public TurnoverFixture {
protected:
    void SetUp() override
    {
        TurnoverFixture::SetUp();
        // A skip raised in the base SetUp() only returns from that function. This one still goes
        // on and has to check for itself before it touches anything.
        if (IsSkipped())
            return;
        // The dialog starts from the values stored under this key, so a warehouse or salesperson
        // left by an earlier run would narrow the report and change the row counts and headings
        // the tests compare.
        DeleteRegKey(key());
    }
    void TearDown() override
    {
        // The user id and the rights loaded for it are global and outlive the test. The id is set
        // first because the rights are loaded after it; without both steps a test that ends as the
        // clerk, or fails halfway as one, would leave the next test without its cost columns.
        CurrentUserId = -1;
        LoadPrawaUzytkownika();
        TurnoverFixture::TearDown();
    }
    void registerWindows() override { RegisterTurnoverReportWindows(); }
    // One test writes the dialog's starting values under this path and reads the stored ones back,
    // so it has to stay the path the dialog itself uses.
    static QString key() { return QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportObrotTowarowParamForm"); }

    using Prepare = std::function<void(TRaportObrotTowarowParamForm&)>;
    // Shows the report and answers its first dialog for March 2031.
    void run(TRaportObrotTowarForm& R, Prepare Before = {})
    {
        // The answer is queued before the window is shown, because showing it brings up the
        // dialog. The period is chosen first and Before runs after it, so a test can inspect or
        // change the dialog with the dates already in place. Before is copied into the lambda,
        // which therefore does not depend on the parameter's lifetime.
        dialogs.next(true, [Before](TReportParamDialog& d) {
            choosePeriod(d, QDate(2031, 3, 1), QDate(2031, 3, 31));
            if (Before)
                Before(static_cast<TRaportObrotTowarowParamForm&>(d));
        });
        R.show();
        // The wait lets the dialog be answered and the first queries run before the test reads a
        // grid. A failed ASSERT ends only run(), not the test that called it, so later failures in
        // the same test may just follow from this one.
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    // Rows are found by the ID field, not by position, so the tests don't depend on the sort
    // order. The result -1 means no such row, whereas -1 passed as Id is a real search: the group
    // view uses it for goods without a group.
    static int rowOfId(const TReportGrid& Grid, int Id)
    {
        for (int r = 0; r < Grid.RowCount(); ++r)
            if (Grid.Value(r, QStringLiteral("ID")).toInt() == Id)
                return r;
        return -1;
    }

    // Two tools in a group, a chemical in another, a gift without a group
    // that went out at no cost.
    void fixture()
    {
        customer = md().customer({.name = QStringLiteral("Zielony Sklep"), .shortName = QStringLiteral("Zielony")});
        tools = goodsGroup(QStringLiteral("Narzędzia"));
        chemicals = goodsGroup(QStringLiteral("Chemia"));
        hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
        saw = md().goods({.name = QStringLiteral("Piła"), .symbol = QStringLiteral("P1")});
        glue = md().goods({.name = QStringLiteral("Klej"), .symbol = QStringLiteral("K1")});
        gift = md().goods({.name = QStringLiteral("Gratis"), .symbol = QStringLiteral("G0")});
        inGroup(hammer, tools, true);
        inGroup(saw, tools, true);
        inGroup(glue, chemicals, true);
        // These prices become the unit costs of the sales below: hammer 2 x 4.00 = 8, saw 1 x
        // 20.00 = 20, glue 3 x 3.00 = 9, gift 0, together 37. The net sales are 20 + 50 + 15 + 1 =
        // 86. The footers compared later rest on these sums, so a changed quantity or price here
        // has to be carried through to them.
        receipt(hammer, QStringLiteral("10"), QStringLiteral("4.00"));
        receipt(saw, QStringLiteral("10"), QStringLiteral("20.00"));
        receipt(glue, QStringLiteral("10"), QStringLiteral("3.00"));
        receipt(gift, QStringLiteral("10"), QStringLiteral("0.00"));
        // This sale alone is kept, because later tests need the id of its invoice, to correct it
        // and to list its costs, and the id of its issue, which the cost list opens.
        hammerSale = sale(customer, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-05 10:00"));
        sale(customer, saw, QStringLiteral("1"), QStringLiteral("50.00"), QStringLiteral("2031-03-06 10:00"));
        sale(customer, glue, QStringLiteral("3"), QStringLiteral("5.00"), QStringLiteral("2031-03-07 10:00"));
        sale(customer, gift, QStringLiteral("1"), QStringLiteral("1.00"), QStringLiteral("2031-03-08 10:00"));
        // This comes last, once the receipts and the sales both exist, since the costs the report
        // shows join the two: the hammer's sale later reads as "2 x 4.00" from its receipt.
        allocate();
    }
    // The ids stay 0 until fixture() has run, so it has to be the first step of a test that uses
    // them.
    int customer = 0, tools = 0, chemicals = 0, hammer = 0, saw = 0, glue = 0, gift = 0;
    Sale hammerSale;
};

TEST_F(TurnoverWindows, WithoutTheRightToSeeCostsNoViewShowsACostColumn)
{
    fixture();
    const int clerk = md().user(QStringLiteral("kasjer"), QStringLiteral("Ewa"), QStringLiteral("Kasa"));
    // The id changes first and the rights are loaded for it afterwards, both before the window is
    // made, so that the report starts out under the clerk's rights.
    CurrentUserId = clerk;
    LoadPrawaUzytkownika();
    TRaportObrotTowarForm report(nullptr, 0);
    run(report);
    EXPECT_FALSE(report.CostsShown());
    // The cast relies on the views being numbered from 0 without gaps, the same numbering the view
    // combo box uses.
    for (int v = 0; v < TurnoverViewCount; ++v) {
        const QStringList shown = turnoverShownCaptions(*report.Grid(TTurnoverView(v)));
        for (const char* cost : {"Koszt", "Narzut", "Zysk", "Liczba pozycji z zerowym kosztem"})
            EXPECT_FALSE(shown.contains(QString::fromUtf8(cost))) << cost << " in view " << v;
    }
    TReportGrid& sales = *report.Grid(TTurnoverView::SalesByGoods);
    EXPECT_EQ(turnoverShownCaptions(sales),
              QStringList({QStringLiteral("Grupa"), QStringLiteral("Towar"), QStringLiteral("Symbol"),
                           QStringLiteral("Ilość"), QStringLiteral("Obrót netto")}));
    // The gift is the row to look at: it was sold at no cost, so with the right to see costs it
    // would be painted red. Any trace of that colour would tell the clerk something about its
    // cost.
    const int row = rowOfId(sales, gift);
    ASSERT_GE(row, 0);
    // A hidden column alone would not be enough, since the value could still be read from the
    // model. The field itself has to be null.
    EXPECT_TRUE(sales.Value(row, QStringLiteral("KOSZT")).isNull()) << "the cost does not even reach the window";
    EXPECT_FALSE(sales.Model->data(sales.Model->index(row, 0), Qt::ForegroundRole).isValid())
        << "no red row tells of a cost";

    // The administrator sees them.
    CurrentUserId = -1;
    LoadPrawaUzytkownika();
    TRaportObrotTowarForm full(nullptr, 0);
    run(full);
    EXPECT_TRUE(full.CostsShown());
    EXPECT_EQ(turnoverShownCaptions(*full.Grid(TTurnoverView::SalesByGroup)),
              QStringList({QStringLiteral("Grupa"), QStringLiteral("Ilość"), QStringLiteral("Obrót netto"),
                           QStringLiteral("Koszt"), QStringLiteral("Narzut"), QStringLiteral("Zysk")}));
}

TEST_F(TurnoverWindows, TheRunHeadsAndAuditsTheReportAndZeroCostRowsAreRedButTheSelectedOne)
{
    fixture();
    TRaportObrotTowarForm report(nullptr, 0);
    run(report);
    // The heading is compared as a whole because the audit entry and the export title below are
    // built by putting a prefix before the same text.
    const QString heading = QStringLiteral("Obrót towarów za okres od 2031-03-01 do 2031-03-31\r\n"
                                           "wszystkie magazyny, wszyscy handlowcy, kontrahent: <Wszyscy>, wszystkie grupy");
    EXPECT_EQ(report.Heading(), heading);
    EXPECT_EQ(lastAudit(), QStringLiteral("Raport obrotów - ZESTAWIENIA, ") + heading);
    // The caption of the sales view leaves the warehouse out, while that of the issues view,
    // checked next, names it.
    EXPECT_EQ(report.LevelCaption(TTurnoverView::SalesByGoods),
              QStringLiteral("za okres od 2031-03-01 do 2031-03-31, wszyscy handlowcy, kontrahent: <Wszyscy>, wszystkie grupy"));
    EXPECT_TRUE(report.LevelCaption(TTurnoverView::IssuesByGroup).contains(QStringLiteral("wszystkie magazyny")));
    EXPECT_EQ(report.PrintTitle(), QStringLiteral("Obrót towarów: sprzedaż wg towarów"));
    EXPECT_EQ(report.ExportTitle(), QStringLiteral("sprzedaż wg towarów\r\n") + heading);

    TReportGrid& sales = *report.Grid(TTurnoverView::SalesByGoods);
    ASSERT_EQ(sales.RowCount(), 4);
    // 20 + 50 + 15 + 1 = 86 net and 8 + 20 + 9 + 0 = 37 cost. The footers show them with a decimal
    // comma.
    EXPECT_EQ(sales.FooterText(QStringLiteral("WARTOSCNETTO")), QStringLiteral("86,00"));
    EXPECT_EQ(sales.FooterText(QStringLiteral("KOSZT")), QStringLiteral("37,00"));
    const int giftRow = rowOfId(sales, gift);
    const int hammerRow = rowOfId(sales, hammer);
    const QModelIndex giftCell = sales.Model->index(giftRow, 0);
    // The colour depends on which row is current, so the hammer is selected before the gift's red
    // is read. Afterwards the selection moves to the gift and the same cell has to lose it.
    sales.View->setCurrentIndex(sales.Model->index(hammerRow, 0));
    EXPECT_EQ(sales.Model->data(giftCell, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(sales.Model->data(sales.Model->index(hammerRow, 0), Qt::ForegroundRole).isValid());
    sales.View->setCurrentIndex(giftCell);
    EXPECT_FALSE(sales.Model->data(giftCell, Qt::ForegroundRole).isValid()) << "the selected row keeps its colours";
    // The field "zysk" holds the markup on cost: (20 - 8) / 8 = 150 %. The gift has a cost of 0 to
    // divide by, so its cell stays empty. The amount itself is in "zysk2": 20 - 8 = 12, and 86 -
    // 37 = 49 in the footer.
    EXPECT_EQ(GridCellText(sales.View, hammerRow, sales.Model->fieldIndex(QStringLiteral("zysk"))),
              QStringLiteral("150,00 %"));
    EXPECT_TRUE(GridCellText(sales.View, giftRow, sales.Model->fieldIndex(QStringLiteral("zysk"))).isEmpty());
    EXPECT_EQ(GridCellText(sales.View, hammerRow, sales.Model->fieldIndex(QStringLiteral("zysk2"))),
              QStringLiteral("12,00"));
    EXPECT_EQ(sales.FooterText(QStringLiteral("ZYSK2")), QStringLiteral("49,00"));

    // The window gets its final size and the event loop runs before the picture is taken and the
    // layout checked, as both read the geometry the pending layout events still have to settle.
    FitInsideScreen(&report, QSize(1100, 560));
    processEvents(50);
    grabToPng(&report, QStringLiteral("RaportObrotTowarForm"));
    EXPECT_EQ(untidyPlaces(&report), QStringList());
}

TEST_F(TurnoverWindows, TheZeroCostCountIsAHiddenColumnTheUserCanShow)
{
    fixture();
    TRaportObrotTowarForm report(nullptr, 0);
    run(report);
    TReportGrid& sales = *report.Grid(TTurnoverView::SalesByGoods);
    const QString caption = QStringLiteral("Liczba pozycji z zerowym kosztem");
    EXPECT_FALSE(turnoverShownCaptions(sales).contains(caption));
    EXPECT_FALSE(sales.ColumnShown(QStringLiteral("KOSZTZERO")));

    // "Wybór kolumn" offers every column of the view, this one unticked.
    std::unique_ptr<QMenu> chooser(sales.ColumnChooserMenu(nullptr));
    EXPECT_EQ(chooser->title(), QStringLiteral("Wybór kolumn"));
    QAction* zero = nullptr;
    QStringList offered;
    for (QAction* a : chooser->actions()) {
        offered << a->text();
        if (a->text() == caption)
            zero = a;
    }
    EXPECT_EQ(offered, QStringList({QStringLiteral("Grupa"), QStringLiteral("Towar"), QStringLiteral("Symbol"),
                                    QStringLiteral("Ilość"), QStringLiteral("Obrót netto"), QStringLiteral("Koszt"),
                                    QStringLiteral("Narzut"), QStringLiteral("Zysk"), caption}));
    ASSERT_NE(zero, nullptr);
    EXPECT_FALSE(zero->isChecked());
    // Triggering the checkable action flips its tick just as a click would, and the column has to
    // appear at once, behind the others.
    zero->trigger();
    EXPECT_EQ(turnoverShownCaptions(sales).last(), caption);
    const int column = sales.Model->fieldIndex(QStringLiteral("kosztzero"));
    // The column counts sale lines whose cost is zero: the gift has one such line, the hammer,
    // with a cost of 8, has none.
    EXPECT_EQ(GridCellText(sales.View, rowOfId(sales, gift), column), QStringLiteral("1"));
    EXPECT_EQ(GridCellText(sales.View, rowOfId(sales, hammer), column), QStringLiteral("0"));
    FitInsideScreen(&report, QSize(1100, 560));
    processEvents(50);
    // Shown as the last column of a window narrower than the grid, its
    // caption is whole (the grid scrolls to it), not cut at the edge.
    QHeaderView* header = sales.View->horizontalHeader();
    EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption) + 8);
    sales.View->horizontalScrollBar()->setValue(sales.View->horizontalScrollBar()->maximum());
    processEvents(20);
    grabToPng(&report, QStringLiteral("RaportObrotTowarForm_kosztzero"));

    // The choice outlives the views' reopening; the group view has no such
    // column and no chooser.
    report.edtFiltr->setText(QStringLiteral("*"));
    EXPECT_TRUE(turnoverShownCaptions(sales).contains(caption));
    EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption) + 8);
    // The chooser is built anew, so its tick shows the state the grid keeps and not one left over
    // in the first menu.
    std::unique_ptr<QMenu> again(sales.ColumnChooserMenu(nullptr));
    EXPECT_TRUE(again->actions().last()->isChecked());
    again->actions().last()->trigger();
    EXPECT_FALSE(turnoverShownCaptions(sales).contains(caption));
    // Its columns fit again: the last one fills the window as before.
    EXPECT_TRUE(header->stretchLastSection());
    EXPECT_FALSE(turnoverShownCaptions(*report.Grid(TTurnoverView::SalesByGroup)).contains(caption));
}

TEST_F(TurnoverWindows, RowActionsWorkOnlyInTheGoodsSalesViewWithRowsAndTheFilterReopensAllViews)
{
    fixture();
    TRaportObrotTowarForm report(nullptr, 0);
    run(report);
    const QList<QAction*> rowActions = {report.actDokumentySprzedazy, report.actWydaniaCenyZakupu,
                                        report.actObrotMagazynowy};
    for (QAction* a : rowActions)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // View 0, sales by goods, was checked just above, so the loop starts at 1. The index of the
    // combo box and the value of TTurnoverView have to name the same view.
    for (int v = 1; v < TurnoverViewCount; ++v) {
        report.cmbDetail->setCurrentIndex(v);
        EXPECT_EQ(report.ActiveGrid(), report.Grid(TTurnoverView(v)));
        for (QAction* a : rowActions)
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString() << " in view " << v;
    }
    report.cmbDetail->setCurrentIndex(0);
    EXPECT_TRUE(report.actDokumentySprzedazy->isEnabled());

    const int dialogsBefore = dialogs.seen;
    // "*" takes the "M", "ł" stands for itself, "?" takes the "o" and "t" follows; the rest of
    // "Młotek" may be left over. "Piła" has its "ł" but no "t" two places on.
    report.edtFiltr->setText(QStringLiteral("*ł?t"));
    EXPECT_EQ(report.Grid(TTurnoverView::SalesByGoods)->RowCount(), 1);
    EXPECT_EQ(report.Grid(TTurnoverView::IssuesByGoods)->RowCount(), 1) << "every view follows the filter";
    // A filter that matches nothing leaves the query open with no rows. The row actions and the
    // export therefore have to depend on the rows, not just on the grid being open.
    report.edtFiltr->setText(QStringLiteral("nic takiego"));
    EXPECT_TRUE(report.Grid(TTurnoverView::SalesByGoods)->IsOpen());
    for (QAction* a : rowActions)
        EXPECT_FALSE(a->isEnabled()) << "an empty query: " << a->text().toStdString();
    EXPECT_FALSE(report.actExport->isEnabled());
    report.btnFiltrClear->click();
    EXPECT_EQ(report.Grid(TTurnoverView::SalesByGoods)->RowCount(), 4);
    EXPECT_EQ(dialogs.seen, dialogsBefore) << "the filter asks nothing";
}

TEST_F(TurnoverWindows, TheGroupFilterNarrowsTheGridToTheTickedGroups)
{
    fixture();
    TRaportObrotTowarForm report(nullptr, 0);
    run(report);
    TReportGrid& sales = *report.Grid(TTurnoverView::SalesByGoods);
    QStringList offered;
    QString caption;
    // ChooseColumnFilter() blocks in the dialog's own event loop, so the answer is queued
    // beforehand and runs inside that loop. The captured locals are still alive then, because the
    // call returns only after the dialog has closed.
    QTimer::singleShot(0, [&] {
        TInputListForm* f = CurrentInputListForm();
        ASSERT_NE(f, nullptr);
        caption = f->windowTitle();
        for (int i = 0; i < f->chkList->count(); ++i) {
            offered << f->chkList->item(i)->text();
            if (f->chkList->item(i)->text() == QStringLiteral("Narzędzia"))
                f->chkList->item(i)->setCheckState(Qt::Checked);
        }
        grabToPng(f, QStringLiteral("InputListForm"));
        f->btnOK->click();
    });
    sales.ChooseColumnFilter(QStringLiteral("GRUPA"));
    EXPECT_EQ(caption, QStringLiteral("Wybór grupy towarów"));
    // Only the groups that goods belong to are offered, in alphabetical order; the gift without a
    // group adds no entry. Ticking the tools leaves 20 + 50 = 70 net.
    EXPECT_EQ(offered, QStringList({QStringLiteral("Chemia"), QStringLiteral("Narzędzia")}));
    ASSERT_EQ(sales.RowCount(), 2);
    EXPECT_EQ(sales.FooterText(QStringLiteral("WARTOSCNETTO")), QStringLiteral("70,00"));
    EXPECT_GE(rowOfId(sales, saw), 0);
    EXPECT_GE(rowOfId(sales, hammer), 0);

    // The filter outlives a reopening; Cancel keeps it; "all" drops it.
    report.edtFiltr->setText(QStringLiteral("o"));
    EXPECT_EQ(sales.RowCount(), 1) << "Młotek";
    report.edtFiltr->clear();
    QTimer::singleShot(0, [] { CurrentInputListForm()->btnCancel->click(); });
    sales.ChooseColumnFilter(QStringLiteral("GRUPA"));
    EXPECT_EQ(sales.ColumnFilter(QStringLiteral("GRUPA")), QStringList({QStringLiteral("Narzędzia")}));
    // An empty list of groups means no filter at all, not a filter that lets nothing through, so
    // the four goods come back.
    sales.SetColumnFilter(QStringLiteral("GRUPA"), {});
    EXPECT_EQ(sales.RowCount(), 4);
}

TEST_F(TurnoverWindows, RowsOpenTheirDetailByKindAndModeButGoodsWithoutAGroupOpenNothing)
{
    fixture();
    std::vector<QVariantMap> opened;
    // For the scope of this object the detail window's factory is replaced by one that only keeps
    // the values handed to it. It returns an empty window, so the test reads the arguments without
    // opening a form.
    TScopedWindow stub(QStringLiteral("ShowRaportObrotTowarDetailForm"),
                       TReportWindowFactory([&](const TReportWindowInputs& In) {
                           opened.push_back(In.Values);
                           return TWindow();
                       }));
    TRaportObrotTowarForm report(nullptr, 0);
    run(report);
    TReportGrid& groups = *report.Grid(TTurnoverView::SalesByGroup);
    report.OpenDetail(TTurnoverView::SalesByGroup, rowOfId(groups, -1));
    EXPECT_TRUE(opened.empty()) << "goods without a group";
    report.OpenDetail(TTurnoverView::SalesByGroup, rowOfId(groups, tools));
    report.OpenDetail(TTurnoverView::IssuesByGoods, rowOfId(*report.Grid(TTurnoverView::IssuesByGoods), glue));
    TReportGrid& sales = *report.Grid(TTurnoverView::SalesByGoods);
    // The action takes no row of its own but works on the current one, so the hammer has to be
    // selected before it is triggered.
    sales.View->setCurrentIndex(sales.Model->index(rowOfId(sales, hammer), 0));
    report.actDokumentySprzedazy->trigger();
    // The row without a group added nothing, which leaves three entries in the order of the calls:
    // the tools, the glue, the hammer. They are read back by that position, so the count is
    // asserted first.
    ASSERT_EQ(opened.size(), 3u);
    const TTurnoverDetailArgs group = TTurnoverDetailArgs::FromValues(opened[0]);
    EXPECT_EQ(group.Kind, TTurnoverKind::Sales);
    EXPECT_FALSE(group.GoodsMode);
    EXPECT_EQ(group.Id, tools);
    EXPECT_EQ(group.Name, QStringLiteral("Narzędzia"));
    EXPECT_EQ(group.DateFrom.date(), QDate(2031, 3, 1));
    EXPECT_EQ(group.DateTo.date(), QDate(2031, 3, 31));
    EXPECT_EQ(group.CustomerFragment, QStringLiteral(", kontrahent: <Wszyscy>"));
    const TTurnoverDetailArgs issues = TTurnoverDetailArgs::FromValues(opened[1]);
    EXPECT_EQ(issues.Kind, TTurnoverKind::Issues);
    EXPECT_TRUE(issues.GoodsMode);
    EXPECT_EQ(issues.Name, QStringLiteral("Klej"));
    const TTurnoverDetailArgs goods = TTurnoverDetailArgs::FromValues(opened[2]);
    EXPECT_EQ(goods.Id, hammer);
    EXPECT_EQ(goods.Kind, TTurnoverKind::Sales);
}

TEST_F(TurnoverWindows, TheDialogRemembersWarehouseAndSalespersonAndKeepsCustomerAndGroupApart)
{
    fixture();
    const int gone = md().warehouse(QStringLiteral("Zlikwidowany"));
    const int seller = md().user(QStringLiteral("handlowiec"), QStringLiteral("Jan"), QStringLiteral("Zając"));
    const int wholesale = customerGroup(QStringLiteral("Hurt"));
    // Both values are stored before the dialog opens, and the warehouse is deleted only after its
    // id has been stored. The dialog thus meets an id that no row has any more.
    WriteRegInt(key(), TRaportObrotTowarowParamForm::WarehouseValue(), gone);
    WriteRegInt(key(), TRaportObrotTowarowParamForm::SalespersonValue(), seller);
    exec(QStringLiteral("DELETE FROM MAGAZYN WHERE ID = :M"), {gone});

    TRaportObrotTowarForm report(nullptr, 0);
    // The starting values are ones the checks below would reject, so the test also fails if the
    // dialog never runs the callback: 0 means all warehouses, hence -1 here, and the flag starts
    // as true.
    int shownWarehouse = -1;
    int shownSeller = -1;
    bool okWhileEmpty = true;
    run(report, [&](TRaportObrotTowarowParamForm& d) {
        shownWarehouse = d.cmbMagazyn->currentData().toInt();
        shownSeller = d.cmbHandlowiec->currentData().toInt();
        EXPECT_FALSE(d.edtKontrahent->isEnabled());
        EXPECT_FALSE(d.cmbGrupaFirm->isEnabled());
        d.ChkKontrahent->setChecked(true);
        EXPECT_TRUE(d.edtKontrahent->isEnabled());
        // The customer is really filled in before the group's box is ticked, so the CustomerId of
        // 0 checked later shows that the choice was dropped and not that it was never made.
        d.SetCustomerId(TRaportObrotTowarowParamForm::CustomerValue(), customer);
        d.ChkGrupaFirm->setChecked(true);
        EXPECT_FALSE(d.ChkKontrahent->isChecked()) << "the boxes exclude each other";
        EXPECT_FALSE(d.edtKontrahent->isEnabled());
        EXPECT_TRUE(d.cmbGrupaFirm->isEnabled());
        d.SetLookupId(TRaportObrotTowarowParamForm::CustomerGroupValue(), wholesale);
        // With index -1 nothing is chosen, unlike the entry for all salespeople. The button's
        // state is read in that moment, and the seller is put back so that the dialog can be
        // accepted.
        d.cmbHandlowiec->setCurrentIndex(-1);
        okWhileEmpty = d.btnOK->isEnabled();
        d.SetLookupId(TRaportObrotTowarowParamForm::SalespersonValue(), seller);
        d.resize(d.sizeHint());
        grabToPng(&d, QStringLiteral("RaportObrotTowarowParamForm"));
        EXPECT_EQ(untidyPlaces(&d), QStringList());
    });
    EXPECT_EQ(shownWarehouse, 0) << "a warehouse deleted since comes back as all";
    EXPECT_EQ(shownSeller, seller);
    EXPECT_FALSE(okWhileEmpty) << "\"Wykonaj\" waits for a salesperson";
    EXPECT_EQ(report.WarehouseId, 0);
    EXPECT_EQ(report.WarehouseFragment, QStringLiteral("wszystkie magazyny"));
    EXPECT_EQ(report.SalespersonId, seller);
    EXPECT_EQ(report.SalespersonName, QStringLiteral("Zając Jan"));
    EXPECT_EQ(report.SalespersonFragment, QStringLiteral(", handlowiec: Zając Jan"));
    EXPECT_EQ(report.CustomerId, 0) << "the group was ticked last";
    EXPECT_EQ(report.CustomerFragment, QString());
    EXPECT_EQ(report.CustomerGroupId, wholesale);
    EXPECT_EQ(report.CustomerGroupFragment, QStringLiteral(", grupa firm: Hurt"));
    // The run stores 0 over the id of the deleted warehouse. For the customer group the default of
    // -1 comes back, which shows that nothing was written for it.
    EXPECT_EQ(ReadRegInt(key(), TRaportObrotTowarowParamForm::WarehouseValue(), -1), 0);
    EXPECT_EQ(ReadRegInt(key(), TRaportObrotTowarowParamForm::CustomerGroupValue(), -1), -1)
        << "the group is not remembered";
}

TEST_F(TurnoverWindows, TheDetailListsTheLinesWithTheirCountAndOpensTheirDocuments)
{
    fixture();
    // A line of no value counts among the lines.
    const int free = md().invoice({.customer = customer, .date = QStringLiteral("2031-03-09 10:00"),
                                   .number = QStringLiteral("F/0")});
    md().invoiceLine(free, {.goods = hammer, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("0.00")});
    // With this correction the hammer has three lines: 2 pieces for 20, 1 for nothing, and -1 for
    // -10. That gives the footers below: 3 lines, a quantity of 2 and 10 net.
    const int kfs = correction(hammerSale.Invoice, customer, hammer, QStringLiteral("-1"), QStringLiteral("-10.00"),
                               QStringLiteral("2031-03-20 10:00"), QStringLiteral("1"), QStringLiteral("10.00"));

    TTurnoverDetailArgs args;
    args.Kind = TTurnoverKind::Sales;
    args.Id = hammer;
    args.Name = QStringLiteral("Młotek");
    args.DateFrom = QDateTime(QDate(2031, 3, 1), QTime(0, 0));
    // The end is the last second of the day, so documents of 31 March are still inside the period.
    args.DateTo = QDateTime(QDate(2031, 3, 31), QTime(23, 59, 59));
    args.CustomerFragment = QStringLiteral(", kontrahent: <Wszyscy>");
    args.CustomerGroupFragment = QStringLiteral(", wszystkie grupy");
    TRaportObrotTowarDetailForm form(nullptr, 0);
    // The arguments go through ToValues() and FromValues(), the form in which the report passes
    // them to the detail window, so a field lost on the way would show in the captions below.
    form.Execute(TTurnoverDetailArgs::FromValues(args.ToValues()));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Szczegółowa sprzedaż towaru"));
    EXPECT_EQ(form.LevelCaption(), QStringLiteral("Szczegółowa sprzedaż towaru: „Młotek”\r\nza okres od 2031-03-01 do "
                                                  "2031-03-31, wszyscy pracownicy, kontrahent: <Wszyscy>, wszystkie grupy"));
    TReportGrid& g = *form.gridDetail;
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.FooterText(QStringLiteral("TRESC")), QStringLiteral("3 pozycji"));
    EXPECT_EQ(g.FooterText(QStringLiteral("WARTOSCNETTO")), QStringLiteral("10,00"));
    EXPECT_EQ(g.FooterText(QStringLiteral("ILOSC")), QStringLiteral("2,000"));
    EXPECT_EQ(g.Value(0, QStringLiteral("NABYWCA_OPIS")).toString(), QStringLiteral("Zielony"));
    form.show();
    FitInsideScreen(&form, QSize(900, 520));
    processEvents(50);
    grabToPng(&form, QStringLiteral("RaportObrotTowarDetailForm"));
    EXPECT_EQ(untidyPlaces(&form), QStringList());

    RecordingOpener opener;
    // The lines are dated 5, 9 and 20 March and the list runs by date, so row 2 is the correction.
    // It has to open as its own document, not as the invoice it corrects.
    form.OpenRow(2);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 5);
    EXPECT_EQ(opener.requests[0].DocumentId, kfs);
    EXPECT_TRUE(opener.requests[0].Modal);

    // The group mode names the group.
    args.GoodsMode = false;
    // The same form is executed again with other arguments, so its title and caption have to be
    // made anew and keep nothing of the hammer.
    args.Id = tools;
    args.Name = QStringLiteral("Narzędzia");
    args.Kind = TTurnoverKind::Receipts;
    args.SalespersonId = 5;
    args.SalespersonName = QStringLiteral("Nowak Anna");
    form.Execute(args);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Szczegółowe przyjęcia magazynowe towarów z grupy"));
    EXPECT_TRUE(form.LevelCaption().contains(QStringLiteral(", pracownik: Nowak Anna,")));
}

TEST_F(TurnoverWindows, TheIssueCostListsShowThePurchasePricesAndOpenTheIssue)
{
    fixture();
    TListKosztyWydaniaDoFakturyForm list(nullptr);
    list.SetInvoice(hammerSale.Invoice);
    list.show();
    processEvents(50);
    ASSERT_EQ(list.gridTowary->RowCount(), 1);
    // The two hammers sold came from one receipt at 4.00, so a single quantity and price is
    // listed.
    EXPECT_EQ(list.gridTowary->Value(0, QStringLiteral("ZAKUP")).toString(), QStringLiteral("2 x 4.00"));
    EXPECT_FALSE(list.btnOK->isVisible());
    EXPECT_EQ(list.btnCancel->text(), QStringLiteral("Zamknij"));
    grabToPng(&list, QStringLiteral("ListKosztyWydaniaDoFakturyForm"));
    RecordingOpener opener;
    emit list.gridTowary->RowActivated(0);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 11);
    // The list was opened for the invoice, but its row leads to the warehouse issue, which is the
    // document that carries the cost.
    EXPECT_EQ(opener.requests[0].DocumentId, hammerSale.Issue);

    // The report's "Wydania i ceny zakupu" for the focused goods.
    TRaportObrotTowarForm report(nullptr, 0);
    run(report);
    TReportGrid& sales = *report.Grid(TTurnoverView::SalesByGoods);
    sales.View->setCurrentIndex(sales.Model->index(rowOfId(sales, hammer), 0));
    QString caption;
    int rows = -1;
    // The action opens a modal list and returns only once it is closed. The queued lambda reads
    // the list from inside its event loop and then closes it; rows starts at -1 so that an unread
    // list differs from an empty one.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TListKosztyWydaniaDoTowaruForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        caption = f->windowTitle();
        rows = f->gridTowary->RowCount();
        f->btnCancel->click();
    });
    report.actWydaniaCenyZakupu->trigger();
    EXPECT_EQ(caption, QStringLiteral("Koszty wydania towarów do faktury Młotek, M1"));
    EXPECT_EQ(rows, 1);
}

} // namespace
