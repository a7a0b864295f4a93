// The purchase correction window: creation, loading, captions, the header
// (supplier, dates, the corrected invoice's text, the supplier's number,
// net or gross, payment form and term, currency and rate) and its actions.

#include "documents/purchases/DokumentKFZ.h"
#include "documents/purchases/PurchaseCorrectionDialogs.h"
#include "documents/purchases/PurchaseCorrectionQueries.h"
#include "documents/purchases/PurchaseCorrectionSave.h"
#include "documents/purchases/PurchaseQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeader.h"
#include "documents/sales/SalesQueries.h"
#include "exchange/nbp/KursyNBP.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Gives the header's date fields one look, in the same year-month-day order that the typed rate
// date uses.
void correctionDateEditor(QDateEdit* E)
{
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// ------------------------------------------------------------------ creation

TDokumentKFZForm::TDokumentKFZForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    setObjectName(QStringLiteral("DokumentKFZForm"));
    Params = In.Params;
    Kind = dkKFZ;
    NumberingTable = QStringLiteral("KFZ");
    SessionTable = QStringLiteral("KFZ");
    CustomerField = QStringLiteral("X_FIRMA");
    RateDateGuard = false;
    SetHeaderQuery(kel::purchases::PurchaseCorrectionHeaderSql(), QStringLiteral("KFZ"));

    QTowary = CreateQuery(kel::purchases::PurchaseCorrectionLinesSql());
    QTowary->setUpdateTable(QStringLiteral("KFZ_X_POZYCJA"));
    // Completes a new line just before it is written. Rows being edited are left alone, and a
    // value already set is kept, so code that adds a line may name its own correction or mark it
    // as coming from the invoice.
    QTowary->beforePost = [this](Query& Q) {
        if (Q.state() != Query::State::Insert)
            return;
        if (Q.field(QStringLiteral("X_KFZ")).isNull())
            Q.setValue(QStringLiteral("X_KFZ"), DocumentId);
        // A line typed in the window is none of the invoice's.
        if (Q.field(QStringLiteral("B_Z_FZ")).isNull())
            Q.setValue(QStringLiteral("B_Z_FZ"), false);
    };
    // Setting fields during loading or in view mode must not make the document look edited, hence
    // both checks.
    QTowary->fieldChanged = [this](Query&, const QString&) {
        if (!Loading && !ViewMode)
            SetModified(true);
    };
    AddDocumentQuery(QTowary);
    QVat = CreateQuery(kel::purchases::PurchaseCorrectionVatRatesSql());

    // The header columns that belong to a work document, read from the queries
    // GetWorkDocumentDataSets hands out. Number, document date and issuing user are not among
    // them; insertNewRow sets those for a new row.
    WorkDocumentHeaderColumns = {QStringLiteral("X_FIRMA"),         QStringLiteral("NRORG"),      QStringLiteral("DOFAKTURY"),
                                 QStringLiteral("DATA_ZAKUPU"),     QStringLiteral("TERMINPLATNOSCI"),
                                 QStringLiteral("X_FORMAPLATNOSCI"), QStringLiteral("X_WALUTA"),  QStringLiteral("KURSWALUTY"),
                                 QStringLiteral("DATAKURSU"),       QStringLiteral("B_BRUTTO"),   QStringLiteral("UWAGI")};
    // Quantity, prices and VAT rate are listed together with their _OLD twins. A column added to
    // one side of such a pair most likely needs its twin here as well.
    WorkDocumentLineColumns = {QStringLiteral("LP"),          QStringLiteral("X_TOWAR"),     QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("X_VAT"),       QStringLiteral("X_VAT_OLD"),   QStringLiteral("ILOSC"),
                               QStringLiteral("ILOSC_OLD"),   QStringLiteral("CENANETTO"),   QStringLiteral("CENANETTO_OLD"),
                               QStringLiteral("CENABRUTTO"),  QStringLiteral("CENABRUTTO_OLD"), QStringLiteral("TRESC")};

    buildActions();
    buildHeader();
    buildLines();
    resize(840, 600);
}

TDokumentKFZForm::~TDokumentKFZForm() = default;

// Creates the window's own actions, gathers the document ones in a menu and connects them. Actions
// such as actZmienNumer and btnZapisz come from the base window and are only placed or rewired
// here.
void TDokumentKFZForm::buildActions()
{
    // Takes the member pointer by reference so that the new action lands in it. Adding the action
    // to the window is what lets its shortcut work without a menu or button showing it.
    auto make = [this](QAction*& A, const QString& Name, const QString& Text, int Tag) {
        A = new QAction(Text, this);
        A->setObjectName(Name);
        // Tag 1: available in view mode too.
        A->setProperty("Tag", Tag);
        addAction(A);
    };
    make(actDodajTowar, QStringLiteral("actDodajTowar"), QStringLiteral("Dodaj pozycję"), 0);
    actDodajTowar->setShortcut(QKeySequence(Qt::Key_Insert));
    // Insert then reacts only while the focus is in this window or one of its children, not while
    // another window is in use.
    actDodajTowar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actEdytujTowar, QStringLiteral("actEdytujTowar"), QStringLiteral("Zmień pozycję"), 0);
    make(actUsunTowar, QStringLiteral("actUsunTowar"), QStringLiteral("Usuń pozycję"), 0);
    make(actDokumentyMagazynowe, QStringLiteral("actDokumentyMagazynowe"), QStringLiteral("Powiązane dokumenty magazynowe"),
         1);
    make(actZalacznik, QStringLiteral("actZalacznik"), QStringLiteral("Załącznik"), 1);

    auto* menuButton = new QToolButton(PasekDokumentu);
    menuButton->setObjectName(QStringLiteral("btnDokument"));
    menuButton->setText(QStringLiteral("Dokumen&t"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    mnuDokument = new QMenu(menuButton);
    mnuDokument->addActions({actDokumentyMagazynowe, actZmienNumer, actZalacznik});
    menuButton->setMenu(mnuDokument);
    PasekDokumentu->addWidget(menuButton);

    connect(actDodajTowar, &QAction::triggered, this, [this] { AddLine(); });
    connect(actEdytujTowar, &QAction::triggered, this, [this] { EditLine(); });
    connect(actUsunTowar, &QAction::triggered, this, [this] { DeleteLine(); });
    connect(actDokumentyMagazynowe, &QAction::triggered, this, &TDokumentKFZForm::OnWarehouseDocuments);
    connect(actZalacznik, &QAction::triggered, this, &TDokumentKFZForm::OnAttachments);
    connect(actZmienNumer, &QAction::triggered, this, &TDokumentKFZForm::OnChangeNumber);
    // A correction received from a supplier is not printed here.
    for (QAction* a : {btnDrukuj, btnZapiszPDF, btnSendEmail})
        if (a)
            a->setVisible(false);
    // Drops the base window's own reaction to the save button. Without this, one click would run
    // that save as well as the correction's.
    disconnect(btnZapisz, &QAction::triggered, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] {
        // A click that arrives while an operation is still running is ignored, so a save cannot
        // start inside another one.
        if (!OperationRunning)
            SavePurchaseCorrection();
    });
}

// Builds the header panel and its three tabs and puts the panel into the main layout. Nothing
// typed is written from here: the fields' change signals are connected later, by
// bindHeaderHandlers, after the document has been loaded.
void TDokumentKFZForm::buildHeader()
{
    using namespace kel::layout;
    auto* header = new QWidget(MainPanel);
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    header->setProperty("documentPanel", true);
    Grid{
        Span(2, KEL_FIELD(lblTytul).text(QStringLiteral("KOREKTA FAKTURY ZAKUPU")).with([](QLabel* L) {
            QFont f = L->font();
            // A font set in pixels reports a point size of -1, so the title is enlarged in
            // whichever unit the font really has.
            f.setBold(true);
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() + 3);
            else
                f.setPixelSize(QFontInfo(f).pixelSize() + 4);
            L->setFont(f);
        })),
        Align(Qt::AlignRight, "Podatek VAT liczony od cen:"),
        Span(3, KEL_FIELD(rgBrutto).with([this](QWidget* W) {
            auto* row = new QHBoxLayout(W);
            row->setContentsMargins(0, 0, 0, 0);
            rbNetto = new QRadioButton(QStringLiteral("netto"), W);
            rbNetto->setObjectName(QStringLiteral("rbNetto"));
            rbBrutto = new QRadioButton(QStringLiteral("brutto"), W);
            rbBrutto->setObjectName(QStringLiteral("rbBrutto"));
            // The group makes the two buttons exclusive, which is why listening to rbBrutto alone
            // is enough later on.
            auto* group = new QButtonGroup(W);
            group->addButton(rbNetto);
            group->addButton(rbBrutto);
            row->addWidget(rbNetto);
            row->addWidget(rbBrutto);
            row->addStretch(1);
        })),
        br,
        "Kontrahent:",
        Span(5, Row{
                    Stretch(1, KEL_FIELD(edtKontrahent).with([](QLineEdit* E) {
                        E->setReadOnly(true);
                        E->setMinimumWidth(260);
                    })),
                    KEL_FIELD(btnKontrahentWybierz).text(QStringLiteral("...")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Wybierz kontrahenta"));
                    }),
                    KEL_FIELD(btnKontrahentNowy).text(QStringLiteral("+")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Nowy kontrahent"));
                    }),
                }.spacing(2)),
        br,
        "Data:",
        KEL_FIELD(edtData).with(correctionDateEditor),
        Align(Qt::AlignRight, "Data zakupu:"),
        KEL_FIELD(edtDataZakupu).with(correctionDateEditor),
        Align(Qt::AlignRight, "Nr oryginału:"),
        KEL_FIELD(edtNrOrg).with([](QLineEdit* E) {
            E->setMaxLength(25);
            E->setMinimumWidth(140);
        }),
        br,
        "Do faktury:",
        Span(5, KEL_FIELD(edtDoFaktury).with([](QLineEdit* E) { E->setMaxLength(200); })),
        br,
        Span(6, KEL_FIELD(pcNaglowek).with([this](QTabWidget* T) {
            auto* payment = new QWidget(T);
            payment->setObjectName(QStringLiteral("tsPlatnosc"));
            Grid{
                "Zmiana wartości:",
                KEL_FIELD(lblZmianaWartosci).with([](QLabel* L) {
                    QFont bold = L->font();
                    bold.setBold(true);
                    L->setFont(bold);
                }),
                "Waluta:",
                KEL_FIELD(cmbWaluta),
                br,
                "Forma płatności:",
                KEL_FIELD(cmbFormaPlatnosci).with([](QComboBox* C) { C->setMinimumWidth(130); }),
                "Kurs:",
                Row{
                    KEL_FIELD(edtKurs).with([](TDecimalEdit* E) {
                        // The rate is edited with four decimals, so 4.2567 can be entered in full.
                        E->setDecimals(4);
                        E->setIntegerDigits(6);
                        E->setMaximumWidth(75);
                    }),
                    KEL_FIELD(btnGet).text(QStringLiteral(" KŚ")).with([](QToolButton* B) {
                        B->setToolTip(QStringLiteral("Pobierz kurs średni z dnia wystawienia faktury ze strony NBP"));
                        B->setAttribute(Qt::WA_Hover);
                    }),
                    "z dnia:",
                    KEL_FIELD(edtDataKursu).with([](QLineEdit* E) {
                        E->setPlaceholderText(QStringLiteral("rrrr-mm-dd"));
                        E->setMaximumWidth(80);
                        // Limits the characters and the length but not the meaning: 12-3 passes
                        // here, and the field's handler decides whether the text is a real date.
                        E->setValidator(
                            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), E));
                    }),
                }
                    .spacing(2),
                br,
                "Termin płatności:",
                Row{
                    KEL_FIELD(edtTerminPlatnosci).with(correctionDateEditor),
                    Make<QLabel>(QStringLiteral("lblDni")).text(QStringLiteral("dni:")),
                    KEL_FIELD(edtDni).with([](QSpinBox* S) { S->setRange(-9999, 9999); }),
                }
                    .spacing(2),
            }
                .margins(4, 2, 4, 2)
                .columnStretch(3, 1)
                .attachTo(payment);
            T->addTab(payment, QStringLiteral("Płatność"));
            auto* remarks = new QWidget(T);
            remarks->setObjectName(QStringLiteral("tsUwagi"));
            Grid{KEL_FIELD(memUwagi)}.margins(4, 2, 4, 2).attachTo(remarks);
            T->addTab(remarks, QStringLiteral("Uwagi"));
            auto* other = new QWidget(T);
            other->setObjectName(QStringLiteral("tsInne"));
            Grid{"Wystawił:", KEL_FIELD(edtWystawil).with([](QLineEdit* E) { E->setReadOnly(true); }), br,
                 Span(2, Stretch())}
                .margins(4, 2, 4, 2)
                .columnStretch(1, 1)
                .attachTo(other);
            T->addTab(other, QStringLiteral("Inne"));
            T->setMaximumHeight(120);
        })),
    }
        .margins(4)
        .columnStretch(5, 1)
        .attachTo(header);
    // Both casts rely on the layout types: the grid built above and a vertical layout in
    // MainPanel. Changing either layout means changing the cast with it.
    static_cast<QGridLayout*>(header->layout())->setVerticalSpacing(2);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(header);
    // The filter opens the supplier picker when a character is typed into the read-only field, and
    // prepares the rate hint when the mouse enters the button.
    edtKontrahent->installEventFilter(this);
    btnGet->installEventFilter(this);
    connect(btnKontrahentWybierz, &QToolButton::clicked, this, &TDokumentKFZForm::OnPickSupplier);
    connect(btnKontrahentNowy, &QToolButton::clicked, this, &TDokumentKFZForm::OnNewSupplier);
}

// Fills the currency and payment form lists. It has to run before showHeader, which finds the
// stored ids among the items and shows no payment form, or PLN as the currency, for an id that is
// not there.
void TDokumentKFZForm::openLists()
{
    kel::db::Connection& c = *Connection();
    // Read under a savepoint of its own: a failed read leaves the window's
    // transaction usable for the save.
    RunShowingErrorUnderSavepoint([&] {
        // Clearing and refilling a list moves its current index; the blocker keeps those steps
        // silent until the lambda ends.
        const QSignalBlocker b1(cmbWaluta);
        cmbWaluta->clear();
        // The home currency is always the first item, under id -1, even if the table yields no
        // rows. A row with the same id is skipped below, so PLN does not appear twice.
        cmbWaluta->addItem(QStringLiteral("PLN"), -1);
        for (const auto& [id, name] : kel::sales::CurrencyChoices(c))
            if (id.toInt() != -1)
                cmbWaluta->addItem(name, id.toInt());
        const QSignalBlocker b2(cmbFormaPlatnosci);
        cmbFormaPlatnosci->clear();
        for (const auto& [id, name] : kel::sales::PaymentFormChoices(c))
            cmbFormaPlatnosci->addItem(name, id.toInt());
    });
}

// ------------------------------------------------------------------ loading

void TDokumentKFZForm::LoadDocument(int Id)
{
    // Stays set until the last line of the method, so that filling fields neither marks the
    // document as modified nor gets past quiet() into a write.
    Loading = true;
    TBaseDokumentForm::LoadDocument(Id);
    Kind = dkKFZ;
    CreatedIssueId = 0;
    openLists();
    // A correction prepared from an invoice arrives with its id.
    if (DocumentId <= 0)
        insertNewRow();
    // A header row exists by now in both cases, prepared earlier or just inserted. Everything
    // below reads from it, so the header has to be opened before the supplier, the caption and the
    // fields.
    OpenHeader();
    ReloadVatRates();
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, false);
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    // The lines are selected by this parameter, so it has to carry the final id before
    // RefreshLines; a new document gets its id only in insertNewRow.
    QTowary->setParam(QStringLiteral("KFZ_ID"), DocumentId);
    // A new document already holds its number in NumberText, from where insertNewRow wrote it to
    // the row.
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    updateCaption();
    showHeader();
    RefreshLines();
    UpdatePriceColumns();
    Loading = false;
}

// The new correction's row lives in this window's transaction, so that
// closing the window unsaved leaves nothing behind.
void TDokumentKFZForm::insertNewRow()
{
    kel::db::Connection& c = *Connection();
    // The database's time is taken, so a wrong clock on the workstation does not reach the
    // document.
    const QDateTime now = kel::sales::ServerNow(c);
    QVariantMap v;
    v[QStringLiteral("IDX")] = Idx;
    v[QStringLiteral("NR")] = NumberText;
    v[QStringLiteral("DATA")] = now;
    v[QStringLiteral("DATA_ZAKUPU")] = now.date();
    // Due on the day of issue, which the window shows as 0 days until a payment form or a date is
    // chosen.
    v[QStringLiteral("TERMINPLATNOSCI")] = now.date();
    v[QStringLiteral("X_UZYTKOWNIK")] = CurrentUserId;
    v[QStringLiteral("IMIENAZWISKO")] = CurrentUserName;
    // Currency -1 is PLN and goes with a rate of 1; the rate button and the rate date stay
    // disabled for it.
    v[QStringLiteral("X_WALUTA")] = -1;
    v[QStringLiteral("KURSWALUTY")] = 1;
    v[QStringLiteral("SESSION_ID")] = GetSessionId(c);
    // The configured default applies only to a correction started empty. One that arrives with an
    // id skips this method and keeps the mode stored in its row.
    v[QStringLiteral("B_BRUTTO")] = MirtValues.B_VATBRUTTOFZ;
    v[QStringLiteral("B_PRINTED")] = false;
    DocumentId = InsertHeaderRow(QStringLiteral("KFZ"), v);
}

void TDokumentKFZForm::updateCaption()
{
    CaptionText = QStringLiteral("KFZ ") + NumberText;
    setWindowTitle(CaptionText);
    if (CaptionStrip)
        CaptionStrip->SetText(QStringLiteral("KOREKTA FAKTURY ZAKUPU"));
}

// Runs before the window appears, when the document is loaded and the widgets exist. The handlers
// are bound first; the refill that follows is still harmless, because showHeader raises m_showing
// and quiet() then refuses to write.
void TDokumentKFZForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    updateCaption();
    bindHeaderHandlers();
    showHeader();
    // A new correction's row is still uncommitted and may vanish when the window is closed, so
    // attachments are offered only for one that was saved before.
    actZalacznik->setEnabled(!IsNew);
    actZalacznik->setVisible(!IsNew);
    updateActions();
}

void TDokumentKFZForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    // Read under a savepoint of its own, a failure shown once.
    QString address;
    GetCustomerAddressText(CustomerId, *Connection(), address);
    edtKontrahent->setToolTip(address);
    edtKurs->setToolTip(RateHint());
    pcNaglowek->setCurrentIndex(0);
    // From here on the rate fields may write and showHeader may call updateActions. Before this
    // point a lost focus during opening changes nothing.
    WindowReady = true;
    updateActions();
}

void TDokumentKFZForm::EnterViewMode()
{
    // The base call comes first because updateActions reads the mode it switches.
    TBaseDokumentForm::EnterViewMode();
    updateActions();
}

void TDokumentKFZForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    // Selects the first line so that changing and deleting have a row to work on at once.
    if (mdPozycje->rowCount() > 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(0, 0));
    updateActions();
}

int TDokumentKFZForm::CorrectedInvoiceId() const
{
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_FZ")).asInteger() : 0;
}

bool TDokumentKFZForm::GrossSwitchEnabled() const
{
    // The mode decides whether lines are priced net or gross, so it can be switched only while
    // there are no lines and no corrected invoice to follow.
    return !ViewMode && QDokument->isOpen() && mdPozycje->rowCount() == 0 && CorrectedInvoiceId() <= 0;
}

// Sets what can be used from the mode, the lines and the currency. It keeps no state of its own,
// so it may be called after any change, and needs to be after one that affects those three.
void TDokumentKFZForm::updateActions()
{
    const bool live = LinesLive();
    const bool any = mdPozycje->rowCount() > 0;
    const QModelIndex at = GridPozycje->currentIndex();
    // Tells whether the selected line came from the corrected invoice. Such a line can be changed
    // but not deleted; without a selection it counts as a typed one.
    const bool fromInvoice =
        at.isValid() && mdPozycje->Value(at.row(), QStringLiteral("B_Z_FZ")).toBool();
    actDodajTowar->setEnabled(live);
    actEdytujTowar->setEnabled(live && any);
    actUsunTowar->setEnabled(live && any && !fromInvoice);
    rgBrutto->setEnabled(GrossSwitchEnabled());
    const bool edit = !ViewMode && QDokument->isOpen();
    btnKontrahentWybierz->setEnabled(edit);
    btnKontrahentNowy->setEnabled(edit);
    // PLN needs no exchange rate, so fetching one and typing its date are open only for other
    // currencies.
    const bool foreign = currencyId() != -1;
    btnGet->setEnabled(edit && foreign);
    edtDataKursu->setEnabled(edit && foreign);
    actDokumentyMagazynowe->setEnabled(true);
}

// ------------------------------------------------------------------ the supplier

void TDokumentKFZForm::SetCustomer(int Id)
{
    TBaseDokumentForm::SetCustomer(Id);
    // The name is read for CustomerId after the base call has run. The savepoint lets a failed
    // read be shown without spoiling the window's transaction.
    RunShowingErrorUnderSavepoint(
        [&] { edtKontrahent->setText(kel::purchases::SupplierName(*Connection(), CustomerId)); });
}

void TDokumentKFZForm::ApplyCustomerDefaults()
{
    // A correction takes nothing from the supplier: its payment form,
    // currency and gross mode are the corrected invoice's or typed.
    TBaseDokumentForm::ApplyCustomerDefaults();
}

void TDokumentKFZForm::OnPickSupplier()
{
    pickSupplier(QString());
}

// Shared by the button, with an empty filter, and by typing in the supplier field, with the typed
// character. Cancelling or choosing the same supplier leaves the document untouched and
// unmodified.
void TDokumentKFZForm::pickSupplier(const QString& Filter)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    int id = CustomerId;
    if (!ShowSelectKontrahentForm(id, this, Filter, 0) || id <= 0 || id == CustomerId)
        return;
    // The row is written first and the window follows only on success, so a refused write leaves
    // the former supplier on screen and in CustomerId.
    if (!writeHeader(QStringLiteral("X_FIRMA"), id, false))
        return;
    SetCustomer(id);
    RefreshHeader();
}

void TDokumentKFZForm::OnNewSupplier()
{
    if (ViewMode || !QDokument->isOpen())
        return;
    int id = 0;
    if (!ShowEditKlientForm(id, {.Owner = this}) || id <= 0)
        return;
    // As when picking one, the new supplier shows in the window only after the header row has
    // accepted its id.
    if (!writeHeader(QStringLiteral("X_FIRMA"), id, false))
        return;
    SetCustomer(id);
    RefreshHeader();
}

// ------------------------------------------------------------------ overrides

void TDokumentKFZForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    // The number may have changed in the base call, and the window title is built from it.
    updateCaption();
}

void TDokumentKFZForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QTowary;
}

void TDokumentKFZForm::UpdateHeaderView()
{
    CustomerId = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
    showHeader();
}

void TDokumentKFZForm::UpdateLinesView()
{
    // Lines first, then the header read again from the database, so that the value change shown is
    // the one stored at that moment.
    RefreshLines();
    RefreshHeader();
}

QString TDokumentKFZForm::RelatedDocumentsSql() const
{
    return kel::purchases::PurchaseCorrectionRelatedDocumentsSql();
}

// Posts pending header edits, asks for a number and writes it together with its index. A
// correction saved before needs the right to modify purchase documents; a new one can be
// renumbered by whoever is creating it.
void TDokumentKFZForm::OnChangeNumber()
{
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    if (!IsNew && !HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, true))
        return;
    QString number;
    int idx = 0;
    if (!ShowEditZmianaNumeruForm(QDokument->field(QStringLiteral("NR")).asString(), dkKFZ, number, -1, this, idx))
        return;
    QDokument->setValue(QStringLiteral("IDX"), idx);
    QDokument->setValue(QStringLiteral("NR"), number);
    if (!PostHeader())
        return;
    // The members follow only after the row was posted, so the caption cannot show a number the
    // database refused.
    NumberText = number;
    Idx = idx;
    NumberChangedByUser = true;
    updateCaption();
    SetModified(true);
}

void TDokumentKFZForm::OnAttachments()
{
    if (IsNew || DocumentId <= 0)
        return;
    ShowListZalacznikForm(dkKFZ, DocumentId, this, nullptr);
}

void TDokumentKFZForm::OnWarehouseDocuments()
{
    // A link names the correction row: the header goes first.
    if (!ViewMode && QDokument->isOpen() && !PostHeader())
        return;
    // The list's value is whether it may only be viewed.
    if (ShowListWZxKFZForm(DocumentId, Decimal(ViewMode ? 1 : 0), Connection(), this) && !ViewMode)
        SetModified(true);
}

// ------------------------------------------------------------------ showing

bool TDokumentKFZForm::quiet() const
{
    // The gate in front of user edits: it closes while the code itself fills the fields, during
    // loading, in view mode and without an open header. Handlers that write the header rely on it
    // to tell typing from showing.
    return m_showing || Loading || ViewMode || !QDokument->isOpen();
}

int TDokumentKFZForm::currencyId() const
{
    return HeaderCurrencyId();
}

QString TDokumentKFZForm::currencyName() const
{
    // The name comes from the list and not from the database, so openLists has to have run; an id
    // not in the list gives an empty name.
    const int at = cmbWaluta->findData(currencyId());
    return at >= 0 ? cmbWaluta->itemText(at) : QString();
}

bool TDokumentKFZForm::GrossMode() const
{
    return QDokument->isOpen() && QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
}

// Copies the header row into the fields. Setting dates, the day count and the remarks fires their
// change signals, and m_showing makes the handlers ignore these.
void TDokumentKFZForm::showHeader()
{
    if (!QDokument->isOpen())
        return;
    // The earlier value is put back at the end instead of false, so a call made while another is
    // showing does not open the gate too soon.
    const bool was = m_showing;
    m_showing = true;
    const Query& r = *QDokument;
    (GrossMode() ? rbBrutto : rbNetto)->setChecked(true);
    edtData->setDate(r.field(QStringLiteral("DATA")).asDateTime().date());
    edtDataZakupu->setDate(r.field(QStringLiteral("DATA_ZAKUPU")).asDate());
    // Text is set only when it differs, because setting it again would move the cursor of somebody
    // typing in the field.
    if (edtNrOrg->text() != r.field(QStringLiteral("NRORG")).asString())
        edtNrOrg->setText(r.field(QStringLiteral("NRORG")).asString());
    if (edtDoFaktury->text() != r.field(QStringLiteral("DOFAKTURY")).asString())
        edtDoFaktury->setText(r.field(QStringLiteral("DOFAKTURY")).asString());
    const QVariant form = r.field(QStringLiteral("X_FORMAPLATNOSCI")).value();
    // Without a payment form the list shows nothing selected. An id missing from the list ends the
    // same way, since findData returns -1.
    cmbFormaPlatnosci->setCurrentIndex(form.isNull() ? -1 : cmbFormaPlatnosci->findData(form.toInt()));
    edtTerminPlatnosci->setDate(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate());
    // The day count is not read from a column but derived: issued on the 10th and due on the 24th
    // shows 14, and a due date before the issue date shows a negative number.
    edtDni->setValue(int(r.field(QStringLiteral("DATA"))
                             .asDateTime()
                             .date()
                             .daysTo(r.field(QStringLiteral("TERMINPLATNOSCI")).asDate())));
    // A currency that is not in the list gives -1, which is raised to 0 and shows the first item,
    // PLN.
    cmbWaluta->setCurrentIndex(std::max(0, cmbWaluta->findData(currencyId())));
    edtKurs->setValue(r.field(QStringLiteral("KURSWALUTY")).asDecimal());
    const QVariant rateDate = r.field(QStringLiteral("DATAKURSU")).value();
    edtDataKursu->setText(rateDate.isNull()
                              ? QString()
                              : r.field(QStringLiteral("DATAKURSU")).asDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Takes the currency's text from the list, so it must come after the index was set above.
    lblZmianaWartosci->setText(kel::FormatAmount(r.field(QStringLiteral("WARTOSCBRUTTO")).asDecimal(), 2) +
                               QLatin1Char(' ') + cmbWaluta->currentText());
    // Replacing the whole text would throw the cursor to the start and lose the undo history, so
    // equal remarks are left alone.
    if (memUwagi->toPlainText() != r.field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(r.field(QStringLiteral("UWAGI")).asString());
    edtWystawil->setText(r.field(QStringLiteral("IMIENAZWISKO")).asString());
    edtKurs->setToolTip(RateHint());
    if (WindowReady)
        updateActions();
    m_showing = was;
}

QString TDokumentKFZForm::RateHint() const
{
    if (!QDokument->isOpen())
        return QString();
    return RateDateHint(currencyId(), currencyName(), QDokument->field(QStringLiteral("DATAKURSU")).value());
}

void TDokumentKFZForm::RefreshHeader()
{
    RereadHeaderRow();
    showHeader();
}

// ------------------------------------------------------------------ reactions

bool TDokumentKFZForm::writeHeader(const QString& Field, const QVariant& Value, bool Refresh)
{
    // The one path for a single changed header field. False means nothing was written, whether the
    // gate was closed or the post failed, and callers then skip whatever depends on the new value.
    if (quiet())
        return false;
    QDokument->setValue(Field, Value);
    if (!PostHeader())
        return false;
    // Asked for by the currency and the rate, after which lines and header have to be read again.
    // Other fields leave the line values as they are.
    if (Refresh) {
        RefreshLines();
        RefreshHeader();
    }
    SetModified(true);
    return true;
}

// Stores the chosen form, or null for an item without a positive id, then looks up its number of
// days and moves the due date through DaysEntered.
void TDokumentKFZForm::PaymentFormChosen(int FormId)
{
    if (!writeHeader(QStringLiteral("X_FORMAPLATNOSCI"), FormId > 0 ? QVariant(FormId) : QVariant(), false))
        return;
    int days = 0;
    if (!RunShowingErrorUnderSavepoint([&] { days = kel::sales::PaymentFormDays(*Connection(), FormId); }))
        return;
    DaysEntered(days);
}

void TDokumentKFZForm::DaysEntered(int Days)
{
    if (quiet())
        return;
    const QDate date = QDokument->field(QStringLiteral("DATA")).asDateTime().date();
    if (!date.isValid())
        return;
    // Counted from the document date, not from today: the 10th plus 14 days is the 24th.
    const QDate due = date.addDays(Days);
    if (QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDate() != due)
        writeHeader(QStringLiteral("TERMINPLATNOSCI"), due, false);
    // Runs even when the due date did not change, so that the day field agrees with the row after
    // a payment form was chosen.
    showHeader();
}

void TDokumentKFZForm::DueDateEntered(const QDate& Date)
{
    if (!Date.isValid() || !writeHeader(QStringLiteral("TERMINPLATNOSCI"), Date, false))
        return;
    // The shown day count is derived from the due date, so it has to be filled again.
    showHeader();
}

void TDokumentKFZForm::DateEntered(const QDate& Date)
{
    if (quiet() || !Date.isValid())
        return;
    // The column also holds a time of day; only the date is compared and replaced, and the time is
    // carried over below.
    const QDateTime before = QDokument->field(QStringLiteral("DATA")).asDateTime();
    if (before.date() == Date)
        return;
    // The day count stays; the due date moves with the date.
    const qint64 days = before.date().daysTo(QDokument->field(QStringLiteral("TERMINPLATNOSCI")).asDate());
    // Set but not yet posted: the write of DATA below sends both in one step. Moving the date from
    // the 10th to the 12th with 14 days moves the due date from the 24th to the 26th.
    QDokument->setValue(QStringLiteral("TERMINPLATNOSCI"), Date.addDays(days));
    if (!writeHeader(QStringLiteral("DATA"), QDateTime(Date, before.isValid() ? before.time() : QTime(0, 0)), false))
        return;
    // The rates on offer are read again because the document date has changed.
    ReloadVatRates();
    showHeader();
}

void TDokumentKFZForm::GrossEntered(bool Gross)
{
    // A switch that is not allowed is answered by showing the stored mode again, which sets the
    // radio buttons back.
    if (!GrossSwitchEnabled() || Gross == GrossMode()) {
        showHeader();
        return;
    }
    if (writeHeader(QStringLiteral("B_BRUTTO"), Gross, false))
        UpdatePriceColumns();
    showHeader();
}

void TDokumentKFZForm::bindHeaderHandlers()
{
    // The window can be prepared more than once, and a second round of connections would run each
    // handler twice per edit.
    if (m_handlersBound)
        return;
    m_handlersBound = true;
    // The reaction already installed is kept and called after the new one, so whatever it did for
    // a changed field still happens.
    auto modified = QDokument->fieldChanged;
    QDokument->fieldChanged = [this, modified](Query& Q, const QString& Field) {
        if (!Loading && !ViewMode && Field.compare(QLatin1String("X_FIRMA"), Qt::CaseInsensitive) == 0 && IsNew) {
            QString text;
            GetCustomerAddressText(Q.field(QStringLiteral("X_FIRMA")).asInteger(), *Connection(), text);
            edtKontrahent->setToolTip(text);
        }
        if (modified)
            modified(Q, Field);
    };
    // Choosing net switches this button off and so arrives here too, with On false.
    connect(rbBrutto, &QRadioButton::toggled, this, [this](bool On) {
        if (!quiet())
            GrossEntered(On);
    });
    connect(edtData, &QDateEdit::dateChanged, this, [this](const QDate& Value) { DateEntered(Value); });
    connect(edtDataZakupu, &QDateEdit::dateChanged, this,
            [this](const QDate& Value) { writeHeader(QStringLiteral("DATA_ZAKUPU"), Value, false); });
    // The signal comes with Enter and again when the focus leaves, so the text is compared with
    // the row to avoid a second write.
    connect(edtNrOrg, &QLineEdit::editingFinished, this, [this] {
        if (edtNrOrg->text() != QDokument->field(QStringLiteral("NRORG")).asString())
            writeHeader(QStringLiteral("NRORG"), edtNrOrg->text(), false);
    });
    connect(edtDoFaktury, &QLineEdit::editingFinished, this, [this] {
        if (edtDoFaktury->text() != QDokument->field(QStringLiteral("DOFAKTURY")).asString())
            writeHeader(QStringLiteral("DOFAKTURY"), edtDoFaktury->text(), false);
    });
    // Sent only for a choice made by the user, not when showHeader sets the index.
    connect(cmbFormaPlatnosci, &QComboBox::activated, this,
            [this](int Index) { PaymentFormChosen(cmbFormaPlatnosci->itemData(Index).toInt()); });
    connect(edtDni, &QSpinBox::valueChanged, this, [this](int Days) { DaysEntered(Days); });
    connect(edtTerminPlatnosci, &QDateEdit::dateChanged, this, [this](const QDate& Value) { DueDateEntered(Value); });
    connect(cmbWaluta, &QComboBox::activated, this,
            [this](int Index) { writeHeader(QStringLiteral("X_WALUTA"), cmbWaluta->itemData(Index), true); });
    connect(edtKurs, &TDecimalEdit::editingFinished, this, [this] {
        if (quiet() || !WindowReady)
            return;
        const auto rate = edtKurs->value();
        // Leaving the field without a change must not write: a write here reads lines and header
        // again and marks the document as modified.
        if (rate && *rate == QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal())
            return;
        // An emptied field is stored as null rather than as zero.
        writeHeader(QStringLiteral("KURSWALUTY"), rate ? QVariant::fromValue(*rate) : QVariant(), true);
    });
    connect(edtDataKursu, &QLineEdit::editingFinished, this, [this] {
        if (quiet() || !WindowReady || RateDateGuard || currencyId() == -1)
            return;
        const QString text = edtDataKursu->text().trimmed();
        // Emptying the field counts as an edit only if a date is stored. RateDateEntered then
        // clears the date and stores a zero rate.
        if (text.isEmpty()) {
            if (!QDokument->field(QStringLiteral("DATAKURSU")).isNull())
                RateDateEntered(QDate());
            return;
        }
        // A text that is no full date is not stored, and the date already in the row is not looked
        // up again.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid() || d == QDokument->field(QStringLiteral("DATAKURSU")).asDate())
            return;
        RateDateEntered(d);
    });
    connect(btnGet, &QToolButton::clicked, this, [this] { FetchExchangeRate(); });
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (quiet())
            return;
        // Comes with each keystroke, so the text is only put into the row buffer; it reaches the
        // database with the next post of the header.
        QDokument->setValue(QStringLiteral("UWAGI"), memUwagi->toPlainText());
        SetModified(true);
    });
}

// ------------------------------------------------------------------ rates

void TDokumentKFZForm::storeRate(const Decimal& Rate, const QVariant& Date)
{
    // While this is set, the rate date field's handler and RateDateEntered do nothing, so showing
    // the new values cannot start another lookup.
    RateDateGuard = true;
    // Rate and date go out in a single post, so the row does not hold a new rate beside an old
    // date.
    QDokument->setValue(QStringLiteral("KURSWALUTY"), QVariant::fromValue(Rate));
    QDokument->setValue(QStringLiteral("DATAKURSU"), Date);
    if (PostHeader()) {
        SetModified(true);
        RefreshHeader();
    }
    RateDateGuard = false;
}

void TDokumentKFZForm::FetchExchangeRate()
{
    if (ViewMode || !QDokument->isOpen() || currencyId() == -1)
        return;
    const TNbpProxyForDownload proxy;
    // The day to ask for follows from the setting for purchases and the document's date, not from
    // today.
    const QDate day = GetNbpRateDate(MirtValues.KURSY_WALUT_ZAKUPU, QDokument->field(QStringLiteral("DATA")).asDateTime().date());
    Decimal rate;
    QDateTime used;
    bool found = false;
    {
        // The inner block ends the wait cursor once the search is over, before anything is stored
        // or shown.
        TWaitCursor wait;
        found = FindNbpRateBackwards(14, currencyName(), false, QDateTime(day, QTime(0, 0)), rate, used);
    }
    if (!found) {
        edtKurs->setToolTip(QString());
        return;
    }
    // Stores the date of the rate that was found, which can be earlier than the day asked for
    // because the search goes backwards.
    storeRate(rate, used.date());
    edtKurs->setToolTip(RateHint());
}

// Looks up the rate for exactly the typed date, without going back to an earlier one as the button
// does. An invalid date means the field was emptied and skips the lookup.
void TDokumentKFZForm::RateDateEntered(const QDate& Date)
{
    if (ViewMode || !QDokument->isOpen() || currencyId() == -1 || RateDateGuard)
        return;
    Decimal rate;
    bool found = false;
    if (Date.isValid()) {
        const TNbpProxyForDownload proxy;
        try {
            TWaitCursor wait;
            found = GetNbpRateForDate(currencyName(), Date, rate);
        } catch (const kel::KelException& e) {
            // After the message the method goes on as if no rate had been found.
            ShowError(e.message(), this);
        }
    }
    // Without a rate the typed date is kept and the rate becomes zero, so the former rate does not
    // stay beside a date it does not belong to.
    storeRate(found ? rate : Decimal(), Date.isValid() ? QVariant(Date) : QVariant());
    edtKurs->setToolTip(found ? RateHint() : QString());
}

// ------------------------------------------------------------------ keys and hover

bool TDokumentKFZForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The hint is worked out when the mouse arrives, not in advance, and the event still goes on
    // to the base window.
    if (Watched == btnGet && Event->type() == QEvent::Enter)
        SetNbpRateHint(MirtValues.KURSY_WALUT_ZAKUPU, btnGet);
    if (Watched == edtKontrahent && Event->type() == QEvent::KeyPress && !ViewMode) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // A typed character opens the picker with it as the filter.
        const QString text = key->text();
        // Enter, Tab and Escape also produce text, with codes below 32, and must keep their usual
        // effect; combinations with Ctrl or Alt are left to the shortcuts.
        if (!text.isEmpty() && text.at(0).unicode() > 31 && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            pickSupplier(text);
            // The key is used up here, as its character already went to the picker.
            return true;
        }
    }
    if (Watched == GridPozycje && Event->type() == QEvent::KeyPress) {
        // Lines are deleted only through "Usuń pozycję" and its question.
        if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete)
            return true;
    }
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------ registration

void RegisterPurchaseCorrectionWindows()
{
    // The factory only constructs the form from its inputs. Loading a document and preparing the
    // window to be shown are separate steps after it.
    RegisterDocumentWindow(dwtKFZ, [](const TDocumentWindowInputs& In) { return new TDokumentKFZForm(In); });
}
