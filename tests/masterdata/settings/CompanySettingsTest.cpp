// The company settings window against the test company: the order of its
// refusals, the one-transaction save, the round trip of every option and
// what the logged-in workstation sees at once.
#include "core/Login.h"
#include "core/MirtRights.h"
#include "masterdata/settings/CompanySettings.h"
#include "masterdata/settings/EditUstawienia.h"
#include "masterdata/settings/SettingsWindows.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// A picker that answers OK with Id as soon as its modal run starts.
TWindow answeringPicker(QWidget* Owner, int Id, QString* Filter = nullptr, const TListWindowInputs* In = nullptr)
{
    // The form is handed to Owner, and TWindow pairs it with the function that yields the result
    // once the run is over.
    auto* f = new TBaseModalForm(Owner);
    // The filter is copied while the picker is being built, so the caller has it before the modal
    // run begins. Both pointers are needed; with either one null the step is skipped.
    if (Filter && In)
        *Filter = In->Values.value(QStringLiteral("FilterText")).toString();
    // A zero timer cannot fire until an event loop runs, so the click arrives inside the modal run
    // and not before it. With f as the context object the click is dropped if the form is
    // destroyed first.
    QTimer::singleShot(0, f, [f] { f->btnOK->click(); });
    return TWindow(f, [Id] { return QVariantMap{{QStringLiteral("ID"), Id}}; });
}

// Exercises the company settings window against rows that SetUp puts into a known, complete state,
// so a test has to spoil or change only the value it is about. A test opens the window with
// open(), works its controls directly, presses OK and then reads the stored columns back through
// mirt() or a query. PODMIOT holds the company data and MIRT the options, and one press of OK
// writes to both. The globals AuditLogActive, MirtValues and CompanyHeaderText outlive a single
// test, so tests that check them set them first.
class CompanySettings : public kel::test::MasterWindowTest {
protected:
    CompanySettings()
        : MasterWindowTest([] { RegisterSettingsWindows(); })
    {
    }

    void SetUp() override
    {
        // The base class may skip the test from its own SetUp, which returns only from that call.
        // Without the check below, the statements here would run for a test that is already
        // skipped.
        MasterWindowTest::SetUp();
        if (IsSkipped())
            return;
        // A trigger left behind by an interrupted run would make the next UPDATE fail, so it goes
        // first.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS PODMIOT_REFUSE ON PODMIOT"));
        // These are the company values OK insists on, so the unchanged window can be saved. UWAGI
        // is filled with a marker because a later test checks that saving leaves it alone.
        exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Firma', ADRES = 'ul. Długa 1', NIP = '5213012345', "
                            "KRAJ = 'Polska', UWAGI = 'uwagi zostają'"));
        // A fresh account is inserted for each test and its id kept, so comparisons do not depend
        // on rows already in the table.
        m_account = kel::test::value(main(), QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) "
                                                            "VALUES ('Bank Śląski', '12 3456', 1) RETURNING ID"))
                        .toInt();
        // The place of issue and the default account complete what OK demands, this time on the
        // MIRT side.
        exec(QStringLiteral("UPDATE MIRT SET MIASTO_DOK = 'Łódź', X_KONTOBANKOWE = %1").arg(m_account));
    }
    void TearDown() override
    {
        // A skipped test has set nothing up, so there is no trigger to remove. Only the trigger is
        // dropped; the function it calls stays in the database.
        if (!IsSkipped())
            exec(QStringLiteral("DROP TRIGGER IF EXISTS PODMIOT_REFUSE ON PODMIOT"));
        MasterWindowTest::TearDown();
    }

    // The test owns the form, so its controls can still be read after OK has hidden it. Showing it
    // as the active window matters for the checks on visibility and focus.
    std::unique_ptr<TEditUstawieniaForm> open()
    {
        auto f = std::make_unique<TEditUstawieniaForm>(nullptr);
        showActive(f.get());
        return f;
    }
    // The lookup throws for a column the window has no box for, so a misspelt name fails the test
    // at once instead of handing back a null pointer.
    QLineEdit* podmiot(TEditUstawieniaForm& f, const char* Column) { return f.Podmiot.at(QLatin1String(Column)); }
    QCheckBox* flag(TEditUstawieniaForm& f, const QString& Column) { return f.Flags.at(Column); }
    // The cast to text lets one helper serve booleans, numbers and strings: a set flag reads as
    // "true", an id as its digits. Column is pasted into the statement as it stands, so it must be
    // a plain column name.
    QString mirt(const QString& Column)
    {
        return kel::test::text(main(), QStringLiteral("SELECT %1::text FROM MIRT").arg(Column));
    }

    int m_account = 0;
};

// One row of the refusal table: how to spoil a valid window, and the message box, page and focused
// control that must follow. The control is given as a function because a new window is opened for
// each row.
struct Refusal {
    const char* name;
    std::function<void(TEditUstawieniaForm&)> spoil;
    DialogKind kind;
    const char* text;
    int page;
    std::function<QWidget*(TEditUstawieniaForm&)> focus;
};

// Each missing value in turn, the others valid; when several are missing
// the first of the chain is named.
TEST_F(CompanySettings, OkRefusesMissingDataInOrderWithItsBoxPageAndFocus)
{
    // Builds the focus function for a plain company line from its column name. The pointer is
    // captured by value and refers to a string literal, so it stays valid while the table is used.
    auto line = [](const char* c) {
        return [c](TEditUstawieniaForm& f) -> QWidget* { return f.Podmiot.at(QLatin1String(c)); };
    };
    // The rows stand in the order of the checks. All but the last also empty the value of the next
    // row, so the message proves which check comes first: with address and NIP both cleared, the
    // address must be named. Name and place of issue are tried with blanks only, which must count
    // as missing.
    const Refusal cases[] = {
        {"bank account", [](TEditUstawieniaForm& f) { QKeyEvent d(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                                                       // The account is removed with the Delete key because
                                                       // the window keeps its id apart from the displayed
                                                       // text.
                                                       QApplication::sendEvent(f.edtKontoBankowe, &d);
                                                       f.edtNazwa->clear(); },
         DialogKind::Info, "Domyślne konto bankowe musi zostać określone", 0,
         [](TEditUstawieniaForm& f) -> QWidget* { return f.edtKontoBankowe; }},
        {"name", [](TEditUstawieniaForm& f) { f.edtNazwa->setPlainText(QStringLiteral("  \n ")); f.edtAdres->clear(); },
         DialogKind::Info, "Proszę wprowadzić nazwę firmy", 0,
         [](TEditUstawieniaForm& f) -> QWidget* { return f.edtNazwa; }},
        {"address", [](TEditUstawieniaForm& f) { f.edtAdres->clear(); f.Podmiot.at(QStringLiteral("NIP"))->clear(); },
         DialogKind::Info, "Proszę wprowadzić adres firmy", 0,
         [](TEditUstawieniaForm& f) -> QWidget* { return f.edtAdres; }},
        {"nip", [](TEditUstawieniaForm& f) { f.Podmiot.at(QStringLiteral("NIP"))->clear(); f.edtMiastoDok->clear(); },
         DialogKind::Info, "Proszę wprowadzić NIP firmy", 0, line("NIP")},
        {"place of issue", [](TEditUstawieniaForm& f) { f.edtMiastoDok->setText(QStringLiteral(" "));
                                                         f.Podmiot.at(QStringLiteral("KRAJ"))->clear(); },
         DialogKind::Error, "Symbol miejscowości na dokumentach nie może być pusty", 0,
         [](TEditUstawieniaForm& f) -> QWidget* { return f.edtMiastoDok; }},
        {"country", [](TEditUstawieniaForm& f) { f.Podmiot.at(QStringLiteral("KRAJ"))->clear(); },
         DialogKind::Info, "Proszę wprowadzić nazwę kraju.", 0, line("KRAJ")},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        auto f = open();
        // Starting from page 2 makes the later check meaningful: ending on page 0 shows that the
        // refusal itself switched the page.
        f->pcMain->setCurrentIndex(2);
        flag(*f, QStringLiteral("B_LOG"))->setChecked(!flag(*f, QStringLiteral("B_LOG"))->isChecked());
        c.spoil(*f);
        f->btnOK->click();
        EXPECT_TRUE(f->isVisible());
        // Exactly one box means the chain stopped at the first missing value. It is asserted
        // before last() is used, which needs a recorded message.
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), c.kind);
        EXPECT_EQ(recorder().last().text(), QString::fromUtf8(c.text));
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_EQ(f->pcMain->currentIndex(), c.page);
        // focusWidget() of the form names the child that holds its focus, or would get it on
        // activation, so the check does not rest on the window being active at this moment.
        EXPECT_EQ(f->focusWidget(), c.focus(*f));
        // The stored values are still those of SetUp, so a refused OK wrote neither of them. In
        // the account and place of issue rows these are the very values that were cleared.
        EXPECT_EQ(mirt(QStringLiteral("X_KONTOBANKOWE")), QString::number(m_account));
        EXPECT_EQ(mirt(QStringLiteral("MIASTO_DOK")), QStringLiteral("Łódź"));
    }
}

// A failing PODMIOT update takes the MIRT update with it: nothing is
// stored, the user is told, the window keeps the typed values, and the
// workstation's copies stay as they were.
TEST_F(CompanySettings, AFailedCompanyUpdateLeavesTheOptionsUnchanged)
{
    // OR REPLACE is needed because TearDown leaves the function in place and a second run would
    // otherwise fail here.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION PODMIOT_REFUSE() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'odmowa zapisu'; END $$"));
    exec(QStringLiteral("CREATE TRIGGER PODMIOT_REFUSE BEFORE UPDATE ON PODMIOT FOR EACH ROW "
                        "EXECUTE FUNCTION PODMIOT_REFUSE()"));
    exec(QStringLiteral("UPDATE MIRT SET B_LOG = false, MIASTO_KLIENT = 'Radom'"));
    // The workstation's copies are set to match the row just written. Had the save refreshed them
    // before the transaction succeeded, they would now differ from these values.
    AuditLogActive = false;
    MirtValues.MIASTO_KLIENT = QStringLiteral("Radom");
    auto f = open();
    // Both edits belong to MIRT while the trigger sits on PODMIOT, so they can only be lost if the
    // two updates share one transaction.
    flag(*f, QStringLiteral("B_LOG"))->setChecked(true);
    f->edtMiastoKlient->setText(QStringLiteral("Kielce"));
    f->btnOK->click();
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa zapisu")));
    EXPECT_EQ(mirt(QStringLiteral("B_LOG")), QStringLiteral("false"));
    EXPECT_EQ(mirt(QStringLiteral("MIASTO_KLIENT")), QStringLiteral("Radom"));
    EXPECT_FALSE(AuditLogActive);
    EXPECT_EQ(MirtValues.MIASTO_KLIENT, QStringLiteral("Radom"));
    EXPECT_EQ(f->edtMiastoKlient->text(), QStringLiteral("Kielce"));
    EXPECT_TRUE(flag(*f, QStringLiteral("B_LOG"))->isChecked());
    // The main connection is usable afterwards.
    EXPECT_EQ(count(QStringLiteral("SELECT 1")), 1);
}

// Another workstation holding the settings row (a schema update, another
// save) makes this save wait at most the lock timeout, then say so in
// Polish and store nothing; after the other one ends the save goes through.
TEST_F(CompanySettings, ASaveWaitingForAnotherWorkstationGivesUpWithAMessage)
{
    // A second connection is needed because a transaction is not blocked by its own row locks.
    auto other = std::make_unique<kel::db::Connection>(kel::test::companyDatabase());
    other->open();
    // The transaction stays open and holds the row until the ROLLBACK below. Plain reads are not
    // blocked by FOR UPDATE, which is why the window can still be opened meanwhile.
    other->exec(QStringLiteral("BEGIN; SELECT * FROM MIRT FOR UPDATE"));
    auto f = open();
    f->edtMiastoKlient->setText(QStringLiteral("Opole"));
    // The click blocks this thread, and the same thread would have to release the lock, so only
    // the lock timeout can end the wait.
    f->btnOK->click();
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(recorder().last().text().contains(kel::db::Connection::LockNotAvailableMessage()))
        << recorder().last().text().toStdString();
    other->exec(QStringLiteral("ROLLBACK"));
    // The comparison is for inequality because SetUp does not fix a starting value for this
    // column.
    EXPECT_NE(mirt(QStringLiteral("MIASTO_KLIENT")), QStringLiteral("Opole"));
    // The same window is used again without retyping, which shows that the failed save kept the
    // text and left the connection fit for a retry.
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(mirt(QStringLiteral("MIASTO_KLIENT")), QStringLiteral("Opole"));
}

// Every option goes to its column and comes back into its control, both
// ways; the shortage acceptance is written also while it is hidden.
TEST_F(CompanySettings, EveryOptionRoundTrips)
{
    const int shop = md().warehouse(QStringLiteral("Sklep"));
    const int euro = md().currency(QStringLiteral("Euro"), QStringLiteral("EUR"));
    const int transfer = kel::test::value(main(), QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI) VALUES "
                                                                 "('Przelew 14', 14) RETURNING ID")).toInt();
    // The order matters: the "off" pass starts from what the "on" pass stored, so false, zero and
    // empty values have to overwrite set ones instead of merely matching an untouched row.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        {
            auto f = open();
            for (auto& [column, box] : f->Flags)
                box->setChecked(on);
            // Shortages are left off in the "on" pass so that the acceptance box is hidden while
            // it is checked. The flag loop below then expects B_AKCEPTACJA_BRAKOW to be stored as
            // true all the same.
            if (on)
                flag(*f, QStringLiteral("B_BRAKIMAGAZYNOWE"))->setChecked(false);
            EXPECT_FALSE(flag(*f, QStringLiteral("B_AKCEPTACJA_BRAKOW"))->isVisible());
            f->cmbZKART->setCurrentIndex(on ? 1 : 0);
            f->rgDOCNR->button(on ? 2 : 0)->setChecked(true);
            f->rgKursyWalut->button(on ? 1 : 0)->setChecked(true);
            f->rgKursyWalutZakupu->button(on ? 2 : 0)->setChecked(true);
            // Entries are found by their data and not by position, since the positions depend on
            // the rows in the table. In the "off" pass the currency entry carries -1 and the
            // payment form entry -1000, and those numbers are what the columns must then hold.
            f->cmbWaluta->setCurrentIndex(f->cmbWaluta->findData(on ? euro : -1));
            f->cmbFormaPlatnosci->setCurrentIndex(f->cmbFormaPlatnosci->findData(on ? transfer : -1000));
            f->cmbMagazyn->setCurrentIndex(f->cmbMagazyn->findData(shop));
            f->edtMiastoKlient->setText(on ? QStringLiteral("Gdańsk") : QString());
            f->edtKrajKlient->setText(on ? QStringLiteral("Polska") : QString());
            f->btnOK->click();
            // On failure the last message is printed, as it usually tells why the save was
            // refused. The count is checked first because there may be none.
            ASSERT_FALSE(f->isVisible()) << (recorder().count() ? recorder().last().text().toStdString() : std::string());
        }
        // The columns come from the settings code's own list and not from the window's boxes, so
        // the expectation does not depend on which boxes the window built.
        for (const QString& c : kel::settings::MirtFlagColumns()) {
            const bool expected = on && c != QLatin1String("B_BRAKIMAGAZYNOWE");
            EXPECT_EQ(mirt(c), expected ? QStringLiteral("true") : QStringLiteral("false")) << c.toStdString();
        }
        EXPECT_EQ(mirt(QStringLiteral("ZKART")), on ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(mirt(QStringLiteral("DOCNR")), on ? QStringLiteral("2") : QStringLiteral("0"));
        EXPECT_EQ(mirt(QStringLiteral("KURSY_WALUT")), on ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(mirt(QStringLiteral("KURSY_WALUT_ZAKUPU")), on ? QStringLiteral("2") : QStringLiteral("0"));
        EXPECT_EQ(mirt(QStringLiteral("X_WALUTA")), QString::number(on ? euro : -1));
        EXPECT_EQ(mirt(QStringLiteral("X_FORMAPLATNOSCI")), QString::number(on ? transfer : -1000));
        EXPECT_EQ(mirt(QStringLiteral("X_MAGAZYN")), QString::number(shop));
        // Qt treats a null and an empty QString as equal, so the "off" pass accepts either form of
        // an emptied text.
        EXPECT_EQ(mirt(QStringLiteral("MIASTO_KLIENT")), on ? QStringLiteral("Gdańsk") : QString());
        // A new window has to load its state from the database, so this half tests reading where
        // the part above tested writing.
        auto again = open();
        for (auto& [column, box] : again->Flags)
            EXPECT_EQ(box->isChecked(), on && column != QLatin1String("B_BRAKIMAGAZYNOWE")) << column.toStdString();
        EXPECT_EQ(again->cmbZKART->currentIndex(), on ? 1 : 0);
        EXPECT_EQ(again->rgDOCNR->checkedId(), on ? 2 : 0);
        EXPECT_EQ(again->rgKursyWalutZakupu->checkedId(), on ? 2 : 0);
        EXPECT_EQ(again->cmbFormaPlatnosci->currentData().toInt(), on ? transfer : -1000);
        EXPECT_EQ(again->cmbWaluta->currentData().toInt(), on ? euro : -1);
    }
    // The payment form with a term shows it; the form -1000 comes first.
    auto f = open();
    EXPECT_EQ(f->cmbFormaPlatnosci->itemData(0).toInt(), -1000);
    EXPECT_EQ(f->cmbFormaPlatnosci->itemText(f->cmbFormaPlatnosci->findData(transfer)),
              QStringLiteral("Przelew 14 (płatność dni: 14)"));
}

// The company data: NIPE from the digits of the NIP, the logo path emptied,
// the remarks (not on the window) kept, and the workstation's copies and the
// printout header changed without a new login.
TEST_F(CompanySettings, CompanyDataAndWhatTheWorkstationSeesAtOnce)
{
    // The columns start with the opposite of what the save must leave: a path that has to vanish
    // and two flags that have to become true. The copies below are prepared in the same way.
    exec(QStringLiteral("UPDATE MIRT SET SCIEZKA_LOGO = '/stare/logo.png', B_LOG = false, B_VATBRUTTO = false"));
    AuditLogActive = false;
    MirtValues.B_VATBRUTTO = false;
    CompanyHeaderText = QStringLiteral("stary nagłówek");
    auto f = open();
    f->edtNazwa->setPlainText(QStringLiteral("Nowa Firma Sp. z o.o."));
    podmiot(*f, "NIP")->setText(QStringLiteral("521-301 23-45"));
    // Checked before OK, so the number must follow the typing and not the save: dashes and the
    // blank are dropped from 521-301 23-45 and PL is put in front. The NIP itself is later
    // expected in the database exactly as typed.
    EXPECT_EQ(podmiot(*f, "NIPE")->text(), QStringLiteral("PL5213012345"));
    podmiot(*f, "KOD_URZEDU_SKARBOWEGO")->setText(QStringLiteral("1471"));
    flag(*f, QStringLiteral("B_LOG"))->setChecked(true);
    flag(*f, QStringLiteral("B_VATBRUTTO"))->setChecked(true);
    f->btnOK->click();
    ASSERT_FALSE(f->isVisible());
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NIPE FROM PODMIOT")), QStringLiteral("PL5213012345"));
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NIP FROM PODMIOT")), QStringLiteral("521-301 23-45"));
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT KOD_URZEDU_SKARBOWEGO FROM PODMIOT")), QStringLiteral("1471"));
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT UWAGI FROM PODMIOT")), QStringLiteral("uwagi zostają"));
    EXPECT_EQ(mirt(QStringLiteral("SCIEZKA_LOGO")), QString());
    EXPECT_TRUE(AuditLogActive);
    EXPECT_TRUE(MirtValues.B_VATBRUTTO);
    // The account was not touched in this window, yet its id must reach the workstation's copy
    // along with the edited options.
    EXPECT_EQ(MirtValues.KONTOBANKOWE_DEFAULT, m_account);
    // The header must begin with the new name, ended by a carriage return and line feed, and must
    // also carry the bank of the default account.
    EXPECT_TRUE(CompanyHeaderText.startsWith(QStringLiteral("Nowa Firma Sp. z o.o.\r\n"))) << CompanyHeaderText.toStdString();
    EXPECT_TRUE(CompanyHeaderText.contains(QStringLiteral("Bank Śląski"))) << CompanyHeaderText.toStdString();
}

// Any key but Delete (Tab too) opens the account picker; Delete clears it.
// A printable key opens the customer picker with that key as its filter.
TEST_F(CompanySettings, KeysOfTheAccountAndCustomerBoxesOpenTheirPickers)
{
    const int other = kel::test::value(main(), QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) "
                                                              "VALUES ('Bank B', '99 0001', 1) RETURNING ID")).toInt();
    int opened = 0;
    // The account picker is replaced by one that counts its openings and answers with the second
    // account, so no list window has to be operated by hand.
    TScopedWindow accounts(QStringLiteral("ShowListKontoBankoweForm"), TListWindowFactory([&](const TListWindowInputs& In) {
        ++opened;
        return answeringPicker(In.Owner, other);
    }));
    // Checked before a key is sent, because a picker without the timed OK would keep its modal run
    // waiting.
    ASSERT_TRUE(accounts.registered());
    auto f = open();
    EXPECT_EQ(f->edtKontoBankowe->text(), QStringLiteral("Bank Śląski  12 3456"));
    // The key goes straight to the box, bypassing the usual focus change. sendEvent returns only
    // after the handler is done, so by the next line the picker has opened, answered and closed.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(f->edtKontoBankowe, &tab);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f->BankAccountId(), other);
    EXPECT_EQ(f->edtKontoBankowe->text(), QStringLiteral("Bank B  99 0001"));
    // Shift on its own is an exception to the rule that keys open the picker: the counter has to
    // stay at 1.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(f->edtKontoBankowe, &shift);
    EXPECT_EQ(opened, 1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f->edtKontoBankowe, &del);
    EXPECT_EQ(f->BankAccountId(), 0);
    EXPECT_TRUE(f->edtKontoBankowe->text().isEmpty());
    // The button opens the same picker and so puts the second account back after Delete. The OK at
    // the end needs an account and must store this one.
    f->edtKontoBankowe->Button()->click();
    EXPECT_EQ(opened, 2);

    const int customer = md().customer();
    QString filter;
    TScopedWindow customers(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([&](const TListWindowInputs& In) {
        return answeringPicker(In.Owner, customer, &filter, &In);
    }));
    ASSERT_TRUE(customers.registered());
    // The filter has to come from the text of the event, a small k, and not from the key code,
    // which would give a capital letter.
    QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    QApplication::sendEvent(f->edtFirma, &k);
    EXPECT_EQ(f->CustomerId(), customer);
    EXPECT_EQ(filter, QStringLiteral("k"));
    EXPECT_EQ(f->edtFirma->text(), QStringLiteral("Odbiorca"));
    // The saved ids are those chosen through the pickers, which ties the displayed texts to what
    // is really stored.
    f->btnOK->click();
    EXPECT_EQ(mirt(QStringLiteral("X_FIRMA")), QString::number(customer));
    EXPECT_EQ(mirt(QStringLiteral("X_KONTOBANKOWE")), QString::number(other));
}

// Opens the window through its launcher, as the program does, and inspects its pages from inside
// the modal run.
TEST_F(CompanySettings, TheLauncherOpensTheWindowAndItLooksTidy)
{
    bool seen = false;
    // The work is registered beforehand because the launcher below does not return until the
    // window closes.
    whenModal([&] {
        auto* f = qobject_cast<TEditUstawieniaForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        // Noted so that a run in which the callback did not happen cannot pass unseen.
        seen = true;
        for (int page = 0; page < f->pcMain->count(); ++page) {
            f->pcMain->setCurrentIndex(page);
            // Pending events are handled first, so that the newly shown page is laid out before
            // its geometry is examined.
            kel::test::processEvents(20);
            EXPECT_EQ(kel::test::untidyPlaces(f), QStringList()) << "page " << page;
            kel::test::grabToPng(f, QStringLiteral("company-settings-%1").arg(page));
        }
        // Cancel ends the modal run and lets the launcher call return.
        f->btnCancel->click();
    });
    ShowEditUstawieniaForm(nullptr);
    EXPECT_TRUE(seen);
}

} // namespace
