// The attachments of a purchase invoice: the new row an editor left
// without OK goes, a second file replaces the first, opened files stay in
// a private temporary folder and never overwrite one another, only
// pictures and PDF files open, and deleting needs the owner's right.
#include "tests/lists/purchases/PurchaseListFixture.h"

#include "lists/purchases/PurchaseListQueries.h"
#include "lists/purchases/PurchaseListWindows.h"
#include "lists/purchases/Zalacznik.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace kel::test;
namespace pl = kel::purchaselists;

namespace {

// Runs Body on the first shown window of type T from a timer (a modal one
// runs inside its own loop); Body ends the window.
template <class T>
void whenShown(std::function<void(T&)> Body)
{
    // Has to be called before the code that opens a modal window, since that code does not return
    // until the window ends. The timer checks the top-level windows every 20 ms, and being its own
    // context object it takes the connection with it when deleted.
    auto* timer = new QTimer(qApp);
    // Shared, because the function returns before the first tick and a plain local would be gone
    // by then.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Body, started] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            if (t && t->isVisible()) {
                // Stopped before Body runs: Body may enter an event loop of its own, and a further
                // tick there would run it a second time. deleteLater is needed because this is the
                // timer's own slot.
                timer->stop();
                timer->deleteLater();
                Body(*t);
                return;
            }
        }
        // After 20 seconds the test is marked failed and the polling ends.
        if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "window never shown";
        }
    });
    timer->start(20);
}

class Zalacznik : public PurchaseListFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since invoice() needs its connection, master data and
        // supplier.
        PurchaseListFixture::SetUp();
        RegisterPurchaseListWindows();
        fz = invoice(QStringLiteral("ZAL/1"));
    }

    // The file lies in a folder removed with the fixture. QFile closes when it leaves scope, so
    // the content is on disk when the path is returned. EXPECT is used because ASSERT works only
    // in functions returning void.
    QString file(const QString& Name, const QByteArray& Content)
    {
        const QString path = QDir(dir.path()).absoluteFilePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Content);
        return path;
    }

    // Counts in the database, so a row the list does not show is counted too.
    int rows() { return value(*c, QStringLiteral("SELECT COUNT(*) FROM ZALACZNIK WHERE X_FZ = :F"), {fz}).toInt(); }

    std::unique_ptr<TListZalacznikForm> showList()
    {
        auto list = std::make_unique<TListZalacznikForm>(nullptr, nullptr, 4, fz);
        list->show();
        processEvents();
        return list;
    }

    QTemporaryDir dir;
    int fz = 0;
};

} // namespace

TEST_F(Zalacznik, AnAttachmentLeftWithoutOkLeavesNoRow)
{
    auto list = showList();
    whenShown<TEditZalacznikForm>([](TEditZalacznikForm& Editor) { Editor.reject(); });
    list->AddAttachment();
    EXPECT_EQ(rows(), 0);

    // OK without a file is refused and the editor stays; cancel then drops it.
    whenShown<TEditZalacznikForm>([](TEditZalacznikForm& Editor) {
        // The refused OK leaves the modal loop running, so Body still has to reject the editor for
        // AddAttachment to return.
        Editor.btnOK->click();
        EXPECT_TRUE(Editor.isVisible());
        Editor.reject();
    });
    list->AddAttachment();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(texts().contains(QStringLiteral("Brak pliku załącznika.")));
}

TEST_F(Zalacznik, ASecondFileReplacesTheFirst)
{
    const QString first = file(QStringLiteral("pierwszy.jpg"), QByteArrayLiteral("JPG-DATA"));
    const QString second = file(QStringLiteral("drugi.pdf"), QByteArrayLiteral("%PDF-1.4 treść"));
    auto list = showList();
    whenShown<TEditZalacznikForm>([&](TEditZalacznikForm& Editor) {
        ASSERT_TRUE(Editor.ChooseFile(first));
        ASSERT_TRUE(Editor.ChooseFile(second));
        Editor.edtOpis->setPlainText(QStringLiteral("Faktura od dostawcy"));
        Editor.btnOK->click();
    });
    list->AddAttachment();
    ASSERT_EQ(rows(), 1);
    // Name, type, and bytes are read back together, so a replacement that changed only some of the
    // columns would show. The non-ASCII letters in the content would reveal a text conversion on
    // the way.
    kel::db::Query q(*c, QStringLiteral("SELECT NAZWA, TYP, OPIS, PLIK FROM ZALACZNIK WHERE X_FZ = :F"));
    q.setParams({fz});
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("drugi.pdf"));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("pdf"));
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("Faktura od dostawcy"));
    EXPECT_EQ(q.field(3).asBytes(), QByteArrayLiteral("%PDF-1.4 treść"));
    EXPECT_EQ(list->QList->rowCount(), 1);
}

TEST_F(Zalacznik, TwoAttachmentsOfOneNameOpenAsTwoFiles)
{
    exec(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, TYP, PLIK, X_FZ) VALUES ('scan.pdf', 'pdf', :P, :F)"),
         {QByteArrayLiteral("pierwszy"), fz});
    exec(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, TYP, PLIK, X_FZ) VALUES ('scan.pdf', 'pdf', :P, :F)"),
         {QByteArrayLiteral("drugi"), fz});
    QStringList opened;
    auto keep = TListZalacznikForm::FileViewer();
    // Stands in for the real viewer and notes the path it is given. It refers to the local list of
    // paths, so the former viewer is put back before the first ASSERT, which could leave the
    // function early.
    TListZalacznikForm::FileViewer() = [&](const QString& Path) { opened << Path; return true; };
    auto list = showList();
    for (int r = 0; r < 2; ++r) {
        list->GridListaViewTable->setCurrentIndex(list->QList->index(r, 0));
        list->OpenFile();
    }
    TListZalacznikForm::FileViewer() = keep;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]);
    QStringList contents;
    for (const QString& path : opened) {
        // The paths differ while the file names are equal, so the two files lie in different
        // folders.
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("scan.pdf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contents << QString::fromUtf8(f.readAll());
    }
    // Sorted because the order of the two rows in the list is not part of the check.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("drugi"), QStringLiteral("pierwszy")}));
}

TEST_F(Zalacznik, AStoredNameNeverLeavesTheTemporaryFolderAndOnlyPicturesAndPdfOpen)
{
    struct Case {
        const char* name;
        bool written;
    };
    // The names try both kinds of slash, an upper-case extension and a bare "..". A refused type
    // stays refused whether or not its name climbs out of the folder.
    const Case cases[] = {
        {"../../x.pdf", true}, {"..\\..\\obraz.JPG", true}, {"skan.bmp", true},
        {"../x.sh", false},    {"x.exe", false},            {"..", false},
    };
    // The canonical path resolves symbolic links, so that the prefix comparison below holds. It is
    // empty for a path that does not exist, which also makes a file that was never written fail
    // that comparison.
    const QString root = QFileInfo(AttachmentTempFolder()).canonicalFilePath();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(QFile::permissions(root) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions{});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QString error;
        const QString path = WriteAttachmentForViewing(QString::fromUtf8(k.name), QByteArrayLiteral("x"), error);
        EXPECT_EQ(!path.isEmpty(), k.written);
        if (k.written) {
            // The added slash keeps a sibling folder whose name merely begins like the root from
            // matching.
            EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(root + QLatin1Char('/')));
        } else {
            EXPECT_EQ(error, QStringLiteral("Nie można otworzyć pliku „%1”: otwierane są tylko pliki JPG, BMP i PDF.")
                                 .arg(QString::fromUtf8(k.name)));
        }
    }
    EXPECT_FALSE(QFile::exists(QDir(root).absoluteFilePath(QStringLiteral("../x.sh"))));
}

TEST_F(Zalacznik, DeletingNeedsTheOwnersModifyRight)
{
    exec(*c, QStringLiteral("INSERT INTO ZALACZNIK (NAZWA, X_FZ) VALUES ('umowa.pdf', :F)"), {fz});
    // Right 203 is missing here and the others do not make up for it: the row stays and no
    // question is asked. Further down 201 and 203 are enough.
    setRights({201, 202, 204, 205});
    {
        auto list = showList();
        list->DeleteAttachment();
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(recorder().count(kel::ui::DialogKind::Question), 0u);
    }
    setRights({201, 203});
    recorder().clear();
    auto list = showList();
    // The answer is prepared before the call, because DeleteAttachment asks its question while it
    // runs.
    recorder().answer(kel::ui::ModalResult::Yes);
    list->DeleteAttachment();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(texts().contains(QStringLiteral("Czy chcesz usunąć załącznik „umowa.pdf”?")));
}

TEST_F(Zalacznik, ALongNameIsCutKeepingItsExtension)
{
    // The name has 60 letters and a 4-character extension, 64 in all; cut to 50 it keeps 46
    // letters and ".pdf". The folder part is dropped before the length counts.
    const QString name = QString(60, QLatin1Char('a')) + QStringLiteral(".pdf");
    const QString cut = pl::AttachmentName(QStringLiteral("/tmp/") + name);
    EXPECT_EQ(cut.size(), 50);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(pl::AttachmentName(QStringLiteral("/home/x/krótka.jpg")), QStringLiteral("krótka.jpg"));
}
