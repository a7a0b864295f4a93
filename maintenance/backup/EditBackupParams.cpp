/*
 * Collects a folder and a file name, checks them and runs one backup into that file. The
 * constructor fills the fields from ArchFolder and the open connection, and chooseFolder replaces
 * the folder text. btnOKClick reads the fields back, refuses bad input before anything runs, then
 * locks the window through SetRunning, calls BackupDatabase and unlocks it again. Success sets
 * m_done and the OK result; a failed run sets neither, and the fields keep what was entered.
 */
#include "maintenance/backup/EditBackupParams.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "maintenance/backup/BackupDatabase.h"
#include "maintenance/container/BackupContainer.h"
#include "ui/MirtDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// progressOutput and mOutput come from TConsoleRunForm and are only placed in the layout here, so
// both must exist once the base constructor has returned.
TEditBackupParamsForm::TEditBackupParamsForm(QWidget* Owner)
    : TConsoleRunForm(Owner)
{
    setObjectName(QStringLiteral("EditBackupParamsForm"));
    setWindowTitle(QStringLiteral("Archiwizacja danych"));

    edtFolder = new QLineEdit(ClientArea());
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    edtFolder->setReadOnly(true);
    btnFolder = new QToolButton(ClientArea());
    btnFolder->setObjectName(QStringLiteral("btnFolder"));
    btnFolder->setText(QStringLiteral("..."));
    btnFolder->setToolTip(QStringLiteral("Folder archiwum"));
    edtPlik = new QLineEdit(ClientArea());
    edtPlik->setObjectName(QStringLiteral("edtPlik"));
    edtPlik->setToolTip(QStringLiteral("Plik archiwizacji"));
    // The container takes the main connection's password, which the
    // workstation keeps in its connection profile: the restore asks for
    // that profile, not for a user's password.
    lblHaslo = new QLabel(PasswordCaption(CurrentProfileName, DM && DM->MirtConnection
                                                                  ? DM->MirtConnection->settings().user
                                                                  : QString()),
                          ClientArea());
    lblHaslo->setObjectName(QStringLiteral("lblHaslo"));
    lblHaslo->setWordWrap(true);
    lblUwaga = new QLabel(kel::maintenance::ArchiveProtectionNote(), ClientArea());
    lblUwaga->setObjectName(QStringLiteral("lblUwaga"));
    lblUwaga->setWordWrap(true);

    auto* folder = new QHBoxLayout;
    folder->setSpacing(2);
    folder->addWidget(edtFolder, 1);
    folder->addWidget(btnFolder);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Folder archiwum:"), ClientArea()), 0, 0);
    grid->addLayout(folder, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Do pliku:"), ClientArea()), 1, 0);
    grid->addWidget(edtPlik, 1, 1);
    grid->addWidget(lblHaslo, 2, 1);
    grid->addWidget(lblUwaga, 3, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 4);
    layout->addLayout(grid);
    layout->addWidget(progressOutput);
    layout->addWidget(mOutput, 1);
    // While mOutput is hidden this spacer takes the spare height and keeps the fields at the top;
    // once the panel shows, its stretch factor of 1 wins over the spacer's 0.
    layout->addStretch();

    btnOK->setText(QStringLiteral("Archiwizuj dane"));
    btnOK->setToolTip(QStringLiteral("Archiwziowanie danych zgodnie z podanymi parametrami"));
    btnOK->setFixedSize(110, 23);
    btnCancel->setToolTip(QStringLiteral("Anulowanie polecenia archiwizacji"));
    connect(btnFolder, &QToolButton::clicked, this, &TEditBackupParamsForm::chooseFolder);

    // ArchFolder may be empty; the field then stays blank and OK asks for a folder.
    edtFolder->setText(ArchFolder);
    // The proposed name needs the database name and the server's clock, so without an open
    // connection the field stays empty and the user has to type one.
    if (DM && DM->MirtConnection && DM->MirtConnection->isOpen())
        edtPlik->setText(
            kel::maintenance::ProposedBackupFileName(DM->MirtConnection->settings().database, ServerNow(*DM)));
    resize(460, 250);
}

// The profile wins over the user. Both the test and the text use the trimmed name: " Biuro " is
// shown as „Biuro”, while a profile of three spaces counts as none and the sentence names User
// instead, which the constructor passes empty when there is no connection.
QString TEditBackupParamsForm::PasswordCaption(const QString& Profile, const QString& User)
{
    if (!Profile.trimmed().isEmpty())
        return QStringLiteral("Zabezpieczone hasłem połączenia z bazą danych z profilu „%1” tego komputera "
                              "(nie hasłem użytkownika programu).")
            .arg(Profile.trimmed());
    return QStringLiteral("Zabezpieczone hasłem połączenia z bazą danych użytkownika „%1” "
                          "(nie hasłem użytkownika programu).")
        .arg(User);
}

QString TEditBackupParamsForm::EmptyFolderMessage()
{
    return QStringLiteral("Nie wybrano folderu archiwum.\r\n"
                          "Proszę wybrać folder przyciskiem „...” obok pola „Folder archiwum”.");
}

void TEditBackupParamsForm::chooseFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder archiwum"), edtFolder->text());
    // Cancelling the picker returns an empty string, and the folder chosen earlier must survive
    // that.
    if (!chosen.isEmpty())
        edtFolder->setText(QDir::toNativeSeparators(chosen));
}

void TEditBackupParamsForm::SetRunning(bool Running)
{
    TConsoleRunForm::SetRunning(Running);
    btnFolder->setEnabled(!Running);
    // edtPlik turns read only instead of disabled, so its text stays readable during the run;
    // edtFolder is read only at all times and needs no switch.
    edtPlik->setReadOnly(Running);
}

void TEditBackupParamsForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // Cleared after the base handler has run, so that every early return below leaves the window
    // without an OK result; mrOk is set only at the end.
    SetModalResult(mrNone);
    const QString folder = edtFolder->text();
    // Only the file name is trimmed: " a.kelb " becomes "a.kelb", but the folder is passed on as
    // it stands, because spaces can belong to a directory's name.
    const QString file = edtPlik->text().trimmed();
    // Nothing chosen yet is not a folder that went missing.
    if (folder.trimmed().isEmpty()) {
        ShowInfo(EmptyFolderMessage(), this, QStringLiteral("Kel"), 400, 180);
        btnFolder->setFocus();
        return;
    }
    // isDir() is false for a missing path and also for an ordinary file, so both end in this
    // message.
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("Katalog nie istnieje w podanej lokalizacji.\r\n"
                                 "Proszę wybrać prawidłową lokalizację katalogu i spróbować ponownie."),
                  this, QStringLiteral("Kel"), 400, 180);
        return;
    }
    // The name is a file in the chosen folder, never a path elsewhere.
    if (file.isEmpty() || file.contains(u'/') || file == QLatin1String(".") || file == QLatin1String("..")) {
        // A name of blanks only is empty after the trim and lands here too.
        ShowError(QStringLiteral("Podaj nazwę pliku archiwum bez znaku „/”."), this, QStringLiteral("Kel"), 400, 180);
        return;
    }
    if (QFileInfo::exists(QDir(folder).filePath(file))
        && !AskQuestion(QStringLiteral("W tej lokalizacji już znajduje się plik o tej samej nazwie.\r\n"
                                       "Czy nadpisać plik znajdujący się w folderze docelowym?."),
                        this, true, QStringLiteral("Kel"), 400, 180))
        return;

    SetRunning(true);
    // Stored once all checks have passed and before the outcome is known, so a failed backup keeps
    // the new folder too.
    ArchFolder = folder;
    const bool ok = kel::maintenance::BackupDatabase(this, *DM->MirtConnection, folder, file, progressOutput, mOutput,
                                                     DM->MirtConnection->settings().password);
    if (ok) {
        ShowInfo(QStringLiteral("Archiwizacja bazy danych zakończona pomyślnie."), this);
        LogUserActionOrShowError(Right::ArchiveData, QStringLiteral("Administracja"), CurrentUserId,
                                 QStringLiteral("Utworzenie archiwum bazy danych \"%1\"").arg(file),
                                 *DM->MirtConnection);
    }
    // Runs on both outcomes; without it the window would stay locked after a failure.
    SetRunning(false);
    if (ok) {
        m_done = true;
        SetModalResult(mrOk);
    }
}
