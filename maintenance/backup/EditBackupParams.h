#pragma once

// The backup dialog "Archiwizacja danych": writes the company database into
// a backup container in a folder the user chooses, protected by the main
// connection's password.

#include "maintenance/backup/ConsoleRunForm.h"

class QLabel;
class QLineEdit;
class QToolButton;

class TEditBackupParamsForm : public TConsoleRunForm {
    Q_OBJECT
public:
    explicit TEditBackupParamsForm(QWidget* Owner = nullptr);

    QLineEdit* edtFolder = nullptr;      // read only; the button picks the folder
    QToolButton* btnFolder = nullptr;
    QLineEdit* edtPlik = nullptr;
    QLabel* lblHaslo = nullptr;  // which password protects the file
    QLabel* lblUwaga = nullptr;  // what that password protects

    // The caption of lblHaslo: the connection profile (or, without one, the
    // database user) whose password the container takes.
    static QString PasswordCaption(const QString& Profile, const QString& User);

    // A backup was made (the dialog then ends with OK).
    bool Done() const { return m_done; }
    // What OK says while no folder has been chosen.
    static QString EmptyFolderMessage();

protected:
    void btnOKClick() override;
    void SetRunning(bool Running) override;

private:
    void chooseFolder();
    bool m_done = false;
};
