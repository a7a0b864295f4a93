/*
 * Restores a backup container into a database, either from a window or in a quiet run that drives
 * the same form without showing it. Choosing an archive comes first: btnKatalogClick reads the
 * container, checks the typed password and only then stores the file, its header and its password
 * in the form. RunRestore then checks the server and the fields and hands everything to
 * RestoreDatabase. A quiet run also swaps the process-wide message sink while it lasts and turns
 * the outcome into an exit code.
 */
#include "maintenance/kelrestore/KelRestoreMain.h"

#include "core/vornUtils.h"
#include "maintenance/container/BackupContainer.h"
#include "maintenance/kelrestore/KelRestorePass.h"
#include "maintenance/restore/RestoreDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"
#include "updater/KelUpdateDll/KelUpdate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include <termios.h>
#include <unistd.h>

namespace kel::maintenance {
namespace {

// Both choosers are shared by the whole process. While one is empty, the built-in dialog is used.
ArchiveFileChooser g_fileChooser;
ArchivePasswordChooser g_passwordChooser;

QString defaultFileChooser(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The filter text is one string joined by ";;", while setNameFilters wants a list, here of
    // three entries. The wider filters only make other files visible: btnKatalogClick still
    // refuses whatever does not end in "kelb".
    dialog.setNameFilters(ArchiveFileFilter().split(QStringLiteral(";;")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// No value means that the window was cancelled. An empty string means that it was confirmed with
// nothing typed, which the caller treats as a wrong password and not as a cancel.
std::optional<QString> defaultPasswordChooser(QWidget* parent)
{
    TKelRestorePassForm form(parent);
    if (form.exec() != mrOk)
        return std::nullopt;
    return form.ArchivePassword();
}

QString chooseFile(QWidget* parent)
{
    return g_fileChooser ? g_fileChooser(parent) : defaultFileChooser(parent);
}

std::optional<QString> choosePassword(QWidget* parent)
{
    return g_passwordChooser ? g_passwordChooser(parent) : defaultPasswordChooser(parent);
}

// A connection to the server's own database as its administrator.
std::unique_ptr<db::Connection> connectAsAdministrator(const QString& host, const QString& password,
                                                       const QString& port)
{
    bool ok = false;
    // Spaces around the number are accepted, so " 5434 " gives 5434. Text such as "abc", and
    // numbers such as 0 or 70000, throw before any connection is tried, with the same exception
    // type the callers already catch.
    const int number = port.trimmed().toInt(&ok);
    if (!ok || number <= 0 || number > 65535)
        throw db::DbError(QStringLiteral("'%1' nie jest poprawnym numerem portu.").arg(port));
    db::ConnectionSettings s;
    s.host = host;
    s.port = number;
    // The target database may not exist yet, so the connection goes to one that does not depend on
    // it.
    s.database = QStringLiteral("postgres");
    s.user = RestoreAdminUser;
    s.password = password;
    // Without a limit, a host that does not answer could hold the program for a long time. The
    // value is in seconds.
    s.options = QStringLiteral("connect_timeout=15");
    auto c = std::make_unique<db::Connection>(s);
    c->open();
    return c;
}

// One line from Input without its line break. A terminal is asked for it
// and does not show what is typed.
QString readPasswordLine(QIODevice& input, QIODevice& errorOutput)
{
    // Another kind of device gives a null pointer here, so fd becomes -1 and the line is read
    // without a prompt or any terminal calls.
    auto* file = qobject_cast<QFile*>(&input);
    const int fd = file ? file->handle() : -1;
    termios saved{};
    // The terminal is touched only when its current settings could be read, because those are what
    // gets put back after the line.
    const bool terminal = fd >= 0 && ::isatty(fd) && ::tcgetattr(fd, &saved) == 0;
    if (terminal) {
        errorOutput.write(QStringLiteral("Hasło administracyjne serwera bazy danych: ").toLocal8Bit());
        termios quiet = saved;
        // Only the echo is switched off, so line editing such as backspace keeps working.
        // TCSAFLUSH also drops input typed before the prompt and not yet read.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    // At the end of input this gives an empty line and so an empty password.
    QByteArray line = input.readLine();
    if (terminal) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the cursor would otherwise stay on the prompt's
        // line.
        errorOutput.write("\n");
    }
    // Removes line breaks of either style: "abc\r\n" gives "abc". Spaces stay, since they may
    // belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

// In a quiet run every message the user is shown also goes to the error
// output, for the script or task that started the program.
class QuietRunSink : public ui::MessageSink {
public:
    // Keeps references only, so both the next sink and the error output must outlive this object.
    QuietRunSink(ui::MessageSink& next, QIODevice& errorOutput)
        : m_next(next)
        , m_errorOutput(errorOutput)
    {
    }
    ui::DialogAnswer show(const ui::DialogRequest& request) override
    {
        // Questions are not copied to the error output. They go only to the next sink, whose
        // answer is returned unchanged for every kind of message.
        if (request.kind != ui::DialogKind::Question && request.kind != ui::DialogKind::ThreeWay) {
            QString text = request.text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            m_errorOutput.write(text.toLocal8Bit() + '\n');
        }
        return m_next.show(request);
    }
    QWidget* showNonModal(const ui::DialogRequest& request) override { return m_next.showNonModal(request); }

private:
    ui::MessageSink& m_next;
    QIODevice& m_errorOutput;
};

} // namespace

// The exit code is 0 after a restore or when the user cancels the choice of the archive, and 1 for
// a refused archive, extra parameters or a failed restore. Prepare is called in a quiet run only,
// before the file is chosen. With a window, the result is that of the event loop.
int RunKelRestore(const QStringList& Parameters, QIODevice& Input, QIODevice& ErrorOutput,
                  const std::function<void(TKelRestoreMainForm&)>& Prepare)
{
    // Only the first parameter counts, in either case: "/q" works like "/Q".
    const bool quiet = !Parameters.isEmpty() && Parameters.first().toUpper() == QLatin1String("/Q");
    if (!quiet) {
        auto* form = new TKelRestoreMainForm;
        // Nothing keeps a pointer to the form after this block, so it must free itself when
        // closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return QApplication::exec();
    }

    ui::MessageSink& previous = ui::messageSink();
    QuietRunSink sink(previous, ErrorOutput);
    ui::setMessageSink(&sink);
    // Puts the previous sink back on every way out, early returns included. Being declared after
    // sink, it is destroyed before it, so the global pointer never refers to a dead object.
    struct Restore {
        ui::MessageSink* sink;
        ~Restore() { ui::setMessageSink(sink); }
    } restoreSink{&previous};

    // The administrator's password never goes on the command line, where
    // every user of the computer can read it.
    if (Parameters.size() > 1) {
        // Shown after the sink is in place, so the text also reaches the error output. Nothing has
        // been read from Input at this point.
        ShowError(QStringLiteral("Hasło administracyjne podaje się w pierwszym wierszu standardowego wejścia, nie "
                                 "jako parametr programu."));
        return 1;
    }
    // Read before any dialog opens, so a prompt on a terminal is answered first.
    const QString password = readPasswordLine(Input, ErrorOutput);

    TKelRestoreMainForm form;
    if (Prepare)
        Prepare(form);
    const auto choice = form.btnKatalogClick();
    // Must be set before RunRestore, which then skips the question about an existing database of
    // the same name.
    form.SetQuiet(true);
    if (choice == TKelRestoreMainForm::TArchiveChoice::Cancelled)
        return 0;
    // A refused archive stores nothing in this new form, so it ends here. The second test catches
    // a file that has disappeared since it was chosen.
    if (!form.FileChosen() || !QFileInfo(form.ChosenFile()).isFile())
        return 1;
    // The name and password are set after Prepare and replace whatever it put there. The host and
    // port are not touched, so they are the form's defaults, localhost and 5434, unless Prepare
    // changed them.
    form.edtPodmiot->setText(QuietDatabaseName(form.ChosenFile()));
    form.edtHaslo->setText(password);
    if (form.RunRestore())
        return 0;
    // The restore's own output is passed on only after a failure. It is collected in the form's
    // output box, which works without the form being shown.
    const QString output = form.mOutput->toPlainText();
    if (!output.isEmpty())
        ErrorOutput.write(output.toLocal8Bit() + '\n');
    return 1;
}

void SetArchiveFileChooser(ArchiveFileChooser Chooser)
{
    g_fileChooser = std::move(Chooser);
}

void SetArchivePasswordChooser(ArchivePasswordChooser Chooser)
{
    g_passwordChooser = std::move(Chooser);
}

QString ArchiveFileFilter()
{
    return QStringLiteral("Pliki archiwum Kel (*.kelb);;Pliki archiwum PostgreSQL (*.backup);;Wszystkie pliki (*)");
}

// Takes the part before the first underscore: "firma_kopia.kelb" gives "firma_local", and
// "a_b_c.kelb" gives "a_local". Without an underscore, or with one in front, nothing is left of
// the name and the result is just "_local".
QString QuietDatabaseName(const QString& FilePath)
{
    const QString name = QFileInfo(FilePath).fileName();
    return name.left(name.indexOf(u'_') < 0 ? 0 : name.indexOf(u'_')) + QStringLiteral("_local");
}

} // namespace kel::maintenance

using namespace kel;
using namespace kel::maintenance;

QString TKelRestoreMainForm::PlaceholderCaption()
{
    return QStringLiteral("Wybierz plik archiwum...");
}

TKelRestoreMainForm::TKelRestoreMainForm(QWidget* Owner)
    : TConsoleRunForm(Owner)
{
    setObjectName(QStringLiteral("KelRestoreMainForm"));
    setWindowTitle(QStringLiteral("Kel - Kelmarket"));
    pnlTop = MakeProgramWindow(QStringLiteral("Odzyskiwanie bazy danych z pliku archiwum"));
    QFont bold = font();
    bold.setBold(true);

    pnlClient = new QWidget(ClientArea());
    pnlClient->setObjectName(QStringLiteral("pnlInputs"));
    lblFolder = new QLabel(QStringLiteral("Plik z archiwum bazy danych:"), pnlClient);
    lblKatalog = new QLabel(PlaceholderCaption(), pnlClient);
    lblKatalog->setObjectName(QStringLiteral("lblKatalog"));
    lblKatalog->setFont(bold);
    // Lets the user copy the path, which may be cut off in the fixed-size window.
    lblKatalog->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps a long path from widening the column and pushing the button aside.
    lblKatalog->setMinimumWidth(1);
    btnKatalog = new QPushButton(QStringLiteral("Wybierz"), pnlClient);
    btnKatalog->setObjectName(QStringLiteral("btnKatalog"));
    btnKatalog->setAutoDefault(false);
    Label1 = new QLabel(QStringLiteral("Nazwa bazy danych (skrócona nazwa firmy):"), pnlClient);
    edtPodmiot = new QLineEdit(pnlClient);
    edtPodmiot->setObjectName(QStringLiteral("edtPodmiot"));
    edtPodmiot->setFont(bold);
    lblKonfiguracja = new QLabel(QStringLiteral("Konfiguracja serwera bazy danych"), pnlClient);
    lblKonfiguracja->setFont(bold);
    lblHost = new QLabel(QStringLiteral("Serwer bazy danych:"), pnlClient);
    edtHost = new QLineEdit(QStringLiteral("localhost"), pnlClient);
    edtHost->setObjectName(QStringLiteral("edtHost"));
    lblHaslo = new QLabel(QStringLiteral("Hasło administracyjne serwera bazy danych:"), pnlClient);
    edtHaslo = new QLineEdit(pnlClient);
    edtHaslo->setObjectName(QStringLiteral("edtHaslo"));
    edtHaslo->setEchoMode(QLineEdit::Password);
    lblPort = new QLabel(QStringLiteral("Port:"), pnlClient);
    edtPort = new QLineEdit(QStringLiteral("5434"), pnlClient);
    edtPort->setObjectName(QStringLiteral("edtPort"));

    auto* grid = new QGridLayout(pnlClient);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(lblFolder, 0, 0, 1, 2);
    grid->addWidget(lblKatalog, 1, 0);
    grid->addWidget(btnKatalog, 1, 1);
    grid->addWidget(Label1, 2, 0, 1, 2);
    grid->addWidget(edtPodmiot, 3, 0, 1, 2);
    grid->setRowMinimumHeight(4, 10);
    grid->addWidget(lblKonfiguracja, 5, 0, 1, 2);
    grid->addWidget(lblHost, 6, 0, 1, 2);
    grid->addWidget(edtHost, 7, 0, 1, 2);
    grid->addWidget(lblHaslo, 8, 0, 1, 2);
    grid->addWidget(edtHaslo, 9, 0, 1, 2);
    grid->addWidget(lblPort, 10, 0, 1, 2);
    grid->addWidget(edtPort, 11, 0, 1, 2);
    // The empty row 12 takes the spare height, which pushes the progress bar in row 13 to the
    // bottom.
    grid->setRowStretch(12, 1);
    // Adding the bar to this grid makes it a child of pnlClient. That is why SetInputsEnabled has
    // to leave it out, and why hiding the panel hides the bar too.
    grid->addWidget(progressOutput, 13, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(pnlClient, 1);
    layout->addWidget(mOutput, 1);

    btnOK->setText(QStringLiteral("OK"));
    btnOK->setToolTip(QString());
    btnOK->setDefault(true);
    // Stays off until btnKatalogClick has accepted an archive and its password.
    btnOK->setEnabled(false);
    btnCancel->setText(QStringLiteral("&Anuluj"));
    btnCancel->setToolTip(QString());
    setTabOrder(btnKatalog, edtPodmiot);
    setTabOrder(edtPodmiot, edtHost);
    setTabOrder(edtHost, edtHaslo);
    setTabOrder(edtHaslo, edtPort);
    setTabOrder(edtPort, btnOK);
    setTabOrder(btnOK, btnCancel);

    // The returned choice is dropped here, since the window already shows the outcome. Only the
    // quiet run looks at it.
    connect(btnKatalog, &QPushButton::clicked, this, [this] { btnKatalogClick(); });
    setFixedSize(500, 376);
}

// The form's fields change only after every check has passed, so a cancelled or refused choice
// leaves an earlier accepted archive in force.
TKelRestoreMainForm::TArchiveChoice TKelRestoreMainForm::btnKatalogClick()
{
    const QString file = chooseFile(this);
    if (file.isEmpty())
        return TArchiveChoice::Cancelled;
    // Only a container can be restored: a plain dump or any other file is
    // refused here, before any check asks about the server.
    if (QFileInfo(file).suffix() != QLatin1String("kelb")) {
        ShowError(QStringLiteral("Plik %1 nie jest plikiem archiwum Kel (*.kelb).\r\nWybierz plik archiwum bazy danych.")
                      .arg(QDir::toNativeSeparators(file)),
                  this);
        return TArchiveChoice::Refused;
    }
    QString error;
    // Read before the password window opens, so nobody is asked for the password of a file that is
    // not a valid container.
    const auto info = ReadContainerInfo(file, &error);
    if (!info) {
        ShowError(QStringLiteral("Niepoprawny plik archiwum!\r\n") + error, this);
        return TArchiveChoice::Refused;
    }
    const auto typed = choosePassword(this);
    if (!typed)
        return TArchiveChoice::Cancelled;
    // A trailer that does not unscramble gives an empty password, which
    // nobody can type.
    if (info->ArchivePassword.isEmpty() || *typed != info->ArchivePassword) {
        ShowError(QStringLiteral("Niewłaściwe hasło do archiwum"), this);
        return TArchiveChoice::Refused;
    }
    // These three describe one file and must change together, because RunRestore passes them on as
    // a set.
    m_file = file;
    m_header = info->HeaderText;
    m_archivePassword = info->ArchivePassword;
    lblKatalog->setText(QDir::toNativeSeparators(file));
    lblKatalog->setToolTip(lblKatalog->text());
    btnOK->setEnabled(true);
    return TArchiveChoice::Chosen;
}

// Opens a connection of its own and drops it on return. A bad port or a failed connection leaves
// as an exception, which RunRestore shows to the user.
int TKelRestoreMainForm::GetServerMajorVersion(const QString& Host, const QString& Password, const QString& Port)
{
    auto c = connectAsAdministrator(Host, Password, Port);
    return updater::ServerMajorVersion(*c);
}

bool TKelRestoreMainForm::DatabaseExists(const QString& Host, const QString& Password, const QString& Port,
                                         const QString& Name)
{
    auto c = connectAsAdministrator(Host, Password, Port);
    // Both sides are put in upper case, so "Firma" is found when the server has "FIRMA". The name
    // is bound as a parameter and never becomes part of the SQL text.
    db::Query q(*c, QStringLiteral("SELECT 1 FROM pg_database WHERE upper(datname) = upper(:N)"));
    q.setParam(0, Name);
    q.open();
    return !q.isEmpty();
}

// The server is asked first, then the name, the archive and the password are checked. Up to the
// moment the inputs are locked, each failure just returns false and the user can correct the
// fields and press OK again.
bool TKelRestoreMainForm::RunRestore()
{
    int major = 0;
    try {
        // The major version is kept because RestoreDatabase needs it as well.
        major = GetServerMajorVersion(edtHost->text(), edtHaslo->text(), edtPort->text());
    } catch (const db::DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    if (major < MinimumServerMajorVersion) {
        ShowError(QStringLiteral("Nieobsługiwana wersja serwera bazy danych. \r\nWymagany jest serwer PosgreSQL w "
                                 "wersji 15 lub nowszej.\r\nZmień parametry połączenia do bazy danych."),
                  this);
        return false;
    }
    if (!CheckDatabaseName(edtPodmiot->text()))
        return false;
    if (!FileChosen()) {
        ShowInfo(QStringLiteral("Proszę wskazać plik z archiwum bazy danych"), this);
        return false;
    }
    if (edtHaslo->text().isEmpty()) {
        ShowInfo(QStringLiteral("Proszę wprowadzić hasło administracyjne"), this);
        return false;
    }
    if (!m_quiet) {
        bool exists = false;
        try {
            exists = DatabaseExists(edtHost->text(), edtHaslo->text(), edtPort->text(), edtPodmiot->text());
        } catch (const db::DbError& e) {
            ShowError(e.message(), this);
            return false;
        }
        // The question comes only when the database exists. Answering No returns before anything
        // has been locked or changed.
        if (exists
            && !AskQuestion(QStringLiteral("Baza danych o podanej nazwie już istnieje na serwerze.\r\nZostanie ona "
                                           "zastąpiona bazą danych z archiwum.\r\nCzy kontynuować operację?"),
                            this, true))
            return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The inputs are locked for the whole restore, so the fields read below cannot change under
    // it.
    SetInputsEnabled(false);
    // RestoreDatabase takes the folder and the name apart: "/kopie/firma.kelb" is passed as
    // "/kopie" and "firma.kelb".
    const QFileInfo file(m_file);
    const bool restored = RestoreDatabase(file.path(), file.fileName(), m_header, edtPodmiot->text(), edtHaslo->text(),
                                          m_archivePassword, mOutput, progressOutput, major, edtHost->text(),
                                          edtPort->text().trimmed());
    QApplication::restoreOverrideCursor();
    // The wait cursor is already gone here, so neither the output panel nor the success message
    // appears under it.
    if (!restored) {
        ShowOutputPanel();
        return false;
    }
    m_restored = true;
    // Ends the running state before the message, which waits for the user. The inputs stay
    // disabled, as a finished restore is followed only by closing.
    SetRunning(false);
    ShowInfo(QStringLiteral("Odzyskiwanie bazy danych zakończone powodzeniem."), this);
    return true;
}

// The result becomes mrOk only after a successful restore. Until then it is mrNone, so the window
// stays open with the message or output in view.
void TKelRestoreMainForm::btnOKClick()
{
    SetModalResult(mrNone);
    if (RunRestore())
        SetModalResult(mrOk);
}

// After a failed restore the output takes the place of the input panel. OK is hidden, so this
// window offers no second attempt and Cancel is the way out. The button states come after
// SetRunning, so that they are the ones that last.
void TKelRestoreMainForm::ShowOutputPanel()
{
    pnlClient->hide();
    mOutput->show();
    SetRunning(false);
    btnOK->hide();
    btnCancel->setEnabled(true);
}

void TKelRestoreMainForm::SetInputsEnabled(bool Enabled)
{
    // findChildren goes through all levels below the panel, so a field added to it later is locked
    // without a change here.
    for (QWidget* w : pnlClient->findChildren<QWidget*>()) {
        if (w != progressOutput && w != mOutput)
            w->setEnabled(Enabled);
    }
    // While the restore runs the window cannot be closed either.
    SetRunning(!Enabled);
    // Both buttons go off whatever Enabled is, and after SetRunning, so its own handling of them
    // does not win. ShowOutputPanel turns Cancel on again after a failure.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
}
