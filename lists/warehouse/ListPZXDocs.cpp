/*
 * Counts and makes the links between a goods receipt and its sales or purchase document, and stops
 * the shared link window from starting another link once the receipt has one.
 */
#include "lists/warehouse/ListPZXDocs.h"

#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

using kel::db::Connection;
using kel::db::Query;

int ReceiptLinkCount(Connection& C, int PzId)
{
    Query q(C, QStringLiteral("SELECT IleSprzedazZakupDoPz(:PZ)"));
    q.setParam(QStringLiteral("PZ"), PzId);
    q.open();
    return q.field(0).asInteger();
}

QString LinkReceipt(Connection& C, int PzId, TReceiptLinkKind Kind, int DocumentId)
{
    // The entry with the asked kind gives both the link table and the text to return when
    // InsertLink answers false.
    for (const kel::links::TWarehouseLinkChoice& choice : kel::links::ReceiptDocLinks().Choices)
        if (choice.Kind == Kind)
            return kel::links::InsertLink(C, choice.Table, PzId, DocumentId) ? QString() : choice.Duplicate;
    return {};
}

TListPZXDocsForm::TListPZXDocsForm(QWidget* Owner, kel::db::Connection* Connection, int PzId, bool ReadOnly)
    : TWarehouseDocLinksForm(Owner, Connection, kel::links::ReceiptDocLinks(), PzId, ReadOnly)
{
}

bool TListPZXDocsForm::MayLink()
{
    if (ReceiptLinkCount(QueryConnection(), DocumentId()) < 1)
        return true;
    ShowError(QStringLiteral("Do dokumentu %1 podłączone sa juz dokumenty sprzedaży lub zakupu").arg(Number()), this,
              QStringLiteral("Kel"));
    return false;
}
