#pragma once

// The order of the receivables and payables lists, worked out on the
// workstation: the server only selects the rows. Ordered by the server,
// the natural-sort keys of two texts per row and their comparison in the
// Polish collation took most of the opening of a list of many thousands
// of items; here each key costs a fraction of that and only the rows of
// one customer and kind class are ever compared by them.

#include <QString>
#include <QVector>

namespace kel::db {
class QueryModel;
}

namespace kel::openitems {

// The natural-sort key of a text, the same as the company database's
// NSORT: the text cut into runs of digits (0-9) and of other characters,
// each run cut to 20 characters, digit runs padded with blanks on the
// left and the others on the right to 20, so that "FV 2/2041" comes before
// "FV 10/2041".
QString NaturalSortKey(const QString& Text);

// The compare of two texts as the company database sorts them: the Polish
// collation, texts that it takes as equal by their characters.
int CompareTexts(const QString& A, const QString& B);

// The source rows of the list's answer (the model's source rows) in the
// list's order: the customer's name, the customer (so that two customers
// of one name never mix their rows), the kind class (sales invoices and
// their corrections, purchase invoices and theirs, BP, BW, KP, KW, the
// rest), the natural-sort key of faktura_grupowanie, the date (data_klucz,
// the date as a number), the natural-sort key of dokument, then nalzobtyp
// and id. Empty values come last, as in the database's ascending order.
// The name is the customer's (rows of one x_firma share it), as the list's
// query gives it.
QVector<int> ListOrder(const kel::db::QueryModel& Model);

} // namespace kel::openitems
