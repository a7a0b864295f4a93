/*
 * Runs the window for one cash or bank document, with the differences between the kinds taken from
 * the m_kind row. LoadDocument inserts a row for a new document, opens it as QDokument and copies
 * it into the controls; edits flow back through setHeader. Saving passes ValidateDocument and
 * StoreDocument, and printing a new or changed document saves it first. m_loading marks the times
 * when code, not the user, fills controls, so the change handlers must not write then.
 * m_amountLocked keeps an amount handed over by a settlement from being edited.
 */
#include "documents/cashbank/DokumentKasowy.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "ui/vornControls.h"
#include "documents/base/DocumentUtils.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/money/MoneyReports.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/EditOpisMemo.h"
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
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::cashbank::TCashBankKind;
using kel::db::DbError;
using kel::db::Query;
namespace money = kel::reports::money;

namespace {

const QString FinanceGroup = QStringLiteral("Dokumenty finansowe");

QString notPaidHint()
{
    return QStringLiteral("Pole informujące o tym, że KP zostało wystawione jednak nie zostało rozliczone.\r\n"
                          "Ma to miejsce np. w przypadku gdy wystawione KP dostarczane jest wraz z towarem\r\n"
                          "i fakturą do odbiorcy, który rozlicza należność po odbiorze KP");
}

void selectData(QComboBox* Combo, const QVariant& Id)
{
    // A null id clears the selection, and so does an id missing from the list, since findData then
    // returns -1. The id -1 is not a null: it is looked up like any other, and new documents use
    // it for currency and slip type.
    Combo->setCurrentIndex(Id.isNull() ? -1 : Combo->findData(Id.toInt()));
}

} // namespace

TDokumentKasowyForm::TDokumentKasowyForm(const TDocumentWindowInputs& In, const TCashBankKind& Row)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
    , m_kind(Row)
{
    NumberingTable = m_kind.table();
    Kind = m_kind.Kind;
    CaptionText = m_kind.table();
    // A settlement that made the document hands its amount over fixed.
    m_amountLocked = In.Params.value(0).toBool();
    // The first arg fills %1 with the kind number and the second fills %2 with the table, so a KP
    // reads KEL_DOC_NR(7, 0, D.NR) from the table kp. The current-month flag is worked out by the
    // server's clock, not the workstation's.
    SetHeaderQuery(QStringLiteral("SELECT D.*, KEL_DOC_NR(%1, 0, D.NR) AS NUMER, "
                                  "(date_trunc('month', D.DATA) = date_trunc('month', now())) AS B_BIEZACY_MIESIAC "
                                  "FROM %2 D WHERE D.ID = :ID")
                       .arg(m_kind.Kind)
                       .arg(kel::db::Connection::quoteIdentifier(m_kind.table().toLower())),
                   m_kind.table());
    // The register column depends on the kind, X_KASA or X_BANK, so the list is put together per
    // window. The number, the user and the session are left out, as they belong to the new
    // document and not to a file.
    WorkDocumentHeaderColumns = {QStringLiteral("DATA"), QStringLiteral("X_FIRMA"), QStringLiteral("TYTULEM"),
                                 QStringLiteral("KWOTA"), QStringLiteral("ODEBRAL"), QStringLiteral("X_TYP_KWITU"),
                                 QStringLiteral("X_WALUTA"), m_kind.registerColumn(), QStringLiteral("B_DO_ROZLICZENIA"),
                                 QStringLiteral("UWAGI"), QStringLiteral("UWAGIWYSTAWCY")};
    if (m_kind.Kind == 7)
        WorkDocumentHeaderColumns << QStringLiteral("NIEROZLICZONE");
    buildControls();
}

void TDokumentKasowyForm::UpdateHeaderView()
{
    // The order matters: fillEditors puts the stored ODEBRAL text into the combo box, and
    // refreshCustomer keeps that text while it rebuilds the list for the new CustomerId. The id is
    // assigned directly, so this path does not go through SetCustomer and its marking of the
    // document as modified.
    fillEditors();
    CustomerId = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
    refreshCustomer();
}

// Lays the controls out row by row, with row as the running grid position, then builds the menu
// and the print panel and connects the handlers last. Some controls exist for certain kinds alone:
// chkNierozliczone for a KP, chkDwaNaStronie and actKontrahentOpis for cash documents. They must
// be tested for null before use.
void TDokumentKasowyForm::buildControls()
{
    auto* grid = new QGridLayout();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;
    auto label = [this, grid](const QString& text, QWidget* buddy, int r, int c) {
        auto* l = new QLabel(text, MainPanel);
        l->setBuddy(buddy);
        grid->addWidget(l, r, c);
        return l;
    };

    edtData = new QDateEdit(MainPanel);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setCalendarPopup(true);
    edtData->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    label(QStringLiteral("Data:"), edtData, row, 0);
    grid->addWidget(edtData, row, 1);
    cmbTyp = new QComboBox(MainPanel);
    cmbTyp->setObjectName(QStringLiteral("cmbTyp"));
    label(QStringLiteral("Typ:"), cmbTyp, row, 2);
    grid->addWidget(cmbTyp, row, 3);
    ++row;

    edtKontrahent = new QLineEdit(MainPanel);
    edtKontrahent->setObjectName(QStringLiteral("edtKontrahent"));
    edtKontrahent->setReadOnly(true);
    // The field is read-only, so typed characters would have no effect in it; the filter passes
    // them to eventFilter, which opens the picker.
    edtKontrahent->installEventFilter(this);
    btnKontrahent = new QToolButton(MainPanel);
    btnKontrahent->setObjectName(QStringLiteral("btnKontrahent"));
    btnKontrahent->setText(QStringLiteral("…"));
    auto* customerRow = new QHBoxLayout();
    customerRow->addWidget(edtKontrahent, 1);
    customerRow->addWidget(btnKontrahent);
    label(QStringLiteral("Kontrahent:"), edtKontrahent, row, 0);
    grid->addLayout(customerRow, row, 1, 1, 3);
    ++row;

    edtTytulem = new QPlainTextEdit(MainPanel);
    edtTytulem->setObjectName(QStringLiteral("edtTytulem"));
    edtTytulem->setFixedHeight(70);
    label(QStringLiteral("Tytułem:"), edtTytulem, row, 0);
    grid->addWidget(edtTytulem, row, 1, 1, 3);
    ++row;

    edtKwota = new TDecimalEdit(2, 14, MainPanel);
    edtKwota->setObjectName(QStringLiteral("edtKwota"));
    label(QStringLiteral("Kwota:"), edtKwota, row, 0);
    grid->addWidget(edtKwota, row, 1);
    cmbWaluta = new QComboBox(MainPanel);
    cmbWaluta->setObjectName(QStringLiteral("cmbWaluta"));
    label(QStringLiteral("Waluta:"), cmbWaluta, row, 2);
    grid->addWidget(cmbWaluta, row, 3);
    ++row;

    cmbOdebral = new QComboBox(MainPanel);
    cmbOdebral->setObjectName(QStringLiteral("cmbOdebral"));
    // Editable because the person who took the money need not be among the customer's persons. The
    // list offers suggestions, and the text in the edit line is what gets stored.
    cmbOdebral->setEditable(true);
    cmbOdebral->lineEdit()->setMaxLength(80);
    label(QStringLiteral("Odebrał:"), cmbOdebral, row, 0);
    grid->addWidget(cmbOdebral, row, 1);
    cmbKasa = new QComboBox(MainPanel);
    cmbKasa->setObjectName(QStringLiteral("cmbKasa"));
    lblKasa = label(m_kind.registerLabel(), cmbKasa, row, 2);
    grid->addWidget(cmbKasa, row, 3);
    ++row;

    lblWystawil = new QLabel(MainPanel);
    lblWystawil->setObjectName(QStringLiteral("lblWystawil"));
    grid->addWidget(new QLabel(QStringLiteral("Wystawił:"), MainPanel), row, 0);
    grid->addWidget(lblWystawil, row, 1);
    chkDoRozliczenia = new QCheckBox(QStringLiteral("Do rozliczenia:"), MainPanel);
    chkDoRozliczenia->setObjectName(QStringLiteral("chkDoRozliczenia"));
    chkDoRozliczenia->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(chkDoRozliczenia, row, 3, Qt::AlignLeft);
    ++row;

    if (m_kind.Kind == 7) {
        chkNierozliczone = new QCheckBox(QStringLiteral("Nie wpłacone:"), MainPanel);
        chkNierozliczone->setObjectName(QStringLiteral("chkNierozliczone"));
        chkNierozliczone->setLayoutDirection(Qt::RightToLeft);
        chkNierozliczone->setToolTip(notPaidHint());
        grid->addWidget(chkNierozliczone, row, 1, Qt::AlignLeft);
        ++row;
    }

    tabUwagi = new QTabWidget(MainPanel);
    tabUwagi->setObjectName(QStringLiteral("tabUwagi"));
    edtUwagi = new QPlainTextEdit(tabUwagi);
    edtUwagi->setObjectName(QStringLiteral("edtUwagi"));
    edtUwagiWystawcy = new QPlainTextEdit(tabUwagi);
    edtUwagiWystawcy->setObjectName(QStringLiteral("edtUwagiWystawcy"));
    tabUwagi->addTab(edtUwagi, QStringLiteral("Uwagi do dokumentu"));
    tabUwagi->addTab(edtUwagiWystawcy, QStringLiteral("Uwagi wystawcy"));
    grid->addWidget(tabUwagi, row, 0, 1, 4);
    grid->setRowStretch(row, 1);

    // The cast is unchecked and relies on the base class giving MainPanel a vertical box layout.
    // Another layout type there would make the next call undefined.
    auto* panel = static_cast<QVBoxLayout*>(MainPanel->layout());
    panel->addLayout(grid, 1);
    CaptionStrip->SetText(QString::fromUtf8(m_kind.SideCaption));

    // The menu "Dokument".
    actKontrahent = new QAction(QStringLiteral("Kontrahent\r\n[K]"), this);
    actKontrahent->setObjectName(QStringLiteral("actKontrahent"));
    actKontrahent->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actKontrahent->setProperty("Tag", 0);
    addAction(actKontrahent);
    actSzczegoly = new QAction(m_kind.Cash ? QStringLiteral("Szczegóły rozliczeń") : QStringLiteral("Szczegóły rozliczenia"),
                               this);
    actSzczegoly->setObjectName(QStringLiteral("actSzczegoly"));
    actSzczegoly->setProperty("Tag", 1);
    actSprzedawcaOpis = new QAction(QStringLiteral("Zmień treść pola 'Wystawiający' do wydruku"), this);
    actSprzedawcaOpis->setObjectName(QStringLiteral("actSprzedawcaOpis"));
    actSprzedawcaOpis->setProperty("Tag", 0);
    auto* menu = new QMenu(this);
    menu->addAction(actZmienNumer);
    menu->addAction(actSzczegoly);
    // Bank documents have no editable text blocks, so neither action enters their menu.
    // actSprzedawcaOpis is still created and connected for them, but actKontrahentOpis is not
    // created at all.
    if (m_kind.Cash) {
        menu->addAction(actSprzedawcaOpis);
        actKontrahentOpis = new QAction(QString::fromUtf8(m_kind.CustomerTextAction), this);
        actKontrahentOpis->setObjectName(QStringLiteral("actKontrahentOpis"));
        actKontrahentOpis->setProperty("Tag", 0);
        menu->addAction(actKontrahentOpis);
        connect(actKontrahentOpis, &QAction::triggered, this, [this] { EditCustomerText(); });
    }
    btnDokument = new QToolButton(PasekDokumentu);
    btnDokument->setObjectName(QStringLiteral("btnDokument"));
    btnDokument->setText(QStringLiteral("Dokument"));
    btnDokument->setPopupMode(QToolButton::InstantPopup);
    btnDokument->setMenu(menu);
    PasekDokumentu->addWidget(btnDokument);

    // The print panel lives in the window and is lent to the print dialog.
    PrintPanel = new kel::documents::TDocumentPrintPanel(this);
    if (m_kind.Cash) {
        chkDwaNaStronie = new QCheckBox(QStringLiteral("Dwa wydruki na jednej stronie"), PrintPanel);
        chkDwaNaStronie->setObjectName(QStringLiteral("chkDwaNaStronie"));
        PrintPanel->AddOption(chkDwaNaStronie);
    }

    // Reactions to what the user does (never to what loading fills in).
    connect(edtData, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_loading)
            return;
        const QDateTime was = QDokument->field(QStringLiteral("DATA")).asDateTime();
        // The date editor shows no time, so the stored time of day is carried over. For a document
        // stored on the 10th at 14:35, choosing the 12th gives the 12th at 14:35; without a valid
        // stored date the time becomes midnight.
        setHeader(QStringLiteral("DATA"), QDateTime(d, was.isValid() ? was.time() : QTime(0, 0)));
    });
    connect(btnKontrahent, &QToolButton::clicked, this, [this] { ChooseCustomer(); });
    connect(actKontrahent, &QAction::triggered, this, [this] {
        if (!ViewMode)
            ChooseCustomer();
    });
    connect(edtTytulem, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            setHeader(QStringLiteral("TYTULEM"), edtTytulem->toPlainText().left(1000));
    });
    // The amount is checked when editing ends, by Enter or by leaving the field, since a
    // half-typed number would often be below the settled sum. AmountEdited tests m_loading itself.
    connect(edtKwota, &QLineEdit::editingFinished, this, [this] { AmountEdited(); });
    // Listening to the edit line catches both a typed name and one picked from the list.
    connect(cmbOdebral->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_loading)
            setHeader(QStringLiteral("ODEBRAL"), t);
    });
    if (chkNierozliczone)
        connect(chkNierozliczone, &QCheckBox::toggled, this, [this](bool on) {
            if (!m_loading)
                setHeader(QStringLiteral("NIEROZLICZONE"), on);
        });
    connect(chkDoRozliczenia, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            setHeader(QStringLiteral("B_DO_ROZLICZENIA"), on);
    });
    // An index of -1 means that the list was cleared or nothing is selected; it is not written, so
    // the stored type stays.
    connect(cmbTyp, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading && i >= 0)
            setHeader(QStringLiteral("X_TYP_KWITU"), cmbTyp->itemData(i));
    });
    connect(cmbWaluta, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading && i >= 0)
            CurrencyChosen(cmbWaluta->itemData(i).toInt());
    });
    connect(cmbKasa, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading && i >= 0)
            RegisterChosen(cmbKasa->itemData(i).toInt());
    });
    connect(edtUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            setHeader(QStringLiteral("UWAGI"), edtUwagi->toPlainText());
    });
    connect(edtUwagiWystawcy, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            setHeader(QStringLiteral("UWAGIWYSTAWCY"), edtUwagiWystawcy->toPlainText());
    });
    connect(actSzczegoly, &QAction::triggered, this, [this] { ShowSettlementDetails(); });
    connect(actSprzedawcaOpis, &QAction::triggered, this, [this] { EditSellerText(); });
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    if (chkDwaNaStronie)
        chkDwaNaStronie->setToolTip(QString());

    // Printing asks and stores in its own order, and Save asks to print a
    // new document: both replace the base's handlers.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintCommand(); });
    disconnect(btnZapisz, &QAction::triggered, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { SaveCommand(); });
    resize(720, 520);
}

// The way by which the controls write to the header row. In view mode or with no open dataset the
// value is dropped silently, so handlers need not check for either themselves.
void TDokumentKasowyForm::setHeader(const QString& Field, const QVariant& Value)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    QDokument->setValue(Field, Value);
}

int TDokumentKasowyForm::registerId() const
{
    // A null register is reported as 0, which ValidateDocument reads as missing. Negative ids are
    // real ones: a new cash document starts with desk -1.
    const kel::db::Field f = QDokument->field(m_kind.registerColumn());
    return f.isNull() ? 0 : f.asInteger();
}

// ---------------------------------------------------------------- loading

void TDokumentKasowyForm::LoadDocument(int Id)
{
    TBaseDokumentForm::LoadDocument(Id);
    kel::db::Connection& c = *Connection();
    // A new document opened without an id gets its header row right away, so that it has a
    // DocumentId for settlements to refer to before the first save. When a settlement has already
    // created the document, Id is not 0 and no second row is inserted.
    if (IsNew && Id == 0) {
        QVariantMap values{
            {QStringLiteral("IDX"), 0},
            {QStringLiteral("NR"), NewDocumentText()},
            {QStringLiteral("DATA"), ServerNow(*DM)},
            {QStringLiteral("KWOTA"), QStringLiteral("0")},
            {QStringLiteral("X_UZYTKOWNIK"), CurrentUserId},
            {QStringLiteral("X_TYP_KWITU"), -1},
            {QStringLiteral("X_WALUTA"), -1},
            {QStringLiteral("B_DO_ROZLICZENIA"),
             DM->QueryValueOn(QStringLiteral("SELECT B_DO_ROZLICZENIA FROM MIRT"), TNullAs::False, c).toBool()},
            {QStringLiteral("SESSION_ID"), GetSessionId(c)},
        };
        if (m_kind.Kind == 7)
            values.insert(QStringLiteral("NIEROZLICZONE"), false);
        if (m_kind.Cash) {
            values.insert(QStringLiteral("X_KASA"), -1);
        } else {
            // The bank must keep the document's starting currency, -1. When no bank does, the
            // column is stored as null rather than 0, and the save is refused until the user
            // chooses one.
            const int bank = kel::cashbank::FirstRegisterOfCurrency(c, m_kind, -1);
            values.insert(QStringLiteral("X_BANK"), bank ? QVariant(bank) : QVariant());
        }
        DocumentId = InsertHeaderRow(m_kind.table(), values);
    }
    // OpenHeader comes after the insert, so that the new row is there to be read. The currency
    // list is filled before fillEditors, which looks the stored currency up in it; with the two
    // swapped the box would stay blank.
    OpenHeader();
    fillCurrencies();
    ModifyAllowed = HasRight(CurrentUserId, m_kind.ModifyRight, false);
    fillEditors();
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    const QString nr = QDokument->field(QStringLiteral("NR")).asString();
    // For a document just inserted above, Id is 0 and NR holds the placeholder, so NumberText is
    // left as the base set it.
    if (Id != 0 && !nr.isEmpty())
        NumberText = nr;
    updateCaption();
}

void TDokumentKasowyForm::fillCurrencies()
{
    // The flag ends as false whatever it was before, so this must not be called from inside
    // another loading section. LoadDocument calls it before fillEditors starts its own.
    m_loading = true;
    cmbWaluta->clear();
    Query q(*Connection(), QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        cmbWaluta->addItem(q.field(1).asString(), q.field(0).asInteger());
    m_loading = false;
}

void TDokumentKasowyForm::fillRegisters(int CurrencyId)
{
    // The earlier state is restored instead of being set to false, because fillEditors calls this
    // halfway through loading. If the flag dropped here, the selection of the desk that follows
    // would run RegisterChosen and mark a freshly opened document as modified.
    const bool was = m_loading;
    m_loading = true;
    cmbKasa->clear();
    for (const auto& r : kel::cashbank::RegistersOfCurrency(*Connection(), m_kind, CurrencyId))
        cmbKasa->addItem(r.Name, r.Id);
    m_loading = was;
}

void TDokumentKasowyForm::fillSlipTypes(int CurrentType)
{
    const bool was = m_loading;
    m_loading = true;
    cmbTyp->clear();
    // The document's current type is passed along, so it stays in the list and can be selected
    // even when it is no longer offered for this kind.
    for (const auto& r : kel::cashbank::SlipTypesFor(*Connection(), m_kind, CurrentType))
        cmbTyp->addItem(r.Name, r.Id);
    m_loading = was;
}

void TDokumentKasowyForm::fillEditors()
{
    // Copies the header row into the controls while the handlers are muted. Each list has to be
    // filled before its entry is selected, and the registers depend on the currency, hence the
    // order of types, currency, registers. Handlers would otherwise write the values straight back
    // into the dataset.
    m_loading = true;
    const Query& d = *QDokument;
    edtData->setDate(d.field(QStringLiteral("DATA")).asDate());
    edtTytulem->setPlainText(d.field(QStringLiteral("TYTULEM")).asString());
    edtKwota->setValue(d.field(QStringLiteral("KWOTA")).asDecimal());
    cmbOdebral->setEditText(d.field(QStringLiteral("ODEBRAL")).asString());
    lblWystawil->setText(d.field(QStringLiteral("IMIENAZWISKO")).asString());
    if (chkNierozliczone)
        chkNierozliczone->setChecked(d.field(QStringLiteral("NIEROZLICZONE")).asBoolean());
    chkDoRozliczenia->setChecked(d.field(QStringLiteral("B_DO_ROZLICZENIA")).asBoolean());
    fillSlipTypes(d.field(QStringLiteral("X_TYP_KWITU")).asInteger());
    selectData(cmbTyp, d.field(QStringLiteral("X_TYP_KWITU")).value());
    selectData(cmbWaluta, d.field(QStringLiteral("X_WALUTA")).value());
    fillRegisters(d.field(QStringLiteral("X_WALUTA")).asInteger());
    selectData(cmbKasa, d.field(m_kind.registerColumn()).value());
    edtUwagi->setPlainText(d.field(QStringLiteral("UWAGI")).asString());
    edtUwagiWystawcy->setPlainText(d.field(QStringLiteral("UWAGIWYSTAWCY")).asString());
    // On cash documents the tooltip shows the text block stored with the document. For bank
    // documents refreshCustomer sets it to the customer's address, as they have no such column.
    if (m_kind.Cash)
        edtKontrahent->setToolTip(d.field(QString::fromLatin1(m_kind.CustomerTextColumn)).asString());
    edtKwota->setReadOnly(m_amountLocked);
    edtKwota->setEnabled(!m_amountLocked);
    m_loading = false;
}

void TDokumentKasowyForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    setWindowTitle(CaptionText);
    // Repeated here and in EnterEditMode after the base has run, so that the lock holds even if
    // the base enables the editors.
    if (m_amountLocked)
        edtKwota->setEnabled(false);
}

void TDokumentKasowyForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    if (!IsNew)
        SetFocusSafe(edtKwota);
}

void TDokumentKasowyForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    if (m_amountLocked)
        edtKwota->setEnabled(false);
}

void TDokumentKasowyForm::updateCaption()
{
    // A number that is empty or still contains the placeholder leaves the bare kind: "KP". With
    // NumberText "15" the title becomes "KP 15".
    CaptionText = NumberText.contains(NewDocumentText()) || NumberText.isEmpty()
                      ? m_kind.table()
                      : m_kind.table() + QLatin1Char(' ') + NumberText;
    setWindowTitle(CaptionText);
}

// ---------------------------------------------------------------- customer

void TDokumentKasowyForm::ChooseCustomer(const QString& Filter)
{
    if (ViewMode)
        return;
    // The picker starts from the present customer and writes its choice back into id. Cancelling,
    // or a result of 0, leaves the document's customer as it was.
    int id = CustomerId;
    if (!ShowSelectKontrahentForm(id, this, Filter, 0) || id == 0)
        return;
    SetCustomer(id);
    // A cash document that is already stored keeps the tooltip with its own text block. A new
    // document, or a bank one, shows the address of the customer just chosen.
    if (IsNew || !m_kind.Cash) {
        QString address;
        GetCustomerAddressText(CustomerId, *Connection(), address);
        edtKontrahent->setToolTip(address);
    }
}

void TDokumentKasowyForm::SetCustomer(int Id)
{
    TBaseDokumentForm::SetCustomer(Id);
    // CustomerChanged comes from the base call above, so setting the customer the document already
    // has need not mark it as modified.
    if (CustomerChanged)
        SetModified(true);
}

void TDokumentKasowyForm::ApplyCustomerDefaults()
{
    TBaseDokumentForm::ApplyCustomerDefaults();
    refreshCustomer();
}

// Shows the customer's name and offers the customer's persons in cmbOdebral. Clearing and
// refilling an editable combo box also changes its edit line, so the text is saved first and put
// back at the end. This happens under m_loading, or ODEBRAL would be overwritten in between; the
// earlier flag is restored because callers may be loading themselves.
void TDokumentKasowyForm::refreshCustomer()
{
    kel::db::Connection& c = *Connection();
    const bool was = m_loading;
    m_loading = true;
    const QString typed = cmbOdebral->currentText();
    cmbOdebral->clear();
    if (CustomerId == 0) {
        edtKontrahent->clear();
    } else {
        // NULLIF turns an empty everyday name into null, so COALESCE falls through to NAZWA. A
        // customer with '' and 'Firma A' is shown as 'Firma A'.
        edtKontrahent->setText(DM->QueryValueParamsOn(QStringLiteral("SELECT COALESCE(NULLIF(NAZWAZWYCZAJOWA, ''), "
                                                                     "NAZWA) FROM FIRMA WHERE ID = :ID"),
                                                      {CustomerId}, TNullAs::EmptyString, c)
                                   .toString());
        // Missing parts count as empty text, because joining with a null would make the whole name
        // null. TRIM then removes the space left over when one part is absent.
        Query persons(c, QStringLiteral("SELECT TRIM(COALESCE(IMIE, '') || ' ' || COALESCE(NAZWISKO, '')) FROM OSOBA "
                                        "WHERE X_FIRMA = :F ORDER BY NAZWISKO, IMIE, ID"));
        persons.setParam(0, CustomerId);
        persons.open();
        for (bool more = persons.first(); more; more = persons.next())
            cmbOdebral->addItem(persons.field(0).asString());
        if (!m_kind.Cash) {
            QString address;
            GetCustomerAddressText(CustomerId, c, address);
            edtKontrahent->setToolTip(address);
        }
    }
    cmbOdebral->setEditText(typed);
    m_loading = was;
}

bool TDokumentKasowyForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // A character typed into the customer field starts the picker with it.
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress && !ViewMode) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const QString text = key->text();
        // Tab, Enter and the like give no printable text and go on to the base, as do Ctrl and Alt
        // combinations, so Ctrl+K still works as a shortcut. Returning true afterwards consumes
        // the key that opened the picker.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ChooseCustomer(text);
            return true;
        }
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- currency, register, amount

void TDokumentKasowyForm::CurrencyChosen(int CurrencyId)
{
    if (ViewMode)
        return;
    // A desk or bank keeps one currency, so the old register cannot stay once the currency
    // changes. The list is rebuilt and the first register of the new currency is taken. With none
    // available the column becomes null, which stops the save until a register is chosen.
    setHeader(QStringLiteral("X_WALUTA"), CurrencyId);
    fillRegisters(CurrencyId);
    const int first = kel::cashbank::FirstRegisterOfCurrency(*Connection(), m_kind, CurrencyId);
    setHeader(m_kind.registerColumn(), first ? QVariant(first) : QVariant());
    // The header already has the new register, so the selection is shown with the handlers muted;
    // otherwise RegisterChosen would write it a second time.
    m_loading = true;
    selectData(cmbKasa, first ? QVariant(first) : QVariant());
    m_loading = false;
    SetModified(true);
}

void TDokumentKasowyForm::RegisterChosen(int RegisterId)
{
    setHeader(m_kind.registerColumn(), RegisterId);
    SetModified(true);
}

// Moves the typed amount into the header and returns false just when it is refused for being below
// the settled sum. With 500 stored and 300 settled, typing 250 is refused and 500 comes back,
// while typing 300 is accepted. ValidateDocument relies on the result to stop a save.
bool TDokumentKasowyForm::AmountEdited()
{
    if (m_loading || ViewMode || m_amountLocked)
        return true;
    const Decimal typed = edtKwota->value().value_or(Decimal());
    const Decimal stored = QDokument->field(QStringLiteral("KWOTA")).asDecimal();
    // An unchanged amount is not written, so merely passing through the field neither queries the
    // settlements nor touches the dataset.
    if (typed == stored)
        return true;
    if (DocumentId > 0 && typed < kel::cashbank::SettledByDocument(*Connection(), m_kind, DocumentId)) {
        ShowError(kel::cashbank::AmountFloorMessage(), this, QStringLiteral("Kel"));
        m_loading = true;
        edtKwota->setValue(stored);
        m_loading = false;
        SetFocusSafe(edtKwota, true);
        return false;
    }
    setHeader(QStringLiteral("KWOTA"), typed.toString(2));
    return true;
}

// ---------------------------------------------------------------- storing

bool TDokumentKasowyForm::ValidateDocument()
{
    // A save can start while the cursor is still in a field, so pending input is taken over before
    // anything is checked. The header values read below would otherwise be the old ones.
    PostActiveEditor();
    // An amount refused while typing stops the save: what was typed is not
    // what would be stored.
    if (!AmountEdited())
        return false;
    if (CustomerId == 0) {
        ShowError(QStringLiteral("Nie wybrano kontrahenta"), this, QStringLiteral("Kel"));
        return false;
    }
    const int reg = registerId();
    if (reg == 0) {
        ShowError(m_kind.missingRegisterMessage(), this, QStringLiteral("Kel"));
        SetFocusSafe(cmbKasa, true);
        return false;
    }
    // The database would cut the settlements down to a smaller amount;
    // they are removed in the settlement windows, never here.
    const Decimal amount = QDokument->field(QStringLiteral("KWOTA")).asDecimal();
    // AmountEdited returns early for a locked or unchanged amount, so the stored value is compared
    // once more here, against the settlements as they are now. The comparison applies when
    // something is settled: with 300 settled, an amount of 299.99 stops the save.
    const Decimal settled = kel::cashbank::SettledByDocument(*Connection(), m_kind, DocumentId);
    if (settled > Decimal() && amount < settled) {
        ShowError(kel::cashbank::AmountFloorMessage(), this, QStringLiteral("Kel"));
        return false;
    }
    // Passes the checked desk on to the base's CashDeskId; a bank document has no desk and sets 0.
    // It is assigned after the last check, so a refused save leaves the earlier value.
    CashDeskId = m_kind.Cash ? reg : 0;
    return true;
}

void TDokumentKasowyForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    updateCaption();
}

void TDokumentKasowyForm::SaveDocument()
{
    TBaseDokumentForm::SaveDocument();
    // A failed save gives the number back.
    updateCaption();
}

void TDokumentKasowyForm::StoreDocument()
{
    // The audit entry is written while IsNew still tells a created document from a changed one,
    // and that decides which right is logged.
    if (Modified || IsNew)
        LogDocumentAudit(IsNew, IsNew ? m_kind.CreateRight : m_kind.ModifyRight, FinanceGroup);
    if (QDokument->state() == Query::State::Edit)
        QDokument->post();
    kel::db::Connection& c = *Connection();
    // Runs after the post, so the refresh works from the amount just stored. Money received
    // settles receivables and money paid settles payables, the opposite side from the counter item
    // that CounterItemOf looks up.
    const bool refreshed = m_kind.Receipt ? RefreshReceivablesSettledBy(DocumentId, m_kind.Kind, c)
                                          : RefreshPayablesSettledBy(DocumentId, m_kind.Kind, c);
    if (!refreshed)
        throw kel::KelException(QString());  // the routine has told the user
}

void TDokumentKasowyForm::SaveCommand()
{
    // Remembered before saving, because after a successful save the document may no longer count
    // as new and the question about printing would be skipped.
    const bool wasNew = IsNew;
    SaveDocument();
    if (!SaveSucceeded)
        return;
    if (wasNew && AskQuestion(QStringLiteral("Czy chcesz wydrukować dokument?"), this, true, QStringLiteral("Kel")))
        PrintDocument();
    // Closing comes last, since printing still needs the window, its print panel and its
    // connection.
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
}

void TDokumentKasowyForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    // The document has no lines, and a null Lines makes ApplyWorkDocument stop after posting the
    // header.
    Header = QDokument;
    Lines = nullptr;
}

// ---------------------------------------------------------------- printing

QString TDokumentKasowyForm::templateName(bool TwoOnPage) const
{
    switch (m_kind.Kind) {
    case 7: return money::GetKPTemplate(TwoOnPage);
    case 8: return money::GetKWTemplate(TwoOnPage);
    case 1: return money::GetBPTemplate();
    // The default stands for kind 2, the one row of the table not named above. The two-on-a-page
    // choice affects cash documents alone.
    default: return money::GetBWTemplate();
    }
}

QString TDokumentKasowyForm::twoOnPageSetting() const
{
    // Meant for cash documents: any kind other than 7 gets the KW setting. Callers test
    // chkDwaNaStronie first, which bank windows do not have.
    return m_kind.Kind == 7 ? QStringLiteral("KP2NA1") : QStringLiteral("KW2NA1");
}

// Sends the document to the printer, a PDF or mail, depending on the mode set on the window's
// report object. Errors are shown here and turned into orFailed, so callers compare the result and
// need no handlers of their own for these two exception types.
int TDokumentKasowyForm::output(OutputMode Mode, bool TwoOnPage, bool Logo, int Copies)
{
    TMirtReports* out = TMirtReports::Of(this);
    out->SetOutputMode(Mode);
    kel::db::Connection& c = *Connection();
    const int profile = GetProfileId();
    try {
        switch (m_kind.Kind) {
        case 7: return money::PrintKP(*out, DocumentId, c, profile, TwoOnPage, Logo, Copies);
        case 8: return money::PrintKW(*out, DocumentId, c, profile, TwoOnPage, Logo, Copies);
        case 1: return money::PrintBP(*out, DocumentId, c, profile, Logo, Copies);
        default: return money::PrintBW(*out, DocumentId, c, profile, Logo, Copies);
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
    return orFailed;
}

void TDokumentKasowyForm::PrintCommand()
{
    // A repeated printout needs the right to modify: with it the user is asked, without it the
    // command ends after a message.
    if (Printed) {
        if (ModifyAllowed) {
            if (!AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                             this, true, QStringLiteral("Kel")))
                return;
        } else {
            ShowInfo(QStringLiteral("Ten dokument został już wydrukowany"), this, QStringLiteral("Kel"));
            return;
        }
    }
    // A document that could not be stored is not printed: what the paper
    // would show is not what the database holds.
    if (IsNew || Modified) {
        SaveDocument();
        if (!SaveSucceeded)
            return;
    } else if (!CommitDocument()) {
        // An unchanged document is not saved again, but CommitDocument must succeed before
        // anything is printed.
        return;
    }
    PrintDocument();
}

void TDokumentKasowyForm::PrintDocument()
{
    TMirtPrintDialogForm dialog(this);
    // Bank windows have no such box, so the value is false there without reading the setting.
    const bool two = chkDwaNaStronie && ReadSettingBool(twoOnPageSetting(), false);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(templateName(two));
    // Mail is kept if the report object was last set to it; any other mode, PDF included, opens
    // the dialog on printing.
    dialog.SetMode(TMirtReports::Of(this)->GetOutputMode() == OutputMode::Mail ? OutputMode::Mail : OutputMode::Print);
    PrintPanel->LoadLogo();
    if (chkDwaNaStronie) {
        // The box is set before the connect, so this does not trigger the handler; the matching
        // template name was already given above. Later clicks switch the template while the dialog
        // is open.
        chkDwaNaStronie->setChecked(two);
        connect(chkDwaNaStronie, &QCheckBox::toggled, &dialog,
                [this, &dialog](bool on) { dialog.SetReportFileName(templateName(on)); });
    }
    // The panel goes back to the window, hidden, before the dialog is freed.
    const bool ok = dialog.ShowModalWithPanel(PrintPanel) == mrOk;
    // The box outlives the dialog, and the handler holds a reference to the dialog, so the link is
    // cut as soon as the dialog closes.
    if (chkDwaNaStronie)
        disconnect(chkDwaNaStronie, &QCheckBox::toggled, &dialog, nullptr);
    if (!ok)
        return;
    const bool twoOnPage = chkDwaNaStronie && chkDwaNaStronie->isChecked();
    // The choices are remembered after OK, so cancelling leaves the stored settings for the next
    // printout as they were.
    PrintPanel->SaveLogo();
    if (chkDwaNaStronie)
        WriteSettingBool(twoOnPageSetting(), twoOnPage);
    // B_PRINTED is set when the outcome is orPrinted; a failure or another result leaves the
    // document unmarked, and PrintCommand does not ask about a repeat on that account.
    if (output(dialog.Mode(), twoOnPage, PrintPanel->Logo(), PrintPanel->Copies()) == orPrinted)
        SetDocumentFlag(m_kind.table(), QStringLiteral("B_PRINTED"), DocumentId);
}

void TDokumentKasowyForm::SavePdfDocument()
{
    // No dialog is shown here, so the layout and the logo come from the settings last stored, with
    // a single copy. SendDocumentByEmail works the same way.
    output(OutputMode::Pdf, chkDwaNaStronie && ReadSettingBool(twoOnPageSetting(), false),
           ReadSettingBool(QStringLiteral("LOGO"), false), 1);
}

void TDokumentKasowyForm::SendDocumentByEmail()
{
    output(OutputMode::Mail, chkDwaNaStronie && ReadSettingBool(twoOnPageSetting(), false),
           ReadSettingBool(QStringLiteral("LOGO"), false), 1);
}

// ---------------------------------------------------------------- menu

void TDokumentKasowyForm::ShowSettlementDetails()
{
    kel::db::Connection& c = *Connection();
    Decimal before;
    int counter = 0;
    try {
        // Both values are read before the list opens: the counter item tells it what to show, and
        // the sum is the reference for noticing changes afterwards. If either read fails, the list
        // is not opened.
        counter = kel::cashbank::CounterItemOf(c, m_kind, DocumentId);
        before = kel::cashbank::SettledByDocument(c, m_kind, DocumentId);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    // While the document is edited, on the window's own transaction: the
    // settlements of a document not saved yet are there, and what is
    // changed there is saved or undone with the document. A document only
    // viewed saves nothing: there a change is made on the main connection,
    // at once, as from the lists.
    kel::db::Connection* on = ViewMode ? nullptr : &c;
    if (m_kind.Receipt)
        ShowListRozliczeniaZobowiazaniaForm(this, counter, on);
    else
        ShowListRozliczeniaNaleznosciForm(this, counter, on);
    // A settlement changed or removed there is a change of this document,
    // which the window asks about before it closes unsaved.
    try {
        // Changes are detected by comparing sums: 300 before and 200 after marks the document as
        // modified. In view mode on is null and the comparison is skipped, as the document itself
        // has nothing to save.
        if (on && kel::cashbank::SettledByDocument(c, m_kind, DocumentId) != before)
            SetModified(true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
}

void TDokumentKasowyForm::ChangeNumber()
{
    if (ChangeHeaderNumber(0))
        updateCaption();
}

void TDokumentKasowyForm::EditSellerText()
{
    if (ViewMode)
        return;
    TEditOpisMemoForm dialog(this, Connection());
    dialog.Caption = QStringLiteral("Dane sprzedawcy");
    dialog.LabelCaption = QStringLiteral("Sprzedawca:");
    dialog.Text = QDokument->field(QStringLiteral("SPRZEDAWCA_OPIS")).asString();
    dialog.OwnCompany = true;
    if (dialog.ShowModal() != mrOk)
        return;
    // Confirming the dialog writes the text and marks the document as modified even if the text is
    // the same as before; cancelling changes nothing.
    setHeader(QStringLiteral("SPRZEDAWCA_OPIS"), dialog.Text);
    SetModified(true);
}

void TDokumentKasowyForm::EditCustomerText()
{
    // The kind is checked as well as the mode, because bank documents have an empty
    // CustomerTextColumn and there would be no column to read or write.
    if (ViewMode || !m_kind.Cash)
        return;
    const QString column = QString::fromLatin1(m_kind.CustomerTextColumn);
    TEditOpisMemoForm dialog(this, Connection());
    dialog.Caption = QStringLiteral("Dane kontrahenta");
    dialog.LabelCaption = QStringLiteral("Kontrahent:");
    dialog.Text = QDokument->field(column).asString();
    dialog.CounterpartyId = CustomerId;
    // With no customer chosen the text is treated as domestic, and so is a customer whose B_POLSKA
    // is null, through COALESCE. The id is tested first, so no query runs for 0.
    dialog.Domestic = CustomerId == 0 ||
                      DM->QueryValueParamsOn(QStringLiteral("SELECT COALESCE(B_POLSKA, true) FROM FIRMA WHERE ID = :ID"),
                                             {CustomerId}, TNullAs::False, *Connection())
                          .toBool();
    if (dialog.ShowModal() != mrOk)
        return;
    setHeader(column, dialog.Text);
    // Keeps the tooltip in step with the text block just stored, as fillEditors shows it for cash
    // documents.
    edtKontrahent->setToolTip(dialog.Text);
    SetModified(true);
}

// ---------------------------------------------------------------- the four kinds

TDokumentKPForm::TDokumentKPForm(const TDocumentWindowInputs& In)
    : TDokumentKasowyForm(In, *kel::cashbank::FindCashBankKind(7))
{
}
// Like its three siblings, this constructor dereferences the lookup without a null test. That
// holds as long as the table of kinds keeps its rows 7, 8, 1 and 2.
TDokumentKWForm::TDokumentKWForm(const TDocumentWindowInputs& In)
    : TDokumentKasowyForm(In, *kel::cashbank::FindCashBankKind(8))
{
}
TDokumentBPForm::TDokumentBPForm(const TDocumentWindowInputs& In)
    : TDokumentKasowyForm(In, *kel::cashbank::FindCashBankKind(1))
{
}
TDokumentBWForm::TDokumentBWForm(const TDocumentWindowInputs& In)
    : TDokumentKasowyForm(In, *kel::cashbank::FindCashBankKind(2))
{
}

TBaseDokumentForm* CreateCashBankWindow(const TDocumentWindowInputs& In)
{
    // The numbers are the same as the kind numbers in the constructors above. Any other type
    // yields nullptr, which the caller has to check.
    switch (In.WindowType) {
    case 7: return new TDokumentKPForm(In);
    case 8: return new TDokumentKWForm(In);
    case 1: return new TDokumentBPForm(In);
    case 2: return new TDokumentBWForm(In);
    default: return nullptr;
    }
}
