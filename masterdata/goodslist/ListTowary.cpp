/*
 * Runs the list of goods and services, with panels of warehouses and groups beside it and the
 * current row's replacements below. Changes in the panels, the view menu and the kind buttons end
 * in refilter, which copies the controls into query parameters, runs the list again and reloads
 * the replacements. FormShow keeps a fixed order: rights and settings, panels, feature columns
 * with their statement, parameters, then the first run; until then m_shown keeps refilter idle.
 * The set m_hidden decides which columns are out of sight and which feature values the statement
 * may leave unread.
 */
#include "masterdata/goodslist/ListTowary.h"

#include "masterdata/goodslist/EditGrupowoTowary.h"
#include "masterdata/goodslist/ListStanyWgMagazynow.h"
#include "masterdata/goodstools/Collector.h"
#include "masterdata/goodstools/MergeGoods.h"
#include "masterdata/goodstools/PriceSheets.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "platform/base/Decimal.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/vornWait.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using namespace kel::goodslist;
using kel::db::DbError;
using kel::db::Query;

namespace {

void dbError(const DbError& e, QWidget* Owner)
{
    ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

// GetColumnHint compares this with an upper-cased field name, so it has to stay in upper case.
const QString kUwagi = QStringLiteral("UWAGI_DOKUMENTOW");

} // namespace

// ---- information window

TInfoLabelForm::TInfoLabelForm(QWidget* Owner, const QString& Title, const QString& Text)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("InfoLabelForm"));
    setWindowTitle(Title);
    resize(420, 260);
    auto* l = new QVBoxLayout(ClientArea());
    lblInfo = new QLabel(Text, ClientArea());
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the user mark the text with the mouse and copy it.
    lblInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(lblInfo, 1);
    // There is nothing to confirm here, so the cancel button stays as the one way to close.
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
}

void ShowInfoLabel(QWidget* Owner, const QString& Title, const QString& Text)
{
    std::unique_ptr<TInfoLabelForm> form(new TInfoLabelForm(Owner, Title, Text));
    form->ShowModal();
}

// ---- the list

TListTowaryFloatForm::TListTowaryFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                           kel::db::Connection* Connection)
    : TMasterListForm(Owner, Mode, AppWindow, Connection)
{
    setObjectName(QStringLiteral("ListTowaryFloatForm"));
    setWindowTitle(QStringLiteral("Towary i usługi - MAGAZYN"));
    resize(1180, 640);
    SetMultiSelect(true);
    // FormShow opens the list itself, once the parameters are set and inside its own error
    // handling.
    SetOpenOnShow(false);
    GridListaViewTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Starts true so that buildColumns at the end of the constructor puts the price fields into
    // m_hidden with the rest. That set is filled while it is empty; were the prices missing from
    // it, they would all appear at once when FormShow finds the right to see them.
    m_prices = true;
    // These are the same ten fields that buildColumns adds under m_prices; the two lists have to
    // be changed together.
    for (const char* f : {"CENA", "CENA_1", "CENA_2", "B_CENA_PROMOCYJNA", "CENA_PROMOCYJNA", "CENA_ZAKUPU", "CENA_MIN",
                          "CENA_MAX", "CENA_NARZUT", "NARZUT"})
        m_priceFields << QString::fromLatin1(f);
    // A first statement without feature columns; buildFeatures replaces it when the window shows.
    SetListSql(GoodsListSql({}));
    // A shop's whole register: the window shows the first goods at once
    // and reads the rest while the user looks at them.
    QList->setReadInBlocks(true);

    // Side panels beside the grid, the replacements under it.
    auto* detail = qobject_cast<QVBoxLayout*>(PanelDetailBase->layout());
    // The grid is taken out of the base's layout because it moves into a splitter, which from then
    // on sets its size.
    detail->removeWidget(GridListaViewTable);
    auto* split = new QSplitter(Qt::Horizontal, PanelDetailBase);
    auto* side = new QWidget(split);
    auto* sl = new QVBoxLayout(side);
    sl->setContentsMargins(0, 0, 0, 0);
    auto makeList = [this, side](const QString& Name) {
        auto* list = new QListWidget(side);
        list->setObjectName(Name);
        // With this policy a right click shows the actions added to the list itself, which the
        // loop below supplies.
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        return list;
    };
    chkWszystkieMagazyny = new QCheckBox(QStringLiteral("Wszystkie magazyny"), side);
    chkWszystkieMagazyny->setToolTip(QStringLiteral("Zaznacz wszystkie / Odznacz wszystkie"));
    lstMagazyny = makeList(QStringLiteral("lstMagazyny"));
    chkWszystkieGrupy = new QCheckBox(QStringLiteral("Wszystkie grupy"), side);
    chkWszystkieGrupy->setToolTip(QStringLiteral("Zaznacz wszystkie / Odznacz wszystkie"));
    chkBezGrupy = new QCheckBox(QStringLiteral("Towary bez grupy"), side);
    lstGrupy = makeList(QStringLiteral("lstGrupy"));
    sl->addWidget(chkWszystkieMagazyny);
    sl->addWidget(lstMagazyny, 1);
    sl->addWidget(chkWszystkieGrupy);
    sl->addWidget(chkBezGrupy);
    sl->addWidget(lstGrupy, 2);
    // Both panels get the same wiring. A ticked entry goes to listItemChanged, which corrects the
    // box above the list; the box goes to allToggled, which sets every entry. Each of the two
    // blocks the signals of the control it writes to, so they do not set each other off.
    for (auto [list, all] : {std::pair{lstMagazyny, chkWszystkieMagazyny}, std::pair{lstGrupy, chkWszystkieGrupy}}) {
        auto* mark = new QAction(QStringLiteral("Zaznacz wszystkie"), list);
        auto* unmark = new QAction(QStringLiteral("Odznacz wszystkie"), list);
        list->addAction(mark);
        list->addAction(unmark);
        // A lambda cannot capture a structured binding before C++20, so plain pointers are
        // captured in their place.
        QListWidget* l = list;
        QCheckBox* a = all;
        connect(mark, &QAction::triggered, this, [this, a] { a->setChecked(true); });
        connect(unmark, &QAction::triggered, this, [this, a] { a->setChecked(false); });
        connect(l, &QListWidget::itemChanged, this, [this, l, a] { listItemChanged(l, a); });
        connect(a, &QCheckBox::clicked, this, [this, l, a] { allToggled(l, a); });
        connect(a, &QCheckBox::toggled, this, [this, l, a](bool) {
            // A change from the menus ticks or clears every entry as a click does.
            if (!a->signalsBlocked())
                allToggled(l, a);
        });
    }
    connect(chkBezGrupy, &QCheckBox::toggled, this, [this] { refilter(); });
    side->setMinimumWidth(170);
    auto* right = new QSplitter(Qt::Vertical, split);
    GridListaViewTable->setParent(right);
    right->addWidget(GridListaViewTable);
    gridZamienniki = new QTableView(right);
    gridZamienniki->setObjectName(QStringLiteral("gridZamienniki"));
    gridZamienniki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridZamienniki->verticalHeader()->hide();
    // The grid is the model's parent, so both go away together.
    qZamienniki = new kel::db::QueryModel(QueryConnection(), gridZamienniki);
    gridZamienniki->setModel(qZamienniki);
    right->addWidget(gridZamienniki);
    right->setStretchFactor(0, 4);
    right->setStretchFactor(1, 1);
    split->addWidget(side);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // The two widths add up to the 1180 given to resize above. The stretch factor is on the right
    // side, so a wider window gives its extra room to the grids.
    split->setSizes({190, 990});
    detail->addWidget(split);

    actDodaj->setText(QStringLiteral("&Nowy towar lub usługa"));
    actDodaj->setIconText(QStringLiteral("Nowy"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actEdytuj->setIconText(QStringLiteral("Edytuj"));
    actUsun->setText(QStringLiteral("Usuń"));

    // Radio buttons under one parent exclude each other, so ticking one clears the other. The
    // first choice is made before the signals are connected further down, and so does not count as
    // a change of kind.
    rbTowary = new QRadioButton(QStringLiteral("Towary"), BarManager);
    rbUslugi = new QRadioButton(QStringLiteral("Usługi"), BarManager);
    rbTowary->setToolTip(QStringLiteral("Towar/Usługa"));
    rbUslugi->setToolTip(QStringLiteral("Towar/Usługa"));
    rbTowary->setChecked(true);
    auto* view = new QMenu(QStringLiteral("&Widok"), this);
    auto checkable = [this, view](const QString& Text) {
        QAction* a = view->addAction(Text);
        a->setCheckable(true);
        // Until the window has shown, refilter returns at once, so a toggle during the set-up
        // starts no query.
        connect(a, &QAction::toggled, this, [this] { refilter(); });
        return a;
    };
    actZerowe = checkable(QStringLiteral("Pokaż towary, których nie ma na magazynie"));
    actPokazUkryte = checkable(QStringLiteral("Pokaż ukryte towary"));
    actPrzekroczone = checkable(QStringLiteral("Pokaż tylko przekroczone stany minimalne lub maksymalne"));
    actKolektor = new QAction(QStringLiteral("Wyślij do kolektora"), this);
    auto* mgmt = new QMenu(QStringLiteral("&Zarządzanie towarami"), this);
    actZnajdzNumer = mgmt->addAction(QStringLiteral("Znajdź numer seryjny"));
    actGrupy = mgmt->addAction(QStringLiteral("Grupy towarów"));
    actCechy = mgmt->addAction(QStringLiteral("Cechy towarów "));
    actCenniki = mgmt->addAction(QStringLiteral("Cenniki"));
    actStanyWgMagazynow = mgmt->addAction(QStringLiteral("Wszystkie stany wg magazynów"));
    BarManager->addSeparator();
    BarManager->addWidget(rbTowary);
    BarManager->addWidget(rbUslugi);
    BarManager->addAction(actZerowe);
    BarManager->addAction(actPokazUkryte);
    BarManager->addAction(actPrzekroczone);
    BarManager->addAction(view->menuAction());
    BarManager->addAction(actKolektor);
    BarManager->addAction(mgmt->menuAction());

    auto own = [this](const QString& Text) { return new QAction(Text, this); };
    actZastap = own(QStringLiteral("Zastąp innym towarem"));
    actGrupowaZmiana = own(QStringLiteral("Grupowa zmiana kart towarów"));
    actKopia = own(QStringLiteral("Nowy towar na podstawie tego towaru"));
    actCenyZakupu = own(QStringLiteral("Ceny zakupu"));
    actObrot = own(QStringLiteral("Obrót magazynowy"));
    actUwagi = own(QStringLiteral("Uwagi z ostatniego dokumentu"));
    actHistoriaSprzedazy = own(QStringLiteral("Historia sprzedaży"));
    actHistoriaZakupu = own(QStringLiteral("Historia zakupu"));
    actNumerySeryjne = own(QStringLiteral("Numery seryjne"));
    actEksportCennika = own(QStringLiteral("Eksport cennika"));
    actImportCennika = own(QStringLiteral("Import cennika"));
    actImportKodow = own(QStringLiteral("Import kodów towarowych"));
    auto* sources = new QMenu(QStringLiteral("Dokumenty źródłowe i ceny zakupu"), this);
    sources->addAction(actCenyZakupu);
    pmList->addSeparator();
    for (QAction* a : {actZastap, actGrupowaZmiana, actKopia})
        pmList->addAction(a);
    pmList->addMenu(sources);
    for (QAction* a : {actObrot, actUwagi, actHistoriaSprzedazy, actHistoriaZakupu, actNumerySeryjne})
        pmList->addAction(a);
    pmList->addSeparator();
    for (QAction* a : {actEksportCennika, actImportCennika, actImportKodow})
        pmList->addAction(a);

    // A switch makes both buttons emit toggled, one with true and one with false. Acting on true
    // alone gives one call of kindChanged for each switch.
    connect(rbTowary, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            kindChanged();
    });
    connect(rbUslugi, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            kindChanged();
    });
    connect(actDodaj, &QAction::triggered, this, [this] { NewGoods(); });
    connect(actEdytuj, &QAction::triggered, this, [this] { EditGoods(); });
    connect(actUsun, &QAction::triggered, this, [this] { DeleteGoods(); });
    connect(actGrupowaZmiana, &QAction::triggered, this, [this] { BulkEdit(); });
    connect(actZastap, &QAction::triggered, this, [this] {
        // These handlers take an id of 0 as no current row. The right is asked for again here,
        // although UpdateActions already disables the action without it.
        const int id = CurrentId();
        if (id == 0 || !HasRight(CurrentUserId, Right::ModifyGoods, true))
            return;
        ::MergeGoods(this, id);
        RefreshList();
    });
    connect(actKopia, &QAction::triggered, this, [this] {
        if (const int id = CurrentId())
            if (ShowEditTowarFormCopy(id, GridListaViewTable, this))
                RefreshList();
    });
    connect(actCenyZakupu, &QAction::triggered, this, [this] {
        const int id = CurrentId();
        if (id == 0)
            return;
        // The stock is parsed from its text; when that gives no number, a default Decimal is
        // passed on.
        const auto qty = kel::Decimal::parse(CurrentValue(QStringLiteral("ILOSC")).toString());
        try {
            // The time comes from the database server, so a wrong clock on the workstation has no
            // effect on the lots shown.
            Query q(QueryConnection(), QStringLiteral("SELECT CAST(LOCALTIMESTAMP AS timestamp)"));
            q.open();
            ShowCostLotsOfGoods(this, id, 0, q.field(0).value().toDateTime(), qty.value_or(kel::Decimal()));
        } catch (const DbError& e) {
            dbError(e, this);
        }
    });
    connect(actObrot, &QAction::triggered, this, [this] {
        if (const int id = CurrentId())
            ShowTowarObrotMagazynowyForm(id, this);
    });
    connect(actUwagi, &QAction::triggered, this, [this] {
        const int row = GridListaViewTable->currentIndex().row();
        if (row < 0)
            return;
        // This is the same text the grid shows as the tooltip of the remarks column, taken from
        // GetColumnHint for the current row.
        ShowInfoLabel(this, QStringLiteral("Uwagi z ostatniego dokumentu"), GetColumnHint(kUwagi, row));
    });
    connect(actHistoriaSprzedazy, &QAction::triggered, this, [this] {
        if (const int id = CurrentId())
            ShowTowarSprzedazForm(id, this);
    });
    connect(actHistoriaZakupu, &QAction::triggered, this, [this] {
        if (const int id = CurrentId())
            ShowTowarZakupForm(id, this);
    });
    connect(actNumerySeryjne, &QAction::triggered, this, [this] {
        if (const int id = CurrentId()) {
            // The leading :: is needed because this form has a member named QList, which hides the
            // Qt template inside its methods.
            const ::QList<int> ids = CheckedWarehouses();
            ShowTowarNumerySeryjneFormForIds(id, TIntegerDynArray(ids.begin(), ids.end()), this);
        }
    });
    connect(actEksportCennika, &QAction::triggered, this, [this] {
        QString file;
        if (kel::goodstools::ChooseSheetFile(kel::goodstools::TSheetDialog::SaveFile, QStringLiteral("Eksport cennika"),
                                             file, this))
            kel::goodstools::ExportTowarPricesToXls(file, kel::goodstools::AllGoodsKinds, this);
    });
    connect(actImportCennika, &QAction::triggered, this, [this] {
        QString file;
        if (kel::goodstools::ChooseSheetFile(kel::goodstools::TSheetDialog::OpenFile, QStringLiteral("Import cennika"),
                                             file, this)) {
            kel::goodstools::ImportTowarPricesFromXls(file, this);
            RefreshList();
        }
    });
    connect(actImportKodow, &QAction::triggered, this, [this] {
        ShowImportKodTowaruForm(this, GridListaViewTable);
        RefreshList();
    });
    connect(actZnajdzNumer, &QAction::triggered, this, [] { ShowListNumerSeryjnyForm(MainForm(), false); });
    connect(actGrupy, &QAction::triggered, this, [this] {
        ShowListGrupaTowarowForm(this, true, 0);
        // Groups may have been added or removed in the window just closed. The panel is filled
        // again first, keeping its ticks by id, so that refilter sends the ids that exist now.
        fillGroups();
        refilter();
    });
    connect(actCechy, &QAction::triggered, this, [this] {
        ShowListCechaDefinicjaFloatForm(this, true, 0);
        // The statement must follow the changed features before the list is run again, so
        // buildFeatures comes before refilter.
        buildFeatures();
        refilter();
    });
    connect(actCenniki, &QAction::triggered, this, [this] { ShowListCennikFloatForm(this, true, 0, 750); });
    connect(actStanyWgMagazynow, &QAction::triggered, this, [this] { ShowStanyWgMagazynow(this); });
    connect(actKolektor, &QAction::triggered, this, [this] {
        ::QList<kel::goodstools::TCollectorRow> rows;
        try {
            // CollectorRows reads the rest of the list and can raise a database error; in that
            // case nothing is exported.
            rows = CollectorRows();
        } catch (const DbError& e) {
            dbError(e, this);
            return;
        }
        kel::goodstools::ExportGoodsToCollector(this, rows);
    });
    // The connection holds for the selection model the grid has at this point. Setting another
    // model on the grid would create a new selection model, and the replacements would no longer
    // follow the row.
    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { loadReplacements(); });

    // The user shows or hides columns from the header's menu.
    QHeaderView* header = GridListaViewTable->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint& At) {
        QMenu menu(this);
        // The menu is made anew for each request from the columns as they are now. A check mark is
        // set before its signal is connected, so opening the menu changes no column.
        for (const TListColumn& c : Columns()) {
            QAction* a = menu.addAction(c.Caption.isEmpty() ? c.Field : c.Caption);
            a->setCheckable(true);
            a->setChecked(ColumnShown(c.Field));
            const QString field = c.Field;
            connect(a, &QAction::toggled, this, [this, field](bool On) { SetColumnShown(field, On); });
        }
        menu.exec(header->mapToGlobal(At));
    });
    // Tooltip events over the cells go to the viewport and not to the table, so the filter is
    // installed there.
    GridListaViewTable->viewport()->installEventFilter(this);
    buildColumns();
}

int TListTowaryFloatForm::Kind() const
{
    return m_kind;
}

// Works by pressing a radio button, so kindChanged does the real switch; nothing happens when that
// button is already on. Zero selects goods and any other number services. FormShow sets the kind
// from the stored setting, so a call made before that does not last.
void TListTowaryFloatForm::SetKind(int Kind)
{
    (Kind == 0 ? rbTowary : rbUslugi)->setChecked(true);
}

::QList<kel::goodstools::TCollectorRow> TListTowaryFloatForm::CollectorRows()
{
    // Every goods item of the list, not only the rows the grid has fetched
    // or read so far.
    QList->readAll();
    ::QList<kel::goodstools::TCollectorRow> rows;
    for (int r = 0; r < QList->totalRowCount(); ++r) {
        kel::goodstools::TCollectorRow row;
        row.Barcode = QList->value(r, QStringLiteral("KODKRESKOWY")).toString();
        row.Name = QList->value(r, QStringLiteral("NAZWA")).toString();
        const QVariant qty = QList->value(r, QStringLiteral("ILOSC"));
        // A null stock skips the assignment, and Quantity keeps the value a new row starts with.
        if (!qty.isNull())
            row.Quantity = kel::Decimal::parse(qty.toString());
        rows << row;
    }
    return rows;
}

// The ticks in the panel are the one record of the choice, read afresh at each call. The ids were
// stored under Qt::UserRole when the panel was filled, and they come back in the order of the
// panel.
QList<int> TListTowaryFloatForm::CheckedWarehouses() const
{
    ::QList<int> out;
    for (int i = 0; i < lstMagazyny->count(); ++i)
        if (lstMagazyny->item(i)->checkState() == Qt::Checked)
            out << lstMagazyny->item(i)->data(Qt::UserRole).toInt();
    return out;
}

QList<int> TListTowaryFloatForm::CheckedGroups() const
{
    ::QList<int> out;
    for (int i = 0; i < lstGrupy->count(); ++i)
        if (lstGrupy->item(i)->checkState() == Qt::Checked)
            out << lstGrupy->item(i)->data(Qt::UserRole).toInt();
    return out;
}

void TListTowaryFloatForm::buildColumns()
{
    // An entry without a caption, such as OPAKOWANIE, appears in the header's menu under its field
    // name.
    TListColumns cols{{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                      {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                      {QStringLiteral("ILOSC"), QStringLiteral("Stan"), TColumnLook::Decimal3},
                      {QStringLiteral("REZERWACJA"), QStringLiteral("Rezerwacja"), TColumnLook::Decimal3},
                      {QStringLiteral("ZNACZNIK"), QStringLiteral("Przekroczenie stanów minimalnych/maksymalnych"),
                       TColumnLook::Check},
                      {QStringLiteral("USLUGA"), QStringLiteral("Usługa"), TColumnLook::Check},
                      {QStringLiteral("CZY_NUMERY"), QStringLiteral("Dla towaru rejestrowane są numery seryjne")},
                      {QStringLiteral("OPAKOWANIE"), QString()},
                      {QStringLiteral("BATERIA"), QString()},
                      {kUwagi, QStringLiteral("Uwagi z ostatnich dokumentów")},
                      {QStringLiteral("ZAMIENNIK"), QStringLiteral("Zamiennik")},
                      {QStringLiteral("KOLOR"), QStringLiteral("Kolor")},
                      {QStringLiteral("WAGA_JM"), QStringLiteral("Waga/Czas jedn."), TColumnLook::Decimal3},
                      {QStringLiteral("SYMBOL_PRODUCENTA"), QStringLiteral("Symbol producenta")},
                      {QStringLiteral("CLO_STAWKA"), QStringLiteral("Stawka celna [%]")},
                      {QStringLiteral("PKWIU"), QStringLiteral("PKWIU")},
                      {QStringLiteral("PCB"), QStringLiteral("PCB")},
                      {QStringLiteral("KODKRESKOWY"), QStringLiteral("Kod kreskowy")},
                      {QStringLiteral("RODZAJ_KODU"), QStringLiteral("Rodzaj kodu kreskowego")},
                      {QStringLiteral("KODTOWARU"), QStringLiteral("Kod towaru")},
                      {QStringLiteral("JEDNOSTKA"), QStringLiteral("Jednostka miary")},
                      {QStringLiteral("VAT"), QStringLiteral("VAT")},
                      {QStringLiteral("WALUTA"), QStringLiteral("Waluta")}};
    // Without the right to see prices these fields never reach SetColumns. The header's menu is
    // built from Columns(), so it cannot offer them either.
    if (m_prices)
        cols += TListColumns{{QStringLiteral("CENA"), QStringLiteral("Cena A")},
                             {QStringLiteral("CENA_1"), QStringLiteral("Cena B")},
                             {QStringLiteral("CENA_2"), QStringLiteral("Cena C")},
                             {QStringLiteral("B_CENA_PROMOCYJNA"), QStringLiteral("Promocja"), TColumnLook::Check},
                             {QStringLiteral("CENA_PROMOCYJNA"), QStringLiteral("Cena promocyjna")},
                             {QStringLiteral("CENA_ZAKUPU"), QStringLiteral("Cena domyślna zakupu")},
                             {QStringLiteral("CENA_MIN"), QStringLiteral("Minimalna cena sprzedaży")},
                             {QStringLiteral("CENA_MAX"), QStringLiteral("Maksymalna cena sprzedaży")},
                             {QStringLiteral("CENA_NARZUT"), QStringLiteral("Cena przez narzut")},
                             {QStringLiteral("NARZUT"), QStringLiteral("Narzut [%]"), TColumnLook::Percent0}};
    cols += TListColumns{{QStringLiteral("SHOPER_1"), QStringLiteral("Shoper: nazwa")},
                         {QStringLiteral("SHOPER_2"), QStringLiteral("Shoper: kolor")},
                         {QStringLiteral("SHOPER_3"), QStringLiteral("Shoper: rozmiar")}};
    // Feature columns come last and take the feature's name as their caption, so their number
    // depends on what the database defines.
    for (const TFeatureColumn& f : m_features)
        cols.push_back({f.Field, f.Name});
    SetColumns(cols);
    // What the list shows at first; the rest the user may show.
    static const QSet<QString> shown{QStringLiteral("NAZWA"), QStringLiteral("SYMBOL"), QStringLiteral("ILOSC"),
                                     QStringLiteral("REZERWACJA"), QStringLiteral("ZNACZNIK"),
                                     QStringLiteral("CZY_NUMERY"), QStringLiteral("OPAKOWANIE"),
                                     QStringLiteral("BATERIA"), kUwagi, QStringLiteral("CENA")};
    // The defaults go in while the set is empty. A later rebuild finds it filled and keeps what
    // the user chose to show or hide.
    if (m_hidden.isEmpty())
        for (const TListColumn& c : cols)
            if (!shown.contains(c.Field))
                m_hidden.insert(c.Field);
}

void TListTowaryFloatForm::buildFeatures()
{
    // The old features are kept aside to tell, after the new read, which fields were there before.
    QVector<TFeatureColumn> before = m_features;
    try {
        m_features = FeatureColumns(QueryConnection());
    } catch (const DbError& e) {
        dbError(e, this);
        // After an error the list goes on without feature columns: the statement and the columns
        // below are then built from an empty set.
        m_features.clear();
    }
    // A new feature's column starts hidden; a removed one's is forgotten.
    for (const TFeatureColumn& f : before)
        m_hidden.remove(f.Field);
    for (const TFeatureColumn& f : m_features) {
        bool known = false;
        for (const TFeatureColumn& b : before)
            known = known || (b.Field == f.Field);
        if (!known || !m_shown)
            m_hidden.insert(f.Field);
    }
    // The statement depends on which features are hidden, so it is built after m_hidden is
    // settled. At the first show all of them are hidden and all their ids count as unread. Nothing
    // is run here; the caller opens or refilters the list afterwards.
    setListStatement();
    buildColumns();
}

void TListTowaryFloatForm::setListStatement()
{
    // Collects the features whose columns are hidden, so that the statement can leave their values
    // out. With features 4, 7 and 9 and just 7 on show, the set is 4 and 9. The rows already read
    // do not change until the list runs again.
    QSet<int> unread;
    for (const TFeatureColumn& f : m_features)
        if (m_hidden.contains(f.Field))
            unread.insert(f.Id);
    SetListSql(GoodsListSql(m_features, unread));
}

void TListTowaryFloatForm::SetColumnShown(const QString& Field, bool Shown)
{
    bool feature = false;
    for (const TFeatureColumn& f : m_features)
        feature = feature || f.Field == Field;
    // A feature column shown for the first time has no values yet: the
    // list is read again with them, on the same row. One hidden keeps its
    // values until the next run leaves them out.
    const bool read = feature && Shown && m_hidden.contains(Field);
    // The flag read was worked out above while m_hidden still held the field; after this removal
    // the same test would be false.
    if (Shown)
        m_hidden.remove(Field);
    else
        m_hidden.insert(Field);
    if (feature)
        setListStatement();
    // Before the window has shown there is no open list to refresh, and the first run uses the new
    // statement anyway.
    if (read && m_shown) {
        TWaitCursor wait;
        try {
            RefreshList();
        } catch (const DbError& e) {
            dbError(e, this);
        }
    }
    // The grid is brought into line even when the refresh failed or was not needed.
    ApplyColumns();
}

// The answer comes from the grid and not from m_hidden, so a column hidden because the list shows
// services counts as not shown. A field the query does not have gives false.
bool TListTowaryFloatForm::ColumnShown(const QString& Field) const
{
    const int c = QList->fieldIndex(Field);
    return c >= 0 && !GridListaViewTable->isColumnHidden(c);
}

void TListTowaryFloatForm::ApplyColumns()
{
    // The base lays out its columns first, and the hiding follows so that it has the last word.
    TMasterListForm::ApplyColumns();
    for (const QString& f : m_hidden) {
        const int c = QList->fieldIndex(f);
        // A field in m_hidden can be absent from the current query, so a negative index is passed
        // over.
        if (c >= 0)
            GridListaViewTable->setColumnHidden(c, true);
    }
    // Stock and serial numbers mean nothing for services.
    for (const char* f : {"ILOSC", "CZY_NUMERY"}) {
        const int c = QList->fieldIndex(QString::fromLatin1(f));
        // This hiding is not written to m_hidden, so the user's own choice for these two columns
        // is untouched when the list goes back to goods.
        if (c >= 0 && m_kind != 0)
            GridListaViewTable->setColumnHidden(c, true);
    }
}

void TListTowaryFloatForm::fillWarehouses()
{
    // Setting the check state of an entry emits itemChanged, which would lead through
    // listItemChanged to refilter for each warehouse read.
    const QSignalBlocker block(lstMagazyny);
    lstMagazyny->clear();
    // A workstation or user without the setting yet (nothing closed the
    // list here before) sees the stock of every warehouse it may see; once
    // stored, the ticks are the user's, none included.
    const ::QList<int> ticked = SplitIdList(m_settingsWarehouses);
    // Three cases are told apart here: stored ids 3 and 5 tick those two, a stored choice of none
    // ticks nothing, and no stored value at all ticks every entry.
    const bool all = !m_warehousesSaved;
    try {
        Query q(QueryConnection(), WarehousePanelSql());
        q.setParam(QStringLiteral("U"), CurrentUserId);
        q.open();
        for (bool more = q.first(); more; more = q.next()) {
            auto* item = new QListWidgetItem(q.field(1).asString(), lstMagazyny);
            const int id = q.field(0).asInteger();
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(all || ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
        }
    } catch (const DbError& e) {
        dbError(e, this);
    }
    const QSignalBlocker blockAll(chkWszystkieMagazyny);
    // The box is derived from the entries and set with its signals blocked, so it does not write
    // back to them. The test for a count above zero matters: in an empty panel 0 of 0 would
    // otherwise pass as all ticked, and that state goes to the query as MAGAZYN_ALL.
    chkWszystkieMagazyny->setChecked(lstMagazyny->count() > 0 && CheckedWarehouses().size() == lstMagazyny->count());
}

void TListTowaryFloatForm::fillGroups()
{
    // The first fill takes the stored choice; with none stored yet every
    // group is ticked, so that goods kept in groups show at the first look
    // as the warehouses' stock does. Later fills keep the user's ticks.
    const bool firstFill = lstGrupy->count() == 0;
    const bool all = firstFill && !m_groupsSaved;
    // The ticks have to be read before clear() below removes the entries that carry them. A group
    // added since the last fill is not among these ids and comes in unticked.
    const ::QList<int> ticked = firstFill ? SplitIdList(m_settingsGroups) : CheckedGroups();
    const QSignalBlocker block(lstGrupy);
    lstGrupy->clear();
    try {
        Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM GRUPATOWAROW ORDER BY NAZWA, ID"));
        q.open();
        for (bool more = q.first(); more; more = q.next()) {
            auto* item = new QListWidgetItem(q.field(1).asString(), lstGrupy);
            const int id = q.field(0).asInteger();
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(all || ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
        }
    } catch (const DbError& e) {
        dbError(e, this);
    }
    const QSignalBlocker blockAll(chkWszystkieGrupy);
    // With three groups ticked and a fourth just added, 3 is not 4 and the box goes off, so the
    // query gets the list of ids as the user's choice.
    chkWszystkieGrupy->setChecked(lstGrupy->count() > 0 && CheckedGroups().size() == lstGrupy->count());
}

void TListTowaryFloatForm::LoadSettings()
{
    m_settingsWarehouses = ReadSettingString(QStringLiteral("MAGAZYN"), QString());
    // A missing value and a stored choice of none both read as an empty text, so whether the value
    // exists is remembered beside it. fillWarehouses and fillGroups need the difference.
    m_warehousesSaved = RegValueExists(KelSettingsKey, QStringLiteral("MAGAZYN"));
    m_settingsGroups = ReadSettingString(QStringLiteral("GRUPATOWAROW"), QString());
    m_groupsSaved = RegValueExists(KelSettingsKey, QStringLiteral("GRUPATOWAROW"));
    {
        // The controls are set quietly here; applyParams picks up their state later in FormShow.
        const QSignalBlocker b1(chkBezGrupy), b2(actZerowe);
        chkBezGrupy->setChecked(ReadSettingBool(QStringLiteral("TOWARY_BEZ_GRUPY"), true));
        actZerowe->setChecked(ReadSettingBool(QStringLiteral("TOWARY_ZEROWE"), true));
    }
    actKolektor->setVisible(ReadSettingBool(QStringLiteral("ELZABKOL"), false));
}

void TListTowaryFloatForm::SaveSettings()
{
    TMasterListForm::SaveSettings();
    WriteSettingInt(QStringLiteral("TOWTYP"), m_kind);
    // The value is written even when nothing is ticked. It then exists at the next start, and
    // LoadSettings can tell a choice of none from a window never closed before.
    WriteSettingString(QStringLiteral("MAGAZYN"), JoinIds(CheckedWarehouses()));
    WriteSettingString(QStringLiteral("GRUPATOWAROW"), JoinIds(CheckedGroups()));
    WriteSettingBool(QStringLiteral("TOWARY_BEZ_GRUPY"), chkBezGrupy->isChecked());
    // The zero-stock choice is remembered only where the workstation asks so.
    if (ReadSettingBool(QStringLiteral("ZEROWE"), false))
        WriteSettingBool(QStringLiteral("TOWARY_ZEROWE"), actZerowe->isChecked());
}

void TListTowaryFloatForm::FormShow()
{
    // This comes first because buildFeatures below rebuilds the columns, and buildColumns looks at
    // m_prices.
    m_prices = HasRight(CurrentUserId, Right::ViewSalesPrices, false);
    // The stored ids have to be in place before the two panels are filled, since the ticks are
    // taken from them.
    LoadSettings();
    fillWarehouses();
    fillGroups();
    buildFeatures();
    int kind = ReadSettingInt(QStringLiteral("TOWTYP"), 0);
    // The list works with two kinds, 0 for goods and 2 for services; a stored 1 or any other
    // number becomes 2.
    m_kind = kind == 0 ? 0 : 2;
    {
        // The button follows the kind already set above, so the signals are blocked and
        // kindChanged does not run.
        const QSignalBlocker b1(rbTowary), b2(rbUslugi);
        (m_kind == 0 ? rbTowary : rbUslugi)->setChecked(true);
    }
    // All parameters are set before the base's own start and the first run. They are read from the
    // panels, which is why those are filled further up.
    applyParams();
    TMasterListForm::FormShow();
    try {
        OpenList();
    } catch (const DbError& e) {
        dbError(e, this);
    }
    // From here on a change in the panels or menus runs the list again. The flag is set after a
    // failed opening too, so the user can change a choice and have the list tried once more.
    m_shown = true;
    DisableActionWithoutRight(CurrentUserId, Right::CreateGoods, actDodaj);
    DisableActionWithoutRight(CurrentUserId, Right::ModifyGoods, actEdytuj);
    DisableActionWithoutRight(CurrentUserId, Right::DeleteGoods, actUsun);
    DisableActionWithoutRight(CurrentUserId, Right::ModifyGoods, actZastap);
    DisableActionWithoutRight(CurrentUserId, Right::ModifyGoods, actGrupowaZmiana);
    DisableActionWithoutRight(CurrentUserId, Right::ModifyGoods, actKopia);
    // Repeated calls for one action add up: the purchase prices need all three of the rights named
    // here, and lacking one is enough to disable the action.
    DisableActionWithoutRight(CurrentUserId, Right::ViewSalesPrices, actCenyZakupu);
    DisableActionWithoutRight(CurrentUserId, Right::ViewPurchaseDocuments, actCenyZakupu);
    DisableActionWithoutRight(CurrentUserId, Right::ViewPurchasePrices, actCenyZakupu);
    DisableActionWithoutRight(CurrentUserId, Right::GoodsTurnoverReport, actObrot);
    DisableActionWithoutRight(CurrentUserId, Right::ViewSalesPrices, actHistoriaSprzedazy);
    DisableActionWithoutRight(CurrentUserId, Right::ViewSalesPrices, actHistoriaZakupu);
    DisableActionWithoutRight(CurrentUserId, Right::ViewPurchasePrices, actHistoriaZakupu);
    DisableActionWithoutRight(CurrentUserId, Right::ViewSalesPrices, actEksportCennika);
    DisableActionWithoutRight(CurrentUserId, Right::ViewSalesPrices, actImportCennika);
    DisableActionWithoutRight(CurrentUserId, Right::ViewSalesPrices, actCenniki);
    DisableActionWithoutRight(CurrentUserId, Right::PrintGoodsLists, actDrukuj);
    DisableActionWithoutRight(CurrentUserId, Right::PrintGoodsLists, actExport);
    // Without the right to see sales prices these actions disappear altogether, where other
    // missing rights leave them greyed.
    if (!m_prices)
        for (QAction* a : {actHistoriaSprzedazy, actHistoriaZakupu, actCenyZakupu, actEksportCennika, actImportCennika})
            a->setVisible(false);
    UpdateActions();
}

void TListTowaryFloatForm::applyParams()
{
    SetParam(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    SetParam(QStringLiteral("X_PRAWA"), RightId(Right::ViewStockLevels));
    // The ids always go together with a flag that says whether the whole panel is ticked; the
    // groups below are passed in the same way.
    SetParam(QStringLiteral("MAGAZYN_ID"), JoinIds(CheckedWarehouses()));
    SetParam(QStringLiteral("MAGAZYN_ALL"), chkWszystkieMagazyny->isChecked());
    // A filter that already has a value is left alone, so a change in the panels does not drop
    // what the user is searching for. The empty text is there for the first run, when nothing has
    // been typed yet.
    if (!Param(QStringLiteral("FILTER")).isValid())
        SetParam(QStringLiteral("FILTER"), QString());
    SetParam(QStringLiteral("POKAZUKRYTYCH"), actPokazUkryte->isChecked());
    SetParam(QStringLiteral("B_USLUGA"), m_kind);
    SetParam(QStringLiteral("GRUPA_ID"), JoinIds(CheckedGroups()));
    SetParam(QStringLiteral("GRUPA_ALL"), chkWszystkieGrupy->isChecked());
    SetParam(QStringLiteral("BEZ_GRUPY"), chkBezGrupy->isChecked());
    SetParam(QStringLiteral("ZEROWE"), actZerowe->isChecked());
    // The sense is turned round: the action asks for exceeded stocks alone, while the parameter is
    // true when all goods are wanted. Unchecked therefore gives true.
    SetParam(QStringLiteral("PRZEKR_ALL"), !actPrzekroczone->isChecked());
}

void TListTowaryFloatForm::refilter()
{
    // Controls change while the window is still being prepared; running the list then would use
    // half-filled panels and parameters.
    if (!m_shown)
        return;
    applyParams();
    TWaitCursor wait;
    try {
        // The list is closed before it is opened, so that it runs anew with the parameters just
        // set. If the opening fails, the error is shown and the method still goes on to the
        // replacements.
        CloseList();
        OpenList();
    } catch (const DbError& e) {
        dbError(e, this);
    }
    // The replacements depend on the ticked warehouses as well as on the goods item, so they are
    // read again even when the current row stays the same.
    loadReplacements();
}

void TListTowaryFloatForm::listItemChanged(QListWidget* List, QCheckBox* All)
{
    int ticked = 0;
    for (int i = 0; i < List->count(); ++i)
        ticked += List->item(i)->checkState() == Qt::Checked ? 1 : 0;
    {
        // Without this block, unticking one entry would clear the box, the box would call
        // allToggled, and that would untick all the others. With 2 of 3 entries ticked the box is
        // off; ticking the third turns it on.
        const QSignalBlocker block(All);
        All->setChecked(List->count() > 0 && ticked == List->count());
    }
    refilter();
}

void TListTowaryFloatForm::allToggled(QListWidget* List, QCheckBox* All)
{
    {
        // Blocking the list turns many changes into one query. Otherwise ticking a panel of 20
        // empty entries would run listItemChanged, and through it refilter, 20 times.
        const QSignalBlocker block(List);
        for (int i = 0; i < List->count(); ++i)
            List->item(i)->setCheckState(All->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    refilter();
}

void TListTowaryFloatForm::SetFilterParams(const QString& Text)
{
    // The text typed is kept per kind, so that switching back restores it.
    SetFiltr(m_kind, Text);
    TMasterListForm::SetFilterParams(Text);
}

// Changes between goods and services and gives each kind its own search text. If "abc" was typed
// for goods, it is stored under 0, the text kept for services is loaded from 2, and going back
// brings "abc" again.
void TListTowaryFloatForm::kindChanged()
{
    const int kind = rbTowary->isChecked() ? 0 : 2;
    if (kind == m_kind)
        return;
    // The old kind's text is stored before m_kind changes, or it would end up under the new kind.
    SetFiltr(m_kind, edtZnajdz->text());
    m_kind = kind;
    const QString text = GetFiltr(m_kind);
    {
        // Putting the text in by code must not look like typing; the filter is set explicitly
        // below and the list is run once by refilter.
        const QSignalBlocker block(edtZnajdz);
        edtZnajdz->setText(text);
    }
    // The base's version is called directly, because this text was just taken from the store that
    // the form's own version writes to.
    TMasterListForm::SetFilterParams(text);
    refilter();
}

void TListTowaryFloatForm::loadReplacements()
{
    const int id = CurrentId();
    try {
        // With no current row the id is 0 and the statement still runs, so the replacements of the
        // row left before are replaced by the result for 0. The warehouse flag, the ids and the
        // goods id are bound by position and must keep this order.
        qZamienniki->setSql(ReplacementsSql(),
                            {chkWszystkieMagazyny->isChecked(), JoinIds(CheckedWarehouses()), id});
        for (int c = 0; c < qZamienniki->columnCount(); ++c)
            gridZamienniki->setColumnHidden(c, qZamienniki->fieldName(c) == QStringLiteral("id"));
        qZamienniki->setHeader(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"));
        qZamienniki->setHeader(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"));
        qZamienniki->setHeader(QStringLiteral("ILOSC"), QStringLiteral("Ilosc"));
    } catch (const DbError& e) {
        dbError(e, this);
    }
}

void TListTowaryFloatForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // Covers a call that arrives while the constructor has not yet created the actions used below.
    if (!actNumerySeryjne)
        return;
    TIntegerDynArray ids;
    GetSelectedIds(ids);
    const bool notEmpty = QList && QList->rowCount() > 0;
    // No selected id also counts as one: the command then works on the current row, as EditGoods
    // does through CurrentId().
    const bool one = notEmpty && ids.size() <= 1;
    auto right = [](Right R) { return HasRight(CurrentUserId, R, false); };
    actDodaj->setEnabled(right(Right::CreateGoods));
    actUsun->setEnabled(notEmpty && right(Right::DeleteGoods));
    actEdytuj->setEnabled(one && right(Right::ModifyGoods));
    actZastap->setEnabled(one && right(Right::ModifyGoods));
    // Cost lots make sense for goods alone, so the kind must be 0, and all three rights have to be
    // present.
    actCenyZakupu->setEnabled(one && m_kind == 0 && right(Right::ViewSalesPrices) && right(Right::ViewPurchaseDocuments)
                              && right(Right::ViewPurchasePrices));
    actObrot->setEnabled(notEmpty && right(Right::GoodsTurnoverReport));
    actUwagi->setEnabled(notEmpty);
    actGrupowaZmiana->setEnabled(notEmpty && right(Right::ModifyGoods));
    actHistoriaSprzedazy->setEnabled(notEmpty && right(Right::ViewSalesPrices));
    actHistoriaZakupu->setEnabled(notEmpty && right(Right::ViewSalesPrices) && right(Right::ViewPurchasePrices));
    actKopia->setEnabled(notEmpty && right(Right::ModifyGoods));
    // Depends on the current row and not on the whole selection. A null field turns into 0 and
    // disables the action.
    actNumerySeryjne->setEnabled(notEmpty && CurrentValue(QStringLiteral("CZY_NUMERY")).toInt() == 1);
    actEksportCennika->setEnabled(right(Right::ViewSalesPrices));
    actImportCennika->setEnabled(right(Right::ViewSalesPrices));
    actCenniki->setEnabled(right(Right::ViewSalesPrices));
}

void TListTowaryFloatForm::NewGoods()
{
    if (!HasRight(CurrentUserId, Right::CreateGoods, true))
        return;
    // The editor writes the new id into this variable. The list is read again and put on that row
    // when the editor reports success and the id is no longer 0.
    int id = 0;
    if (ShowEditTowarForm(id, GridListaViewTable, 0, true, m_kind, QString(), this) && id != 0)
        RefreshList(id);
}

void TListTowaryFloatForm::EditGoods()
{
    int id = CurrentId();
    if (id == 0)
        return;
    ShowEditTowarForm(id, GridListaViewTable, 0, false, m_kind, QString(), this);
}

void TListTowaryFloatForm::DeleteGoods()
{
    // The base runs the whole deletion: it is given the right needed, the question, the progress
    // title, the work itself and the wording for goods that could not be removed.
    DeleteSelected(
        Right::DeleteGoods, QStringLiteral("Czy chcesz usunąć zaznaczone towary?"), false,
        QStringLiteral("Usuwanie towarów"),
        [this](const ::QList<int>& Ids, const std::function<void()>& Step) {
            // The full name is needed because the method's own name hides the function inside the
            // class. The result's Refused part goes back to the base, and Step is passed down so
            // the progress can move.
            return kel::goodslist::DeleteGoods(QueryConnection(), Ids, CurrentUserId, Step).Refused;
        },
        RefusedGoodsMessage);
}

void TListTowaryFloatForm::BulkEdit()
{
    TIntegerDynArray selected;
    GetSelectedIds(selected);
    // With nothing selected there is nothing to change, so the dialog does not open.
    if (selected.isEmpty())
        return;
    std::unique_ptr<TEditGrupowoTowaryForm> dialog(
        new TEditGrupowoTowaryForm(this, ::QList<int>(selected.begin(), selected.end())));
    if (dialog->ShowModal() == mrOk)
        RefreshList();
}

QString TListTowaryFloatForm::GetColumnHint(const QString& Field, int Row)
{
    // The row is checked against the rows the model holds now, since a caller may pass one from
    // before a reload.
    if (Row < 0 || Row >= QList->rowCount())
        return QString();
    const int id = QList->value(Row, QStringLiteral("ID")).toInt();
    // Comparing in upper case makes it irrelevant how the query or the caller spells the field
    // name.
    const QString f = Field.toUpper();
    try {
        if (f == QStringLiteral("OPAKOWANIE"))
            return PackagingHint(QueryConnection(), id);
        if (f == QStringLiteral("BATERIA"))
            return BatteryHint(QueryConnection(), id);
        if (f == QStringLiteral("CZY_NUMERY"))
            return SerialNumbersHint(QueryConnection(), id, CheckedWarehouses(), chkWszystkieMagazyny->isChecked());
        if (f == kUwagi) {
            // One computation at a time: the events processed first could
            // ask for another hint.
            if (m_computing)
                return QString();
            m_computing = true;
            // Waiting events, such as repaints, run before the remarks are collected. The goods id
            // was read above, so even if those events reload the list the text still belongs to
            // the row that was asked for.
            QCoreApplication::processEvents();
            QString text;
            try {
                text = RemarksHint(QueryConnection(), id, CheckedWarehouses(), chkWszystkieMagazyny->isChecked());
            } catch (...) {
                // The flag must go back on an error as well; left at true, it would make every
                // later request for remarks return an empty text. The error then travels on to the
                // handler below.
                m_computing = false;
                throw;
            }
            m_computing = false;
            return text;
        }
    } catch (const DbError& e) {
        // The message itself becomes the hint. A hint can be asked for by resting the mouse on a
        // cell, and an error box would interrupt the user there.
        return e.message();
    }
    return QString();
}

bool TListTowaryFloatForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == GridListaViewTable->viewport() && Event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(Event);
        // The event was sent to the viewport, so its position is already in the coordinates
        // indexAt expects.
        const QModelIndex index = GridListaViewTable->indexAt(help->pos());
        if (index.isValid()) {
            // The field is looked up by the model's column, so the right hint appears even after
            // the user has moved columns in the header.
            const QString hint = GetColumnHint(QList->fieldName(index.column()), index.row());
            if (!hint.isEmpty()) {
                QToolTip::showText(help->globalPos(), hint, GridListaViewTable);
                // Returning true ends the event once a hint is on screen. With no cell or no hint
                // it goes on to the base, which leaves the grid's usual tooltips working.
                return true;
            }
        }
    }
    return TMasterListForm::eventFilter(Watched, Event);
}
