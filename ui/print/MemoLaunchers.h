#pragma once

// The stored text blocks of documents (the buyer's, seller's, recipient's
// or payer's data as printed): read, edited in the text block editor
// (TEditOpisMemoForm) and written back.

#include "platform/db/Connection.h"

#include <QString>

class QWidget;

namespace kel::db {
class Query;
}

// Text in the editor with Label, the window Caption and "Aktualne dane"
// taking the data of the counterparty CustomerId (0: no such button; Kind
// 0 an ordinary, 1 an EU counterparty), read on Connection (the main one
// when null). Required refuses an empty text. True on OK, Text then holds
// what was edited.
bool ShowEditOpisMemoForm(QString& Text, const QString& Label, const QString& Caption, int CustomerId, int Kind,
                          kel::db::Connection* Connection, QWidget* Owner, bool Required);
// The same with "Aktualne dane" taking the own company's data for the bank
// account CompanyId (0: none): the domestic form when DomesticFlag is set
// and DomesticMarker is -1 (the home currency), else the export form.
bool ShowEditOpisMemoFormEx(QString& Text, const QString& Label, const QString& Caption, int CounterpartyId,
                            int CompanyId, bool DomesticFlag, int DomesticMarker, int Kind,
                            kel::db::Connection* Connection, QWidget* Owner, bool Required);

// Whether Column of Table is a text block the editor may write: the printed
// party texts (NABYWCA_OPIS, SPRZEDAWCA_OPIS, ODBIORCA_OPIS, PLATNIK_OPIS,
// WPLACAJACY_OPIS) of the document tables.
bool IsEditableTextColumn(const QString& Table, const QString& Column);

// One text column of the row RecordId of Table, read and written on
// Connection (inside its transaction the write runs under a savepoint of
// its own, so that a failure leaves the caller's work usable). Nothing for
// an empty Table or Column or one outside the list above; a text may not be
// left empty. True when the edited text was stored; a failing write shows
// the SQL error box and leaves the column as it was.
bool EditMemoInTable(kel::db::Connection& Connection, int RecordId, const QString& Table, const QString& Column,
                     const QString& Caption, const QString& Label, int CustomerId, int Kind, QWidget* Owner);
// The same in own-company mode (the issuer's text of sales invoices, orders
// and offers: the document's bank account as CompanyId, the customer's
// B_POLSKA as DomesticFlag, the document's currency as DomesticMarker).
bool EditMemoInTableEx(kel::db::Connection& Connection, int RecordId, const QString& Table, const QString& Column,
                       const QString& Caption, const QString& Label, int CompanyId, bool DomesticFlag,
                       int DomesticMarker, int Kind, QWidget* Owner);
// A text field of a query's current row: on OK the field takes the edited
// text (not posted). Nothing without a query or field. True on OK.
bool EditMemoField(kel::db::Query* Query, const QString& Field, const QString& Label, const QString& Caption,
                   int CustomerId, int Kind, kel::db::Connection* Connection, QWidget* Owner);
