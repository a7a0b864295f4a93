/*
 * Drives the editors for rights groups, user groups and single rights as a user would, through
 * grids, tabs and buttons, and then counts link rows in the database. Each editor works inside its
 * own transaction, so the tests look from two sides: a query on the form's Transaction() sees a
 * toggle at once, while the fixture's connection sees it after OK and not after Cancel. The
 * fixture tracks one open form at a time, so a test deletes the current form before it shows the
 * next. Rows are created under unique names and looked up by id, so other data in the tables does
 * not disturb the checks.
 */
#include "masterdata/users/EditGrupaPraw.h"
#include "masterdata/users/EditGrupaUzytkownikow.h"
#include "masterdata/users/EditPrawa.h"
#include "masterdata/users/LinkGrid.h"

#include "tests/masterdata/users/UsersFixture.h"
#include "tests/support/Offscreen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace kel::test;

namespace {

// Returns the first row that satisfies Match, or -1 when there is none. Callers assert that the
// result is not negative before they use it as an index.
int rowMatching(const TLinkGrid* Grid, const std::function<bool(const TLinkRow&)>& Match)
{
    const QList<TLinkRow>& rows = Grid->Model()->Rows();
    for (int i = 0; i < rows.size(); ++i)
        if (Match(rows.at(i)))
            return i;
    return -1;
}

// Tracks the form under test through a QPointer, which turns null when the form is deleted. A test
// may therefore delete the form itself, and TearDown then deletes a null pointer, which does
// nothing.
class RightsEditors : public UsersFixture {
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, so a form can still be open here. It has to
        // go before the base class tears down the rest.
        delete form.data();
        UsersFixture::TearDown();
    }
    // Returns the concrete type, so a test can reach members such as SetGrupaPrawId() that the
    // stored base pointer does not offer. Storing F does not delete the form held before, so that
    // one must already be gone.
    template <class Form>
    Form* show(Form* F)
    {
        form = F;
        F->show();
        processEvents();
        return F;
    }
    QPointer<TBaseRightsEditForm> form;
};

} // namespace

TEST_F(RightsEditors, ANewGroupShowsOnlyItsDataPage)
{
    auto* rights = show(new TEditGrupaPrawForm);
    // Id 0 opens the editor for a group that has no row yet. Compare the second half of this test,
    // where a real id makes all four pages visible.
    rights->SetGrupaPrawId(0);
    EXPECT_EQ(rights->windowTitle(), QStringLiteral("Grupa praw"));
    EXPECT_EQ(rights->pcStrony->count(), 4);
    EXPECT_TRUE(rights->pcStrony->isTabVisible(0));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(rights->pcStrony->isTabVisible(i)) << i;
    // Without a name there is nothing the list could store.
    rights->btnOK->click();
    // The refused OK leaves a recorded message and ModalResult at mrNone, so the same form can be
    // filled in and confirmed below.
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nazwa grupy musi zostać określona."));
    EXPECT_EQ(rights->ModalResult(), int(mrNone));
    rights->edtNazwa->setText(QStringLiteral("  Kierownicy "));
    rights->edtOpis->setText(QStringLiteral("Zmiany cen"));
    rights->btnOK->click();
    EXPECT_EQ(rights->result(), int(mrOk));
    // The name was typed as "  Kierownicy " and must come out without its outer spaces.
    EXPECT_EQ(rights->Values().value(QStringLiteral("NAZWA")).toString(), QStringLiteral("Kierownicy"));
    EXPECT_EQ(rights->Values().value(QStringLiteral("OPIS")).toString(), QStringLiteral("Zmiany cen"));

    const int group = userGroup(unique(QStringLiteral("Zmiana")));
    delete form.data();
    auto* users = show(new TEditGrupaUzytkownikowForm);
    users->SetGrupaUzytkownikowId(group);
    // unique() lengthens the name it is given, so the title is compared only up to "Zmiana_".
    EXPECT_TRUE(users->windowTitle().startsWith(QStringLiteral("Grupa użytkowników: Zmiana_")));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(users->pcStrony->isTabVisible(i)) << i;
    EXPECT_EQ(users->Grids().first()->actOdswiez->text(), QStringLiteral("Odśwież"));
    grabToPng(users, QStringLiteral("EditGrupaUzytkownikow"));
}

// Every grid of the three editors toggles its own link with the arguments
// in the order its function takes them: the first tick adds exactly the
// expected row, the second takes it away again.
TEST_F(RightsEditors, EachGridTogglesItsLinkAndTogglingTwiceLeavesTheDatabaseAsItWas)
{
    // All nine cases share these three rows. That works because each case must leave its link
    // removed, so the next one can start from zero.
    const int rightsGroupId = rightsGroup(unique(QStringLiteral("Księgowość")));
    const int userGroupId = userGroup(unique(QStringLiteral("Biuro")));
    const int userId = user(unique(QStringLiteral("krzyż")), QStringLiteral("Jan"), QStringLiteral("Krzyżowy"));
    constexpr int right = 101;
    // make builds the form when its case runs, not when the table is set up, so one form exists at
    // a time.
    struct Case {
        const char* what;
        std::function<TBaseRightsEditForm*()> make;
        int grid;  // index in Grids()
        std::function<bool(const TLinkRow&)> row;
        const char* link;  // the row that must appear, as a COUNT query
    };
    // Three link tables are tested from both ends, for example GRUPAPRAW_X_PRAWA from the rights
    // group and again from the right; swapped ids would miss the expected row. Predicates that
    // test Kind do so because their grid mixes several kinds of link, and an id alone could match
    // the wrong row.
    const std::vector<Case> cases = {
        {"rights group: a right",
         [&] { auto* f = new TEditGrupaPrawForm; f->SetGrupaPrawId(rightsGroupId); return f; }, 0,
         [&](const TLinkRow& r) { return r.Right == right; },
         "SELECT COUNT(*) FROM GRUPAPRAW_X_PRAWA WHERE X_GRUPAPRAW = :RG AND X_PRAWA = :P"},
        {"rights group: a user group",
         [&] { auto* f = new TEditGrupaPrawForm; f->SetGrupaPrawId(rightsGroupId); return f; }, 1,
         [&](const TLinkRow& r) { return r.Kind == TLinkKind::UserGroupRightsGroup && r.UserGroup == userGroupId; },
         "SELECT COUNT(*) FROM GRUPAUZYTKOWNIKOW_X_GRUPAPRAW WHERE X_GRUPAPRAW = :RG AND X_GRUPAUZYTKOWNIKOW = :UG"},
        {"rights group: a user",
         [&] { auto* f = new TEditGrupaPrawForm; f->SetGrupaPrawId(rightsGroupId); return f; }, 1,
         [&](const TLinkRow& r) { return r.Kind == TLinkKind::UserRightsGroup && r.User == userId; },
         "SELECT COUNT(*) FROM UZYTKOWNIK_X_GRUPAPRAW WHERE X_GRUPAPRAW = :RG AND X_UZYTKOWNIK = :U"},
        {"user group: a rights group",
         [&] { auto* f = new TEditGrupaUzytkownikowForm; f->SetGrupaUzytkownikowId(userGroupId); return f; }, 0,
         [&](const TLinkRow& r) { return r.Kind == TLinkKind::UserGroupRightsGroup && r.RightsGroup == rightsGroupId; },
         "SELECT COUNT(*) FROM GRUPAUZYTKOWNIKOW_X_GRUPAPRAW WHERE X_GRUPAPRAW = :RG AND X_GRUPAUZYTKOWNIKOW = :UG"},
        {"user group: a right",
         [&] { auto* f = new TEditGrupaUzytkownikowForm; f->SetGrupaUzytkownikowId(userGroupId); return f; }, 0,
         [&](const TLinkRow& r) { return r.Kind == TLinkKind::UserGroupRight && r.Right == right; },
         "SELECT COUNT(*) FROM GRUPAUZYTKOWNIKOW_X_PRAWA WHERE X_GRUPAUZYTKOWNIKOW = :UG AND X_PRAWA = :P"},
        {"user group: a member",
         [&] { auto* f = new TEditGrupaUzytkownikowForm; f->SetGrupaUzytkownikowId(userGroupId); return f; }, 1,
         [&](const TLinkRow& r) { return r.User == userId; },
         "SELECT COUNT(*) FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW WHERE X_GRUPAUZYTKOWNIKOW = :UG AND X_UZYTKOWNIK = :U"},
        {"right: a rights group", [&] { auto* f = new TEditPrawaForm; f->SetPrawoId(right); return f; }, 0,
         [&](const TLinkRow& r) { return r.RightsGroup == rightsGroupId; },
         "SELECT COUNT(*) FROM GRUPAPRAW_X_PRAWA WHERE X_GRUPAPRAW = :RG AND X_PRAWA = :P"},
        {"right: a user group", [&] { auto* f = new TEditPrawaForm; f->SetPrawoId(right); return f; }, 1,
         [&](const TLinkRow& r) { return r.Kind == TLinkKind::UserGroupRight && r.UserGroup == userGroupId; },
         "SELECT COUNT(*) FROM GRUPAUZYTKOWNIKOW_X_PRAWA WHERE X_GRUPAUZYTKOWNIKOW = :UG AND X_PRAWA = :P"},
        {"right: a user", [&] { auto* f = new TEditPrawaForm; f->SetPrawoId(right); return f; }, 1,
         [&](const TLinkRow& r) { return r.Kind == TLinkKind::UserRight && r.User == userId; },
         "SELECT COUNT(*) FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = :U AND X_PRAWA = :P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBaseRightsEditForm* f = show(c.make());
        TLinkGrid* grid = f->Grids().at(c.grid);
        const int row = rowMatching(grid, c.row);
        // The same index serves both toggles, so the test also relies on the row keeping its place
        // in the grid.
        ASSERT_GE(row, 0);
        // The link as the given connection sees it.
        auto linkedOn = [&](kel::db::Connection& On) {
            kel::db::Query q(On, QString::fromUtf8(c.link));
            // The queries name different parameters in different orders, so values are bound by
            // name. For "right: a user", U gets userId and P falls through to right, which is 101.
            for (const QString& name : q.paramNames()) {
                const QString n = name.toUpper();
                q.setParam(name, n == QLatin1String("RG") ? rightsGroupId
                               : n == QLatin1String("UG") ? userGroupId
                               : n == QLatin1String("U")  ? userId
                                                          : right);
            }
            q.open();
            return q.field(0).asInteger();
        };
        auto linked = [&] { return linkedOn(f->Transaction()); };
        // Toggling reverses the current state, so a link that already existed would make the first
        // click remove it and turn the checks below around.
        ASSERT_EQ(linked(), 0);
        grid->RequestToggle(row);
        EXPECT_EQ(linked(), 1);
        EXPECT_TRUE(grid->Model()->Rows().at(row).Linked);
        grid->RequestToggle(row);
        EXPECT_EQ(linked(), 0);
        EXPECT_FALSE(grid->Model()->Rows().at(row).Linked);
        // The streamed text is evaluated only when the check fails, so last() is not called on an
        // empty recorder.
        EXPECT_EQ(recorder().count(), 0u) << recorder().last().text().toStdString();
        // The pointer may be null, as the forms share this base class but need not all have a name
        // field.
        if (f->edtNazwa)
            f->edtNazwa->setText(QStringLiteral("Grupa"));
        f->btnOK->click();
        EXPECT_EQ(f->ModalResult(), int(mrOk));
        // Asks the fixture's own connection after OK: what was stored must hold no link either,
        // not just what the form's transaction showed.
        EXPECT_EQ(linkedOn(*db), 0);
        delete form.data();
    }
}

TEST_F(RightsEditors, CancelUndoesARightsGroupGivenToAUserGroup)
{
    const int rightsGroupId = rightsGroup(unique(QStringLiteral("Sprzedaż")));
    const int userGroupId = userGroup(unique(QStringLiteral("Sklep")));
    auto* f = show(new TEditGrupaPrawForm);
    f->SetGrupaPrawId(rightsGroupId);
    TLinkGrid* users = f->gridUzytkownicy;
    const int row = rowMatching(users, [&](const TLinkRow& r) { return r.UserGroup == userGroupId; });
    ASSERT_GE(row, 0);
    // User groups come first, in bold, named as groups.
    EXPECT_TRUE(users->Model()->Rows().at(row).Bold);
    EXPECT_TRUE(users->Model()->Rows().at(row).Name.endsWith(QStringLiteral(" (grupa użytkowników)")));
    users->RequestToggle(row);
    const QString link = QStringLiteral("SELECT COUNT(*) FROM GRUPAUZYTKOWNIKOW_X_GRUPAPRAW "
                                        "WHERE X_GRUPAPRAW = :RG AND X_GRUPAUZYTKOWNIKOW = :UG");
    // Values are bound in the order the query names them, :RG and then :UG. The form's transaction
    // already counts 1 while the other connection still counts 0, which shows that the toggle is
    // not committed yet.
    EXPECT_EQ(count(link, {rightsGroupId, userGroupId}, &f->Transaction()), 1);
    EXPECT_EQ(count(link, {rightsGroupId, userGroupId}), 0);
    // Cancel has to discard a row that really exists in the transaction, as the count of 1 above
    // proved.
    f->btnCancel->click();
    EXPECT_EQ(count(link, {rightsGroupId, userGroupId}), 0);
}

TEST_F(RightsEditors, AWarehouseForAGroupWithoutTheRightGrantsIt)
{
    const int warehouse = md().warehouse(unique(QStringLiteral("Filia")));
    const int rightsGroupId = rightsGroup(unique(QStringLiteral("Magazyn")));
    const int userGroupId = userGroup(unique(QStringLiteral("Magazynierzy")));
    // plain counts the holder's row for right 403 itself, limit the row that ties this right to
    // one warehouse. holder is bound to :H in both and is a rights group or a user group,
    // depending on the case.
    struct Case {
        const char* what;
        std::function<TBaseRightsEditForm*()> make;
        const char* plain;
        const char* limit;
        int holder;
    };
    const std::vector<Case> cases = {
        {"rights group", [&] { auto* f = new TEditGrupaPrawForm; f->SetGrupaPrawId(rightsGroupId); return f; },
         "SELECT COUNT(*) FROM GRUPAPRAW_X_PRAWA WHERE X_GRUPAPRAW = :H AND X_PRAWA = 403",
         "SELECT COUNT(*) FROM MAGAZYN_X_PRAWA WHERE X_GRUPAPRAW = :H AND X_PRAWA = 403 AND X_MAGAZYN = :M",
         rightsGroupId},
        {"user group", [&] { auto* f = new TEditGrupaUzytkownikowForm; f->SetGrupaUzytkownikowId(userGroupId); return f; },
         "SELECT COUNT(*) FROM GRUPAUZYTKOWNIKOW_X_PRAWA WHERE X_GRUPAUZYTKOWNIKOW = :H AND X_PRAWA = 403",
         "SELECT COUNT(*) FROM MAGAZYN_X_PRAWA WHERE X_GRUPAUZYTKOWNIKOW = :H AND X_PRAWA = 403 AND X_MAGAZYN = :M",
         userGroupId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBaseRightsEditForm* f = show(c.make());
        TLinkGrid* warehouses = f->Grids().last();
        f->pcStrony->setCurrentIndex(3);
        // Heading rows are left out, so the toggle cannot land on one. Both the right and the
        // warehouse must match, as neither alone identifies the link.
        const int row = rowMatching(warehouses, [&](const TLinkRow& r) { return !r.Heading() && r.Right == 403 && r.Warehouse == warehouse; });
        ASSERT_GE(row, 0);
        // The holder must start without the right, or the count of 1 after the toggle would not
        // show that the toggle granted it.
        EXPECT_EQ(count(QString::fromUtf8(c.plain), {c.holder}, &f->Transaction()), 0);
        warehouses->RequestToggle(row);
        EXPECT_EQ(count(QString::fromUtf8(c.limit), {c.holder, warehouse}, &f->Transaction()), 1);
        // One toggle has to add two rows: the warehouse limit and the right it limits.
        EXPECT_EQ(count(QString::fromUtf8(c.plain), {c.holder}, &f->Transaction()), 1);
        // The rights page shows it when it comes forward.
        f->pcStrony->setCurrentIndex(1);
        TLinkGrid* rights = f->Grids().first();
        // One predicate serves both cases: the rights group's editor lists the right as
        // RightsGroupRight, the user group's as UserGroupRight.
        const int plainRow = rowMatching(rights, [](const TLinkRow& r) {
            return (r.Kind == TLinkKind::RightsGroupRight || r.Kind == TLinkKind::UserGroupRight) && r.Right == 403;
        });
        ASSERT_GE(plainRow, 0);
        EXPECT_TRUE(rights->Model()->Rows().at(plainRow).Linked);
        f->SetNameAndDescription(QStringLiteral("Grupa"), QString());
        f->btnOK->click();
        // Without a connection argument the count no longer looks through the form's transaction,
        // so 1 here means that OK committed the limit.
        EXPECT_EQ(count(QString::fromUtf8(c.limit), {c.holder, warehouse}), 1);
        delete form.data();
    }
}
