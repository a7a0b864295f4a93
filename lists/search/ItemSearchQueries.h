#pragma once

// The statements of the item search: one query per document kind over its
// lines, each with the same columns, and their union over every kind.
//
// Columns: DOKTYP (the window type that opens the document), DOKID, POZID
// (the line), NUMER (the shown number), DATA, FIRMA (the counterparty, for
// a move its two warehouses), USLUGA, NAZWA (the goods name, or a
// service's own line text), SYMBOL, LP, ILOSC, CENANETTO, NUMERSERYJNYID
// (0 for none) and NUMERSERYJNY: a line with several serial numbers gives
// one row per number. Parameters :FILTER (a LIKE pattern) and
// :FILTER_WORDS (every blank-separated word must occur in one field, else
// the whole text): a row matches when any field searched for its kind does.

#include <QString>
#include <QVector>

namespace kel::itemsearch {

// The kinds the search over all kinds unites, in its order: sales invoices
// 3, receipts 26, purchase invoices 4, sales corrections 5, purchase
// corrections 6, goods receipts 10, goods issues 11, moves 9, sales orders
// 23, purchase orders 22.
const QVector<int>& AllKinds();

// Whether the kind has a query: those above and the sales offers 24, which
// the offer list searches alone.
bool HasKindQuery(int Kind);
// The query of one kind; empty for a kind without one.
QString KindSql(int Kind);
// The list's statement: the kinds of AllKinds() joined by UNION ALL, or the
// one kind's query (empty for a kind without one). No order: rows come as
// the server gives them.
QString ItemSearchSql(int Kind, bool AllKinds);

// The window's caption for a kind ("Wyszukaj pozycje dokumentów " for any
// kind without one of its own, all kinds too).
QString ItemSearchCaption(int Kind);
// The label of the filter box: the serial number is named for the
// warehouse kinds 9, 10 and 11.
QString ItemSearchFilterLabel(int Kind);

// What an empty filter box searches for: nothing is found.
QString EmptyFilterPattern();

} // namespace kel::itemsearch
