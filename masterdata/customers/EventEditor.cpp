/*
 * Edits one calendar event in a modal dialog and hands it back only after OK. The form works on a
 * copy: TEventEditorState turns the stored ids and reminder into plain numbers with defaults,
 * while the subject and times go to their widgets. Choosing or editing the counterparty passes
 * through setCustomer, which keeps the id, the shown name and the edit button in step. OK gathers
 * the widgets and the state into the copy, and EditCalendarEvent then overwrites the caller's
 * event.
 */
#include "masterdata/customers/EventEditor.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "masterdata/customers/EditKlient.h"
#include "platform/db/Query.h"
#include "ui/MirtLaunchers.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// A field's number; nullopt when the field was never written, Fallback
// when it holds something that is no number.
std::optional<int> fieldNumber(const QVariant& Field, int Fallback)
{
    if (!Field.isValid() || Field.isNull())
        return std::nullopt;
    // Blank text counts as never written too, so "  " gives nullopt while "abc" gives Fallback.
    if (Field.metaType().id() == QMetaType::QString && Field.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = Field.toInt(&ok);
    return ok ? value : Fallback;
}

}  // namespace

void TEventEditorState::Load(TCalendarEvent& Event, int CurrentCustomer, int LoggedUser, const QDateTime& Now)
{
    // A missing customer field takes the customer of the open card; an unreadable one becomes 0,
    // no customer, and not the card's.
    CustomerId = fieldNumber(Event.XFirma, 0).value_or(CurrentCustomer);
    // An unreadable owner becomes LoggedUser but leaves the times alone; only a missing owner
    // marks the event as new and resets them.
    if (const std::optional<int> user = fieldNumber(Event.XUzytkownik, LoggedUser)) {
        UserId = *user;
    } else {
        UserId = LoggedUser;
        Event.Start = Now;
        Event.End = Now.addSecs(30 * 60);
    }
    Reminder = fieldNumber(Event.Przypomnienie, 0).value_or(0);
}

// Storing the owner makes the next Load take the event as owned, so its times are not reset again.
void TEventEditorState::Save(TCalendarEvent& Event, const QString& Shown) const
{
    Event.Firma = Shown;
    Event.XFirma = CustomerId;
    Event.XUzytkownik = UserId;
    Event.Przypomnienie = Reminder;
}

QString EventCustomerName(kel::db::Connection& Connection, int CustomerId)
{
    if (CustomerId == 0)
        return QString();
    return kel::db::queryValue(Connection, QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"),
                               {CustomerId})
        .toString();
}

TBaseEventEditorForm::TBaseEventEditorForm(QWidget* Owner) : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Zdarzenie"));
    auto* form = new QFormLayout(ClientArea());
    edtTemat = new QLineEdit(this);
    form->addRow(QStringLiteral("Temat:"), edtTemat);
    edtPoczatek = new QDateTimeEdit(this);
    edtPoczatek->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    edtPoczatek->setCalendarPopup(true);
    form->addRow(QStringLiteral("Początek:"), edtPoczatek);
    edtKoniec = new QDateTimeEdit(this);
    edtKoniec->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    edtKoniec->setCalendarPopup(true);
    form->addRow(QStringLiteral("Koniec:"), edtKoniec);
    cbPrzypomnienie = new QCheckBox(QStringLiteral("Przypomnienie"), this);
    form->addRow(QStringLiteral("Przypomnienie:"), cbPrzypomnienie);

    auto* customer = new QHBoxLayout;
    edtKontrahent = new QLineEdit(this);
    edtKontrahent->setReadOnly(true);
    edtKontrahent->setMinimumWidth(260);
    btnWybierzKontrahenta = new QToolButton(this);
    btnWybierzKontrahenta->setText(QStringLiteral("…"));
    btnWybierzKontrahenta->setToolTip(QStringLiteral("Wybierz kontrahenta"));
    btnEdytujKontrahenta = new QToolButton(this);
    btnEdytujKontrahenta->setText(QStringLiteral("Edytuj"));
    btnEdytujKontrahenta->setToolTip(QStringLiteral("Edytuj dane kontrahenta"));
    customer->addWidget(edtKontrahent, 1);
    customer->addWidget(btnWybierzKontrahenta);
    customer->addWidget(btnEdytujKontrahenta);
    form->addRow(QStringLiteral("Kontrahent:"), customer);

    btnOK->setText(QStringLiteral("OK"));

    connect(cbPrzypomnienie, &QCheckBox::toggled, this, [this](bool On) { m_state.Reminder = On ? 1 : 0; });
    connect(btnWybierzKontrahenta, &QToolButton::clicked, this, &TBaseEventEditorForm::ChooseCustomer);
    connect(btnEdytujKontrahenta, &QToolButton::clicked, this, &TBaseEventEditorForm::EditCustomer);
}

void TBaseEventEditorForm::Load(const TCalendarEvent& Event)
{
    // The state may set the start and end in m_event, so it loads before the date boxes are
    // filled, and on a copy so that the caller's event stays as it was.
    m_event = Event;
    m_state.Load(m_event, CurrentCustomerId, CurrentUserId, QDateTime::currentDateTime());
    edtTemat->setText(m_event.Subject);
    edtPoczatek->setDateTime(m_event.Start);
    edtKoniec->setDateTime(m_event.End);
    {
        // Blocked because the toggle handler stores 1 for on: a stored reminder of 15 would become
        // 1 just by being shown. It stays 15 until the user toggles the box.
        const QSignalBlocker quiet(cbPrzypomnienie);
        cbPrzypomnienie->setChecked(m_state.Reminder > 0);
    }
    setCustomer(m_state.CustomerId);
}

void TBaseEventEditorForm::setCustomer(int Id)
{
    m_state.CustomerId = Id;
    edtKontrahent->setText(EventCustomerName(*DM->MirtConnection, Id));
    btnEdytujKontrahenta->setVisible(Id != 0);
}

void TBaseEventEditorForm::ChooseCustomer()
{
    // A local copy, so that a cancelled choice leaves the customer as it was.
    int id = m_state.CustomerId;
    if (ShowSelectKontrahentForm(id, this, QString(), 0))
        setCustomer(id);
}

void TBaseEventEditorForm::EditCustomer()
{
    if (m_state.CustomerId == 0)
        return;
    int id = m_state.CustomerId;
    // The card may have changed the customer's name, so the same id is set again to read it anew.
    if (ShowEditKlientForm(id, {.Owner = this}))
        setCustomer(m_state.CustomerId);
}

void TBaseEventEditorForm::btnOKClick()
{
    // m_event is completed before the base handler runs, since EditCalendarEvent reads it once the
    // dialog returns mrOk.
    m_event.Subject = edtTemat->text();
    m_event.Start = edtPoczatek->dateTime();
    m_event.End = edtKoniec->dateTime();
    m_state.Save(m_event, edtKontrahent->text());
    TBaseModalForm::btnOKClick();
}

bool EditCalendarEvent(TCalendarEvent& Event, QWidget* Owner)
{
    TBaseEventEditorForm form(Owner);
    form.Load(Event);
    if (form.ShowModal() != mrOk)
        return false;
    Event = form.Event();
    return true;
}
