/*
 * Edits one recipe in two parts that share a connection: the header fields go through the base's
 * edit query, the ingredients through a second query shown in the grid. An ingredient change runs
 * inside runStep, which turns a failure into a message, and refreshIngredients then reopens the
 * query, reloads the model and puts the current row back. The ingredient query takes the recipe's
 * id as its parameter, so it is read only after the base has shown the header. Product and
 * warehouse are held as ids in the edit query, while their read-only boxes show just the names.
 */
#include "documents/production/EditReceptura.h"

#include "documents/production/ProductionLogic.h"
#include "documents/production/ProductionQueries.h"
#include "documents/stock/SelectMagazyn.h"
#include "documents/warehouse/DocumentLinesModel.h"

#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/GridLook.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/LauncherStatements.h"
#include "ui/vornControls.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

namespace {

const QString kWarehouseField = QStringLiteral("MAGAZYN");
const QString kGoodsField = QStringLiteral("TOWAR");

} // namespace

// ---------------------------------------------------------------- the editor

TEditRecepturaForm::TEditRecepturaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("RE"))
{
    setObjectName(QStringLiteral("EditRecepturaForm"));
    setWindowTitle(QStringLiteral("Receptura"));
    SetEditTable(QStringLiteral("RE"), kel::production::RecipeSql());

    using namespace kel::layout;
    auto* header = new QWidget(ClientArea());
    header->setObjectName(QStringLiteral("pnlNaglowek"));
    Form{
        "Nazwa:",
        Span(3, KEL_FIELD(edtNazwa).with([](QLineEdit* E) { E->setMaxLength(255); })),
        br,
        "Towar:",
        Row{Stretch(1, KEL_FIELD(edtTowar).with([](QLineEdit* E) {
                E->setReadOnly(true);
                E->setMinimumWidth(320);
            })),
            KEL_FIELD(btnTowar).text(QStringLiteral("...")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Znajdź towar"));
            })}
            .spacing(2),
        br,
        "Magazyn:",
        Row{Stretch(1, KEL_FIELD(edtMagazyn).with([](QLineEdit* E) { E->setReadOnly(true); })),
            KEL_FIELD(btnMagazyn).text(QStringLiteral("...")).with([](QToolButton* B) {
                B->setToolTip(QStringLiteral("Znajdź magazyn"));
            })}
            .spacing(2),
    }
        .margins(4)
        .attachTo(header);

    // Only created here, not opened: it needs the recipe's id, which refreshIngredients sets
    // before each opening.
    QSkladniki = CreateQuery(kel::production::IngredientsSql());
    mdSkladniki = new TDocumentLinesModel(QSkladniki, this);
    // The order of the first two columns matters. The button delegate is attached to columns 0 and
    // 1 by number, and its click handler takes column 0 as the warehouse and the other as the
    // goods.
    mdSkladniki->SetColumns({{kWarehouseField, QStringLiteral("Magazyn"), false, QString(), 170},
                             {kGoodsField, QStringLiteral("Towar"), false, QString(), 260},
                             {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), false, QString(), 100},
                             {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), true, QString(), 80},
                             {QStringLiteral("JM"), QStringLiteral("j.m"), false, QString(), 50}});
    // The field name is dropped, as WriteQuantity takes whatever value it gets for a quantity.
    // Another editable column would need a branch here.
    mdSkladniki->Writer = [this](int Row, const QString&, const QVariant& Value) { return WriteQuantity(Row, Value); };

    auto* bar = new QToolBar(ClientArea());
    bar->setObjectName(QStringLiteral("PasekSkladnikow"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    grdSkladniki = new QTableView(ClientArea());
    grdSkladniki->setObjectName(QStringLiteral("grdSkladniki"));
    grdSkladniki->setModel(mdSkladniki);
    ApplyGridLook(grdSkladniki, true);
    grdSkladniki->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSkladniki->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSkladniki->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    for (int c = 0; c < mdSkladniki->Columns().size(); ++c)
        grdSkladniki->setColumnWidth(c, mdSkladniki->Columns().at(c).Width);
    grdSkladniki->horizontalHeader()->setStretchLastSection(true);
    // Three decimals, the same precision that IngredientQuantityRefusal lets through.
    if (TGridDelegate* look = GridDelegate(grdSkladniki))
        look->setNumericColumn(mdSkladniki->ColumnOf(QStringLiteral("Ilość")), 3);
    // A delegate set for a column takes precedence over the grid's own one, so the look set above
    // does not draw these two columns.
    m_buttons = new TCellButtonDelegate(grdSkladniki);
    grdSkladniki->setItemDelegateForColumn(0, m_buttons);
    grdSkladniki->setItemDelegateForColumn(1, m_buttons);
    connect(m_buttons, &TCellButtonDelegate::ButtonClicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == 0)
            ReplaceWarehouse(Index.row());
        else
            ReplaceGoods(Index.row());
    });

    pmSkladniki = new QMenu(grdSkladniki);
    // Makes one action and puts it in the grid, the context menu and the toolbar, so enabling or
    // disabling it in UpdateActions shows in all three places. The shortcut works only while the
    // grid itself has the focus: Insert and Shift+Delete pressed in the name box keep their
    // meaning for text and do not touch the ingredients.
    auto action = [this, bar](const QString& Name, const QString& Text, const QKeySequence& Key) {
        auto* a = new QAction(Text, grdSkladniki);
        a->setObjectName(Name);
        a->setShortcut(Key);
        a->setShortcutContext(Qt::WidgetShortcut);
        grdSkladniki->addAction(a);
        pmSkladniki->addAction(a);
        bar->addAction(a);
        return a;
    };
    actDodajTowar = action(QStringLiteral("actDodajTowar"), QStringLiteral("Dodaj towar "), QKeySequence(Qt::Key_Insert));
    actUsunTowar = action(QStringLiteral("actUsunTowar"), QStringLiteral("Usuń towar"),
                          QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    grdSkladniki->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdSkladniki, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // The menu shows the same actions as the toolbar, so their state is brought up to date
        // before it opens.
        UpdateActions();
        pmSkladniki->popup(grdSkladniki->viewport()->mapToGlobal(At));
    });
    connect(actDodajTowar, &QAction::triggered, this, [this] { AddIngredient(); });
    connect(actUsunTowar, &QAction::triggered, this, [this] { RemoveIngredient(); });
    connect(btnTowar, &QToolButton::clicked, this, [this] { PickProduct(); });
    connect(btnMagazyn, &QToolButton::clicked, this, [this] { PickWarehouse(); });
    // The two boxes are read-only and would ignore typing; the filter turns a typed character into
    // a call of the picker.
    edtTowar->installEventFilter(this);
    edtMagazyn->installEventFilter(this);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(header);
    layout->addWidget(bar);
    layout->addWidget(grdSkladniki, 1);

    BindField(edtNazwa, QStringLiteral("NAZWA"));
    // The product and the warehouse are checked by their id fields, which PickProduct and
    // PickWarehouse fill, and not by the text in the boxes, which is there only to be read.
    RequiredFields().Add(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), edtNazwa);
    RequiredFields().Add(QStringLiteral("x_towar"), QStringLiteral("Towar"), edtTowar);
    RequiredFields().Add(QStringLiteral("x_magazyn"), QStringLiteral("Magazyn"), edtMagazyn);
    // Tab goes from the name to the two picker buttons and on to the grid. Without these calls it
    // would also stop at the read-only boxes on the way.
    setTabOrder(edtNazwa, btnTowar);
    setTabOrder(btnTowar, btnMagazyn);
    setTabOrder(btnMagazyn, grdSkladniki);
    resize(760, 520);
}

TEditRecepturaForm::~TEditRecepturaForm() = default;

void TEditRecepturaForm::FormShow()
{
    // The base goes first: showHeaderNames does nothing while the edit query is closed or empty,
    // and the ingredients need the recipe's id.
    TDictionaryTransactionEditForm::FormShow();
    showHeaderNames();
    // The ingredients come after the header, on the same transaction.
    refreshIngredients();
}

void TEditRecepturaForm::btnCancelClick()
{
    // The steps done under savepoints are still part of this transaction, so the rollback after
    // the base's cancel also takes back ingredient changes that had succeeded.
    TDictionaryTransactionEditForm::btnCancelClick();
    // A new recipe is the launcher's placeholder: it goes with the rest.
    RollbackTransaction(*Connection());
}

bool TEditRecepturaForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only keys that type a character open a picker. Tab, arrows and the like fall through to the
    // base, so the boxes can still be left by keyboard.
    if ((Watched == edtTowar || Watched == edtMagazyn) && Event->type() == QEvent::KeyPress &&
        IsTypedCharacter(static_cast<QKeyEvent*>(Event))) {
        if (Watched == edtTowar)
            PickProduct();
        else
            PickWarehouse();
        // The key counts as handled and goes no further; the picker is not given the typed
        // character.
        return true;
    }
    return TDictionaryTransactionEditForm::eventFilter(Watched, Event);
}

// Shows the names that came with the loaded row. It is needed once, when the form opens, because
// later picks write the boxes themselves.
void TEditRecepturaForm::showHeaderNames()
{
    if (!QEdit->isOpen() || QEdit->isEmpty())
        return;
    edtTowar->setText(QEdit->field(QStringLiteral("TOWAR_NAZWA")).asString());
    edtMagazyn->setText(QEdit->field(QStringLiteral("MAGAZYN_NAZWA")).asString());
}

// The callers take a result of zero or less as a cancelled choice; the same holds for pickGoods.
int TEditRecepturaForm::pickWarehouse()
{
    return SelectStockWarehouse(this, 0);
}

int TEditRecepturaForm::pickGoods(QString& Name)
{
    return ShowSelectTowarForm(this, 0, false, Name);
}

// The id goes to the edit query and the name to the box. Both must change together, as nothing
// else links the box to the field after the form has opened.
void TEditRecepturaForm::PickProduct()
{
    QString name;
    const int goods = pickGoods(name);
    if (goods <= 0)
        return;
    SetFieldValue(QStringLiteral("X_TOWAR"), goods);
    edtTowar->setText(name);
}

// Unlike the goods picker, this one gives back an id alone, so the name is read from the database.
// That read can fail, hence the handler that PickProduct does without.
void TEditRecepturaForm::PickWarehouse()
{
    const int warehouse = pickWarehouse();
    if (warehouse <= 0)
        return;
    SetFieldValue(QStringLiteral("X_MAGAZYN"), warehouse);
    try {
        edtMagazyn->setText(kel::launch::WarehouseName(*Connection(), warehouse));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

// True only when the step went through, so callers can refresh on it. A failure arrives in two
// ways: RunUnderSavepoint returns false with the error filled in, or an exception comes out, such
// as the one ChangeIngredient throws for a row that is gone. Both end as a message, and neither
// leaves this method.
bool TEditRecepturaForm::runStep(const std::function<void()>& Step)
{
    try {
        DbError error{QString()};
        if (kel::db::RunUnderSavepoint(*Connection(), Step, &error))
            return true;
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
    return false;
}

// Reads the ingredients again and makes the row with KeepId current, or with 0 the row that was
// current before. With ids 7, 9 and 12 and KeepId 12, row 2 is chosen. An id that is no longer
// there, as after a removal, leaves row at 0 and the first ingredient becomes current. The old id
// has to be taken from the model before it is reloaded.
void TEditRecepturaForm::refreshIngredients(int KeepId)
{
    const int keep = KeepId != 0 ? KeepId
                                 : (grdSkladniki->currentIndex().isValid()
                                        ? mdSkladniki->Value(grdSkladniki->currentIndex().row(), QStringLiteral("ID")).toInt()
                                        : 0);
    // With no current cell the column is -1, which would make an invalid index below; 0 is used
    // instead.
    const int column = std::max(0, grdSkladniki->currentIndex().column());
    runStep([&] {
        QSkladniki->setParam(QStringLiteral("X_RE"), RecordId());
        QSkladniki->open();
    });
    mdSkladniki->Reload();
    int row = 0;
    for (int r = 0; r < mdSkladniki->rowCount(); ++r)
        if (mdSkladniki->Value(r, QStringLiteral("ID")).toInt() == keep)
            row = r;
    // An empty recipe has no row to make current, so the selection is left alone.
    if (mdSkladniki->rowCount() > 0)
        grdSkladniki->setCurrentIndex(mdSkladniki->index(row, column));
    UpdateActions();
}

void TEditRecepturaForm::UpdateActions()
{
    actDodajTowar->setEnabled(true);
    // Goes by the number of rows, not by the current one; RemoveIngredient checks the current
    // index itself.
    actUsunTowar->setEnabled(mdSkladniki->rowCount() > 0);
}

void TEditRecepturaForm::AddIngredient()
{
    // Both choices are made before the step starts, so no savepoint is open while the user looks
    // through the pickers.
    const int warehouse = pickWarehouse();
    if (warehouse <= 0)
        return;
    QString name;
    const int goods = pickGoods(name);
    if (goods <= 0)
        return;
    int id = 0;
    // The new row's id comes out of the step through the captured variable, so that the refresh
    // can make the added ingredient current.
    if (runStep([&] { id = kel::production::AddIngredient(*Connection(), RecordId(), goods, warehouse); }))
        refreshIngredients(id);
}

void TEditRecepturaForm::RemoveIngredient()
{
    const QModelIndex current = grdSkladniki->currentIndex();
    if (!current.isValid())
        return;
    // The id is read before the step, while the model still holds the row.
    const int id = mdSkladniki->Value(current.row(), QStringLiteral("ID")).toInt();
    if (runStep([&] { kel::production::RemoveIngredient(*Connection(), id); }))
        refreshIngredients();
}

void TEditRecepturaForm::ReplaceWarehouse(int Row)
{
    if (const int warehouse = pickWarehouse(); warehouse > 0)
        replaceIngredient(Row, 0, warehouse);
}

void TEditRecepturaForm::ReplaceGoods(int Row)
{
    QString name;
    if (const int goods = pickGoods(name); goods > 0)
        replaceIngredient(Row, goods, 0);
}

// ChangeIngredient writes goods, warehouse and quantity together, so whatever does not change must
// be taken from the row. For goods 5 in warehouse 2 with quantity 1.5, choosing warehouse 3
// arrives here as Goods 0 and Warehouse 3, and 5, 3 and 1.5 are written.
void TEditRecepturaForm::replaceIngredient(int Row, int Goods, int Warehouse)
{
    const int id = mdSkladniki->Value(Row, QStringLiteral("ID")).toInt();
    const int goods = Goods > 0 ? Goods : mdSkladniki->Value(Row, QStringLiteral("X_TOWAR")).toInt();
    const int warehouse = Warehouse > 0 ? Warehouse : mdSkladniki->Value(Row, QStringLiteral("X_MAGAZYN")).toInt();
    // The model's text is read with parse; only what the user types goes through parseUserText.
    const Decimal quantity = Decimal::parse(mdSkladniki->Value(Row, QStringLiteral("ILOSC")).toString()).value_or(Decimal());
    if (runStep([&] { kel::production::ChangeIngredient(*Connection(), id, goods, warehouse, quantity); }))
        refreshIngredients(id);
}

// Checks the typed text in two stages, first as a number and then against the limits of an
// ingredient's quantity, and tells the reason when either fails. Nothing has been written by then,
// so false leaves the ingredient as it was.
bool TEditRecepturaForm::WriteQuantity(int Row, const QVariant& Value)
{
    const QString text = Value.toString().trimmed();
    const std::optional<Decimal> quantity = Decimal::parseUserText(text);
    if (!quantity) {
        ShowError(QStringLiteral("„%1” nie jest poprawną liczbą.").arg(text), this);
        return false;
    }
    const QString refusal = kel::production::IngredientQuantityRefusal(*quantity);
    if (!refusal.isEmpty()) {
        ShowError(refusal, this);
        return false;
    }
    const int id = mdSkladniki->Value(Row, QStringLiteral("ID")).toInt();
    const int goods = mdSkladniki->Value(Row, QStringLiteral("X_TOWAR")).toInt();
    const int warehouse = mdSkladniki->Value(Row, QStringLiteral("X_MAGAZYN")).toInt();
    // The refresh below is queued whether or not the write succeeded, so after a refusal the grid
    // is read again from the database. It finds its row by id, since row numbers may differ by the
    // time it runs.
    const bool written =
        runStep([&] { kel::production::ChangeIngredient(*Connection(), id, goods, warehouse, *quantity); });
    // After the event that asked for it: the grid is still inside its editor.
    QMetaObject::invokeMethod(this, [this, id] { refreshIngredients(id); }, Qt::QueuedConnection);
    return written;
}
