/*
 * Builds a dialog for one connection profile and lets it close as accepted only when its fields
 * pass the checks. It starts in new-profile mode; SetEditMode switches it to editing and has to be
 * called before exec(). btnZapiszClick does the checking but writes no file: after acceptance the
 * caller reads the public line edits itself and takes an edited profile's password through
 * PasswordToStore, because an empty field can mean that the stored one stays.
 */
#include "connection/KonfPolaczenieDll.h"

#include "connection/ConnectionMessages.h"
#include "connection/LoginNarzedziaDll.h"
#include "core/VornAdminCode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kel::connection {

namespace {

// Centres on the area left free by taskbars: for 1920x1040 at (0, 0) the centre is (959, 519), so
// a 400x300 window goes to (759, 369).
void centreOnScreen(QWidget* w)
{
    const QScreen* screen = w->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

TKonfPolaczenieDllForm::TKonfPolaczenieDllForm(QWidget* Owner)
    : QDialog(Owner)
{
    setObjectName(QStringLiteral("KonfPolaczenieDllForm"));
    setWindowTitle(QStringLiteral("Konfiguracja połączenia"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto* fields = new QGridLayout;
    int row = 0;
    // Adds a caption and its edit as the next grid row; row is captured by reference, so the order
    // of the calls below is the order on screen.
    auto addField = [&](const QString& caption, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(220);
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    edtNazwa = addField(QStringLiteral("Nazwa połączenia:"), "edtNazwa");
    edtHostName = addField(QStringLiteral("Adres serwera SQL:"), "edtHostName");
    edtUsername = addField(QStringLiteral("Nazwa użytkownika:"), "edtUsername");
    edtDatabase = addField(QStringLiteral("Nazwa bazy danych:"), "edtDatabase");
    edtPassword = addField(QStringLiteral("Hasło:"), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPort = addField(QStringLiteral("Port:"), "edtPort");

    btnZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    btnZapisz->setObjectName(QStringLiteral("btnZapisz"));
    btnZapisz->setDefault(true);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    connect(btnZapisz, &QPushButton::clicked, this, &TKonfPolaczenieDllForm::btnZapiszClick);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnZapisz);
    buttons->addWidget(btnAnuluj);

    auto* main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addSpacing(8);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

// Nothing returns the form to new-profile mode. Disabling edtNazwa stops only the user; setText
// still works on it.
void TKonfPolaczenieDllForm::SetEditMode(bool HasStoredPassword)
{
    m_editMode = true;
    m_hasStoredPassword = HasStoredPassword;
    edtNazwa->setEnabled(false);
    edtPassword->clear();
    if (HasStoredPassword)
        edtPassword->setPlaceholderText(QStringLiteral("(bez zmian)"));
}

QString TKonfPolaczenieDllForm::PasswordToStore(const QString& StoredPassword) const
{
    if (m_editMode && edtPassword->text().isEmpty())
        return StoredPassword;
    return edtPassword->text();
}

void TKonfPolaczenieDllForm::btnZapiszClick()
{
    // An empty password passes only if there is a stored one to keep; a profile without a password
    // must get one before it can be saved.
    const bool keepPassword = m_editMode && m_hasStoredPassword && edtPassword->text().isEmpty();
    const QLineEdit* required[] = {edtNazwa, edtHostName, edtUsername, edtDatabase, edtPassword, edtPort};
    for (const QLineEdit* edit : required) {
        if (edit == edtPassword && keepPassword)
            continue;
        // A field of nothing but spaces counts as empty; the text itself stays untrimmed.
        if (edit->text().trimmed().isEmpty()) {
            ShowConnectionError(QStringLiteral("Wszystkie pola muszą być wypełnione"), this);
            return;
        }
    }
    // A port the login could not use is refused here, not at the login.
    if (!IsValidPort(edtPort->text())) {
        ShowConnectionError(InvalidPortMessage(), this);
        edtPort->setFocus();
        return;
    }
    // The name becomes a file name in the program's folder.
    if (!m_editMode && !IsValidProfileName(edtNazwa->text())) {
        ShowConnectionError(InvalidProfileNameMessage(), this);
        edtNazwa->setFocus();
        return;
    }
    // Tested before accepting, since the later write refuses a password that cannot be scrambled,
    // and by then the editor has closed.
    if (!keepPassword && !CanScramblePassword(edtPassword->text())) {
        ShowConnectionError(InvalidPasswordMessage(), this);
        edtPassword->setFocus();
        return;
    }
    accept();
}

void TKonfPolaczenieDllForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // By now the window has its laid-out size; in the constructor width() and height() would give
    // the wrong centre.
    centreOnScreen(this);
}

} // namespace kel::connection
