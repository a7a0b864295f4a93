/*
 * Runs the editing window for a row of FS, which can be a receipt, a pro forma, an advance invoice
 * or an ordinary invoice. LoadDocument settles the variant, inserts a row if there is none yet,
 * and only then opens the header and the lines by DocumentId; FormShow finishes what needs a ready
 * window. Line changes go through RunLineOperation, which re-reads the rows afterwards because the
 * database computes amounts. The header panel is a separate object that reaches back through
 * THeaderHost. Loading, WindowReady, ViewMode and LinesLocked are shared flags that decide which
 * reactions and edits are let through.
 */
#include "documents/sales/DokumentFS.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/InvoiceSave.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/ReceiptPrint.h"
#include "documents/sales/SalesDocumentWindows.h"
#include "documents/sales/SalesQueries.h"

#include "core/DrukarkiGlobals.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/lines/ItemEditors.h"
#include "documents/pickers/SalesPicker.h"
#include "documents/stock/CostLots.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/InputDialogs.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtLaunchers.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;
using kel::sales::TInvoiceLines;

// Returns a reference to one shared function object, so assigning to it replaces the dialog for
// all later callers. The default writes Number and Idx only after the user accepted; a cancelled
// dialog returns false before either assignment.
TNumberChangeDialog& NumberChangeDialog()
{
    static TNumberChangeDialog dialog = [](QWidget* Owner, int Kind, int Subtype, QString& Number, int& Idx) {
        QString typed;
        int index = 0;
        if (!ShowEditZmianaNumeruForm(Number, Kind, typed, Subtype, Owner, index))
            return false;
        Number = typed;
        Idx = index;
        return true;
    };
    return dialog;
}

// What the header panel asks of this window.
class TDokumentFSForm::THeaderHost : public TInvoiceHeaderHost {
public:
    explicit THeaderHost(TDokumentFSForm& Window)
        : w(Window)
    {
    }
    TBaseDokumentForm& HeaderWindow() override { return w; }
    bool HeaderLoading() const override { return w.Loading; }
    bool HeaderReady() const override { return w.WindowReady; }
    bool LinesOpen() const override { return w.QPozycje->isOpen(); }
    bool LinesEditable() const override { return w.LinesLive(); }
    bool GrossPrices() const override { return w.GrossMode(); }
    void RefreshLines() override { w.RefreshLines(); }
    void RefreshHeader() override { w.RefreshHeader(); }
    // Changes the header panel makes to the lines take the same savepoint and re-reading as those
    // made from the grid.
    bool RunLinesChange(const std::function<void()>& Change) override { return w.RunLineOperation(Change); }
    void LinesChangedByHeader() override { w.LinesChanged = true; }
    void AmountsChangedByHeader() override { w.AmountsChanged = true; }
    void IssuerChangedByHeader() override { w.IssuerChanged = true; }
    // The kinds of sale date are looked up by the issue date, so a new one may change the list.
    void IssueDateChanged() override { w.RefreshSaleDateKinds(); }
    void SaleDateChanged() override
    {
        // The list of VAT rates depends on the sale date. An action that is not there yet counts
        // as unchecked.
        w.RefreshVatList(w.actPokazWszystkieStawki && w.actPokazWszystkieStawki->isChecked());
    }

private:
    TDokumentFSForm& w;
};

// ------------------------------------------------------------------ creation

TDokumentFSForm::TDokumentFSForm(const TDocumentWindowInputs& In)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
    , m_headerHost(std::make_unique<THeaderHost>(*this))
{
    setObjectName(QStringLiteral("DokumentFSForm"));
    Params = In.Params;
    Kind = dkFS;
    SessionTable = QStringLiteral("FS");
    CustomerField = QStringLiteral("X_FIRMA");
    SetHeaderQuery(kel::sales::InvoiceHeaderSql(), QStringLiteral("FS"));

    QPozycje = CreateQuery(kel::sales::InvoiceLinesSql());
    QPozycje->setUpdateTable(QStringLiteral("FS_X_POZYCJA"));
    AddDocumentQuery(QPozycje);
    QPozycjeDodatkowe = CreateQuery(kel::sales::InvoiceExtraLinesSql());
    QPozycjeDodatkowe->setUpdateTable(QStringLiteral("FS_X_POZYCJADODATKOWA"));
    // A row typed into the extra lines has no document yet and gets it at posting. DocumentId is
    // read at that moment through this; at construction time the document is not loaded. A row
    // that already names its document is left alone.
    QPozycjeDodatkowe->beforePost = [this](Query& Q) {
        if (Q.state() == Query::State::Insert && (!Q.hasField(QStringLiteral("X_FS")) || Q.field(QStringLiteral("X_FS")).isNull()))
            Q.setValue(QStringLiteral("X_FS"), DocumentId);
    };
    AddDocumentQuery(QPozycjeDodatkowe);
    QDokumentXOpakowanie = CreateQuery(kel::sales::InvoicePackagingSql());
    QDokumentXOpakowanie->setUpdateTable(QStringLiteral("DOKUMENT_X_OPAKOWANIE"));
    AddDocumentQuery(QDokumentXOpakowanie);
    QOpakowanie = CreateQuery(kel::sales::PackagingKindsSql());
    // The rates valid on the sale date, and always those the lines use.
    QVat = CreateQuery(kel::sales::InvoiceVatRatesSql());
    QFakturaData = CreateQuery(kel::sales::InvoiceDateKindsSql());

    // What a user types, the only columns a work-document file may set.
    WorkDocumentHeaderColumns = {
        QStringLiteral("X_FIRMA"),         QStringLiteral("DATASPRZEDAZY"),   QStringLiteral("X_FORMAPLATNOSCI"),
        QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("B_BRUTTO"),        QStringLiteral("X_WALUTA"),
        QStringLiteral("KURSWALUTY"),      QStringLiteral("DATAKURSU"),       QStringLiteral("X_RABAT"),
        QStringLiteral("X_KONTOBANKOWE"),  QStringLiteral("ODEBRAL"),         QStringLiteral("NRZAMOWIENIA"),
        QStringLiteral("X_ODBIORCA"),      QStringLiteral("X_PLATNIK"),       QStringLiteral("UWAGI"),
        QStringLiteral("UWAGIWYSTAWCY"),   QStringLiteral("UWAGI_EKSPORT"),   QStringLiteral("X_FS_OZNACZENIE"),
        QStringLiteral("X_FS_DATA")};
    WorkDocumentLineColumns = {QStringLiteral("LP"),        QStringLiteral("X_TOWAR"),    QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("X_VAT"),     QStringLiteral("ILOSC"),      QStringLiteral("CENANETTO"),
                               QStringLiteral("CENABRUTTO"), QStringLiteral("X_RABAT"),   QStringLiteral("TRESC"),
                               QStringLiteral("X_MAGAZYN"), QStringLiteral("KODKRESKOWY")};

    m_header = new TInvoiceHeaderPanel(*m_headerHost, MainPanel);
    buildControls();
    Scanner = new kel::lines::TScannerInput(this, GridPozycje, 300);
    Scanner->Exempt(edtIloscCzytnik);
    Scanner->Capture.OnCode = [this](const QString& Code) { return AddLineByBarcode(Code); };
    buildActions();
    buildPrintActions();
    // The foot takes pcUwagi and the parent of lblWygenerowano, so both must have been built by
    // now. Moving this above buildControls or the panel's creation breaks the constructor.
    m_header->AttachFoot(pcUwagi, lblWygenerowano->parentWidget());
    // The header's pages take the height the lines grid could spare.
    GridPozycje->setMinimumHeight(120);
    GridPozycje->addAction(m_header->actKalkulatorWalut);
    // The price information replaces the placeholder the lines' menu had.
    disconnect(actCenySprzedazy, nullptr, this, nullptr);
    connect(actCenySprzedazy, &QAction::triggered, this, [this] { ShowLinePrices(); });
    resize(780, 556);
}

// Keeps the two check marks for the next window; showState reads them back under the same keys.
// They are written however the document was closed, saved or not, since they belong to the user
// and not to the document.
TDokumentFSForm::~TDokumentFSForm()
{
    WriteSettingBool(QStringLiteral("SORTPOFS"), actSortuj->isChecked());
    WriteSettingBool(QStringLiteral("CZYTKOD"), actCzytnik->isChecked());
}

// ------------------------------------------------------------------ loading

void TDokumentFSForm::LoadDocument(int Id)
{
    // At most one of the three flags is set here, and none of them means an ordinary invoice. They
    // hold only what the window was opened as; for an existing document readVariantOfRow looks at
    // the row next.
    const int variant = Params.value(0).toInt();
    IsReceipt = variant == dwtParagon;
    IsProForma = variant == FSModeProForma;
    IsAdvance = variant == FSModeAdvance;
    Kind = dkFS;
    TBaseDokumentForm::LoadDocument(Id);
    SetProFormaConversionEnabled(IsProForma && !IsNew);
    // An existing document is what its row says, whatever it was opened as.
    if (Id > 0 && !IsNew)
        readVariantOfRow(Id);
    // Titles and the numbering table follow from the flags, so this waits until the row has been
    // consulted.
    applyVariant();
    // Must be known before lockLinesIfRefused, which reads it.
    ModifyAllowed = HasRight(CurrentUserId, Right::ModifySalesDocuments, false);
    openLists();
    lockLinesIfRefused(Id);
    // Id 0 means there is no row at all. A new document with an Id was already inserted elsewhere,
    // for example by a generator, and is only opened here.
    if (IsNew && Id == 0) {
        insertNewRow();
    } else if (IsNew && Id > 0 && IsProForma && kel::sales::ProFormaIndex(*Connection(), Id) == 0) {
        // A pro forma another document was turned into comes unnumbered:
        // it takes its number now, from the same sequence as a new one.
        NumberText = kel::sales::NumberProForma(*Connection(), Id);
    }
    // From here on everything is read by DocumentId, which insertNewRow has just set for a
    // document without a row.
    openDocument();
    // A new foreign-currency invoice gets the bank's rate of its date.
    if (IsNew && QDokument->field(QStringLiteral("X_WALUTA")).asInteger() != -1 &&
        !QDokument->field(QStringLiteral("X_WALUTA")).isNull() && QDokument->field(QStringLiteral("DATAKURSU")).isNull())
        m_header->FetchExchangeRate();
    // Both calls read fields of the header row, so they have to follow openDocument.
    showNumber();
    showState();
}

// Opens the header query just to look at the flags and closes it again, because openDocument opens
// it properly later. A missing row throws, which ends the loading before anything is shown.
void TDokumentFSForm::readVariantOfRow(int Id)
{
    QDokument->setParam(QStringLiteral("ID"), Id);
    QDokument->open();
    if (QDokument->isEmpty())
        throw kel::KelException(QStringLiteral("Nie znaleziono dokumentu sprzedaży (%1).").arg(Id));
    ReadVariantFromRow();
    QDokument->close();
}

// B_PF alone marks a receipt; with B_FS set as well the row is an invoice issued to a receipt and
// is treated as an invoice. A positive X_FS_ZALICZKA makes it a final invoice, the one that
// settles advances.
void TDokumentFSForm::ReadVariantFromRow()
{
    IsAdvance = QDokument->field(QStringLiteral("B_ZALICZKA")).asBoolean();
    IsFinal = QDokument->field(QStringLiteral("X_FS_ZALICZKA")).asInteger() > 0;
    if (QDokument->field(QStringLiteral("B_PF")).asBoolean() && !QDokument->field(QStringLiteral("B_FS")).asBoolean())
        IsReceipt = true;
    if (QDokument->field(QStringLiteral("B_PROFORMA")).asBoolean())
        IsProForma = true;
}

// The lines stay read-only without the right to modify, and once a
// correction was made of the invoice.
void TDokumentFSForm::lockLinesIfRefused(int Id)
{
    kel::db::Connection& c = *Connection();
    if (Id > 0 && !IsNew && !ModifyAllowed)
        lockLines();
    if (Id > 0 || IsNew) {
        // The correction is looked up only for a new document, with AKCEPTACJAFS on, or when the
        // invoice has issues. With the setting off and an issue count of 0 the query is skipped.
        // CanModify asks again without these conditions before editing.
        bool askCorrection = IsNew || MirtValues.AKCEPTACJAFS;
        if (!askCorrection && Id > 0)
            askCorrection = kel::sales::InvoiceIssueCount(c, Id) > 0;
        if (askCorrection && Id > 0 && kel::sales::InvoiceHasCorrection(c, Id))
            lockLines();
    }
}

// A new document's row is inserted inside this window's transaction, so
// that closing the window unsaved leaves nothing behind.
void TDokumentFSForm::insertNewRow()
{
    kel::sales::TNewInvoiceSettings settings;
    settings.Idx = Idx;
    settings.Number = NumberText;
    settings.UserId = CurrentUserId;
    settings.UserName = CurrentUserName;
    settings.ReceiptCustomer = MirtValues.X_FIRMA;
    settings.Currency = MirtValues.X_WALUTA;
    settings.GrossPrices = MirtValues.B_VATBRUTTO;
    settings.PaymentForm = MirtValues.X_FORMAPLATNOSCI;
    settings.Account = MirtValues.KONTOBANKOWE_DEFAULT;
    using V = kel::sales::TInvoiceVariant;
    // The order of the tests matters if several flags were set: receipt wins over pro forma, and
    // pro forma over advance. applyVariant tests them in the same order, so the row and the title
    // agree.
    const V variant = IsReceipt ? V::Receipt : IsProForma ? V::ProForma : IsAdvance ? V::Advance : V::Invoice;
    const kel::sales::TNewInvoiceRow row = kel::sales::NewInvoiceRow(*Connection(), variant, settings);
    // The number is taken back from the prepared row, so that the caption shows what was really
    // inserted.
    NumberText = row.Number;
    DocumentId = InsertHeaderRow(QStringLiteral("FS"), row.Values);
}

// The header and the lines opened, the customer applied as the document
// has it (not as a change).
void TDokumentFSForm::openDocument()
{
    // Without the extra lines their space goes to the main grid: its minimum height grows from the
    // constructor's 120 to 185.
    if (!MirtValues.DODATKOWEPOZYCJEFS) {
        pnlPozycjeDodatkowe->setVisible(false);
        GridPozycje->setMinimumHeight(GridPozycje->minimumHeight() + 65);
    }
    OpenHeader();
    // Comes after OpenHeader so that it wraps the reaction that is in place once the header is
    // open.
    rebindHeaderReactions();
    Loading = true;
    SetCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
    // A receipt and an invoice keep separate printed flags, even in one row. SetModified relies on
    // this value to know whether an edit makes the printed original out of date.
    Printed = IsNew ? false
                    : QDokument->field(IsReceipt ? QStringLiteral("B_PARAGON_PRINTED") : QStringLiteral("B_PRINTED"))
                          .asBoolean();
    Loading = false;
    // The lines query takes CustomerId as a parameter, so the customer has to be set before this
    // call.
    headerOpened();
}

// The number in the caption: a new invoice's with the one before it.
void TDokumentFSForm::showNumber()
{
    if (IsNew) {
        PreviousNumber = previousInvoiceNumber();
        // NumberText becomes display text here: number 7 with 6 before it turns into "7
        // [poprzedni: 6]". Receipts and pro formas keep the bare number.
        if (!IsReceipt && !IsProForma)
            NumberText += QStringLiteral(" [poprzedni: %1]").arg(PreviousNumber);
        // The first advance invoice of a chain heads it itself.
        if (IsAdvance && QDokument->field(QStringLiteral("X_FS_ZALICZKA_DODATKOWA")).asInteger() == 0) {
            Query::SilentChanges silent(*QDokument);
            // The field holds the document that heads the chain. Document 50 opened with 0 here
            // gets 50, and CanModify later uses that value to look for advances issued after this
            // one.
            QDokument->setValue(QStringLiteral("X_FS_ZALICZKA_DODATKOWA"), DocumentId);
            PostHeader();
        }
    } else {
        // One row can carry up to three numbers, each in its own column; the variant picks the one
        // to show.
        NumberText = QDokument->field(IsProForma ? QStringLiteral("NRPROFORMA")
                                                 : (IsReceipt ? QStringLiteral("NRPAR") : QStringLiteral("NR")))
                         .asString();
        IsAdvance = QDokument->field(QStringLiteral("B_ZALICZKA")).asBoolean();
    }
    updateCaption();
}

// What the window shows besides the rows: the print actions, the user's
// choices of sorting and barcode reader, the advance amounts, the status
// line and the move the invoice was made from.
void TDokumentFSForm::showState()
{
    // The separate receipt print belongs to invoices issued to a receipt.
    keepReceiptPrintAction(QDokument->field(QStringLiteral("B_PF")).asBoolean() &&
                           QDokument->field(QStringLiteral("B_FS")).asBoolean());
    {
        // Restoring the saved choice must not act like a click by the user, so the action's
        // signals are held back while the mark is set.
        QSignalBlocker block(actSortuj);
        actSortuj->setChecked(ReadSettingBool(QStringLiteral("SORTPOFS"), false));
    }
    applyAdvanceLabels();
    UpdatePriceColumns();
    // A receipt is in the home currency.
    if (IsReceipt) {
        m_header->cmbWaluta->setEnabled(false);
        m_header->edtKurs->setEnabled(false);
    }
    if (IsReceipt && !QDokument->field(QStringLiteral("B_PARAGON_PRINTED")).asBoolean())
        lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału paragonu!"));
    else if (!IsReceipt && !QDokument->field(QStringLiteral("B_PRINTED")).asBoolean())
        lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału!"));
    // Comes after the two "not printed" texts on purpose: a print waiting for confirmation is the
    // more urgent message and replaces them.
    if (const QString pending = pendingReceiptText(); !pending.isEmpty()) {
        lblStatus->setText(pending);
        m_pendingShown = true;
    }
    if (DocumentId > 0) {
        const QVariant mm = kel::sales::GeneratedFromMoveNumber(*Connection(), DocumentId);
        if (!mm.isNull()) {
            GeneratedFromText = QStringLiteral("Wygenerowano z dokumentu %1").arg(mm.toString());
            lblWygenerowano->setText(GeneratedFromText);
        }
    }
    {
        QSignalBlocker block(actCzytnik);
        actCzytnik->setChecked(ReadSettingBool(QStringLiteral("CZYTKOD"), false));
    }
    // The signals were blocked above, so the restored mark changed nothing by itself; the mode has
    // to be switched explicitly.
    SetBarcodeMode(actCzytnik->isChecked());
}

// Derives titles and numbering from the flags and passes them to the header panel. An advance
// invoice differs from an ordinary one only in its title here: both are numbered as FS, while
// receipts and pro formas have numbering of their own.
void TDokumentFSForm::applyVariant()
{
    if (IsReceipt) {
        NumberingTable = QStringLiteral("PF");
        DocumentTitle = QStringLiteral("PARAGON");
    } else if (IsProForma) {
        NumberingTable = QStringLiteral("PRO FORMA");
        DocumentTitle = QStringLiteral("FAKTURA PRO FORMA");
    } else {
        NumberingTable = QStringLiteral("FS");
        DocumentTitle = IsAdvance ? QStringLiteral("FAKTURA VAT ZALICZKOWA") : QStringLiteral("FAKTURA VAT");
    }
    m_header->SetVariant(DocumentTitle, IsReceipt, IsAdvance, IsFinal);
}

void TDokumentFSForm::openLists()
{
    QOpakowanie->open();
    m_header->OpenLists();
}

// Makes the header query read-only too, not the lines alone. LinesLocked keeps the decision:
// LinesLive answers false from now on, and PrepareShow and EnterEditMode repeat the lock after the
// base class has done its part, in case that enabled something again.
void TDokumentFSForm::lockLines()
{
    LinesLocked = true;
    QPozycje->setLive(false);
    QDokument->setLive(false);
    for (QAction* a : {actDodajPozycje, actZmienPozycje, actUsunPozycje, actOdloz})
        a->setEnabled(false);
    GridPozycje->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString TDokumentFSForm::previousInvoiceNumber()
{
    return kel::sales::PreviousInvoiceNumber(*Connection(), DocumentId);
}

void TDokumentFSForm::rebindHeaderReactions()
{
    // The reaction already in place is copied and called at the end of the new one, so nothing it
    // does is lost. Each call of this method adds another layer; calling it twice on the same
    // handler would run the reactions below twice.
    auto modified = QDokument->fieldChanged;
    QDokument->fieldChanged = [this, modified](Query& Q, const QString& Field) {
        if (Field.compare(QLatin1String("X_UZYTKOWNIK"), Qt::CaseInsensitive) == 0 && !IsNew)
            IssuerChanged = true;
        // The database gives every line its other price in the new mode:
        // post the header, then show what it computed.
        if (Field.compare(QLatin1String("B_BRUTTO"), Qt::CaseInsensitive) == 0 && !Loading)
            QTimer::singleShot(0, this, [this] {
                // Runs from the event loop, after the assignment that raised the change has
                // returned, so the row is not posted and re-read in the middle of being set. The
                // window is the timer's context, so nothing runs once it is destroyed. If the post
                // fails, the grid keeps what it showed.
                if (!PostHeader())
                    return;
                RefreshLines();
                RefreshHeader();
                UpdatePriceColumns();
            });
        if (modified)
            modified(Q, Field);
    };
}

// Fills everything that hangs on the header row: the rate and date lists, then the extra lines and
// packaging, then the lines. The FS_ID set here stays with the queries, and RefreshLines and
// RefreshExtraGrids rely on it when they only reopen them.
void TDokumentFSForm::headerOpened()
{
    RefreshIssueState();
    RefreshVatList(actPokazWszystkieStawki->isChecked());
    RefreshSaleDateKinds();
    for (Query* q : {QPozycjeDodatkowe, QDokumentXOpakowanie}) {
        q->setParam(QStringLiteral("FS_ID"), DocumentId);
        q->open();
    }
    mdPozycjeDodatkowe->Load(*QPozycjeDodatkowe);
    mdOpakowania->Load(*QDokumentXOpakowanie);
    QPozycje->setParam(QStringLiteral("FS_ID"), DocumentId);
    QPozycje->setParam(QStringLiteral("FIRMA_ID"), CustomerId);
    QPozycje->open();
    mdPozycje->Load(*QPozycje);
    showHeader();
}

void TDokumentFSForm::showHeader()
{
    // Raised while the fields are filled from the row, to tell this from typing by the user; it
    // has to be lowered again on the way out.
    m_showingFoot = true;
    m_header->ShowRow();
    // Setting the text resets the cursor and the undo history, so it is done only when the text
    // differs. Otherwise a refresh during typing would throw the cursor back to the start.
    if (memUwagi->toPlainText() != QDokument->field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(QDokument->field(QStringLiteral("UWAGI")).asString());
    lblRazem->setText(kel::FormatAmount(QDokument->field(QStringLiteral("WARTOSCBRUTTO")).asDecimal(), 2));
    // A final invoice shows what is left to settle, the other variants the advance itself.
    lblZaliczkaWartosc->setText(kel::FormatAmount(
        QDokument->field(IsFinal ? QStringLiteral("DOROZLICZENIA") : QStringLiteral("ZALICZKA")).asDecimal(), 2));
    m_showingFoot = false;
}

// Puts the caption together from title, number and chain text. An invoice 7 issued to receipt 12
// reads "FAKTURA VAT 7 (+PARAGON 12)", and a receipt not yet registered gets the fiscal warning at
// its end. The row is asked only when open, because the caption may be wanted earlier.
void TDokumentFSForm::updateCaption()
{
    CaptionText = DocumentTitle + QLatin1Char(' ') + NumberText + m_chainCaption;
    if (!IsReceipt && QDokument->isOpen() && QDokument->field(QStringLiteral("B_PF")).asBoolean())
        CaptionText += QStringLiteral(" (+PARAGON %1)").arg(QDokument->field(QStringLiteral("NRPAR")).asString());
    if (IsReceipt && QDokument->isOpen() && !QDokument->field(QStringLiteral("ZAREJ")).asBoolean())
        CaptionText += QStringLiteral(" - NIEZAREJESTROWANY FISKALNIE");
    setWindowTitle(CaptionText);
    SetCaptionStripText(NumberText);
}

void TDokumentFSForm::PrepareShow(bool& CanShow)
{
    TBaseDokumentForm::PrepareShow(CanShow);
    m_header->StartPaymentTerms();
    updateCaption();
    RefreshIssueState();
    if (LinesLocked)
        lockLines();
}

void TDokumentFSForm::FormShow()
{
    TBaseDokumentForm::FormShow();
    pcUwagi->setCurrentIndex(0);
    m_header->WindowShown(IsNew);
    // From here on SetModified takes a change for the user's own and may withdraw the printed
    // flag. Setting it earlier would let the filling of the window do that.
    WindowReady = true;
    actPokazWszystkieStawki->setEnabled(true);
    // A new document a generator filled gets the price-list prices.
    if (IsNew && LoadedId > 0 && mdPozycje->rowCount() > 0)
        CompletePrices(false);
    updateActions();
}

void TDokumentFSForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    // After the base call, so that the field of a final invoice stays usable although the rest is
    // only being viewed.
    if (IsFinal)
        m_header->edtZaliczka->setEnabled(true);
    updateActions();
}

void TDokumentFSForm::EnterEditMode()
{
    TBaseDokumentForm::EnterEditMode();
    // Conversion is offered for an existing pro forma only until editing starts.
    SetProFormaConversionEnabled(false);
    if (LinesLocked)
        lockLines();
    applyAdvanceLabels();
    RefreshIssueState();
    updateActions();
}

void TDokumentFSForm::updateActions()
{
    // The state of every action is worked out afresh from the mode, the lock, the row count and
    // the selection. Whatever changes one of these has to call this method afterwards, as
    // RefreshLines does.
    const bool live = LinesLive();
    const bool any = mdPozycje->rowCount() > 0;
    const bool one = SelectedLineIds().size() == 1;
    // A later advance invoice of a chain changes only its lines' VAT.
    const bool lines = live && !m_vatColumnOnly;
    actDodajPozycje->setEnabled(lines);
    actUsunPozycje->setEnabled(lines && any);
    actZmienPozycje->setEnabled(lines && one);
    actDodajZZamowienia->setEnabled(live);
    // Depends on the mode and on there being lines, not on the lock: LinesLocked does not switch
    // it off.
    actPodepnijWydanie->setEnabled(!ViewMode && any);
    actPodepnijWydanie->setVisible(!ViewMode && any);
    for (QAction* a : {actUwagiZTowarow, actUzupelnijCeny, actGrupowaZmiana})
        a->setEnabled(live && any);
    actCenySprzedazy->setEnabled(any);
    actUsunPozycjeDodatkowa->setEnabled(live && mdPozycjeDodatkowe->rowCount() > 0);
    actUsunOpakowanie->setEnabled(live && mdOpakowania->rowCount() > 0);
    actDodajPozycjeDodatkowa->setEnabled(live);
    actDodajOpakowanie->setEnabled(live);
    if (m_header)
        m_header->UpdateActions();
}

// ------------------------------------------------------------------ overrides

void TDokumentFSForm::ApplyCustomerDefaults()
{
    // The base class applies the customer first; the header panel and the lease billing then work
    // with the result.
    TBaseDokumentForm::ApplyCustomerDefaults();
    m_header->CustomerApplied();
    OfferLeaseBilling();
}

void TDokumentFSForm::SetModified(bool Value)
{
    TBaseDokumentForm::SetModified(Value);
    // The first edit of a printed invoice withdraws B_PRINTED, since the paper no longer matches.
    // Clearing Printed makes this happen once and not at each keystroke. Receipts are left out,
    // and the notice in the status line is shown once per window.
    if (WindowReady && Printed && !IsReceipt && Value) {
        ClearDocumentFlag(QStringLiteral("FS"), QStringLiteral("B_PRINTED"), DocumentId);
        Printed = false;
        if (!m_printedNoticeShown) {
            lblStatus->setText(QStringLiteral("Nie wydrukowano oryginału!"));
            m_printedNoticeShown = true;
        }
    }
    // An invoice with unsaved changes cannot be printed, exported or sent; the actions come back
    // when the mark is cleared. New documents are left out here.
    if (LinesLive() && !IsNew) {
        actDrukuj->setEnabled(!Value);
        actZapiszPDF->setEnabled(!Value);
        actSendEMail->setEnabled(!Value);
    }
}

void TDokumentFSForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    // A pro forma has its number from the opening: once saved it prints.
    if (IsProForma)
        for (QAction* a : {actDrukuj, actZapiszPDF, actSendEMail})
            a->setEnabled(true);
    // The base class may have given the document a new number, which the caption has to follow.
    updateCaption();
}

// An empty text means there is nothing to report: no document, no connection, a failed read or no
// receipt waiting. Both callers, showState and CanModify, test only for emptiness.
QString TDokumentFSForm::pendingReceiptText()
{
    if (DocumentId <= 0 || !Connection())
        return QString();
    kel::sales::TPendingReceipt p;
    // Under a savepoint: a failed read must not take the window's work.
    if (!kel::db::RunUnderSavepoint(*Connection(),
                                    [&] { p = kel::sales::ReadPendingReceipt(*Connection(), DocumentId); }))
        return QString();
    return p.Pending ? kel::sales::PendingReceiptText(p.Printer) : QString();
}

// The checks go from the base class's own to those of sales documents, and the first refusal shows
// its message and ends the method. So the user sees one reason at a time, and later queries are
// not run.
bool TDokumentFSForm::CanModify()
{
    if (!TBaseDokumentForm::CanModify())
        return false;
    // What the printer got is what it registers: a receipt waiting for its
    // print to be confirmed keeps its contents until then.
    if (const QString pending = pendingReceiptText(); !pending.isEmpty()) {
        ShowInfo(pending + QStringLiteral("\r\nDo czasu potwierdzenia lub anulowania wydruku („Drukuj”) nie można go "
                                          "modyfikować."),
                 this, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    kel::db::Connection& c = *Connection();
    if (DocumentId > 0 && kel::sales::InvoiceHasCorrection(c, DocumentId)) {
        ShowInfo(QStringLiteral("Nie można modyfikować faktury sprzedaży. Dla faktury sprzedaży został wystawiony "
                                "dokument korekty."),
                 this, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    if (IsAdvance && DocumentId > 0 && QDokument->isOpen()) {
        // A chain value of 0 means the row belongs to no chain and is not checked. In a chain with
        // documents 50, 51 and 52 as its advances, in that order, only 52 passes, because the
        // later ones were calculated from those before them.
        const int chain = QDokument->field(QStringLiteral("X_FS_ZALICZKA_DODATKOWA")).asInteger();
        if (chain > 0 && kel::sales::LaterAdvanceInChain(c, chain, DocumentId)) {
            ShowInfo(QStringLiteral("Nie można modyfikować faktury zaliczkowej. Zaliczka została uwzględniona w innym "
                                    "dokumencie zaliczkowym."),
                     this, QStringLiteral("Kel"), 400, 180);
            return false;
        }
    }
    return true;
}

// Hands the base class the two queries a work-document file is read into; the column lists set in
// the constructor limit what it may write there.
void TDokumentFSForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QPozycje;
}

void TDokumentFSForm::UpdateHeaderView()
{
    // The row may name another customer now. CustomerId has to follow it, because the next
    // RefreshLines passes it to the lines query.
    CustomerId = QDokument->field(QStringLiteral("X_FIRMA")).asInteger();
    showHeader();
}

void TDokumentFSForm::UpdateLinesView()
{
    LinesChanged = true;
    try {
        // Numbering comes before the re-reading so that the grid shows the new order. If it fails,
        // the message is shown and the grid is read all the same, so it matches the database.
        TInvoiceLines(*Connection(), DocumentId).Renumber(actSortuj->isChecked());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    RefreshLines();
    RefreshHeader();
}

void TDokumentFSForm::BeginOperation()
{
    TBaseDokumentForm::BeginOperation();
    btnZapisz->setEnabled(false);
    btnAnuluj->setEnabled(false);
    btnModyfikuj->setEnabled(false);
}

void TDokumentFSForm::EndOperation()
{
    TBaseDokumentForm::EndOperation();
    // Saving comes back only when there is something to save and the window is being edited; the
    // other two buttons return in any case.
    btnZapisz->setEnabled(Modified && !ViewMode);
    btnAnuluj->setEnabled(true);
    btnModyfikuj->setEnabled(true);
}

QString TDokumentFSForm::RelatedDocumentsSql() const
{
    return kel::sales::InvoiceRelatedDocumentsSql();
}

// ------------------------------------------------------------------ refreshes

void TDokumentFSForm::RefreshIssueState()
{
    // The mark and the action are cleared first, so a new or unopened document shows neither.
    // After that there are three outcomes: WYDANIE with a positive X_WZ is "issued", WYDANIE
    // without one stays unmarked, and no WYDANIE is "not-issued".
    GridPozycje->setProperty("IssuePicture", QString());
    actWydajTowar->setVisible(false);
    actWydajTowar->setEnabled(false);
    if (IsNew || !QDokument->isOpen())
        return;
    QString picture;
    if (QDokument->field(QStringLiteral("WYDANIE")).asBoolean()) {
        if (QDokument->field(QStringLiteral("X_WZ")).asInteger() > 0)
            picture = QStringLiteral("issued");
    } else {
        picture = QStringLiteral("not-issued");
        // Goods can be issued only from a saved state and with the right to create warehouse
        // documents; otherwise the action is hidden and not just greyed out.
        const bool may = !Modified && HasRight(CurrentUserId, Right::CreateWarehouseDocuments, false);
        actWydajTowar->setEnabled(may);
        actWydajTowar->setVisible(may);
    }
    GridPozycje->setProperty("IssuePicture", picture);
    GridPozycje->setStyleSheet(picture == QLatin1String("issued")       ? QStringLiteral("QTableView { background: #eef7ee; }")
                               : picture == QLatin1String("not-issued") ? QStringLiteral("QTableView { background: #fbeeee; }")
                                                                         : QString());
    GridPozycje->viewport()->update();
}

void TDokumentFSForm::SetProFormaConversionEnabled(bool Enabled)
{
    actPrzeksztalc->setEnabled(Enabled);
    actPrzeksztalc->setVisible(Enabled);
}

void TDokumentFSForm::RefreshVatList(bool All)
{
    try {
        // Without an open row or a valid sale date, the rates of the current moment are listed. A
        // database error is shown, and the window goes on.
        QDateTime date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATASPRZEDAZY")).asDateTime() : QDateTime();
        if (!date.isValid())
            date = QDateTime::currentDateTime();
        QVat->setParam(QStringLiteral("DATA"), date);
        QVat->setParam(QStringLiteral("ALL"), All);
        QVat->setParam(QStringLiteral("RECORDID"), DocumentId);
        QVat->open();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentFSForm::RefreshSaleDateKinds()
{
    try {
        // The issue date counts here, unlike in RefreshVatList, which goes by the sale date.
        QDateTime date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATA")).asDateTime() : QDateTime();
        if (!date.isValid())
            date = QDateTime::currentDateTime();
        QFakturaData->setParam(QStringLiteral("DATA"), date);
        QFakturaData->setParam(QStringLiteral("RECORDID"), DocumentId);
        QFakturaData->open();
        m_header->cmbFakturaData->clear();
        for (bool ok = QFakturaData->first(); ok; ok = QFakturaData->next())
            m_header->cmbFakturaData->addItem(QFakturaData->field(QStringLiteral("NAZWA")).asString(),
                                    QFakturaData->field(QStringLiteral("ID")).value());
        // For a new document already being edited, the first kind valid on the new issue date is
        // written to the row, since the earlier choice may no longer be on the list. An existing
        // document keeps the kind it was saved with.
        if (IsNew && Modified && QDokument->isOpen() && QDokument->isLive() && !QFakturaData->isEmpty()) {
            QFakturaData->first();
            QDokument->setValue(QStringLiteral("X_FS_DATA"), QFakturaData->field(QStringLiteral("ID")).value());
            PostHeader();
        }
        // Set from the row after the possible change above. A value that is not on the list gives
        // index -1, which leaves the box without a selection.
        if (QDokument->isOpen())
            m_header->cmbFakturaData->setCurrentIndex(m_header->cmbFakturaData->findData(QDokument->field(QStringLiteral("X_FS_DATA")).value()));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TDokumentFSForm::UpdatePriceColumns()
{
    // The model asks CanEdit per cell; the header shows which one applies.
    GridPozycje->viewport()->update();
}

bool TDokumentFSForm::GrossMode() const
{
    return QDokument->isOpen() && QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
}

// The common test for whether lines may be changed: it joins the mode, the lock and the state of
// the query. The header panel asks the same through LinesEditable.
bool TDokumentFSForm::LinesLive() const
{
    return !ViewMode && !LinesLocked && QPozycje->isOpen() && QPozycje->isLive();
}

void TDokumentFSForm::RenumberInvoiceLines()
{
    // A database error passes on to the caller here, whereas UpdateLinesView catches it.
    TInvoiceLines(*Connection(), DocumentId).Renumber(actSortuj->isChecked());
}

void TDokumentFSForm::RefreshLines(int KeepId)
{
    // Read before the grid is loaded again, which may lose the current row. A positive KeepId
    // overrides it, for instance to land on a line just added.
    const int keep = KeepId > 0 ? KeepId : CurrentLineId();
    try {
        QPozycje->setParam(QStringLiteral("FIRMA_ID"), CustomerId);
        QPozycje->open();
        mdPozycje->Load(*QPozycje);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    const int row = mdPozycje->RowOfId(keep);
    // A line that is gone from the new rows is not looked for any further. The column is kept as
    // well, and the -1 of a grid without a current cell becomes column 0.
    if (row >= 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row, std::max(0, GridPozycje->currentIndex().column())));
    updateActions();
}

void TDokumentFSForm::RefreshExtraGrids()
{
    try {
        // Reopens with the FS_ID given in headerOpened, so it must not run before that. An error
        // in the first query skips the second, and the message appears once.
        QPozycjeDodatkowe->open();
        mdPozycjeDodatkowe->Load(*QPozycjeDodatkowe);
        QDokumentXOpakowanie->open();
        mdOpakowania->Load(*QDokumentXOpakowanie);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    updateActions();
}

void TDokumentFSForm::RefreshHeader()
{
    // Amounts are computed in the database, so the row is read again before it is shown; the issue
    // mark depends on the same row and comes last.
    RereadHeaderRow();
    showHeader();
    RefreshIssueState();
}

QVector<int> TDokumentFSForm::SelectedLineIds() const
{
    return SelectedGridRowIds(GridPozycje, *mdPozycje);
}

int TDokumentFSForm::CurrentLineId() const
{
    return CurrentGridRowId(GridPozycje, *mdPozycje);
}

bool TDokumentFSForm::RunLineOperation(const std::function<void()>& Operation, bool RefreshHeaderToo)
{
    // Taken before the operation, which may remove or move the current line.
    const int keep = CurrentLineId();
    const bool ok = RunShowingErrorUnderSavepoint(Operation);
    // The rows are read again after a failure too, because the grid may show an edit the savepoint
    // has undone. The result tells the caller only whether the operation went through.
    RefreshLines(keep);
    if (RefreshHeaderToo)
        RefreshHeader();
    return ok;
}

// ------------------------------------------------------------------ registration

void RegisterSalesDocumentWindows()
{
    // Both types open the same class. The variant is not fixed by this registration: LoadDocument
    // reads it from the first of the Params handed over in the inputs.
    for (int type : {int(dwtFS), int(dwtParagon)})
        RegisterDocumentWindow(type, [](const TDocumentWindowInputs& In) { return new TDokumentFSForm(In); });
}
