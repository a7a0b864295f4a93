#pragma once

// The rules of the VAT-rate dictionary that need no window: the list's
// statement, the period check, and which rates may be changed or deleted.
// A rate is dated: a change of rate is a new row with its own period, and
// a rate that the database defines (id 0 or below) or that anything uses
// keeps its name and percentage.

#include <QDate>
#include <QString>

#include <optional>

namespace kel::vat {

// The rates valid today (or all, with :ALL true) and how many tables use
// each (_CNT), filtered by a part of the name, in order of rate and name.
QString ListSql();

// Both ends given: the end must be a later day than the start. An open end
// on either side always passes.
bool PeriodValid(const std::optional<QDate>& Start, const std::optional<QDate>& End);

// Name and percentage cannot change for a predefined or used rate.
bool NameAndRateLocked(int Id, int Uses);

enum class TDeleteRule { Allowed, Predefined, Used };
TDeleteRule DeleteRule(int Id, int Uses);
QString PredefinedMessage(const QString& Name);
QString UsedMessage(const QString& Name);

} // namespace kel::vat
