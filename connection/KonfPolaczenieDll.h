#pragma once

// The editor of one connection profile.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kel::connection {

class TKonfPolaczenieDllForm : public QDialog {
    Q_OBJECT
public:
    explicit TKonfPolaczenieDllForm(QWidget* Owner = nullptr);

    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtHostName = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtDatabase = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtPort = nullptr;
    QPushButton* btnZapisz = nullptr;
    QPushButton* btnAnuluj = nullptr;

    // Editing a stored profile: the name cannot change, and the stored
    // password is never shown; an empty password field keeps it.
    void SetEditMode(bool HasStoredPassword);
    bool IsEditMode() const { return m_editMode; }
    // The password to store: the typed one, or StoredPassword when the
    // field was left empty in edit mode.
    QString PasswordToStore(const QString& StoredPassword) const;

    // Checks the fields and accepts the dialog; shows the first fault and
    // keeps the dialog open otherwise.
    void btnZapiszClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_editMode = false;
    bool m_hasStoredPassword = false;
};

} // namespace kel::connection
