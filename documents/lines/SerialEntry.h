#pragma once

// The numbers of one document line as the entry dialog edits them: read in
// natural order, typed, cleared or generated, written on the document's
// connection (the dialog commits or rolls back on close).
#include "documents/lines/SerialNumbers.h"

#include <QList>

namespace kel::lines {

class TSerialEntry {
public:
    // The pieces with a history row of (Kind, LineId); with OneWarehouseOnly
    // only those now in WarehouseId.
    TSerialEntry(kel::db::Connection& Connection, int Kind, int LineId, int WarehouseId, bool OneWarehouseOnly);

    QList<TSerialRow> rows() const;
    // An empty number is stored as the blank mark. Throws DbError.
    void setNumbers(const QList<TSerialRow>& Rows);
    void clear(const QList<int>& Ids);
    // Generates from the row at Current of Rows, the list as the user sees
    // it (a typed number may since have moved in the order); the rows written.
    QList<TSerialRow> generate(const QList<TSerialRow>& Rows, int Current, const QString& Number, int Count);

private:
    kel::db::Connection& m_c;
    int m_kind, m_line, m_warehouse;
    bool m_oneWarehouse;
};

// The header lines of the serial-number windows: "Dokument:", "Data:" and
// "Kontrahent:" of the warehouse document of that kind; empty when no such
// document is known. Throws DbError.
QString SerialDocumentHeader(kel::db::Connection& Connection, int Kind, int DocumentId);

// The VAT rate an internal invoice proposes: the basic rate valid on its
// date, else the first rate by name (0 when there is none).
int ProposedInternalInvoiceVat(kel::db::Connection& Connection, const QDateTime& DocumentDate);

// The text of an additional invoice line: the dictionary name, a blank and
// what was typed beside it.
QString AdditionalLineText(const QString& Name, const QString& Extra);

}  // namespace kel::lines
