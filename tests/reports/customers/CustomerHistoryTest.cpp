// The goods issued to and received from one customer, each test inside a
// transaction rolled back at its end.

#include "reports/customers/KlientHistoria.h"
#include "tests/reports/base/ReportFixture.h"
#include "tests/support/RecordingOpener.h"

#include "ui/OkresPanel.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

using namespace kel::test;

namespace {

// Drives the issue and receipt history windows the way a user would. A test inserts documents
// through md(), builds the form for one customer id, lets showMarch set the period and then reads
// the rows of gridHistoria. The documents have to exist before showMarch applies the period,
// because the grid keeps what it has read until actOdswiez is triggered. Opening a document is
// checked through the requests collected by a RecordingOpener.
class CustomerHistory : public RolledBackReportFixture {
protected:
    void registerWindows() override { RegisterCustomerHistoryWindows(); }

    // Shows the window and sets its period to March 2031.
    static void showMarch(TKlientHistoriaForm& Form)
    {
        Form.show();
        processEvents();
        Form.OkresPanel->SetCRokChecked(false);
        Form.OkresPanel->SetCOkresChecked(true);
        Form.OkresPanel->SetCDataOdValue(QDate(2031, 3, 1));
        Form.OkresPanel->SetCDataDoValue(QDate(2031, 3, 31));
        // Apply comes last, after the period kind and both dates are set, so the list is read for
        // the finished period and not for a half-set one.
        Form.OkresPanel->Apply();
    }
};

TEST_F(CustomerHistory, ACustomerWithoutIssuesShowsAnEmptyListWithEveryActionOff)
{
    const int customer = md().customer({.name = QStringLiteral("Bez wydań sp. z o.o."), .shortName = QStringLiteral("Bez wydań")});
    TKlientWydaniaForm form(nullptr, customer);
    // The title uses the short name, not the full company name given beside it.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Wydania towaru: Bez wydań"));
    showMarch(form);
    EXPECT_TRUE(form.gridHistoria->IsOpen());
    // The grid is open yet has no rows, so an empty result is told apart from a query that was not
    // run.
    EXPECT_EQ(form.gridHistoria->RowCount(), 0);
    // With no rows even the refresh and reset actions are off, not just those that need a current
    // row.
    for (QAction* a : {form.actOtworz, form.actDrukuj, form.actExport, form.actOdswiez, form.actResetuj})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(form.lblOkres->text(), QStringLiteral("za okres od 2031-03-01 do 2031-03-31"));
    EXPECT_TRUE(WindowRegistered(QStringLiteral("ShowKlientWydaniaForm")));
    EXPECT_TRUE(WindowRegistered(QStringLiteral("ShowKlientPrzyjeciaForm")));
}

TEST_F(CustomerHistory, AnIssueWithoutLinesIsListedOnceAndItsFlagClearsOnceInvoiced)
{
    const int customer = md().customer({.shortName = QStringLiteral("Odbiorca H")});
    const int mag = md().warehouse(QStringLiteral("Historia"));
    const int item = md().goods({.name = QStringLiteral("Śruba"), .symbol = QStringLiteral("S1")});
    // Half a second before midnight on the last day: the period has to cover the whole of 31
    // March, so a bound at 00:00 or 23:59:59 of that day would lose this issue.
    const int wz = md().issue({.warehouse = mag, .date = QStringLiteral("2031-03-31 23:59:59.5"),
                               .number = QStringLiteral("W/9"), .customer = customer});
    md().issueLine(wz, item, QStringLiteral("4"));
    md().issueLine(wz, item, QStringLiteral("1"));
    // Inserted after W/9 but dated earlier, which lets the row order below show that rows do not
    // follow the order of creation.
    const int empty = md().issue({.warehouse = mag, .date = QStringLiteral("2031-03-02 10:00"),
                                  .number = QStringLiteral("W/8"), .customer = customer});
    // Another customer's issue and one of the next month stay out.
    md().issue({.warehouse = mag, .date = QStringLiteral("2031-03-05 10:00"), .customer = md().customer()});
    // Midnight on 1 April is the first moment outside the period, the counterpart of the
    // 23:59:59.5 above.
    md().issue({.warehouse = mag, .date = QStringLiteral("2031-04-01 00:00"), .customer = customer});

    TKlientWydaniaForm form(nullptr, customer);
    showMarch(form);
    TReportGrid& g = *form.gridHistoria;
    // One row for the issue without lines and one for each of the two lines of W/9, although both
    // lines hold the same goods.
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Value(0, QStringLiteral("WZID")).toInt(), empty);
    EXPECT_TRUE(g.Value(0, QStringLiteral("TOWAR")).isNull());
    EXPECT_TRUE(g.Value(0, QStringLiteral("ILOSC")).isNull());
    EXPECT_EQ(g.Value(1, QStringLiteral("TOWAR")).toString(), QStringLiteral("Śruba"));
    EXPECT_TRUE(g.Value(1, QStringLiteral("FS")).toBool());
    EXPECT_TRUE(form.actOtworz->isEnabled());
    grabToPng(&form, QStringLiteral("KlientWydaniaForm"));

    const int fs = md().invoice({.customer = customer});
    // The link row alone marks the issue as invoiced; neither the issue nor its lines are changed.
    exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {wz, fs});
    EXPECT_TRUE(g.Value(1, QStringLiteral("FS")).toBool()) << "nothing changes before the refresh";
    form.actOdswiez->trigger();
    EXPECT_FALSE(g.Value(1, QStringLiteral("FS")).toBool());
    // Rows 1 and 2 belong to the same issue, so one link clears the flag on both, while row 0 is
    // another issue and keeps it.
    EXPECT_FALSE(g.Value(2, QStringLiteral("FS")).toBool());
    EXPECT_TRUE(g.Value(0, QStringLiteral("FS")).toBool());
}

TEST_F(CustomerHistory, TheReceiptHistoryListsTheSuppliersReceiptsAndOpensThemAsReceipts)
{
    const int supplier = md().customer({.shortName = QStringLiteral("Dostawca H"), .supplier = true});
    const int mag = md().warehouse(QStringLiteral("Historia P"));
    const int item = md().goods({.name = QStringLiteral("Wkręt"), .symbol = QStringLiteral("K1")});
    const int pz = md().receipt({.warehouse = mag, .date = QStringLiteral("2031-03-10 08:00"),
                                 .number = QStringLiteral("P/5"), .supplier = supplier});
    md().receiptLine(pz, item, QStringLiteral("3"));

    TKlientPrzyjeciaForm form(nullptr, supplier);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Przyjęcia towaru: Dostawca H"));
    showMarch(form);
    ASSERT_EQ(form.gridHistoria->RowCount(), 1);
    // The flag is set because no purchase invoice was entered for this receipt.
    EXPECT_TRUE(form.gridHistoria->Value(0, QStringLiteral("FZ")).toBool());
    EXPECT_EQ(form.PrintTitle(), QStringLiteral("Historia przyjęć dla kontrahenta:\r\nDostawca H"));

    // Has to exist before the action is triggered in order to collect the request.
    RecordingOpener opener;
    form.actOtworz->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    // Type 10 stands for a receipt here, where the goods sold tests expect 11 for an issue.
    EXPECT_EQ(opener.requests[0].WindowType, 10);
    EXPECT_EQ(opener.requests[0].DocumentId, pz);
}

} // namespace
