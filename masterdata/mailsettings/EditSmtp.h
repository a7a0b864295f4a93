#pragma once

// "Ustawienia poczty wychodzącej": the current user's one SMTP row, on the
// transaction its launcher opened. OK checks the settings the chosen method
// needs and commits; "Anuluj" leaves the row as it was.
//
// The password is never shown: the box starts empty, an empty box keeps
// the stored (scrambled) password as it is, and a typed one replaces it.
// Only the sender recovers the clear text, when it logs in to the server.

#include "masterdata/common/TransactionEditForm.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QToolButton;

class TEditSmtpForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditSmtpForm(QWidget* Owner, kel::db::Connection* Connection);

    QRadioButton* rbSmtp = nullptr;
    QRadioButton* rbOutlook = nullptr;
    QLineEdit* edtServer = nullptr;
    QLineEdit* edtPort = nullptr;
    QComboBox* cbAuthenticate = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtEmail = nullptr;
    QCheckBox* chkDelivery = nullptr;
    QCheckBox* chkRead = nullptr;
    QCheckBox* chkBcc = nullptr;
    QLineEdit* edtSentFolder = nullptr;
    QToolButton* btnSentFolder = nullptr;
    QLineEdit* edtUnsentFolder = nullptr;
    QToolButton* btnUnsentFolder = nullptr;

    // The transfer method: 0 an SMTP server, 1 the desktop's mail program.
    int Method() const;

protected:
    void FormShow() override;
    bool CheckRecord() override;

private:
    void methodChanged();
    void browse(QLineEdit* Box, const QString& Caption);
    bool refuse(QWidget* Control, const QString& Message);
    bool m_loading = false;
};
