// The outgoing mail settings of the current user, opened through the
// launcher as the program opens them.
#include "core/VornAdminCode.h"
#include "masterdata/mailsettings/EditSmtp.h"
#include "masterdata/mailsettings/MailSettingsWindows.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

using kel::test::recorder;

namespace {

// Runs the editor for outgoing mail settings against a new user's SMTP row and checks what OK
// refuses, what it stores and what it leaves alone. SetUp creates the user, makes it the current
// one and prepares two real folders for the folder checks. The tests go through run, which queues
// the steps, opens the editor and returns the launcher's answer, while stored reads the user's row
// afterwards. Within one test the row carries over from one run to the next, and several checks
// build on that.
class MailSettings : public kel::test::MasterWindowTest {
protected:
    MailSettings()
        : MasterWindowTest([] { RegisterMailSettingsWindows(); })
    {
    }

    void SetUp() override
    {
        MasterWindowTest::SetUp();
        if (IsSkipped())
            return;
        // Static, so it keeps counting across the tests of one process: the first user is poczta1,
        // the next poczta2. No test picks up the settings or password of another.
        static int serial = 0;
        m_user = md().user(QStringLiteral("poczta%1").arg(++serial));
        // The launcher takes no user id, so the editor finds its row through this global. It has
        // to be set before the editor opens.
        CurrentUserId = m_user;
        ASSERT_TRUE(m_folders.isValid());
        // OK refuses a folder that does not exist, so the valid cases need real ones on disk.
        QDir(m_folders.path()).mkpath(QStringLiteral("wyslane"));
        QDir(m_folders.path()).mkpath(QStringLiteral("niewyslane"));
    }

    QString folder(const char* Name) const { return m_folders.filePath(QString::fromLatin1(Name)); }

    // Fills the editor as a complete SMTP account with basic authentication.
    void fillComplete(TEditSmtpForm* d)
    {
        // The method is chosen first, since the server fields are switched off under the desktop
        // mail program.
        d->rbSmtp->setChecked(true);
        d->edtServer->setText(QStringLiteral("smtp.example.pl"));
        d->edtPort->setText(QStringLiteral("587"));
        // Looks the entry up by its data value instead of its position, so reordering the box does
        // no harm. Here 1 asks for a user and password; 0 is the anonymous account.
        d->cbAuthenticate->setCurrentIndex(d->cbAuthenticate->findData(1));
        d->edtUser->setText(QStringLiteral("jan"));
        d->edtPassword->setText(QStringLiteral("Tajne1"));
        d->edtEmail->setText(QStringLiteral("jan@example.pl"));
        d->edtSentFolder->setText(folder("wyslane"));
        d->edtUnsentFolder->setText(folder("niewyslane"));
    }

    // Opens the editor, runs Drive in it and gives the launcher's answer.
    bool run(std::function<void(TEditSmtpForm*)> Drive)
    {
        whenModal([Drive] {
            auto* d = qobject_cast<TEditSmtpForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            Drive(d);
            // Steps that leave the editor open, after a refused OK or none at all, end in Cancel.
            // Otherwise the launcher would not return.
            if (d->isVisible())
                d->btnCancel->click();
        });
        return ShowEditSmtpForm(nullptr);
    }

    // The text goes into the SELECT as it stands, so an expression works as well as a column name;
    // one test joins three columns this way. It must come from the test code itself.
    QString stored(const char* Column)
    {
        return kel::test::text(main(), QStringLiteral("SELECT %1 FROM SMTP WHERE X_UZYTKOWNIK = :U").arg(QLatin1String(Column)),
                               {m_user});
    }

    int m_user = 0;
    // The directory and its subfolders are removed together with the fixture at the end of each
    // test.
    QTemporaryDir m_folders;
};

// One way to spoil a complete form, with the message and the field expected in return.
struct CheckCase {
    const char* name;
    std::function<void(TEditSmtpForm*, const QString& missingFolder)> spoil;
    const char* message;
    // A pointer to a member that is itself a QLineEdit*, so d->*(c.focus) gives the box of
    // whichever form is open. The table can name a field before any form exists.
    QLineEdit* TEditSmtpForm::*focus;
};

// Each required setting left out in turn: its text, the focus on it, and
// the editor stays open with nothing stored.
TEST_F(MailSettings, EachMissingSettingIsNamedAndGetsTheFocus)
{
    // Inside the temporary directory but not created, so the path looks plausible and the folder
    // is certainly absent.
    const QString missing = m_folders.filePath(QStringLiteral("nie-ma"));
    const CheckCase cases[] = {
        {"server", [](TEditSmtpForm* d, const QString&) { d->edtServer->clear(); },
         "Nazwa serwera SMTP musi być określona.", &TEditSmtpForm::edtServer},
        {"port", [](TEditSmtpForm* d, const QString&) { d->edtPort->clear(); }, "Numer portu musi być określony.",
         &TEditSmtpForm::edtPort},
        {"user", [](TEditSmtpForm* d, const QString&) { d->edtUser->clear(); },
         "Nazwa użytkownika musi być określona.", &TEditSmtpForm::edtUser},
        {"password", [](TEditSmtpForm* d, const QString&) { d->edtPassword->clear(); },
         "Haslo użytkownika musi być określone.", &TEditSmtpForm::edtPassword},
        {"sender", [](TEditSmtpForm* d, const QString&) { d->edtEmail->clear(); }, "Adres E-Mail musi być określony.",
         &TEditSmtpForm::edtEmail},
        {"sent folder", [](TEditSmtpForm* d, const QString&) { d->edtSentFolder->clear(); },
         "Folder dokumentów wysłanych musi być określony.", &TEditSmtpForm::edtSentFolder},
        {"typed sent folder", [](TEditSmtpForm* d, const QString& m) { d->edtSentFolder->setText(m); },
         "Folder dokumentów wysłanych nie istnieje w podanej lokalizacji.", &TEditSmtpForm::edtSentFolder},
        {"unsent folder", [](TEditSmtpForm* d, const QString&) { d->edtUnsentFolder->clear(); },
         "Folder dokumentów niewysłanych musi być określony.", &TEditSmtpForm::edtUnsentFolder},
        {"typed unsent folder", [](TEditSmtpForm* d, const QString& m) { d->edtUnsentFolder->setText(m); },
         "Folder dokumentów niewysłanych nie istnieje w podanej lokalizacji.", &TEditSmtpForm::edtUnsentFolder},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        EXPECT_FALSE(run([&](TEditSmtpForm* d) {
            // The form is completed first and then spoiled in one place, so exactly one check can
            // fail and exactly one message is expected.
            fillComplete(d);
            c.spoil(d, missing);
            d->btnOK->click();
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().text(), QString::fromUtf8(c.message));
            EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
            EXPECT_EQ(d->focusWidget(), d->*(c.focus));
        }));
        // The server is checked because it is filled in all cases but the first, so a save by
        // mistake would show up here.
        EXPECT_EQ(stored("SERVER"), QString()) << "nothing stored";
    }
}

TEST_F(MailSettings, AnonymousAccountsAndTheDesktopMailProgramNeedLess)
{
    // "anonimowe": no user and no password.
    EXPECT_TRUE(run([&](TEditSmtpForm* d) {
        // Starts from a complete account, switches it to anonymous and empties the two boxes that
        // are no longer required.
        fillComplete(d);
        d->cbAuthenticate->setCurrentIndex(d->cbAuthenticate->findData(0));
        d->edtUser->clear();
        d->edtPassword->clear();
        d->btnOK->click();
    }));
    EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? recorder().last().text().toStdString() : std::string());
    // The three columns are joined into one value; 0 is the anonymous choice made above.
    EXPECT_EQ(stored("AUTHENTICATE || ' ' || SERVER || ' ' || PORT"), QStringLiteral("0 smtp.example.pl 587"));
    EXPECT_EQ(stored("PASSWORD"), QString());

    // The desktop mail program: only the two folders.
    EXPECT_TRUE(run([&](TEditSmtpForm* d) {
        d->rbOutlook->setChecked(true);
        EXPECT_FALSE(d->edtServer->isEnabled());
        EXPECT_FALSE(d->edtPassword->isEnabled());
        // The sender stays open for editing although this method does not require it; it is
        // emptied below and OK still accepts the form.
        EXPECT_TRUE(d->edtEmail->isEnabled());
        d->edtServer->clear();
        d->edtPort->clear();
        d->edtEmail->clear();
        d->edtSentFolder->setText(folder("wyslane"));
        d->edtUnsentFolder->setText(folder("niewyslane"));
        d->btnOK->click();
    }));
    EXPECT_EQ(recorder().count(), 0u);
    // METHOD is 1 for the desktop mail program. The row was saved as an SMTP account a moment ago,
    // so this also shows that the method is overwritten.
    EXPECT_EQ(stored("METHOD || ' ' || SENTFOLDER"), QStringLiteral("1 ") + folder("wyslane"));
    // Opening again shows the method and keeps the server fields off.
    run([](TEditSmtpForm* d) {
        EXPECT_TRUE(d->rbOutlook->isChecked());
        EXPECT_FALSE(d->edtServer->isEnabled());
    });
}

TEST_F(MailSettings, TheStoredPasswordStaysAsItIsUntilANewOneIsTyped)
{
    EXPECT_TRUE(run([&](TEditSmtpForm* d) {
        fillComplete(d);
        d->btnOK->click();
    }));
    const QString first = stored("PASSWORD");
    // The stored text is 128 characters long although the password has six, so the column holds
    // neither the password itself nor its length.
    EXPECT_EQ(first.size(), 128);
    // The scrambling can be reversed, so the tests can compare the password that was typed.
    EXPECT_EQ(UnscrambleShort(first), QStringLiteral("Tajne1"));

    // Opened and saved without touching the box: the very same text.
    EXPECT_TRUE(run([&](TEditSmtpForm* d) {
        EXPECT_TRUE(d->edtPassword->text().isEmpty()) << "the password is never shown";
        EXPECT_EQ(d->edtPassword->echoMode(), QLineEdit::Password);
        // Another field changes so that this OK really writes the row; the password has to survive
        // that write. An empty box means "keep what is stored".
        d->edtServer->setText(QStringLiteral("poczta.example.pl"));
        d->btnOK->click();
    }));
    EXPECT_EQ(recorder().count(), 0u) << "a stored password counts as given";
    // Compares the scrambled text itself, so scrambling the same password anew into a different
    // text would fail.
    EXPECT_EQ(stored("PASSWORD"), first);
    EXPECT_EQ(stored("SERVER"), QStringLiteral("poczta.example.pl"));

    EXPECT_TRUE(run([&](TEditSmtpForm* d) {
        d->edtPassword->setText(QStringLiteral("Nowe-hasło"));
        d->btnOK->click();
    }));
    // The new password has a letter outside ASCII, which must come through scrambling and storage
    // unchanged.
    EXPECT_EQ(UnscrambleShort(stored("PASSWORD")), QStringLiteral("Nowe-hasło"));

    // Cancel changes nothing.
    const QString before = stored("PASSWORD");
    EXPECT_FALSE(run([&](TEditSmtpForm* d) {
        d->edtPassword->setText(QStringLiteral("inne"));
        d->edtServer->setText(QStringLiteral("zly.example.pl"));
        d->btnCancel->click();
    }));
    EXPECT_EQ(stored("PASSWORD"), before);
    EXPECT_EQ(stored("SERVER"), QStringLiteral("poczta.example.pl"));
}

TEST_F(MailSettings, AUserWithoutSettingsGetsTheErrorAndNoWindow)
{
    // A new user can open the editor straight away, so the row has to be removed to reach this
    // error.
    exec(QStringLiteral("DELETE FROM SMTP WHERE X_UZYTKOWNIK = %1").arg(m_user));
    // Called directly and not through run, because no editor is expected and the queued steps
    // would have nothing to work on.
    EXPECT_FALSE(ShowEditSmtpForm(nullptr));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wystąpił błąd przy próbie pobrania ustawień poczty wychodzącej."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MailSettings, TheEditorAsItShows)
{
    // The steps end without OK, so run cancels the editor after the picture is taken and the
    // sample values are not stored.
    run([&](TEditSmtpForm* d) {
        fillComplete(d);
        kel::test::grabToPng(d, QStringLiteral("mail-settings"));
    });
}

} // namespace
