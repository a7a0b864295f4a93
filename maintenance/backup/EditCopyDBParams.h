#pragma once

// The database copy "Kopiowanie bazy danych na komputer lokalny": backs the
// current company database up into a private temporary folder and restores
// it under a new name on the same server, with a connection profile for it.

#include "maintenance/backup/ConsoleRunForm.h"

class QLineEdit;

class TEditCopyDBParamsForm : public TConsoleRunForm {
    Q_OBJECT
public:
    explicit TEditCopyDBParamsForm(QWidget* Owner = nullptr);

    QLineEdit* edtHaslo = nullptr;       // the server administrator's password
    QLineEdit* edtNazwa = nullptr;       // the new database's name

    // The copy ran and both of its steps succeeded.
    bool Copied() const { return m_copied; }
    // The name of the temporary container.
    static QString TemporaryContainerName() { return QStringLiteral("local_CopyDB.kelb"); }

protected:
    void btnOKClick() override;
    void SetRunning(bool Running) override;

private:
    bool copy();
    bool m_copied = false;
};
