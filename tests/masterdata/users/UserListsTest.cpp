/*
 * Exercises the list windows for user accounts, rights groups and rights against the test
 * database, then reads the tables back with SQL to confirm what was stored. A test puts a list on
 * screen with show(), moves its current row with locate(), queues an answer for the coming
 * question in the recorder and calls the window's own method. Editors that open modally are driven
 * by whenModal, which has to be armed before the call that opens them, because that call returns
 * only after the editor closes. The shown list is kept in the fixture, so locate() and the
 * clean-up act on the window last passed to show().
 */
#include "masterdata/common/MasterGrid.h"
#include "masterdata/users/EditGrupaPraw.h"
#include "masterdata/users/EditUzytkownik.h"
#include "masterdata/users/ListGrupaPraw.h"
#include "masterdata/users/ListPrawa.h"
#include "masterdata/users/ListUzytkownik.h"
#include "masterdata/users/UserWindows.h"

#include "platform/db/QueryModel.h"
#include "tests/masterdata/users/UsersFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/GridLook.h"
#include "ui/launchers/WindowRegistry.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

using namespace kel::test;

namespace {

// Keeps the window under test and deletes it in TearDown, so a test creates its form with new and
// a null parent and leaves it to the fixture, even when an ASSERT ends the test early.
class UserLists : public UsersFixture {
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        // GTEST_SKIP in the base leaves only the base's SetUp. Without this check the next
        // statement would dereference db, which is still null when there is no cluster.
        if (IsSkipped())
            return;
        // The insert runs before each test, so it must tolerate the row being there already. On a
        // conflict the existing row is left as it is, including its B_AKTYWNY value.
        exec(*db, QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (0, 'System', true) "
                                 "ON CONFLICT (ID) DO NOTHING"));
        RegisterUserWindows();
    }
    void TearDown() override
    {
        // The list goes before the base TearDown, which flushes deferred deletions, so objects
        // that the window releases with deleteLater are gone too. After a skipped test the pointer
        // is null and delete does nothing.
        delete list.data();
        UsersFixture::TearDown();
    }
    // Returns the concrete form type for the test to use, while the fixture keeps the same window
    // through its base type. Events are processed before returning so that the show has been
    // handled when the test looks at rows.
    template <class Form>
    Form* show(Form* F)
    {
        list = F;
        F->show();
        processEvents();
        return F;
    }
    // Works on the window given to show(), so it must not be called earlier. Tests assert on the
    // result, because the actions called next apply to whichever row is current.
    bool locate(int Id) { return LocateRecord(list->GridListaViewTable, QStringLiteral("ID"), Id); }

    // A QPointer turns null if the window is destroyed on its own, which keeps TearDown from
    // deleting it twice.
    QPointer<TBaseListForm> list;
};

} // namespace

TEST_F(UserLists, SystemAccountsAreNeverDeletedAndTheAdministratorNeverDeactivated)
{
    auto* users = show(new TListUzytkownikForm(nullptr, lmBrowse, 0));
    struct Case {
        int id;
        bool canDelete, canDeactivate;
    };
    // The two built-in accounts differ in one point: neither can be deleted, but 0 may be
    // deactivated while -1 may not.
    for (const Case& c : {Case{-1, false, false}, Case{0, false, true}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(locate(c.id));
        users->UpdateActions();
        EXPECT_EQ(users->actUsun->isEnabled(), c.canDelete);
        EXPECT_EQ(users->actDeaktywuj->isVisible(), c.canDeactivate);
        EXPECT_TRUE(users->actEdytuj->isEnabled());
        // Cleared in each round, so that a count of one means the refusal was the only message and
        // no question came before it.
        recorder().clear();
        // Called directly although the action is disabled, which shows that the method itself
        // refuses and does not rely on the greyed button.
        users->Usun();
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można usunąć konta administratora systemu"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID"), {c.id}), 1);
    }
    // The system account with id 0 can be turned off and on again.
    ASSERT_TRUE(locate(0));
    // The answer is queued first because the question is asked inside Aktywuj. Each call uses up
    // its own answer, so the second change queues another.
    recorder().answer(kel::ui::ModalResult::Yes);
    users->Aktywuj(false);
    EXPECT_FALSE(value(*db, QStringLiteral("SELECT B_AKTYWNY FROM UZYTKOWNIK WHERE ID = 0")).toBool());
    recorder().answer(kel::ui::ModalResult::Yes);
    users->Aktywuj(true);
    EXPECT_TRUE(value(*db, QStringLiteral("SELECT B_AKTYWNY FROM UZYTKOWNIK WHERE ID = 0")).toBool());
    // The administrator stays active whatever is asked.
    ASSERT_TRUE(locate(-1));
    recorder().clear();
    users->Aktywuj(false);
    // No message at all means that the call gave up before asking. A question answered by default
    // would have been counted.
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(value(*db, QStringLiteral("SELECT B_AKTYWNY FROM UZYTKOWNIK WHERE ID = -1")).toBool());
}

TEST_F(UserLists, DeactivationGreysTheRowAndSwapsTheAction)
{
    const QString login = unique(QStringLiteral("aaa_szary"));
    const int id = user(login, QStringLiteral("Jan"), QStringLiteral("Szary"));
    auto* users = show(new TListUzytkownikForm(nullptr, lmBrowse, 0));
    ASSERT_TRUE(locate(id));
    users->UpdateActions();
    // An invalid QColor means the row has no colour of its own, as expected for the active account
    // that user() creates by default.
    EXPECT_FALSE(users->RowBackground(users->GridListaViewTable->currentIndex().row()).isValid());
    EXPECT_TRUE(users->actDeaktywuj->isVisible());
    EXPECT_FALSE(users->actAktywuj->isVisible());
    EXPECT_TRUE(users->actUsun->isEnabled());

    recorder().answer(kel::ui::ModalResult::Yes);
    users->Aktywuj(false);
    // The question names the person surname first: Jan Szary becomes "Szary Jan".
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Czy chcesz deaktywować użytkownika\r\nSzary Jan\r\n - nie będzie miał on dostępu do aplikacji"));
    EXPECT_FALSE(value(*db, QStringLiteral("SELECT B_AKTYWNY FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toBool());
    // The list has to stay on the same account after the change, since the colour check below
    // takes its row from the current index.
    EXPECT_EQ(users->CurrentId(), id);
    EXPECT_EQ(users->RowBackground(users->GridListaViewTable->currentIndex().row()), InactiveRowColour());
    EXPECT_TRUE(users->actAktywuj->isVisible());
    EXPECT_TRUE(users->actAktywuj->isEnabled());
    EXPECT_FALSE(users->actDeaktywuj->isVisible());
    // The grey is what the grid paints, in every cell of the row, once
    // the selection has moved away from it.
    const int greyRow = users->GridListaViewTable->currentIndex().row();
    ASSERT_TRUE(locate(-1));
    processEvents();
    // The viewport is grabbed, not the whole table, because visualRect gives viewport coordinates.
    // With the headers in the picture every sampled point would be shifted.
    const QImage painted = users->GridListaViewTable->viewport()->grab().toImage();
    for (int c = 0; c < users->QList->columnCount(); ++c) {
        if (users->GridListaViewTable->isColumnHidden(c))
            continue;
        const QRect cell = users->GridListaViewTable->visualRect(users->QList->index(greyRow, c));
        ASSERT_TRUE(cell.isValid()) << c;
        // The sample lies two pixels in from the right edge at mid-height, to keep clear of the
        // cell border. For a cell covering x 0 to 99, right() is 99 and the pixel read is 97.
        EXPECT_EQ(painted.pixelColor(cell.right() - 2, cell.center().y()).rgb(), InactiveRowColour().rgb())
            << c;
    }
    grabToPng(users, QStringLiteral("ListUzytkownik"));
    // The painting check left the administrator current, so the list must return to the grey
    // account before the next call.
    ASSERT_TRUE(locate(id));

    // "No" changes nothing.
    recorder().answer(kel::ui::ModalResult::No);
    users->Aktywuj(true);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy chcesz aktywować użytkownika\r\nSzary Jan"));
    EXPECT_FALSE(value(*db, QStringLiteral("SELECT B_AKTYWNY FROM UZYTKOWNIK WHERE ID = :ID"), {id}).toBool());
}

TEST_F(UserLists, NoListRowCarriesAPasswordAndTheFooterCountsTheAccounts)
{
    user(unique(QStringLiteral("tajny")), QStringLiteral("Jan"), QStringLiteral("Tajny"), QStringLiteral("Haslo-9"));
    auto* users = show(new TListUzytkownikForm(nullptr, lmBrowse, 0));
    // Looks at the field names of the query, hidden columns included, so merely hiding a password
    // column would not pass.
    for (int c = 0; c < users->QList->columnCount(); ++c)
        EXPECT_FALSE(users->QList->fieldName(c).toUpper().startsWith(QStringLiteral("HASLO"))) << c;
    QStringList shown;
    for (int c = 0; c < users->QList->columnCount(); ++c)
        if (!users->GridListaViewTable->isColumnHidden(c))
            shown << users->QList->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Login"), QStringLiteral("Nazwisko i imię"), QStringLiteral("Konto aktywne")}));
    // Compared with a fresh count and not a fixed number, because accounts committed by other
    // tests may still be in the table.
    EXPECT_EQ(users->lblPozycji->text(),
              QStringLiteral("pozycji: %1").arg(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK"))));
}

TEST_F(UserLists, ADeleteTheDatabaseRefusesLeavesTheAccount)
{
    const int free = user(unique(QStringLiteral("wolny")), QStringLiteral("Jan"), QStringLiteral("Wolny"));
    const int used = user(unique(QStringLiteral("zajety")), QStringLiteral("Jan"), QStringLiteral("Zajęty"));
    // A customer order names its user: the account cannot go.
    exec(*db, QStringLiteral("INSERT INTO ZMO (X_UZYTKOWNIK, X_ZM_STATUS) VALUES (:U, (SELECT MIN(ID) FROM ZM_STATUS))"),
         {used});
    auto* users = show(new TListUzytkownikForm(nullptr, lmBrowse, 0));
    ASSERT_TRUE(locate(used));
    recorder().answer(kel::ui::ModalResult::Yes);
    users->Usun();
    // The first message is the question and the last one the error that follows the failed delete.
    // The question starts with the focus on No.
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy usunąć konto wybranego użytkownika?"));
    EXPECT_FALSE(recorder().messages().front().request.focusYes);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID"), {used}), 1);
    // The same steps succeed for an account that no order names, so the refusal came from the
    // reference and the list still works after the error.
    ASSERT_TRUE(locate(free));
    recorder().clear();
    recorder().answer(kel::ui::ModalResult::Yes);
    users->Usun();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID"), {free}), 0);
}

TEST_F(UserLists, ANewUserFromTheListIsShownOnceSaved)
{
    auto* users = show(new TListUzytkownikForm(nullptr, lmBrowse, 0));
    const int rows = users->QList->totalRowCount();
    const QString login = unique(QStringLiteral("zlisty"));
    // Runs inside NowyUzytkownik below. The captures by reference are sound because the test's
    // locals outlive that call.
    whenModal<TEditUzytkownikForm>([&](TEditUzytkownikForm& f) {
        f.edtLogin->setText(login);
        f.edtNazwisko->setText(QStringLiteral("Listowy"));
        f.edtHaslo->setText(QStringLiteral("Lista-1"));
        f.edtPotwierdzenie->setText(QStringLiteral("Lista-1"));
        f.btnOK->click();
    });
    users->NowyUzytkownik();
    // No refresh is requested here: the list has to reread its rows and move to the new account by
    // itself.
    EXPECT_EQ(users->QList->totalRowCount(), rows + 1);
    EXPECT_EQ(users->QList->value(users->GridListaViewTable->currentIndex().row(), QStringLiteral("LOGIN")).toString(),
              login);
}

TEST_F(UserLists, GroupsAreAddedThroughTheirEditorAndPredefinedOnesStay)
{
    auto* groups = show(new TListGrupaPrawForm(nullptr, lmBrowse, 0));
    EXPECT_EQ(groups->actDodaj->text(), QStringLiteral("Nowa grupa praw"));
    const QString name = unique(QStringLiteral("Zaopatrzenie"));
    whenModal<TEditGrupaPrawForm>([&](TEditGrupaPrawForm& f) {
        f.edtNazwa->setText(name);
        f.edtOpis->setText(QStringLiteral("Zakupy"));
        f.btnOK->click();
    });
    qobject_cast<TListGrupaPrawForm*>(groups)->NowaGrupa();
    // Searching by both name and description shows that both fields were saved. With no match
    // toInt gives 0, which the assertion below rejects.
    const int id = value(*db, QStringLiteral("SELECT ID FROM GRUPAPRAW WHERE NAZWA = :N AND OPIS = 'Zakupy'"), {name}).toInt();
    ASSERT_GT(id, 0);
    // The edit and the delete that follow rely on this position, as neither locates the group
    // again.
    EXPECT_EQ(groups->CurrentId(), id);

    // Renamed through the same editor.
    whenModal<TEditGrupaPrawForm>([&](TEditGrupaPrawForm& f) {
        EXPECT_EQ(f.edtNazwa->text(), name);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Grupa praw: ") + name);
        f.edtNazwa->setText(name + QStringLiteral(" 2"));
        f.btnOK->click();
    });
    qobject_cast<TListGrupaPrawForm*>(groups)->ZmienDane();
    EXPECT_EQ(value(*db, QStringLiteral("SELECT NAZWA FROM GRUPAPRAW WHERE ID = :ID"), {id}).toString(),
              name + QStringLiteral(" 2"));

    recorder().answer(kel::ui::ModalResult::Yes);
    qobject_cast<TListGrupaPrawForm*>(groups)->Usun();
    // The literal 2 belongs to the new name, not to a placeholder: if name is "Zaopatrzenie_7",
    // the question shows "Zaopatrzenie_7 2".
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy na pewno usunąć grupę „%1 2”?").arg(name));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GRUPAPRAW WHERE ID = :ID"), {id}), 0);

    // The external salesmen's group is the rights engine's own.
    ASSERT_TRUE(locate(-1));
    recorder().clear();
    qobject_cast<TListGrupaPrawForm*>(groups)->Usun();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można usunąć grupy zdefiniowanej w systemie"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GRUPAPRAW WHERE ID = -1")), 1);
}

TEST_F(UserLists, TheRightsListOnlyOpensTheRightEditor)
{
    auto* rights = show(new TListPrawaForm(nullptr, lmBrowse, 0));
    EXPECT_FALSE(rights->actDodaj->isVisible());
    EXPECT_FALSE(rights->actUsun->isVisible());
    ASSERT_TRUE(locate(1002));
    QString caption;
    // The cast inside whenModal accepts any window derived from this base. The title is copied out
    // because the comparison comes after the editor has closed.
    whenModal<TBaseRightsEditForm>([&](TBaseRightsEditForm& f) {
        caption = f.windowTitle();
        f.btnCancel->click();
    });
    qobject_cast<TListPrawaForm*>(rights)->ZmienDane();
    EXPECT_EQ(caption, QStringLiteral("Uprawnienie: Zarządzanie użytkownikami"));
}
