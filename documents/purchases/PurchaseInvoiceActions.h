#pragma once

// What the purchase invoice window's header buttons do: print the
// invoice's payable, open, create or delete the internal VAT invoice made
// from it, link salespeople to its costs, add and remove the packaging
// received, show its attachments and warehouse documents, change its
// number, edit the printed buyer and seller texts. Each takes the window
// (the owner of its dialogs), the window's transaction connection and the
// invoice; what needs no widget is in PurchaseQueries. Each shows its own
// messages once and answers whether the window must take a change (refresh
// what it shows and mark itself modified).

#include "documents/base/DocumentPrintPanel.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace kel::db {
class Query;
}

namespace kel::purchases {

// "Drukuj zobowiązanie": the invoice's one payable through the print
// dialog (read on the window's connection, so a payable the open
// transaction made prints too), with the copies and the logo (the
// workstation's LOGO) of Panel, which the window keeps between prints. No
// payable or several: the user is told. Without a Panel a panel of its own
// is used.
void PrintInvoicePayable(QWidget* Owner, db::Connection& Connection, int InvoiceId,
                         kel::documents::TDocumentPrintPanel* Panel = nullptr);

// Whether the invoice has an internal VAT invoice ("Usuń fakturę
// wewnętrzną" is offered only then); a failed read is shown and answers
// false.
bool HasInternalInvoice(QWidget* Owner, db::Connection& Connection, int InvoiceId);
// "Otwórz/wystaw fakturę wewnętrzną": the existing internal invoice (right
// 203), else a new one made from the invoice (right 202), in a window of its
// own on a transaction of its own; a missing right is refused with its
// message. Connection is the invoice window's transaction or the list's
// connection without one.
void OpenInternalInvoice(QWidget* Owner, db::Connection& Connection, int InvoiceId);
// What the invoice window asks before a new internal invoice is made from
// an invoice it has not saved (or has changed since): the internal invoice
// reads the saved invoice.
QString InternalInvoiceNeedsSavedInvoiceQuestion();
// "Usuń fakturę wewnętrzną" (right 204, asked first): the internal invoice
// and its lines in one short transaction of their own, then the audit
// entry naming the supplier's number OriginalNumber. True when deleted.
bool DeleteInternalInvoice(QWidget* Owner, db::Connection& Connection, int InvoiceId,
                           const QString& OriginalNumber);

// "Powiąż koszty usług z handlowcem": the users picker preset with the
// users linked now; OK replaces the links. True when they were replaced.
bool LinkSalespeople(QWidget* Owner, db::Connection& Connection, int InvoiceId);

// "Dodaj opakowanie": the packaging picker; the chosen kinds are added at
// one piece and no weight. True when rows were added.
bool AddPackaging(QWidget* Owner, db::Connection& Connection, int InvoiceId);
// "Usuń opakowanie": the row RowId (packaging Name) after the question.
// True when it was deleted.
bool DeletePackaging(QWidget* Owner, db::Connection& Connection, int InvoiceId, int RowId, const QString& Name);

// "Załącznik": the attachments of a saved invoice, kept on the main
// connection (nothing for a new invoice).
void ShowAttachments(QWidget* Owner, int InvoiceId, bool IsNew);
// "Powiązane dokumenty": the warehouse documents of the invoice, read-only
// while the window only views it, linked on the invoice window's
// connection. True when a link changed: the invoice is then changed.
bool ShowWarehouseDocuments(QWidget* Owner, db::Connection& Connection, int InvoiceId, bool ViewMode);

// "Zmień numer": the number dialog for the header's NR; an invoice that
// was saved needs right 203. On OK IDX
// and NR are written into Header and posted, with the audit entry, under a
// savepoint of the window's connection. The new number and index, or
// nothing when cancelled or refused.
struct TInvoiceNumber {
    QString Number;
    int Idx = 0;
};
std::optional<TInvoiceNumber> ChangeInvoiceNumber(QWidget* Owner, db::Connection& Connection, db::Query& Header,
                                                  bool IsNew);

// "Zmień treść pola 'Nabywca' do wydruku" and "... 'Sprzedawca' ...": the
// printed text stored in the invoice row (the header must be posted
// first). True when a text was stored.
bool EditBuyerText(QWidget* Owner, db::Connection& Connection, int InvoiceId);
bool EditSellerText(QWidget* Owner, db::Connection& Connection, int InvoiceId, int SupplierId);

} // namespace kel::purchases
