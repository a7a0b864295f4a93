/*
 * Copies the connected database in two steps, a backup into a temporary container and a restore
 * from it under the name the user typed. btnOKClick checks that name, locks the fields through
 * SetRunning and calls copy(), which does both steps and reports one result. The steps depend on
 * sharing the same folder, container name and archive password. m_copied keeps the result for the
 * caller, since the window closes with OK after a failed copy as well.
 */
#include "maintenance/backup/EditCopyDBParams.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "core/vornUtils.h"
#include "maintenance/backup/BackupDatabase.h"
#include "maintenance/restore/RestoreDatabase.h"
#include "ui/MirtDialog.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

TEditCopyDBParamsForm::TEditCopyDBParamsForm(QWidget* Owner)
    : TConsoleRunForm(Owner)
{
    setObjectName(QStringLiteral("EditCopyDBParamsForm"));
    setWindowTitle(QStringLiteral("Kopiowanie bazy danych na komputer lokalny"));

    edtHaslo = new QLineEdit(ClientArea());
    edtHaslo->setObjectName(QStringLiteral("edtHaslo"));
    edtHaslo->setEchoMode(QLineEdit::Password);
    edtNazwa = new QLineEdit(ClientArea());
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    edtNazwa->setMaxLength(63);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Hasło administracyjne serwera bazy danych:"), ClientArea()), edtHaslo);
    form->addRow(new QLabel(QStringLiteral("Nazwa bazy danych (skrócona nazwa firmy):"), ClientArea()), edtNazwa);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 4);
    layout->addLayout(form);
    layout->addWidget(progressOutput);
    layout->addWidget(mOutput, 1);
    layout->addStretch();

    btnOK->setText(QStringLiteral("OK"));
    btnOK->setToolTip(QStringLiteral("Kopiowanie bazy danych"));
    btnCancel->setToolTip(QStringLiteral("Anulowanie kopiowania"));
    resize(520, 170);
}

void TEditCopyDBParamsForm::SetRunning(bool Running)
{
    TConsoleRunForm::SetRunning(Running);
    edtHaslo->setEnabled(!Running);
    edtNazwa->setEnabled(!Running);
}

// Returns true only when both steps succeeded; a failed backup returns early, so the restore never
// runs on an incomplete container.
bool TEditCopyDBParamsForm::copy()
{
    using namespace kel::maintenance;
    const int major = ServerMajorVersion();
    const QString name = edtNazwa->text();
    const QString adminPassword = edtHaslo->text();
    // A copy of the settings taken before the steps start; its user, host and port go to the
    // restore, which puts the new database on the server the connection already uses.
    const kel::db::ConnectionSettings main = DM->MirtConnection->settings();
    // Read once and handed to both steps: UnwrapArchive compares passwords exactly, letter case
    // included, so a differing second value would not open the container.
    const QString archivePassword = ReadSettingString(QStringLiteral("HasloKopiiBazy"));

    // The temporary container holds the whole company: a folder only this
    // user can open, removed when the copy ends.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("kel-kopia-XXXXXX")));
    // Without the folder there is nowhere to put the container, so the copy ends before either
    // step.
    if (!folder.isValid()) {
        ShowError(QStringLiteral("Nie można utworzyć folderu tymczasowego: %1").arg(folder.errorString()), this);
        return false;
    }
    if (!BackupDatabase(this, *DM->MirtConnection, folder.path(), TemporaryContainerName(), progressOutput, mOutput,
                        archivePassword)) {
        ShowError(QStringLiteral("Błąd przy tworzeniu pliku archiwum bazy danych."), this, QStringLiteral("Kel"), 400,
                  180);
        return false;
    }
    const bool restored = RestoreDatabase(folder.path(), TemporaryContainerName(), main.user, name, adminPassword,
                                          archivePassword, mOutput, progressOutput, major, main.host,
                                          QString::number(main.port));
    if (!restored)
        ShowError(QStringLiteral("Błąd przy odtwarzaniu bazy danych z pliku archiwum."), this, QStringLiteral("Kel"),
                  400, 180);
    LogUserActionOrShowError(Right::ArchiveData, QStringLiteral("Administracja"), CurrentUserId,
                             QStringLiteral("Utworzenie archiwum bazy danych \"%1\"").arg(name), *DM->MirtConnection);
    return restored;
}

void TEditCopyDBParamsForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    if (!CheckDatabaseName(edtNazwa->text())) {
        // The name is checked before the window locks; a refused one clears the result so that the
        // user can correct it.
        SetModalResult(mrNone);
        return;
    }
    SetRunning(true);
    m_copied = copy();
    SetRunning(false);
    if (m_copied)
        ShowInfo(QStringLiteral("Kopiowanie bazy zakończone powodzeniem."), this, QStringLiteral("Kel"));
    // The window closes whether or not the copy succeeded.
    SetModalResult(mrOk);
}
