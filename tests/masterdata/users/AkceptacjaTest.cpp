/*
 * Tests who may accept sales terms: the logic that weighs a user, a password and a right, the
 * dialog built on it, and the launcher that reports how the dialog ended. The accounts are made
 * once in the database and their ids shared by the tests through static members, while the rights
 * are reloaded before each test. Waits after wrong passwords belong to no single logic object, so
 * a test either resets them or moves a clock of its own. Messages are read from the recorder,
 * which is cleared wherever a count matters.
 */
#include "masterdata/users/Akceptacja.h"
#include "masterdata/users/UserWindows.h"

#include "core/VornAdminCode.h"
#include "tests/masterdata/users/UsersFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kel::test;

namespace {

constexpr Right kAcceptSales = Right::AcceptSalesTerms;

// GoogleTest builds a fresh fixture object for each test, so whatever has to outlive one test is
// kept in the static ids at the end of the class.
class Akceptacja : public UsersFixture {
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        // A skip raised in the base set-up only leaves that function, so this one has to return by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        // Made once for the suite: each password costs a deliberately slow
        // one-way hash.
        if (direct == 0) {
            // The price-acceptance right directly, a group that gives it, one
            // account without it and one deactivated account that holds it.
            const QString tag = unique(QStringLiteral("akc"));
            // All four accounts share one surname, so the first names alone decide their order in
            // the user list. The dialog test relies on that.
            direct = user(tag + QStringLiteral("_a"), QStringLiteral("Anna"), tag, QStringLiteral("anna-1"));
            viaGroup = user(tag + QStringLiteral("_b"), QStringLiteral("Bogdan"), tag, QStringLiteral("bogdan-1"));
            without = user(tag + QStringLiteral("_c"), QStringLiteral("Cezary"), tag, QStringLiteral("cezary-1"));
            // The last argument makes the account inactive. It still receives the right below, so
            // its refusal can only come from being inactive.
            inactive = user(tag + QStringLiteral("_d"), QStringLiteral("Dorota"), tag, QStringLiteral("dorota-1"), false);
            // One statement links two accounts; :P occurs twice in it but is bound once, by name.
            exec(*db,
                 QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :P), (:D, :P)"),
                 {{"U", direct}, {"P", RightId(kAcceptSales)}, {"D", inactive}});
            // The right goes to the group and viaGroup gets only the membership, so that account
            // passes only if rights are resolved through groups.
            const int group = userGroup(tag + QStringLiteral(" kierownicy"));
            exec(*db,
                 QStringLiteral("INSERT INTO GRUPAUZYTKOWNIKOW_X_PRAWA (X_GRUPAUZYTKOWNIKOW, X_PRAWA) VALUES (:G, :P)"),
                 {group, RightId(kAcceptSales)});
            exec(*db, QStringLiteral("INSERT INTO UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW (X_UZYTKOWNIK, X_GRUPAUZYTKOWNIKOW) "
                                     "VALUES (:U, :G)"),
                 {viaGroup, group});
        }
        // Outside the condition, so it also runs when the accounts already exist. The links above
        // are plain SQL, which tells the rights engine nothing.
        reloadRights();
    }

    // direct doubles as the flag for all four: while it is 0, SetUp makes them.
    static inline int direct = 0, viaGroup = 0, without = 0, inactive = 0;
};

} // namespace

TEST_F(Akceptacja, TheAcceptingUsersPasswordAndRightDecide)
{
    // A user with the right in the old scrambled form is accepted too, as
    // the login accepts him.
    const int legacy = user(unique(QStringLiteral("legacy")), QStringLiteral("Edward"), QStringLiteral("Stary"));
    // user() was called without a password, so the old form is written straight into the column.
    exec(*db, QStringLiteral("UPDATE UZYTKOWNIK SET HASLO_128 = :H WHERE ID = :ID"),
         {ScrambleShort(QStringLiteral("stare-1")), legacy});
    exec(*db, QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :P)"),
         {legacy, RightId(kAcceptSales)});
    exec(*db, QStringLiteral("UPDATE UZYTKOWNIK SET HASLO_128 = :H WHERE ID = -1"), {HashUserPassword(QStringLiteral("admin-1"))});
    // These rows came after SetUp had loaded the rights, so the rights are loaded once more before
    // the first check.
    reloadRights();

    struct Case {
        const char* what;
        int user;
        const char* password;
        Right right;
        TAkceptacjaVerdict verdict;
    };
    // A mistyped password and a deactivated account end in the same verdict. Both NoRight rows use
    // a correct password, so the right is what they fail on.
    const Case cases[] = {
        {"the right given directly", direct, "anna-1", kAcceptSales, TAkceptacjaVerdict::Accepted},
        {"the right through a user group", viaGroup, "bogdan-1", kAcceptSales, TAkceptacjaVerdict::Accepted},
        {"the right of a legacy password", legacy, "stare-1", kAcceptSales, TAkceptacjaVerdict::Accepted},
        {"a correct password without the right", without, "cezary-1", kAcceptSales, TAkceptacjaVerdict::NoRight},
        {"another user's password", direct, "bogdan-1", kAcceptSales, TAkceptacjaVerdict::WrongPassword},
        {"letters in another case", legacy, "STARE-1", kAcceptSales, TAkceptacjaVerdict::WrongPassword},
        {"a deactivated account", inactive, "dorota-1", kAcceptSales, TAkceptacjaVerdict::WrongPassword},
        {"the administrator", -1, "admin-1", kAcceptSales, TAkceptacjaVerdict::Accepted},
        {"the administrator and the own-customers restriction", -1, "admin-1", Right::OnlyAssignedCustomers,
         TAkceptacjaVerdict::NoRight},
    };
    TAkceptacjaLogic logic(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A wrong password leaves a wait on its account; clearing it keeps the rows independent of
        // their order.
        TAkceptacjaLogic::ResetWaits();
        recorder().clear();
        // A wrong password is told by the verdict alone. Showing a message for it is left to the
        // dialog.
        EXPECT_EQ(logic.Check(c.user, QString::fromUtf8(c.password), c.right, true), c.verdict);
        // Only the rights engine speaks, and only to refuse (the
        // administrator's one restriction it does not explain).
        EXPECT_EQ(recorder().count(), c.verdict == TAkceptacjaVerdict::NoRight && c.user > 0 ? 1u : 0u);
    }
    recorder().clear();
    logic.Check(without, QStringLiteral("cezary-1"), kAcceptSales, true);
    EXPECT_EQ(recorder().last().text(), NoRightMessage(QStringLiteral("Akceptacja warunków sprzedaży")));

    // Deactivated accounts are not offered.
    QList<int> offered;
    for (const TAkceptacjaUser& u : logic.Users())
        offered << u.Id;
    EXPECT_TRUE(offered.contains(direct));
    EXPECT_TRUE(offered.contains(-1));
    EXPECT_FALSE(offered.contains(inactive));
}

// The wait doubles up to a ceiling: 1, 2, 4, 8, 16, then 30 instead of 32, and 30 again.
TEST_F(Akceptacja, EveryWrongPasswordDoublesTheWaitBeforeTheNextCheck)
{
    qint64 now = 1'000'000;
    // The clock reads now by reference, in milliseconds, so adding to the variable lets time pass
    // without real waiting.
    TAkceptacjaLogic::SetClock([&now] { return now; });
    TAkceptacjaLogic logic(*db);
    int wait = 0;
    for (int expected : {1, 2, 4, 8, 16, 30, 30}) {
        SCOPED_TRACE(expected);
        ASSERT_EQ(logic.Check(direct, QStringLiteral("zgaduję"), kAcceptSales, true, &wait),
                  TAkceptacjaVerdict::WrongPassword);
        EXPECT_EQ(wait, expected);
        // Before the wait is over even the right password is not checked.
        now += qint64(expected) * 1000 - 1;
        // What is left is rounded up to whole seconds: with a wait of 4 s the clock has moved 3999
        // ms, and the last millisecond is reported as 1.
        EXPECT_EQ(logic.Check(direct, QStringLiteral("anna-1"), kAcceptSales, true, &wait), TAkceptacjaVerdict::MustWait);
        EXPECT_EQ(wait, 1);
        // The wait is over exactly here. The refused early try did not count as a mistake, or the
        // next wait would have doubled twice.
        now += 1;
    }
    // Another account's waits are its own.
    EXPECT_EQ(logic.Check(viaGroup, QStringLiteral("bogdan-1"), kAcceptSales, true), TAkceptacjaVerdict::Accepted);
    // The right password ends the series: the next mistake waits 1 s again.
    EXPECT_EQ(logic.Check(direct, QStringLiteral("anna-1"), kAcceptSales, true), TAkceptacjaVerdict::Accepted);
    EXPECT_EQ(logic.Check(direct, QStringLiteral("zgaduję"), kAcceptSales, true, &wait),
              TAkceptacjaVerdict::WrongPassword);
    EXPECT_EQ(wait, 1);
}

TEST_F(Akceptacja, TheDialogStaysOpenUntilAnEntitledUserAccepts)
{
    qint64 now = 5'000'000;
    TAkceptacjaLogic::SetClock([&now] { return now; });
    auto* form = new TAkceptacjaForm(nullptr, nullptr, kAcceptSales);
    // Turns null if the dialog is destroyed on its own, and the delete at the end then does
    // nothing.
    QPointer<TAkceptacjaForm> guard(form);
    form->SetMessage(QString());
    form->show();
    processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Akceptacja"));
    EXPECT_EQ(form->lblOpis->text(), TAkceptacjaForm::DefaultMessage());
    EXPECT_EQ(form->cbUzytkownik->currentIndex(), 0);
    EXPECT_LT(form->cbUzytkownik->findData(direct), form->cbUzytkownik->findData(viaGroup));  // by first name
    // Here -1 is the position findData gives for an id it does not find, not the administrator's
    // id.
    EXPECT_EQ(form->cbUzytkownik->findData(inactive), -1);
    EXPECT_EQ(form->cbUzytkownik->itemText(form->cbUzytkownik->findData(direct)),
              QStringLiteral("Anna ") + value(*db, QStringLiteral("SELECT NAZWISKO FROM UZYTKOWNIK WHERE ID = :ID"), {direct})
                                            .toString());
    grabToPng(form, QStringLiteral("Akceptacja"));

    // This account has a password but not the right, so it can meet all three refusals in turn.
    form->cbUzytkownik->setCurrentIndex(form->cbUzytkownik->findData(without));
    form->edtHaslo->setText(QStringLiteral("źle"));
    form->btnOK->click();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Nieprawidłowe hasło"));
    EXPECT_EQ(recorder().last().request.width, 400);
    EXPECT_TRUE(form->isVisible());
    // Right away the next try is refused without a check.
    form->edtHaslo->setText(QStringLiteral("cezary-1"));
    form->btnOK->click();
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("1 s"))) << recorder().last().text().toStdString();
    now += 1000;
    // The password box is not filled again, so the typed text has to survive the early refusal.
    form->btnOK->click();
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień")));
    EXPECT_TRUE(form->isVisible());

    form->cbUzytkownik->setCurrentIndex(form->cbUzytkownik->findData(direct));
    form->edtHaslo->setText(QStringLiteral("anna-1"));
    recorder().clear();
    form->btnOK->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(form->result(), int(mrOk));
    delete guard.data();
}

TEST_F(Akceptacja, TheLauncherAnswersOnlyForAnAcceptedDialog)
{
    RegisterUserWindows();
    const QString message = QStringLiteral("Ilość braku jest większa niż nałożone ograniczenie.");
    QString shown;
    // The clicks are handed over before the launcher is called, because the call returns only once
    // the dialog is closed.
    whenModal<TAkceptacjaForm>([&](TAkceptacjaForm& f) {
        shown = f.lblOpis->text();
        f.btnCancel->click();
    });
    EXPECT_FALSE(ShowAkceptacja(message, nullptr, db, kAcceptSales));
    EXPECT_EQ(shown, message);

    whenModal<TAkceptacjaForm>([&](TAkceptacjaForm& f) {
        f.cbUzytkownik->setCurrentIndex(f.cbUzytkownik->findData(viaGroup));
        f.edtHaslo->setText(QStringLiteral("bogdan-1"));
        f.btnOK->click();
    });
    EXPECT_TRUE(ShowAkceptacja(QString(), nullptr, db, kAcceptSales));
    // The logged-in session is not changed by an acceptance.
    EXPECT_EQ(CurrentUserId, -1);
}
