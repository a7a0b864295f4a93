// E-mail delivery of documents: the user's settings, the PDF files of the
// unsent folder, the message and the move into the sent folder.
#include "reports/output/MirtReports.h"
#include "reports/output/SmtpMail.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/VornAdminCode.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/InputEMailString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>

namespace kel::reports {
namespace {
// The holder is a local static, built at its first use, so a setter called during program start
// finds it ready. While it holds an empty function, runMessageDialog falls back to the built-in
// window.
MailMessageDialog& messageDialog()
{
    static MailMessageDialog f;
    return f;
}
SmtpSettingsEditor& settingsEditor()
{
    static SmtpSettingsEditor f;
    return f;
}
MailTransport& transport()
{
    static MailTransport f;
    return f;
}
MailComposer& composer()
{
    static MailComposer f;
    return f;
}
} // namespace

void SetMailMessageDialog(MailMessageDialog Dialog) { messageDialog() = std::move(Dialog); }
void SetSmtpSettingsEditor(SmtpSettingsEditor Editor) { settingsEditor() = std::move(Editor); }
void SetMailTransport(MailTransport Transport) { transport() = std::move(Transport); }
void SetMailComposer(MailComposer Composer) { composer() = std::move(Composer); }

// Message goes both ways: it brings in the proposed subject and body, and after true it holds the
// user's address and texts.
static bool runMessageDialog(QWidget* Parent, int CustomerId, const QStringList& Files, TMailMessage& Message)
{
    if (messageDialog())
        return messageDialog()(Parent, CustomerId, Files, Message);
    TInputEMailStringForm f(Parent);
    f.CustomerId = CustomerId;
    for (const QString& name : Files)
        f.listAttachments->addItem(name);
    f.SetSubject(Message.Subject);
    f.SetBody(Message.Body);
    // Only the modal result 1 counts as confirmed; after any other, Message keeps the values it
    // came with.
    if (f.ShowModal() != 1)
        return false;
    Message.To = f.Address();
    Message.Subject = f.Subject();
    Message.Body = f.Body();
    return true;
}

static bool runSettingsEditor(QWidget* Parent)
{
    return settingsEditor() ? settingsEditor()(Parent) : ShowEditSmtpForm(Parent);
}

static bool runTransport(const TOutgoingMail& Mail, QString& Error)
{
    return transport() ? transport()(Mail, Error) : SendSmtpMail(Mail, Error);
}

static bool runComposer(const QStringList& Arguments, QString& Error)
{
    if (composer())
        return composer()(Arguments, Error);
    // True means only that the program was started, not that a message was sent. That is why
    // sendThroughComposer asks the user afterwards.
    if (QProcess::startDetached(QStringLiteral("xdg-email"), Arguments))
        return true;
    Error = QStringLiteral("Nie można uruchomić programu pocztowego (xdg-email).");
    return false;
}
} // namespace kel::reports

using namespace kel::reports;

// The fields are read by position, so the column order of the SELECT and the numbers passed to
// field() must change together: SERVER is 0, METHOD is 11.
void TMirtReports::ReadSmtpSettings(TSmtpSettings& S)
{
    // Clears whatever an earlier read left, so a user without a row does not inherit old values.
    S = {};
    kel::db::Query q(*DM->MirtConnection, QStringLiteral(
        "SELECT SERVER, PORT, AUTHENTICATE, USERNAME, PASSWORD, EMAIL, B_DELIVERYRECEIPTS, B_READRECEIPTS, "
        "B_BCC, SENTFOLDER, UNSENTFOLDER, METHOD FROM SMTP WHERE X_UZYTKOWNIK = :U"));
    q.setParams({CurrentUserId});
    q.open();
    // A user without a row (the built-in administrator) has empty settings:
    // the check lists every gap and offers the settings window.
    if (q.isEmpty())
        return;
    S.Server = q.field(0).asString();
    // A NULL port becomes empty text and not a number, so that CheckSmtpSettings can report it as
    // a gap.
    S.Port = q.field(1).isNull() ? QString() : QString::number(q.field(1).asInteger());
    S.Authenticate = q.field(2).isNull() ? 0 : q.field(2).asInteger();
    S.UserName = q.field(3).asString();
    // The table holds the password scrambled. An empty one skips UnscrambleShort and stays empty,
    // which the check relies on to notice it.
    S.Password = q.field(4).asString().isEmpty() ? QString() : UnscrambleShort(q.field(4).asString());
    S.EMail = q.field(5).asString();
    S.DeliveryReceipts = !q.field(6).isNull() && q.field(6).asBoolean();
    S.ReadReceipts = !q.field(7).isNull() && q.field(7).asBoolean();
    S.CopyToSender = !q.field(8).isNull() && q.field(8).asBoolean();
    S.SentFolder = q.field(9).asString();
    S.UnsentFolder = q.field(10).asString();
    S.Method = q.field(11).isNull() ? 0 : q.field(11).asInteger();
}

// Each round reads the table again, because the settings window returns only whether it was
// confirmed, not the new values. The loop ends with true when no gap is left, or with false when
// the user cancels the window; S then still holds the incomplete settings.
bool TMirtReports::CheckSmtpSettings(TSmtpSettings& S)
{
    for (;;) {
        ReadSmtpSettings(S);
        QString messages;
        // Gaps are gathered one per line, so the user sees them all in one box instead of one
        // after another.
        auto gap = [&](const char* text) { messages += QString::fromUtf8(text) + QStringLiteral("\r\n"); };
        // Server, port, login and sender matter only when the program sends by itself. The folder
        // checks below apply to every method, since the PDF is written into one folder and moved
        // to the other either way.
        if (S.Method == 0) {
            if (S.Server.trimmed().isEmpty())
                gap("Nazwa serwera SMTP musi być określona.");
            if (S.Port.trimmed().isEmpty())
                gap("Numer portu musi być określony.");
            if (S.Authenticate == 1) {
                if (S.UserName.isEmpty())
                    gap("Nazwa użytkownika musi być określona.");
                if (S.Password.isEmpty())
                    gap("Haslo użytkownika musi być określone.");
            }
            if (S.EMail.trimmed().isEmpty())
                gap("Adres E-Mail musi być określony.");
        }
        if (S.SentFolder.trimmed().isEmpty())
            gap("Folder dokumentów wysłanych musi być określony.");
        else if (!QFileInfo(S.SentFolder).isDir())
            gap("Folder dokumentów wysłanych nie istnieje w podanej lokalizacji.");
        if (S.UnsentFolder.trimmed().isEmpty())
            gap("Folder dokumentów niewysłanych musi być określony.");
        else if (!QFileInfo(S.UnsentFolder).isDir())
            gap("Folder dokumentów niewysłanych nie istnieje w podanej lokalizacji.");
        if (messages.isEmpty())
            return true;
        ShowError(messages, GetDialogOwner());
        if (!runSettingsEditor(GetDialogOwner()))
            return false;
    }
}

int TMirtReports::ExportPDFForMail(kel::report::Report& R, const QString& FileName, const TSmtpSettings& S)
{
    QString written;
    const int result = writePdf(R, S.UnsentFolder, FileName, written);
    if (result != orSaved)
        return orFailed;
    // Records the name writePdf reports, together with the folders in force now, so a later change
    // of settings does not affect where this file is looked for. It is added at the end, and
    // MailPDF counts on finding it with back().
    m_savedFiles.push_back({written, S.SentFolder, S.UnsentFolder});
    return orSaved;
}

int TMirtReports::MailPDF(kel::report::Report& R, const QString& FileName, int CustomerId)
{
    TSmtpSettings s;
    ReadSmtpSettings(s);
    const int exported = ExportPDFForMail(R, FileName, s);
    // With deferral nothing is sent here: the file waits in m_savedFiles for SendMail and the
    // result is orSaved. CustomerId is not stored on this path, so SendMail uses the customer set
    // through SetMailCustomer.
    if (m_deferMail)
        return exported;
    if (exported != orSaved)
        return orFailed;
    // Without deferral the message carries the file just made: files of
    // earlier outputs went out with their own message (or failed with it).
    SetMailCustomer(CustomerId);
    const std::vector<TMirtReportFile> files{m_savedFiles.back()};
    // Method 1 goes to the desktop composer and 0 to SMTP; any other number fails without sending.
    const int result = s.Method == 1 ? sendThroughComposer(s, files) : s.Method == 0 ? sendSmtp(s, files) : orFailed;
    // The entry leaves the list only once mailed. After a failure or a cancelled message it stays
    // in m_savedFiles, and its PDF in the unsent folder.
    if (result == orMailed)
        m_savedFiles.pop_back();
    return result;
}

// Sends all collected files as one message: three deferred documents make one mail with three
// attachments. The list is cleared only on success, so a failed or cancelled sending can be
// repeated with the same files.
int TMirtReports::SendMail()
{
    TSmtpSettings s;
    ReadSmtpSettings(s);
    const std::vector<TMirtReportFile> files = m_savedFiles;
    const int result = s.Method == 1 ? sendThroughComposer(s, files) : s.Method == 0 ? sendSmtp(s, files) : orFailed;
    if (result == orMailed)
        m_savedFiles.clear();
    return result;
}

int TMirtReports::SendCollectedMail()
{
    return m_mode == OutputMode::Mail ? SendMail() : orFailed;
}

static QStringList fileNames(const std::vector<TMirtReportFile>& Files)
{
    QStringList out;
    for (const TMirtReportFile& f : Files)
        out << f.FileName;
    return out;
}

// Keeps the order of Files, as fileNames does, so the attachments match the list shown in the
// message window.
static QStringList unsentPaths(const std::vector<TMirtReportFile>& Files)
{
    QStringList out;
    for (const TMirtReportFile& f : Files)
        out << QDir(f.UnsentFolder).filePath(f.FileName);
    return out;
}

// The files move only after the transport succeeds; a cancelled window or a failed sending leaves
// them in the unsent folder. An empty list is allowed and opens the window with no subject or body
// proposed.
int TMirtReports::sendSmtp(const TSmtpSettings& S, const std::vector<TMirtReportFile>& Files)
{
    TMailMessage message;
    if (!Files.empty()) {
        message.Subject = QStringLiteral("Dokumenty");
        message.Body = fileNames(Files).join(QStringLiteral("\r\n"));
    }
    if (!runMessageDialog(GetDialogOwner(), m_mailCustomer, fileNames(Files), message))
        return orFailed;
    QString error;
    if (!runTransport({S, message, unsentPaths(Files)}, error)) {
        ShowError(error, GetDialogOwner());
        return orFailed;
    }
    QStringList failed;
    // A failed move does not change the result. The message has already gone out, so the document
    // must count as mailed or it could be sent twice; the user is only told which files stayed
    // behind.
    moveSentFiles(Files, failed);
    ShowInfo(QStringLiteral("Poczta została wysłana."), GetDialogOwner());
    if (!failed.isEmpty())
        ShowError(QStringLiteral("Nie udało się przenieść do folderu dokumentów wysłanych:\r\n%1")
                      .arg(failed.join(QStringLiteral("\r\n"))),
                  GetDialogOwner());
    return orMailed;
}

// The message window and the mail customer play no part here: only the attachments and a possible
// blind copy are handed over, and the rest is written in the composer.
int TMirtReports::sendThroughComposer(const TSmtpSettings& S, const std::vector<TMirtReportFile>& Files)
{
    QString error;
    if (!runComposer(ComposerArguments(S, unsentPaths(Files)), error)) {
        ShowError(error, GetDialogOwner());
        return orFailed;
    }
    // The desktop's composer cannot tell whether the message went out:
    // the user says so, and only then do the files count as sent.
    if (!AskQuestion(QStringLiteral("Czy wiadomość z dokumentami została wysłana?"), GetDialogOwner(), false))
        return orFailed;
    QStringList failed;
    moveSentFiles(Files, failed);
    if (!failed.isEmpty())
        ShowError(QStringLiteral("Nie udało się przenieść do folderu dokumentów wysłanych:\r\n%1")
                      .arg(failed.join(QStringLiteral("\r\n"))),
                  GetDialogOwner());
    return orMailed;
}

// One failed move does not stop the others. Failed must come in empty, because the result is
// judged by it.
bool TMirtReports::moveSentFiles(const std::vector<TMirtReportFile>& Files, QStringList& Failed)
{
    for (const TMirtReportFile& f : Files) {
        const QString from = QDir(f.UnsentFolder).filePath(f.FileName);
        // A file of that name already in the sent folder stays; this one
        // takes the first free name "name (2).pdf", "name (3).pdf", ...
        const QFileInfo info(f.FileName);
        // The base name runs up to the last dot, so "FV.12.pdf" gives "FV.12" and "pdf", and its
        // second copy becomes "FV.12 (2).pdf".
        const QString base = info.completeBaseName();
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        QString to = QDir(f.SentFolder).filePath(f.FileName);
        // The last name tried is number 9999. If that is taken too, the rename below fails, since
        // QFile::rename does not overwrite, and the file is reported as not moved.
        for (int n = 2; QFileInfo::exists(to) && n < 10000; ++n)
            to = QDir(f.SentFolder).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFile::rename(from, to))
            Failed << QDir::toNativeSeparators(from);
    }
    return Failed.isEmpty();
}
