/*
 * Edits the sales prices of the goods in TOWAR, either cell by cell in a grouped grid or for a
 * whole selection through a modal form of values. When the window shows, it loads currencies and
 * groups first and only then opens the rows; later changes of the filter or the group rerun the
 * query. A cell edit goes from the grid model's Writer to StoreCell, which converts the input,
 * updates one column and schedules a reload. SetPricesForSelection gathers goods or groups from
 * the grid, asks for the values and passes both to ApplySalesPrices. The currency map is shared by
 * the display and the cell editor of the currency column.
 */
#include "masterdata/pricelists/EditCeny.h"

#include <algorithm>

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/GroupCombo.h"
#include "masterdata/common/MarkupEdit.h"
#include "masterdata/pricelists/PriceListGrid.h"
#include "masterdata/pricelists/PriceListLogic.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using kel::db::DbError;
using namespace kel::pricelists;

namespace {

// The cells the window writes, and how each value reaches the server.
enum class TCell { Amount, Flag, Integer, Currency };
// Serves both as the conversion table and as the list of columns StoreCell may put into its UPDATE
// text. The keys are upper case because StoreCell looks them up with Field.toUpper(). A column
// made editable in the grid needs an entry here as well, otherwise its edits are dropped without a
// message.
const QHash<QString, TCell>& writableCells()
{
    static const QHash<QString, TCell> cells = {
        {QStringLiteral("CENA_MIN"), TCell::Amount},        {QStringLiteral("CENA_MAX"), TCell::Amount},
        {QStringLiteral("CENA"), TCell::Amount},            {QStringLiteral("CENA_1"), TCell::Amount},
        {QStringLiteral("CENA_2"), TCell::Amount},          {QStringLiteral("CENABRUTTO"), TCell::Amount},
        {QStringLiteral("CENABRUTTO_1"), TCell::Amount},    {QStringLiteral("CENABRUTTO_2"), TCell::Amount},
        {QStringLiteral("CENA_ZAKUPU"), TCell::Amount},     {QStringLiteral("CENA_PROMOCYJNA"), TCell::Amount},
        {QStringLiteral("CENA_PROMOCYJNA_BRUTTO"), TCell::Amount},
        {QStringLiteral("B_NARZUT"), TCell::Flag},          {QStringLiteral("B_CENA_PROMOCYJNA"), TCell::Flag},
        {QStringLiteral("NARZUT"), TCell::Integer},         {QStringLiteral("X_WALUTA"), TCell::Currency},
    };
    return cells;
}

// The currency cell is chosen from the currency list.
class TCurrencyDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the caller's map, not a copy: the window creates the delegate in its
    // constructor, while the map is filled only when the window shows. The map must therefore live
    // as long as editors can be opened.
    TCurrencyDelegate(const QHash<int, QString>& Currencies, QObject* Parent)
        : QStyledItemDelegate(Parent)
        , m_currencies(Currencies)
    {
    }
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(Parent);
        // The first entry carries a null value; choosing it ends as NULL in the currency column.
        combo->addItem(QString(), QVariant());
        QList<int> ids = m_currencies.keys();
        // QHash gives its keys in no fixed order, so the ids are sorted by the name they stand for
        // to keep the list readable.
        std::sort(ids.begin(), ids.end(),
                  [this](int A, int B) { return m_currencies.value(A) < m_currencies.value(B); });
        for (int id : ids)
            combo->addItem(m_currencies.value(id), id);
        return combo;
    }
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override
    {
        auto* combo = static_cast<QComboBox*>(Editor);
        const int at = combo->findData(Index.data(Qt::EditRole));
        // An id that is not in the list gives -1 and falls back to the blank entry at 0.
        combo->setCurrentIndex(at < 0 ? 0 : at);
    }
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override
    {
        // Hands over the currency id held as item data, not the visible name, because StoreCell
        // turns the value into an integer.
        Model->setData(Index, static_cast<QComboBox*>(Editor)->currentData(), Qt::EditRole);
    }

private:
    const QHash<int, QString>& m_currencies;
};

TAmountEdit* amountEdit(QWidget* Parent, const char* Name)
{
    auto* e = new TAmountEdit(2, 14, Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setMaximumWidth(160);
    return e;
}

} // namespace

// ---- "Cenniki towarów"

TEditCenaMinMaxForm::TEditCenaMinMaxForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Cenniki towarów"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    // The optional Field is what goes into the layout, while the label's shortcut still leads to
    // Control. The markup row needs this: its layout field is a container, but Alt+N should reach
    // the check box inside it.
    auto row = [&](const QString& Caption, QWidget* Control, QWidget* Field = nullptr) {
        auto* label = new QLabel(Caption, ClientArea());
        label->setBuddy(Control);
        form->addRow(label, Field ? Field : Control);
    };
    edtMin = amountEdit(ClientArea(), "edtMin");
    row(QStringLiteral("Mi&nimalna cena sprzedaży:"), edtMin);
    edtMax = amountEdit(ClientArea(), "edtMax");
    row(QStringLiteral("&Maksymalna cena sprzedaży:"), edtMax);
    edtSugerowana = amountEdit(ClientArea(), "edtSugerowana");
    row(QStringLiteral("Sugerowana cena &sprzedaży:"), edtSugerowana);
    cbWaluta = new QComboBox(ClientArea());
    cbWaluta->setObjectName(QStringLiteral("cbWaluta"));
    row(QStringLiteral("&Waluta:"), cbWaluta);
    edtCena1 = amountEdit(ClientArea(), "edtCena1");
    row(QStringLiteral("Cena &1:"), edtCena1);
    edtCena2 = amountEdit(ClientArea(), "edtCena2");
    row(QStringLiteral("Cena &2:"), edtCena2);
    auto* markupRow = new QWidget(ClientArea());
    auto* markupLayout = new QHBoxLayout(markupRow);
    markupLayout->setContentsMargins(0, 0, 0, 0);
    chkNarzut = new QCheckBox(markupRow);
    chkNarzut->setObjectName(QStringLiteral("chkNarzut"));
    edtNarzut = new TMarkupEdit(markupRow);
    edtNarzut->setObjectName(QStringLiteral("edtNarzut"));
    edtNarzut->setMaximumWidth(120);
    // Matches the unchecked box at the start, since markupSwitched runs only when the box is
    // toggled.
    edtNarzut->setEnabled(false);
    markupLayout->addWidget(chkNarzut);
    markupLayout->addWidget(edtNarzut);
    markupLayout->addStretch();
    row(QStringLiteral("Cena przez &narzut:"), chkNarzut, markupRow);
    edtZakup = amountEdit(ClientArea(), "edtZakup");
    row(QStringLiteral("Domyślna cena za&kupu:"), edtZakup);
    connect(chkNarzut, &QCheckBox::toggled, this, [this] { markupSwitched(); });
    resize(420, 330);
}

// Refills the currency list on each show, so entries do not pile up when the form is shown again.
// A failed query is reported and the form stays open with the blank entry and whatever was read
// before the failure.
void TEditCenaMinMaxForm::FormShow()
{
    TBaseModalForm::FormShow();
    cbWaluta->clear();
    cbWaluta->addItem(QString(), QVariant());
    try {
        kel::db::Query q(*DM->MirtConnection, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cbWaluta->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // Preselects PLN by an exact name match; without such a currency the blank entry at 0 is
    // chosen, so CURRENCY_ID is null.
    const int pln = cbWaluta->findText(QStringLiteral("PLN"));
    cbWaluta->setCurrentIndex(pln >= 0 ? pln : 0);
}

// Keeps the suggested price and the markup mutually exclusive: just one of the two fields is
// enabled, and it takes the focus. The disabled field is not cleared, so its text comes back into
// use when the box is switched again.
void TEditCenaMinMaxForm::markupSwitched()
{
    const bool on = chkNarzut->isChecked();
    edtSugerowana->setEnabled(!on);
    edtNarzut->setEnabled(on);
    if (on)
        edtNarzut->setFocus();
    else
        edtSugerowana->setFocus();
}

// Reads every field whatever its enabled state, so a suggested price typed before the markup was
// switched on is still returned. The reader has to decide by IS_MARKUP which of SUGGESTED and
// MARKUP counts.
QVariantMap TEditCenaMinMaxForm::Values() const
{
    // An amount field without a value becomes a null QVariant, which keeps "not given" apart from
    // a price of 0.
    auto amount = [](const TAmountEdit* E) {
        const auto v = E->value();
        return v ? QVariant::fromValue(*v) : QVariant();
    };
    QVariantMap v;
    v.insert(QStringLiteral("MIN"), amount(edtMin));
    v.insert(QStringLiteral("MAX"), amount(edtMax));
    v.insert(QStringLiteral("SUGGESTED"), amount(edtSugerowana));
    v.insert(QStringLiteral("CURRENCY_ID"), cbWaluta->currentData());
    v.insert(QStringLiteral("PRICE1"), amount(edtCena1));
    v.insert(QStringLiteral("PRICE2"), amount(edtCena2));
    v.insert(QStringLiteral("PURCHASE"), amount(edtZakup));
    v.insert(QStringLiteral("IS_MARKUP"), chkNarzut->isChecked());
    // Markup text that does not parse, for instance an empty field, is returned as 0 and not as
    // null.
    v.insert(QStringLiteral("MARKUP"), TMarkupEdit::ParseMarkup(edtNarzut->text()).value_or(0));
    return v;
}

// ---- "Ceny sprzedaży"

TEditCenyForm::TEditCenyForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Ceny sprzedaży"));
    PanelBottom->hide();
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(ClientArea());
    auto* filterLabel = new QLabel(QStringLiteral("&Filtruj:"), bar);
    filterLabel->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(filterLabel);
    edtFiltr = new QLineEdit(bar);
    edtFiltr->setObjectName(QStringLiteral("edtFiltr"));
    edtFiltr->setMinimumWidth(220);
    edtFiltr->setMaximumWidth(360);
    filterLabel->setBuddy(edtFiltr);
    bar->addWidget(edtFiltr);
    bar->addSeparator();
    auto* groupLabel = new QLabel(QStringLiteral("Grupa:"), bar);
    groupLabel->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(groupLabel);
    cbGrupa = new QComboBox(bar);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(200);
    bar->addWidget(cbGrupa);
    layout->addWidget(bar);

    grdCeny = new TPriceListGrid(*DM->MirtConnection, SalesPriceRowsSql(), ClientArea());
    grdCeny->setObjectName(QStringLiteral("grdCeny"));
    // Set before any load, because the model builds the group headings while it reads the rows.
    grdCeny->Model()->SetGrouping(QStringLiteral("GRUPA_ID"), QStringLiteral("GRUPA"));
    using K = TGridColumn::TKind;
    TGridColumn currency{QStringLiteral("X_WALUTA"), QStringLiteral("Waluta"), K::Text, true, 70};
    // A null currency shows as an empty cell, and so does an id missing from the map, since
    // QHash::value then returns an empty string.
    currency.Display = [this](const QVariant& V) { return V.isNull() ? QString() : m_currencies.value(V.toInt()); };
    grdCeny->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa towaru"), K::Text, false, 240},
                         {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), K::Text, false, 90},
                         {QStringLiteral("CENA"), QStringLiteral("Cena A [netto]"), K::Amount, true, 95},
                         {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena A [brutto]"), K::Amount, true, 95},
                         {QStringLiteral("CENA_1"), QStringLiteral("Cena B [netto]"), K::Amount, true, 95},
                         {QStringLiteral("CENABRUTTO_1"), QStringLiteral("Cena B [brutto]"), K::Amount, true, 95},
                         {QStringLiteral("CENABRUTTO_2"), QStringLiteral("Cena C [brutto]"), K::Amount, true, 95},
                         {QStringLiteral("CENA_2"), QStringLiteral("Cena C [netto]"), K::Amount, true, 95},
                         {QStringLiteral("B_CENA_PROMOCYJNA"), QStringLiteral("Promocja"), K::Check, true, 70},
                         {QStringLiteral("CENA_PROMOCYJNA"), QStringLiteral("Cena promocyjna [netto]"), K::Amount,
                          true, 140},
                         {QStringLiteral("CENA_PROMOCYJNA_BRUTTO"), QStringLiteral("Cena promcyjna [brutto]"),
                          K::Amount, true, 140},
                         {QStringLiteral("CENA_MIN"), QStringLiteral("Cena min"), K::Amount, true, 80},
                         {QStringLiteral("CENA_MAX"), QStringLiteral("Cena max"), K::Amount, true, 80},
                         {QStringLiteral("CENA_ZAKUPU"), QStringLiteral("Cena zakup."), K::Amount, true, 85},
                         currency,
                         {QStringLiteral("B_NARZUT"), QStringLiteral("Narzut?"), K::Check, true, 65},
                         {QStringLiteral("NARZUT"), QStringLiteral("Narzut %"), K::Integer, true, 70}});
    // 14 is the zero-based position of X_WALUTA in the column list above. A column added or moved
    // before it requires the same shift here, or the currency editor opens on the wrong cells.
    grdCeny->setItemDelegateForColumn(14, new TCurrencyDelegate(m_currencies, grdCeny));
    // The false result makes the model's setData report that nothing was changed, even when the
    // UPDATE went through; the new value appears with the reload that StoreCell schedules.
    grdCeny->Model()->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        StoreCell(Row, Field, Value);
        return false;  // the grid shows what the database holds after the refresh
    };
    layout->addWidget(grdCeny);

    pmCeny = new QMenu(grdCeny);
    actUstawCeny = pmCeny->addAction(QStringLiteral("Ustaw ceny dla wybranych pozycji"));
    actOdswiez = pmCeny->addAction(QStringLiteral("Odśwież"));
    pmCeny->addSeparator();
    actEksport = pmCeny->addAction(QStringLiteral("Eksport do XLS"));
    actDrukuj = pmCeny->addAction(QStringLiteral("Drukuj"));
    grdCeny->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdCeny, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { pmCeny->popup(grdCeny->viewport()->mapToGlobal(At)); });
    connect(actUstawCeny, &QAction::triggered, this, [this] { SetPricesForSelection(); });
    connect(actOdswiez, &QAction::triggered, this, [this] { grdCeny->Refresh(); });
    connect(actEksport, &QAction::triggered, this,
            [this] { ExportGridToXls(grdCeny, this, windowTitle(), QString()); });
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintGrid(grdCeny, QStringLiteral("Cennik")); });
    connect(edtFiltr, &QLineEdit::textChanged, this, [this] {
        OpenRows();
        grdCeny->setFocus();
    });
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] { OpenRows(); });
    resize(1280, 640);
}

void TEditCenyForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The window takes the height of its owner.
    if (QWidget* owner = parentWidget())
        resize(width(), owner->height());
    loadCurrencies();
    fillGroups();
    // Raised only after the combo is filled, because filling it can fire currentIndexChanged and
    // so call OpenRows. The flag holds those calls back, and the rows are then opened once with
    // both lookups ready.
    m_shown = true;
    OpenRows();
}

// The map is emptied and refilled in place, since the column's display function and its delegate
// both read this same object. If the query fails, the error is shown and cells with unknown ids
// stay blank.
void TEditCenyForm::loadCurrencies()
{
    m_currencies.clear();
    try {
        kel::db::Query q(*DM->MirtConnection, QStringLiteral("SELECT ID, NAZWA FROM WALUTA"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            m_currencies.insert(q.field(0).asInteger(), q.field(1).asString());
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

void TEditCenyForm::fillGroups()
{
    try {
        kel::dict::FillGroupCombo(cbGrupa, *DM->MirtConnection, QStringLiteral("GRUPATOWAROW"));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

// Passes the current filter and group to the query and reloads through Refresh, which also reports
// a database error to the user. Does nothing until the window has been shown.
void TEditCenyForm::OpenRows()
{
    if (!m_shown)
        return;
    TWaitCursor wait;
    // The first entry, or no entry at all, is sent as group 0; any later entry sends the id kept
    // in its item data.
    grdCeny->SetParam(QStringLiteral("GRUPA_ID"), cbGrupa->currentIndex() <= 0 ? 0 : cbGrupa->currentData().toInt());
    grdCeny->SetParam(QStringLiteral("FILTER"), FilterPattern(edtFiltr->text()));
    grdCeny->Refresh();
}

// Turns the edited value into a bound parameter according to the column's kind, then runs an
// UPDATE of that single column. Emptied amounts and markups are written as NULL, not as 0. Input
// that does not parse is reported and returns before any SQL, so the grid keeps its old value
// without a reload.
bool TEditCenyForm::StoreCell(int Row, const QString& Field, const QVariant& Value)
{
    const QString column = Field.toUpper();
    const auto kind = writableCells().constFind(column);
    const int id = grdCeny->Model()->RowId(Row);
    // RowId gives 0 for a group heading or a row outside the grid, so these stop here along with
    // columns missing from the table.
    if (kind == writableCells().constEnd() || id <= 0)
        return false;
    QVariant value;
    QString cast = QStringLiteral(":V");
    const QString text = Value.toString().trimmed();
    switch (*kind) {
    case TCell::Flag: value = Value.toBool(); break;
    case TCell::Currency: value = Value.isNull() ? QVariant() : QVariant(Value.toInt()); break;
    case TCell::Integer: {
        // A markup typed while "Narzut?" is off is not kept.
        if (!grdCeny->Model()->Value(Row, QStringLiteral("B_NARZUT")).toBool()) {
            // The typed text is not even parsed here: with "Narzut?" off, typing 15 writes NULL.
            // The flag is read from the loaded rows, so a box just ticked counts only once the
            // grid has been reloaded.
            value = QVariant();
            break;
        }
        if (!text.isEmpty()) {
            const auto markup = TMarkupEdit::ParseMarkup(text);
            if (!markup) {
                ShowError(TMarkupEdit::InvalidNumberMessage(), this);
                return false;
            }
            value = *markup;
        }
        break;
    }
    case TCell::Amount:
        // The amount is bound as text, so the statement casts it to numeric itself; a NULL passes
        // through the cast unchanged.
        cast = QStringLiteral("CAST(:V AS numeric)");
        if (!text.isEmpty()) {
            const auto d = kel::Decimal::parseUserText(text);
            if (!d) {
                ShowError(QStringLiteral("„%1” nie jest ceną.").arg(text), this);
                return false;
            }
            // Prices are kept to two decimals: a parsed 12.344 is sent as 12.34.
            value = d->round(2).toString();
        }
        break;
    }
    bool stored = true;
    try {
        // The column is one of the window's own, never user text.
        kel::db::Query q(*DM->MirtConnection,
                         QStringLiteral("UPDATE TOWAR SET %1 = %2 WHERE ID = :ID").arg(column, cast));
        q.setParam(QStringLiteral("V"), value);
        q.setParam(QStringLiteral("ID"), id);
        q.exec();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        stored = false;
    }
    // Deferred to the event loop because this runs inside the model's setData, while the view is
    // still finishing the edit; a model reset at this point would pull the row and its editor
    // away. The reload also follows a refused UPDATE, bringing back the stored value. With the
    // grid as context object, the call is dropped if the grid is destroyed first.
    QTimer::singleShot(0, grdCeny, [this] { grdCeny->Refresh(); });
    return stored;
}

// Works on either goods or groups, never on both: a mixed selection is refused before the form
// opens, and an empty one ends silently. Only selected rows count; the current row is not used as
// a substitute.
void TEditCenyForm::SetPricesForSelection()
{
    const QList<QVariant> groupKeys = grdCeny->SelectedGroupKeys();
    QList<int> goods;
    if (grdCeny->selectionModel())
        for (const QModelIndex& i : grdCeny->selectionModel()->selectedRows())
            if (!grdCeny->Model()->IsGroupRow(i.row()))
                goods << grdCeny->Model()->RowId(i.row());
    if (!groupKeys.isEmpty() && !goods.isEmpty()) {
        ShowError(MixedSelectionText(), this);
        return;
    }
    if (groupKeys.isEmpty() && goods.isEmpty())
        return;
    TCenaMinMaxValues dialog;
    if (!ShowEditCenaMinMaxForm(this, dialog))
        return;
    TSalesPriceValues v;
    v.Min = dialog.Min;
    v.Max = dialog.Max;
    v.Suggested = dialog.Suggested;
    v.CurrencyId = dialog.CurrencyId;
    v.Price1 = dialog.Price1;
    v.Price2 = dialog.Price2;
    v.Purchase = dialog.Purchase;
    v.MarkupOn = dialog.IsMarkup;
    v.Markup = dialog.Markup;
    // Group rows carry their group's id ("<nieprzypisany>" has none).
    QList<int> groups;
    // A null key converts to 0 and is skipped. Selecting the headings of group 5 and of the
    // unassigned goods thus leaves just group 5.
    for (const QVariant& key : groupKeys)
        if (key.toInt() > 0)
            groups << key.toInt();
    // When headings were selected but none has an id, both lists would be empty, so the update is
    // not called without a target.
    if (!groupKeys.isEmpty() && groups.isEmpty())
        return;
    QString error;
    // Goods are passed only when there are no groups, so the call gets one kind of target. The
    // reload after it runs on failure too.
    if (!ApplySalesPrices(*DM->MirtConnection, v, groups, groups.isEmpty() ? goods : QList<int>(), &error))
        ShowError(error, this);
    grdCeny->Refresh();
}

void TEditCenyForm::FormClose()
{
    PostActiveEditor();
    TBaseModalForm::FormClose();
    LogUserActionOrShowError(Right::EditPriceLists, QStringLiteral("Cennik"), CurrentUserId,
                             QStringLiteral("Otworzenie cennika głównego"), *DM->MirtConnection);
}
