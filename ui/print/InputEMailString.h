#pragma once

// "Wiadomość pocztowa": address, subject, body and attachments of a
// document sent by e-mail. OK checks the three texts and offers to store a
// changed address as the customer's.

#include "ui/BaseModalForm.h"

class QListWidget;
class QPlainTextEdit;
class QToolButton;

class TInputEMailStringForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TInputEMailStringForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    QPlainTextEdit* edtTo = nullptr;
    QPlainTextEdit* edtSubject = nullptr;
    QToolButton* btnSzablon = nullptr;
    QPlainTextEdit* edtBody = nullptr;
    QListWidget* listAttachments = nullptr;

    // Set by the caller before showing: the customer (FIRMA.ID).
    int CustomerId = 0;
    QString Address() const;
    QString Subject() const;
    QString Body() const;
    void SetSubject(const QString& Text);
    void SetBody(const QString& Text);
    // The address stored for the customer when the window was shown.
    const QString& StoredAddress() const { return m_storedAddress; }

    // The mail-template picker: its subject and body replace the window's.
    void ChooseTemplate();

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    QString m_storedAddress;
};
