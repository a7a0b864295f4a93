/*
 * Lets a chosen user confirm an operation with his own password. The constructor builds the
 * controls, FormShow fills the user list from m_logic, and btnOKClick passes the selected id and
 * the typed password to m_logic.Check. Only an accepted verdict closes the dialog with mrOk and
 * sets the id that AcceptedUserId returns; after the other verdicts it stays open for another try.
 */
#include "masterdata/users/Akceptacja.h"

#include "ui/MirtDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The base class is constructed before m_logic, so QueryConnection() can already be called in the
// initialiser list.
TAkceptacjaForm::TAkceptacjaForm(QWidget* Owner, kel::db::Connection* Connection, ::Right Right)
    : TBaseModalForm(Owner, Connection)
    , m_logic(QueryConnection())
    , m_right(Right)
{
    setObjectName(QStringLiteral("AkceptacjaForm"));
    setWindowTitle(QStringLiteral("Akceptacja"));
    // A fixed dialog without the title bar's buttons: it is answered with
    // OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblOpis = new QLabel(DefaultMessage(), ClientArea());
    lblOpis->setObjectName(QStringLiteral("lblOpis"));
    lblOpis->setAlignment(Qt::AlignCenter);
    lblOpis->setWordWrap(true);
    lblOpis->setMinimumHeight(44);

    cbUzytkownik = new QComboBox(ClientArea());
    cbUzytkownik->setObjectName(QStringLiteral("cbUzytkownik"));
    cbUzytkownik->setToolTip(QStringLiteral("Lista użytkowników"));
    cbUzytkownik->setEditable(false);
    edtHaslo = new QLineEdit(ClientArea());
    edtHaslo->setObjectName(QStringLiteral("edtHaslo"));
    edtHaslo->setToolTip(QStringLiteral("Hasło wybranego użytkownika"));
    edtHaslo->setEchoMode(QLineEdit::Password);
    edtHaslo->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    edtHaslo->setMaxLength(128);

    auto* form = new QFormLayout;
    form->setContentsMargins(16, 4, 16, 4);
    form->addRow(QStringLiteral("Użytkownik:"), cbUzytkownik);
    form->addRow(QStringLiteral("Hasło:"), edtHaslo);
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(8, 8, 8, 4);
    client->addWidget(lblOpis);
    client->addLayout(form);
    client->addStretch(1);

    btnOK->setText(QStringLiteral("OK"));
    // The activated signal comes only from the user's own choice, so filling the list in FormShow
    // does not move the focus to the password.
    connect(cbUzytkownik, &QComboBox::activated, this, [this] { edtHaslo->setFocus(); });
    setFixedSize(380, 190);
}

QString TAkceptacjaForm::DefaultMessage()
{
    return QStringLiteral("Wymagana jest akceptacja warunków sprzedaży. Proszę zaakceptować fakturę przez "
                          "uprawnionoą osobę.");
}

QString TAkceptacjaForm::WrongPasswordText()
{
    return QStringLiteral("Nieprawidłowe hasło");
}

void TAkceptacjaForm::SetMessage(const QString& Message)
{
    if (!Message.isEmpty())
        lblOpis->setText(Message);
}

void TAkceptacjaForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Whoever opened the dialog may have left the hourglass on.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Clearing first keeps users from being listed twice when the form is shown again.
    cbUzytkownik->clear();
    for (const TAkceptacjaUser& u : m_logic.Users())
        cbUzytkownik->addItem(u.Name, u.Id);
    // With no active users the index stays at -1, which btnOKClick handles.
    if (cbUzytkownik->count() > 0)
        cbUzytkownik->setCurrentIndex(0);
    cbUzytkownik->setFocus();
}

void TAkceptacjaForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // Whatever result the base handler left is withdrawn here, so that OK alone cannot count as
    // consent; mrOk is set again only in the Accepted branch.
    SetModalResult(mrNone);
    // Without a selected user there is no id to check, so the attempt ends with the same text as a
    // wrong password.
    if (cbUzytkownik->currentIndex() < 0) {
        ShowInfo(WrongPasswordText(), this, QStringLiteral("Kel"), 400, 180);
        return;
    }
    int wait = 0;
    switch (m_logic.Check(cbUzytkownik->currentData().toInt(), edtHaslo->text(), m_right, true, &wait)) {
    case TAkceptacjaVerdict::Accepted:
        m_acceptedUserId = cbUzytkownik->currentData().toInt();
        SetModalResult(mrOk);
        return;
    case TAkceptacjaVerdict::NoRight:
        // The rights engine has named the missing right.
        return;
    case TAkceptacjaVerdict::WrongPassword:
        ShowInfo(WrongPasswordText(), this, QStringLiteral("Kel"), 400, 180);
        break;
    case TAkceptacjaVerdict::MustWait:
        ShowInfo(QStringLiteral("Po błędnym haśle kolejna próba jest możliwa za %1 s.").arg(wait), this,
                 QStringLiteral("Kel"), 400, 180);
        break;
    }
    // Reached after a wrong password or a wait: the old entry is selected, so typing replaces it.
    edtHaslo->selectAll();
    edtHaslo->setFocus();
}
