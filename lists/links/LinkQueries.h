#pragma once

// The links between commercial documents and the warehouse documents that
// moved their goods: the link tables, linking and unlinking on the calling
// document's connection (so that a link to a document not saved yet is
// saved or dropped with it), and the statements of the link lists and
// their pickers.

#include <QString>

namespace kel::db {
class Connection;
}

namespace kel::links {

// A link table: the warehouse document (issue or receipt) to the document.
enum class TLinkTable { WzFs, PzFs, PzFz, WzKfz, PzKfz, WzKfs, PzKfs };

struct TLinkTableInfo {
    const char* Table;       // WZ_X_FS, ...
    const char* WarehouseColumn;  // X_WZ or X_PZ
    const char* DocumentColumn;   // X_FS, X_FZ, X_KFZ, X_KFS
    const char* UniqueKey;   // the unique index over the two keys, as the server names it
    int WarehouseKind;       // 11 an issue, 10 a receipt
};
const TLinkTableInfo& LinkTableInfo(TLinkTable Table);

// Links the warehouse document to the document: under a savepoint of the
// caller's transaction (or at once on a connection that commits each
// statement), so that a refusal leaves the rest of the caller's work as it
// was. False when the pair is linked already (the table's unique key, by
// SQLSTATE 23505 and the key's name, also when another workstation linked
// it meanwhile); any other failure throws DbError with the server's text.
bool InsertLink(kel::db::Connection& Connection, TLinkTable Table, int WarehouseDocumentId, int DocumentId);
// Removes the link row LinkId. Throws DbError.
void DeleteLink(kel::db::Connection& Connection, TLinkTable Table, int LinkId);

// The rows of a link list: the issues of IssueTable and the receipts of
// ReceiptTable linked to :DOC (either may be absent: ReceiptsOnly), the
// text filter matched upper-cased against the stored number NR. Columns
// ID (the row's key), XID (the link row), TYPDOKUMENTU (11, 10), X_DOC,
// NUMER (shown), DATA, NR; ordered by the shown number, or by NR when
// ByStoredNumber.
QString LinkedDocumentsSql(TLinkTable IssueTable, TLinkTable ReceiptTable, bool ByStoredNumber = false);
QString LinkedReceiptsSql(TLinkTable ReceiptTable, bool ByStoredNumber);

// The header of the linked document :ID: NUMER, NAZWA (the customer),
// DATA, X_FIRMA. Kind: 3 sales invoice, 4 purchase invoice, 5 sales
// correction, 6 purchase correction.
QString LinkHeaderSql(int Kind);

// "Wybierz dokument": the customer's (:FIRMA_ID) issues of kind
// :TYP_WYDANIA and receipts of kind :TYP_PRZYJECIA that no invoice and no
// correction holds yet, with the filter on NR. Columns as the link lists'.
QString UnlinkedIssuesAndReceiptsSql();
// "Znajdź dokument PZ": the supplier's (:FIRMA_ID) receipts of any kind
// that no purchase invoice and no sales correction holds yet.
QString UnlinkedReceiptsSql();

// The lease :ID ("Nr dzierżawy:", "Kontrahent:", "Data założenia:"):
// NR, NAZWAZWYCZAJOWA, DATA.
QString LeaseHeaderSql();
// The invoice lines of the lease's own goods item that settle it: FS_ID,
// NUMER ("FS " NR), DATA, WARTOSC (the line's net price), DATAOD, DATADO.
QString LeaseSettlementsSql();
// The lease :ID for its delivery proofs: NUMER (KEL_DOC_NR(17, 0, NR)),
// DATA, NAZWAZWYCZAJOWA.
QString LeaseProofHeaderSql();
// The delivery proofs of the lease's customer whose issue belongs to the
// lease: ID, NUMER (KEL_DOC_NR(18, 0, NR)), DATA, by date.
QString LeaseProofsSql();
// The goods of the proof :DD: TOWAR, SYMBOL, WYDANO, PRZYJETO (summed per
// goods item, issued or taken back), by name.
QString LeaseProofGoodsSql();

// The binding of issue lines to sales-invoice lines (WZ_X_TOWAR.X_FS_X_POZYCJA),
// each row with its state PR against the line in question: 0 the issue
// line is bound to no invoice line, 1 to that line, 2 to another one.
// "Koszt usługi": the lines of the invoice's (:FS) issues against the
// invoice line :POZYCJA, of the goods item :TOWAR (0 all): ID (the issue
// line), PR, DOKUMENT, LP, TOWAR, SYMBOL, ILOSC, POZFAKTURY (the bound
// line's number when it is this invoice's); by issue IDX and line number.
QString InvoiceBindingSql();
// The lines of the invoices linked to the issue :WZ against the issue line
// :POZYCJA: ID (the invoice line), PR, DOKUMENT, LP, TOWAR (the line's own
// text for a service of kind 2), SYMBOL, ILOSC, USLUGA; by invoice IDX
// and line number. Both filter the shown goods name by :FILTER.
QString IssueBindingSql();
// Binds the issue line to the invoice line, or frees it when it is bound
// to that line already; an issue line bound to another invoice line is
// left as it is. On the document's connection; true when it changed.
// Throws DbError.
bool ToggleBinding(kel::db::Connection& Connection, int IssueLineId, int InvoiceLineId);

}  // namespace kel::links
