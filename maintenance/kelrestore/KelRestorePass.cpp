/*
 * Lets the user supply an archive's password either by typing it or by choosing a connection
 * profile that holds it. The item data of the combo box decides which: the first item carries
 * none, so empty data means the typed field counts, while a profile item carries the profile's
 * name. profileChanged keeps the field in step with that choice. OK and ArchivePassword each read
 * the profile file again, so no stored password is kept in the window between them.
 */
#include "maintenance/kelrestore/KelRestorePass.h"

#include "core/ConnectionProfiles.h"
#include "maintenance/container/BackupContainer.h"
#include "ui/MirtDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kel::connection;

TKelRestorePassForm::TKelRestorePassForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("KelRestorePassForm"));
    setWindowTitle(QStringLiteral("Hasło do archiwum"));
    auto* lblProfil = new QLabel(QStringLiteral("Hasło połączenia z profilu tego komputera:"), ClientArea());
    cmbProfil = new QComboBox(ClientArea());
    cmbProfil->setObjectName(QStringLiteral("cmbProfil"));
    cmbProfil->addItem(TypedPasswordChoice());
    for (const QString& name : ListConnectionProfiles(ProgramFolder(), ProfileMask, ProfileSection))
        cmbProfil->addItem(name, name);
    lblProfil->setBuddy(cmbProfil);
    auto* lblPass = new QLabel(QStringLiteral("Hasło do archiwum:"), ClientArea());
    edtPass = new QLineEdit(ClientArea());
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    lblPass->setBuddy(edtPass);
    lblUwaga = new QLabel(kel::maintenance::ArchiveProtectionNote(), ClientArea());
    lblUwaga->setObjectName(QStringLiteral("lblUwaga"));
    lblUwaga->setWordWrap(true);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(4);
    layout->addWidget(lblProfil);
    layout->addWidget(cmbProfil);
    layout->addWidget(lblPass);
    layout->addWidget(edtPass);
    layout->addSpacing(4);
    layout->addWidget(lblUwaga);
    layout->addStretch(1);
    btnOK->setText(QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel->setText(QStringLiteral("Anuluj"));
    btnOK->setToolTip(QString());
    btnCancel->setToolTip(QString());
    connect(cmbProfil, &QComboBox::currentIndexChanged, this, [this] { profileChanged(); });
    // The archive of this computer is usually made under its only profile.
    if (cmbProfil->count() > 1)
        cmbProfil->setCurrentIndex(1);
    // The signal fires only when the index moves. Without profiles it stays at 0, so this call
    // sets the field's first state.
    profileChanged();
    setFixedSize(380, 200);
}

QString TKelRestorePassForm::TypedPasswordChoice()
{
    return QStringLiteral("(hasło wpisane poniżej)");
}

bool TKelRestorePassForm::SelectProfile(const QString& Name)
{
    // The search goes by item data, not by caption, so the caption of the typed choice does not
    // pass for a profile name.
    const int at = cmbProfil->findData(Name);
    if (at < 0)
        return false;
    cmbProfil->setCurrentIndex(at);
    return true;
}

void TKelRestorePassForm::profileChanged()
{
    const bool typed = cmbProfil->currentData().toString().isEmpty();
    edtPass->setEnabled(typed);
    // Typed text is dropped, so it does not come back when the user returns to the typed choice.
    if (!typed)
        edtPass->clear();
    // The constructor also calls this before the window is shown, when there is no focus to move
    // yet.
    if (isVisible())
        (typed ? static_cast<QWidget*>(edtPass) : static_cast<QWidget*>(cmbProfil))->setFocus();
}

std::optional<QString> TKelRestorePassForm::profilePassword() const
{
    const QString profile = cmbProfil->currentData().toString();
    QString name, host, port, database, user, password;
    const QString file = ProfileFilePath(ProgramFolder(), profile);
    if (file.isEmpty() || !LoadConnectionFile(file, name, host, port, database, user, password)) {
        ShowError(QStringLiteral("Nie można odczytać profilu połączenia „%1”.").arg(profile),
                  const_cast<TKelRestorePassForm*>(this));
        return std::nullopt;
    }
    return password;
}

QString TKelRestorePassForm::ArchivePassword() const
{
    if (cmbProfil->currentData().toString().isEmpty())
        return edtPass->text();
    // An unreadable profile yields the same empty string as an empty typed field; a caller cannot
    // tell the two apart from the result.
    return profilePassword().value_or(QString());
}

void TKelRestorePassForm::btnOKClick()
{
    // The base handler goes first, so that mrNone below replaces the result it set. An empty typed
    // password is not held back here.
    TBaseModalForm::btnOKClick();
    // A profile that cannot be read is told here and the window stays.
    if (!cmbProfil->currentData().toString().isEmpty() && !profilePassword())
        SetModalResult(mrNone);
}
