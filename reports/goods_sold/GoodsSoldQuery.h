#pragma once

// The goods issued from chosen warehouses in a period, with their purchase
// cost and the sales value of the invoice line they were issued for: one
// row per issue, goods and invoice line (lines of one issue for the same
// goods and invoice line summed), ordered by the number.
//
// Parameters: :OD and :DO (the half-open period), :X_MAGAZYN (warehouse
// ids joined with ","; no id, no row), :FILTER (a text the goods name must
// contain, any case; empty: all), :PROFIL (0: every invoice, else only
// invoices of that profile).

#include <QString>

QString GoodsSoldSql();
