// The lines of the purchase invoice window: the grid and its tools, the
// VAT list, adding through the purchase picker, changing through the
// purchase line editor, deleting, the group update of prices and VAT, the
// customs rates and the serial numbers of the receipt lines. Each change
// runs under a savepoint of the window's transaction (RunLineOperation).

#include "documents/purchases/DokumentFZ.h"
#include "documents/purchases/PurchaseInvoiceActions.h"
#include "documents/purchases/PurchaseQueries.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "masterdata/goodstools/Collector.h"
#include "documents/lines/BarcodeScanner.h"
#include "documents/lines/LineEditors.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/SalesQueries.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtGridLayout.h"
#include "ui/MirtLaunchers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Tag 0: the action belongs to edit mode (view mode hides it); 1: it works
// in view mode too.
void setTagOf(QAction* A, int Tag)
{
    A->setProperty("Tag", Tag);
}

Decimal decimalOf(const QVariant& V)
{
    // Null and text that does not parse both count as zero, so an empty net value in one row
    // cannot stop the sum that RefreshLines makes.
    if (V.isNull())
        return Decimal();
    return Decimal::parse(V.toString()).value_or(Decimal());
}

}  // namespace

// ------------------------------------------------------------------ building

void TDokumentFZForm::buildActions()
{
    // Fills the pointer member passed in, names the action for lookups and adds it to the window
    // itself, so that its shortcut can work even when no menu or tool bar shows it. The tag
    // defaults to 0: an action meant for view mode too has to pass 1 explicitly.
    auto make = [this](QAction*& A, const QString& Name, const QString& Text, int Tag = 0) {
        A = new QAction(Text, this);
        A->setObjectName(Name);
        setTagOf(A, Tag);
        addAction(A);
        return A;
    };
    // the header's
    make(actWybierzDostawce, QStringLiteral("actWybierzDostawce"), QStringLiteral("Kontrahent\r\n[K]"));
    // With the window as its context the key works wherever the focus is in this window, unlike
    // the line shortcuts below, whose context is a widget and its children.
    actWybierzDostawce->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    actWybierzDostawce->setShortcutContext(Qt::WindowShortcut);
    make(actDrukujZob, QStringLiteral("actDrukujZob"), QStringLiteral("Drukuj zobowiązanie"), 1);
    // This action is not made here, and neither are actFirmaWdrazajacaEdit, actKontrahentEdit and
    // actZmienNumer used further down: they have to exist before this method runs, which only
    // gives them new texts, tags and targets.
    actDrukuj->setText(QStringLiteral("Drukuj zobowiązanie"));
    make(actDokumentyMagazynowe, QStringLiteral("actDokumentyMagazynowe"), QStringLiteral("Powiązane dokumenty"), 1);
    make(btnOtworzWystawFW, QStringLiteral("btnOtworzWystawFW"), QStringLiteral("Otwórz/wystaw fakturę wewnętrzną"), 1);
    make(btnUsunFZW, QStringLiteral("btnUsunFZW"), QStringLiteral("Usuń fakturę wewnętrzną"), 1);
    make(actZwiazHandlowcow, QStringLiteral("actZwiazHandlowcow"), QStringLiteral("Powiąż koszty usług z handlowcem"));
    make(actZalacznik, QStringLiteral("actZalacznik"), QStringLiteral("Załącznik"), 1);
    make(actOpakowanieDodaj, QStringLiteral("actOpakowanieDodaj"), QStringLiteral("Dodaj opakowanie"));
    make(actOpakowanieUsun, QStringLiteral("actOpakowanieUsun"), QStringLiteral("Usuń opakowanie"));
    make(btnOdloz, QStringLiteral("btnOdloz"), QStringLiteral("Odłóż dokument"));
    make(btnWczytajZKolektora, QStringLiteral("btnWczytajZKolektora"), QStringLiteral("Wczytaj z kolektora"));
    actFirmaWdrazajacaEdit->setText(QStringLiteral("Zmień treść pola 'Nabywca' do wydruku"));
    actKontrahentEdit->setText(QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"));
    setTagOf(actFirmaWdrazajacaEdit, 0);
    setTagOf(actKontrahentEdit, 0);
    // the lines'
    make(actDodajPozycje, QStringLiteral("actDodajPozycje"), QStringLiteral("Dodaj pozycję"));
    actDodajPozycje->setShortcut(QKeySequence(Qt::Key_Insert));
    // This context lets the key answer while the focus is in a widget that holds the action or in
    // one of its children. Both the window (through make) and the lines grid (in buildLines) hold
    // it.
    actDodajPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actEdytujPozycje, QStringLiteral("actEdytujPozycje"), QStringLiteral("Zmień pozycję"));
    make(actUsunPozycje, QStringLiteral("actUsunPozycje"), QStringLiteral("Usuń wybrane pozycje"));
    actUsunPozycje->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actUsunPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actCenyHurtem, QStringLiteral("actCenyHurtem"), QStringLiteral("Grupowe uaktualnianie cen i VAT"));
    make(actUzupelnijBrakujaceStawkiCelne, QStringLiteral("actUzupelnijBrakujaceStawkiCelne"),
         QStringLiteral("Uzupełnij brakujące stawki celne"));
    make(actAllVat, QStringLiteral("actAllVat"), QStringLiteral("Pokaż wszystkie stawki vat"), 1);
    // Its checked state is not copied anywhere: ReloadVatRates reads it each time as the parameter
    // ALL, and the toggled signal connected below starts that reload.
    actAllVat->setCheckable(true);
    make(actExportGrid, QStringLiteral("actExportGrid"), QStringLiteral("Export do XLS"), 1);
    make(actPrintGrid, QStringLiteral("actPrintGrid"), QStringLiteral("Drukuj zawartość listy"), 1);
    make(actResetGrid, QStringLiteral("actResetGrid"), QStringLiteral("Resetuj ustawienia widoku"), 1);

    // The tool bar "Dokument" after the base's buttons.
    PasekDokumentu->addAction(btnOdloz);
    PasekDokumentu->addAction(actDokumentyMagazynowe);
    PasekDokumentu->addAction(btnWczytajZKolektora);
    auto* menuButton = new QToolButton(PasekDokumentu);
    menuButton->setObjectName(QStringLiteral("btnDokument"));
    menuButton->setText(QStringLiteral("Dokumen&t"));
    // The button has no action of its own, so a plain click has to open the menu.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    mnuDokument = new QMenu(menuButton);
    mnuDokument->addActions({actDrukujZob, btnOtworzWystawFW, btnUsunFZW, actAllVat, actZmienNumer, actFirmaWdrazajacaEdit,
                             actKontrahentEdit, actZwiazHandlowcow, actZalacznik});
    menuButton->setMenu(mnuDokument);
    PasekDokumentu->addWidget(menuButton);
    // "Usuń fakturę wewnętrzną" only when the invoice has one.
    connect(mnuDokument, &QMenu::aboutToShow, this, [this] {
        // Asked again each time the menu opens, because an internal invoice can be issued or
        // deleted while the window stays open. A document without an id is answered by the first
        // test and costs no query.
        btnUsunFZW->setVisible(DocumentId > 0 && kel::purchases::HasInternalInvoice(this, *Connection(), DocumentId));
    });

    connect(actWybierzDostawce, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionPickSupplier);
    connect(actZmienNumer, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionChangeNumber);
    connect(actFirmaWdrazajacaEdit, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionBuyerText);
    connect(actKontrahentEdit, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionSellerText);
    // The base's print button prints the payable, as "Drukuj zobowiązanie".
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    // This has to follow the disconnect above, which drops every link from this action's triggered
    // signal to the window. In the reverse order the new link would be dropped as well and the
    // button would do nothing.
    connect(actDrukuj, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionPrintPayable);
    connect(actDrukujZob, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionPrintPayable);
    connect(btnOtworzWystawFW, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionOpenInternalInvoice);
    connect(btnUsunFZW, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionDeleteInternalInvoice);
    connect(actZwiazHandlowcow, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionLinkSalespeople);
    connect(actOpakowanieDodaj, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionAddPackaging);
    connect(actOpakowanieUsun, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionDeletePackaging);
    connect(actZalacznik, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionAttachments);
    connect(actDokumentyMagazynowe, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionRelatedDocuments);
    connect(btnOdloz, &QAction::triggered, this, &TDokumentFZForm::OnHeaderActionPark);

    connect(actDodajPozycje, &QAction::triggered, this, [this] { AddLine(); });
    connect(actEdytujPozycje, &QAction::triggered, this, [this] { EditLine(); });
    connect(actUsunPozycje, &QAction::triggered, this, [this] { DeleteLines(); });
    connect(actCenyHurtem, &QAction::triggered, this, [this] {
        // Tested before the dialog, so that nobody is asked for a price that BulkUpdate would then
        // turn down.
        if (!LinesLive())
            return;
        // The dialog fills both by reference. Zero in each is the starting point, and BulkUpdate
        // counts a zero price with a zero VAT id as no change.
        Decimal price;
        int vat = 0;
        if (ShowEditCenaNettoForm(this, price, vat))
            BulkUpdate(price, vat);
    });
    connect(actUzupelnijBrakujaceStawkiCelne, &QAction::triggered, this, [this] { FillCustomsRates(); });
    connect(actAllVat, &QAction::toggled, this, [this](bool) { ReloadVatRates(); });
    connect(actExportGrid, &QAction::triggered, this, [this] { ExportLines(); });
    connect(actPrintGrid, &QAction::triggered, this, [this] { PrintLines(); });
    connect(actResetGrid, &QAction::triggered, this, [this] { ResetLinesLayout(); });
}

void TDokumentFZForm::buildLines()
{
    // MainPanel must already have a QVBoxLayout, since the cast is not checked. The order of the
    // addWidget calls below is the order on the screen: reader panel, lines, net total.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be picked at once, which is what DeleteLines and BulkUpdate work on through
    // SelectedLineIds.
    GridPozycje->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridPozycje->verticalHeader()->setVisible(false);
    GridPozycje->verticalHeader()->setDefaultSectionSize(22);
    GridPozycje->horizontalHeader()->setSortIndicatorShown(false);
    // A click on a column heading must not reorder the rows: the lines are shown by their number,
    // which RenumberPurchaseLines maintains.
    GridPozycje->setSortingEnabled(false);
    GridPozycje->setMinimumHeight(150);
    mdPozycje = new TInvoiceGridModel(this);
    using K = TInvoiceGridColumn::TKind;
    // The last text of an entry names the field an edit goes to when it is not the one shown.
    // VATNAZWA shows the name of a rate but the edit is stored in X_VAT, and CLO_STAWKA_PROC shows
    // a percentage while EditLineCell receives CLO_STAWKA and converts it.
    mdPozycje->SetColumns({
        {QStringLiteral("LP"), QStringLiteral("Lp"), K::Number, 0, -1, {}, false, false, 36},
        {QStringLiteral("TOWAR"), QStringLiteral("Towar"), K::Text, 0, -1, {}, false, false, 240},
        {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, 0, -1, {}, false, false, 80},
        {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), K::Number, 3, -1, {}, true, false, 75},
        {QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("j.m."), K::Lookup, 0, -1, {}, true, false, 45,
         QStringLiteral("X_JEDNOSTKAMIARY")},
        {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("RABATNAZWA"), QStringLiteral("Rabat"), K::Lookup, 0, -1, {}, true, false, 70,
         QStringLiteral("X_RABAT")},
        {QStringLiteral("VATNAZWA"), QStringLiteral("VAT"), K::Lookup, 0, -1, {}, true, false, 50, QStringLiteral("X_VAT")},
        {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("CLO_STAWKA_PROC"), QStringLiteral("Stawka celna [%]"), K::Number, 2, -1, QStringLiteral("%"),
         true, false, 90, QStringLiteral("CLO_STAWKA")},
        {QStringLiteral("GRUPA"), QStringLiteral("Grupa towarów"), K::Text, 0, -1, {}, false, true, 100},
        {QStringLiteral("SYMBOL_PRODUCENTA"), QStringLiteral("Symbol producenta"), K::Text, 0, -1, {}, false, true, 100},
        {QStringLiteral("DATA_WAZNOSCI"), QStringLiteral("Data ważności"), K::Text, 0, -1, {}, false, false, 85},
        {QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), K::Text, 0, -1, {}, false, false, 50},
    });
    // The model does not write to the database itself: an edited cell goes through EditLineCell,
    // which returns false when the value was refused or the server rejected it.
    mdPozycje->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditLineCell(Row, Field, Value);
    };
    mdPozycje->CanEdit = [this](int, const QString& Field) {
        // Exactly one of the two prices can be typed, depending on B_BRUTTO of the document: with
        // it set CENABRUTTO is open and CENANETTO closed, without it the other way round.
        if (!LinesLive())
            return false;
        if (Field.compare(QLatin1String("CENANETTO"), Qt::CaseInsensitive) == 0)
            return !GrossMode();
        if (Field.compare(QLatin1String("CENABRUTTO"), Qt::CaseInsensitive) == 0)
            return GrossMode();
        return true;
    };
    GridPozycje->setModel(mdPozycje);
    const auto lookup = [this](std::function<TLookupDelegate::TChoices()> Choices) {
        // The grid is the parent because setItemDelegateForColumn does not take ownership; without
        // a parent the delegates would outlive the grid and leak.
        return new TLookupDelegate(std::move(Choices), GridPozycje);
    };
    auto choicesOf = [this](kel::db::IdNameList (*Rows)(kel::db::Connection&)) {
        // The connection is handed over as a function, so it is looked up when the choices are
        // asked for and not fixed while the window is being built.
        return ConnectionChoices([this]() -> kel::db::Connection& { return *Connection(); }, Rows, this);
    };
    // ColumnOf needs the columns, so the delegates can be set only after SetColumns. Looking them
    // up by field keeps them on the right column when the list above is reordered.
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("JEDNOSTKAMIARY")),
                                          lookup(choicesOf(&kel::sales::UnitChoices)));
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("RABATNAZWA")),
                                          lookup(choicesOf(&kel::sales::DiscountChoices)));
    // Rates by their names, as the sales invoice shows them ("zw" apart from "0%").
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("VATNAZWA")),
                                          lookup([this] { return QueryChoices(*QVat, QStringLiteral("NAZWA")); }));
    ApplyGridColumnLayout(GridPozycje, *mdPozycje);
    GridPozycje->installEventFilter(this);
    // The selection model exists only once setModel has run. Setting another model later would
    // create a new one, and this link would stay with the old.
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    GridPozycje->setContextMenuPolicy(Qt::ActionsContextMenu);
    // These actions come from buildActions, as does the collector button used below as an
    // insertion point, so that method has to run before this one. The grid builds its context menu
    // from this list, in this order.
    GridPozycje->addActions({actDodajPozycje, actEdytujPozycje, actUsunPozycje, actCenyHurtem,
                             actUzupelnijBrakujaceStawkiCelne, actExportGrid, actPrintGrid, actResetGrid});
    // Only a cell that reads "N" opens the serial numbers. This does not depend on LinesLive, so
    // it works for an invoice that is only shown.
    connect(GridPozycje, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")) &&
            mdPozycje->Value(Index.row(), QStringLiteral("NUMERY")).toString() == QLatin1String("N"))
            ShowLineSerialNumbers(Index.row());
    });
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        // The first click of the pair has already been handled by the clicked handler above, so a
        // double click must not open the line editor on top of it.
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")))
            return;
        // An editable cell starts its own editor on a double click; opening the dialog too would
        // put two edits on the same line. So a double click on Ilość edits in place, while one on
        // Towar opens the whole line.
        if (!(mdPozycje->flags(Index) & Qt::ItemIsEditable))
            EditLine();
    });
    // The reader: its toggle on the tool bar before the collector's button
    // (off while the invoice is only shown: F2 is "Modyfikuj" then), its
    // panel between the header and the lines.
    DocumentScanner = new kel::lines::TDocumentScanner(
        this, GridPozycje, 500,
        [this](const QString& Code, const kel::Decimal& Quantity) { return AddGoodsByCode(Code, Quantity); });
    // The toggle and the panel are created by the scanner object; the window only places them and
    // tags the toggle as an edit mode action.
    actCzytnikKodow = DocumentScanner->Toggle;
    setTagOf(actCzytnikKodow, 0);
    PasekDokumentu->insertAction(btnWczytajZKolektora, actCzytnikKodow);
    main->addWidget(DocumentScanner->Panel);
    main->addWidget(GridPozycje, 1);
    connect(btnWczytajZKolektora, &QAction::triggered, this, [this] { ReadFromCollector(); });

    auto* foot = new QWidget(MainPanel);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(4, 0, 4, 0);
    footRow->addStretch(1);
    footRow->addWidget(new QLabel(QStringLiteral("Razem netto:"), foot));
    lblSumaNetto = new QLabel(foot);
    lblSumaNetto->setObjectName(QStringLiteral("lblSumaNetto"));
    QFont bold = lblSumaNetto->font();
    bold.setBold(true);
    lblSumaNetto->setFont(bold);
    footRow->addWidget(lblSumaNetto);
    main->addWidget(foot);

    // The packaging page of the header.
    QWidget* pack = pcNaglowek->findChild<QWidget*>(QStringLiteral("tsOpakowania"));
    // The page tsOpakowania must already exist in pcNaglowek and have a layout, because this
    // method only adds the grid to it.
    GridOpakowania = new QTableView(pack);
    GridOpakowania->setObjectName(QStringLiteral("GridOpakowania"));
    GridOpakowania->verticalHeader()->setVisible(false);
    mdOpakowania = new TInvoiceGridModel(this);
    mdOpakowania->SetColumns({{QStringLiteral("OPAKOWANIE"), QStringLiteral("Opakowanie"), K::Text, 0, -1, {}, false,
                               false, 180},
                              {QStringLiteral("WAGA"), QStringLiteral("Waga [kg]"), K::Number, 3, -1, QStringLiteral(" kg"),
                               true, false, 90},
                              {QStringLiteral("ILOSC"), QStringLiteral("Ilość [szt.]"), K::Number, 0, -1,
                               QStringLiteral(" szt."), true, false, 90}});
    // The weight of one piece and the number of pieces: the packaging
    // declaration counts their product.
    mdOpakowania->CanEdit = [this](int, const QString&) { return !ViewMode && QDokument->isOpen(); };
    // The packaging takes the same route as the lines: the model passes the row, and
    // EditPackagingCell turns it into a record id and writes it.
    mdOpakowania->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditPackagingCell(Row, Field, Value);
    };
    GridOpakowania->setModel(mdOpakowania);
    GridOpakowania->setColumnWidth(0, 180);
    GridOpakowania->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridOpakowania->addActions({actOpakowanieDodaj, actOpakowanieUsun});
    pack->layout()->addWidget(GridOpakowania);
}

// ------------------------------------------------------------------ refreshes

bool TDokumentFZForm::GrossMode() const
{
    // A document that is not open counts as net; the first test also keeps the field from being
    // read on a closed query.
    return QDokument->isOpen() && QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean();
}

bool TDokumentFZForm::LinesLive() const
{
    // The common gate of the methods that change lines. View mode, a lock on the lines, or a query
    // that is closed or read-only each close it. The methods test it themselves because an action
    // can also be started by its shortcut or by the reader.
    return !ViewMode && !LinesLocked && QTowary->isOpen() && QTowary->isLive();
}

void TDokumentFZForm::ReloadVatRates()
{
    RunShowingErrorUnderSavepoint([&] {
        // The rates are read for the issue date of the invoice. With no open document or no valid
        // date today's date stands in, so the list can be filled before the header is.
        QDate date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATAWYSTAWIENIA")).asDate() : QDate();
        if (!date.isValid())
            date = QDate::currentDate();
        QVat->setParam(QStringLiteral("DATA"), QDateTime(date, QTime(0, 0)));
        QVat->setParam(QStringLiteral("ALL"), actAllVat->isChecked());
        // The document's own id goes along with the date and the ALL switch, so all three have to
        // be set before the query is opened.
        QVat->setParam(QStringLiteral("RECORDID"), DocumentId);
        // Opened again to read with the new parameters. The VAT column asks QVat for its choices
        // through a function, so it needs no separate update.
        QVat->open();
    });
}

void TDokumentFZForm::UpdatePriceColumns()
{
    // The model asks CanEdit per cell: the price of the invoice's mode is
    // the one typed.
    GridPozycje->viewport()->update();
}

void TDokumentFZForm::RefreshLines(int KeepId)
{
    // Taken before the reload, which replaces the rows and with them the current one. An id above
    // zero overrides it, for callers that know which line should be current afterwards.
    const int keep = KeepId > 0 ? KeepId : CurrentLineId();
    RunShowingErrorUnderSavepoint([&] {
        QTowary->open();
        mdPozycje->Load(*QTowary);
        QDokumentXOpakowanie->open();
        mdOpakowania->Load(*QDokumentXOpakowanie);
    });
    // The total is added up from the rows just loaded, not asked from the server, so it agrees
    // with the grid. Only the finished sum is formatted to two decimals.
    Decimal net;
    for (int r = 0; r < mdPozycje->rowCount(); ++r)
        net = net + decimalOf(mdPozycje->Value(r, QStringLiteral("WARTOSCNETTO")));
    lblSumaNetto->setText(kel::FormatAmount(net, 2));
    // The line is found again by id because its row may have moved. When it is gone, for example
    // after a deletion, the row is negative and the current cell is left as it is. With no current
    // cell the column is -1, which max turns into the first column.
    const int row = mdPozycje->RowOfId(keep);
    if (row >= 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row, std::max(0, GridPozycje->currentIndex().column())));
    // Called explicitly because a reload need not raise selectionChanged, and the actions depend
    // on the rows and the selection.
    updateActions();
}

QVector<int> TDokumentFZForm::SelectedLineIds() const
{
    return SelectedGridRowIds(GridPozycje, *mdPozycje);
}

int TDokumentFZForm::CurrentLineId() const
{
    return CurrentGridRowId(GridPozycje, *mdPozycje);
}

bool TDokumentFZForm::RunLineOperation(const std::function<void()>& Operation)
{
    // The frame for a change to the invoice's lines or packaging: remember the line, run the
    // operation under a savepoint, then reload. The result only says whether the operation went
    // through; marking the document as modified is left to the caller.
    const int keep = CurrentLineId();
    const bool ok = RunShowingErrorUnderSavepoint(Operation);
    // An operation that throws between edit() and post() leaves the query in edit state. It has to
    // be cancelled before RefreshLines opens the query again, or the half-made change would get in
    // the way of later ones.
    if (QTowary->state() != Query::State::Browse)
        QTowary->cancel();
    // Done after a failure too, so that the grid and the header show what the database holds once
    // the savepoint has been rolled back.
    RefreshLines(keep);
    RefreshHeader();
    return ok;
}

// ------------------------------------------------------------------ line operations

void TDokumentFZForm::AddLine()
{
    // The header is posted before any line is added, since the lines belong to DocumentId and the
    // values below are read from the stored document. The order of the tests keeps the header from
    // being posted when the lines cannot be changed anyway.
    if (!LinesLive() || !PostHeader())
        return;
    const QVariantMap values{
        {QStringLiteral("ZmwId"), QDokument->field(QStringLiteral("X_ZMW")).asInteger()},
        {QStringLiteral("Gross"), GrossMode()},
        {QStringLiteral("DocumentDate"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("CurrencyId"), currencyId()},
        {QStringLiteral("FirmaId"), CustomerId},
        {QStringLiteral("FzId"), DocumentId},
    };
    // Counted from the grid's model, which is not reloaded while the picker is open, and compared
    // below with the count in QTowary, which the picker works on.
    const int before = mdPozycje->rowCount();
    TBaseForm* picker = ShowSelectTowarDoFakturyZakupuForm(this, Connection(), QTowary, values, QVat, 0);
    if (!picker)
        return;
    // Read before the picker is deleted, as the flag is a property of that form. It and the change
    // in count are two separate signs: either is enough to mark the document as modified.
    const bool added = picker->property("LinesAdded").toBool();
    delete picker;
    QuantityChanged = true;
    if (added || QTowary->recordCount() != before)
        SetModified(true);
    // Runs whether or not a line was added. Besides the numbering it brings the reload that shows
    // the picker's lines in the grid.
    RunLineOperation([this] { kel::purchases::RenumberPurchaseLines(*Connection(), DocumentId); });
}

void TDokumentFZForm::EditLine()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0)
        return;
    const int id = CurrentLineId();
    // The grid's current row and the query's current record are separate, so the query is moved to
    // the line before its fields are read. A line no longer in the query ends the method quietly.
    if (id <= 0 || !QTowary->locate(QStringLiteral("ID"), id))
        return;
    if (!PostHeader())
        return;
    const int goods = QTowary->field(QStringLiteral("X_TOWAR")).asInteger();
    const QVariantMap values{
        {QStringLiteral("Gross"), GrossMode()},
        {QStringLiteral("DocumentDate"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("CurrencyId"), currencyId()},
        {QStringLiteral("FirmaId"), CustomerId},
        {QStringLiteral("FzId"), DocumentId},
        {QStringLiteral("GoodsId"), goods},
    };
    // The picker lends its lists to the editor without being shown.
    std::unique_ptr<TBaseForm> picker(ShowSelectTowarDoFakturyZakupuForm(this, Connection(), QTowary, values, QVat, 2));
    // Declared after the picker and so destroyed before it, which matters because the editor uses
    // lists that the picker owns.
    TEditTowarDoFZPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja faktury zakupu"));
    const bool prepared = RunShowingErrorUnderSavepoint([&] {
        // Located a second time because the header has been posted and the picker opened on this
        // same query since, and edit() works on whichever record is current.
        QTowary->locate(QStringLiteral("ID"), id);
        QTowary->edit();
        editor.Bind(*QTowary);
        // Called by name, so the compiler does not check it: renaming the method or changing its
        // parameter types in the picker's class would leave the editor without its lists, with no
        // exception thrown.
        if (picker)
            QMetaObject::invokeMethod(picker.get(), "PrepareInvoiceLineEditor",
                                      Q_ARG(TEditTowarDoFZPozycjaForm*, &editor), Q_ARG(int, goods));
        editor.GrossPrices = GrossMode();
        editor.GoodsId = goods;
        editor.SetGoods(QTowary->field(QStringLiteral("TOWAR")).asString(),
                        QTowary->field(QStringLiteral("SYMBOL")).asString());
        editor.StockText = FormatDecimalGrouped(kel::purchases::GoodsStockEverywhere(*Connection(), goods), 3);
    });
    // The preparation may have failed before or after edit(), so the state decides whether there
    // is anything to cancel.
    if (!prepared) {
        if (QTowary->state() != Query::State::Browse)
            QTowary->cancel();
        return;
    }
    // Here the query is certainly in edit state, since the preparation succeeded, so it is
    // cancelled without a test. Nothing has been written yet and no savepoint is needed.
    if (editor.ShowModal() != mrOk) {
        QTowary->cancel();
        RefreshLines(id);
        return;
    }
    // The record has been in edit state all the time the dialog was open; this is the only write.
    // If the server refuses it, RunLineOperation cancels the edit and reloads the line as stored.
    if (RunLineOperation([this] { QTowary->post(); }))
        SetModified(true);
}

void TDokumentFZForm::DeleteLines()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0)
        return;
    const QVector<int> ids = SelectedLineIds();
    if (ids.isEmpty())
        return;
    if (!AskQuestion(QStringLiteral("Czy usunąć wybrane pozycje?"), this, true, QStringLiteral("Kel")))
        return;
    // One savepoint for the lines and their numbers: a line the server
    // refuses to delete keeps every selected line and the numbering as
    // they were.
    const bool deleted = RunLineOperation([&] {
        kel::purchases::DeletePurchaseLines(*Connection(), DocumentId, ids);
        kel::purchases::RenumberPurchaseLines(*Connection(), DocumentId);
    });
    // The flags below describe a deletion that took place, so a refused one leaves them alone.
    // LinesChanged is kept for invoices that existed before this window opened them as new.
    if (!deleted)
        return;
    SetModified(true);
    QuantityChanged = true;
    if (!IsNew)
        LinesChanged = true;
}

void TDokumentFZForm::BulkUpdate(const Decimal& NetPrice, int VatId)
{
    if (!LinesLive())
        return;
    const QVector<int> ids = SelectedLineIds();
    // A price above zero or a VAT id other than 0 is a change. Price 0 with VAT id 3 changes only
    // the rate, so it counts; price 0 with VAT id 0 does not.
    const bool changes = NetPrice > Decimal() || VatId != 0;
    if (RunLineOperation([&] { kel::purchases::UpdatePurchaseLinePrices(*Connection(), DocumentId, ids, NetPrice, VatId); }))
        SetModified(true);
    if (changes) {
        PriceChanged = true;
        if (!IsNew)
            LinesChanged = true;
    }
}

void TDokumentFZForm::FillCustomsRates()
{
    if (!LinesLive())
        return;
    // Works on the whole invoice by its id, whatever is selected in the grid.
    if (RunLineOperation([&] { kel::purchases::FillMissingCustomsRates(*Connection(), DocumentId); })) {
        SetModified(true);
        CustomsChanged = true;
    }
}

void TDokumentFZForm::ShowLineSerialNumbers(int Row)
{
    const int line = mdPozycje->RowId(Row);
    kel::purchases::TReceiptLineOfInvoiceLine r;
    DbError error{QString()};
    // A read changes nothing, so it runs under a bare savepoint and skips the reload that
    // RunLineOperation would do. The savepoint is still needed: a failed query must not spoil the
    // window's transaction.
    if (!kel::db::RunUnderSavepoint(
            *Connection(), [&] { r = kel::purchases::ReceiptLineOfInvoiceLine(*Connection(), DocumentId, line); },
            &error)) {
        ShowError(error.message(), this);
        return;
    }
    // The serial numbers belong to one receipt line, so the form can open only when exactly one is
    // linked. With two there is no telling which is meant, and with none there is nothing to show.
    if (r.Count > 1) {
        ShowInfo(QStringLiteral("Z pozycją faktury powiązana jest większa ilość pozycji przyjęcia."), this);
        return;
    }
    if (r.Count == 0) {
        ShowInfo(QStringLiteral("Brak pozycji przyjecia."), this);
        return;
    }
    ShowEditNumerySeryjneForm(10, r.ReceiptLineId, r.ReceiptId, false, 0, false, false, Connection(), this);
}

void TDokumentFZForm::ExportLines()
{
    ExportGridToXls(GridPozycje, this, QStringLiteral("Pozycje ") + CaptionText, QString());
}

void TDokumentFZForm::PrintLines()
{
    PrintGrid(GridPozycje, CaptionText);
}

void TDokumentFZForm::ResetLinesLayout()
{
    ResetGridLayout(this, GridPozycje);
}

bool TDokumentFZForm::EditLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (!LinesLive())
        return false;
    // The row is turned into an id at once, because a row number holds only until the next reload.
    const int id = mdPozycje->RowId(Row);
    const QString field = Field.toUpper();
    QVariant v = Value;
    // These four are typed as numbers and have to be parsed. Other fields, such as the X_ ones
    // chosen from lists, go on unchanged in v.
    if (field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO") || field == QLatin1String("CENABRUTTO") ||
        field == QLatin1String("CLO_STAWKA")) {
        // The percent sign comes from the column's own suffix and has to go before parsing. For a
        // customs rate "2.5%" becomes 2.5 and then, multiplied by 0.01, is stored as 0.025.
        const auto d = Decimal::parseUserText(Value.toString().remove(QLatin1Char('%')));
        if (!d) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        if ((field == QLatin1String("CENANETTO") || field == QLatin1String("CENABRUTTO")) && *d < Decimal()) {
            ShowError(QStringLiteral("Wprowadzana cena nie może być mniejsza od 0."), this);
            return false;
        }
        // The customs rate is typed as a percentage and kept as a fraction.
        v = QVariant::fromValue(field == QLatin1String("CLO_STAWKA") ? (*d * *Decimal::parse(u"0.01")) : *d);
    }
    // Placed after the checks, so that a mistyped value does not cause the header to be posted.
    if (!PostHeader())
        return false;
    const bool ok = RunLineOperation([&] {
        // The line may have disappeared since the grid was loaded. Throwing makes this fail like a
        // server error: the savepoint is rolled back, the message shown and the grid reloaded
        // without the line.
        if (!QTowary->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja faktury nie istnieje."), QString(), QString());
        QTowary->edit();
        QTowary->setValue(field, v);
        QTowary->post();
    });
    if (ok)
        SetModified(true);
    return ok;
}

bool TDokumentFZForm::EditPackagingCell(int Row, const QString& Field, const QVariant& Value)
{
    // LinesLive is not asked here, so a lock on the lines does not close the packaging; only view
    // mode or a closed document does.
    if (ViewMode || !QDokument->isOpen())
        return false;
    const bool weight = Field.compare(QLatin1String("WAGA"), Qt::CaseInsensitive) == 0;
    // Both units are removed whichever column is edited, as the cell text can carry the suffix
    // given in buildLines: "12 szt." leaves 12. Zero is accepted, a negative amount is not.
    const auto d = Decimal::parseUserText(Value.toString().remove(QStringLiteral("szt.")).remove(QStringLiteral("kg")));
    if (!d || *d < Decimal()) {
        ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
        return false;
    }
    const int id = mdOpakowania->RowId(Row);
    if (id <= 0 || !PostHeader())
        return false;
    const bool ok = RunLineOperation([&] {
        // The weight keeps three decimals and the count none: 0.1254 kg is stored as 0.125, and
        // 2.4 pieces as 2. The reload that follows covers this grid too, since RefreshLines loads
        // both.
        kel::sales::SetPackagingAmount(*Connection(), id, weight, QVariant::fromValue(weight ? d->round(3) : d->round(0)));
    });
    if (ok)
        SetModified(true);
    return ok;
}

// ------------------------------------------------------------------ reader and collector

bool TDokumentFZForm::AddGoodsByCode(const QString& Code, const kel::Decimal& Quantity)
{
    // Tells two kinds of false apart for ReadFromCollector. It stays false when the code is blank
    // or leads to no goods, and becomes true when the lookup fails, the header cannot be posted or
    // the line cannot be added.
    ScanRefused = false;
    if (ViewMode || !LinesLive() || Code.trimmed().isEmpty())
        return false;
    kel::lines::TScannedGoods goods;
    // A failed read must not take the window's transaction with it.
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(
            *Connection(), [&] { goods = kel::lines::ResolveScannedCode(this, *Connection(), Code); }, &error)) {
        ShowError(DocumentErrorText(error), this);
        ScanRefused = true;
        return false;
    }
    // No goods for the code: not counted as a refusal, so a series of codes can go on with the
    // next one.
    if (goods.GoodsId < 1)
        return false;
    // An edit still open in a cell has to be finished first, because the reload after adding the
    // line would throw it away.
    PostActiveEditor();
    if (!PostHeader()) {
        ScanRefused = true;
        return false;
    }
    const kel::Decimal quantity = kel::lines::ScannedQuantity(Quantity, goods.Pack, DocumentScanner->ReaderQuantity());
    int line = 0;
    if (!RunLineOperation([&] {
            line = kel::purchases::AddScannedPurchaseGoods(*Connection(), DocumentId, goods.GoodsId, goods.UnitId,
                                                           goods.VatId, goods.PurchasePrice, quantity);
        })) {
        ScanRefused = true;
        return false;
    }
    // RunLineOperation has put back the line that was current before the scan, so the line just
    // filled is made current only now, by the id the operation returned.
    const int row = mdPozycje->RowOfId(line);
    if (row >= 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row, std::max(0, GridPozycje->currentIndex().column())));
    QuantityChanged = true;
    SetModified(true);
    return true;
}

bool TDokumentFZForm::ReadFromCollector()
{
    if (ViewMode || !LinesLive())
        return false;
    // Done once before the first record, so that a header that cannot be posted stops the import
    // before the device is read.
    PostActiveEditor();
    if (!PostHeader())
        return false;
    return kel::goodstools::ReadCodesFromCollector(this, [this](const kel::goodstools::TCollectedCode& Record) {
        // The left side has to run first because it sets ScanRefused. An added code gives true, an
        // unknown one false || true, which is true as well, and a refused one false || false. So
        // only a refusal is reported back as false.
        return AddGoodsByCode(Record.Code, Record.Quantity) || !ScanRefused;
    });
}
