#pragma once

// "Załączniki": the scanned or received files (pictures and PDF files) of
// one purchase invoice, purchase correction, receivable or payable, kept
// in the database, and "Załącznik", the editor of one of them.

#include "masterdata/common/MasterListForm.h"
#include "ui/BaseModalForm.h"

#include <QByteArray>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// ---- what needs no widget

// The stored attachment as its editor holds it.
struct TAttachment {
    QString Name;      // NAZWA: the file's name without its folder
    QString Type;      // TYP: its extension without the dot
    QString Description;
    QByteArray Content;
};

// The file chosen in the editor, read whole; false with Error set when it
// cannot be read.
bool ReadAttachmentFile(const QString& Path, TAttachment& Out, QString& Error);
TAttachment LoadAttachment(kel::db::Connection& C, int Id);
void SaveAttachment(kel::db::Connection& C, int Id, const TAttachment& A);

// The folder opened attachments are written to: a folder of this user's
// only (mode 0700) under the system's temporary folder, made once per run.
QString AttachmentTempFolder();
// Writes the content of a stored attachment to a file of its own in a new
// folder under AttachmentTempFolder(), named by the stored name's last
// part (no folder of the name is followed). Refused (empty, Error set) for
// any type but jpg, bmp and pdf. The file's path.
QString WriteAttachmentForViewing(const QString& StoredName, const QByteArray& Content, QString& Error);

// The right to change the owner's attachments: 203 for purchase invoices
// and corrections, 333 for receivables, 353 for payables.
Right AttachmentOwnerRight(int OwnerKind);

// ---- windows

class TListZalacznikForm : public TMasterListForm {
    Q_OBJECT
public:
    TListZalacznikForm(QWidget* Owner, kel::db::Connection* Connection, int OwnerKind, int OwnerId);

    int OwnerKind() const { return m_ownerKind; }
    int OwnerId() const { return m_ownerId; }
    QAction* actOtworzPlik = nullptr;

    void AddAttachment();
    void EditAttachment();
    void DeleteAttachment();
    void OpenFile();

    void UpdateActions() override;

    // Opens a written file in the desktop's viewer; tests replace it.
    static std::function<bool(const QString& Path)>& FileViewer();

protected:
    void FormShow() override;

private:
    int m_ownerKind = 0;
    int m_ownerId = 0;
};

class TEditZalacznikForm : public TBaseModalForm {
    Q_OBJECT
public:
    // IsNew: the row was inserted for this editor and goes again unless
    // the editor ends with OK. CommitOnOk: the connection is the editor's
    // own transaction, committed on OK.
    TEditZalacznikForm(QWidget* Owner, kel::db::Connection* Connection, int Id, bool IsNew, bool CommitOnOk);

    QLineEdit* edtPlik = nullptr;
    QToolButton* btnPlik = nullptr;
    QPlainTextEdit* edtOpis = nullptr;

    int RecordId() const { return m_id; }
    const TAttachment& Attachment() const { return m_attachment; }
    // The file button's work after the open dialog: the row takes the
    // file's name, type and content. False (told) when it cannot be read.
    bool ChooseFile(const QString& Path);
    // The open dialog; tests answer through it.
    std::function<QString(QWidget* Owner)> AskFile;

    // Ending without OK drops the row inserted for a new attachment.
    void done(int r) override;

protected:
    void btnOKClick() override;
    void FormShow() override;

private:
    void dropNew();

    int m_id = 0;
    bool m_new = false;
    bool m_commitOnOk = false;
    bool m_stored = false;
    TAttachment m_attachment;
};
