// Profiles and their logo over a company database, opened through their
// launchers as the program opens them.
#include "core/MirtUtils.h"
#include "masterdata/profiles/EditProfil.h"
#include "masterdata/profiles/ListProfil.h"
#include "masterdata/profiles/ProfileWindows.h"
#include "masterdata/profiles/Profiles.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/BaseForm.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using kel::profiles::TLogoPictureType;
using kel::test::recorder;
using kel::test::selectRow;
using kel::ui::ModalResult;

namespace {

// Checks the profile editor and the profile list against the company database, and how the two
// work together. edit() runs a test's steps inside the modal editor and returns its result;
// openList() builds the list through its registered factory, and from there the editor opens
// non-modally. Messages and questions go to recorder(), where answers must be queued before the
// step that asks. The logo file chooser, the combo refresher and the main form are program-wide
// hooks, so TearDown() resets them for the next test.
class Profiles : public kel::test::MasterWindowTest {
protected:
    // The window registration is handed to the base class, because openList() finds the list's
    // factory by its launcher name.
    Profiles()
        : MasterWindowTest([] { RegisterProfileWindows(); })
    {
    }

    void SetUp() override
    {
        MasterWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_dir.isValid());
        // Tests compare the whole list, so it has to start empty. The document links go first,
        // since a profile that still has one cannot be deleted.
        exec(QStringLiteral("DELETE FROM PROFIL_X_DOKUMENT; DELETE FROM PROFIL"));
        // The hook captures this fixture, so it must not outlive it; TearDown() replaces it with
        // an empty one.
        SetProfileComboRefresher([this] { ++m_comboRefreshes; });
    }
    void TearDown() override
    {
        // A test that stopped early may leave an editor open. Cancel ends it and its transaction
        // before the base class tears down what it stands on.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditProfilForm*>(w); f && f->isVisible())
                f->btnCancel->click();
        kel::test::processEvents(20);
        TEditProfilForm::SetLogoFileChooser({});
        SetProfileComboRefresher({});
        // The main form may be a local window of the test body, which is already destroyed when
        // TearDown() runs.
        SetMainForm(nullptr);
        MasterWindowTest::TearDown();
    }

    // An empty Logo is stored as NULL, not as an empty string, so a profile without a logo has
    // neither path nor picture.
    int profile(const QString& Name, const QVariant& Image = QVariant(), const QString& Logo = {})
    {
        return kel::test::insertId(main(), QStringLiteral("INSERT INTO PROFIL (NAZWA, IMAGE, LOGO) VALUES (:N, :I, :L)"),
                                   {Name, Image, Logo.isEmpty() ? QVariant() : QVariant(Logo)});
    }
    QByteArray storedImage(int Id)
    {
        kel::db::Query q(main(), QStringLiteral("SELECT IMAGE FROM PROFIL WHERE ID = :ID"));
        q.setParams({Id});
        q.open();
        return q.field(0).asBytes();
    }
    // Returns the default profile of user -1, the user whose default the editor's checkbox
    // changes. MAX gives a row even when nothing matches, and COALESCE turns its NULL into 0, so 0
    // means no default.
    int defaultProfile()
    {
        return count(QStringLiteral("SELECT COALESCE(MAX(X_PROFIL), 0) FROM PROFIL_X_UZYTKOWNIK "
                                    "WHERE X_UZYTKOWNIK = -1 AND B_DOMYSLNY"));
    }

    // A small picture saved in Format (Qt's name), as a file of the folder.
    QString picture(const QString& FileName, const char* Format)
    {
        QImage image(48, 24, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the background is filled before painting.
        image.fill(Qt::white);
        QPainter p(&image);
        p.fillRect(4, 4, 20, 16, QColor(200, 30, 30));
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString path = m_dir.filePath(FileName);
        EXPECT_TRUE(image.save(path, Format)) << Format;
        return path;
    }
    QString file(const QString& FileName, const QByteArray& Bytes)
    {
        const QString path = m_dir.filePath(FileName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        // The QFile closes when it goes out of scope here, which flushes the bytes before a caller
        // reads the path.
        return path;
    }
    // An unreadable file gives an empty array, the same as an empty file, so a caller that depends
    // on the content has to check for it.
    static QByteArray bytesOf(const QString& Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs Body on the profile editor of Id, opened modally as the profile
    // bar opens it; Body ends the editor.
    bool edit(int& Id, std::function<void(TEditProfilForm&)> Body)
    {
        // Queued before the launcher is called, because ShowEditProfilForm() does not return until
        // the editor closes.
        whenModal([Body] {
            auto* d = qobject_cast<TEditProfilForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            Body(*d);
            // A Body that forgets to close the editor would hang the test, so it is cancelled here
            // and counted as a failure.
            if (d->isVisible()) {
                ADD_FAILURE() << "the editor stayed open";
                d->btnCancel->click();
            }
        });
        // True after OK and false after Cancel. Id is passed by reference, which is why the tests
        // keep the IDs they edit in non-const variables.
        return ShowEditProfilForm(Id, nullptr, true, nullptr);
    }

    std::unique_ptr<TListProfilFloatForm> openList()
    {
        TListWindowInputs in;
        in.Launcher = QStringLiteral("ShowListProfilFloatForm");
        in.Mode = lmBrowse;
        TWindow w = ListWindowFactory(in.Launcher)(in);
        // The form now belongs to the caller's pointer. If the factory made another kind of form
        // the cast gives null, hence the ASSERT_TRUE(list) in the tests.
        std::unique_ptr<TListProfilFloatForm> list(qobject_cast<TListProfilFloatForm*>(w.Form));
        showActive(list.get());
        return list;
    }

    // The folder and the pictures in it are deleted together with the fixture.
    QTemporaryDir m_dir;
    int m_comboRefreshes = 0;
};

TEST(ProfileLogo, ThePictureTypeComesFromTheFirstTwoBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        TLogoPictureType current;
        TLogoPictureType expected;
    };
    // "BM" means Bitmap, any other content means Jpeg, and no bytes keep the current type. In the
    // four cases with content the current type is the opposite of the expected one, so returning
    // it unchanged would fail. Lengths are spelled out where needed because a zero byte would
    // otherwise end the literal.
    const Case cases[] = {
        {"bitmap", QByteArray("BM\x36\x00", 4), TLogoPictureType::Jpeg, TLogoPictureType::Bitmap},
        {"jpeg after a bitmap", QByteArray("\xFF\xD8\xFF\xE0", 4), TLogoPictureType::Bitmap, TLogoPictureType::Jpeg},
        {"png", QByteArray("\x89PNG", 4), TLogoPictureType::Bitmap, TLogoPictureType::Jpeg},
        {"one byte", QByteArray("B"), TLogoPictureType::Bitmap, TLogoPictureType::Jpeg},
        {"empty keeps the type", QByteArray(), TLogoPictureType::Bitmap, TLogoPictureType::Bitmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kel::profiles::LogoPictureType(c.bytes, c.current), c.expected);
    }
}

// Every kind of file the dialog offers is stored byte for byte as a bound
// byte array (the bytes hold zeros, quotes and backslashes), with its path;
// the formats the loader knows are drawn, the metafiles are only kept.
TEST_F(Profiles, ALogoFileIsStoredWholeWithItsPictureType)
{
    struct Case {
        const char* name;
        QString path;
        TLogoPictureType type;
        bool drawn;
    };
    // The explicit 14 keeps the zero bytes that would end a C string. With the 64 zeros added
    // below, the file is 78 bytes long and does not start with "BM", so it counts as Jpeg although
    // it cannot be drawn.
    QByteArray emf("\x01\x00\x00\x00\x6C\x00\x00\x00 EMF'\\", 14);
    emf.append(QByteArray(64, '\0'));
    // Just the BMP file yields Bitmap. Jpeg here stands for everything else, including ICO, PNG
    // and the metafile, so the type alone does not say whether a picture can be drawn.
    const Case cases[] = {
        {"bmp", picture(QStringLiteral("logo.bmp"), "BMP"), TLogoPictureType::Bitmap, true},
        {"jpeg", picture(QStringLiteral("logo.jpg"), "JPG"), TLogoPictureType::Jpeg, true},
        {"ico", picture(QStringLiteral("logo.ico"), "ICO"), TLogoPictureType::Jpeg, true},
        {"png", picture(QStringLiteral("logo.png"), "PNG"), TLogoPictureType::Jpeg, true},
        {"emf", file(QStringLiteral("logo.emf"), emf), TLogoPictureType::Jpeg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = bytesOf(c.path);
        ASSERT_FALSE(bytes.isEmpty());
        int id = profile(QStringLiteral("Sklep"));
        // The dash is a value no chooser call would pass. The check for an empty folder below
        // therefore also proves that the chooser was called.
        QString startFolder = QStringLiteral("-");
        // Replaces the file dialog. The lambda refers to variables of this loop round and stays
        // installed until the next SetLogoFileChooser(), so it has to be replaced before anyone
        // browses again.
        TEditProfilForm::SetLogoFileChooser([&](QWidget*, const QString&, const QString& Folder, const QString&) {
            startFolder = Folder;
            return c.path;
        });
        EXPECT_TRUE(edit(id, [&](TEditProfilForm& d) {
            // Asked on the editor's own connection, since this is a session setting. While it is
            // on, PostgreSQL takes a backslash in a plain literal as an ordinary character.
            EXPECT_EQ(kel::test::value(*d.Connection(), QStringLiteral("SELECT current_setting('standard_conforming_strings')"))
                          .toString(),
                      QStringLiteral("on"));
            d.btnLogoBrowse->click();
            EXPECT_EQ(startFolder, QString()) << "no logo yet: the dialog starts where it likes";
            EXPECT_EQ(d.PictureType(), c.type);
            EXPECT_EQ(d.imgLogo->pixmap().isNull(), !c.drawn);
            EXPECT_EQ(d.edtLogo->text(), c.path);
            if (QString(c.name) == QLatin1String("bmp"))
                kel::test::grabToPng(&d, QStringLiteral("profile-with-logo"));
            d.btnOK->click();
        }));
        EXPECT_EQ(storedImage(id), bytes);
        EXPECT_EQ(value(QStringLiteral("SELECT LOGO FROM PROFIL WHERE ID = :ID"), {id}).toString(), c.path);
        // Nothing was recorded, so the metafile that cannot be drawn is accepted without a message
        // as well.
        EXPECT_EQ(recorder().count(), 0u);

        // The next browse starts in the folder of the logo loaded last, and
        // the editor opens on the stored picture again.
        EXPECT_TRUE(edit(id, [&](TEditProfilForm& d) {
            EXPECT_EQ(d.PictureType(), c.type);
            EXPECT_EQ(d.imgLogo->pixmap().isNull(), !c.drawn);
            // An empty path is what a cancelled file dialog returns.
            TEditProfilForm::SetLogoFileChooser([&](QWidget*, const QString&, const QString& Folder, const QString&) {
                startFolder = Folder;
                return QString();
            });
            d.btnLogoBrowse->click();
            // The folder comes from this profile's logo, not from the previous editor: the next
            // round's new profile expects an empty folder again.
            EXPECT_EQ(startFolder, m_dir.path());
            d.btnOK->click();
        }));
        EXPECT_EQ(storedImage(id), bytes) << "a browse without a file changes nothing";
    }
}

// Another workstation holds the profile's row: loading a logo gives up
// with the lock's message and leaves the editor usable; once the other
// workstation is done, the same load goes through.
TEST_F(Profiles, ALogoLoadWaitingForAnotherWorkstationGivesUpAndCanBeRepeated)
{
    int id = profile(QStringLiteral("Wspólny"));
    const QString path = picture(QStringLiteral("wspolny.png"), "PNG");
    // The lock has to be held by a separate connection, because a transaction never waits for its
    // own row locks.
    auto other = std::make_unique<kel::db::Connection>(kel::test::companyDatabase());
    other->open();
    other->exec(QStringLiteral("BEGIN"));
    // The uncommitted UPDATE keeps the row locked until the COMMIT inside the editor steps below.
    other->exec(QStringLiteral("UPDATE PROFIL SET SYMBOL = 'INN' WHERE ID = %1").arg(id));
    EXPECT_TRUE(edit(id, [&](TEditProfilForm& d) {
        EXPECT_FALSE(d.LoadLogo(path));
        EXPECT_TRUE(recorder().last().text().contains(kel::db::Connection::LockNotAvailableMessage()))
            << recorder().last().text().toStdString();
        // The path must not appear in the field before the row has been stored.
        EXPECT_TRUE(d.edtLogo->text().isEmpty());
        // Committed from within the steps, because edit() returns only after the editor has
        // closed.
        other->exec(QStringLiteral("COMMIT"));
        // In PostgreSQL a failed statement blocks its transaction until a rollback, at least to a
        // savepoint. That this second load works shows the editor recovered from the first one.
        EXPECT_TRUE(d.LoadLogo(path));
        d.btnOK->click();
    }));
    EXPECT_EQ(storedImage(id), bytesOf(path));
    // The editor opened before "INN" was committed and could not see it. Finding it after OK shows
    // that saving the logo did not write the older symbol back.
    EXPECT_EQ(value(QStringLiteral("SELECT SYMBOL FROM PROFIL WHERE ID = :ID"), {id}).toString(), QStringLiteral("INN"));
}

// A path longer than the column holds is refused by the database: the
// editor says so, keeps the logo it had and still saves the rest.
TEST_F(Profiles, ALogoWhosePathTheRowCannotHoldLeavesTheOldLogo)
{
    const QString old = picture(QStringLiteral("stare.png"), "PNG");
    int id = profile(QStringLiteral("Długi"), bytesOf(old), old);
    // The length is split between folder and file because common file systems limit a single name
    // to 255 bytes. The two parts give 200 + 1 + 64 = 265 characters, past 255 even without the
    // temporary folder in front.
    const QString folder = m_dir.filePath(QString(200, QLatin1Char('k')));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = picture(QString(200, QLatin1Char('k')) + QStringLiteral("/") + QString(60, QLatin1Char('l'))
                                     + QStringLiteral(".png"),
                                 "PNG");
    ASSERT_GT(path.size(), 255);
    EXPECT_TRUE(edit(id, [&](TEditProfilForm& d) {
        // Typed before the refused load, so the check after OK also shows that the failure did not
        // throw away other edits.
        d.edtNazwa->setText(QStringLiteral("Długa ścieżka"));
        EXPECT_FALSE(d.LoadLogo(path));
        EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Błąd przy zatwierdzaniu zmian")));
        // The field goes back to the path that is still stored, so it keeps matching the picture
        // in the row.
        EXPECT_EQ(d.edtLogo->text(), old);
        d.btnOK->click();
    }));
    EXPECT_EQ(storedImage(id), bytesOf(old));
    EXPECT_EQ(value(QStringLiteral("SELECT LOGO || '|' || NAZWA FROM PROFIL WHERE ID = :ID"), {id}).toString(),
              old + QStringLiteral("|Długa ścieżka"));
}

TEST_F(Profiles, ClearingTheLogoEmptiesPathAndPicture)
{
    const QString path = picture(QStringLiteral("stare.png"), "PNG");
    int id = profile(QStringLiteral("Hurt"), bytesOf(path), path);
    // No is an answer too: the logo stays.
    recorder().answer(ModalResult::No);
    // Answers are used up in the order they are queued: the first click gets No, the second Yes.
    recorder().answer(ModalResult::Yes);
    EXPECT_TRUE(edit(id, [&](TEditProfilForm& d) {
        d.btnLogoClear->click();
        EXPECT_FALSE(d.imgLogo->pixmap().isNull());
        d.btnLogoClear->click();
        EXPECT_TRUE(d.imgLogo->pixmap().isNull());
        EXPECT_TRUE(d.edtLogo->text().isEmpty());
        d.btnOK->click();
    }));
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy wyczyścić informacje o logu?"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    // Both columns have to be NULL, not merely empty. A boolean cast to text reads "true", not
    // "t".
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT (LOGO IS NULL AND IMAGE IS NULL)::text FROM PROFIL "
                                                     "WHERE ID = :ID"),
                              {id}),
              QStringLiteral("true"));
}

// Loading a logo posts the row inside the editor's transaction: "Anuluj"
// brings back the logo it had, and an unreadable file changes nothing.
TEST_F(Profiles, CancelAfterLoadingALogoRestoresThePreviousOne)
{
    // The old logo is a bitmap and the new one a JPEG, so the change of PictureType() tells which
    // of them the editor holds.
    const QString old = picture(QStringLiteral("stare.bmp"), "BMP");
    const QByteArray oldBytes = bytesOf(old);
    int id = profile(QStringLiteral("Detal"), oldBytes, old);
    const QString fresh = picture(QStringLiteral("nowe.jpg"), "JPG");
    EXPECT_FALSE(edit(id, [&](TEditProfilForm& d) {
        EXPECT_EQ(d.PictureType(), TLogoPictureType::Bitmap);
        // This file was never created, so the load fails on reading, before the row is touched.
        EXPECT_FALSE(d.LoadLogo(m_dir.filePath(QStringLiteral("brak.jpg"))));
        EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("brak.jpg")));
        EXPECT_EQ(d.edtLogo->text(), old);
        EXPECT_TRUE(d.LoadLogo(fresh));
        EXPECT_EQ(d.PictureType(), TLogoPictureType::Jpeg);
        d.edtNazwa->setText(QStringLiteral("Zmieniony"));
        // Cancel has to undo both the logo, already posted to the row, and the name, which was
        // only typed.
        d.btnCancel->click();
    }));
    // The one message is the read error from the missing file.
    EXPECT_EQ(recorder().count(), 1u) << "the rollback itself says nothing";
    EXPECT_EQ(storedImage(id), oldBytes);
    EXPECT_EQ(value(QStringLiteral("SELECT LOGO || '|' || NAZWA FROM PROFIL WHERE ID = :ID"), {id}).toString(),
              old + QStringLiteral("|Detal"));
}

TEST_F(Profiles, TickingTheDefaultClearsTheUsersPreviousDefault)
{
    const int first = profile(QStringLiteral("Pierwszy"));
    int second = profile(QStringLiteral("Drugi"));
    // These tests only update PROFIL_X_UZYTKOWNIK, so the rows linking a profile to its users must
    // exist once the profile or the user has been added. An UPDATE that matches no row would pass
    // unnoticed.
    exec(QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = TRUE WHERE X_PROFIL = %1 AND X_UZYTKOWNIK = -1")
             .arg(first));
    // A second user with the same default shows that the editor clears the flag for the current
    // user and not for the whole profile.
    const int other = md().user(QStringLiteral("kowalski"));
    exec(QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = TRUE WHERE X_PROFIL = %1 AND X_UZYTKOWNIK = %2")
             .arg(first)
             .arg(other));
    EXPECT_TRUE(edit(second, [&](TEditProfilForm& d) {
        EXPECT_FALSE(d.chkDomyslny->isChecked());
        d.chkDomyslny->setChecked(true);
        d.btnOK->click();
    }));
    EXPECT_EQ(defaultProfile(), second);
    EXPECT_EQ(CurrentProfileId, second) << "the profile combo was reloaded";
    EXPECT_GE(m_comboRefreshes, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT X_PROFIL FROM PROFIL_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U AND B_DOMYSLNY"),
                    {other}),
              first)
        << "another user's default stays";

    // Unticking it leaves the user without a default.
    EXPECT_TRUE(edit(second, [&](TEditProfilForm& d) {
        EXPECT_TRUE(d.chkDomyslny->isChecked());
        d.chkDomyslny->setChecked(false);
        d.btnOK->click();
    }));
    EXPECT_EQ(defaultProfile(), 0);
}

// "Dodaj profil" opens the editor beside the list on a new profile; OK
// stores it with its warehouse and the list comes back on it, Cancel leaves
// no profile behind.
TEST_F(Profiles, AProfileAddedFromTheListIsStoredAndLocated)
{
    const int warehouse = md().warehouse(QStringLiteral("Sklep Rynek"), QStringLiteral("SR"));
    profile(QStringLiteral("Aaa"));
    auto list = openList();
    ASSERT_TRUE(list);
    // Finds the editor among the visible top-level windows, so one that was just closed is not
    // picked up again. The cast on the last return gives both returns the same type, which the
    // lambda needs to deduce its result.
    auto openEditor = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TEditProfilForm*>(w); f && f->isVisible())
                return f;
        return static_cast<TEditProfilForm*>(nullptr);
    };

    // AddRecord() returns while the editor is still open, so the steps follow directly here
    // instead of going through edit().
    list->AddRecord();
    TEditProfilForm* d = openEditor();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowModality(), Qt::NonModal) << "the list stays usable";
    EXPECT_NE(QApplication::activeModalWidget(), d);
    // The new profile has its ID before OK is pressed. It is read now because the form should not
    // be used once it has closed.
    const int id = d->RecordId();
    ASSERT_NE(id, 0);
    d->edtNazwa->setText(QStringLiteral("Zażółć"));
    d->edtSymbol->setText(QStringLiteral("ZGJ"));
    d->cbMagazyn->setCurrentIndex(d->cbMagazyn->findData(warehouse));
    d->btnOK->click();
    // The list catches up with the closed editor through the event loop, so events have to run
    // before its current row is checked.
    kel::test::processEvents(50);
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NAZWA || '|' || SYMBOL || '|' || X_MAGAZYN FROM PROFIL "
                                                     "WHERE ID = :ID"),
                              {id}),
              QStringLiteral("Zażółć|ZGJ|%1").arg(warehouse));
    EXPECT_EQ(list->CurrentId(), id) << "the list stands on the new profile";

    list->AddRecord();
    d = openEditor();
    ASSERT_TRUE(d);
    const int cancelled = d->RecordId();
    d->edtNazwa->setText(QStringLiteral("Porzucony"));
    d->btnCancel->click();
    kel::test::processEvents(50);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROFIL WHERE ID = :ID"), {cancelled}), 0);
    // The new profile is listed once, after "Aaa", and the cancelled one has left no row in the
    // list either.
    EXPECT_EQ(column(*list, QStringLiteral("nazwa")), (QStringList{QStringLiteral("Aaa"), QStringLiteral("Zażółć")}));
}

TEST_F(Profiles, TheListFiltersAnyPartOfTheNameInAnyCase)
{
    const int shop = profile(QStringLiteral("Sklep Łódź"));
    profile(QStringLiteral("Hurtownia"));
    exec(QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = TRUE WHERE X_PROFIL = %1 AND X_UZYTKOWNIK = -1")
             .arg(shop));
    auto list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Profile"));
    EXPECT_EQ(list->actDodaj->text(), QStringLiteral("Dodaj profil"));
    // "Hurtownia" was added second but comes first, so the list is ordered by name and not by ID.
    EXPECT_EQ(column(*list, QStringLiteral("nazwa")), (QStringList{QStringLiteral("Hurtownia"), QStringLiteral("Sklep Łódź")}));
    ASSERT_TRUE(selectRow(*list, shop));
    EXPECT_TRUE(list->CurrentValue(QStringLiteral("B_DOMYSLNY")).toBool());
    // The fragments cover upper case with Polish letters, a piece that runs across the space
    // between two words, and the full name in lower case.
    for (const char* typed : {"ŁÓD", "lep ł", "sklep łódź"}) {
        SCOPED_TRACE(typed);
        list->edtZnajdz->setText(QString::fromUtf8(typed));
        // The filter does not have to take effect within setText(), so events run for a while
        // before the rows are read.
        kel::test::processEvents(650);
        EXPECT_EQ(column(*list, QStringLiteral("nazwa")), QStringList{QStringLiteral("Sklep Łódź")});
    }
    kel::test::grabToPng(list.get(), QStringLiteral("profiles-list"));
}

TEST_F(Profiles, AProfileDocumentsWereIssuedUnderStays)
{
    const int used = profile(QStringLiteral("Używany"));
    const int free = profile(QStringLiteral("Wolny"));
    // This link is what makes the database refuse the delete.
    exec(QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) VALUES (3, 1, %1)").arg(used));
    auto list = openList();
    ASSERT_TRUE(list);

    ASSERT_TRUE(selectRow(*list, used));
    // One answer is enough: the question takes it, and the second message recorded is the error
    // from the database.
    recorder().answer(ModalResult::Yes);
    list->DeleteRecord();
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages().at(0).text(), QStringLiteral("Czy chcesz usunąć profil „Używany”?"));
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Wywołanie ExecSQL"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROFIL WHERE ID = :ID"), {used}), 1);
    // After the refusal the list must still stand on the profile it failed to delete.
    EXPECT_EQ(list->CurrentId(), used);

    ASSERT_TRUE(selectRow(*list, free));
    // Drops the two messages of the refused delete, and the counter below starts again from zero,
    // so the checks that follow concern the second delete alone.
    recorder().clear();
    m_comboRefreshes = 0;
    recorder().answer(ModalResult::Yes);
    list->DeleteRecord();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROFIL WHERE ID = :ID"), {free}), 0);
    EXPECT_EQ(column(*list, QStringLiteral("nazwa")), QStringList{QStringLiteral("Używany")});
    // A successful delete reloads the profile combo exactly once.
    EXPECT_EQ(m_comboRefreshes, 1);
}

TEST_F(Profiles, TheToolbarButtonShowsAndHidesTheMainWindowsProfileBar)
{
    // Declared before the list, so it is destroyed after it and stays valid while the list uses
    // it. The toolbar is its child and goes with it.
    QWidget mainWindow;
    auto* bar = new QToolBar(&mainWindow);
    // The list gets no pointer to the bar. This object name and SetMainForm() are its only links
    // to it, so the name must match what the list looks for.
    bar->setObjectName(QStringLiteral("barProfil"));
    bar->hide();
    SetMainForm(&mainWindow);
    auto list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->actProfileBar->text(), QStringLiteral("Włącz profile w głównym oknie"));
    EXPECT_FALSE(list->actProfileBar->isChecked());
    list->actProfileBar->trigger();
    // isHidden() is checked instead of isVisible(), because the main window is never shown and a
    // child of a hidden window is never visible.
    EXPECT_FALSE(bar->isHidden());
    // The text names what the next click will do, while the check mark shows the present state.
    EXPECT_EQ(list->actProfileBar->text(), QStringLiteral("Wyłącz profile w głównym oknie"));
    EXPECT_TRUE(list->actProfileBar->isChecked());
    list->actProfileBar->trigger();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(list->actProfileBar->text(), QStringLiteral("Włącz profile w głównym oknie"));
    EXPECT_FALSE(list->actProfileBar->isChecked());
}

} // namespace
