// The editors of hand-entered receivables and payables: what a save
// stores (the sign turning a new item into the other side's, an existing
// item keeping its sign and its own link), the amount locked by a
// settlement, the days and the due date, the duplicate number, the print
// offer, and a cancelled or copied item through the launchers.
#include "tests/documents/receivables/ReceivablesFixture.h"

#include "ui/SelectUzytkownik.h"
#include "documents/receivables/EditOpenItem.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Fixture for the tests below. One editor and one connection are held at a time, so each call of
// open() replaces the editor before it. The helpers taken from ReceivablesTest, such as item(),
// count() and amountOf(), work on the main connection and therefore see only what an editor has
// committed.
class Editors : public kel::test::ReceivablesTest {
protected:
    void TearDown() override
    {
        // The editor goes first because it was built on m_connection. Left to the member's own
        // destruction it would outlive the connection, which is deleted on the next line.
        m_editor.reset();
        delete m_connection;
        m_connection = nullptr;
        ReceivablesTest::TearDown();
    }

    // The editor of a side on a transaction of its own, shown; Id 0 a new item.
    template <class Editor>
    Editor* open(int Id = 0)
    {
        // The separate connection lets a test tell saved from unsaved: until OK commits, a change
        // made in the editor stays out of sight of the main connection.
        m_connection = OpenTransactionConnection(nullptr, true);
        auto* e = new Editor(nullptr, m_connection);
        // Both setters run before show(). A new item starts from 0 here, yet its RecordId() is
        // above 0 once open() has returned, which the tests rely on to look its row up.
        e->SetRecordId(Id);
        e->SetNewRecord(Id == 0);
        // Destroys the editor of an earlier open(), so a pointer kept from that call must not be
        // used after this one.
        m_editor.reset(e);
        e->show();
        kel::test::processEvents(20);
        return e;
    }
    // Chooses the editor by table name. Any name other than exactly ZOBOWIAZANIE opens the
    // receivable editor.
    TEditOpenItemForm* open(const char* Side, int Id = 0)
    {
        if (QLatin1String(Side) == QLatin1String("ZOBOWIAZANIE"))
            return open<TEditZobowiazanieForm>(Id);
        return open<TEditNaleznoscForm>(Id);
    }
    // Replaces the whole content in one step, so a sign and its digits arrive together.
    void type(TEditOpenItemForm* e, const QString& amount)
    {
        e->edtKwota->setText(amount);
    }
    // The table name and the condition are pasted into the SQL as text, since an identifier cannot
    // be a bound parameter. The default condition counts the whole table.
    int rows(const char* table, const QString& where = QStringLiteral("TRUE"))
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QString::fromLatin1(table), where));
    }

    // Owns the editor last opened; the pointers handed out by open() only borrow it.
    std::unique_ptr<TEditOpenItemForm> m_editor;
    // A raw pointer to the connection of the last open(), deleted in TearDown() after the editor.
    kel::db::Connection* m_connection = nullptr;
};

// One save: which editor is opened, what is typed, and where the item must be found afterwards.
// The table names are used as column names too, because the full amount sits in a column named
// like its table.
struct SaveCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    const char* side;      // the editor's table
    bool existing;
    const char* typed;
    const char* storedIn;  // where the item is after OK
    const char* amount;    // its open and full amount there
    // Checked against the flag column of the row in storedIn. Whether the item moved is worked out
    // separately, by comparing side with storedIn.
    bool turned;           // marked as coming from the other side
};

class SavingAnItem : public Editors, public ::testing::WithParamInterface<SaveCase> {};

// Follows one item from typing to the committed row. For a new payable with -100 typed, the
// payable's own id must have no row, and TurnedId() must lead to a receivable of 100.00 with its
// B_ZOBOWIAZANIE flag set.
TEST_P(SavingAnItem, StoresTheAmountWithItsSide)
{
    const SaveCase& c = GetParam();
    // An existing item starts at 20.00, an amount none of the cases expects, so the stored result
    // can only come from the typed text.
    const int existing = c.existing ? item(c.side, "20.00") : 0;
    TEditOpenItemForm* e = open(c.side, existing);
    // Only a new item needs a customer chosen, as OK refuses one without it. The existing item has
    // its own already.
    if (!c.existing)
        e->SetCustomer(customer);
    // Read before OK, because a turned item is stored under another id and this one is then needed
    // to show that the first side kept no row.
    const int id = e->RecordId();
    ASSERT_GT(id, 0);
    type(e, QString::fromLatin1(c.typed));
    // The print question comes only when a payable stays a payable. The answer has to be queued
    // before the click, since the question is asked while the click is still running.
    if (QLatin1String(c.side) == QLatin1String("ZOBOWIAZANIE") && !QByteArray(c.storedIn).startsWith("NAL"))
        recorder().answer(ModalResult::No);  // "Czy wydrukować zobowiązanie?"
    e->btnOK->click();
    ASSERT_EQ(e->ModalResult(), mrOk);
    const char* other = QLatin1String(c.storedIn) == QLatin1String("NALEZNOSC") ? "ZOBOWIAZANIE" : "NALEZNOSC";
    const bool moved = QLatin1String(c.storedIn) != QLatin1String(c.side);
    // A turned item is a different row in the other table, so its id comes from TurnedId() and not
    // from RecordId().
    const int stored = moved ? e->TurnedId() : id;
    EXPECT_EQ(e->Turned(), moved);
    // Committed: the main connection sees it.
    EXPECT_EQ(amountOf(c.storedIn, stored), QString::fromLatin1(c.amount));
    // The third argument names the column to read: here the full amount, where the check above
    // reads the open one. With no settlements the two are equal.
    EXPECT_EQ(amountOf(c.storedIn, stored, c.storedIn), QString::fromLatin1(c.amount));
    // The flag names the side the item came from, so a receivable carries B_ZOBOWIAZANIE and a
    // payable B_NALEZNOSC.
    const char* turnedColumn = QLatin1String(c.storedIn) == QLatin1String("NALEZNOSC") ? "B_ZOBOWIAZANIE" : "B_NALEZNOSC";
    EXPECT_EQ(amountOf(c.storedIn, stored, turnedColumn), c.turned ? QStringLiteral("true") : QStringLiteral("false"));
    if (moved) {
        // The item must exist on one side only; a row left here would count the same debt twice.
        EXPECT_EQ(rows(c.side, QStringLiteral("ID = %1").arg(id)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT X_FIRMA FROM %1 WHERE ID = :ID").arg(QString::fromLatin1(c.storedIn)),
                        {stored}),
                  customer);
        // The new item names itself, as every hand-entered item does.
        EXPECT_EQ(count(QStringLiteral("SELECT X_DOKUMENT FROM %1 WHERE ID = :ID AND TYPDOKUMENTU = 0")
                            .arg(QString::fromLatin1(c.storedIn)),
                        {stored}),
                  stored);
    }
    (void)other;
}

// The sign decides the side only for new items: -100 typed as a new payable ends as a receivable
// of 100.00. For existing items it is dropped: -50 typed over 20.00 gives 50.00 in the same table.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavingAnItem,
    ::testing::Values(
        SaveCase{"NewPayableNegativeBecomesReceivable", "ZOBOWIAZANIE", false, "-100", "NALEZNOSC", "100.00", true},
        SaveCase{"NewReceivableNegativeBecomesPayable", "NALEZNOSC", false, "-100", "ZOBOWIAZANIE", "100.00", true},
        SaveCase{"NewPayableStaysAPayable", "ZOBOWIAZANIE", false, "80", "ZOBOWIAZANIE", "80.00", false},
        SaveCase{"ExistingPayableKeepsItsSign", "ZOBOWIAZANIE", true, "-50", "ZOBOWIAZANIE", "50.00", false},
        SaveCase{"ExistingReceivableKeepsItsSign", "NALEZNOSC", true, "-50", "NALEZNOSC", "50.00", false}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Turning an item would part it from its settlements, so the editor refuses the change of sign as
// soon as one exists, even one not yet committed.
TEST_F(Editors, ANewNegativeItemWithSettlementsIsRefusedAndNothingIsStored)
{
    TEditOpenItemForm* e = open("ZOBOWIAZANIE");
    e->SetCustomer(customer);
    // Settled meanwhile on the editor's own transaction.
    kel::test::value(*m_connection,
                     QStringLiteral("INSERT INTO ROZLICZENIEZOBOWIAZANIA (X_ZOBOWIAZANIE, KWOTA, TYPDOKUMENTU, X_DOKUMENT) "
                                    "VALUES (:Z, 5, 7, 1) RETURNING ID"),
                     {e->RecordId()});
    type(e, QStringLiteral("-100"));
    e->btnOK->click();
    // mrNone means the editor did not close, so the user can correct the amount.
    EXPECT_EQ(e->ModalResult(), mrNone);
    // Exactly one message: the refusal ends the save before any print question.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Nie można zmienić znaku kwoty zobowiązania.\r\nIstnieją rozliczenia tego zobowiązania"));
    EXPECT_FALSE(e->Turned());
    EXPECT_EQ(rows("ZOBOWIAZANIE", QStringLiteral("ID = %1").arg(e->RecordId())), 0) << "nothing committed";
    // The other side is checked as well, as a half-done turn could leave a receivable behind
    // without its payable.
    EXPECT_EQ(rows("NALEZNOSC", QStringLiteral("B_ZOBOWIAZANIE")), 0);
}

TEST_F(Editors, AnExistingReceivableKeepsItsOwnLinkAfterSave)
{
    const int id = item("NALEZNOSC", "30.00");
    // Makes sure the row names itself before the edit, so that the check after the save shows the
    // link was kept and not newly made.
    ASSERT_EQ(count(QStringLiteral("SELECT X_DOKUMENT FROM NALEZNOSC WHERE ID = :ID"), {id}), id);
    TEditOpenItemForm* e = open("NALEZNOSC", id);
    e->edtDokument->setPlainText(QStringLiteral("Dług przejęty od Łukasza"));
    type(e, QStringLiteral("35"));
    e->btnOK->click();
    ASSERT_EQ(e->ModalResult(), mrOk);
    EXPECT_EQ(count(QStringLiteral("SELECT X_DOKUMENT FROM NALEZNOSC WHERE ID = :ID AND TYPDOKUMENTU = 0"), {id}), id);
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT FROM NALEZNOSC WHERE ID = :ID"), {id}),
              QStringLiteral("Dług przejęty od Łukasza"));
    // With nothing settled, the full amount follows the typed one, here from 30.00 to 35.00.
    EXPECT_EQ(amountOf("NALEZNOSC", id, "NALEZNOSC"), QStringLiteral("35.00"));
}

TEST_F(Editors, APartlySettledItemCannotChangeItsAmount)
{
    const int receivable = item("NALEZNOSC", "100.00");
    // Settling 40.00 of 100.00 leaves 60.00 open. That difference between open and full amount is
    // what the editor reacts to below.
    settle(receivable, counterPayable(kp("40.00")), "40.00");
    ASSERT_EQ(amountOf("NALEZNOSC", receivable), QStringLiteral("60.00"));
    TEditOpenItemForm* e = open("NALEZNOSC", receivable);
    EXPECT_FALSE(e->edtKwota->isEnabled());
    EXPECT_TRUE(e->edtPelna->isVisible());
    // The full amount is shown beside the locked field, which would otherwise give no hint of the
    // original 100.
    EXPECT_EQ(e->edtPelna->value(), Decimal(100));
    // Other fields still save, the amounts stay.
    e->edtUwagi->setPlainText(QStringLiteral("Zadzwonić"));
    e->btnOK->click();
    // Both amounts are read back, because a save that wrote one over the other would lose the
    // 40.00 already settled.
    EXPECT_EQ(amountOf("NALEZNOSC", receivable), QStringLiteral("60.00"));
    EXPECT_EQ(amountOf("NALEZNOSC", receivable, "NALEZNOSC"), QStringLiteral("100.00"));

    // The counterpart: an item with no settlements keeps its amount open to editing, so the lock
    // depends on the settlement and not on the item merely existing.
    const int fresh = item("NALEZNOSC", "10.00");
    EXPECT_TRUE(open("NALEZNOSC", fresh)->edtKwota->isEnabled());
}

// Three fields, one relation: date plus days gives the due date. Setting the days moves the due
// date, while setting either date recalculates the days.
TEST_F(Editors, DaysAndTheDueDateFollowEachOther)
{
    TEditOpenItemForm* e = open("ZOBOWIAZANIE");
    e->edtData->setDate(QDate(2042, 3, 1));
    e->edtDni->setValue(14);
    EXPECT_EQ(e->edtTermin->date(), QDate(2042, 3, 15));
    // The due date is the one that stays when the document's date moves: from 5 March to 15 March
    // leaves 10 days, not the 14 entered before.
    e->edtData->setDate(QDate(2042, 3, 5));
    EXPECT_EQ(e->edtTermin->date(), QDate(2042, 3, 15));
    EXPECT_EQ(e->edtDni->value(), 10);
    // 5 March to 4 April is 26 days to the end of March plus 4, so 30.
    e->edtTermin->setDate(QDate(2042, 4, 4));
    EXPECT_EQ(e->edtDni->value(), 30);
    // An existing item opens with its days.
    const int id = item("NALEZNOSC", "10.00");
    // This open() destroys the first editor. The 14 days come from the dates that item() gives its
    // rows.
    EXPECT_EQ(open("NALEZNOSC", id)->edtDni->value(), 14);
}

// Numbers are compared without regard to case, Polish letters included, and only within one
// customer. Yes goes back to the editor; No saves in spite of the duplicate.
TEST_F(Editors, ANumberTakenInAnotherCaseAsksAndYesReturnsToEditing)
{
    item("ZOBOWIAZANIE", "10.00", nullptr, "fv/łódź/7");
    TEditOpenItemForm* e = open("ZOBOWIAZANIE");
    e->SetCustomer(customer);
    type(e, QStringLiteral("25"));
    e->edtNumer->setText(QStringLiteral("FV/ŁÓDŹ/7"));
    recorder().answer(ModalResult::Yes);
    e->btnOK->click();
    EXPECT_EQ(e->ModalResult(), mrNone);
    ASSERT_EQ(recorder().count(DialogKind::Question), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("W systemie zarejestrowana została już zobowiązanie o numerze „FV/ŁÓDŹ/7” dla kontrahenta "
                             "Żabka. Czy powrócić do edycji zobowiązania?"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE WHERE ID = :ID"), {e->RecordId()}), 0)
        << "nothing committed";
    // No stores it with the number as typed.
    recorder().answer(ModalResult::No);
    // The answers are used in the order queued: the first No is for the duplicate question, this
    // one for the print offer that follows the save.
    recorder().answer(ModalResult::No);  // "Czy wydrukować zobowiązanie?"
    e->btnOK->click();
    EXPECT_EQ(e->ModalResult(), mrOk);
    EXPECT_EQ(text(QStringLiteral("SELECT NR FROM ZOBOWIAZANIE WHERE ID = :ID"), {e->RecordId()}),
              QStringLiteral("FV/ŁÓDŹ/7"));
    // Another customer's number is no duplicate.
    const int other = md().customer({.name = QStringLiteral("Inny")});
    // Replaces e, which must not be used from here on.
    TEditOpenItemForm* f = open("ZOBOWIAZANIE");
    f->SetCustomer(other);
    type(f, QStringLiteral("5"));
    f->edtNumer->setText(QStringLiteral("fv/łódź/7"));
    // Forgets the earlier questions, so that the count at the end covers this save alone.
    recorder().clear();
    recorder().answer(ModalResult::No);  // "Czy wydrukować zobowiązanie?"
    f->btnOK->click();
    EXPECT_EQ(f->ModalResult(), mrOk);
    // The single question is the print offer; a duplicate warning would have made it two.
    EXPECT_EQ(recorder().count(DialogKind::Question), 1u);
}

TEST_F(Editors, APayableIsOfferedForPrintAfterTheSave)
{
    TEditOpenItemForm* e = open("ZOBOWIAZANIE");
    e->SetCustomer(customer);
    e->edtDokument->setPlainText(QStringLiteral("Czynsz za marzec"));
    type(e, QStringLiteral("120"));
    bool dialogShown = false;
    // Set up before the click, because btnOK->click() does not return while the print dialog is
    // open; the callback runs in the meantime.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, and the lambda may not run at all. The
        // dialogShown flag carries the result out to the test.
        ASSERT_TRUE(d);
        dialogShown = true;
        EXPECT_EQ(d->ReportFileName(), QStringLiteral("ZOBOWIAZANIE.fr3"));
        EXPECT_TRUE(d->findChild<QSpinBox*>(QStringLiteral("edtKopie")));
        // PDF output leaves a file in the out directory, which the test can look for afterwards.
        d->SetMode(OutputMode::Pdf);
        d->btnOK->click();
    });
    recorder().answer(ModalResult::Yes);
    e->btnOK->click();
    EXPECT_EQ(e->ModalResult(), mrOk);
    ASSERT_GE(recorder().count(), 1u);
    // Looks at the first message, since others may follow it once the printing is under way.
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy wydrukować zobowiązanie?"));
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    // The panel went back to the editor.
    EXPECT_EQ(e->PrintPanel->parent(), e);
}

// A payable of 0 is saved, but nothing offers to print it and the print
// itself is refused before any dialog opens.
TEST_F(Editors, APayableOfZeroIsNeitherOfferedNorPrinted)
{
    TEditOpenItemForm* e = open("ZOBOWIAZANIE");
    e->SetCustomer(customer);
    type(e, QStringLiteral("0"));
    // Any print dialog that opens is noted and closed (the watch ends with
    // the test).
    bool dialogShown = false;
    // A modal dialog would hold up the test at the click. The timer still fires inside the
    // dialog's event loop, so it can note the dialog and close it.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            dialogShown = true;
            d->btnCancel->click();
        }
    });
    watch.start();
    recorder().answer(ModalResult::Yes);  // should a print offer come after all
    e->btnOK->click();
    EXPECT_EQ(e->ModalResult(), mrOk);
    EXPECT_EQ(recorder().count(DialogKind::Question), 0u);
    ASSERT_FALSE(dialogShown) << "no print dialog after saving a payable of zero";
    recorder().clear();
    // Calls the print directly, past the OK path, to show that the refusal belongs to the print
    // itself and not only to the offer. The cast holds because open() built the payable editor.
    static_cast<TEditZobowiazanieForm*>(e)->PrintPayable();
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Zobowiązanie ma kwotę zero: nie ma czego wydrukować."));
    EXPECT_TRUE(QDir(out.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

// An item must belong to a customer: OK without one (the new item's 0, or
// a customer that no longer exists) tells so and stores nothing.
TEST_F(Editors, AnItemWithoutACustomerIsRefusedAndNothingIsStored)
{
    // Both sides share the rule but word it differently, so each is run through refusal and then a
    // successful save.
    for (const char* side : {"ZOBOWIAZANIE", "NALEZNOSC"}) {
        SCOPED_TRACE(side);
        // The count below is exact, so messages of the previous side have to go first.
        recorder().clear();
        TEditOpenItemForm* e = open(side);
        type(e, QStringLiteral("50"));
        e->btnOK->click();
        EXPECT_EQ(e->ModalResult(), mrNone);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), QLatin1String(side) == QLatin1String("ZOBOWIAZANIE")
                                                ? QStringLiteral("Wybierz kontrahenta, wobec którego jest zobowiązanie.")
                                                : QStringLiteral("Wybierz kontrahenta, od którego jest należność."));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(QLatin1String(side)),
                        {e->RecordId()}),
                  0)
            << "nothing committed";
        // Choosing one lets the save go on.
        e->SetCustomer(customer);
        if (QLatin1String(side) == QLatin1String("ZOBOWIAZANIE"))
            recorder().answer(ModalResult::No);  // "Czy wydrukować zobowiązanie?"
        e->btnOK->click();
        EXPECT_EQ(e->ModalResult(), mrOk);
        EXPECT_EQ(count(QStringLiteral("SELECT X_FIRMA FROM %1 WHERE ID = :ID").arg(QLatin1String(side)),
                        {e->RecordId()}),
                  customer);
    }
}

TEST_F(Editors, ANewItemShowsNoFullAmountAndATurnedOneShowsTheOtherSide)
{
    TEditOpenItemForm* e = open("ZOBOWIAZANIE");
    EXPECT_FALSE(e->edtPelna->isVisible());
    EXPECT_FALSE(static_cast<TEditZobowiazanieForm*>(e)->btnZobowiazanie->isVisible());
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Zobowiązanie"));
    EXPECT_EQ(e->lblNumer->text(), QStringLiteral("Numer zobowiązania:"));
    // A payable row flagged B_NALEZNOSC is one that began as a receivable. The editor is still the
    // payable one, but its title and amount label must speak of a receivable.
    const int turned = value(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, KWOTA, ZOBOWIAZANIE, X_FIRMA, X_WALUTA, "
                                            "B_NALEZNOSC) VALUES ('2042-03-01', 70, 70, :F, -1, true) RETURNING ID"),
                             {customer})
                           .toInt();
    TEditOpenItemForm* t = open("ZOBOWIAZANIE", turned);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Należność"));
    EXPECT_EQ(t->lblPelna->text(), QStringLiteral("Należność:"));
    EXPECT_TRUE(t->lblKwotaZnak->isVisible());
    EXPECT_EQ(t->edtKontrahent->text(), QStringLiteral("Żabka"));
    kel::test::grabToPng(t, QStringLiteral("EditZobowiazanieTurned"));
    TEditOpenItemForm* r = open("NALEZNOSC", item("NALEZNOSC", "12.00"));
    EXPECT_EQ(r->lblNumer->text(), QStringLiteral("Numer należności:"));
    EXPECT_EQ(r->lblPelna->text(), QStringLiteral("Należność:"));
    // The sign label belongs to the turned item above; an ordinary receivable does without it.
    EXPECT_FALSE(r->lblKwotaZnak->isVisible());
    kel::test::grabToPng(r, QStringLiteral("EditNaleznosc"));
}

TEST_F(Editors, AKeyTypedInTheCustomerFieldIsThePickersFilter)
{
    QVariantMap seen;
    // Stands in for the customer picker: it records the values it is given and returns an empty
    // window, so no modal dialog holds up the test.
    TScopedWindow stub(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([&](const TListWindowInputs& In) {
                           seen = In.Values;
                           return TWindow();
                       }));
    TEditOpenItemForm* e = open("NALEZNOSC");
    // The key code is 0, so the letter can be taken only from the event's text.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::ShiftModifier, QStringLiteral("Ż"));
    QApplication::sendEvent(e->edtKontrahent, &key);
    EXPECT_EQ(seen.value(QStringLiteral("FilterText")).toString(), QStringLiteral("Ż"));
    // Emptied so that a value found below must come from the second call.
    seen.clear();
    e->actKontrahent->trigger();
    // Checked apart from the value, because a QVariantMap gives an empty string for an absent key
    // too and the next check alone would pass without any call.
    EXPECT_TRUE(seen.contains(QStringLiteral("FilterText")));
    EXPECT_EQ(seen.value(QStringLiteral("FilterText")).toString(), QString());
}

TEST_F(Editors, SalespeopleArePinnedOnTheEditorsTransaction)
{
    // The users may be there already; ON CONFLICT keeps such rows instead of failing on the fixed
    // ids.
    exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, IMIE, NAZWISKO, B_AKTYWNY) VALUES "
                        "(71, 'anna', 'Anna', 'Żak', true), (72, 'jan', 'Jan', 'Łoś', true) ON CONFLICT (ID) DO NOTHING"));
    const int payable = item("ZOBOWIAZANIE", "15.00");
    // Links user 71 to the payable as committed data, giving the picker one person to show as
    // checked.
    exec(QStringLiteral("INSERT INTO ZOBOWIAZANIE_X_UZYTKOWNIK (TYPDOKUMENTU, X_DOKUMENT, X_UZYTKOWNIK) VALUES (0, %1, 71)")
             .arg(payable));
    auto* e = static_cast<TEditZobowiazanieForm*>(open("ZOBOWIAZANIE", payable));
    EXPECT_TRUE(e->btnZobowiazanie->isVisible());
    whenModal([&] {
        auto* d = qobject_cast<TSelectUzytkownikForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        for (int i = 0; i < d->lstUzytkownicy->count(); ++i) {
            QListWidgetItem* it = d->lstUzytkownicy->item(i);
            const int id = it->data(Qt::UserRole).toInt();
            if (id == 71) {
                EXPECT_EQ(it->checkState(), Qt::Checked);
            }
            // Sets every row, not just the two users, so that exactly 72 remains chosen whoever
            // else is listed.
            it->setCheckState(id == 72 ? Qt::Checked : Qt::Unchecked);
        }
        d->accept();
    });
    e->actHandlowcy->trigger();
    // Joins the linked ids in a fixed order, so one text comparison covers the whole set: 71
    // before the commit, 72 after it.
    const QString links = QStringLiteral("SELECT string_agg(X_UZYTKOWNIK::text, ',' ORDER BY X_UZYTKOWNIK) FROM "
                                         "ZOBOWIAZANIE_X_UZYTKOWNIK WHERE TYPDOKUMENTU = 0 AND X_DOKUMENT = :ID");
    EXPECT_EQ(text(links, {payable}), QStringLiteral("71")) << "not committed yet";
    recorder().answer(ModalResult::No);  // "Czy wydrukować zobowiązanie?"
    e->btnOK->click();
    // The main connection sees the exchange only now, as the choice of salespeople is committed
    // together with the editor.
    EXPECT_EQ(text(links, {payable}), QStringLiteral("72"));
}

TEST_F(Editors, ACancelledNewItemLeavesNoRowAndACopyIsDatedToday)
{
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE"));
    int seen = 0;
    // Registered ahead of the launcher, which returns only after the editor has closed.
    whenModal([&] {
        auto* e = qobject_cast<TEditZobowiazanieForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(e);
        seen = e->RecordId();
        EXPECT_TRUE(e->NewRecord());
        e->btnCancel->click();
    });
    EXPECT_FALSE(ShowEditZobowiazanieForm(0, nullptr));
    // Proves that the editor did open and took an id; without this the unchanged row count would
    // show nothing.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZOBOWIAZANIE")), before);

    // 40.00 is still open out of 90.00, so the copy can show which of the two amounts it takes.
    const int source = item("NALEZNOSC", "40.00", "90.00", "N/9");
    int copy = 0;
    whenModal([&] {
        auto* e = qobject_cast<TEditNaleznoscForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(e);
        copy = e->RecordId();
        EXPECT_NE(copy, source);
        // The copy starts from the full 90, not the open 40: what was settled on the source does
        // not count for the new item.
        EXPECT_EQ(e->edtKwota->value(), Decimal(90));
        EXPECT_EQ(e->edtTermin->date(), QDate::currentDate());
        // The copy carries the number of its source.
        recorder().answer(ModalResult::No);
        e->btnOK->click();
    });
    ShowEditNaleznoscFormCopy(nullptr, source);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(amountOf("NALEZNOSC", copy), QStringLiteral("90.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT NR FROM NALEZNOSC WHERE ID = :ID"), {copy}), QStringLiteral("N/9"));
}

} // namespace
