/*
 * Moves the focus to a control, asks for a spreadsheet file, and tells typed characters from
 * command keys. Both file pickers share one helper and differ only in title, accept mode and file
 * mode. No state is kept between calls.
 */
#include "ui/vornControls.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

namespace {

// A cancelled or empty choice leaves the caller's fileName as it was.
bool selectXlsFile(QString& fileName, const QString& title, bool forSaving, QWidget* parent)
{
    QFileDialog dialog(parent, title);
    dialog.setNameFilter(QStringLiteral("Pliki XLS (*.xls)"));
    dialog.setDefaultSuffix(QStringLiteral("XLS"));
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on an existing file.
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return false;
    fileName = files.first();
    return true;
}

} // namespace

bool SetFocusSafe(QWidget* Control, bool Force)
{
    if (!Control)
        return false;
    QWidget* form = Control->window();
    if (Force) {
        // The window goes first: a control in a hidden window is not visible, whatever its own
        // flag.
        form->setEnabled(true);
        form->setVisible(true);
        Control->setVisible(true);
        Control->setFocus();
        return true;
    }
    const bool canFocus = Control->isVisible() && Control->isEnabled();
    if (!canFocus || !form->isVisible() || !form->isEnabled())
        return false;
    Control->setFocus();
    return true;
}

bool SelectXlsFileToOpen(QString& FileName, const QString& Title, QWidget* Parent)
{
    const QString title = Title.trimmed().isEmpty() ? QStringLiteral("Wybierz plik XLS do odczytu danych") : Title;
    return selectXlsFile(FileName, title, false, Parent);
}

bool SelectXlsFileToSave(QString& FileName, QWidget* Parent)
{
    return selectXlsFile(FileName, QStringLiteral("Wybierz plik XLS do zapisu danych"), true, Parent);
}

bool IsTypedCharacter(const QKeyEvent* Key)
{
    // Arrow keys give no text and Enter gives a control character, so neither counts; a space
    // does.
    const QString text = Key->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
