/*
 * Edits one receivable or payable row in a shared form; the TOpenItemKind of the side supplies the
 * table, the full amount's column and the attachment kind. Opening fills the currency list,
 * inserts a row when there is no id yet, lets the base form load, then fits the amounts and dates
 * to QEdit. OK checks the customer, writes the amounts, saves through the base form, may turn a
 * negative new item to the other side, and commits. AfterCommit runs last, for the payable's print
 * offer. Loading and the date handlers share m_syncing.
 */
#include "documents/receivables/EditOpenItem.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "core/KelException.h"
#include "ui/SelectUzytkownik.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
namespace rv = kel::receivables;
using rv::TOpenItemSide;

namespace {

// Amounts go into the record as text with two decimals, so that 12.5 is written as 12.50 and no
// binary floating-point value comes in between.
QVariant sqlAmount(const Decimal& Amount)
{
    return Amount.toString(2);
}

QDateEdit* dateEdit(QWidget* Parent, const char* Name)
{
    auto* d = new QDateEdit(Parent);
    d->setObjectName(QString::fromLatin1(Name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

} // namespace

// Builds both editors from one layout; the side decides the titles, the labels, the table and the
// column bound to edtPelna. m_kind is a reference, so the object OpenItemKind returns has to
// outlive the form.
TEditOpenItemForm::TEditOpenItemForm(QWidget* Owner, kel::db::Connection* Connection, TOpenItemSide Side)
    : TBaseEditForm(Owner, Connection)
    , m_kind(rv::OpenItemKind(Side))
{
    const bool payable = Side == TOpenItemSide::Payable;
    setObjectName(payable ? QStringLiteral("EditZobowiazanieForm") : QStringLiteral("EditNaleznoscForm"));
    setWindowTitle(payable ? QStringLiteral("Zobowiązanie") : QStringLiteral("Należność"));
    SetEditTable(QString::fromLatin1(m_kind.Table));
    resize(560, 470);

    auto* grid = new QGridLayout(ClientArea());
    int row = 0;
    auto label = [&](const QString& Text, QWidget* Buddy, int Row, int Column) {
        auto* l = new QLabel(Text, ClientArea());
        l->setBuddy(Buddy);
        grid->addWidget(l, Row, Column, Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    // "Dokument" and, for payables, "Zobowiązanie" drop-downs above the fields.
    auto* bar = new QHBoxLayout;
    ButtonBar = bar;
    btnDokument = new QToolButton(ClientArea());
    btnDokument->setObjectName(QStringLiteral("btnDokument"));
    btnDokument->setText(QStringLiteral("Dokument"));
    btnDokument->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnDokument);
    actZalacznik = menu->addAction(QStringLiteral("Załącznik"));
    actZalacznik->setObjectName(QStringLiteral("actZalacznik"));
    btnDokument->setMenu(menu);
    bar->addWidget(btnDokument);
    bar->addStretch(1);
    grid->addLayout(bar, row++, 0, 1, 4);

    edtKontrahent = new QLineEdit(ClientArea());
    edtKontrahent->setObjectName(QStringLiteral("edtKontrahent"));
    edtKontrahent->setReadOnly(true);
    // The field is read-only and would ignore typing; the filter lets eventFilter turn a typed
    // character into a customer search.
    edtKontrahent->installEventFilter(this);
    btnKontrahent = new QToolButton(ClientArea());
    btnKontrahent->setObjectName(QStringLiteral("btnKontrahent"));
    btnKontrahent->setText(QStringLiteral("…"));
    btnKontrahent->setToolTip(QStringLiteral("Wybierz kontrahenta"));
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(edtKontrahent, 1);
    customerRow->addWidget(btnKontrahent);
    label(QStringLiteral("Kontrahent:"), edtKontrahent, row, 0);
    grid->addLayout(customerRow, row++, 1, 1, 3);
    actKontrahent = new QAction(QStringLiteral("Kontrahent\r\n[K]"), this);
    actKontrahent->setObjectName(QStringLiteral("actKontrahent"));
    actKontrahent->setToolTip(QStringLiteral("Wybierz kontrahenta"));
    actKontrahent->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    addAction(actKontrahent);

    edtDokument = new QPlainTextEdit(ClientArea());
    edtDokument->setObjectName(QStringLiteral("edtDokument"));
    edtDokument->setTabChangesFocus(true);
    edtDokument->setMaximumHeight(60);
    label(QStringLiteral("Tytułem:"), edtDokument, row, 0);
    grid->addWidget(edtDokument, row++, 1, 1, 3);

    edtData = dateEdit(ClientArea(), "edtData");
    label(QStringLiteral("Data wystawienia:"), edtData, row, 0);
    grid->addWidget(edtData, row++, 1);
    edtTermin = dateEdit(ClientArea(), "edtTermin");
    label(QStringLiteral("Termin płatności:"), edtTermin, row, 0);
    grid->addWidget(edtTermin, row, 1);
    edtDni = new QSpinBox(ClientArea());
    edtDni->setObjectName(QStringLiteral("edtDni"));
    // Dates further apart than this show the limit in edtDni. The due date is not pulled back to
    // it, since datesChanged fills the box while m_syncing is set.
    edtDni->setRange(-99999, 99999);
    label(QStringLiteral("dni:"), edtDni, row, 2);
    grid->addWidget(edtDni, row++, 3);

    // Makes one amount edit with a minus label in front of it and stores both through the
    // references to the members. The label starts hidden, and showTurned shows it for items that
    // came from the other side. Its object name is the edit's name plus "Znak".
    auto amountRow = [&](TDecimalEdit*& Edit, QLabel*& Sign, const char* Name) {
        auto* box = new QHBoxLayout;
        Sign = new QLabel(QStringLiteral("-"), ClientArea());
        Sign->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Znak"));
        Sign->hide();
        Edit = new TDecimalEdit(2, 14, ClientArea());
        Edit->setObjectName(QString::fromLatin1(Name));
        box->addWidget(Sign);
        box->addWidget(Edit, 1);
        return box;
    };
    QHBoxLayout* kwota = amountRow(edtKwota, lblKwotaZnak, "edtKwota");
    lblKwota = label(QStringLiteral("Pozostała kwota:"), edtKwota, row, 0);
    grid->addLayout(kwota, row, 1);
    cmbWaluta = new QComboBox(ClientArea());
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    label(QStringLiteral("Waluta:"), cmbWaluta, row, 2);
    grid->addWidget(cmbWaluta, row++, 3);
    QHBoxLayout* pelna = amountRow(edtPelna, lblPelnaZnak, "edtPelna");
    edtPelna->setReadOnly(true);
    lblPelna = label(payable ? QStringLiteral("Zobowiązanie:") : QStringLiteral("Należność:"), edtPelna, row, 0);
    grid->addLayout(pelna, row++, 1);

    edtNumer = new QLineEdit(ClientArea());
    edtNumer->setObjectName(QStringLiteral("edtNumer"));
    edtNumer->setMaxLength(25);
    lblNumer = label(payable ? QStringLiteral("Numer zobowiązania:") : QStringLiteral("Numer należności:"), edtNumer,
                     row, 0);
    grid->addWidget(edtNumer, row++, 1);

    edtUwagi = new QPlainTextEdit(ClientArea());
    edtUwagi->setObjectName(QStringLiteral("edtUwagi"));
    edtUwagi->setTabChangesFocus(true);
    label(QStringLiteral("Uwagi:"), edtUwagi, row, 0)->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(edtUwagi, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The options the print dialog shows.
    kel::documents::TPrintPanelShape printShape;
    printShape.Arrange = kel::documents::TPrintPanelShape::Arrangement::Row;
    printShape.SpaceAfter = false;
    PrintPanel = new kel::documents::TDocumentPrintPanel(this, printShape);

    BindField(edtDokument, QStringLiteral("DOKUMENT"));
    BindField(edtData, QStringLiteral("DATA"));
    BindField(edtTermin, QStringLiteral("TERMINPLATNOSCI"));
    BindField(edtUwagi, QStringLiteral("UWAGI"));
    BindField(edtKwota, QStringLiteral("KWOTA"));
    // The column of the full amount differs between the two tables, so its name comes from m_kind,
    // while KWOTA, the open amount, has the same name in both.
    BindField(edtPelna, QString::fromLatin1(m_kind.FullColumn));
    BindField(cmbWaluta, QStringLiteral("X_WALUTA"));
    BindField(edtNumer, QStringLiteral("NR"));
    RequiredFields().Add(QStringLiteral("kwota"), QStringLiteral("Kwota"), edtKwota);
    RequiredFields().Add(QStringLiteral("x_firma"), QStringLiteral("Kontrahent"), edtKontrahent);

    connect(btnKontrahent, &QToolButton::clicked, this, [this] { ChooseCustomer(); });
    connect(actKontrahent, &QAction::triggered, this, [this] { ChooseCustomer(); });
    connect(actZalacznik, &QAction::triggered, this, [this] { ShowAttachments(); });
    // The day count and the due date drive each other: daysChanged moves edtTermin, datesChanged
    // refills edtDni. Each handler raises m_syncing around its own change, otherwise the signal it
    // causes would call the other one.
    connect(edtDni, &QSpinBox::valueChanged, this, [this](int Days) { daysChanged(Days); });
    connect(edtData, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    connect(edtTermin, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    // "Tytułem:" holds at most what its column takes.
    connect(edtDokument, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = edtDokument->toPlainText();
        // setPlainText emits textChanged again, so this handler runs a second time from within
        // itself. A paste of 1200 characters is cut to the first 1000, and the nested run finds
        // 1000, which is not above the limit, and ends there.
        if (text.size() > 1000) {
            QTextCursor c = edtDokument->textCursor();
            edtDokument->setPlainText(text.left(1000));
            // Replacing the text sends the cursor back to the start; moving it to the end lets the
            // user go on typing where the text was cut.
            c.movePosition(QTextCursor::End);
            edtDokument->setTextCursor(c);
        }
    });
}

// Prepares what the base form needs, lets it load the record, and then adjusts the widgets to the
// values in QEdit. The order matters: the currency list and the record id must be there before the
// base FormShow, and the amounts, customer and dates can be judged only after it.
void TEditOpenItemForm::FormShow()
{
    kel::db::Connection& c = *Connection();
    // Held until the base form has loaded the record, so that dates set one after the other do not
    // make daysChanged or datesChanged rewrite their neighbours from half-loaded values.
    m_syncing = true;
    try {
        Query w(c, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID"));
        w.open();
        cmbWaluta->clear();
        for (w.first(); !w.eof(); w.next())
            cmbWaluta->addItem(w.field(1).asString(), w.field(0).asInteger());
        if (RecordId() == 0) {
            // The new item exists from now on, in the launcher's transaction
            // only: without OK it goes with it.
            SetRecordId(rv::InsertNewItem(c, Side(), CurrentUserId, ServerNow(*DM), MirtValues.X_WALUTA));
            m_new = true;
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
    TBaseEditForm::FormShow();
    m_syncing = false;
    // Without a loaded record the field reads below would have nothing to read, so the form stays
    // as the base left it.
    if (QEdit->isEmpty())
        return;
    const bool turned = QEdit->field(QString::fromLatin1(m_kind.TurnedColumn)).asBoolean();
    showTurned(turned);
    // A new item has one amount, the typed one, so the full amount is hidden and btnOKClick makes
    // it follow. For an existing item the two are compared: with 60.00 open out of 100.00 edtKwota
    // is locked, with 100.00 out of 100.00 it stays editable. btnOKClick looks at the same enabled
    // state before it copies the typed amount.
    if (m_new) {
        lblPelna->hide();
        edtPelna->hide();
    } else if (QEdit->field(QStringLiteral("KWOTA")).asDecimal()
               != QEdit->field(QString::fromLatin1(m_kind.FullColumn)).asDecimal()) {
        // Partly settled: the amount follows its settlements only.
        edtKwota->setEnabled(false);
    }
    showCustomer();
    // An item without a due date shows its date there until the user sets
    // one; nothing is written for it.
    if (QEdit->field(QStringLiteral("TERMINPLATNOSCI")).isNull() && edtData->date().isValid()) {
        // Blocking the widget's signals goes further than m_syncing, which stops only daysChanged
        // and datesChanged: here dateChanged reaches no listener at all, so the shown date is not
        // taken for an edit.
        const QSignalBlocker quiet(edtTermin);
        edtTermin->setDate(edtData->date());
    }
    m_syncing = true;
    edtDni->setValue(rv::DaysBetween(edtData->date(), edtTermin->date()));
    m_syncing = false;
}

// The minus is a label beside the edit, not part of its value, so the field keeps its stored
// number. The captions swap sides: a turned row in the payables table is titled "Należność" and
// one in the receivables table "Zobowiązanie". With false the constructor's captions are left as
// they are.
void TEditOpenItemForm::showTurned(bool Turned)
{
    // An item that came from the other side is shown as that side's, with
    // its amounts negative.
    lblKwotaZnak->setVisible(Turned);
    lblPelnaZnak->setVisible(Turned);
    if (!Turned)
        return;
    const bool payable = Side() == TOpenItemSide::Payable;
    setWindowTitle(payable ? QStringLiteral("Należność") : QStringLiteral("Zobowiązanie"));
    lblPelna->setText(payable ? QStringLiteral("Należność:") : QStringLiteral("Zobowiązanie:"));
}

// Shows the name that belongs to the X_FIRMA now in QEdit. A null field, an id the view does not
// know and a failed query all end in an empty text, so an earlier customer's name does not stay on
// screen.
void TEditOpenItemForm::showCustomer()
{
    const kel::db::Field f = QEdit->field(QStringLiteral("X_FIRMA"));
    QString name;
    if (!f.isNull()) {
        try {
            Query q(*Connection(), QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM V_FIRMA WHERE ID = :ID"));
            q.setParams({f.asInteger()});
            q.open();
            name = q.isEmpty() ? QString() : q.field(0).asString();
        } catch (const DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        }
    }
    edtKontrahent->setText(name);
}

// The picker starts from the current customer and changes id through the reference; when it
// returns false the record is left alone. An answer of 0 becomes a null X_FIRMA on a receivable
// and stays 0 on a payable. HasCustomer treats both as no customer when OK is pressed.
void TEditOpenItemForm::ChooseCustomer(const QString& Filter)
{
    // -1 stands for "nothing chosen", so that a picker answering 0 is seen.
    int id = QEdit->field(QStringLiteral("X_FIRMA")).asInteger();
    if (!ShowSelectKontrahentForm(id, this, Filter, -1))
        return;
    // A receivable without a customer has none; a payable keeps what the
    // picker gave.
    SetCustomer(id == 0 && Side() == TOpenItemSide::Receivable ? QVariant(QMetaType(QMetaType::Int)) : QVariant(id));
}

// The field is set first because showCustomer looks the name up from QEdit, not from the argument.
void TEditOpenItemForm::SetCustomer(const QVariant& CustomerId)
{
    SetFieldValue(QStringLiteral("X_FIRMA"), CustomerId);
    showCustomer();
}

// Works for a new item too, because FormShow has already given it an id. The editor's own
// connection is handed over because the new row exists only in that connection's transaction until
// OK.
void TEditOpenItemForm::ShowAttachments()
{
    ShowListZalacznikForm(m_kind.AttachmentOwnerKind, RecordId(), this, Connection());
}

// Opens the picker with the typed character as its filter and swallows the key. Keys without
// printable text, such as Tab or the arrows, and the space go on to the base form, so keyboard
// navigation still works.
bool TEditOpenItemForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(Event)->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
            ChooseCustomer(text);
            return true;
        }
    }
    return TBaseEditForm::eventFilter(Watched, Event);
}

// Moves the due date to the issue date plus the given days: 2024-03-01 and 14 give 2024-03-15, and
// a negative count gives a date before the issue date. An invalid issue date leaves the due date
// alone.
void TEditOpenItemForm::daysChanged(int Days)
{
    if (m_syncing || !edtData->date().isValid())
        return;
    const QDate due = edtData->date().addDays(Days);
    if (due == edtTermin->date())
        return;
    m_syncing = true;
    edtTermin->setDate(due);
    m_syncing = false;
}

// Runs for a change of either date and recounts the days between them. Moving the issue date
// therefore changes the day count and leaves the due date where it was.
void TEditOpenItemForm::datesChanged()
{
    if (m_syncing)
        return;
    m_syncing = true;
    edtDni->setValue(rv::DaysBetween(edtData->date(), edtTermin->date()));
    m_syncing = false;
}

// Warns about a number already in use but lets the user keep it. An empty or blank number is
// accepted without a query. If the query itself fails the answer is false, so a number that could
// not be checked is not accepted silently.
bool TEditOpenItemForm::ValidateData()
{
    // The number is read from the record, not from edtNumer, so what was typed must have been
    // posted before; btnOKClick does that with PostActiveEditor.
    const QString number = QEdit->field(QStringLiteral("NR")).asString().trimmed();
    if (number.isEmpty())
        return true;
    try {
        if (!rv::NumberTaken(*Connection(), Side(), RecordId(), QEdit->field(QStringLiteral("X_FIRMA")).value(),
                             number))
            return true;
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        return false;
    }
    // Yes goes back to editing; No stores the number as it is.
    return !AskQuestion(rv::DuplicateNumberQuestion(Side(), number, edtKontrahent->text()), this, true,
                        QStringLiteral("Kel"));
}

bool TEditOpenItemForm::HasCustomer()
{
    // The new item is written at opening with no customer (0); one that is
    // stored so would belong to nobody in every list and statement.
    const QVariant customer = QEdit->isEmpty() ? QVariant() : QEdit->field(QStringLiteral("X_FIRMA")).value();
    // Stays false for a null or 0 customer, so those reach the message without a query. Any other
    // id must still exist in FIRMA, because the row may have been removed after it was picked.
    bool known = false;
    if (!customer.isNull() && customer.toInt() != 0) {
        try {
            known = kel::db::queryValue(*Connection(), QStringLiteral("SELECT EXISTS (SELECT 1 FROM FIRMA WHERE ID = :ID)"),
                                        {customer.toInt()})
                        .toBool();
        } catch (const DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
            // A failed check counts as no, but without the message below: the database error was
            // already shown, and the customer may be perfectly all right.
            return false;
        }
    }
    if (known)
        return true;
    ShowInfo(Side() == TOpenItemSide::Payable ? QStringLiteral("Wybierz kontrahenta, wobec którego jest zobowiązanie.")
                                              : QStringLiteral("Wybierz kontrahenta, od którego jest należność."),
             this, QStringLiteral("Kel"));
    edtKontrahent->setFocus();
    return false;
}

// Saves in a fixed order: post the typed text, check the customer, set the amounts, save through
// the base form, turn a negative new item, commit, and then call AfterCommit. A refusal before the
// commit sets mrNone, which keeps the editor open with the transaction still running; a failed
// commit ends it with mrCancel.
void TEditOpenItemForm::btnOKClick()
{
    // The field that still has the focus has to be in QEdit before HasCustomer and the amount
    // comparisons read the record.
    PostActiveEditor();
    if (!HasCustomer()) {
        SetModalResult(mrNone);
        return;
    }
    const QString full = QString::fromLatin1(m_kind.FullColumn);
    // An empty amount has no value here and skips the whole block; KWOTA is registered as a
    // required field in the constructor.
    std::optional<Decimal> typed = edtKwota->value();
    bool negative = false;
    if (typed && !QEdit->isEmpty()) {
        Decimal amount = *typed;
        // Remembered now, since the amount may be made positive below and the decision to turn the
        // item comes only after the save.
        negative = amount.sign() < 0;
        const kel::db::Field open = QEdit->field(QStringLiteral("KWOTA"));
        // Writing only a real difference avoids touching a record whose amount is unchanged. A
        // locked edit, meaning a partly settled item, is not copied at all.
        if (edtKwota->isEnabled() && (open.isNull() || open.asDecimal() != amount))
            SetFieldValue(QStringLiteral("KWOTA"), sqlAmount(amount));
        // For a new item -50.00 goes into both KWOTA and the full amount and is turned after the
        // save. For an existing one the sign is dropped: -50.00 is stored and shown as 50.00, and
        // the full amount becomes 50.00 as well.
        if (m_new) {
            SetFieldValue(full, sqlAmount(amount));
        } else {
            // An existing item keeps its sign.
            if (negative) {
                amount = -amount;
                SetFieldValue(QStringLiteral("KWOTA"), sqlAmount(amount));
                edtKwota->setValue(amount);
            }
            if (edtKwota->isEnabled() && QEdit->field(full).asDecimal() != amount)
                SetFieldValue(full, sqlAmount(amount));
        }
    }
    // The base form does the validation and the save; any result other than mrOk means there is
    // nothing to turn or commit.
    TBaseEditForm::btnOKClick();
    if (ModalResult() != mrOk)
        return;
    kel::db::Connection& c = *Connection();
    // Taken before a possible turn and kept for AfterCommit and PrintPayable, which decide by it
    // whether there is anything to print.
    m_savedAmount = QEdit->field(QStringLiteral("KWOTA")).asDecimal();
    if (m_new && negative) {
        try {
            // An item that already has settlements is not turned. The editor stays open with the
            // transaction uncommitted, so the user can correct the amount.
            if (rv::HasSettlements(c, Side(), RecordId())) {
                ShowInfo(rv::SignChangeRefusedMessage(Side()), this, QStringLiteral("Kel"));
                SetModalResult(mrNone);
                return;
            }
            // The savepoint bounds the turn inside the transaction that already holds the saved
            // item; release() is reached only when TurnToOtherSide has returned without an error.
            kel::db::Savepoint step(c);
            m_turnedId = rv::TurnToOtherSide(c, Side(), RecordId());
            step.release();
        } catch (const DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
            // Turned() tests this id against 0, so it must not hold a value after a failed turn.
            m_turnedId = 0;
            SetModalResult(mrNone);
            return;
        }
    }
    if (c.inTransaction() && !CommitTransaction(c)) {
        // Nothing was stored: the transaction is gone, so is the item.
        ShowError(QStringLiteral("Nie udało się zapisać zmian."), this, QStringLiteral("Kel"));
        SetModalResult(mrCancel);
        return;
    }
    // A turned item now belongs to the other side, so the follow-up meant for this editor's side
    // is left out.
    if (!Turned())
        AfterCommit();
}

// ---------------------------------------------------------------- payable

TEditZobowiazanieForm::TEditZobowiazanieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TEditOpenItemForm(Owner, Connection, TOpenItemSide::Payable)
{
    btnZobowiazanie = new QToolButton(ClientArea());
    btnZobowiazanie->setObjectName(QStringLiteral("btnZobowiazanie"));
    btnZobowiazanie->setText(QStringLiteral("Zobowiązanie"));
    btnZobowiazanie->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnZobowiazanie);
    actHandlowcy = menu->addAction(QStringLiteral("Przypnij zobowiązanie do handlowca"));
    actHandlowcy->setObjectName(QStringLiteral("actHandlowcy"));
    btnZobowiazanie->setMenu(menu);
    // Index 0 is btnDokument and the stretch comes after it, so index 1 puts this button between
    // them and keeps both at the left edge.
    ButtonBar->insertWidget(1, btnZobowiazanie);
    connect(actHandlowcy, &QAction::triggered, this, [this] { PinToSalespeople(); });
}

// The base FormShow may itself create the row and mark it new, so NewRecord() is asked only after
// it.
void TEditZobowiazanieForm::FormShow()
{
    TEditOpenItemForm::FormShow();
    btnZobowiazanie->setVisible(!NewRecord());
}

// Lets the user choose the salespeople of a stored payable, starting from those already attached.
// The whole resulting list is handed over, so clearing the choice passes an empty one. The change
// is made on the editor's connection and becomes permanent with the commit in btnOKClick.
void TEditZobowiazanieForm::PinToSalespeople()
{
    if (NewRecord() || RecordId() == 0)
        return;
    kel::db::Connection& c = *Connection();
    try {
        TSelectUzytkownikForm picker(c, this);
        for (const rv::TSalesperson& p : rv::PayableSalespeople(c, RecordId()))
            picker.Chosen.append({p.Name, p.Id});
        if (picker.exec() != QDialog::Accepted)
            return;
        QList<int> ids;
        for (const auto& e : picker.Chosen)
            ids.append(e.second);
        kel::db::Savepoint step(c);
        rv::SetPayableSalespeople(c, RecordId(), ids);
        step.release();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
}

void TEditZobowiazanieForm::AfterCommit()
{
    // A payable of nothing has nothing to print: no offer.
    if (SavedAmount().sign() <= 0)
        return;
    if (AskQuestion(QStringLiteral("Czy wydrukować zobowiązanie?"), this, true, QStringLiteral("Kel")))
        PrintPayable();
}

// Repeats the zero check because it can be called without AfterCommit. Before a successful save
// SavedAmount() is still at its default of zero, so such a call ends with the message too.
void TEditZobowiazanieForm::PrintPayable()
{
    if (SavedAmount().sign() <= 0) {
        ShowInfo(QStringLiteral("Zobowiązanie ma kwotę zero: nie ma czego wydrukować."), this, QStringLiteral("Kel"));
        return;
    }
    TMirtPrintDialogForm dialog(this);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(kel::reports::money::GetZobowiazanieTemplate());
    // The panel comes back to the editor, hidden, before the dialog is freed.
    const bool ok = dialog.ShowModalWithPanel(PrintPanel) == mrOk;
    if (!ok)
        return;
    TMirtReports* out = TMirtReports::Of(this);
    out->SetOutputMode(dialog.Mode());
    try {
        // The report reads through the main connection, not the editor's, so it finds the item
        // only once the editor's transaction has been committed. That is why the offer comes from
        // AfterCommit.
        kel::reports::money::PrintZobowiazanie(*out, RecordId(), *DM->MirtConnection, PrintPanel->Logo(),
                                               PrintPanel->Copies());
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
}

// ---------------------------------------------------------------- receivable

TEditNaleznoscForm::TEditNaleznoscForm(QWidget* Owner, kel::db::Connection* Connection)
    : TEditOpenItemForm(Owner, Connection, TOpenItemSide::Receivable)
{
}
