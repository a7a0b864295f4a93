/*
 * A modal form that collects the address, subject and body of an e-mail beside a list of
 * attachments; nothing is sent here, the texts are read back through the getters. FormShow loads
 * the customer's address into m_storedAddress and the address field, so CustomerId must be set
 * before showing. The template picker may replace subject and body. OK checks the three texts and
 * compares the address with m_storedAddress to decide whether to offer an update of the customer's
 * record.
 */
#include "ui/print/InputEMailString.h"

#include "core/MirtDM.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// A memo of one line (address, subject).
QPlainTextEdit* oneLine(QWidget* Parent, const QString& Name)
{
    auto* e = new QPlainTextEdit(Parent);
    e->setObjectName(Name);
    e->setTabChangesFocus(true);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The height follows the font: a line height of 16 gives a field 28 pixels high.
    e->setFixedHeight(e->fontMetrics().height() + 12);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return e;
}

} // namespace

TInputEMailStringForm::TInputEMailStringForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setObjectName(QStringLiteral("TInputEMailStringForm"));
    setWindowTitle(QStringLiteral("Wiadomość pocztowa"));
    // Set before the window is shown, since Qt hides a visible window when its flags change.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(484, 581);
    auto* grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(8, 8, 8, 4);
    edtTo = oneLine(ClientArea(), QStringLiteral("edtTo"));
    grid->addWidget(new QLabel(QStringLiteral("Do:"), ClientArea()), 0, 0);
    grid->addWidget(edtTo, 0, 1, 1, 2);
    edtSubject = oneLine(ClientArea(), QStringLiteral("edtSubject"));
    grid->addWidget(new QLabel(QStringLiteral("Tytuł:"), ClientArea()), 1, 0);
    grid->addWidget(edtSubject, 1, 1);
    btnSzablon = new QToolButton(ClientArea());
    btnSzablon->setObjectName(QStringLiteral("btnSzablon"));
    btnSzablon->setText(QStringLiteral("..."));
    btnSzablon->setToolTip(QStringLiteral("Wybierz szablon wiadomości"));
    connect(btnSzablon, &QToolButton::clicked, this, &TInputEMailStringForm::ChooseTemplate);
    grid->addWidget(btnSzablon, 1, 2);
    edtBody = new QPlainTextEdit(ClientArea());
    edtBody->setObjectName(QStringLiteral("edtBody"));
    grid->addWidget(new QLabel(QStringLiteral("Treść:"), ClientArea()), 2, 0, Qt::AlignTop);
    grid->addWidget(edtBody, 2, 1, 1, 2);
    listAttachments = new QListWidget(ClientArea());
    listAttachments->setObjectName(QStringLiteral("listAttachments"));
    listAttachments->setMaximumHeight(110);
    grid->addWidget(new QLabel(QStringLiteral("Załączniki"), ClientArea()), 3, 0, Qt::AlignTop);
    grid->addWidget(listAttachments, 3, 1, 1, 2);
    grid->setRowStretch(2, 1);
    btnOK->setText(QStringLiteral("Wyślij wiadomość"));
    // Measured after the new caption is set: a text 120 pixels wide gives a minimum width of 160.
    btnOK->setMinimumWidth(btnOK->fontMetrics().horizontalAdvance(btnOK->text()) + 40);
}

QString TInputEMailStringForm::Address() const { return edtTo->toPlainText(); }
QString TInputEMailStringForm::Subject() const { return edtSubject->toPlainText(); }
QString TInputEMailStringForm::Body() const { return edtBody->toPlainText(); }
void TInputEMailStringForm::SetSubject(const QString& Text) { edtSubject->setPlainText(Text); }
void TInputEMailStringForm::SetBody(const QString& Text) { edtBody->setPlainText(Text); }

void TInputEMailStringForm::FormShow()
{
    TBaseModalForm::FormShow();
    // A NULL e-mail comes back as an empty string, which btnOKClick later takes as no address
    // stored yet.
    m_storedAddress = DM->QueryValueParamsOn(QStringLiteral("SELECT EMAIL FROM FIRMA WHERE ID = :ID"), {CustomerId},
                                             TNullAs::EmptyString, QueryConnection())
                          .toString();
    edtTo->setPlainText(m_storedAddress);
}

void TInputEMailStringForm::ChooseTemplate()
{
    QString subject, body;
    // On mrOk both fields are overwritten, even by an empty template text; any other result leaves
    // what was typed.
    if (ShowListSzablonPocztaFormSelect(this, subject, body) == mrOk) {
        edtSubject->setPlainText(subject);
        edtBody->setPlainText(body);
    }
}

void TInputEMailStringForm::btnOKClick()
{
    // Cleared first, so that the early return below leaves the window open; mrOk is set only at
    // the end.
    SetModalResult(mrNone);
    // Checked in this order; the first blank field gets the message and the focus, so one click
    // reports one problem. Spaces alone count as blank.
    const struct {
        QPlainTextEdit* field;
        const char* message;
    } required[] = {{edtTo, "Proszę wprowadzić adres E-Mail."},
                    {edtSubject, "Proszę wprowadzić tytuł wiadomości."},
                    {edtBody, "Proszę wprowadzić treść wiadomości"}};
    for (const auto& r : required)
        if (r.field->toPlainText().trimmed().isEmpty()) {
            ShowError(QString::fromUtf8(r.message), this, QStringLiteral("Kel"), 400, 180);
            r.field->setFocus();
            return;
        }
    const QString address = Address().trimmed();
    // Both sides are trimmed, so a stray space at either end does not raise the question. The
    // address cannot be empty here, as the loop above has refused that. Answering no still lets
    // the message through to mrOk.
    if (CustomerId > 0 && address != m_storedAddress.trimmed()) {
        const QString question = m_storedAddress.trimmed().isEmpty()
                                     ? QStringLiteral("Czy dodać adres e-mail dla kontrahenta?")
                                     : QStringLiteral("Czy zakualizować adres e-mail kontrahenta?");
        if (AskQuestion(question, this, true, QStringLiteral("Kel"), 400, 180)
            && DM->ExecSQLParamsOn(QStringLiteral("UPDATE FIRMA SET EMAIL = :EMAIL WHERE ID = :ID"), {address, CustomerId},
                                   QueryConnection(), {}, true, this))
            m_storedAddress = address;
    }
    SetModalResult(mrOk);
}
