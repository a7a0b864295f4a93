// The lines of the sales correction window: the grid of the changes, the
// additional lines, the rates offered after the correction, adding through
// the purchase goods picker in its sales-correction mode, changing through
// the correction line editor, deleting lines the correction added, and the
// serial numbers of the issue lines. Each change runs under a savepoint of
// the window's transaction (RunLineOperation).

#include "documents/corrections/DokumentKFS.h"
#include "documents/corrections/CorrectionQueries.h"

#include "core/MirtGlobals.h"
#include "documents/lines/LineChecks.h"
#include "documents/lines/LineEditors.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/SalesQueries.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/print/MemoLaunchers.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
namespace kc = kel::corrections;

namespace {

// A null cell and text that does not parse both count as a default Decimal, so the footer sums and
// the comparisons made on grid values never have to deal with a missing number.
Decimal kfsDecimalOf(const QVariant& V)
{
    if (V.isNull())
        return Decimal();
    return Decimal::parse(V.toString()).value_or(Decimal());
}

// The 3 and 5 are the same pair the quantity columns of both grids carry, so the footer totals and
// the returnable quantity in the line editor follow the format of the cells.
QString kfsQuantityText(const Decimal& Value)
{
    return FormatGridNumber(QVariant(Value.toString()), 3, 5);
}

}  // namespace

// ------------------------------------------------------------------ building

void TDokumentKFSForm::buildActions()
{
    // The action pointer comes in by reference, so the member itself is filled here. Adding the
    // action to the window is what makes its shortcut work even when no menu or toolbar shows it.
    auto make = [this](QAction*& A, const QString& Name, const QString& Text) {
        A = new QAction(Text, this);
        A->setObjectName(Name);
        addAction(A);
        return A;
    };
    make(actWybierzKlienta, QStringLiteral("actWybierzKlienta"), QStringLiteral("Kontrahent\r\n[K]"));
    actWybierzKlienta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actWybierzKlienta->setShortcutContext(Qt::WindowShortcut);
    make(actDokumentyMagazynowe, QStringLiteral("actDokumentyMagazynowe"), QStringLiteral("Powiązane dokumenty magazynowe"));
    make(actDodajPozycje, QStringLiteral("actDodajPozycje"), QStringLiteral("Dodaj pozycję"));
    actDodajPozycje->setShortcut(QKeySequence(Qt::Key_Insert));
    // This context fires only while the focus is in a widget that holds the action or in one of
    // its children, unlike Ctrl+K, which works anywhere in the window.
    actDodajPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actEdytujPozycje, QStringLiteral("actEdytujPozycje"), QStringLiteral("Zmień pozycję"));
    make(actUsunPozycje, QStringLiteral("actUsunPozycje"), QStringLiteral("Usuń pozycję"));
    actUsunPozycje->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actUsunPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actAllVat, QStringLiteral("actAllVat"), QStringLiteral("Pokaż wszystkie stawki vat"));
    make(actDodajPozycjeDodatkowa, QStringLiteral("actDodajPozycjeDodatkowa"), QStringLiteral("Dodaj pozycję dodatkową"));
    connect(actDodajPozycjeDodatkowa, &QAction::triggered, this, [this] { AddExtraLine(); });
    // Being checkable gives the action a toggled signal; each toggle runs ReloadVatRates, which
    // passes the new state on as the ALL parameter.
    actAllVat->setCheckable(true);
    actFirmaWdrazajacaEdit->setText(QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"));
    actKontrahentEdit->setText(QStringLiteral("Zmień treść pola 'Kontrahent' do wydruku"));

    PasekDokumentu->addAction(actDokumentyMagazynowe);
    auto* menuButton = new QToolButton(PasekDokumentu);
    menuButton->setObjectName(QStringLiteral("btnDokument"));
    menuButton->setText(QStringLiteral("Dokumen&t"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    menu->addActions({actAllVat, actZmienNumer, actFirmaWdrazajacaEdit, actKontrahentEdit, actDokumentyMagazynowe});
    menuButton->setMenu(menu);
    PasekDokumentu->addWidget(menuButton);

    connect(actWybierzKlienta, &QAction::triggered, this, [this] { pickCustomer(QString()); });
    // A null slot drops every connection from this signal to the window, whatever handler it led
    // to. Without that, the handler connected below would run in addition to the earlier one. The
    // same pair of steps repeats for the other actions this method does not create itself.
    disconnect(actZmienNumer, &QAction::triggered, this, nullptr);
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    disconnect(actFirmaWdrazajacaEdit, &QAction::triggered, this, nullptr);
    connect(actFirmaWdrazajacaEdit, &QAction::triggered, this, [this] {
        // The memo is edited straight in the KFS row named by DocumentId, so pending header
        // changes must be posted first. A failed post ends the action before the editor opens.
        if (ViewMode || !PostHeader())
            return;
        if (EditMemoInTable(*Connection(), DocumentId, QStringLiteral("KFS"), QStringLiteral("SPRZEDAWCA_OPIS"),
                            QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"), 0, 0, this)) {
            // The column was changed outside QDokument, so the header has to be read again before
            // it shows the new text.
            RefreshHeader();
            SetModified(true);
        }
    });
    disconnect(actKontrahentEdit, &QAction::triggered, this, nullptr);
    connect(actKontrahentEdit, &QAction::triggered, this, [this] {
        if (ViewMode || !PostHeader())
            return;
        bool polish = true;
        try {
            // With no customer chosen (an id of 0 or less) the buyer counts as Polish and no query
            // runs. The answer becomes the last argument of the memo editor: 0 for Polish, 1
            // otherwise.
            polish = CustomerId <= 0 || kel::sales::CustomerIsPolish(*Connection(), CustomerId);
        } catch (const DbError& e) {
            ShowError(e.message(), this);
            return;
        }
        if (EditMemoInTable(*Connection(), DocumentId, QStringLiteral("KFS"), QStringLiteral("NABYWCA_OPIS"),
                            QStringLiteral("Dane kontrahenta"), QStringLiteral("Kontrahent:"), CustomerId,
                            polish ? 0 : 1, this)) {
            RefreshHeader();
            SetModified(true);
        }
    });
    connect(actDokumentyMagazynowe, &QAction::triggered, this, [this] {
        // A link names the correction row: the header goes first.
        if (!ViewMode && QDokument->isOpen() && !PostHeader())
            return;
        // The list's value is whether it may only be viewed.
        if (ShowListPZxKFSForm(DocumentId, Decimal(ViewMode ? 1 : 0), Connection(), this) && !ViewMode)
            SetModified(true);
    });
    connect(actDodajPozycje, &QAction::triggered, this, [this] { AddLine(); });
    connect(actEdytujPozycje, &QAction::triggered, this, [this] { EditLine(); });
    connect(actUsunPozycje, &QAction::triggered, this, [this] { DeleteLine(); });
    connect(actAllVat, &QAction::toggled, this, [this](bool) { ReloadVatRates(); });
    disconnect(btnZapisz, &QAction::triggered, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { btnOKClick(); });
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { actDrukujExecute(); });
    disconnect(actZapiszPDF, &QAction::triggered, this, nullptr);
    // The PDF and mail actions differ from plain printing only in the mode they hand over; all
    // three end in actDrukujExecute and so share its guards and its save.
    connect(actZapiszPDF, &QAction::triggered, this, [this] { RunPrintInMode(::OutputMode::Pdf); });
    disconnect(actSendEMail, &QAction::triggered, this, nullptr);
    connect(actSendEMail, &QAction::triggered, this, [this] { RunPrintInMode(::OutputMode::Mail); });
}

void TDokumentKFSForm::buildLines()
{
    // The cast is unchecked: MainPanel must already have a QVBoxLayout when this runs. The line
    // grid is added with stretch 1, so it takes the spare height, while the additional lines stay
    // within their maximum of 110 pixels.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPozycje->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPozycje->verticalHeader()->setVisible(false);
    GridPozycje->verticalHeader()->setDefaultSectionSize(22);
    GridPozycje->setMinimumHeight(150);
    mdPozycje = new TInvoiceGridModel(this);
    // The model stores nothing by itself: a cell edit goes to EditLineCell, whose result tells
    // whether the value was accepted and written.
    mdPozycje->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditLineCell(Row, Field, Value);
    };
    // This is the same test that opens EditLineCell, so the grid does not offer an edit the writer
    // would turn down. It is evaluated at each call, so a change of the view mode or the lock
    // takes effect without rebuilding the model.
    mdPozycje->CanEdit = [this](int, const QString&) { return LinesLive() && !Advance; };
    GridPozycje->setModel(mdPozycje);
    // The columns must exist before the delegate below is installed, because ColumnOf looks
    // VATC_NEW up among them and the delegate is tied to the number found. Later calls of
    // UpdatePriceColumns keep it right only because the net and gross sets have the same order,
    // with VATC_NEW at index 9 in both.
    UpdatePriceColumns();
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("VATC_NEW")),
        new TLookupDelegate([this] { return QueryChoices(*QVat, QStringLiteral("VATC")); }, GridPozycje));
    // The selection model exists only once setModel has run, and setting another model would
    // replace it and lose this connection.
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateActions(); });
    GridPozycje->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridPozycje->addActions({actDodajPozycje, actEdytujPozycje, actUsunPozycje});
    // A single click opens the serial numbers, but only on a row whose NUMERY cell holds exactly
    // "N"; clicks on other cells just select.
    connect(GridPozycje, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")) &&
            mdPozycje->Value(Index.row(), QStringLiteral("NUMERY")).toString() == QLatin1String("N"))
            ShowLineSerialNumbers(Index.row());
    });
    // NUMERY is left out because the click handler above already serves it. An editable cell is
    // left to the grid's own cell editor, so the line editor opens only from cells that cannot be
    // edited in place.
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")))
            return;
        if (!(mdPozycje->flags(Index) & Qt::ItemIsEditable) && actEdytujPozycje->isEnabled())
            EditLine();
    });
    main->addWidget(GridPozycje, 1);

    auto* foot = new QWidget(MainPanel);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(4, 0, 4, 0);
    footRow->addStretch(1);
    footRow->addWidget(new QLabel(QStringLiteral("Ilość przed:"), foot));
    lblSumaIloscPrzed = new QLabel(foot);
    lblSumaIloscPrzed->setObjectName(QStringLiteral("lblSumaIloscPrzed"));
    footRow->addWidget(lblSumaIloscPrzed);
    footRow->addSpacing(16);
    footRow->addWidget(new QLabel(QStringLiteral("Korekta ilości:"), foot));
    lblSumaKorektaIlosci = new QLabel(foot);
    lblSumaKorektaIlosci->setObjectName(QStringLiteral("lblSumaKorektaIlosci"));
    footRow->addWidget(lblSumaKorektaIlosci);
    main->addWidget(foot);

    GridDodatkowe = new QTableView(MainPanel);
    GridDodatkowe->setObjectName(QStringLiteral("GridDodatkowe"));
    GridDodatkowe->verticalHeader()->setVisible(false);
    GridDodatkowe->setMaximumHeight(110);
    mdDodatkowe = new TInvoiceGridModel(this);
    using K = TInvoiceGridColumn::TKind;
    // The two columns of changes, WARTOSC and ILOSC, carry a different flag from their "before"
    // partners. Both are numbers, which EditExtraLineCell relies on when it parses every value as
    // a Decimal.
    mdDodatkowe->SetColumns({
        {QStringLiteral("OPIS"), QStringLiteral("Dodatkowa pozycja"), K::Text, 0, -1, {}, false, false, 260},
        {QStringLiteral("WARTOSC_OLD"), QStringLiteral("Przed korektą"), K::Number, 2, -1, {}, false, false, 100},
        {QStringLiteral("WARTOSC"), QStringLiteral("Korekta"), K::Number, 2, -1, {}, true, false, 100},
        {QStringLiteral("ILOSC_OLD"), QStringLiteral("Ilość przed korektą"), K::Number, 3, 5, {}, false, false, 120},
        {QStringLiteral("ILOSC"), QStringLiteral("Korekta ilości"), K::Number, 3, 5, {}, true, false, 100},
    });
    mdDodatkowe->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditExtraLineCell(Row, Field, Value);
    };
    // Repeats the condition at the start of EditExtraLineCell; the two should be changed together.
    mdDodatkowe->CanEdit = [this](int, const QString&) { return !ViewMode && QDodatkowe->isLive(); };
    GridDodatkowe->setModel(mdDodatkowe);
    ApplyGridColumnLayout(GridDodatkowe, *mdDodatkowe);
    GridDodatkowe->installEventFilter(this);
    GridDodatkowe->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridDodatkowe->addAction(actDodajPozycjeDodatkowa);
    main->addWidget(GridDodatkowe);
}

// ------------------------------------------------------------------ refreshes

bool TDokumentKFSForm::GrossMode() const
{
    // Without an open document the answer is net, which lets buildLines set up the columns before
    // anything is loaded.
    return QDokument->isOpen() && QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
}

// The common gate of the line operations and of grid editing. Each condition can change while the
// window is open, so callers ask again at every action instead of keeping the answer.
bool TDokumentKFSForm::LinesLive() const
{
    return !ViewMode && !LockedForGood && QTowary->isOpen() && QTowary->isLive();
}

void TDokumentKFSForm::ReloadVatRates()
{
    try {
        // The rates are asked for by the sale date of the correction. A closed header or an empty
        // date falls back to today, so the DATA parameter is never an invalid date.
        QDate date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATASPRZEDAZY")).asDate() : QDate();
        if (!date.isValid())
            date = QDate::currentDate();
        QVat->setParam(QStringLiteral("DATA"), QDateTime(date, QTime(0, 0)));
        QVat->setParam(QStringLiteral("ALL"), actAllVat->isChecked());
        // The document's own id goes along with the date and the ALL switch, so all three have to
        // be set before the query is opened again.
        QVat->setParam(QStringLiteral("RECORDID"), DocumentId);
        QVat->open();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

// The columns of the price mode (the gross prices under gross captions)
// and of the advance correction, which shows the advance's parts only.
void TDokumentKFSForm::UpdatePriceColumns()
{
    using K = TInvoiceGridColumn::TKind;
    // The mode picks field names as well as captions. In gross mode the price pair is
    // CENABRUTTO_OLD and CENABRUTTO, in net mode CENANETTO_OLD and CENANETTO; EditLine makes the
    // same choice when it reads and writes a line.
    const bool gross = GrossMode();
    const QString before = gross ? QStringLiteral("CENABRUTTO_OLD") : QStringLiteral("CENANETTO_OLD");
    const QString change = gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
    const bool a = Advance;
    // For an advance correction the flag "a" is passed on the three columns of changes (quantity,
    // price and VAT after), and the captions of the remaining columns lose their "before" wording.
    mdPozycje->SetColumns({
        {QStringLiteral("LP"), QStringLiteral("Lp"), K::Number, 0, -1, {}, false, false, 36},
        {QStringLiteral("NAZWA"), QStringLiteral("Towar"), K::Text, 0, -1, {}, false, false, 220},
        {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, 0, -1, {}, false, false, 80},
        {QStringLiteral("JM"), QStringLiteral("j.m."), K::Text, 0, -1, {}, false, false, 40},
        {QStringLiteral("ILOSC_OLD"), a ? QStringLiteral("Ilość") : QStringLiteral("Ilość przed"), K::Number, 3, 5, {},
         false, false, 80},
        {QStringLiteral("ILOSC"), QStringLiteral("Korekta ilości"), K::Number, 3, 5, {}, true, a, 85},
        {before, a ? QStringLiteral("Cena") : (gross ? QStringLiteral("Cena brutto przed") : QStringLiteral("Cena netto przed")),
         K::Number, 2, -1, {}, false, false, 95},
        {change, QStringLiteral("Korekta ceny"), K::Number, 2, -1, {}, true, a, 85},
        {QStringLiteral("NAZWAVAT"), a ? QStringLiteral("VAT") : QStringLiteral("VAT przed"), K::Text, 0, -1, {}, false,
         false, 60},
        {QStringLiteral("VATC_NEW"), QStringLiteral("VAT po"), K::Lookup, 0, -1, {}, true, a, 60,
         QStringLiteral("X_VAT_NEW")},
        {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("WARTOSCVAT"), QStringLiteral("Wartość VAT"), K::Number, 2, -1, {}, false, false, 85},
        {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("GRUPA"), QStringLiteral("Grupa towarów"), K::Text, 0, -1, {}, false, true, 100},
        {QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), K::Text, 0, -1, {}, false, false, 60},
    });
    ApplyGridColumnLayout(GridPozycje, *mdPozycje);
    // New columns need their values filled again. The rows come from the query as it already
    // stands, so changing the mode costs no trip to the database here.
    if (QTowary->isOpen())
        mdPozycje->Load(*QTowary);
}

void TDokumentKFSForm::RefreshLines(int KeepId)
{
    // The current line must be remembered before the reload below replaces the rows. A positive
    // KeepId wins; with 0 or less, the line under the cursor is kept.
    const int keep = KeepId > 0 ? KeepId : CurrentLineId();
    try {
        QTowary->open();
        mdPozycje->Load(*QTowary);
        QDodatkowe->open();
        mdDodatkowe->Load(*QDodatkowe);
    } catch (const DbError& e) {
        // After an error the method still goes on, so the footer, the current row and the actions
        // match whatever the models hold at that point.
        ShowError(e.message(), this);
    }
    // The totals are added up from the grid model, not asked of the database. Lines with 10 and 4
    // before and changes of -2 and 0 give 14 and -2 in the footer.
    Decimal before, change;
    for (int r = 0; r < mdPozycje->rowCount(); ++r) {
        before += kfsDecimalOf(mdPozycje->Value(r, QStringLiteral("ILOSC_OLD")));
        change += kfsDecimalOf(mdPozycje->Value(r, QStringLiteral("ILOSC")));
    }
    lblSumaIloscPrzed->setText(kfsQuantityText(before));
    lblSumaKorektaIlosci->setText(kfsQuantityText(change));
    // The id is looked up again because a line may stand at another row after the reload, or be
    // gone after a deletion.
    const int row = mdPozycje->RowOfId(keep);
    // The column is kept but never lower than 1. With no current cell the column is -1 and becomes
    // 1, and column 0 (Lp) also becomes 1, while a cursor in column 5 stays there.
    if (row >= 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row, std::max(1, GridPozycje->currentIndex().column())));
    else if (mdPozycje->rowCount() > 0 && !GridPozycje->currentIndex().isValid())
        GridPozycje->setCurrentIndex(mdPozycje->index(0, 1));
    // Called in every case, as the reload can change what is allowed even when the current cell
    // does not move.
    updateActions();
}

// Returns 0 when no cell is current. EditLine treats an id of 0 or less as nothing to edit, and
// RefreshLines as nothing to keep.
int TDokumentKFSForm::CurrentLineId() const
{
    const QModelIndex i = GridPozycje->currentIndex();
    return i.isValid() ? mdPozycje->RowId(i.row()) : 0;
}

bool TDokumentKFSForm::RunLineOperation(const std::function<void()>& Operation)
{
    // Taken before the operation, since both the operation and the reload can move or drop the
    // current row.
    const int keep = CurrentLineId();
    const bool ok = RunShowingErrorUnderSavepoint(Operation);
    // An operation that threw between edit and post leaves QTowary in its editing state. That edit
    // has to be dropped before RefreshLines opens the query again.
    if (QTowary->state() != Query::State::Browse)
        QTowary->cancel();
    // Lines and header are read again after a failure too, so the window shows what is stored and
    // not the value that was refused.
    RefreshLines(keep);
    RefreshHeader();
    return ok;
}

// ------------------------------------------------------------------ line operations

void TDokumentKFSForm::AddLine()
{
    // PostHeader stands last because it writes: the cheap refusals come first, and the picker
    // opens only once the correction's header has been posted for the new line to refer to.
    if (!LinesLive() || Advance || !PostHeader())
        return;
    // The starting values for the picker. Its editors are enabled only for a correction without a
    // source invoice (X_FS of 0 or less), and the goods of QTowary's current line are offered
    // first, or 0 when there are no lines.
    const QVariantMap values{
        {QStringLiteral("KfsId"), DocumentId},
        {QStringLiteral("EditorsEnabled"), QDokument->field(QStringLiteral("X_FS")).asInteger() <= 0},
        {QStringLiteral("Gross"), GrossMode()},
        {QStringLiteral("DocumentDate"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("CurrencyId"), currencyId()},
        {QStringLiteral("FirmaId"), CustomerId},
        {QStringLiteral("GoodsId"), QTowary->isOpen() && !QTowary->isEmpty()
                                        ? QTowary->field(QStringLiteral("X_TOWAR")).asInteger()
                                        : 0},
    };
    TBaseForm* picker = ShowSelectTowarDoFakturyZakupuForm(this, Connection(), QTowary, values, QVat, 0);
    // The returned form belongs to this method and is freed here. It is not asked whether a line
    // was added, so the document is marked modified and read again either way.
    delete picker;
    SetModified(true);
    RefreshLines();
    RefreshHeader();
}

void TDokumentKFSForm::EditLine()
{
    if (!LinesLive() || Advance || mdPozycje->rowCount() == 0)
        return;
    const int id = CurrentLineId();
    // The grid's row and the query's position are separate, so QTowary must be moved to the chosen
    // line before its fields are read. If the line can no longer be found, nothing opens.
    if (id <= 0 || !PostHeader() || !QTowary->locate(QStringLiteral("ID"), id))
        return;
    const Query& l = *QTowary;
    const bool gross = GrossMode();
    TEditTowarDoKFSPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja korekty faktury"));
    editor.SetGoods(l.field(QStringLiteral("NAZWA")).asString(), l.field(QStringLiteral("SYMBOL")).asString());
    // Builds the text shown as the line's source: the invoice number, its date when there is a
    // valid one, and the returnable quantity, each on its own line. Without a date there are two
    // lines instead of three.
    QStringList source{QDokument->field(QStringLiteral("NUMERFS_DOK")).asString()};
    const QDate invoiceDate = QDokument->field(QStringLiteral("DATAFS_DOK")).asDate();
    if (invoiceDate.isValid())
        source << QStringLiteral("z dnia: ") + invoiceDate.toString(QStringLiteral("yyyy-MM-dd"));
    source << QStringLiteral("możliwe do zwrotu: ") + kfsQuantityText(l.field(QStringLiteral("ILOSC_OLD")).asDecimal());
    editor.SetSourceText(source.join(QLatin1Char('\n')));
    editor.BeforeVatId = l.field(QStringLiteral("X_VAT")).asInteger();
    editor.AfterVatId = l.field(QStringLiteral("X_VAT_NEW")).asInteger();
    editor.LineNumber = l.field(QStringLiteral("LP")).asInteger();
    editor.BeforeQuantity = l.field(QStringLiteral("ILOSC_OLD")).asDecimal();
    // Despite its name, this field receives the gross price in gross mode; GrossPrices, set next,
    // tells the editor which kind it holds.
    editor.BeforeNetPrice = l.field(gross ? QStringLiteral("CENABRUTTO_OLD") : QStringLiteral("CENANETTO_OLD")).asDecimal();
    editor.GrossPrices = gross;
    // The editor gets the text and the parameters of the window's rate query, so it works from the
    // same rates the grid offers, including the current state of the ALL switch.
    editor.VatSql = QVat->sql();
    editor.VatParams = QVat->paramValues();
    editor.edtKorektaIlosci->setValue(l.field(QStringLiteral("ILOSC")).asDecimal());
    editor.edtKorektaCeny->setValue(l.field(gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")).asDecimal());
    // The text is handed over only for lines whose B_USLUGA is 2. On the way back TextShown
    // decides, so for other lines TRESC can stay untouched.
    if (l.field(QStringLiteral("B_USLUGA")).asInteger() == 2)
        editor.SetText(l.field(QStringLiteral("TRESC")).asString());
    if (editor.ShowModal() != mrOk)
        return;
    // "l" refers to the live query, not to a copy, so the old quantity has to be read before the
    // operation writes the new one and the reload moves the query.
    const Decimal oldQuantity = l.field(QStringLiteral("ILOSC")).asDecimal();
    const bool ok = RunLineOperation([&] {
        // The line is looked up again after the modal editor. Throwing a DbError, instead of
        // returning, makes RunLineOperation report failure, so the document is not marked as
        // modified.
        if (!QTowary->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja korekty nie istnieje."), QString(), QString());
        QTowary->edit();
        QTowary->setValue(QStringLiteral("ILOSC"), QVariant::fromValue(editor.QuantityChange()));
        QTowary->setValue(QStringLiteral("X_VAT_NEW"), editor.VatAfterId());
        // Only the price of the document's mode is written; the other price column is not set
        // here.
        QTowary->setValue(gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO"),
                          QVariant::fromValue(editor.PriceChange()));
        QTowary->setValue(QStringLiteral("LP"), editor.LineNumberValue());
        if (editor.TextShown())
            QTowary->setValue(QStringLiteral("TRESC"), editor.Text());
        QTowary->post();
    });
    if (!ok)
        return;
    // The flag is raised only for a correction that was stored before and only when the quantity
    // really differs. A change from -2 to -3 raises it; a new price with the quantity still at -2
    // does not.
    if (!IsNew && editor.QuantityChange() != oldQuantity)
        QuantityChanged = true;
    SetModified(true);
}

void TDokumentKFSForm::DeleteLine()
{
    if (!LinesLive() || Advance || mdPozycje->rowCount() == 0)
        return;
    const int row = GridPozycje->currentIndex().row();
    if (row < 0)
        return;
    // A filled X_FS_X_POZYCJA ties the line to a line of the sales invoice. Such a line stays in
    // the correction, so only lines added to it get as far as the question.
    if (!mdPozycje->Value(row, QStringLiteral("X_FS_X_POZYCJA")).isNull()) {
        ShowError(QStringLiteral("Nie można usunąć pozycji pochodzącej z faktury sprzedaży."), this);
        return;
    }
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć wybraną pozycję korekty?"), this, true, QStringLiteral("Kel")))
        return;
    // The id is read from the model before the operation, because RunLineOperation reloads the
    // grid and the row number would no longer be reliable.
    const int id = mdPozycje->RowId(row);
    if (RunLineOperation([&] { kc::DeleteAddedLine(*Connection(), DocumentId, id); }))
        SetModified(true);
}

void TDokumentKFSForm::ShowLineSerialNumbers(int Row)
{
    // An empty cell turns into 0 here, and the check on invoiceLine further down answers it with
    // the "no issue line" message.
    const int invoiceLine = mdPozycje->Value(Row, QStringLiteral("X_FS_X_POZYCJA")).toInt();
    kel::sales::TLineIssue issue;
    DbError error{QString()};
    // The lookup only reads, but it still runs under a savepoint, so a failing query is undone on
    // its own and leaves the rest of the window's transaction in place.
    if (!kel::db::RunUnderSavepoint(
            *Connection(),
            [&] {
                issue = kel::sales::FirstLineIssue(*Connection(), QDokument->field(QStringLiteral("X_FS")).asInteger(),
                                                   invoiceLine);
            },
            &error)) {
        ShowError(error.message(), this);
        return;
    }
    // The serial number window takes one issue line, so the count must be exactly 1 to get past
    // the two checks: 2 or more is refused here, 0 just below.
    if (issue.Count > 1) {
        ShowInfo(QStringLiteral("Z pozycją faktury powiązana jest większa ilość pozycji wydania."), this);
        return;
    }
    if (issue.Count == 0 || invoiceLine <= 0) {
        ShowInfo(QStringLiteral("Brak pozycji wydania."), this);
        return;
    }
    ShowNumerySeryjneDlaDokumentu(11, issue.Id, issue.IssueId, issue.GoodsId, int(issue.Quantity.toLongLong()),
                                  issue.SourceKind, issue.SourceLine, issue.WarehouseId, true, false, Connection(), this);
}

bool TDokumentKFSForm::EditLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (!LinesLive() || Advance)
        return false;
    const int id = mdPozycje->RowId(Row);
    // Field names are compared and written in upper case, so the caller's spelling does not
    // matter.
    const QString field = Field.toUpper();
    QVariant v = Value;
    // Only quantity and price cells are typed numbers and need parsing. Other values, such as the
    // VAT choice, go to the query as they came.
    if (field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO") || field == QLatin1String("CENABRUTTO")) {
        const auto d = Decimal::parseUserText(Value.toString());
        if (!d) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        // The grid holds a quantity to what the line editor allows.
        if (field == QLatin1String("ILOSC")) {
            // The change is judged against the quantity before the correction. A refusal comes
            // back as the text to show, and an empty result means the quantity is allowed.
            const std::optional<QString> refusal = kel::lines::CheckSalesCorrectionQuantity(
                kfsDecimalOf(mdPozycje->Value(Row, QStringLiteral("ILOSC_OLD"))), *d);
            if (refusal) {
                ShowError(*refusal, this);
                return false;
            }
        }
        v = QVariant::fromValue(*d);
    }
    // The header is posted only after the value has passed its checks, so a mistyped number causes
    // no write at all.
    if (!PostHeader())
        return false;
    // Read from the grid before the operation, since the reload in RunLineOperation replaces this
    // cell with the new value.
    const Decimal oldQuantity = kfsDecimalOf(mdPozycje->Value(Row, QStringLiteral("ILOSC")));
    const bool ok = RunLineOperation([&] {
        if (!QTowary->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja korekty nie istnieje."), QString(), QString());
        QTowary->edit();
        QTowary->setValue(field, v);
        QTowary->post();
    });
    if (!ok)
        return false;
    if (field == QLatin1String("ILOSC") && !IsNew && kfsDecimalOf(v) != oldQuantity)
        QuantityChanged = true;
    SetModified(true);
    return true;
}

void TDokumentKFSForm::AddExtraLine()
{
    if (ViewMode || !QDodatkowe->isLive() || !PostHeader())
        return;
    // The row count is the only sign that the picker added something. It is compared after
    // RefreshLines has reloaded the grid: 2 rows before and 3 after mark the document modified,
    // while a picker closed without adding leaves 2 and changes nothing.
    const int before = mdDodatkowe->rowCount();
    // The picker writes the line through the window's query, which gives it
    // this correction (nothing before it, the value its change).
    ShowSelectPozycjaDodatkowaForm(this, QDodatkowe);
    RefreshLines();
    if (mdDodatkowe->rowCount() != before)
        SetModified(true);
}

bool TDokumentKFSForm::EditExtraLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (ViewMode || !QDodatkowe->isLive())
        return false;
    // No field test is needed here, as both editable columns hold numbers. The quantity limit of
    // the main lines is not applied to additional ones.
    const auto d = Decimal::parseUserText(Value.toString());
    if (!d) {
        ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
        return false;
    }
    const int id = mdDodatkowe->RowId(Row);
    if (!PostHeader())
        return false;
    const bool ok = RunLineOperation([&] {
        // The query is moved by id and not by grid row. A missing line ends as an error shown to
        // the user and a false result, so the cell edit is not accepted.
        if (!QDodatkowe->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja dodatkowa nie istnieje."), QString(), QString());
        QDodatkowe->edit();
        QDodatkowe->setValue(Field.toUpper(), QVariant::fromValue(*d));
        QDodatkowe->post();
    });
    if (ok)
        SetModified(true);
    return ok;
}
