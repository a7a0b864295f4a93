/*
 * Lists one customer's sales orders so that the caller can pick one. The constructor passes the
 * picker's SQL and document kind to the base form and binds the customer as the X_FIRMA parameter;
 * PrepareShow binds it again once the base has prepared itself, and OpenCurrentDocument opens the
 * current order in its own window.
 */
#include "lists/orders/SelectZMO.h"

#include "lists/orders/OrderListQueries.h"

#include "core/MirtRights.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"


namespace {

TDocumentListKind salesOrderPickerKind()
{
    TDocumentListKind k;
    k.Kind = dkZMO;
    k.WindowType = dwtZMO;
    k.RightListPrint = Right::PrintSalesOrderLists;
    return k;
}

} // namespace

TSelectZMOForm::TSelectZMOForm(QWidget* Owner, kel::db::Connection* Connection, int CustomerId)
    : TSelectDocumentForm(Owner, Connection, salesOrderPickerKind(), QStringLiteral("SelectZMOForm"),
                          QStringLiteral("Zamówienia sprzedaży"), kel::orderlists::SalesOrderPickerSql(), false)
    , m_customer(CustomerId)
{
    // The customer is the caller's: only the date and the number show.
    Grid->SetColumnVisible(QStringLiteral("nazwazwyczajowa"), false);
    Grid->SetColumnVisible(QStringLiteral("firma_adres"), false);
    Grid->SetColumnChoosable(QStringLiteral("nazwazwyczajowa"), false);
    Grid->SetColumnChoosable(QStringLiteral("firma_adres"), false);
    SetParam(QStringLiteral("X_FIRMA"), CustomerId);
}

void TSelectZMOForm::PrepareShow()
{
    TSelectDocumentForm::PrepareShow();
    // Set after the base's preparation, so the query is left with this customer whatever that call
    // did to X_FIRMA.
    SetParam(QStringLiteral("X_FIRMA"), m_customer);
}

void TSelectZMOForm::OpenCurrentDocument()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    openDocument(dwtZMO, CurrentId());
}
