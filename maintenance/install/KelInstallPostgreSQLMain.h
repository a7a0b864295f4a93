#pragma once

// The front end of the database server installation: the company name, the
// server administrator's password, the port and the server's folders; it
// writes the first connection profile and hands the work to the script
// KelCreate.sh beside the program, which creates the company's role and
// database on the server at localhost.

#include "maintenance/backup/ConsoleRunForm.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kel::maintenance {

// The folder browser of both "Zmień" buttons: the chosen folder, empty when
// cancelled. Tests put their own in place, so no test waits on a dialog.
using InstallFolderChooser = std::function<QString(QWidget* Parent, const QString& Current)>;
void SetInstallFolderChooser(InstallFolderChooser Chooser);
// The save dialog of the profile when no program folder was given: the file
// name, empty when cancelled.
using ProfileFileChooser = std::function<QString(QWidget* Parent, const QString& Proposed)>;
void SetProfileFileChooser(ProfileFileChooser Chooser);

// Where the system's PostgreSQL 15 packages keep the server's programs and
// its data.
inline const QString DefaultServerFolder = QStringLiteral("/usr/lib/postgresql/15");
inline const QString DefaultDataFolder = QStringLiteral("/var/lib/postgresql/15/main");
inline const QString InstallScriptName = QStringLiteral("KelCreate.sh");

// The start of the installer from its parameters (the program's name
// excluded): true when its window is to be shown. A second parameter
// "PATCH" ends it at once; otherwise the user is asked whether the server
// is installed on this computer, which Yes notes in the setting FSP.
bool KelInstallPostgreSQLStart(const QStringList& Parameters);

} // namespace kel::maintenance

class TKelInstallPostgreSQLMainForm : public TConsoleRunForm {
    Q_OBJECT
public:
    // Parameters as the program got them; InstallerFolder holds the script
    // (and the connection library when no program folder is given).
    TKelInstallPostgreSQLMainForm(const QStringList& Parameters, const QString& InstallerFolder,
                                  QWidget* Owner = nullptr);

    QWidget* pnlTop = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtPodmiot = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtHaslo = nullptr;
    QLabel* lblConfPass = nullptr;
    QLineEdit* edtHasloConf = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* edtPort = nullptr;
    QLabel* lblKelTitle = nullptr;
    QLabel* lblKel = nullptr;
    QLabel* lblFolder = nullptr;
    QLabel* lblKatalog = nullptr;
    QPushButton* btnKatalog = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblData = nullptr;
    QPushButton* btnData = nullptr;

    void btnKatalogClick();
    void btnDataClick();
    // The checks, the profile and the script, as the OK button runs them;
    // true when the script did its work (the window then closes).
    bool Install();
    // Writes the profile through the connection library; false when none
    // was written.
    bool SaveConnectionProfile();

protected:
    void btnOKClick() override;
    void SetRunning(bool Running) override;

private:
    QString m_programFolder;  // the first parameter
    QString m_installerFolder;
};
