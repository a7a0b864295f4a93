/*
 * Checks the focus helper on real widgets and the spreadsheet file selectors on real dialogs. A
 * selector call blocks until its dialog closes, so a test must first arm whenFileDialogShows,
 * whose timer ticks inside the dialog's loop and hands the dialog to a callback. The callback
 * notes the dialog's settings, then accepts a name through chooseFile or cancels, which lets the
 * blocked call return for the final checks.
 */
#include "tests/support/QtPrinters.h"
#include "ui/vornControls.h"

#include "tests/support/Offscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

TEST(SetFocusSafe, FocusesOnlyWhatCanTakeTheFocus)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* hidden = new QLineEdit(&form);
    auto* disabled = new QLineEdit(&form);
    layout->addWidget(first);
    layout->addWidget(hidden);
    layout->addWidget(disabled);
    // Each of these two edits has a single obstacle, so a refusal below can be traced to that one
    // condition.
    hidden->hide();
    disabled->setEnabled(false);

    EXPECT_FALSE(SetFocusSafe(nullptr));
    EXPECT_FALSE(SetFocusSafe(first)) << "window not shown yet";

    form.show();
    EXPECT_FALSE(SetFocusSafe(hidden));
    EXPECT_FALSE(SetFocusSafe(disabled));
    EXPECT_TRUE(SetFocusSafe(first));
    EXPECT_EQ(form.focusWidget(), first);

    // Disabling the window disables its children in effect, so the edit that took the focus a
    // moment ago must now be refused.
    form.setEnabled(false);
    EXPECT_FALSE(SetFocusSafe(first));
    form.setEnabled(true);
}

TEST(SetFocusSafe, ForceShowsWindowAndControl)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    // This edit comes first in the tab order, so focus found on the other one cannot be the
    // window's default choice.
    layout->addWidget(new QLineEdit(&form));
    layout->addWidget(edit);
    edit->hide();
    form.setEnabled(false);

    // Three obstacles stand at once: the window was never shown, it is disabled, and the edit is
    // hidden. Force has to clear them all.
    EXPECT_TRUE(SetFocusSafe(edit, true));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(form.focusWidget(), edit);
}

namespace {

// Runs `handle` on the file dialog once it is up, from inside its own loop.
void whenFileDialogShows(std::function<void(QFileDialog*)> handle)
{
    // The timer must outlive this function, which returns before the dialog exists, so it is on
    // the heap and the lambda holds copies. Locals that the handler captures by reference must
    // last until the dialog closes.
    auto* timer = new QTimer;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, [timer, handle, waited] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !kel::test::readyForInput(dialog, waited))
            return;
        // Stopped before the handler runs, so that an event loop started by the handler cannot
        // bring a second call. Deletion is deferred because the timer owns the lambda now
        // executing.
        timer->stop();
        timer->deleteLater();
        handle(dialog);
    });
    timer->start(20);
}

// Types the name into the dialog's file name field and presses its button,
// as a user would.
void chooseFile(QFileDialog* dialog, const QString& path)
{
    // The field below receives only the bare file name, so the directory has to be set first.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    // This is the object name inside Qt's own file dialog; a native dialog would have no such
    // child.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        ADD_FAILURE() << "no file name field";
        static_cast<QDialog*>(dialog)->reject();
        return;
    }
    edit->setText(QFileInfo(path).fileName());
    // QFileDialog declares accept protected. The cast reaches it through QDialog, and virtual
    // dispatch still runs the file dialog's own handling of the name.
    static_cast<QDialog*>(dialog)->accept();
    // A refused name leaves the dialog open. Rejecting it lets the blocked selector return, so the
    // test fails instead of hanging.
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog did not take " << path.toStdString();
        static_cast<QDialog*>(dialog)->reject();
    }
}

} // namespace

TEST(SelectXlsFile, OpenDialogOffersSpreadsheets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cennik.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        QString title;
        QString shownTitle;
    };
    // An empty title and one of spaces only both give the default; other text is shown as passed.
    const Case cases[] = {
        {QString(), QStringLiteral("Wybierz plik XLS do odczytu danych")},
        {QStringLiteral("   "), QStringLiteral("Wybierz plik XLS do odczytu danych")},
        {QStringLiteral("Import cennika"), QStringLiteral("Import cennika")},
    };
    for (const Case& c : cases) {
        QString seenTitle;
        QStringList seenFilters;
        QString seenSuffix;
        // Starts as the opposite of the expected mode, so the check passes only if the callback
        // really read the dialog.
        QFileDialog::AcceptMode seenMode = QFileDialog::AcceptSave;
        whenFileDialogShows([&](QFileDialog* dialog) {
            seenTitle = dialog->windowTitle();
            seenFilters = dialog->nameFilters();
            seenSuffix = dialog->defaultSuffix();
            seenMode = dialog->acceptMode();
            chooseFile(dialog, path);
        });
        QString chosen;
        EXPECT_TRUE(SelectXlsFileToOpen(chosen, c.title));
        // Canonical paths are compared because the temporary directory may be reached through a
        // symbolic link.
        EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        EXPECT_EQ(seenTitle, c.shownTitle);
        EXPECT_EQ(seenFilters, QStringList{QStringLiteral("Pliki XLS (*.xls)")});
        EXPECT_EQ(seenSuffix, QStringLiteral("XLS"));
        EXPECT_EQ(seenMode, QFileDialog::AcceptOpen);
    }
}

TEST(SelectXlsFile, CancelLeavesTheNameAlone)
{
    whenFileDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    QString chosen = QStringLiteral("before");
    EXPECT_FALSE(SelectXlsFileToOpen(chosen));
    EXPECT_EQ(chosen, QStringLiteral("before"));

    // A handler serves one dialog only, so the second call needs its own.
    whenFileDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(SelectXlsFileToSave(chosen));
    EXPECT_EQ(chosen, QStringLiteral("before"));
}

TEST(SelectXlsFile, SaveDialogAsksBeforeOverwriting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eksport.xls"));
    QString seenTitle;
    bool confirms = false;
    QFileDialog::AcceptMode seenMode = QFileDialog::AcceptOpen;
    whenFileDialogShows([&](QFileDialog* dialog) {
        seenTitle = dialog->windowTitle();
        // The option is phrased negatively, hence the inversion. The file does not exist yet, so
        // no overwrite question interrupts this run.
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seenMode = dialog->acceptMode();
        chooseFile(dialog, path);
    });
    QString chosen;
    EXPECT_TRUE(SelectXlsFileToSave(chosen));
    EXPECT_EQ(QFileInfo(chosen).fileName(), QStringLiteral("eksport.xls"));
    EXPECT_EQ(seenTitle, QStringLiteral("Wybierz plik XLS do zapisu danych"));
    EXPECT_TRUE(confirms);
    EXPECT_EQ(seenMode, QFileDialog::AcceptSave);

    // A name typed without an extension gets the spreadsheet one.
    whenFileDialogShows([&](QFileDialog* dialog) { chooseFile(dialog, dir.filePath(QStringLiteral("raport"))); });
    // The variable still holds the first path, and a successful choice replaces it. The added
    // suffix is upper case, while the typed "eksport.xls" above kept its own.
    EXPECT_TRUE(SelectXlsFileToSave(chosen));
    EXPECT_EQ(QFileInfo(chosen).fileName(), QStringLiteral("raport.XLS"));
}
