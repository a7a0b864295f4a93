// The payment demand window: the currencies of the customer's items, what
// a currency and the offsetting switch list and clear, the total after
// offsetting, the delay texts, and "Wystaw i drukuj": one demand recorded
// in one transaction (or nothing at all), printed through the dialog, kept
// when the printout is cancelled; and the window through its launcher.
#include "tests/documents/demands/DemandsFixture.h"

#include "documents/demands/PaymentDemand.h"
#include "documents/demands/WezwanieDoZaplaty.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "platform/db/Connection.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"

#include <QRegularExpression>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

using kel::Decimal;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Adds to the shared fixture one demand window per test, opened on the fixture's customer, and
// lookups over its list. The window is shown, not executed, so a test can press its buttons and
// still read its results after it has closed.
class Demand : public kel::test::DemandsTest {
protected:
    // The window is deleted while the base fixture still stands, since the base teardown comes
    // after it.
    void TearDown() override
    {
        if (m_window)
            delete m_window.data();
        DemandsTest::TearDown();
    }

    // Customer 0 stands for the fixture's customer, and the customer is set before the window is
    // shown. Items are best inserted before this call: one inserted later appears only after a
    // reload, such as a change of the offsetting switch.
    TWezwanieDoZaplatyForm* open(int Customer = 0)
    {
        auto* w = new TWezwanieDoZaplatyForm(nullptr);
        w->SetFirmaId(Customer ? Customer : customer);
        m_window = w;
        w->show();
        kel::test::processEvents(20);
        return w;
    }
    // Finds the list row of an item. The side is compared as well as the Id because receivables
    // and payables live in two tables, so their Ids may coincide. The answer is -1 when the item
    // is not listed; the tests pass it on unchecked, so the item has to be in the list at that
    // moment.
    static int row(TWezwanieDoZaplatyForm* w, int Id, kel::demands::TDemandSide Side)
    {
        for (int r = 0; r < w->Demand().Count(); ++r)
            if (w->Demand().Item(r).Id == Id && w->Demand().Item(r).Side == Side)
                return r;
        return -1;
    }
    // Keeps the list's order, so a comparison with it checks the sorting as well as the contents.
    static QStringList documents(TWezwanieDoZaplatyForm* w)
    {
        QStringList out;
        for (int r = 0; r < w->Demand().Count(); ++r)
            out << w->Demand().Item(r).Document;
        return out;
    }
    // The workstation's decimal separator and the two decimals after it.
    static QString separator() { return QLocale().decimalPoint() + QStringLiteral("00"); }
    // Counts only the fixture customer's demands; the tests compare it before and after a press of
    // the button.
    int demands() { return count(QStringLiteral("SELECT COUNT(*) FROM WEZWANIE WHERE X_FIRMA = :F"), {customer}); }

    // Turns null by itself when the window is deleted elsewhere, so the teardown cannot delete it
    // twice. It stays null in tests that never call open().
    QPointer<TWezwanieDoZaplatyForm> m_window;
};

constexpr auto Rec = kel::demands::TDemandSide::Receivable;
constexpr auto Pay = kel::demands::TDemandSide::Payable;

TEST_F(Demand, TheCustomersCurrenciesAreOfferedAndAnotherCurrencyClearsThePicks)
{
    // The helper's default currency, -1, is the one the window shows as PLN.
    receivable("FS 1/2042", "100");
    receivable("FS 2/2042", "250.50", 14, eur);
    // A settled EUR payable still names its currency; another customer's
    // currency does not show.
    payable("FZ 9/2042", "0", 14, eur);
    const int other = md().customer({.name = QStringLiteral("Inny")});
    receivable("FS 3/2042", "10", 14, currency(QStringLiteral("USD")), other);

    TWezwanieDoZaplatyForm* w = open();
    QStringList names;
    for (int i = 0; i < w->cmbWaluta->count(); ++i)
        names << w->cmbWaluta->itemText(i);
    // Four items yield two names: EUR is listed once for its two items, and USD belongs to the
    // other customer. The order matters below, where index 0 is EUR and index 1 is PLN.
    EXPECT_EQ(names, (QStringList{QStringLiteral("EUR"), QStringLiteral("PLN")}));
    EXPECT_EQ(w->lblKontrahent->text(), QStringLiteral("Żabka"));
    EXPECT_EQ(w->edtData->date(), ServerDate(*DM));
    // The first currency's amounts, in its name from the start.
    EXPECT_EQ(documents(w), QStringList{QStringLiteral("FS 2/2042")});
    // The footer sums the listed items, ticked or not: nothing has been picked yet.
    EXPECT_EQ(w->FooterText(), QStringLiteral("250,50 EUR"));

    w->cmbWaluta->setCurrentIndex(1);
    EXPECT_EQ(documents(w), QStringList{QStringLiteral("FS 1/2042")});
    // An item without a currency is in the home currency: it is not lost.
    const int bare = receivable("FS 4/2042", "5");
    // The item helper binds a number as the currency in every insert, so a missing one has to be
    // made by an update.
    exec(QStringLiteral("UPDATE NALEZNOSC SET X_WALUTA = NULL WHERE ID = %1").arg(bare));
    // Used here only to reload the list: the customer has no PLN payable, so the list gains FS
    // 4/2042 and nothing else.
    w->chkKompensaty->setChecked(true);
    EXPECT_EQ(documents(w), (QStringList{QStringLiteral("FS 1/2042"), QStringLiteral("FS 4/2042")}));
    w->chkKompensaty->setChecked(false);
    exec(QStringLiteral("DELETE FROM NALEZNOSC WHERE ID = %1").arg(bare));
    // The deleted item leaves the list only with a reload. On and off again also puts the switch
    // back, so that row 0 below is FS 1/2042 alone.
    w->chkKompensaty->setChecked(true);
    w->chkKompensaty->setChecked(false);
    w->SetChecked(0, true);
    EXPECT_TRUE(w->btnOK->isEnabled());
    // This label follows the workstation's decimal separator, so the expected text is built from
    // the locale, while the footer is expected with a comma.
    EXPECT_EQ(w->LabelSuma->text(), QStringLiteral("Do zapłaty: 100%1 PLN").arg(separator()));

    w->cmbWaluta->setCurrentIndex(0);
    EXPECT_EQ(documents(w), QStringList{QStringLiteral("FS 2/2042")});
    EXPECT_FALSE(w->Demand().Item(0).Checked);
    EXPECT_TRUE(w->Demand().ReceivableIds().isEmpty());
    // With nothing picked the label carries neither an amount nor a currency name.
    EXPECT_EQ(w->LabelSuma->text(), QStringLiteral("Do zapłaty: "));
    EXPECT_FALSE(w->btnOK->isEnabled());
    EXPECT_EQ(w->FooterText(), QStringLiteral("250,50 EUR"));
    kel::test::grabToPng(w, QStringLiteral("WezwanieDoZaplatyEur"));
}

TEST_F(Demand, PayablesOffsetTheTotalAndTheDemandRecordsOneIdOfEachSide)
{
    // The three items are chosen so that the sums differ: all listed give 500 + 75 - 200 = 375,
    // the two picked give 500 - 200 = 300.
    const int n = receivable("FS 10/2042", "500", -5);
    const int z = payable("FZ 4/2042", "200", -2);
    receivable("FS 11/2042", "75");

    TWezwanieDoZaplatyForm* w = open();
    EXPECT_EQ(w->Demand().Count(), 2) << "payables only with \"Dokumenty kompensaty\"";
    w->SetChecked(row(w, n, Rec), true);
    // Ticking the switch reloads and forgets what was picked.
    w->chkKompensaty->setChecked(true);
    ASSERT_EQ(w->Demand().Count(), 3);
    EXPECT_TRUE(w->Demand().ReceivableIds().isEmpty());
    EXPECT_FALSE(w->btnOK->isEnabled());
    // The payable is stored as 200 and listed as -200, so plain addition does the offsetting.
    EXPECT_EQ(w->Demand().Item(row(w, z, Pay)).Amount, Decimal(-200));
    EXPECT_EQ(w->FooterText(), QStringLiteral("375,00 PLN"));

    w->SetChecked(row(w, n, Rec), true);
    w->SetChecked(row(w, z, Pay), true);
    // 500 - 200 = 300; FS 11/2042 is listed but not ticked, so its 75 counts in the footer only.
    EXPECT_EQ(w->LabelSuma->text(), QStringLiteral("Do zapłaty: 300%1 PLN").arg(separator()));
    // Clearing every pick disables the button again.
    w->SetChecked(row(w, n, Rec), false);
    w->SetChecked(row(w, z, Pay), false);
    EXPECT_FALSE(w->btnOK->isEnabled());
    w->SetChecked(row(w, n, Rec), true);
    w->SetChecked(row(w, z, Pay), true);
    ASSERT_TRUE(w->btnOK->isEnabled());
    w->edtUwagi->setPlainText(QStringLiteral("Proszę o zapłatę do piątku"));
    kel::test::grabToPng(w, QStringLiteral("WezwanieDoZaplatyKompensata"));

    bool dialogShown = false;
    // The handler has to be set before the click, because the click does not return until the
    // print dialog is closed. A failed ASSERT inside leaves only the lambda, so the flag checked
    // after the click shows that the handler got as far as finding the dialog.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        dialogShown = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("RAPORT_WEZWANIE.fr3"));
        EXPECT_TRUE(d->ExportMenu());
        auto* copies = d->findChild<QSpinBox*>(QStringLiteral("edtKopie"));
        ASSERT_TRUE(copies);
        EXPECT_EQ(copies->value(), 1);
        EXPECT_TRUE(kel::test::untidyPlaces(d).isEmpty()) << kel::test::untidyPlaces(d).join('\n').toStdString();
        kel::test::grabToPng(d, QStringLiteral("WezwanieDrukuj"));
        // Sends the printout to a file instead of a printer; pdfs() then finds it in the test's
        // folder.
        d->SetMode(OutputMode::Pdf);
        d->btnOK->click();
    });
    w->btnOK->click();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(w->ModalResult(), mrOk);
    const int id = w->DemandId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT X_FIRMA || '|' || UWAGI FROM WEZWANIE WHERE ID = :I"), {id}),
              QStringLiteral("%1|Proszę o zapłatę do piątku").arg(customer));
    // Joining all the linked Ids also checks their number: a second linked receivable would put a
    // comma and another Id into the text and break the equality.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(X_NALEZNOSC::text, ',') FROM WEZWANIE_NALEZNOSC WHERE X_WEZWANIE = :I"),
                   {id}),
              QString::number(n));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(X_ZOBOWIAZANIE::text, ',') FROM WEZWANIE_ZOBOWIAZANIE "
                                  "WHERE X_WEZWANIE = :I"),
                   {id}),
              QString::number(z));
    // Recording also marks the item itself. The payable was inserted without remarks, so the mark
    // stands at the very start.
    EXPECT_TRUE(text(QStringLiteral("SELECT UWAGI FROM ZOBOWIAZANIE WHERE ID = :I"), {z}).startsWith(QStringLiteral("Wezwanie ")));
    // The letter went to a PDF; the panel is back in the window, hidden.
    ASSERT_EQ(pdfs().size(), 1);
    const QString letter = pdfText(pdfs().first());
    EXPECT_TRUE(letter.contains(QStringLiteral("FS 10/2042"))) << letter.toStdString();
    // It states what the window offset: the payable negated and the net
    // amount the window showed, not the receivables alone.
    EXPECT_TRUE(letter.contains(QStringLiteral("FZ 4/2042 (zobowiązanie do potrącenia)"))) << letter.toStdString();
    EXPECT_TRUE(letter.contains(QStringLiteral("-200,00")));
    // The layout mode of pdftotext pads columns with spaces, hence any run of white space before
    // the amount.
    EXPECT_TRUE(letter.contains(QRegularExpression(QStringLiteral("Razem do zapłaty:\\s+300,00"))));
    EXPECT_TRUE(letter.contains(QStringLiteral("pomniejszonych o nasze zobowiązania")));
    EXPECT_EQ(w->PrintPanel->parent(), w);
    EXPECT_FALSE(w->PrintPanel->isVisible());
}

// One due date and its delay text. dueInDays counts from the server's today, negative when
// overdue; name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct LatenessCase {
    const char* name;
    int dueInDays;
    const char* shown;
};
class DelayOfAnItem : public Demand, public ::testing::WithParamInterface<LatenessCase> {};

// Works on the list behind the window without opening one: currency -1, no offsetting. The text is
// trimmed, so any padding round it does not matter here.
TEST_P(DelayOfAnItem, IsNieUntilTheDueDateHasPassedThenTheDays)
{
    receivable("FS 1/2042", "10", GetParam().dueInDays);
    kel::demands::TPaymentDemand d(main());
    d.SetCustomer(customer);
    d.Load(-1, false);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Item(0).Lateness.trimmed(), QString::fromUtf8(GetParam().shown));
}

// The border lies between 0 and -1: an item due today is not late yet, one due yesterday is late
// by 1 day. The word after the number stays "dni" even for 1.
INSTANTIATE_TEST_SUITE_P(Cases, DelayOfAnItem,
                         ::testing::Values(LatenessCase{"DueToday", 0, "nie"}, LatenessCase{"NotYetDue", 3, "nie"},
                                           LatenessCase{"TenDaysAgo", -10, "10 dni"},
                                           LatenessCase{"Yesterday", -1, "1 dni"}),
                         [](const ::testing::TestParamInfo<LatenessCase>& info) { return std::string(info.param.name); });

TEST_F(Demand, TheMostOverdueItemsComeFirstAndSettledOnesAreLeftOut)
{
    // Inserted in an order unlike the expected one. Neither the order of insertion nor the due
    // date (100, 12, 9, not due) gives the expected list, and comparing unpadded texts would put
    // "100 dni" before "12 dni" and "9 dni".
    receivable("FS 1/2042", "10", 3);
    receivable("FS 2/2042", "10", -12);
    receivable("FS 3/2042", "10", -100);
    receivable("FS 4/2042", "0", -30);  // settled
    receivable("FS 5/2042", "10", -9);
    TWezwanieDoZaplatyForm* w = open();
    // By the delay text: nine days, twelve, a hundred, then those not due.
    EXPECT_EQ(documents(w), (QStringList{QStringLiteral("FS 5/2042"), QStringLiteral("FS 2/2042"),
                                         QStringLiteral("FS 3/2042"), QStringLiteral("FS 1/2042")}));
    // Row 1 is FS 2/2042, second in the order checked above.
    const QModelIndex cell = w->GridNaleznosci->model()->index(1, TWezwanieDoZaplatyForm::colSpoznienie);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("12 dni"));
}

// A trigger makes the insert of the linked receivable fail. The count of demands and the
// receivable's remarks must then be as before, which holds only if everything the recording wrote
// is rolled back together.
TEST_F(Demand, AFailedRecordingStoresNothingPrintsNothingAndKeepsTheWindow)
{
    const int n = receivable("FS 10/2042", "500", -5);
    const int before = demands();
    const QString remarksBefore = text(QStringLiteral("SELECT COALESCE(UWAGI, '') FROM NALEZNOSC WHERE ID = :I"), {n});
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION T_WEZWANIE_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "RAISE EXCEPTION 'wezwanie zablokowane'; END $$; DROP TRIGGER IF EXISTS T_WEZWANIE_FAIL ON "
                        "WEZWANIE_NALEZNOSC; CREATE TRIGGER T_WEZWANIE_FAIL BEFORE INSERT ON WEZWANIE_NALEZNOSC "
                        "FOR EACH ROW EXECUTE FUNCTION T_WEZWANIE_FAIL()"));
    TWezwanieDoZaplatyForm* w = open();
    w->SetChecked(row(w, n, Rec), true);
    // A print dialog that showed up anyway would be seen and closed.
    bool dialogShown = false;
    // No dialog is expected, so the test polls instead of waiting for one. The timer also fires
    // inside a modal loop; without the reject a dialog shown by mistake would block the click for
    // good.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TMirtPrintDialogForm*>(top); d && d->isVisible()) {
                dialogShown = true;
                d->reject();
            }
    });
    watch.start(10);
    w->btnOK->click();
    // Dropped straight after the press, before the checks, so that an ASSERT failing below cannot
    // leave the table refusing inserts.
    exec(QStringLiteral("DROP TRIGGER T_WEZWANIE_FAIL ON WEZWANIE_NALEZNOSC"));
    // Gives the 10 ms timer several more turns, so a dialog opened late would be noticed too.
    kel::test::processEvents(50);
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("wezwanie zablokowane")));
    EXPECT_EQ(demands(), before);
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(UWAGI, '') FROM NALEZNOSC WHERE ID = :I"), {n}), remarksBefore);
    // 0 means that no demand was recorded.
    EXPECT_EQ(w->DemandId(), 0);
    EXPECT_TRUE(w->isVisible()) << "nothing was made: the user may try again";
    EXPECT_TRUE(pdfs().isEmpty());
}

// Another workstation holds the receivable (its editor is open): the
// recording waits no longer than the lock timeout, says so, stores nothing
// and keeps the window; once the other side is done the same press works.
TEST_F(Demand, AReceivableLockedElsewhereStopsTheRecordingWholeWithTheLockMessage)
{
    const int n = receivable("FS 10/2042", "500", -5);
    const int z = payable("FZ 4/2042", "200", -2);
    // Shortens the wait for the lock to 300 ms. The setting is stored, so the end of the test puts
    // the usual value back.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 300);
    // A second connection plays the other workstation. Its update stays uncommitted and so keeps
    // the row locked until the commit below.
    std::unique_ptr<kel::db::Connection> other(OpenTransactionConnection(nullptr, true));
    kel::test::exec(*other, QStringLiteral("UPDATE NALEZNOSC SET UWAGI = 'edytowana' WHERE ID = :N"), {n});

    TWezwanieDoZaplatyForm* w = open();
    w->chkKompensaty->setChecked(true);
    w->SetChecked(row(w, z, Pay), true);
    w->SetChecked(row(w, n, Rec), true);
    const int before = demands();
    w->btnOK->click();
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(kel::db::Connection::LockNotAvailableMessage()))
        << recorder().last().text().toStdString();
    EXPECT_EQ(demands(), before);
    // The payable was not locked by anyone, so its empty remarks show that the recording did not
    // keep the part it could have done.
    EXPECT_TRUE(text(QStringLiteral("SELECT COALESCE(UWAGI, '') FROM ZOBOWIAZANIE WHERE ID = :I"), {z}).isEmpty());
    EXPECT_TRUE(w->isVisible());

    // Releases the row and makes "edytowana" visible to the recording that follows.
    ASSERT_TRUE(CommitTransaction(*other));
    // Emptied so that the count below speaks of the second press only.
    recorder().clear();
    whenModal([&] {
        if (auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget()))
            d->btnCancel->click();
    });
    w->btnOK->click();
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
    EXPECT_EQ(demands(), before + 1);
    // The mark is appended after a comma to the remarks the other side committed after this window
    // had loaded its list. Remarks remembered from that load would have overwritten "edytowana".
    EXPECT_EQ(text(QStringLiteral("SELECT UWAGI FROM NALEZNOSC WHERE ID = :I"), {n}),
              QStringLiteral("edytowana, Wezwanie ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), MainLockTimeoutMs);
}

// The launcher creates and runs the window modally, so the test reaches it only as the active
// modal widget. The answer tells whether a demand was recorded, not whether it was printed.
TEST_F(Demand, ThroughItsLauncherAMadeDemandIsTrueEvenWithItsPrintoutCancelledAndCancelIsFalse)
{
    const int n = receivable("FS 10/2042", "500", -5);
    const int before = demands();
    whenModal([&] {
        auto* w = qobject_cast<TWezwanieDoZaplatyForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        w->btnCancel->click();
    });
    EXPECT_FALSE(ShowWezwanieDoZaplatyForm(nullptr, customer));
    EXPECT_EQ(demands(), before);

    bool printCancelled = false;
    whenModal([&] {
        auto* w = qobject_cast<TWezwanieDoZaplatyForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        EXPECT_TRUE(kel::test::untidyPlaces(w).isEmpty()) << kel::test::untidyPlaces(w).join('\n').toStdString();
        w->SetChecked(row(w, n, Rec), true);
        // Set from inside the outer handler, just before the click that opens the print dialog. By
        // then the demand window has been found, so this handler meets the second modal window,
        // not the first.
        whenModal([&] {
            auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            printCancelled = true;
            d->btnCancel->click();
        });
        w->btnOK->click();
    });
    EXPECT_TRUE(ShowWezwanieDoZaplatyForm(nullptr, customer));
    EXPECT_TRUE(printCancelled);
    EXPECT_EQ(demands(), before + 1);
    // The demand is kept although no letter was written.
    EXPECT_TRUE(pdfs().isEmpty());
}

// The empty case: the window opens without a currency to choose and without any message.
TEST_F(Demand, ACustomerWithoutItemsHasNoCurrencyAndNothingToDemand)
{
    TWezwanieDoZaplatyForm* w = open();
    EXPECT_EQ(w->cmbWaluta->count(), 0);
    EXPECT_EQ(w->Demand().Count(), 0);
    EXPECT_FALSE(w->btnOK->isEnabled());
    EXPECT_EQ(w->LabelSuma->text(), QStringLiteral("Do zapłaty: "));
    EXPECT_EQ(recorder().count(), 0u);
}

// The separator is part of the case, so the result does not depend on the workstation's locale.
struct TotalCase {
    const char* total;
    const char* name;
    QChar separator;
    const char* text;
};

// Needs no database or window, only the two text functions. The total is written without grouping
// of thousands, while the amount text groups them with a no-break space and uses a comma.
TEST(DemandTexts, TheTotalAndTheAmountsInTheCurrency)
{
    // Two decimals come out of any input here: 300 is filled up to 300.00, -50.5 to -50,50, and
    // 1234567.891 is cut down to 1234567.89.
    const TotalCase totals[] = {{"300", "PLN", QLatin1Char('.'), "Do zapłaty: 300.00 PLN"},
                                {"-50.5", "EUR", QLatin1Char(','), "Do zapłaty: -50,50 EUR"},
                                {"1234567.891", "PLN", QLatin1Char('.'), "Do zapłaty: 1234567.89 PLN"}};
    for (const TotalCase& c : totals)
        EXPECT_EQ(kel::demands::DemandTotalText(*Decimal::parse(QString::fromLatin1(c.total)), QString::fromLatin1(c.name),
                                                c.separator),
                  QString::fromUtf8(c.text));
    // A name holding the mask's characters stays as it is.
    EXPECT_EQ(kel::demands::DemandAmountText(*Decimal::parse(u"-1234.5"), QStringLiteral("0#.,")),
              QStringLiteral("-1\u00a0234,50 0#.,"));
    // Zero is written out in full, not left blank.
    EXPECT_EQ(kel::demands::DemandAmountText(*Decimal::parse(u"0"), QStringLiteral("zł")), QStringLiteral("0,00 zł"));
}

} // namespace
