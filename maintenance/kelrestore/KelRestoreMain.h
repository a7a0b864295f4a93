#pragma once

// The restore program's main window: a backup container, the name of the
// company database it becomes, and the server it goes to. The checks run
// in a fixed order before the restore routine does the work; interactive
// and quiet starts share them.

#include "maintenance/backup/ConsoleRunForm.h"

#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QLabel;
class QLineEdit;
class QPushButton;
class TKelRestoreMainForm;

namespace kel::maintenance {

// The open dialog of the archive choice: the chosen file's path, empty when
// cancelled. Tests put their own in place, so no test waits on a dialog.
using ArchiveFileChooser = std::function<QString(QWidget* Parent)>;
void SetArchiveFileChooser(ArchiveFileChooser Chooser);
// The archive password window: the typed password, none when cancelled.
using ArchivePasswordChooser = std::function<std::optional<QString>(QWidget* Parent)>;
void SetArchivePasswordChooser(ArchivePasswordChooser Chooser);

// The filter of the open dialog.
QString ArchiveFileFilter();
// The database name a quiet restore gives a container: its file name up to
// the first "_", followed by "_local".
QString QuietDatabaseName(const QString& FilePath);

// The restore program from its parameters (the program's name excluded):
// none for the window, "/Q" (any case) for a quiet restore whose
// administrator password is the first line of Input. Messages of a quiet
// run that the user would not see go to ErrorOutput. Returns the exit
// code. Prepare, when given, sees the quiet run's window before it is used
// (tests point it at their server).
int RunKelRestore(const QStringList& Parameters, QIODevice& Input, QIODevice& ErrorOutput,
                  const std::function<void(TKelRestoreMainForm&)>& Prepare = {});

} // namespace kel::maintenance

class TKelRestoreMainForm : public TConsoleRunForm {
    Q_OBJECT
public:
    explicit TKelRestoreMainForm(QWidget* Owner = nullptr);

    QWidget* pnlTop = nullptr;
    QWidget* pnlClient = nullptr;  // the inputs, down to the progress bar
    QLabel* lblFolder = nullptr;
    QLabel* lblKatalog = nullptr;  // the chosen file, or the placeholder
    QPushButton* btnKatalog = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtPodmiot = nullptr;
    QLabel* lblKonfiguracja = nullptr;
    QLabel* lblHost = nullptr;
    QLineEdit* edtHost = nullptr;
    QLabel* lblHaslo = nullptr;
    QLineEdit* edtHaslo = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* edtPort = nullptr;

    static QString PlaceholderCaption();

    // How an archive choice ended.
    enum class TArchiveChoice { Cancelled, Chosen, Refused };
    TArchiveChoice btnKatalogClick();

    // Runs the checks and the restore as the OK button does; true when the
    // database was restored.
    bool RunRestore();

    bool Quiet() const { return m_quiet; }
    void SetQuiet(bool Value) { m_quiet = Value; }
    bool FileChosen() const { return !m_file.isEmpty(); }
    QString ChosenFile() const { return m_file; }
    QString HeaderText() const { return m_header; }
    bool Restored() const { return m_restored; }

    void ShowOutputPanel();
    void SetInputsEnabled(bool Enabled);

    // The server's major version and whether a database of the name exists
    // (letter case ignored), asked as the administrator; a connection error
    // is thrown as db::DbError.
    virtual int GetServerMajorVersion(const QString& Host, const QString& Password, const QString& Port);
    virtual bool DatabaseExists(const QString& Host, const QString& Password, const QString& Port,
                                const QString& Name);

protected:
    void btnOKClick() override;

private:
    bool m_quiet = false;
    bool m_restored = false;
    QString m_file;             // the chosen container
    QString m_header;           // the schema its header names
    QString m_archivePassword;  // its password, as typed and matched
};
