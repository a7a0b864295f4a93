#pragma once

// The logic of a move between warehouses that needs no widget: the lines
// query with the duty each line carries, the checks a save runs over the
// lines, renumbering, the invoice made from the move and the cost batch of
// a line. Everything runs on the caller's connection (the move window's
// transaction, so its unsaved lines count) and throws kel::db::DbError.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>

#include <optional>
#include <utility>

namespace kel::warehouse {

// The lines of the move :MM_ID in LP order, with the duty per unit (CLO),
// the price with it (CENANETTOCLO), the duty of the line (WARTOSCCLA), the
// goods' duty rate, names, unit, value, currency (PLN when the goods has
// none), NUMERY ("NUMERY" for serial-numbered goods, "-" otherwise), group,
// the substitute ("name [symbol]") and the goods' list prices.
QString MoveLinesSql();

// The goods lines of a move the save refuses, as counts.
struct TMoveLineCounts {
    int WithoutSubstitute = 0;  // lines whose goods has no substitute
    int WithoutQuantity = 0;    // lines moving nothing in either quantity
    kel::Decimal RateSum;       // the duty rates of the lines' goods (0 without)
    int WithoutRate = 0;        // lines whose goods has no duty rate
};
TMoveLineCounts CountMoveLines(kel::db::Connection& Connection, int MmId);

// The refusal of the save's line checks for a move (empty: the lines
// pass): goods without a substitute in substitute mode, a line moving
// nothing (a quantity that is not given counts as 0), a duty that no rate
// can carry, a goods without a rate while a duty is set.
QString MoveLinesRefusal(const TMoveLineCounts& Counts, bool Substitute, const kel::Decimal& Duty);

// Renumbers LP of the move's lines (POZYCJE_MM); the number of lines.
int RenumberMoveLines(kel::db::Connection& Connection, int MmId);

// The number of the sales invoice made from the move, empty when none.
QString MoveInvoiceNumber(kel::db::Connection& Connection, int MmId);

// The batch a move line was drawn from: source kind and line (none when
// the database has not charged it yet).
std::optional<std::pair<int, int>> MoveLineSource(kel::db::Connection& Connection, int LineId);

// Whether both warehouses are chosen and differ.
inline bool MoveWarehousesValid(int Source, int Target)
{
    return Source > 0 && Target > 0 && Source != Target;
}

// The information shown when a move has no pair of distinct warehouses.
QString MoveWarehousesText();

}  // namespace kel::warehouse
