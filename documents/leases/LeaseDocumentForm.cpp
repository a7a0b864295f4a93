/*
 * Carries the customer and the header row of a lease document from load to save. LoadLeaseHeader
 * inserts the row of a new document and then reads it back as it would an existing one,
 * PrepareShow puts it on screen, and bound editors write into the open QDokument unless Quiet
 * holds them back. A derived window lays out the customer's cells before it calls
 * WireCustomerControls. IsNew and ViewMode decide which customer controls can be used, and
 * CustomerId 0 means that none is chosen.
 */
#include "documents/leases/LeaseDocumentForm.h"

#include "documents/base/DocumentUtils.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using kel::db::DbError;
using kel::db::Query;

// One string serves as the table the new row is inserted into, the numbering table and the start
// of the caption, so changing it changes all three.
TLeaseDocumentForm::TLeaseDocumentForm(const TDocumentWindowInputs& In, int DocumentKind, const QString& Table)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal), m_table(Table)
{
    Params = In.Params;
    Kind = DocumentKind;
    NumberingTable = Table;
    CaptionText = Table;
}

kel::layout::Item TLeaseDocumentForm::CustomerButtonCell()
{
    using namespace kel::layout;
    return Span(1, 2, KEL_FIELD(btnKontrahent).with([](QPushButton* B) {
        B->setText(QStringLiteral("Kontrahent\n[K]"));
        B->setMinimumHeight(44);
    }));
}

kel::layout::Item TLeaseDocumentForm::CustomerNameCell(int Columns)
{
    using namespace kel::layout;
    return Span(Columns, Row{Stretch(1, KEL_FIELD(edtKontrahent).with([](QLineEdit* E) { E->setMinimumWidth(360); })),
                             KEL_FIELD(btnWybierzKontrahenta).text(QStringLiteral("...")).with([](QToolButton* B) {
                                 B->setToolTip(QStringLiteral("Wybierz kontrahenta"));
                             }),
                             KEL_FIELD(btnNowyKontrahent).text(QStringLiteral("+")).with([](QToolButton* B) {
                                 B->setToolTip(QStringLiteral("Nowy kontrahent"));
                             })}
                             .spacing(2));
}

void TLeaseDocumentForm::SetUpDateTimeEditor(QDateTimeEdit* Editor)
{
    Editor->setCalendarPopup(true);
    Editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The name is read-only, so typing can't alter it; the event filter turns a typed character into a
// call of the picker instead.
void TLeaseDocumentForm::WireCustomerControls()
{
    edtKontrahent->setReadOnly(true);
    edtKontrahent->installEventFilter(this);
    connect(btnKontrahent, &QPushButton::clicked, this, [this] { ChooseCustomer(); });
    connect(btnWybierzKontrahenta, &QToolButton::clicked, this, [this] { ChooseCustomer(); });
    connect(btnNowyKontrahent, &QToolButton::clicked, this, [this] { NewCustomer(); });
    // The action belongs to the window, so the shortcut works whichever of its controls has the
    // focus. It isn't disabled in view mode, since ChooseCustomer returns at once there.
    auto* ctrlK = new QAction(this);
    ctrlK->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    addAction(ctrlK);
    connect(ctrlK, &QAction::triggered, this, [this] { ChooseCustomer(); });
}

void TLeaseDocumentForm::LoadLeaseHeader(int Id, const QVariantMap& Extra)
{
    TBaseDokumentForm::LoadDocument(Id);
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifySalesDocuments, false);
    if (IsNew && Id < 1) {
        // The common columns are inserted after Extra and replace an entry with the same key, so a
        // derived window can add columns but not override these.
        QVariantMap values = Extra;
        values.insert(QStringLiteral("IDX"), Idx);
        values.insert(QStringLiteral("NR"), NumberText);
        // The date comes from the database server, so a wrong workstation clock doesn't reach the
        // document.
        values.insert(QStringLiteral("DATA"), kel::warehouse::ServerNow(*Connection()).toDateTime());
        values.insert(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
        values.insert(QStringLiteral("IMIENAZWISKO"), CurrentUserName.left(85));
        DocumentId = InsertHeaderRow(m_table, values);
    }
    // Must follow the insert: the fields read below come from the row this opens, for new and
    // existing documents alike. A new document keeps the NumberText its row was inserted with.
    OpenHeader();
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    Idx = QDokument->field(QStringLiteral("IDX")).asInteger();
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
}

void TLeaseDocumentForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    ShowCustomer();
    // On opening, the hint is the buyer's description stored with the document; after a new choice
    // showAddress replaces it with the address looked up for that customer.
    if (QDokument->isOpen())
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("NABYWCA_OPIS")).asString());
    UpdateCaption();
    btnModyfikuj->setVisible(ViewMode && ModifyAllowed);
    UpdateActions();
}

// True while a change in an editor must not reach QDokument: during loading, in view mode, or with
// no header open. Code that fills editors relies on it, because Qt's change signals fire for
// values set by code too.
bool TLeaseDocumentForm::Quiet() const
{
    return m_loading || ViewMode || !QDokument->isOpen();
}

QWidget* TLeaseDocumentForm::NewHeaderPanel()
{
    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    header->setProperty("documentPanel", true);
    return header;
}

// Quiet is asked at each change, not when binding, so an editor can be bound before the header is
// open.
void TLeaseDocumentForm::BindHeaderColumn(QLineEdit* Editor, const QString& Column)
{
    connect(Editor, &QLineEdit::textChanged, this, [this, Column](const QString& Text) {
        if (!Quiet())
            QDokument->setValue(Column, Text);
    });
}

void TLeaseDocumentForm::BindHeaderColumn(QDateTimeEdit* Editor, const QString& Column)
{
    connect(Editor, &QDateTimeEdit::dateTimeChanged, this, [this, Column](const QDateTime& Value) {
        if (!Quiet())
            QDokument->setValue(Column, Value);
    });
}

// With table DZ and number 5 the window title reads "DZ 5", while the caption strip shows just
// "DZ".
void TLeaseDocumentForm::UpdateCaption()
{
    CaptionText = m_table + QLatin1Char(' ') + NumberText;
    setWindowTitle(CaptionText);
    SetCaptionStripText(m_table);
}

void TLeaseDocumentForm::AssignNumber(bool Force)
{
    // The base step runs first because the caption is built from NumberText.
    TBaseDokumentForm::AssignNumber(Force);
    UpdateCaption();
}

void TLeaseDocumentForm::SaveDocument()
{
    TBaseDokumentForm::SaveDocument();
    // A failed save gives the number back.
    UpdateCaption();
    UpdateActions();
}

void TLeaseDocumentForm::UpdateActions()
{
    const bool edit = !ViewMode;
    btnKontrahent->setEnabled(edit);
    btnWybierzKontrahenta->setEnabled(edit);
    btnNowyKontrahent->setVisible(IsNew);
    btnNowyKontrahent->setEnabled(edit);
}

void TLeaseDocumentForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    UpdateActions();
}

void TLeaseDocumentForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    UpdateActions();
}

bool TLeaseDocumentForm::CheckCustomer()
{
    PostActiveEditor();
    if (CustomerId != 0)
        return true;
    ShowError(NoCustomerText(), this, QStringLiteral("Kel"));
    return false;
}

// ---------------------------------------------------------------- customer

void TLeaseDocumentForm::ChooseCustomer(const QString& Filter)
{
    if (ViewMode)
        return;
    QString filter = Filter;
    // Repeats only when KeepNewCustomer refuses the customer of a new document. For an existing
    // document the first choice ends the loop without that question.
    for (;;) {
        int id = CustomerId;
        // Cancelling leaves CustomerId as it stands: the earlier customer, or 0 when one was
        // refused in the round before.
        if (!ShowSelectKontrahentForm(id, this, filter, 0) || id == 0)
            return;
        SetCustomer(id);
        // KeepNewCustomer is asked last, after SetCustomer, so an override can read the chosen
        // CustomerId.
        if (!IsNew || CustomerId == 0 || KeepNewCustomer())
            break;
        // Not kept: the customer is taken back and the picker opens again.
        SetCustomer(0);
        // The typed character narrows the first picker only; the next one opens unfiltered.
        filter.clear();
    }
    showAddress();
}

void TLeaseDocumentForm::NewCustomer()
{
    if (ViewMode || !IsNew)
        return;
    int id = 0;
    if (ShowEditKlientForm(id, {.Owner = this}) && id > 0) {
        SetCustomer(id);
        showAddress();
    }
}

void TLeaseDocumentForm::showAddress()
{
    QString address;
    GetCustomerAddressText(CustomerId, *Connection(), address);
    edtKontrahent->setToolTip(address);
}

void TLeaseDocumentForm::ApplyCustomerDefaults()
{
    TBaseDokumentForm::ApplyCustomerDefaults();
    // The name is shown again in either case, but the document counts as modified only when the
    // customer has changed.
    if (CustomerChanged)
        SetModified(true);
    ShowCustomer();
}

void TLeaseDocumentForm::ShowCustomer()
{
    // The name field is null until the header is laid out, and a customer may be set before that.
    if (!edtKontrahent)
        return;
    if (CustomerId == 0) {
        edtKontrahent->clear();
        return;
    }
    try {
        Query q(*Connection(), QStringLiteral("SELECT * FROM firma WHERE id = :dostawca_id"));
        q.setParams({CustomerId});
        q.open();
        // A customer whose row isn't found shows as an empty name, while a failed read shows the
        // error and leaves the old text.
        edtKontrahent->setText(q.isEmpty() ? QString() : q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString());
    } catch (const DbError& e) {
        ShowError(DocumentErrorText(e), this, QStringLiteral("Kel"));
    }
}

bool TLeaseDocumentForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // A character typed into the customer's name starts the picker with it.
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress && !ViewMode) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const QString text = key->text();
        // Typing "k" opens the picker filtered by "k" and swallows the key. Ctrl+K, Tab and the
        // arrows go on to the base, so the shortcut and moving between controls still work.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ChooseCustomer(text);
            return true;
        }
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}
