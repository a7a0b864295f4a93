// The customer card through its launcher, seen from a second session as
// another workstation would see it; the list, the bulk edit, the business
// cards and the group list driven offscreen.
#include "masterdata/customers/CustomerGroups.h"
#include "masterdata/customers/CustomerPrints.h"
#include "masterdata/customers/EditKlient.h"
#include "masterdata/customers/EventEditor.h"
#include "masterdata/customers/ListKontrahenci.h"
#include "masterdata/customers/SelectKontrahent.h"

#include "core/Login.h"
#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "tests/masterdata/customers/CustomersFixture.h"
#include "ui/GridLook.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace kel::test;
using kel::ui::ModalResult;

namespace {

// Runs Body on the first shown window of type T from a timer (a modal window
// runs its own loop); Body must end the window.
template <class T>
void whenShown(std::function<void(T&)> Body)
{
    // The timer belongs to the application and outlives this call, which returns at once. Arm it
    // before the call that opens a modal window, because that call comes back only when the window
    // is closed.
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // Body is copied into the timer's slot since the parameter is gone when the timer fires. What
    // Body itself captures by reference must still be alive then, so the test has to open the
    // window before its locals end.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Body, started] {
        // The first visible window of the type is taken, so a card already open would be picked
        // instead of the one about to appear.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            if (t && t->isVisible()) {
                // Stopped before Body runs: Body may process events or open another modal window,
                // and a timer still running would then start Body a second time.
                timer->stop();
                timer->deleteLater();
                Body(*t);
                // A window Body left open would keep its modal loop running and hang the test, so
                // it is reported and rejected here.
                if (t->isVisible()) {
                    ADD_FAILURE() << "the window stayed open; messages:\n" << saidSoFar();
                    t->reject();
                }
                return;
            }
        }
        // After 20 seconds without a match the timer removes itself, so it cannot act on a window
        // that a later test opens.
        if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "window never shown";
        }
    });
    timer->start(20);
}

// Card tests drive a card in two ways: openCard() returns one that is shown without blocking,
// while whenShown() works on a modal one from inside its loop. Saved results are read through
// other(), a separate session, which sees only what was committed.
class CustomerCard : public CustomersFixture {
protected:
    // A failed ASSERT leaves its test at once and may leave a card open with its transaction.
    // Cancel ends such cards first, and the base class cleans up after them.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditKlientForm*>(w); f && f->isVisible())
                f->btnCancel->click();
        processEvents(20);
        CustomersFixture::TearDown();
    }
    // Matches on the customer's ID, so the card of another customer is passed over. Two cards of
    // one customer cannot be told apart here. Gives null after a recorded failure, so callers must
    // check the result before using it.
    TEditKlientForm* openCard(int Id)
    {
        // A local copy, because the launcher takes the ID by reference and writes the new one
        // there when a customer is created.
        int id = Id;
        ShowEditKlientForm(id, nullptr, false, nullptr);
        processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditKlientForm*>(w); f && f->isVisible() && f->CustomerId() == Id)
                return f;
        ADD_FAILURE() << "no card for " << Id;
        return nullptr;
    }
    // setText() emits textChanged but not textEdited, which Qt keeps for input by the user. The
    // signal is raised by hand so that the card treats the text as typed.
    static void type(QLineEdit* E, const QString& Text)
    {
        E->setText(Text);
        E->textEdited(Text);
    }
    // COALESCE turns the NULL that MAX gives on an empty table into 0.
    int lastFirma() { return count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM FIRMA")); }
};

TEST_F(CustomerCard, ANewCustomerStartsPolishWithTheCompanysCityAndIsSavedWithItsCreationEntry)
{
    // Must be set before the card opens, since the card takes its proposed city from here.
    MirtValues.MIASTO_KLIENT = QStringLiteral("Łódź");
    const QString name = unique(QStringLiteral("Nowy"));
    const int log = lastLog();
    whenShown<TEditKlientForm>([&](TEditKlientForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("--nowy kontrahent--"));
        EXPECT_TRUE(f.chkPolska->isChecked());
        EXPECT_FALSE(f.chkUE->isChecked());
        EXPECT_EQ(f.edtKraj->text(), QStringLiteral("Polska"));
        EXPECT_EQ(f.edtMiasto->text(), QStringLiteral("Łódź"));
        EXPECT_TRUE(f.edtNip->isEnabled());
        EXPECT_FALSE(f.edtNumerVat->isEnabled());
        EXPECT_FALSE(f.actSprzedaz->isVisible());  // nothing to show for a new customer
        grabToPng(&f, QStringLiteral("customer_card_new"));
        // Polska and UE exclude each other.
        f.chkUE->setChecked(true);
        EXPECT_FALSE(f.chkPolska->isChecked());
        EXPECT_TRUE(f.edtKraj->text().isEmpty());
        // Ticking Polska again also brings back the country that the UE box emptied; the saved row
        // below holds "Polska".
        f.chkPolska->setChecked(true);
        EXPECT_FALSE(f.chkUE->isChecked());
        type(f.edtNazwaZwyczajowa, name);
        // setPlainText() emits the same textChanged as typing does, so this box needs no type()
        // call.
        f.memNazwa->setPlainText(name + QStringLiteral(" S.A."));
        type(f.edtNip, QStringLiteral("526-000-12-46"));
        f.btnOK->click();
    });
    int id = 0;
    // ID 0 asks for a new customer; after OK the variable holds the ID of the stored row, which
    // the next query uses.
    ASSERT_TRUE(ShowEditKlientForm(id, nullptr, true, nullptr)) << saidSoFar();
    EXPECT_EQ(kel::test::text(other(), QStringLiteral("SELECT NIP || '|' || KRAJ || '|' || MIASTO FROM FIRMA WHERE ID = :ID"), {id}),
              QStringLiteral("526-000-12-46|Polska|Łódź"));
    // The whole list is compared: creating a customer writes exactly one entry, not one for each
    // filled field.
    EXPECT_EQ(logsAfter(log), QStringList{QStringLiteral("Utworzenie kontrahenta \"%1\"").arg(name)});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID"), {id});
}

TEST_F(CustomerCard, CancellingANewCustomerWithGroupsPersonsAndSalespeopleLeavesNoRowAnywhere)
{
    const int g = group(unique(QStringLiteral("GrupaCancel")));
    const int salesman = md().user(unique(QStringLiteral("prow")));
    const int before = lastFirma();
    const int log = lastLog();
    int seen = 0;
    // The person editor of the card, on the card's connection.
    whenShown<TEditKlientForm>([&](TEditKlientForm& f) {
        // The new customer has its ID while the card is still open, which lets groups, persons and
        // salespeople refer to it before OK. It is kept here because the checks after Cancel need
        // it.
        seen = f.CustomerId();
        type(f.edtNazwaZwyczajowa, unique(QStringLiteral("Anulowany")));
        f.memNazwa->setPlainText(QStringLiteral("Anulowany"));
        // The row is found by the ID stored in its first cell, not by position, since the grid's
        // content depends on the groups in the database.
        for (int r = 0; r < f.grdGrupy->rowCount(); ++r)
            if (f.grdGrupy->item(r, 0)->data(Qt::UserRole).toInt() == g)
                f.ToggleGroup(r);
        for (int r = 0; r < f.grdProwadzacy->rowCount(); ++r)
            if (f.grdProwadzacy->item(r, 0)->data(Qt::UserRole).toInt() == salesman)
                f.ToggleSalesperson(r);
        processEvents(20);
        // Looked up again after the toggle and the processed events instead of reusing the earlier
        // index, which need not point at the same row any more.
        for (int r = 0; r < f.grdProwadzacy->rowCount(); ++r)
            if (f.grdProwadzacy->item(r, 0)->data(Qt::UserRole).toInt() == salesman) {
                // A linked salesperson without a percentage of its own shows this word in the
                // commission column.
                EXPECT_EQ(f.grdProwadzacy->item(r, 2)->text(), QStringLiteral("Towary"));
                // The text is given as a user would type it; the percent sign is dropped and 7 is
                // stored, as the next check reads.
                f.SetCommission(r, QStringLiteral("7 %"));
            }
        // Read over the card's own connection, because the value is not committed and no other
        // session can see it yet.
        EXPECT_EQ(kel::test::value(*f.Connection(), QStringLiteral("SELECT PROGPROC FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :F"),
                                   {f.CustomerId()}).toDouble(), 7.0);
        // Armed before NewPerson(), which waits for the person editor to close. The timer of the
        // outer whenShown() is already stopped, so the two do not interfere.
        whenShown<TEditOsobaForm>([&](TEditOsobaForm& p) {
            type(p.edtNazwisko, QStringLiteral("Nowak"));
            type(p.edtImie, QStringLiteral("Anna"));
            p.btnOK->click();
        });
        f.NewPerson();
        processEvents(20);
        EXPECT_EQ(f.grdOsoby->rowCount(), 1);
        EXPECT_EQ(f.grdOsoby->currentRow(), 0);  // put on the new person
        // The second workstation sees none of it while the card is open.
        EXPECT_EQ(kel::test::value(other(), QStringLiteral("SELECT COUNT(*) FROM OSOBA WHERE X_FIRMA = :F"), {seen}).toInt(), 0);
        f.btnCancel->click();
    });
    int id = 0;
    EXPECT_FALSE(ShowEditKlientForm(id, nullptr, true, nullptr));
    // Proves that the card really had a new ID. With seen still 0 the counts below would be zero
    // for the wrong reason.
    ASSERT_GT(seen, before);
    // Each table the card may have written is checked from the other session, the customer's row
    // as well as the rows that hang on it.
    for (const char* sql : {"SELECT COUNT(*) FROM FIRMA WHERE ID = :F", "SELECT COUNT(*) FROM FIRMA_X_GRUPAFIRM WHERE X_FIRMA = :F",
                            "SELECT COUNT(*) FROM OSOBA WHERE X_FIRMA = :F", "SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :F",
                            "SELECT COUNT(*) FROM UZYTKOWNIK_X_FIRMA_X_TOWAR WHERE X_FIRMA = :F"})
        EXPECT_EQ(kel::test::value(other(), QString::fromLatin1(sql), {seen}).toInt(), 0) << sql;
    // The log entries belong to the same transaction, so Cancel leaves none of them either.
    EXPECT_TRUE(logsAfter(log).isEmpty());
    // The group was stored by the test outside the card's transaction, so Cancel did not take it
    // back.
    exec(QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {g});
}

TEST_F(CustomerCard, NipChecksRefuseNineDigitsAskAboutAnotherCustomersDigitsAndForeignCustomersKeepNoNip)
{
    // Stored with dashes, while the second customer types the same digits without them:
    // 111-222-33-49 and 1112223349 must count as one number.
    const int first = customer(unique(QStringLiteral("NipPierwszy")), QStringLiteral("111-222-33-49"));
    const int edited = customer(unique(QStringLiteral("NipDrugi")));
    {
        TEditKlientForm* f = openCard(edited);
        ASSERT_TRUE(f);
        // Nine digits once the dashes are left out. This is refused outright, with no question
        // that could be answered Yes.
        type(f->edtNip, QStringLiteral("111-222-33-4"));
        f->btnOK->click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(shownTexts().value(0), QStringLiteral("Błędny numer NIP"));
        // Emptied so that value(0) below is the next message and not this one.
        recorder().clear();
        // The same digits as the first customer's: asked; Yes saves.
        type(f->edtNip, QStringLiteral("1112223349"));
        // The answer is queued before the click, because the question is asked and answered inside
        // it.
        recorder().answer(ModalResult::Yes);
        f->btnOK->click();
        EXPECT_EQ(shownTexts().value(0), QStringLiteral("Numer NIP nie jest unikalny. Kontynuować zapis mimo to?"));
        EXPECT_FALSE(f->isVisible());
    }
    // The number is stored as typed; dashes are ignored only for the comparison.
    EXPECT_EQ(kel::test::text(other(), QStringLiteral("SELECT NIP FROM FIRMA WHERE ID = :ID"), {edited}), QStringLiteral("1112223349"));
    recorder().clear();
    {
        TEditKlientForm* f = openCard(edited);
        ASSERT_TRUE(f);
        // Without Polska the customer is foreign, and saving empties the NIP written a moment ago:
        // the column becomes NULL, not an empty text.
        f->chkPolska->setChecked(false);
        type(f->edtNumerVat, QStringLiteral("DE123"));
        f->btnOK->click();
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
    }
    EXPECT_TRUE(kel::test::value(other(), QStringLiteral("SELECT NIP FROM FIRMA WHERE ID = :ID"), {edited}).isNull());
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B)"), {first, edited});
}

// Ten digits whose check digit is wrong: asked, No keeps the card open with
// nothing saved, Yes saves (odd numbers exist); the picker's new customer
// is the same card and asks the same.
TEST_F(CustomerCard, APolishNipWithAWrongCheckDigitIsAskedAboutOnTheCardAndThePickersNewCustomer)
{
    const int edited = customer(unique(QStringLiteral("NipKontrolna")));
    {
        TEditKlientForm* f = openCard(edited);
        ASSERT_TRUE(f);
        // Weighted by 6, 5, 7, 2, 3, 4, 5, 6, 7 the first nine digits give 230, and 230 mod 11 is
        // 10. That is not a digit, so no last digit could make this number right.
        type(f->edtNip, QStringLiteral("1234567890"));
        recorder().answer(ModalResult::No);
        f->btnOK->click();
        EXPECT_TRUE(f->isVisible());
        // Comparing the whole list also shows that the check digit is the only thing asked about.
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Numer NIP ma błędną cyfrę kontrolną. Kontynuować zapis mimo to?")});
        // Read from the other session while the card is still open: after No nothing has been
        // committed.
        EXPECT_TRUE(kel::test::text(other(), QStringLiteral("SELECT COALESCE(NIP, '') FROM FIRMA WHERE ID = :ID"), {edited}).isEmpty());
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        f->btnOK->click();
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
    }
    EXPECT_EQ(kel::test::text(other(), QStringLiteral("SELECT NIP FROM FIRMA WHERE ID = :ID"), {edited}), QStringLiteral("1234567890"));
    recorder().clear();
    {
        // A right number is not asked about.
        TEditKlientForm* f = openCard(edited);
        ASSERT_TRUE(f);
        // The weighted sum is 30 + 10 + 42 + 5 + 12 + 28 = 127, and 127 mod 11 is 6, the last
        // digit.
        type(f->edtNip, QStringLiteral("526-000-12-46"));
        f->btnOK->click();
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
        EXPECT_TRUE(shownTexts().isEmpty()) << saidSoFar();
    }

    const QString name = unique(QStringLiteral("NipZWyboru"));
    TSelectKontrahentForm picker(nullptr);
    picker.show();
    processEvents();
    whenShown<TEditKlientForm>([&](TEditKlientForm& f) {
        type(f.edtNazwaZwyczajowa, name);
        f.memNazwa->setPlainText(name);
        // The weighted sum is 97, and 97 mod 11 is 9, so the number would have to end in 9 and not
        // in 4.
        type(f.edtNip, QStringLiteral("111-222-33-44"));
        recorder().answer(ModalResult::No);
        f.btnOK->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(shownTexts().value(0), QStringLiteral("Numer NIP ma błędną cyfrę kontrolną. Kontynuować zapis mimo to?"));
        recorder().answer(ModalResult::Yes);
        f.btnOK->click();
    });
    picker.actDodaj->trigger();
    processEvents();
    // The picker hands no ID back to the test, so the new row is found by its unique name.
    EXPECT_EQ(kel::test::text(other(), QStringLiteral("SELECT NIP FROM FIRMA WHERE NAZWAZWYCZAJOWA = :N"), {name}),
              QStringLiteral("111-222-33-44"));
    picker.close();
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID OR NAZWAZWYCZAJOWA = :N"), {edited, name});
}

// The demand and the card elements write the customer's rows: the card
// hands them its own transaction, so Cancel takes their rows back with it.
TEST_F(CustomerCard, TheDemandAndTheCardElementsOpenOnTheCardsTransaction)
{
    const int firm = customer(unique(QStringLiteral("Widoki")));
    QHash<QString, kel::db::Connection*> handed;
    auto stub = [&](const char* Name) {
        return std::make_unique<TScopedWindow>(QString::fromLatin1(Name), TEditorFactory([&, Name](const TEditorInputs& In) {
            handed.insert(QString::fromLatin1(Name), In.Connection);
            EXPECT_EQ(In.Values.value(QStringLiteral("CustomerId")).toInt(), firm);
            auto* form = new TBaseModalForm(In.Owner);
            // Closes the form as soon as an event loop runs; a modal call would otherwise wait for
            // a user.
            QTimer::singleShot(0, form, [form] { form->done(mrCancel); });
            return TWindow(form);
        }));
    };
    // The returned objects are kept in variables because each replacement is bound to the lifetime
    // of its object.
    auto demand = stub("ShowKlientZapotrzebowanieForm");
    auto survey = stub("ShowKlientAnkietaForm");
    TEditKlientForm* f = openCard(firm);
    ASSERT_TRUE(f);
    // The comparisons below rest on this: value() gives null for a launcher that never ran, and a
    // null connection of the card would then match it.
    ASSERT_TRUE(f->Connection() && f->Connection()->inTransaction());
    f->actZapotrzebowanie->trigger();
    f->actAnkieta->trigger();
    processEvents();
    EXPECT_EQ(handed.value(QStringLiteral("ShowKlientZapotrzebowanieForm")), f->Connection());
    EXPECT_EQ(handed.value(QStringLiteral("ShowKlientAnkietaForm")), f->Connection());
    f->btnCancel->click();
}

TEST_F(CustomerCard, ADuplicateSymbolIsRefusedForANewCustomerButAcceptedForAnExistingOne)
{
    const QString symbol = unique(QStringLiteral("SYM"));
    const int holder = customer(unique(QStringLiteral("Posiadacz")));
    // Written straight to the table, so the card's own check of the symbol plays no part in the
    // setup.
    exec(QStringLiteral("UPDATE FIRMA SET SYMBOL = :S WHERE ID = :ID"), {symbol, holder});
    whenShown<TEditKlientForm>([&](TEditKlientForm& f) {
        type(f.edtNazwaZwyczajowa, unique(QStringLiteral("Duplikat")));
        f.memNazwa->setPlainText(QStringLiteral("Duplikat"));
        // Typed in lower case: the check ignores case, while the message repeats the symbol as the
        // user typed it.
        type(f.edtSymbol, symbol.toLower());
        f.btnOK->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(shownTexts().value(0), kel::customers::SymbolTakenMessage(symbol.toLower()));
        // The refusal leaves the card open, so it has to be cancelled for the modal call below to
        // return.
        f.btnCancel->click();
    });
    int id = 0;
    EXPECT_FALSE(ShowEditKlientForm(id, nullptr, true, nullptr));
    const int existing = customer(unique(QStringLiteral("Istniejacy")));
    TEditKlientForm* f = openCard(existing);
    ASSERT_TRUE(f);
    // Same symbol, existing customer: the save goes through and two rows then share it. The column
    // itself therefore does not enforce uniqueness, and the refusal for new customers comes from
    // the program.
    type(f->edtSymbol, symbol);
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible()) << saidSoFar();
    EXPECT_EQ(kel::test::text(other(), QStringLiteral("SELECT SYMBOL FROM FIRMA WHERE ID = :ID"), {existing}), symbol);
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B)"), {holder, existing});
}

TEST_F(CustomerCard, AuditWritesOneEntryPerChangedFieldWithTheSaveAndNothingWithCancel)
{
    const QString name = unique(QStringLiteral("Audyt"));
    const int id = customer(name);
    // Both halves of the test count from this mark, which works only because the cancelled card
    // adds no entry.
    int log = lastLog();
    {
        TEditKlientForm* f = openCard(id);
        ASSERT_TRUE(f);
        type(f->edtTelefon, QStringLiteral("42 000 00 00"));
        type(f->edtEmail, QStringLiteral("a@b.pl"));
        f->btnCancel->click();
    }
    EXPECT_TRUE(logsAfter(log).isEmpty());
    {
        TEditKlientForm* f = openCard(id);
        ASSERT_TRUE(f);
        type(f->edtTelefon, QStringLiteral("42 000 00 00"));
        type(f->edtEmail, QStringLiteral("a@b.pl"));
        f->btnOK->click();
        EXPECT_FALSE(f->isVisible()) << saidSoFar();
    }
    const QString entry = QStringLiteral("Modyfikacja kontrahenta \"%1\" - zmiana podstawowych danych").arg(name);
    // The entry does not name the field, so telephone and e-mail give the same text twice; the
    // number of entries is what shows one per field.
    EXPECT_EQ(logsAfter(log), QStringList({entry, entry}));
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID"), {id});
}

// Two workstations on one customer: each card writes only the fields it
// changed, so neither undoes the other's save; a card whose save meets the
// row held by another workstation waits at most the lock limit, says so,
// keeps its work and saves at the next OK.
TEST_F(CustomerCard, TwoWorkstationsKeepEachOthersChangesAndAHeldRowIsWaitedForWithinTheLimit)
{
    const int id = customer(unique(QStringLiteral("Dwa")));
    exec(QStringLiteral("UPDATE FIRMA SET TELEFON = '1', MIASTO = 'Radom' WHERE ID = :ID"), {id});
    // openCard() would return the first card with this ID, perhaps the earlier one. This helper
    // remembers the windows present before the call and returns the card that was not among them.
    auto openAnother = [&] {
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            before.insert(w);
        int shown = id;
        ShowEditKlientForm(shown, nullptr, false, nullptr);
        processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditKlientForm*>(w); f && f->isVisible() && !before.contains(w))
                return f;
        return static_cast<TEditKlientForm*>(nullptr);
    };
    auto stored = [&] {
        return kel::test::text(other(), QStringLiteral("SELECT TELEFON || '|' || MIASTO FROM FIRMA WHERE ID = :ID"), {id});
    };
    TEditKlientForm* a = openAnother();
    TEditKlientForm* b = openAnother();
    // Both cards are open before either saves, so each has loaded '1' and 'Radom'.
    ASSERT_TRUE(a && b && a != b);
    type(a->edtTelefon, QStringLiteral("2"));
    type(b->edtMiasto, QStringLiteral("Kielce"));
    a->btnOK->click();
    EXPECT_FALSE(a->isVisible()) << saidSoFar();
    b->btnOK->click();
    EXPECT_FALSE(b->isVisible()) << saidSoFar();
    // Had the second card written all its fields, it would have put its loaded telephone back and
    // the row would read "1|Kielce".
    EXPECT_EQ(stored(), QStringLiteral("2|Kielce"));

    // The card takes the lock limit when it opens. The setting can therefore go back to 5000 on
    // the next line while this card still waits only 400 ms.
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 400);
    TEditKlientForm* c = openAnother();
    WriteSettingInt(QStringLiteral("TransactionLockTimeoutMs"), 5000);
    ASSERT_TRUE(c);
    // The uncommitted UPDATE that follows holds the row lock until COMMIT, as a second workstation
    // in the middle of a save would.
    other().exec(QStringLiteral("BEGIN"));
    kel::test::exec(other(), QStringLiteral("UPDATE FIRMA SET TELEFON = '3' WHERE ID = :ID"), {id});
    type(c->edtMiasto, QStringLiteral("Płock"));
    QElapsedTimer waited;
    waited.start();
    // The click blocks this thread, and the lock is released by the same thread further down. Only
    // the lock limit can end the wait.
    c->btnOK->click();
    // 4000 lies between the two settings, so passing shows that the 400 ms limit was used and not
    // the 5000 ms one.
    EXPECT_LT(waited.elapsed(), 4000);
    EXPECT_TRUE(c->isVisible());
    ASSERT_FALSE(recorder().messages().empty());
    // contains() allows for other text around the lock message.
    EXPECT_TRUE(recorder().messages().back().text().contains(kel::db::Connection::LockNotAvailableMessage()))
        << saidSoFar();
    other().exec(QStringLiteral("COMMIT"));
    recorder().clear();
    // The card kept its typed city, and OK works now that the row is free. Only MIASTO is written,
    // so the telephone '3' committed by the other session stays.
    c->btnOK->click();
    EXPECT_FALSE(c->isVisible()) << saidSoFar();
    EXPECT_EQ(stored(), QStringLiteral("3|Płock"));
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID"), {id});
}

TEST_F(CustomerCard, TheWebPasswordIsNeverShownAndATypedOneNeedsItsConfirmation)
{
    const int id = customer(unique(QStringLiteral("Web")));
    exec(QStringLiteral("UPDATE FIRMA SET EKEL_HASLO = :H WHERE ID = :ID"), {EncodeHexPassword(QStringLiteral("stare")), id});
    TEditKlientForm* f = openCard(id);
    ASSERT_TRUE(f);
    // The boxes are empty although a password is stored, so the card cannot read an empty box as
    // an order to clear it.
    EXPECT_TRUE(f->edtHaslo->text().isEmpty());
    EXPECT_TRUE(f->edtPotwierdzenie->text().isEmpty());
    f->pcMain->setCurrentWidget(f->tsEkel);
    type(f->edtHaslo, QStringLiteral("nowe"));
    // Only the first box is filled; the empty confirmation counts as a mismatch and the card stays
    // open.
    f->btnOK->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(shownTexts().value(0), QStringLiteral("Błędne potwierdzenie hasła."));
    type(f->edtPotwierdzenie, QStringLiteral("nowe"));
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible()) << saidSoFar();
    // The column holds the encoded form, so the text is decoded before it is compared.
    EXPECT_EQ(DecodeHexPassword(kel::test::text(other(), QStringLiteral("SELECT EKEL_HASLO FROM FIRMA WHERE ID = :ID"), {id})),
              QStringLiteral("nowe"));
    // Two empty boxes on the tab keep the stored password.
    f = openCard(id);
    ASSERT_TRUE(f);
    // The tab is brought to the front on purpose: visiting it without typing must not replace the
    // password.
    f->pcMain->setCurrentWidget(f->tsEkel);
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible()) << saidSoFar();
    EXPECT_EQ(DecodeHexPassword(kel::test::text(other(), QStringLiteral("SELECT EKEL_HASLO FROM FIRMA WHERE ID = :ID"), {id})),
              QStringLiteral("nowe"));
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID"), {id});
}

TEST_F(CustomerCard, TheBalanceConfirmationGoesThroughThePrintDialogWithTheCustomerAndTheServersToday)
{
    const int id = customer(unique(QStringLiteral("Saldo")));
    // The server's day differs from this computer's: fourteen hours ahead
    // or twelve behind, one of the two is another date at any hour.
    const auto zoneBack = qScopeGuard([this] { exec(QStringLiteral("RESET TIME ZONE")); });
    QDate serverToday;
    // In these zone names the sign is reversed: Etc/GMT-14 is 14 hours ahead of UTC and Etc/GMT+12
    // is 12 behind. They lie 26 hours apart and so never share a date, which means at most one of
    // them can match this computer's.
    for (const char* zone : {"Etc/GMT-14", "Etc/GMT+12"}) {
        // The last argument false sets the zone for the whole session and not just the current
        // transaction, hence the reset by the guard above.
        exec(QStringLiteral("SELECT set_config('TimeZone', :Z, false)"), {QString::fromLatin1(zone)});
        serverToday = value(QStringLiteral("SELECT CURRENT_DATE")).toDate();
        if (serverToday != QDate::currentDate())
            break;
    }
    ASSERT_NE(serverToday, QDate::currentDate());
    QString usedTemplate;
    int printed = 0;
    QDate date;
    // CustomerPrints() returns a reference to shared callbacks. They are copied here and put back
    // right after the print, since the replacements refer to locals of this test.
    kel::customers::TCustomerPrints saved = kel::customers::CustomerPrints();
    // The callbacks go by position: the print dialog, the balance confirmation, the business
    // cards. The dialog accepts only if it is handed a detail widget, so the card has to pass one
    // for the print to go on.
    kel::customers::CustomerPrints() = {[&](QWidget*, const QString& T, QWidget* Detail) {
                                            usedTemplate = T;
                                            return Detail != nullptr;
                                        },
                                        [&](int C, kel::db::Connection&, const QDate& D) {
                                            printed = C;
                                            date = D;
                                        },
                                        {}};
    TEditKlientForm* f = openCard(id);
    ASSERT_TRUE(f);
    f->PrintBalanceConfirmation();
    kel::customers::CustomerPrints() = saved;
    EXPECT_EQ(usedTemplate, QStringLiteral("Saldo.fr3"));
    EXPECT_EQ(printed, id);
    EXPECT_EQ(date, serverToday);
    f->btnCancel->click();
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID"), {id});
}

// ---- business cards

class BusinessCards : public CustomersFixture {};

TEST_F(BusinessCards, TheIdsStayInThePrintsTransactionAndAreGoneAfterwards)
{
    const int a = customer(unique(QStringLiteral("Wiz")));
    // Counted from another session; the same count at the end shows that the print committed
    // nothing to TEMP_ID.
    const int before = kel::test::value(other(), QStringLiteral("SELECT COUNT(*) FROM TEMP_ID")).toInt();
    // -1 marks a callback that has not run, so a 0 read later is a real count.
    int seenInside = -1, seenOutside = -1, copies = 0;
    kel::customers::TCustomerPrints saved = kel::customers::CustomerPrints();
    // The dialog accepts only this template; with another name the print callback would not run
    // and the markers would stay at -1.
    kel::customers::CustomerPrints() = {[](QWidget*, const QString& T, QWidget*) { return T == QStringLiteral("Wizytowki.fr3"); },
                                        {},
                                        [&](kel::db::Connection& Tx, int Copies) {
                                            // Tx is the connection of the running print. The
                                            // ticked ID is visible through it and not through
                                            // other(), which proves it is still uncommitted at the
                                            // moment of printing.
                                            copies = Copies;
                                            seenInside = kel::test::value(Tx, QStringLiteral("SELECT COUNT(*) FROM TEMP_ID WHERE ID = :A"), {a}).toInt();
                                            seenOutside = kel::test::value(other(), QStringLiteral("SELECT COUNT(*) FROM TEMP_ID WHERE ID = :A"), {a}).toInt();
                                        }};
    auto print = [&](bool Tick) {
        TSelectKontrahentDrukForm form(nullptr);
        form.show();
        processEvents();
        // Starts from no ticks at all, so only the row ticked below can reach the print.
        form.SetAll(false);
        for (int r = 0; r < form.grdKontrahenci->rowCount(); ++r)
            if (Tick && form.grdKontrahenci->item(r, 0)->data(Qt::UserRole).toInt() == a)
                form.SetTicked(r, true);
        form.edtLiczbaKopii->setValue(2);
        form.btnOK->click();
    };
    print(true);
    EXPECT_EQ(seenInside, 1);
    EXPECT_EQ(seenOutside, 0);
    EXPECT_EQ(copies, 2);
    // Nothing ticked still prints, an empty list.
    seenInside = -1;
    print(false);
    EXPECT_EQ(seenInside, 0);
    kel::customers::CustomerPrints() = saved;
    EXPECT_EQ(kel::test::value(other(), QStringLiteral("SELECT COUNT(*) FROM TEMP_ID")).toInt(), before);
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID"), {a});
}

TEST_F(BusinessCards, AFailedInsertStopsThePrintWithTheMessage)
{
    const int a = customer(unique(QStringLiteral("WizBlad")));
    bool printed = false;
    kel::customers::TCustomerPrints saved = kel::customers::CustomerPrints();
    // The assignment is also the return value: the dialog would note that it was reached and
    // accept. It must not be reached when the insert fails.
    kel::customers::CustomerPrints() = {[&](QWidget*, const QString&, QWidget*) { return printed = true; }, {}, {}};
    // Generated IDs are positive, so this condition makes the insert of the ticked customer fail.
    // PostgreSQL also checks the rows already present, so the table must hold no ID of zero or
    // more at this point.
    exec(QStringLiteral("ALTER TABLE TEMP_ID ADD CONSTRAINT T_TEMP_ID_PROBA CHECK (ID < 0)"));
    {
        TSelectKontrahentDrukForm form(nullptr);
        form.show();
        processEvents();
        for (int r = 0; r < form.grdKontrahenci->rowCount(); ++r)
            if (form.grdKontrahenci->item(r, 0)->data(Qt::UserRole).toInt() == a)
                form.SetTicked(r, true);
        form.btnOK->click();
        // The window stays open after the failure, with the user's ticks still there to try again.
        EXPECT_TRUE(form.isVisible());
    }
    // The constraint sits on the real table and would break each later print. The block above uses
    // only EXPECT, so a failed check does not skip this line.
    exec(QStringLiteral("ALTER TABLE TEMP_ID DROP CONSTRAINT T_TEMP_ID_PROBA"));
    kel::customers::CustomerPrints() = saved;
    EXPECT_FALSE(printed);
    EXPECT_EQ(recorder().messages().size(), 1u);
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :ID"), {a});
}

// ---- list and bulk edit

class CustomerList : public CustomersFixture {};

TEST_F(CustomerList, ShowsTheComputedColumnsAndEditIsOffForTwoSelectedRows)
{
    const QString name = unique(QStringLiteral("Lista"));
    const int a = customer(name, QStringLiteral("123-456-78-90"));
    // Shares the first name as its beginning, so one filter text finds both, and the shorter name
    // comes first.
    const int b = customer(name + QStringLiteral("_detal"));
    TListKontrahenciFloatForm list(nullptr, lmBrowse, 0);
    list.show();
    processEvents();
    list.SetFilterParams(name);
    list.OpenList();
    processEvents();
    ASSERT_EQ(list.QList->rowCount(), 2);
    EXPECT_EQ(list.QList->value(0, QStringLiteral("nrnip")).toString(), QStringLiteral("123-456-78-90"));
    // b_nip is off for the customer that has a number and on for the one created without it.
    EXPECT_FALSE(list.QList->value(0, QStringLiteral("b_nip")).toBool());
    EXPECT_TRUE(list.QList->value(1, QStringLiteral("b_nip")).toBool());
    // The ID is shown padded with zeros to twelve places, so 42 would read 000000000042.
    EXPECT_EQ(list.QList->value(0, QStringLiteral("firma_id")).toString(), QStringLiteral("%1").arg(a, 12, 10, QLatin1Char('0')));
    list.GridListaViewTable->selectAll();
    // Called directly so that the check does not depend on when the window next refreshes its
    // actions.
    list.UpdateActions();
    EXPECT_FALSE(list.actEdytuj->isEnabled());
    EXPECT_TRUE(list.actGrupowaZmiana->isEnabled());
    // At its own width every command and the group filter fit on the bar.
    list.resize(1440, 600);
    processEvents();
    EXPECT_TRUE(list.cbGrupa->isVisible());
    grabToPng(&list, QStringLiteral("customer_list"));
    // A group added meanwhile is in the filter when it drops down.
    list.cbGrupa->showPopup();
    list.cbGrupa->hidePopup();
    // Counted after the list has dropped down once and so is up to date; the group added next must
    // raise it by exactly one.
    const int entries = list.cbGrupa->count();
    const int g = group(unique(QStringLiteral("GrupaPozniej")));
    list.cbGrupa->showPopup();
    EXPECT_EQ(list.cbGrupa->count(), entries + 1);
    list.cbGrupa->hidePopup();
    exec(QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {g});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B)"), {a, b});
}

TEST_F(CustomerList, TheBulkEditNeedsAValueForEverySwitchThatIsOn)
{
    const int g = group(unique(QStringLiteral("GrupaBulk")));
    const int a = customer(unique(QStringLiteral("BulkOk")));
    TEditGrupowoKlientForm d(nullptr, {a});
    // With no switch on there is nothing to change, so OK is off.
    EXPECT_FALSE(d.btnOK->isEnabled());
    d.chkGrupy->setChecked(true);
    EXPECT_FALSE(d.btnOK->isEnabled());  // groups on, none ticked
    for (int i = 0; i < d.lstGrupy->count(); ++i)
        if (d.lstGrupy->item(i)->data(Qt::UserRole).toInt() == g)
            d.lstGrupy->item(i)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d.btnOK->isEnabled());
    // One switch with a value is not enough: turning on a second one without its value disables OK
    // again.
    d.chkUwagiEksport->setChecked(true);
    EXPECT_FALSE(d.btnOK->isEnabled());
    // A text of blanks counts as no value.
    d.memUwagiEksport->setPlainText(QStringLiteral("  "));
    EXPECT_FALSE(d.btnOK->isEnabled());
    d.memUwagiEksport->setPlainText(QStringLiteral("Eksport"));
    EXPECT_TRUE(d.btnOK->isEnabled());
    d.show();
    processEvents();
    grabToPng(&d, QStringLiteral("customer_bulk_edit"));
    d.btnOK->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_GRUPAFIRM WHERE X_FIRMA = :A AND X_GRUPAFIRM = :G"), {a, g}), 1);
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT UWAGI_EKSPORT FROM FIRMA WHERE ID = :A"), {a}), QStringLiteral("Eksport"));
    // The link rows refer to both the group and the customer, so they are removed first.
    exec(QStringLiteral("DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {g});
    exec(QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID = :G"), {g});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :A"), {a});
}

TEST_F(CustomerList, DeletingAGroupAsksWithItsName)
{
    const QString name = unique(QStringLiteral("GrupaDoUsuniecia"));
    const int g = group(name);
    TListGrupaFirmForm list(nullptr, lmBrowse, 0);
    list.show();
    processEvents();
    // The list may already have opened itself when shown, so it is opened only if it has not.
    if (!list.ListOpen())
        list.OpenList();
    // DeleteGroup() acts on the current row. The list holds other groups too, so the test must not
    // go on without standing on its own.
    ASSERT_TRUE(LocateRecord(list.GridListaViewTable, QStringLiteral("id"), g));
    recorder().answer(ModalResult::Yes);
    list.DeleteGroup();
    EXPECT_EQ(shownTexts().value(0), QStringLiteral("Czy chcesz usunąć pozycję „%1”?").arg(name));
    // The group is gone through the list itself, so nothing is left to clean up.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GRUPAFIRM WHERE ID = :G"), {g}), 0);
}

} // namespace

// ---- The calendar event editor ----

TEST(EventEditor, EachFieldLoadsAsWrittenOrFallsBackWhenEmptyOrUnreadable)
{
    // The time is passed to Load() and not taken from the clock, so the expected start and end are
    // fixed.
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    const QDateTime stored(QDate(2026, 12, 1), QTime(8, 15));
    // First the three fields as stored, then the customer of the open card, then the expected
    // results. newTimes tells whether Load() replaces the start and end.
    struct TCase {
        const char* name;
        QVariant xFirma, xUzytkownik, przypomnienie;
        int currentCustomer;
        int customer, user, reminder;
        bool newTimes;
    };
    const int logged = 42;
    // Empty fields fall back: customer to the open card, user to the logged one, reminder to 0. An
    // unreadable customer gives 0 and not the open card's, though an unreadable user still becomes
    // the logged one. A written 0 is kept. Example: with all empty and card 7 open, the result is
    // customer 7, user 42, reminder 0 and new times.
    const QList<TCase> cases{
        {"all empty, no open card", {}, {}, {}, 0, 0, logged, 0, true},
        {"all empty, a card open", {}, {}, {}, 7, 7, logged, 0, true},
        {"an empty text is empty", QStringLiteral(""), QStringLiteral(" "), QStringLiteral(""), 7, 7, logged, 0, true},
        {"written fields win over the open card", 5, 3, 2, 7, 5, 3, 2, false},
        {"unreadable fields", QStringLiteral("abc"), QStringLiteral("zz"), QStringLiteral("x"), 7, 0, logged, 0, false},
        {"a zero owner is written", 0, 0, 0, 7, 0, 0, 0, false},
    };
    for (const TCase& c : cases) {
        TCalendarEvent event;
        event.Start = stored;
        event.End = stored.addSecs(3600);
        event.XFirma = c.xFirma;
        event.XUzytkownik = c.xUzytkownik;
        event.Przypomnienie = c.przypomnienie;
        TEventEditorState state;
        state.Load(event, c.currentCustomer, logged, now);
        EXPECT_EQ(state.CustomerId, c.customer) << c.name;
        EXPECT_EQ(state.UserId, c.user) << c.name;
        EXPECT_EQ(state.Reminder, c.reminder) << c.name;
        // Load() changes the event it is given, so the times are checked there and not on the
        // state.
        EXPECT_EQ(event.Start, c.newTimes ? now : stored) << c.name;
        // New times last 1800 seconds, here 10:00 to 10:30; otherwise the stored 8:15 to 9:15
        // stays.
        EXPECT_EQ(event.End, c.newTimes ? now.addSecs(1800) : stored.addSecs(3600)) << c.name;
    }
}

TEST_F(CustomerCard, TheEventEditorPicksAndEditsItsCounterpartyAndWritesItsFourFields)
{
    const QString firstName = unique(QStringLiteral("ZdarzenieA"));
    const QString secondName = unique(QStringLiteral("ZdarzenieB"));
    const int first = customer(firstName);
    const int second = customer(secondName);
    // Shared by the whole program and read during Load(), so it is set just before and put back to
    // 0 right after.
    CurrentCustomerId = first;  // a card of the first customer is open
    TBaseEventEditorForm f;
    f.Load(TCalendarEvent{});
    CurrentCustomerId = 0;
    EXPECT_EQ(f.edtKontrahent->text(), firstName);
    // The form has not been shown yet, and isVisible() would be false for each of its children.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_FALSE(f.btnEdytujKontrahenta->isHidden());
    EXPECT_FALSE(f.cbPrzypomnienie->isChecked());

    // Stands in for the customer picker: it closes with OK by itself, and the second lambda
    // supplies the chosen ID that ChooseCustomer() reads afterwards.
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([second](const TListWindowInputs& In) {
                             auto* stub = new TBaseModalForm(In.Owner);
                             QTimer::singleShot(0, stub, [stub] { stub->done(mrOk); });
                             return TWindow(stub, [second] { return QVariantMap{{QStringLiteral("ID"), second}}; });
                         }));
    f.ChooseCustomer();
    EXPECT_EQ(f.edtKontrahent->text(), secondName);
    EXPECT_EQ(f.State().CustomerId, second);

    // The customer renamed in its card shows renamed.
    const QString renamed = unique(QStringLiteral("ZdarzenieC"));
    // Armed before EditCustomer(), which opens the card of the customer just picked; the ID check
    // confirms it is not the first one.
    whenShown<TEditKlientForm>([&](TEditKlientForm& card) {
        EXPECT_EQ(card.CustomerId(), second);
        type(card.edtNazwaZwyczajowa, renamed);
        card.btnOK->click();
    });
    f.EditCustomer();
    EXPECT_EQ(f.edtKontrahent->text(), renamed) << saidSoFar();

    f.cbPrzypomnienie->setChecked(true);
    f.edtTemat->setText(QStringLiteral("Spotkanie w sprawie zamówienia"));
    f.show();
    grabToPng(&f, QStringLiteral("calendar_event_editor"));
    f.btnOK->click();
    // Taken after OK, when the editor has written its fields back to the event.
    const TCalendarEvent saved = f.Event();
    EXPECT_EQ(saved.Firma, renamed);
    EXPECT_EQ(saved.XFirma.toInt(), second);
    // The event came without a user, so the logged one was filled in on loading and is now written
    // out.
    EXPECT_EQ(saved.XUzytkownik.toInt(), CurrentUserId);
    // The reminder box alone, with nothing else chosen, is stored as 1.
    EXPECT_EQ(saved.Przypomnienie.toInt(), 1);
    EXPECT_EQ(saved.Subject, QStringLiteral("Spotkanie w sprawie zamówienia"));

    // Without a counterparty there is nothing to edit.
    TBaseEventEditorForm none;
    TCalendarEvent event;
    // A written 0 means no counterparty, unlike an empty field, which would take the open card's
    // customer.
    event.XFirma = 0;
    none.Load(event);
    EXPECT_TRUE(none.btnEdytujKontrahenta->isHidden());
    EXPECT_TRUE(none.edtKontrahent->text().isEmpty());
}
