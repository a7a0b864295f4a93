// The list of work documents: the folder's entries as the window shows
// them, and each file opened as a new document of its own kind.
#include "lists/workdocs/DokumentRoboczy.h"
#include "lists/workdocs/WorkDocumentWindows.h"

#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "exchange/workdoc/DokumentRoboczyXML.h"
#include "tests/documents/base/TestDocumentWindows.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/SqlHelpers.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/MirtLaunchers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

using namespace kel;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// The tests put small files into a temporary folder, name that folder in the settings and show the
// list window. They then look at the window's model, at the recorded messages and at the recorded
// requests to open a document. The setting has to be written before the window is shown, because
// showing it reads the folder. Model rows and Entries() share one index, so a file found in
// Entries() is opened through the model row of the same number. The last test replaces the
// recorded request with a document window that loads the file.
class WorkDocumentList : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running; TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::dataModule();
        // The recorder is shared by the tests, and messages of an earlier one would spoil the
        // counts compared below.
        recorder().clear();
        CurrentUserId = -1;
        FloatingWindows = true;
        ASSERT_TRUE(folder.isValid());
        WriteSettingString(QStringLiteral("DOKUMENT_ROBOCZY_KATALOG"), folder.path());
    }
    void TearDown() override
    {
        // The recorded texts are printed for a failed test, since an unexpected error dialog often
        // explains a wrong row or request.
        if (HasFailure())
            for (const auto& m : recorder().messages())
                std::cerr << "message: " << m.text().toStdString() << "\n";
    }

    // A work document of the kind and subtype with one header value and
    // one line.
    void write(const QString& name, int kind, int subtype)
    {
        TWorkDocumentContent c;
        c.Name = name;
        c.Kind = kind;
        c.Subtype = subtype;
        // A value is a name, its text and its type. The last test reads this one back as the field
        // UWAGI.
        c.Header = {{QStringLiteral("uwagi"), QStringLiteral("Zwrot do dostawcy"), QStringLiteral("String")}};
        // The 57 in x_wz stands for a link to some earlier document; a document made from the file
        // has to link the line to itself.
        c.Items = {{{QStringLiteral("lp"), QStringLiteral("1"), QStringLiteral("Integer")},
                    {QStringLiteral("ilosc"), QStringLiteral("3"), QStringLiteral("Float")},
                    {QStringLiteral("x_wz"), QStringLiteral("57"), QStringLiteral("Integer")}}};
        BuildWORK_DOCUMENT(c).Document().Save(folder.filePath(name));
    }

    // The list as "name|extension", split at the last dot: "Oferta.FS.FS" gives "Oferta.FS|FS",
    // ".FS" gives "|FS", and a name without a dot leaves the second part empty.
    static QStringList rows(const TDokumentRoboczyForm& f)
    {
        QStringList out;
        for (int r = 0; r < f.mdDR->rowCount(); ++r)
            out << f.mdDR->item(r, 0)->text() + QLatin1Char('|') + f.mdDR->item(r, 1)->text();
        return out;
    }

    // The test framework builds a new fixture for every test, so files written by one do not show
    // up in another.
    QTemporaryDir folder;
};

} // namespace

// The expected order ignores letter case. By character code "Oferta.FS" and "Zwrot ąę" would come
// before "archiwum"; here "archiwum" comes first, and "Oferta.FS.FS" precedes "oferta.ZO" because
// F sorts before Z.
TEST_F(WorkDocumentList, ListsEveryEntryOfTheFolderByNameAndKindWhenShown)
{
    write(QStringLiteral("oferta.ZO"), dwtZO, 0);
    write(QStringLiteral("Oferta.FS.FS"), dwtFS, 0);
    write(QStringLiteral(".FS"), dwtFS, 0);
    write(QStringLiteral("Zwrot ąę.ZEZ"), dwtWZ, 2);
    QDir(folder.path()).mkdir(QStringLiteral("archiwum"));
    const QString current = QDir::currentPath();

    TDokumentRoboczyForm f(nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dokumenty robocze"));
    EXPECT_EQ(f.mdDR->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwa pliku"));
    EXPECT_TRUE(f.mdDR->headerData(1, Qt::Horizontal).toString().isEmpty());
    f.show();
    test::processEvents(20);
    EXPECT_EQ(recorder().count(), 0u);
    // Hidden files and sub-folders too; a name typed with the extension in
    // it keeps it.
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("|FS"), QStringLiteral("archiwum|"), QStringLiteral("Oferta.FS|FS"),
                                    QStringLiteral("oferta|ZO"), QStringLiteral("Zwrot ąę|ZEZ")}));
    // Listing the folder must leave the working directory of the process as it was.
    EXPECT_EQ(QDir::currentPath(), current);
    test::grabToPng(&f, QStringLiteral("WorkDocumentList"));

    // A file saved meanwhile shows when the window is shown again.
    write(QStringLiteral("nowy.KP"), dwtKP, 0);
    // The window does not watch the folder: the sixth file is on disk, but the model keeps its
    // five rows until the next show.
    EXPECT_EQ(f.mdDR->rowCount(), 5);
    f.hide();
    f.show();
    test::processEvents(20);
    EXPECT_EQ(f.mdDR->rowCount(), 6);
    EXPECT_TRUE(rows(f).contains(QStringLiteral("nowy|KP")));
}

TEST_F(WorkDocumentList, AFolderThatCannotBeListedIsNamedInTheError)
{
    const QString missing = folder.filePath(QStringLiteral("brak"));
    // A path that was not created and a null setting take the same way: one error carrying the
    // value as set, and an empty list.
    for (const QString& target : {missing, QString()}) {
        // Without this the second pass would count the error of the first one too.
        recorder().clear();
        WriteSettingString(QStringLiteral("DOKUMENT_ROBOCZY_KATALOG"), target);
        TDokumentRoboczyForm f(nullptr, 1, nullptr, nullptr);
        f.show();
        test::processEvents(20);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Nie można ustawić bieżącego katalogu jako %1").arg(target));
        EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
        EXPECT_EQ(f.mdDR->rowCount(), 0);
    }
}

// The window type and its parameters follow from what is stored in the file. WZ and PZ documents
// pass their subtype on, even when it is 0, while the other kinds here pass an empty list.
TEST_F(WorkDocumentList, EachFileOpensAsANewDocumentOfItsKindAndSubtype)
{
    // The kind written to the file and the window type expected for it are separate columns,
    // because they are not given alike for "Dostawa.DD".
    const struct {
        const char* file;
        int kind;
        int subtype;
        int windowType;
        QVariantList params;
    } cases[] = {
        {"oferta.ZO", dwtZO, 0, dwtZO, {}},
        {"Oferta.FS.FS", dwtFS, 0, dwtFS, {}},
        {"Zwrot.ZEZ", dwtWZ, 2, dwtWZ, {2}},
        {"Produkcja.PW", dwtPZ, 1, dwtPZ, {1}},
        {"Przyjęcie.PZ", dwtPZ, 0, dwtPZ, {0}},
        {"Dostawa.DD", 18, 0, dwtDD, {}},
        {"Korekta.NK", dwtNK, 0, dwtNK, {}},
    };
    for (const auto& c : cases)
        write(QString::fromUtf8(c.file), c.kind, c.subtype);
    TDokumentRoboczyForm f(nullptr, 1, nullptr, nullptr);
    f.show();
    test::processEvents(20);
    for (const auto& c : cases) {
        const QString file = QString::fromUtf8(c.file);
        int row = -1;
        // The list is sorted, so the position of a case in the table says nothing about its row;
        // the file name finds it.
        for (int r = 0; r < f.Entries().size(); ++r)
            if (f.Entries().at(r).FileName == file)
                row = r;
        ASSERT_GE(row, 0) << c.file;
        // A new opener for each case keeps the request count at one.
        test::RecordingOpener opener;
        // Emitting the view's own signal goes through the same connection as a user's double
        // click.
        f.GridDR->doubleClicked(f.mdDR->index(row, 0));
        ASSERT_EQ(opener.requests.size(), 1u) << c.file;
        const auto& r = opener.requests.front();
        EXPECT_EQ(r.WindowType, c.windowType) << c.file;
        EXPECT_EQ(r.Params, c.params) << c.file;
        EXPECT_TRUE(r.NewDocument);
        EXPECT_TRUE(r.Modal);
        EXPECT_TRUE(r.LoadWorkDocument);
        // The request carries the full path, not the bare name that Entries() holds.
        EXPECT_EQ(r.WorkDocumentFile, folder.filePath(file));
        EXPECT_TRUE(r.OwnsConnection);
        EXPECT_TRUE(r.InTransaction);
        EXPECT_EQ(r.Owner.data(), &f);
    }
    EXPECT_EQ(recorder().count(), 0u);
}

// Three ways to fail, each stopping at a later step: a folder cannot be read as a file, plain text
// is not XML, and well-formed XML has the wrong root element.
TEST_F(WorkDocumentList, AnEntryThatIsNoWorkDocumentShowsTheXmlErrorAndOpensNothing)
{
    QDir(folder.path()).mkdir(QStringLiteral("archiwum.FS"));
    QFile junk(folder.filePath(QStringLiteral("notatka.txt")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("zwykły tekst");
    junk.close();
    QFile other(folder.filePath(QStringLiteral("inny.FS")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<?xml version=\"1.0\"?><DOKUMENT/>");
    other.close();
    TDokumentRoboczyForm f(nullptr, 1, nullptr, nullptr);
    f.show();
    test::processEvents(20);
    ASSERT_EQ(f.mdDR->rowCount(), 3);
    // Expected beginnings are looked up by file name, which keeps the check independent of the
    // sort order.
    const QMap<QString, QString> starts{
        {QStringLiteral("archiwum.FS"), QStringLiteral("Nie można odczytać pliku „%1”").arg(folder.filePath(QStringLiteral("archiwum.FS")))},
        {QStringLiteral("inny.FS"), QStringLiteral("Dokument XML ma element główny „DOKUMENT”")},
        {QStringLiteral("notatka.txt"), QStringLiteral("Plik „%1” nie jest poprawnym dokumentem XML")
                                            .arg(folder.filePath(QStringLiteral("notatka.txt")))}};
    // One opener serves all three rows, so a request made by any of them is still there at the
    // end.
    test::RecordingOpener opener;
    for (int row = 0; row < 3; ++row) {
        recorder().clear();
        f.OpenRow(row);
        const QString file = f.Entries().at(row).FileName;
        ASSERT_EQ(recorder().count(), 1u) << row;
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_TRUE(recorder().last().text().startsWith(starts.value(file)))
            << file.toStdString() << ": " << recorder().last().text().toStdString();
    }
    EXPECT_TRUE(opener.requests.empty());
}

TEST_F(WorkDocumentList, AnIssueReturnFileOpensAsAnIssueReturnFilledFromTheFile)
{
    write(QStringLiteral("Zwrot.ZEZ"), dwtWZ, 2);
    // The opener is global to the program; the one found here is put back after the double click.
    TDocumentOpener* previous = DocumentOpener();
    InstallDocumentOpener();
    TScopedDocumentWindow window(dwtWZ, test::testWindow(test::goodsIssueSpec()));
    RegisterWorkDocumentWindows();
    // The values are copied out while the document window is open. The -1 defaults match no
    // expected value, so a callback that did not run fails the test.
    struct Seen {
        int subtype = -1;
        QString remarks;
        int lines = -1;
        int linkedLines = -1;
    } seen;
    // This has to be set up before the double click, which does not return while the modal window
    // is open.
    whenModal([&seen] {
        auto* f = dynamic_cast<test::TTestDocumentForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        seen.subtype = f->Subtype;
        seen.remarks = f->QDokument->field(QStringLiteral("UWAGI")).asString();
        seen.lines = f->QPozycje->recordCount();
        // The count runs on the window's own connection, which also sees rows its transaction has
        // not committed. It searches by the new document's id, so a line still linked to 57 would
        // not be counted.
        seen.linkedLines =
            test::value(*f->Connection(), QStringLiteral("SELECT COUNT(*) FROM WZ_X_TOWAR WHERE X_WZ = :I"), {f->DocumentId})
                .toInt();
        f->CloseMode = 1;
        // Closing the window ends the modal loop and lets the double click below return.
        f->close();
    });
    ASSERT_TRUE(RunFormLauncher(QStringLiteral("ShowDokumentRoboczyForm"), TLaunchArgs()));
    auto* list = qobject_cast<TDokumentRoboczyForm*>(QApplication::activeWindow());
    TDokumentRoboczyForm* shown = list;
    // The launcher returns no window, and the active window may be another one or none, so the
    // list is searched for among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<TDokumentRoboczyForm*>(w))
            shown = l;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->mdDR->rowCount(), 1);
    shown->GridDR->doubleClicked(shown->mdDR->index(0, 0));
    SetDocumentOpener(previous);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(seen.subtype, 2);
    EXPECT_EQ(seen.remarks, QStringLiteral("Zwrot do dostawcy"));
    EXPECT_EQ(seen.lines, 1);
    EXPECT_EQ(seen.linkedLines, 1);
    shown->close();
    test::processEvents(10);
}
