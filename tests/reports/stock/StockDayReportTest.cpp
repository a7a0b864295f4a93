// The stock at a day's end and the expiry-date stock: the queries over real
// cost layers (rows written in a rolled-back transaction), then the windows
// with their dialogs.

#include "reports/stock/StockDayParams.h"
#include "reports/stock/StockDayQueries.h"
#include "reports/stock/StockDayReports.h"
#include "tests/reports/turnover/TurnoverFixture.h"

#include "core/Login.h"
#include "core/MirtSettings.h"
#include "lists/receivables/CustomerBands.h"
#include "ui/MirtGridExport.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

using namespace kel::test;
using kel::stockday::DayEnd;

namespace {

const QString kStockKey = QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportMagazynyParamForm");
const QString kExpiryKey = QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportDataWaznosciParamForm");

// Adds a second warehouse, a fixed warehouse start date and an empty dialog memory to the turnover
// fixture, with helpers that book documents, answer the parameter dialog and read the grid as
// text.
class StockDay : public TurnoverFixture {
protected:
    void SetUp() override
    {
        TurnoverFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before anything touches the database.
        if (IsSkipped())
            return;
        // Remembered choices win over the report's own, so flags or warehouses left by an earlier
        // run could alter what the next dialog starts with.
        for (const QString& key : {kStockKey, kExpiryKey})
            DeleteRegKey(key);
        // The start date is a program-wide value and is saved for TearDown to restore. With
        // 2031-01-01 the movements of that year count and a receipt of 2030-12-31 does not.
        m_start = MirtValues.MAGAZYNSTART_DATA;
        MirtValues.MAGAZYNSTART_DATA = QDateTime(QDate(2031, 1, 1), QTime(0, 0));
        other = md().warehouse(QStringLiteral("Drugi"));
    }
    void TearDown() override
    {
        MirtValues.MAGAZYNSTART_DATA = m_start;
        TurnoverFixture::TearDown();
    }
    void registerWindows() override { RegisterStockDayReportWindows(); }

    int goods(const QString& Symbol, const QString& Name = QString())
    {
        // Without a name the goods are called Towar plus the symbol, so for them the report's
        // order by name is also the order by symbol.
        return md().goods({.name = Name.isEmpty() ? QStringLiteral("Towar ") + Symbol : Name, .symbol = Symbol});
    }
    // Books an issue document with one line. Warehouse 0 stands for the fixture's main one, and
    // the counter gives each document of a test its own number, W/1, W/2 and so on.
    int issue(int Goods, const QString& Qty, const QString& Date, int Warehouse = 0)
    {
        const int wz = md().issue({.warehouse = Warehouse ? Warehouse : warehouse, .date = Date,
                                   .number = QStringLiteral("W/%1").arg(++m_issues)});
        return md().issueLine(wz, Goods, Qty);
    }
    // Each row as "<symbol> <quantity> <value>".
    static QStringList texts(const TReportGrid& G)
    {
        // Cells are read by field name, so moving a column does not disturb the tests. The text
        // keeps the scale of the database values, three decimals for quantity and two for value,
        // as in A 14.000 31.50.
        QStringList out;
        for (int r = 0; r < G.RowCount(); ++r)
            out << QStringLiteral("%1 %2 %3").arg(G.Value(r, QStringLiteral("SYMBOL")).toString(),
                                                  G.Value(r, QStringLiteral("ILOSC")).toString(),
                                                  G.Value(r, QStringLiteral("WARTOSC")).toString());
        return out;
    }
    static void tick(TStockDayParamForm& D, const QList<int>& Ids)
    {
        D.lstMagazyny->SetCheckedIds(Ids);
    }
    // The first dialog: the day and the warehouses.
    void run(TStockDayReportForm& R, const QDate& Day, const QList<int>& Ids,
             std::function<void(TStockDayParamForm&)> Before = {})
    {
        // The answer is queued before show, because showing the report opens the dialog. The
        // lambda runs later and therefore holds copies of its inputs; Before comes last and can
        // change what the day and the warehouses have set.
        dialogs.next(true, [=](TReportParamDialog& d) {
            d.OkresPanel->SetCDataOdValue(Day);
            auto& p = static_cast<TStockDayParamForm&>(d);
            tick(p, Ids);
            if (Before)
                Before(p);
        });
        R.show();
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    int other = 0;

private:
    QDateTime m_start;
    int m_issues = 0;
};

// The day's last moment is in, the next midnight out; a zero sum is not
// listed, a negative stock is; movements before the warehouse start date
// do not count; two warehouses are summed per goods item, each valued by
// its own layers as KEL_KOSZT_ZAKUPU values it.
TEST_F(StockDay, TheDayEndsAtMidnightAndTwoWarehousesAreSummedAtTheirPurchaseValue)
{
    // In the main warehouse 4 at 2.00 and 6 at 3.00 come in and 1 goes out, so 9 stay; the second
    // warehouse holds 5. The receipt at 23:59:59.9 still belongs to the 15th.
    const int late = goods(QStringLiteral("A"));
    receipt(late, QStringLiteral("4"), QStringLiteral("2.00"), QStringLiteral("2031-03-02 08:00"));
    receipt(late, QStringLiteral("6"), QStringLiteral("3.00"), QStringLiteral("2031-03-15 23:59:59.9"));
    receipt(late, QStringLiteral("5"), QStringLiteral("1.50"), QStringLiteral("2031-03-10 08:00"), 0, 0, -1, other);
    issue(late, QStringLiteral("1"), QStringLiteral("2031-03-12 08:00"));
    const int tomorrow = goods(QStringLiteral("B"));
    // Midnight belongs to the 16th, so these 3 are missing from the first run and appear in the
    // second.
    receipt(tomorrow, QStringLiteral("3"), QStringLiteral("1.00"), QStringLiteral("2031-03-16 00:00"));
    const int zero = goods(QStringLiteral("C"));
    receipt(zero, QStringLiteral("2"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"));
    issue(zero, QStringLiteral("2"), QStringLiteral("2031-03-05 08:00"));
    const int negative = goods(QStringLiteral("D"));
    // Nothing was ever received: the quantity is -4, and with no purchase layer to price it the
    // value is 0.00.
    issue(negative, QStringLiteral("4"), QStringLiteral("2031-03-05 08:00"));
    const int beforeStart = goods(QStringLiteral("E"));
    receipt(beforeStart, QStringLiteral("7"), QStringLiteral("1.00"), QStringLiteral("2030-12-31 23:00"));
    // Comes after the last document, because the layers left to value depend on which receipts the
    // issues have used up.
    allocate();

    TRaportMagazynyForm report(nullptr, 0);
    run(report, QDate(2031, 3, 15), {warehouse, other});
    const TReportGrid& g = *report.gridRaport;
    // A: 3 left of the first receipt at 2.00 and the late 6 at 3.00 in the
    // one warehouse, 5 at 1.50 in the other.
    const QString aValue = value(QStringLiteral(
        "SELECT CAST(round(KEL_KOSZT_ZAKUPU(9, :T, :M, CAST(:D AS timestamp)) + "
        "KEL_KOSZT_ZAKUPU(5, :T, :O, CAST(:D AS timestamp)), 2) AS text)"),
                                   {late, warehouse, DayEnd(QDate(2031, 3, 15)), other}).toString();
    // The database function's answer is pinned to a sum worked out by hand: 3 x 2.00 + 6 x 3.00 =
    // 24.00 for the 9 pieces and 5 x 1.50 = 7.50 for the other 5, together 31.50. The report below
    // must show the same value, with 9 + 5 = 14 as the quantity.
    EXPECT_EQ(aValue, QStringLiteral("31.50"));
    EXPECT_EQ(texts(g), (QStringList{QStringLiteral("A 14.000 31.50"), QStringLiteral("D -4.000 0.00")}));
    EXPECT_EQ(report.windowTitle(), QStringLiteral("Stan magazynowy na koniec dnia 2031-03-15 "));
    EXPECT_EQ(lastAudit(), QStringLiteral("Stan magazynowy na koniec dnia 2031-03-15  [2031-03-15]"));
    const QString names = value(QStringLiteral("SELECT string_agg(NAZWA, ', ' ORDER BY NAZWA, ID) FROM MAGAZYN "
                                               "WHERE ID IN (:A, :B)"),
                                {warehouse, other})
                              .toString();
    EXPECT_EQ(report.PrintTitle(), QStringLiteral("Stany towarów na dzień 2031-03-15") + names);
    EXPECT_TRUE(report.actZrodloZakupu->isEnabled());
    grabToPng(&report, QStringLiteral("RaportMagazynyForm"));

    // The next day takes the midnight receipt in.
    report.Day = QDate(2031, 3, 16);
    report.actWykonaj->trigger();
    EXPECT_EQ(texts(g), (QStringList{QStringLiteral("A 14.000 31.50"), QStringLiteral("B 3.000 3.00"),
                                     QStringLiteral("D -4.000 0.00")}));
    // One warehouse alone.
    report.WarehouseIds = {other};
    report.actWykonaj->trigger();
    // D drops out because its issue was booked in the main warehouse, and A is left with 5 x 1.50
    // = 7.50.
    EXPECT_EQ(texts(g), QStringList{QStringLiteral("A 5.000 7.50")});
}

// The rows come by goods group, each group under a band with its name and
// closed by its quantity and value; closing a group hides its rows on
// screen alone: the footer, the export and the printout keep every row.
TEST_F(StockDay, EachGoodsGroupIsBandedWithItsQuantityAndValue)
{
    const int paints = goodsGroup(QStringLiteral("Farby"));
    const int tools = goodsGroup(QStringLiteral("Narzędzia"));
    // The hammer, Młotek, is created before the chisel, Dłuto, but has to be listed after it, so
    // an order by name cannot be mistaken for the order of creation.
    const int paint = goods(QStringLiteral("F1"), QStringLiteral("Farba"));
    const int glue = goods(QStringLiteral("K1"), QStringLiteral("Klej"));
    const int hammer = goods(QStringLiteral("M1"), QStringLiteral("Młotek"));
    const int chisel = goods(QStringLiteral("D1"), QStringLiteral("Dłuto"));
    const int screw = goods(QStringLiteral("S1"), QStringLiteral("Śruba"));
    inGroup(paint, paints, true);
    inGroup(glue, paints, true);
    inGroup(hammer, tools, true);
    inGroup(chisel, tools, true);
    receipt(paint, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-01 08:00"));
    receipt(glue, QStringLiteral("3"), QStringLiteral("2.50"), QStringLiteral("2031-03-01 08:00"));
    receipt(hammer, QStringLiteral("100"), QStringLiteral("12.25"), QStringLiteral("2031-03-01 08:00"));
    // Issued without a receipt: it takes 1 from the group's quantity and nothing from its value.
    issue(chisel, QStringLiteral("1"), QStringLiteral("2031-03-02 08:00"));
    receipt(screw, QStringLiteral("100"), QStringLiteral("0.10"), QStringLiteral("2031-03-01 08:00"));
    allocate();

    TRaportMagazynyForm report(nullptr, 0);
    run(report, QDate(2031, 3, 31), {warehouse});
    const TReportGrid& g = *report.gridRaport;
    // Goods without a group first, then the groups by name, each by goods name.
    EXPECT_EQ(texts(g), (QStringList{QStringLiteral("S1 100.000 10.00"), QStringLiteral("F1 2.000 20.00"),
                                     QStringLiteral("K1 3.000 7.50"), QStringLiteral("D1 -1.000 0.00"),
                                     QStringLiteral("M1 100.000 1225.00")}));
    TCustomerBands& bands = *report.GroupBands;
    ASSERT_EQ(bands.Groups().size(), 3);
    struct Expected {
        int first, last;
        QString caption, quantity, value;
    };
    // First and last are row numbers in the report, both inclusive. Farby covers rows 1 and 2: 2 +
    // 3 = 5 pieces and 20.00 + 7.50 = 27.50. Narzędzia covers rows 3 and 4: -1 + 100 = 99 pieces
    // and 0.00 + 1225.00, which also needs a thousands separator. Goods without a group form a
    // band of their own.
    const QVector<Expected> expected = {
        {0, 0, QStringLiteral("\u25BE Grupa:  (1)"), QStringLiteral("Ilość: 100,000"),
         QStringLiteral("Wartość netto: 10,00 zł")},
        {1, 2, QStringLiteral("\u25BE Grupa: Farby (2)"), QStringLiteral("Ilość: 5,000"),
         QStringLiteral("Wartość netto: 27,50 zł")},
        {3, 4, QStringLiteral("\u25BE Grupa: Narzędzia (2)"), QStringLiteral("Ilość: 99,000"),
         QStringLiteral("Wartość netto: 1\u00a0225,00 zł")},
    };
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bands.Groups()[i].First, expected[i].first);
        EXPECT_EQ(bands.Groups()[i].Last, expected[i].last);
        EXPECT_EQ(bands.CaptionText(i), expected[i].caption);
        EXPECT_EQ(bands.SumText(i, 0), expected[i].quantity);
        EXPECT_EQ(bands.SumText(i, 1), expected[i].value);
    }
    // A group's first row leaves room above its cells for the name band,
    // its last row below them for the sums.
    const int band = bands.BandHeight();
    EXPECT_EQ(bands.Margins(g.Model->index(1, 0)), QMargins(0, band, 0, 0));
    EXPECT_EQ(bands.Margins(g.Model->index(2, 0)), QMargins(0, 0, 0, band));
    EXPECT_EQ(bands.Margins(g.Model->index(0, 0)), QMargins(0, band, 0, band));
    grabToPng(&report, QStringLiteral("RaportMagazynyFormGrupy"));

    // A double click on the band closes the group and opens nothing.
    g.View->scrollToTop();
    // Row 1 opens Farby. Half a band below the row's top edge lies inside the room kept for the
    // name, above the cells; scrolling to the top first keeps that point inside the viewport.
    const QPoint onBand(g.View->columnViewportPosition(1) + 4, g.View->rowViewportPosition(1) + band / 2);
    ASSERT_EQ(bands.HeaderRowAt(onBand), 1);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(onBand), g.View->viewport()->mapToGlobal(QPointF(onBand)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    int activated = 0;
    QObject::connect(&g, &TReportGrid::RowActivated, &report, [&] { ++activated; });
    QApplication::sendEvent(g.View->viewport(), &dbl);
    EXPECT_TRUE(bands.Collapsed(1));
    // Row 2 disappears, but row 1 has to stay although its group is closed, because the name band
    // sits in the margin of that row.
    EXPECT_TRUE(g.View->isRowHidden(2));
    EXPECT_FALSE(g.View->isRowHidden(1));
    EXPECT_EQ(activated, 0);
    // 100 + 2 + 3 - 1 + 100 = 204, with the hidden Klej counted.
    EXPECT_EQ(g.FooterText(QStringLiteral("ILOSC")), QStringLiteral("204,000"));
    QString plain;
    QByteArray html;
    BuildGridClipboardTable(g.View, plain, html);
    const QStringList lines = plain.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << plain.toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Farby\tKlej\tK1\t"))) << lines[3].toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("Grupa:")));

    // The filter's run keeps the group closed and its sums follow the rows shown.
    report.edtFiltr->setText(QStringLiteral("Klej"));
    // Setting the text was enough to run the query. Farby was group 1, is now group 0 and is still
    // closed, so the state follows the group and not its position.
    ASSERT_EQ(bands.Groups().size(), 1);
    EXPECT_EQ(bands.SumText(0, 0), QStringLiteral("Ilość: 3,000"));
    EXPECT_TRUE(bands.Collapsed(0));
}

// The filter matches name, group or symbol as typed, keeping the row and
// without the dialog; hidden goods only on request; the attribute columns
// are captioned by their definitions.
TEST_F(StockDay, TheFilterKeepsTheRowAndHiddenGoodsComeOnlyOnRequest)
{
    const int hammer = goods(QStringLiteral("M1"), QStringLiteral("Młotek"));
    const int saw = goods(QStringLiteral("P1"), QStringLiteral("Piła"));
    const int hidden = goods(QStringLiteral("U1"), QStringLiteral("Ukryty"));
    exec(QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = :ID"), {hidden});
    const int group = goodsGroup(QStringLiteral("Narzędzia ręczne"));
    inGroup(saw, group, true);
    exec(QStringLiteral("INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT) VALUES (-1, 1, 'Acme', :T)"),
         {saw});
    for (int g : {hammer, saw, hidden})
        receipt(g, QStringLiteral("1"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"));
    allocate();

    TRaportMagazynyForm report(nullptr, 0);
    run(report, QDate(2031, 3, 31), {warehouse});
    TReportGrid& g = *report.gridRaport;
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Value(1, QStringLiteral("GRUPA")).toString(), QStringLiteral("Narzędzia ręczne"));
    EXPECT_EQ(g.Value(1, QStringLiteral("CECHA1")).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(g.Model->headerData(g.Model->fieldIndex(QStringLiteral("CECHA1")), Qt::Horizontal).toString(),
              QStringLiteral("PRODUCENT"));
    g.View->setCurrentIndex(g.Model->index(1, 0));

    // The count is taken before the filter runs and compared after them, which shows that none of
    // them opened the parameter dialog.
    const int seen = dialogs.seen;
    // Only the group name contains this text, so the saw is found through its group.
    report.edtFiltr->setText(QStringLiteral("ręczne"));
    ASSERT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Value(0, QStringLiteral("SYMBOL")).toString(), QStringLiteral("P1"));
    report.edtFiltr->setText(QString());
    ASSERT_EQ(g.RowCount(), 2);
    // The saw was row 0 while filtered and is row 1 again, so the selection follows the goods and
    // not the row number.
    EXPECT_EQ(g.CurrentRow(), 1) << "the row stays where it was";
    // In an SQL LIKE pattern % would match everything; the filter takes it as a plain character,
    // and no goods here contain one.
    report.edtFiltr->setText(QStringLiteral("%"));
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_TRUE(report.edtFiltr->isEnabled()) << "the filter can still be undone";
    EXPECT_FALSE(report.actZrodloZakupu->isEnabled());
    EXPECT_EQ(dialogs.seen, seen);
    report.edtFiltr->setText(QString());

    report.Hidden = true;
    report.actWykonaj->trigger();
    EXPECT_EQ(g.RowCount(), 3);
}

// A row opens the purchase sources of its goods in the report's warehouses
// at the day's end, and its stock movement.
TEST_F(StockDay, TheRowOpensItsPurchaseSourcesAtTheDaysEndAndItsMovement)
{
    const int item = goods(QStringLiteral("Z"));
    receipt(item, QStringLiteral("2"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"));
    allocate();
    TRaportMagazynyForm report(nullptr, 0);
    run(report, QDate(2031, 3, 20), {warehouse, other});
    ASSERT_EQ(report.gridRaport->RowCount(), 1);
    report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(0, 0));

    QVariantMap sources;
    // For as long as lots lives, this factory answers to the window's name: it keeps the inputs
    // and returns an empty TWindow, so nothing opens. The map it writes to is declared before it
    // and outlives it.
    TScopedWindow lots(QStringLiteral("ShowCostLotsForWarehouses"), TEditorFactory([&](const TEditorInputs& In) {
                           sources = In.Values;
                           return TWindow();
                       }));
    std::vector<int> moved;
    TScopedWindow movement(QStringLiteral("ShowTowarObrotMagazynowyForm"),
                           TEditorFactory([&](const TEditorInputs& In) {
                               moved.push_back(In.Id);
                               return TWindow();
                           }));
    emit report.gridRaport->RowActivated(0);
    EXPECT_EQ(sources.value(QStringLiteral("GoodsId")).toInt(), item);
    // The dialog's order: by name.
    EXPECT_EQ(sources.value(QStringLiteral("WarehouseIds")).value<QList<int>>(), (QList<int>{other, warehouse}));
    // The day is the 20th and the bound passed on is midnight of the 21st, the first moment that
    // no longer counts.
    EXPECT_EQ(sources.value(QStringLiteral("At")).toDateTime(), QDateTime(QDate(2031, 3, 21), QTime(0, 0)));
    report.actObrotMagazynowy->trigger();
    EXPECT_EQ(moved, std::vector<int>{item});
}

// The dialog: "Wykonaj" only with a warehouse ticked; the remembered ids
// come back without zeros, repeats or warehouses that are gone, and win
// over the report's.
TEST_F(StockDay, TheDialogNeedsAWarehouseAndReadsItsRememberedIdsBackClean)
{
    // Created and deleted again to get an ID that belongs to no warehouse.
    const int gone = md().warehouse(QStringLiteral("Zlikwidowany"));
    exec(QStringLiteral("DELETE FROM MAGAZYN WHERE ID = :ID"), {gone});
    // With other as 5 and gone as 9 the stored text is 0,5,5,9, and only 5 may come out of it.
    WriteRegString(kStockKey, QStringLiteral("RAPORTMAGAZYNPARAM_MAGAZYN_IDS"),
                   QStringLiteral("0,%1,%1,%2").arg(other).arg(gone));
    WriteRegBool(kStockKey, QStringLiteral("RAPORTMAGAZYNPARAM_UKRYTE"), true);

    TRaportMagazynyParamForm d(nullptr);
    d.SetValues(QStringLiteral("Stan"), {{QStringLiteral("WarehouseIds"), QVariantList{warehouse}}});
    EXPECT_EQ(d.lstMagazyny->CheckedIds(), QList<int>{warehouse});
    // The order matters: SetValues ticks what the report brings, then LoadSettings puts the
    // remembered choice in its place.
    d.LoadSettings();
    EXPECT_EQ(d.lstMagazyny->CheckedIds(), QList<int>{other});
    EXPECT_TRUE(d.chkUkryte->isChecked());
    EXPECT_TRUE(d.btnOK->isEnabled());
    d.lstMagazyny->actOdznacz->trigger();
    EXPECT_FALSE(d.btnOK->isEnabled());
    d.lstMagazyny->actZaznacz->trigger();
    EXPECT_TRUE(d.btnOK->isEnabled());
    EXPECT_EQ(d.lstMagazyny->CheckedIds().size(), d.lstMagazyny->count());
}

// ---- expiry dates

// Layers that expired before the day, expire on it, expire after it and
// have no date: each flag alone and together.
TEST_F(StockDay, ExpiringOnTheDayIsExpiredAndTheFlagsAreOredTogether)
{
    const int item = goods(QStringLiteral("X"));
    const QString dates[] = {QStringLiteral("2031-03-10"), QStringLiteral("2031-03-15"), QStringLiteral("2031-03-16"),
                             QString()};
    // The counter gives each layer its own receipt day, March 1 to 4, and its own price, 1.00 to
    // 4.00, so a row's value tells which layer it is.
    int day = 1;
    for (const QString& expiry : dates) {
        const int pz = receipt(item, QStringLiteral("1"), QStringLiteral("%1.00").arg(day),
                               QStringLiteral("2031-03-0%1 08:00").arg(day));
        ++day;
        if (!expiry.isEmpty())
            exec(QStringLiteral("UPDATE PZ_X_TOWAR SET DATA_WAZNOSCI = CAST(:D AS date) WHERE X_PZ = :P"), {expiry, pz});
    }
    allocate();

    TRaportDataWaznosciForm report(nullptr, 0);
    run(report, QDate(2031, 3, 15), {warehouse}, [](TStockDayParamForm& d) {
        static_cast<TRaportDataWaznosciParamForm&>(d).chkPrzeterminowane->setChecked(true);
    });
    EXPECT_EQ(report.windowTitle(), QStringLiteral("Data ważności towarów na magazynie"));
    const auto listed = [&] {
        QStringList out;
        for (int r = 0; r < report.gridRaport->RowCount(); ++r) {
            const QVariant d = report.gridRaport->Value(r, QStringLiteral("DATA_WAZNOSCI"));
            out << (d.isNull() ? QStringLiteral("-") : d.toDate().toString(Qt::ISODate));
        }
        return out;
    };
    // The day itself counts as past the date, so the layer of the 15th is listed and the one of
    // the 16th is not.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("2031-03-10"), QStringLiteral("2031-03-15")}));
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("DOKUMENT")).toString().isEmpty(), false);
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("WARTOSC")).toString(), QStringLiteral("1.00"));
    grabToPng(&report, QStringLiteral("RaportDataWaznosciForm"));

    struct Case {
        bool expired, valid, none;
        QStringList rows;
    };
    // Each flag adds its own rows to the list, and with none set nothing is listed. Dates run
    // upwards and the undated layer comes last.
    const Case cases[] = {
        {false, true, false, {QStringLiteral("2031-03-16")}},
        {false, false, true, {QStringLiteral("-")}},
        {true, false, true, {QStringLiteral("2031-03-10"), QStringLiteral("2031-03-15"), QStringLiteral("-")}},
        {true, true, true,
         {QStringLiteral("2031-03-10"), QStringLiteral("2031-03-15"), QStringLiteral("2031-03-16"), QStringLiteral("-")}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        // The trace names a failing case by its three flags, such as 001 for undated layers alone.
        // The flags then go straight into the report's fields, so the run needs no dialog.
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.expired).arg(c.valid).arg(c.none).toStdString());
        report.Expired = c.expired;
        report.Valid = c.valid;
        report.NoDate = c.none;
        report.actWykonaj->trigger();
        EXPECT_EQ(listed(), c.rows);
    }
}

TEST_F(StockDay, TheExpiryDialogRemembersItsFlags)
{
    {
        // The enclosing block destroys the first dialog before the settings are read back, so the
        // checks after it see only what was stored.
        TRaportDataWaznosciParamForm d(nullptr);
        d.SetValues(QStringLiteral("Data"), {{QStringLiteral("WarehouseIds"), QVariantList{warehouse}}});
        d.LoadSettings();
        EXPECT_FALSE(d.chkPrzeterminowane->isChecked());
        d.show();
        d.chkWazne->setChecked(true);
        d.chkBezDaty->setChecked(true);
        d.btnOK->click();
        EXPECT_EQ(d.Results().value(QStringLiteral("WarehouseIds")).toList(), QVariantList{warehouse});
    }
    // Each default is the opposite of the expected answer, so an entry that was not written fails
    // the check.
    EXPECT_TRUE(ReadRegBool(kExpiryKey, QStringLiteral("RAPORT_DATA_WAZNOSCI_PARAM_WAZNE"), false));
    EXPECT_TRUE(ReadRegBool(kExpiryKey, QStringLiteral("RAPORT_DATA_WAZNOSCI_PARAM_BEZ_DATY_WAZNOSCI"), false));
    EXPECT_FALSE(ReadRegBool(kExpiryKey, QStringLiteral("RAPORT_DATA_WAZNOSCI_PARAM_PRZETERMINOWANE"), true));
    EXPECT_EQ(ReadRegString(kExpiryKey, QStringLiteral("RAPORT_DATA_WAZNOSCI_PARAM_MAGAZYN_IDS"), QString()),
              QString::number(warehouse));
    TRaportDataWaznosciParamForm again(nullptr);
    // No warehouses are passed this time, so the tick checked below can come only from the
    // remembered list.
    again.SetValues(QStringLiteral("Data"), {});
    again.LoadSettings();
    EXPECT_TRUE(again.chkWazne->isChecked());
    EXPECT_EQ(again.lstMagazyny->CheckedIds(), QList<int>{warehouse});
}

} // namespace
