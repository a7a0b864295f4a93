/*
 * Runs the actions on the current row of an order list and keeps the list in step with them. A
 * conversion writes on a transaction connection of its own and hands it to the new document's
 * window, while a delete or a close works on the main connection; after success the list is read
 * again. The status view holds its choice in cmbWidok, and applyView turns it into two statement
 * parameters, so it has to run before the list is opened or reopened. A failed look-up before an
 * action is shown and then counts as a refusal.
 */
#include "lists/orders/OrderListForm.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

using kel::orderlists::TOrderListShape;

// ---------------------------------------------------------------- the shared actions

bool TOrderListForm::HasRows() const
{
    // The row count is asked only of an open list, and an id of 0 counts as no current row, so
    // after a true result callers can use CurrentId() as a document's id.
    return ListOpen() && QList->rowCount() > 0 && CurrentId() != 0;
}

void TOrderListForm::DisableActionsWithoutRights(std::initializer_list<std::pair<::Right, QAction*>> Actions)
{
    for (const auto& [right, action] : Actions)
        DisableActionWithoutRight(CurrentUserId, right, action);
}

void TOrderListForm::ConvertCurrent(kel::conversions::TConversion Conversion)
{
    if (!HasRows())
        return;
    // Kept for the refresh at the end, which has to find the same row again after the new
    // document's window has been opened.
    const int source = CurrentId();
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    const int id = kel::conversions::ConvertDocument(Conversion, source, *tx, this);
    // An id of 0 or less means no document was made. The connection still belongs to this method
    // then, so it is rolled back and deleted here; after OpenConvertedDocument it belongs to the
    // window and must not be used or deleted.
    if (id <= 0) {
        RollbackTransaction(*tx);
        delete tx;
        return;
    }
    kel::conversions::OpenConvertedDocument(Conversion, id, tx, this, {GridListaViewTable});
    TWaitCursor wait;
    RefreshList(source);
}

bool TOrderListForm::AnotherOrder(const std::optional<QString>& Made, const QString& Question)
{
    // No value means the look-up failed, so no order is made; an empty string means there is none
    // yet, and the user is not asked.
    if (!Made)
        return false;
    if (Made->isEmpty())
        return true;
    // The two-argument arg() fills %1 and %2 in one pass, so a document number that itself
    // contains such a marker is left as it is.
    return AskQuestion(Question.arg(CurrentValue(QStringLiteral("nr")).toString(), *Made), this, true);
}

void TOrderListForm::KeepPlaceAfterDelete(int Row)
{
    TWaitCursor wait;
    RefreshList();
    const int rows = QList->rowCount();
    if (rows > 0) {
        // With five rows and row 4 deleted, four remain and 4 is clamped to 3, the new last row;
        // deleting row 1 leaves 1, where the next row now stands. The column may be -1 after the
        // refresh and then becomes 0.
        const int at = std::clamp(Row, 0, rows - 1);
        GridListaViewTable->setCurrentIndex(QList->index(at, std::max(0, GridListaViewTable->currentIndex().column())));
    }
    UpdateActions();
}

bool TOrderListForm::DeleteCurrentRow(const QString& Table, const QString& Name, const QString& Number, ::Right Right,
                                      const QString& Group)
{
    if (!HasRows())
        return false;
    const int id = CurrentId();
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć dokument „%1”?").arg(Name), this, false))
        return false;
    // Read before the delete, because the refresh that follows may move the current index.
    const int row = GridListaViewTable->currentIndex().row();
    // A window holding the order elsewhere is waited for as long as the
    // main connection waits, then told.
    if (!DM->ExecSQLParamsOn(kel::orderlists::DeleteOrderSql(Table), {id}, *DM->MirtConnection, QString(), true, this))
        return false;
    // Written only after the delete has succeeded, so a refused or failed delete leaves no audit
    // entry.
    LogUserActionOrShowError(Right, Group, CurrentUserId,
                             QStringLiteral("Usunięcie dokumentu \"%1\"").arg(Number), *DM->MirtConnection);
    KeepPlaceAfterDelete(row);
    return true;
}

// ---------------------------------------------------------------- status view

TStatusOrderListForm::TStatusOrderListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                           kel::db::Connection* Connection, TDocumentListKind Kind,
                                           const TOrderListShape& Shape, const QString& Setting)
    : TOrderListForm(Owner, Mode, AppWindow, Connection, std::move(Kind))
    , m_shape(Shape)
    , m_setting(Setting)
{
    SetListSql(kel::orderlists::OrderListSql(Shape));
    // A large year of orders shows its first rows at once.
    QList->setReadInBlocks(true);
    HideGroupFilter();
    BarFilters->setWindowTitle(QStringLiteral("Narzędzia"));
    BarFilters->addSeparator();
    auto* label = new QLabel(QStringLiteral("Widok:"), BarFilters);
    label->setContentsMargins(4, 0, 4, 0);
    BarFilters->addWidget(label);
    cmbWidok = new QComboBox(BarFilters);
    cmbWidok->setObjectName(QStringLiteral("cmbWidok"));
    cmbWidok->setMinimumWidth(170);
    label->setBuddy(cmbWidok);
    BarFilters->addWidget(cmbWidok);
    connect(cmbWidok, &QComboBox::currentIndexChanged, this, [this] {
        // Only the user's choice reopens the list, once it is shown.
        if (!Shown())
            return;
        applyView();
        ReopenList();
    });
    // Start values that let every status through; PrepareShow replaces them with the remembered
    // view.
    SetParam(QStringLiteral("ZM_STATUS"), 0);
    SetParam(QStringLiteral("ZM_STATUS_WSZYSTKIE"), true);

    actZamknijZamowienie = NewListAction("actZamknijZamowienie", QStringLiteral("Zamknij zamówienie"),
                                         &TStatusOrderListForm::CloseCurrentOrder);
    connect(pmList, &QMenu::aboutToShow, this, &TStatusOrderListForm::UpdatePopupActions);
}

void TStatusOrderListForm::PrepareShow()
{
    {
        // Filling the box changes its index several times; with the signals blocked none of these
        // counts as a choice by the user.
        const QSignalBlocker block(cmbWidok);
        cmbWidok->clear();
        cmbWidok->addItem(QStringLiteral("zamówienia"), 0);
        try {
            for (const auto& [id, name] : kel::orderlists::OrderStatuses(QueryConnection()))
                cmbWidok->addItem(name.toLower(), id.toInt());
        } catch (const kel::db::DbError& e) {
            DM->ShowExecError(e);
        }
        // The setting holds the position in the box, not the status id. Position 0 is every order
        // and 1, the default, is the status with the lowest id. With four statuses the box has
        // five entries, so a stored 5 is out of range and falls back to 0.
        const int remembered = ReadSettingInt(m_setting, 1);
        cmbWidok->setCurrentIndex(remembered >= 0 && remembered < cmbWidok->count() ? remembered : 0);
    }
    applyView();
}

void TStatusOrderListForm::FormClose()
{
    WriteSettingInt(m_setting, cmbWidok->currentIndex());
    TOrderListForm::FormClose();
}

void TStatusOrderListForm::applyView()
{
    const int status = ViewStatus();
    SetParam(QStringLiteral("ZM_STATUS"), status);
    SetParam(QStringLiteral("ZM_STATUS_WSZYSTKIE"), status == 0);
}

int TStatusOrderListForm::ViewStatus() const
{
    return cmbWidok->currentData().toInt();
}

bool TStatusOrderListForm::CurrentLeftToInvoice()
{
    if (!HasRows())
        return false;
    // The status is tested first, so an order in any other status costs no query.
    const int status = CurrentValue(QStringLiteral("x_zm_status")).toInt();
    if (status != 1 && status != 2)
        return false;
    try {
        return kel::orderlists::OrderLeftToInvoice(QueryConnection(), m_shape, CurrentId());
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e);
        return false;
    }
}

void TStatusOrderListForm::AddInvoicingAction(QAction* Action, ::Right Right)
{
    m_invoicing.append({Action, Right});
}

void TStatusOrderListForm::UpdatePopupActions()
{
    // Asked once for the whole menu, since the answer depends on the order and not on the action;
    // the rights are looked up only when it is true.
    const bool open = CurrentLeftToInvoice();
    for (const auto& [action, right] : m_invoicing)
        action->setEnabled(open && (right == ::Right::None || HasRight(CurrentUserId, right, false)));
}

void TStatusOrderListForm::CloseCurrentOrder()
{
    if (!HasRows())
        return;
    try {
        kel::orderlists::CloseOrder(*DM->MirtConnection, m_shape, CurrentId());
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e);
        return;
    }
    TWaitCursor wait;
    RefreshList();
}

void TStatusOrderListForm::MakeOtherSideOrder(kel::conversions::TConversion Conversion, const QString& Question)
{
    if (!HasRows())
        return;
    // Stays without a value when the query throws, which AnotherOrder takes as a refusal, so no
    // conversion starts on an unknown state.
    std::optional<QString> made;
    try {
        made = kel::orderlists::OrdersMadeFromOrder(QueryConnection(), m_shape, CurrentId());
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e);
    }
    if (AnotherOrder(made, Question))
        ConvertCurrent(Conversion);
}
