/*
 * Runs the window for a correcting note, a header-only document kept in the NK table and
 * optionally tied to a payable. Loading inserts a row when the note is new, opens it in QDokument
 * and copies its columns to the editors, with m_loading set so that the copying is not taken for
 * typing. From then on each edit goes straight into the open row through setHeader. Saving runs
 * through the base's SaveDocument, with ValidateDocument and StoreDocument as the note's own check
 * and writes, and the base commits. Printing from the toolbar saves first and reads the stored
 * note under a savepoint.
 */
#include "documents/purchases/DokumentNK.h"

#include "core/KelException.h"
#include "core/MirtTransactions.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentQueries.h"
#include "documents/base/DocumentUtils.h"
#include "documents/payments/PaymentDocuments.h"
#include "documents/purchases/DokumentFZW.h"
#include "documents/purchases/PurchaseQueries.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "reports/sales/CorrectionPrintouts.h"
#include "ui/DataCombos.h"
#include "ui/DateGuard.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"
#include "ui/vornControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;

namespace {

const QString NKBoxCaption = QStringLiteral("Kel");

// A memo bound to a header column: what the user types goes into the row,
// cut to the column's length.
QPlainTextEdit* nkMemo(QWidget* Parent, const char* Name, int Height)
{
    auto* m = new QPlainTextEdit(Parent);
    m->setObjectName(QString::fromLatin1(Name));
    // A height of 0 sets no fixed height, so the two memos on tabs fill their page while the
    // others keep 64 or 90 pixels.
    if (Height > 0)
        m->setFixedHeight(Height);
    // Tab moves on to the next control instead of putting a tab character into text that is
    // stored.
    m->setTabChangesFocus(true);
    return m;
}

} // namespace

// Starting text of DOKUMENT for a note opened with parameters but without a payable: three labels
// for the user to complete. The CR LF breaks are turned into plain line feeds when fillEditors
// shows the text.
QString TDokumentNKForm::DocumentFormText()
{
    return QStringLiteral("Nr:\r\nData wystawienia:\r\nData sprzedaży:");
}

TDokumentNKForm::TDokumentNKForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    setObjectName(QStringLiteral("DokumentNKForm"));
    NumberingTable = QStringLiteral("NK");
    SessionTable = QStringLiteral("NK");
    Kind = dkNK;
    CaptionText = QStringLiteral("NK");
    // B_BIEZACY_MIESIAC compares months by the database clock: with now() on 15 March, a DATA of 1
    // March gives true and 28 February gives false.
    SetHeaderQuery(QStringLiteral("SELECT NK.*, (date_trunc('month', NK.DATA) = date_trunc('month', now())) "
                                  "AS B_BIEZACY_MIESIAC FROM NK WHERE NK.ID = :ID"),
                   QStringLiteral("NK"));
    WorkDocumentHeaderColumns = {QStringLiteral("DATA"),      QStringLiteral("X_FIRMA"), QStringLiteral("DOKUMENT"),
                                 QStringLiteral("TRESCPRZED"), QStringLiteral("TRESCPO"), QStringLiteral("ODEBRAL"),
                                 QStringLiteral("UWAGI"),     QStringLiteral("UWAGIWYSTAWCY")};
    buildControls();
}

void TDokumentNKForm::buildControls()
{
    using namespace kel::layout;
    edtDokument = nkMemo(MainPanel, "edtDokument", 64);
    edtTrescPrzed = nkMemo(MainPanel, "edtTrescPrzed", 90);
    edtTrescPo = nkMemo(MainPanel, "edtTrescPo", 90);
    auto* customer = new QWidget(MainPanel);
    edtKontrahent = new QLineEdit(customer);
    edtKontrahent->setObjectName(QStringLiteral("edtKontrahent"));
    // The field shows a name looked up by id, so it takes no typing of its own; the event filter
    // turns a keystroke here into a call of the picker.
    edtKontrahent->setReadOnly(true);
    edtKontrahent->installEventFilter(this);
    btnKontrahent = new QToolButton(customer);
    btnKontrahent->setObjectName(QStringLiteral("btnKontrahent"));
    btnKontrahent->setText(QStringLiteral("…"));
    btnKontrahent->setToolTip(QStringLiteral("Wybierz kontrahenta"));
    Row{Stretch(1, edtKontrahent), btnKontrahent}.margins(0).attachTo(customer);

    tabUwagi = new QTabWidget(MainPanel);
    tabUwagi->setObjectName(QStringLiteral("tabUwagi"));
    edtUwagi = nkMemo(tabUwagi, "edtUwagi", 0);
    edtUwagiWystawcy = nkMemo(tabUwagi, "edtUwagiWystawcy", 0);
    tabUwagi->addTab(edtUwagi, QStringLiteral("Uwagi do dokumentu"));
    tabUwagi->addTab(edtUwagiWystawcy, QStringLiteral("Uwagi wystawcy"));

    auto* body = new QWidget(MainPanel);
    // Four columns: a label and an editor, twice. Counted from 0, row 6 is the tab widget, which
    // is meant to take the spare height; adding or removing a row above it means changing that
    // index.
    Form{
        "Data:", KEL_FIELD(edtData), "Odebrał:", KEL_FIELD(cmbOdebral), br,
        "Kontrahent:", Span(3, customer), br,
        "Dotyczy:", Span(3, edtDokument), br,
        "Treść przed:", Span(3, edtTrescPrzed), br,
        "Treść po:", Span(3, edtTrescPo), br,
        "Wystawił:", Span(3, KEL_FIELD(lblWystawil)), br,
        Span(4, tabUwagi),
    }.rowStretch(6, 1).attachTo(body);
    // The cast is unchecked, so MainPanel must already have a QVBoxLayout when the controls are
    // built.
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(body, 1);
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    InstallDateGuard(edtData);
    cmbOdebral->setEditable(true);
    // The limit is set on the editor because the ODEBRAL handler passes its text on uncut. Names
    // offered from OSOBA are cast to 80 characters, so they fit.
    cmbOdebral->lineEdit()->setMaxLength(85);
    CaptionStrip->SetText(QStringLiteral("NOTA KORYGUJĄCA"));

    actKontrahent = new QAction(QStringLiteral("Kontrahent\r\n[K]"), this);
    actKontrahent->setObjectName(QStringLiteral("actKontrahent"));
    actKontrahent->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actKontrahent->setProperty("Tag", 0);
    // An action's shortcut works only once a widget holds the action. No menu or toolbar filled
    // here contains this one, so the window itself takes it.
    addAction(actKontrahent);
    auto* menu = new QMenu(this);
    menu->addAction(actZmienNumer);
    btnDokument = new QToolButton(PasekDokumentu);
    btnDokument->setObjectName(QStringLiteral("btnDokument"));
    btnDokument->setText(QStringLiteral("Dokument"));
    btnDokument->setPopupMode(QToolButton::InstantPopup);
    btnDokument->setMenu(menu);
    PasekDokumentu->addWidget(btnDokument);

    // The print panel lives in the window and is lent to the print dialog.
    PrintPanel = new QWidget(this);
    PrintPanel->setObjectName(QStringLiteral("PrintPanel"));
    Form{
        "Liczba wydruków", KEL_FIELD(edtKopie), br,
        "Napis na wydruku", KEL_FIELD(cmbNapis), br,
        Span(2, KEL_FIELD(chkLogo).text("Logo i kolor")),
    }.attachTo(PrintPanel);
    // The spin box also clamps values set from code: a remembered count of 0 would show as 1, and
    // 120 as 99.
    edtKopie->setRange(1, 99);
    PrintPanel->hide();

    // Reactions to what the user does (never to what loading fills in).
    connect(edtData, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // setDate emits this signal as well, so without the test every load would write the date
        // back into the row.
        if (!m_loading)
            setHeader(QStringLiteral("DATA"), d);
    });
    connect(btnKontrahent, &QToolButton::clicked, this, [this] { ChooseCustomer(); });
    connect(actKontrahent, &QAction::triggered, this, [this] {
        if (!ViewMode)
            ChooseCustomer();
    });
    // Ties a memo to a header column. A length of 0 stores the text whole; with 200, a text of 250
    // characters stays whole in the memo while its first 200 go into the row.
    auto bind = [this](QPlainTextEdit* memo, const QString& column, int length) {
        // The memo, column and length are captured by value, because the connection outlives this
        // call and its arguments.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, column, length] {
            if (m_loading)
                return;
            const QString text = memo->toPlainText();
            setHeader(column, length > 0 ? text.left(length) : text);
        });
    };
    bind(edtDokument, QStringLiteral("DOKUMENT"), 200);
    bind(edtTrescPrzed, QStringLiteral("TRESCPRZED"), 0);
    bind(edtTrescPo, QStringLiteral("TRESCPO"), 0);
    bind(edtUwagi, QStringLiteral("UWAGI"), 0);
    bind(edtUwagiWystawcy, QStringLiteral("UWAGIWYSTAWCY"), 0);
    connect(cmbOdebral->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_loading)
            setHeader(QStringLiteral("ODEBRAL"), t);
    });
    // The activated signal comes only from a choice made by the user, so PrintDocument calls
    // MarkChosen itself after filling the combo.
    connect(cmbNapis, &QComboBox::activated, this, [this] { MarkChosen(); });
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    // The note's printout is not mailed.
    actSendEMail->setVisible(false);
    // Drops whatever this window has already connected to the action; otherwise an earlier handler
    // would run beside PrintCommand. The save button below is treated the same way.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintCommand(); });
    disconnect(btnZapisz, &QAction::triggered, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { SaveCommand(); });
    resize(700, 620);
}

// The one way from an editor into the row. It does nothing in view mode or before the header is
// open; otherwise the value waits in the row until it is posted, at the latest by StoreDocument.
void TDokumentNKForm::setHeader(const QString& Field, const QVariant& Value)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    QDokument->setValue(Field, Value);
}

// ---------------------------------------------------------------- loading

void TDokumentNKForm::LoadDocument(int Id)
{
    TBaseDokumentForm::LoadDocument(Id);
    Kind = dkNK;
    kel::db::Connection& c = *Connection();
    // A new note gets its database row before the user edits anything, so that from OpenHeader on
    // it is handled by id just like an existing one.
    if (IsNew && Id == 0) {
        // NR starts as the placeholder from NewDocumentText, the same text updateCaption looks for
        // to tell that no number has been given yet.
        QVariantMap values{
            {QStringLiteral("IDX"), 0},
            {QStringLiteral("NR"), NewDocumentText()},
            {QStringLiteral("DATA"), ServerNow(*DM).date()},
            {QStringLiteral("X_UZYTKOWNIK"), CurrentUserId},
            {QStringLiteral("SESSION_ID"), GetSessionId(c)},
        };
        // The parameters are, in order, the payable's id, the text for DOKUMENT and the supplier's
        // id. With 57, "ABC" and 8, the row gets payable 57, document "ABC" and counterparty 8;
        // with 0 first, only the blank form is filled in. A missing third value reads as 0 and
        // leaves X_FIRMA unset.
        if (Params.size() >= 2) {
            const int payable = Params.value(0).toInt();
            if (payable <= 0) {
                values.insert(QStringLiteral("DOKUMENT"), DocumentFormText());
            } else {
                // The counterparty's description as the payable recorded it:
                // before the correction, and the start of what it becomes.
                const QVariant description = kel::db::queryValue(
                    c, QStringLiteral("SELECT PODMIOT_OPIS FROM ZOBOWIAZANIE WHERE ID = :ID"), {payable});
                values.insert(QStringLiteral("X_ZOBOWIAZANIE"), payable);
                // Cut to the same 200 characters that the memo's binding allows.
                values.insert(QStringLiteral("DOKUMENT"), Params.value(1).toString().left(200));
                const int supplier = Params.value(2).toInt();
                if (supplier > 0)
                    values.insert(QStringLiteral("X_FIRMA"), supplier);
                values.insert(QStringLiteral("TRESCPRZED"), description);
                values.insert(QStringLiteral("TRESCPO"), description);
            }
        }
        DocumentId = InsertHeaderRow(QStringLiteral("NK"), values);
    }
    OpenHeader();
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, false);
    fillEditors();
    // Comes after fillEditors, which has set CustomerId's related text in no other way:
    // refreshCustomer keeps what cmbOdebral already shows.
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    const QString nr = QDokument->field(QStringLiteral("NR")).asString();
    // Only an existing note takes its number from the row; a new one still holds the placeholder
    // there.
    if (Id > 0 && !nr.isEmpty())
        NumberText = nr;
    updateCaption();
}

void TDokumentNKForm::fillEditors()
{
    // While this is set, the editors' change handlers return at once. Without it, loading would
    // write values back, for example a DOKUMENT stored with CR LF would return with bare line
    // feeds.
    m_loading = true;
    const Query& d = *QDokument;
    // Stored texts may break their lines the Windows way; a memo shows lines.
    auto memoText = [&d](const char* Column) {
        return d.field(QString::fromLatin1(Column)).asString().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    edtData->setDate(d.field(QStringLiteral("DATA")).asDate());
    edtDokument->setPlainText(memoText("DOKUMENT"));
    edtTrescPrzed->setPlainText(memoText("TRESCPRZED"));
    edtTrescPo->setPlainText(memoText("TRESCPO"));
    cmbOdebral->setEditText(d.field(QStringLiteral("ODEBRAL")).asString());
    lblWystawil->setText(d.field(QStringLiteral("IMIENAZWISKO")).asString());
    edtUwagi->setPlainText(d.field(QStringLiteral("UWAGI")).asString());
    edtUwagiWystawcy->setPlainText(d.field(QStringLiteral("UWAGIWYSTAWCY")).asString());
    m_loading = false;
}

void TDokumentNKForm::UpdateHeaderView()
{
    fillEditors();
    // Set directly rather than through SetCustomer, which could mark the note as modified although
    // the view is only being redrawn.
    CustomerId = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
    refreshCustomer();
}

void TDokumentNKForm::PrepareShow(bool& CanShow)
{
    // The base goes first, so that the title and the button state set below are the ones that
    // remain.
    TBaseDokumentForm::PrepareShow(CanShow);
    setWindowTitle(CaptionText);
    // A new note can be saved as it is; an existing one after its first change.
    btnZapisz->setEnabled(IsNew);
}

void TDokumentNKForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    QString address;
    // Without a counterparty the address stays empty, which clears the tooltip.
    if (CustomerId != 0)
        GetCustomerAddressText(CustomerId, *Connection(), address);
    edtKontrahent->setToolTip(address);
    if (!IsNew)
        SetFocusSafe(edtTrescPo);
}

// Rebuilds the title from NumberText: "12/A" gives "NK 12/A", while an empty number or one
// containing the placeholder gives plain "NK". It must be called after anything that can change
// the number.
void TDokumentNKForm::updateCaption()
{
    CaptionText = NumberText.contains(NewDocumentText()) || NumberText.isEmpty() ? QStringLiteral("NK")
                                                                                 : QStringLiteral("NK ") + NumberText;
    setWindowTitle(CaptionText);
}

// ---------------------------------------------------------------- counterparty

void TDokumentNKForm::ChooseCustomer(const QString& Filter)
{
    if (ViewMode)
        return;
    int id = CustomerId;
    // The variable carries the current id in and the chosen one out. A cancelled picker or an id
    // of 0 leaves the counterparty as it was.
    if (!ShowSelectKontrahentForm(id, this, Filter, 0) || id == 0)
        return;
    SetCustomer(id);
}

void TDokumentNKForm::SetCustomer(int Id)
{
    TBaseDokumentForm::SetCustomer(Id);
    // CustomerChanged is read after the base call; when it is not set, the note is not marked as
    // modified and no address is read.
    if (!CustomerChanged)
        return;
    SetModified(true);
    if (IsNew) {
        QString address;
        GetCustomerAddressText(CustomerId, *Connection(), address);
        edtKontrahent->setToolTip(address);
    }
}

void TDokumentNKForm::ApplyCustomerDefaults()
{
    // The counterparty's persons for "Odebrał:"; nothing else follows it.
    refreshCustomer();
}

void TDokumentNKForm::refreshCustomer()
{
    kel::db::Connection& c = *Connection();
    // The earlier value is put back at the end instead of false, so a call made in the middle of a
    // load does not switch the handlers on too soon.
    const bool was = m_loading;
    m_loading = true;
    // Kept because clearing the combo empties its edit field, and the first item added would then
    // put its own name there. The text need not match any person in the list.
    const QString typed = cmbOdebral->currentText();
    cmbOdebral->clear();
    if (CustomerId == 0) {
        edtKontrahent->clear();
    } else {
        // Read under a savepoint of its own: a failure is shown and leaves
        // the window's transaction usable.
        RunShowingErrorUnderSavepoint([&] {
            // The customary name wins unless it is null or empty; then NAZWA is shown.
            edtKontrahent->setText(kel::db::queryValue(c, QStringLiteral("SELECT COALESCE(NULLIF(NAZWAZWYCZAJOWA, ''), "
                                                                         "NAZWA) FROM FIRMA WHERE ID = :ID"),
                                                       {CustomerId})
                                       .toString());
            // A missing first name adds no leading space and a missing surname counts as empty, so
            // the joined text is never null. ID as the last sort key keeps people with the same
            // name in a fixed order.
            Query persons(c, QStringLiteral("SELECT CAST(CASE WHEN IMIE IS NULL THEN '' ELSE IMIE || ' ' END || "
                                            "COALESCE(NAZWISKO, '') AS varchar(80)) FROM OSOBA WHERE X_FIRMA = :F "
                                            "ORDER BY IMIE, NAZWISKO, ID"));
            persons.setParam(0, CustomerId);
            persons.open();
            for (bool more = persons.first(); more; more = persons.next())
                cmbOdebral->addItem(persons.field(0).asString());
        });
    }
    // Reached after a failed read too, since the error is shown rather than passed on, so the
    // recipient's text survives it.
    cmbOdebral->setEditText(typed);
    m_loading = was;
}

bool TDokumentNKForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // A character typed into the counterparty field starts the picker with it.
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress && !ViewMode) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const QString text = key->text();
        // Typing "a" opens the picker filtered by "a". Backspace (8) and Tab (9) fall below the
        // limit and go on to the base, as do combinations with Ctrl or Alt, among them Ctrl+K.
        if (!text.isEmpty() && text.at(0).unicode() > 31 && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ChooseCustomer(text);
            // The key is used up here, so the field does not handle it a second time.
            return true;
        }
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- saving

bool TDokumentNKForm::ValidateDocument()
{
    PostActiveEditor();
    // The row's column and the window's CustomerId must both name a counterparty; if either is
    // missing, the message is shown and the result is false.
    if (!QDokument->isOpen() || QDokument->field(QStringLiteral("X_FIRMA")).isNull() || CustomerId == 0) {
        ShowError(QStringLiteral("Nie wybrano kontrahenta"), this, NKBoxCaption);
        return false;
    }
    return true;
}

void TDokumentNKForm::AssignNumber(bool Force)
{
    // NumberText is settled only by the base call, so the caption is rebuilt after it.
    TBaseDokumentForm::AssignNumber(Force);
    updateCaption();
}

void TDokumentNKForm::SaveDocument()
{
    TBaseDokumentForm::SaveDocument();
    // A failed save gives the number back.
    updateCaption();
}

void TDokumentNKForm::StoreDocument()
{
    kel::db::Connection& c = *Connection();
    // Saving an existing note that was not changed writes no audit entry.
    if (IsNew || Modified)
        LogDocumentAudit(IsNew, IsNew ? Right::CreatePurchaseDocuments : Right::ModifyPurchaseDocuments,
                         kel::purchases::PurchaseAuditGroup());
    // Posted before the recalculation, so that statements run on this connection from here on see
    // the note's new values.
    if (QDokument->state() == Query::State::Edit)
        QDokument->post();
    RecomputeReceivablesSettledBy(DocumentId, dkNK, c);
    // Every save marks the note; the base's commit follows.
    kel::documents::SetDocumentMark(c, QStringLiteral("NK"), QStringLiteral("B_PRINTED"), DocumentId, true);
}

bool TDokumentNKForm::SaveCorrectionNote()
{
    PostActiveEditor();
    SaveDocument();
    // The member follows the stored B_PRINTED only once the save has succeeded; a failed save
    // leaves it as it was.
    if (SaveSucceeded)
        Printed = true;
    return SaveSucceeded;
}

void TDokumentNKForm::SaveCommand()
{
    // Remembered before saving, because IsNew may no longer hold afterwards. The offer to print is
    // thus made only at a note's first save.
    const bool wasNew = IsNew;
    if (!SaveCorrectionNote())
        return;
    if (wasNew && AskQuestion(QStringLiteral("Czy chcesz wydrukować dokument?"), this, true, NKBoxCaption))
        PrintDocument();
    updateCaption();
    // Closing comes last, after the printout and the caption, which both still need the window.
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
}

void TDokumentNKForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    // A note has no line rows, so the caller must expect a null query here.
    Lines = nullptr;
}

// ---------------------------------------------------------------- printing

void TDokumentNKForm::PrintCommand()
{
    // What the paper shows must be what the database holds: a note the save
    // refused is neither printed nor committed.
    if (!SaveCorrectionNote())
        return;
    PrintDocument();
}

// Copies are remembered per mark: PrintDocument stores the count under the mark used, and choosing
// that mark again brings it back. With no mark selected the key is -1.
void TDokumentNKForm::MarkChosen()
{
    const int mark = cmbNapis->currentIndex() < 0 ? -1 : cmbNapis->currentData().toInt();
    edtKopie->setValue(GetPrintCopies(mark, 1));
}

int TDokumentNKForm::output(OutputMode Mode, bool Logo, int Marking, int Copies)
{
    TMirtReports* reports = TMirtReports::Of(this);
    reports->SetOutputMode(Mode);
    // The printout reads on the window's transaction: under a savepoint, so
    // that a failed read leaves the note savable.
    int result = orFailed;
    // Failures arrive in two ways: a database error as a false result with its text in error, and
    // other failures of the report as a thrown KelException. Both end in a message and orFailed.
    try {
        DbError error{QString()};
        if (!RunKeepingTransaction(*Connection(), [&] {
                result = kel::reports::PrintNK(*reports, DocumentId, *Connection(), GetProfileId(), Logo, Marking,
                                               Copies);
            }, &error)) {
            ShowError(error.message(), this, NKBoxCaption);
            return orFailed;
        }
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, NKBoxCaption);
        return orFailed;
    }
    return result;
}

void TDokumentNKForm::PrintDocument()
{
    TMirtPrintDialogForm dialog(this);
    dialog.setWindowTitle(QStringLiteral("Drukuj"));
    dialog.SetReportFileName(kel::reports::GetNKTemplate());
    dialog.SetMode(OutputMode::Print);
    if (DM)
        SetupDocumentMarkCombo(*DM, cmbNapis);
    // Must follow the filling of the combo, since the number of copies depends on the mark
    // selected there.
    MarkChosen();
    chkLogo->setChecked(ReadSettingBool(QStringLiteral("LOGO"), false));
    QLayout* layout = dialog.DetailPanel->layout() ? dialog.DetailPanel->layout() : new QVBoxLayout(dialog.DetailPanel);
    // Adding the panel to this layout makes the dialog's DetailPanel its parent, so it would be
    // destroyed with the dialog if it were not taken back below.
    layout->addWidget(PrintPanel);
    PrintPanel->show();
    dialog.DetailPanel->show();
    const bool ok = dialog.ShowModal() == mrOk;
    // The panel goes back to the window before the dialog is freed.
    PrintPanel->hide();
    PrintPanel->setParent(this);
    // A cancelled dialog is left only after the panel has been taken back, and before any setting
    // is stored.
    if (!ok)
        return;
    const int mark = cmbNapis->currentIndex() < 0 ? -1 : cmbNapis->currentData().toInt();
    const int copies = edtKopie->value();
    SetPrintCopies(mark, copies);
    const bool logo = chkLogo->isChecked();
    WriteSettingBool(QStringLiteral("LOGO"), logo);
    // The copies and the logo choice are remembered whatever comes of the printing, but the note
    // is flagged only when the result is orPrinted.
    if (output(dialog.Mode(), logo, mark, copies) == orPrinted)
        SetDocumentFlag(QStringLiteral("NK"), QStringLiteral("B_PRINTED"), DocumentId);
}

void TDokumentNKForm::SavePdfDocument()
{
    // No dialog is shown: one copy without a mark, with the logo as last chosen for printing.
    // Unlike PrintDocument, this sets no printed flag.
    output(OutputMode::Pdf, ReadSettingBool(QStringLiteral("LOGO"), false), -1, 1);
}

// ---------------------------------------------------------------- number

void TDokumentNKForm::ChangeNumber()
{
    // The caption is rebuilt only when the number change reports success.
    if (ChangeDocumentNumber(*this))
        updateCaption();
}
