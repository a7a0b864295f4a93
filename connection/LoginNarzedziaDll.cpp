/*
 * Shows a modal list of connection profiles with buttons to add, edit and delete them, and reports
 * which row was selected at the end. The rows come from the host's combo when the window is shown,
 * while the profile data is read from and written to files in ProgramFolder(), found by the row's
 * text. Adding and deleting pass the change on to the combo as well, to keep it in step with the
 * list. The combo may be null; the file work still goes on, but the list then starts empty.
 */
#include "connection/LoginNarzedziaDll.h"

#include "connection/ConnectionMessages.h"
#include "connection/KonfPolaczenieDll.h"
#include "core/VornAdminCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kel::connection {

namespace {

void centreLoginOnScreen(QWidget* w)
{
    if (const QScreen* screen = w->screen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

TLoginNarzedziaDllForm::TLoginNarzedziaDllForm(QWidget* Owner, ProfileCombo* Combo)
    : QDialog(Owner)
    , m_combo(Combo)
{
    setObjectName(QStringLiteral("LoginNarzedziaDllForm"));
    setWindowTitle(QStringLiteral("Narzędzia"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    ListConnections = new QListWidget(this);
    ListConnections->setObjectName(QStringLiteral("ListConnections"));
    QFont bold = ListConnections->font();
    bold.setBold(true);
    ListConnections->setFont(bold);
    ListConnections->setSelectionMode(QAbstractItemView::SingleSelection);
    ListConnections->setMinimumSize(220, 200);

    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // A QPushButton in a dialog is auto-default; turning that off keeps Enter on Zamknij,
        // whichever button has the focus.
        b->setAutoDefault(false);
        return b;
    };
    btnNowe = button(QStringLiteral("&Nowe połączenie"), "btnNowe");
    btnEdytuj = button(QStringLiteral("&Edutuj połączenie"), "btnEdytuj");
    btnUsun = button(QStringLiteral("&Usuń połączenie"), "btnUsun");
    btnZamknij = button(QStringLiteral("Zamknij"), "btnZamknij");
    btnZamknij->setDefault(true);

    connect(btnNowe, &QPushButton::clicked, this, &TLoginNarzedziaDllForm::AddConnection);
    connect(btnEdytuj, &QPushButton::clicked, this, &TLoginNarzedziaDllForm::EditConnection);
    connect(btnUsun, &QPushButton::clicked, this, &TLoginNarzedziaDllForm::DeleteSelectedConnection);
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnNowe);
    buttons->addWidget(btnEdytuj);
    buttons->addWidget(btnUsun);
    buttons->addStretch(1);
    buttons->addWidget(btnZamknij);

    auto* main = new QHBoxLayout(this);
    main->addWidget(ListConnections, 1);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

// Refilling drops the selection, so SelectedIndex() gives -1 afterwards.
void TLoginNarzedziaDllForm::fillFromCombo()
{
    ListConnections->clear();
    if (m_combo)
        ListConnections->addItems(m_combo->itemTexts());
}

void TLoginNarzedziaDllForm::showEvent(QShowEvent* event)
{
    fillFromCombo();
    QDialog::showEvent(event);
    centreLoginOnScreen(this);
}

int TLoginNarzedziaDllForm::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = ListConnections->selectedItems();
    return selected.isEmpty() ? -1 : ListConnections->row(selected.first());
}

void TLoginNarzedziaDllForm::AddConnection()
{
    TKonfPolaczenieDllForm editor(this);
    editor.setWindowIcon(windowIcon());
    if (editor.exec() != QDialog::Accepted) {
        if (m_combo)
            m_combo->setItemIndex(-1);
        return;
    }
    const QString name = editor.edtNazwa->text();
    // The editor has already checked the name; an empty path is a second barrier before any file
    // is touched.
    const QString fileName = ProfileFilePath(ProgramFolder(), name);
    if (fileName.isEmpty()) {
        ShowConnectionError(InvalidProfileNameMessage(), this);
        return;
    }
    QDir().mkpath(ProgramFolder()); // a profile folder of its own may not exist yet
    if (!SaveConnectionFile(fileName, name, editor.edtHostName->text(), editor.edtPort->text(),
                            editor.edtDatabase->text(), editor.edtUsername->text(), editor.edtPassword->text())) {
        // The reason is worked out after the failure. isSymLink() is needed because exists()
        // follows links and is false for a dangling one, which the exclusive create refuses all
        // the same.
        const QFileInfo existing(fileName);
        if (existing.exists() || existing.isSymLink())
            ShowConnectionInfo(QStringLiteral("Taka nazwa połączenia juz istnieje w systemie."), this);
        else
            ShowConnectionError(QStringLiteral("Nie można zapisać pliku połączenia „%1”.").arg(fileName), this);
        return;
    }
    if (!m_combo)
        return;
    m_combo->appendItem(name);
    fillFromCombo();
    // Counts on the new name being last: three names give index 2.
    m_combo->setItemIndex(int(m_combo->itemTexts().size()) - 1);
}

void TLoginNarzedziaDllForm::EditConnection()
{
    const int row = SelectedIndex();
    if (row < 0) {
        ShowConnectionInfo(QStringLiteral("Wybierz połączenie, które chcesz edytować."), this);
        return;
    }
    // The row's text is the file name without .ini; the Name key inside the file may differ, and
    // that is what the editor shows.
    const QString fileName = ProfileFilePath(ProgramFolder(), ListConnections->item(row)->text());
    QString name, host, port, db, user, password;
    const bool loaded =
        !fileName.isEmpty() && LoadConnectionFile(fileName, name, host, port, db, user, password);

    TKonfPolaczenieDllForm editor(this);
    editor.setWindowIcon(windowIcon());
    editor.edtNazwa->setText(name);
    editor.edtHostName->setText(host);
    editor.edtPort->setText(port);
    editor.edtDatabase->setText(db);
    editor.edtUsername->setText(user);
    // The password itself is not put into the editor, only whether there is one; a failed load
    // counts as none.
    editor.SetEditMode(loaded && !password.isEmpty());
    if (editor.exec() != QDialog::Accepted)
        return;
    // The overwrite also fails if the file vanished while the editor was open, as it does not
    // create one. The test inside only picks the message.
    if (fileName.isEmpty() ||
        !OverwriteConnectionFile(fileName, editor.edtNazwa->text(), editor.edtHostName->text(),
                                 editor.edtPort->text(), editor.edtDatabase->text(), editor.edtUsername->text(),
                                 editor.PasswordToStore(password))) {
        if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
            ShowConnectionError(QStringLiteral("Brak pliku, nie można zmodyfikować parametrów połączenia."), this);
        else
            ShowConnectionError(QStringLiteral("Nie można zapisać pliku połączenia „%1”.").arg(fileName), this);
    }
}

void TLoginNarzedziaDllForm::DeleteSelectedConnection()
{
    const int row = SelectedIndex();
    if (row < 0) {
        ShowConnectionInfo(QStringLiteral("Wybierz połączenie, które chcesz usunąć."), this);
        return;
    }
    if (ListConnections->count() == 0 ||
        !AskConnectionQuestion(QStringLiteral("Czy usunąć wybrane połączenie?"), this))
        return;
    // No result is checked: the names are read again from the folder, so a profile that could not
    // be removed shows up again.
    DeleteConnectionFile(ListConnections->item(row)->text());
    const QStringList names = ListConnectionProfiles(ProgramFolder(), ProfileMask, ProfileSection);
    ListConnections->clear();
    ListConnections->addItems(names);
    if (m_combo) {
        // The combo gets the same names in the same order as the list, as one text with CR LF
        // after each: A and B give "A\r\nB\r\n".
        QString lines;
        for (const QString& n : names)
            lines += n + QStringLiteral("\r\n");
        m_combo->setItemsText(lines);
    }
}

void TLoginNarzedziaDllForm::DeleteConnectionFile(const QString& ProfileName)
{
    const QString fileName = ProfileFilePath(ProgramFolder(), ProfileName);
    // The path must be a regular file or a link to one; for a link, the link is removed and not
    // its target.
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
        QFile::remove(fileName);
}

int RunLoginNarzedzia(QWidget* AppHandle, ProfileCombo* Combo)
{
    TLoginNarzedziaDllForm form(AppHandle, Combo);
    if (AppHandle)
        form.setWindowIcon(AppHandle->window()->windowIcon());
    // The form outlives exec(), so its selection can still be read; the dialog's own result is
    // ignored, and -1 means that no row was selected.
    form.exec();
    return form.SelectedIndex();
}

} // namespace kel::connection
