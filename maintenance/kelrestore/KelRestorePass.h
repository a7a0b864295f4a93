#pragma once

// The archive password window of the restore program. An archive is
// protected by the database password of the connection that made it, which
// a workstation keeps in its connection profile and a user never types: the
// window offers the connection profiles of this computer and takes the
// password from the chosen one, as the program's own login does, or a
// password typed into its masked field. It never shows a stored password.

#include "ui/BaseModalForm.h"

#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

class TKelRestorePassForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TKelRestorePassForm(QWidget* Owner = nullptr);

    QComboBox* cmbProfil = nullptr;  // "typed below", then the profiles
    QLineEdit* edtPass = nullptr;
    QLabel* lblUwaga = nullptr;

    // The text of the choice that takes the typed password.
    static QString TypedPasswordChoice();

    // Chooses a profile by its name; false when there is none of that name.
    bool SelectProfile(const QString& Name);
    // The password of the chosen profile, or the typed one. Empty, after
    // telling the user, when the chosen profile cannot be read.
    QString ArchivePassword() const;

protected:
    void btnOKClick() override;

private:
    void profileChanged();
    // The chosen profile's password; none, after telling the user, when
    // the profile cannot be read.
    std::optional<QString> profilePassword() const;
};
