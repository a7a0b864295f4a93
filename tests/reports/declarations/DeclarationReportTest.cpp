// The periodic declarations of imported goods, batteries and packaging
// over real cost layers (rows in a rolled-back transaction), their dialogs
// and own transaction connections.

#include "reports/declarations/DeclarationQueries.h"
#include "reports/declarations/DeclarationReports.h"
#include "tests/reports/origins/OriginFixture.h"

#include "core/Login.h"
#include "core/MirtSettings.h"
#include "ui/launchers/WindowRegistry.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace kel::test;

namespace {

// Checks the totals that three declaration reports compute from receipts, issues, warehouse moves
// and invoice packaging. SetUp creates parties at home and abroad, a test adds documents between
// them, calls allocate() to tie issued quantities to receipt lines, and run() answers the
// parameter dialog and waits for the first result. Documents added later need another allocate()
// and a new actWykonaj before they show in the grid. The reports read on main(), the connection
// that holds the uncommitted rows; the last tests cover the dialogs' starting period and reports
// that open their own connection.
class Declarations : public OriginFixture {
protected:
    void SetUp() override
    {
        OriginFixture::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // code below would go on using a fixture that was not set up.
        if (IsSkipped())
            return;
        // Removes the stored parameters of the three dialogs, so that a period left by an earlier
        // run cannot decide how they start.
        for (const char* key : {"RaportTowarDeklaracjaKwartalnaParamForm", "RaportBaterieParamForm",
                                "RaportOpakowaniaParamForm"})
            DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\") + QString::fromLatin1(key));
        // The country texts contradict the flags: the party abroad says Polska and the one at home
        // Niemcy. A report going by the text would count the wrong receipts, and the expected
        // totals would not come out.
        abroad = party(QStringLiteral("Lieferant GmbH"), QStringLiteral("Polska"), false);
        home = party(QStringLiteral("Hurtownia"), QStringLiteral("Niemcy"), true);
        foreignBuyer = party(QStringLiteral("Client SARL"), QString(), false);
        homeBuyer = party(QStringLiteral("Sklep"), QString(), true);
    }
    void registerWindows() override { RegisterDeclarationReportWindows(); }

    // "<first column> <second>..." of every row, for the fields given.
    static QStringList texts(const TReportGrid& G, const QStringList& Fields)
    {
        QStringList out;
        for (int r = 0; r < G.RowCount(); ++r) {
            QStringList t;
            // A null value adds an empty string, so it shows up as an extra space in the joined
            // text instead of vanishing.
            for (const QString& f : Fields)
                t << G.Value(r, f).toString();
            out << t.join(u' ');
        }
        return out;
    }
    void run(TDeclarationReportForm& R, const QDate& From, const QDate& To)
    {
        // The answer is queued before show(), because showing the report is what brings up the
        // dialog. The dates are captured by value as the lambda runs later.
        dialogs.next(true, [From, To](TReportParamDialog& d) { choosePeriod(d, From, To); });
        R.show();
        // ASSERT_TRUE returns from the function on failure, so run has to stay void.
        ASSERT_TRUE(waitFor([&] { return R.FirstShowDone(); }));
    }
    // Creates a purchase or sales invoice and attaches one kind of packaging to it, returning the
    // invoice id. Weight is that of a single piece: 10 pieces at 0.2 count as 2.0. It is passed as
    // text and cast to numeric, which keeps the decimal exact.
    int invoicePackaging(bool Purchase, int Party, const QString& Date, int Packaging, int Qty, const QString& Weight)
    {
        const int doc = Purchase ? value(QStringLiteral("INSERT INTO FZ (DATA, NR, X_FIRMA) VALUES "
                                                        "(CAST(:D AS timestamp), 'FZ/1', :F) RETURNING ID"),
                                         {Date, Party})
                                       .toInt()
                                 : md().invoice({.customer = Party, .date = Date, .number = QStringLiteral("FS/1")});
        // A column name cannot be a bound parameter, so it is put in with arg(), from two fixed
        // literals; the values themselves are bound.
        exec(QStringLiteral("INSERT INTO DOKUMENT_X_OPAKOWANIE (%1, X_OPAKOWANIE, ILOSC, WAGA) "
                            "VALUES (:D, :O, :I, CAST(:W AS numeric))")
                 .arg(Purchase ? QStringLiteral("X_FZ") : QStringLiteral("X_FS")),
             {doc, Packaging, Qty, Weight});
        return doc;
    }
    int abroad = 0, home = 0, foreignBuyer = 0, homeBuyer = 0;
};

// The flag B_POLSKA decides, whatever the country text says. A line sold
// abroad in the period counts with its remainder, one wholly re-exported
// not at all; domestic receipts never, and domestic sales take nothing off.
TEST_F(Declarations, GoodsCountWithWhatIsLeftOfEachForeignReceiptLine)
{
    const int group = goodsGroup(QStringLiteral("Elektronika"));
    const int a = item(QStringLiteral("A"), group, QStringLiteral("2"));
    // Created with group 0. Its 5 pieces come from abroad and stay in stock, yet the expected
    // result has no row for it.
    const int loose = item(QStringLiteral("N"), 0);
    receipt(a, QStringLiteral("10"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"), 0, abroad);
    receipt(a, QStringLiteral("4"), QStringLiteral("1.00"), QStringLiteral("2031-03-02 08:00"), 0, abroad);
    receipt(a, QStringLiteral("6"), QStringLiteral("1.00"), QStringLiteral("2031-03-03 08:00"), 0, home);
    // Stock is used up oldest first: these 12 take all 10 of the first line and 2 of the second,
    // which leaves 2 of the 14 received from abroad. The domestic sale of 3 uses up that remainder
    // and 1 of the home receipt, but does not lower the result.
    issueOf(a, QStringLiteral("12"), QStringLiteral("2031-03-10 08:00"), foreignBuyer);
    issueOf(a, QStringLiteral("3"), QStringLiteral("2031-03-11 08:00"), homeBuyer);
    receipt(loose, QStringLiteral("5"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"), 0, abroad);
    allocate();

    TRaportTowarDeklaracjaKwartalnaForm report(nullptr, 0, &main());
    run(report, QDate(2031, 3, 1), QDate(2031, 3, 31));
    const QStringList fields = {QStringLiteral("GRUPA"), QStringLiteral("ILOSC_CALKOWITA"),
                                QStringLiteral("WAGA_CALKOWITA")};
    // 2 pieces left at a weight of 2 each give 4.000.
    EXPECT_EQ(texts(*report.gridRaport, fields), QStringList{QStringLiteral("Elektronika 2.000 4.000")});
    EXPECT_EQ(report.Heading(), QStringLiteral("Deklaracja okresowa ilości i wagi przyjętego towaru - ZESTAWIENIA\r\n"
                                               "za okres od 2031-03-01 do 2031-03-31"));
    EXPECT_EQ(report.lblPoziom->text(), QStringLiteral("Za okres od 2031-03-01 do 2031-03-31"));
    EXPECT_EQ(lastAudit(), report.windowTitle() + QStringLiteral(", ") + report.Heading());
    grabToPng(&report, QStringLiteral("RaportTowarDeklaracjaKwartalnaForm"));

    // Goods moved to another warehouse and sold abroad from there are
    // traced to their receipt line too.
    move(a, QStringLiteral("2"), QStringLiteral("2031-03-05 08:00"));
    issueOf(a, QStringLiteral("2"), QStringLiteral("2031-03-06 08:00"), foreignBuyer, second);
    allocate();
    report.actWykonaj->trigger();
    // With nothing left the group disappears altogether instead of showing a zero row.
    EXPECT_EQ(texts(*report.gridRaport, fields), QStringList());
    // Issues after the period take nothing off it.
    report.DateTo = QDateTime(QDate(2031, 3, 8), QTime(0, 0));
    // No dialog answer is queued for this run; it works with the dates now held by the form.
    report.actWykonaj->trigger();
    // Up to 8 March only the 2 sold abroad on 6 March count against the receipts: 14 - 2 = 12,
    // weighing 24.
    EXPECT_EQ(texts(*report.gridRaport, fields), QStringList{QStringLiteral("Elektronika 12.000 24.000")});
}

TEST_F(Declarations, BatteriesIssuedAbroadGoNegativeThoughReceivedEarlier)
{
    const int kind = value(QStringLiteral("INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES ('Alkaliczne') RETURNING ID")).toInt();
    const int aa = value(QStringLiteral("INSERT INTO BATERIA (NAZWA, X_BATERIA_RODZAJ, WAGA) VALUES ('AA', :R, 0.023) "
                                        "RETURNING ID"),
                         {kind})
                       .toInt();
    const int b = item(QStringLiteral("B"), 0);
    // Each piece of the goods holds two AA cells, so every quantity below counts double in the
    // report.
    exec(QStringLiteral("INSERT INTO TOWAR_X_BATERIA (X_TOWAR, X_BATERIA, ILOSC) VALUES (:T, :B, 2)"), {b, aa});
    // Received before the period, so not counted. With the home sale of 1 on 12 March, the sale of
    // 4 abroad uses up exactly these 5, and it is still deducted from March.
    receipt(b, QStringLiteral("5"), QStringLiteral("1.00"), QStringLiteral("2031-02-01 08:00"), 0, abroad);
    receipt(b, QStringLiteral("3"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"), 0, abroad);
    receipt(b, QStringLiteral("7"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 09:00"), 0, home);
    issueOf(b, QStringLiteral("4"), QStringLiteral("2031-03-31 23:59:59.9"), foreignBuyer);
    issueOf(b, QStringLiteral("1"), QStringLiteral("2031-03-12 08:00"), homeBuyer);
    issueOf(b, QStringLiteral("2"), QStringLiteral("2031-04-01 00:00"), foreignBuyer);
    allocate();

    TRaportBaterieForm report(nullptr, 0, &main());
    run(report, QDate(2031, 3, 1), QDate(2031, 3, 31));
    const QStringList fields = {QStringLiteral("RODZAJ"), QStringLiteral("TYP"), QStringLiteral("WAGA"),
                                QStringLiteral("ILOSC_CALKOWITA"), QStringLiteral("WAGA_CALKOWITA")};
    // March has 3 received from abroad and 4 issued abroad: (3 - 4) x 2 = -2 batteries, and -2 x
    // 0.023 = -0.046. The receipt and the sale at home leave no trace.
    EXPECT_EQ(texts(*report.gridRaport, fields), QStringList{QStringLiteral("Alkaliczne AA 0.023 -2.000 -0.046")});
    // The footer formats the sum with its unit and without decimals, unlike the raw cell value
    // -2.000.
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("ILOSC_CALKOWITA")), QStringLiteral("-2 szt"));
    grabToPng(&report, QStringLiteral("RaportBaterieForm"));
    // Both ends on the same day make a one-day period, which includes the issue at its midnight: 2
    // pieces x 2 cells = 4, all outgoing.
    report.DateFrom = report.DateTo = QDateTime(QDate(2031, 4, 1), QTime(0, 0));
    report.actWykonaj->trigger();
    EXPECT_EQ(texts(*report.gridRaport, fields), QStringList{QStringLiteral("Alkaliczne AA 0.023 -4.000 -0.092")});
}

TEST_F(Declarations, PackagingOnAForeignPurchaseInvoiceCountsWithoutAReceipt)
{
    const int box = value(QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Karton') RETURNING ID")).toInt();
    const int film = value(QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Folia') RETURNING ID")).toInt();
    const int b = item(QStringLiteral("B"), 0);
    exec(QStringLiteral("INSERT INTO TOWAR_X_OPAKOWANIE (X_TOWAR, X_OPAKOWANIE, ILOSC, WAGA) VALUES (:T, :O, 1, 0.5)"),
         {b, box});
    receipt(b, QStringLiteral("3"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 08:00"), 0, abroad);
    receipt(b, QStringLiteral("9"), QStringLiteral("1.00"), QStringLiteral("2031-03-01 09:00"), 0, home);
    // All 4 are deducted although only 3 were received from abroad and the fourth comes from the
    // home receipt; the buyer decides here, not the origin.
    issueOf(b, QStringLiteral("4"), QStringLiteral("2031-03-10 08:00"), foreignBuyer);
    invoicePackaging(true, abroad, QStringLiteral("2031-03-05 08:00"), box, 10, QStringLiteral("0.2"));
    invoicePackaging(true, home, QStringLiteral("2031-03-05 08:00"), box, 5, QStringLiteral("1"));
    invoicePackaging(false, foreignBuyer, QStringLiteral("2031-03-06 08:00"), box, 2, QStringLiteral("0.2"));
    invoicePackaging(true, abroad, QStringLiteral("2031-03-07 08:00"), film, 3, QStringLiteral("0.1"));
    // Dated at the first moment after the period; if it counted, Folia would show 100.300.
    invoicePackaging(true, abroad, QStringLiteral("2031-04-01 00:00"), film, 100, QStringLiteral("1"));
    allocate();

    TRaportOpakowaniaForm report(nullptr, 0, &main());
    run(report, QDate(2031, 3, 1), QDate(2031, 3, 31));
    // Karton is 3 x 0.5 received, less 4 x 0.5 issued, plus 10 x 0.2 purchased, less 2 x 0.2 sold:
    // 1.5 - 2.0 + 2.0 - 0.4 = 1.100. Folia is 3 x 0.1 and appears although no goods carry it.
    EXPECT_EQ(texts(*report.gridRaport, {QStringLiteral("OPAKOWANIE"), QStringLiteral("WAGA_CALKOWITA")}),
              (QStringList{QStringLiteral("Folia 0.300"), QStringLiteral("Karton 1.100")}));
    EXPECT_EQ(report.gridRaport->FooterText(QStringLiteral("WAGA_CALKOWITA")), QStringLiteral("1,400 kg"));
}

// The batteries and packaging dialogs start on the whole period, which
// runs from the warehouse start date (1900-01-01 without one) to today.
TEST_F(Declarations, AWholePeriodRunsFromTheWarehouseStartToToday)
{
    // The start date is global and outlives the test, so it is put back after the loop. The checks
    // in between are EXPECTs, as a failing ASSERT would return before that.
    const QDateTime saved = MirtValues.MAGAZYNSTART_DATA;
    for (const QDateTime& start : {QDateTime(), QDateTime(QDate(2020, 5, 4), QTime(0, 0))}) {
        MirtValues.MAGAZYNSTART_DATA = start;
        TRaportBaterieParamForm d(nullptr);
        d.SetValues(QStringLiteral("Baterie"), {});
        d.show();
        EXPECT_EQ(d.OkresPanel->OkresRodzaj(), orAll);
        // The results are read only after OK has been clicked.
        d.btnOK->click();
        const QVariantMap r = d.Results();
        EXPECT_EQ(r.value(QStringLiteral("DateFrom")).toDate(), start.isValid() ? start.date() : QDate(1900, 1, 1));
        EXPECT_EQ(r.value(QStringLiteral("DateTo")).toDate(), QDate::currentDate());
    }
    MirtValues.MAGAZYNSTART_DATA = saved;
    TRaportTowarDeklaracjaKwartalnaParamForm goods(nullptr);
    goods.SetValues(QStringLiteral("Towary"), {});
    // The goods dialog, unlike the two others, is laid out for an interval.
    EXPECT_EQ(goods.OkresPanel->LayoutKind(), orInterval);
}

// Not based on OriginFixture, because a report on its own connection could not see rows of an
// uncommitted transaction; the test therefore adds none.
class DeclarationsOwnTransaction : public ReportFixture {
    void registerWindows() override { RegisterDeclarationReportWindows(); }
};

TEST_F(DeclarationsOwnTransaction, EachDeclarationReadsOnItsOwnTransaction)
{
    for (const char* name : {"ShowRaportTowarDeklaracjaKwartalnaForm", "ShowRaportBaterieForm", "ShowRaportOpakowaniaForm"}) {
        SCOPED_TRACE(name);
        // The default inputs pass no connection, which makes the report open one itself. The
        // factory finds the window by name, so registerWindows must have run.
        TWindow w = ReportWindowFactory(QString::fromLatin1(name))(TReportWindowInputs{});
        auto* report = qobject_cast<TDeclarationReportForm*>(w.Form);
        ASSERT_TRUE(report);
        // A QPointer turns null when its object is destroyed, which lets the last check prove that
        // the connection goes away together with the report.
        QPointer<kel::db::Connection> own = &report->QueryConnection();
        EXPECT_NE(own.data(), &main());
        EXPECT_TRUE(own->inTransaction());
        delete report;
        EXPECT_TRUE(own.isNull());
    }
}

} // namespace
