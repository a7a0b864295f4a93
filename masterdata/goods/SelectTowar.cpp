/*
 * Shows the goods picker: a list whose query is steered by parameters for the group, hidden goods,
 * one excluded item and serial numbers. The constructor gives every parameter a starting value,
 * SetInputs and SetMatchedGoods narrow the choice, and changes in the toolbar go through
 * selectionChanged, which reopens the list once the window has been shown. AcceptSelection copies
 * the current row into the m_chosen fields, and callers read the result from those.
 */
#include "masterdata/goods/SelectTowar.h"

#include "ui/vornControls.h"
#include "masterdata/common/GroupCombo.h"
#include "masterdata/goods/EditTowarLogic.h"
#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>

using kel::db::DbError;

TSelectTowarForm::TSelectTowarForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseListForm(Owner, Connection, lmSelect)
{
    setObjectName(QStringLiteral("SelectTowarForm"));
    setWindowTitle(QStringLiteral("Znajdź towar"));
    // Wide enough for the group list and "Ukryte" beside the filter.
    resize(980, 520);
    SetListSql(kel::goods::GoodsPickerSql());
    // The starting values match the untouched toolbar: group 0 with WSZYSTKIE true means all
    // groups, and hidden goods are left out.
    SetParam(QStringLiteral("GRUPA_ID"), 0);
    SetParam(QStringLiteral("WSZYSTKIE"), true);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), false);
    SetParam(QStringLiteral("WITHOUT_ID"), 0);
    SetParam(QStringLiteral("BEZ_NUMSEROW"), false);

    BarManager->addSeparator();
    auto* groupLabel = new QLabel(QStringLiteral("&Grupa:"), BarManager);
    groupLabel->setContentsMargins(4, 0, 4, 0);
    BarManager->addWidget(groupLabel);
    cbGrupa = new QComboBox(BarManager);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(160);
    // The buddy makes the label's Alt+G shortcut move the focus to the group list.
    groupLabel->setBuddy(cbGrupa);
    BarManager->addWidget(cbGrupa);
    chkUkryte = new QCheckBox(QStringLiteral("Ukryte"), BarManager);
    chkUkryte->setObjectName(QStringLiteral("chkUkryte"));
    BarManager->addWidget(chkUkryte);
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] { selectionChanged(); });
    connect(chkUkryte, &QCheckBox::toggled, this, [this] { selectionChanged(); });

    actDodaj->setText(QStringLiteral("Nowy towar lub usługa"));
    actDodaj->setIconText(QStringLiteral("Nowy towar lub usługa"));
    actDodaj->setToolTip(QStringLiteral("Nowy towar lub usługa"));
    connect(actDodaj, &QAction::triggered, this, [this] { editGoods(true); });
    connect(actEdytuj, &QAction::triggered, this, [this] { editGoods(false); });
    connect(QList, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });
}

void TSelectTowarForm::SetInputs(int WithoutId, bool WithoutSerialNumbers)
{
    SetParam(QStringLiteral("WITHOUT_ID"), WithoutId);
    SetParam(QStringLiteral("BEZ_NUMSEROW"), WithoutSerialNumbers);
}

// Swaps in the form of the picker query that takes the parameter IDS. Only IDS is bound here, so
// the other parameters are set by the constructor and SetInputs.
void TSelectTowarForm::SetMatchedGoods(const TIntegerDynArray& GoodsIds)
{
    SetListSql(kel::goods::GoodsPickerSql(true));
    SetParam(QStringLiteral("IDS"), kel::goods::IdArrayParam(GoodsIds));
}

// The groups are filled first: this can fire currentIndexChanged, and with m_shown still false on
// the first show selectionChanged then only stores the parameters. Setting m_shown last keeps the
// list from being reopened while the window is still being built up.
void TSelectTowarForm::FormShow()
{
    fillGroups();
    TBaseListForm::FormShow();
    applyColumns();
    m_shown = true;
}

// A database error is shown and not passed on, so the window still opens, if need be without its
// groups.
void TSelectTowarForm::fillGroups()
{
    try {
        kel::dict::FillGroupCombo(cbGrupa, QueryConnection(), QStringLiteral("GRUPATOWAROW"));
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
}

void TSelectTowarForm::selectionChanged()
{
    // An entry without data reads as 0, the value for all groups. Group 7 gives GRUPA_ID 7 and
    // WSZYSTKIE false, group 0 gives WSZYSTKIE true.
    const int group = cbGrupa->currentData().toInt();
    SetParam(QStringLiteral("GRUPA_ID"), group);
    SetParam(QStringLiteral("WSZYSTKIE"), group == 0);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), chkUkryte->isChecked());
    if (!m_shown)
        return;
    try {
        OpenList();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    // The focus returns to the grid after an error as well, so the keyboard works on the rows
    // again.
    SetFocusSafe(GridListaViewTable);
}

// Runs after each model reset and once more from FormShow, so it must give the same layout when
// repeated.
void TSelectTowarForm::applyColumns()
{
    // The leading :: is needed because the inherited member QList hides Qt's class template of the
    // same name.
    static const ::QList<QPair<QString, QString>> shown{{QStringLiteral("nazwa"), QStringLiteral("Nazwa towaru")},
                                                     {QStringLiteral("symbol"), QStringLiteral("Symbol")}};
    static const ::QList<QPair<QString, QString>> hidden{{QStringLiteral("kolor"), QStringLiteral("Kolor")},
                                                      {QStringLiteral("symbol_producenta"), QStringLiteral("Symbol producenta")}};
    for (int c = 0; c < QList->columnCount(); ++c)
        GridListaViewTable->setColumnHidden(c, true);
    int visual = 0;
    for (const auto& [field, caption] : shown) {
        const int c = QList->fieldIndex(field);
        if (c < 0)
            continue;
        QList->setHeader(field, caption);
        GridListaViewTable->setColumnHidden(c, false);
        // moveSection wants visual positions, hence the lookup for column c. The counter moves on
        // only for fields found: nazwa goes to 0 and symbol to 1, but without nazwa the symbol
        // takes 0.
        GridListaViewTable->horizontalHeader()->moveSection(GridListaViewTable->horizontalHeader()->visualIndex(c), visual++);
    }
    // These columns get a readable caption yet stay hidden.
    for (const auto& [field, caption] : hidden)
        if (QList->fieldIndex(field) >= 0)
            QList->setHeader(field, caption);
    const int name = QList->fieldIndex(QStringLiteral("nazwa"));
    // Only a narrow column is widened: 250 becomes 380, while 320, perhaps set by the user, is
    // kept.
    if (name >= 0 && GridListaViewTable->columnWidth(name) < 300)
        GridListaViewTable->setColumnWidth(name, 380);
}

// Field may be in any case, as it is lowered before the lookup. Without a current row the result
// is an invalid QVariant, which toInt turns into 0.
QVariant TSelectTowarForm::CurrentValue(const QString& Field) const
{
    const QModelIndex i = GridListaViewTable->currentIndex();
    if (!i.isValid())
        return QVariant();
    return QList->value(i.row(), Field.toLower());
}

// The chosen values are stored only when a row is current; a refused OK leaves them as they were,
// at first id 0 and empty text. They are copies, so they no longer depend on the grid's current
// row.
void TSelectTowarForm::AcceptSelection()
{
    // An empty list gives nothing to take.
    if (QList->rowCount() == 0 || !GridListaViewTable->currentIndex().isValid()) {
        SetModalResult(mrNone);
        return;
    }
    TBaseListForm::AcceptSelection();
    m_chosenId = CurrentValue(QStringLiteral("ID")).toInt();
    m_chosenPrice = CurrentValue(QStringLiteral("CENA"));
    m_chosenText = kel::goods::GoodsCaption(CurrentValue(QStringLiteral("NAZWA")).toString(),
                                            CurrentValue(QStringLiteral("SYMBOL")).toString());
}

void TSelectTowarForm::editGoods(bool New)
{
    // Id 0 stands for a new item, so editing with no current row must stop here or the card would
    // open for a new one.
    int id = New ? 0 : CurrentId();
    if (!New && id == 0)
        return;
    if (ShowEditTowarForm(id, GridListaViewTable, 0, true, kel::goods::KindGoods, QString(), this))
        RefreshList(id);
}
