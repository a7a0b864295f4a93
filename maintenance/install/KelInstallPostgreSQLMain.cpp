/*
 * Gathers the values for a server installation in one window and runs the install script with
 * them. KelInstallPostgreSQLStart decides first whether a window is wanted at all. In the form,
 * the OK button leads to Install, which checks the fields, writes a connection profile through a
 * library loaded at run time, and then runs the script and waits for its result. The profile and
 * the script get the same port, company identifier and company password, so a change to one of
 * these must reach both. The folder and file dialogs go through two replaceable functions shared
 * by the whole process.
 */
#include "maintenance/install/KelInstallPostgreSQLMain.h"

#include "core/KelConnectionApi.h"
#include "core/ConnectionProfiles.h"
#include "core/MirtSettings.h"
#include "core/vornUtils.h"
#include "maintenance/restore/MaintenancePrograms.h"
#include "ui/MirtDialog.h"
#include "ui/vornConsole.h"
#include "updater/KelUpdateDll/KelUpdate.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace kel::maintenance {
namespace {

// Empty until a setter fills it. The choice between it and the built-in dialog is made at each
// call, so a function set after the window was built still counts.
InstallFolderChooser g_folderChooser;
ProfileFileChooser g_profileChooser;

QString defaultFolderChooser(QWidget* parent, const QString& current)
{
    QFileDialog dialog(parent, QStringLiteral("Instaluj w katalogu"), current);
    // ShowDirsOnly works only in Directory mode, so the two settings belong together.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Wybrany katalog:"));
    // Cancelling and an empty selection both give an empty string, which the click handlers take
    // as "keep the old folder".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString defaultProfileChooser(QWidget* parent, const QString& proposed)
{
    QFileDialog dialog(parent, QStringLiteral("Zapisz plik połączenia"), proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added to a name typed without one: "firma" comes back as "firma.ini".
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    dialog.setNameFilters({QStringLiteral("Kel Konfiguracja połączenia (*.ini)"), QStringLiteral("Wszystkie pliki (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString chooseFolder(QWidget* parent, const QString& current)
{
    return g_folderChooser ? g_folderChooser(parent, current) : defaultFolderChooser(parent, current);
}

// Lets a file name be appended directly: "/opt/kel" becomes "/opt/kel/", while "/opt/kel/" stays
// as it is. An empty folder would become "/", the root, so the caller picks a folder that is
// filled in first.
QString withDelimiter(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

// Passing an empty function brings the built-in dialog back.
void SetInstallFolderChooser(InstallFolderChooser Chooser)
{
    g_folderChooser = std::move(Chooser);
}

void SetProfileFileChooser(ProfileFileChooser Chooser)
{
    g_profileChooser = std::move(Chooser);
}

// False means that the program ends without a window, either for PATCH or because the user said
// No. The comparison is exact and looks at the second place only: {"/opt/kel", "PATCH"} ends
// without a question, but {"PATCH"} alone is taken as a program folder and the question is asked.
bool KelInstallPostgreSQLStart(const QStringList& Parameters)
{
    if (Parameters.size() >= 2 && Parameters.at(1) == QLatin1String("PATCH"))
        return false;
    if (!AskQuestion(QStringLiteral("Czy chcesz zainstalować serwer bazy danych PostgreSQL?\r\n\r\nTen składnik jest "
                                    "niezbędny do działania programu Kel.\r\nJeśli instalujesz serwer lub wersję "
                                    "jednostanowiskową naciśnij 'Tak'.\r\nJeśli instalujesz tylko stację roboczą lub "
                                    "masz juz zainstalowany serwer PostgreSQL nacisnij 'Nie'."),
                     nullptr, true, QStringLiteral("Instalacja serwera PostgreSQL")))
        return false;
    // Reached only after Yes. The No and PATCH paths leave the setting as it was.
    WriteRegBool(KelRegistryKey, QStringLiteral("FSP"), true);
    return true;
}

} // namespace kel::maintenance

using namespace kel;
using namespace kel::maintenance;

// value(0) gives an empty string when the program got no parameters, and that empty
// m_programFolder later selects the other branch in SaveConnectionProfile. The output box, the
// progress bar and the OK and Cancel buttons come from the base class and are only placed and
// relabelled here.
TKelInstallPostgreSQLMainForm::TKelInstallPostgreSQLMainForm(const QStringList& Parameters,
                                                             const QString& InstallerFolder, QWidget* Owner)
    : TConsoleRunForm(Owner)
    , m_programFolder(Parameters.value(0))
    , m_installerFolder(InstallerFolder)
{
    setObjectName(QStringLiteral("KelInstallPostgreSQLMainForm"));
    setWindowTitle(QStringLiteral("Instalacja bazy danych PostgreSQL"));
    pnlTop = MakeProgramWindow(QStringLiteral("Parametry instalacji serwera bazy danych PostgreSQL"));
    QFont bold = font();
    bold.setBold(true);

    auto* inputs = new QWidget(ClientArea());
    Label1 = new QLabel(QStringLiteral("Skrócona nazwa firmy (nazwa bazy danych ):"), inputs);
    edtPodmiot = new QLineEdit(inputs);
    edtPodmiot->setObjectName(QStringLiteral("edtPodmiot"));
    edtPodmiot->setFont(bold);
    Label2 = new QLabel(QStringLiteral("Hasło administracyjne serwera bazy danych:"), inputs);
    edtHaslo = new QLineEdit(inputs);
    edtHaslo->setObjectName(QStringLiteral("edtHaslo"));
    edtHaslo->setEchoMode(QLineEdit::Password);
    lblConfPass = new QLabel(QStringLiteral("Potwierdź hasło:"), inputs);
    edtHasloConf = new QLineEdit(inputs);
    edtHasloConf->setObjectName(QStringLiteral("edtHasloConf"));
    edtHasloConf->setEchoMode(QLineEdit::Password);
    lblPort = new QLabel(QStringLiteral("Port:"), inputs);
    // A free text field: Install checks only that it is not empty, and the text goes to the
    // profile and the script as typed.
    edtPort = new QLineEdit(QStringLiteral("5434"), inputs);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    lblKelTitle = new QLabel(QStringLiteral("Katalog programu Kel:"), inputs);
    lblKel = new QLabel(QDir::toNativeSeparators(m_programFolder), inputs);
    lblKel->setObjectName(QStringLiteral("lblKel"));
    lblFolder = new QLabel(QStringLiteral("Katalog docelowy dla serwera bazy danych PostgreSQL:"), inputs);
    lblKatalog = new QLabel(DefaultServerFolder, inputs);
    lblKatalog->setObjectName(QStringLiteral("lblKatalog"));
    lblKatalog->setFont(bold);
    // A label normally demands room for its whole text. A minimum width of 1 lets a long path be
    // cut off instead of pushing the button out of the fixed-size window.
    lblKatalog->setMinimumWidth(1);
    btnKatalog = new QPushButton(QStringLiteral("Zmień"), inputs);
    btnKatalog->setObjectName(QStringLiteral("btnKatalog"));
    // An auto-default button in a dialog can be pressed by Enter. Turned off here, so that Enter
    // in a field does not open the folder browser.
    btnKatalog->setAutoDefault(false);
    Label3 = new QLabel(QStringLiteral("Katalog danych dla serwera bazy danych PostgreSQL:"), inputs);
    lblData = new QLabel(DefaultDataFolder, inputs);
    lblData->setObjectName(QStringLiteral("lblData"));
    lblData->setFont(bold);
    lblData->setMinimumWidth(1);
    btnData = new QPushButton(QStringLiteral("Zmień"), inputs);
    btnData->setObjectName(QStringLiteral("btnData"));
    btnData->setAutoDefault(false);
    if (m_programFolder.isEmpty()) {
        lblKelTitle->hide();
        lblKel->hide();
    }

    auto* grid = new QGridLayout(inputs);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->setVerticalSpacing(4);
    int row = 0;
    // Each pair takes two rows, the label above its field, so the four pairs fill rows 0 to 7 and
    // row 8 becomes the gap below them.
    const std::initializer_list<std::pair<QLabel*, QLineEdit*>> fields{
        {Label1, edtPodmiot}, {Label2, edtHaslo}, {lblConfPass, edtHasloConf}, {lblPort, edtPort}};
    for (auto [label, edit] : fields) {
        grid->addWidget(label, row++, 0, 1, 2);
        grid->addWidget(edit, row++, 0, 1, 2);
    }
    grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(lblKelTitle, row++, 0, 1, 2);
    grid->addWidget(lblKel, row++, 0, 1, 2);
    grid->addWidget(lblFolder, row++, 0, 1, 2);
    // The row is not advanced here, because the button that follows shares it. The same holds for
    // the data folder below.
    grid->addWidget(lblKatalog, row, 0);
    grid->addWidget(btnKatalog, row++, 1);
    grid->addWidget(Label3, row++, 0, 1, 2);
    grid->addWidget(lblData, row, 0);
    grid->addWidget(btnData, row++, 1);
    // By now row is 15, one past the last widget. This empty row takes the spare height and keeps
    // the fields together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(inputs, 1);
    layout->addWidget(mOutput, 1);
    // The script tells nothing about its progress.
    progressOutput->hide();

    btnOK->setText(QStringLiteral("OK"));
    btnOK->setToolTip(QString());
    btnCancel->setText(QStringLiteral("&Anuluj"));
    btnCancel->setToolTip(QString());
    // Each call continues from the widget the previous one ended with, so the order of the calls
    // matters. The port comes last, after Cancel.
    setTabOrder(edtPodmiot, edtHaslo);
    setTabOrder(edtHaslo, edtHasloConf);
    setTabOrder(edtHasloConf, btnKatalog);
    setTabOrder(btnKatalog, btnData);
    setTabOrder(btnData, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, edtPort);

    connect(btnKatalog, &QPushButton::clicked, this, &TKelInstallPostgreSQLMainForm::btnKatalogClick);
    connect(btnData, &QPushButton::clicked, this, &TKelInstallPostgreSQLMainForm::btnDataClick);
    setFixedSize(500, 416);
    edtPodmiot->setFocus();
}

// A new server folder also replaces the data folder, even one picked by hand before. Picking
// "/srv/pg/" shows "/srv/pg" and "/srv/pg/data", so a separate data folder has to be chosen after
// the server folder.
void TKelInstallPostgreSQLMainForm::btnKatalogClick()
{
    const QString folder = chooseFolder(this, lblKatalog->text());
    if (folder.isEmpty())
        return;
    lblKatalog->setText(QDir::cleanPath(folder));
    lblData->setText(QDir(lblKatalog->text()).filePath(QStringLiteral("data")));
}

// Changes the data folder alone. The server folder does not follow it.
void TKelInstallPostgreSQLMainForm::btnDataClick()
{
    const QString folder = chooseFolder(this, lblData->text());
    if (!folder.isEmpty())
        lblData->setText(QDir::cleanPath(folder));
}

// False covers more than errors: a cancelled dialog and a profile that already exists also give
// it. Install therefore does not let the result decide whether the script runs.
bool TKelInstallPostgreSQLMainForm::SaveConnectionProfile()
{
    // The connection library is taken from the program's folder, or the
    // installer's own, by its full path only.
    const QString folder = withDelimiter(m_programFolder.isEmpty() ? m_installerFolder : m_programFolder);
    const QString libraryPath = folder + QStringLiteral("libKelConnection.so");
    // isFile is false for a missing path and for a directory alike, so both end here before the
    // library is loaded.
    if (!QFileInfo(libraryPath).isFile()) {
        ShowInfo(QStringLiteral("Nieprawidłowy katalog: ") + QDir::toNativeSeparators(folder), this);
        return false;
    }
    // Left loaded, as the main program leaves it: its Qt objects may outlive
    // the call.
    QLibrary library(libraryPath);
    // resolve loads the library when needed and returns null both when loading fails and when the
    // export is missing, so one check covers both. The cast must match the exported function's
    // real signature, since the compiler cannot verify it.
    auto save =
        reinterpret_cast<connection::SaveConnectionFileProc>(library.resolve(connection::SaveConnectionFileExport));
    if (!save) {
        ShowInfo(QStringLiteral("Bład w bibliotece KelConnection.dll (SaveConnectionFile)."), this);
        return false;
    }
    const QString name = edtPodmiot->text();
    QString file;
    if (m_programFolder.isEmpty()) {
        ShowInfo(QStringLiteral("Proszę zapisać plik konfiguracji połączenia.\r\nMożna go wykorzystać przy tworzeniu "
                                "połączenia w programie Kel Kelmarket"),
                 this);
        // For the name "firma" the dialog opens on "firma.ini" in the connection library's program
        // folder.
        const QString proposed = QDir(connection::ProgramFolder()).filePath(name + QStringLiteral(".ini"));
        file = g_profileChooser ? g_profileChooser(this, proposed) : defaultProfileChooser(this, proposed);
        if (file.isEmpty())
            return false;
    } else {
        // The program reads its profiles from KEL_HOME when that is set.
        const QString home = qEnvironmentVariable("KEL_HOME");
        file = connection::ProfileFilePath(home.isEmpty() ? m_programFolder : home, name);
        if (file.isEmpty())
            return false;
    }
    // An existing profile stays as it is.
    if (QFileInfo::exists(file))
        return false;
    // Creates all missing parent folders and also succeeds when the folder is already there.
    QDir().mkpath(QFileInfo(file).path());
    // The profile names the company's own role with the company password,
    // never the server's administrator.
    const QString company = updater::CompanyIdentifier(name);
    // The port, the identifier and the password must equal what Install passes to the script.
    // Otherwise the profile would point to a role or server that the script did not set up.
    if (!save(file, name, QStringLiteral("localhost"), edtPort->text(), company, company,
              updater::CompanyRolePassword())) {
        ShowError(QStringLiteral("Nie można zapisać profilu połączenia %1.").arg(QDir::toNativeSeparators(file)), this);
        return false;
    }
    return true;
}

// Each failed check returns before anything is written or started, leaving the window open for
// another try. The profile is written before the script runs, so it can exist even when the script
// fails.
bool TKelInstallPostgreSQLMainForm::Install()
{
    if (!CheckDatabaseName(edtPodmiot->text()))
        return false;
    // Two empty passwords match and pass this check. They are caught by the empty test further
    // down.
    if (edtHaslo->text() != edtHasloConf->text()) {
        ShowInfo(QStringLiteral("Nieprawidłowo potwierdzone hasło"), this);
        edtHasloConf->setFocus();
        return false;
    }
    if (lblKatalog->text().isEmpty()) {
        ShowInfo(QStringLiteral("Proszę wybrać katalog docelowy instalacji"), this);
        return false;
    }
    if (edtHaslo->text().isEmpty()) {
        ShowInfo(QStringLiteral("Proszę wprowadzić hasło superużytkownika serwera PostgreSQL"), this);
        return false;
    }
    if (edtPort->text().isEmpty()) {
        ShowInfo(QStringLiteral("Proszę wprowadzić numer portu"), this);
        return false;
    }
    // The result is ignored on purpose of the flow: an existing profile or a cancelled save dialog
    // must not stop the server installation.
    SaveConnectionProfile();

    const QString script = QDir(m_installerFolder).filePath(InstallScriptName);
    // Also false when the file does not exist, so this one test covers a missing script and one
    // without execute permission.
    if (!QFileInfo(script).isExecutable()) {
        ShowError(QStringLiteral("Nie znaleziono skryptu instalacji %1.").arg(QDir::toNativeSeparators(script)), this);
        return false;
    }
    // The administrator's password goes to the script in its environment
    // only ("-" stands in its places on the command line), with the company
    // password its role gets.
    QProcessEnvironment environment = MaintenanceEnvironment(edtHaslo->text());
    environment.insert(QStringLiteral("KEL_COMPANY_PASSWORD"), updater::CompanyRolePassword());
    // The script reads these by position, so the order is fixed. With the default folders and port
    // they are localhost, the company identifier, /usr/lib/postgresql/15, "-", "-",
    // /var/lib/postgresql/15/main and 5434.
    const QStringList arguments{QStringLiteral("localhost"), updater::CompanyIdentifier(edtPodmiot->text()),
                                lblKatalog->text(), QStringLiteral("-"), QStringLiteral("-"), lblData->text(),
                                edtPort->text()};
    // Locks the fields before the script starts, so the values on screen stay the ones it was
    // given. Override cursors are stacked, so the one set next needs exactly one restore, done
    // before any message appears.
    SetRunning(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = RunConsoleProcess(script, arguments, mOutput, nullptr, environment, TConsoleEncoding::Local8Bit,
                                        m_installerFolder);
    QApplication::restoreOverrideCursor();
    SetRunning(false);
    if (!done) {
        // What the script said stays in view; the user may correct the
        // values and try again.
        mOutput->show();
        ShowError(QStringLiteral("Instalacja bazy danych nie powiodła się.\r\n") + mOutput->toPlainText().trimmed(), this);
        return false;
    }
    return true;
}

// The result is cleared first and becomes mrOk only after Install succeeds, so a failed check or
// script leaves the window open.
void TKelInstallPostgreSQLMainForm::btnOKClick()
{
    SetModalResult(mrNone);
    if (Install())
        SetModalResult(mrOk);
}

// Extends the base class's handling to this form's own inputs. The casts are needed because a
// braced list must have one element type, and these are line edits and buttons.
void TKelInstallPostgreSQLMainForm::SetRunning(bool Running)
{
    TConsoleRunForm::SetRunning(Running);
    for (QWidget* w : {static_cast<QWidget*>(edtPodmiot), static_cast<QWidget*>(edtHaslo),
                       static_cast<QWidget*>(edtHasloConf), static_cast<QWidget*>(edtPort),
                       static_cast<QWidget*>(btnKatalog), static_cast<QWidget*>(btnData)})
        w->setEnabled(!Running);
}
