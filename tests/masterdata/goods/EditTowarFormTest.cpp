// The goods card through its launcher, seen from the main connection as a
// second workstation would see it: nothing is there before OK, Cancel
// leaves nothing, the checks of OK come in their order, the audits go with
// the card's transaction, and the card's tabs, the picker and the
// collective codes do their writes where they should.
#include "masterdata/goods/EditSymbolTowaru.h"
#include "masterdata/goods/EditTowar.h"
#include "masterdata/goods/EditTowarLinks.h"
#include "masterdata/goods/EditTowarLogic.h"
#include "masterdata/goods/GoodsWindows.h"
#include "masterdata/goods/ListKodZbiorczy.h"
#include "masterdata/goods/SelectTowar.h"
#include "masterdata/goods/TowarTabGrid.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/MarkupEdit.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/launchers/FormLauncher.h"
#include "platform/db/QueryModel.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using kel::test::recorder;
using kel::test::value;
using kel::ui::ModalResult;

namespace {

// A picker or view that ends itself with OK once shown and hands back Results.
class TEndingStub : public TBaseModalForm {
public:
    explicit TEndingStub(QWidget* Owner)
        : TBaseModalForm(Owner)
    {
    }

protected:
    void FormShow() override
    {
        // The base's own show handling runs first. The zero timer then lets the caller get into
        // its event loop before done() is called, and having the window as the timer's context
        // drops the call if the window is gone by then.
        TBaseModalForm::FormShow();
        QTimer::singleShot(0, this, [this] { done(mrOk); });
    }
};

// What the program has told the user so far, one message a line.
std::string saidSoFar()
{
    // Joins the recorded messages for two uses: as extra text when a test fails, and as a value
    // that must equal "" when nothing should have been said.
    std::string said;
    for (const auto& m : recorder().messages())
        said += m.text().toStdString() + "\n";
    return said;
}

// Runs Body on the first shown window of type T (a modal one runs inside
// its own loop, so the test acts from a timer); Body must end the window.
template <class T>
void whenShown(std::function<void(T&)> Body)
{
    // Owned by qApp, because this function returns at once and the timer has to live on into the
    // event loop that the caller starts next. The elapsed clock is shared for the same reason: the
    // lambda keeps it alive.
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Body, started] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            if (t && t->isVisible()) {
                // Stopped before Body runs. Body may start an event loop of its own, as the picker
                // test does when it opens a card from inside the picker, and a timer still ticking
                // there would run Body a second time on the same window.
                timer->stop();
                // deleteLater() and not delete: the lambda being executed belongs to this timer's
                // connection and must outlive the call.
                timer->deleteLater();
                Body(*t);
                // A window the body meant to end but that stays (a refused
                // check) would keep the test waiting for ever.
                if (t->isVisible()) {
                    ADD_FAILURE() << "the window stayed open; messages:\n" << saidSoFar();
                    // Ending the window lets the blocked launcher call return, so the test goes on
                    // to its other checks with the failure already recorded.
                    t->reject();
                }
                return;
            }
        }
        // Gives up after 20 seconds. Without the limit the timer would go on polling into later
        // tests and could run Body on one of their windows, after the locals that Body captured by
        // reference have gone.
        if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "window never shown";
        }
    });
    // Nothing has happened yet when this returns. The caller must arm the helper first and open
    // the window afterwards, and the window is then looked for every 20 ms.
    timer->start(20);
}

// Holds two views of the database: main, which sees committed rows, and the card's own
// Connection(), which also sees what the card has written but not yet committed. Comparing the two
// is how the tests tell a pending write from a saved one.
class GoodsCard : public ::testing::Test {
protected:
    // Runs once, ahead of the first test, so the goods windows are registered before a launcher is
    // called.
    static void SetUpTestSuite() { RegisterGoodsWindows(); }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still call TearDown, with main
        // null and md empty. TearDown therefore must not use either of them.
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        main = kel::test::dataModule().MirtConnection;
        recorder().clear();
        // The test of the history rights switches to users of its own and puts -1 back at its end.
        // A fatal assertion there would leave early, so the value is set again here for the next
        // test.
        CurrentUserId = -1;
        AuditLogActive = true;
        // Off unless a test asks for it. The test of OK's checks turns it on, and TearDown turns
        // it off again even when that test stops half way.
        MirtValues.B_VatWgPKWIU = false;
        // Optional because it needs the connection, which is at hand only after the cluster check
        // above.
        md.emplace(*main);
        // A new card takes today's basic rate: the 23 % one, alone.
        kel::test::exec(*main, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = (ID = :ID)"), {md->vat23()});
    }
    void TearDown() override
    {
        // A test that stops at a fatal assertion leaves its non-modal card open, along with the
        // card's transaction and the locks it holds. Cancel ends them before the next test writes
        // to the same tables.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditTowarForm*>(w); f && f->isVisible())
                f->btnCancel->click();
        // Lets the events that closing the cards has queued run now and not in the middle of the
        // next test.
        kel::test::processEvents(20);
        MirtValues.B_VatWgPKWIU = false;
    }

    // A goods item that the card can save as it stands: it has a unit.
    int item(kel::test::MasterData::Goods G)
    {
        // Only a missing unit is filled in; a unit the caller has chosen stays. The default "szt."
        // is made on first need and then shared by the test's later items, with 0 in m_unit
        // meaning not made yet. G is a copy, so the caller's own struct does not change.
        if (G.unit == 0) {
            if (m_unit == 0)
                m_unit = md->unit(QStringLiteral("szt."));
            G.unit = m_unit;
        }
        return md->goods(G);
    }
    int m_unit = 0;

    // Reads a single value as an int, not just a COUNT: the tests also fetch ids and quantities
    // through it, such as X_JEDNOSTKAMIARY and ILOSC.
    int count(const QString& Sql, const QVariantList& Params = {}) { return value(*main, Sql, Params).toInt(); }
    // A mark to take before opening a card and to hand to logsAfter() later. An empty log gives 0
    // and not null, so the comparison ID > 0 then takes in the first entry too.
    int lastLog() { return count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM KELLOG")); }
    QStringList logsAfter(int Id)
    {
        // Gives the entries written after the mark, oldest first, as the right's number, a space
        // and the text, for example "523 Modyfikacja towaru ...". The fixed order lets tests
        // compare the whole list, so an entry too many or out of turn fails as well.
        kel::db::Query q(*main, QStringLiteral("SELECT X_PRAWA || ' ' || OPIS FROM KELLOG WHERE ID > :ID ORDER BY ID"));
        q.setParams({Id});
        q.open();
        QStringList out;
        // first() is false when there are no rows, which leaves an empty list; that is what the
        // Cancel passes expect.
        for (bool more = q.first(); more; more = q.next())
            out << q.field(0).asString();
        return out;
    }
    // A non-modal card of an existing item.
    TEditTowarForm* openCard(int Id)
    {
        // A local copy, since the launcher takes the id by reference and gives the new item's id
        // back through it.
        int id = Id;
        ShowEditTowarForm(id, nullptr, 0, false, 0, QString(), nullptr);
        kel::test::processEvents();
        // The launcher does not hand over the window, so the card is found among the top-level
        // ones by its goods id; matching the type alone could pick another open card. A null
        // return has already recorded a failure, and callers still have to assert on it before
        // using the pointer.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditTowarForm*>(w); f && f->isVisible() && f->GoodsId() == Id)
                return f;
        ADD_FAILURE() << "no card for " << Id;
        return nullptr;
    }
    int rowOf(TTabGrid* Grid, int Id)
    {
        // Finds a row by the id behind it, so that a test need not know how the grid sorts. The
        // result is -1 when the id is not listed.
        for (int r = 0; r < Grid->Model()->rowCount(); ++r)
            if (Grid->Model()->RowId(r) == Id)
                return r;
        return -1;
    }
    int group(const QString& Name)
    {
        // Inserted through main, so a card opened afterwards can list the group on its own
        // connection.
        return kel::test::insertId(*main, QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {Name});
    }

    kel::db::Connection* main = nullptr;
    std::optional<kel::test::MasterData> md;
};

// A list picker of several rows that hands back Ids.
TScopedWindow multiPicker(const char* Name, const TIntegerDynArray& Ids)
{
    // The factory runs only when the card asks for the picker, long after this function has
    // returned, so Ids is captured by value at both levels. The caller must hold the returned
    // object for as long as the card may open that picker.
    return TScopedWindow(QString::fromLatin1(Name), TListWindowFactory([Ids](const TListWindowInputs& In) {
                             return TWindow(new TEndingStub(In.Owner), [Ids] {
                                 // Fills both keys, the whole list under IDS and its first entry
                                 // under ID. One packaging with id 7 gives IDS = [7] and ID = 7;
                                 // an empty list gives ID = 0.
                                 return QVariantMap{{QStringLiteral("IDS"), QVariant::fromValue(Ids)},
                                                    {QStringLiteral("ID"), Ids.value(0)}};
                             });
                         }));
}

} // namespace

// The same new card is filled in twice, first ended by Cancel and then by OK. While it is open,
// its rows must be there on its own connection and absent on main; after it has ended, main
// decides.
TEST_F(GoodsCard, NewItemIsSeenOnlyAfterOkAndCancelLeavesNothing)
{
    const int unit = md->unit(QStringLiteral("opak."));
    // Has a unit other than item()'s default "szt.", so finding "opak." preset on the new card can
    // be put down to this item.
    item({.name = QStringLiteral("Najnowszy"), .unit = unit});
    const int g = group(QStringLiteral("Grupa nowego"));
    const int pack = kel::test::insertId(*main, QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Skrzynka')"));
    const int supplier = md->customer({.name = QStringLiteral("Dostawca nowego"), .supplier = true});
    // A new item is expected to get one CECHA row per definition, so the number is read from the
    // database and not fixed here. The check inside the card needs at least one definition to
    // exist.
    const int definitions = count(QStringLiteral("SELECT COUNT(*) FROM CECHA_DEFINICJA"));
    const auto picker = multiPicker("ShowListOpakowanieForm", {pack});

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const int log = lastLog();
        int id = 0;
        // Armed before the launcher is called, because that call returns only once the card has
        // ended. For the same reason the body may capture the loop's locals by reference.
        whenShown<TEditTowarForm>([&](TEditTowarForm& f) {
            // The id is known before OK: the TOWAR row already exists in the card's transaction,
            // which the first of the queries below confirms.
            id = f.GoodsId();
            EXPECT_EQ(f.windowTitle(), QStringLiteral("--nowa pozycja--"));
            // The unit comes from the newest committed goods item.
            EXPECT_EQ(f.cbJednostka->currentData().toInt(), unit);
            // The rate: today's basic one.
            EXPECT_EQ(f.cbVat->currentData().toInt(), md->vat23());
            TTabGridModel* groups = f.grdGrupy->Model();
            // Column 1 carries the check box; setting its check state does what a click on it
            // would.
            groups->setData(groups->index(rowOf(f.grdGrupy, g), 1), Qt::Checked, Qt::CheckStateRole);
            kel::test::processEvents();
            // The stub picker ends itself with OK, so this call comes back with the packaging
            // already chosen.
            f.actDodajOpakowanie->trigger();
            // The supplier link comes from the id passed to the launcher and the CECHA rows from
            // the card itself; only the group and the packaging were added by the steps above.
            const QString links[] = {QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = :ID"),
                                     QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_TOWAR = :ID"),
                                     QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :ID"),
                                     QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = :ID"),
                                     QStringLiteral("SELECT COUNT(*) FROM CECHA WHERE RODZAJ = 1 AND X_ELEMENT = :ID")};
            for (const QString& sql : links) {
                EXPECT_EQ(count(sql, {id}), 0) << sql.toStdString();
                // The same query on the two connections: 0 on main and more than 0 on the card's
                // proves that the rows are written but not committed.
                EXPECT_GT(value(*f.Connection(), sql, {id}).toInt(), 0) << sql.toStdString();
            }
            (ok ? f.btnOK : f.btnCancel)->click();
        });
        int newId = 0;
        // An id of 0 asks for a new item. The call blocks until the body has clicked a button,
        // returns true for OK and false for Cancel, and on OK leaves the new id in newId.
        EXPECT_EQ(ShowEditTowarForm(newId, nullptr, supplier, true, 0, QStringLiteral("Towar nowy"), nullptr), ok);
        // Had the body not run, id would still be 0 and the zero counts of the Cancel pass would
        // hold without proving anything.
        ASSERT_NE(id, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = :ID"), {id}), ok ? 1 : 0);
        // B_GLOWNA marks the main group. The test only ticks a group, so the card is expected to
        // make the single one ticked the main one by itself.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_TOWAR = :ID AND B_GLOWNA"), {id}),
                  ok ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :ID"), {id}), ok ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = :ID"), {id}), ok ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CECHA WHERE RODZAJ = 1 AND X_ELEMENT = :ID"), {id}),
                  ok ? definitions : 0);
        if (ok) {
            EXPECT_EQ(newId, id);
            EXPECT_EQ(count(QStringLiteral("SELECT X_JEDNOSTKAMIARY FROM TOWAR WHERE ID = :ID"), {id}), unit);
            // One entry for the whole creation: the group, packaging and supplier links add none
            // of their own. Nothing follows the dash because the item was given no symbol.
            EXPECT_EQ(logsAfter(log), QStringList{QStringLiteral("522 Utworzenie towaru \"Towar nowy - \"")});
        } else {
            EXPECT_EQ(logsAfter(log), QStringList{});
        }
    }
}

// Cancel goes first, on the same item that OK then saves. The title checked at the start of the
// second pass thus shows again that the cancelled name was not kept.
TEST_F(GoodsCard, ChangeAuditsAndGroupAuditsGoWithTheCardsTransaction)
{
    const int goods = item({.name = QStringLiteral("Audytowany"), .symbol = QStringLiteral("AUD-1"),
                                 .price = QStringLiteral("10.00")});
    const int g = group(QStringLiteral("Grupa audytu"));
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const int log = lastLog();
        TEditTowarForm* f = openCard(goods);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Audytowany [AUD-1]"));
        f->edtNazwa->setText(QStringLiteral("Audytowany 2"));
        f->edtCena->setText(QStringLiteral("12,50"));
        TTabGridModel* groups = f->grdGrupy->Model();
        groups->setData(groups->index(rowOf(f->grdGrupy, g), 1), Qt::Checked, Qt::CheckStateRole);
        kel::test::processEvents();
        (ok ? f->btnOK : f->btnCancel)->click();
        kel::test::processEvents();
        // No message may appear on either way out. On failure the comparison prints the text of
        // whatever was said.
        EXPECT_EQ(saidSoFar(), "");
        if (!ok) {
            // The group was ticked before Cancel, so an audit of that tick kept outside the card's
            // transaction would show up here.
            EXPECT_EQ(logsAfter(log), QStringList{});
            EXPECT_EQ(value(*main, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {goods}).toString(),
                      QStringLiteral("Audytowany"));
            continue;
        }
        // Three separate entries for one save, in this order, and the group's entry carries the
        // new name as well.
        EXPECT_EQ(logsAfter(log),
                  (QStringList{QStringLiteral("523 Modyfikacja towaru Audytowany 2 [AUD-1] - przyporządkowanie do grupy Grupa audytu"),
                               QStringLiteral("523 Modyfikacja towaru Audytowany 2 [AUD-1] - zmiana podstawowych danych"),
                               QStringLiteral("523 Modyfikacja towaru Audytowany 2 [AUD-1] - zmiana cen")}));
        // The price was typed with a decimal comma, "12,50", and is stored as 12.50.
        EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT CENA FROM TOWAR WHERE ID = :ID"), {goods}),
                  QStringLiteral("12.50"));
        // A price given, no currency chosen: the card takes PLN.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR T JOIN WALUTA W ON W.ID = T.X_WALUTA "
                                       "WHERE T.ID = :ID AND W.NAZWA = 'PLN'"),
                        {goods}),
                  count(QStringLiteral("SELECT COUNT(*) FROM WALUTA WHERE NAZWA = 'PLN'")) > 0 ? 1 : 0);
    }
}

TEST_F(GoodsCard, ChecksOfOkComeInTheirOrderAndKeepTheCardOpen)
{
    // Switches on the checks that tie the VAT rate to the PKWiU, which the first two steps below
    // rely on. It is set before the card opens.
    MirtValues.B_VatWgPKWIU = true;
    const int basic = md->vatRate(QStringLiteral("23"), QStringLiteral("23% podstawowa"));
    kel::test::exec(*main, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = true WHERE ID = :ID"), {basic});
    const int reduced = md->vatRate(QStringLiteral("8"), QStringLiteral("8% obniżona"));
    const int other = item({.name = QStringLiteral("Wzorzec"), .symbol = QStringLiteral("WZ-ORD")});
    // Gives the other item the external name, size and goods code that the card is about to
    // repeat, so that the uniqueness checks have something to collide with.
    kel::test::exec(*main, QStringLiteral("UPDATE TOWAR SET SHOPER_1 = 'Koszula', SHOPER_2 = '', SHOPER_3 = 'L', "
                                          "KODTOWARU = 'KT-ORD' WHERE ID = :ID"),
                    {other});
    const int goods = item({.name = QStringLiteral("Sprawdzany"), .symbol = QStringLiteral("SP-ORD"), .vat = basic,
                                 .price = QStringLiteral("10.00")});
    TEditTowarForm* f = openCard(goods);
    ASSERT_TRUE(f);
    // Selects by the id stored with the entry, not by its text or position.
    auto choose = [](QComboBox* combo, int id) { combo->setCurrentIndex(combo->findData(id)); };
    // The wrong entries are all put in before the first OK. Each click must then report just the
    // earliest one still standing, which is what proves the order: a check that ran too soon would
    // show its own message instead.
    f->edtPKWiU->setText(QStringLiteral("10.71"));
    f->edtShoperNazwa->setText(QStringLiteral("Koszula"));
    f->edtShoperRozmiar->setText(QStringLiteral("L"));
    f->edtKodTowaru->setText(QStringLiteral("KT-ORD"));
    f->chkMinimalny->setChecked(true);
    f->edtStanMinimalny->setText(QStringLiteral("-1"));
    f->chkMaksymalny->setChecked(true);
    f->edtStanMaksymalny->setText(QStringLiteral("-2"));
    // Differs from the other item's "WZ-ORD" only in case and must still be refused as not unique.
    f->edtSymbol->setText(QStringLiteral("wz-ord"));
    f->chkNarzut->setChecked(true);
    // Stays wrong through all the steps, since an oversized markup leads to a question at the very
    // end and not to a refusal.
    f->edtNarzut->setText(QStringLiteral("99999999999"));

    // One refusal: the message expected, the repair that clears the way to the next check, and the
    // tab the card must turn to. The first repair also sets up the second refusal: it picks the
    // reduced rate and clears the PKWiU, which is the opposite mismatch, and the second repair
    // goes back to the basic rate.
    struct Step {
        QString message;
        std::function<void()> mend;
        QWidget* page;
    } steps[] = {
        {QStringLiteral("Nieprawidłowa stawka vat dla towaru z określonym PKWiU.\r\nWybierz stawkę inną niż podstawowa."),
         [&] { choose(f->cbVat, reduced); f->edtPKWiU->clear(); }, f->tsDane},
        {QStringLiteral("Nieprawidłowa stawka vat dla towaru bez określonego PKWiU.\r\nWybierz stawkę podstawową."),
         [&] { choose(f->cbVat, basic); }, f->tsDane},
        {QStringLiteral("Wprowadź inne określenie towaru dla towaru w systemie zewnętrznym. Takie określenie towaru juz "
                        "istnieje w systemie."),
         [&] { f->edtShoperRozmiar->setText(QStringLiteral("XL")); }, f->tsDane},
        {QStringLiteral("Podany kod towaru już istnieje w systemie.\r\nWprowadż inny kod towaru."),
         [&] { f->edtKodTowaru->setText(QStringLiteral("KT-ORD-2")); }, f->tsDane},
        {QStringLiteral("Błędnie określony stan minimalny towaru w magazynie"),
         [&] { f->edtStanMinimalny->setText(QStringLiteral("5")); }, f->tsStany},
        {QStringLiteral("Błędnie określony stan maksymalny towaru w magazynie"),
         [&] { f->edtStanMaksymalny->setText(QStringLiteral("50")); }, f->tsStany},
        {QStringLiteral("Symbol towaru nie jest unikalny"), [&] { f->edtSymbol->setText(QStringLiteral("SP-ORD-2")); },
         f->tsDane},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message.toStdString());
        // Cleared for each attempt, so that a count of 1 means this click alone gave one message
        // and stopped there.
        recorder().clear();
        f->btnOK->click();
        kel::test::processEvents();
        // Fatal, because the lines below read the last message and the later steps make no sense
        // once the order is broken.
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), s.message);
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_TRUE(f->isVisible());
        // The card must bring up the tab with the wrong entry: the two stock limits lead to
        // tsStany, and the symbol after them leads back to tsDane.
        EXPECT_EQ(f->pcMain->currentWidget(), s.page);
        // Read on main: a refused OK must not have committed any of the edits.
        EXPECT_EQ(value(*main, QStringLiteral("SELECT SYMBOL FROM TOWAR WHERE ID = :ID"), {goods}).toString(),
                  QStringLiteral("SP-ORD"));
        s.mend();
    }
    // A markup too large: "No" keeps the save with NARZUT 0 and no price A.
    recorder().clear();
    // The answer has to be lined up before the click, because the question comes up while the
    // click is being handled.
    recorder().answer(ModalResult::No);
    f->btnOK->click();
    kel::test::processEvents();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), kel::goods::MarkupQuestion());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT NARZUT FROM TOWAR WHERE ID = :ID"), {goods}), QStringLiteral("0"));
    // The item began with the price 10.00, so this shows the save taking it away. The helper gives
    // the word NULL for a null column.
    EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT CENA FROM TOWAR WHERE ID = :ID"), {goods}), QStringLiteral("NULL"));
    // The repaired value "5" has reached the database, shown with the column's four decimals; the
    // symbol below shows the same for the last repair.
    EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT STAN_MINIMALNY FROM TOWAR WHERE ID = :ID"), {goods}),
              QStringLiteral("5.0000"));
    EXPECT_EQ(value(*main, QStringLiteral("SELECT SYMBOL FROM TOWAR WHERE ID = :ID"), {goods}).toString(),
              QStringLiteral("SP-ORD-2"));
}

TEST_F(GoodsCard, ACopyKeepsTheSourcesSymbolUntilItIsChanged)
{
    const int source = item({.name = QStringLiteral("Oryginał"), .symbol = QStringLiteral("ORG-1")});
    // Both clicks happen within one showing of the card: the first is refused and leaves it open,
    // the second, with a new symbol, ends it.
    whenShown<TEditTowarForm>([&](TEditTowarForm& f) {
        EXPECT_EQ(f.edtSymbol->text(), QStringLiteral("ORG-1"));
        recorder().clear();
        f.btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Symbol towaru nie jest unikalny"));
        f.edtSymbol->setText(QStringLiteral("ORG-2"));
        f.btnOK->click();
    });
    EXPECT_TRUE(ShowEditTowarFormCopy(source, nullptr, nullptr));
    // The launcher does not give back the copy's id, so the copy is found by the name it kept and
    // its new symbol. The source still has ORG-1 and is not counted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE NAZWA = 'Oryginał' AND SYMBOL = 'ORG-2'")), 1);
}

TEST_F(GoodsCard, AServiceLosesPcbAndWeightAndHistoryLocksTheSerialFlag)
{
    const int goods = item({.name = QStringLiteral("Na usługę"), .symbol = QStringLiteral("USL-1")});
    // Both values are filled in first, so that finding them null after the save means the change
    // to a service removed them.
    kel::test::exec(*main, QStringLiteral("UPDATE TOWAR SET PCB = 12, WAGA_JM = 1.5 WHERE ID = :ID"), {goods});
    TEditTowarForm* f = openCard(goods);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->chkNumSer->isEnabled());
    // click() also sends clicked(), as the user's mouse would; setChecked() would send only
    // toggled().
    f->rbUsluga->click();
    EXPECT_TRUE(f->edtPcb->text().isEmpty());
    EXPECT_FALSE(f->chkNumSer->isEnabled());
    EXPECT_FALSE(f->chkMinimalny->isEnabled());
    f->btnOK->click();
    kel::test::processEvents();
    // Each nullable column is turned into text on its own, because joining a null with || would
    // make the whole result null. The leading 2 is what the service button stores in B_USLUGA.
    EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT B_USLUGA || ' ' || COALESCE(PCB::text, 'NULL') || ' ' || "
                                                    "COALESCE(WAGA_JM::text, 'NULL') FROM TOWAR WHERE ID = :ID"),
                              {goods}),
              QStringLiteral("2 NULL NULL"));

    // The counterpart of the first item, which had no receipt lines and whose serial flag could be
    // changed. A single receipt line is enough to lock it.
    const int moved = item({.name = QStringLiteral("Z historią"), .symbol = QStringLiteral("HIS-1")});
    const int pz = md->receipt({.warehouse = md->warehouse(QStringLiteral("Magazyn historii"))});
    md->receiptLine(pz, moved, QStringLiteral("1"));
    TEditTowarForm* h = openCard(moved);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->chkNumSer->isEnabled());
    h->btnCancel->click();
}

TEST_F(GoodsCard, CellChecksAndTheStockDoubleClick)
{
    const int goods = item({.name = QStringLiteral("Z opakowaniem"), .symbol = QStringLiteral("OPK-1")});
    const int pack = kel::test::insertId(*main, QStringLiteral("INSERT INTO OPAKOWANIE (NAZWA) VALUES ('Paleta')"));
    const int battery = kel::test::insertId(*main, QStringLiteral("INSERT INTO BATERIA (NAZWA, WAGA) VALUES ('R6', 0.02)"));
    kel::test::exec(*main, QStringLiteral("INSERT INTO TOWAR_X_OPAKOWANIE (X_TOWAR, X_OPAKOWANIE, WAGA, ILOSC) VALUES (:T, :O, 2, 1)"),
                    {goods, pack});
    kel::test::exec(*main, QStringLiteral("INSERT INTO TOWAR_X_BATERIA (X_TOWAR, X_BATERIA, ILOSC) VALUES (:T, :B, 2)"),
                    {goods, battery});
    const int empty = md->warehouse(QStringLiteral("Pusty magazyn"));
    const int full = md->warehouse(QStringLiteral("Pełny magazyn"));
    kel::test::exec(*main, QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) VALUES (:T, :M, 4)"),
                    {goods, full});

    TEditTowarForm* f = openCard(goods);
    ASSERT_TRUE(f);
    recorder().clear();
    TTabGridModel* packs = f->grdOpakowania->Model();
    // Column 1 is the weight. A zero is turned down by setData() itself, which returns false and
    // gives the message.
    EXPECT_FALSE(packs->setData(packs->index(0, 1), QStringLiteral("0"), Qt::EditRole));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadź prawidłową wagę opakowania."));
    EXPECT_TRUE(packs->setData(packs->index(0, 1), QStringLiteral("2,5"), Qt::EditRole));
    TTabGridModel* batteries = f->grdBaterie->Model();
    // In this grid the quantity is in column 3; it follows the same rule as the weight above.
    EXPECT_FALSE(batteries->setData(batteries->index(0, 3), QStringLiteral("0"), Qt::EditRole));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wprowadź prawidłową ilość bateri, akumulatorów."));
    kel::test::processEvents();
    // The accepted "2,5" is in the card's transaction at once, as 2.500. The grid shows the same
    // number with a comma and its unit, and main gets it only after OK, as the end of the test
    // checks.
    EXPECT_EQ(kel::test::text(*f->Connection(), QStringLiteral("SELECT WAGA FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :T"), {goods}),
              QStringLiteral("2.500"));
    EXPECT_EQ(packs->CellText(0, 1), QStringLiteral("2,500 kg"));
    EXPECT_EQ(count(QStringLiteral("SELECT ILOSC FROM TOWAR_X_BATERIA WHERE X_TOWAR = :T"), {goods}), 2);

    // Declared before the stub window, whose factory writes to both by reference.
    int opened = 0;
    TEditorInputs seen;
    TScopedWindow costs(QStringLiteral("ShowPZCostLotsOfGoods"), TEditorFactory([&](const TEditorInputs& In) {
                            ++opened;
                            seen = In;
                            return TWindow(new TEndingStub(In.Owner));
                        }));
    f->grdStany->Refresh(false);
    // This warehouse has no stock of the item, so a double click on it must open nothing. The next
    // one holds 4 and must open the cost window once.
    f->StockDoubleClick(rowOf(f->grdStany, empty));
    EXPECT_EQ(opened, 0);
    f->StockDoubleClick(rowOf(f->grdStany, full));
    EXPECT_EQ(opened, 1) << saidSoFar();
    // The window works on the card's connection, so it sees what the card has written but not yet
    // saved. It is also told the warehouse and the quantity of the row clicked.
    EXPECT_EQ(seen.Connection, f->Connection());
    EXPECT_EQ(seen.Values.value(QStringLiteral("WarehouseId")).toInt(), full);
    EXPECT_EQ(seen.Values.value(QStringLiteral("Quantity")).value<kel::Decimal>(), kel::Decimal(4));
    f->btnOK->click();
    kel::test::processEvents();
    EXPECT_EQ(kel::test::text(*main, QStringLiteral("SELECT WAGA FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = :T"), {goods}),
              QStringLiteral("2.500"));
}

// Each history of the toolbar follows its own right: the stock movement the
// warehouse documents list (401), the sales and purchase histories the
// lists of sales (101) and purchase (201) documents.
TEST_F(GoodsCard, EachHistoryActionFollowsItsOwnRight)
{
    const int goods = item({.name = QStringLiteral("Z historiami"), .symbol = QStringLiteral("HIS-2")});
    // One right held, and which of the three histories it must enable; the two others have to stay
    // disabled.
    struct Case {
        Right held;
        bool stock, sales, purchases;
    };
    const Case cases[] = {
        {Right::ViewWarehouseDocuments, true, false, false},
        {Right::ViewSalesDocuments, false, true, false},
        {Right::ViewPurchaseDocuments, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RightId(c.held));
        // A new user for each case, so that the rights of one case do not add to those of the
        // next.
        const int user = md->user(QStringLiteral("historie_%1").arg(RightId(c.held)));
        // The card itself opens with the right to change goods.
        for (Right r : {c.held, Right::ModifyGoods}) {
            // ModifyGoods comes up in every case, so from the second case on its PRAWA row is
            // already there; the conflict clause passes over it.
            kel::test::exec(*main,
                            QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:P, 'P', 'Test') "
                                           "ON CONFLICT (ID) DO NOTHING"),
                            {RightId(r)});
            kel::test::exec(*main,
                            QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :P)"),
                            {user, RightId(r)});
        }
        // Loaded after the inserts and before the card opens, so that the card decides by the
        // rights just granted.
        LoadPrawa();
        LoadPrawaUzytkownika();
        CurrentUserId = user;
        TEditTowarForm* f = openCard(goods);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->actObrotMagazynowy->isEnabled(), c.stock);
        EXPECT_EQ(f->actSprzedaz->isEnabled(), c.sales);
        EXPECT_EQ(f->actZakup->isEnabled(), c.purchases);
        f->btnCancel->click();
        kel::test::processEvents();
    }
    CurrentUserId = -1;
}

TEST_F(GoodsCard, ARefusedCustomerSymbolLeavesTheCardsOtherEditsForOk)
{
    const int goods = item({.name = QStringLiteral("Z symbolem"), .symbol = QStringLiteral("SYM-1")});
    const int customer = md->customer({.name = QStringLiteral("Klient symbolu"), .shortName = QStringLiteral("KS")});
    // The customer already has a symbol for this item, so the second one, entered below for the
    // same customer, has to be refused.
    kel::test::exec(*main, QStringLiteral("INSERT INTO SYMBOLTOWARU (X_TOWAR, X_FIRMA, SYMBOL) VALUES (:T, :F, 'S-1')"),
                    {goods, customer});
    TScopedWindow customers(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([customer](const TListWindowInputs& In) {
                                return TWindow(new TEndingStub(In.Owner),
                                               [customer] { return QVariantMap{{QStringLiteral("ID"), customer}}; });
                            }));
    TEditTowarForm* f = openCard(goods);
    ASSERT_TRUE(f);
    // An unsaved edit, there to show that the refused symbol does not cost the card its other
    // changes.
    f->edtNazwa->setText(QStringLiteral("Z symbolem zmieniony"));
    recorder().clear();
    // Armed before the action is triggered, since the action returns only after the dialog has
    // closed.
    whenShown<TEditSymbolTowaruForm>([&](TEditSymbolTowaruForm& d) {
        // The dialog shows the name as now typed on the card, not the one still stored.
        EXPECT_EQ(d.lblTowar->text(), QStringLiteral("Z symbolem zmieniony"));
        d.ChooseCustomer();
        EXPECT_EQ(d.edtOdbiorca->text(), QStringLiteral("KS"));
        d.edtSymbol->setText(QStringLiteral("S-2"));
        // setText() sends textChanged() but not textEdited(), so the signal of real typing is sent
        // by hand.
        emit d.edtSymbol->textEdited(QStringLiteral("S-2"));
        kel::test::grabToPng(&d, QStringLiteral("goods_symbol_dialog"));
        d.btnOK->click();
    });
    f->actDodajSymbol->trigger();
    // The dialog closes although the symbol is refused; the refusal reaches the user as a single
    // message, and the grid keeps its one row.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Symbol towaru dla klienta może być tylko jeden"));
    EXPECT_EQ(f->grdSymbole->Model()->rowCount(), 1);
    f->btnOK->click();
    kel::test::processEvents();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(value(*main, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {goods}).toString(),
              QStringLiteral("Z symbolem zmieniony"));
    // The symbols are joined into one string, so a second row would show as a longer text and fail
    // the comparison.
    EXPECT_EQ(value(*main, QStringLiteral("SELECT string_agg(SYMBOL, ',') FROM SYMBOLTOWARU WHERE X_TOWAR = :ID"), {goods})
                  .toString(),
              QStringLiteral("S-1"));
}

TEST_F(GoodsCard, ADeleteOnMainOfARowTheCardHoldsEndsWithinTheLockTimeout)
{
    const int goods = item({.name = QStringLiteral("Zablokowany"), .symbol = QStringLiteral("LCK-1")});
    const int supplier = md->customer({.name = QStringLiteral("Dostawca blokady"), .supplier = true});
    TEditTowarForm* f = openCard(goods);
    ASSERT_TRUE(f);
    // A link row written by the card holds the goods row against a delete.
    ASSERT_TRUE(kel::goods::AddSupplier(*f->Connection(), goods, supplier));
    recorder().clear();
    QElapsedTimer t;
    t.start();
    // Card and delete share this one thread, so the card cannot let go of its lock while the
    // statement waits. Only the lock timeout can end the wait; without it the program would hang
    // here.
    EXPECT_FALSE(DM->ExecSQLParamsOn(QStringLiteral("DELETE FROM TOWAR WHERE ID = :ID"), {goods}, *main));
    // Five seconds on top of the timeout, to allow for a slow machine.
    EXPECT_LT(t.elapsed(), MainLockTimeoutMs + 5000);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(kel::db::Connection::LockNotAvailableMessage()));
    f->btnCancel->click();
    kel::test::processEvents();
    // The delete must not have taken effect later either, once Cancel had released the lock.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = :ID"), {goods}), 1);
}

TEST_F(GoodsCard, PickerGivesTheBareNameAndMakesNewGoods)
{
    const int plain = item({.name = QStringLiteral("Bez symbolu ZQX"), .symbol = QString()});
    // Matches the filter as well, but its id is passed to the picker as the one to leave out, so
    // the list must show only the other item.
    const int left = item({.name = QStringLiteral("Pominięty ZQX"), .symbol = QStringLiteral("P")});
    whenShown<TSelectTowarForm>([&](TSelectTowarForm& p) {
        // The filter is set before the list is opened, so that the query already runs with it.
        p.SetParam(QStringLiteral("FILTER"), QStringLiteral("ZQX"));
        p.OpenList();
        QStringList names;
        for (int r = 0; r < p.QList->rowCount(); ++r)
            names << p.QList->value(r, QStringLiteral("nazwa")).toString();
        EXPECT_EQ(names, QStringList{QStringLiteral("Bez symbolu ZQX")});
        kel::test::grabToPng(&p, QStringLiteral("goods_picker"));
        p.GridListaViewTable->setCurrentIndex(p.QList->index(0, p.QList->fieldIndex(QStringLiteral("nazwa"))));
        p.btnOK->click();
    });
    QString text;
    EXPECT_EQ(ShowSelectTowarForm(nullptr, left, false, text), plain);
    // With no symbol the text is the name alone, without brackets. The second half of the test has
    // the other form, the name followed by [NW-ZQX].
    EXPECT_EQ(text, QStringLiteral("Bez symbolu ZQX"));

    // "Nowy towar lub usługa" opens the card for a new item; the picker then stands on it.
    int made = 0;
    whenShown<TSelectTowarForm>([&](TSelectTowarForm& p) {
        // Armed from inside the picker's own body: the action below opens the card and returns
        // only when it has ended, so the wait for the card must be in place by then.
        whenShown<TEditTowarForm>([&](TEditTowarForm& f) {
            made = f.GoodsId();
            f.edtNazwa->setText(QStringLiteral("Nowy z wyboru ZQX"));
            f.edtSymbol->setText(QStringLiteral("NW-ZQX"));
            f.btnOK->click();
        });
        p.actDodaj->trigger();
        // The picker must have read its list again and moved to the item the card has just saved.
        EXPECT_EQ(p.CurrentId(), made);
        p.btnOK->click();
    });
    EXPECT_EQ(ShowSelectTowarForm(nullptr, 0, false, text), made);
    // Had neither body run, both sides of the comparison above could be 0.
    EXPECT_NE(made, 0);
    EXPECT_EQ(text, QStringLiteral("Nowy z wyboru ZQX [NW-ZQX]"));
}

TEST_F(GoodsCard, CollectiveCodesOfANewItemGoWithItsCard)
{
    whenShown<TEditTowarForm>([&](TEditTowarForm& f) {
        // Uses the card's connection because the new goods row exists only there until OK. The
        // list is a local of this body and so is gone before the card is.
        TListKodZbiorczyForm list(&f, f.Connection(), f.GoodsId());
        // Stands in for the entry dialog: it fills in the code and the quantity, and returns true
        // as OK would.
        list.SetCodeDialog([](QWidget*, QString& Code, kel::Decimal& Quantity) {
            Code = QStringLiteral("KZ-NOWY-12");
            Quantity = kel::Decimal(12);
            return true;
        });
        // Shown without a modal loop, so the calls below act on the list directly.
        list.show();
        kel::test::processEvents();
        list.NewCode();
        EXPECT_EQ(list.QList->rowCount(), 1);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Kody zbiorcze [Nowy z kodem]"));
        kel::test::grabToPng(&list, QStringLiteral("goods_collective_codes"));
        // Lined up beforehand, because DeleteCode() asks its question before it returns.
        recorder().answer(ModalResult::Yes);
        list.DeleteCode();
        EXPECT_EQ(list.QList->rowCount(), 0);
        // With the last row gone there is nothing to edit or delete, and the name between the
        // brackets of the title goes too.
        EXPECT_FALSE(list.actEdytuj->isEnabled());
        EXPECT_FALSE(list.actUsun->isEnabled());
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Kody zbiorcze []"));
        // A code is made again so that Cancel has a pending row to undo; otherwise the count of 0
        // at the end would prove nothing.
        list.NewCode();
        list.close();
        f.btnCancel->click();
    });
    int id = 0;
    EXPECT_FALSE(ShowEditTowarForm(id, nullptr, 0, true, 0, QStringLiteral("Nowy z kodem"), nullptr));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KODZBIORCZY WHERE KOD = 'KZ-NOWY-12'")), 0);
}

TEST_F(GoodsCard, DataAndPriceTabsAsShown)
{
    const int goods = item({.name = QStringLiteral("Wkręt do drewna ocynkowany 4×40 mm, opakowanie 200 szt."),
                                 .symbol = QStringLiteral("WKR-440"), .purchasePrice = QStringLiteral("1234.5"),
                                 .price = QStringLiteral("19.99")});
    TEditTowarForm* f = openCard(goods);
    ASSERT_TRUE(f);
    // A fixed size keeps the saved pictures comparable from run to run.
    f->resize(820, 700);
    kel::test::processEvents();
    kel::test::grabToPng(f, QStringLiteral("goods_card_data"));
    f->pcMain->setCurrentWidget(f->tsCeny);
    f->chkNarzut->setChecked(true);
    // The text is made by the edit's own formatter, so the picture shows a markup above a thousand
    // as the program writes it.
    f->edtNarzut->setText(TMarkupEdit::FormatMarkup(1250));
    kel::test::processEvents();
    kel::test::grabToPng(f, QStringLiteral("goods_card_prices"));
    // 1234.5 appears with two decimals, a comma and a no-break space between the thousands; an
    // ordinary space would fail here.
    EXPECT_EQ(f->edtCenaZakupu->text(), QStringLiteral("1\u00A0234,50"));
    // While the markup is switched on, the price cannot be typed by hand.
    EXPECT_FALSE(f->edtCena->isEnabled());
    f->pcMain->setCurrentWidget(f->tsGrupy);
    kel::test::processEvents();
    kel::test::grabToPng(f, QStringLiteral("goods_card_groups"));
    f->btnCancel->click();
}

TEST_F(GoodsCard, AMarkupThatIsNoNumberBringsThePriceTabBack)
{
    const int goods = item({.name = QStringLiteral("Z narzutem"), .symbol = QStringLiteral("NRZ-1")});
    TEditTowarForm* f = openCard(goods);
    ASSERT_TRUE(f);
    f->show();
    // Focus changes take effect only in an active window, and the rest of the test depends on the
    // markup field getting and losing focus.
    f->activateWindow();
    kel::test::processEvents(30);
    f->pcMain->setCurrentWidget(f->tsCeny);
    f->chkNarzut->setChecked(true);
    kel::test::processEvents();
    f->edtNarzut->setFocus(Qt::TabFocusReason);
    kel::test::processEvents();
    recorder().clear();
    f->edtNarzut->setText(QStringLiteral("abc"));  // pasted
    // Leaving the field sets off the check of its text.
    f->edtSymbolProducenta->setFocus(Qt::TabFocusReason);
    kel::test::processEvents();
    // Exactly one error: bringing the focus back to the field must not set off the check again.
    ASSERT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u) << saidSoFar();
    EXPECT_EQ(recorder().last().text(), TMarkupEdit::InvalidNumberMessage());
    EXPECT_EQ(f->pcMain->currentWidget(), f->tsCeny);
    EXPECT_TRUE(f->edtNarzut->hasFocus());
    f->btnCancel->click();
}
