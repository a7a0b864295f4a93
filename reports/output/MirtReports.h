#pragma once

// The document output engine: every document and several reports leave the
// program through one TMirtReports per window. It loads a template, fills
// it, and prints, previews, writes a PDF or writes a PDF and mails it, by
// the output mode the print dialog chose. The kind routines describe their
// document in a TOutputRequest and call RunOutput; the result tells them
// which mark the document gets.
//
// Modes (OutputMode): print, preview, PDF into a chosen folder, PDF into
// the unsent-documents folder and e-mail, cancelled (nothing is output).
// Results: 0 printed, 1 e-mailed, 2 PDF saved or collected for a deferred
// mail, 3 failed, cancelled or previewed.

#include "core/OutputMode.h"
#include "core/Rights.h"
#include "platform/base/Decimal.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TBaseForm;

namespace kel::db {
class Connection;
}
namespace kel::report {
class Band;
class Memo;
class Page;
class Picture;
class Report;
} // namespace kel::report

enum TOutputResult : int { orPrinted = 0, orMailed = 1, orSaved = 2, orFailed = 3 };

// One user's outgoing-mail settings (table SMTP). The password is held
// in clear only here, in memory.
struct TSmtpSettings {
    QString Server;
    QString Port;
    int Authenticate = 0;
    QString UserName;
    QString Password;
    QString EMail;
    bool DeliveryReceipts = false;
    bool ReadReceipts = false;
    bool CopyToSender = false;
    QString SentFolder;
    QString UnsentFolder;
    int Method = 0;
};

// One PDF made for mailing: its name (with extension) and the folders it
// moves between.
struct TMirtReportFile {
    QString FileName;
    QString SentFolder;
    QString UnsentFolder;
};

// What the message window gives back.
struct TMailMessage {
    QString To;
    QString Subject;
    QString Body;
};

// The message as it goes to the server (method 0).
struct TOutgoingMail {
    TSmtpSettings Settings;
    TMailMessage Message;
    QStringList Attachments;  // full paths, in list order
};

// The replaceable pieces between the engine and the desktop, so that
// tests never block. Each setter with an empty function restores the
// standard one.
namespace kel::reports {
// The folder browser of mode 2: the chosen folder, empty when cancelled.
using FolderBrowser = std::function<QString(QWidget* Parent, const QString& Caption)>;
void SetFolderBrowser(FolderBrowser Browser);
// The message window: false when cancelled. Files are the names listed.
using MailMessageDialog = std::function<bool(QWidget* Parent, int CustomerId, const QStringList& Files,
                                             TMailMessage& Message)>;
void SetMailMessageDialog(MailMessageDialog Dialog);
// The user's mail settings window: true when confirmed.
using SmtpSettingsEditor = std::function<bool(QWidget* Parent)>;
void SetSmtpSettingsEditor(SmtpSettingsEditor Editor);
// Sends one message through SMTP: false with the reason in Error.
using MailTransport = std::function<bool(const TOutgoingMail& Mail, QString& Error)>;
void SetMailTransport(MailTransport Transport);
// Starts the desktop's mail composer with its arguments (xdg-email ...):
// false when it could not be started.
using MailComposer = std::function<bool(const QStringList& Arguments, QString& Error)>;
void SetMailComposer(MailComposer Composer);

// A raw text printout of a kind, used instead of the template when the
// workstation prints raw text (DIGLA) in mode 0. True when it printed.
using RawPrintout = std::function<bool(QWidget* Parent)>;
void RegisterRawPrintout(const QString& Kind, RawPrintout Printout);
void UnregisterRawPrintout(const QString& Kind);
bool HasRawPrintout(const QString& Kind);
} // namespace kel::reports

// Gives every base window its engine when it is created (the program
// calls it once at start).
void RegisterDocumentOutput();

// What a kind routine hands to the output sequence.
struct TOutputRequest {
    // The kind's name (the raw printout is registered under it).
    QString Kind;
    // The template name as the kinds name it ("WZ.fr3").
    QString TemplateName;
    // Fills the loaded template: datasets, the kind's variables and memo
    // changes. Its exceptions reach the caller.
    std::function<void(kel::report::Report&)> Fill;
    // The document's number text (NUMER): the output name before
    // MakeFileName. Asked after Fill, so it may come from the data.
    std::function<QString(kel::report::Report&)> Number;
    // Appended to the output name (a copy mark), not to the audit text.
    QString NameSuffix;
    int Copies = 1;
    int CustomerId = -1;
    int ProfileId = 0;
    bool LogoFlag = false;
    QStringList LogoPictures{QStringLiteral("BMP_LOGO")};
    // The page the routines fill: its DATA_n memos get the short date
    // format and its logo pictures are loaded. A template without it is
    // refused (error box, result 3, no audit); empty: no such page needed.
    QString DatePage = QStringLiteral("Strona");
    // The kind's raw text printout of this one document, used instead of
    // the template when the workstation prints raw text (DIGLA) in mode 0;
    // when empty, the printout registered under Kind (if any). True when
    // it printed.
    kel::reports::RawPrintout RawText;
    bool PrintsWorkstation = false;  // STANOWISKO = setting PRNN1
    bool HasMail = true;
    // Audit: the kind's right and group; no entry when Audit is false.
    bool Audit = true;
    ::Right Right = ::Right::None;
    QString Group;
};

class TMirtReports : public QObject {
    Q_OBJECT
public:
    // Owned by the window: freed with it.
    explicit TMirtReports(QWidget* OwnerForm);
    ~TMirtReports() override;

    // The window's engine, made with the window's first output when it
    // has none yet (and freed with the window).
    static TMirtReports* Of(QWidget* OwnerForm);

    // Life and mode.
    void SetOutputMode(OutputMode Mode);
    OutputMode GetOutputMode() const { return m_mode; }
    void SetDeferMail(bool Flag) { m_deferMail = Flag; }
    bool GetDeferMail() const { return m_deferMail; }
    void SetMailCustomer(int CustomerId) { m_mailCustomer = CustomerId; }
    int GetMailCustomer() const { return m_mailCustomer; }
    QWidget* OwnerForm() const { return m_ownerForm; }
    QWidget* GetDialogOwner() const;
    const QString& SaveFolder() const { return m_saveFolder; }
    const QString& TemplatePath() const { return m_templatePath; }
    const std::vector<TMirtReportFile>& SavedFiles() const { return m_savedFiles; }
    QDate DuplicateDate() const { return m_duplicateDate; }
    void SetDuplicateDate(const QDate& Date) { m_duplicateDate = Date; }

    // Template and report objects.
    // Loads a template named as the kinds name it ("WZ.fr3") from the
    // templates folder only; false after the error box when it is absent
    // or cannot be read.
    bool LoadTemplate(const QString& Name);
    kel::report::Report* CurrentReport() const { return m_report.get(); }
    // A plain value: never parsed as template text, line breaks included.
    static void SetReportVariable(kel::report::Report& Report, const QString& Name, const QString& Text);
    static kel::report::Page* FindPage(const kel::report::Report* Report, const QString& Name);
    static kel::report::Memo* FindMemo(const kel::report::Report* Report, const kel::report::Page* Parent,
                                       const QString& Name);
    static kel::report::Memo* FindMemo(const kel::report::Report* Report, const kel::report::Band* Parent,
                                       const QString& Name);
    static kel::report::Picture* FindPicture(const kel::report::Report* Report, const kel::report::Page* Page,
                                             const QString& Name);
    static kel::report::Band* FindMasterData(const kel::report::Report* Report, const QString& Name);
    static kel::report::Band* FindHeader(const kel::report::Report* Report, const QString& Name);
    static kel::report::Band* FindColumnHeader(const kel::report::Report* Report, const QString& Name);
    static kel::report::Band* FindFooter(const kel::report::Report* Report, const QString& Name);
    static kel::report::Band* FindPageFooter(const kel::report::Report* Report, const QString& Name);

    // The profile's image (a profile id above 0), else the logo file when
    // the flag is set and the file exists, else the template's picture.
    void LoadLogo(kel::report::Page* Page, bool LogoFlag, int ProfileId, const QString& PictureName);
    static void AlignLogo(kel::report::Picture* Picture);
    static QString GetCopyMark(int Pass);
    static QString GetOutputTitle(int Result);
    // The PDF file name of an output name: ".pdf" added unless it ends so.
    static QString PdfFileName(const QString& Name);

    // Output primitives, on a report already loaded and filled.
    int PrintReport(kel::report::Report& Report, int Copies, const QString& Title);
    int PreviewReport(kel::report::Report& Report, int Copies, const QString& Title);
    int ExportPDF(kel::report::Report& Report, const QString& FileName);

    // E-mail.
    // The current user's settings; a user without a row has empty ones.
    void ReadSmtpSettings(TSmtpSettings& Settings);
    bool CheckSmtpSettings(TSmtpSettings& Settings);
    int ExportPDFForMail(kel::report::Report& Report, const QString& FileName, const TSmtpSettings& Settings);
    int MailPDF(kel::report::Report& Report, const QString& FileName, int CustomerId);
    int SendMail();
    int SendCollectedMail();

    // Printout languages (JEZYK id; -1 Polish).
    static void ApplyFSTranslations(int Language, int DocumentType, kel::report::Page* Page,
                                    kel::db::Connection& Connection);
    static void ApplyWZTranslations(int Language, int DocumentType, kel::report::Page* Page,
                                    kel::report::Report& Report, kel::db::Connection& Connection);
    static void SetTranslationVariables(int Language, int DocumentType, kel::report::Report& Report,
                                        kel::db::Connection& Connection);
    static void AmountInWordsInLanguage(const QString& Currency, int Language, QString& Text,
                                        const kel::Decimal& Amount);

    // The output sequence every kind routine runs.
    int RunOutput(const TOutputRequest& Request);

private:
    int sendSmtp(const TSmtpSettings& Settings, const std::vector<TMirtReportFile>& Files);
    int sendThroughComposer(const TSmtpSettings& Settings, const std::vector<TMirtReportFile>& Files);
    // Moves sent files into their sent folder; false when one could not.
    bool moveSentFiles(const std::vector<TMirtReportFile>& Files, QStringList& Failed);
    int writePdf(kel::report::Report& Report, const QString& Folder, const QString& FileName, QString& Written);

    QPointer<QWidget> m_ownerForm;
    QString m_templatePath;
    bool m_deferMail = false;
    OutputMode m_mode = OutputMode::Print;
    QString m_saveFolder;
    int m_mailCustomer = -1;
    QDate m_duplicateDate;
    std::vector<TMirtReportFile> m_savedFiles;
    std::unique_ptr<kel::report::Report> m_report;
};
