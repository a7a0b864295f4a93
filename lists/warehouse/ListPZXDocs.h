#pragma once

// "Dokumenty podpięte do dokumentu PZ": the sales or purchase document a
// goods receipt belongs to and the goods issues it gives back, with the
// linking and unlinking of the document. Everything runs on the receipt
// window's connection, so a link made to a receipt not saved yet is saved
// or dropped with it. A receipt belongs to one document: a second link is
// refused before any picker opens.

#include "lists/links/WarehouseDocLinks.h"

using TReceiptLinkKind = TLinkedDocumentKind;

// The receipt's links to sales and purchase documents (IleSprzedazZakupDoPz).
int ReceiptLinkCount(kel::db::Connection& C, int PzId);
// Links the receipt to the document, under a savepoint of the caller's
// transaction (or at once on a connection that commits each statement).
// Empty when linked; the duplicate text when the pair is linked already
// (here or by another workstation); any other failure throws DbError.
QString LinkReceipt(kel::db::Connection& C, int PzId, TReceiptLinkKind Kind, int DocumentId);

class TListPZXDocsForm : public kel::links::TWarehouseDocLinksForm {
    Q_OBJECT
public:
    TListPZXDocsForm(QWidget* Owner, kel::db::Connection* Connection, int PzId, bool ReadOnly);

protected:
    bool MayLink() override;
};
