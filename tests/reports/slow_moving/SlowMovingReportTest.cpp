// The slow-moving goods report: the database function over real cost
// layers (rows written in a rolled-back transaction, dated relative to the
// server's today), two workstations running it at once, then the window
// with its dialog.

#include "reports/slow_moving/RaportTowaryZaleganie.h"
#include "reports/slow_moving/RaportTowaryZaleganieParam.h"
#include "reports/slow_moving/SlowMovingQueries.h"
#include "tests/reports/turnover/TurnoverFixture.h"

#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "ui/ScreenPlacement.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

using namespace kel::test;
using kel::slow_moving::TSlowMovingParams;

namespace {

// Layers as "<goods symbol>: <quantity> × <price>, <days lying>, <days unsold or ->".
class SlowMoving : public TurnoverFixture {
protected:
    void registerWindows() override { RegisterSlowMovingReportWindows(); }

    // The server's day Days ago at 08:00, as text.
    QString daysAgo(int Days)
    {
        // The server counts the days back, so a client clock in another time zone cannot push a
        // layer over a limit that is tested to the day.
        return value(QStringLiteral("SELECT CAST(current_date - CAST(:N AS integer) AS text)"), {Days}).toString() +
               QStringLiteral(" 08:00");
    }
    int goods(const QString& Symbol)
    {
        return md().goods({.name = QStringLiteral("Towar ") + Symbol, .symbol = Symbol});
    }
    // Returns the session id under which the run stored its rows; layers() needs it to read them
    // back.
    int run(const TSlowMovingParams& P) { return kel::slow_moving::RunSlowMoving(main(), P); }
    // The session's layers of the goods given, by date.
    QStringList layers(int Session, const QList<int>& Goods)
    {
        QStringList out;
        for (const QVariantMap& r : rows(kel::slow_moving::ResultSql(), kel::slow_moving::ResultParams(Session))) {
            // A run lists whatever goods the database holds, so rows of other goods are dropped
            // here and the expected lists stay exact.
            if (!Goods.contains(r.value(QStringLiteral("x_towar")).toInt()))
                continue;
            // NULL means that the goods were never sold and is shown as a dash. A layer of 2 at
            // 3.00 that has lain 31 days reads "L: 2.000 × 3.000, 31, -".
            const QVariant unsold = r.value(QStringLiteral("sprzedaz"));
            out << QStringLiteral("%1: %2 × %3, %4, %5")
                       .arg(r.value(QStringLiteral("symbol")).toString(), r.value(QStringLiteral("ilosc")).toString(),
                            r.value(QStringLiteral("cena")).toString(), r.value(QStringLiteral("zakup")).toString(),
                            unsold.isNull() ? QStringLiteral("-") : unsold.toString());
        }
        return out;
    }
};

TEST_F(SlowMoving, ALayerIsListedFromTheDayAfterTheLyingDaysAndGoodsSoldWithinTheUnsoldDaysAreNot)
{
    const int lying = goods(QStringLiteral("L"));
    // Two layers of one item lie on either side of a limit of 30 days: 31 is more than 30, 30 is
    // not.
    receipt(lying, QStringLiteral("2"), QStringLiteral("3.00"), daysAgo(31));
    receipt(lying, QStringLiteral("5"), QStringLiteral("4.00"), daysAgo(30));
    const int soldToday = goods(QStringLiteral("D0"));
    const int soldYesterday = goods(QStringLiteral("D1"));
    const int customer = md().customer();
    for (int g : {soldToday, soldYesterday})
        receipt(g, QStringLiteral("10"), QStringLiteral("1.00"), daysAgo(40));
    sale(customer, soldToday, QStringLiteral("1"), QStringLiteral("2.00"), daysAgo(0));
    sale(customer, soldYesterday, QStringLiteral("1"), QStringLiteral("2.00"), daysAgo(1));
    // Opening stock without a document: no layer covers it.
    const int uncovered = goods(QStringLiteral("U"));
    exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) VALUES (:T, :M, 5, 5)"),
         {uncovered, warehouse});
    // Comes after all receipts and sales, because the layers must already show what was sold: D1
    // is expected with 9.000 left of its 10.
    allocate();
    const QList<int> all = {lying, soldToday, soldYesterday, uncovered};

    struct Case {
        int lyingDays;
        int unsoldDays;
        QStringList listed;
    };
    // Both limits are strict. With 30/1 the sale one day ago is not more than 1, so D1 drops out;
    // with 29/5 the 30-day layer comes in; with 40/0 even the 40-day layers are too young. L was
    // never sold, so the unsold limit does not hold it back.
    const Case cases[] = {
        // Sold today is not more than 0 days unsold; yesterday is.
        {30, 0, {QStringLiteral("D1: 9.000 × 1.000, 40, 1"), QStringLiteral("L: 2.000 × 3.000, 31, -")}},
        {30, 1, {QStringLiteral("L: 2.000 × 3.000, 31, -")}},
        {29, 5, {QStringLiteral("L: 2.000 × 3.000, 31, -"), QStringLiteral("L: 5.000 × 4.000, 30, -")}},
        {40, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.lyingDays).arg(c.unsoldDays).toStdString());
        const int session = run({warehouse, c.lyingDays, c.unsoldDays});
        const QStringList got = layers(session, all);
        // Equal size and each expected line found together compare the lists without fixing their
        // order.
        EXPECT_EQ(got.size(), c.listed.size()) << got.join(u'\n').toStdString();
        for (const QString& l : c.listed)
            EXPECT_TRUE(got.contains(l)) << l.toStdString() << "\n" << got.join(u'\n').toStdString();
    }
}

TEST_F(SlowMoving, WarehouseZeroListsTheLayersOfEveryWarehouseWithTheirDocumentsAndLastSale)
{
    const int other = md().warehouse(QStringLiteral("Drugi"));
    const int item = goods(QStringLiteral("W"));
    const int first = receipt(item, QStringLiteral("4"), QStringLiteral("2.50"), daysAgo(50));
    const int second = receipt(item, QStringLiteral("6"), QStringLiteral("3.50"), daysAgo(45), 0, 0, -1, other);
    // A sale of another warehouse's issue still counts as the goods' sale.
    const int customer = md().customer();
    const int fs = md().invoice({.customer = customer, .date = daysAgo(10)});
    // The quantity of 0 gives the goods a sale date 10 days back and leaves the layers whole, so
    // 4.000 and 6.000 are still expected.
    md().invoiceLine(fs, {.goods = item, .qty = QStringLiteral("0"), .netPrice = QStringLiteral("1.00")});
    allocate();

    EXPECT_EQ(layers(run({0, 30, 0}), {item}),
              (QStringList{QStringLiteral("W: 4.000 × 2.500, 50, 10"), QStringLiteral("W: 6.000 × 3.500, 45, 10")}));
    // The warehouse limits the layers but not the sale: the single row of the other warehouse also
    // shows 10 days unsold.
    EXPECT_EQ(layers(run({other, 30, 0}), {item}), QStringList{QStringLiteral("W: 6.000 × 3.500, 45, 10")});
    const int session = run({0, 30, 5});
    // The raw rows are read because layers() leaves out the document and the sale date. Limit 5
    // keeps both layers, as 10 days unsold is more than 5.
    const TTurnoverRows result = rows(kel::slow_moving::ResultSql(), kel::slow_moving::ResultParams(session));
    QStringList documents;
    for (const QVariantMap& r : result)
        if (r.value(QStringLiteral("x_towar")).toInt() == item) {
            documents << r.value(QStringLiteral("dokument")).toString();
            EXPECT_EQ(r.value(QStringLiteral("datasprzedazy")).toDate().toString(Qt::ISODate), daysAgo(10).left(10));
        }
    // The expected numbers are formatted by the database from the receipts, in the order of the
    // layers: the older receipt first.
    EXPECT_EQ(documents, (QStringList{value(QStringLiteral("SELECT KEL_DOC_NR(10, 0, NR) FROM PZ WHERE ID = :I"), {first}).toString(),
                                      value(QStringLiteral("SELECT KEL_DOC_NR(10, 0, NR) FROM PZ WHERE ID = :I"), {second}).toString()}));
    EXPECT_EQ(layers(run({0, 30, 10}), {item}), QStringList{}) << "10 days unsold is not more than 10";
}

TEST_F(SlowMoving, ARunReplacesItsOwnSessionsRowsAndClearsThoseOfGoneSessions)
{
    const int item = goods(QStringLiteral("S"));
    receipt(item, QStringLiteral("1"), QStringLiteral("1.00"), daysAgo(60));
    allocate();
    const int gone = 2147480000;  // no server process has that id
    // Two kinds of leftovers are planted, one under a session that no longer exists and one
    // without a session. The next run has to remove both.
    exec(QStringLiteral("INSERT INTO TOWAR_ZALEGLOSC (SESSION_ID, X_TOWAR, ILOSC) VALUES (:S, :T, 1), (NULL, :T, 1)"),
         {gone, item});
    const int session = run({0, 30, 0});
    EXPECT_EQ(layers(session, {item}).size(), 1);
    // The session id belongs to the connection, so a second run gets the same one and would double
    // the layer if it did not clear its earlier rows.
    EXPECT_EQ(run({0, 30, 0}), session);
    EXPECT_EQ(layers(session, {item}).size(), 1) << "the second run replaced the first";
    // IS DISTINCT FROM also counts rows whose session is NULL; a plain <> would pass over them and
    // miss half of what was planted.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TOWAR_ZALEGLOSC WHERE SESSION_ID IS DISTINCT FROM :S"), {session})
                  .toInt(),
              0);
}

// ---- the window

class SlowMovingWindow : public SlowMoving {
protected:
    void SetUp() override
    {
        SlowMoving::SetUp();
        if (IsSkipped())
            return;
        // The dialog remembers its values under this key. Without the delete, values from an
        // earlier run would replace the defaults that the first dialog is checked for.
        DeleteRegKey(key());
        item = goods(QStringLiteral("ZW"));
        // At 90 days the layer is listed for the limits 30 and 60 used below and falls out at 100.
        receipt(item, QStringLiteral("3"), QStringLiteral("7.00"), daysAgo(90));
        allocate();
    }
    static QString key() { return QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportTowaryZaleganieParamForm"); }
    // Gives the first row of the goods or -1. That is enough here, as the item has a single
    // receipt and so a single layer.
    int rowOfGoods(const TReportGrid& Grid, int Goods)
    {
        for (int r = 0; r < Grid.RowCount(); ++r)
            if (Grid.Value(r, QStringLiteral("X_TOWAR")).toInt() == Goods)
                return r;
        return -1;
    }
    int item = 0;
};

TEST_F(SlowMovingWindow, TheFirstDialogRunsTheReportAndTheRememberedValuesWinNextTime)
{
    TRaportTowaryZaleganieForm r(nullptr, 0);
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Zaleganie towarów - ZESTAWIENIA"));
    // The answer has to be queued before show(), because the first show opens the dialog by
    // itself. The callback checks the defaults and fills in new values, then true accepts them.
    dialogs.next(true, [&](TReportParamDialog& d) {
        auto& dialog = static_cast<TRaportTowaryZaleganieParamForm&>(d);
        EXPECT_FALSE(dialog.OkresPanel->isVisible()) << "no period";
        EXPECT_EQ(dialog.edtDniZalegania->value(), 30);
        EXPECT_EQ(dialog.edtDniNiesprzedawania->value(), 0);
        EXPECT_EQ(dialog.cmbMagazyn->currentText(), QStringLiteral("<Wszystkie>"));
        EXPECT_TRUE(untidyPlaces(&dialog).isEmpty()) << untidyPlaces(&dialog).join('\n').toStdString();
        grabToPng(&dialog, QStringLiteral("raport_zaleganie_param"));
        dialog.SetLookupId(TRaportTowaryZaleganieParamForm::WarehouseValue(), warehouse);
        dialog.edtDniZalegania->setValue(60);
        dialog.edtDniNiesprzedawania->setValue(3);
    });
    r.show();
    // The report runs as part of the first show, so the grid, the level text and the audit entry
    // can be read only after this wait.
    ASSERT_TRUE(waitFor([&] { return r.FirstShowDone(); }));
    EXPECT_EQ(r.WarehouseId, warehouse);
    const QString level = QStringLiteral("magazyn: Obroty, zalegające więcej niż 60 dni, nie sprzedawane od 3 dni");
    EXPECT_EQ(r.lblPoziom->text(), level);
    EXPECT_EQ(lastAudit(), QStringLiteral("Zaleganie towarów - ZESTAWIENIA, ") + level);
    const int row = rowOfGoods(*r.GridReport, item);
    ASSERT_GE(row, 0);
    EXPECT_EQ(r.GridReport->Value(row, QStringLiteral("ZAKUP")).toInt(), 90);
    // The item was never sold, so its unsold days are NULL and not 0, and the 3-day limit still
    // lets it through.
    EXPECT_TRUE(r.GridReport->Value(row, QStringLiteral("SPRZEDAZ")).isNull());
    EXPECT_TRUE(r.actObrotMagazynowy->isEnabled());
    EXPECT_TRUE(r.actDrukuj->isEnabled());
    EXPECT_TRUE(r.actExport->isEnabled());
    EXPECT_EQ(r.PrintTitle(), QStringLiteral("Zaleganie towarów"));
    FitInsideScreen(&r, QSize(1000, 560));
    processEvents(20);
    grabToPng(&r, QStringLiteral("raport_zaleganie"));
    EXPECT_TRUE(untidyPlaces(&r).isEmpty()) << untidyPlaces(&r).join('\n').toStdString();

    // The report's values are changed; the dialog shows the remembered ones.
    r.LyingDays = 10;
    r.UnsoldDays = 1;
    r.WarehouseId = 0;
    // The false cancels the dialog. It shows 60, 3 and the warehouse, which come from the accepted
    // dialog and not from the fields changed just above.
    dialogs.next(false, [&](TReportParamDialog& d) {
        auto& dialog = static_cast<TRaportTowaryZaleganieParamForm&>(d);
        EXPECT_EQ(dialog.edtDniZalegania->value(), 60);
        EXPECT_EQ(dialog.edtDniNiesprzedawania->value(), 3);
        EXPECT_EQ(dialog.cmbMagazyn->currentText(), QStringLiteral("Obroty"));
    });
    r.actWykonajPonownie->trigger();
    EXPECT_EQ(dialogs.seen, 2);
    EXPECT_EQ(r.LyingDays, 10) << "Cancel keeps the report's values";
}

TEST_F(SlowMovingWindow, TheFrontRunAgainAsksNothingAndARowOpensTheGoodsStockMovement)
{
    TRaportTowaryZaleganieForm r(nullptr, 0);
    // Accepts the dialog as it opens, so the report starts with the defaults: all warehouses, 30
    // and 0 days.
    dialogs.next(true);
    r.show();
    ASSERT_TRUE(waitFor([&] { return r.FirstShowDone(); }));
    ASSERT_GE(rowOfGoods(*r.GridReport, item), 0);
    EXPECT_EQ(r.actWykonaj->text(), QStringLiteral("Wykonaj ponownie"));
    EXPECT_EQ(r.actWykonajPonownie->text(), QStringLiteral("Wykonaj ponownie"));

    // The front one runs with the current values at once.
    r.LyingDays = 100;
    // Both actions carry the same caption, but this one runs with the form's fields as they stand.
    // The dialog count stays at 1, while actWykonajPonownie asks again.
    r.actWykonaj->trigger();
    EXPECT_EQ(dialogs.seen, 1);
    EXPECT_EQ(rowOfGoods(*r.GridReport, item), -1) << "90 days is not more than 100";
    EXPECT_EQ(r.lblPoziom->text(), QStringLiteral("wszystkie magazyny, zalegające więcej niż 100 dni, nie sprzedawane od 0 dni"));
    r.LyingDays = 30;
    r.actWykonaj->trigger();
    const int row = rowOfGoods(*r.GridReport, item);
    ASSERT_GE(row, 0);

    std::vector<int> opened;
    // For the life of this object the window name leads to a factory that only notes the id it was
    // given and returns an empty window, so no real stock movement window opens.
    TScopedWindow movement(QStringLiteral("ShowTowarObrotMagazynowyForm"), TEditorFactory([&](const TEditorInputs& In) {
                               opened.push_back(In.Id);
                               return TWindow();
                           }));
    // The action works on the current row, so one has to be chosen first. The signal below carries
    // its row itself; both ways must open the same goods, hence the id twice.
    r.GridReport->View->setCurrentIndex(r.GridReport->Model->index(row, 0));
    r.actObrotMagazynowy->trigger();
    emit r.GridReport->RowActivated(row);
    EXPECT_EQ(opened, (std::vector<int>{item, item}));
}

// ---- two workstations

// Committed rows and two connections of their own: each run's results stay
// its own while the other's transaction is open.
class SlowMovingTwoWorkstations : public ReportFixture {};

TEST_F(SlowMovingTwoWorkstations, RunsAtOnceNeitherWaitNorSeeEachOthersLayers)
{
    const int w = md().warehouse(QStringLiteral("Wspólny"));
    const int item = md().goods({.name = QStringLiteral("Towar wspólny"), .symbol = QStringLiteral("TW")});
    const auto ago = [&](int Days) {
        return value(QStringLiteral("SELECT CAST(current_date - CAST(:N AS integer) AS text)"), {Days}).toString() +
               QStringLiteral(" 08:00");
    };
    // Layers of 31 and 50 days let the two runs be told apart by their counts: a limit of 30 finds
    // both, a limit of 45 only the older one.
    for (const auto& [days, nr] : {std::pair{31, "A/1"}, std::pair{50, "A/2"}}) {
        const int pz = md().receipt({.warehouse = w, .date = ago(days), .number = QString::fromLatin1(nr)});
        md().receiptLine(pz, item, QStringLiteral("1"));
    }
    value(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));

    auto a = openCompany();
    auto b = openCompany();
    // Both connections are driven by this one thread, so if B waited for a lock held by A, A could
    // never commit and the test would hang. The timeout turns such a wait into an error after two
    // seconds.
    kel::test::exec(*b, QStringLiteral("SET lock_timeout = '2s'"));
    const auto count = [&](kel::db::Connection& C, int Session) {
        return kel::test::value(C, QStringLiteral("SELECT COUNT(*) FROM TOWAR_ZALEGLOSC WHERE SESSION_ID = :S AND X_TOWAR = :T"),
                                {Session, item})
            .toInt();
    };
    // A committed run of A, then a second one inside A's open transaction.
    const int sessionA = kel::slow_moving::RunSlowMoving(*a, {w, 30, 0});
    kel::test::exec(*a, QStringLiteral("BEGIN"));
    // This run replaces A's committed rows inside the open transaction, so whatever locks it takes
    // are still held when B starts.
    EXPECT_EQ(kel::slow_moving::RunSlowMoving(*a, {w, 30, 0}), sessionA);
    int sessionB = 0;
    try {
        sessionB = kel::slow_moving::RunSlowMoving(*b, {w, 45, 0});
    } catch (const kel::db::DbError& e) {
        // A is rolled back before the failure is reported, since FAIL leaves the test at once and
        // the transaction would otherwise still be open.
        kel::test::exec(*a, QStringLiteral("ROLLBACK"));
        FAIL() << "the second workstation waited for the first: " << e.message().toStdString();
    }
    EXPECT_NE(sessionA, sessionB);
    // A sees the two rows of its own uncommitted run. B sees its single layer and, for A's
    // session, the rows committed before BEGIN, because PostgreSQL does not show another
    // transaction's uncommitted changes.
    EXPECT_EQ(count(*a, sessionA), 2);
    EXPECT_EQ(count(*b, sessionB), 1);
    EXPECT_EQ(count(*b, sessionA), 2) << "A's committed run, still there while A lives";
    kel::test::exec(*a, QStringLiteral("COMMIT"));
    // Counted again after the commit, to show that A's finished transaction neither removed B's
    // rows nor doubled its own.
    EXPECT_EQ(count(*b, sessionB), 1);
    EXPECT_EQ(count(*a, sessionA), 2);
}

} // namespace
