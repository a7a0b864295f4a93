/*
 * Builds the dialog that collects server, password and company name, and owns the connection made
 * from them. The constructor prepares the connection with a fixed user and database but doesn't
 * open it. ConnectServer() adds the host and password typed in the fields and opens it, and the
 * test button runs that same path and reports the outcome. Accepting or rejecting just closes the
 * dialog, so whoever shows it reads the fields and connects afterwards.
 */
#include "NowyPodmiotForm.h"

#include "ui/MirtDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TNowyPodmiotForm::TNowyPodmiotForm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("NowyPodmiotForm"));
    setWindowTitle(QStringLiteral("Nowy podmiot"));

    grpPolaczenie = new QGroupBox(QStringLiteral("Połączenie z bazą danych"), this);
    edtHostName = new QLineEdit(QStringLiteral("localhost"), grpPolaczenie);
    edtHostName->setObjectName(QStringLiteral("edtHostName"));
    edtPassword = new QLineEdit(grpPolaczenie);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    Button1 = new QPushButton(QStringLiteral("Test połączenia"), grpPolaczenie);
    Button1->setObjectName(QStringLiteral("Button1"));
    // An auto-default button takes over Enter when it has the focus. Turning this off here and on
    // btnAnuluj leaves Enter to btnUtworz.
    Button1->setAutoDefault(false);
    auto* connForm = new QFormLayout(grpPolaczenie);
    connForm->addRow(QStringLiteral("Adres IP lub nazwa serwera"), edtHostName);
    connForm->addRow(QStringLiteral("Hasło użytkownika postgres"), edtPassword);
    connForm->addRow(QString(), Button1);

    grpPodmiot = new QGroupBox(QStringLiteral("Dane podmiotu"), this);
    edtPodmiot = new QLineEdit(QStringLiteral("Firma"), grpPodmiot);
    edtPodmiot->setObjectName(QStringLiteral("edtPodmiot"));
    auto* companyForm = new QFormLayout(grpPodmiot);
    companyForm->addRow(QStringLiteral("Nazwa skrócona"), edtPodmiot);

    btnUtworz = new QPushButton(QStringLiteral("Utwórz"), this);
    btnUtworz->setObjectName(QStringLiteral("btnUtworz"));
    btnUtworz->setDefault(true);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    btnAnuluj->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnUtworz);
    buttons->addWidget(btnAnuluj);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpPolaczenie);
    layout->addWidget(grpPodmiot);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TNowyPodmiotForm::Button1Click);
    connect(btnUtworz, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    kel::db::ConnectionSettings s;
    s.database = QStringLiteral("postgres");
    s.user = QStringLiteral("postgres");
    // The server's default port: the one libpq would take.
    const int port = qEnvironmentVariableIntValue("PGPORT");
    if (port > 0)
        s.port = port;
    Connection = std::make_unique<kel::db::Connection>(s);
    Connection->setAutoCommit(true);
}

TNowyPodmiotForm::~TNowyPodmiotForm() = default;

void TNowyPodmiotForm::showEvent(QShowEvent* event)
{
    // Centring waits until the dialog is shown, because its size comes from the layout and not
    // from a resize() in the constructor. It is repeated on every show event.
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    edtPassword->setFocus();
}

void TNowyPodmiotForm::ConnectServer()
{
    Connection->close();
    // Starting from the current settings keeps the database, user and port chosen in the
    // constructor; just host and password are replaced, exactly as typed. Closing first means that
    // a repeated call connects with the new values instead of staying on the old session.
    kel::db::ConnectionSettings s = Connection->settings();
    s.host = edtHostName->text();
    s.password = edtPassword->text();
    Connection->setSettings(s);
    Connection->open();
}

void TNowyPodmiotForm::Button1Click()
{
    try {
        // A failed connection throws, which skips the success message and goes to the handler
        // below. After a success the connection stays open.
        ConnectServer();
        ShowInfo(QStringLiteral("Połączenie ustanowione pomyślnie"), this);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}
