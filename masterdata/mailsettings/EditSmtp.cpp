/*
 * Edits one row of outgoing mail settings, where the choice between an SMTP server and Outlook
 * decides which boxes are enabled and which are required. Plain fields are bound to their columns
 * in the constructor, while the method, port, password and folders are carried by hand. FormShow
 * fills or clears those controls, methodChanged writes the method as soon as the choice changes,
 * and CheckRecord validates and writes the rest on OK. During FormShow, m_loading keeps the form's
 * own radio change from being written back as an edit.
 */
#include "masterdata/mailsettings/EditSmtp.h"

#include "core/VornAdminCode.h"
#include "ui/vornControls.h"
#include "ui/MirtDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

QLineEdit* addLine(QFormLayout* Form, QWidget* Body, const QString& Caption, const QString& Name, int MaxLength)
{
    auto* edit = new QLineEdit(Body);
    edit->setObjectName(Name);
    // QLineEdit cuts text at this length, so a longer value cannot reach the row through the box.
    edit->setMaxLength(MaxLength);
    auto* label = new QLabel(Caption, Body);
    label->setBuddy(edit);
    Form->addRow(label, edit);
    return edit;
}

// A folder box with its browse button on one row.
QLineEdit* addFolder(QFormLayout* Form, QWidget* Body, const QString& Caption, const QString& Name,
                     QToolButton*& Button)
{
    // A form row takes one field widget, so the box and its button share a holder. The box is
    // returned and the button comes back through the reference, for the constructor to connect.
    auto* row = new QWidget(Body);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(Name);
    edit->setMaxLength(100);
    Button = new QToolButton(row);
    Button->setText(QStringLiteral("..."));
    layout->addWidget(edit, 1);
    layout->addWidget(Button);
    auto* label = new QLabel(Caption, Body);
    label->setBuddy(edit);
    Form->addRow(label, row);
    return edit;
}

} // namespace

TEditSmtpForm::TEditSmtpForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("SMTP"))
{
    setWindowTitle(QStringLiteral("Ustawienia poczty wychodzącej"));
    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(8, 8, 8, 8);

    auto* methods = new QGroupBox(QStringLiteral("Metoda przekazania poczty "), ClientArea());
    auto* methodLayout = new QHBoxLayout(methods);
    rbSmtp = new QRadioButton(QStringLiteral("SMTP"), methods);
    rbSmtp->setObjectName(QStringLiteral("rbSmtp"));
    rbOutlook = new QRadioButton(QStringLiteral("Microsoft Office Outlook"), methods);
    rbOutlook->setObjectName(QStringLiteral("rbOutlook"));
    methodLayout->addWidget(rbSmtp);
    methodLayout->addWidget(rbOutlook);
    auto* group = new QButtonGroup(this);
    group->addButton(rbSmtp, 0);
    group->addButton(rbOutlook, 1);
    // Checked before the group is connected below, so this default does not call methodChanged
    // while the form is still being built.
    rbSmtp->setChecked(true);
    outer->addWidget(methods);

    auto* fields = new QWidget(ClientArea());
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    edtServer = addLine(form, fields, QStringLiteral("Serwer poczty:"), QStringLiteral("edtServer"), 50);
    edtPort = addLine(form, fields, QStringLiteral("Port:"), QStringLiteral("edtPort"), 5);
    edtPort->setValidator(new QIntValidator(0, 65535, edtPort));
    cbAuthenticate = new QComboBox(fields);
    cbAuthenticate->setObjectName(QStringLiteral("cbAuthenticate"));
    cbAuthenticate->addItem(QStringLiteral("anonimowe"), 0);
    // CheckRecord reads the item data, not the caption: 1 makes the user name and a password
    // required.
    cbAuthenticate->addItem(QStringLiteral("podstawowe"), 1);
    auto* authLabel = new QLabel(QStringLiteral("Uwierzytelnienie:"), fields);
    authLabel->setBuddy(cbAuthenticate);
    form->addRow(authLabel, cbAuthenticate);
    edtUser = addLine(form, fields, QStringLiteral("Użytkownik:"), QStringLiteral("edtUser"), 50);
    edtPassword = addLine(form, fields, QStringLiteral("Hasło:"), QStringLiteral("edtPassword"), 30);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setPlaceholderText(QStringLiteral("bez zmian"));
    edtEmail = addLine(form, fields, QStringLiteral("Od (E-Mail):"), QStringLiteral("edtEmail"), 50);
    chkDelivery = new QCheckBox(QStringLiteral("Potwierdzenie dostarczenia"), fields);
    chkRead = new QCheckBox(QStringLiteral("Potwierdzenie przeczytania"), fields);
    chkBcc = new QCheckBox(QStringLiteral("Ukryta kopia"), fields);
    form->addRow(QString(), chkDelivery);
    form->addRow(QString(), chkRead);
    form->addRow(QString(), chkBcc);
    edtSentFolder = addFolder(form, fields, QStringLiteral("Folder dokumentów wysłanych"),
                              QStringLiteral("edtSentFolder"), btnSentFolder);
    edtUnsentFolder = addFolder(form, fields, QStringLiteral("Folder dokumentów niewysłanych"),
                                QStringLiteral("edtUnsentFolder"), btnUnsentFolder);
    outer->addWidget(fields);

    // METHOD, PORT, PASSWORD and the two folder columns are not bound here. A new box for one of
    // these needs its own lines in FormShow and CheckRecord.
    BindField(edtServer, QStringLiteral("SERVER"));
    BindField(cbAuthenticate, QStringLiteral("AUTHENTICATE"));
    BindField(edtUser, QStringLiteral("USERNAME"));
    BindField(edtEmail, QStringLiteral("EMAIL"));
    BindField(chkDelivery, QStringLiteral("B_DELIVERYRECEIPTS"));
    BindField(chkRead, QStringLiteral("B_READRECEIPTS"));
    BindField(chkBcc, QStringLiteral("B_BCC"));

    // The method is posted at once, and it decides which fields count.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool Checked) {
        // A change of method toggles two buttons, one off and one on. Reacting to the checked one
        // alone runs methodChanged once per change.
        if (Checked)
            methodChanged();
    });
    connect(btnSentFolder, &QToolButton::clicked, this,
            [this] { browse(edtSentFolder, QStringLiteral("Folder dokumentów wysłanych")); });
    connect(btnUnsentFolder, &QToolButton::clicked, this,
            [this] { browse(edtUnsentFolder, QStringLiteral("Folder dokumentów niewysłanych")); });
    resize(520, 440);
}

// Reads the radio buttons, not the row, so it is already right inside the toggle handler, before
// METHOD has been written.
int TEditSmtpForm::Method() const
{
    return rbOutlook->isChecked() ? 1 : 0;
}

// The base call comes first because the lines after it read the row through QEdit.
void TEditSmtpForm::FormShow()
{
    TDictionaryTransactionEditForm::FormShow();
    m_loading = true;
    (QEdit->field(QStringLiteral("METHOD")).asInteger() == 1 ? rbOutlook : rbSmtp)->setChecked(true);
    edtSentFolder->setText(QEdit->field(QStringLiteral("SENTFOLDER")).asString());
    edtUnsentFolder->setText(QEdit->field(QStringLiteral("UNSENTFOLDER")).asString());
    // The port is a number column: the box's text is stored as a number on OK.
    const kel::db::Field port = QEdit->field(QStringLiteral("PORT"));
    // An unset port shows as an empty box, which CheckRecord can tell from a typed number.
    edtPort->setText(port.isNull() ? QString() : QString::number(port.asInteger()));
    // Text left from an earlier showing would otherwise count as a newly typed password.
    edtPassword->clear();
    m_loading = false;
    // Called directly because the radio may not have toggled: with METHOD 0, rbSmtp was checked
    // from the start, no signal came, and the boxes still need their enabled state.
    methodChanged();
    edtServer->setFocus();
}

// Brings the controls and the row in line with the chosen method. It runs after each change of the
// radio buttons and once at the end of FormShow.
void TEditSmtpForm::methodChanged()
{
    const bool smtp = Method() == 0;
    // The sender address, the receipt boxes and the folders are not in this list and stay enabled
    // for both methods.
    for (QWidget* w : std::initializer_list<QWidget*>{edtServer, edtPort, edtUser, edtPassword, cbAuthenticate})
        w->setEnabled(smtp);
    // A write happens only with a row open, outside loading, and when the value differs, so
    // showing a row whose method already matches does not edit it.
    if (!m_loading && QEdit->isOpen() && QEdit->field(QStringLiteral("METHOD")).asInteger() != Method())
        SetFieldValue(QStringLiteral("METHOD"), Method());
}

// Changes the box alone; the row gets the folder in CheckRecord. A folder that does not exist
// gives an empty start, which leaves the starting place to the dialog.
void TEditSmtpForm::browse(QLineEdit* Box, const QString& Caption)
{
    const QString start = QDir(Box->text()).exists() && !Box->text().isEmpty() ? Box->text() : QString();
    const QString chosen = QFileDialog::getExistingDirectory(this, Caption, start);
    // A cancelled dialog returns an empty string, and the box keeps its text.
    if (!chosen.isEmpty())
        Box->setText(QDir::toNativeSeparators(chosen));
}

// The result is false in each case, so a check can show its message, move the focus and fail in
// one return statement.
bool TEditSmtpForm::refuse(QWidget* Control, const QString& Message)
{
    ShowError(Message, this, QStringLiteral("Kel"));
    SetFocusSafe(Control, true);
    return false;
}

// All checks come before the first SetFieldValue here, and the first failure ends the method, so a
// refused OK writes none of the values below.
bool TEditSmtpForm::CheckRecord()
{
    const bool smtp = Method() == 0;
    const QString typed = edtPassword->text();
    // Only tested for being empty. The column holds scrambled text, so it is neither shown nor
    // compared with the typed one.
    const QString stored = QEdit->field(QStringLiteral("PASSWORD")).asString();
    if (smtp) {
        if (edtServer->text().trimmed().isEmpty())
            return refuse(edtServer, QStringLiteral("Nazwa serwera SMTP musi być określona."));
        if (edtPort->text().trimmed().isEmpty())
            return refuse(edtPort, QStringLiteral("Numer portu musi być określony."));
        if (cbAuthenticate->currentData().toInt() == 1) {
            if (edtUser->text().trimmed().isEmpty())
                return refuse(edtUser, QStringLiteral("Nazwa użytkownika musi być określona."));
            // With basic authentication one of the two must exist: an empty box passes when the
            // row already has a password and is refused when it has none.
            if (typed.isEmpty() && stored.isEmpty())
                return refuse(edtPassword, QStringLiteral("Haslo użytkownika musi być określone."));
        }
        if (edtEmail->text().trimmed().isEmpty())
            return refuse(edtEmail, QStringLiteral("Adres E-Mail musi być określony."));
    }
    // A password the stored form cannot hold would be lost on the way.
    if (!typed.isEmpty() && !CanScramblePassword(typed))
        return refuse(edtPassword, QStringLiteral("Hasło może mieć najwyżej 30 znaków z polskiego zestawu znaków."));
    // Both methods need the two folders, so this check stands outside the SMTP branch. It tests
    // the trimmed path, the same text that is stored below.
    auto checkFolder = [this](QLineEdit* Box, const QString& Missing, const QString& Absent) {
        if (Box->text().trimmed().isEmpty())
            return refuse(Box, Missing);
        if (!QDir(Box->text().trimmed()).exists())
            return refuse(Box, Absent);
        return true;
    };
    if (!checkFolder(edtSentFolder, QStringLiteral("Folder dokumentów wysłanych musi być określony."),
                     QStringLiteral("Folder dokumentów wysłanych nie istnieje w podanej lokalizacji.")))
        return false;
    if (!checkFolder(edtUnsentFolder, QStringLiteral("Folder dokumentów niewysłanych musi być określony."),
                     QStringLiteral("Folder dokumentów niewysłanych nie istnieje w podanej lokalizacji.")))
        return false;
    SetFieldValue(QStringLiteral("SENTFOLDER"), edtSentFolder->text().trimmed());
    SetFieldValue(QStringLiteral("UNSENTFOLDER"), edtUnsentFolder->text().trimmed());
    if (!typed.isEmpty())
        SetFieldValue(QStringLiteral("PASSWORD"), ScrambleShort(typed));
    // The server's columns take no NULL: an empty box stores an empty text.
    SetFieldValue(QStringLiteral("SERVER"), edtServer->text().trimmed());
    SetFieldValue(QStringLiteral("USERNAME"), edtUser->text().trimmed());
    SetFieldValue(QStringLiteral("EMAIL"), edtEmail->text().trimmed());
    const QString port = edtPort->text().trimmed();
    // An empty port gets this far only with Outlook, because the SMTP branch has refused it. The
    // row then stores 25, while a typed 587 is stored as 587.
    SetFieldValue(QStringLiteral("PORT"), port.isEmpty() ? 25 : port.toInt());
    return true;
}
