/*
 * Exercises what the windows have in common: required controls, the connection of their queries,
 * modal showing, refreshing of callers, reuse of an open window, and the detail and report dialogs
 * built on them. Much of it happens when a window is destroyed, so many tests put the window in an
 * inner scope and check after its end. Questions to the user are answered from a queue in the
 * recorder, filled before the window is shown. The main form, the floating flag and the registry
 * keys outlive a single test, so the tests that use them reset what they depend on.
 */
#include "FormsFixture.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "platform/db/QueryModel.h"
#include "ui/BaseDetailForm.h"
#include "ui/BaseForm.h"
#include "ui/BaseRaportParamForm.h"
#include "ui/GridLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using kel::test::recorder;
using kel::ui::ModalResult;

namespace {

class BaseForm : public FormsFixture {};

// Vetoes being shown modally, which the base asks about through CanShowModal before it opens the
// window.
class TRefusingForm : public TBaseForm {
public:
    using TBaseForm::TBaseForm;
    // The answer goes back through the reference; there is no return value to set.
    void CanShowModal(bool& Allow) override { Allow = false; }
};

// This class and the next differ in nothing but their type. Q_OBJECT gives each its own
// meta-object, without which className() would name a base class for both. Having such classes in
// a .cpp is why the .moc file is included at the end.
class TSampleListWindow : public TBaseForm {
    Q_OBJECT
public:
    using TBaseForm::TBaseForm;
};

class TOtherWindow : public TBaseForm {
    Q_OBJECT
public:
    using TBaseForm::TBaseForm;
};

} // namespace

TEST_F(BaseForm, CheckControlsStopsAtTheFirstEmptyControlAndRefusesOtherKinds)
{
    TBaseForm f(nullptr, conn.get());
    auto* name = new QLineEdit(&f);
    auto* kind = new QComboBox(&f);
    kind->addItems({QStringLiteral("Towar"), QStringLiteral("Usługa")});
    // A combo box selects its first item when items are added to an empty one, so the choice has
    // to be taken back for the control to count as empty.
    kind->setCurrentIndex(-1);
    auto* flag = new QCheckBox(&f);
    f.RequiredFields().Add(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), name);
    f.RequiredFields().Add(QStringLiteral("RODZAJ"), QStringLiteral("Rodzaj"), kind);
    f.RequiredFields().Add(QStringLiteral("B_AKTYWNY"), QStringLiteral("Aktywny"), flag);
    // Registering a control colours its background at once, before the window is shown.
    EXPECT_EQ(name->palette().color(QPalette::Base), RequiredFieldColour());
    // The window has to be active, or the refused control could not receive the focus that is
    // checked below.
    showActive(&f);

    EXPECT_FALSE(f.RequiredFields().CheckControls());
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Nazwa” musi być wypełnione"));
    EXPECT_EQ(QApplication::focusWidget(), name);
    // With the name filled, the check gets past the first entry and stops at the second.
    name->setText(QStringLiteral("x"));
    EXPECT_FALSE(f.RequiredFields().CheckControls());
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Rodzaj” musi być wypełnione"));
    kind->setCurrentIndex(1);
    EXPECT_FALSE(f.RequiredFields().CheckControls()) << "a check box is neither a text edit nor a combo box";
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Aktywny” musi być wypełnione"));
    // Three refused checks, three messages: a check stops at the first empty control and does not
    // report the rest.
    EXPECT_EQ(recorder().count(), 3u);
    EXPECT_EQ(f.RequiredFields().Count(), 3);
    // Entries are numbered from 0 in the order they were added.
    EXPECT_EQ(f.RequiredFields().GetEntry(1).Caption, QStringLiteral("Rodzaj"));
}

TEST_F(BaseForm, QueriesFollowTheConnectionTheWindowWasCreatedWith)
{
    // A second connection, to tell the two apart. It is declared before the windows and so is
    // destroyed after them, while a query made below still uses it.
    auto design = kel::test::openCompany();
    TBaseForm plain(nullptr);
    plain.SetEmbedded(false);
    // Create: a query bound at design time keeps its connection.
    TBaseForm bound(nullptr, 0, nullptr, nullptr);
    // Compares addresses: what matters is that it is the very same connection, not an equal one.
    EXPECT_EQ(&bound.CreateQuery(QStringLiteral("SELECT 1"), design.get())->connection(), design.get());
    // CreateWithConnection: every query moves to the window's connection.
    TBaseForm moved(nullptr, conn.get());
    // The connection passed here loses to the window's own; the next line passes none and ends up
    // at the same place.
    EXPECT_EQ(&moved.CreateQuery(QStringLiteral("SELECT 1"), design.get())->connection(), conn.get());
    EXPECT_EQ(&moved.CreateQuery(QStringLiteral("SELECT 1"))->connection(), conn.get());
}

TEST_F(BaseForm, AWindowThatRefusesModalShowingReturnsZero)
{
    TRefusingForm f(nullptr, conn.get());
    // Returns at once without waiting for the window to be closed, so no helper is needed to end
    // it.
    EXPECT_EQ(f.ShowModal(), 0);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(BaseForm, CallerQueriesAreRefreshedInPlaceOrOnTheirId)
{
    const int a = insertTowar(QStringLiteral("A"), QStringLiteral("A"));
    const int b = insertTowar(QStringLiteral("B"), QStringLiteral("B"));
    const int c = insertTowar(QStringLiteral("C"), QStringLiteral("C"));
    kel::db::QueryModel m1(*conn), m2(*conn);
    // The two lists run in opposite orders, so a new row shifts them differently.
    m1.setSql(QStringLiteral("SELECT ID, NAZWA FROM T_TOWAR ORDER BY NAZWA"));
    m2.setSql(QStringLiteral("SELECT ID, NAZWA FROM T_TOWAR ORDER BY NAZWA DESC"));
    QTableView inPlace, onId;
    inPlace.setModel(&m1);
    onId.setModel(&m2);
    // Starting points: the first view stands on B, the second on A, which is not the record it
    // will be sent to.
    LocateRecord(&inPlace, QStringLiteral("id"), b);
    LocateRecord(&onId, QStringLiteral("id"), a);
    {
        TBaseForm f(nullptr, conn.get());
        f.CallerQueries().Add(&inPlace, 0);
        f.CallerQueries().Add(&onId, c);
        EXPECT_EQ(f.CallerQueries().Get(1), &onId);
        // An index past the last caller gives a null pointer.
        EXPECT_EQ(f.CallerQueries().Get(2), nullptr);
        // A new row sorts in before the current ones.
        insertTowar(QStringLiteral("AA"), QStringLiteral("AA"));
    }
    // Four rows prove the reload. The first list is now A, AA, B, C, so B has moved from row 1 to
    // row 2 and the view must follow it. The second is C, B, AA, A, and its view has left A for C.
    EXPECT_EQ(m1.rowCount(), 4);
    EXPECT_EQ(inPlace.currentIndex().row(), 2);
    EXPECT_EQ(CurrentKeyValue(&inPlace, QStringLiteral("id")).toInt(), b) << "Tag 0 keeps the current record";
    EXPECT_EQ(CurrentKeyValue(&onId, QStringLiteral("id")).toInt(), c) << "a Tag puts the row on that id";
}

TEST_F(BaseForm, ARefreshErrorOfOneCallerDoesNotStopTheOthers)
{
    const int a = insertTowar(QStringLiteral("A"), QStringLiteral("A"));
    conn->exec(QStringLiteral("CREATE TABLE T_ZNIKA (ID int)"));
    kel::db::QueryModel gone(*conn), good(*conn);
    gone.setSql(QStringLiteral("SELECT ID FROM T_ZNIKA"));
    good.setSql(QStringLiteral("SELECT ID, NAZWA FROM T_TOWAR"));
    QTableView goneView, goodView;
    goneView.setModel(&gone);
    goodView.setModel(&good);
    {
        TBaseForm f(nullptr, conn.get());
        // Registered ahead of the healthy caller, so that refreshing in this order meets the error
        // first.
        f.CallerQueries().Add(&goneView, 0);
        f.CallerQueries().Add(&goodView, a);
        // The models keep the rows they have already read, so the missing table shows up when the
        // window ends and they are reloaded.
        conn->exec(QStringLiteral("DROP TABLE T_ZNIKA; UPDATE T_TOWAR SET NAZWA = 'nowa'"));
    }
    EXPECT_EQ(good.value(0, QStringLiteral("nazwa")).toString(), QStringLiteral("nowa"));
}

TEST_F(BaseForm, ASecondWindowOfAClassRestoresTheFirst)
{
    QWidget main;
    main.resize(200, 600);
    // The main form is a global that points at a local widget here, so it has to be reset before
    // this test returns.
    SetMainForm(&main);
    main.show();
    auto* first = new TSampleListWindow(&main, conn.get());
    first->setWindowTitle(QStringLiteral("Towary"));
    first->show();
    // An unusual place and size, easy to recognise when another window takes it over.
    first->setGeometry(300, 100, 400, 300);
    // An open window of another class must not be mistaken for an earlier copy of the list.
    auto* other = new TOtherWindow(&main, conn.get());
    other->show();

    // Docked: restored at once, nothing asked.
    FloatingWindows = false;
    // The new window deletes itself, and the guarded pointer turns null when it does.
    QPointer<TSampleListWindow> second = new TSampleListWindow(&main, conn.get());
    second->setWindowTitle(QStringLiteral("Towary"));
    second->show();
    // When show() returns the window is hidden but still exists. It is freed once events are
    // processed, so code that has just called show() can go on using its pointer for the moment.
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(recorder().count(), 0u);
    kel::test::processEvents();
    EXPECT_TRUE(second.isNull()) << "the new window ends";

    // Floating: the user is asked; No opens a new window.
    FloatingWindows = true;
    // Drops the stored settings, so that a remembered choice cannot answer in place of the user.
    DeleteRegKey(KelSettingsKey);
    // Has to be queued before show(), which asks the question while it runs.
    recorder().answer(ModalResult::No);
    QPointer<TSampleListWindow> third = new TSampleListWindow(&main, conn.get());
    third->setWindowTitle(QStringLiteral("Towary"));
    third->show();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Okno „Towary” jest już otwarte.\r\nCzy chcesz je przywrócić [Tak] czy otworzyć nowe [Nie]?"));
    EXPECT_EQ(recorder().last().request.width, 350);
    EXPECT_EQ(recorder().last().request.height, 150);
    EXPECT_EQ(recorder().last().request.rememberCaption,
              QStringLiteral("Zawsze przywracja okno jeśli jest już otwarte"));
    EXPECT_TRUE(third->isVisible());
    // Yes restores: the new one takes the old one's place and goes.
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    // Two windows of the class are open by now, so two answers are made ready. One that is not
    // used is drained at the end.
    recorder().answer(ModalResult::Yes);
    QPointer<TSampleListWindow> fourth = new TSampleListWindow(&main, conn.get());
    fourth->show();
    EXPECT_FALSE(fourth->isVisible());
    EXPECT_EQ(fourth->geometry(), first->geometry());
    kel::test::processEvents();
    EXPECT_TRUE(fourth.isNull());
    FloatingWindows = false;
    // The windows go first, then the global pointer is cleared, and the local main widget is
    // destroyed last, at the end of the test.
    delete third;
    delete first;
    delete other;
    SetMainForm(nullptr);
    // Showing an empty request uses up one queued answer; a leftover would otherwise reply to a
    // question of a later test.
    while (recorder().pendingAnswers() > 0)
        recorder().show(kel::ui::DialogRequest{});
}

TEST_F(BaseForm, ADetailWindowFreesOnlyItsPrivateConnection)
{
    TDM dm;
    dm.ConnectMain(kel::test::companyDatabase());
    // release() gives up the smart pointer's ownership, so the detail window becomes the one to
    // free the connection. The guarded pointer just watches.
    QPointer<kel::db::Connection> priv = kel::test::openCompany().release();
    {
        TBaseDetailForm d(nullptr, false, priv, false, 10, 20);
        EXPECT_TRUE(d.OwnsConnection());
        EXPECT_EQ(d.Connection(), priv.data());
        EXPECT_EQ(d.pos(), QPoint(10, 20));
    }
    EXPECT_TRUE(priv.isNull()) << "the private connection is closed and freed";
    {
        // The same kind of window, now embedded and on the main connection, which others still
        // need after it is gone.
        TBaseDetailForm d(nullptr, true, dm.MirtConnection, false, -1, -1);
        EXPECT_TRUE(d.Embedded());
    }
    EXPECT_TRUE(dm.MirtConnection->isOpen()) << "the main connection is never disconnected";
}

TEST_F(BaseForm, ReportParametersAreRememberedPerDialog)
{
    // The last part of the key is the name given to the constructor, so dialogs with different
    // names remember their parameters separately.
    const QString key = QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\RaportSprzedazyParamForm");
    DeleteRegKey(key);
    {
        TBaseRaportParamForm f(nullptr, QStringLiteral("RaportSprzedazyParamForm"));
        EXPECT_EQ(f.RegistryKey(), key);
        EXPECT_EQ(f.btnOK->text(), QStringLiteral("Wykonaj"));
        // The period ends at noon here on purpose: the dialog works with whole days and gives the
        // end back as 23:59:59.
        f.SetParams(QStringLiteral("Raport sprzedaży"), QDateTime(QDate(2017, 3, 1), QTime(0, 0)),
                    QDateTime(QDate(2017, 3, 31), QTime(12, 0)));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Raport sprzedaży"));
        // Chooses the free interval, which is what makes Rodzaj() report orInterval after the OK.
        f.OkresPanel->SetCOkresChecked(true);
        showActive(&f);
        kel::test::grabToPng(&f, QStringLiteral("RaportParamForm"));
        f.btnOK->click();
        EXPECT_EQ(f.ModalResult(), mrOk);
        EXPECT_EQ(f.Rodzaj(), orInterval);
        EXPECT_EQ(f.DateFrom(), QDateTime(QDate(2017, 3, 1), QTime(0, 0)));
        EXPECT_EQ(f.DateTo(), QDateTime(QDate(2017, 3, 31), QTime(23, 59, 59)));
        EXPECT_FALSE(f.NoPeriod());
    }
    // A new dialog with the same name, made after the first is gone, can know the period just from
    // the registry.
    TBaseRaportParamForm g(nullptr, QStringLiteral("RaportSprzedazyParamForm"));
    // Null dates stand for "no suggestion" and must not overwrite what was remembered.
    g.SetParams(QStringLiteral("Raport"), QDateTime(), QDateTime());
    EXPECT_TRUE(g.OkresPanel->COkresChecked());
    EXPECT_EQ(g.OkresPanel->CDataOdValue(), QDate(2017, 3, 1)) << "zero dates leave the remembered period";
    EXPECT_EQ(g.OkresPanel->PeriodEnd(), QDateTime(QDate(2017, 3, 31), QTime(23, 59, 59)));
}

#include "BaseFormTest.moc"
