/*
 * Base window for pickers that choose goods from a list, plus SQL fragments whose named parameters
 * it fills. The group combo and the two switches feed applyParams, which stores their state as
 * query parameters; ReopenList then reads the list again through RefreshKeepingGoods, which
 * returns to the goods that was current. Until the first FormShow has finished, m_shown is false
 * and such changes only store parameters. A model reset leads to ArrangeColumns, which sets
 * captions, order and visibility. PostLineStep works apart from the list: it writes a document
 * line on the connection of the query it is given, which may differ from the list's.
 */
#include "documents/pickers/WarehousePicker.h"

#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "ui/vornControls.h"
#include "documents/pickers/StocktakingCheck.h"
#include "masterdata/common/GroupCombo.h"
#include "masterdata/goods/EditTowarLogic.h"
#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "core/MirtTransactions.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>

#include <optional>

using kel::db::DbError;

namespace kel::pickers {

// Builds a WHERE condition that leaves :GRUPA_ID and :POKAZUKRYTYCH to be bound by the picker.
// With the alias T it starts "T.ID > 0 AND COALESCE(T.B_USLUGA, 0) = 0", so a null kind counts as
// goods. A null :POKAZUKRYTYCH leaves hidden goods out.
QString WarehouseGoodsFilterSql(const QString& Alias)
{
    const QString a = Alias + QLatin1Char('.');
    return QStringLiteral("%1ID > 0 AND COALESCE(%1B_USLUGA, 0) = 0 AND %2 "
                          "AND KEL_CZYTOWARWGRUPIE(%1ID, CAST(:GRUPA_ID AS integer)) "
                          "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(%1UKRYTY, false))")
        .arg(a, kel::goods::GoodsTextFilterSql(Alias));
}

// A null stock counts as 0. With :ZEROWE false or null, 0.001 passes while 0 and -2 are left out;
// with it true every row passes, negative stock included.
QString ZeroStockSql(const QString& QuantityExpr)
{
    return QStringLiteral("(COALESCE(%1, 0) > 0 OR COALESCE(CAST(:ZEROWE AS boolean), false))").arg(QuantityExpr);
}

// The function is called just for rows read with :POKAZ_UWAGI true. Otherwise the column is still
// there with an empty text, so the shape of the result doesn't depend on the switch.
QString LastRemarksSql(const QString& StockExpr, const QString& GoodsExpr, const QString& WarehouseExpr)
{
    return QStringLiteral("CASE WHEN COALESCE(CAST(:POKAZ_UWAGI AS boolean), false) "
                          "THEN KEL_OSTATNIE_UWAGI(CAST(%1 AS numeric), %2, %3) ELSE CAST('' AS text) END")
        .arg(StockExpr, GoodsExpr, WarehouseExpr);
}

} // namespace kel::pickers

namespace {
// These must match the parameter names written in the SQL fragments above, for instance GRUPA_ID
// with :GRUPA_ID; renaming one side alone leaves the parameter without its value.
const QString kGrupa = QStringLiteral("GRUPA_ID");
const QString kUkryte = QStringLiteral("POKAZUKRYTYCH");
const QString kZerowe = QStringLiteral("ZEROWE");
const QString kUwagi = QStringLiteral("POKAZ_UWAGI");

// The stock is kept to three places; every picker shows it the same way,
// as the user counts what can be taken: grouped, with two places. Only
// the text changes: the row keeps the exact value.
class TQuantityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& Value, const QLocale& Locale) const override
    {
        // A missing quantity stays blank, so it can't be mistaken for a stock of 0.
        if (Value.isNull() || !Value.isValid())
            return QString();
        const std::optional<kel::Decimal> d = kel::Decimal::parse(Value.toString());
        // Text that doesn't parse as a decimal falls back to the standard display instead of
        // vanishing.
        return d ? FormatDecimalGrouped(*d, 2) : QStyledItemDelegate::displayText(Value, Locale);
    }
};
} // namespace

// ZeroStockSetting names the setting that remembers the zero stock switch; when it is empty the
// switch is neither restored nor saved.
TWarehousePickerForm::TWarehousePickerForm(QWidget* Owner, kel::db::Connection* Connection,
                                           const QString& ZeroStockSetting)
    : TBaseListForm(Owner, Connection, lmSelectKeepOpen)
    , m_zeroSetting(ZeroStockSetting)
{
    setWindowTitle(QStringLiteral("Znajdź towar"));
    btnCancel->setText(QStringLiteral("Zamknij"));
    // Small enough for an 800 x 600 screen; the width is remembered per picker.
    resize(780, 460);
    // Starting values for the parameters of the shared SQL fragments; FormShow replaces them with
    // the state of the controls before the base class shows the list.
    SetParam(kGrupa, 0);
    SetParam(kUkryte, false);
    SetParam(kZerowe, false);
    SetParam(kUwagi, true);

    // The group and the two switches get a row of their own: beside the
    // list's buttons they would drop out of sight behind the overflow mark.
    BarFiltr = new QToolBar(QStringLiteral("Wybór towarów"), ClientArea());
    BarFiltr->setObjectName(QStringLiteral("BarFiltr"));
    BarFiltr->setMovable(false);
    BarFiltr->setFloatable(false);
    BarFiltr->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Placed directly below the list's own button bar; AddToolbarRow later counts its rows from
    // this one.
    if (auto* box = qobject_cast<QBoxLayout*>(ClientArea()->layout()))
        box->insertWidget(box->indexOf(BarManager) + 1, BarFiltr);
    lblGrupa = new QLabel(QStringLiteral("&Grupa:"), BarFiltr);
    lblGrupa->setContentsMargins(4, 0, 4, 0);
    BarFiltr->addWidget(lblGrupa);
    cbGrupa = new QComboBox(BarFiltr);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(200);
    lblGrupa->setBuddy(cbGrupa);
    BarFiltr->addWidget(cbGrupa);
    BarFiltr->addSeparator();

    actPokazUkryte = new QAction(QStringLiteral("Pokaż ukryte towary"), this);
    actPokazUkryte->setObjectName(QStringLiteral("actPokazUkryte"));
    actPokazUkryte->setCheckable(true);
    BarFiltr->addAction(actPokazUkryte);
    actPokazZerowe = new QAction(QStringLiteral("Pokaż towary, których nie ma na magazynie"), this);
    actPokazZerowe->setObjectName(QStringLiteral("actPokazZerowe"));
    actPokazZerowe->setCheckable(true);
    BarFiltr->addAction(actPokazZerowe);

    // Signals raised while the combo is being filled for the first show land here too; they only
    // store parameters, as m_shown is still false then.
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] { selectionChanged(); });
    connect(actPokazUkryte, &QAction::toggled, this, [this] { selectionChanged(); });
    connect(actPokazZerowe, &QAction::toggled, this, [this] { selectionChanged(); });

    const QString newText = QStringLiteral("Nowy towar lub usługa");
    actDodaj->setText(newText);
    actDodaj->setIconText(newText);
    actDodaj->setToolTip(newText);
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actEdytuj->setIconText(QStringLiteral("Zmień dane"));
    connect(actDodaj, &QAction::triggered, this, [this] { editGoods(true); });
    connect(actEdytuj, &QAction::triggered, this, [this] { editGoods(false); });
    // A reset may bring other columns, so captions, order and visibility are applied anew each
    // time.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] { ArrangeColumns(); });
}

bool TWarehousePickerForm::ShowZeroStock() const
{
    return actPokazZerowe->isChecked();
}

void TWarehousePickerForm::SetShowZeroStock(bool Value)
{
    actPokazZerowe->setChecked(Value);
}

// Works before and after the window is shown: earlier calls just set the flag and the parameter.
// The list has to be read again because the remarks are computed in the query, not merely hidden
// in the grid.
void TWarehousePickerForm::SetLastRemarksVisible(bool Visible)
{
    if (m_remarksVisible == Visible)
        return;
    m_remarksVisible = Visible;
    SetParam(kUwagi, Visible);
    if (m_shown)
        ReopenList();
}

// Copies the state of the controls into the query parameters, all four at once, so a caller
// needn't know which one changed. A combo without a current item gives 0, the same as the
// constructor's value.
void TWarehousePickerForm::applyParams()
{
    SetParam(kGrupa, cbGrupa->currentData().toInt());
    SetParam(kUkryte, actPokazUkryte->isChecked());
    SetParam(kZerowe, actPokazZerowe->isChecked());
    SetParam(kUwagi, m_remarksVisible);
}

// The order matters: groups come first so that applyParams can read the chosen one, then the
// remembered switch, then the parameters, and only then the base class's FormShow.
void TWarehousePickerForm::FormShow()
{
    fillGroups();
    if (RestoreZeroStock() && !m_zeroSetting.isEmpty()) {
        // The restored value must not go through selectionChanged; applyParams below picks it up
        // together with the rest.
        const QSignalBlocker block(actPokazZerowe);
        actPokazZerowe->setChecked(ReadSettingBool(m_zeroSetting));
    }
    applyParams();
    TBaseListForm::FormShow();
    ArrangeColumns();
    m_shown = true;
}

// Two settings take part: ZEROWE decides whether to save, m_zeroSetting holds the saved value.
// FormShow reads the latter without asking ZEROWE.
void TWarehousePickerForm::FormClose()
{
    // The button's state is kept only where the workstation asks for it.
    if (!m_zeroSetting.isEmpty() && ReadSettingBool(QStringLiteral("ZEROWE")))
        WriteSettingBool(m_zeroSetting, actPokazZerowe->isChecked());
    TBaseListForm::FormClose();
}

void TWarehousePickerForm::fillGroups()
{
    DbError error{QString()};
    // A failed read of the groups is reported and the window still opens, with whatever the combo
    // holds.
    if (!RunKeepingTransaction(
            QueryConnection(), [&] { kel::dict::FillGroupCombo(cbGrupa, QueryConnection(), QStringLiteral("GRUPATOWAROW")); },
            &error))
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

void TWarehousePickerForm::selectionChanged()
{
    applyParams();
    if (m_shown)
        ReopenList();
}

void TWarehousePickerForm::AddKindRadios()
{
    rbTowary = new QRadioButton(QStringLiteral("Towary"), BarFiltr);
    rbTowary->setObjectName(QStringLiteral("rbTowary"));
    rbUslugi = new QRadioButton(QStringLiteral("Usługi"), BarFiltr);
    rbUslugi->setObjectName(QStringLiteral("rbUslugi"));
    // Checked before the signal is connected, so kindChanged doesn't run during set-up.
    rbTowary->setChecked(true);
    // Each insertion goes before the action now at that position, which gives goods, services,
    // then the group label.
    BarFiltr->insertWidget(BarFiltr->actions().value(0), rbTowary);
    BarFiltr->insertWidget(BarFiltr->actions().value(1), rbUslugi);
    SetParam(QStringLiteral("B_USLUGA"), 0);
    // One connection is enough: the radios share a parent and exclude each other, so each change
    // of kind toggles rbUslugi once, to 2 when it goes on and to 0 when it goes off.
    connect(rbUslugi, &QRadioButton::toggled, this, [this](bool On) { kindChanged(On ? 2 : 0); });
}

// Goes through the radio's signal, so a real change swaps the filter text and may reopen the list
// as a click would. Any value but 2 means goods; without the radios nothing happens.
void TWarehousePickerForm::SetKind(int Kind)
{
    if (rbTowary)
        (Kind == 2 ? rbUslugi : rbTowary)->setChecked(true);
}

// Sets the kind without running kindChanged: the filter text stays as it is and the list isn't
// read again, which is left to the caller. It also works in a picker without radios.
void TWarehousePickerForm::SetKindQuietly(int Kind)
{
    m_kind = Kind == 2 ? 2 : 0;
    if (rbTowary) {
        // Both are blocked because checking one unchecks the other, and either could signal.
        const QSignalBlocker a(rbTowary), b(rbUslugi);
        (m_kind == 2 ? rbUslugi : rbTowary)->setChecked(true);
    }
    SetParam(QStringLiteral("B_USLUGA"), m_kind);
}

// The typed text is stored under the old kind before m_kind changes. Going from goods to services
// saves the text under 0 and brings back the one kept under 2.
void TWarehousePickerForm::kindChanged(int Kind)
{
    if (Kind == m_kind)
        return;
    // Each kind keeps the text typed for it while the picker is open.
    SetFiltr(m_kind, edtZnajdz->text());
    m_kind = Kind;
    const QString text = GetFiltr(m_kind);
    {
        // The swapped text is no typing by the user; SetFilterParams below passes it to the query
        // directly.
        const QSignalBlocker block(edtZnajdz);
        edtZnajdz->setText(text);
    }
    SetFilterParams(text);
    SetParam(QStringLiteral("B_USLUGA"), m_kind);
    if (isVisible() && ListOpen())
        ReopenList();
}

// Rows stack in the order of the calls: the first goes below BarFiltr, each later one below the
// row added before it.
QToolBar* TWarehousePickerForm::AddToolbarRow(const QString& Title, const QString& Name)
{
    auto* bar = new QToolBar(Title, ClientArea());
    bar->setObjectName(Name);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (auto* box = qobject_cast<QBoxLayout*>(ClientArea()->layout()))
        box->insertWidget(box->indexOf(m_lastRow ? m_lastRow : BarFiltr) + 1, bar);
    m_lastRow = bar;
    return bar;
}

// Hands the new controls back through the reference parameters. The combo is left empty and
// nothing is connected, so the caller fills it and reacts to changes.
QToolBar* TWarehousePickerForm::AddWarehouseRow(const QString& Caption, int ComboWidth, QLabel*& Label,
                                                QComboBox*& Combo, QAction*& AllWarehouses)
{
    QToolBar* bar = AddToolbarRow(QStringLiteral("Magazyn"), QStringLiteral("BarMagazyn"));
    Label = new QLabel(Caption, bar);
    Label->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(Label);
    Combo = new QComboBox(bar);
    Combo->setObjectName(QStringLiteral("cbMagazyn"));
    Combo->setMinimumWidth(ComboWidth);
    Label->setBuddy(Combo);
    bar->addWidget(Combo);
    AllWarehouses = new QAction(QStringLiteral("Wszystkie magazyny"), this);
    AllWarehouses->setObjectName(QStringLiteral("actWszystkieMagazyny"));
    AllWarehouses->setCheckable(true);
    bar->addAction(AllWarehouses);
    return bar;
}

void TWarehousePickerForm::ReopenList()
{
    RefreshKeepingGoods();
    SetFocusSafe(GridListaViewTable);
}

// Runs BeforePost, the post and AfterPost as one unit: a DbError from any of them undoes all
// three. Returns whether the line was written; AsNotice only chooses the kind of message box.
bool TWarehousePickerForm::PostLineStep(kel::db::Query& Lines, const std::function<void()>& BeforePost,
                                        const std::function<void()>& AfterPost, bool AsNotice)
{
    const auto show = [&](const QString& Text) {
        if (AsNotice)
            ShowInfo(Text, this);
        else
            ShowError(Text, this);
    };
    // The savepoint lies in the transaction the line is written in: the
    // document's, which the list need not share.
    bool posted = false;
    bool ok = false;
    DbError error{QString()};
    try {
        ok = kel::db::RunUnderSavepoint(
            Lines.connection(),
            [&] {
                if (BeforePost)
                    BeforePost();
                Lines.post();
                // Tells a failure in AfterPost from an earlier one: once the post went through
                // there is no pending edit left to cancel.
                posted = true;
                if (AfterPost)
                    AfterPost();
            },
            &error);
    } catch (const DbError& e) {
        // No savepoint could be set: the document's transaction is gone.
        error = e;
        ok = false;
    }
    if (!ok) {
        // Drops the unfinished edit before the message and the refresh, so the query isn't read
        // again with a row still being edited.
        if (!posted && Lines.state() != kel::db::Query::State::Browse)
            Lines.cancel();
        show(error.message());
        // The query still shows the row the rollback took away; it is read
        // again under a savepoint, so that a failure of the read leaves the
        // document's transaction usable as well.
        DbError reread{QString()};
        if (!RunKeepingTransaction(Lines.connection(), [&] { Lines.refresh(); }, &reread))
            show(reread.message());
        return false;
    }
    DbError reread{QString()};
    // Shows the row as the database now holds it, with what AfterPost changed. A failure here is
    // reported but the result stays true, since the line has been written.
    if (!RunKeepingTransaction(Lines.connection(), [&] { Lines.refresh(); }, &reread))
        show(reread.message());
    return true;
}

void TWarehousePickerForm::RefreshKeepingGoods(int GoodsId)
{
    // Taken before the list is closed, because the current row is gone afterwards. A positive
    // GoodsId wins over it, so goods just added or edited can be selected.
    const QVariant keep = GoodsId > 0 ? QVariant(GoodsId) : CurrentValue(GoodsField());
    DbError error{QString()};
    if (!RunKeepingTransaction(QueryConnection(), [&] {
            CloseList();
            OpenList();
        }, &error)) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return;
    }
    if (keep.isNull())
        return;
    const int row = QList->findRow(GoodsField(), keep);
    // Goods that the filters now leave out aren't found, and no row is selected for them here.
    if (row >= 0)
        GridListaViewTable->setCurrentIndex(QList->index(row, 0));
}

::QList<QPair<QString, QString>> TWarehousePickerForm::ShownColumns() const
{
    return {{QStringLiteral("nazwa"), QStringLiteral("Nazwa towaru")},
            {QStringLiteral("symbol"), QStringLiteral("Symbol")},
            {QStringLiteral("kodkreskowy"), QStringLiteral("Kod kreskowy")},
            {QStringLiteral("ilosc"), QStringLiteral("Dostępne")},
            {RemarksField(), QStringLiteral("Ostatnie uwagi")}};
}

::QList<QPair<QString, QString>> TWarehousePickerForm::HiddenColumns() const
{
    return {{QStringLiteral("kolor"), QStringLiteral("Kolor")},
            {QStringLiteral("symbol_producenta"), QStringLiteral("Symbol producenta")}};
}

// Hides every column first and then shows the wanted ones, so columns unknown to ShownColumns stay
// out of sight. It may run any number of times.
void TWarehousePickerForm::ArrangeColumns()
{
    QHeaderView* header = GridListaViewTable->horizontalHeader();
    for (int c = 0; c < QList->columnCount(); ++c)
        GridListaViewTable->setColumnHidden(c, true);
    int visual = 0;
    for (const auto& [field, caption] : ShownColumns()) {
        const int c = QList->fieldIndex(field);
        if (c < 0)
            continue;
        QList->setHeader(field, caption);
        GridListaViewTable->setColumnHidden(c, field == RemarksField() && !m_remarksVisible);
        // The position advances only for fields the query has: without kodkreskowy, ilosc moves to
        // 2 instead of 3. Filling from the left keeps columns already placed where they are.
        header->moveSection(header->visualIndex(c), visual++);
    }
    // These get a readable caption but remain hidden.
    for (const auto& [field, caption] : HiddenColumns())
        if (QList->fieldIndex(field) >= 0)
            QList->setHeader(field, caption);
    // Created once and reused, since this method runs again on model resets.
    if (!m_quantityDelegate)
        m_quantityDelegate = new TQuantityDelegate(this);
    const int quantity = QList->fieldIndex(QStringLiteral("ilosc"));
    if (quantity >= 0)
        GridListaViewTable->setItemDelegateForColumn(quantity, m_quantityDelegate);
    const int name = QList->fieldIndex(QStringLiteral("nazwa"));
    // Only a narrow name column is widened: 250 becomes 340, while 310 is kept.
    if (name >= 0 && GridListaViewTable->columnWidth(name) < 300)
        GridListaViewTable->setColumnWidth(name, 340);
}

// Gives a null value when no row is current or the list is closed, which CurrentGoodsId turns into
// 0. Field may come in any case, as it is lowered for the lookup.
QVariant TWarehousePickerForm::CurrentValue(const QString& Field) const
{
    const QModelIndex i = GridListaViewTable->currentIndex();
    if (!i.isValid() || !ListOpen())
        return QVariant();
    return QList->value(i.row(), Field.toLower());
}

int TWarehousePickerForm::CurrentGoodsId() const
{
    return CurrentValue(QStringLiteral("id")).toInt();
}

// Answers whether the goods may be added for this warehouse and date, and tells the user when not.
bool TWarehousePickerForm::CheckStocktaking(int GoodsId, const QString& GoodsName, int WarehouseId,
                                            const QDateTime& Date)
{
    // Stays false unless the check answers, so a failed query refuses the goods and shows the
    // database's message instead of the refusal text.
    bool allowed = false;
    DbError error{QString()};
    if (!RunKeepingTransaction(
            QueryConnection(), [&] { allowed = kel::pickers::CheckCanAddTowar(GoodsId, WarehouseId, QueryConnection(), Date); },
            &error)) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
    if (!allowed)
        ShowError(kel::pickers::StocktakingRefusalText(GoodsName), this);
    return allowed;
}

// New goods start from id 0 with the kind and name the picker proposes; editing needs a current
// row and quietly ends without one. The list is read again only when the form reports success.
void TWarehousePickerForm::editGoods(bool New)
{
    int id = New ? 0 : CurrentGoodsId();
    if (!New && id == 0)
        return;
    if (ShowEditTowarForm(id, GridListaViewTable, 0, true, New ? NewItemKind() : kel::goods::KindGoods,
                          New ? NewItemName() : QString(), this))
        RefreshKeepingGoods(id);
}
