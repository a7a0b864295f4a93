/*
 * Runs the life of a purchase invoice window: it wires the queries, loads or inserts the invoice
 * row, switches between viewing and editing, and hands header actions to the purchase functions.
 * Changes to line fields pass through query callbacks that raise the flags the save reads, and
 * those callbacks stay silent while Loading or ViewMode is set. An action that alters the invoice
 * usually posts the pending header first, calls a function on the window's connection, and ends in
 * takeActionChange, which reads everything again and marks the window modified. LoadDocument has
 * to run before PrepareShow and FormShow, because these work on the opened header row.
 */
#include "documents/purchases/DokumentFZ.h"
#include "documents/purchases/DokumentFZW.h"
#include "documents/purchases/PurchaseInvoice.h"
#include "documents/purchases/PurchaseInvoiceActions.h"
#include "documents/purchases/PurchaseSaveDialogs.h"
#include "documents/purchases/PurchaseQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/lines/BarcodeScanner.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/InvoiceGrid.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/MirtLaunchers.h"
#include "ui/print/MemoLaunchers.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

using kel::db::DbError;
using kel::db::Query;

// ------------------------------------------------------------------ creation

TDokumentFZForm::TDokumentFZForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    setObjectName(QStringLiteral("DokumentFZForm"));
    Params = In.Params;
    Kind = dkFZ;
    NumberingTable = QStringLiteral("FZ");
    SessionTable = QStringLiteral("FZ");
    CustomerField = QStringLiteral("X_FIRMA");
    SetHeaderQuery(kel::purchases::PurchaseInvoiceHeaderSql(), QStringLiteral("FZ"));

    QTowary = CreateQuery(kel::purchases::PurchaseInvoiceLinesSql());
    QTowary->setUpdateTable(QStringLiteral("FZ_X_POZYCJA"));
    // An inserted line that names no invoice gets this window's. DocumentId is read when the line
    // is posted, not when the callback is set, so it works although the constructor runs before
    // LoadDocument has an id.
    QTowary->beforePost = [this](Query& Q) {
        if (Q.state() == Query::State::Insert && Q.field(QStringLiteral("X_FZ")).isNull())
            Q.setValue(QStringLiteral("X_FZ"), DocumentId);
    };
    // Sorts a changed column into the flag the save will ask for: CENANETTO raises PriceChanged,
    // ILOSC raises QuantityChanged, CLO_STAWKA raises CustomsChanged. A column outside these
    // groups, such as TRESC, raises none of them but still marks the window modified.
    QTowary->fieldChanged = [this](Query&, const QString& Field) {
        if (Loading || ViewMode)
            return;
        const QString f = Field.toUpper();
        if (f == QLatin1String("CENANETTO") || f == QLatin1String("CENABRUTTO") || f == QLatin1String("X_RABAT") ||
            f == QLatin1String("X_VAT"))
            PriceChanged = true;
        else if (f == QLatin1String("ILOSC"))
            QuantityChanged = true;
        else if (f == QLatin1String("CLO_STAWKA"))
            CustomsChanged = true;
        SetModified(true);
    };
    // LinesChanged tells that a stored invoice got different lines, so posting a line of a new
    // invoice leaves it off.
    QTowary->afterPost = [this](Query&) {
        if (!IsNew)
            LinesChanged = true;
    };
    AddDocumentQuery(QTowary);
    QDokumentXOpakowanie = CreateQuery(kel::purchases::InvoicePackagingSql());
    QDokumentXOpakowanie->setUpdateTable(QStringLiteral("DOKUMENT_X_OPAKOWANIE"));
    AddDocumentQuery(QDokumentXOpakowanie);
    QVat = CreateQuery(kel::purchases::PurchaseInvoiceVatRatesSql());

    WorkDocumentHeaderColumns = {
        QStringLiteral("X_FIRMA"),         QStringLiteral("NRORG"),      QStringLiteral("DATAWYSTAWIENIA"),
        QStringLiteral("DATA_ZOBOWIAZANIA"), QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("X_FORMAPLATNOSCI"),
        QStringLiteral("X_WALUTA"),        QStringLiteral("KURSWALUTY"), QStringLiteral("DATAKURSU"),
        QStringLiteral("X_RABAT"),         QStringLiteral("B_BRUTTO"),   QStringLiteral("CLO"),
        QStringLiteral("B_FK"),            QStringLiteral("ODEBRAL"),    QStringLiteral("UWAGI")};
    WorkDocumentLineColumns = {QStringLiteral("LP"),         QStringLiteral("X_TOWAR"),    QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("X_VAT"),      QStringLiteral("ILOSC"),      QStringLiteral("CENANETTO"),
                               QStringLiteral("CENABRUTTO"), QStringLiteral("X_RABAT"),    QStringLiteral("TRESC"),
                               QStringLiteral("CLO_STAWKA"), QStringLiteral("DATA_WAZNOSCI")};

    // The actions come first because buildHeader puts actWybierzDostawce into the supplier
    // button's menu.
    buildActions();
    connectSaveActions();
    buildHeader();
    buildLines();
    resize(820, 600);
}

TDokumentFZForm::~TDokumentFZForm()
{
    // The pointer starts as null, hence the test. LoadDocument calls the matching Load.
    if (DocumentScanner)
        DocumentScanner->Save();
}

// ------------------------------------------------------------------ loading

void TDokumentFZForm::LoadDocument(int Id)
{
    // Stays on until the end of the load, so that filling rows and editors neither raises change
    // flags nor writes the header back. ApplyCustomerDefaults looks at it too.
    Loading = true;
    TBaseDokumentForm::LoadDocument(Id);
    Kind = dkFZ;
    if (IsNew)
        actDrukujZob->setEnabled(false);
    LinesChanged = CustomsChanged = QuantityChanged = PriceChanged = false;
    CreatedReceiptId = 0;
    // The combos must be filled before showHeader, which finds the currency, payment form and
    // discount of the row by item data.
    openLists();
    // From here DocumentId names a real row for a new invoice too, so the header query and the
    // line parameters below need no special case.
    if (DocumentId <= 0)
        insertNewRow();
    OpenHeader();
    ReloadVatRates();
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, false);
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    Printed = QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    // RefreshLines below opens both.
    QTowary->setParam(QStringLiteral("FZ_ID"), DocumentId);
    QDokumentXOpakowanie->setParam(QStringLiteral("X_FZ"), DocumentId);
    // A stored invoice takes its number from its row. A new one already had NumberText when
    // insertNewRow wrote the row.
    if (!IsNew)
        NumberText = QDokument->field(QStringLiteral("NR")).asString();
    // A saved invoice without a receipt keeps its lines open to change; a
    // new one, or one whose goods were received, only with the right to
    // modify purchase documents.
    if (!IsNew && !kel::purchases::PurchaseInvoiceHasReceipt(*Connection(), DocumentId)) {
        HasReceipt = false;
    } else {
        HasReceipt = true;
        if (!ModifyAllowed)
            lockLines();
    }
    DocumentScanner->Load(true);
    btnWczytajZKolektora->setVisible(ReadSettingBool(QStringLiteral("ELZABKOL"), false));
    updateCaption();
    showHeader();
    RefreshLines();
    // Switched off last: a field changed after this counts as the user's change.
    Loading = false;
}

// A new invoice's row is inserted inside this window's transaction, so
// that closing the window unsaved leaves nothing behind.
void TDokumentFZForm::insertNewRow()
{
    kel::purchases::TNewPurchaseInvoiceSettings s;
    s.Idx = Idx;
    s.Number = NumberText;
    s.UserId = CurrentUserId;
    s.UserName = CurrentUserName;
    s.Currency = MirtValues.X_WALUTA;
    s.GrossPrices = MirtValues.B_VATBRUTTOFZ;
    DocumentId = InsertHeaderRow(QStringLiteral("FZ"), kel::purchases::NewPurchaseInvoiceRow(*Connection(), s));
}

// Can be repeated without harm. PrepareShow and EnterEditMode call it again after their base class
// steps, so that the lock holds whatever those steps did to the controls.
void TDokumentFZForm::lockLines()
{
    LinesLocked = true;
    QTowary->setLive(false);
    for (QAction* a : {actDodajPozycje, actEdytujPozycje, actUsunPozycje, btnOdloz})
        a->setEnabled(false);
    GridPozycje->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// With NumberText "15" the window title becomes "FZ 15". The strip has a fixed text and may be
// absent. Callers run this after each change of NumberText.
void TDokumentFZForm::updateCaption()
{
    CaptionText = QStringLiteral("FZ ") + NumberText;
    setWindowTitle(CaptionText);
    if (CaptionStrip)
        CaptionStrip->SetText(QStringLiteral("FAKTURA ZAKUPU"));
}

// The header is shown again after the handlers are bound. That writes nothing, because showHeader
// sets m_showing and the handlers check it through quiet().
void TDokumentFZForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    updateCaption();
    // The handlers come now: filling the editors while loading is no change.
    bindHeaderHandlers();
    showHeader();
    // Attachments are offered for a stored invoice only.
    actZalacznik->setEnabled(!IsNew);
    actZalacznik->setVisible(!IsNew);
    if (LinesLocked)
        lockLines();
    updateActions();
}

void TDokumentFZForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    edtKontrahent->setToolTip(QDokument->field(QStringLiteral("SPRZEDAWCA_OPIS")).asString());
    edtKurs->setToolTip(RateHint());
    btnGetKC->setVisible(kel::sales::CustomsRateLibraryPresent());
    pcNaglowek->setCurrentIndex(0);
    {
        // Blocked, so that resetting the check mark does not run what is connected to the action.
        const QSignalBlocker block(actAllVat);
        actAllVat->setChecked(false);
    }
    actAllVat->setEnabled(true);
    // From here showHeader also updates the actions, and the rate and discount editors start to
    // react. The call below catches up on the updates skipped until now.
    WindowReady = true;
    updateActions();
}

void TDokumentFZForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    // Comes after the base class call because the enabled states depend on ViewMode.
    updateActions();
}

void TDokumentFZForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    if (LinesLocked)
        lockLines();
    // Gives the grid a current line before updateActions counts the selected ones.
    if (mdPozycje->rowCount() > 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(0, 0));
    updateActions();
}

// Sets the enabled state of line and header actions from the current state alone, so it can be
// called at any time after a change. With two lines selected, for example, deleting and the group
// update stay available, but editing needs exactly one line.
void TDokumentFZForm::updateActions()
{
    const bool live = LinesLive();
    const bool any = mdPozycje->rowCount() > 0;
    const bool one = SelectedLineIds().size() == 1;
    actDodajPozycje->setEnabled(live);
    actUsunPozycje->setEnabled(live && any);
    actEdytujPozycje->setEnabled(live && any && one);
    actCenyHurtem->setEnabled(live && any);
    actUzupelnijBrakujaceStawkiCelne->setEnabled(live && any);
    btnOdloz->setEnabled(!ViewMode && !LinesLocked);
    const bool edit = !ViewMode && QDokument->isOpen();
    actWybierzDostawce->setEnabled(edit);
    btnKontrahentWybierz->setEnabled(edit);
    btnKontrahentNowy->setEnabled(edit);
    // -1 is the home currency, as openLists stores it for PLN. It has no rate to fetch or date.
    const bool foreign = currencyId() != -1;
    btnGet->setEnabled(edit && foreign);
    btnGetKC->setEnabled(edit && foreign);
    edtDataKursu->setEnabled(edit && foreign);
    actOpakowanieUsun->setEnabled(edit && mdOpakowania->rowCount() > 0);
    actOpakowanieDodaj->setEnabled(edit);
}

// ------------------------------------------------------------------ the supplier

void TDokumentFZForm::SetCustomer(int Id)
{
    // The base class call sets CustomerId, which the name lookup uses. The lookup runs under a
    // savepoint, so a failed read is shown and the window's transaction can go on.
    TBaseDokumentForm::SetCustomer(Id);
    RunShowingErrorUnderSavepoint(
        [&] { edtKontrahent->setText(kel::purchases::SupplierName(*Connection(), CustomerId)); });
}

// Fills payment form, due date and currency from the supplier, for a new invoice only: a stored
// one keeps the terms it was saved with. Without a supplier, or when the defaults cannot be read,
// the header stays as it is.
void TDokumentFZForm::ApplyCustomerDefaults()
{
    TBaseDokumentForm::ApplyCustomerDefaults();
    if (!IsNew || ViewMode || !QDokument->isOpen() || CustomerId <= 0)
        return;
    kel::purchases::TSupplierDefaultsInput in;
    in.SupplierId = CustomerId;
    in.DocumentId = DocumentId;
    in.IssueDate = QDokument->field(QStringLiteral("DATAWYSTAWIENIA")).asDate();
    in.CompanyPaymentForm = MirtValues.X_FORMAPLATNOSCI;
    kel::purchases::TSupplierDefaults d;
    if (!RunShowingErrorUnderSavepoint([&] { d = kel::purchases::SupplierDefaults(*Connection(), in); }))
        return;
    // While the window loads these are the invoice's own values.
    std::optional<Query::SilentChanges> silent;
    // Lives to the end of the method, so it covers the assignments, the post and the refresh
    // below.
    if (Loading)
        silent.emplace(*QDokument);
    // A default the supplier does not have leaves the present value in place.
    if (d.PaymentForm)
        QDokument->setValue(QStringLiteral("X_FORMAPLATNOSCI"), *d.PaymentForm);
    if (d.DueDate)
        QDokument->setValue(QStringLiteral("TERMINPLATNOSCI"), *d.DueDate);
    // Written only when different, since a change of X_WALUTA makes headerFieldChanged count
    // prices and customs as changed.
    if (QDokument->field(QStringLiteral("X_WALUTA")).asInteger() != d.Currency)
        QDokument->setValue(QStringLiteral("X_WALUTA"), d.Currency);
    // In Browse state nothing above was assigned, so there is nothing to post. After a refused
    // post the row is not read again.
    if (QDokument->state() != Query::State::Browse && PostHeader())
        QDokument->refresh();
    showHeader();
}

// ------------------------------------------------------------------ overrides

void TDokumentFZForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    updateCaption();
}

// The caller gets the window's own queries, so what it writes there passes through their
// callbacks.
void TDokumentFZForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QTowary;
}

void TDokumentFZForm::UpdateHeaderView()
{
    CustomerId = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
    showHeader();
}

// Counts the quantities as changed whatever was done to the lines. Renumbering runs as a line
// operation, so a refusal is undone whole, and lines and header are read again in either case.
void TDokumentFZForm::UpdateLinesView()
{
    QuantityChanged = true;
    RunLineOperation([this] { kel::purchases::RenumberPurchaseLines(*Connection(), DocumentId); });
}

QString TDokumentFZForm::RelatedDocumentsSql() const
{
    return kel::purchases::PurchaseInvoiceRelatedDocumentsSql();
}

// ------------------------------------------------------------------ header actions

void TDokumentFZForm::OnHeaderActionPickSupplier()
{
    pickSupplier(QString());
}

void TDokumentFZForm::pickSupplier(const QString& Filter)
{
    if (ViewMode || !QDokument->isOpen())
        return;
    // The picker starts on the present supplier. Cancelling, an empty choice and choosing the same
    // supplier again all end here without marking the invoice modified.
    int id = CustomerId;
    if (!ShowSelectKontrahentForm(id, this, Filter, 0) || id <= 0 || id == CustomerId)
        return;
    SetCustomer(id);
    RefreshHeader();
    SetModified(true);
}

void TDokumentFZForm::OnHeaderActionNewSupplier()
{
    if (ViewMode || !QDokument->isOpen())
        return;
    int id = 0;
    if (!ShowEditKlientForm(id, {.Owner = this}) || id <= 0)
        return;
    SetCustomer(id);
    RefreshHeader();
    SetModified(true);
}

void TDokumentFZForm::OnHeaderActionChangeNumber()
{
    // Posts pending header edits first, because the number is changed through the header query
    // itself.
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    const std::optional<kel::purchases::TInvoiceNumber> changed =
        kel::purchases::ChangeInvoiceNumber(this, *Connection(), *QDokument, IsNew);
    if (!changed)
        return;
    NumberText = changed->Number;
    Idx = changed->Idx;
    // Records that the number was set by hand. NumberText and Idx are taken over together, so both
    // describe the same number.
    NumberChangedByUser = true;
    updateCaption();
    SetModified(true);
}

void TDokumentFZForm::OnHeaderActionBuyerText()
{
    // The text is stored in the invoice row: the header goes first.
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    if (kel::purchases::EditBuyerText(this, *Connection(), DocumentId))
        takeActionChange();
}

void TDokumentFZForm::OnHeaderActionSellerText()
{
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    if (kel::purchases::EditSellerText(this, *Connection(), DocumentId, CustomerId)) {
        takeActionChange();
        // showHeader does not touch this hint, so it is set here, after takeActionChange has read
        // the new text into the row.
        edtKontrahent->setToolTip(QDokument->field(QStringLiteral("SPRZEDAWCA_OPIS")).asString());
    }
}

void TDokumentFZForm::OnHeaderActionPrintPayable()
{
    // Printing is allowed in view mode as well, so only an open header is required.
    if (!QDokument->isOpen())
        return;
    if (!PayablePrintPanel)
        PayablePrintPanel = new kel::documents::TDocumentPrintPanel(this);
    kel::purchases::PrintInvoicePayable(this, *Connection(), DocumentId, PayablePrintPanel);
}

void TDokumentFZForm::OnHeaderActionOpenInternalInvoice()
{
    // View mode has nothing pending, so the post is skipped there and the invoice is just opened.
    if (!QDokument->isOpen() || (!ViewMode && !PostHeader()))
        return;
    // A new internal invoice is made on a transaction of its own from what
    // the database holds: an invoice this window has not saved, or has
    // changed since, is saved first (or nothing is made).
    if (!ViewMode && (IsNew || Modified) && HasRight(CurrentUserId, Right::CreatePurchaseDocuments, false) &&
        !kel::purchases::HasInternalInvoice(this, *Connection(), DocumentId)) {
        if (!AskQuestion(kel::purchases::InternalInvoiceNeedsSavedInvoiceQuestion(), this, true, QStringLiteral("Kel")))
            return;
        SaveDocument();
        // SaveDocument returns nothing; SaveSucceeded carries its outcome.
        if (!SaveSucceeded)
            return;
    }
    kel::purchases::OpenInternalInvoice(this, *Connection(), DocumentId);
}

void TDokumentFZForm::OnHeaderActionDeleteInternalInvoice()
{
    if (!QDokument->isOpen())
        return;
    if (kel::purchases::DeleteInternalInvoice(this, *Connection(), DocumentId,
                                              QDokument->field(QStringLiteral("NRORG")).asString()))
        takeActionChange();
}

void TDokumentFZForm::OnHeaderActionLinkSalespeople()
{
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    if (kel::purchases::LinkSalespeople(this, *Connection(), DocumentId))
        takeActionChange();
}

void TDokumentFZForm::OnHeaderActionAddPackaging()
{
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    if (kel::purchases::AddPackaging(this, *Connection(), DocumentId))
        takeActionChange();
}

void TDokumentFZForm::OnHeaderActionDeletePackaging()
{
    if (ViewMode || !QDokument->isOpen())
        return;
    const int row = GridOpakowania->currentIndex().row();
    // The row is -1 when the grid has no current row.
    if (row < 0 || row >= mdOpakowania->rowCount())
        return;
    // Id and name are copied from the model before the deletion, since takeActionChange reads the
    // invoice again afterwards.
    const int rowId = mdOpakowania->Value(row, QStringLiteral("ID")).toInt();
    const QString name = mdOpakowania->Value(row, QStringLiteral("OPAKOWANIE")).toString();
    if (kel::purchases::DeletePackaging(this, *Connection(), DocumentId, rowId, name))
        takeActionChange();
}

void TDokumentFZForm::OnHeaderActionAttachments()
{
    kel::purchases::ShowAttachments(this, DocumentId, IsNew);
}

void TDokumentFZForm::OnHeaderActionRelatedDocuments()
{
    // A link names the invoice row: the header goes first.
    if (!ViewMode && QDokument->isOpen() && !PostHeader())
        return;
    if (kel::purchases::ShowWarehouseDocuments(this, *Connection(), DocumentId, ViewMode))
        takeActionChange();
}

// An action changed the invoice in the window's transaction: show it and
// count it as a change of the document.
void TDokumentFZForm::takeActionChange()
{
    RefreshHeader();
    RefreshLines();
    SetModified(true);
}

// ------------------------------------------------------------------ registration

void RegisterPurchaseWindows()
{
    // The factory makes a new window at each call, on the owner and connection given in its
    // inputs.
    RegisterDocumentWindow(dwtFZ, [](const TDocumentWindowInputs& In) { return new TDokumentFZForm(In); });
    RegisterFZWAndNKWindows();
}
