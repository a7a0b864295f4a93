#pragma once

// The statements of the purchase invoice list and of the attachments of
// purchase documents, receivables and payables.

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QString>

namespace kel::purchaselists {

// The purchase invoice list. Parameters: those of the document lists
// (:OD, :DO half-open, :FILTER, :TYLKO_PRZYPISANI_KONTRAHENCI, :USER_ID,
// :GRUPA_ID), the warehouse (:ALL_MAG, :WYBRANY_MAG, :MAGAZYN_ID) and the
// view (:ALL, :B_FK). An invoice passes a chosen warehouse when one of its
// receipts went into it or when it has no receipt yet.
QString PurchaseInvoiceListSql();

// The purchase correction list: the document lists' parameters (:OD, :DO
// half-open, :FILTER, :TYLKO_PRZYPISANI_KONTRAHENCI, :USER_ID); only
// corrections whose supplier exists, the year's newest first, then by the
// supplier's number.
QString PurchaseCorrectionListSql();

// The correction note list: :FILTER only (no period, every customer). The
// note's text "Wystawione do" is its payable's document text while the
// payable exists, else the text the note keeps itself.
QString CorrectionNoteListSql();

// The owner reference column of an attachment owner kind (4 purchase
// invoice, 6 purchase correction, 24 receivable, 25 payable); empty for
// any other kind.
QString AttachmentOwnerColumn(int OwnerKind);
// The attachments of one owner: :TYP (the owner kind), :X_ID, :FILTER.
QString AttachmentListSql();

// A new attachment row of the owner, empty, for its editor to fill; its id.
// Throws kel::KelException for an unknown owner kind, DbError on failure.
int InsertAttachment(db::Connection& C, int OwnerKind, int OwnerId);
void DeleteAttachment(db::Connection& C, int Id);

// The name an attachment is stored under: the file's name without its
// folder, cut to the column's 50 characters keeping the extension.
QString AttachmentName(const QString& FilePath);
// The type stored beside it: the extension without the dot, at most 3
// characters.
QString AttachmentType(const QString& FilePath);

// Whether a stored name is of a kind the program opens (jpg, bmp, pdf).
bool AttachmentOpenable(const QString& Name);

} // namespace kel::purchaselists
