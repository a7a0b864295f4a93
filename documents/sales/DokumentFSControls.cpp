// The controls of the sales invoice window below its header: the lines
// grid with its editors, the extra items and the packaging, the barcode
// reader's strip, the foot with remarks and totals, and the window's
// actions with their menus.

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

namespace {


// Keeps a number on an action as the dynamic property Tag. An action made without a number still
// gets an explicit 0, so reading the property back gives a number and not an invalid value.
void setTagOf(QAction* A, int Tag)
{
    A->setProperty("Tag", Tag);
}

}  // namespace

// Builds the controls from top to bottom into the layout of MainPanel: header, lines with the
// scanner strip above them, extra items beside packaging, then the foot. The header panel must
// exist already, and buildActions must run afterwards, since it hangs its actions on the three
// grids made here. The callbacks set on the grids capture the window and read its members when
// they are called, so they may name queries and actions that do not exist yet while this method
// runs.
void TDokumentFSForm::buildControls()
{
    // The cast is unchecked: MainPanel must already carry a vertical box layout. Another layout
    // type here would be undefined behaviour, not a null pointer.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());

    main->addWidget(m_header);

    auto* linesPanel = new QWidget(MainPanel);
    auto* linesLayout = new QVBoxLayout(linesPanel);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    pnlCzytnik = new QWidget(linesPanel);
    pnlCzytnik->setObjectName(QStringLiteral("pnlCzytnik"));
    auto* scanRow = new QHBoxLayout(pnlCzytnik);
    scanRow->setContentsMargins(4, 2, 4, 2);
    scanRow->addWidget(new QLabel(QStringLiteral("Ilość wprowadzana czytnikiem"), pnlCzytnik));
    edtIloscCzytnik = new TDecimalEdit(3, 9, pnlCzytnik);
    edtIloscCzytnik->setObjectName(QStringLiteral("edtIloscCzytnik"));
    // The strip starts at one piece, the same number the quantity dialog falls back to when this
    // field is empty.
    edtIloscCzytnik->setValue(Decimal(1));
    scanRow->addWidget(edtIloscCzytnik);
    btnWprowadzIlosc = new QPushButton(QStringLiteral("Wyprowadź ilość"), pnlCzytnik);
    btnWprowadzIlosc->setObjectName(QStringLiteral("btnWprowadzIlosc"));
    btnWprowadzIlosc->setMinimumWidth(btnWprowadzIlosc->sizeHint().width() + 12);
    scanRow->addWidget(btnWprowadzIlosc);
    scanRow->addStretch(1);
    pnlCzytnik->setVisible(false);
    linesLayout->addWidget(pnlCzytnik);

    GridPozycje = new QTableView(linesPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPozycje->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridPozycje->verticalHeader()->setVisible(false);
    GridPozycje->verticalHeader()->setDefaultSectionSize(22);
    GridPozycje->setMinimumHeight(150);
    // A view does not own its model, so the window is the parent that frees it. The same holds for
    // the models of the two smaller grids.
    mdPozycje = new TInvoiceGridModel(this);
    using K = TInvoiceGridColumn::TKind;
    // A lookup column pairs the name it shows with the id field behind it, such as VATNAZWA with
    // X_VAT. The code below finds these columns by name through ColumnOf, so they can be reordered
    // here without touching the delegates or the click handlers. Renaming a field does need a
    // matching change there.
    mdPozycje->SetColumns({
        {QStringLiteral("LP"), QStringLiteral("Lp."), K::Number, 0, -1, {}, false, false, 36},
        {QStringLiteral("TOWAR"), QStringLiteral("Towar"), K::Text, 0, -1, {}, false, false, 260},
        {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, 0, -1, {}, false, false, 80},
        {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), K::Number, 3, 5, {}, true, false, 80},
        {QStringLiteral("JEDNOSTKAMIARY"), QStringLiteral("j.m."), K::Lookup, 0, -1, {}, true, false, 50,
         QStringLiteral("X_JEDNOSTKAMIARY")},
        {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto"), K::Number, 2, -1, {}, true, false, 80},
        {QStringLiteral("RABATNAZWA"), QStringLiteral("Rabat"), K::Lookup, 0, -1, {}, true, false, 80,
         QStringLiteral("X_RABAT")},
        {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), K::Number, 2, -1, {}, false, true, 80},
        {QStringLiteral("VATNAZWA"), QStringLiteral("VAT"), K::Lookup, 0, -1, {}, true, false, 60, QStringLiteral("X_VAT")},
        {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), K::Number, 2, -1, {}, false, false, 90},
        {QStringLiteral("GRUPA"), QStringLiteral("Grupa"), K::Text, 0, -1, {}, false, true, 80},
        {QStringLiteral("WYDANIE"), QStringLiteral("Wydanie"), K::Check, 0, -1, {}, false, true, 50},
        {QStringLiteral("NUMERY"), QStringLiteral("Numery seryjne"), K::Text, 0, -1, {}, false, false, 50},
        {QStringLiteral("KODKRESKOWY"), QStringLiteral("Kod kreskowy"), K::Text, 0, -1, {}, false, true, 90},
        {QStringLiteral("B_USLUGA"), QStringLiteral("Usługa"), K::Check, 0, -1, {}, false, false, 50, {}, 2},
        {QStringLiteral("POZYCJA_WZ"), QStringLiteral("Pozycja wydania"), K::Text, 0, -1, {}, false, false, 120},
    });
    // An edited cell is not stored in the model. EditLineCell validates it, posts the line and
    // re-reads lines and header, because the database recomputes the values; false tells the grid
    // that the edit was refused.
    mdPozycje->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return EditLineCell(Row, Field, Value);
    };
    // Decides per cell whether editing may start, from the general lock to the narrow price rule.
    // A field none of the tests names returns true, even LP, so this callback alone does not make
    // a column read-only.
    mdPozycje->CanEdit = [this](int, const QString& Field) {
        if (!LinesLive())
            return false;
        // Has to come before the price tests: on a later advance invoice of a chain just the VAT
        // id may change, and a price test answering first would open CENANETTO or CENABRUTTO for
        // editing.
        if (m_vatColumnOnly)
            return Field.compare(QLatin1String("X_VAT"), Qt::CaseInsensitive) == 0;
        // Exactly one of the two prices can be typed, the one the document is counted from. In
        // gross mode CENANETTO gives false and CENABRUTTO true; in net mode it is the other way
        // round.
        if (Field.compare(QLatin1String("CENANETTO"), Qt::CaseInsensitive) == 0)
            return !GrossMode();
        if (Field.compare(QLatin1String("CENABRUTTO"), Qt::CaseInsensitive) == 0)
            return GrossMode();
        return true;
    };
    // On a document that is no longer new, a line whose WYDANIE is false is drawn in red. An
    // invalid QColor means no colour of its own, which is what every line of a new document gets,
    // whatever its WYDANIE says.
    mdPozycje->RowTextColour = [this](int Row) {
        if (IsNew || mdPozycje->Value(Row, QStringLiteral("WYDANIE")).toBool())
            return QColor();
        return QColor(Qt::red);
    };
    GridPozycje->setModel(mdPozycje);
    // The grid is made the parent because setItemDelegateForColumn does not take ownership of the
    // delegate.
    const auto lookup = [this](std::function<TLookupDelegate::TChoices()> Choices) {
        return new TLookupDelegate(std::move(Choices), GridPozycje);
    };
    // Takes a plain function pointer, so it suits the fixed lists read straight from the database,
    // units and discounts. The connection is passed as a function that fetches it, not as a
    // reference taken while the window is being built.
    auto choicesOf = [this](kel::db::IdNameList (*Rows)(kel::db::Connection&)) {
        return ConnectionChoices([this]() -> kel::db::Connection& { return *Connection(); }, Rows, this);
    };
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("JEDNOSTKAMIARY")),
        lookup(choicesOf(&kel::sales::UnitChoices)));
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("RABATNAZWA")),
        lookup(choicesOf(&kel::sales::DiscountChoices)));
    // The VAT list comes from the window's own query and not from a fixed list, so the editor
    // follows whatever RefreshVatList last put into QVat. QVat is dereferenced when the choices
    // are asked for, hence it may still be null at this point.
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("VATNAZWA")), lookup([this] { return QueryChoices(*QVat, QStringLiteral("NAZWA")); }));
    ApplyGridColumnLayout(GridPozycje, *mdPozycje);
    // Keyboard events go to the view itself and mouse events to its viewport, so a filter
    // installed here gets the keys typed while the grid has the focus.
    GridPozycje->installEventFilter(this);
    // The selection model exists only once setModel has run. A later setModel would create another
    // one and leave this connection on the old, so the actions would stop following the selection.
    connect(GridPozycje->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    // The context menu is simply the widget's own action list in the order of adding. It stays
    // empty until buildActions fills it.
    GridPozycje->setContextMenuPolicy(Qt::ActionsContextMenu);
    linesLayout->addWidget(GridPozycje, 1);

    auto* bottom = new QWidget(linesPanel);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    pnlPozycjeDodatkowe = new QWidget(bottom);
    pnlPozycjeDodatkowe->setObjectName(QStringLiteral("pnlPozycjeDodatkowe"));
    auto* extraLayout = new QVBoxLayout(pnlPozycjeDodatkowe);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    GridPozycjeDodatkowe = new QTableView(pnlPozycjeDodatkowe);
    GridPozycjeDodatkowe->setObjectName(QStringLiteral("GridPozycjeDodatkowe"));
    GridPozycjeDodatkowe->verticalHeader()->setVisible(false);
    GridPozycjeDodatkowe->setFixedHeight(65);
    mdPozycjeDodatkowe = new TInvoiceGridModel(this);
    mdPozycjeDodatkowe->SetColumns({{QStringLiteral("OPIS"), QStringLiteral("Dodatkowa pozycja"), K::Text, 0, -1, {}, true,
                                     false, 260},
                                    {QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), K::Number, 2, -1, {}, true, false,
                                     90}});
    mdPozycjeDodatkowe->CanEdit = [this](int, const QString&) { return LinesLive(); };
    // Stores one cell of an extra item. Only WARTOSC is parsed as a number, while OPIS goes
    // through as typed. Text that is no number is reported and refused before any savepoint is
    // opened, so the document is not touched.
    mdPozycjeDodatkowe->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        // Taken before the write, because the re-reading that follows can change which item stands
        // in this row.
        const int id = mdPozycjeDodatkowe->RowId(Row);
        QVariant v = Value;
        if (Field.compare(QLatin1String("WARTOSC"), Qt::CaseInsensitive) == 0) {
            const auto d = Decimal::parseUserText(Value.toString());
            if (!d) {
                ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
                return false;
            }
            v = QVariant::fromValue(*d);
        }
        // The flags are set after the write inside the operation: if the write throws, both are
        // skipped and a refused edit does not mark the document as changed. AmountsChanged is
        // raised only for a document that existed before, while SetModified applies to new ones
        // too.
        const bool stored = RunLineOperation([&] {
            kel::sales::SetExtraLineField(*Connection(), id, Field, v);
            if (!IsNew)
                AmountsChanged = true;
            SetModified(true);
        });
        // RunLineOperation re-reads the lines and the header but not this grid. Reading it again
        // after a refusal as well puts the stored value back in place of the typed one.
        RefreshExtraGrids();
        return stored;
    };
    GridPozycjeDodatkowe->setModel(mdPozycjeDodatkowe);
    // This width goes by position, unlike the lines grid: column 0 is OPIS as listed in SetColumns
    // above. The packaging grid below does the same with NAZWA.
    GridPozycjeDodatkowe->setColumnWidth(0, 260);
    GridPozycjeDodatkowe->setContextMenuPolicy(Qt::ActionsContextMenu);
    extraLayout->addWidget(GridPozycjeDodatkowe);
    bottomRow->addWidget(pnlPozycjeDodatkowe, 2);

    GridOpakowania = new QTableView(bottom);
    GridOpakowania->setObjectName(QStringLiteral("GridOpakowania"));
    GridOpakowania->verticalHeader()->setVisible(false);
    GridOpakowania->setFixedHeight(65);
    mdOpakowania = new TInvoiceGridModel(this);
    mdOpakowania->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Opakowanie"), K::Text, 0, -1, {}, false, false, 160},
                              {QStringLiteral("ILOSC"), QStringLiteral("Ilość [szt.]"), K::Number, 0, -1,
                               QStringLiteral(" szt."), true, false, 80},
                              {QStringLiteral("WAGA"), QStringLiteral("Waga [kg]"), K::Number, 3, -1, QStringLiteral(" kg"),
                               true, false, 80}});
    mdOpakowania->CanEdit = [this](int, const QString&) { return LinesLive(); };
    mdOpakowania->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        const int id = mdOpakowania->RowId(Row);
        // The cells carry their unit as a suffix, so the editor's text may contain it: "3 szt." is
        // reduced to "3 " before parsing. Negative amounts are refused together with unreadable
        // text, and zero is accepted.
        const auto d = Decimal::parseUserText(Value.toString().remove(QStringLiteral("szt.")).remove(QStringLiteral("kg")));
        if (!d || *d < Decimal()) {
            ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
            return false;
        }
        // Anything other than WAGA counts as the quantity, so a further editable column in this
        // grid would need its own case here.
        const QString column = Field.compare(QLatin1String("WAGA"), Qt::CaseInsensitive) == 0 ? QStringLiteral("waga")
                                                                                              : QStringLiteral("ilosc");
        // The last argument, false, leaves the header as it is. The extra items above, which carry
        // a value, use the default and have the header read again.
        const bool stored = RunLineOperation(
            [&] {
                // Pieces are stored whole and weight as typed: 2.6 becomes 3 in the quantity but
                // stays 2.6 in the weight. The sign was tested before rounding, so -0.4 is refused
                // and does not slip through as zero.
                kel::sales::SetPackagingAmount(*Connection(), id, column == QLatin1String("waga"),
                                               QVariant::fromValue(column == QLatin1String("ilosc") ? d->round(0) : *d));
                SetModified(true);
            },
            false);
        RefreshExtraGrids();
        return stored;
    };
    GridOpakowania->setModel(mdOpakowania);
    GridOpakowania->setColumnWidth(0, 160);
    GridOpakowania->setContextMenuPolicy(Qt::ActionsContextMenu);
    bottomRow->addWidget(GridOpakowania, 1);
    linesLayout->addWidget(bottom);
    // The stretch of 1 gives the spare height of the window to the lines; the header and the foot
    // are added without stretch and keep to their own size.
    main->addWidget(linesPanel, 1);

    auto* foot = new QWidget(MainPanel);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(4, 0, 4, 0);
    pcUwagi = new QTabWidget(foot);
    pcUwagi->setObjectName(QStringLiteral("pcUwagi"));
    memUwagi = new QPlainTextEdit(pcUwagi);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    pcUwagi->addTab(memUwagi, QStringLiteral("Uwagi"));
    auto* other = new QWidget(pcUwagi);
    auto* otherLayout = new QVBoxLayout(other);
    lblWygenerowano = new QLabel(other);
    lblWygenerowano->setObjectName(QStringLiteral("lblWygenerowano"));
    otherLayout->addWidget(lblWygenerowano);
    otherLayout->addStretch(1);
    pcUwagi->addTab(other, QStringLiteral("Inne"));
    pcUwagi->setMaximumHeight(90);
    footRow->addWidget(pcUwagi, 2);
    auto* sums = new QWidget(foot);
    auto* sumsLayout = new QGridLayout(sums);
    lblZaliczka = new QLabel(QStringLiteral("Zaliczka:"), sums);
    lblZaliczka->setObjectName(QStringLiteral("lblZaliczka"));
    lblZaliczkaWartosc = new QLabel(sums);
    lblZaliczkaWartosc->setObjectName(QStringLiteral("lblZaliczkaWartosc"));
    sumsLayout->addWidget(lblZaliczka, 0, 0);
    sumsLayout->addWidget(lblZaliczkaWartosc, 0, 1);
    sumsLayout->addWidget(new QLabel(QStringLiteral("Razem brutto:"), sums), 1, 0);
    lblRazem = new QLabel(sums);
    lblRazem->setObjectName(QStringLiteral("lblRazem"));
    QFont bold = lblRazem->font();
    bold.setBold(true);
    lblRazem->setFont(bold);
    sumsLayout->addWidget(lblRazem, 1, 1);
    lblOpisZaliczek = new QLabel(sums);
    lblOpisZaliczek->setObjectName(QStringLiteral("lblOpisZaliczek"));
    lblOpisZaliczek->setWordWrap(true);
    // Hidden from the start, because applyAdvanceLabels returns early when no document row is
    // open. Once a row is open, that method shows the label for an existing final invoice and
    // hides it for the other kinds.
    lblOpisZaliczek->setVisible(false);
    sumsLayout->addWidget(lblOpisZaliczek, 2, 0, 1, 2);
    footRow->addWidget(sums, 1);
    main->addWidget(foot);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The window may have no status bar. The label is created either way, so code that sets its
    // text needs no null test.
    if (barStatus())
        barStatus()->addWidget(lblStatus, 1);

    // textChanged also fires when the window itself fills the field. Without these guards, showing
    // a document would write its remarks back into the row and mark it as modified.
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showingFoot || Loading || !QDokument->isOpen() || ViewMode)
            return;
        QDokument->setValue(QStringLiteral("UWAGI"), memUwagi->toPlainText());
        SetModified(true);
    });
    // One click is enough here, and only when the cell holds exactly "N"; any other content of the
    // NUMERY column leaves the click without effect.
    connect(GridPozycje, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")) &&
            mdPozycje->Value(Index.row(), QStringLiteral("NUMERY")).toString() == QLatin1String("N"))
            ShowLineSerialNumbers(Index.row());
    });
    // The first click of a double click has already reached the handler above, so NUMERY is left
    // out here; otherwise the line dialog would follow the serial numbers. A cell the model marks
    // editable is left to its in-place editor, and any other cell opens the whole line.
    connect(GridPozycje, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == mdPozycje->ColumnOf(QStringLiteral("NUMERY")))
            return;
        if (!(mdPozycje->flags(Index) & Qt::ItemIsEditable))
            ChangeLine();
    });
    // The lambda looks the action up at the click. It is created later, in buildActions, so
    // connecting to the pointer itself here would connect to null.
    connect(btnWprowadzIlosc, &QPushButton::clicked, this, [this] { actWprowadzIlosc->trigger(); });
}

// Creates the actions, places them in the grids' menus, the toolbar and the document menu, and
// connects them last. It relies on the controls from buildControls and on PasekDokumentu and
// actZmienNumer, which are inherited and must exist by now.
void TDokumentFSForm::buildActions()
{
    // Takes the member pointer by reference and fills it, so each action must be made before the
    // lists further down use it. The window is the parent and frees the actions.
    auto make = [this](QAction*& A, const QString& Name, const QString& Text, int Tag = 0) {
        A = new QAction(Text, this);
        A->setObjectName(Name);
        setTagOf(A, Tag);
        return A;
    };
    make(actDodajPozycje, QStringLiteral("actDodajPozycje"), QStringLiteral("Dodaj pozycję"));
    actDodajPozycje->setShortcut(QKeySequence(Qt::Key_Insert));
    // Limits Insert to the lines grid, the one widget this action is added to. With the default
    // window-wide context the key would also be taken from the remarks and header fields;
    // Shift+Delete below is limited for the same reason, as text fields use it for cutting.
    actDodajPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actZmienPozycje, QStringLiteral("actZmienPozycje"), QStringLiteral("Zmień pozycję"));
    make(actUsunPozycje, QStringLiteral("actUsunPozycje"), QStringLiteral("Usuń wybrane pozycje"));
    actUsunPozycje->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actUsunPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actDodajZZamowienia, QStringLiteral("actDodajZZamowienia"), QStringLiteral("Dodaj pozycję z zamówienia sprzedaży"));
    make(actDodajPozycjeDodatkowa, QStringLiteral("actDodajPozycjeDodatkowa"), QStringLiteral("Dodaj pozycję dodatkową"));
    make(actUsunPozycjeDodatkowa, QStringLiteral("actUsunPozycjeDodatkowa"), QStringLiteral("Usuń pozycję dodatkową"));
    make(actDodajOpakowanie, QStringLiteral("actDodajOpakowanie"), QStringLiteral("Dodaj opakowanie"));
    make(actUsunOpakowanie, QStringLiteral("actUsunOpakowanie"), QStringLiteral("Usuń opakowanie"));
    make(actCzytnik, QStringLiteral("actCzytnik"), QStringLiteral("Korzystaj z czytnika kodów kreskowych"), 1);
    actCzytnik->setCheckable(true);
    actCzytnik->setShortcut(QKeySequence(Qt::Key_F2 | Qt::ShiftModifier));
    make(actWprowadzIlosc, QStringLiteral("actWprowadzIlosc"), QStringLiteral("Wyprowadź ilość"));
    make(actGrupowaZmiana, QStringLiteral("actGrupowaZmiana"), QStringLiteral("Grupowe uaktualnianie cen i VAT"));
    make(actUzupelnijCeny, QStringLiteral("actUzupelnijCeny"), QStringLiteral("Uzupełnij ceny sprzedaży wg cennika"));
    make(actUwagiZTowarow, QStringLiteral("actUwagiZTowarow"), QStringLiteral("Uwagi dokumentu z uwag dla towarów"));
    make(actCenySprzedazy, QStringLiteral("actCenySprzedazy"), QStringLiteral("Ceny sprzedaży dla towaru/usługi"), 1);
    make(actNumerySeryjne, QStringLiteral("actNumerySeryjne"), QStringLiteral("Dostępne numery seryjne"), 1);
    make(actDokumentZakupu, QStringLiteral("actDokumentZakupu"), QStringLiteral("Dokument zakupu dla wydanego towaru"), 1);
    make(actPodepnijWydanie, QStringLiteral("actPodepnijWydanie"),
         QStringLiteral("Podepnij pozycje wydania do pozycji faktury"));
    make(actDokumentyMagazynowe, QStringLiteral("actDokumentyMagazynowe"), QStringLiteral("Dokumenty magazynowe"), 1);
    make(actSortuj, QStringLiteral("actSortuj"), QStringLiteral("Sotuj pozycje wg symbolu"), 1);
    actSortuj->setCheckable(true);
    make(actEksport, QStringLiteral("actEksport"), QStringLiteral("Eksport do XLS"), 1);
    make(actDrukujListe, QStringLiteral("actDrukujListe"), QStringLiteral("Drukuj listę"), 1);
    make(actPrzywrocUklad, QStringLiteral("actPrzywrocUklad"), QStringLiteral("Przywróć domyślny układ"), 1);
    make(actPokazWszystkieStawki, QStringLiteral("actPokazWszystkieStawki"), QStringLiteral("Pokaż wszystkie stawki vat"));
    actPokazWszystkieStawki->setCheckable(true);
    make(actWydajTowar, QStringLiteral("actWydajTowar"), QStringLiteral("Wydaj towar"), 1);
    make(actPrzeksztalc, QStringLiteral("actPrzeksztalc"), QStringLiteral("Przekształć na fakturę VAT"), 1);
    actPrzeksztalc->setToolTip(QStringLiteral("Przekształcenie faktury pro forma na fakturę sprzedązy"));
    make(actOdloz, QStringLiteral("actOdloz"), QStringLiteral("Odłóż dokument"));

    // The order in this list is the order of the context menu. Adding the actions here is also
    // what makes the Insert and Shift+Delete shortcuts work, since their context is the widget
    // that holds them.
    GridPozycje->addActions({actDodajPozycje, actZmienPozycje, actUsunPozycje, actDodajZZamowienia, actGrupowaZmiana,
                             actUzupelnijCeny, actUwagiZTowarow, actCenySprzedazy, actNumerySeryjne, actDokumentZakupu,
                             actPodepnijWydanie, actEksport, actDrukujListe, actPrzywrocUklad});
    GridPozycjeDodatkowe->addActions({actDodajPozycjeDodatkowa, actUsunPozycjeDodatkowa});
    GridOpakowania->addActions({actDodajOpakowanie, actUsunOpakowanie});

    PasekDokumentu->addAction(actWydajTowar);
    PasekDokumentu->addAction(actPrzeksztalc);
    PasekDokumentu->addAction(actCzytnik);
    PasekDokumentu->addAction(actOdloz);
    auto* menuButton = new QToolButton(PasekDokumentu);
    menuButton->setObjectName(QStringLiteral("btnDokument"));
    menuButton->setText(QStringLiteral("Dokumen&t"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // The menu holds the same action objects as the toolbar and the grid, not copies. Enabling,
    // disabling or checking one, such as actCzytnik, therefore shows in both places at once.
    mnuDokument = new QMenu(menuButton);
    mnuDokument->addAction(actDokumentyMagazynowe);
    mnuDokument->addAction(actCzytnik);
    mnuDokument->addAction(actPokazWszystkieStawki);
    mnuDokument->addAction(actZmienNumer);
    mnuDokument->addAction(actSortuj);
    mnuDokument->addAction(actUzupelnijCeny);
    menuButton->setMenu(mnuDokument);
    PasekDokumentu->addWidget(menuButton);

    connect(actDodajPozycje, &QAction::triggered, this, [this] { AddLine(); });
    connect(actZmienPozycje, &QAction::triggered, this, [this] { ChangeLine(); });
    connect(actUsunPozycje, &QAction::triggered, this, [this] { DeleteLines(); });
    connect(actDodajZZamowienia, &QAction::triggered, this, [this] { AddLinesFromSalesOrder(0); });
    connect(actDodajPozycjeDodatkowa, &QAction::triggered, this, [this] { AddExtraItem(); });
    connect(actUsunPozycjeDodatkowa, &QAction::triggered, this, [this] { DeleteExtraItem(); });
    connect(actDodajOpakowanie, &QAction::triggered, this, [this] { AddPackaging(); });
    connect(actUsunOpakowanie, &QAction::triggered, this, [this] { DeletePackaging(); });
    // Connected to toggled and not to triggered, so a setChecked from code switches the mode as
    // well. The signal comes only when the state really changes, so setting the same state again
    // does not repeat the switch.
    connect(actCzytnik, &QAction::toggled, this, [this](bool On) { SetBarcodeMode(On); });
    // Offers the current quantity as a whole number, or 1 when the field is empty. Cancelling
    // changes nothing. The answer must be an integer: " 5 " is trimmed and taken, while "2,5" or
    // an empty text is reported and the old quantity stays.
    connect(actWprowadzIlosc, &QAction::triggered, this, [this] {
        const int current = int(edtIloscCzytnik->value().value_or(Decimal(1)).toLongLong());
        const auto v = ShowInputStringEx(this, QStringLiteral("Ilość wprowadzana czytnikiem"), QStringLiteral("Ilość"),
                                         QString::number(current));
        if (!v)
            return;
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (!ok) {
            ShowError(QStringLiteral("Nieprawidłowa ilość."), this);
            return;
        }
        edtIloscCzytnik->setValue(Decimal(n));
        // Keys are watched on the lines grid, so the focus has to go back there before the next
        // code is scanned. Enter in the quantity field does the same through the last connection
        // of this method.
        GridPozycje->setFocus();
    });
    // The dialog fills both variables through references, and they are used only after it has been
    // confirmed, so the zeros they start with do not reach the lines on a cancel.
    connect(actGrupowaZmiana, &QAction::triggered, this, [this] {
        Decimal netPrice;
        int vatId = 0;
        if (ShowEditCenaNettoForm(this, netPrice, vatId))
            BulkUpdate(netPrice, vatId);
    });
    connect(actUzupelnijCeny, &QAction::triggered, this, [this] { CompletePrices(true); });
    connect(actUwagiZTowarow, &QAction::triggered, this, [this] { NotesFromGoods(); });
    connect(actPodepnijWydanie, &QAction::triggered, this, [this] { LinkIssueLines(); });
    connect(actPrzeksztalc, &QAction::triggered, this, [this] { ConvertProForma(); });
    connect(actDokumentZakupu, &QAction::triggered, this, [this] { ShowLinePurchaseSource(); });
    connect(actDokumentyMagazynowe, &QAction::triggered, this, [this] { ShowWarehouseDocuments(); });
    for (QAction* later : {actCenySprzedazy, actWydajTowar, actOdloz})
        connect(later, &QAction::triggered, this, [this] { ShowInfo(WindowNotAvailableMessage(), this); });
    // X_TOWAR and NAZWATOWARU are not columns of the grid; the model reads them from the row's
    // data by field name. A line with no goods id gives 0 and opens nothing.
    connect(actNumerySeryjne, &QAction::triggered, this, [this] {
        const int row = GridPozycje->currentIndex().row();
        const int goods = mdPozycje->Value(row, QStringLiteral("X_TOWAR")).toInt();
        if (goods > 0)
            ShowTowarNumerySeryjneForm(goods, mdPozycje->Value(row, QStringLiteral("NAZWATOWARU")).toString(), 0, this,
                                       QStringLiteral("<Wszystkie>"));
    });
    // Renumbers on checking and on unchecking alike, which is why the new state is ignored.
    // WindowReady keeps a change of the check mark made while the window is still opening from
    // writing to the lines. A new order leaves the totals alone, so the header is not read again.
    connect(actSortuj, &QAction::toggled, this, [this](bool) {
        if (!WindowReady || !LinesLive())
            return;
        RunLineOperation([this] { RenumberInvoiceLines(); }, false);
    });
    connect(actEksport, &QAction::triggered, this, [this] { ExportLines(); });
    connect(actDrukujListe, &QAction::triggered, this, [this] { PrintLines(); });
    connect(actPrzywrocUklad, &QAction::triggered, this, [this] { ResetGridLayout(this, GridPozycje); });
    connect(actPokazWszystkieStawki, &QAction::toggled, this, [this](bool On) { RefreshVatList(On); });
    // Removes what is already connected from this action to the window, so that only ChangeNumber
    // answers it. The order matters: placed after the connect, this call would drop the new
    // connection too.
    disconnect(actZmienNumer, nullptr, this, nullptr);
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    connectSaveActions();
    connect(edtIloscCzytnik, &TDecimalEdit::returnPressed, this, [this] { GridPozycje->setFocus(); });
}

