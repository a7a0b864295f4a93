#pragma once

// The statements of the periodic declarations of what was brought in from
// abroad and not given out abroad again. A supplier or customer is foreign
// when its flag B_POLSKA is off (a document without a party is domestic).
// Parameters: :OD and :DO, the half-open period.

#include <QString>

namespace kel::declarations {

// Per goods group: what the foreign receipts of the period brought in less
// what issues to foreign customers in the period took from those very
// receipt lines (traced through moves), each line counted only with a
// positive remainder, in quantity and weight.
QString GoodsDeclarationSql();
// Per battery type: the pieces and weight on foreign receipts less those
// on issues to foreign customers (the row may be negative).
QString BatteriesDeclarationSql();
// Per packaging: the weight on foreign receipts and on packaging entered on
// foreign purchase invoices, less that on issues and sales invoices to
// foreign customers.
QString PackagingDeclarationSql();

} // namespace kel::declarations
