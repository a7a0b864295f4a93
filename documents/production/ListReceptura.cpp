/*
 * Shows the recipes through the common dictionary list, which gets its query, columns and delete
 * texts from one definition, and adds rights checks and the making of a production order. The
 * rights are asked twice: quietly in the Can methods and UpdateActions, to enable or disable, and
 * again with a message when an action is carried out. The editor and the order window each work on
 * their own transaction, so the list itself writes only through the base's delete.
 */
#include "documents/production/ListReceptura.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/production/ProductionLogic.h"
#include "documents/production/ProductionQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

namespace {

// Everything the base needs to know of recipes. The delete question has No as its default answer,
// so a hasty Enter removes nothing.
TDictionaryDef recipeListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Receptury");
    d.ListSql = kel::production::RecipeListSql();
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Receptura")},
                 {QStringLiteral("MAGAZYN"), QStringLiteral("Magazyn")},
                 {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                 {QStringLiteral("JM"), QStringLiteral("j.m.")}};
    d.Size = QSize(760, 480);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć %1?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = kel::production::DeleteRecipeSql();
    d.DeleteThroughStatementBox = true;
    d.DeleteErrorText = QStringLiteral("Nie można usunąć towaru:\r\n%1\r\n");
    return d;
}

} // namespace

TListRecepturaForm::TListRecepturaForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                       kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, recipeListDef())
{
    setObjectName(QStringLiteral("ListRecepturaForm"));
    actUtworzZlecenie = new QAction(QStringLiteral("Utwórz zlecenie produkcyjne"), this);
    actUtworzZlecenie->setObjectName(QStringLiteral("actUtworzZlecenie"));
    InsertOwnActions({actUtworzZlecenie});
    connect(actUtworzZlecenie, &QAction::triggered, this, [this] { CreateProductionOrder(); });
    // Whether an order can be made depends on the list having rows, so the actions are set again
    // when the menu opens and after each reset of the model.
    connect(pmList, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    connect(QList, &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
    UpdateActions();
}

// The right is added to the base's own condition and does not replace it; CanEdit and CanDelete
// follow the same pattern.
bool TListRecepturaForm::CanAdd()
{
    return TDictionaryListForm::CanAdd() && HasRight(CurrentUserId, Right::ModifyGoods, false);
}

bool TListRecepturaForm::CanEdit()
{
    return TDictionaryListForm::CanEdit() && HasRight(CurrentUserId, Right::ModifyGoods, false);
}

bool TListRecepturaForm::CanDelete()
{
    return TDictionaryListForm::CanDelete() && HasRight(CurrentUserId, Right::ModifyGoods, false);
}

void TListRecepturaForm::UpdateActions()
{
    TDictionaryListForm::UpdateActions();
    if (actUtworzZlecenie)
        actUtworzZlecenie->setEnabled(!IsEmpty() && HasRight(CurrentUserId, Right::CreateWarehouseDocuments, false));
}

void TListRecepturaForm::AddRecord()
{
    if (!HasRight(CurrentUserId, Right::ModifyGoods, true))
        return;
    // Zero asks for a new recipe. The editor puts the new id into the variable, and the list is
    // read again at that row.
    int id = 0;
    if (ShowEditRecepturaForm(id, 0, GridListaViewTable, true, this))
        RefreshList(id);
}

void TListRecepturaForm::EditRecord()
{
    if (IsEmpty() || !HasRight(CurrentUserId, Right::ModifyGoods, true))
        return;
    int id = CurrentId();
    if (ShowEditRecepturaForm(id, 0, GridListaViewTable, true, this))
        RefreshList(id);
}

void TListRecepturaForm::DeleteRecord()
{
    // The right is checked before the base asks its question, so nobody confirms a delete that
    // would then be refused.
    if (IsEmpty() || !HasRight(CurrentUserId, Right::ModifyGoods, true))
        return;
    TDictionaryListForm::DeleteRecord();
}

// Works in two steps that share the order's id: the first inserts the order on a new connection,
// the second opens the window on that same connection, uncommitted. If the first fails, no window
// opens.
bool TListRecepturaForm::CreateProductionOrder()
{
    if (IsEmpty() || !HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return false;
    const int recipe = CurrentId();
    int order = 0;
    return RunOnNewTransaction(
        this,
        [&](kel::db::Connection& c) {
            order = kel::production::CreateOrderFromRecipe(c, recipe);
            return true;
        },
        [&](kel::db::Connection* c) {
            // The row already exists but is passed as a new document, so closing the window
            // unsaved takes it away again. The window also becomes the owner of the connection,
            // and the list must not use it afterwards.
            OpenDocumentEx({.WindowType = dwtZP,
                            .Connection = c,
                            .OwnsConnection = true,
                            .DocumentId = order,
                            .NewDocument = true,
                            .Modal = false,
                            .Owner = MainForm()});
        });
}
