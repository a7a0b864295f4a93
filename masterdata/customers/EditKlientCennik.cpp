/*
 * Runs the price page of the customer card: the default price set, discount and currency of the
 * customer, and a grid of special prices per item. Defaults go into the card's open record through
 * setRecordValue, except the chosen price list, which StorePriceListChoice saves separately. The
 * grid is read when the page is first shown, and each edited cell travels from the delegate
 * through the model's Writer to WriteCell, which checks, stores, audits and then queues a fresh
 * read. FormShow must run first, because it fills the lists and sets m_editable, which guards the
 * changing commands. A price below the minimum is stored at once but sets m_acceptancePending,
 * which ConfirmAcceptance settles later.
 */
#include "masterdata/customers/EditKlientCennik.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "masterdata/common/GroupCombo.h"
#include "masterdata/common/MarkupEdit.h"
#include "masterdata/customers/CustomerLogic.h"
#include "masterdata/customers/CustomerPrices.h"
#include "masterdata/customers/CustomerQueries.h"
#include "masterdata/customers/EditKlient.h"
#include "masterdata/pricelists/PriceListGrid.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

using namespace kel::customers;
using kel::db::DbError;

namespace {

const QString FieldPrice = QStringLiteral("CENASPECJALNA");
const QString FieldGross = QStringLiteral("CENASPECJALNA_BRUTTO");
const QString FieldIsMarkup = QStringLiteral("B_NARZUT");
const QString FieldMarkup = QStringLiteral("NARZUT");
// These two names serve twice: as columns of the special price grid and as fields of the
// customer's own record, where they hold the defaults. WriteCell changes the former,
// setRecordValue the latter.
const QString FieldCurrency = QStringLiteral("X_WALUTA");
const QString FieldDiscount = QStringLiteral("X_RABAT");

// Field names are compared without regard to letter case, so a column matches its constant
// whichever case the caller uses.
bool same(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

bool isLookup(const QString& Field) { return same(Field, FieldCurrency) || same(Field, FieldDiscount); }

// Turns a stored id into the name shown in the grid. A null id and an id missing from the list
// both give empty text, so an empty cell alone does not prove that the field is null.
QString nameOf(const kel::db::IdNameList& Rows, const QVariant& Id)
{
    if (Id.isNull() || !Id.isValid())
        return {};
    for (const auto& r : Rows)
        if (r.first.toInt() == Id.toInt())
            return r.second;
    return {};
}

// Whether a cell keeps the value it held: Null against Null, amounts as
// decimals (the server's text against what was typed), else as text.
bool sameValue(const QVariant& Before, const QVariant& After)
{
    // Null is handled before any conversion because toString() and toBool() would turn it into an
    // ordinary value. A cell going from null to 0 therefore counts as changed, while null to null
    // does not.
    const bool nullBefore = Before.isNull() || !Before.isValid();
    const bool nullAfter = After.isNull() || !After.isValid();
    if (nullBefore || nullAfter)
        return nullBefore == nullAfter;
    if (After.metaType() == QMetaType::fromType<kel::Decimal>()) {
        // Text that does not parse as a decimal makes the result false, so the cell is treated as
        // changed and the audit entry is written rather than lost.
        const auto b = kel::Decimal::parse(Before.toString());
        return b && *b == After.value<kel::Decimal>();
    }
    if (After.metaType() == QMetaType::fromType<bool>())
        return Before.toBool() == After.toBool();
    return Before.toString() == After.toString();
}

// The handlers here are started by Qt signals and an exception must not travel through Qt's event
// loop, so each one catches DbError and ends up here. The plain message box covers the case where
// the data module does not exist.
void showDbError(const DbError& E, QWidget* Owner)
{
    if (DM)
        DM->ShowExecError(E, {}, true, Owner);
    else
        ShowError(E.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

} // namespace

// The editors of the grid's cells: a list to choose the currency or the
// discount from (with an empty row that clears it), a line for amounts and
// the markup. A cell refused by its rule opens again empty.
class TSpecialPriceDelegate : public QStyledItemDelegate {
public:
    // The page is the parent, so the delegate is deleted with it and m_tab stays valid for the
    // delegate's whole life. The view does not take ownership of a delegate.
    TSpecialPriceDelegate(TKlientCennikTab* Tab, QString Field)
        : QStyledItemDelegate(Tab)
        , m_tab(Tab)
        , m_field(std::move(Field))
    {
    }

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        if (isLookup(m_field)) {
            auto* box = new QComboBox(Parent);
            // The empty row comes first and carries an invalid variant. setEditorData relies on
            // its being at index 0, and choosing it sends a null down to WriteCell, which clears
            // the field.
            box->addItem(QString(), QVariant());
            for (const auto& r : same(m_field, FieldCurrency) ? m_tab->m_currencies : m_tab->m_discounts)
                box->addItem(r.second, r.first);
            return box;
        }
        auto* line = new QLineEdit(Parent);
        line->setAlignment(Qt::AlignRight);
        return line;
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        // The mark left by reopenRejected works once: it is dropped as soon as the refused cell
        // opens again, so the next ordinary edit of that cell starts from its stored value.
        const bool rejected = m_tab->m_rejected.isValid() && Index == QModelIndex(m_tab->m_rejected);
        if (rejected)
            m_tab->m_rejected = QPersistentModelIndex();
        const QVariant v = Index.data(Qt::EditRole);
        if (auto* box = qobject_cast<QComboBox*>(Editor)) {
            // The edit role holds the id, not the name on display, so the row is looked up by id.
            // A null or unknown id selects the empty row.
            const int at = v.isNull() ? 0 : box->findData(v.toInt());
            box->setCurrentIndex(at < 0 ? 0 : at);
        } else if (auto* line = qobject_cast<QLineEdit*>(Editor)) {
            line->setText(rejected || v.isNull() ? QString() : v.toString());
            line->selectAll();
        }
    }

    // Only raw input is passed on: the id from a list or the text as typed. Parsing and the rules
    // are left to WriteCell, so a typed cell and the Delete key meet the same checks.
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(Editor))
            Model->setData(Index, box->currentData(), Qt::EditRole);
        else if (auto* line = qobject_cast<QLineEdit*>(Editor))
            Model->setData(Index, line->text(), Qt::EditRole);
    }

private:
    TKlientCennikTab* m_tab;
    QString m_field;
};

TKlientCennikTab::TKlientCennikTab(TEditKlientForm* Editor, QTabWidget* Pages)
    : QWidget(Pages)
    , m_editor(Editor)
    , m_pages(Pages)
{
    setObjectName(QStringLiteral("tsCennik"));
    build();
    // Loading waits until the page is first brought to the front, so opening the card does not pay
    // for reading the price list. FirstDisplay returns at once on later visits.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == this)
            FirstDisplay();
    });
}

TKlientCennikTab::~TKlientCennikTab() = default;

// ---- building

void TKlientCennikTab::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    auto* gbCeny = new QGroupBox(QStringLiteral(" Zestaw cen z cennika głównego i rabaty"), this);
    auto* g = new QGridLayout(gbCeny);
    pnlZestawCen = new QWidget(gbCeny);
    pnlZestawCen->setToolTip(QStringLiteral("Rodzaj ceny wybieranej dla kontrahenta ze słownika towarów"));
    auto* radios = new QHBoxLayout(pnlZestawCen);
    radios->setContentsMargins(0, 0, 0, 0);
    rgZestawCen = new QButtonGroup(this);
    const QStringList kinds = {QStringLiteral("Cena A"), QStringLiteral("Cena B"), QStringLiteral("Cena C"),
                               QStringLiteral("Cennik")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto* r = new QRadioButton(kinds[i], pnlZestawCen);
        // The button id is its position in the list, 0 to 3, and that number is what D_CENA
        // stores: choosing "Cena B" writes 1, and loadRecord looks up button 1 again. Changing the
        // order of the captions would change the meaning of saved records.
        rgZestawCen->addButton(r, i);
        radios->addWidget(r);
    }
    cbCennik = new QComboBox(gbCeny);
    cbCennik->setObjectName(QStringLiteral("cbCennik"));
    cbCennik->setMinimumWidth(200);
    // Adding the combo to this layout makes it a child of pnlZestawCen, so disabling the panel in
    // applyPermission also disables the choice of price list.
    radios->addWidget(cbCennik, 1);
    g->addWidget(new QLabel(QStringLiteral("Zestaw cen:"), gbCeny), 0, 0);
    g->addWidget(pnlZestawCen, 0, 1, 1, 2);
    cbRabat = new QComboBox(gbCeny);
    cbRabat->setObjectName(QStringLiteral("cbRabat"));
    cbRabat->setMinimumWidth(200);
    g->addWidget(new QLabel(QStringLiteral("Domyślny rabat:"), gbCeny), 1, 0);
    g->addWidget(cbRabat, 1, 1);
    cbWaluta = new QComboBox(gbCeny);
    cbWaluta->setObjectName(QStringLiteral("cbWaluta"));
    cbWaluta->setMinimumWidth(200);
    g->addWidget(new QLabel(QStringLiteral("Domyślna waluta:"), gbCeny), 2, 0);
    g->addWidget(cbWaluta, 2, 1);
    chkOstatniaSprzedazy = new QCheckBox(QStringLiteral("Ostatnia cena sprzedaży"), gbCeny);
    chkOstatniaSprzedazy->setToolTip(QStringLiteral("Automatyczne wypełnianie ostatnią ceną dla faktur sprzedaży"));
    chkOstatniaZakupu = new QCheckBox(QStringLiteral("Ostatnia cena zakupu"), gbCeny);
    chkOstatniaZakupu->setToolTip(QStringLiteral("Automatyczne wypełnianie ostatnią ceną dla faktur zakupu"));
    auto* last = new QHBoxLayout;
    last->addWidget(chkOstatniaSprzedazy);
    last->addWidget(chkOstatniaZakupu);
    last->addStretch(1);
    g->addLayout(last, 3, 1, 1, 2);
    g->setColumnStretch(2, 1);
    outer->addWidget(gbCeny);

    m_editor->BindField(chkOstatniaSprzedazy, QStringLiteral("B_OSTATNIA_CENA_SPRZEDAZY"));
    m_editor->BindField(chkOstatniaZakupu, QStringLiteral("B_OSTATNIA_CENA_ZAKUPU"));
    // A change of choice fires this twice, once for the button going off and once for the one
    // going on. Only the second carries the new value, so the first is ignored.
    connect(rgZestawCen, &QButtonGroup::idToggled, this, [this](int Id, bool On) {
        if (On)
            setRecordValue(QStringLiteral("D_CENA"), Id);
    });
    connect(cbRabat, &QComboBox::currentIndexChanged, this,
            [this] { setRecordValue(QStringLiteral("X_RABAT"), cbRabat->currentData()); });
    connect(cbWaluta, &QComboBox::currentIndexChanged, this,
            [this] { setRecordValue(QStringLiteral("X_WALUTA"), cbWaluta->currentData()); });

    auto* gbSpecjalny = new QGroupBox(QStringLiteral(" Cennik specjalny "), this);
    auto* sl = new QVBoxLayout(gbSpecjalny);
    auto* filter = new QHBoxLayout;
    cbGrupa = new QComboBox(gbSpecjalny);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(200);
    filter->addWidget(new QLabel(QStringLiteral("Grupa towarów:"), gbSpecjalny));
    filter->addWidget(cbGrupa);

    pmCennik = new QMenu(this);
    auto action = [this](const QString& Caption, const QString& Hint = QString()) {
        QAction* a = pmCennik->addAction(Caption);
        if (!Hint.isEmpty())
            a->setToolTip(Hint);
        return a;
    };
    actUaktualnij = action(QStringLiteral("Uaktualnij/Utwórz cennik kontrahenta"),
                           QStringLiteral("Uzupełnij brakujące pozycje cennika kontrahenta"));
    actWybierzTowary = action(QStringLiteral("Wybierz nowe towary"),
                              QStringLiteral("Uzupełnienie cennika kontrahenta o wybrane towary"));
    pmCennik->addSeparator();
    actUsunWybrane = action(QStringLiteral("Usuń wybrane pozycje cennika"));
    actUsunCennik = action(QStringLiteral("Usuń cennik kontrahenta"));
    pmCennik->addSeparator();
    actUstawCene = action(QStringLiteral("Ustaw cenę specjalną i stały rabat"));
    pmCennik->addSeparator();
    actDrukuj = action(QStringLiteral("Drukuj ceny"));
    actEksport = action(QStringLiteral("Eksport do XLS"));
    pmCennik->addSeparator();
    actKopiuj = action(QStringLiteral("Skopiuj cennik specjalny z innego kontrahenta"));
    actOdswiez = action(QStringLiteral("Odśwież cennik kontrahenta"));
    pmCennik->setToolTipsVisible(true);
    btnCennik = new QPushButton(QStringLiteral("Cennik kontrahenta"), gbSpecjalny);
    btnCennik->setMenu(pmCennik);
    filter->addWidget(btnCennik);
    filter->addStretch(1);
    sl->addLayout(filter);

    grdCennik = new TPriceListGrid(*m_editor->Connection(), SpecialPriceListSql(), gbSpecjalny);
    grdCennik->setObjectName(QStringLiteral("grdCennik"));
    // A click on a chosen cell or typing edits it; a double click is the
    // special-price dialog of the selected rows.
    grdCennik->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // The currency and discount columns hold ids, and these functions supply their text. They read
    // the member lists at each call, so lists loaded later in FormShow are picked up although the
    // columns are set here.
    auto currencyName = [this](const QVariant& V) { return nameOf(m_currencies, V); };
    auto discountName = [this](const QVariant& V) { return nameOf(m_discounts, V); };
    auto markupText = [](const QVariant& V) { return V.isNull() ? QString() : TMarkupEdit::FormatMarkup(V.toInt()); };
    using K = TGridColumn::TKind;
    grdCennik->SetColumns({
        {QStringLiteral("B_USLUGA"), QStringLiteral("Usługa"), K::Check, false, 50, {}},
        {QStringLiteral("NAZWA"), QStringLiteral("Nazwa towaru"), K::Text, false, 230, {}},
        {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, false, 90, {}},
        {FieldPrice, QStringLiteral("Cena spec."), K::Amount, true, 80, {}},
        {FieldCurrency, QStringLiteral("Waluta"), K::Text, true, 60, currencyName},
        {FieldIsMarkup, QStringLiteral("Narzut?"), K::Check, true, 60, {}},
        {FieldMarkup, QStringLiteral("Narzut %"), K::Integer, true, 70, markupText},
        {FieldGross, QStringLiteral("Cena spec. brutto"), K::Amount, true, 110, {}},
        {FieldDiscount, QStringLiteral("Rabat"), K::Text, true, 90, discountName},
        {QStringLiteral("GRUPA"), QStringLiteral("Grupa towarów"), K::Text, false, 120, {}},
    });
    const auto& columns = grdCennik->Model()->Columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Check columns keep the view's default delegate. The other editable fields each get their
        // own instance, because the delegate picks its editor from the field name it was built
        // with.
        if (IsSpecialPriceField(columns[i].Field) && columns[i].Kind != K::Check)
            grdCennik->setItemDelegateForColumn(i, new TSpecialPriceDelegate(this, columns[i].Field));
        if (same(columns[i].Field, QStringLiteral("GRUPA")))
            grdCennik->setColumnHidden(i, true);
    }
    grdCennik->horizontalHeader()->setStretchLastSection(false);
    // Section 1 is the item name by its position in the column list above. If columns are moved,
    // this number has to follow.
    grdCennik->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdCennik->installEventFilter(this);
    sl->addWidget(grdCennik, 1);
    outer->addWidget(gbSpecjalny, 1);

    // This signal comes only under Qt::CustomContextMenu, which applyPermission sets for users who
    // may edit, so the others get no menu on the grid.
    connect(grdCennik, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        updateActions();
        pmCennik->popup(grdCennik->viewport()->mapToGlobal(At));
    });
    connect(grdCennik, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_editable)
            SetSpecialPrice();
    });
    connect(grdCennik, &TPriceListGrid::Refreshed, this, [this] { updateActions(); });
    // The connection is to the present selection model. Giving the view another model would
    // replace that object, and the actions would no longer follow the selection.
    connect(grdCennik->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    connect(pmCennik, &QMenu::aboutToShow, this, [this] { updateActions(); });
    // Filling the combo or changing the group before the first display must not read the list;
    // FirstDisplay does that, after bringing the special prices up to date. Later changes reopen
    // the list at once.
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] {
        if (m_opened)
            openList();
    });

    connect(actUaktualnij, &QAction::triggered, this, [this] { UpdateList(); });
    connect(actWybierzTowary, &QAction::triggered, this, [this] { AddGoods(); });
    connect(actUsunWybrane, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(actUsunCennik, &QAction::triggered, this, [this] { DeleteAll(); });
    connect(actUstawCene, &QAction::triggered, this, [this] { SetSpecialPrice(); });
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintPrices(); });
    connect(actEksport, &QAction::triggered, this, [this] { ExportPrices(); });
    connect(actKopiuj, &QAction::triggered, this, [this] { CopyFromCustomer(); });
    connect(actOdswiez, &QAction::triggered, this, [this] { RefreshList(); });
}

bool TKlientCennikTab::eventFilter(QObject* Watched, QEvent* Event)
{
    // Delete clears the currency or the discount of the row.
    if (Watched == grdCennik && Event->type() == QEvent::KeyPress && m_editable
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent*>(Event)->modifiers() == Qt::NoModifier) {
        const QModelIndex i = grdCennik->currentIndex();
        if (i.isValid()) {
            const QString field = grdCennik->Model()->Columns().value(i.column()).Field;
            if (isLookup(field)) {
                // An invalid variant means "no value", the same as the empty row of the list.
                // Returning true consumes the key; in other columns it goes on to the grid.
                WriteCell(i.row(), field, QVariant());
                return true;
            }
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// ---- show

void TKlientCennikTab::loadLookups()
{
    auto fill = [](QComboBox* Box, const kel::db::IdNameList& Rows) {
        // Clearing and refilling would emit currentIndexChanged and write the passing selection
        // into the customer's record, so signals stay blocked until the box is full.
        const QSignalBlocker block(Box);
        Box->clear();
        Box->addItem(QString(), QVariant());
        for (const auto& r : Rows)
            Box->addItem(r.second, r.first);
    };
    try {
        m_discounts = DiscountChoices(*m_editor->Connection());
        m_currencies = CurrencyChoices(*m_editor->Connection());
        fill(cbRabat, m_discounts);
        fill(cbWaluta, m_currencies);
        fill(cbCennik, PriceListChoices(*m_editor->Connection()));
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    // Kept apart from the block above so that a failure in the discounts, currencies or price
    // lists still leaves the item groups filled, and the other way round.
    try {
        kel::dict::FillGroupCombo(cbGrupa, *m_editor->Connection(), QStringLiteral("GRUPATOWAROW"));
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
}

void TKlientCennikTab::loadRecord()
{
    kel::db::Query* rec = m_editor->QEdit;
    if (!rec || !rec->isOpen())
        return;
    // Selecting the stored values fires the same signals as a user's choice. The flag makes
    // setRecordValue ignore them, so showing a record does not change it.
    m_loading = true;
    const int kind = rec->field(QStringLiteral("D_CENA")).asInteger();
    if (QAbstractButton* b = rgZestawCen->button(kind))
        b->setChecked(true);
    auto select = [](QComboBox* Box, const kel::db::Field& F) {
        // Null and an id that is no longer among the choices both fall back to row 0, the empty
        // one.
        const int at = F.isNull() ? 0 : Box->findData(F.asInteger());
        Box->setCurrentIndex(at < 0 ? 0 : at);
    };
    select(cbRabat, rec->field(QStringLiteral("X_RABAT")));
    select(cbWaluta, rec->field(QStringLiteral("X_WALUTA")));
    m_loading = false;
}

void TKlientCennikTab::FormShow()
{
    // The order matters: loadRecord finds rows by id, so the boxes must be filled before it runs.
    // The customer's price list is then read with its own query, as it is not taken from the open
    // record.
    loadLookups();
    loadRecord();
    try {
        const int list = CustomerPriceList(*m_editor->Connection(), m_editor->CustomerId());
        const int at = cbCennik->findData(list);
        cbCennik->setCurrentIndex(at < 0 ? 0 : at);
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    applyPermission();
}

void TKlientCennikTab::setRecordValue(const QString& Field, const QVariant& Value)
{
    if (m_loading || !m_editor->QEdit || !m_editor->QEdit->isOpen())
        return;
    m_editor->SetFieldValue(Field, Value.isValid() ? Value : QVariant());
}

// ---- permission

void TKlientCennikTab::UpdatePermission() { applyPermission(); }

void TKlientCennikTab::applyPermission()
{
    try {
        m_editable = MayEditPrices(*m_editor->Connection(), m_editor->CustomerId(), CurrentUserId);
    } catch (const DbError& e) {
        // When the right cannot be read, the page falls back to read-only rather than keeping an
        // earlier answer.
        m_editable = false;
        showDbError(e, m_editor);
    }
    pnlZestawCen->setEnabled(m_editable);
    cbRabat->setEnabled(m_editable);
    for (QAction* a : {actKopiuj, actUaktualnij, actWybierzTowary, actUsunCennik, actUstawCene})
        a->setEnabled(m_editable);
    actKopiuj->setVisible(HasRight(CurrentUserId, Right::EditPriceLists, false));
    if (m_editor->actKopiujCennik)
        m_editor->actKopiujCennik->setEnabled(m_editable);
    // The Writer exists only while editing is allowed. It reports false even after a successful
    // write, so the typed value is not kept as cell data and the row is shown as read back.
    if (m_editable)
        grdCennik->Model()->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
            WriteCell(Row, Field, Value);
            return false;  // the grid shows what the database holds after the refresh
        };
    else
        grdCennik->Model()->Writer = nullptr;
    grdCennik->setContextMenuPolicy(m_editable ? Qt::CustomContextMenu : Qt::NoContextMenu);
    updateActions();
}

void TKlientCennikTab::updateActions()
{
    // Deleting rows needs a loaded list with a current row as well as the right to edit. The right
    // is read from the panel's enabled state, so applyPermission has to set the panel before it
    // calls this.
    const bool rows = m_opened && !grdCennik->IsEmpty() && grdCennik->currentIndex().isValid();
    actUsunWybrane->setEnabled(pnlZestawCen->isEnabled() && rows);
}

// ---- OK

bool TKlientCennikTab::ConfirmAcceptance()
{
    // The flag is raised by checkMinimum when a price is below the minimum. Without it there is
    // nothing to ask. With it, false tells the caller that acceptance was refused. The flag is not
    // cleared on success, so another call asks again.
    if (!m_acceptancePending)
        return true;
    if (ShowAkceptacja(AcceptanceMessage(), m_editor, DM ? DM->MirtConnection : nullptr, Right::EditPriceLists))
        return true;
    ShowInfo(AcceptanceRefusedMessage(), m_editor, QStringLiteral("Kel"), 400, 180);
    return false;
}

bool TKlientCennikTab::StorePriceListChoice()
{
    try {
        // The empty row holds no value, which toInt() turns into 0, so 0 is passed when no price
        // list is chosen. A database error is shown and returned as false for the caller to act
        // on.
        StoreCustomerPriceList(*m_editor->Connection(), m_editor->CustomerId(), cbCennik->currentData().toInt());
        return true;
    } catch (const DbError& e) {
        showDbError(e, m_editor);
        return false;
    }
}

// ---- the list

QString TKlientCennikTab::shortName() const
{
    // The name comes from the record being edited, so print titles and audit texts carry its
    // current content, or an empty name when no record is open.
    kel::db::Query* rec = m_editor->QEdit;
    return rec && rec->isOpen() ? rec->field(QStringLiteral("NAZWAZWYCZAJOWA")).asString() : QString();
}

bool TKlientCennikTab::audited() const { return !m_editor->IsNew(); }

void TKlientCennikTab::openList()
{
    // Both parameters have to be set before Open. With no current row in the group combo, 0 is
    // sent as the group.
    grdCennik->SetParam(QStringLiteral("FIRMA_ID"), m_editor->CustomerId());
    grdCennik->SetParam(QStringLiteral("GRUPA_ID"), cbGrupa->currentIndex() < 0 ? 0 : cbGrupa->currentData().toInt());
    try {
        TWaitCursor wait;
        grdCennik->Open();
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    // Set even if reading failed, so returning to the page does not repeat the first-time steps;
    // the refresh command and a change of group can still try again.
    m_opened = true;
    updateActions();
}

void TKlientCennikTab::FirstDisplay()
{
    if (m_opened)
        return;
    try {
        // Only a customer who already has special prices is brought up to date here, so merely
        // looking at the page does not create a list. UpdateList does the same without the count
        // and can create one. It runs before openList so that the first read includes the result.
        if (SpecialPriceCount(*m_editor->Connection(), m_editor->CustomerId()) > 0) {
            TWaitCursor wait;
            SyncSpecialPrices(*m_editor->Connection(), m_editor->CustomerId());
        }
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    openList();
}

void TKlientCennikTab::RefreshList()
{
    // Does nothing before the first display: the grid has no parameters yet, and FirstDisplay will
    // read fresh data anyway.
    if (m_opened)
        grdCennik->Refresh();
}

void TKlientCennikTab::UpdateList()
{
    if (!m_editable)
        return;
    try {
        TWaitCursor wait;
        SyncSpecialPrices(*m_editor->Connection(), m_editor->CustomerId());
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    RefreshList();
}

QList<int> TKlientCennikTab::SelectedGoods() const
{
    // The set removes duplicates and puts the rows in grid order. With rows 4 and 1 selected,
    // holding TID 70 and 0, it visits 1 and then 4, skips the 0 and returns just 70. With nothing
    // selected, the current row is used.
    std::set<int> rows;
    if (grdCennik->selectionModel())
        for (const QModelIndex& i : grdCennik->selectionModel()->selectedRows())
            rows.insert(i.row());
    if (rows.empty() && grdCennik->currentIndex().isValid())
        rows.insert(grdCennik->currentIndex().row());
    QList<int> out;
    for (int r : rows) {
        const int goods = grdCennik->Model()->Value(r, QStringLiteral("TID")).toInt();
        if (goods != 0)
            out << goods;
    }
    return out;
}

void TKlientCennikTab::AddGoods()
{
    if (!m_editable)
        return;
    TIntegerDynArray ids;
    ShowSelectTowarDoCennikaKontrahentaForm(m_editor, m_editor->Connection(), m_editor->CustomerId(), ids);
    // Zero is not a valid item id here, just as in SelectedGoods. If nothing remains, for example
    // after the dialog is closed without a choice, no write or refresh takes place.
    ids.removeAll(0);
    if (ids.isEmpty())
        return;
    try {
        TWaitCursor wait;
        AddSpecialPriceGoods(*m_editor->Connection(), m_editor->CustomerId(), ids);
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    RefreshList();
}

void TKlientCennikTab::DeleteSelected()
{
    if (!m_editable || !AskQuestion(QStringLiteral("Czy usunąć wybrane pozycje cennika kontrahenta?"), m_editor))
        return;
    // The selection is read after the question and before the delete, since the refresh replaces
    // the rows it refers to.
    const QList<int> goods = SelectedGoods();
    if (!goods.isEmpty()) {
        try {
            TWaitCursor wait;
            DeleteSpecialPriceGoods(*m_editor->Connection(), m_editor->CustomerId(), goods);
        } catch (const DbError& e) {
            showDbError(e, m_editor);
        }
    }
    RefreshList();
}

void TKlientCennikTab::DeleteAll()
{
    if (!m_editable || !AskQuestion(QStringLiteral("Czy usunąć bieżący cennik kontrahenta?"), m_editor))
        return;
    try {
        // Only the customer is passed, not the group chosen in cbGrupa, so the filter on screen
        // does not narrow what is deleted.
        DeleteAllSpecialPrices(*m_editor->Connection(), m_editor->CustomerId());
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    RefreshList();
}

void TKlientCennikTab::SetSpecialPrice()
{
    if (!m_editable)
        return;
    const QList<int> goods = SelectedGoods();
    if (goods.isEmpty())
        return;
    TSpecialTerms terms;
    if (!ShowEditMultiCenaForm(m_editor, terms.Discount, terms.IsMarkup, terms.Currency, terms.Markup, terms.Price))
        return;
    try {
        TWaitCursor wait;
        // The returned changes are what the audit texts are made from, so the write has to come
        // first. Write, audit and minimum check share one try block: if the write fails, nothing
        // is logged and no acceptance is asked for.
        const QList<TTermsChange> changes = SetSpecialTerms(*m_editor->Connection(), m_editor->CustomerId(), goods, terms);
        if (audited())
            LogUserActions(Right::ModifyCustomers, AuditGroup(), CurrentUserId, TermsAuditTexts(shortName(), changes),
                           *m_editor->Connection());
        // The dialog writes special prices as a cell does: the same minimum,
        // for a markup too.
        if (terms.IsMarkup) {
            if (!terms.Markup.isNull())
                checkMinimum(goods, TSpecialPriceBasis::Markup, kel::Decimal(terms.Markup.toInt()));
        } else if (!terms.Price.isNull()) {
            // The markup flag decides which figure counts. With it set, a markup of 15 is checked
            // as 15 on the Markup basis and any price is ignored; without it, the price is checked
            // as net. A null figure needs no check.
            checkMinimum(goods, TSpecialPriceBasis::Net, terms.Price.value<kel::Decimal>());
        }
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    RefreshList();
}

void TKlientCennikTab::CopyFromCustomer()
{
    // The right is tested again here because hiding the menu action does not stop other callers of
    // this method.
    if (!m_editable || !HasRight(CurrentUserId, Right::EditPriceLists, false))
        return;
    int source = 0;
    if (!ShowSelectKontrahentForm(source, m_editor, QString(), 0))
        return;
    if (!AskQuestion(QStringLiteral("Cennik zostanie nadpisany przez cennik wybranego kontrahenta.\r\nCzy chcesz kontynuować?"),
                     m_editor))
        return;
    try {
        TWaitCursor wait;
        CopySpecialPrices(*m_editor->Connection(), m_editor->CustomerId(), source);
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    RefreshList();
}

void TKlientCennikTab::PrintPrices()
{
    PrintGrid(grdCennik, QStringLiteral("Cenik specjalny kontrahenta\r\n„%1”").arg(shortName()), 1);
}

void TKlientCennikTab::ExportPrices()
{
    ExportGridToXls(grdCennik, m_editor, m_editor->windowTitle() + QStringLiteral(" - Cennik"), QString());
}

// ---- cells

void TKlientCennikTab::reopenRejected(const QModelIndex& Index)
{
    // The cell cannot be opened again while the view is still committing the old editor, so the
    // edit waits for the next turn of the event loop. The persistent index turns invalid if the
    // row disappears meanwhile, and using the grid as context drops the call if the grid is
    // destroyed.
    m_rejected = QPersistentModelIndex(Index);
    QTimer::singleShot(0, grdCennik, [this, at = QPersistentModelIndex(Index)] {
        if (!at.isValid())
            return;
        grdCennik->setCurrentIndex(at);
        grdCennik->edit(at);
    });
}

bool TKlientCennikTab::WriteCell(int Row, const QString& Field, const QVariant& Typed)
{
    TPriceListGridModel* model = grdCennik->Model();
    // A row without an id has nothing to update in the database, so it is refused silently, as are
    // fields outside the special price set.
    const int rowId = model->RowId(Row);
    if (!m_editable || rowId == 0 || !IsSpecialPriceField(Field))
        return false;
    int column = 0;
    for (int i = 0; i < model->Columns().size(); ++i)
        if (same(model->Columns()[i].Field, Field))
            column = i;
    const QModelIndex index = model->index(Row, column);
    // Two kinds of empty must be kept apart: no optional at all means the input could not be read
    // as a number, while an optional holding a null variant is a valid request to clear the cell.
    const std::optional<QVariant> value = CellValue(Field, Typed);
    if (!value) {
        ShowError(TMarkupEdit::InvalidNumberMessage(), m_editor);
        reopenRejected(index);
        return false;
    }
    // The rule also depends on whether the row is priced by markup, so the row's present flag goes
    // along with the new value.
    const QString rule = CellRuleError(Field, *value, model->Value(Row, FieldIsMarkup).toBool());
    if (!rule.isEmpty()) {
        ShowError(rule, m_editor);
        reopenRejected(index);
        return false;
    }
    // Taken before the write, as the old value decides whether an audit entry is due. The model
    // keeps the old row until the queued refresh.
    const QVariant before = model->Value(Row, Field);
    const int goods = model->Value(Row, QStringLiteral("TID")).toInt();
    bool stored = false;
    try {
        WriteSpecialPriceCell(*m_editor->Connection(), rowId, Field, *value);
        // Set right after the write, so an error in the audit or the minimum check that follows is
        // shown but the method still reports the cell as stored.
        stored = true;
        if (audited() && !sameValue(before, *value)) {
            const QString name = model->Value(Row, QStringLiteral("NAZWA")).toString();
            const QString symbol = model->Value(Row, QStringLiteral("SYMBOL")).toString();
            QString text;
            if (same(Field, FieldPrice))
                text = SpecialPriceAuditText(shortName(), name, symbol);
            else if (same(Field, FieldIsMarkup) || same(Field, FieldMarkup))
                text = MarkupAuditText(shortName(), name, symbol);
            else if (same(Field, FieldDiscount))
                text = DiscountAuditText(shortName(), name, symbol);
            // A field without a text of its own, such as the currency, leaves the text empty and
            // writes no entry here.
            if (!text.isEmpty())
                LogUserAction(Right::ModifyCustomers, AuditGroup(), CurrentUserId, text, *m_editor->Connection());
        }
        // Every way a price is given meets the same minimum.
        if (!value->isNull()) {
            if (same(Field, FieldPrice))
                checkMinimum({goods}, TSpecialPriceBasis::Net, value->value<kel::Decimal>());
            else if (same(Field, FieldGross))
                checkMinimum({goods}, TSpecialPriceBasis::Gross, value->value<kel::Decimal>());
            else if (same(Field, FieldMarkup))
                checkMinimum({goods}, TSpecialPriceBasis::Markup, kel::Decimal(value->toInt()));
            else if (same(Field, FieldIsMarkup) && value->toBool()) {
                // Ticking the flag brings the markup already in the row into force, so that number
                // is checked and not the tick itself. With 15 in the row, 15 is compared; with no
                // markup there is nothing to check yet.
                const QVariant markup = model->Value(Row, FieldMarkup);
                if (!markup.isNull() && markup.isValid())
                    checkMinimum({goods}, TSpecialPriceBasis::Markup, kel::Decimal(markup.toInt()));
            }
        }
    } catch (const DbError& e) {
        showDbError(e, m_editor);
    }
    // After the view has closed its editor: the rows are read again.
    QTimer::singleShot(0, grdCennik, [this] { RefreshList(); });
    return stored;
}

void TKlientCennikTab::checkMinimum(const QList<int>& Goods, TSpecialPriceBasis Basis, const kel::Decimal& Value)
{
    // One price below the minimum is enough to require acceptance, so once the flag is up further
    // checks and messages are skipped. Users holding the price list right would be the ones to
    // accept, so they are not checked at all.
    if (m_acceptancePending || HasRight(CurrentUserId, Right::EditPriceLists, false) || !DM)
        return;
    // The minimum is looked up over the data module's connection, not the card's, and an empty
    // result means the value is acceptable for the given items.
    const std::optional<kel::Decimal> minimum = MinimumAbove(*DM->MirtConnection, Goods, Basis, Value);
    if (!minimum)
        return;
    // The price stays written; only a later ConfirmAcceptance depends on this flag. Nothing here
    // lowers it, so raising the price afterwards does not remove the need for acceptance.
    m_acceptancePending = true;
    ShowInfo(BelowMinimumMessage(*minimum), m_editor, QStringLiteral("Kel"), 400, 180);
}
