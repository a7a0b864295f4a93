// The order window's lines (the grid, adding through the goods picker,
// changing through the line editor, removing, closing a line, export and
// copy), the printed party texts, the check of a save and the print.

#include "documents/orders/DokumentZMW.h"
#include "documents/orders/OrderQueries.h"

#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/lines/LineBinding.h"
#include "documents/lines/LineEditors.h"
#include "documents/orders/OrderPickers.h"
#include "documents/sales/InvoiceHeader.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/SalesQueries.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "reports/sales/OrderPrintouts.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtLaunchers.h"
#include "ui/print/MemoLaunchers.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPointer>

#include <memory>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

// ------------------------------------------------------------------ building

void TOrderDocumentForm::buildActions()
{
    // Creates the action as a child of the window, names it and adds it to the window itself,
    // because a shortcut only fires for an action that some widget carries.
    auto make = [this](QAction*& A, const QString& Name, const QString& Text) {
        A = new QAction(Text, this);
        A->setObjectName(Name);
        addAction(A);
        return A;
    };
    make(actWybierzDostawce, QStringLiteral("actWybierzDostawce"), QStringLiteral("Wybierz kontrahenta"));
    make(actDodajTowar, QStringLiteral("actDodajTowar"), QStringLiteral("Dodaj pozycję"));
    // Insert and Shift+Delete use the widget-with-children context: they work wherever the focus
    // is inside this window, but not from a dialog opened above it, so a key pressed in the goods
    // picker cannot start a second add here.
    actDodajTowar->setShortcut(QKeySequence(Qt::Key_Insert));
    actDodajTowar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actEdytujTowar, QStringLiteral("actEdytujTowar"), QStringLiteral("Zmień pozycję"));
    make(actUsunTowar, QStringLiteral("actUsunTowar"), QStringLiteral("Usuń pozycję"));
    actUsunTowar->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actUsunTowar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actZamknijPozycje, QStringLiteral("actZamknijPozycje"), QStringLiteral("Zamknij pozycję"));
    make(actAllVat, QStringLiteral("actAllVat"), QStringLiteral("Pokaż wszystkie stawki vat"));
    actAllVat->setCheckable(true);
    make(actExport, QStringLiteral("actExport"), m_shape.ExportCaption);
    make(actCopyToClipboard, QStringLiteral("actCopyToClipboard"), QStringLiteral("Kopiuj pozycje zamówienia do schowka"));
    make(actKalkulatorWalut, QStringLiteral("actKalkulatorWalut"), QStringLiteral("Kalkulator walut"));
    // Hiding covers the action wherever it is shown; the menu below also leaves it out altogether
    // for shapes without the converter, and CurrencyCalculator tests the shape again.
    actKalkulatorWalut->setVisible(m_shape.CurrencyConverter);
    // Offers have no line statuses: nothing to close.
    actZamknijPozycje->setVisible(m_shape.Statuses);
    // Two inherited actions get new captions here. Despite its name, actKontrahentEdit opens the
    // seller text and actFirmaWdrazajacaEdit the buyer text, whichever side the counterparty is
    // on; the connects below bind them that way.
    actKontrahentEdit->setText(QStringLiteral("Zmień treść pola 'Sprzedawca' do wydruku"));
    actFirmaWdrazajacaEdit->setText(QStringLiteral("Zmień treść pola 'Kontrahent' do wydruku"));

    auto* menuButton = new QToolButton(PasekDokumentu);
    menuButton->setObjectName(QStringLiteral("btnDokument"));
    menuButton->setText(QStringLiteral("Dokumen&t"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    mnuDokument = new QMenu(menuButton);
    mnuDokument->addActions({actAllVat, actKontrahentEdit, actFirmaWdrazajacaEdit});
    if (m_shape.CurrencyConverter)
        mnuDokument->addAction(actKalkulatorWalut);
    mnuDokument->addActions({actExport, actCopyToClipboard});
    menuButton->setMenu(mnuDokument);
    PasekDokumentu->addWidget(menuButton);
    // The enabled states are worked out again just before the menu opens, so they match the
    // present mode, currency and line selection even if no grid signal came since the last change.
    connect(mnuDokument, &QMenu::aboutToShow, this, [this] { updateActions(); });

    connect(actWybierzDostawce, &QAction::triggered, this, [this] { pickCustomer(QString()); });
    connect(actDodajTowar, &QAction::triggered, this, [this] { AddLine(); });
    connect(actEdytujTowar, &QAction::triggered, this, [this] { EditLine(); });
    connect(actUsunTowar, &QAction::triggered, this, [this] { DeleteLine(); });
    connect(actZamknijPozycje, &QAction::triggered, this, [this] { CloseLine(); });
    connect(actAllVat, &QAction::toggled, this, [this](bool) { ReloadVatRates(); });
    connect(actExport, &QAction::triggered, this, [this] { ExportLines(); });
    connect(actCopyToClipboard, &QAction::triggered, this, [this] { CopyLines(); });
    connect(actKalkulatorWalut, &QAction::triggered, this, [this] { CurrencyCalculator(); });
    connect(actKontrahentEdit, &QAction::triggered, this, [this] { EditSellerText(); });
    connect(actFirmaWdrazajacaEdit, &QAction::triggered, this, [this] { EditBuyerText(); });
    // Each disconnect drops every handler this window already has on that signal, so one click
    // does not run two saves or two prints. It has to stand before its connect, or it would remove
    // the new handler as well.
    disconnect(btnZapisz, &QAction::triggered, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { btnOKClick(); });
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { RunPrint(OutputMode::Print); });
    disconnect(actZapiszPDF, &QAction::triggered, this, nullptr);
    connect(actZapiszPDF, &QAction::triggered, this, [this] { RunPrint(OutputMode::Pdf); });
    disconnect(actSendEMail, &QAction::triggered, this, nullptr);
    connect(actSendEMail, &QAction::triggered, this, [this] { RunPrint(OutputMode::Mail); });
}

void TOrderDocumentForm::buildLines()
{
    // The actions must already exist, since the grid takes four of them for its context menu
    // below. The cast is unchecked: MainPanel has to carry a vertical box layout.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPozycje->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridPozycje->verticalHeader()->setVisible(false);
    GridPozycje->verticalHeader()->setDefaultSectionSize(22);
    GridPozycje->setMinimumHeight(150);
    mdPozycje = new TInvoiceGridModel(this);
    using K = TInvoiceGridColumn::TKind;
    QVector<TInvoiceGridColumn> columns{
        {QStringLiteral("LP"), QStringLiteral("Lp"), K::Number, 0, -1, {}, false, false, 36},
        {QStringLiteral("TOWAR"), QStringLiteral("Towar"), K::Text, 0, -1, {}, false, false, 230},
        {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, 0, -1, {}, false, false, 80},
        {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), K::Number, 3, -1, {}, true, false, 70},
        {QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("j.m"), K::Lookup, 0, -1, {}, true, false, 45,
         QStringLiteral("X_JEDNOSTKAMIARY")},
        {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("RABATNAZWA"), QStringLiteral("Rabat"), K::Lookup, 0, -1, {}, true, false, 60,
         QStringLiteral("X_RABAT")},
        {QStringLiteral("VATNAZWA"), QStringLiteral("Vat"), K::Lookup, 0, -1, {}, true, false, 50, QStringLiteral("X_VAT")},
        {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("STATUS"), QStringLiteral("Status"), K::Text, 0, -1, {}, false, false, 110},
        {QStringLiteral("UWAGI"), QStringLiteral("Uwagi"), K::Text, 0, -1, {}, true, false, 120},
        {QStringLiteral("B_EKEL"), QStringLiteral("eKel"), K::Check, 0, -1, {}, false, false, 40},
        {QStringLiteral("SYMBOL_PRODUCENTA"), QStringLiteral("Symbol producenta"), K::Text, 0, -1, {}, false, false, 100},
    };
    // Columns the shape has no use for are removed before the model gets the list, so column
    // positions differ between the three windows. Look a column up with ColumnOf after SetColumns,
    // never by a fixed index.
    columns.erase(std::remove_if(columns.begin(), columns.end(),
                                 [this](const TInvoiceGridColumn& C) {
                                     if (C.Field == QLatin1String("STATUS") || C.Field == QLatin1String("B_EKEL"))
                                         return !m_shape.Statuses;
                                     if (C.Field == QLatin1String("SYMBOL_PRODUCENTA"))
                                         return !m_shape.ProducerSymbol;
                                     return false;
                                 }),
                  columns.end());
    mdPozycje->SetColumns(columns);
    // A value typed into a cell is not kept by the grid on its own: EditLineCell posts it to the
    // line and reloads, and its false result tells the model that the edit was refused.
    mdPozycje->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditLineCell(Row, Field, Value);
    };
    // A cell opens only on a changeable line, and of the two prices only the one of the window's
    // mode can be typed: in net mode CENANETTO is open and CENABRUTTO closed, in gross mode the
    // reverse.
    mdPozycje->CanEdit = [this](int Row, const QString& Field) {
        if (!LinesLive() || !lineEditable(Row))
            return false;
        if (Field.compare(QLatin1String("CENANETTO"), Qt::CaseInsensitive) == 0)
            return !GrossMode();
        if (Field.compare(QLatin1String("CENABRUTTO"), Qt::CaseInsensitive) == 0)
            return GrossMode();
        return true;
    };
    GridPozycje->setModel(mdPozycje);
    // Wraps a row reader into a function the delegate can call later. The inner lambda copies Rows
    // and this, so it stays valid after buildLines returns. A failed read is shown and gives back
    // whatever was collected so far, which may be an empty list.
    auto choicesOf = [this](kel::db::IdNameList (*Rows)(kel::db::Connection&)) {
        return [this, Rows] {
            TLookupDelegate::TChoices out;
            RunShowingErrorUnderSavepoint([&] {
                for (const auto& [id, name] : Rows(*Connection()))
                    out.append({id, name});
            });
            return out;
        };
    };
    // The view does not take ownership of a column delegate, so each one gets the grid as its
    // parent and is destroyed with it.
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("JEDNOSTKAMIARY")),
                                          new TLookupDelegate(choicesOf(&kel::sales::UnitChoices), GridPozycje));
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("RABATNAZWA")),
                                          new TLookupDelegate(choicesOf(&kel::sales::DiscountChoices), GridPozycje));
    // Rates by their names, as the sales invoice shows them ("zw" apart from "0%").
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("VATNAZWA")),
        new TLookupDelegate([this] { return QueryChoices(*QVat, QStringLiteral("NAZWA")); }, GridPozycje));
    ApplyGridColumnLayout(GridPozycje, *mdPozycje);
    GridPozycje->installEventFilter(this);
    // The selection model is created by setModel, so these connects must come after it; setting
    // another model later would need them made again.
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateActions(); });
    GridPozycje->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridPozycje->addActions({actDodajTowar, actEdytujTowar, actUsunTowar, actZamknijPozycje});
    // The goods cell's ellipsis: a line without goods takes goods, another
    // is changed.
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        // A double click on an editable cell already starts the in-place editor through the edit
        // triggers set in updateActions; opening the line editor or the picker as well would put
        // two edits on one line.
        if (mdPozycje->flags(Index) & Qt::ItemIsEditable)
            return;
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("TOWAR")) &&
            mdPozycje->Value(Index.row(), QStringLiteral("X_TOWAR")).toInt() <= 0)
            AddLine();
        else
            EditLine();
    });
    main->addWidget(GridPozycje, 1);
}

// ------------------------------------------------------------------ state

bool TOrderDocumentForm::LinesLive() const
{
    // The common precondition of the operations that change lines: edit mode, a document that may
    // be modified, and an open, updatable lines query. The operations test it themselves because
    // they can also be reached by a double click or a cell edit, not just by an enabled action.
    return !ViewMode && ModifyAllowed && QTowary->isOpen() && QTowary->isLive();
}

bool TOrderDocumentForm::lineEditable(int Row) const
{
    // With statuses in use, only a line whose X_ZM_STATUS is 1 can be changed. An empty status
    // reads as 0 and so counts as closed to editing; shapes without statuses let every line
    // through.
    return !m_shape.Statuses || mdPozycje->Value(Row, QStringLiteral("X_ZM_STATUS")).toInt() == 1;
}

int TOrderDocumentForm::CurrentLineId() const
{
    const QModelIndex i = GridPozycje->currentIndex();
    // 0 means that there is no current line, and callers treat any id that is not positive that
    // way.
    return i.isValid() ? mdPozycje->RowId(i.row()) : 0;
}

int TOrderDocumentForm::CurrentLineStatus() const
{
    const QModelIndex i = GridPozycje->currentIndex();
    // No current line gives 0, which never equals the changeable status 1, so the callers need no
    // separate test for an empty grid.
    return i.isValid() ? mdPozycje->Value(i.row(), QStringLiteral("X_ZM_STATUS")).toInt() : 0;
}

int TOrderDocumentForm::SelectedLineCount() const
{
    if (!GridPozycje->selectionModel())
        return 0;
    const int n = int(GridPozycje->selectionModel()->selectedRows().size());
    // Without a selected row the current one counts as one. Three selected rows give 3, a mere
    // current cell gives 1, an empty grid gives 0.
    return n > 0 ? n : (GridPozycje->currentIndex().isValid() ? 1 : 0);
}

void TOrderDocumentForm::updateActions()
{
    const bool live = LinesLive();
    const bool any = mdPozycje->rowCount() > 0;
    actDodajTowar->setEnabled(live);
    // The same rule as lineEditable, applied to the current line. Changing needs exactly one line,
    // because the line editor is bound to a single row of QTowary.
    const bool changeable = !m_shape.Statuses || CurrentLineStatus() == 1;
    actEdytujTowar->setEnabled(live && any && changeable && SelectedLineCount() == 1);
    actUsunTowar->setEnabled(live && any);
    actZamknijPozycje->setEnabled(live && any && m_shape.Statuses);
    actExport->setEnabled(any);
    actCopyToClipboard->setEnabled(any);
    // The header controls follow a weaker condition than the lines: they need edit mode and an
    // open header, while live also needs ModifyAllowed and an updatable lines query.
    const bool edit = !ViewMode && QDokument->isOpen();
    actWybierzDostawce->setEnabled(edit);
    actKontrahentEdit->setEnabled(edit);
    actFirmaWdrazajacaEdit->setEnabled(edit);
    btnKontrahentWybierz->setEnabled(edit);
    btnKontrahentNowy->setEnabled(edit);
    // Currency id -1 is the one that needs no exchange rate, so fetching a rate, fetching the
    // customs rate and entering a rate date are switched on only for other currencies.
    const bool foreign = CurrencyId() != -1;
    actKalkulatorWalut->setEnabled(live && m_shape.CurrencyConverter);
    cmbKonto->setEnabled(edit);
    edtNrOrg->setReadOnly(!edit);
    edtDataWaznosci->setEnabled(edit);
    if (memOpis)
        memOpis->setReadOnly(!edit);
    btnGet->setEnabled(edit && foreign);
    btnGetKC->setEnabled(edit && foreign);
    edtDataKursu->setEnabled(edit && foreign);
    // This switches in-place editing for the grid as a whole; which cells really open is then
    // decided by CanEdit.
    GridPozycje->setEditTriggers(live ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

// ------------------------------------------------------------------ refreshes

void TOrderDocumentForm::ReloadVatRates()
{
    RunShowingErrorUnderSavepoint([&] {
        // The rates offered are those for the delivery date, not the document date. With the
        // header closed or the delivery date empty, today is used, so the query always gets a
        // valid date, at midnight.
        QDate date = QDokument->isOpen() ? QDokument->field(QStringLiteral("DATADOSTAWY")).asDate() : QDate();
        if (!date.isValid())
            date = QDate::currentDate();
        QVat->setParam(QStringLiteral("DATA"), QDateTime(date, QTime(0, 0)));
        QVat->setParam(QStringLiteral("ALL"), actAllVat->isChecked());
        QVat->setParam(QStringLiteral("RECORDID"), DocumentId);
        QVat->open();
    });
}

void TOrderDocumentForm::RefreshLines(int KeepId)
{
    // The id is noted before the load, because reloading the model can lose the current cell. A
    // positive KeepId wins; with 0 the line that is current now is kept.
    const int keep = KeepId > 0 ? KeepId : CurrentLineId();
    RunShowingErrorUnderSavepoint([&] {
        QTowary->open();
        mdPozycje->Load(*QTowary);
    });
    // The line is found again by id, since its row number may have changed. If it was deleted,
    // RowOfId finds nothing and the grid is left as the reload made it. The max() turns the column
    // -1 of an invalid index into the first column.
    const int row = mdPozycje->RowOfId(keep);
    if (row >= 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row, std::max(0, GridPozycje->currentIndex().column())));
    updateActions();
}

bool TOrderDocumentForm::RunLineOperation(const std::function<void()>& Operation)
{
    // The common path of a line change: run it under a savepoint, clean up the query, then reload
    // lines and header. The reload also happens after a failure, so the grid goes back to showing
    // what the database holds instead of the refused value.
    const int keep = CurrentLineId();
    const bool ok = RunShowingErrorUnderSavepoint(Operation);
    // An operation that failed between edit() and post() leaves QTowary in the middle of an edit;
    // it has to be cancelled before RefreshLines opens the query again.
    if (QTowary->state() != Query::State::Browse)
        QTowary->cancel();
    RefreshLines(keep);
    // The header is reloaded too, because the database recomputes the document's values and status
    // when a line changes.
    RefreshHeader();
    return ok;
}

// ------------------------------------------------------------------ line operations

void TOrderDocumentForm::AddLine()
{
    // Pending header edits are posted first, so the picker and the database calculations behind a
    // new line work with the header as the user sees it. The order of the tests matters: in view
    // mode nothing is posted.
    if (!LinesLive() || !PostHeader())
        return;
    if (CustomerId <= 0) {
        ShowError(QStringLiteral("Nie wybrano kontrahenta"), this);
        return;
    }
    QVariantMap values{
        {QStringLiteral("DocumentId"), DocumentId},
        {QStringLiteral("FirmaId"), CustomerId},
        {QStringLiteral("DocumentDate"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("Gross"), GrossMode()},
        {QStringLiteral("GoodsId"), 0},
    };
    // The purchase order's picker also takes the analysis (AutoMode) and
    // whether the supplier is Polish.
    if (m_shape.Side == kel::orders::TOrderSide::Purchase) {
        // The value only matters if the read works: on failure the error is shown and the picker
        // does not open, so the default never reaches it.
        bool polish = true;
        if (!RunShowingErrorUnderSavepoint([&] {
                polish = kel::orders::Counterparty(*Connection(), CustomerId).Polish;
            }))
            return;
        values.insert(QStringLiteral("Analysis"), AutoMode);
        values.insert(QStringLiteral("Polish"), polish);
    }
    std::unique_ptr<TBaseForm> picker(m_shape.PickerLauncher(this, Connection(), QTowary, values, QVat, 0));
    // The model still holds the rows loaded before the picker ran, so this is the old count even
    // though it is taken afterwards. With 3 lines before and 5 after the reload the document
    // becomes modified; with an equal count its state is left alone.
    const int before = mdPozycje->rowCount();
    RefreshLines();
    RefreshHeader();
    if (mdPozycje->rowCount() != before)
        SetModified(true);
}

void TOrderDocumentForm::EditLine()
{
    // Repeats the conditions that updateActions puts on the action, because a double click in the
    // grid calls this method directly.
    if (!LinesLive() || mdPozycje->rowCount() == 0 || SelectedLineCount() != 1 ||
        (m_shape.Statuses && CurrentLineStatus() != 1))
        return;
    const int id = CurrentLineId();
    // The query's position does not follow the grid, so it is moved to the current line before its
    // goods are read. A line that can no longer be found ends the edit quietly.
    if (id <= 0 || !QTowary->locate(QStringLiteral("ID"), id) || !PostHeader())
        return;
    const int goods = QTowary->field(QStringLiteral("X_TOWAR")).asInteger();
    const QVariantMap values{
        {QStringLiteral("DocumentId"), DocumentId},
        {QStringLiteral("FirmaId"), CustomerId},
        {QStringLiteral("DocumentDate"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
        {QStringLiteral("Gross"), GrossMode()},
        {QStringLiteral("GoodsId"), goods},
    };
    // The picker, prepared only, lends its lists to the line editor.
    std::unique_ptr<TBaseForm> picker(m_shape.PickerLauncher(this, Connection(), QTowary, values, QVat, 2));
    // Declared after the picker, so it is destroyed before it. That order must stay, because the
    // editor uses lists that belong to the picker.
    std::unique_ptr<TBoundLineForm> owned(kel::orders::NewOrderLineEditor(m_shape.Picker, this, Connection(), CustomerId));
    TBoundLineForm& editor = *owned;
    DbError error{QString()};
    // Prepares the edit without ending the transaction if a step fails. RunLineOperation does not
    // fit here: it would cancel the edit and reload, while QTowary must stay in edit state for as
    // long as the editor is open.
    if (!RunKeepingTransaction(*Connection(), [&] {
            // Located again because the picker was handed the same query in the meantime; edit()
            // must open the line the user chose, not wherever the query stands.
            QTowary->locate(QStringLiteral("ID"), id);
            QTowary->edit();
            editor.GoodsId = goods;
            editor.GrossPrices = GrossMode();
            editor.Bind(*QTowary);
            // The choices come from QVat's own SQL and parameters, so the editor offers the same
            // rates as the grid, including the effect of the show-all switch and the delivery
            // date.
            kel::lines::FillVatChoices(editor.cmbVat, *Connection(), QVat->sql(), QVat->paramValues());
            editor.SetGoods(QTowary->field(QStringLiteral("TOWAR")).asString(),
                            QTowary->field(QStringLiteral("SYMBOL")).asString());
            // Lines with B_USLUGA equal to 2 carry a text of their own. For them the text box is
            // shown, and an empty TRESC starts as a copy of the goods name; a text already present
            // is kept.
            const bool text = QTowary->field(QStringLiteral("B_USLUGA")).asInteger() == 2;
            editor.edtTresc->setVisible(text);
            if (text && QTowary->field(QStringLiteral("TRESC")).asString().isEmpty())
                QTowary->setValue(QStringLiteral("TRESC"), QTowary->field(QStringLiteral("TOWAR")).asString());
        }, &error)) {
        // The failure may have come before or after edit(), so the state is checked before
        // cancelling. The query is put right first and the message shown after, so no edit hangs
        // open behind the dialog.
        if (QTowary->state() != Query::State::Browse)
            QTowary->cancel();
        ShowError(error.message(), this);
        return;
    }
    // Until here the changes live only in the query's edit buffer. Leaving the editor without OK
    // drops them, and nothing has to be rolled back in the database.
    if (editor.ShowModal() != mrOk) {
        QTowary->cancel();
        RefreshLines(id);
        return;
    }
    // Only now does the change reach the database. If it is refused, the savepoint is rolled back,
    // the edit cancelled and the document not marked as modified.
    if (RunLineOperation([this] { QTowary->post(); }))
        SetModified(true);
}

void TOrderDocumentForm::DeleteLine()
{
    if (!LinesLive() || mdPozycje->rowCount() == 0)
        return;
    const int id = CurrentLineId();
    if (id <= 0)
        return;
    if (!AskQuestion(QStringLiteral("Czy usunąć wybrane pozycje?"), this, false, QStringLiteral("Usuń pozycje")))
        return;
    // The row is deleted by its id through the connection, not through QTowary, so the position of
    // the query plays no part; RunLineOperation's reload makes the grid show it.
    if (RunLineOperation([&] { kel::orders::DeleteOrderLine(*Connection(), m_shape, DocumentId, id); }))
        SetModified(true);
}

void TOrderDocumentForm::CloseLine()
{
    if (!LinesLive() || !m_shape.Statuses)
        return;
    const int id = CurrentLineId();
    if (id <= 0)
        return;
    if (RunLineOperation([&] { kel::orders::CloseOrderLine(*Connection(), m_shape, id); })) {
        SetModified(true);
        RefreshLines(id);
    }
}

bool TOrderDocumentForm::EditLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (!LinesLive() || !lineEditable(Row))
        return false;
    // The id is taken at once, because posting the header and reloading the lines may change which
    // line stands in this row.
    const int id = mdPozycje->RowId(Row);
    const QString field = Field.toUpper();
    QVariant v = Value;
    // Only the quantity and the two prices are parsed as numbers; other fields go on as the grid
    // gave them. Text that is no number and values below zero are refused before anything is
    // posted: -1 is rejected, 0 is accepted.
    if (field == QLatin1String("ILOSC") || field == QLatin1String("CENANETTO") || field == QLatin1String("CENABRUTTO")) {
        const auto d = Decimal::parseUserText(Value.toString());
        if (!d) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        if (*d < Decimal()) {
            ShowError(QStringLiteral("Wprowadzana wartość nie może być mniejsza od 0."), this);
            return false;
        }
        // The parsed Decimal replaces the typed text, so the exact amount is stored, with no
        // detour through a floating-point number.
        v = QVariant::fromValue(*d);
    }
    if (!PostHeader())
        return false;
    const bool ok = RunLineOperation([&] {
        // Throwing inside the operation lets RunLineOperation do the rest: it shows the message,
        // rolls back to the savepoint and reloads, and the grid then drops a line that is gone.
        if (!QTowary->locate(QStringLiteral("ID"), id))
            throw DbError(QStringLiteral("Pozycja zamówienia nie istnieje."), QString(), QString());
        QTowary->edit();
        QTowary->setValue(field, v);
        QTowary->post();
    });
    if (ok)
        SetModified(true);
    return ok;
}

void TOrderDocumentForm::ExportLines()
{
    if (mdPozycje->rowCount() == 0)
        return;
    const QString number = QDokument->field(QStringLiteral("NR")).asString();
    // The export takes the grid as it stands, with the columns this shape kept. ExportTitle needs
    // a %1 for the document number to appear in the title.
    ExportGridToXls(GridPozycje, this, m_shape.ExportTitle.arg(number),
                    kel::orders::OrderExportFileName(m_shape.ExportFilePrefix, number));
}

void TOrderDocumentForm::CopyLines()
{
    if (mdPozycje->rowCount() > 0)
        CopyGridToClipboardHtml(GridPozycje);
}

void TOrderDocumentForm::EditSellerText()
{
    // The memo dialog works on the row by table and id, past QDokument, so header edits still
    // pending are posted first.
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    // The form of the counterparty's data: read under a savepoint, a failure
    // shown and nothing edited.
    bool polish = true;
    if (!RunShowingErrorUnderSavepoint([&] { polish = kel::orders::Counterparty(*Connection(), CustomerId).Polish; }))
        return;
    bool changed = false;
    if (m_shape.Side == kel::orders::TOrderSide::Purchase) {
        // The supplier sells.
        changed = EditMemoInTable(*Connection(), DocumentId, m_shape.Table, QStringLiteral("SPRZEDAWCA_OPIS"),
                                  QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"), CustomerId,
                                  polish ? 0 : 1, this);
    } else {
        // The company sells: its data for the document's account and
        // currency, the domestic form for a Polish customer.
        changed = EditMemoInTableEx(*Connection(), DocumentId, m_shape.Table, QStringLiteral("SPRZEDAWCA_OPIS"),
                                    QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"),
                                    QDokument->field(QStringLiteral("X_KONTOBANKOWE")).asInteger(), polish, CurrencyId(), 0,
                                    this);
    }
    // The text was written behind QDokument's back; without the reload the query would go on
    // holding the old row.
    if (changed) {
        RefreshHeader();
        SetModified(true);
    }
}

void TOrderDocumentForm::EditBuyerText()
{
    if (ViewMode || !QDokument->isOpen() || !PostHeader())
        return;
    bool changed = false;
    // On a purchase the buyer is the company itself, so no counterparty is read and 0 is passed in
    // place of its id. On the sales side the counterparty buys, and whether it is Polish picks
    // form 0 or 1 of its data.
    if (m_shape.Side == kel::orders::TOrderSide::Purchase) {
        changed = EditMemoInTable(*Connection(), DocumentId, m_shape.Table, QStringLiteral("NABYWCA_OPIS"),
                                  QStringLiteral("Dane nabywcy"), QStringLiteral("Nabywca:"), 0, 0, this);
    } else {
        bool polish = true;
        if (!RunShowingErrorUnderSavepoint(
                [&] { polish = kel::orders::Counterparty(*Connection(), CustomerId).Polish; }))
            return;
        changed = EditMemoInTable(*Connection(), DocumentId, m_shape.Table, QStringLiteral("NABYWCA_OPIS"),
                                  QStringLiteral("Dane kontrahenta"), QStringLiteral("Kontrahent:"), CustomerId,
                                  polish ? 0 : 1, this);
    }
    if (changed) {
        RefreshHeader();
        SetModified(true);
    }
}

// ------------------------------------------------------------------ the check and the save

void TOrderDocumentForm::focusAfterCheck(kel::orders::TOrderCheckFocus Focus)
{
    if (Focus == kel::orders::TOrderCheckFocus::None)
        return;
    // A control on a hidden page cannot take the focus, so the first footer page is brought
    // forward before it.
    pcStopka->setCurrentIndex(0);
    // Rate leads to the exchange rate box; every other value apart from None leads to the rate
    // date. The target may be disabled, as the rate date is for currency -1, and then the focus
    // stays where it was.
    QWidget* w = Focus == kel::orders::TOrderCheckFocus::Rate ? static_cast<QWidget*>(edtKurs) : edtDataKursu;
    if (w->isEnabled())
        w->setFocus();
}

bool TOrderDocumentForm::CheckDocument()
{
    // The order counts: first the value still being typed is taken from its editor, then the
    // header is posted, and only then are the fields below read. Otherwise the check would judge
    // the value from before the last keystrokes.
    PostActiveEditor();
    if (!PostHeader())
        return false;
    kel::orders::TOrderHeaderValues h;
    // Counterparty, payment form and rate date are passed as variants, so an empty field stays
    // distinguishable from a 0.
    h.Counterparty = QDokument->field(QStringLiteral("X_FIRMA")).value();
    h.PaymentForm = QDokument->field(QStringLiteral("X_FORMAPLATNOSCI")).value();
    h.Rate = QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal();
    h.Currency = CurrencyId();
    h.RateDate = QDokument->field(QStringLiteral("DATAKURSU")).value();
    kel::orders::TOrderCheckResult r;
    // The check only reads; a failed read must not end the transaction
    // that holds what the user typed.
    DbError error{QString()};
    if (!RunKeepingTransaction(*Connection(), [&] {
            r = kel::orders::CheckOrder(*Connection(), m_shape, DocumentId, h, [this](const QString& Question) {
                return AskQuestion(Question, this, false, QStringLiteral("Kel"));
            });
        }, &error)) {
        ShowError(DocumentErrorText(error), this);
        return false;
    }
    if (r.Passed)
        return true;
    // A check can fail without a message; the save then stops silently, with only the focus moved
    // if the result asks for it.
    if (!r.Message.isEmpty()) {
        if (r.Error)
            ShowError(r.Message, this);
        else
            ShowInfo(r.Message, this);
    }
    focusAfterCheck(r.Focus);
    return false;
}

bool TOrderDocumentForm::ValidateDocument()
{
    // Cleared at the start of every attempt, so a yes given in an earlier save that did not go
    // through cannot delete the pro forma without a new question.
    m_deleteProForma = false;
    // A line still being edited is posted before the check, so that CheckOrder reads it from the
    // database with the others. If posting fails, the save stops here.
    if (QTowary->state() != Query::State::Browse && !RunLineOperation([this] { QTowary->post(); }))
        return false;
    if (!CheckDocument())
        return false;
    // The pro forma the order was made from goes with the first save that
    // commits; declining keeps both and the order unsaved.
    if (ProForma && !ProFormaDeleted && ProForma->InvoiceId > 0) {
        if (!AskQuestion(kel::orders::ProFormaDeleteQuestion(ProForma->Number), this, true, QStringLiteral("Kel")))
            return false;
        m_deleteProForma = true;
    }
    return true;
}

void TOrderDocumentForm::StoreDocument()
{
    TBaseDokumentForm::StoreDocument();
    kel::db::Connection& c = *Connection();
    // Runs after the base has stored the order and on the same connection, so the deletion of the
    // pro forma and the order itself are committed or rolled back together.
    if (m_deleteProForma)
        kel::orders::DeleteProFormaOfOrder(c, ProForma->InvoiceId);
    if (m_stampModifyDates && m_shape.ModifyDates)
        kel::orders::StampModifyDates(c, m_shape, DocumentId);
}

void TOrderDocumentForm::SaveDocument()
{
    TBaseDokumentForm::SaveDocument();
    // Gone with the commit: later saves of this window neither ask nor
    // delete. A failed save kept it, and the next save asks again.
    if (SaveSucceeded && m_deleteProForma)
        ProFormaDeleted = true;
    m_deleteProForma = false;
}

void TOrderDocumentForm::btnOKClick()
{
    // Saving may close and destroy the window. The guarded pointer turns null in that case, and no
    // member may be touched after btnZapiszClick returns without testing it.
    const QPointer<TOrderDocumentForm> self(this);
    // Raised only around this click, so StoreDocument stamps the dates for an explicit save and
    // not when another path, such as printing, stores the document.
    m_stampModifyDates = true;
    btnZapiszClick();
    if (!self)
        return;
    m_stampModifyDates = false;
    if (!SaveSucceeded || !isVisible())
        return;
    RefreshHeader();
    RefreshLines();
}

// ------------------------------------------------------------------ print, PDF, mail

void TOrderDocumentForm::RunPrint(OutputMode Mode)
{
    // PrintOrder runs a modal dialog, during which another print request could arrive. It is
    // dropped, so that the one print panel is not pulled into a second dialog and PrintMode is not
    // changed under the first.
    if (m_printing)
        return;
    PrintMode = Mode;
    PrintOrder();
    PrintMode = OutputMode::Print;
}

void TOrderDocumentForm::markPrinted(int Result, bool Confirmation)
{
    if (Confirmation) {
        // Confirmed only by a printout, a message or a file that was made:
        // a failed one leaves the order unconfirmed.
        if (Result == orPrinted || Result == orMailed || Result == orSaved) {
            // Setting the confirmation flag must not make the order count as printed, so Printed
            // is put back to its earlier value whatever the call did to it.
            const bool printed = Printed;
            SetDocumentFlag(m_shape.Table, QStringLiteral("B_POTWIERDZENIE"), DocumentId);
            Printed = printed;
        }
        return;
    }
    // A saved file sets neither flag here. When the file was made for a message that is sent
    // later, PrintOrder marks the order as mailed once the sending has succeeded.
    if (Result == orPrinted) {
        SetDocumentFlag(m_shape.Table, QStringLiteral("B_PRINTED"), DocumentId);
        Printed = true;
    } else if (Result == orMailed) {
        SetDocumentFlag(m_shape.Table, QStringLiteral("B_EMAILED"), DocumentId);
        Emailed = true;
    }
}

void TOrderDocumentForm::PrintOrder()
{
    // Printing can also be asked of a window that is not on screen; messages and the dialog then
    // belong to its parent instead of a hidden window.
    QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    // A repeat print or mail needs a yes from the user, and is refused outright when the document
    // may not be modified. Saving a PDF is never questioned, as it leaves no mark on the order.
    if (PrintMode == OutputMode::Print || PrintMode == OutputMode::Preview) {
        if (Printed) {
            if (!ModifyAllowed) {
                ShowInfo(QStringLiteral("Ten dokument został już wydrukowany"), owner);
                return;
            }
            if (!AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                             owner, false))
                return;
        }
    } else if (PrintMode == OutputMode::Mail && Emailed) {
        if (!ModifyAllowed) {
            ShowInfo(QStringLiteral("Ten dokument został już wysłany."), owner);
            return;
        }
        if (!AskQuestion(QStringLiteral("Ten dokument został już wysłany.\r\nCzy chcesz wysłać go ponownie?"), owner, false))
            return;
    }
    // The order prints as saved: a pending change is saved first.
    if (!ViewMode && (Modified || IsNew)) {
        SaveDocument();
        if (!SaveSucceeded)
            return;
    }
    if (!CommitDocument())
        return;
    // Set after the last early return. A return added below this point would skip the reset at the
    // end, and RunPrint would then ignore every later request of this window.
    m_printing = true;
    SetModified(false);
    kel::db::Connection& c = *Connection();
    TMirtReports* reports = TMirtReports::Of(this);
    try {
        TMirtPrintDialogForm dialog(owner);
        // The template depends on the price mode: a gross order may print from another layout than
        // a net one.
        dialog.SetReportFileName(m_shape.PrintTemplate(GrossMode()));
        dialog.SetMode(PrintMode);
        PrintPanel->Load(c);
        PrintPanel->chkLogo->setChecked(ReadSettingBool(QStringLiteral("LOGO"), false));
        QLayout* layout = dialog.DetailPanel->layout() ? dialog.DetailPanel->layout() : new QVBoxLayout(dialog.DetailPanel);
        layout->addWidget(PrintPanel);
        PrintPanel->show();
        dialog.DetailPanel->show();
        const bool ok = dialog.ShowModal() == mrOk;
        // Read back from the dialog instead of using PrintMode, so that the mode in force when OK
        // was pressed decides how the report goes out.
        const OutputMode mode = dialog.Mode();
        PrintPanel->hide();
        // Adding the panel to the dialog's layout made it the dialog's child. It is taken back
        // before the dialog goes out of scope, which would otherwise delete it, and its choices
        // are still read below.
        PrintPanel->setParent(this);
        int result = orFailed;
        // The confirmation box exists only for shapes that have one, so the pointer is tested
        // first; for the others the printout counts as the order itself.
        const bool confirmation = PrintPanel->chkPotwierdzenie && PrintPanel->chkPotwierdzenie->isChecked();
        if (ok) {
            SetPrintCopies(PrintPanel->Marking(), PrintPanel->edtKopie->value());
            reports->SetOutputMode(mode);
            // With mail deferred, printing only collects the file. In the usual mail case Print
            // returns orSaved, markPrinted sets nothing, and SendCollectedMail below then returns
            // orMailed, which is when B_EMAILED is set.
            reports->SetDeferMail(true);
            reports->SetMailCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
            // The logo choice is remembered only after OK; a cancelled dialog leaves the stored
            // setting as it was.
            WriteSettingBool(QStringLiteral("LOGO"), PrintPanel->chkLogo->isChecked());
            result = m_shape.Print(*reports, DocumentId, c, GetProfileId(), PrintPanel->Language(),
                                   PrintPanel->chkLogo->isChecked(), PrintPanel->Flag(), PrintPanel->Marking(),
                                   PrintPanel->edtKopie->value());
            markPrinted(result, confirmation);
        }
        // What was collected for one message goes now; the order counts as
        // sent only when the message really went (a confirmation is not the
        // order's own printout and marks neither).
        if (reports->SendCollectedMail() == orMailed && result == orSaved && !confirmation) {
            SetDocumentFlag(m_shape.Table, QStringLiteral("B_EMAILED"), DocumentId);
            Emailed = true;
        }
        reports->SetDeferMail(false);
        reports->SetOutputMode(OutputMode::Print);
        // The marks were committed as they were set; what is left must not
        // be taken for stored when the transaction failed meanwhile.
        const bool stored = CommitTransactionWithoutStock(c);
        // A new transaction starts whether or not the commit worked, because the window does its
        // reading and posting inside an open one, beginning with the refreshes at the end of this
        // method.
        StartTransaction(c);
        if (!stored)
            ShowError(QStringLiteral("Oznaczenia wydruku dokumentu nie zapisano w bazie danych."), owner,
                      QStringLiteral("Kel"));
    } catch (const DbError& e) {
        ShowError(e.message(), owner);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), owner);
    }
    if (PrintPanel->parentWidget() != this) {
        PrintPanel->hide();
        PrintPanel->setParent(this);
    }
    m_printing = false;
    RefreshHeader();
    RefreshLines();
}

// ------------------------------------------------------------------ the currency converter

void TOrderDocumentForm::CurrencyCalculator()
{
    if (!m_shape.CurrencyConverter || !LinesLive() || !PostHeader())
        return;
    // The dialog receives these as starting values and changes them in place. They are local
    // copies, so cancelling leaves the order untouched; the factor 1 would leave prices as they
    // are.
    int currency = CurrencyId();
    Decimal rate = QDokument->field(QStringLiteral("KURSWALUTY")).asDecimal();
    QDate rateDate = QDokument->field(QStringLiteral("DATAKURSU")).asDate();
    Decimal factor(1);
    if (ShowKalkulatorWalutForm(currency, rate, rateDate, this, factor, QDokument->field(QStringLiteral("DATA")).asDate()) !=
        int(mrOk))
        return;
    // The header and the prices change together or not at all.
    RateDateGuard = true;
    // Only the price of the window's mode is multiplied. With factor 0.25 in net mode, a line at
    // 100.00 net becomes 25.00 net.
    const bool gross = GrossMode();
    const bool ok = RunLineOperation([&] {
        // An invalid date is passed as an empty variant, so an order without a rate date gets none
        // instead of a meaningless value.
        kel::orders::SetOrderCurrency(*Connection(), m_shape, DocumentId, currency, rate,
                                      rateDate.isValid() ? QVariant(rateDate) : QVariant());
        kel::sales::ConvertLinePrices(*Connection(), m_shape.LinesTable, m_shape.ParentField, DocumentId, gross, factor);
    });
    RateDateGuard = false;
    if (ok)
        SetModified(true);
}
