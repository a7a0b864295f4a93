/*
 * Holds the query text, decisions and messages for VAT rates as plain functions of their
 * arguments, with no state and no database call.
 */
#include "masterdata/vat/VatRates.h"

namespace kel::vat {

QString ListSql()
{
    // The wildcards are added here, so the filter is bound as bare text; UPPER on both sides makes
    // the match ignore case.
    return QStringLiteral("SELECT V.*, ILEVATWYKORZYSTANO( V.ID ) AS _CNT FROM GET_VAT( CURRENT_DATE, :ALL ) V "
                          "WHERE UPPER(V.NAZWA) LIKE UPPER('%' || :FILTER || '%') ORDER BY V.VAT, V.NAZWA");
}

bool PeriodValid(const std::optional<QDate>& Start, const std::optional<QDate>& End)
{
    if (!Start || !End)
        return true;
    // Equal dates fail, so a period of a single day is refused.
    return *End > *Start;
}

bool NameAndRateLocked(int Id, int Uses)
{
    return Uses != 0 || Id <= 0;
}

TDeleteRule DeleteRule(int Id, int Uses)
{
    if (Id < 0)
        return TDeleteRule::Predefined;
    // Tested second, so id -3 with 5 uses is reported as Predefined, not Used.
    if (Uses >= 1)
        return TDeleteRule::Used;
    return TDeleteRule::Allowed;
}

QString PredefinedMessage(const QString& Name)
{
    return QStringLiteral("Predefiniowana stawka VAT „%1” nie może zostać usunięta").arg(Name);
}

QString UsedMessage(const QString& Name)
{
    return QStringLiteral("Stawka VAT „%1” nie może zostać usunięta, ponieważ zostala wykorzystana przy definiowaniu "
                          "innych danych")
        .arg(Name);
}

} // namespace kel::vat
