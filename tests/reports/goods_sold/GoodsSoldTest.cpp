// The goods sold from warehouse issues report and its dialog, each test
// inside a transaction rolled back at its end.

#include "reports/goods_sold/RaportSprzedazTowarow.h"
#include "tests/reports/base/ReportFixture.h"
#include "tests/support/RecordingOpener.h"

#include "core/MirtSettings.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

using namespace kel::test;

namespace {

// Runs the goods sold report over a small set of issues and checks its rows, filter, stored
// choices and the documents it opens. fixture() inserts the documents and keeps their ids in the
// members; run() then queues the dialog answer, shows the report and waits for its first result.
// The dialog keeps its choices in the registry, outside the rolled-back transaction, so SetUp
// writes known values there before each test.
class GoodsSold : public RolledBackReportFixture {
protected:
    void SetUp() override
    {
        RolledBackReportFixture::SetUp();
        // A skip in the base SetUp does not end this one, so it has to be checked before going on.
        if (IsSkipped())
            return;
        // The dialog writes its choice back under this key, so without a fixed value here one
        // test's warehouses would carry over into the next.
        WriteRegString(key(), TRaportSprzedazTowarowParamForm::WarehouseIdsValue(), QStringLiteral("*"));
        WriteRegInt(key(), TRaportSprzedazTowarowParamForm::ProfileIdValue(), 0);
    }
    void registerWindows() override { RegisterGoodsSoldReportWindows(); }
    static QString key() { return QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportSprzedazTowarowParamForm"); }

    // The first dialog, for March 2031; Before may change the warehouses.
    void run(TRaportSprzedazTowarowForm& R, std::function<void(TRaportSprzedazTowarowParamForm&)> Before = {})
    {
        // The extra step runs after the period is chosen and before the dialog is accepted. It is
        // captured by value since the lambda is called later, and tested because the default
        // std::function is empty and calling it would throw.
        dialogs.next(true, [Before](TReportParamDialog& d) {
            choosePeriod(d, QDate(2031, 3, 1), QDate(2031, 3, 31));
            if (Before)
                Before(static_cast<TRaportSprzedazTowarowParamForm&>(d));
        });
        R.show();
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    // Sets the state of each entry, so warehouses not in Ids are unticked and the result does not
    // depend on what was ticked before. The id is kept in the item's UserRole data; an id not in
    // the list is ignored.
    static void tick(TRaportSprzedazTowarowParamForm& D, const QList<int>& Ids)
    {
        for (int i = 0; i < D.lstMagazyny->count(); ++i) {
            QListWidgetItem* item = D.lstMagazyny->item(i);
            item->setCheckState(Ids.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
        }
    }

    // Two warehouses; an invoiced issue of "Młotek" (2 at 10.00, cost 2 x
    // 4.00) and a not invoiced one of "Wiertarka" from the first, and an
    // issue from the second.
    void fixture()
    {
        magA = md().warehouse(QStringLiteral("Sprzedaż A"));
        magB = md().warehouse(QStringLiteral("Sprzedaż B"));
        hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
        drill = md().goods({.name = QStringLiteral("Wiertarka"), .symbol = QStringLiteral("W1")});
        const int customer = md().customer();
        fs = md().invoice({.customer = customer, .date = QStringLiteral("2031-03-10 12:00"),
                           .number = QStringLiteral("F/1")});
        // The returned line id is handed to issueLine below, and that link is what makes the issue
        // invoiced.
        const int line = md().invoiceLine(fs, {.goods = hammer, .qty = QStringLiteral("2"),
                                               .netPrice = QStringLiteral("10.00")});
        wzInvoiced = md().issue({.warehouse = magA, .date = QStringLiteral("2031-03-10 12:00"),
                                 .number = QStringLiteral("W/1"), .customer = customer});
        exec(QStringLiteral("UPDATE WZ SET IDX = 1 WHERE ID = :ID"), {wzInvoiced});
        issueCost(md().issueLine(wzInvoiced, hammer, QStringLiteral("2"), line), hammer, QStringLiteral("2"),
             QStringLiteral("4.00"));
        // A tenth of a second before the period's last midnight, so the whole of 31 March has to
        // be covered for this row to appear.
        wzOpen = md().issue({.warehouse = magA, .date = QStringLiteral("2031-03-31 23:59:59.9"),
                             .number = QStringLiteral("W/2"), .customer = customer});
        exec(QStringLiteral("UPDATE WZ SET IDX = 2 WHERE ID = :ID"), {wzOpen});
        // No invoice line is passed, so the row has a cost of 50.00 but no sale.
        issueCost(md().issueLine(wzOpen, drill, QStringLiteral("1")), drill, QStringLiteral("1"), QStringLiteral("50.00"));
        const int other = md().issue({.warehouse = magB, .date = QStringLiteral("2031-03-12 12:00"),
                                      .number = QStringLiteral("W/3"), .customer = customer});
        exec(QStringLiteral("UPDATE WZ SET IDX = 3 WHERE ID = :ID"), {other});
        // Lies within the period, so only the choice of warehouse can keep it out of a report.
        issueCost(md().issueLine(other, hammer, QStringLiteral("5")), hammer, QStringLiteral("5"), QStringLiteral("4.00"));
    }
    int magA = 0, magB = 0, hammer = 0, drill = 0, fs = 0, wzInvoiced = 0, wzOpen = 0;
};

TEST_F(GoodsSold, AnIssueWithoutInvoiceIsRedWithoutSaleAndTheFilterNarrowsWithoutTheDialog)
{
    fixture();
    TRaportSprzedazTowarowForm report(nullptr, 0);
    run(report, [&](TRaportSprzedazTowarowParamForm& d) { tick(d, {magA}); });
    TReportGrid& g = *report.gridRaport;
    // Of the three issues the one from the second warehouse drops out.
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Value(0, QStringLiteral("TOWAR_NAZWA")).toString(), QStringLiteral("Młotek"));
    // Cost is 2 x 4.00 = 8.00 and the sale 2 x 10.00 = 20.00, both for the whole line and not per
    // piece.
    EXPECT_EQ(g.Value(0, QStringLiteral("WARTOSCNETTO_ZAKUP")).toString(), QStringLiteral("8.00"));
    EXPECT_EQ(g.Value(0, QStringLiteral("WARTOSCNETTO_SPRZEDAZ")).toString(), QStringLiteral("20.00"));
    EXPECT_FALSE(g.Value(0, QStringLiteral("FS_NUMER")).toString().isEmpty());
    // An invalid foreground means the view's normal text colour; only the row without an invoice
    // gets one of its own.
    EXPECT_FALSE(g.Model->data(g.Model->index(0, 0), Qt::ForegroundRole).isValid());

    EXPECT_EQ(g.Value(1, QStringLiteral("TOWAR_NAZWA")).toString(), QStringLiteral("Wiertarka"));
    EXPECT_TRUE(g.Value(1, QStringLiteral("FS_NUMER")).isNull());
    EXPECT_TRUE(g.Value(1, QStringLiteral("WARTOSCNETTO_SPRZEDAZ")).isNull());
    EXPECT_EQ(g.Model->data(g.Model->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // 62 is the length of the expected text, its double space included, and cuts off the rest of
    // the audit entry. The two have to be changed together.
    EXPECT_EQ(lastAudit().left(62), QStringLiteral("Raport sprzedanych towarów dla wydań z magazynu  - ZESTAWIENIA"));
    grabToPng(&report, QStringLiteral("RaportSprzedazTowarowForm"));

    const int dialogsBefore = dialogs.seen;
    // Matches regardless of case, and setting the text is enough to narrow the rows.
    report.edtFiltr->setText(QStringLiteral("wIERT"));
    ASSERT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Value(0, QStringLiteral("TOWAR_NAZWA")).toString(), QStringLiteral("Wiertarka"));
    report.edtFiltr->setText(QStringLiteral("%"));
    EXPECT_EQ(g.RowCount(), 0) << "a typed % is a character, not a wildcard";
    // The counter is unchanged, so neither filter brought the parameter dialog up again.
    EXPECT_EQ(dialogs.seen, dialogsBefore);
}

TEST_F(GoodsSold, NoWarehouseCheckedGivesAnEmptyReport)
{
    fixture();
    TRaportSprzedazTowarowForm report(nullptr, 0);
    run(report, [](TRaportSprzedazTowarowParamForm& d) { d.lstMagazyny->actOdznacz->trigger(); });
    // An empty list means no warehouse, not all of them, although issues exist in the period.
    EXPECT_TRUE(report.WarehouseIds.isEmpty());
    EXPECT_TRUE(report.gridRaport->IsOpen());
    EXPECT_EQ(report.gridRaport->RowCount(), 0);
    // Without a row there is no issue to open.
    EXPECT_FALSE(report.actDokumentWydania->isEnabled());
}

TEST_F(GoodsSold, TheStoredWarehousesComeBackThoughTheDialogFirstTicksAll)
{
    fixture();
    TRaportSprzedazTowarowForm report(nullptr, 0);
    run(report, [&](TRaportSprzedazTowarowParamForm& d) { tick(d, {magB}); });
    // The choice goes two ways: into the report's own list and, as text, into the registry.
    EXPECT_EQ(report.WarehouseIds, TIntegerDynArray({magB}));
    EXPECT_EQ(ReadRegString(key(), TRaportSprzedazTowarowParamForm::WarehouseIdsValue(), QString()),
              QString::number(magB));

    std::unique_ptr<TRaportSprzedazTowarowParamForm> again(new TRaportSprzedazTowarowParamForm(nullptr));
    again->SetValues(QStringLiteral("Raport"), {});
    // SetValues fills the list with everything ticked, and only LoadSettings then narrows it to
    // the stored ids. In the reverse order the ticks from SetValues would win.
    EXPECT_EQ(again->CheckedWarehouses().size(), again->lstMagazyny->count()) << "filled with all ticked";
    again->LoadSettings();
    EXPECT_EQ(again->CheckedWarehouses(), TIntegerDynArray({magB}));
}

TEST_F(GoodsSold, TheRowsOpenTheirIssueAndTheirInvoiceWithTheInvoicesKind)
{
    fixture();
    exec(QStringLiteral("UPDATE FS SET B_PROFORMA = true WHERE ID = :ID"), {fs});
    TRaportSprzedazTowarowForm report(nullptr, 0);
    run(report, [&](TRaportSprzedazTowarowParamForm& d) { tick(d, {magA}); });
    ASSERT_EQ(report.gridRaport->RowCount(), 2);
    // The open actions work on the current row, here the invoiced "Młotek".
    report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(0, 2));

    RecordingOpener opener;
    report.actDokumentWydania->trigger();
    report.actDokumentSprzedazy->trigger();
    // Changed after the report was read and without a refresh. The next request still carries the
    // new kind, so it is looked up when the invoice is opened and not taken from the grid.
    exec(QStringLiteral("UPDATE FS SET B_PROFORMA = false, B_ZALICZKA = true WHERE ID = :ID"), {fs});
    report.actDokumentSprzedazy->trigger();
    ASSERT_EQ(opener.requests.size(), 3u);
    EXPECT_EQ(opener.requests[0].WindowType, 11);
    EXPECT_EQ(opener.requests[0].DocumentId, wzInvoiced);
    EXPECT_TRUE(opener.requests[0].InTransaction);
    EXPECT_EQ(opener.requests[1].WindowType, 3);
    EXPECT_EQ(opener.requests[1].DocumentId, fs);
    // The same window type 3 serves both kinds, and the parameter tells them apart: 36 while
    // B_PROFORMA is set, 37 once B_ZALICZKA is.
    EXPECT_EQ(opener.requests[1].Params, QVariantList({36}));
    EXPECT_EQ(opener.requests[2].Params, QVariantList({37}));

    // The issue without invoice has no invoice to open.
    report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(1, 2));
    report.actDokumentSprzedazy->trigger();
    // Still the three requests from before: triggering the action on this row sends nothing.
    EXPECT_EQ(opener.requests.size(), 3u);
}

} // namespace
