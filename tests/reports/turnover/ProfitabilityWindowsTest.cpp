// The customer and sales profitability reports, their dialogs and their
// detail windows as a user meets them: the salesperson a user without the
// right to see others' sales runs as, the details following the focused
// customer once it rests, whole months behind month rows, nothing of the
// cost for a user without the right to see it, and the cost printout.

#include "reports/turnover/ListKosztyWydania.h"
#include "reports/turnover/RaportObrotKontrahent.h"
#include "reports/turnover/RaportObrotKontrahentDetail.h"
#include "reports/turnover/RaportObrotOkresowo.h"
#include "reports/turnover/RaportObrotOkresowoDetail.h"
#include "reports/turnover/RaportObrotTowar.h"
#include "tests/reports/turnover/ProfitabilityFixture.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestUser.h"

#include "core/MirtSettings.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTypes.h"
#include "ui/GridLook.h"
#include "ui/ScreenPlacement.h"
#include "ui/print/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

using namespace kel::test;

namespace {
namespace profitwin {

// Captions that would give away cost or profit, matched whole and with their diacritics, so Marża
// and Marza are separate entries. shownCostCaptions() knows a cost column only by this list: a
// cost column added under another caption has to be entered here too, or the tests of a user
// without the right would pass over it.
const QStringList kCostCaptions = {QStringLiteral("Koszt"), QStringLiteral("Koszt netto"), QStringLiteral("Narzut"),
                                   QStringLiteral("Zysk"), QStringLiteral("Marża"), QStringLiteral("Marza"),
                                   QStringLiteral("Pozycje z zerowym kosztem")};

QStringList captionsOf(const TReportGrid& Grid)
{
    QStringList captions;
    for (const TReportColumn& c : Grid.Columns())
        captions << c.Caption;
    return captions;
}

// Looks in two places, because a grid can leave a cost out of its column definitions while the
// view still shows the model's field of that name. The definitions count even when hidden, the
// header sections only when visible. A caption found both ways is listed twice, so the result is
// meant to be compared with an empty list.
QStringList shownCostCaptions(const TReportGrid& Grid)
{
    QStringList found;
    for (const QString& c : captionsOf(Grid))
        if (kCostCaptions.contains(c))
            found << c;
    const QHeaderView* header = Grid.View->horizontalHeader();
    for (int i = 0; i < header->count(); ++i) {
        const QString c = Grid.Model->headerData(i, Qt::Horizontal).toString();
        if (!header->isSectionHidden(i) && kCostCaptions.contains(c))
            found << c;
    }
    return found;
}

// Gives the first matching row, or -1 when no row holds the value.
int rowWith(const TReportGrid& Grid, const QString& Field, const QVariant& Value)
{
    for (int r = 0; r < Grid.RowCount(); ++r)
        if (Grid.Value(r, Field) == Value)
            return r;
    return -1;
}

// The row of a document: invoices and corrections number their rows apart.
int documentRowOf(const TReportGrid& Grid, int Kind, int Id)
{
    // Both fields must agree, since an invoice and a correction can carry the same ID. In these
    // tests TYP 3 is an invoice and TYP 5 a correction.
    for (int r = 0; r < Grid.RowCount(); ++r)
        if (Grid.Value(r, QStringLiteral("TYP")).toInt() == Kind && Grid.Value(r, QStringLiteral("ID")).toInt() == Id)
            return r;
    return -1;
}

// The documents of the rows as "kind:id", in their order.
QStringList documentsIn(const TReportGrid& Grid)
{
    // Keeps repeats: a grid with a row per goods line names the same document several times, and a
    // caller who wants documents has to drop the duplicates first.
    QStringList docs;
    for (int r = 0; r < Grid.RowCount(); ++r)
        docs << QStringLiteral("%1:%2").arg(Grid.Value(r, QStringLiteral("TYP")).toInt()).arg(Grid.Value(r, QStringLiteral("ID")).toInt());
    return docs;
}

// Values come back as text, so a numeric ID has to be compared with QString::number() of the
// expected one.
QStringList columnOf(const TReportGrid& Grid, const QString& Field)
{
    QStringList values;
    for (int r = 0; r < Grid.RowCount(); ++r)
        values << Grid.Value(r, Field).toString();
    return values;
}

// Reads the text colour of the first column as the model reports it, not as painted. A row with no
// colour of its own yields an invalid QColor, which differs from red, so it counts as not red.
bool isRed(const TReportGrid& Grid, int Row)
{
    return Grid.Model->data(Grid.Model->index(Row, 0), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
}

// Runs Look on the next modal window of type Form once it is up, then
// closes it; Seen tells whether it came.
template <class Form>
class ModalLook {
public:
    // Polling starts with construction, so the object has to exist before the call that opens the
    // window: that call does not return until the window closes, and the timer then fires inside
    // the window's own event loop.
    explicit ModalLook(std::function<void(Form&)> Look) : m_look(std::move(Look)) { arm(); }
    bool Seen = false;

private:
    void arm()
    {
        // Looks again every 10 ms and gives up after 500 failed looks, roughly five seconds. Seen
        // then stays false and the test fails on it. A modal window of another type is left alone
        // and counts as a failed look.
        QTimer::singleShot(10, &m_context, [this] {
            auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible()) {
                if (++m_polls < 500)
                    arm();
                return;
            }
            Seen = true;
            m_look(*form);
            // Closing the window ends its modal loop, and so lets the call that opened it return
            // to the test.
            form->close();
        });
    }
    std::function<void(Form&)> m_look;
    int m_polls = 0;
    QObject m_context;  // no poll outlives the look
};

// Runs the reports against a database filled by fixture(). A test signs in a user if rights
// matter, then runCustomers() or runSales() queues the answer to the parameter dialog, shows the
// report and waits for its first run. The signed-in user, the preview hook and the remembered
// dialog values are global, so SetUp() and TearDown() put them back around each test.
class ProfitabilityWindows : public ProfitabilityFixture {
protected:
    void SetUp() override
    {
        ProfitabilityFixture::SetUp();
        // A skip raised in the base SetUp() leaves just that function, so it has to be asked for
        // here before anything else is touched.
        if (IsSkipped())
            return;
        // Both dialogs remember values in the registry. Clearing them makes a test start from the
        // defaults instead of what an earlier test or run left behind.
        DeleteRegKey(customerKey());
        DeleteRegKey(salesKey());
    }
    void TearDown() override
    {
        // The hooks set by the tests capture local variables by reference, and those are gone by
        // now, so a hook left in place would write into dead objects.
        kel::report::SetReportPreviewHook(nullptr);
        // The user is reset before the rights are loaded again, so the rights of the user a test
        // signed in as do not carry over into the next test. The base class tears down last.
        CurrentUserId = -1;
        LoadPrawa();
        LoadPrawaUzytkownika();
        ProfitabilityFixture::TearDown();
    }
    void registerWindows() override { RegisterTurnoverReportWindows(); }
    static QString customerKey()
    {
        return QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportObrotKontrahentParamForm");
    }
    static QString salesKey()
    {
        // The key bears the name of the parameter dialog, not of the sales report that opens it.
        return QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportGrupowanieMiesieczneParamForm");
    }

    // Signs in as User with exactly Rights.
    void signIn(int User, const QList<int>& Rights)
    {
        // The rights are stored and the user made current before the load, which takes no
        // arguments and has to find both in place.
        setUserRights(main(), User, Rights);
        CurrentUserId = User;
        LoadPrawaUzytkownika();
    }

    template <class Dialog>
    void runReport(TBaseRaportForm& R, const QDate& From, const QDate& To, std::function<void(Dialog&)> Before = {})
    {
        // The answer is queued before the window is shown, because the first show itself brings up
        // the dialog and would otherwise find no one to answer it.
        dialogs.next(true, [=](TReportParamDialog& d) {
            // The period is set first, so that Before may still change it. The cast below is
            // unchecked: the template argument has to be the dialog the report really opens.
            choosePeriod(d, From, To);
            if (Before)
                Before(static_cast<Dialog&>(d));
        });
        R.show();
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    // The default period is March 2031, which takes in all the documents that fixture() makes.
    void runCustomers(TRaportObrotKontrahentForm& R, std::function<void(TRaportObrotKontrahentParamForm&)> Before = {},
                      const QDate& From = QDate(2031, 3, 1), const QDate& To = QDate(2031, 3, 31))
    {
        runReport<TRaportObrotKontrahentParamForm>(R, From, To, std::move(Before));
    }
    void runSales(TRaportObrotOkresowoForm& R, std::function<void(TRaportGrupowanieMiesieczneParamForm&)> Before = {},
                  const QDate& From = QDate(2031, 3, 1), const QDate& To = QDate(2031, 3, 31))
    {
        runReport<TRaportGrupowanieMiesieczneParamForm>(R, From, To, std::move(Before));
    }

    // Two salespeople, two customers, a tool with a group, a gift of no
    // cost without one, March sales of both, a correction.
    void fixture()
    {
        // The amounts the tests count on: the shop buys 2 x 10.00 at a cost of 8.00 and a gift for
        // 3.00 at no cost, and returns 1 x 10.00 at 4.00. The office buys 5 x 10.00 at a cost of
        // 20.00. Changing a price or quantity here shifts the footers expected further down.
        seller = md().user(QStringLiteral("handlowiec"), QStringLiteral("Jan"), QStringLiteral("Zając"));
        other = md().user(QStringLiteral("inny"), QStringLiteral("Ewa"), QStringLiteral("Nowak"));
        shop = md().customer({.name = QStringLiteral("Sklep Żuraw"), .shortName = QStringLiteral("Żuraw")});
        office = md().customer({.name = QStringLiteral("Biuro Ćma"), .shortName = QStringLiteral("Ćma")});
        tools = goodsGroup(QStringLiteral("Narzędzia"));
        hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
        gift = md().goods({.name = QStringLiteral("Gratis"), .symbol = QStringLiteral("G0")});
        inGroup(hammer, tools, true);
        // Goods are received before they are sold, and their receipt price is the cost of the
        // later sales: 4.00 for the tool, nothing for the gift.
        receipt(hammer, QStringLiteral("20"), QStringLiteral("4.00"));
        receipt(gift, QStringLiteral("10"), QStringLiteral("0.00"));
        shopSale = sale(shop, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-05 10:00"), seller);
        shopGift = sale(shop, gift, QStringLiteral("1"), QStringLiteral("3.00"), QStringLiteral("2031-03-06 10:00"), seller);
        officeSale = sale(office, hammer, QStringLiteral("5"), QStringLiteral("10.00"), QStringLiteral("2031-03-07 10:00"), other);
        shopReturn = returned(shopSale, shop, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("4.00"),
                              QStringLiteral("2031-03-20 10:00"));
        // Runs after the documents are in. A test that adds sales of its own calls it again for
        // them.
        allocate();
    }
    int seller = 0, other = 0, shop = 0, office = 0, tools = 0, hammer = 0, gift = 0, shopReturn = 0;
    Sale shopSale, shopGift, officeSale;
};

TEST_F(ProfitabilityWindows, AUserWithoutTheRightToOthersSalesRunsAsHimselfWhateverWasRemembered)
{
    fixture();
    const int wholesale = customerGroup(QStringLiteral("Hurt"));
    // Plants another salesperson and a group as if an earlier OK had stored them, so the test can
    // tell which of the two the dialog takes over for a user without the right.
    WriteRegInt(customerKey(), TRaportObrotKontrahentParamForm::SalespersonValue(), other);
    WriteRegInt(customerKey(), TRaportObrotKontrahentParamForm::GroupValue(), wholesale);
    signIn(seller, {});

    TRaportObrotKontrahentForm report(nullptr, 0);
    int shownSeller = -1, shownGroup = -1;
    bool sellerEnabled = true;
    runCustomers(report, [&](TRaportObrotKontrahentParamForm& d) {
        // The values are read before anything in the dialog is changed, so they show what it
        // opened with.
        shownSeller = d.cmbHandlowiec->currentData().toInt();
        sellerEnabled = d.cmbHandlowiec->isEnabled();
        shownGroup = d.cmbGrupa->currentData().toInt();
        // Back to all groups: fixture() puts no customer into the new group, so a run filtered by
        // it could not list the shop.
        d.SetLookupId(TRaportObrotKontrahentParamForm::GroupValue(), 0);
        d.resize(d.sizeHint());
        grabToPng(&d, QStringLiteral("RaportObrotKontrahentParamForm"));
        EXPECT_EQ(untidyPlaces(&d), QStringList());
    });
    EXPECT_EQ(shownSeller, seller);
    EXPECT_FALSE(sellerEnabled);
    EXPECT_EQ(shownGroup, wholesale) << "the group is remembered";
    EXPECT_EQ(report.SalespersonId, seller);
    EXPECT_EQ(report.SalespersonFragment, QStringLiteral("handlowiec: Zając Jan"));
    // The office is missing because its one sale was made by the other salesperson.
    EXPECT_EQ(columnOf(*report.gridRaport, QStringLiteral("ID")), QStringList({QString::number(shop)}));

    // Whatever reaches the window, the run keeps to his own sales.
    report.SalespersonId = other;
    // This action runs the report again without asking for parameters. Had it followed the field
    // just set, the list would hold the office instead of the shop.
    report.actWykonaj->trigger();
    EXPECT_EQ(columnOf(*report.gridRaport, QStringLiteral("ID")), QStringList({QString::number(shop)}));

    // With the right the remembered salesperson comes back and may change.
    signIn(seller, {int(Right::ViewOtherSalespeopleSales)});
    TRaportObrotKontrahentForm free(nullptr, 0);
    runCustomers(free, [&](TRaportObrotKontrahentParamForm& d) {
        shownSeller = d.cmbHandlowiec->currentData().toInt();
        sellerEnabled = d.cmbHandlowiec->isEnabled();
    });
    // The first dialog's OK stored the signed-in seller over the planted one. The field set by
    // hand afterwards went past the dialog and was not stored.
    EXPECT_EQ(shownSeller, seller) << "the last OK remembered him";
    EXPECT_TRUE(sellerEnabled);
    // The default of -1 tells a stored 0 from a value that is missing.
    EXPECT_EQ(ReadRegInt(customerKey(), TRaportObrotKontrahentParamForm::GroupValue(), -1), 0);
}

TEST_F(ProfitabilityWindows, MovingQuicklyOverTenCustomersReloadsTheDetailsOnceTheFocusRests)
{
    const int hammerOnly = md().goods();
    receipt(hammerOnly, QStringLiteral("100"), QStringLiteral("1.00"));
    QList<int> invoices;
    for (int i = 0; i < 11; ++i) {
        // The number is padded to two digits so that the names sort in the order of creation.
        // Klient 10 then comes last, and row 10 belongs to invoices[10].
        const int c = md().customer({.name = QStringLiteral("Klient %1").arg(i, 2, 10, QLatin1Char('0'))});
        invoices << sale(c, hammerOnly, QStringLiteral("1"), QStringLiteral("2.00"), QStringLiteral("2031-03-10 10:00"))
                        .Invoice;
    }
    allocate();
    TRaportObrotKontrahentForm report(nullptr, 0);
    runCustomers(report);
    ASSERT_EQ(report.gridRaport->RowCount(), 11);
    // Showing the first results may itself start the wait for the details. It has to run out
    // first, or its reload would be counted among those of the moves.
    QTRY_VERIFY_WITH_TIMEOUT(!report.tmrDetail->isActive(), 10000);
    const int before = report.DetailReloads();
    // Time passes between the moves while no event is handled, so the wait
    // cannot run out in between however slow the machine is; each move must
    // start the wait again from its whole length. A coarse timer may round its
    // end by a twentieth of its interval, so the wait is let run down by more
    // than that before the move, or a restart could read the same time left.
    const int slack = report.tmrDetail->interval() / 10 + 2;
    for (int row = 1; row <= 10; ++row) {
        // Stays -1 on the first move, when no wait is running yet and there is nothing to compare
        // with. From the second move on the previous one has left the timer active.
        int left = -1;
        if (report.tmrDetail->isActive()) {
            const int start = report.tmrDetail->remainingTime();
            // Sleeping blocks the thread without handling events, so the timer grows older but
            // cannot fire, even once its time has passed. The loop ends when the slack is used up
            // or no time is left.
            do
                QThread::msleep(2);
            while (report.tmrDetail->remainingTime() > 0 && report.tmrDetail->remainingTime() > start - slack);
            left = report.tmrDetail->remainingTime();
        }
        report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(row, 0));
        ASSERT_TRUE(report.tmrDetail->isActive()) << row;
        // More time left than just before the move can come only from a restart. A timer left
        // running would show the same or less.
        if (left >= 0)
            EXPECT_GT(report.tmrDetail->remainingTime(), left) << "the move at row " << row << " restarts the wait";
    }
    // No event was handled during the moves, so a higher count here would mean that a move reloads
    // the details directly instead of through the timer.
    EXPECT_EQ(report.DetailReloads(), before) << "no reload while moving";
    QTRY_COMPARE_WITH_TIMEOUT(report.DetailReloads(), before + 1, 10000);
    EXPECT_FALSE(report.tmrDetail->isActive()) << "one reload once the focus rests, none after it";
    TReportGrid& documents = *report.Detail(TCustomerDetailView::Documents);
    EXPECT_EQ(report.CurrentDetail(), TCustomerDetailView::Documents) << "the default view";
    ASSERT_EQ(documents.RowCount(), 1);
    // The details belong to the customer the focus came to rest on, not to one it passed.
    EXPECT_EQ(documents.Value(0, QStringLiteral("ID")).toInt(), invoices[10]);
    // The single reload fills the views that are not on show as well. One sale of one article
    // gives each of them one row, and goods without a group still get a row among the groups.
    for (TCustomerDetailView v : {TCustomerDetailView::Months, TCustomerDetailView::Goods, TCustomerDetailView::Groups})
        EXPECT_EQ(report.Detail(v)->RowCount(), 1) << int(v);
}

TEST_F(ProfitabilityWindows, AMonthRowOpensItsWholeMonthWithTheLastInstantOfItsLastDay)
{
    fixture();
    // A tenth of a second before midnight: an upper bound of 23:59:59, or of the start of the last
    // day, would lose this sale.
    const Sale late = sale(shop, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2031-03-31 23:59:59.9"),
                           seller);
    // The first instant of the next month, which a bound set too far would let into March.
    const Sale april = sale(shop, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2031-04-01 00:00"),
                            seller);
    allocate();
    const QString marchFirst = QDate(2031, 3, 1).toString(QStringLiteral("yyyy-MM-dd"));

    // The customer report over a period that takes only the end of March.
    TRaportObrotKontrahentForm customers(nullptr, 0);
    // Only the two sales just added fall into this period. The earlier March documents lie outside
    // it, so finding them in the detail window proves that the window took the whole month.
    runCustomers(customers, {}, QDate(2031, 3, 25), QDate(2031, 4, 10));
    customers.gridRaport->View->setCurrentIndex(
        customers.gridRaport->Model->index(rowWith(*customers.gridRaport, QStringLiteral("ID"), shop), 0));
    // The details load only after the timer runs out, so the wait lasts its interval and a margin
    // on top.
    QTest::qWait(customers.tmrDetail->interval() + 100);
    TReportGrid& months = *customers.Detail(TCustomerDetailView::Months);
    ASSERT_EQ(columnOf(months, QStringLiteral("MIESIAC")), QStringList({QStringLiteral("Marzec"), QStringLiteral("Kwiecień")}));
    QStringList lines;
    QDate from, to;
    // Declared before the window is opened, since OpenDetailRow() returns only after the look has
    // closed it.
    ModalLook<TRaportObrotKontrahentDetailForm> look([&](TRaportObrotKontrahentDetailForm& f) {
        from = f.DateFrom.date();
        to = f.DateTo.date();
        lines = documentsIn(*f.gridDoc);
    });
    customers.OpenDetailRow(TCustomerDetailView::Months, 0);
    ASSERT_TRUE(look.Seen);
    // The report began on the 25th, yet the window starts on the 1st.
    EXPECT_EQ(from, QDate(2031, 3, 1));
    EXPECT_EQ(to, QDate(2031, 3, 31));
    // Each document with its goods: the sale, the gift, the return, the late sale.
    lines.removeDuplicates();
    EXPECT_EQ(lines, QStringList({doc(3, shopSale.Invoice), doc(3, shopGift.Invoice), doc(5, shopReturn),
                                  doc(3, late.Invoice)}));

    // The sales report by month.
    TRaportObrotOkresowoForm sales(nullptr, 0);
    runSales(sales, [](TRaportGrupowanieMiesieczneParamForm& d) { d.chkMiesiecznie->setChecked(true); },
             QDate(2031, 3, 25), QDate(2031, 4, 10));
    ASSERT_TRUE(sales.Monthly);
    ASSERT_EQ(columnOf(*sales.gridRaport, QStringLiteral("MIESIAC")),
              QStringList({QStringLiteral("Marzec"), QStringLiteral("Kwiecień")}));
    // 10.00 late on 31 March and 10.00 on 1 April. The footer keeps to the report's period even
    // though its month rows open whole months.
    EXPECT_EQ(sales.gridRaport->FooterText(QStringLiteral("WARTOSCNETTO")), QStringLiteral("20,00"))
        << "the two sales of the period";
    QStringList documents;
    QString caption;
    ModalLook<TRaportObrotOkresowoDetailForm> lookSales([&](TRaportObrotOkresowoDetailForm& f) {
        caption = f.windowTitle();
        documents = documentsIn(*f.gridDoc);
        FitInsideScreen(&f, QSize(900, 420));
        processEvents(20);
        grabToPng(&f, QStringLiteral("RaportObrotOkresowoDetailForm"));
        EXPECT_EQ(untidyPlaces(&f), QStringList());
    });
    sales.OpenMonth(0);
    ASSERT_TRUE(lookSales.Seen);
    EXPECT_EQ(caption, QStringLiteral("Szczegóły obrotu: %1 - 2031-03-31").arg(marchFirst));
    // The same month without a customer filter, so the office's sale is there as well, between the
    // gift and the return.
    EXPECT_EQ(documents, QStringList({doc(3, shopSale.Invoice), doc(3, shopGift.Invoice), doc(3, officeSale.Invoice),
                                      doc(5, shopReturn), doc(3, late.Invoice)}));
    EXPECT_FALSE(documents.contains(doc(3, april.Invoice)));
}

TEST_F(ProfitabilityWindows, WithoutTheRightToSeeCostsNothingOfTheCostShowsAnywhere)
{
    fixture();
    const int clerk = md().user(QStringLiteral("kasjer"), QStringLiteral("Ewa"), QStringLiteral("Kasa"));
    // The clerk sold nothing himself. The right to see others' sales fills the grids, so that the
    // missing cost columns are checked on real rows, and the right to see costs is the one left
    // out.
    signIn(clerk, {int(Right::ViewOtherSalespeopleSales)});
    int previews = 0;
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest&) { ++previews; });

    TRaportObrotKontrahentForm customers(nullptr, 0);
    runCustomers(customers);
    EXPECT_FALSE(customers.CostsShown());
    EXPECT_EQ(shownCostCaptions(*customers.gridRaport), QStringList());
    // The complete list, so that an additional column under any caption fails here even if
    // kCostCaptions does not know it.
    EXPECT_EQ(captionsOf(*customers.gridRaport),
              QStringList({QStringLiteral("Kontrahent"), QStringLiteral("Symbol"), QStringLiteral("Obrót netto"),
                           QStringLiteral("Obrót brutto")}));
    customers.gridRaport->View->setCurrentIndex(
        customers.gridRaport->Model->index(rowWith(*customers.gridRaport, QStringLiteral("ID"), shop), 0));
    QTest::qWait(customers.tmrDetail->interval() + 100);
    for (int v = 0; v < CustomerDetailViewCount; ++v) {
        EXPECT_EQ(shownCostCaptions(*customers.Detail(TCustomerDetailView(v))), QStringList()) << v;
        // Hiding the column would not be enough: the data itself must carry no cost.
        EXPECT_TRUE(customers.Detail(TCustomerDetailView(v))->Value(0, QStringLiteral("KOSZT")).isNull()) << v;
    }
    EXPECT_FALSE(customers.pmDetail->actions().contains(customers.btnKosztDetails));
    // Called directly, past the missing menu entry. It has to return without opening a window, as
    // no look is waiting here to close one.
    customers.ShowCostDetails();
    // Starts out non-empty, so an empty result can come only from the look itself.
    QStringList detailCosts = {QStringLiteral("not shown")};
    ModalLook<TRaportObrotKontrahentDetailForm> look(
        [&](TRaportObrotKontrahentDetailForm& f) { detailCosts = shownCostCaptions(*f.gridDoc); });
    customers.OpenCustomerDetail();
    ASSERT_TRUE(look.Seen);
    EXPECT_EQ(detailCosts, QStringList());

    TRaportObrotOkresowoForm sales(nullptr, 0);
    runSales(sales);
    EXPECT_FALSE(sales.CostsShown());
    EXPECT_EQ(shownCostCaptions(*sales.gridFaktury), QStringList());
    // The month grid is checked although the documents are on show, because the report holds both
    // grids.
    EXPECT_EQ(shownCostCaptions(*sales.gridRaport), QStringList()) << "nor in the months";
    const int giftRow = documentRowOf(*sales.gridFaktury, 3, shopGift.Invoice);
    ASSERT_GE(giftRow, 0);
    // Red marks goods issued at no cost, so the colour alone would tell this user something about
    // the cost.
    EXPECT_FALSE(isRed(*sales.gridFaktury, giftRow));
    EXPECT_FALSE(sales.btnWydruki->isVisibleTo(&sales));
    EXPECT_FALSE(sales.actWydrukKosztow->isEnabled());
    // Goes past the disabled action: the method has to refuse by itself, and the preview count
    // shows whether it did.
    sales.PrintCosts();
    EXPECT_EQ(previews, 0);

    TRaportObrotOkresowoDetailForm period(nullptr);
    // Opened on its own here, without the report. The dates have to be set before show(), which
    // loads the rows.
    period.DateFrom = QDateTime(QDate(2031, 3, 1), QTime(0, 0));
    period.DateTo = QDateTime(QDate(2031, 3, 31), QTime(0, 0));
    period.show();
    processEvents(20);
    ASSERT_GT(period.gridDoc->RowCount(), 0);
    EXPECT_EQ(shownCostCaptions(*period.gridDoc), QStringList());
    EXPECT_FALSE(period.barNarzedzia->actions().contains(period.actKosztyWydania));
    EXPECT_FALSE(isRed(*period.gridDoc, documentRowOf(*period.gridDoc, 3, shopGift.Invoice)));
}

TEST_F(ProfitabilityWindows, TheCustomerReportHeadsAuditsAndOpensWhatItsRowsName)
{
    fixture();
    const int wholesale = customerGroup(QStringLiteral("Hurt"));
    // Only the shop joins the group, so filtering by it leaves the office out of the report.
    customerInGroup(shop, wholesale);
    TRaportObrotKontrahentForm report(nullptr, 0);
    runCustomers(report, [&](TRaportObrotKontrahentParamForm& d) {
        d.SetLookupId(TRaportObrotKontrahentParamForm::GroupValue(), wholesale);
    });
    const QString heading = QStringLiteral("Obroty kontrahentów za okres od 2031-03-01 do 2031-03-31\r\n"
                                           "wszyscy handlowcy, grupa kontrahentów: Hurt ");
    EXPECT_EQ(report.Heading(), heading);
    // The label breaks its lines with a bare line feed, while the title, the export and the audit
    // keep the carriage return too. The space at the end belongs to the text.
    EXPECT_EQ(report.lblHeading->text(), QString(heading).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(lastAudit(), QStringLiteral("Rentowność wg kontrahentów - ZESTAWIENIA, ") + heading);
    EXPECT_EQ(report.PrintTitle(), heading);
    EXPECT_EQ(report.ExportTitle(), heading);
    ASSERT_EQ(columnOf(*report.gridRaport, QStringLiteral("ID")), QStringList({QString::number(shop)}));
    // 20.00 + 3.00 sold, 10.00 taken back; 8.00 cost less 4.00 back.
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("WARTOSCNETTO")), QStringLiteral("13,00"));
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("KOSZT")), QStringLiteral("4,00"));
    // Markup on cost: (13.00 - 4.00) / 4.00 = 225 %. The margin below divides the same 9.00 of
    // profit by the sales: 9.00 / 13.00 = 69.23 %.
    EXPECT_EQ(GridCellText(report.gridRaport->View, 0, report.gridRaport->Model->fieldIndex(QStringLiteral("zysk"))),
              QStringLiteral("225,00 %"));
    EXPECT_EQ(GridCellText(report.gridRaport->View, 0, report.gridRaport->Model->fieldIndex(QStringLiteral("marza"))),
              QStringLiteral("69,23 %"));
    report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(0, 0));
    QTest::qWait(report.tmrDetail->interval() + 100);

    report.ShowDetail(TCustomerDetailView::Goods);
    EXPECT_EQ(report.DetailPrintTitle(), QStringLiteral("Obroty kontrahentów wg towarów za okres od 2031-03-01 do "
                                                        "2031-03-31\r\nwszyscy handlowcy, grupa kontrahentów: Hurt "));
    EXPECT_EQ(report.DetailExportTitle(), QStringLiteral("wg towarów\r\n") + heading);
    EXPECT_FALSE(report.btnKosztDetails->isEnabled()) << "only in the documents view";

    // A goods row and a group row (goods without a group) over the period.
    TReportGrid& goods = *report.Detail(TCustomerDetailView::Goods);
    QStringList goodsLines;
    ModalLook<TRaportObrotKontrahentDetailForm> lookGoods([&](TRaportObrotKontrahentDetailForm& f) {
        goodsLines = columnOf(*f.gridDoc, QStringLiteral("TOWAR"));
        FitInsideScreen(&f, QSize(900, 420));
        processEvents(20);
        grabToPng(&f, QStringLiteral("RaportObrotKontrahentDetailForm"));
        EXPECT_EQ(untidyPlaces(&f), QStringList());
    });
    report.OpenDetailRow(TCustomerDetailView::Goods, rowWith(goods, QStringLiteral("ID"), hammer));
    ASSERT_TRUE(lookGoods.Seen);
    // One line for the sale and one for the return; the gift is left out as another article.
    EXPECT_EQ(goodsLines, QStringList({QStringLiteral("Młotek"), QStringLiteral("Młotek")}));
    TReportGrid& groups = *report.Detail(TCustomerDetailView::Groups);
    QStringList groupLines;
    ModalLook<TRaportObrotKontrahentDetailForm> lookGroup(
        [&](TRaportObrotKontrahentDetailForm& f) { groupLines = columnOf(*f.gridDoc, QStringLiteral("TOWAR")); });
    // The row with ID -1 gathers the goods that belong to no group.
    report.OpenDetailRow(TCustomerDetailView::Groups, rowWith(groups, QStringLiteral("ID"), -1));
    ASSERT_TRUE(lookGroup.Seen);
    EXPECT_EQ(groupLines, QStringList({QStringLiteral("Gratis")})) << "the goods without a group only";

    // The documents: an invoice opens its issue cost list, a correction none.
    report.ShowDetail(TCustomerDetailView::Documents);
    TReportGrid& documents = *report.Detail(TCustomerDetailView::Documents);
    ASSERT_EQ(documents.RowCount(), 3);
    const int returnRow = documentRowOf(documents, 5, shopReturn);
    documents.View->setCurrentIndex(documents.Model->index(returnRow, 0));
    // Called directly, so that the state of the action matches the new focus at once, without
    // waiting for events.
    report.UpdateDetailActions();
    EXPECT_FALSE(report.btnKosztDetails->isEnabled());
    const int saleRow = documentRowOf(documents, 3, shopSale.Invoice);
    documents.View->setCurrentIndex(documents.Model->index(saleRow, 0));
    report.UpdateDetailActions();
    EXPECT_TRUE(report.btnKosztDetails->isEnabled());
    QString costCaption;
    int costRows = -1;
    ModalLook<TListKosztyWydaniaDoFakturyForm> lookCosts([&](TListKosztyWydaniaDoFakturyForm& f) {
        costCaption = f.windowTitle();
        costRows = f.gridTowary->RowCount();
    });
    report.btnKosztDetails->trigger();
    ASSERT_TRUE(lookCosts.Seen);
    EXPECT_EQ(costCaption,
              QStringLiteral("Koszty wydania towarów do faktury ") + documents.Value(saleRow, QStringLiteral("NR")).toString());
    // The invoice has a single article, hence a single issue line.
    EXPECT_EQ(costRows, 1);

    // Created only now, so that it records nothing but the request made by the next call. A
    // document row goes through the opener, whereas goods and group rows open the modal detail
    // window.
    RecordingOpener opener;
    report.OpenDetailRow(TCustomerDetailView::Documents, returnRow);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 5);
    EXPECT_EQ(opener.requests[0].DocumentId, shopReturn);
    EXPECT_FALSE(opener.requests[0].Modal);

    FitInsideScreen(&report, QSize(1100, 640));
    processEvents(50);
    grabToPng(&report, QStringLiteral("RaportObrotKontrahentForm"));
    EXPECT_EQ(untidyPlaces(&report), QStringList());
}

TEST_F(ProfitabilityWindows, TheSalesReportShowsDocumentsOrMonthsAndRemembersOnlyTheMonthlyGrouping)
{
    fixture();
    const int web = profile(QStringLiteral("Internet"), QStringLiteral("WWW"));
    // Only the office's sale gets the profile, so a run limited to that profile leaves exactly
    // this one document.
    inProfile(3, officeSale.Invoice, web);
    TRaportObrotOkresowoForm report(nullptr, 0);
    runSales(report);
    EXPECT_FALSE(report.Monthly);
    EXPECT_EQ(report.ActiveGrid(), report.gridFaktury);
    EXPECT_EQ(report.pnlGrids->currentWidget(), report.gridFaktury);
    EXPECT_EQ(report.lblLevel->text(), QStringLiteral("Rentowność sprzedaży - ZESTAWIENIA za okres od 2031-03-01 do "
                                                      "2031-03-31 , wszystkie grupy"));
    EXPECT_EQ(lastAudit(), QStringLiteral("Rentowność sprzedaży - ZESTAWIENIA [2031-03-01 - 2031-03-31]"));
    EXPECT_EQ(report.PrintTitle(), QString());
    EXPECT_EQ(report.ExportTitle(), report.windowTitle());
    TReportGrid& documents = *report.gridFaktury;
    ASSERT_EQ(documents.RowCount(), 4);
    EXPECT_EQ(documents.Value(documentRowOf(documents, 3, officeSale.Invoice), QStringLiteral("PROFIL")),
              QStringLiteral("WWW"));
    const int giftRow = documentRowOf(documents, 3, shopGift.Invoice);
    const int saleRow = documentRowOf(documents, 3, shopSale.Invoice);
    // The focus is moved off the gift first, because the selected row does not show the red.
    documents.View->setCurrentIndex(documents.Model->index(saleRow, 0));
    EXPECT_TRUE(isRed(documents, giftRow)) << "a document of goods at no cost";
    EXPECT_FALSE(isRed(documents, saleRow));
    documents.View->setCurrentIndex(documents.Model->index(giftRow, 0));
    EXPECT_FALSE(isRed(documents, giftRow)) << "the selected row keeps its colours";
    FitInsideScreen(&report, QSize(1000, 520));
    processEvents(50);
    grabToPng(&report, QStringLiteral("RaportObrotOkresowoForm"));
    EXPECT_EQ(untidyPlaces(&report), QStringList());

    RecordingOpener opener;
    report.OpenDocument(saleRow);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_EQ(opener.requests[0].DocumentId, shopSale.Invoice);
    EXPECT_FALSE(opener.requests[0].Modal);

    // Monthly, of one profile; the dialog starts from the report's values.
    int shownProfile = -1;
    // The lambda may capture locals by reference because the trigger below shows the dialog and
    // runs the report before it returns.
    dialogs.next(true, [&](TReportParamDialog& d) {
        auto& p = static_cast<TRaportGrupowanieMiesieczneParamForm&>(d);
        EXPECT_FALSE(p.chkMiesiecznie->isChecked());
        shownProfile = p.cmbProfil->currentData().toInt();
        p.chkMiesiecznie->setChecked(true);
        p.SetLookupId(TRaportGrupowanieMiesieczneParamForm::ProfileValue(), web);
        p.resize(p.sizeHint());
        grabToPng(&p, QStringLiteral("RaportGrupowanieMiesieczneParamForm"));
        EXPECT_EQ(untidyPlaces(&p), QStringList());
    });
    // Unlike actWykonaj, this action asks for the parameters again before it runs.
    report.actWykonajPonownie->trigger();
    EXPECT_EQ(shownProfile, 0);
    EXPECT_TRUE(report.Monthly);
    EXPECT_EQ(report.ProfileId, web);
    EXPECT_EQ(report.ProfileFragment, QStringLiteral(", profil działalności: Internet"));
    EXPECT_EQ(report.ActiveGrid(), report.gridRaport);
    EXPECT_FALSE(report.gridFaktury->isVisible());
    EXPECT_TRUE(report.lblLevel->text().endsWith(QStringLiteral(" , wszystkie grupy, grupowanie miesięczne")));
    ASSERT_EQ(report.gridRaport->RowCount(), 1);
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("PROFIL")).toString(), QStringLiteral("WWW"));
    // The one sale with the profile: 5 x 10.00 = 50.00, and a profit of 50.00 - 5 x 4.00 = 30.00.
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("WARTOSCNETTO")), QStringLiteral("50,00"));
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("ZYSK2")), QStringLiteral("30,00"));
    grabToPng(&report, QStringLiteral("RaportObrotOkresowoForm-miesiace"));
    EXPECT_EQ(ReadRegBool(salesKey(), TRaportGrupowanieMiesieczneParamForm::MonthlyValue(), false), true);
    // The default of -1 coming back shows that neither the profile nor the group was stored,
    // though the dialog was accepted with a profile chosen.
    EXPECT_EQ(ReadRegInt(salesKey(), TRaportGrupowanieMiesieczneParamForm::ProfileValue(), -1), -1);
    EXPECT_EQ(ReadRegInt(salesKey(), TRaportGrupowanieMiesieczneParamForm::GroupValue(), -1), -1);

    // The next dialog shows the report's profile and the remembered grouping.
    dialogs.next(false, [&](TReportParamDialog& d) {
        auto& p = static_cast<TRaportGrupowanieMiesieczneParamForm&>(d);
        EXPECT_TRUE(p.chkMiesiecznie->isChecked());
        shownProfile = p.cmbProfil->currentData().toInt();
    });
    report.actWykonajPonownie->trigger();
    // The registry holds no profile, so this one can come only from the report itself.
    EXPECT_EQ(shownProfile, web);
}

TEST_F(ProfitabilityWindows, TheCostPrintoutPreviewsTheReportPeriodAndWaitsForAllCustomerGroups)
{
    fixture();
    std::vector<QString> pages;
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest& R) {
        // The report is turned into text during the call, so the test keeps no pointer to it
        // afterwards.
        pages.push_back(R.report ? kel::report::DumpReport(*R.report) : QString());
    });
    TRaportObrotOkresowoForm report(nullptr, 0);
    EXPECT_FALSE(report.actWydrukKosztow->isEnabled()) << "before a run";
    // Neither end falls on the edge of the month, so a printout that took whole months would show
    // other dates than the 2nd and the 30th.
    runSales(report, {}, QDate(2031, 3, 2), QDate(2031, 3, 30));
    ASSERT_TRUE(report.actWydrukKosztow->isEnabled());
    EXPECT_EQ(report.pmWydruki->actions(), QList<QAction*>({report.actWydrukKosztow}));
    report.actWydrukKosztow->trigger();
    ASSERT_EQ(pages.size(), 1u);
    // The expected dates go through the report's own short date format, so the check does not
    // depend on how that format looks.
    const auto d = [](int day) { return kel::report::DisplayFormat::shortDate().apply(QDate(2031, 3, day)); };
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RAPORT KOSZTÓW SPRZEDAŻY ZA OKRES: %1 - %2").arg(d(2), d(30))))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Narzędzia")));

    const int wholesale = customerGroup(QStringLiteral("Hurt"));
    dialogs.next(true, [&](TReportParamDialog& dialog) {
        dialog.SetLookupId(TRaportGrupowanieMiesieczneParamForm::GroupValue(), wholesale);
    });
    report.actWykonajPonownie->trigger();
    EXPECT_EQ(report.CustomerGroupId, wholesale);
    EXPECT_EQ(report.CustomerGroupFragment, QStringLiteral(", grupa firm: Hurt"));
    EXPECT_FALSE(report.actWydrukKosztow->isEnabled());
    // Called past the disabled action; the page count stays at the one from the first printout.
    report.PrintCosts();
    EXPECT_EQ(pages.size(), 1u);
}

TEST_F(ProfitabilityWindows, ThePeriodDetailFiltersByWarehouseAndKeepsAUserWithoutTheRightToHimself)
{
    fixture();
    const int branch = md().warehouse(QStringLiteral("Filia"));
    // The fixture's current warehouse: the receipt and the sale that follow belong to the branch,
    // while the documents of fixture() stay where they were.
    warehouse = branch;
    receipt(hammer, QStringLiteral("5"), QStringLiteral("6.00"));
    const Sale fromBranch = sale(office, hammer, QStringLiteral("1"), QStringLiteral("10.00"),
                                 QStringLiteral("2031-03-21 10:00"), seller);
    allocate();
    // Sets the period before show(), as the window loads its rows from these dates.
    const auto open = [](TRaportObrotOkresowoDetailForm& F) {
        F.DateFrom = QDateTime(QDate(2031, 3, 1), QTime(0, 0));
        F.DateTo = QDateTime(QDate(2031, 3, 31), QTime(0, 0));
        F.show();
        processEvents(20);
    };
    TRaportObrotOkresowoDetailForm all(nullptr);
    open(all);
    EXPECT_EQ(all.cmbPracownik->currentData().toInt(), 0);
    EXPECT_EQ(all.cmbPracownik->currentText(), QStringLiteral("<Wszyscy>"));
    EXPECT_TRUE(all.cmbPracownik->isEnabled());
    // The four documents of fixture() and the sale from the branch.
    EXPECT_EQ(all.gridDoc->RowCount(), 5);
    all.cmbMagazyn->setCurrentIndex(all.cmbMagazyn->findData(branch));
    EXPECT_EQ(documentsIn(*all.gridDoc), QStringList({doc(3, fromBranch.Invoice)}));
    // The first entry stands for no warehouse filter. It has to be restored first, as the filters
    // combine and the other salesperson sold nothing from the branch.
    all.cmbMagazyn->setCurrentIndex(0);
    all.cmbPracownik->setCurrentIndex(all.cmbPracownik->findText(QStringLiteral("Ewa Nowak")));
    EXPECT_EQ(documentsIn(*all.gridDoc), QStringList({doc(3, officeSale.Invoice)}));

    // The issue lines of an invoice.
    all.gridDoc->View->setCurrentIndex(all.gridDoc->Model->index(0, 0));
    ASSERT_TRUE(all.actKosztyWydania->isEnabled());
    QString caption;
    ModalLook<TListKosztyWydaniaDoFakturyForm> look([&](TListKosztyWydaniaDoFakturyForm& f) { caption = f.windowTitle(); });
    all.actKosztyWydania->trigger();
    ASSERT_TRUE(look.Seen);
    EXPECT_EQ(caption, QStringLiteral("Koszty wydania towarów do faktury ") + all.gridDoc->Value(0, QStringLiteral("NR")).toString());

    // The right to see costs but not others' sales, the opposite of the clerk's: the list narrows
    // to his own documents while the red for goods at no cost stays.
    signIn(seller, {int(Right::ViewSalesCosts)});
    TRaportObrotOkresowoDetailForm own(nullptr);
    open(own);
    EXPECT_EQ(own.cmbPracownik->currentData().toInt(), seller);
    EXPECT_EQ(own.cmbPracownik->currentText(), QStringLiteral("Jan Zając"));
    EXPECT_FALSE(own.cmbPracownik->isEnabled());
    EXPECT_EQ(documentsIn(*own.gridDoc),
              QStringList({doc(3, shopSale.Invoice), doc(3, shopGift.Invoice), doc(3, fromBranch.Invoice)}))
        << "the documents he issued; the correction was issued by nobody";
    // Row 1 is the gift, second in the list just checked.
    EXPECT_TRUE(isRed(*own.gridDoc, 1));
}

} // namespace profitwin
} // namespace
