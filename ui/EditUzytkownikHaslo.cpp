/*
 * Runs the dialog that replaces a user's password. ShowChangePassword builds the form on the main
 * connection, loads the user, sets the mode and runs it modally. The confirm button calls Save,
 * and only a true result closes the dialog as accepted. The administrator flag is shared by all
 * these steps: it drops the check of the old password, and keypresses and reject() consult it so
 * that the dialog cannot be left without an answer.
 */
#include "ui/EditUzytkownikHaslo.h"

#include "core/MirtDM.h"
#include "core/MirtPassword.h"
#include "ui/MirtDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kel::db::Connection;
using kel::db::Query;

namespace {
QLineEdit* passwordField(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(128);
    return e;
}
} // namespace

TEditUzytkownikHasloForm::TEditUzytkownikHasloForm(Connection& connection, QWidget* owner)
    : QDialog(owner)
    , m_connection(connection)
{
    setWindowTitle(QStringLiteral("Zmiana hasła użytkownika"));
    // CustomizeWindowHint with only a title leaves out the system menu and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    edtUzytkownik = new QLineEdit(this);
    edtUzytkownik->setReadOnly(true);
    edtStareHaslo = passwordField(this);
    edtNoweHaslo = passwordField(this);
    edtPotwierdzenie = passwordField(this);
    lblStareHaslo = new QLabel(QStringLiteral("Stare hasło:"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Użytkownik:"), edtUzytkownik);
    form->addRow(lblStareHaslo, edtStareHaslo);
    form->addRow(QStringLiteral("Nowe hasło:"), edtNoweHaslo);
    form->addRow(QStringLiteral("Potwierdzenie hasła:"), edtPotwierdzenie);

    btnZmien = new QPushButton(QStringLiteral("Zmień"), this);
    btnZmien->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnZmien);
    buttons->addWidget(btnCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    // A refused or failed Save leaves the dialog open with the entries still in place.
    connect(btnZmien, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 190);
}

// The id is kept for both statements of Save. A user that is not found gives an empty name here;
// outside administrator mode Save then refuses as well, since its own query finds no row.
void TEditUzytkownikHasloForm::LoadUser(int userId)
{
    m_userId = userId;
    Query q(m_connection,
            QStringLiteral("SELECT %1 AS IMIENAZWISKO FROM UZYTKOWNIK WHERE ID = :ID").arg(UserDisplayNameSql));
    q.setParam(0, userId);
    q.open();
    edtUzytkownik->setText(q.isEmpty() ? QString() : q[QStringLiteral("IMIENAZWISKO")].asString());
}

// Works one way only: false just clears the flag and brings back no hidden field or changed text.
// In administrator mode the label of the hidden old password stays visible and serves as the
// instruction line.
void TEditUzytkownikHasloForm::SetAdminMode(bool on)
{
    m_adminMode = on;
    if (!on)
        return;
    setWindowTitle(QStringLiteral("Ustawienie hasła administratora"));
    lblStareHaslo->setText(QStringLiteral("Wprowadź hasło dla administratora systemu"));
    edtStareHaslo->hide();
    btnCancel->hide();
    btnZmien->setText(QStringLiteral("OK"));
}

void TEditUzytkownikHasloForm::keyPressEvent(QKeyEvent* event)
{
    // Without Cancel (administrator mode) Esc does not close the window.
    if (m_adminMode && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog sends a close request through reject() too, so ignoring it here keeps the window open
// however the close was asked for.
void TEditUzytkownikHasloForm::reject()
{
    if (!m_adminMode)
        QDialog::reject();
}

bool TEditUzytkownikHasloForm::Save()
{
    // Returns false itself, so that a check can report, move the focus and leave Save in one
    // statement.
    auto refuse = [this](const QString& text, QLineEdit* field) {
        ShowError(text, this, QStringLiteral("Kel"), 400, 180);
        field->setFocus();
        return false;
    };
    if (!m_adminMode) {
        Query q(m_connection, QStringLiteral("SELECT HASLO_128 FROM UZYTKOWNIK WHERE ID = :ID"));
        q.setParam(0, m_userId);
        q.open();
        // The empty result is tested first, so the field is read only when there is a row.
        if (q.isEmpty() || !VerifyUserPassword(q[QStringLiteral("HASLO_128")].asString(), edtStareHaslo->text()))
            return refuse(QStringLiteral("Błędnie podane dotychczasowe hasło użytkownika"), edtStareHaslo);
    }
    // Trimming serves this test alone: three blanks are refused, while " abc " is compared and
    // hashed with its blanks.
    if (edtNoweHaslo->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Nie podane zostało nowe hasło użytkownika"), edtNoweHaslo);
    if (edtNoweHaslo->text() != edtPotwierdzenie->text())
        return refuse(QStringLiteral("Błędne potwierdzenie hasła"), edtPotwierdzenie);
    return DM->ExecSQLParamsOn(QStringLiteral("UPDATE UZYTKOWNIK SET HASLO_128 = :H WHERE ID = :ID"),
                               {HashUserPassword(edtNoweHaslo->text()), m_userId}, m_connection, QString(), true,
                               this);
}

bool ShowChangePassword(int userId, QWidget* owner, bool adminMode)
{
    TEditUzytkownikHasloForm form(*DM->MirtConnection, owner);
    form.LoadUser(userId);
    form.SetAdminMode(adminMode);
    if (form.exec() != QDialog::Accepted)
        return false;
    if (!adminMode)
        ShowInfo(QStringLiteral("Hasło bieżącego użytkownika zostało zmienione"), owner, QStringLiteral("Kel"));
    return true;
}
