/*
 * Lists the production orders and opens them in their window. Adding and editing both end in
 * openOrder, which first gets a connection with a transaction and then hands it to the window for
 * good. Deleting is left to the base, with the texts and the statement from the definition.
 */
#include "documents/production/ListZP.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/production/ProductionQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"

#include <QAction>
#include <QTableView>

namespace {

TDictionaryDef orderListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Zlecenie produkcyjne");
    d.ListSql = kel::production::OrderListSql();
    d.Columns = {{QStringLiteral("NR"), QStringLiteral("Nr")},
                 {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                 {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), TColumnLook::Decimal3},
                 {QStringLiteral("JM"), QStringLiteral("j.m")},
                 {QStringLiteral("DATA"), QStringLiteral("Data")},
                 {QStringLiteral("DATA_WYKONANIA"), QStringLiteral("Data wykonania")}};
    d.Size = QSize(820, 520);
    // The order's number fills the place of %1 in the delete question, so the user sees which
    // order is meant.
    d.NameField = QStringLiteral("NR");
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć zlecenie produkcujne o numerze %1?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = kel::production::DeleteOrderSql();
    d.DeleteThroughStatementBox = true;
    d.DeleteErrorText = QStringLiteral("Nie można usunąć zlecenia produkcyjnego o numerze:\r\n%1\r\n");
    return d;
}

} // namespace

TListZPForm::TListZPForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, orderListDef())
{
    setObjectName(QStringLiteral("ListZPForm"));
    // The orders of many years: the first rows show while the rest is read.
    QList->setReadInBlocks(true);
    UpdateActions();
}

// The right alone decides here; unlike in the recipe list, the base's own answer is not asked.
bool TListZPForm::CanAdd()
{
    return HasRight(CurrentUserId, Right::CreateWarehouseDocuments, false);
}

bool TListZPForm::CanDelete()
{
    return HasRight(CurrentUserId, Right::DeleteWarehouseDocuments, false);
}

// Adds the right to the base's check of the current row, so both must agree.
bool TListZPForm::CurrentRowDeletable() const
{
    return HasRight(CurrentUserId, Right::DeleteWarehouseDocuments, false) && TDictionaryListForm::CurrentRowDeletable();
}

// Id 0 means a new order, any other id an existing one: openOrder(0) sets NewDocument,
// openOrder(41) loads order 41.
void TListZPForm::openOrder(int Id)
{
    kel::db::Connection* connection = nullptr;
    try {
        // The connection comes before the window. If it cannot be had, the error is told and no
        // window opens.
        connection = OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    // From here the window owns the connection. Passing the list's query lets the window have it
    // read again after a save, as the window is not modal and this method returns at once.
    OpenDocumentEx({.WindowType = dwtZP,
                    .Connection = connection,
                    .OwnsConnection = true,
                    .DocumentId = Id,
                    .NewDocument = Id == 0,
                    .RefreshQueries = {GridListaViewTable},
                    .Modal = false,
                    .Owner = MainForm()});
}

void TListZPForm::AddRecord()
{
    if (CanAdd())
        openOrder(0);
}

void TListZPForm::EditRecord()
{
    // The empty list is stopped first, because openOrder would take an id of 0 as a new order.
    if (!IsEmpty())
        openOrder(CurrentId());
}
