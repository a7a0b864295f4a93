#pragma once

// The editor of a calendar event: besides what an event always holds (its
// subject and times), the counterparty it concerns, the user it belongs to
// and whether it reminds. The program has no calendar window yet; a window
// with one opens its events here.

#include "ui/BaseModalForm.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QToolButton;

namespace kel::db {
class Connection;
}

// An event as its storage keeps it. The four fields of the program are
// kept as the storage hands them: a null value is a field never written,
// and a value that does not read as a number counts as unreadable.
struct TCalendarEvent {
    QString Subject;
    QDateTime Start;
    QDateTime End;
    QString Firma;         // the counterparty's name as the editor showed it
    QVariant XFirma;       // the counterparty's id
    QVariant XUzytkownik;  // the owning user's id
    QVariant Przypomnienie;  // above 0: the event reminds
};

// What the editor works with, read from an event and written back to it.
class TEventEditorState {
public:
    // CurrentCustomer: the customer of the open customer card (0 none);
    // LoggedUser and Now for an event with no owner yet, which then starts
    // now and lasts half an hour.
    void Load(TCalendarEvent& Event, int CurrentCustomer, int LoggedUser, const QDateTime& Now);
    // The fields written back; Shown is the counterparty's text of the editor.
    void Save(TCalendarEvent& Event, const QString& Shown) const;

    int CustomerId = 0;
    int UserId = 0;
    int Reminder = 0;
};

// The counterparty's usual name, empty for none.
QString EventCustomerName(kel::db::Connection& Connection, int CustomerId);

class TBaseEventEditorForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TBaseEventEditorForm(QWidget* Owner = nullptr);

    // Fills the editor from the event; Apply writes it back after OK.
    void Load(const TCalendarEvent& Event);
    TCalendarEvent Event() const { return m_event; }

    QLineEdit* edtTemat = nullptr;
    QDateTimeEdit* edtPoczatek = nullptr;
    QDateTimeEdit* edtKoniec = nullptr;
    QCheckBox* cbPrzypomnienie = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnWybierzKontrahenta = nullptr;
    QToolButton* btnEdytujKontrahenta = nullptr;

    const TEventEditorState& State() const { return m_state; }

    // The two buttons of the counterparty edit.
    void ChooseCustomer();
    void EditCustomer();

protected:
    void btnOKClick() override;

private:
    void setCustomer(int Id);

    TCalendarEvent m_event;
    TEventEditorState m_state;
};

// Opens the editor modally over the event; true (and the event changed)
// after OK.
bool EditCalendarEvent(TCalendarEvent& Event, QWidget* Owner = nullptr);
