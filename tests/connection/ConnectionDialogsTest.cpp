/*
 * Drives the profile editor and the profile manager as real widgets and checks the messages, files
 * and list changes they leave behind. The fixture's folder holds the profile files, its combo
 * plays the caller's list, and the shared recorder catches messages and feeds answers to
 * questions. Files have to be written before manager() runs, because that is when the folder is
 * listed. Handlers for whenShown and answers for the recorder have to be in place before the call
 * that opens the dialog or asks the question.
 */
#include "ModalHelper.h"
#include "ProfileFolder.h"

#include "connection/KonfPolaczenieDll.h"
#include "connection/LoginNarzedziaDll.h"
#include "core/VornAdminCode.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kel::connection;
using kel::test::ProfileFolder;
using kel::test::recorder;
using kel::test::whenShown;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// The caller's list as the manager sees it.
class FakeCombo : public ProfileCombo {
public:
    QStringList items;
    int index = 0;
    QStringList itemTexts() const override { return items; }
    // Takes the list as one text, so "one\r\ntwo\r\n" ends up as two items.
    void setItemsText(const QString& Lines) override { items = SplitConnectionList(Lines); }
    void appendItem(const QString& Text) override { items << Text; }
    // Stores the index without a range check, so -1 or a value past the end stays visible to the
    // test.
    void setItemIndex(int Index) override { index = Index; }
};

// Password comes before port here, while SaveConnectionFile takes port third and password last;
// brace lists have to follow the order of this struct.
struct Fields {
    QString name, host, user, database, password, port;
};

// setText also works on a disabled field, so this replaces the name even in an editor opened for
// an existing profile.
void fill(TKonfPolaczenieDllForm* e, const Fields& f)
{
    e->edtNazwa->setText(f.name);
    e->edtHostName->setText(f.host);
    e->edtUsername->setText(f.user);
    e->edtDatabase->setText(f.database);
    e->edtPassword->setText(f.password);
    e->edtPort->setText(f.port);
}

// Passes the editor's checks unaltered, so a test can spoil one field and know which rule was hit.
const Fields kFull{"Biuro", "10.0.0.5", "kel", "kel_biuro", "tajne", "5432"};

class ConnectionDialogs : public ::testing::Test {
protected:
    // The recorder is shared between tests; messages left from an earlier one would spoil the
    // counts.
    void SetUp() override { recorder().clear(); }
    // An answer still queued here means that an expected question was not asked.
    void TearDown() override { EXPECT_EQ(recorder().pendingAnswers(), 0u); }

    // A manager on the folder's profiles, shown as the library shows it.
    std::unique_ptr<TLoginNarzedziaDllForm> manager()
    {
        // The combo is filled before the form receives a pointer to it. The form is a local of the
        // test body, so it is destroyed before the fixture's combo.
        combo.items = ListConnectionProfiles(folder.path(), ProfileMask, ProfileSection);
        auto form = std::make_unique<TLoginNarzedziaDllForm>(nullptr, &combo);
        // Shown without a modal loop, so the test can go on and call the form's methods itself.
        form->show();
        return form;
    }
    void select(TLoginNarzedziaDllForm* form, const QString& name)
    {
        const auto found = form->ListConnections->findItems(name, Qt::MatchExactly);
        // A failed ASSERT leaves this helper but not the calling test. It also keeps first() from
        // being called on an empty result.
        ASSERT_EQ(found.size(), 1);
        form->ListConnections->setCurrentItem(found.first());
    }
    // Returns the stored password and, on request, the host. The load result is not checked: a
    // missing file leaves the strings untouched, so the password comes back empty.
    QString load(const QString& name, QString* host = nullptr)
    {
        QString n, h, p, d, u, pw;
        LoadConnectionFile(ProfileFilePath(folder.path(), name), n, h, p, d, u, pw);
        if (host)
            *host = h;
        return pw;
    }

    ProfileFolder folder;
    FakeCombo combo;
};

} // namespace

TEST_F(ConnectionDialogs, EditorShowsItsCaptionsInOrder)
{
    TKonfPolaczenieDllForm editor;
    editor.show();
    // The labels need their final positions before they are sorted by y below.
    kel::test::processEvents();
    EXPECT_EQ(editor.windowTitle(), "Konfiguracja połączenia");
    QStringList captions;
    QList<QLabel*> labels = editor.findChildren<QLabel*>();
    // findChildren follows the object tree, not the screen, so the labels are put in top to bottom
    // order first. That makes index 4 the password label.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    for (QLabel* l : labels)
        captions << l->text();
    EXPECT_EQ(captions, QStringList({"Nazwa połączenia:", "Adres serwera SQL:", "Nazwa użytkownika:",
                                     "Nazwa bazy danych:", "Hasło:", "Port:"}));
    EXPECT_EQ(labels[4]->buddy(), editor.edtPassword);
    EXPECT_EQ(editor.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(editor.btnZapisz->text(), "Zapisz");
    EXPECT_TRUE(editor.btnZapisz->isDefault());
    EXPECT_EQ(editor.btnAnuluj->text(), "Anuluj");
    kel::test::grabToPng(&editor, "KonfPolaczenieDllForm");
}

TEST_F(ConnectionDialogs, EditorRefusesBlankFields)
{
    // Pointers to members let the loop reach the same field in a fresh editor each time: six
    // fields with two blank values give twelve editors.
    QLineEdit* TKonfPolaczenieDllForm::*fields[] = {
        &TKonfPolaczenieDllForm::edtNazwa,    &TKonfPolaczenieDllForm::edtHostName,
        &TKonfPolaczenieDllForm::edtUsername, &TKonfPolaczenieDllForm::edtDatabase,
        &TKonfPolaczenieDllForm::edtPassword, &TKonfPolaczenieDllForm::edtPort};
    for (auto field : fields) {
        // Spaces alone have to count as blank, just like an empty text.
        for (const char* blank : {"", "   "}) {
            recorder().clear();
            TKonfPolaczenieDllForm editor;
            editor.show();
            fill(&editor, kFull);
            (editor.*field)->setText(blank);
            QTest::mouseClick(editor.btnZapisz, Qt::LeftButton);
            // A dialog that has not been closed also reports Rejected, so the visibility check
            // below is what shows that the editor stayed open.
            EXPECT_EQ(editor.result(), QDialog::Rejected) << (editor.*field)->objectName().toStdString();
            EXPECT_TRUE(editor.isVisible());
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
            EXPECT_EQ(recorder().last().text(), "Wszystkie pola muszą być wypełnione");
        }
    }
    // Counter-check: the same values with nothing blanked are accepted without a message, so the
    // refusals above came from the blank field.
    recorder().clear();
    TKonfPolaczenieDllForm editor;
    editor.show();
    fill(&editor, kFull);
    QTest::mouseClick(editor.btnZapisz, Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(ConnectionDialogs, EditorRefusesUnsafeNamesUnstorablePasswordsAndBadPorts)
{
    // Each row breaks one rule. The password has 31 characters where 30 is the limit, and ports 0
    // and 65536 lie directly outside 1 to 65535. The last two rows cover a sign and a space inside
    // the digits.
    struct Case {
        Fields fields;
        QString message;
    } cases[] = {
        {{"../../etc/x", "h", "u", "d", "p", "1"}, InvalidProfileNameMessage()},
        {{"a/b", "h", "u", "d", "p", "1"}, InvalidProfileNameMessage()},
        {{"Biuro", "h", "u", "d", QString(31, 'x'), "1"}, InvalidPasswordMessage()},
        {{"Biuro", "h", "u", "d", "p", "abc"}, InvalidPortMessage()},
        {{"Biuro", "h", "u", "d", "p", "0"}, InvalidPortMessage()},
        {{"Biuro", "h", "u", "d", "p", "65536"}, InvalidPortMessage()},
        {{"Biuro", "h", "u", "d", "p", "-5432"}, InvalidPortMessage()},
        {{"Biuro", "h", "u", "d", "p", "54 32"}, InvalidPortMessage()},
    };
    for (const Case& c : cases) {
        recorder().clear();
        TKonfPolaczenieDllForm editor;
        editor.show();
        fill(&editor, c.fields);
        editor.btnZapiszClick();
        EXPECT_NE(editor.result(), QDialog::Accepted) << c.fields.name.toStdString();
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_EQ(recorder().last().text(), c.message);
    }
}

TEST_F(ConnectionDialogs, ManagerShowsTheCallersListAndReturnsItsSelection)
{
    folder.write("a.ini", "[Kel]\n");
    folder.write("b.ini", "[Kel]\n");
    combo.items = {"a", "b"};
    whenShown<TLoginNarzedziaDllForm>([](TLoginNarzedziaDllForm* form) {
        EXPECT_EQ(form->windowTitle(), "Narzędzia");
        EXPECT_EQ(form->ListConnections->count(), 2);
        EXPECT_TRUE(form->ListConnections->font().bold());
        EXPECT_TRUE(form->btnZamknij->isDefault());
        EXPECT_EQ(form->btnNowe->text(), "&Nowe połączenie");
        EXPECT_EQ(form->btnEdytuj->text(), "&Edutuj połączenie");
        EXPECT_EQ(form->btnUsun->text(), "&Usuń połączenie");
        EXPECT_EQ(form->btnZamknij->text(), "Zamknij");
        // The row current at closing is what the call returns: row 1 here, and -1 in the second
        // run, where no row is chosen.
        form->ListConnections->setCurrentRow(1);
        kel::test::grabToPng(form, "LoginNarzedziaDllForm");
        QTest::mouseClick(form->btnZamknij, Qt::LeftButton);
    });
    EXPECT_EQ(RunLoginNarzedzia(nullptr, &combo), 1);

    whenShown<TLoginNarzedziaDllForm>([](TLoginNarzedziaDllForm* form) { form->btnZamknij->click(); });
    EXPECT_EQ(RunLoginNarzedzia(nullptr, &combo), -1);
}

TEST_F(ConnectionDialogs, AddWritesTheProfileAndSelectsItInTheCallersList)
{
    folder.write("Magazyn.ini", "[Kel]\n");
    auto form = manager();
    whenShown<TKonfPolaczenieDllForm>([](TKonfPolaczenieDllForm* e) {
        EXPECT_TRUE(e->edtNazwa->isEnabled());
        fill(e, kFull);
        e->btnZapisz->click();
    });
    form->AddConnection();

    EXPECT_EQ(recorder().count(), 0u);
    // The new name goes to the end although Biuro sorts before Magazyn: an add appends to the
    // caller's list and does not rescan the folder.
    EXPECT_EQ(combo.items, QStringList({"Magazyn", "Biuro"}));
    EXPECT_EQ(combo.index, 1);
    EXPECT_EQ(form->ListConnections->count(), 2);
    EXPECT_EQ(form->ListConnections->item(1)->text(), "Biuro");
    EXPECT_EQ(load("Biuro"), "tajne");
}

TEST_F(ConnectionDialogs, AddingANameThatExistsChangesNothing)
{
    folder.write("Biuro.ini", "[Kel]\nHost=old\n");
    auto form = manager();
    combo.index = 0;
    whenShown<TKonfPolaczenieDllForm>([](TKonfPolaczenieDllForm* e) {
        fill(e, kFull);
        e->btnZapisz->click();
    });
    form->AddConnection();

    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(recorder().last().text(), "Taka nazwa połączenia juz istnieje w systemie.");
    // The file is compared byte for byte, so even a rewrite with equal values in another layout
    // would fail.
    EXPECT_EQ(folder.read("Biuro.ini"), "[Kel]\nHost=old\n");
    EXPECT_EQ(combo.items, QStringList({"Biuro"}));
    // The index keeps its value here, unlike after a cancelled add, which sets it to -1.
    EXPECT_EQ(combo.index, 0);
}

TEST_F(ConnectionDialogs, CancelledAddClearsTheCallersSelection)
{
    auto form = manager();
    // An index that an empty list could not produce, so the -1 below must have been written by the
    // form.
    combo.index = 3;
    whenShown<TKonfPolaczenieDllForm>([](TKonfPolaczenieDllForm* e) { e->btnAnuluj->click(); });
    form->AddConnection();
    EXPECT_EQ(combo.index, -1);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ConnectionDialogs, EditNeverShowsTheStoredPasswordAndKeepsItWhenLeftEmpty)
{
    ASSERT_TRUE(SaveConnectionFile(folder.file("Biuro.ini"), "Biuro", "old", "5432", "db", "kel", "tajne"));
    auto form = manager();
    select(form.get(), "Biuro");
    whenShown<TKonfPolaczenieDllForm>([](TKonfPolaczenieDllForm* e) {
        // The name is locked during an edit, while an add leaves it open.
        EXPECT_FALSE(e->edtNazwa->isEnabled());
        EXPECT_EQ(e->edtNazwa->text(), "Biuro");
        EXPECT_EQ(e->edtHostName->text(), "old");
        // The password starts empty, and saving it that way is accepted here and means "keep the
        // old one". A plain editor refuses the same blank field.
        EXPECT_EQ(e->edtPassword->text(), "");
        e->edtHostName->setText("new");
        e->btnZapisz->click();
    });
    form->EditConnection();
    EXPECT_EQ(recorder().count(), 0u);
    QString host;
    EXPECT_EQ(load("Biuro", &host), "tajne");
    EXPECT_EQ(host, "new");

    // The selection survives the first edit, so the second one needs no new select().
    whenShown<TKonfPolaczenieDllForm>([](TKonfPolaczenieDllForm* e) {
        e->edtPassword->setText("nowe");
        e->btnZapisz->click();
    });
    form->EditConnection();
    EXPECT_EQ(load("Biuro"), "nowe");
}

TEST_F(ConnectionDialogs, EditAndDeleteAskForASelection)
{
    folder.write("a.ini", "[Kel]\n");
    auto form = manager();
    // Nothing has been selected yet, so both calls have to return after a message, without opening
    // the editor or asking for confirmation.
    form->EditConnection();
    form->DeleteSelectedConnection();
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages()[0].text(), "Wybierz połączenie, które chcesz edytować.");
    EXPECT_EQ(recorder().messages()[1].text(), "Wybierz połączenie, które chcesz usunąć.");
    EXPECT_EQ(recorder().messages()[1].kind(), DialogKind::Info);
}

TEST_F(ConnectionDialogs, EditOfAVanishedProfileReportsTheMissingFile)
{
    folder.write("gone.ini", "[Kel]\nPass=" + ScrambleShort("x").toLatin1() + "\n");
    auto form = manager();
    select(form.get(), "gone");
    // Removed after it was listed and selected, so the manager still offers a name whose file is
    // gone.
    QFile::remove(folder.file("gone.ini"));
    whenShown<TKonfPolaczenieDllForm>([](TKonfPolaczenieDllForm* e) {
        // This also puts Biuro into the locked name field; neither gone.ini nor Biuro.ini exists
        // at this point.
        fill(e, kFull);
        e->btnZapisz->click();
    });
    form->EditConnection();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), "Brak pliku, nie można zmodyfikować parametrów połączenia.");
    // A failed edit must not bring the file back.
    EXPECT_FALSE(QFileInfo::exists(folder.file("gone.ini")));
}

TEST_F(ConnectionDialogs, DeleteAsksThenRemovesTheFileAndRescans)
{
    folder.write("a.ini", "[Kel]\n");
    folder.write("b.ini", "[Kel]\n");
    auto form = manager();
    // An entry without a file. It disappears after the delete, which shows that the caller's list
    // is rebuilt from the folder and not merely shortened by one name.
    combo.items << "only in the caller's list";
    select(form.get(), "a");

    // Queued first because the question is asked inside the call. After No the row stays selected,
    // so the second delete needs no new select().
    recorder().answer(ModalResult::No);
    form->DeleteSelectedConnection();
    EXPECT_EQ(recorder().last().text(), "Czy usunąć wybrane połączenie?");
    EXPECT_EQ(recorder().last().kind(), DialogKind::Question);
    EXPECT_TRUE(QFileInfo::exists(folder.file("a.ini")));

    recorder().answer(ModalResult::Yes);
    form->DeleteSelectedConnection();
    EXPECT_FALSE(QFileInfo::exists(folder.file("a.ini")));
    EXPECT_EQ(combo.items, QStringList({"b"}));
    EXPECT_EQ(form->ListConnections->count(), 1);
    EXPECT_EQ(form->ListConnections->item(0)->text(), "b");
}

TEST_F(ConnectionDialogs, DeleteStaysInsideTheProfileFolder)
{
    QTemporaryDir outside;
    QFile f(outside.filePath("victim.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    auto form = manager();
    // Goes straight to the delete step with a name that climbs out of the folder, in the manner of
    // "../other/victim". The extension is left off, as in listed names.
    form->DeleteConnectionFile(QDir(folder.path()).relativeFilePath(outside.filePath("victim")));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("victim.ini")));
}

TEST_F(ConnectionDialogs, AddCreatesAProfileFolderThatDoesNotExistYet)
{
    const QString home = folder.file("nowy/katalog");
    // Two folder levels are missing below the temporary folder. manager() still lists
    // folder.path(), which has no profiles, while the add writes to KEL_HOME.
    qputenv("KEL_HOME", home.toLocal8Bit());
    auto form = manager();
    whenShown<TKonfPolaczenieDllForm>([](TKonfPolaczenieDllForm* e) {
        fill(e, kFull);
        e->btnZapisz->click();
    });
    form->AddConnection();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(QFileInfo::exists(home + "/Biuro.ini"));
}
