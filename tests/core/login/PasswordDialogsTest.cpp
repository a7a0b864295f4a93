/*
 * Exercises the password change form and the user picker on the main connection of a TDM shared by
 * the suite. The forms are filled and called directly, without a modal loop. Results are read back
 * from UZYTKOWNIK, and refused input is recognised by the box in the recorder. Rows and passwords
 * stay between tests, so a test that needs a known password sets it first.
 */
#include "ui/EditUzytkownikHaslo.h"
#include "core/MirtDM.h"
#include "core/MirtPassword.h"
#include "ui/SelectUzytkownik.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kel;

namespace {
class PasswordDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dm = new TDM();
        dm->ConnectMain(test::companyDatabase());
        // Users 11 and 12 share one full name, so only the ID tells them apart, and 13 is
        // deactivated. The picker test depends on both facts.
        dm->MirtConnection->exec(QStringLiteral(
            "INSERT INTO UZYTKOWNIK (ID, LOGIN, IMIE, NAZWISKO, B_AKTYWNY) VALUES "
            "(11, 'ola', 'Ola', 'Kowalska', true), (12, 'ola2', 'Ola', 'Kowalska', true), (13, 'x', 'Stary', 'Konto', false)"));
    }
    static void TearDownTestSuite()
    {
        delete dm;
        dm = nullptr;
    }
    void SetUp() override { test::recorder().clear(); }
    // Reads the stored form straight from the table, past the form under test. A Null comes back
    // as an empty text.
    QString stored(int id)
    {
        return dm->QueryValueParams(QStringLiteral("SELECT HASLO_128 FROM UZYTKOWNIK WHERE ID = :ID"), {id},
                                    TNullAs::EmptyString)
            .toString();
    }
    static TDM* dm;
};
TDM* PasswordDialogs::dm = nullptr;
} // namespace

TEST_F(PasswordDialogs, ChecksInOrderAndStoresTheOneWayForm)
{
    // Gives user 11 a known old password, which the form has to accept and the refused attempts
    // must leave in place.
    dm->ExecSQLParamsOn(QStringLiteral("UPDATE UZYTKOWNIK SET HASLO_128 = :H WHERE ID = 11"),
                        {HashUserPassword(QStringLiteral("stare"))}, *dm->MirtConnection);
    TEditUzytkownikHasloForm form(*dm->MirtConnection);
    form.LoadUser(11);
    EXPECT_EQ(form.edtUzytkownik->text(), QStringLiteral("Ola Kowalska"));
    struct Case { const char* old; const char* nowe; const char* confirm; const char* message; };
    // Each row contains one mistake, so the message shows which check refused it: a wrong old
    // password, a new one made of spaces, and a confirmation that differs only in the case of one
    // letter.
    const Case cases[] = {
        {"zle", "nowe", "nowe", "Błędnie podane dotychczasowe hasło użytkownika"},
        {"stare", "   ", "   ", "Nie podane zostało nowe hasło użytkownika"},
        {"stare", "nowe", "Nowe", "Błędne potwierdzenie hasła"},
    };
    for (const Case& c : cases) {
        test::recorder().clear();
        form.edtStareHaslo->setText(QString::fromUtf8(c.old));
        form.edtNoweHaslo->setText(QString::fromUtf8(c.nowe));
        form.edtPotwierdzenie->setText(QString::fromUtf8(c.confirm));
        EXPECT_FALSE(form.Save());
        ASSERT_EQ(test::recorder().count(), 1u);
        EXPECT_EQ(test::recorder().last().text(), QString::fromUtf8(c.message));
        // The old password still verifies after each refusal, so Save wrote nothing before its
        // checks were done.
        EXPECT_TRUE(VerifyUserPassword(stored(11), QStringLiteral("stare")));
    }
    form.edtStareHaslo->setText(QStringLiteral("stare"));
    form.edtNoweHaslo->setText(QStringLiteral("nowe ąę"));
    form.edtPotwierdzenie->setText(QStringLiteral("nowe ąę"));
    test::recorder().clear();
    EXPECT_TRUE(form.Save());
    EXPECT_EQ(test::recorder().count(), 0u);
    EXPECT_TRUE(stored(11).startsWith(QLatin1String("$argon2id$")));
    EXPECT_TRUE(VerifyUserPassword(stored(11), QStringLiteral("nowe ąę")));
}

TEST_F(PasswordDialogs, AdministratorModeNeedsNoOldPasswordAndIgnoresEsc)
{
    TEditUzytkownikHasloForm form(*dm->MirtConnection);
    form.LoadUser(-1);
    form.SetAdminMode(true);
    // A child widget of a window that is not shown reports itself as invisible, so without show()
    // the two checks for hidden controls would pass whatever the mode does.
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ustawienie hasła administratora"));
    EXPECT_FALSE(form.edtStareHaslo->isVisible());
    EXPECT_FALSE(form.btnCancel->isVisible());
    EXPECT_EQ(form.btnZmien->text(), QStringLiteral("OK"));
    // In this mode the label of the hidden old password field carries the prompt instead.
    EXPECT_EQ(form.lblStareHaslo->text(), QStringLiteral("Wprowadź hasło dla administratora systemu"));
    test::grabToPng(&form, QStringLiteral("password-admin"));
    // Escape normally rejects a QDialog. Here the window has to stay open, so the administrator's
    // password cannot be skipped that way.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.edtNoweHaslo->setText(QStringLiteral("admin1"));
    form.edtPotwierdzenie->setText(QStringLiteral("admin1"));
    // Succeeds although the old password field was left empty, which the normal mode would check
    // against the stored one.
    EXPECT_TRUE(form.Save());
    EXPECT_TRUE(VerifyUserPassword(stored(-1), QStringLiteral("admin1")));
}

TEST_F(PasswordDialogs, PickerListsActiveUsersAndMatchesPresetsById)
{
    TSelectUzytkownikForm picker(*dm->MirtConnection);
    // The preset name fits both 11 and 12; a match by name would tick both, a match by ID ticks 12
    // alone.
    picker.Chosen = {{QStringLiteral("Ola Kowalska"), 12}};
    picker.LoadUsers();
    QList<int> checked, listed;
    for (int i = 0; i < picker.lstUzytkownicy->count(); ++i) {
        QListWidgetItem* item = picker.lstUzytkownicy->item(i);
        listed << item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked)
            checked << item->data(Qt::UserRole).toInt();
    }
    EXPECT_TRUE(listed.contains(11));
    EXPECT_TRUE(listed.contains(12));
    EXPECT_FALSE(listed.contains(13));  // deactivated
    EXPECT_EQ(checked, QList<int>{12});  // the namesake stays unticked
    // accept() leaves the ticked users in Chosen, so the preset must come back as the same single
    // entry.
    picker.accept();
    ASSERT_EQ(picker.Chosen.size(), 1);
    EXPECT_EQ(picker.Chosen[0].second, 12);
}
