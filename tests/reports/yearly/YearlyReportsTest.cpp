// The yearly sales reports and the goods demand report: their statements
// against a company database (rolled back after each case), then the
// windows as the document opener makes them, on transaction connections of
// their own (over rows written for the test's own year), with their year
// dialogs, banded grids, printout and export.

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "core/MirtTransactions.h"
#include "platform/report/ReportTemplate.h"
#include "reports/yearly/RaportRocznie.h"
#include "reports/yearly/RaportRocznieParam.h"
#include "reports/yearly/RaportZapotrzebowanie.h"
#include "reports/yearly/YearlyQueries.h"
#include "reports/yearly/YearlyReportWindows.h"
#include "tests/reports/turnover/TurnoverFixture.h"
#include "ui/BandedHeader.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/ReportPreview.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

using namespace kel::test;
using namespace kel::yearly;

namespace {

// ---- the statements

class YearlyQueries : public TurnoverFixture {
protected:
    // Runs the customer statement for one calendar year. Group 0 stands for all customers, another
    // value limits the rows to the members of that group.
    TTurnoverRows customerYear(int Year, int Group)
    {
        return rows(CustomerYearSql(), CustomerYearParams(Year, Group));
    }
    TTurnoverRows groupYear(int Year) { return rows(GroupYearSql(), GroupYearParams(Year)); }
    // Writes an invoice with a single line and returns the id of the document. Its net value is
    // Qty x Price; the two flags turn it into an advance invoice or a receipt.
    int invoiceOf(int Customer, const QString& Date, int Goods, const QString& Qty, const QString& Price,
                  bool Advance = false, bool Receipt = false)
    {
        const int fs = md().invoice({.customer = Customer, .date = Date, .receipt = Receipt, .advance = Advance});
        md().invoiceLine(fs, {.goods = Goods, .qty = Qty, .netPrice = Price});
        return fs;
    }
    // The row whose NAZWA is Name (an empty map when there is none).
    static QVariantMap rowNamed(const TTurnoverRows& Rows, const QString& Name)
    {
        // Needed for the row of goods without a group: its id is null, so it can't be looked up by
        // id like the others.
        for (const QVariantMap& r : Rows)
            if (r.value(QStringLiteral("nazwa")).toString() == Name)
                return r;
        return {};
    }
    static QString cell(const QVariantMap& Row, QChar Prefix, int Month)
    {
        // The rows have their keys in lower case, so the field name is lowered first. A null
        // becomes an empty string, which keeps an empty month apart from one that shows 0.00.
        const QVariant v = Row.value(MonthField(Prefix, Month).toLower());
        return v.isNull() ? QString() : v.toString();
    }
};

// One customer gets an advance invoice, an invoice, a receipt and two invoices just outside the
// year; another gets nothing. The test then checks what counts as turnover, what counts as a
// document and where the year begins and ends.
TEST_F(YearlyQueries, AnAdvanceInvoiceCountsAsADocumentWithoutTurnoverAndTheYearIsHalfOpen)
{
    const int goods = md().goods({.name = QStringLiteral("Kawa"), .symbol = QStringLiteral("K1")});
    // Has both a full and a short name; the report must show the short one.
    const int buyer = md().customer({.name = QStringLiteral("Kawiarnia Żuraw Sp. z o.o."),
                                     .shortName = QStringLiteral("Żuraw")});
    const int quiet = md().customer({.name = QStringLiteral("Bez zakupów"), .shortName = QStringLiteral("Cichy")});
    // Worth 2 x 50.00 = 100.00, which must not appear in March or in the yearly sum, although the
    // document itself is counted.
    invoiceOf(buyer, QStringLiteral("2033-03-10 10:00"), goods, QStringLiteral("2"), QStringLiteral("50.00"), true);
    // Half a second before the end of May, so it also checks that a month runs up to the first
    // moment of the next one.
    invoiceOf(buyer, QStringLiteral("2033-05-31 23:59:59.5"), goods, QStringLiteral("1"), QStringLiteral("12.50"));
    invoiceOf(buyer, QStringLiteral("2033-05-02 08:00"), goods, QStringLiteral("1"), QStringLiteral("7.50"), false, true);
    // The first moment of the next year. Together with the invoice below, dated a tenth of a
    // second before the year, it checks both bounds; either would add 99.00 to the sum.
    invoiceOf(buyer, QStringLiteral("2034-01-01 00:00"), goods, QStringLiteral("1"), QStringLiteral("99.00"));
    invoiceOf(buyer, QStringLiteral("2032-12-31 23:59:59.9"), goods, QStringLiteral("1"), QStringLiteral("99.00"));

    const TTurnoverRows all = customerYear(2033, 0);
    const QVariantMap zuraw = rowOf(all, buyer);
    ASSERT_FALSE(zuraw.isEmpty());
    EXPECT_EQ(zuraw.value(QStringLiteral("nazwa")).toString(), QStringLiteral("Żuraw"));
    EXPECT_EQ(cell(zuraw, QLatin1Char('N'), 3), QString()) << "an advance invoice is no turnover";
    EXPECT_EQ(cell(zuraw, QLatin1Char('D'), 3), QStringLiteral("1")) << "but it is a document";
    // 12.50 of the invoice and 7.50 of the receipt.
    EXPECT_EQ(cell(zuraw, QLatin1Char('N'), 5), QStringLiteral("20.00")) << "the invoice of the last moment and the receipt";
    EXPECT_EQ(cell(zuraw, QLatin1Char('D'), 5), QStringLiteral("2"));
    EXPECT_EQ(cell(zuraw, QLatin1Char('N'), 1), QString());
    EXPECT_EQ(cell(zuraw, QLatin1Char('D'), 1), QString()) << "a month without documents stays empty";
    EXPECT_EQ(cell(zuraw, QLatin1Char('N'), 0), QStringLiteral("20.00"));
    // The advance invoice of March and the two documents of May. The sum of turnover above stays
    // at 20.00, as the advance adds nothing to it.
    EXPECT_EQ(cell(zuraw, QLatin1Char('D'), 0), QStringLiteral("3"));
    const QVariantMap cichy = rowOf(all, quiet);
    ASSERT_FALSE(cichy.isEmpty()) << "a customer without sales is listed";
    // Month 0 is included, so the yearly sum of a customer without sales must be empty too, not
    // 0.00.
    for (int m = 0; m <= 12; ++m)
        EXPECT_EQ(cell(cichy, QLatin1Char('N'), m), QString()) << m;
    // rowOf gives an empty map for an id that isn't in the list, so this holds when neither 0 nor
    // -1 is there.
    EXPECT_TRUE(rowOf(all, 0).isEmpty() && rowOf(all, -1).isEmpty()) << "only customers above 0";
    // By short name.
    for (int i = 1; i < all.size(); ++i)
        EXPECT_LE(QString::localeAwareCompare(all[i - 1].value(QStringLiteral("nazwa")).toString(),
                                              all[i].value(QStringLiteral("nazwa")).toString()),
                  0)
            << i;
}

// Two customers have the same sale in the same month and differ only in their group, so the group
// filter alone decides which of them is listed.
TEST_F(YearlyQueries, AChosenGroupListsItsCustomersOnly)
{
    const int goods = md().goods({.name = QStringLiteral("Herbata"), .symbol = QStringLiteral("H1")});
    const int inside = md().customer({.name = QStringLiteral("Hurtownia Ósemka")});
    const int outside = md().customer({.name = QStringLiteral("Sklep Obok")});
    const int group = customerGroup(QStringLiteral("Hurtownie"));
    // The other customer is left without a group on purpose.
    customerInGroup(inside, group);
    invoiceOf(inside, QStringLiteral("2033-02-01 10:00"), goods, QStringLiteral("1"), QStringLiteral("10.00"));
    invoiceOf(outside, QStringLiteral("2033-02-01 10:00"), goods, QStringLiteral("1"), QStringLiteral("10.00"));

    const TTurnoverRows rows = customerYear(2033, group);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")).toInt(), inside);
    EXPECT_EQ(cell(rows[0], QLatin1Char('N'), 2), QStringLiteral("10.00"));
    // The customer left out above is in the list of all groups, which shows that it was the filter
    // that removed it and not a lack of data.
    EXPECT_FALSE(rowOf(customerYear(2033, 0), outside).isEmpty());
}

// Sales are counted by goods group. Goods in two groups must count under the main one alone, and
// goods whose group is missing or deleted must share one row, "Brak grupy".
TEST_F(YearlyQueries, GoodsOfTwoGroupsCountOnceUnderTheirMainGroupAndGoodsWithoutOneUnderBrakGrupy)
{
    const int customer = md().customer();
    const int tools = goodsGroup(QStringLiteral("Narzędzia ręczne"));
    const int gifts = goodsGroup(QStringLiteral("Upominki"));
    const int gone = goodsGroup(QStringLiteral("Wycofana"));
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    const int loose = md().goods({.name = QStringLiteral("Luźny"), .symbol = QStringLiteral("L1")});
    const int orphan = md().goods({.name = QStringLiteral("Sierota"), .symbol = QStringLiteral("S1")});
    // The last argument marks the main group. The side group is linked first, so taking the first
    // link found would give the wrong row.
    inGroup(hammer, gifts, false);
    inGroup(hammer, tools, true);
    // A link outlived its group: the goods count as having none.
    inGroup(orphan, gone, true);
    exec(QStringLiteral("DELETE FROM GRUPATOWAROW WHERE ID = :G"), {gone});
    // 2 x 30.00 in April and 1 x 30.00 in July, which gives the 60.00, 30.00 and yearly 90.00
    // checked below.
    invoiceOf(customer, QStringLiteral("2033-04-10 10:00"), hammer, QStringLiteral("2"), QStringLiteral("30.00"));
    invoiceOf(customer, QStringLiteral("2033-07-10 10:00"), hammer, QStringLiteral("1"), QStringLiteral("30.00"));
    invoiceOf(customer, QStringLiteral("2033-04-11 10:00"), loose, QStringLiteral("1.5"), QStringLiteral("4.00"));
    invoiceOf(customer, QStringLiteral("2033-04-12 10:00"), orphan, QStringLiteral("1"), QStringLiteral("1.00"));

    const TTurnoverRows rows = groupYear(2033);
    const QVariantMap toolRow = rowOf(rows, tools);
    EXPECT_EQ(cell(toolRow, QLatin1Char('I'), 4), QStringLiteral("2.000"));
    EXPECT_EQ(cell(toolRow, QLatin1Char('N'), 4), QStringLiteral("60.00"));
    EXPECT_EQ(cell(toolRow, QLatin1Char('N'), 7), QStringLiteral("30.00"));
    // If the sale were spread over both links, the row of the side group would show turnover as
    // well; the check of that row below rules this out.
    EXPECT_EQ(cell(toolRow, QLatin1Char('N'), 0), QStringLiteral("90.00"));
    const QVariantMap giftRow = rowOf(rows, gifts);
    ASSERT_FALSE(giftRow.isEmpty()) << "every group is listed";
    EXPECT_EQ(cell(giftRow, QLatin1Char('N'), 0), QString()) << "counted under the main group only";
    const QVariantMap none = rowNamed(rows, QStringLiteral("Brak grupy"));
    ASSERT_FALSE(none.isEmpty());
    // The row has a name but no id, as it stands for no group in the table.
    EXPECT_TRUE(none.value(QStringLiteral("id")).isNull());
    // 1.5 pieces of the goods without a link and 1 of the goods whose group was deleted.
    EXPECT_EQ(cell(none, QLatin1Char('I'), 4), QStringLiteral("2.500"));
    // 1.5 x 4.00 = 6.00 and 1 x 1.00.
    EXPECT_EQ(cell(none, QLatin1Char('N'), 4), QStringLiteral("7.00"));
    // The deleted group must not come back as a row of its own through the link that still names
    // it.
    EXPECT_TRUE(rowOf(rows, gone).isEmpty());
}

// Demand is quantity / days x days asked for. The test covers a normal row, a row of zero days,
// stock in two warehouses and goods that belong to two groups.
TEST_F(YearlyQueries, DemandIsTheDaysShareOfEachRowAndARowOfNoDaysStaysEmpty)
{
    const int customer = md().customer();
    const int group = goodsGroup(QStringLiteral("Napoje"));
    const int other = goodsGroup(QStringLiteral("Promocje"));
    const int water = md().goods({.name = QStringLiteral("Woda źródlana"), .symbol = QStringLiteral("W1")});
    const int juice = md().goods({.name = QStringLiteral("Sok"), .symbol = QStringLiteral("S1")});
    inGroup(water, group, true);
    inGroup(juice, group, true);
    // The second group is not the main one, yet this report lists the goods under it too, unlike
    // the yearly group report.
    inGroup(juice, other, false);
    const int second = md().warehouse(QStringLiteral("Drugi"));
    // 4.5 in the warehouse of the fixture and 1 in the second one: the report adds them up to
    // 5.500.
    exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) VALUES (:T, :M, 4.5), (:T, :N, 1)"),
         {water, warehouse, second});
    // The juice has 0 days, which would be a division by zero if the statement didn't guard
    // against it.
    exec(QStringLiteral("INSERT INTO ZAPOTRZEBOWANIE (X_FIRMA, X_TOWAR, ILOSC, DNI) VALUES (:F, :W, 10, 7), "
                        "(:F, :S, 5, 0)"),
         {customer, water, juice});
    // Asks for the demand of 30 days.
    const TTurnoverRows all = rows(DemandSql(), DemandParams(30));
    QVariantMap waterRow, juiceRow;
    int juiceRows = 0;
    // Goes through all rows without stopping, as the juice is expected twice. juiceRow ends up as
    // the last of its rows.
    for (const QVariantMap& r : all) {
        if (r.value(QStringLiteral("towar")).toString() == QStringLiteral("Woda źródlana"))
            waterRow = r;
        if (r.value(QStringLiteral("towar")).toString() == QStringLiteral("Sok")) {
            juiceRow = r;
            ++juiceRows;
        }
    }
    // 10 pieces in 7 days are 10 / 7 x 30 = 42.857 in 30 days.
    EXPECT_EQ(text(waterRow, "zapotrzebowanie"), QStringLiteral("42.857"));
    EXPECT_EQ(text(waterRow, "stan"), QStringLiteral("5.500"));
    EXPECT_EQ(text(waterRow, "grupa"), QStringLiteral("Napoje"));
    EXPECT_EQ(juiceRows, 2) << "one row per group of the goods";
    EXPECT_EQ(text(juiceRow, "zapotrzebowanie"), QString()) << "no days: no demand, and the report goes on";
    // The goods have no stock row in any warehouse, and the stock is then zero, not empty like the
    // demand.
    EXPECT_EQ(text(juiceRow, "stan"), QStringLiteral("0.000"));
}

// ---- the windows

class YearlyWindows : public ReportFixture {
protected:
    // Prepares what the windows need after the base fixture is ready: the document opener, a hook
    // that notes the title of a print preview, and a year of the test's own.
    void SetUp() override
    {
        ReportFixture::SetUp();
        // A skip in the base SetUp returns from that method alone, so it has to be checked here
        // before the rest goes on.
        if (IsSkipped())
            return;
        FloatingWindows = true;
        InstallDocumentOpener();
        // The hook holds a pointer to this fixture object, so TearDown has to take it away again.
        kel::report::SetReportPreviewHook([this](const kel::report::PreviewRequest& R) { previews.append(R.title); });
        // The first test gets 1991, the next 1992 and so on, so the sales written by one test of a
        // run don't show up in the year of another.
        year = 1990 + (++counter); // the year field goes no further than this year
    }
    // Windows go first, while the hook and the base fixture that they may use are still in place;
    // the base TearDown comes last.
    void TearDown() override
    {
        // A window that was already destroyed has left a null in its QPointer, and deleting null
        // does nothing.
        for (const QPointer<TBaseDokumentForm>& w : windows)
            delete w.data();
        kel::report::SetReportPreviewHook(nullptr);
        ReportFixture::TearDown();
    }
    void registerWindows() override { RegisterYearlyReportWindows(); }

    // Opens a window of the type through the document opener, answering
    // its first dialog (when it has one) with the test's year.
    template <class T>
    T* open(int WindowType, bool Ok = true, std::function<void(TReportParamDialog&)> Before = {})
    {
        // The demand report opens without a dialog. An answer queued for it would stay in the
        // queue and be taken by some later dialog.
        if (WindowType != dwtRaportZapotrzebowanie)
            dialogs.next(Ok, [this, Before](TReportParamDialog& d) {
                // The year is set before Before is called, so a test can still change it there
                // along with other fields.
                d.OkresPanel->SetCRokValue(year);
                if (Before)
                    Before(d);
            });
        // The opener returns no window, so success is read from the list of documents: the count
        // stays the same when the dialog was cancelled, and the caller gets null.
        const int before = MirtDocumentList().Count();
        // The window gets a transaction connection of its own, so what it commits or rolls back
        // stays apart from the main connection.
        OpenDocumentEx({.WindowType = WindowType, .Connection = OpenTransactionConnection(nullptr, true)});
        processEvents(20);
        if (MirtDocumentList().Count() == before)
            return nullptr;
        // The new document is the last in the list. The cast gives null when the window is of
        // another type than the test asked for.
        auto* w = qobject_cast<T*>(MirtDocumentList().Item(MirtDocumentList().Count() - 1)->Form.data());
        // Noted for TearDown, which deletes it even when the test stops at a failed ASSERT.
        windows.push_back(w);
        return w;
    }
    int invoiceOf(int Customer, const QString& Date, int Goods, const QString& Qty, const QString& Price)
    {
        const int fs = md().invoice({.customer = Customer, .date = Date});
        md().invoiceLine(fs, {.goods = Goods, .qty = Qty, .netPrice = Price});
        return fs;
    }
    // Finds a row by its id, as the place of a row depends on the other data in the report. Gives
    // -1 when there is none. A row with a null id reads as 0, so 0 is no useful id to look for.
    static int rowOfId(const TReportGrid& Grid, int Id)
    {
        for (int r = 0; r < Grid.RowCount(); ++r)
            if (Grid.Value(r, QStringLiteral("ID")).toInt() == Id)
                return r;
        return -1;
    }
    // Fails for all messages shown during the test except progress windows. ADD_FAILURE doesn't
    // stop the loop, so the text of each one is reported.
    void noMessages()
    {
        for (const auto& m : recorder().messages())
            if (m.kind() != kel::ui::DialogKind::Progress)
                ADD_FAILURE() << m.text().toStdString();
    }

    // Shared by all tests of the class: GoogleTest makes a new fixture object for each test, and
    // an ordinary member would start again at 0.
    static inline int counter = 0;
    int year = 0;
    QStringList previews;
    // The windows opened by the test, held by QPointer because a window may be gone before
    // TearDown gets to it.
    std::vector<QPointer<TBaseDokumentForm>> windows;
};

// Follows the customer report from the menu call through its dialog to the grid, the banded
// header, the fixed name column and the print preview, with one customer inside the chosen group
// and one outside.
TEST_F(YearlyWindows, TheMenuItemOpensTheCustomerReportForTheChosenYearAndGroup)
{
    const int goods = md().goods({.name = QStringLiteral("Ołówek"), .symbol = QStringLiteral("O1")});
    // The year in the name sets this group apart from those of other tests.
    const QString groupName = QStringLiteral("Sklepy papiernicze %1").arg(year);
    const int group = value(QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES (:N) RETURNING ID"), {groupName}).toInt();
    const int shop = md().customer({.name = QStringLiteral("Papiernik Łukasz"), .shortName = QStringLiteral("Papiernik")});
    const int stranger = md().customer({.name = QStringLiteral("Obcy")});
    exec(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {shop, group});
    // 10 x 1.25 = 12.50 in January; the next invoice is 100 x 1234.56 = 123456.00 in December,
    // large enough to show the thousands separator in the footer.
    invoiceOf(shop, QStringLiteral("%1-01-15 10:00").arg(year), goods, QStringLiteral("10"), QStringLiteral("1.25"));
    invoiceOf(shop, QStringLiteral("%1-12-01 10:00").arg(year), goods, QStringLiteral("100"), QStringLiteral("1234.56"));
    invoiceOf(stranger, QStringLiteral("%1-01-15 10:00").arg(year), goods, QStringLiteral("1"), QStringLiteral("1.00"));

    // Queued before the menu call. The checks inside run while the dialog is open, before it is
    // accepted.
    dialogs.next(true, [&](TReportParamDialog& d) {
        auto& dialog = static_cast<TRaportKlientRocznieParamForm&>(d);
        EXPECT_EQ(dialog.windowTitle(), TRaportKlientRocznieForm::TitleText());
        EXPECT_EQ(dialog.OkresPanel->LayoutKind(), orYear);
        // A fresh dialog starts at all groups; the group is chosen at the end of this function.
        EXPECT_EQ(dialog.cmbGrupa->currentText(), QStringLiteral("<Wszystkie>"));
        EXPECT_TRUE(kel::test::untidyPlaces(&dialog).isEmpty()) << untidyPlaces(&dialog).join('\n').toStdString();
        grabToPng(&dialog, QStringLiteral("raport_klient_rocznie_param"));
        dialog.OkresPanel->SetCRokValue(year);
        dialog.SetLookupId(TRaportKlientRocznieParamForm::GroupValue(), group);
    });
    // The count before the call is also the index of the document that the call adds.
    const int before = MirtDocumentList().Count();
    OpenRaportFirmyRocznie(nullptr);
    processEvents(20);
    ASSERT_EQ(MirtDocumentList().Count(), before + 1);
    auto* w = qobject_cast<TRaportKlientRocznieForm*>(MirtDocumentList().Item(before)->Form.data());
    ASSERT_NE(w, nullptr);
    // Handed to TearDown as soon as it is known to exist, so a failed ASSERT further down doesn't
    // leave the window behind.
    windows.push_back(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(&w->QueryConnection(), DM->MirtConnection) << "the opener's own transaction connection";
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Roczne sprzedaż dla kontrahentów - ZESTAWIENIA"));
    EXPECT_EQ(w->Year, year);
    EXPECT_EQ(w->GroupId, group);
    // After a run the window shows its result page and not the page of parameters.
    EXPECT_EQ(w->pcRaport->currentWidget(), w->tsWynik);
    EXPECT_EQ(w->lblReportCaption->text(),
              QStringLiteral("Raport miesięcznych obrotów klientów za rok %1\nGrupa kontrahentów: %2 ").arg(year).arg(groupName));
    ASSERT_EQ(w->Grid->RowCount(), 1) << "the customers of the group only";
    EXPECT_EQ(w->Grid->Value(0, QStringLiteral("NAZWA")).toString(), QStringLiteral("Papiernik"));
    EXPECT_EQ(w->Grid->FooterText(QStringLiteral("N01")), QStringLiteral("12,50"));
    // The thousands are set apart by a no-break space, U+00A0, so a plain space in the expected
    // text would not match.
    EXPECT_EQ(w->Grid->FooterText(QStringLiteral("N12")), QStringLiteral("123\u00a0456,00"));
    EXPECT_EQ(w->Grid->FooterText(QStringLiteral("DSUMA")), QStringLiteral("2"));
    EXPECT_EQ(lastAudit(), QStringLiteral("Roczne sprzedaż dla kontrahentów - ZESTAWIENIA [%1]").arg(year));
    EXPECT_TRUE(w->actDrukuj->isEnabled());
    EXPECT_TRUE(w->ActionExport->isEnabled());

    // The months are bands over their two columns; the name stays at the left.
    const QHeaderView* header = w->Grid->View->horizontalHeader();
    auto* banded = qobject_cast<const TBandedHeaderView*>(header);
    ASSERT_NE(banded, nullptr);
    // Collects the model columns that are not hidden, in the order they appear on the screen, as
    // the bands are worked out from neighbouring columns.
    QList<int> shown;
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            shown << header->logicalIndex(v);
    // The name, two columns for each of 12 months and two for the sum: 1 + 24 + 2 = 27.
    ASSERT_EQ(shown.size(), 27);
    const QList<TGridBand> bands = GridBands(w->Grid->View, shown);
    // One band for the name, 12 for the months and one for the sum, so index 1 is January, 12 is
    // December and 13 the sum.
    ASSERT_EQ(bands.size(), 14);
    EXPECT_EQ(bands[0].Caption, QStringLiteral("Kontrahent"));
    EXPECT_EQ(bands[0].Count, 1);
    EXPECT_EQ(bands[1].Caption, QStringLiteral("I"));
    EXPECT_EQ(bands[1].Count, 2);
    EXPECT_EQ(bands[12].Caption, QStringLiteral("XII"));
    EXPECT_EQ(bands[13].Caption, QStringLiteral("Suma"));
    // shown[0] is the name, so shown[1] and shown[2] are the two columns of January, turnover and
    // number of documents.
    EXPECT_EQ(w->Grid->Model->headerData(shown[1], Qt::Horizontal).toString(), QStringLiteral("[zł]"));
    EXPECT_EQ(w->Grid->Model->headerData(shown[2], Qt::Horizontal).toString(), QStringLiteral("[dok.]"));
    EXPECT_GE(header->height(), 2 * header->fontMetrics().height()) << "two rows of captions";
    ASSERT_NE(w->Grid->FixedView, nullptr);
    EXPECT_TRUE(w->Grid->FixedView->isVisible());
    // The fixed part is exactly as wide as the name column below it, so it covers that column and
    // nothing of January.
    EXPECT_EQ(w->Grid->FixedView->width(), w->Grid->View->columnWidth(w->Grid->Model->fieldIndex(QStringLiteral("nazwa"))));
    // Widening the name there widens the grid's own column; the columns the
    // fixed part hides keep their widths in the grid.
    const int name = w->Grid->Model->fieldIndex(QStringLiteral("nazwa"));
    // Resized in the fixed view as a user would do it; the new width must reach both the column of
    // the grid and the fixed view itself.
    w->Grid->FixedView->horizontalHeader()->resizeSection(name, 150);
    EXPECT_EQ(w->Grid->View->columnWidth(name), 150);
    EXPECT_EQ(w->Grid->FixedView->width(), 150);
    for (int c : shown)
        EXPECT_GT(w->Grid->View->columnWidth(c), 0) << c;
    // Scrolled to the year's end, the name is still there.
    w->Grid->View->horizontalScrollBar()->setValue(w->Grid->View->horizontalScrollBar()->maximum());
    processEvents(20);
    EXPECT_TRUE(w->Grid->FixedView->isVisible());
    grabToPng(w, QStringLiteral("raport_klient_rocznie"));
    // Back to the left edge before the layout is checked, so the check sees the window as it
    // opens.
    w->Grid->View->horizontalScrollBar()->setValue(0);
    EXPECT_TRUE(untidyPlaces(w).isEmpty()) << untidyPlaces(w).join('\n').toStdString();

    // Drukuj commits the window's transaction (nothing in it) and previews the grid.
    w->actDrukuj->trigger();
    // The hook took the title in place of a real preview, and one click must give just one.
    ASSERT_EQ(previews.size(), 1);
    // The title has the first line of the caption alone, without the line that names the group.
    EXPECT_EQ(previews[0], QStringLiteral("Raport miesięcznych obrotów klientów za rok %1").arg(year));
    EXPECT_TRUE(w->QueryConnection().inTransaction()) << "the next transaction begins";
    noMessages();
}

// Covers the life of the first dialog: cancelled, it leaves no window; a new report does not take
// over the group of the one before; running again in the same window does keep it. At the end the
// dialog is tested by itself without a year.
TEST_F(YearlyWindows, CancellingTheFirstDialogLeavesNoWindowAndTheGroupIsNotRemembered)
{
    EXPECT_EQ(open<TRaportKlientRocznieForm>(dwtRaportKlientRocznie, false), nullptr);
    EXPECT_EQ(open<TRaportGrupaRocznieForm>(dwtRaportGrupaRocznie, false), nullptr);
    // Both dialogs did come up, so the missing windows are due to cancelling and not to an opener
    // that did nothing.
    EXPECT_EQ(dialogs.seen, 2);

    const int group = value(QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES (:N) RETURNING ID"),
                            {QStringLiteral("Pamiętana %1").arg(year)})
                          .toInt();
    auto* first = open<TRaportKlientRocznieForm>(dwtRaportKlientRocznie, true, [&](TReportParamDialog& d) {
        d.SetLookupId(TRaportKlientRocznieParamForm::GroupValue(), group);
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GroupId, group);
    // -1 is neither a group nor the 0 of all groups, so it shows if the function below was not
    // called.
    int shownGroup = -1;
    // Opened while the first report is still there with its group set, and this time the dialog is
    // only read.
    auto* second = open<TRaportKlientRocznieForm>(dwtRaportKlientRocznie, true, [&](TReportParamDialog& d) {
        shownGroup = d.LookupId(TRaportKlientRocznieParamForm::GroupValue());
    });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shownGroup, 0) << "a new report starts at all groups";
    // "Wykonaj ponownie" asks again, owned by the report, with its group.
    dialogs.next(true, [&](TReportParamDialog& d) {
        // Reads the dialog and changes nothing, so it sees the group that the report itself put
        // there.
        shownGroup = d.LookupId(TRaportKlientRocznieParamForm::GroupValue());
    });
    first->actWykonajPonownie->trigger();
    // On a repeated run the dialog belongs to the report window.
    EXPECT_EQ(dialogs.lastOwner, first);
    EXPECT_EQ(shownGroup, group);
    // Without a year the dialog cannot run.
    TRaportRocznieParamForm dialog(nullptr);
    // With a year given, the dialog is valid; this is the counterpart of the check at the end.
    dialog.SetValues(QStringLiteral("x"), {{TRaportRocznieParamForm::YearValue(), year}});
    EXPECT_TRUE(dialog.ValidateParams());
    // Changing the period from a year to an interval leaves no single year to run for, and
    // validation must refuse it.
    dialog.OkresPanel->SetOkresRodzaj(orInterval);
    EXPECT_FALSE(dialog.ValidateParams());
}

// Runs the goods group report for one sale and then again, in the same window, for a year without
// sales, where the group has to stay listed with empty cells.
TEST_F(YearlyWindows, TheGroupReportShowsQuantityAndTurnoverOfEachMonth)
{
    const QString groupName = QStringLiteral("Grupa roku %1").arg(year);
    const int group = value(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N) RETURNING ID"), {groupName}).toInt();
    const int goods = md().goods({.name = QStringLiteral("Gęsie pióro"), .symbol = QStringLiteral("GP")});
    exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) VALUES (:T, :G, true)"),
         {goods, group});
    // 3 x 2.00 = 6.00 in June. The customer is made on the spot, as this report doesn't look at
    // who bought.
    invoiceOf(md().customer(), QStringLiteral("%1-06-15 10:00").arg(year), goods, QStringLiteral("3"),
              QStringLiteral("2.00"));
    auto* w = open<TRaportGrupaRocznieForm>(dwtRaportGrupaRocznie);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Roczna sprzedaż grup towarów - ZESTAWIENIA"));
    EXPECT_EQ(w->lblReportCaption->text(), QStringLiteral("Raport obrotu towarów z podziałem na grupy za rok %1").arg(year));
    // All groups are listed, so the row of this test's group is found by its id.
    const int row = rowOfId(*w->Grid, group);
    ASSERT_GE(row, 0);
    EXPECT_EQ(w->Grid->Value(row, QStringLiteral("I06")).toString(), QStringLiteral("3.000"));
    EXPECT_EQ(w->Grid->Value(row, QStringLiteral("N06")).toString(), QStringLiteral("6.00"));
    // June is the one month with a sale, so the sum of the year equals it.
    EXPECT_EQ(w->Grid->Value(row, QStringLiteral("NSUMA")).toString(), QStringLiteral("6.00"));
    EXPECT_EQ(lastAudit(), QStringLiteral("Roczna sprzedaż grup towarów - ZESTAWIENIA [%1]").arg(year));
    grabToPng(w, QStringLiteral("raport_grupa_rocznie"));
    w->actDrukuj->trigger();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0], QStringLiteral("Raport obrotu towarów z podziałem na grupy za rok %1").arg(year));

    // A year without sales: the groups are there, their months empty.
    dialogs.next(true, [&](TReportParamDialog& d) { d.OkresPanel->SetCRokValue(year - 10); });
    // Asks and runs again in the open window. The tests count their years up from 1991, so ten
    // years back lies before the years they write sales for.
    ASSERT_TRUE(w->AskAndRun(w));
    EXPECT_EQ(w->Year, year - 10);
    // Looked up again, because the grid was filled anew and the old row index may not fit.
    const int empty = rowOfId(*w->Grid, group);
    ASSERT_GE(empty, 0);
    // No sales give a null sum, not 0.00.
    EXPECT_TRUE(w->Grid->Value(empty, QStringLiteral("NSUMA")).isNull());
    noMessages();
}

// A group with no members gives an empty grid. The run itself succeeds and the window stays open,
// but printing and export are switched off.
TEST_F(YearlyWindows, TheCustomerReportOfAYearWithoutCustomersNeitherPrintsNorExports)
{
    const int group = value(QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES (:N) RETURNING ID"),
                            {QStringLiteral("Pusta %1").arg(year)})
                          .toInt();
    auto* w = open<TRaportKlientRocznieForm>(dwtRaportKlientRocznie, true, [&](TReportParamDialog& d) {
        d.SetLookupId(TRaportKlientRocznieParamForm::GroupValue(), group);
    });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Grid->RowCount(), 0);
    EXPECT_FALSE(w->actDrukuj->isEnabled());
    EXPECT_FALSE(w->ActionExport->isEnabled());
}

// The number of days is a field in the window itself, so this report opens on its parameters, runs
// from a button and runs again without asking.
TEST_F(YearlyWindows, TheDemandReportHasNoDialogAndRunsForItsDays)
{
    // The year makes the symbol the test's own. The report has no year to narrow its rows, so the
    // row is found by this symbol.
    const int goods = md().goods({.name = QStringLiteral("Mąka pszenna"), .symbol = QStringLiteral("MP%1").arg(year)});
    exec(QStringLiteral("INSERT INTO ZAPOTRZEBOWANIE (X_FIRMA, X_TOWAR, ILOSC, DNI) VALUES (:F, :T, 10, 7)"),
         {md().customer(), goods});
    auto* w = open<TRaportZapotrzebowanieForm>(dwtRaportZapotrzebowanie);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.seen, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zapotrzebowanie na towary"));
    // Nothing has been run yet: the parameters are in front, with 30 days as the default and a
    // caption that doesn't name a result.
    EXPECT_EQ(w->pcRaport->currentWidget(), w->tsParametry);
    EXPECT_EQ(w->edtdNI->value(), 30);
    EXPECT_EQ(w->lblReportCaption->text(), QStringLiteral(" Wynik"));
    grabToPng(w, QStringLiteral("raport_zapotrzebowanie_parametry"));
    // Runs the report for the 30 days in the field and changes to the result page.
    w->btnWykonaj->click();
    EXPECT_EQ(w->pcRaport->currentWidget(), w->tsWynik);
    // Stays at -1 when the symbol isn't found, and the ASSERT below then stops the test before the
    // grid is read at a wrong index.
    int row = -1;
    for (int r = 0; r < w->Grid->RowCount(); ++r)
        if (w->Grid->Value(r, QStringLiteral("SYMBOL")).toString() == QStringLiteral("MP%1").arg(year))
            row = r;
    ASSERT_GE(row, 0);
    // 10 pieces in 7 days, taken to 30 days: 10 / 7 x 30 = 42.857.
    EXPECT_EQ(w->Grid->Value(row, QStringLiteral("ZAPOTRZEBOWANIE")).toString(), QStringLiteral("42.857"));
    EXPECT_EQ(lastAudit(), QStringLiteral("Zapotrzebowanie na towary"));
    w->edtdNI->setValue(14);
    // Running again reads the days from the field, now 14, and must not open a dialog, so the
    // count stays at 0.
    w->actWykonajPonownie->trigger();
    EXPECT_EQ(dialogs.seen, 0);
    // 10 / 7 x 14 = 20. The row index of the first run is used again, since the data is the same
    // and just the days changed.
    EXPECT_EQ(w->Grid->Value(row, QStringLiteral("ZAPOTRZEBOWANIE")).toString(), QStringLiteral("20.000"));
    grabToPng(w, QStringLiteral("raport_zapotrzebowanie"));
    w->actDrukuj->trigger();
    ASSERT_EQ(previews.size(), 1);
    // The title names the days of the last run, not the default of 30.
    EXPECT_EQ(previews[0], QStringLiteral("Zapotrzebowanie towarow na 14 dni"));
    noMessages();
}

} // namespace
