#pragma once

// "Akceptacja": another person who holds a right confirms an operation of
// the logged-in user on the spot by choosing his own account and typing
// his own password. The logged-in session does not change and nothing is
// written.

#include "masterdata/users/AkceptacjaLogic.h"

#include "ui/BaseModalForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TAkceptacjaForm : public TBaseModalForm {
    Q_OBJECT
public:
    // The user query runs on Connection (the main one when null); Right is
    // the right the accepting user must hold.
    TAkceptacjaForm(QWidget* Owner, kel::db::Connection* Connection, ::Right Right);

    // Replaces the default description when Message is not empty.
    void SetMessage(const QString& Message);

    // The account that accepted (0 until one has).
    int AcceptedUserId() const { return m_acceptedUserId; }

    static QString DefaultMessage();
    static QString WrongPasswordText();

    QLabel* lblOpis = nullptr;
    QComboBox* cbUzytkownik = nullptr;
    QLineEdit* edtHaslo = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    TAkceptacjaLogic m_logic;
    ::Right m_right = ::Right::None;
    int m_acceptedUserId = 0;
};
