// The commission windows driven offscreen against a company database: the
// settlement list's dialog and an external salesperson's runs, the margin
// report's rates from a local rate server and its refusal while a rate is
// missing, the commission window's rights, kinds and views, and the
// assignment window's modes.

#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "exchange/nbp/KursyNBP.h"
#include "reports/commissions/CommissionWindows.h"
#include "reports/commissions/RaportProwizja.h"
#include "reports/commissions/RaportProwizjaZysk.h"
#include "reports/commissions/RaportProwizje.h"
#include "reports/commissions/UzytkownikTowar.h"
#include "tests/exchange/nbp/NbpTestSupport.h"
#include "tests/reports/commissions/CommissionFixture.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/FormLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kel::test;
using namespace kel::commissions;
using kel::Decimal;

namespace {

// The result of the parse is dereferenced at once, so the text must be a valid number with a dot.
// It serves for literals and for grid values turned to Latin-1, which are then compared as
// decimals and not as text.
Decimal amount(const char* Text) { return *Decimal::parse(QString::fromLatin1(Text)); }

// Windows handed to keep() belong to the fixture and are deleted in TearDown, so a test that stops
// at a failed ASSERT leaves none open for the next one.
class CommissionWindows : public CommissionFixture {
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before going on.
        CommissionFixture::SetUp();
        if (IsSkipped())
            return;
        FloatingWindows = true;
    }
    void TearDown() override
    {
        // A window already destroyed has cleared its QPointer, and deleting null does nothing. The
        // windows go before the base TearDown, while the fixture they were opened on still stands.
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        // Tests log in by writing CurrentUserId directly. It is set back before the rights are
        // loaded again, so that neither the login nor its rights reach the next test.
        CurrentUserId = -1;
        LoadPrawaUzytkownika();
        CommissionFixture::TearDown();
    }
    void registerWindows() override
    {
        RegisterBaseReportParamDialog();
        RegisterCommissionWindows();
    }
    template <class W>
    W* keep(W* Window)
    {
        // Hands the same pointer back, so it can wrap a new expression or a cast. A null from a
        // failed cast may be kept too: the caller sees it, and TearDown deletes nothing for it.
        windows.push_back(Window);
        return Window;
    }
    // A top-level window of the class that was not there before.
    template <class W>
    W* newWindow()
    {
        // Skips windows already kept and keeps the one it finds, so a second call after opening a
        // second window returns that one. A window opened by other means must go through keep()
        // first, or it may be returned here instead.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<W*>(w); found && !windows.contains(found) && found->isVisible())
                return keep(found);
        return nullptr;
    }
    // One paid invoice of the salesperson's own customer in May 2017.
    struct Paid {
        int Customer = 0;
        Sale S;
    };
    // The gross is the net with 23 percent added, 1000.00 giving 1230.00, and it is paid in full
    // on 10 May, so sale and payment both fall in the month set by chooseMay. The goods and the
    // document number come from the first three letters of the name ("Mój klient" gives "Mój/1"),
    // so names within one test should differ there.
    Paid paidSale(int User, const QString& Name, const QString& Net = QStringLiteral("1000.00"),
                  const QString& Percent = QStringLiteral("10"))
    {
        Paid p;
        p.Customer = customer(Name);
        handles(p.Customer, User, 0, 0, Percent);
        const QString gross = (Decimal::parse(Net).value() * amount("1.23")).round(2).toString(2);
        p.S = sale(p.Customer, goods(Name.left(3)), QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"), Net, gross,
                   QDate(2017, 5, 20), Name.left(3) + QStringLiteral("/1"));
        pay(p.S.Receivable, gross, QDate(2017, 5, 10));
        return p;
    }
    TRaportProwizjeForm* openCommissionWindow()
    {
        InstallDocumentOpener();
        // The count before opening is also the index of the next document: with none open, the new
        // one is item 0. If the list has not grown by exactly one, null is returned for the
        // caller's ASSERT.
        const int before = MirtDocumentList().Count();
        OpenRaportProwizje(nullptr);
        processEvents(20);
        if (MirtDocumentList().Count() != before + 1)
            return nullptr;
        return keep(qobject_cast<TRaportProwizjeForm*>(MirtDocumentList().Item(before)->Form.data()));
    }
    static void chooseMay(TOkresPanel* Panel)
    {
        Panel->SetOkresRodzaj(orMonth);
        Panel->SetCRokChecked(true);
        Panel->SetCRokValue(2017);
        Panel->SetCMiesiacValue(5);
    }
    // The messages shown, without the wait messages of the runs.
    static std::vector<RecordedMessage> shown()
    {
        // Each call builds a new list, so a count taken earlier does not grow by itself. Tests
        // assert the size before using back(), which must not be called on an empty list.
        std::vector<RecordedMessage> out;
        for (const auto& m : recorder().messages())
            if (m.kind() != kel::ui::DialogKind::Progress)
                out.push_back(m);
        return out;
    }
    void expectNoMessages()
    {
        // ADD_FAILURE does not end the test, so every unexpected message is reported with its own
        // text.
        for (const auto& m : shown())
            ADD_FAILURE() << m.text().toStdString();
    }

    // Only what is in this list is deleted by TearDown and passed over by newWindow.
    QList<QPointer<QWidget>> windows;
};

// ---- the settlement commission list

TEST_F(CommissionWindows, TheDialogOffersEveryHandlingSalespersonAndAnExternalOneNone)
{
    const int user = salesperson(QStringLiteral("Jan"), QStringLiteral("Żółtowski"));
    handles(customer(QStringLiteral("Dla Jana")), user);
    const int external = salesperson(QStringLiteral("Ewa"), QStringLiteral("Zewnętrzna"), true);
    handles(customer(QStringLiteral("Dla Ewy")), external);

    TRaportProwizjaParamForm dialog(nullptr);
    dialog.SetValues(TRaportProwizjaForm::Title(), {});
    // The dialog is never shown, so isVisible() would be false for any child. isVisibleTo() tells
    // whether the combo would appear along with the dialog.
    EXPECT_TRUE(dialog.cmbUzytkownik->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.cmbUzytkownik->itemText(0), QStringLiteral("WSZYSCY"));
    EXPECT_EQ(dialog.cmbUzytkownik->currentIndex(), 0);
    // findText gives -1 for a missing entry, and 0 is the entry for everyone, so at least 1 means
    // a real salesperson. The surname comes first in this list.
    EXPECT_GE(dialog.cmbUzytkownik->findText(QStringLiteral("Żółtowski Jan")), 1);
    EXPECT_EQ(dialog.Results().value(TRaportProwizjaParamForm::UserIdResult()).toInt(), 0);
    dialog.SetUserId(user);
    EXPECT_EQ(dialog.Results().value(TRaportProwizjaParamForm::UserIdResult()).toInt(), user);

    CurrentUserId = external;
    TRaportProwizjaParamForm own(nullptr);
    // The other salesperson's id is passed in on purpose. The combo is hidden and the result is
    // still the login's own id, so the value handed over does not win.
    own.SetValues(TRaportProwizjaForm::Title(), {{TRaportProwizjaParamForm::UserIdResult(), user}});
    EXPECT_FALSE(own.cmbUzytkownik->isVisibleTo(&own));
    EXPECT_EQ(own.Results().value(TRaportProwizjaParamForm::UserIdResult()).toInt(), external);
}

TEST_F(CommissionWindows, AnExternalSalespersonsRunShowsHisOwnCustomersWhateverItIsHanded)
{
    const int external = salesperson(QStringLiteral("Ewa"), QStringLiteral("Zewnętrzna"), true);
    const int other = salesperson(QStringLiteral("Olaf"), QStringLiteral("Obcy"));
    const Paid mine = paidSale(external, QStringLiteral("Mój klient"));
    paidSale(other, QStringLiteral("Cudzy klient"));
    // A payable of the same customer gives the report a second row, of the other side, to set
    // against the receivable from the sale.
    payPayable(payable(mine.Customer, QStringLiteral("100.00"), QDate(2017, 5, 5)), QStringLiteral("100.00"),
               QDate(2017, 5, 6));
    CurrentUserId = external;

    auto* w = keep(new TRaportProwizjaForm(nullptr, 0));
    w->UserId = other;  // as a hand-made call could bind it
    w->WholePeriod = false;
    w->PeriodKind = orMonth;
    w->DateFrom = QDateTime(QDate(2017, 5, 1), QTime(0, 0));
    w->DateTo = QDateTime(QDate(2017, 5, 31), QTime(0, 0));
    // Its first show asks for the parameters: the dialog is cancelled,
    // leaving the window empty.
    dialogs.next(false);
    w->resize(1200, 500);
    w->show();
    // Waiting for the dialog to be counted matters: without it the closed grid below would prove
    // nothing, since the window might not have asked yet.
    ASSERT_TRUE(waitFor([&] { return dialogs.seen == 1; }));
    EXPECT_FALSE(w->gridRaport->IsOpen());
    EXPECT_EQ(w->EffectiveUserId(), external);
    // Called directly, the run takes the period from the fields set above, while the user comes
    // from the login and not from UserId.
    ASSERT_TRUE(w->ExecuteReport());
    // One row for the receivable and one for the payable, both of the login's customer. A third
    // would mean that the other salesperson's sale had come in.
    ASSERT_EQ(w->gridRaport->RowCount(), 2);
    // The order of the two rows is not relied on: the payable is found by its STRONA of 1, and 1 -
    // payableRow is then the other row, 0 for 1 and 1 for 0.
    int payableRow = -1;
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(w->gridRaport->Value(r, QStringLiteral("NAZWAZWYCZAJOWA")).toString(), QStringLiteral("Mój klient"));
        if (w->gridRaport->Value(r, QStringLiteral("STRONA")).toInt() == 1)
            payableRow = r;
    }
    ASSERT_GE(payableRow, 0);
    const int column = w->gridRaport->Model->fieldIndex(QStringLiteral("prowizja"));
    // The colour is asked of the model, as the view does when painting, so the check does not
    // depend on pixels. Red marks the commission of the payable alone.
    EXPECT_EQ(w->gridRaport->Model->data(w->gridRaport->Model->index(payableRow, column), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
    EXPECT_FALSE(w->gridRaport->Model->data(w->gridRaport->Model->index(1 - payableRow, column), Qt::ForegroundRole)
                     .value<QColor>() == QColor(Qt::red));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Prowizje za okres")));
    EXPECT_TRUE(w->PrintTitle().startsWith(QStringLiteral("Prowizje\r\nza okres")));
    EXPECT_EQ(w->actDrukuj->text(), QStringLiteral("Drukuj listę"));
    EXPECT_EQ(w->actExport->text(), QStringLiteral("Export do XLS"));
    processEvents(20);
    grabToPng(w, QStringLiteral("prowizje_rozliczenia"));
    expectNoMessages();
}

// ---- the margin commission report

class MarginWindow : public CommissionWindows {
protected:
    void SetUp() override
    {
        CommissionWindows::SetUp();
        if (IsSkipped())
            return;
        // The module is pointed at the local server on a day later than both tables, and the
        // tables are served before any window opens, because opening one already looks up the
        // rates.
        nbp_test::resetModule(server, QDate(2017, 3, 15));
        server.serve("/kursy/xml/dir.txt", QByteArray("a043z170302\r\na044z170303\r\n"));
        // EUR stands in both tables with different rates, 4.4000 here and 4.5000 in the newer one,
        // so the rate found shows which table was used.
        server.serve("/kursy/xml/a043z170302.xml",
                     nbp_test::tableFile(QDate(2017, 3, 2), {{"euro", 1, "EUR", "4,4000"}, {"frank szwajcarski", 1, "CHF", "4,0000"}}));
        server.serve("/kursy/xml/a044z170303.xml", nbp_test::tableFile(QDate(2017, 3, 3), {{"euro", 1, "EUR", "4,5000"}}));
        // AUD, before the others by name, is in no table; CHF only in the
        // older one.
        aud = currency(QStringLiteral("AUD"));
        chf = currency(QStringLiteral("CHF"));
        eur = currency(QStringLiteral("EUR"));
        usd = currency(QStringLiteral("USD"));
    }
    void TearDown() override
    {
        // The module lets go of the local server while that member is still alive. GoogleTest
        // calls TearDown after a skipped SetUp as well, so this also runs when resetModule did
        // not.
        nbp_test::restoreModule();
        CommissionWindows::TearDown();
    }
    TRaportProwizjaZyskForm* open()
    {
        // The launcher's window is looked for among the top-level ones, and null comes back if
        // none appeared. Since newWindow keeps what it finds, calling this twice gives two
        // different windows.
        ShowRaportProwizjaZyskForm(nullptr, false, 0);
        processEvents(20);
        return newWindow<TRaportProwizjaZyskForm>();
    }
    // The -1 stands for a currency not in the window's list at all. It differs from 0, which a
    // listed currency without a rate has.
    Decimal rateOf(TRaportProwizjaZyskForm* W, int Currency)
    {
        for (const auto& r : W->Rates())
            if (r.Id == Currency)
                return r.Rate;
        return Decimal(-1);
    }
    // Rows are matched by the currency id stored in the first column's user data, so the order of
    // the grid does not matter. The result is -1 if the currency has no row.
    int rowOf(TRaportProwizjaZyskForm* W, int Currency)
    {
        for (int i = 0; i < W->gridWaluty->rowCount(); ++i)
            if (W->gridWaluty->item(i, 0)->data(Qt::UserRole).toInt() == Currency)
                return i;
        return -1;
    }

    // As a member it outlives TearDown, so the module is restored before the server goes away.
    LocalHttpServer server;
    int aud = 0;
    int chf = 0;
    int eur = 0;
    int usd = 0;
};

// One sale is priced in EUR, which has a rate, and one in USD, which has none. AUD has no rate
// either but no sale uses it, so it must not hold up the run.
TEST_F(MarginWindow, EachCurrencyGetsItsRateAndARunStopsWhileASourcesCurrencyHasNone)
{
    const int user = salesperson();
    marginSale(user, eur, QStringLiteral("Euro klient"));
    marginSale(user, usd, QStringLiteral("Dolar klient"));
    TRaportProwizjaZyskForm* w = open();
    ASSERT_NE(w, nullptr);
    expectNoMessages();
    // Checked first because item() gives null for row -1, and the colour checks below would
    // dereference it.
    ASSERT_GE(rowOf(w, usd), 0);
    ASSERT_GE(rowOf(w, eur), 0);
    // Each currency from the newest table that has it, whatever the
    // currencies before it found: EUR of 3 March, CHF of 2 March; AUD and
    // USD nowhere.
    EXPECT_EQ(rateOf(w, aud), Decimal(0));
    EXPECT_EQ(rateOf(w, chf), amount("4"));
    EXPECT_EQ(rateOf(w, eur), amount("4.5"));
    EXPECT_EQ(rateOf(w, usd), Decimal(0));
    EXPECT_EQ(w->gridWaluty->item(rowOf(w, aud), 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(w->gridWaluty->item(rowOf(w, usd), 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(w->gridWaluty->item(rowOf(w, usd), 1)->toolTip(), TRaportProwizjaZyskForm::MissingRateHint());
    EXPECT_NE(w->gridWaluty->item(rowOf(w, eur), 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(w->edtClo->value(), 12);
    EXPECT_EQ(w->edtNarzut->value(), 20);
    EXPECT_EQ(w->cmbGrupa->itemText(0), QStringLiteral("<Wszystkie grupy>"));
    EXPECT_EQ(w->cmbUzytkownik->itemText(0), QStringLiteral("WSZYSCY"));
    EXPECT_TRUE(w->cmbUzytkownik->isEnabled());
    expectNoMessages();

    chooseMay(w->OkresPanel);
    // Narrowing the run to this salesperson keeps the row count below at the two sales made here.
    w->cmbUzytkownik->setCurrentIndex(w->cmbUzytkownik->findData(user));
    EXPECT_FALSE(w->ExecuteReport());
    ASSERT_EQ(shown().size(), 1u);
    // The message names USD only. AUD is also at 0, but no line of the run needs it.
    EXPECT_EQ(shown().back().text(), TRaportProwizjaZyskForm::MissingRateMessage({QStringLiteral("USD")}));
    // The refusal comes before any result is opened, so no partial report is left on show.
    EXPECT_FALSE(w->gridRaport->IsOpen());

    // A typed rate lets the run go: 10.00 USD at 4.05 x 1.12 x 1.20.
    EXPECT_TRUE(w->SetRate(usd, QStringLiteral("4,05")));
    EXPECT_NE(w->gridWaluty->item(rowOf(w, usd), 0)->foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(w->ExecuteReport());
    ASSERT_EQ(w->gridRaport->RowCount(), 2);
    QHash<QString, QString> prices;
    // The prices are gathered by customer name, so the checks hold in whichever order the rows
    // come.
    for (int r = 0; r < 2; ++r)
        prices.insert(w->gridRaport->Value(r, QStringLiteral("KONTRAHENT")).toString(),
                      w->gridRaport->Value(r, QStringLiteral("CENA_PROWIZJA")).toString());
    // 10.00 EUR at 4.5 is 45.00, with 12 percent duty 50.40, and with 20 percent margin 60.48.
    EXPECT_EQ(amount(prices.value(QStringLiteral("Euro klient")).toLatin1().constData()), amount("60.48"));
    // Here 10 x 4.05 x 1.12 x 1.20 makes 54.432. The expected value is taken from CommissionPrice,
    // so that the report and the function must agree on the rounding too.
    EXPECT_EQ(amount(prices.value(QStringLiteral("Dolar klient")).toLatin1().constData()),
              CommissionPrice(amount("10"), amount("4.05"), 12, 20));
    // A rate the field refuses is told and changes nothing.
    EXPECT_FALSE(w->SetRate(usd, QStringLiteral("abc")));
    EXPECT_EQ(rateOf(w, usd), amount("4.05"));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown().back().text(), QStringLiteral("Nieprawidłowy kurs waluty USD."));
    processEvents(20);
    grabToPng(w, QStringLiteral("prowizja_marza"));
}

// Both sales are in EUR, which has a rate, so the run is not stopped and the single row can only
// come from the limit to the login.
TEST_F(MarginWindow, AnExternalSalespersonRunsOnHisOwnLinesOnly)
{
    const int external = salesperson(QStringLiteral("Ewa"), QStringLiteral("Zewnętrzna"), true);
    const int other = salesperson(QStringLiteral("Olaf"), QStringLiteral("Obcy"));
    marginSale(external, eur, QStringLiteral("Jej klient"));
    marginSale(other, eur, QStringLiteral("Nie jej klient"));
    CurrentUserId = external;
    TRaportProwizjaZyskForm* w = open();
    ASSERT_NE(w, nullptr);
    // The combo holds the login alone, first name before surname, and is disabled.
    ASSERT_EQ(w->cmbUzytkownik->count(), 1);
    EXPECT_EQ(w->cmbUzytkownik->currentText(), QStringLiteral("Ewa Zewnętrzna"));
    EXPECT_FALSE(w->cmbUzytkownik->isEnabled());
    // Whatever the combo is made to hold, the run binds the login.
    w->cmbUzytkownik->setItemData(0, other);
    EXPECT_EQ(w->EffectiveUserId(), external);
    chooseMay(w->OkresPanel);
    ASSERT_TRUE(w->ExecuteReport());
    ASSERT_EQ(w->gridRaport->RowCount(), 1);
    EXPECT_EQ(w->gridRaport->Value(0, QStringLiteral("KONTRAHENT")).toString(), QStringLiteral("Jej klient"));
}

// Each window keeps its rates in its own session: a rate typed in one
// changes neither the other window's nor a later one's.
TEST_F(MarginWindow, TwoWindowsKeepTheirOwnRates)
{
    TRaportProwizjaZyskForm* a = open();
    ASSERT_NE(a, nullptr);
    TRaportProwizjaZyskForm* b = open();
    ASSERT_NE(b, nullptr);
    // Separate connections are what keeps the rates apart: each session has its own TMP_WALUTA, so
    // sharing one would let the windows overwrite each other's rates.
    ASSERT_NE(&a->QueryConnection(), &b->QueryConnection());
    EXPECT_TRUE(a->SetRate(eur, QStringLiteral("5,1234")));
    EXPECT_EQ(rateOf(a, eur), amount("5.1234"));
    EXPECT_EQ(rateOf(b, eur), amount("4.5"));
    // Besides the list in memory, the table is read through the second window's own connection,
    // which shows that the typed 5.1234 did not reach its session.
    EXPECT_EQ(kel::db::queryValue(b->QueryConnection(), QStringLiteral("SELECT KURS FROM TMP_WALUTA WHERE ID = :I"), {eur})
                  .toString(),
              QStringLiteral("4.5000"));
    // Neither opening the windows nor storing a rate may leave a transaction open, on the main
    // connection or on the window's own.
    EXPECT_EQ(main().transactionStatus(), kel::db::Connection::TxStatus::Idle);
    EXPECT_EQ(a->QueryConnection().transactionStatus(), kel::db::Connection::TxStatus::Idle);
}

// ---- the commission calculation

TEST_F(CommissionWindows, WithoutTheRightsTheSalespersonSeesHisOwnCommissionAtTheDefaults)
{
    const int user = salesperson(QStringLiteral("Adam"), QStringLiteral("Bez Praw"));
    paidSale(user, QStringLiteral("Klient Adama"));
    CurrentUserId = user;
    // With these two rights alone the window still opens, but the salesperson is fixed to the
    // login and the panel of rates is disabled.
    grant(user, {607, 609});
    TRaportProwizjeForm* w = openCommissionWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), TRaportProwizjeForm::TitleText());
    EXPECT_FALSE(w->cmbHandlowiec->isEnabled());
    EXPECT_EQ(w->cmbHandlowiec->currentData().toInt(), user);
    EXPECT_EQ(w->cmbHandlowiec->currentText(), QStringLiteral("Adam Bez Praw"));
    EXPECT_FALSE(w->pnlProgi->isEnabled());
    // A typed value of a disabled panel does not count.
    w->edtR[0]->setValue(amount("9"));
    // Params() answers with the default of 0.5 although the field now shows 9, so a value that got
    // into a disabled panel cannot change the commission.
    EXPECT_EQ(w->Params().R1, amount("0.5"));
    chooseMay(w->OkresPanel);
    ASSERT_TRUE(w->Compute());
    ASSERT_EQ(w->gridRozliczenia->RowCount(), 1);
    // 0.5 percent of the net 1000.00 is 5.00. The 1230.00 actually paid is the gross and is not
    // the base.
    EXPECT_EQ(amount(w->gridRozliczenia->Value(0, QStringLiteral("PROWIZJA")).toString().toLatin1().constData()), amount("5.00"));
    EXPECT_EQ(w->lblProwizja->text(), FormatDecimalGrouped(amount("5"), 2));
    EXPECT_EQ(lastAudit(), TRaportProwizjeForm::TitleText());
    expectNoMessages();
}

// CurrentUserId is left as the fixture set it, and that login may choose the salesperson and the
// rates. The one window is then taken through both views and both kinds, so each step starts from
// the settings of the one before.
TEST_F(CommissionWindows, WithTheRightsAnySalespersonAndTheParametersMayBeChosen)
{
    const int user = salesperson(QStringLiteral("Aaaa"), QStringLiteral("Pierwszy"));
    paidSale(user, QStringLiteral("Klient pierwszego"));
    TRaportProwizjeForm* w = openCommissionWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->cmbHandlowiec->isEnabled());
    EXPECT_EQ(w->cmbHandlowiec->currentIndex(), 0);
    EXPECT_TRUE(w->pnlProgi->isEnabled());
    w->cmbHandlowiec->setCurrentIndex(w->cmbHandlowiec->findData(user));
    EXPECT_EQ(w->SalespersonId(), user);

    // "V" copies the first rate; a doubled rate doubles the commission.
    w->edtR[0]->setValue(amount("1"));
    w->btnV->click();
    // Starts at 1 because field 0 is the source of the copy.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(w->edtR[i]->value(), amount("1"));
    chooseMay(w->OkresPanel);
    ASSERT_TRUE(w->Compute());
    // 1 percent of 1000.00 is 10.00, against 5.00 at the default 0.5.
    EXPECT_EQ(w->lblProwizja->text(), FormatDecimalGrouped(amount("10"), 2));

    // View 1: the months, the first focused and its lines read once.
    w->cmbWidok->setCurrentIndex(1);
    EXPECT_FALSE(w->tabWyniki->isTabVisible(0));
    EXPECT_TRUE(w->tabWyniki->isTabVisible(1));
    // Counted after the switch of view, so that loads caused by the switch are left out and the
    // Compute below must add exactly one.
    const int loads = w->PositionLoads();
    ASSERT_TRUE(w->Compute());
    // The flag must be down again once Compute returns.
    EXPECT_FALSE(w->Computing());
    ASSERT_EQ(w->gridMiesiace->RowCount(), 1);
    EXPECT_EQ(w->gridMiesiace->CurrentRow(), 0);
    EXPECT_EQ(w->PositionLoads(), loads + 1);
    ASSERT_EQ(w->gridPozycje->RowCount(), 1);
    EXPECT_EQ(w->gridPozycje->Value(0, QStringLiteral("KONTRAHENT")).toString(), QStringLiteral("Klient pierwszego"));
    // The export follows what is on show: the months and not their lines in this view, and the
    // documents once kind 1 is chosen.
    EXPECT_EQ(w->ExportGrid(), w->gridMiesiace);
    processEvents(20);
    grabToPng(w, QStringLiteral("prowizje_handlowcow_pozycje"));

    // Kind 1: the flat percentage of the turnover and its documents.
    w->cmbProwizja->setCurrentIndex(1);
    EXPECT_TRUE(w->pnlProcent->isVisibleTo(w));
    EXPECT_FALSE(w->pnlProgi->isVisibleTo(w));
    // Kind 1 has no views to choose from, so the combo is disabled, though it still stands at view
    // 1. The documents grid is exported all the same.
    EXPECT_FALSE(w->cmbWidok->isEnabled());
    w->edtProcent->setValue(amount("2.5"));
    ASSERT_TRUE(w->Compute());
    EXPECT_EQ(w->lblObrot->text(), FormatDecimalGrouped(amount("1000"), 2));
    // 2.5 percent of the 1000.00 turnover is 25.00.
    EXPECT_EQ(w->lblProwizja->text(), FormatDecimalGrouped(amount("25"), 2));
    ASSERT_EQ(w->gridDokumenty->RowCount(), 1);
    EXPECT_EQ(w->gridDokumenty->Value(0, QStringLiteral("TYP")).toInt(), dkFS);
    EXPECT_EQ(w->ExportGrid(), w->gridDokumenty);
    processEvents(20);
    grabToPng(w, QStringLiteral("prowizje_handlowcow"));
    expectNoMessages();
}

// ---- the customers and goods of a salesperson

TEST_F(CommissionWindows, TheHandledCustomersPreviewOpensForTheChosenSalesperson)
{
    const int user = salesperson(QStringLiteral("Aaaa"), QStringLiteral("Podglądany"));
    handles(customer(QStringLiteral("Podglądany klient")), user);
    TRaportProwizjeForm* w = openCommissionWindow();
    ASSERT_NE(w, nullptr);
    w->cmbHandlowiec->setCurrentIndex(w->cmbHandlowiec->findData(user));
    int seenUser = 0;
    int seenRows = -1;
    // Queued before the click, because the click runs a modal window and does not return until it
    // is closed. The callback runs inside that window's event loop, notes what it shows and
    // presses OK. The locals it captures by reference are still alive, since the test is waiting
    // in click().
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] { return qobject_cast<TUzytkownikTowarForm*>(QApplication::activeModalWidget()); }));
        auto* form = qobject_cast<TUzytkownikTowarForm*>(QApplication::activeModalWidget());
        seenUser = form->UserId();
        seenRows = form->Customers()->rowCount();
        form->btnOK->click();
    });
    w->btnPodglad->click();
    // Checked after the window has closed. The starting values 0 and -1 would fail here if the
    // callback had never reached the form.
    EXPECT_EQ(seenUser, user);
    EXPECT_GE(seenRows, 1);
}

TEST_F(CommissionWindows, WithoutTheRightTheAssignmentsAreShownReadOnly)
{
    const int user = salesperson();
    const int mine = customer(QStringLiteral("Przypisany klient"));
    handles(mine, user, 7);
    // This customer must not show up: without the right the list holds only the assigned ones,
    // hence the single row expected below.
    customer(QStringLiteral("Nieprzypisany klient"));
    const int viewer = salesperson(QStringLiteral("Bez"), QStringLiteral("Prawa"));
    CurrentUserId = viewer;
    auto* w = keep(new TUzytkownikTowarForm(nullptr, user));
    w->show();
    processEvents(20);
    EXPECT_FALSE(w->EditMode());
    EXPECT_TRUE(w->lblPodpowiedz->text().isEmpty());
    ASSERT_EQ(w->Customers()->rowCount(), 1);
    EXPECT_EQ(w->Customers()->Rows()[0].Id, mine);
    EXPECT_EQ(w->Customers()->Rows()[0].Dni.toInt(), 7);
    const QModelIndex tick = w->Customers()->index(0, TKontrahenciHandlowcaModel::ColPrzypisany);
    EXPECT_FALSE(w->Customers()->flags(tick) & Qt::ItemIsUserCheckable);
    // The model itself has to refuse the change, and not just drop the checkbox flag, because
    // setData can be called without looking at the flags.
    EXPECT_FALSE(w->Customers()->setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    w->ToggleRow(0);
    // Two ways of changing the row have been tried, setData and ToggleRow, and the assignment must
    // still be in the database.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {user}).toInt(), 1);
    EXPECT_EQ(w->lblHandlowiec->text(), QStringLiteral("Jan Nowak"));
}

TEST_F(CommissionWindows, WithTheRightATickAssignsTheCustomerWithEveryGoodsItemAndKeepsTheFocus)
{
    const int user = salesperson();
    // Thirty customers, numbered with two digits from "Klient 00" to "Klient 29", are there to
    // make the list long enough to scroll. "Klient 25" lies well down it, so a list that jumped
    // back to the top would be noticed.
    for (int i = 0; i < 30; ++i)
        customer(QStringLiteral("Klient %1").arg(i, 2, 10, QLatin1Char('0')));
    goods(QStringLiteral("AS1"));
    auto* w = keep(new TUzytkownikTowarForm(nullptr, user));
    w->show();
    processEvents(20);
    ASSERT_TRUE(w->EditMode());
    EXPECT_EQ(w->lblPodpowiedz->text(), TUzytkownikTowarForm::HintText());
    // With the right every customer is listed, assigned or not, apart from rows whose ID is not
    // above 0.
    EXPECT_EQ(w->Customers()->rowCount(), value(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE ID > 0")).toInt());
    int row = -1;
    for (int i = 0; i < w->Customers()->rowCount(); ++i)
        if (w->Customers()->Rows()[i].Nazwa == QStringLiteral("Klient 25"))
            row = i;
    ASSERT_GE(row, 0);
    const int firm = w->Customers()->Rows()[row].Id;
    w->gridKontrahenci->scrollTo(w->Customers()->index(row, 0));
    // Taken before the tick, to be compared after it: assigning a customer must not move the list
    // under the user.
    const int scroll = w->gridKontrahenci->verticalScrollBar()->value();

    // A double click on an unassigned customer only tells what to do first.
    w->OpenRow(row);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown().back().text(), TUzytkownikTowarForm::AssignCustomerFirstMessage());
    EXPECT_EQ(shown().back().caption(), QStringLiteral("Kel"));

    // This index and the row number are used again for the unticking below, which works only
    // because the customer stays in the same row when assigned.
    const QModelIndex tick = w->Customers()->index(row, TKontrahenciHandlowcaModel::ColPrzypisany);
    w->Customers()->setData(tick, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U AND X_FIRMA = :F"),
                    {user, firm})
                  .toInt(),
              1);
    // The tick also writes one row for each goods item, so the count must equal the number of
    // goods with an ID above 0.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_FIRMA_X_TOWAR WHERE X_UZYTKOWNIK = :U AND X_FIRMA = :F"),
                    {user, firm})
                  .toInt(),
              value(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID > 0")).toInt());
    EXPECT_EQ(w->FocusedCustomer(), firm);
    EXPECT_TRUE(w->Customers()->Rows()[row].Przypisany);
    EXPECT_EQ(w->gridKontrahenci->verticalScrollBar()->value(), scroll);
    // The goods of the focused customer, all assigned now.
    ASSERT_GT(w->Goods()->rowCount(), 0);
    for (const auto& g : w->Goods()->Rows())
        EXPECT_TRUE(g.Przypisany);
    w->gridKontrahenci->setFocus();
    grabToPng(w, QStringLiteral("kontrahenci_handlowca"));

    // Unticking removes the assignment.
    w->Customers()->setData(tick, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U AND X_FIRMA = :F"),
                    {user, firm})
                  .toInt(),
              0);
    EXPECT_FALSE(w->Customers()->Rows()[row].Przypisany);
    // Still only the message from the double click: ticking and unticking add none.
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(CommissionWindows, MovingThroughTheCustomersReadsTheGoodsOnceTheListRests)
{
    const int user = salesperson();
    // The customers are assigned beforehand because the viewer logged in below has no right to
    // edit and sees only assigned ones.
    for (int i = 0; i < 3; ++i)
        handles(customer(QStringLiteral("Ruchomy %1").arg(i)), user);
    const int unassigned = goods(QStringLiteral("SZARY"));
    const int assigned = goods(QStringLiteral("JASNY"));
    CurrentUserId = salesperson(QStringLiteral("Tylko"), QStringLiteral("Podgląd"));
    auto* w = keep(new TUzytkownikTowarForm(nullptr, user));
    w->show();
    processEvents(20);
    ASSERT_EQ(w->Customers()->rowCount(), 3);
    // The same item is assigned under all three customers, so the colours checked at the end do
    // not depend on which one was focused last.
    for (int i = 0; i < 3; ++i)
        handlesGoods(w->Customers()->Rows()[i].Id, user, assigned);
    // Opening the window may have started the timer. It has to run out before the loads are
    // counted, or that load would be taken for one caused by the moves.
    ASSERT_TRUE(waitFor([&] { return !w->tmrTowary->isActive(); }));
    const int before = w->GoodsLoads();
    // No events are processed inside this loop, so the timer cannot fire between the moves and the
    // count must be unchanged right after it.
    for (int i : {1, 2, 0, 2})
        w->gridKontrahenci->setCurrentIndex(w->Customers()->index(i, 1));
    EXPECT_EQ(w->GoodsLoads(), before);
    ASSERT_TRUE(waitFor([&] { return w->GoodsLoads() > before; }));
    // Four moves end in a single load, because each move puts the reading off until the list
    // rests.
    EXPECT_EQ(w->GoodsLoads(), before + 1);
    // Unlike the customers, goods that are not assigned are listed even without the right, so both
    // rows must be found.
    int greyRow = -1, brightRow = -1;
    for (int i = 0; i < w->Goods()->rowCount(); ++i) {
        if (w->Goods()->Rows()[i].Id == unassigned)
            greyRow = i;
        if (w->Goods()->Rows()[i].Id == assigned)
            brightRow = i;
    }
    ASSERT_GE(greyRow, 0);
    ASSERT_GE(brightRow, 0);
    // Unassigned goods are grey. For assigned ones the model gives no colour at all, which leaves
    // the view to use its normal text colour.
    EXPECT_EQ(w->Goods()->data(w->Goods()->index(greyRow, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(w->Goods()->data(w->Goods()->index(brightRow, 1), Qt::ForegroundRole).isValid());
}

} // namespace
